// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real executable as a screen reader meets it. The test starts an Xvfb,
// a D-Bus session bus of its own and on it the accessibility bus of
// at-spi2-core, then the program with Qt's AT-SPI bridge switched on.
// accessible_tree.py, a pyatspi reader, prints a window's accessible tree as
// JSON; the checks are made here. Every process is the test's own child and
// is stopped when the test ends, early or not.

#include "KestrixBuildConfig.h"
#include "common/TextUnits.h"
#include "resources/ResourceStrings.h"
#include "support/XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int StepTimeoutMs = 10000;
constexpr int ReaderTimeoutMs = 60000;

// Debian's python3-pyatspi installs for the system's interpreter only.
const QString SystemPython = u"/usr/bin/python3"_s;
const QString BusLauncher = u"/usr/libexec/at-spi-bus-launcher"_s;
const QString Reader = QStringLiteral(KESTRIX_SOURCE_DIR "/tests/e2e/accessible_tree.py");

const QStringList RowLabels{
    u"Password length:"_s,
    u"Number of passwords:"_s,
    u"Use lower letters:"_s,
    u"Use upper letters:"_s,
    u"Use digits:"_s,
    u"Double digit probability:"_s,
    u"No similar characters:"_s,
    u"Use custom characters:"_s,
    u"Use custom format:"_s,
};

// The roles of the controls a user works with; labels and panels aside.
const QStringList ControlRoles{u"text"_s, u"spin button"_s, u"check box"_s, u"combo box"_s,
                               u"push button"_s};

// A session bus with no service to activate: nothing of the machine's
// desktop joins in, and org.a11y.Bus is the launcher that the test starts.
const char SessionBusConfig[] = R"(<busconfig>
  <type>session</type>
  <listen>unix:path=@PATH@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Every node of Tree, depth first, the root included.
QList<QJsonObject> Nodes(const QJsonObject& Tree)
{
    QList<QJsonObject> Found{Tree};
    for (const QJsonValue& Child : Tree.value("children"_L1).toArray())
        Found << Nodes(Child.toObject());
    return Found;
}

QString Role(const QJsonObject& Node)
{
    return Node.value("role"_L1).toString();
}

QString Name(const QJsonObject& Node)
{
    return Node.value("name"_L1).toString();
}

QStringList LabelledBy(const QJsonObject& Node)
{
    QStringList Names;
    for (const QJsonValue& Label : Node.value("labelledBy"_L1).toArray())
        Names << Label.toString();
    return Names;
}

QList<QJsonObject> WithRoleAndName(const QJsonObject& Tree, const QString& Role_,
                                   const QString& Name_)
{
    QList<QJsonObject> Found;
    for (const QJsonObject& Node : Nodes(Tree))
        if (Role(Node) == Role_ && Name(Node) == Name_)
            Found << Node;
    return Found;
}

// The row a control of the parameters is named after: its name, or for a
// spinner button the name before " increase" or " decrease".
QString RowOf(const QJsonObject& Control)
{
    QString Row = Name(Control);
    if (Role(Control) == u"push button"_s) {
        for (const QString& Suffix : {u" increase"_s, u" decrease"_s})
            if (Row.endsWith(Suffix))
                return Row.chopped(Suffix.size());
    }
    return Row;
}

// A helper process of the test, stopped with the object.
using TOwnedProcess = TStartedKestrix;

} // namespace

class TestAccessibilityX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void parametersAreNamedAfterTheirRows();
    void parameterRows_data();
    void parameterRows();
    void spinnersHaveValueAndRange_data();
    void spinnersHaveValueAndRange();
    void paneAndButton();
    void noUnnamedButton();

    void aboutWindow();
    void messageBoxReadsWholeText();

private:
    QProcessEnvironment Environment() const;
    bool StartSessionBus();
    bool StartAccessibilityBus();
    // The window's tree as the reader prints it; an empty object, and a
    // warning with the reader's words, when it cannot be read.
    QJsonObject ReadWindow(const QString& Title);
    QJsonObject Parameters();
    bool WaitUntilGone(const QString& Title) const
    {
        return WaitUntilNoWindow(FXvfb.ToolEnvironment(), Title);
    }

    // Declared in the order they start, so that they stop the other way round.
    QTemporaryDir FDir;
    TXvfbSession FXvfb;
    TOwnedProcess FSessionBus;
    TOwnedProcess FBusLauncher;
    TStartedKestrix FKestrix;
    QString FSessionAddress;
    QString FMainWindow;
    QJsonObject FMainTree;
};

QProcessEnvironment TestAccessibilityX11::Environment() const
{
    QProcessEnvironment Env =
        KestrixEnvironment(FXvfb.Display(), FDir.filePath(QStringLiteral("runtime")));
    Env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, FSessionAddress);
    // Nothing of an outer desktop session: the bus is found through ours.
    Env.remove(u"AT_SPI_BUS_ADDRESS"_s);
    Env.remove(u"DBUS_SYSTEM_BUS_ADDRESS"_s);
    // Qt's bridge would wait for a screen reader to ask; the test is one.
    Env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    return Env;
}

bool TestAccessibilityX11::StartSessionBus()
{
    const QString Config = FDir.filePath(QStringLiteral("session-bus.conf"));
    QFile File(Config);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    File.write(QByteArray(SessionBusConfig)
                   .replace("@PATH@", QFile::encodeName(FDir.filePath(u"session-bus"_s))));
    File.close();

    FSessionBus.setStandardInputFile(QProcess::nullDevice());
    FSessionBus.setStandardErrorFile(QProcess::nullDevice());
    if (!FSessionBus.Start(
            u"dbus-daemon"_s,
            {u"--config-file="_s + Config, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s},
            FDir.path(), QProcessEnvironment::systemEnvironment()))
        return false;
    // The address comes once the bus listens.
    QByteArray Line;
    while (!Line.contains('\n') && FSessionBus.waitForReadyRead(StepTimeoutMs))
        Line += FSessionBus.readAllStandardOutput();
    FSessionAddress = QString::fromUtf8(Line.trimmed());
    return !FSessionAddress.isEmpty();
}

bool TestAccessibilityX11::StartAccessibilityBus()
{
    // Accessibility and the screen reader reported on, as a desktop with a
    // screen reader running does.
    FBusLauncher.setStandardInputFile(QProcess::nullDevice());
    FBusLauncher.setStandardOutputFile(QProcess::nullDevice());
    FBusLauncher.setStandardErrorFile(QProcess::nullDevice());
    if (!FBusLauncher.Start(BusLauncher,
                            {u"--launch-immediately"_s, u"--a11y=1"_s, u"--screen-reader=1"_s},
                            FDir.path(), Environment()))
        return false;
    for (int Try = 0; Try < 100; ++Try) {
        bool Ok = false;
        RunTool(u"dbus-send"_s,
                {u"--session"_s, u"--print-reply"_s, u"--dest=org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                 u"org.a11y.Bus.GetAddress"_s},
                Environment(), &Ok, StepTimeoutMs);
        if (Ok)
            return true;
        if (FBusLauncher.waitForFinished(100))
            return false;
    }
    return false;
}

QJsonObject TestAccessibilityX11::ReadWindow(const QString& Title)
{
    QProcess Process;
    Process.setProcessEnvironment(Environment());
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(SystemPython, {Reader, u"kestrix"_s, Title, u"20"_s});
    const bool Finished = Process.waitForFinished(ReaderTimeoutMs);
    if (!Finished) {
        Process.kill();
        Process.waitForFinished(5000);
    }
    const QByteArray Out = Process.readAllStandardOutput();
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(Out, &Error);
    if (!Finished || Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0 ||
        !Document.isObject()) {
        qWarning("the reader gave no tree of %s: %s", qPrintable(Title),
                 Process.readAllStandardError().constData());
        return QJsonObject();
    }
    return Document.object();
}

QJsonObject TestAccessibilityX11::Parameters()
{
    const QList<QJsonObject> Groups = WithRoleAndName(FMainTree, u"panel"_s, u"Parameters:"_s);
    return Groups.size() == 1 ? Groups.first() : QJsonObject();
}

void TestAccessibilityX11::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
    for (const QString& Tool : {SystemPython, BusLauncher})
        QVERIFY2(QFileInfo(Tool).isExecutable(),
                 qPrintable(Tool + u" is missing: run scripts/install-deps.sh test"_s));
    bool Ok = false;
    RunTool(SystemPython, {u"-c"_s, u"import pyatspi"_s}, QProcessEnvironment::systemEnvironment(),
            &Ok, StepTimeoutMs);
    QVERIFY2(Ok, "python3-pyatspi is missing: run scripts/install-deps.sh test");
    QVERIFY(FDir.isValid());
    const QString RuntimeDir = FDir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(RuntimeDir));
    QFile::setPermissions(RuntimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(FXvfb.Start(), "no Xvfb could be started");
    QVERIFY2(StartSessionBus(), "dbus-daemon gave no session bus");
    QVERIFY2(StartAccessibilityBus(), "at-spi-bus-launcher did not come up");

    const QString Binary = FDir.filePath(QStringLiteral("bin/kestrix"));
    QVERIFY(CopyKestrix(Binary));
    FKestrix.setStandardInputFile(QProcess::nullDevice());
    FKestrix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(FKestrix.Start(Binary, {}, FDir.path(), Environment()));
    FMainWindow = WaitForWindow(FXvfb.ToolEnvironment(), u"Kestrix"_s);
    QVERIFY2(!FMainWindow.isEmpty(), "the main window did not appear");

    FMainTree = ReadWindow(u"Kestrix"_s);
    QVERIFY2(!FMainTree.isEmpty(), "the main window could not be read through AT-SPI");
    QCOMPARE(Role(FMainTree), u"frame"_s);
    QVERIFY2(!Parameters().isEmpty(), "no single panel named Parameters:");
}

void TestAccessibilityX11::cleanupTestCase()
{
    StopProcess(FKestrix);
    StopProcess(FBusLauncher);
    StopProcess(FSessionBus);
    FXvfb.Stop();
}

// Whatever a user can work with inside the parameters is named after its row.
void TestAccessibilityX11::parametersAreNamedAfterTheirRows()
{
    QStringList Strays;
    int Controls = 0;
    for (const QJsonObject& Node : Nodes(Parameters())) {
        if (!ControlRoles.contains(Role(Node)))
            continue;
        ++Controls;
        if (!RowLabels.contains(RowOf(Node)))
            Strays << Role(Node) + u" \""_s + Name(Node) + u'"';
    }
    QCOMPARE(Strays, QStringList());
    QVERIFY(Controls >= 16);
}

void TestAccessibilityX11::parameterRows_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("roles");      // every control named after the row, sorted
    QTest::addColumn<QStringList>("labelledBy"); // the roles whose nodes report the row label
    const QStringList Numeric{u"push button"_s, u"push button"_s, u"spin button"_s, u"text"_s};
    QTest::newRow("Password length:")
        << u"Password length:"_s << Numeric << QStringList{u"spin button"_s, u"text"_s};
    QTest::newRow("Number of passwords:")
        << u"Number of passwords:"_s << Numeric << QStringList{u"spin button"_s, u"text"_s};
    for (const QString& Label : RowLabels.mid(2, 5))
        QTest::newRow(qPrintable(Label))
            << Label << QStringList{u"check box"_s} << QStringList{u"check box"_s};
    QTest::newRow("Use custom characters:")
        << u"Use custom characters:"_s << QStringList{u"check box"_s, u"text"_s}
        << QStringList{u"check box"_s};
    // The combo box shows its edit part as a child of its own.
    QTest::newRow("Use custom format:")
        << u"Use custom format:"_s << QStringList{u"check box"_s, u"combo box"_s, u"text"_s}
        << QStringList{u"check box"_s};
}

void TestAccessibilityX11::parameterRows()
{
    QFETCH(QString, label);
    QFETCH(QStringList, roles);
    QFETCH(QStringList, labelledBy);

    QVERIFY(!WithRoleAndName(Parameters(), u"label"_s, label).isEmpty());
    QStringList Found;
    for (const QJsonObject& Node : Nodes(Parameters())) {
        if (!ControlRoles.contains(Role(Node)) || RowOf(Node) != label)
            continue;
        Found << Role(Node);
        if (labelledBy.contains(Role(Node)))
            QVERIFY2(LabelledBy(Node).contains(label),
                     qPrintable(Role(Node) + u" labelled by "_s + LabelledBy(Node).join(u", ")));
    }
    Found.sort();
    QCOMPARE(Found, roles);
}

void TestAccessibilityX11::spinnersHaveValueAndRange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::newRow("length") << u"Password length:"_s << 10.0;
    QTest::newRow("number") << u"Number of passwords:"_s << 5.0;
}

void TestAccessibilityX11::spinnersHaveValueAndRange()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    const QList<QJsonObject> Spinners = WithRoleAndName(Parameters(), u"spin button"_s, name);
    QCOMPARE(Spinners.size(), 1);
    const QJsonObject Value = Spinners.first().value("value"_L1).toObject();
    QCOMPARE(Value.value("current"_L1).toDouble(-1), value);
    QCOMPARE(Value.value("minimum"_L1).toDouble(-1), 1.0);
    QCOMPARE(Value.value("maximum"_L1).toDouble(-1), 1000.0);
}

void TestAccessibilityX11::paneAndButton()
{
    const QList<QJsonObject> Panes = WithRoleAndName(FMainTree, u"text"_s, u"Passwords"_s);
    QCOMPARE(Panes.size(), 1);
    QCOMPARE(Panes.first().value("description"_L1).toString(), u"One password per line"_s);
    QCOMPARE(WithRoleAndName(FMainTree, u"push button"_s, u"Generate passwords"_s).size(), 1);
}

// Buttons, boxes and menu items, anywhere in the window, menus included.
void TestAccessibilityX11::noUnnamedButton()
{
    QStringList Unnamed;
    int Buttons = 0;
    for (const QJsonObject& Node : Nodes(FMainTree)) {
        const QString R = Role(Node);
        if (!R.endsWith(u"button"_s) && R != u"check box"_s && R != u"menu item"_s)
            continue;
        ++Buttons;
        if (Name(Node).trimmed().isEmpty())
            Unnamed << R;
    }
    QCOMPARE(Unnamed, QStringList());
    QVERIFY(Buttons >= 12);
}

void TestAccessibilityX11::aboutWindow()
{
    QVERIFY(PressKeys(FXvfb.ToolEnvironment(), FMainWindow, u"shift+F1"_s));
    const QString About = WaitForWindow(FXvfb.ToolEnvironment(), u"About"_s);
    QVERIFY2(!About.isEmpty(), "Shift+F1 did not show the About window");

    const QJsonObject Tree = ReadWindow(u"About"_s);
    QVERIFY(!Tree.isEmpty());
    QCOMPARE(Tree.value("description"_L1).toString(), u"Ctrl+C copies the version line."_s);
    QCOMPARE(WithRoleAndName(Tree, u"image"_s, u"Kestrix logo"_s).size(), 1);

    const QList<std::pair<QString, QString>> Links{
        {QStringLiteral(KESTRIX_SUPPORT_EMAIL),
         QStringLiteral("mailto:" KESTRIX_SUPPORT_EMAIL "?subject=Kestrix")},
        {QStringLiteral(KESTRIX_WEBSITE_HOST), QStringLiteral("http://" KESTRIX_WEBSITE_HOST "/")},
    };
    for (const auto& [Shown, Target] : Links) {
        const QList<QJsonObject> Found = WithRoleAndName(Tree, u"link"_s, Shown);
        QCOMPARE(Found.size(), 1);
        QCOMPARE(Found.first().value("description"_L1).toString(), Target);
    }

    QVERIFY(PressKeys(FXvfb.ToolEnvironment(), About, u"Escape"_s));
    QVERIFY2(WaitUntilGone(u"About"_s), "Esc did not hide the About window");
}

// Help > Command Line Use, reached by its access keys: the box is an alert
// whose label holds the whole text, each lone CR a line break.
void TestAccessibilityX11::messageBoxReadsWholeText()
{
    const QStringList Before = VisibleWindowIds(FXvfb.ToolEnvironment());
    QVERIFY(PressKeys(FXvfb.ToolEnvironment(), FMainWindow, u"alt+h"_s));
    QVERIFY2(!WaitForNewWindow(FXvfb.ToolEnvironment(), Before).isEmpty(),
             "the Help menu did not open");
    bool Ok = false;
    Xdotool(FXvfb.ToolEnvironment(), {u"key"_s, u"c"_s}, &Ok);
    QVERIFY(Ok);
    const QString Box = WaitForWindow(FXvfb.ToolEnvironment(), u"Information"_s);
    QVERIFY2(!Box.isEmpty(), "Help > Command Line Use showed no box");

    const QJsonObject Tree = ReadWindow(u"Information"_s);
    // The two switches, then the two that print.
    const QString Text =
        FoldLineBreaksToLf(ResourceStrings::SCommandLineHelp.arg(u"/file"_s, u"/clipboard"_s) +
                           ResourceStrings::SCommandLineHelpPrinting.arg(u"--help"_s, u"-h"_s,
                                                                         u"--version"_s, u"-V"_s));
    QCOMPARE(Text.count(u'\n'), 5);
    QCOMPARE(Role(Tree), u"alert"_s);
    QCOMPARE(WithRoleAndName(Tree, u"label"_s, Text).size(), 1);
    QCOMPARE(WithRoleAndName(Tree, u"push button"_s, u"OK"_s).size(), 1);

    QVERIFY(PressKeys(FXvfb.ToolEnvironment(), Box, u"Return"_s));
    QVERIFY2(WaitUntilGone(u"Information"_s), "Return did not close the box");
}

QTEST_MAIN(TestAccessibilityX11)
#include "tst_accessibility_x11.moc"
