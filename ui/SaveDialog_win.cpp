// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveDialog.h"

#include "common/KestrixErrors.h"
#include "encoding/MyTextEncoding.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>

// On Windows the Explorer dialog (IFileSaveDialog), the encoding list added
// through IFileDialogCustomize where Windows puts a program's own controls,
// below the file-type box. It keeps nothing in the registry of its own: the
// folder comes from this run (else Documents), and Qt's file dialog, which
// writes its state under HKCU\Software\QtProject, is never made.

namespace {

constexpr DWORD EncodingGroupId = 1;
constexpr DWORD EncodingBoxId = 2;
const QString TextFiles = QStringLiteral("Text files (*.txt)");
const QString AllFiles = QStringLiteral("All files (*.*)");

LPCWSTR Wide(const QString& Text)
{
    return reinterpret_cast<LPCWSTR>(Text.utf16());
}

// Releases a COM interface on every way out.
template <class T> class TComPtr
{
public:
    TComPtr() = default;
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;

    T* operator->() const { return FPointer; }
    T* Get() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    T** Put()
    {
        Reset();
        return &FPointer;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset()
    {
        if (FPointer)
            FPointer->Release();
        FPointer = nullptr;
    }

private:
    T* FPointer = nullptr;
};

// Follows the encoding list as the user changes it, so that a cancelled
// dialog still tells the choice. Lives on the stack for the length of Show.
// COM interfaces have no virtual destructor by design: objects are freed
// through Release, never deleted through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class TDialogEvents final : public IFileDialogEvents, public IFileDialogControlEvents
{
public:
    explicit TDialogEvents(DWORD Selected) : FSelected(Selected) {}
    ~TDialogEvents() = default;
    TDialogEvents(const TDialogEvents&) = delete;
    TDialogEvents& operator=(const TDialogEvents&) = delete;

    DWORD Selected() const { return FSelected; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Object) override
    {
        if (Object == nullptr)
            return E_POINTER;
        if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IFileDialogEvents)) {
            *Object = static_cast<IFileDialogEvents*>(this);
        } else if (IsEqualIID(Id, IID_IFileDialogControlEvents)) {
            *Object = static_cast<IFileDialogControlEvents*>(this);
        } else {
            *Object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The object is not the dialog's to free: the count only keeps COM's rules.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&FCount)); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&FCount)); }

    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                               FDE_SHAREVIOLATION_RESPONSE* Response) override
    {
        *Response = FDESVR_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                          FDE_OVERWRITE_RESPONSE* Response) override
    {
        *Response = FDEOR_ACCEPT;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OnItemSelected(IFileDialogCustomize*, DWORD Control,
                                             DWORD Item) override
    {
        if (Control == EncodingBoxId)
            FSelected = Item;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnButtonClicked(IFileDialogCustomize*, DWORD) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnControlActivating(IFileDialogCustomize*, DWORD) override
    {
        return S_OK;
    }

private:
    LONG FCount = 1;
    DWORD FSelected;
};
#pragma GCC diagnostic pop

// COM for this thread, where Qt has not set it up already.
class TComScope
{
public:
    TComScope()
        : FInitialized(
              SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~TComScope()
    {
        if (FInitialized)
            CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    bool FInitialized;
};

void Check(HRESULT Result)
{
    if (FAILED(Result))
        throw EException(SystemErrorText(int(Result)));
}

// The folder the dialog opens in: that of the file last confirmed in this
// run, else the user's Documents.
void SetStartFolder(IFileDialog& Dialog, const QString& LastFile)
{
    QString Folder;
    if (!LastFile.isEmpty()) {
        Folder = QDir::toNativeSeparators(QFileInfo(LastFile).absolutePath());
    } else {
        PWSTR Documents = nullptr;
        if (SUCCEEDED(
                SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &Documents)))
            Folder = QString::fromWCharArray(Documents);
        CoTaskMemFree(Documents);
    }
    TComPtr<IShellItem> Item;
    // A folder that has gone meanwhile leaves the choice to the dialog.
    if (!Folder.isEmpty() && SUCCEEDED(SHCreateItemFromParsingName(Wide(Folder), nullptr,
                                                                   IID_IShellItem, Item.PutVoid())))
        Dialog.SetFolder(Item.Get());
}

} // namespace

std::optional<TSaveChoice> TSaveDialog::Execute(QWidget* Parent)
{
    const TComScope Com;
    TComPtr<IFileSaveDialog> Dialog;
    Check(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                           Dialog.PutVoid()));

    FILEOPENDIALOGOPTIONS Options = 0;
    Check(Dialog->GetOptions(&Options));
    // An existing file is replaced without a question; the choice adds
    // nothing to the user's recent items.
    Options &= ~FILEOPENDIALOGOPTIONS(FOS_OVERWRITEPROMPT);
    Options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_DONTADDTORECENT;
    Check(Dialog->SetOptions(Options));

    const std::wstring TextName = TextFiles.toStdWString();
    const std::wstring AllName = AllFiles.toStdWString();
    const COMDLG_FILTERSPEC Types[] = {{TextName.c_str(), L"*.txt"}, {AllName.c_str(), L"*.*"}};
    Check(Dialog->SetFileTypes(2, Types));
    Check(Dialog->SetFileTypeIndex(FNameFilter == AllFiles ? 2 : 1)); // counted from 1
    Check(Dialog->SetDefaultExtension(L"txt"));
    SetStartFolder(*Dialog.Get(), FFileName);
    if (!FFileName.isEmpty())
        Check(Dialog->SetFileName(Wide(QFileInfo(FFileName).fileName())));

    // The encoding list, "Encoding:" its label.
    const QStringList Encodings = EncodingNames();
    const int Selected = std::clamp(FEncodingIndex, 0, int(Encodings.size()) - 1);
    TComPtr<IFileDialogCustomize> Customize;
    Check(Dialog->QueryInterface(IID_IFileDialogCustomize, Customize.PutVoid()));
    Check(Customize->StartVisualGroup(EncodingGroupId, L"Encoding:"));
    Check(Customize->AddComboBox(EncodingBoxId));
    for (int I = 0; I < Encodings.size(); ++I)
        Check(Customize->AddControlItem(EncodingBoxId, DWORD(I), Wide(Encodings.at(I))));
    Check(Customize->EndVisualGroup());
    Check(Customize->SetSelectedControlItem(EncodingBoxId, DWORD(Selected)));

    TDialogEvents Events{DWORD(Selected)};
    DWORD Cookie = 0;
    Check(Dialog->Advise(&Events, &Cookie));
    const HWND Owner = Parent ? reinterpret_cast<HWND>(Parent->window()->winId()) : nullptr;
    const HRESULT Shown = Dialog->Show(Owner);
    DWORD Item = Events.Selected();
    if (SUCCEEDED(Shown))
        Customize->GetSelectedControlItem(EncodingBoxId, &Item);
    Dialog->Unadvise(Cookie);
    FEncodingIndex = std::clamp(int(Item), 0, int(Encodings.size()) - 1); // kept after a cancel too
    if (Shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return std::nullopt;
    Check(Shown);

    TComPtr<IShellItem> Result;
    Check(Dialog->GetResult(Result.Put()));
    PWSTR Path = nullptr;
    Check(Result->GetDisplayName(SIGDN_FILESYSPATH, &Path));
    const QString FileName = QString::fromWCharArray(Path);
    CoTaskMemFree(Path);
    UINT Type = 1;
    Dialog->GetFileTypeIndex(&Type);
    FFileName = FileName;
    FNameFilter = Type == 2 ? AllFiles : TextFiles;
    return TSaveChoice{FFileName, Encodings.at(FEncodingIndex)};
}
