// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What kestrix.exe and kestrix-cli.exe carry, read from the built files as
// Windows reads them: the subsystem, the manifest, the version resource and
// the icon.

#include "platform/ConsoleProgram.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <windows.h>

#include <memory>

namespace {

// QStringLiteral needs the macro to expand to a plain string literal. LoadLibraryExW expects
// backslashes in a path, hence the native separators.
const QString Kestrix = QDir::toNativeSeparators(QStringLiteral(KESTRIX_BINARY));
const QString KestrixCli = QDir::toNativeSeparators(QStringLiteral(KESTRIX_CLI_BINARY));

// The pointer borrows the zero-terminated buffer of Text, with no copy made. It holds while that
// string lives unchanged, so pass it straight into a call, as done here, and don't keep it. The
// cast relies on wchar_t having 16 bits on Windows.
LPCWSTR Wide(const QString& Text)
{
    return reinterpret_cast<LPCWSTR>(Text.utf16());
}

// The executable's resources, loaded as data: nothing of it runs.
class TResources
{
public:
    // A failed load raises nothing and leaves FModule null; the tests ask IsLoaded() before they
    // read a resource.
    explicit TResources(const QString& File)
        : FModule(LoadLibraryExW(Wide(File), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~TResources()
    {
        if (FModule)
            FreeLibrary(FModule);
    }
    // A copy would hold the same module handle and free it a second time in its destructor.
    TResources(const TResources&) = delete;
    TResources& operator=(const TResources&) = delete;

    bool IsLoaded() const { return FModule != nullptr; }
    // Goes from find to load to lock, where a failed step makes the later ones null, so a resource
    // that isn't there comes back as an empty array. Call it only after IsLoaded(): FindResourceW
    // takes a null module to mean the running program, and the test would then read its own
    // resources.
    QByteArray Resource(LPCWSTR Type, LPCWSTR Name) const
    {
        // FindResourceW wants the name before the type, the reverse of this method's parameters.
        HRSRC Found = FindResourceW(FModule, Name, Type);
        HGLOBAL Loaded = Found ? LoadResource(FModule, Found) : nullptr;
        const void* Data = Loaded ? LockResource(Loaded) : nullptr;
        if (!Data)
            return {};
        // The bytes are copied, because the locked pointer leads into the mapped module and ends
        // with it.
        return QByteArray(static_cast<const char*>(Data),
                          qsizetype(SizeofResource(FModule, Found)));
    }

private:
    HMODULE FModule;
};

// The subsystem field of the PE header, read from the file.
int SubsystemOf(const QString& File)
{
    // Failures give -1, a value the unsigned 16-bit field can't hold, so a failed read never
    // passes for a real subsystem.
    QFile Exe(File);
    if (!Exe.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Head = Exe.read(4096);
    // At least 0x40 bytes are needed because the next read takes the four bytes at 0x3C to 0x3F.
    if (Head.size() < 0x40 || !Head.startsWith("MZ"))
        return -1;
    const quint32 PeOffset = qFromLittleEndian<quint32>(Head.constData() + 0x3C);
    // "PE\0\0", the 20-byte file header, then Subsystem at 68 in the optional header.
    const qsizetype At = qsizetype(PeOffset) + 4 + 20 + 68;
    // With a PE offset of 128, At is 128 + 4 + 20 + 68 = 220, so the file must have given at least
    // 222 bytes. The sum is made in qsizetype, so that a huge 32-bit offset doesn't wrap round to
    // a small one. The length 4 is given because the signature holds two zero bytes, where a plain
    // C string would end.
    if (At + 2 > Head.size() || Head.mid(PeOffset, 4) != QByteArray("PE\0\0", 4))
        return -1;
    return qFromLittleEndian<quint16>(Head.constData() + At);
}

// One element of the manifest: its namespace, name, attributes and text.
struct TElement
{
    // The namespace URI, not the prefix, so a lookup works whatever prefix the manifest uses.
    QString Namespace;
    QString Name;
    QXmlStreamAttributes Attributes;
    // The character data directly inside the element, trimmed; text of nested elements goes to
    // those elements.
    QString Text;
};

// Flattens the XML into a list in document order. Open is a stack of indices into that list, the
// innermost open element last. For <a><b>true</b></a>, a gets index 0 and b index 1, "true" goes
// to element 1, and the end tag of b uncovers 0 again. Indices are kept rather than pointers,
// since appending may move the elements.
QList<TElement> ElementsOf(const QByteArray& Xml, QString* Error)
{
    QList<TElement> Elements;
    QList<qsizetype> Open;
    QXmlStreamReader Reader(Xml);
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Taken before the append, when the size is still the index the new element is about
            // to get.
            Open.append(Elements.size());
            Elements.append({Reader.namespaceUri().toString(), Reader.name().toString(),
                             Reader.attributes(), QString()});
            break;
        case QXmlStreamReader::Characters:
            // Appends, because the reader may hand over one text in several pieces. The check
            // keeps last() from being called on an empty stack.
            if (!Open.isEmpty())
                Elements[Open.last()].Text += Reader.text().toString().trimmed();
            break;
        case QXmlStreamReader::EndElement:
            // The stack can't be empty here: the reader reports an end only for an element whose
            // start it has reported.
            Open.removeLast();
            break;
        default:
            break;
        }
    }
    // A syntax error also ends the loop, as atEnd() is then true. Error is left alone on success,
    // so the caller must pass it in empty.
    if (Reader.hasError())
        *Error = Reader.errorString();
    return Elements;
}

// Gives the first match in document order, or null. The pointer leads into the list, so the list
// must outlive it and stay unchanged.
const TElement* Find(const QList<TElement>& Elements, const QString& Namespace, const QString& Name)
{
    for (const TElement& Element : Elements) {
        if (Element.Namespace == Namespace && Element.Name == Name)
            return &Element;
    }
    return nullptr;
}

// A failure comes back as a text in angle brackets, so that the comparison in the test prints
// which step failed instead of an empty string.
QString VersionValue(const QString& File, const QString& Key)
{
    DWORD Ignored = 0;
    const DWORD Size = GetFileVersionInfoSizeW(Wide(File), &Ignored);
    if (Size == 0)
        return QStringLiteral("<no version resource>");
    QByteArray Block(qsizetype(Size), '\0');
    if (!GetFileVersionInfoW(Wide(File), 0, Size, Block.data()))
        return QStringLiteral("<unreadable>");
    void* Value = nullptr;
    UINT Length = 0;
    // The string table is fixed, so strings stored under another table count as missing.
    const QString Path = QStringLiteral("\\StringFileInfo\\040904B0\\") + Key;
    // Value points into Block and has to be copied before Block goes. A Length of 0 must be caught
    // here: less one it would be -1, which fromWCharArray takes as "read up to the terminator".
    // For "Kestrix" Length is 8, and 7 characters are taken.
    if (!VerQueryValueW(Block.constData(), Wide(Path), &Value, &Length) || Length == 0)
        return QStringLiteral("<no %1>").arg(Key);
    // Length counts the terminating NUL.
    return QString::fromWCharArray(static_cast<const wchar_t*>(Value), int(Length) - 1);
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name and the ending _data. The column
// names there must match the QFETCH names, and the column types the types fetched.
class TestExecutables : public QObject
{
    Q_OBJECT

private slots:
    void subsystem_data();
    void subsystem();
    void manifest_data();
    void manifest();
    void versionResource_data();
    void versionResource();
    void iconSizes_data();
    void iconSizes();
    void windowProgram_data();
    void windowProgram();
};

void TestExecutables::subsystem_data()
{
    QTest::addColumn<QString>("file");
    // An int, like the result of SubsystemOf, so that -1 for an unreadable file can be compared
    // and shown.
    QTest::addColumn<int>("expected");
    QTest::newRow("kestrix.exe: windows") << Kestrix << int(IMAGE_SUBSYSTEM_WINDOWS_GUI);
    QTest::newRow("kestrix-cli.exe: console") << KestrixCli << int(IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

// The console twin is what cmd and PowerShell wait for; the window's
// program starts without a console.
void TestExecutables::subsystem()
{
    QFETCH(QString, file);
    QFETCH(int, expected);
    QCOMPARE(SubsystemOf(file), expected);
}

void TestExecutables::manifest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("kestrix.exe") << Kestrix << QStringLiteral("Kestrix.kestrix");
    QTest::newRow("kestrix-cli.exe") << KestrixCli << QStringLiteral("Kestrix.kestrix-cli");
}

// The manifest the loader reads (resource 1 of RT_MANIFEST): Windows 10 and
// 11, long paths, per-monitor DPI (v2, with the older form for Windows 8.1
// style readers), common controls 6, and no elevation.
void TestExecutables::manifest()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    const TResources Resources(file);
    QVERIFY(Resources.IsLoaded());
    const QByteArray Xml = Resources.Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    // A missing resource arrives as an empty array, so it is caught here rather than as an XML
    // error further on.
    QVERIFY2(!Xml.isEmpty(), "no manifest");
    QString Error;
    const QList<TElement> Elements = ElementsOf(Xml, &Error);
    // Comes before the lookups: on malformed XML the list ends at the error, and a lookup would
    // then blame a missing element.
    QCOMPARE(Error, QString());

    // Elements are looked up by namespace as well as name, so a setting placed under the wrong
    // schema counts as absent.
    const QString V1 = QStringLiteral("urn:schemas-microsoft-com:asm.v1");
    const QString V3 = QStringLiteral("urn:schemas-microsoft-com:asm.v3");
    const QString Settings2005 =
        QStringLiteral("http://schemas.microsoft.com/SMI/2005/WindowsSettings");
    const QString Settings2016 =
        QStringLiteral("http://schemas.microsoft.com/SMI/2016/WindowsSettings");
    // The Common Controls dependency is an assemblyIdentity in this namespace too. Find returns
    // the first one, so the program's own identity has to stand before the dependency in the
    // manifest.
    const TElement* Identity = Find(Elements, V1, QStringLiteral("assemblyIdentity"));
    QVERIFY(Identity);
    QCOMPARE(Identity->Attributes.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(Identity->Attributes.value(QStringLiteral("processorArchitecture")).toString(),
             QStringLiteral("amd64"));

    // Looks at the first supportedOS alone; if the manifest lists several, the one with this Id
    // must lead.
    const TElement* Os =
        Find(Elements, QStringLiteral("urn:schemas-microsoft-com:compatibility.v1"),
             QStringLiteral("supportedOS"));
    QVERIFY(Os);
    QCOMPARE(Os->Attributes.value(QStringLiteral("Id")).toString(),
             QStringLiteral("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));

    const TElement* LongPaths = Find(Elements, Settings2016, QStringLiteral("longPathAware"));
    QVERIFY(LongPaths);
    QCOMPARE(LongPaths->Text, QStringLiteral("true"));
    const TElement* Dpi = Find(Elements, Settings2016, QStringLiteral("dpiAwareness"));
    QVERIFY(Dpi);
    QCOMPARE(Dpi->Text, QStringLiteral("PerMonitorV2"));
    const TElement* OldDpi = Find(Elements, Settings2005, QStringLiteral("dpiAware"));
    QVERIFY(OldDpi);
    QCOMPARE(OldDpi->Text, QStringLiteral("true/pm"));

    const TElement* Level = Find(Elements, V3, QStringLiteral("requestedExecutionLevel"));
    QVERIFY(Level);
    QCOMPARE(Level->Attributes.value(QStringLiteral("level")).toString(),
             QStringLiteral("asInvoker"));
    QCOMPARE(Level->Attributes.value(QStringLiteral("uiAccess")).toString(),
             QStringLiteral("false"));

    // Find would stop at the program's own identity, so the loop goes through the whole list and
    // picks the dependency by its name attribute. Should several carry that name, the last one
    // decides, as the result is assigned anew for each.
    bool CommonControls = false;
    for (const TElement& Element : Elements) {
        if (Element.Namespace == V1 && Element.Name == QStringLiteral("assemblyIdentity") &&
            Element.Attributes.value(QStringLiteral("name")) ==
                QStringLiteral("Microsoft.Windows.Common-Controls")) {
            CommonControls =
                Element.Attributes.value(QStringLiteral("version")) == QStringLiteral("6.0.0.0") &&
                Element.Attributes.value(QStringLiteral("publicKeyToken")) ==
                    QStringLiteral("6595b64144ccf1df");
        }
    }
    QVERIFY(CommonControls);
}

void TestExecutables::versionResource_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString Copyright =
        QStringLiteral("Copyright (C) The Kestrix developers. GPL-3.0-or-later");
    QTest::newRow("kestrix.exe, LegalCopyright")
        << Kestrix << QStringLiteral("LegalCopyright") << Copyright;
    QTest::newRow("kestrix-cli.exe, LegalCopyright")
        << KestrixCli << QStringLiteral("LegalCopyright") << Copyright;
    QTest::newRow("kestrix.exe, OriginalFilename")
        << Kestrix << QStringLiteral("OriginalFilename") << QStringLiteral("kestrix.exe");
    QTest::newRow("kestrix-cli.exe, OriginalFilename")
        << KestrixCli << QStringLiteral("OriginalFilename") << QStringLiteral("kestrix-cli.exe");
    QTest::newRow("kestrix-cli.exe, ProductName")
        << KestrixCli << QStringLiteral("ProductName") << QStringLiteral("Kestrix");
}

// What Explorer's Properties and Get-Item show.
void TestExecutables::versionResource()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(VersionValue(file, key), expected);
}

void TestExecutables::iconSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("kestrix.exe") << Kestrix;
    QTest::newRow("kestrix-cli.exe") << KestrixCli;
}

// Every size of the icon, the 256 px one compressed as PNG, as Windows
// Vista and later take it (a bitmap of that size is about 270 KB).
void TestExecutables::iconSizes()
{
    QFETCH(QString, file);
    const TResources Resources(file);
    QVERIFY(Resources.IsLoaded());
    // The group is found by a string name, whereas the images it lists are found by number.
    const QByteArray Group = Resources.Resource(RT_GROUP_ICON, L"IDI_ICON1");
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries.
    QVERIFY(Group.size() >= 6);
    // The count is at offset 4, after two 16-bit fields; the size check above makes this read
    // valid.
    const int Count = qFromLittleEndian<quint16>(Group.constData() + 4);
    // Seven images need exactly 6 + 14 * 7 = 104 bytes. This also keeps the entry reads in the
    // loop inside the array.
    QCOMPARE(Group.size(), 6 + 14 * Count);
    QList<int> Sizes;
    for (int I = 0; I < Count; ++I) {
        const char* Entry = Group.constData() + 6 + 14 * I;
        // The width has one byte, so 256 is stored as 0. The cast to quint8 matters for 128, which
        // a signed char would turn into -128.
        const int Width = quint8(Entry[0]) == 0 ? 256 : quint8(Entry[0]);
        // The last two bytes of the 14-byte entry are the number of the RT_ICON resource that
        // holds this image.
        const quint16 Id = qFromLittleEndian<quint16>(Entry + 12);
        const QByteArray Image = Resources.Resource(RT_ICON, MAKEINTRESOURCEW(Id));
        QVERIFY2(!Image.isEmpty(), qPrintable(QStringLiteral("no image for %1 px").arg(Width)));
        const bool Png = Image.startsWith("\x89PNG\r\n\x1A\n");
        // Tests both directions: a 256 px bitmap fails, and so does a smaller image stored as PNG.
        QVERIFY2(Png == (Width == 256), qPrintable(QStringLiteral("%1 px: %2, %3 bytes")
                                                       .arg(Width)
                                                       .arg(Png ? u"PNG" : u"bitmap")
                                                       .arg(Image.size())));
        Sizes.append(Width);
    }
    // The order of the images in the group doesn't matter, but a missing, extra or repeated size
    // still fails the comparison below.
    std::sort(Sizes.begin(), Sizes.end());
    QCOMPARE(Sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The rows fix the naming rule: "-cli.exe" at the very end of the path, in upper or lower case,
// becomes ".exe", and the rest keeps its spelling. A path without that ending comes back
// unchanged, even when "-cli.exe" occurs in a folder's name.
void TestExecutables::windowProgram_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the console twin")
        << QStringLiteral("C:\\K\\kestrix-cli.exe") << QStringLiteral("C:\\K\\kestrix.exe");
    // The base keeps its capitals while the new ending is in lower case.
    QTest::newRow("in other case")
        << QStringLiteral("C:\\K\\KESTRIX-CLI.EXE") << QStringLiteral("C:\\K\\KESTRIX.exe");
    QTest::newRow("renamed copy") << QStringLiteral("C:\\K\\keys-cli.exe")
                                  << QStringLiteral("C:\\K\\keys.exe");
    QTest::newRow("the window's program")
        << QStringLiteral("C:\\K\\kestrix.exe") << QStringLiteral("C:\\K\\kestrix.exe");
    QTest::newRow("cli not at the end") << QStringLiteral("C:\\K-cli.exe\\kestrix.exe")
                                        << QStringLiteral("C:\\K-cli.exe\\kestrix.exe");
}

// This test is a console program as kestrix-cli.exe is: the settings file
// is named after the window's program beside it.
void TestExecutables::windowProgram()
{
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    // Takes no argument, so it speaks of the running test program and not of the path in the row.
    QVERIFY(IsConsoleProgram());
    QCOMPARE(WindowProgramFileName(TNativeFileName::FromText(executable)).Text(), expected);
}

// Supplies main(). The moc output is included after it because the class with Q_OBJECT is declared
// in this source and not in a header.
QTEST_MAIN(TestExecutables)
#include "tst_executables.moc"
