// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows services behind the platform files: the clipboard with the
// formats that keep a secret out of the clipboard history, the shell, the
// system's error texts, the executable's path, the locale's case mapping and
// comparison, and the random generator.

#include "common/MessageBox.h"
#include "common/TextCase.h"
#include "listtools/MyCollation.h"
#include "platform/ExecutablePath.h"
#include "platform/RandomSource.h"
#include "platform/ShellOpen.h"
#include "platform/SystemError.h"
#include "platform/SystemRandom.h"
#include "resources/ResourceStrings.h"
#include "ui/Clipboard.h"
#include "ui/MyFunctionsGui.h"
#include "windowsystem/Display.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <windows.h>

#include <algorithm>
#include <optional>

Q_DECLARE_METATYPE(std::optional<DWORD>)

namespace {

// The DWORD stored under a registered format, or nothing when the clipboard
// has no such format.
std::optional<DWORD> FormatValue(const wchar_t* Name)
{
    std::optional<DWORD> Value;
    const UINT Format = RegisterClipboardFormatW(Name);
    if (!OpenClipboard(nullptr))
        return Value;
    if (HANDLE Data = GetClipboardData(Format)) {
        if (GlobalSize(Data) >= sizeof(DWORD)) {
            Value = *static_cast<const DWORD*>(GlobalLock(Data));
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    return Value;
}

QString ClipboardText()
{
    QString Text;
    if (!OpenClipboard(nullptr))
        return QStringLiteral("<cannot open>");
    if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
        Text = QString::fromUtf16(static_cast<const char16_t*>(GlobalLock(Data)));
        GlobalUnlock(Data);
    }
    CloseClipboard();
    return Text;
}

} // namespace

class TestWindowsServices : public QObject
{
    Q_OBJECT

private slots:
    void clipboardText_data();
    void clipboardText();
    void clipboardReplacesEveryFormat();
    void shellOpenMissingFile();
    void openDocumentWarning_data();
    void openDocumentWarning();
    void systemErrorText_data();
    void systemErrorText();
    void executablePath();
    void display();
    void caseMapping_data();
    void caseMapping();
    void comparison_data();
    void comparison();
    void randomBytes();
    void randomBlockGuards();
};

void TestWindowsServices::clipboardText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("secret");
    QTest::addColumn<std::optional<DWORD>>("marks");
    QTest::newRow("passwords, marked secret")
        << QStringLiteral("abc\r\n\u00E9\u20AC\U0001F600") << true << std::optional<DWORD>(0);
    QTest::newRow("version line, not secret")
        << QStringLiteral("Kestrix 1.0 (2015-02-25)") << false << std::optional<DWORD>();
    QTest::newRow("empty text, marked secret") << QString() << true << std::optional<DWORD>(0);
}

void TestWindowsServices::clipboardText()
{
    QFETCH(QString, text);
    QFETCH(bool, secret);
    QFETCH(std::optional<DWORD>, marks);
    SetClipboardText(text, secret);
    QCOMPARE(ClipboardText(), text);
    QCOMPARE(FormatValue(L"CanIncludeInClipboardHistory"), marks);
    QCOMPARE(FormatValue(L"CanUploadToCloudClipboard"), marks);
    QCOMPARE(FormatValue(L"ExcludeClipboardContentFromMonitorProcessing").has_value(),
             marks.has_value());
}

// The clipboard is emptied first: the marks of a secret do not stay on a
// later text, nor an earlier text under a secret.
void TestWindowsServices::clipboardReplacesEveryFormat()
{
    SetClipboardText(QStringLiteral("secret"), true);
    QCOMPARE(FormatValue(L"CanIncludeInClipboardHistory"), std::optional<DWORD>(0));
    SetClipboardText(QStringLiteral("plain"), false);
    QCOMPARE(ClipboardText(), QStringLiteral("plain"));
    QCOMPARE(FormatValue(L"CanIncludeInClipboardHistory"), std::optional<DWORD>());
    QCOMPARE(FormatValue(L"ExcludeClipboardContentFromMonitorProcessing"), std::optional<DWORD>());
}

void TestWindowsServices::shellOpenMissingFile()
{
    TShellChild Child;
    QCOMPARE(
        ShellOpen(QStringLiteral("no-such-file-here.txt"), std::chrono::milliseconds(0), &Child),
        int(ERROR_FILE_NOT_FOUND));
    QCOMPARE(Child.Pid, -1);
    QVERIFY(ReapShellChild(Child));
}

void TestWindowsServices::openDocumentWarning_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("error");          // 0: no program is set to open it
    const QString Folder = QDir::tempPath(); // Qt's separators: "Z:/tmp"
    QTest::newRow("relative name")
        << QStringLiteral("History-missing.txt") << QStringLiteral("History-missing.txt")
        << int(ERROR_FILE_NOT_FOUND);
    QTest::newRow("full path with Qt's separators")
        << Folder + QStringLiteral("/History-missing.txt")
        << QDir::toNativeSeparators(Folder) + QStringLiteral("\\History-missing.txt")
        << int(ERROR_FILE_NOT_FOUND);
    QTest::newRow("mixed separators")
        << QDir::toNativeSeparators(Folder) + QStringLiteral("/History-missing.txt")
        << QDir::toNativeSeparators(Folder) + QStringLiteral("\\History-missing.txt")
        << int(ERROR_FILE_NOT_FOUND);
    // The shell's SE_ERR_NOASSOC (31), whose system text as an error number
    // would be "General failure".
    QTest::newRow("an address stays as it is, no program for it")
        << QStringLiteral("kestrix-no-such-scheme:a/b")
        << QStringLiteral("kestrix-no-such-scheme:a/b") << 0;
}

// A result of 32 or less is the failure: the warning names the target, with
// the system's separators where it is a file name, the system's text for the
// number and the number; or, where the shell has no program for it, says so.
void TestWindowsServices::openDocumentWarning()
{
    QFETCH(QString, target);
    QFETCH(QString, shown);
    QFETCH(int, error);
    QList<QString> Texts;
    SetMessageBoxHookForTesting(
        [&](TMessageKind Kind, const QString& Caption, const QString& Text) {
            QCOMPARE(Kind, TMessageKind::Warning);
            QCOMPARE(Caption, QStringLiteral("Warning"));
            Texts.append(Text);
        });
    QVERIFY(!OpenDocument(target));
    SetMessageBoxHookForTesting(nullptr);
    const QString Expected =
        error == 0 ? ResourceStrings::SNoProgramToOpen.arg(shown)
                   : ResourceStrings::SCouldNotOpenFile.arg(shown, SystemErrorText(error),
                                                            QString::number(error));
    QCOMPARE(Texts, QList<QString>{Expected});
    QVERIFY(Texts.first().startsWith(QStringLiteral("Could not open the following file:\r\r")));
}

void TestWindowsServices::systemErrorText_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("file not found") << int(ERROR_FILE_NOT_FOUND);
    QTest::newRow("path not found") << int(ERROR_PATH_NOT_FOUND);
    QTest::newRow("access denied") << int(ERROR_ACCESS_DENIED);
    QTest::newRow("sharing violation") << int(ERROR_SHARING_VIOLATION);
}

// FormatMessageW's text without its trailing period and line break.
void TestWindowsServices::systemErrorText()
{
    QFETCH(int, number);
    const QString Text = SystemErrorText(number);
    QVERIFY(!Text.isEmpty());
    QVERIFY2(Text.back() != u'.' && Text.back().unicode() > 32, qPrintable(Text));
    QVERIFY2(!Text.contains(u'\r') && !Text.contains(u'\n'), qPrintable(Text));
}

void TestWindowsServices::executablePath()
{
    int Error = -1;
    const QString Path = ReadExecutablePath(Error).Text();
    QCOMPARE(Error, 0);
    QCOMPARE(Path, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    QVERIFY2(Path.size() > 3 && Path.at(1) == u':' && Path.at(2) == u'\\', qPrintable(Path));
    QVERIFY(Path.endsWith(QStringLiteral("\\tst_windowsservices.exe"), Qt::CaseInsensitive));
}

void TestWindowsServices::display()
{
    QVERIFY(HasDisplay());
}

void TestWindowsServices::caseMapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::newRow("letters and digits")
        << QStringLiteral("ab12cD") << QStringLiteral("AB12CD") << QStringLiteral("ab12cd");
    QTest::newRow("accents") << QStringLiteral("\u00E9t\u00C9") << QStringLiteral("\u00C9T\u00C9")
                             << QStringLiteral("\u00E9t\u00E9");
    QTest::newRow("sharp s keeps the length")
        << QStringLiteral("stra\u00DFe") << QStringLiteral("STRA\u00DFE")
        << QStringLiteral("stra\u00DFe");
    QTest::newRow("Cyrillic and Greek") << QStringLiteral("\u0416\u0436 \u03A9\u03C9")
                                        << QStringLiteral("\u0416\u0416 \u03A9\u03A9")
                                        << QStringLiteral("\u0436\u0436 \u03C9\u03C9");
    QTest::newRow("empty") << QString() << QString() << QString();
}

// LCMapStringW on the whole text and CharUpperW/CharLowerW on one unit agree
// where a character has one form of each case.
void TestWindowsServices::caseMapping()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QCOMPARE(UpperCaseText(text), upper);
    QCOMPARE(LowerCaseText(text), lower);
    for (qsizetype I = 0; I < text.size(); ++I) {
        QCOMPARE(UpperCaseUnit(text.at(I).unicode()), upper.at(I).unicode());
        QCOMPARE(LowerCaseUnit(text.at(I).unicode()), lower.at(I).unicode());
    }
    const char16_t High = 0xD83D;
    QCOMPARE(UpperCaseUnit(High), High);
}

void TestWindowsServices::comparison_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("case differs") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    QTest::newRow("accent differs") << QStringLiteral("e") << QStringLiteral("\u00E9") << false;
    QTest::newRow("composed and decomposed")
        << QStringLiteral("\u00E9") << QStringLiteral("e\u0301") << true;
    QTest::newRow("blank is not empty") << QStringLiteral(" ") << QString() << false;
}

// CompareStringW's equality, and sort keys that agree with it.
void TestWindowsServices::comparison()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(CollatesEqual(a, b), same);
    std::vector<std::uint8_t> Buffer(4);
    QCOMPARE(WholeSortKey(a, Buffer) == WholeSortKey(b, Buffer), same);
}

void TestWindowsServices::randomBytes()
{
    // 16384 bytes from BCryptGenRandom: every byte value turns up.
    std::vector<unsigned char> Bytes(16384, 0);
    FillFromSystemRandom(Bytes.data(), Bytes.size());
    std::vector<bool> Seen(256, false);
    for (const unsigned char B : Bytes)
        Seen[B] = true;
    QCOMPARE(std::count(Seen.begin(), Seen.end(), true), 256);
    WipeRandomBytes(Bytes.data(), Bytes.size());
    QCOMPARE(std::count(Bytes.begin(), Bytes.end(), 0), 16384);
}

// The block is locked (64 KiB fit in the smallest working set Windows
// grants), and kept out of crash dumps exactly where the system exports the
// call for it: Windows 10 and later, not Wine 8 nor older Windows.
void TestWindowsServices::randomBlockGuards()
{
    const TRandomBlockState Block = RandomBlockStateForTesting();
    QVERIFY(Block.Data != nullptr);
    const TRandomBlockGuards Guards = RandomBlockGuardsForTesting();
    const bool Offered = GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                        "WerRegisterExcludedMemoryBlock") != nullptr;
    qInfo("VirtualLock: %s; WerRegisterExcludedMemoryBlock: %s",
          Guards.Locked ? "granted" : "refused",
          Offered ? (Guards.KeptOutOfDumps ? "granted" : "refused") : "not offered");
    QVERIFY(Guards.Locked);
    // A locked page is one VirtualUnlock can unlock; it is locked again for the rest of the run.
    QVERIFY(VirtualUnlock(const_cast<unsigned char*>(Block.Data), Block.Size));
    QVERIFY(VirtualLock(const_cast<unsigned char*>(Block.Data), Block.Size));
    QCOMPARE(Guards.KeptOutOfDumps, Offered);
    // Drawing from the block works whatever was granted.
    unsigned char Bytes[32] = {};
    ReadRandomBytes(Bytes, sizeof Bytes);
    QVERIFY(
        std::any_of(std::begin(Bytes), std::end(Bytes), [](unsigned char B) { return B != 0; }));
}

QTEST_MAIN(TestWindowsServices)
#include "tst_windowsservices.moc"
