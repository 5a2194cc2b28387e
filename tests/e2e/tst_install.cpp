// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// cmake --install --strip into a folder of the test's own, as a build tree
// installs: the program with its History.txt beside it, stripped, each
// binary with one library path and each library exporting only what the
// layers above it use; the manual
// page; a launcher naming that prefix; the icons in the hicolor theme; the
// AppStream description. Installing writes nothing into the build tree, and
// the installed program runs, from the command line and as a window.

#include "KestrixBuildConfig.h"
#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The tree installed from and also the tree compared before and after; install_manifest.txt is
// read from here as well.
const QString BuildDir = QStringLiteral(KESTRIX_BUILD_DIR);

struct TRun
{
    bool Ok = false; // started, ended normally, exit code 0
    QByteArray Output;
};

// Runs Program to its end, standard output and error together.
TRun RunProgram(const QString& Program, const QStringList& Args,
                const QProcessEnvironment& Env = QProcessEnvironment::systemEnvironment(),
                const QString& WorkDir = {})
{
    QProcess Process;
    // Messages on standard error land in Output too; manualPage relies on this when it takes an
    // empty Output to mean that groff had no warnings.
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.setProcessEnvironment(Env);
    if (!WorkDir.isEmpty())
        Process.setWorkingDirectory(WorkDir);
    Process.start(Program, Args);
    TRun Run;
    // The limit is two minutes for the whole run. A program ended by the kill reports CrashExit,
    // so Ok is false, while what it had written by then is still returned.
    if (!Process.waitForFinished(120000)) {
        Process.kill();
        Process.waitForFinished(5000);
    }
    Run.Output = Process.readAll();
    Run.Ok = Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    return Run;
}

// Every file under Folder, by its path relative to Folder.
QStringList FilesUnder(const QString& Folder)
{
    QStringList Files;
    QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << QDir(Folder).relativeFilePath(It.next());
    // QDirIterator promises no order, and callers compare whole lists.
    Files.sort();
    return Files;
}

// The size and time of change of every file and folder of the build tree but
// for what ctest and the install manifest write while this test runs.
QMap<QString, QString> BuildTreeState()
{
    // Maps a relative path to "size milliseconds": a file of 120 bytes changed 1000 ms after the
    // epoch gives "120 1000". Folders count because adding or removing an entry changes their
    // time, even if the file is gone again.
    QMap<QString, QString> State;
    QDirIterator It(BuildDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString Relative = QDir(BuildDir).relativeFilePath(Path);
        // Matches from the start of the relative path: Testing/x is skipped, src/Testing/x is
        // kept. The root folder's own time changes with the manifest, but the iterator does not
        // list the root.
        if (Relative.startsWith(u"Testing"_s) || Relative.startsWith(u"install_manifest"_s))
            continue;
        const QFileInfo Info = It.fileInfo();
        State.insert(Relative,
                     u"%1 %2"_s.arg(Info.size()).arg(Info.lastModified().toMSecsSinceEpoch()));
    }
    return State;
}

// A final line break leaves an empty last element: "a\n" gives "a" and "". Harmless to callers
// that look for a whole line.
QStringList LinesOf(const QString& FileName)
{
    return QString::fromUtf8(ReadAll(FileName)).split(u'\n');
}

QProcessEnvironment CLocale()
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(u"LC_ALL"_s, u"C"_s);
    return Env;
}

// The library search paths of an ELF file, each as "RUNPATH path" or "RPATH
// path"; empty when readelf fails, which the caller checks apart.
QStringList SearchPaths(const QString& File)
{
    const TRun Run = RunProgram(u"readelf"_s, {u"-d"_s, u"-W"_s, File}, CLocale());
    QStringList Paths;
    static const QRegularExpression Entry(uR"(\((RUNPATH|RPATH)\)\s+Library \w+: \[(.*)\]$)"_s);
    for (const QString& Line : QString::fromUtf8(Run.Output).split(u'\n')) {
        const QRegularExpressionMatch Match = Entry.match(Line.trimmed());
        if (Match.hasMatch())
            Paths << Match.captured(1) + u' ' + Match.captured(2);
    }
    return Paths;
}

// The names of the symbols a file defines, demangled: those it exports
// (nm -D), or with Dynamic false every one of its symbol table.
QStringList DefinedSymbols(const QString& File, bool Dynamic = true)
{
    QStringList Args{u"--defined-only"_s, u"-C"_s, File};
    if (Dynamic)
        Args.prepend(u"-D"_s);
    const TRun Run = RunProgram(u"nm"_s, Args, CLocale());
    if (!Run.Ok)
        return {u"nm failed: "_s + QString::fromUtf8(Run.Output)};
    QStringList Names;
    static const QRegularExpression Symbol(uR"(^\S*\s+\S\s(.+)$)"_s);
    for (const QString& Line : QString::fromUtf8(Run.Output).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch Match = Symbol.match(Line);
        Names << (Match.hasMatch() ? Match.captured(1) : u"unread: "_s + Line);
    }
    return Names;
}

// What the linker defines in every shared object.
bool IsLinkerSymbol(const QString& Name)
{
    return Name == u"_edata"_s || Name == u"_end"_s || Name == u"__bss_start"_s;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsEveryFile();
    void installedHistoryIsTheSource();
    void binariesAreStripped_data();
    void binariesAreStripped();
    void binariesHaveOneLibraryPath_data();
    void binariesHaveOneLibraryPath();
    void coreExportsNoTestHooks_data();
    void coreExportsNoTestHooks();
    void windowModuleExportsItsEntryPointAlone_data();
    void windowModuleExportsItsEntryPointAlone();
    void windowModuleBindsItselfWhenLoaded_data();
    void windowModuleBindsItselfWhenLoaded();
    void launcherNamesTheInstalledProgram();
    void launcherPassesValidation();
    void iconsHaveTheirSize();
    void manualPage_data();
    void manualPage();
    void metainfoPassesValidation();
    void installWritesNothingIntoTheBuildTree();
    void destdirInstallWritesOnlyThere();
    void installedProgramWritesAFile();
    void installedProgramNamesItsSettingsFile();
    void installedWindowStartsAndFindsItsHistory();

private:
    QTemporaryDir FPrefix;
    // What cmake printed, kept for the check that the launcher was reported as installed.
    QString FInstallOutput;
    QMap<QString, QString> FTreeBefore;
    QMap<QString, QString> FTreeAfter;

    QString Installed(const QString& Relative) const { return FPrefix.filePath(Relative); }
};

void TestInstall::initTestCase()
{
    QVERIFY(FPrefix.isValid());
    const QString CMake = QStandardPaths::findExecutable(u"cmake"_s);
    QVERIFY2(!CMake.isEmpty(), "cmake is not on PATH");
    // The two snapshots enclose nothing but the install, so a difference between them comes from
    // that span and not from the later tests.
    FTreeBefore = BuildTreeState();
    const TRun Install =
        RunProgram(CMake, {u"--install"_s, BuildDir, u"--strip"_s, u"--prefix"_s, FPrefix.path()});
    FTreeAfter = BuildTreeState();
    FInstallOutput = QString::fromUtf8(Install.Output);
    // If this fails, Qt Test skips the test functions, so they can count on an install that
    // succeeded.
    QVERIFY2(Install.Ok, Install.Output.constData());
}

void TestInstall::installsEveryFile()
{
    QStringList Expected{
        u"bin/History.txt"_s,
        u"bin/kestrix"_s,
        u"lib/kestrix/kestrix-clipboard"_s,
        u"lib/kestrix/libkestrix-core.so"_s,
        u"lib/kestrix/libkestrix-gui.so"_s,
        u"share/applications/kestrix.desktop"_s,
        u"share/icons/hicolor/scalable/apps/kestrix.svg"_s,
        u"share/man/man1/kestrix.1"_s,
        u"share/metainfo/org.example.kestrix.metainfo.xml"_s,
    };
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        Expected << u"share/icons/hicolor/%1x%1/apps/kestrix.png"_s.arg(Size);
    for (const char* Language : {"ar", "de", "es", "fr"})
        Expected << u"share/kestrix/translations/kestrix_%1.qm"_s.arg(QLatin1StringView(Language));
    Expected.sort();
    QCOMPARE(FilesUnder(FPrefix.path()), Expected);
    QVERIFY(QFileInfo(Installed(u"bin/kestrix"_s)).isExecutable());
    // The manifest lists every file, the launcher written by the install code too.
    QStringList Manifest = QString::fromUtf8(ReadAll(BuildDir + u"/install_manifest.txt"_s))
                               .split(u'\n', Qt::SkipEmptyParts);
    for (QString& Line : Manifest)
        Line = QDir(FPrefix.path()).relativeFilePath(Line);
    Manifest.sort();
    QCOMPARE(Manifest, Expected);
}

void TestInstall::installedHistoryIsTheSource()
{
    const QByteArray History = ReadAll(Installed(u"bin/History.txt"_s));
    QCOMPARE(History, ReadAll(QStringLiteral(KESTRIX_SOURCE_DIR "/resources/History.txt")));
    // Two empty reads would compare equal above; this line rules that out.
    QVERIFY(History.startsWith("Kestrix version history"));
}

void TestInstall::binariesAreStripped_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("built");
    QTest::newRow("executable") << u"bin/kestrix"_s << QStringLiteral(KESTRIX_BINARY);
    QTest::newRow("core library") << u"lib/kestrix/libkestrix-core.so"_s
                                  << QStringLiteral(KESTRIX_CORE_LIBRARY);
    QTest::newRow("window module")
        << u"lib/kestrix/libkestrix-gui.so"_s << QStringLiteral(KESTRIX_GUI_LIBRARY);
    QTest::newRow("clipboard server")
        << u"lib/kestrix/kestrix-clipboard"_s << QStringLiteral(KESTRIX_CLIPBOARD_SERVER);
}

void TestInstall::binariesAreStripped()
{
    QFETCH(QString, installed);
    QFETCH(QString, built);
    // Gives the section table as text, or an empty string when readelf fails. The checks for a
    // section that must be there catch the empty case, which the checks for absent sections would
    // let pass.
    const auto Sections = [](const QString& File) {
        const TRun Run = RunProgram(u"readelf"_s, {u"-S"_s, u"-W"_s, File});
        return Run.Ok ? QString::fromUtf8(Run.Output) : QString();
    };
    const QString Built = Sections(built);
    // Without symbols in the built file, their absence from the installed one would prove nothing
    // about --strip.
    QVERIFY2(Built.contains(u".symtab"_s), "the built file has a symbol table to strip");
    const QString Stripped = Sections(Installed(installed));
    QVERIFY(Stripped.contains(u".text"_s));
    QVERIFY2(!Stripped.contains(u".symtab"_s), qPrintable(Stripped));
    QVERIFY2(!Stripped.contains(u".debug_"_s), qPrintable(Stripped));
    // Still what ReadFileVersion reads, and what the loader needs.
    if (installed == u"bin/kestrix"_s)
        QVERIFY(Stripped.contains(u".note"_s));
    QVERIFY(Stripped.contains(u".dynsym"_s));
    qInfo("%s: %lld bytes stripped, %lld built", qPrintable(installed),
          QFileInfo(Installed(installed)).size(), QFileInfo(built).size());
}

void TestInstall::binariesHaveOneLibraryPath_data()
{
    // The executable finds the core and the window module in the one folder
    // of the installed layout, relative to its own; the module finds the
    // core beside itself. No absolute path: the loader would look there,
    // and fail, before every library of the system.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    const QString Executable = QStringLiteral(KESTRIX_BINARY);
    const QString Core = QStringLiteral(KESTRIX_CORE_LIBRARY);
    const QString Module = QStringLiteral(KESTRIX_GUI_LIBRARY);
    const QStringList Beside{u"RUNPATH $ORIGIN/../lib/kestrix"_s};
    QTest::newRow("executable, built") << Executable << Beside;
    QTest::newRow("executable, installed") << Installed(u"bin/kestrix"_s) << Beside;
    QTest::newRow("window module, built") << Module << QStringList{u"RUNPATH $ORIGIN"_s};
    QTest::newRow("window module, installed")
        << Installed(u"lib/kestrix/libkestrix-gui.so"_s) << QStringList{u"RUNPATH $ORIGIN"_s};
    QTest::newRow("core library, built") << Core << QStringList();
    QTest::newRow("core library, installed")
        << Installed(u"lib/kestrix/libkestrix-core.so"_s) << QStringList();
}

void TestInstall::binariesHaveOneLibraryPath()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QVERIFY(RunProgram(u"readelf"_s, {u"-d"_s, file}).Ok);
    QCOMPARE(SearchPaths(file), expected);
}

void TestInstall::coreExportsNoTestHooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("built") << QStringLiteral(KESTRIX_CORE_LIBRARY);
    QTest::newRow("installed") << Installed(u"lib/kestrix/libkestrix-core.so"_s);
}

void TestInstall::coreExportsNoTestHooks()
{
    // The hooks of the tests (a random source of their own, a failing write
    // call, a caught box) are built into the tests' copy of the core only, and
    // the standard library's templates that the core uses stay inside it.
    QFETCH(QString, file);
    const QStringList Exported = DefinedSymbols(file);
    QVERIFY2(
        Exported.contains(u"GeneratePasswords(TPasswordOptions const&, TPasswordTarget&, bool&)"_s),
        qPrintable(Exported.join(u'\n')));
    for (const QString& Name : Exported) {
        QVERIFY2(!Name.contains(u"ForTesting"_s), qPrintable(Name));
        for (const QString& Prefix : {u"std::"_s, u"__gnu_cxx::"_s, u"typeinfo for std::"_s,
                                      u"typeinfo name for std::"_s, u"vtable for std::"_s})
            QVERIFY2(!Name.startsWith(Prefix), qPrintable(Name));
        QVERIFY2(!Name.contains(u"(anonymous namespace)"_s), qPrintable(Name));
    }
    qInfo("%lld symbols exported", qlonglong(Exported.size()));
    // Not hidden but absent: the built library's own symbol table has none either.
    if (file == QStringLiteral(KESTRIX_CORE_LIBRARY)) {
        const QStringList All = DefinedSymbols(file, false);
        QVERIFY(All.size() > Exported.size());
        for (const QString& Name : All)
            QVERIFY2(!Name.contains(u"ForTesting"_s), qPrintable(Name));
    }
}

void TestInstall::windowModuleBindsItselfWhenLoaded_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("built") << QStringLiteral(KESTRIX_GUI_LIBRARY);
    QTest::newRow("installed") << Installed(u"lib/kestrix/libkestrix-gui.so"_s);
}

void TestInstall::windowModuleBindsItselfWhenLoaded()
{
    // The executable opens the module lazily, for the libraries it brings;
    // the module's own references are bound at the load all the same, so that
    // one it cannot resolve stops the load with the reason instead of ending
    // the window at the first call.
    QFETCH(QString, file);
    const TRun Run = RunProgram(u"readelf"_s, {u"-d"_s, u"-W"_s, file}, CLocale());
    QVERIFY(Run.Ok);
    static const QRegularExpression BindNow(
        uR"(\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b)"_s);
    QVERIFY2(BindNow.match(QString::fromUtf8(Run.Output)).hasMatch(), Run.Output.constData());
}

void TestInstall::windowModuleExportsItsEntryPointAlone_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("built") << QStringLiteral(KESTRIX_GUI_LIBRARY);
    QTest::newRow("installed") << Installed(u"lib/kestrix/libkestrix-gui.so"_s);
}

void TestInstall::windowModuleExportsItsEntryPointAlone()
{
    QFETCH(QString, file);
    QStringList Exported = DefinedSymbols(file);
    Exported.removeIf(IsLinkerSymbol);
    QCOMPARE(Exported, QStringList{u"KestrixGuiModule"_s});
}

void TestInstall::launcherNamesTheInstalledProgram()
{
    const QStringList Lines = LinesOf(Installed(u"share/applications/kestrix.desktop"_s));
    QCOMPARE(Lines.value(0), u"[Desktop Entry]"_s);
    QVERIFY(Lines.contains(u"Type=Application"_s));
    QVERIFY(Lines.contains(u"Name=Kestrix"_s));
    QVERIFY(Lines.contains(u"Icon=kestrix"_s));
    QVERIFY(Lines.contains(u"Categories=Utility;Security;"_s));
    // The path stands in double quotes, so a prefix with a space remains one argument. For the
    // prefix /tmp/x the line is Exec="/tmp/x/bin/kestrix".
    QVERIFY(Lines.contains(u"Exec=\"%1\""_s.arg(Installed(u"bin/kestrix"_s))));
    // History.txt is found by its path: the launcher needs no working folder.
    for (const QString& Line : Lines) {
        QVERIFY2(!Line.startsWith(u"Path="_s), qPrintable(Line));
        // An @ would point to a CMake @NAME@ placeholder that was not filled in.
        QVERIFY2(!Line.contains(u'@'), qPrintable(Line));
    }
    QVERIFY2(FInstallOutput.contains(
                 u"Installing: %1"_s.arg(Installed(u"share/applications/kestrix.desktop"_s))),
             qPrintable(FInstallOutput));
}

void TestInstall::launcherPassesValidation()
{
    const TRun Validate = RunProgram(u"desktop-file-validate"_s,
                                     {Installed(u"share/applications/kestrix.desktop"_s)});
    QVERIFY2(Validate.Ok, Validate.Output.constData());
    // Hints are advice; errors and warnings are not.
    for (const QByteArray& Line : Validate.Output.split('\n')) {
        // A warning need not change the validator's exit status, so the text is searched as well.
        QVERIFY2(!Line.contains("error:") && !Line.contains("warning:"), Line.constData());
    }
}

void TestInstall::iconsHaveTheirSize()
{
    const QString Icons = Installed(u"share/icons/hicolor"_s);
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString Png = u"%1/%2x%2/apps/kestrix.png"_s.arg(Icons).arg(Size);
        // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
        // type, then 4 of width at 16 and 4 of height at 20.
        const QByteArray Head = ReadAll(Png).left(24);
        QVERIFY2(Head.startsWith("\x89PNG\r\n\x1A\n"), qPrintable(Png));
        // Reads four bytes, highest first: 00 00 01 00 is 1 << 8, or 256. The cast to quint8 comes
        // first because char may be signed, and the byte 80 of a 128 pixel icon would otherwise
        // become -128.
        const auto Big = [&Head](int At) {
            return (int(quint8(Head[At])) << 24) | (int(quint8(Head[At + 1])) << 16) |
                   (int(quint8(Head[At + 2])) << 8) | int(quint8(Head[At + 3]));
        };
        QCOMPARE(Big(16), Size);
        QCOMPARE(Big(20), Size);
    }
    QVERIFY(ReadAll(Icons + u"/scalable/apps/kestrix.svg"_s).contains("<svg"));
}

void TestInstall::manualPage_data()
{
    // What the page must tell, as man shows it.
    QTest::addColumn<QString>("text");
    QTest::newRow("switch /file") << u"/file name"_s;
    QTest::newRow("switch /clipboard") << u"/clipboard"_s;
    QTest::newRow("switch --help") << u"-h, --help"_s;
    QTest::newRow("switch --version") << u"-V, --version"_s;
    QTest::newRow("the note on a switch mistyped") << u"names the two switches"_s;
    QTest::newRow("further options") << u"Actions > Further options... (F6)"_s;
    QTest::newRow("exit statuses") << u"EXIT STATUS"_s;
    QTest::newRow("settings beside the executable") << u"/opt/kestrix/bin/kestrix.ini"_s;
    QTest::newRow("per-user settings") << u"$XDG_CONFIG_HOME/kestrix/kestrix.ini"_s;
    QTest::newRow("default per-user settings") << u"~/.config/kestrix/kestrix.ini"_s;
    QTest::newRow("line breaks") << u"CR LF"_s;
    QTest::newRow("byte-order mark") << u"(EF BB BF)"_s;
    QTest::newRow("new files") << u"mode 0600"_s;
    QTest::newRow("existing files") << u"replaced atomically"_s;
    QTest::newRow("pipes") << u"kestrix /file /dev/stdout >> log appends to the log"_s;
    QTest::newRow("clipboard server") << u"small detached server"_s;
    QTest::newRow("version")
        << u"Kestrix %1.%2"_s.arg(KESTRIX_VERSION_MAJOR).arg(KESTRIX_VERSION_MINOR);
}

void TestInstall::manualPage()
{
    QFETCH(QString, text);
    const QString Page = Installed(u"share/man/man1/kestrix.1"_s);
    QVERIFY(!ReadAll(Page).contains('@'));
    // groff reads it without a single warning...
    const TRun Check = RunProgram(u"groff"_s, {u"-man"_s, u"-ww"_s, u"-z"_s, Page});
    // With -z groff prints no page, so anything in Output is a message. The exit status alone
    // would let warnings through.
    QVERIFY2(Check.Ok && Check.Output.isEmpty(), Check.Output.constData());
    // ...and the rendered page says what it must, line breaks and hyphens undone.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // Keeps the locale of whoever runs the test from affecting the rendering.
    Env.insert(u"LC_ALL"_s, u"C"_s);
    // The long line of 200n avoids most breaks and hyphens, and the options handed to the terminal
    // driver leave out escape sequences and overstriking, which would split the words searched
    // for.
    const TRun Render =
        RunProgram(u"groff"_s, {u"-man"_s, u"-Tascii"_s, u"-rLL=200n"_s, u"-P-cbou"_s, Page}, Env);
    QVERIFY(Render.Ok);
    // A phrase broken over two lines is joined again: "detached", a line break and "process"
    // become "detached process".
    const QString Shown = QString::fromUtf8(Render.Output).simplified();
    QVERIFY2(Shown.contains(text), qPrintable(Shown));
}

void TestInstall::metainfoPassesValidation()
{
    const QString Metainfo = Installed(u"share/metainfo/org.example.kestrix.metainfo.xml"_s);
    const QByteArray Xml = ReadAll(Metainfo);
    QVERIFY(Xml.contains("<id>org.example.kestrix</id>"));
    // The id must equal the file name of the installed launcher, or software centres cannot link
    // the two.
    QVERIFY(Xml.contains("<launchable type=\"desktop-id\">kestrix.desktop</launchable>"));
    QVERIFY(!Xml.contains('@'));
    const TRun Validate =
        RunProgram(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, u"--pedantic"_s, Metainfo});
    // --no-net keeps the result independent of a network connection.
    QVERIFY2(Validate.Ok, Validate.Output.constData());
}

void TestInstall::installWritesNothingIntoTheBuildTree()
{
    QStringList Changed;
    for (auto It = FTreeAfter.cbegin(); It != FTreeAfter.cend(); ++It) {
        // A path that is new has no earlier value, and the empty string returned for it differs
        // from any recorded state, so this loop finds both new and changed entries. Removed ones
        // need the second loop.
        if (FTreeBefore.value(It.key()) != It.value())
            Changed << It.key();
    }
    for (auto It = FTreeBefore.cbegin(); It != FTreeBefore.cend(); ++It) {
        if (!FTreeAfter.contains(It.key()))
            Changed << It.key();
    }
    // Two empty snapshots would also show no change.
    QVERIFY(!FTreeBefore.isEmpty());
    QCOMPARE(Changed, QStringList());
}

void TestInstall::destdirInstallWritesOnlyThere()
{
    // A prefix that does not exist: the files go below DESTDIR, while the
    // launcher names the prefix itself.
    QTemporaryDir Stage;
    QVERIFY(Stage.isValid());
    const QString Prefix = u"/nonexistent-kestrix-prefix"_s;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // cmake puts DESTDIR in front of the absolute prefix, so files go to the stage folder followed
    // by /nonexistent-kestrix-prefix.
    Env.insert(u"DESTDIR"_s, Stage.path());
    const TRun Install =
        RunProgram(u"cmake"_s, {u"--install"_s, BuildDir, u"--prefix"_s, Prefix}, Env);
    QVERIFY2(Install.Ok, Install.Output.constData());
    QVERIFY(!QFileInfo::exists(Prefix));
    QCOMPARE(FilesUnder(Stage.path() + Prefix), FilesUnder(FPrefix.path()));
    // The same number of files in the whole stage as below its prefix folder means that none was
    // written beside that folder. Only counts can be compared, as these paths carry the prefix in
    // front.
    QCOMPARE(FilesUnder(Stage.path()).size(), FilesUnder(FPrefix.path()).size());
    QVERIFY(LinesOf(Stage.path() + Prefix + u"/share/applications/kestrix.desktop"_s)
                .contains(u"Exec=\"%1/bin/kestrix\""_s.arg(Prefix)));
}

void TestInstall::installedProgramWritesAFile()
{
    // From another folder: the program finds its libraries by its own path.
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const TRun Run = RunProgram(Installed(u"bin/kestrix"_s), {u"/file"_s, u"out.txt"_s},
                                KestrixEnvironment(), Work.path());
    QVERIFY2(Run.Ok, Run.Output.constData());
    const QByteArray Out = ReadAll(Work.filePath(u"out.txt"_s));
    // Five parts mean four line breaks. Four lines with a break after the last would also give
    // five parts, so the next check is needed to establish five lines.
    QCOMPARE(Out.split('\n').size(), 5);
    QVERIFY(!Out.endsWith('\n'));
    QCOMPARE(ModeOf(Work.filePath(u"out.txt"_s)), mode_t(0600));
}

// --help names the settings file of the installed copy, beside it.
void TestInstall::installedProgramNamesItsSettingsFile()
{
    if (KESTRIX_INSTALLED_LAYOUT)
        QSKIP("installed software keeps its settings per user (scripts/check-package.sh)");
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const TRun Run =
        RunProgram(Installed(u"bin/kestrix"_s), {u"--help"_s}, KestrixEnvironment(), Work.path());
    QVERIFY2(Run.Ok, Run.Output.constData());
    // The executable's own path, as the system reports it: links resolved.
    const QString Expected = u"\nSettings file: %1/kestrix.ini\n"_s.arg(
        QFileInfo(Installed(u"bin"_s)).canonicalFilePath());
    QVERIFY2(QString::fromUtf8(Run.Output).contains(Expected), Run.Output.constData());
    QVERIFY(!QFileInfo::exists(Installed(u"bin/kestrix.ini"_s)));
}

void TestInstall::installedWindowStartsAndFindsItsHistory()
{
    TXvfbSession Xvfb;
    QVERIFY2(Xvfb.Start(), "Xvfb could not be started");
    QTemporaryDir Work; // the current folder, with a History.txt that is not the one
    QVERIFY(Work.isValid());
    QVERIFY(WriteAll(Work.filePath(u"History.txt"_s), "not this one"));
    // A stand-in for xdg-open that notes what it is asked to open.
    const QString Fake = Work.filePath(u"fake/xdg-open"_s);
    QVERIFY(QDir().mkpath(QFileInfo(Fake).path()));
    // "$*" puts the arguments on one line, and >> appends, so a second call would add a line and
    // fail the exact comparison below.
    QVERIFY(WriteAll(Fake, "#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"$KESTRIX_FAKE_OPENED\"\n"));
    QVERIFY(QFile::setPermissions(Fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment Env = KestrixEnvironment(Xvfb.Display(), Work.path());
    Env.insert(u"PATH"_s, QFileInfo(Fake).path() + u':' + Env.value(u"PATH"_s));
    // The script reads this variable from the environment it inherits through the program.
    Env.insert(u"KESTRIX_FAKE_OPENED"_s, Work.filePath(u"opened"_s));

    // Declared after Xvfb and Work, so when a check returns early it is destroyed before the
    // display and the folder it uses.
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Installed(u"bin/kestrix"_s), {}, Work.path(), Env));
    const QString Window = WaitForWindow(Env, u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the installed program's window did not appear");

    // Help > Version History, by the menu's access keys.
    const QStringList Before = VisibleWindowIds(Env);
    // The window ids were taken before this key press, which is how the menu's popup is told from
    // windows already there.
    QVERIFY(PressKeys(Env, Window, u"alt+h"_s));
    QVERIFY2(!WaitForNewWindow(Env, Before).isEmpty(), "the Help menu did not open");
    // Sent only once the menu is open; before that the key would go to the main window.
    QVERIFY(PressKeys(Env, Window, u"v"_s));
    // Polled for up to 10 seconds because the opener is a separate process. The line break at the
    // end is the one printf adds.
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(Work.filePath(u"opened"_s)),
                              QFile::encodeName(Installed(u"bin/History.txt"_s)) + '\n', 10000);

    QVERIFY(PressKeys(Env, Window, u"alt+F4"_s));
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after Alt+F4");
    QCOMPARE(Kestrix.exitCode(), 0);
    // A build tree's install keeps its settings beside the executable.
    QCOMPARE(ReadAll(Installed(u"bin/kestrix.ini"_s)), WrittenSettings());
    QFile::remove(Installed(u"bin/kestrix.ini"_s));
}

// The test itself opens no window and needs no display; the windows belong to the program it
// starts.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
