// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The save dialog of the real executable on the test's Xvfb. Where a desktop
// portal answers on the session bus, the desktop's own dialog: here
// xdg-desktop-portal with its GTK backend, on a session bus the test starts
// that can start nothing else, driven with xdotool as a user would (a name
// typed, the encoding picked in the "Encoding:" list, Return). Where none
// answers, Qt's own dialog. Every process runs in a home of the test's own,
// which holds no QtProject.conf at the end.

#include "support/KestrixRun.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr int StepTimeoutMs = 20000;
const QString DialogTitle = u"Save As"_s;
const QString PortalClass = u"xdg-desktop-portal-gtk"_s;
const QString ServiceFolder = u"/usr/share/dbus-1/services"_s;
const QString GtkPortalFile = u"/usr/share/xdg-desktop-portal/portals/gtk.portal"_s;
// Debian's python3-dbus installs for the system's interpreter only.
const QString SystemPython = u"/usr/bin/python3"_s;
const QString FakePortal = QStringLiteral(KESTRIX_SOURCE_DIR "/tests/e2e/fake_portal.py");

// The GTK dialog is given a size that fits the test's screen; at that size
// its controls are here (Adwaita, the fonts of the test dependencies).
constexpr int PortalWidth = 800;
constexpr int PortalHeight = 600;
const QPoint NameEntry(400, 26);
const QPoint EncodingBox(157, 530);
const QPoint CancelButton(660, 576);

// The portal, its GTK backend and the two services the portal asks for.
const QStringList PortalServices{
    u"org.freedesktop.portal.Desktop"_s, u"org.freedesktop.impl.portal.desktop.gtk"_s,
    u"org.freedesktop.impl.portal.PermissionStore"_s, u"org.freedesktop.portal.Documents"_s};

// A session bus that starts the services of @SERVICES@ and nothing else.
const char BusConfig[] = R"(<busconfig>
  <type>session</type>
  <listen>unix:path=@PATH@</listen>
  <auth>EXTERNAL</auth>
  @SERVICES@
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// A session bus of the test's own, stopped with the object; the services it
// started leave with it.
class TSessionBus
{
public:
    // With Services (a folder of .service files) the bus can start them.
    bool Start(const QString& Folder, const QString& Services, const QProcessEnvironment& Env)
    {
        const QString Config = Folder + u"/bus.conf"_s;
        QByteArray Text =
            QByteArray(BusConfig).replace("@PATH@", QFile::encodeName(Folder + u"/bus"_s));
        Text.replace("@SERVICES@",
                     Services.isEmpty()
                         ? QByteArray()
                         : "<servicedir>" + QFile::encodeName(Services) + "</servicedir>");
        if (!WriteAll(Config, Text))
            return false;
        FProcess.setStandardInputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        if (!FProcess.Start(u"dbus-daemon"_s,
                            {u"--config-file="_s + Config, u"--nofork"_s, u"--nopidfile"_s,
                             u"--print-address=1"_s},
                            Folder, Env))
            return false;
        QByteArray Line;
        while (!Line.contains('\n') && FProcess.waitForReadyRead(StepTimeoutMs))
            Line += FProcess.readAllStandardOutput();
        FAddress = QString::fromUtf8(Line.trimmed());
        return !FAddress.isEmpty();
    }
    void Stop() { StopProcess(FProcess); }
    const QString& Address() const { return FAddress; }

private:
    TStartedKestrix FProcess;
    QString FAddress;
};

// The calls the fake portal has written to Log, one JSON object a line.
QList<QJsonObject> CallsIn(const QString& Log)
{
    QList<QJsonObject> Calls;
    for (const QByteArray& Line : ReadAll(Log).split('\n'))
        if (!Line.isEmpty())
            Calls << QJsonDocument::fromJson(Line).object();
    return Calls;
}

QJsonValue JsonOf(const char* Text)
{
    return QJsonDocument::fromJson(Text).array();
}

// What Bytes hold after the byte-order mark Mark, decoded as Encoding; null
// when they do not start with the mark.
QString TextAfterMark(const QByteArray& Bytes, const QByteArray& Mark,
                      QStringConverter::Encoding Encoding)
{
    if (!Bytes.startsWith(Mark))
        return QString();
    QStringDecoder Decoder(Encoding, QStringConverter::Flag::Stateless);
    const QString Text = Decoder.decode(Bytes.mid(Mark.size()));
    return Decoder.hasError() ? QString() : Text;
}

} // namespace

class TestSaveDialogX11 : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void portalSavesInTheEncodingChosen_data();
    void portalSavesInTheEncodingChosen();
    void portalCancelWritesNothing_data();
    void portalCancelWritesNothing();
    void portalOffersTheLastChoiceAgain();
    void terminatedWhileThePortalAsks();
    void qtDialogWhereNoPortalAnswers_data();
    void qtDialogWhereNoPortalAnswers();
    void whatThePortalIsAskedAndAnswers();

private:
    QString Home() const { return FDir.filePath(u"home"_s); }
    QString Out(const QString& Name) const { return FDir.filePath(u"out/"_s + Name); }
    // The executable's environment, on the given bus.
    QProcessEnvironment Environment(const QString& Bus) const;
    // The executable started, its window up, a batch generated, then Ctrl+S.
    bool StartAndSave(TStartedKestrix& Kestrix, const TSandbox& Box, const QString& Bus);
    bool PressInKestrix(const QString& Keys) const { return PressKeys(FWindow, Keys); }
    // The visible dialog titled "Save As" of windows of class Class, once
    // there is one; empty when none has come within the step's time.
    QString WaitForDialog(const QString& Class) const;
    QStringList DialogsOf(const QString& Class) const;
    bool ClickAt(const QString& Window, const QPoint& Where) const;
    // The portal's dialog, made to fit the screen and given the focus.
    QString WaitForPortalDialog() const;
    bool PickEncoding(const QString& Dialog, int Steps) const;
    bool TypeName(const QString& Dialog, const QString& Name) const;
    bool AcceptPortalDialog(const QString& Dialog) const;
    QStringList QtSettingsFiles() const;

    QTemporaryDir FDir;
    TSessionBus FPortalBus;
    TSessionBus FBareBus;
    QProcessEnvironment FBusEnvironment;
    QString FWindow;
};

void TestSaveDialogX11::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
    QVERIFY(FDir.isValid());
    QVERIFY(!RequireXvfb().isEmpty());
    for (const QString& Folder : {u"home/.config/xdg-desktop-portal"_s, u"services"_s, u"portals"_s,
                                  u"out"_s, u"portal-bus"_s, u"bare-bus"_s, u"fake-bus"_s})
        QVERIFY(QDir().mkpath(FDir.filePath(Folder)));

    // The portal and the GTK backend alone, whatever else the machine has:
    // their service files, the GTK backend's portal file for the desktop
    // named below (older portals), and the GTK backend preferred (newer ones).
    for (const QString& Service : PortalServices) {
        const QString File = Service + u".service"_s;
        if (QFileInfo::exists(ServiceFolder + u'/' + File))
            QVERIFY(QFile::copy(ServiceFolder + u'/' + File, FDir.filePath(u"services/"_s + File)));
    }
    QVERIFY2(QFileInfo::exists(FDir.filePath(u"services/org.freedesktop.portal.Desktop.service"_s)),
             "xdg-desktop-portal is not installed");
    QVERIFY2(QFile::copy(GtkPortalFile, FDir.filePath(u"portals/gtk.portal"_s)),
             "xdg-desktop-portal-gtk is not installed");
    QVERIFY(WriteAll(FDir.filePath(u"home/.config/xdg-desktop-portal/portals.conf"_s),
                     "[preferred]\ndefault=gtk\n"));

    // What the bus gives the portal and its backend: the test's display and
    // home, GTK on X11 with its settings in memory, no accessibility bus.
    QProcessEnvironment Env = DisplayEnvironment();
    Env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    Env.insert(u"HOME"_s, Home());
    Env.insert(u"XDG_CONFIG_HOME"_s, Home() + u"/.config"_s);
    Env.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
    Env.insert(u"XDG_DESKTOP_PORTAL_DIR"_s, FDir.filePath(u"portals"_s));
    Env.insert(u"GDK_BACKEND"_s, u"x11"_s);
    Env.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    Env.insert(u"NO_AT_BRIDGE"_s, u"1"_s);
    Env.insert(u"GTK_A11Y"_s, u"none"_s);
    QVERIFY(FPortalBus.Start(FDir.filePath(u"portal-bus"_s), FDir.filePath(u"services"_s), Env));
    QVERIFY(FBareBus.Start(FDir.filePath(u"bare-bus"_s), QString(), Env));
    FBusEnvironment = Env;
}

void TestSaveDialogX11::cleanupTestCase()
{
    FPortalBus.Stop();
    FBareBus.Stop();
    // Neither dialog has left Qt's own settings file anywhere in the home.
    QCOMPARE(QtSettingsFiles(), QStringList());
}

QStringList TestSaveDialogX11::QtSettingsFiles() const
{
    QStringList Found;
    QDirIterator It(Home(), {u"QtProject*"_s}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Found << It.next();
    return Found;
}

QProcessEnvironment TestSaveDialogX11::Environment(const QString& Bus) const
{
    QProcessEnvironment Env = DisplayEnvironment();
    Env.insert(u"HOME"_s, Home());
    Env.insert(u"XDG_CONFIG_HOME"_s, Home() + u"/.config"_s);
    Env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, Bus);
    return Env;
}

bool TestSaveDialogX11::StartAndSave(TStartedKestrix& Kestrix, const TSandbox& Box,
                                     const QString& Bus)
{
    if (!Box.IsValid() || !Kestrix.Start(Box.Exe(), {}, Box.Cwd(), Environment(Bus)))
        return false;
    FWindow = WaitForWindow(u"Kestrix"_s);
    return !FWindow.isEmpty() && PressInKestrix(u"F5"_s) && PressInKestrix(u"ctrl+s"_s);
}

QStringList TestSaveDialogX11::DialogsOf(const QString& Class) const
{
    // xdotool matches one pattern: the class first, then the title.
    QStringList Found;
    for (const QString& Id :
         Xdotool({u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"^%1$"_s.arg(Class)}))
        if (Xdotool({u"getwindowname"_s, Id}) == QStringList{DialogTitle})
            Found << Id;
    return Found;
}

QString TestSaveDialogX11::WaitForDialog(const QString& Class) const
{
    const QDeadlineTimer Deadline(StepTimeoutMs);
    for (;;) {
        const QStringList Ids = DialogsOf(Class);
        if (!Ids.isEmpty())
            return Ids.last();
        if (Deadline.hasExpired())
            return QString();
        QTest::qWait(50);
    }
}

bool TestSaveDialogX11::ClickAt(const QString& Window, const QPoint& Where) const
{
    bool Ok = false;
    ::Xdotool(Tools(),
              {u"mousemove"_s, u"--sync"_s, u"--window"_s, Window, QString::number(Where.x()),
               QString::number(Where.y()), u"click"_s, u"1"_s},
              &Ok);
    return Ok;
}

QString TestSaveDialogX11::WaitForPortalDialog() const
{
    const QString Dialog = WaitForDialog(PortalClass);
    if (Dialog.isEmpty())
        return QString();
    bool Ok = false;
    ::Xdotool(Tools(),
              {u"windowsize"_s, u"--sync"_s, Dialog, QString::number(PortalWidth),
               QString::number(PortalHeight)},
              &Ok);
    return Ok && FocusWindow(Tools(), Dialog) ? Dialog : QString();
}

bool TestSaveDialogX11::PickEncoding(const QString& Dialog, int Steps) const
{
    // The list opens as a menu of its own; Down moves through it.
    const QStringList Before = VisibleWindowIds(Tools());
    if (!ClickAt(Dialog, EncodingBox) || WaitForNewWindow(Tools(), Before).isEmpty())
        return false;
    QStringList Keys;
    for (int I = 0; I < Steps; ++I)
        Keys << u"Down"_s;
    return TypeKeys(Tools(), Keys << u"Return"_s);
}

bool TestSaveDialogX11::TypeName(const QString& Dialog, const QString& Name) const
{
    return ClickAt(Dialog, NameEntry) && TypeKeys(Tools(), {u"ctrl+a"_s}) &&
           TypeText(Tools(), Name);
}

// Return, until the dialog takes it: GTK makes its Save button (the default
// one) sensitive only once it has looked at the folder of the name typed.
bool TestSaveDialogX11::AcceptPortalDialog(const QString& Dialog) const
{
    const QDeadlineTimer Deadline(StepTimeoutMs);
    while (!Deadline.hasExpired()) {
        if (!TypeKeys(Tools(), {u"Return"_s}))
            return false;
        const QDeadlineTimer Step(1000);
        while (DialogsOf(PortalClass).contains(Dialog)) {
            if (Step.hasExpired())
                break;
            QTest::qWait(50);
        }
        if (!DialogsOf(PortalClass).contains(Dialog))
            return true;
    }
    return false;
}

void TestSaveDialogX11::portalSavesInTheEncodingChosen_data()
{
    QTest::addColumn<int>("steps"); // Down keys in the encoding list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<int>("encoding"); // QStringConverter::Encoding

    QTest::newRow("ANSI, as offered")
        << 0 << u"ansi"_s << u"ansi.txt"_s << QByteArray() << int(QStringConverter::Utf8);
    QTest::newRow("Unicode") << 2 << u"unicode"_s << u"unicode.txt"_s << QByteArray("\xFF\xFE")
                             << int(QStringConverter::Utf16LE);
    QTest::newRow("Big Endian Unicode") << 3 << u"big"_s << u"big.txt"_s << QByteArray("\xFE\xFF")
                                        << int(QStringConverter::Utf16BE);
    QTest::newRow("UTF-8, own extension")
        << 4 << u"utf8.csv"_s << u"utf8.csv"_s << QByteArray("\xEF\xBB\xBF")
        << int(QStringConverter::Utf8);
}

void TestSaveDialogX11::portalSavesInTheEncodingChosen()
{
    QFETCH(int, steps);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QByteArray, mark);
    QFETCH(int, encoding);

    TSandbox Box;
    TStartedKestrix Kestrix;
    QVERIFY(StartAndSave(Kestrix, Box, FPortalBus.Address()));
    const QString Dialog = WaitForPortalDialog();
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    if (steps > 0)
        QVERIFY(PickEncoding(Dialog, steps));
    QVERIFY(TypeName(Dialog, Out(typed)));
    QVERIFY(AcceptPortalDialog(Dialog));

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Out(file)).size() > 0, StepTimeoutMs);
    const QString Text =
        TextAfterMark(ReadAll(Out(file)), mark, static_cast<QStringConverter::Encoding>(encoding));
    VERIFY_DEFAULT_BATCH(Text.toUtf8(), u"\r\n"_s);
    QCOMPARE(DialogsOf(u"kestrix"_s), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestSaveDialogX11::portalCancelWritesNothing_data()
{
    QTest::addColumn<bool>("escape"); // else the Cancel button
    QTest::newRow("Escape") << true;
    QTest::newRow("Cancel button") << false;
}

void TestSaveDialogX11::portalCancelWritesNothing()
{
    QFETCH(bool, escape);
    const QString Name = escape ? u"escaped"_s : u"cancelled"_s;

    TSandbox Box;
    TStartedKestrix Kestrix;
    QVERIFY(StartAndSave(Kestrix, Box, FPortalBus.Address()));
    QString Dialog = WaitForPortalDialog();
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    QVERIFY(PickEncoding(Dialog, 4));
    // A bare name, in the folder the dialog opens in (the portal's own, as
    // nothing was saved before): no completion list opens to take the key.
    QVERIFY(TypeName(Dialog, Name));
    if (escape)
        QVERIFY(TypeKeys(Tools(), {u"Escape"_s}));
    else
        QVERIFY(ClickAt(Dialog, CancelButton));
    QVERIFY(WaitUntilNoWindow(Tools(), DialogTitle));

    // The window is back as it was: no dialog of Qt's came up in place of
    // the one cancelled, and Ctrl+S brings the portal's again.
    QVERIFY(PressInKestrix(u"ctrl+s"_s));
    Dialog = WaitForPortalDialog();
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    QCOMPARE(DialogsOf(u"kestrix"_s), QStringList());
    QVERIFY(TypeKeys(Tools(), {u"Escape"_s}));
    QVERIFY(WaitUntilNoWindow(Tools(), DialogTitle));
    for (const QString& Folder : {u"out"_s, u"portal-bus"_s, u"home"_s})
        QCOMPARE(Entries(FDir.filePath(Folder)).filter(Name), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestSaveDialogX11::portalOffersTheLastChoiceAgain()
{
    TSandbox Box;
    TStartedKestrix Kestrix;
    QVERIFY(StartAndSave(Kestrix, Box, FPortalBus.Address()));
    QString Dialog = WaitForPortalDialog();
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    QVERIFY(PickEncoding(Dialog, 3));
    QVERIFY(TypeName(Dialog, Out(u"again"_s)));
    QVERIFY(AcceptPortalDialog(Dialog));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Out(u"again.txt"_s)).size() > 0, StepTimeoutMs);
    QVERIFY(QFile::remove(Out(u"again.txt"_s)));

    // The name, its folder and the encoding come back: Return alone saves
    // the same file the same way.
    QVERIFY(PressInKestrix(u"ctrl+s"_s));
    Dialog = WaitForPortalDialog();
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    QVERIFY(AcceptPortalDialog(Dialog));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Out(u"again.txt"_s)).size() > 0, StepTimeoutMs);
    const QString Text = TextAfterMark(ReadAll(Out(u"again.txt"_s)), QByteArray("\xFE\xFF"),
                                       QStringConverter::Utf16BE);
    VERIFY_DEFAULT_BATCH(Text.toUtf8(), u"\r\n"_s);
}

// SIGTERM closes the window as a close does, a box still open answered as
// cancelled: with the portal's dialog up too, the run ends at once with
// status 0, the desktop's dialog goes, and no dialog of Qt's comes instead.
void TestSaveDialogX11::terminatedWhileThePortalAsks()
{
    TSandbox Box;
    TStartedKestrix Kestrix;
    QVERIFY(StartAndSave(Kestrix, Box, FPortalBus.Address()));
    const QString Dialog = WaitForPortalDialog();
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    Kestrix.terminate();
    VERIFY_ENDS(Kestrix, 0, "SIGTERM");
    QVERIFY(WaitUntilNoWindow(Tools(), DialogTitle));
}

void TestSaveDialogX11::qtDialogWhereNoPortalAnswers_data()
{
    QTest::addColumn<bool>("bus"); // a session bus without a portal, else none
    QTest::newRow("no session bus") << false;
    QTest::newRow("a bus without a portal") << true;
}

void TestSaveDialogX11::qtDialogWhereNoPortalAnswers()
{
    QFETCH(bool, bus);
    const QString Name = bus ? u"bare-bus"_s : u"no-bus"_s;

    TSandbox Box;
    TStartedKestrix Kestrix;
    QVERIFY(StartAndSave(Kestrix, Box,
                         bus ? FBareBus.Address() : QString::fromLatin1(NoSessionBusAddress)));
    QString Dialog = WaitForDialog(u"kestrix"_s);
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    QVERIFY(FocusWindow(Tools(), Dialog));
    // The name field has the focus; the list is ANSI at the first opening.
    QVERIFY(TypeText(Tools(), Out(Name)));
    QVERIFY(TypeKeys(Tools(), {u"Return"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Out(Name + u".txt"_s)).size() > 0, StepTimeoutMs);
    VERIFY_DEFAULT_BATCH(ReadAll(Out(Name + u".txt"_s)), u"\r\n"_s);

    // Opened again and cancelled, then the window closed: Qt's dialog has
    // written nothing of its own.
    QVERIFY(PressInKestrix(u"ctrl+s"_s));
    Dialog = WaitForDialog(u"kestrix"_s);
    QVERIFY(!Dialog.isEmpty());
    QVERIFY(PressKeys(Dialog, u"Escape"_s));
    QVERIFY(WaitUntilNoWindow(Tools(), DialogTitle));
    QVERIFY(PressInKestrix(u"alt+F4"_s));
    VERIFY_ENDS(Kestrix, 0, "Alt+F4");
    QCOMPARE(DialogsOf(PortalClass), QStringList());
    QCOMPARE(QtSettingsFiles(), QStringList());
}

// The request and its answers to the letter, with a fake portal that
// writes down each call and answers as told: accepted with another file
// type and encoding, then ended another way (as the GTK portal's Escape),
// then gone from the bus in the middle of the dialog.
void TestSaveDialogX11::whatThePortalIsAskedAndAnswers()
{
    TSessionBus Bus;
    QVERIFY(Bus.Start(FDir.filePath(u"fake-bus"_s), QString(), FBusEnvironment));
    const QString Log = FDir.filePath(u"fake-bus/calls.json"_s);
    const QJsonArray Answers{QJsonObject{{u"response"_s, 0},
                                         {u"uri"_s, QUrl::fromLocalFile(Out(u"fake"_s)).toString()},
                                         {u"filter"_s, u"All files (*.*)"_s},
                                         {u"choice"_s, u"2"_s}},
                             QJsonObject{{u"response"_s, 2}}, QJsonObject{{u"vanish"_s, true}}};
    TStartedKestrix Fake;
    Fake.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment FakeEnv = FBusEnvironment;
    FakeEnv.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, Bus.Address());
    QVERIFY(Fake.Start(SystemPython,
                       {FakePortal, Log, QString::fromUtf8(QJsonDocument(Answers).toJson())},
                       FDir.path(), FakeEnv));
    QByteArray Ready;
    while (!Ready.contains('\n') && Fake.waitForReadyRead(StepTimeoutMs))
        Ready += Fake.readAllStandardOutput();
    QVERIFY2(Ready == "ready\n", Fake.readAllStandardError().constData());

    TSandbox Box;
    TStartedKestrix Kestrix;
    QVERIFY(StartAndSave(Kestrix, Box, Bus.Address()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Out(u"fake.txt"_s)).size() > 0, StepTimeoutMs);
    const QString Text = TextAfterMark(ReadAll(Out(u"fake.txt"_s)), QByteArray("\xFF\xFE"),
                                       QStringConverter::Utf16LE);
    VERIFY_DEFAULT_BATCH(Text.toUtf8(), u"\r\n"_s);

    QList<QJsonObject> Calls = CallsIn(Log);
    QCOMPARE(Calls.size(), 1);
    QCOMPARE(Calls[0].value("parent"_L1).toString(),
             u"x11:"_s + QString::number(FWindow.toULongLong(), 16));
    QCOMPARE(Calls[0].value("title"_L1).toString(), DialogTitle);
    QJsonObject Options = Calls[0].value("options"_L1).toObject();
    QVERIFY(QRegularExpression(u"^[A-Za-z0-9_]+$"_s)
                .match(Options.value("handle_token"_L1).toString())
                .hasMatch());
    QCOMPARE(Options.value("modal"_L1), QJsonValue(true));
    QCOMPARE(
        Options.value("filters"_L1),
        JsonOf(R"j([["Text files (*.txt)", [[0, "*.txt"]]], ["All files (*.*)", [[0, "*"]]]])j"));
    QCOMPARE(Options.value("current_filter"_L1),
             JsonOf(R"j(["Text files (*.txt)", [[0, "*.txt"]]])j"));
    QCOMPARE(Options.value("choices"_L1),
             JsonOf(R"j([["choice", "Encoding:", [["0", "ANSI"], ["1", "ASCII"], ["2", "Unicode"],
                  ["3", "Big Endian Unicode"], ["4", "UTF-8"], ["5", "UTF-7"]], "0"]])j"));
    // No name and no folder of its own at the first opening.
    QVERIFY(!Options.contains("current_name"_L1));
    QVERIFY(!Options.contains("current_folder"_L1));

    // The second: the name, its folder (bytes ending in a NUL), the file type
    // and the encoding of the first come back. Ctrl+S is pressed until the
    // window takes it: it takes no keys while the portal has a dialog up.
    const auto PressUntilCalled = [&](qsizetype Count) {
        const QDeadlineTimer Deadline(StepTimeoutMs);
        while (CallsIn(Log).size() < Count && !Deadline.hasExpired()) {
            PressInKestrix(u"ctrl+s"_s);
            const QDeadlineTimer Step(1000);
            while (CallsIn(Log).size() < Count && !Step.hasExpired())
                QTest::qWait(50);
        }
        return CallsIn(Log).size() == Count;
    };
    QVERIFY(PressUntilCalled(2));
    Options = CallsIn(Log)[1].value("options"_L1).toObject();
    QCOMPARE(Options.value("current_name"_L1).toString(), u"fake.txt"_s);
    QJsonArray Folder;
    for (char Byte : QFile::encodeName(FDir.filePath(u"out"_s)) + QByteArray(1, '\0'))
        Folder.append(int(static_cast<unsigned char>(Byte)));
    QCOMPARE(Options.value("current_folder"_L1), QJsonValue(Folder));
    QCOMPARE(Options.value("current_filter"_L1), JsonOf(R"j(["All files (*.*)", [[0, "*"]]])j"));
    QCOMPARE(Options.value("choices"_L1).toArray().at(0).toArray().at(3), QJsonValue(u"2"_s));

    // Ended another way: nothing written and no dialog of Qt's; the portal
    // gone in the middle of the third: Qt's dialog comes up in its place.
    QVERIFY(PressUntilCalled(3));
    const QString Dialog = WaitForDialog(u"kestrix"_s);
    QVERIFY2(!Dialog.isEmpty(), qPrintable(StateOf(Kestrix)));
    QVERIFY(PressKeys(Dialog, u"Escape"_s));
    QVERIFY(WaitUntilNoWindow(Tools(), DialogTitle));
    QCOMPARE(Entries(FDir.filePath(u"out"_s)).filter(u"fake"_s), QStringList{u"fake.txt"_s});
    QVERIFY(Fake.waitForFinished(StepTimeoutMs));
}

QTEST_GUILESS_MAIN(TestSaveDialogX11)
#include "tst_savedialog_x11.moc"
