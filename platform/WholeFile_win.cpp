// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/WholeFile.h"

#include "platform/ChunkedRead.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <windows.h>

#include <optional>
#include <string>

// Error numbers here are the system's (GetLastError), as SystemErrorText reads them.

namespace {

TFileResult Failure(TFileResult::TStep Step, DWORD Error)
{
    return {Step, int(Error)};
}

std::wstring Wide(const QString& Name)
{
    return Name.toStdWString();
}

// A name with a NUL in it would name another file (the part before it).
bool IsUsableName(const QString& Name)
{
    return !Name.isEmpty() && !Name.contains(QChar(u'\0'));
}

// Closes the handle on every way out.
class THandle
{
public:
    explicit THandle(HANDLE Handle) : FHandle(Handle) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return FHandle; }
    // 0, or the error of CloseHandle.
    DWORD Close()
    {
        if (FHandle == INVALID_HANDLE_VALUE)
            return 0;
        const BOOL Closed = CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
        return Closed ? 0 : GetLastError();
    }

private:
    HANDLE FHandle;
};

// 0 once every byte is written, else the error of the write that failed.
DWORD WriteAll(HANDLE File, QByteArrayView Content)
{
    const char* Next = Content.data();
    qsizetype Left = Content.size();
    while (Left > 0) {
        const DWORD Part = Left > 0x40000000 ? 0x40000000 : DWORD(Left);
        DWORD Written = 0;
        if (!WriteFile(File, Next, Part, &Written, nullptr))
            return GetLastError();
        if (Written == 0)
            return ERROR_DISK_FULL;
        Next += Written;
        Left -= Written;
    }
    return 0;
}

QString NameBeside(const QString& Target)
{
    static const char16_t Digits[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    qsizetype Slash = Target.size() - 1;
    while (Slash >= 0 && Target.at(Slash) != u'\\' && Target.at(Slash) != u'/' &&
           Target.at(Slash) != u':')
        --Slash;
    QString Name = Target.left(Slash + 1) + u'.' + Target.mid(Slash + 1).left(230) + u'.';
    for (int I = 0; I < 8; ++I)
        Name += QChar(Digits[QRandomGenerator::global()->bounded(36)]);
    return Name;
}

// Writes into the existing file itself, where no new file can be put beside it.
TFileResult WriteInPlace(const QString& Name, QByteArrayView Content)
{
    THandle File(CreateFileW(Wide(Name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.IsOpen())
        return Failure(TFileResult::Open, GetLastError());
    DWORD Error = WriteAll(File.Get(), Content);
    if (Error == 0 && !SetEndOfFile(File.Get()))
        Error = GetLastError();
    if (Error == 0 && !FlushFileBuffers(File.Get()))
        Error = GetLastError();
    const DWORD CloseError = File.Close();
    if (Error == 0)
        Error = CloseError;
    return Error == 0 ? TFileResult() : Failure(TFileResult::Write, Error);
}

bool StartsWithCaseless(const QString& Text, QStringView Start)
{
    return Text.startsWith(Start, Qt::CaseInsensitive);
}

// The Win32 device namespace: \\.\NUL, \\.\COM1, \\.\pipe\NAME.
bool IsDeviceNamespace(const QString& Name)
{
    return StartsWithCaseless(Name, u"\\\\.\\") || StartsWithCaseless(Name, u"//./");
}

// A pipe of another machine: \\SERVER\pipe\NAME.
bool IsRemotePipe(const QString& Name)
{
    static const QRegularExpression Pipe(QStringLiteral(R"(^[\\/]{2}[^\\/]+[\\/]pipe[\\/])"),
                                         QRegularExpression::CaseInsensitiveOption);
    return Pipe.match(Name).hasMatch();
}

// NUL, CON, COM1, LPT1 and the others, which Windows takes as the device in
// any folder and with any extension (Windows 11 only without a folder).
bool IsReservedDeviceName(const QString& Name)
{
    qsizetype Start = Name.size();
    while (Start > 0 && Name.at(Start - 1) != u'\\' && Name.at(Start - 1) != u'/' &&
           Name.at(Start - 1) != u':')
        --Start;
    QString Base = Name.mid(Start);
    Base.truncate(Base.indexOf(u'.') < 0 ? Base.size() : Base.indexOf(u'.'));
    while (Base.endsWith(u' '))
        Base.chop(1);
    static const QRegularExpression Reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|(COM|LPT)[1-9\u00B9\u00B2\u00B3])$"),
        QRegularExpression::CaseInsensitiveOption);
    return Reserved.match(Base).hasMatch();
}

// Writes into an open device or pipe: no new file beside it, no truncation,
// and nothing to flush to a disk.
TFileResult WriteIntoDevice(THandle& Device, QByteArrayView Content)
{
    DWORD Error = WriteAll(Device.Get(), Content);
    const DWORD CloseError = Device.Close();
    if (Error == 0)
        Error = CloseError;
    return Error == 0 ? TFileResult() : Failure(TFileResult::Write, Error);
}

// ReplaceFileW failures that a plain move may get past: the old file went
// meanwhile, or the file system cannot replace (FAT and some network
// shares). Any other failure is the cause that stops the save.
bool MoveMayPlace(DWORD ReplaceError)
{
    return ReplaceError == ERROR_FILE_NOT_FOUND || ReplaceError == ERROR_INVALID_FUNCTION ||
           ReplaceError == ERROR_NOT_SUPPORTED || ReplaceError == ERROR_INVALID_PARAMETER;
}

} // namespace

TFileResult ReadWholeFileContent(const TNativeFileName& FileName, qsizetype MaxSize,
                                 QByteArray& Content, bool& Exists)
{
    Exists = false;
    Content.clear();
    const QString Name = FileName.Text();
    if (Name.contains(QChar(u'\0')))
        return Failure(TFileResult::Open, ERROR_INVALID_NAME);
    // Others may read along, but a file that another program holds open for
    // writing is refused (a sharing violation): its content may be half new.
    THandle File(CreateFileW(Wide(Name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.IsOpen()) {
        const DWORD Error = GetLastError();
        if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
            return {};
        return Failure(TFileResult::Open, Error);
    }
    Exists = true;
    LARGE_INTEGER Size{};
    if (GetFileSizeEx(File.Get(), &Size)) {
        if (Size.QuadPart > MaxSize)
            return Failure(TFileResult::Open, ERROR_FILE_TOO_LARGE);
        Content.reserve(qsizetype(Size.QuadPart) + 1);
    }
    DWORD Error = 0;
    const TChunksRead Outcome = ReadInChunks(MaxSize, Content, [&](char* Buffer, qsizetype Want) {
        DWORD Got = 0;
        if (!ReadFile(File.Get(), Buffer, DWORD(Want), &Got, nullptr)) {
            Error = GetLastError();
            return qsizetype(-1);
        }
        return qsizetype(Got);
    });
    switch (Outcome) {
    case TChunksRead::End:
        return {};
    case TChunksRead::TooLong:
        return Failure(TFileResult::Open, ERROR_FILE_TOO_LARGE);
    case TChunksRead::Failed:
        break;
    }
    return Failure(TFileResult::Open, Error);
}

namespace {

// A name that reaches a device or a pipe is written into, as on Linux; the
// handle's type has the last word, so a file of such a name is replaced as
// files are. Nothing where Name is to be replaced as a file.
std::optional<TFileResult> WriteIfDevice(const QString& Name, QByteArrayView Content)
{
    const bool DeviceNamespace = IsDeviceNamespace(Name) || IsRemotePipe(Name);
    if (!DeviceNamespace && !IsReservedDeviceName(Name))
        return std::nullopt;
    THandle Device(CreateFileW(Wide(Name).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!Device.IsOpen()) {
        const DWORD Error = GetLastError();
        // Only a file name (NUL.txt on Windows 11) may still be created.
        if (DeviceNamespace || Error != ERROR_FILE_NOT_FOUND)
            return Failure(TFileResult::Open, Error);
    } else if (GetFileType(Device.Get()) != FILE_TYPE_DISK) {
        return WriteIntoDevice(Device, Content);
    }
    return std::nullopt;
}

// Whether Name exists and may be replaced: 0 with Exists set, or the error
// that refuses it.
DWORD RefusalOfTarget(const QString& Name, bool& Exists)
{
    const DWORD Attributes = GetFileAttributesW(Wide(Name).c_str());
    Exists = Attributes != INVALID_FILE_ATTRIBUTES;
    if (!Exists) {
        const DWORD Error = GetLastError();
        return Error == ERROR_FILE_NOT_FOUND ? 0 : Error;
    }
    // A rename would replace a read-only file as well; it is refused as
    // writing into it would be.
    if ((Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return ERROR_ACCESS_DENIED;
    return 0;
}

// A new file under a fresh hidden name beside Name: its handle (Beside its
// name), or INVALID_HANDLE_VALUE with Error the last attempt's error.
HANDLE CreateFileBeside(const QString& Name, QString& Beside, DWORD& Error)
{
    HANDLE Created = INVALID_HANDLE_VALUE;
    Error = 0;
    for (int Attempt = 0; Attempt < 100 && Created == INVALID_HANDLE_VALUE; ++Attempt) {
        Beside = NameBeside(Name);
        Created = CreateFileW(Wide(Beside).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        Error = Created == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (Error != 0 && Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS)
            break;
    }
    return Created;
}

// Writes Content into the new file, flushes and closes it: 0, or the first error.
DWORD WriteFlushAndClose(THandle& New, QByteArrayView Content)
{
    DWORD Error = WriteAll(New.Get(), Content);
    if (Error == 0 && !FlushFileBuffers(New.Get()))
        Error = GetLastError();
    const DWORD CloseError = New.Close();
    return Error == 0 ? CloseError : Error;
}

// Puts the complete file Beside in Name's place, or removes it again.
// ReplaceFileW keeps the old file's attributes and security; a file that
// appeared meanwhile, or one ReplaceFileW cannot replace (MoveMayPlace), is
// put in place by a plain move. Where that fails too, the first failure is
// the one reported: a file another program holds open stops ReplaceFileW
// with a sharing violation, and the move's "access denied" after it would
// name no cause.
TFileResult PutInPlace(const QString& Beside, const QString& Name, bool Exists)
{
    DWORD FirstError = 0;
    if (Exists) {
        if (ReplaceFileW(Wide(Name).c_str(), Wide(Beside).c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return {};
        FirstError = GetLastError();
        if (!MoveMayPlace(FirstError)) {
            DeleteFileW(Wide(Beside).c_str());
            return Failure(TFileResult::Open, FirstError);
        }
    }
    if (!MoveFileExW(Wide(Beside).c_str(), Wide(Name).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD Error = GetLastError();
        DeleteFileW(Wide(Beside).c_str());
        // The old file gone meanwhile is no cause; anything else ReplaceFileW met is.
        return Failure(TFileResult::Open,
                       FirstError == 0 || FirstError == ERROR_FILE_NOT_FOUND ? Error : FirstError);
    }
    return {};
}

} // namespace

TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName, QByteArrayView Content,
                                    const TReplaceRules& Rules)
{
    Q_UNUSED(Rules); // modes and owners are Linux's; the read-only attribute always refuses
    const QString Name = FileName.Text();
    if (Name.isEmpty())
        return Failure(TFileResult::Open, ERROR_PATH_NOT_FOUND);
    if (!IsUsableName(Name))
        return Failure(TFileResult::Open, ERROR_INVALID_NAME);

    if (const std::optional<TFileResult> Written = WriteIfDevice(Name, Content))
        return *Written;

    bool Exists = false;
    if (const DWORD Refusal = RefusalOfTarget(Name, Exists))
        return Failure(TFileResult::Open, Refusal);

    // The new content goes beside the file and then takes its place, so that
    // on any failure the old file stays whole and nothing is left beside it.
    QString Beside;
    DWORD Error = 0;
    const HANDLE Created = CreateFileBeside(Name, Beside, Error);
    if (Created == INVALID_HANDLE_VALUE) {
        if (Exists && Error == ERROR_ACCESS_DENIED)
            return WriteInPlace(Name, Content);
        return Failure(TFileResult::Open, Error);
    }
    THandle New(Created);
    if (const DWORD WriteError = WriteFlushAndClose(New, Content)) {
        DeleteFileW(Wide(Beside).c_str());
        return Failure(TFileResult::Write, WriteError);
    }
    return PutInPlace(Beside, Name, Exists);
}

TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName,
                                    const TContentPieces& NextPiece, const TReplaceRules& Rules)
{
    // Joined first: ReplaceFileW and the in-place fallback take the content whole.
    QByteArray Content;
    for (QByteArrayView Piece = NextPiece(true); !Piece.isEmpty(); Piece = NextPiece(false))
        Content.append(Piece);
    return ReplaceWholeFileContent(FileName, QByteArrayView(Content), Rules);
}
