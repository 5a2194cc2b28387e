// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window under the offscreen platform, driven by key and mouse events.

#include "ui/MainForm.h"

#include "KestrixBuildConfig.h"
#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "common/MyFunctions.h"
#include "platform/RandomSource.h"
#include "platform/SystemError.h"
#include "settings/MySettings.h"
#include "support/ChildProcess.h"
#include "support/MainWindow.h"
#include "support/SaveDialogDriver.h"
#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "ui/AboutForm.h"
#include "ui/GuiModule.h"
#include "ui/MyFunctionsGui.h"
#include "ui/UpDown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// One call of the message box hook. init() installs a hook that appends these to FBoxes in the
// order the messages come, so a test can check after an action how many there were and compare the
// kind, caption and text of each.
struct TBox
{
    TMessageKind Kind;
    QString Caption;
    QString Text;
};

// Where Help > Version History finds History.txt: beside the executable, or
// for an installed build in the documentation folder.
QString HistoryFileName()
{
    // The folder of the test executable itself: window and test share one process, so both arrive
    // at the same History.txt.
    const QString Folder = QCoreApplication::applicationDirPath();
    // An executable in /usr/bin gives /usr/bin/../share/doc/kestrix/History.txt, which cleanPath
    // shortens to /usr/share/doc/kestrix/History.txt. The short form matters, because
    // versionHistoryMissingFile() compares this name letter for letter with the one in the
    // warning.
    if (BuildFileLayout() == TFileLayout::Installed)
        return QDir::cleanPath(Folder + u"/../share/doc/kestrix/History.txt"_s);
    return Folder + u"/History.txt"_s;
}

const QString EmptyPoolWarning =
    u"Selected parameters do not allow any characters to be used for generating a password."_s;

// Bytes from the system generator, noting the cursor shape at the first draw.
class TCursorWatchingSource : public TRandomByteSource
{
public:
    bool SawDraw = false;
    Qt::CursorShape ShapeAtDraw = Qt::ArrowCursor;
    bool HadOverride = false;

    void Fill(unsigned char* Buffer, std::size_t Size) override
    {
        // Just the first draw is noted. A batch may call Fill many times, and later calls leave
        // what was seen at the start untouched.
        if (!SawDraw) {
            SawDraw = true;
            // Null when no override cursor is set. HadOverride keeps that case apart from an
            // override that happens to be an arrow, since ShapeAtDraw is ArrowCursor in both.
            const QCursor* Cursor = QGuiApplication::overrideCursor();
            HadOverride = Cursor != nullptr;
            ShapeAtDraw = Cursor ? Cursor->shape() : Qt::ArrowCursor;
        }
        // A 64-bit xorshift: three shifts mix the state, then bits 24 to 31 give one byte. The
        // start value is fixed, so each new source yields the same bytes and a failing run can be
        // repeated.
        for (std::size_t I = 0; I < Size; ++I) {
            State ^= State << 13;
            State ^= State >> 7;
            State ^= State << 17;
            Buffer[I] = static_cast<unsigned char>(State >> 24);
        }
    }

private:
    // Must not be zero: shifting and xoring zero gives zero again, so each byte would be 0.
    quint64 State = 0x9E3779B97F4A7C15ull;
};

// A system generator that runs out of memory: any failure half way through
// a batch.
class TFailingSource : public TRandomByteSource
{
public:
    // The exception passes out of the batch, after the list was cleared and while the wait cursor
    // is on. failedBatchClearsTheList() checks that both are in order afterwards and that one
    // error box reports it.
    void Fill(unsigned char*, std::size_t) override { throw std::bad_alloc(); }
};

// Splits each UTF-16 code unit into two bytes by hand, so the expected bytes of the save tests do
// not come from the converter under test. U+20AC becomes AC 20 in little endian and 20 AC in big
// endian. No byte order mark is added; callers put it in front.
QByteArray Utf16(const QString& Text, bool BigEndian)
{
    QByteArray Bytes;
    for (const QChar C : Text) {
        const char High = char(C.unicode() >> 8);
        const char Low = char(C.unicode() & 0xFF);
        Bytes.append(BigEndian ? High : Low);
        Bytes.append(BigEndian ? Low : High);
    }
    return Bytes;
}

// A stand-in for xdg-open that records its arguments and pid, sleeps and
// exits as the test says.
const char FakeXdgOpen[] = "#!/bin/sh\n"
                           "printf '%s\\n' \"$@\" > \"$KESTRIX_FAKE_DIR/args\"\n"
                           "echo $$ > \"$KESTRIX_FAKE_DIR/pid\"\n"
                           "sleep \"${KESTRIX_FAKE_SLEEP:-0}\"\n"
                           "exit \"${KESTRIX_FAKE_STATUS:-0}\"\n";

// True while a process with that id exists, a zombie included.
bool ProcessExists(qint64 Pid)
{
    // The check for a positive id covers a pid file that could not be read, where toLongLong()
    // gives 0. A zombie keeps its entry in /proc until its parent waits for it, so a missing entry
    // means that the process was reaped and not merely that it ended.
    return Pid > 0 && QFileInfo::exists(u"/proc/%1"_s.arg(Pid));
}

} // namespace

// Qt Test calls each private slot as a test, once per row of its _data slot, with init() and
// cleanup() around each row. Most tests work on the window that Form() opens into FForm. Those
// that need other constructor arguments, or a window not yet shown, build a TFormMain of their own
// and leave FForm null.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void designValues();
    void loadOrder_data();
    void loadOrder();
    void minimumSize();
    void paneFollowsResize();
    void showCentered();
    void openingSizeFollowsShownMenuBar_data();
    void openingSizeFollowsShownMenuBar();
    void tabOrder();
    void tabLeavesThePane_data();
    void tabLeavesThePane();
    void captionsFit();
    void paneFontBeforeItsFirstUse_data();
    void paneFontBeforeItsFirstUse();

    void numericEditNormalisation_data();
    void numericEditNormalisation();
    void numericEditTakesDigitKeysOnly();
    void spinnerStepsWithinRange();
    void wheelStepsLikeTheArrowKeys_data();
    void wheelStepsLikeTheArrowKeys();

    void customCharsTicking();
    void customFormatTicking();
    void singleLineEditsKeepNoLineBreak_data();
    void singleLineEditsKeepNoLineBreak();
    void pastedLinesMakeOnePool();

    void generateFillsPane();
    void generateUsesTypedEdits_data();
    void generateUsesTypedEdits();
    void generateWithButton();
    void failedBatchClearsTheList();
    void emptyPoolWarning();
    void paneTextIsExact();
    void batchKeepsItsLines_data();
    void batchKeepsItsLines();
    void separatorsSurviveCopyPasteAndTools();

    void selectAll_data();
    void selectAll();
    void shortcutsReachActionsInEdits();
    void f10OpensTheMenuBar_data();
    void f10OpensTheMenuBar();

    void actionList();
    void menuTree();
    void menuItemRunsAction();
    void commandLineUse();
    void versionHistoryMissingFile_data();
    void versionHistoryMissingFile();

    void openDocument_data();
    void openDocument();
    void openDocumentStartFailure_data();
    void openDocumentStartFailure();
    void openDocumentLeavesNoZombie();
    void helpActionsOpenTheirTargets_data();
    void helpActionsOpenTheirTargets();
    void aboutShowsAboutWindow();
    void aboutWindowMadeOnFirstUse();

    void saveBytesPerEncoding_data();
    void saveBytesPerEncoding();
    void saveDialogRemembersChoices();
    void saveDialogCancelWritesNothing();
    void saveErrorReachesErrorBox();
    void windowOutlivesSaveIntoClosedPipe();

    void closeWritesSettings();
    void closeQueryOnReadOnlyFolder();

private:
    // Called many times within one test, which relies on getting the same window each time; it
    // lives in FForm until cleanup() destroys it. What has to be in place before the window exists
    // must be set before the first call.
    TFormMain& Form() { return OpenMainWindow(FForm); }
    template <typename T = QWidget> T* Control(const QString& Name)
    {
        return ControlOf<T>(Form(), Name);
    }
    // Searches the whole tree below the window, so it finds the actions under ActionManager and
    // the menu items alike. A name that matches nothing gives null.
    QAction* Action(const QString& Name) { return Form().findChild<QAction*>(Name); }
    void TypeInto(QLineEdit* Edit, const QString& Text);
    // Status is the exit status of the script and Sleep the seconds it waits before exiting, given
    // as text because it goes into the environment as it is.
    void UseFakeXdgOpen(int Status, const char* Sleep = "0");
    QByteArray FakeArguments();

    // Destroyed in cleanup() before the message hook, the settings file name and the folder are
    // taken away, so the window does not outlive what it works with.
    std::unique_ptr<TFormMain> FForm;
    // A new folder for each row. It takes the settings file, saved lists, the xdg-open script with
    // its notes, and often serves as the current folder.
    std::unique_ptr<QTemporaryDir> FDir;
    QList<TBox> FBoxes;
    // Several tests make FDir the current folder. This is where cleanup() goes back to, before
    // FDir is deleted.
    QString FOldCurrent;
    QByteArray FOldPath;
    // That file lies outside FDir, so deleting the folder does not remove it. The flag makes
    // cleanup() delete just a file that MakeHistoryFile() created.
    bool FMadeHistoryFile = false;
    // Puts an empty History.txt where the program looks for it; cleanup() removes it.
    void MakeHistoryFile();
};

// Replaces the text by key events, as a user would, so key filters and change handlers of the edit
// take part. The focus stays in the edit: a number typed this way is not yet brought into range,
// which several tests depend on. An empty Text leaves the edit empty.
void TestMainForm::TypeInto(QLineEdit* Edit, const QString& Text)
{
    FocusOn(Edit);
    Edit->selectAll();
    // Needed for an empty Text, where keyClicks() sends nothing and the selected old value would
    // stay.
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClicks(Edit, Text);
}

void TestMainForm::initTestCase()
{
    WithoutSessionBus();
    // Without the animation a combo box list opens and goes at once, which keeps the waits on its
    // visibility in customFormatTicking() short.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
}

// Runs before each data row and not just before each test, so no row sees the files, messages or
// settings of the one before it.
void TestMainForm::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // Set before a window exists, so that closing one writes into the temporary folder, where the
    // tests read the file back.
    SetSettingsFileNameForTesting(FDir->filePath(u"kestrix.ini"_s));
    FBoxes.clear();
    // The hook holds a pointer to this test object and records into FBoxes. emptyPoolWarning() and
    // the child process of closeQueryOnReadOnlyFolder() put hooks of their own in its place.
    SetMessageBoxHookForTesting(
        [this](TMessageKind Kind, const QString& Caption, const QString& Text) {
            FBoxes.append({Kind, Caption, Text});
        });
    FOldCurrent = QDir::currentPath();
    FOldPath = qgetenv("PATH");
}

// Undoes init() and whatever the test changed, also after a failed check, since Qt Test calls it
// either way. The order counts: first the window, then the current folder and PATH, which may
// point into FDir, then the hooks, and FDir after them.
void TestMainForm::cleanup()
{
    // Null in tests that built their own window or needed none.
    if (FForm) {
        FForm->hide(); // no close query: the tests that want one close themselves
        FForm.reset();
    }
    // Has to come before FDir.reset(): the current folder may be the one about to be deleted.
    QDir::setCurrent(FOldCurrent);
    qputenv("PATH", FOldPath);
    SetMessageBoxHookForTesting({});
    // The random sources are locals of the tests. A check that fails leaves the test before its
    // own reset is reached, and the pointer to the destroyed source would then stay for the next
    // row.
    SetRandomByteSourceForTesting(nullptr);
    SetSettingsFileNameForTesting({});
    FDir.reset();
    if (FMadeHistoryFile) {
        QFile::remove(HistoryFileName());
        FMadeHistoryFile = false;
    }
}

// The first check insists that no such file exists yet, because cleanup() will delete whatever
// carries that name and would otherwise remove a file that the test did not make.
void TestMainForm::MakeHistoryFile()
{
    QVERIFY2(!QFileInfo::exists(HistoryFileName()), "a History.txt left behind");
    QVERIFY(QDir().mkpath(QFileInfo(HistoryFileName()).path()));
    QFile History(HistoryFileName());
    QVERIFY(History.open(QIODevice::WriteOnly));
    // Set once the file exists, so a failure further up leaves nothing for cleanup() to delete.
    FMadeHistoryFile = true;
}

// Layout and loading ---------------------------------------------------------

void TestMainForm::designValues()
{
    TFormMain& F = Form();
    QCOMPARE(F.objectName(), u"FormMain"_s);
    QCOMPARE(F.windowTitle(), u"Kestrix"_s);
    // Set once the window has been painted.
    QTRY_VERIFY(!F.windowIcon().isNull());
    QCOMPARE(F.windowIcon().availableSizes().size(), 8);
    // A window made from default options must read back the same options, which ties the defaults
    // of TPasswordOptions to the values the controls show. The checks below then pin the length at
    // 10 and the count at 5.
    QCOMPARE(F.ReadOptions(), TPasswordOptions{});
    QCOMPARE(Control<QLineEdit>(u"Edit_PasswordLength"_s)->text(), u"10"_s);
    QCOMPARE(Control<QLineEdit>(u"Edit_NumberOfPasswords"_s)->text(), u"5"_s);
    QCOMPARE(Control<QCheckBox>(u"CB_UseLowerLetters"_s)->text(), u" abcdef..."_s);
    QCOMPARE(Control<QCheckBox>(u"CB_NoSimilarChars"_s)->text(), u" 1, i, I, l, 0, o, O"_s);
    QVERIFY(Control<QCheckBox>(u"CB_UseCustomChars"_s)->text().isEmpty());
    auto* Format = Control<QComboBox>(u"CB_CustomFormat"_s);
    QVERIFY(Format->isEditable());
    QCOMPARE(Format->currentText(), QString());
    QStringList Presets;
    for (int I = 0; I < Format->count(); ++I) {
        Presets.append(Format->itemText(I));
    }
    QCOMPARE(Presets, (QStringList{u"4-*-4"_s, u"2-*-*-2"_s, u"{8-4-4-4-12}"_s}));
    auto* Pane = Control<QPlainTextEdit>(u"Memo_Passwords"_s);
    QCOMPARE(Pane->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!Pane->isReadOnly());
    // The raw text shows the document's own characters without any translation, so an invisible
    // one could not hide here.
    QCOMPARE(Pane->document()->toRawText(), QString());
    QCOMPARE(Control<QPushButton>(u"BB_Generate"_s)->text(), u"Generate passwords"_s);
    QCOMPARE(Control<QPushButton>(u"BB_Generate"_s)->iconSize(), QSize(16, 16));
    QVERIFY(!Control<QPushButton>(u"BB_Generate"_s)->icon().isNull());
    QCOMPARE(Control<QGroupBox>(u"GB_Parameters"_s)->title(), u"Parameters:"_s);
    // The design client area between the menu bar and the status bar as
    // they are once shown; the pane ends level with the button.
    const int StatusHeight = F.statusBar()->height();
    QVERIFY(StatusHeight > 0);
    QCOMPARE(F.centralWidget()->size(), QSize(577, 369));
    // The client area is fixed and the window is built up from it: the height is the menu bar, 369
    // and the status bar. Both bars depend on the font, so they are measured and not written as
    // numbers.
    QCOMPARE(F.size(), QSize(577, F.menuBar()->height() + 369 + StatusHeight));
    QCOMPARE(Control(u"GB_Parameters"_s)->geometry(), QRect(16, 8, 321, 297));
    QCOMPARE(Control(u"BB_Generate"_s)->geometry(), QRect(16, 320, 321, 33));
    // The bottom edges agree: 16 + 337 for the pane and 320 + 33 for the button are both 353. On
    // the right 352 + 209 = 561, which leaves a margin of 16 in the width of 577.
    QCOMPARE(Pane->geometry(), QRect(352, 16, 209, 337));
    QVERIFY(!F.IsPasswordAscii);
}

// Each row gives the options passed to the constructor and those the controls must report
// afterwards. They differ just in the last row, where numbers are brought into range.
void TestMainForm::loadOrder_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<TPasswordOptions>("expected");

    TPasswordOptions Chars;
    Chars.CustomChars = u"xyz"_s;
    Chars.UseCustomChars = false;
    // Setting a text in Edit_CustomChars ticks its box, as customCharsTicking() shows. The row
    // holds only if loading lets the stored flag have the last word over that automatic tick.
    QTest::newRow("stored flag off beats a custom text") << Chars << Chars;

    TPasswordOptions FlagOnly;
    FlagOnly.UseCustomChars = true;
    QTest::newRow("stored flag on without a text") << FlagOnly << FlagOnly;

    TPasswordOptions FormatOff;
    FormatOff.CustomFormat = u"4-*-4"_s;
    QTest::newRow("format text does not tick") << FormatOff << FormatOff;

    // Differs from the row before in the flag alone, so the two together show that the format box
    // follows the stored flag and not the text.
    TPasswordOptions FormatOn = FormatOff;
    FormatOn.UseCustomFormat = true;
    QTest::newRow("format flag on") << FormatOn << FormatOn;

    TPasswordOptions Everything;
    Everything.PasswordLength = 1000;
    Everything.NumberOfPasswords = 1;
    Everything.UseLowerLetters = false;
    Everything.UseUpperLetters = false;
    Everything.UseDigits = true;
    Everything.DoubleDigitProbability = false;
    Everything.NoSimilarChars = false;
    Everything.UseCustomChars = true;
    // The blanks at both ends and the equals sign must come through untouched: they are characters
    // of the pool and not padding.
    Everything.CustomChars = u" ä = ß "_s;
    Everything.UseCustomFormat = true;
    Everything.CustomFormat = u"{8-4}"_s;
    QTest::newRow("every option off its design value") << Everything << Everything;

    TPasswordOptions Long;
    // A line edit takes 32767 characters unless its limit is raised. 40000 lies beyond that, so a
    // control left at the default would cut the text and fail the row.
    Long.CustomChars = QString(40000, u'x');
    Long.UseCustomChars = true;
    Long.CustomFormat = QString(40000, u'-');
    QTest::newRow("long texts kept whole") << Long << Long;

    // One number lies above the range and one below it: 5000 becomes 1000 and -3 becomes 1.
    TPasswordOptions Outside;
    Outside.PasswordLength = 5000;
    Outside.NumberOfPasswords = -3;
    TPasswordOptions Held;
    Held.PasswordLength = 1000;
    Held.NumberOfPasswords = 1;
    QTest::newRow("numbers held in range") << Outside << Held;
}

void TestMainForm::loadOrder()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(TPasswordOptions, expected);
    // Built directly, because the row's options have to go into the constructor. It is not shown:
    // loading must be complete when the constructor returns.
    TFormMain F(options, u"one\r\ntwo"_s, true);
    QCOMPARE(F.ReadOptions(), expected);
    QCOMPARE(F.PasswordsText(), u"one\r\ntwo"_s);
    QVERIFY(F.IsPasswordAscii);
    QCOMPARE(F.findChild<QLineEdit*>(u"Edit_PasswordLength"_s)->text(),
             QString::number(expected.PasswordLength));
}

// Works out the smallest size from the parts that must stay visible, compares it with what the
// window set, then asks for less and looks at what is left inside.
void TestMainForm::minimumSize()
{
    TFormMain& F = Form();
    const int MenuHeight = F.menuBar()->height();
    QVERIFY(MenuHeight > 0);
    QCOMPARE(F.centralWidget()->y(), MenuHeight);
    // Counted from the frame's outer edge: the group box with its margin on
    // both sides, and the button with one menu bar height (and the status
    // bar) below it, but never more than the design size. The frame is what
    // the window system reports once the window is shown.
    const int StatusHeight = F.statusBar()->height();
    const QRect Frame = F.frameGeometry();
    const QRect Inner = F.geometry();
    const int RightFrame = Frame.right() - Inner.right();
    const int BottomFrame = Frame.bottom() - Inner.bottom();
    // Qt's minimum size leaves out the frame, while the rule counts from the frame's outer edge,
    // so the frame's share is taken off. 2 * 16 + 321 is 353; with a frame 2 wide on the right,
    // the minimum is 351.
    QCOMPARE(F.minimumWidth(), 2 * 16 + 321 - RightFrame);
    // Menu bar and status bar stand in both terms, so the choice is between 353 plus one menu bar
    // height less the frame, and 369. The first is smaller while the menu bar height less the
    // frame stays below 16.
    QCOMPARE(F.minimumHeight(),
             std::min(MenuHeight + 320 + 33 + GetMenuBarHeight() + StatusHeight - BottomFrame,
                      MenuHeight + 369 + StatusHeight));
    QCOMPARE(F.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Less than the minimum in both directions, so the window must settle at exactly that. The
    // window system may answer later, hence the waiting comparison.
    F.resize(100, 100);
    QTRY_COMPARE(F.size(), F.minimumSize());
    const QRect Client = F.centralWidget()->rect();
    QVERIFY(Client.contains(Control(u"GB_Parameters"_s)->geometry()));
    QVERIFY(Client.contains(Control(u"BB_Generate"_s)->geometry()));
    const QRect Pane = Control(u"Memo_Passwords"_s)->geometry();
    // rect().right() is the width less one. With a client area 353 wide it is 352, just where the
    // pane begins, so the comparison holds at the exact minimum.
    QVERIFY2(Pane.isEmpty() || Pane.left() >= Client.right(), "the pane stays beyond the edge");
}

void TestMainForm::paneFollowsResize()
{
    TFormMain& F = Form();
    F.resize(900, 700);
    QTRY_COMPARE(F.size(), QSize(900, 700));
    const QSize Client = F.centralWidget()->size();
    // The pane alone takes up the change. At a width of 900 it gets 900 - 352 - 16 = 532, and its
    // height is the client height less 16 above and 16 below. The group box and the button keep
    // their places.
    QCOMPARE(Control(u"Memo_Passwords"_s)->geometry(),
             QRect(352, 16, Client.width() - 352 - 16, Client.height() - 32));
    QCOMPARE(Control(u"GB_Parameters"_s)->geometry(), QRect(16, 8, 321, 297));
    QCOMPARE(Control(u"BB_Generate"_s)->geometry(), QRect(16, 320, 321, 33));
}

// Covers the first showing of a window made by hand: its place on the screen, the size of its
// client area, and the control that has the focus.
void TestMainForm::showCentered()
{
    TFormMain F(TPasswordOptions{}, QString(), false);
    QCOMPARE(F.pos(), QPoint(0, 0));
    F.ShowCentered();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    // The application has no focus widget while none of its windows is active, so the check of the
    // focus further down needs this.
    QApplication::setActiveWindow(&F);
    QVERIFY(QTest::qWaitForWindowActive(&F));
    const QRect Area = F.screen()->availableGeometry();
    const QRect Frame = F.frameGeometry();
    // One pixel is allowed, since halving an odd remainder rounds to one side or the other.
    QVERIFY(qAbs(Frame.center().x() - Area.center().x()) <= 1);
    QVERIFY(qAbs(Frame.center().y() - Area.center().y()) <= 1);
    // The design client area, whatever height the layout gave the menu bar
    // before the window was shown: the pane's bottom is level with the button's.
    QCOMPARE(F.centralWidget()->size(), QSize(577, 369));
    QCOMPARE(F.findChild<QWidget*>(u"Memo_Passwords"_s)->geometry().bottom(),
             F.findChild<QWidget*>(u"BB_Generate"_s)->geometry().bottom());
    QVERIFY(F.minimumHeight() <= F.height());
    auto* Length = F.findChild<QLineEdit*>(u"Edit_PasswordLength"_s);
    QCOMPARE(QApplication::focusWidget(), Length);
    // Selected as Tab would leave it: what is typed replaces the value.
    QCOMPARE(Length->selectedText(), u"10"_s);
    // Typed into the edit without selecting first. The result "5" and not "510" or "105" proves
    // that the value was selected.
    QTest::keyClick(Length, Qt::Key_5);
    QCOMPARE(Length->text(), u"5"_s);
}

void TestMainForm::openingSizeFollowsShownMenuBar_data()
{
    // One size lies below the usual font and one above, so the menu bar ends up lower in one row
    // and taller in the other than it was estimated.
    QTest::addColumn<int>("pixelSize"); // of the menu bar's font, set before the first show
    QTest::newRow("smaller") << 9;
    QTest::newRow("larger") << 24;
}

// The menu bar can be taller or shorter once shown than the layout had it
// when the window was made; the client area has the design size all the same.
void TestMainForm::openingSizeFollowsShownMenuBar()
{
    QFETCH(int, pixelSize);
    TFormMain F(TPasswordOptions{}, QString(), false);
    // Taken before the font changes. It is the height that a layout made at construction would
    // have counted with.
    const int Estimated = F.menuBar()->sizeHint().height();
    QFont Font = F.menuBar()->font();
    Font.setPixelSize(pixelSize);
    F.menuBar()->setFont(Font);
    F.ShowCentered();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    // Guards the test itself: with equal heights the size checks below would pass without proving
    // anything.
    QVERIFY(F.menuBar()->height() != Estimated);
    QCOMPARE(F.centralWidget()->size(), QSize(577, 369));
    QCOMPARE(F.size(), QSize(577, F.menuBar()->height() + 369 + F.statusBar()->height()));
    QVERIFY(F.minimumHeight() <= F.height());
    QCOMPARE(F.findChild<QWidget*>(u"Memo_Passwords"_s)->geometry().bottom(),
             F.findChild<QWidget*>(u"BB_Generate"_s)->geometry().bottom());
}

// Walks the window with real Tab keys and gathers the names, so a wrong order is reported as two
// whole lists and not as a single mismatch. Thirteen controls take twelve Tabs.
void TestMainForm::tabOrder()
{
    Form();
    const QStringList Expected{
        u"Edit_PasswordLength"_s, u"Edit_NumberOfPasswords"_s, u"CB_UseLowerLetters"_s,
        u"CB_UseUpperLetters"_s,  u"CB_UseDigits"_s,           u"CB_DoubleDigitProbability"_s,
        u"CB_NoSimilarChars"_s,   u"CB_UseCustomChars"_s,      u"Edit_CustomChars"_s,
        u"CB_UseCustomFormat"_s,  u"CB_CustomFormat"_s,        u"BB_Generate"_s,
        u"Memo_Passwords"_s};
    FocusOn(Control(Expected.first()));
    QStringList Visited{QApplication::focusWidget()->objectName()};
    for (qsizetype I = 1; I < Expected.size(); ++I) {
        // Sent to whatever has the focus now, so an error in the order carries on into the names
        // that follow instead of being corrected on the way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(Visited, Expected);
    QCOMPARE(Control(u"UD_PasswordLength"_s)->focusPolicy(), Qt::NoFocus);
}

void TestMainForm::tabLeavesThePane_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus"); // where the focus goes; the pane keeps it when empty

    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << u"Edit_PasswordLength"_s;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << u"BB_Generate"_s;
    // Qt reports Shift+Tab as Key_Backtab with Shift held, while the row above sends Key_Tab with
    // Shift. Both forms must lead back to the button.
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << u"BB_Generate"_s;
    QTest::newRow("keypad Tab") << int(Qt::Key_Tab) << int(Qt::KeypadModifier)
                                << u"Edit_PasswordLength"_s;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+Shift+Tab")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << QString();
    QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << int(Qt::AltModifier) << QString();
    QTest::newRow("Alt+Shift+Tab")
        << int(Qt::Key_Backtab) << int(Qt::AltModifier | Qt::ShiftModifier) << QString();
}

// No key with Tab on it changes a password; Tab and Shift+Tab move on.
void TestMainForm::tabLeavesThePane()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    auto* Pane = Control<QPlainTextEdit>(u"Memo_Passwords"_s);
    // Fills the pane first. In an empty pane there would be no password to change.
    QTest::keyClick(&Form(), Qt::Key_F5);
    const QString Before = Form().PasswordsText();
    FocusOn(Pane);
    // At the start of the text a Tab taken as input would go in before the first password, so the
    // comparison with Before would catch it.
    Pane->moveCursor(QTextCursor::Start);
    QTest::keyClick(Pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Form().PasswordsText(), Before);
    QCOMPARE(QApplication::focusWidget(), focus.isEmpty() ? Pane : Control(focus));
}

void TestMainForm::captionsFit()
{
    // Whatever family stands in for the window's fonts, no caption is cut off.
    Form();
    for (QLabel* Label : Form().findChildren<QLabel*>()) {
        QVERIFY2(Label->sizeHint().width() <= Label->width(), qPrintable(Label->objectName()));
        QVERIFY2(Label->sizeHint().height() <= Label->height(), qPrintable(Label->objectName()));
    }
    for (QCheckBox* Box : Form().findChildren<QCheckBox*>()) {
        // A box without a caption has nothing to cut off, so it is left out.
        if (!Box->text().isEmpty()) {
            QVERIFY2(Box->sizeHint().width() <= Box->width(), qPrintable(Box->objectName()));
        }
    }
    auto* Button = Control<QPushButton>(u"BB_Generate"_s);
    QVERIFY(Button->sizeHint().width() <= Button->width());
    QVERIFY(Button->sizeHint().height() <= Button->height());
    auto* Group = Control<QGroupBox>(u"GB_Parameters"_s);
    // A group box does not hold its title to its width, so the title is measured with the box's
    // own font; 16 pixels are left for what surrounds it.
    QVERIFY(QFontMetrics(Group->font()).horizontalAdvance(Group->title()) < Group->width() - 16);
    QCOMPARE(QFontInfo(Control(u"Label1"_s)->font()).pixelSize(), 13);
    // The empty pane takes its own font as the user gets into it.
    FocusOn(Control(u"Memo_Passwords"_s));
    QCOMPARE(QFontInfo(Control(u"Memo_Passwords"_s)->font()).pixelSize(), 13);
    QVERIFY(QFontInfo(Control(u"Memo_Passwords"_s)->font()).fixedPitch());
    // Whatever narrows the window's font leaves the passwords as they are.
    QCOMPARE(Control(u"Memo_Passwords"_s)->font().stretch(), int(QFont::AnyStretch));
}

void TestMainForm::paneFontBeforeItsFirstUse_data()
{
    // How the pane first shows something: the passwords it opens with, a
    // batch or a list tool (even before the window is on the screen), the
    // focus with its cursor, text typed, or text put in from outside (a
    // drop, a screen reader) while the focus is elsewhere.
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("use");

    QTest::newRow("passwords at the start") << u"abc\r\ndef"_s << QString();
    QTest::newRow("batch before the first paint") << QString() << u"generate"_s;
    QTest::newRow("list tool before the first paint") << u"abc"_s << u"upper case"_s;
    QTest::newRow("focus") << QString() << u"focus"_s;
    QTest::newRow("typed") << QString() << u"type"_s;
    QTest::newRow("put in without the focus") << QString() << u"insert"_s;
}

// Brings the pane to its first content along the path the row names, then looks at the font
// without letting the event loop run in between. A font set by a delayed call would come too late
// and fail the row.
void TestMainForm::paneFontBeforeItsFirstUse()
{
    QFETCH(QString, opening);
    QFETCH(QString, use);
    // A window of its own, because the opening text goes in through the constructor and some rows
    // must act before it is shown.
    TFormMain Window(TPasswordOptions{}, opening, true);
    auto* Pane = ControlOf<QPlainTextEdit>(Window, u"Memo_Passwords"_s);
    QVERIFY(Pane);
    // These two branches call the action's method directly and do not show the window. An empty
    // use matches no branch, so there the opening text alone counts.
    if (use == u"generate"_s) {
        Window.ActionGenerateExecute();
        QVERIFY(!Pane->document()->isEmpty());
    } else if (use == u"upper case"_s) {
        Window.ActionUpperCaseExecute();
        QCOMPARE(Window.PasswordLines(), QStringList{u"ABC"_s});
    } else if (!use.isEmpty()) {
        Window.show();
        QApplication::setActiveWindow(&Window);
        QVERIFY(QTest::qWaitForWindowActive(&Window));
        if (use == u"focus"_s) {
            FocusOn(Pane);
        } else if (use == u"type"_s) {
            FocusOn(Pane);
            QTest::keyClicks(Pane, u"xyz"_s);
            QCOMPARE(Pane->toPlainText(), u"xyz"_s);
        } else {
            // Checked before and after the insertion: the row is about text that arrives without
            // focus, and a focus change would set the font for another reason.
            QVERIFY(!Pane->hasFocus());
            Pane->insertPlainText(u"xyz"_s);
            QVERIFY(!Pane->hasFocus());
        }
    }
    // No wait: the pane shows it in its own font from the first.
    const QFontInfo Info(Pane->font());
    QVERIFY(Info.fixedPitch());
    QCOMPARE(Info.pixelSize(), 13);
    QCOMPARE(Pane->font().stretch(), int(QFont::AnyStretch));
    // The document lays out the text with its own default font. If it differed from the widget's
    // font, the passwords would be drawn in one and the font query would report the other.
    QCOMPARE(Pane->document()->defaultFont(), Pane->font());
    Window.hide();
}

// Numeric edits and spinners -------------------------------------------------

void TestMainForm::numericEditNormalisation_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed"); // pasted when it holds more than digits
    QTest::addColumn<QString>("shown");

    // Runs the same cases on both numeric edits. Previous is the design value, which comes back
    // when the text cannot be read as a number.
    for (const auto& [Edit, Previous] : {std::pair{u"Edit_PasswordLength"_s, u"10"_s},
                                         std::pair{u"Edit_NumberOfPasswords"_s, u"5"_s}}) {
        // Cuts off "Edit_", so that the row names begin with PasswordLength or NumberOfPasswords.
        const QByteArray Tag = Edit.mid(5).toLatin1();
        QTest::addRow("%s zero", Tag.data()) << Edit << u"0"_s << u"1"_s;
        QTest::addRow("%s above range", Tag.data()) << Edit << u"1500"_s << u"1000"_s;
        QTest::addRow("%s within range", Tag.data()) << Edit << u"250"_s << u"250"_s;
        QTest::addRow("%s leading zeros", Tag.data()) << Edit << u"007"_s << u"7"_s;
        QTest::addRow("%s emptied", Tag.data()) << Edit << QString() << Previous;
        QTest::addRow("%s letters pasted", Tag.data()) << Edit << u"abc"_s << Previous;
        QTest::addRow("%s negative pasted", Tag.data()) << Edit << u"-3"_s << u"1"_s;
        // Two rules meet here. A text that is a number in the 32-bit range is brought into 1 to
        // 1000, so 2147483647 becomes 1000 and -2147483648 becomes 1. One step further out it no
        // longer counts as a number, and the previous value returns.
        QTest::addRow("%s beyond 32 bits pasted", Tag.data())
            << Edit << u"99999999999"_s << Previous;
        QTest::addRow("%s plus sign pasted", Tag.data()) << Edit << u"+7"_s << u"7"_s;
        QTest::addRow("%s sign alone pasted", Tag.data()) << Edit << u"-"_s << Previous;
        QTest::addRow("%s largest int pasted", Tag.data()) << Edit << u"2147483647"_s << u"1000"_s;
        QTest::addRow("%s above largest int pasted", Tag.data())
            << Edit << u"2147483648"_s << Previous;
        QTest::addRow("%s smallest int pasted", Tag.data()) << Edit << u"-2147483648"_s << u"1"_s;
        QTest::addRow("%s below smallest int pasted", Tag.data())
            << Edit << u"-2147483649"_s << Previous;
        // The break stays in the edit until the focus leaves it; then the text is rewritten as the
        // plain number.
        QTest::addRow("%s line break after pasted", Tag.data()) << Edit << u"12\n"_s << u"12"_s;
    }
}

// Puts the text in, checks that it stands there unchanged, then moves the focus away and checks
// the corrected text and the value behind it. Correction belongs to leaving the edit, not to
// typing.
void TestMainForm::numericEditNormalisation()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto* Edit = Control<QLineEdit>(edit);
    // True for an empty text as well, which is thus entered by clearing the edit. Other texts have
    // to be pasted, because the edit ignores keys that are not digits.
    const bool Digits =
        std::all_of(typed.begin(), typed.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
    if (Digits) {
        TypeInto(Edit, typed);
    } else {
        // Cleared first, so the pasted text stands alone and does not join the old value.
        TypeInto(Edit, QString());
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(Edit->text(), typed);
    FocusOn(Control(u"CB_UseDigits"_s)); // leaving the edit
    QCOMPARE(Edit->text(), shown);
    const TPasswordOptions Options = Form().ReadOptions();
    const int Position =
        edit == u"Edit_PasswordLength"_s ? Options.PasswordLength : Options.NumberOfPasswords;
    // The shown text and the number handed to the generator must agree, or the user would see one
    // value and get another.
    QCOMPARE(QString::number(Position), shown);
}

void TestMainForm::numericEditTakesDigitKeysOnly()
{
    auto* Edit = Control<QLineEdit>(u"Edit_PasswordLength"_s);
    // Nine keys of which three are digits; the letters, signs, blank and point leave no trace, so
    // 123 remains.
    TypeInto(Edit, u"1a2-b 3.+"_s);
    QCOMPARE(Edit->text(), u"123"_s);
    // Editing keys still work.
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QCOMPARE(Edit->text(), u"12"_s);
}

// Starts from the design value 10: one step up gives 11, two steps down give 9. Then both ends of
// the range are tried with the buttons, and the lower one with the key too.
void TestMainForm::spinnerStepsWithinRange()
{
    auto* Edit = Control<QLineEdit>(u"Edit_PasswordLength"_s);
    auto* UpDown = Control<TUpDown>(u"UD_PasswordLength"_s);
    FocusOn(Edit);
    QTest::keyClick(Edit, Qt::Key_Up);
    QCOMPARE(Edit->text(), u"11"_s);
    QTest::keyClick(Edit, Qt::Key_Down);
    QTest::keyClick(Edit, Qt::Key_Down);
    QCOMPARE(Edit->text(), u"9"_s);

    // The buttons: re-read the typed text, stop at the ends, never wrap.
    auto* Up = UpDown->findChild<QToolButton*>(u"Up"_s);
    auto* Down = UpDown->findChild<QToolButton*>(u"Down"_s);
    // The edit is not left before the click, so the button has to read 999 from the text. Counting
    // on from the 9 it last held would give 10.
    TypeInto(Edit, u"999"_s);
    QTest::mouseClick(Up, Qt::LeftButton);
    QCOMPARE(Edit->text(), u"1000"_s);
    QTest::mouseClick(Up, Qt::LeftButton);
    QCOMPARE(Edit->text(), u"1000"_s);
    TypeInto(Edit, u"1"_s);
    QTest::mouseClick(Down, Qt::LeftButton);
    QCOMPARE(Edit->text(), u"1"_s);
    QTest::keyClick(Edit, Qt::Key_Down);
    QCOMPARE(Edit->text(), u"1"_s);
    QCOMPARE(QApplication::focusWidget(), Edit); // the spinner takes no focus
    QCOMPARE(UpDown->Min(), 1);
    QCOMPARE(UpDown->Max(), 1000);
}

// The mouse wheel over a numeric edit or its arrows: one step per notch, the
// finer steps of a touchpad added up, held within 1 to 1000.
void TestMainForm::wheelStepsLikeTheArrowKeys_data()
{
    // 120 is Qt's measure for one notch of a wheel, positive for turning up. The four small steps
    // 40 + 40 + 30 + 30 make 140: one step, with 20 left that must not make a second. The single
    // -360 is three notches at once, and from 2 it stops at 1.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("over"); // "edit", "Up" or "Down"
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QString>("shown");
    for (const QString& Edit : {u"Edit_PasswordLength"_s, u"Edit_NumberOfPasswords"_s}) {
        const QString Short = Edit.mid(5);
        QTest::addRow("%s: a notch up over the edit", qPrintable(Short))
            << Edit << u"edit"_s << u"10"_s << QList<int>{120} << u"11"_s;
        QTest::addRow("%s: two notches down over the up arrow", qPrintable(Short))
            << Edit << u"Up"_s << u"10"_s << QList<int>{-120, -120} << u"8"_s;
        QTest::addRow("%s: over the down arrow, up", qPrintable(Short))
            << Edit << u"Down"_s << u"10"_s << QList<int>{120} << u"11"_s;
        QTest::addRow("%s: touchpad steps add up", qPrintable(Short))
            << Edit << u"edit"_s << u"10"_s << QList<int>{40, 40, 30, 30} << u"11"_s;
        QTest::addRow("%s: stops at 1000", qPrintable(Short))
            << Edit << u"edit"_s << u"999"_s << QList<int>{120, 120, 120} << u"1000"_s;
        QTest::addRow("%s: stops at 1", qPrintable(Short))
            << Edit << u"Down"_s << u"2"_s << QList<int>{-360} << u"1"_s;
        QTest::addRow("%s: a typed number is the start", qPrintable(Short))
            << Edit << u"edit"_s << u"500"_s << QList<int>{-120} << u"499"_s;
    }
}

void TestMainForm::wheelStepsLikeTheArrowKeys()
{
    QFETCH(QString, edit);
    QFETCH(QString, over);
    QFETCH(QString, start);
    QFETCH(QList<int>, deltas);
    QFETCH(QString, shown);
    auto* Edit = Control<QLineEdit>(edit);
    // The spinner belonging to an edit has the same name after the prefix: Edit_PasswordLength
    // goes with UD_PasswordLength.
    auto* UpDown = Control<TUpDown>(u"UD_"_s + edit.mid(5));
    TypeInto(Edit, start);
    // Up and Down are the object names of the two arrow buttons inside the spinner, so the column
    // can name them directly.
    QWidget* Target =
        over == u"edit" ? static_cast<QWidget*>(Edit) : UpDown->findChild<QToolButton*>(over);
    QVERIFY(Target);
    const QPointF At = QPointF(Target->rect().center());
    for (const int Delta : deltas) {
        // Only the angle is filled in and the pixel distance is empty, as with an ordinary wheel.
        // Each delta is an event of its own, so the parts have to be summed across events.
        QWheelEvent Wheel(At, Target->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Target, &Wheel);
    }
    QCOMPARE(Edit->text(), shown);
    // The spinner's number must match the text without the edit being left first.
    QCOMPARE(UpDown->Position(), shown.toInt());
}

// Automatic ticking ----------------------------------------------------------

void TestMainForm::customCharsTicking()
{
    auto* Edit = Control<QLineEdit>(u"Edit_CustomChars"_s);
    auto* Box = Control<QCheckBox>(u"CB_UseCustomChars"_s);
    FocusOn(Edit);
    QTest::keyClicks(Edit, u"x"_s);
    QVERIFY(Box->isChecked());
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QVERIFY(!Box->isChecked());

    QTest::keyClicks(Edit, u"ab"_s);
    QVERIFY(Box->isChecked());
    // Aimed at the square at the left edge. The box has no caption, and a click in its middle
    // could land where the box does not react.
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
    QVERIFY(!Box->isChecked());
    FocusOn(Control(u"CB_UseDigits"_s));
    QVERIFY2(!Box->isChecked(), "unticked by hand, it stays so while the text stays");
    FocusOn(Edit);
    QTest::keyClicks(Edit, u"c"_s);
    QVERIFY(Box->isChecked());

    // A text set by the program ticks the box as well.
    Edit->setText(QString());
    QVERIFY(!Box->isChecked());
    Edit->setText(u"q"_s);
    QVERIFY(Box->isChecked());
}

// Only what the user does ticks this box: picking, typing, deleting. A text set by the program
// does not, unlike in the edit for custom characters, so a stored format can be loaded without
// switching it on.
void TestMainForm::customFormatTicking()
{
    auto* Format = Control<QComboBox>(u"CB_CustomFormat"_s);
    auto* Box = Control<QCheckBox>(u"CB_UseCustomFormat"_s);

    Format->setEditText(u"4-*-4"_s);
    QVERIFY2(!Box->isChecked(), "a text set by the program does not tick");

    // Picking a preset from the list.
    FocusOn(Format);
    // Emptied first, so the pick below surely changes the text.
    Format->setEditText(QString());
    Format->showPopup();
    QAbstractItemView* List = Format->view();
    QTRY_VERIFY(List->isVisible());
    // Rows count from 0, so this is the second preset, 2-*-*-2.
    const QModelIndex Preset = List->model()->index(1, 0);
    List->setCurrentIndex(Preset);
    QTest::keyClick(List, Qt::Key_Return);
    QTRY_VERIFY(!List->isVisible());
    QCOMPARE(Format->currentText(), u"2-*-*-2"_s);
    QVERIFY(Box->isChecked());

    // Typing, and deleting everything typed.
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
    QVERIFY(!Box->isChecked());
    FocusOn(Format);
    // The keys go to the edit inside the combo box, which is the widget that takes typed text.
    QLineEdit* Edit = Format->lineEdit();
    QTest::keyClick(Edit, Qt::Key_End);
    QTest::keyClicks(Edit, u"x"_s);
    QVERIFY(Box->isChecked());
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Delete);
    QCOMPARE(Format->currentText(), QString());
    QVERIFY(!Box->isChecked());
}

// Line breaks in the single-line edits ----------------------------------------------

void TestMainForm::singleLineEditsKeepNoLineBreak_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("way"); // set, paste, drop or item
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");

    // Each text is tried with each way in: three ways for the edit and four for the combo box,
    // which can also take a text from its list. Six texts make 42 rows.
    const struct
    {
        const char* Name;
        QString Text;
        QString Kept;
    } Texts[] = {
        {"LF", u"x\ny"_s, u"xy"_s},
        {"CR LF", u"4-*\r\n-4"_s, u"4-*-4"_s},
        {"lone CR", u"a\rb"_s, u"ab"_s},
        {"breaks at both ends", u"\r\nab\n\r"_s, u"ab"_s},
        {"nothing but breaks", u"\n\r\n\r"_s, QString()},
        // Other separators are characters a pool may hold.
        {"paragraph separator stays", u"a\u2029b\u2028c"_s, u"a\u2029b\u2028c"_s},
    };
    for (const char* Control : {"Edit_CustomChars", "CB_CustomFormat"}) {
        QStringList Ways{u"set"_s, u"paste"_s, u"drop"_s};
        if (QByteArray(Control) == "CB_CustomFormat") {
            Ways << u"item"_s;
        }
        for (const QString& Way : Ways) {
            for (const auto& Text : Texts) {
                QTest::addRow("%s, %s, %s", Control, qPrintable(Way), Text.Name)
                    << QString::fromLatin1(Control) << Way << Text.Text << Text.Kept;
            }
        }
    }
}

// Brings a text with line breaks in by one of four ways and expects the same result from all: the
// breaks are gone, the rest is joined, and the cursor stands at the end.
void TestMainForm::singleLineEditsKeepNoLineBreak()
{
    QFETCH(QString, control);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, kept);

    auto* Format = Control<QComboBox>(u"CB_CustomFormat"_s);
    // From here on both controls are handled as a line edit. For the combo box it is the inner
    // one, because that is where pasted and dropped text arrives.
    QLineEdit* Edit = control == u"CB_CustomFormat"_s ? Format->lineEdit()
                                                      : Control<QLineEdit>(u"Edit_CustomChars"_s);
    FocusOn(Control(control));
    if (way == u"set"_s) {
        if (Edit == Format->lineEdit()) {
            Format->setEditText(text);
        } else {
            Edit->setText(text);
        }
    } else if (way == u"paste"_s) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"drop"_s) {
        // A drag from another program: it enters, moves, and is dropped.
        QMimeData Data;
        Data.setText(text);
        const QPoint At(Edit->width() / 2, Edit->height() / 2);
        // The events are sent straight to the edit in the order a real drag has them. They only
        // point to Data, which therefore has to outlive all three.
        QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit, &Enter);
        QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit, &Move);
        QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Edit, &Drop);
        QVERIFY(Drop.isAccepted());
    } else {
        // An item keeps its text as it was added; choosing it copies that text into the edit,
        // which is where the breaks must go.
        Format->addItem(text);
        Format->setCurrentIndex(Format->count() - 1);
    }
    QCOMPARE(Edit->text(), kept);
    if (Edit == Format->lineEdit()) {
        QCOMPARE(Format->currentText(), kept);
    }
    // For "x\ny" the cursor must be at 2, the length of what was kept, and not at the 3 it had
    // with the break or at 0 where a replaced text might leave it. Further typing then goes on at
    // the end.
    QCOMPARE(Edit->cursorPosition(), int(kept.size()));
}

// A list of characters pasted as lines is one pool, and the settings file
// that closing writes keeps one line per key.
void TestMainForm::pastedLinesMakeOnePool()
{
    TFormMain& F = Form();
    // With the three built-in sets off, the pool holds the pasted characters alone, and a stray
    // line break among them would show in the passwords.
    for (const auto* Name : {"CB_UseLowerLetters", "CB_UseUpperLetters", "CB_UseDigits"}) {
        Control<QCheckBox>(QString::fromLatin1(Name))->setChecked(false);
    }
    auto* Chars = Control<QLineEdit>(u"Edit_CustomChars"_s);
    FocusOn(Chars);
    QApplication::clipboard()->setText(u"x\ny"_s);
    QTest::keyClick(Chars, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Control<QCheckBox>(u"CB_UseCustomChars"_s)->isChecked());
    // Pressed in the edit that was just filled, so the batch uses the text without the focus
    // moving on.
    QTest::keyClick(Chars, Qt::Key_F5);
    const QStringList Lines = F.PasswordLines();
    QCOMPARE(Lines.size(), 5);
    for (const QString& Line : Lines) {
        QCOMPARE(Line.size(), 10);
        // Only x and y may occur. The length check above and this one together rule out a line
        // break drawn as a character.
        QVERIFY2(QRegularExpression(u"^[xy]+$"_s).match(Line).hasMatch(), qPrintable(Line));
    }

    FocusOn(Control(u"CB_CustomFormat"_s));
    QLineEdit* Format = Control<QComboBox>(u"CB_CustomFormat"_s)->lineEdit();
    QApplication::clipboard()->setText(u"4-*\r\n-4\r\n"_s);
    QTest::keyClick(Format, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(F.close());
    // The paste ticked both boxes, so both flags are stored as 1. The format was pasted as 4-*, a
    // break, -4 and another break; it is stored as 4-*-4 on one line.
    QCOMPARE(ReadAll(FDir->filePath(u"kestrix.ini"_s)),
             WrittenSettings({{"UseLowerLetters", "0"},
                              {"UseUpperLetters", "0"},
                              {"UseDigits", "0"},
                              {"UseCustomChars", "1"},
                              {"UseCustomFormat", "1"},
                              {"CustomChars", "xy"},
                              {"CustomFormat", "4-*-4"}}));
}

// Generation -------------------------------------------------------------------

void TestMainForm::generateFillsPane()
{
    TCursorWatchingSource Source;
    SetRandomByteSourceForTesting(&Source);
    FocusOn(Control(u"Memo_Passwords"_s));
    QTest::keyClick(Control(u"Memo_Passwords"_s), Qt::Key_F5);
    // Taken back as soon as the batch is done, since Source is a local of this test.
    SetRandomByteSourceForTesting(nullptr);

    QVERIFY(FBoxes.isEmpty());
    QVERIFY(Source.SawDraw);
    QVERIFY(Source.HadOverride);
    QCOMPARE(Source.ShapeAtDraw, Qt::WaitCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    auto* Pane = Control<QPlainTextEdit>(u"Memo_Passwords"_s);
    QCOMPARE(Pane->document()->blockCount(), 5); // no empty line below the last
    const QStringList Lines = Form().PasswordLines();
    QCOMPARE(Lines.size(), 5);
    // Built from the default options, the ones the untouched window uses, so each drawn character
    // must be in it.
    const QString Pool = BuildCharacterPool(TPasswordOptions{});
    for (const QString& Line : Lines) {
        QCOMPARE(Line.size(), 10);
        for (const QChar C : Line) {
            QVERIFY(Pool.contains(C));
        }
    }
    // Lines are separated by CR LF with none after the last, the form that saving builds on.
    QCOMPARE(Form().PasswordsText(), Lines.join(u"\r\n"_s));
    QVERIFY(Form().IsPasswordAscii);
}

void TestMainForm::generateUsesTypedEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shownAfterLeaving");

    // An edit that has not been left may hold a number outside the range. The batch then takes the
    // last good value, 5, while leaving the edit later turns the typed 5000 into 1000. The two
    // columns keep these results apart.
    QTest::newRow("count 5000: previous count")
        << u"Edit_NumberOfPasswords"_s << u"5000"_s << 5 << 10 << u"1000"_s;
    QTest::newRow("length 50") << u"Edit_PasswordLength"_s << u"50"_s << 5 << 50 << u"50"_s;
    QTest::newRow("count 7") << u"Edit_NumberOfPasswords"_s << u"7"_s << 7 << 10 << u"7"_s;
    QTest::newRow("length emptied: previous length")
        << u"Edit_PasswordLength"_s << QString() << 5 << 10 << u"10"_s;
}

void TestMainForm::generateUsesTypedEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(int, lines);
    QFETCH(int, length);
    QFETCH(QString, shownAfterLeaving);
    auto* Edit = Control<QLineEdit>(edit);
    TypeInto(Edit, typed);
    QTest::keyClick(Edit, Qt::Key_F5);
    QCOMPARE(Edit->text(), typed); // F5 does not leave the edit
    const QStringList Passwords = Form().PasswordLines();
    QCOMPARE(Passwords.size(), lines);
    for (const QString& Password : Passwords) {
        QCOMPARE(Password.size(), length);
    }
    // Leaving comes after the batch was checked, because it rewrites the text that the batch had
    // to work from.
    FocusOn(Control(u"CB_UseDigits"_s));
    QCOMPARE(Edit->text(), shownAfterLeaving);
}

// First fills the list with a good batch, then lets one fail. The list must be empty, one error
// box must have come, and the wait cursor must be gone although the batch ended by an exception.
void TestMainForm::failedBatchClearsTheList()
{
    auto* Pane = Control<QPlainTextEdit>(u"Memo_Passwords"_s);
    FocusOn(Pane);
    QTest::keyClick(Pane, Qt::Key_F5);
    QCOMPARE(Form().PasswordLines().size(), 5);

    // The batch clears the list before it draws, so no old password stays
    // in view as if it were the new batch.
    TFailingSource Source;
    SetRandomByteSourceForTesting(&Source);
    QTest::keyClick(Pane, Qt::Key_F5);
    SetRandomByteSourceForTesting(nullptr);

    QCOMPARE(Pane->toPlainText(), QString());
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes.first().Kind, TMessageKind::Error);
    QCOMPARE(FBoxes.first().Text, u"Out of memory."_s);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestMainForm::generateWithButton()
{
    auto* Button = Control<QPushButton>(u"BB_Generate"_s);
    QSignalSpy Triggered(Action(u"ActionGenerate"_s), &QAction::triggered);
    QTest::mouseClick(Button, Qt::LeftButton);
    // Exactly one: the click goes through the action, and a button that was also connected
    // directly would make a second batch.
    QCOMPARE(Triggered.count(), 1);
    QCOMPARE(Form().PasswordLines().size(), 5);
}

void TestMainForm::emptyPoolWarning()
{
    TFormMain& F = Form();
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"old\nlist"_s);
    F.IsPasswordAscii = true;
    for (const auto* Name : {"CB_UseLowerLetters", "CB_UseUpperLetters", "CB_UseDigits"}) {
        Control<QCheckBox>(QString::fromLatin1(Name))->setChecked(false);
    }
    // The order matters: setting the text ticks the box, so it is unticked afterwards. What
    // remains is a text that is present but not in use, which must not count as a pool.
    Control<QLineEdit>(u"Edit_CustomChars"_s)->setText(u"abc"_s);
    Control<QCheckBox>(u"CB_UseCustomChars"_s)->setChecked(false);

    bool CursorFreeAtBox = false;
    // Takes the place of init()'s hook in order to look at the cursor while the message is being
    // given. After the key click returns the cursor would be free in any case, so that moment
    // could not tell.
    SetMessageBoxHookForTesting(
        [&](TMessageKind Kind, const QString& Caption, const QString& Text) {
            FBoxes.append({Kind, Caption, Text});
            CursorFreeAtBox = QGuiApplication::overrideCursor() == nullptr;
        });
    QTest::keyClick(&F, Qt::Key_F5);
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Kind, TMessageKind::Warning);
    QCOMPARE(FBoxes[0].Caption, u"Warning"_s);
    QCOMPARE(FBoxes[0].Text, EmptyPoolWarning);
    QVERIFY(CursorFreeAtBox);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The old list goes even though no new one comes: an empty pool clears the pane as a failed
    // batch does.
    QCOMPARE(F.PasswordsText(), QString());
    QVERIFY2(F.IsPasswordAscii, "left as the batch before set it");
}

// Compares the text of the pane as the program reads it with what was put in, and shows how lines
// are counted: a break at the very end makes no extra line, an empty line between two others
// counts, and an empty pane has no lines at all.
void TestMainForm::paneTextIsExact()
{
    TFormMain& F = Form();
    auto* Pane = Control<QPlainTextEdit>(u"Memo_Passwords"_s);
    // A no-break space and a tab survive; a typed trailing line break counts
    // in the text but not as a line.
    const QString Text = u"a\u00A0b\r\n\tc\r\n"_s;
    Pane->setPlainText(Text);
    QCOMPARE(F.PasswordsText(), Text);
    QCOMPARE(F.PasswordLines(), (QStringList{u"a\u00A0b"_s, u"\tc"_s}));
    Pane->setPlainText(QString());
    QCOMPARE(F.PasswordLines(), QStringList());
    Pane->setPlainText(u"x\n\ny"_s);
    QCOMPARE(F.PasswordLines(), (QStringList{u"x"_s, QString(), u"y"_s}));

    // Written lines are joined by CR LF with nothing behind the last, so writing a list and
    // reading it back does not add a line.
    F.WritePasswordLines({u"X"_s, u"-"_s, u"y"_s});
    QCOMPARE(F.PasswordsText(), u"X\r\n-\r\ny"_s);

    // Shift+Return in the pane makes a new line, not a soft break inside one.
    FocusOn(Pane);
    Pane->moveCursor(QTextCursor::End);
    // The pane's base class would put a line separator, U+2028, into the line here. Read back,
    // that would be a character of the password and not a new line.
    QTest::keyClick(Pane, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Pane, u"z"_s);
    QCOMPARE(F.PasswordsText(), u"X\r\n-\r\ny\r\nz"_s);
}

// Characters that the pane's document would take as line breaks ----------------------

void TestMainForm::batchKeepsItsLines_data()
{
    QTest::addColumn<QString>("pool");

    QTest::newRow("paragraph separator") << u"x\u2029"_s;
    QTest::newRow("line separator") << u"x\u2028"_s;
    QTest::newRow("frame start mark") << u"x\uFDD0"_s;
    QTest::newRow("frame end mark") << u"x\uFDD1"_s;
    QTest::newRow("all four") << u"x\u2028\u2029\uFDD0\uFDD1"_s;
    // The symbols that stand in for them are characters of their own.
    QTest::newRow("with their stand-in symbols") << u"\u2029\u00B6\u2028\u21B5\uFDD0\uFFFD"_s;
    QTest::newRow("nothing but paragraph separators") << u"\u2029"_s;
    // The pane holds the four as these rare characters, which a pool may have.
    QTest::newRow("with the characters held in their place")
        << u"\u2029\u2310\u2028\u2302\uFDD0\u2320\uFDD1\u2321"_s;
}

// Draws twenty passwords from a pool with such characters, then checks the lines as the program
// reads them, as the document holds them, and as they are saved. The three must agree.
void TestMainForm::batchKeepsItsLines()
{
    QFETCH(QString, pool);
    TFormMain& F = Form();
    for (const auto* Name : {"CB_UseLowerLetters", "CB_UseUpperLetters", "CB_UseDigits"}) {
        Control<QCheckBox>(QString::fromLatin1(Name))->setChecked(false);
    }
    // This also ticks the box, and with the other sets off the pool is exactly this text.
    Control<QLineEdit>(u"Edit_CustomChars"_s)->setText(pool);
    TypeInto(Control<QLineEdit>(u"Edit_NumberOfPasswords"_s), u"20"_s);
    auto* Pane = Control<QPlainTextEdit>(u"Memo_Passwords"_s);
    FocusOn(Pane);
    QTest::keyClick(Pane, Qt::Key_F5);
    QVERIFY(FBoxes.isEmpty());

    // Twenty lines of ten characters of the pool, each shown on one line.
    const QStringList Lines = F.PasswordLines();
    QCOMPARE(Lines.size(), 20);
    QString Drawn;
    for (const QString& Line : Lines) {
        QCOMPARE(Line.size(), 10);
        for (const QChar C : Line) {
            QVERIFY2(pool.contains(C),
                     qPrintable(u"U+%1"_s.arg(uint(C.unicode()), 4, 16, QChar(u'0'))));
        }
        Drawn += Line;
    }
    // Twenty lines of ten make 200 draws. With even draws from the largest pool, eight characters,
    // the chance that one is left out is about 8 * (7/8)^200, near 2 in 100 billion, so a miss
    // points to a lost character.
    for (const QChar C : pool) {
        QVERIFY2(Drawn.contains(C), "two hundred draws left out a character of the pool");
    }
    // Both counts are needed. A paragraph separator would add a block, while a line separator
    // stays within its block and adds a line to the layout, which the loop below looks at.
    QCOMPARE(Pane->document()->blockCount(), 20);
    for (QTextBlock Block = Pane->document()->begin(); Block.isValid(); Block = Block.next()) {
        QVERIFY(Block.layout());
        QCOMPARE(Block.layout()->lineCount(), 1);
    }
    const QString Text = F.PasswordsText();
    QCOMPARE(Text, Lines.join(u"\r\n"_s));
    // Nineteen breaks between twenty lines, so none came from a drawn character and none follows
    // the last line.
    QCOMPARE(Text.count(u"\r\n"_s), 19);

    // Saved as generated: no line break where a password had a separator.
    const QString Name = FDir->filePath(u"list.txt"_s);
    F.SavePasswordsTo(Name, u"UTF-8"_s);
    QCOMPARE(ReadAll(Name), Utf8Mark + Text.toUtf8());
    // Saved under the same name as before, so this also replaces the UTF-8 file completely.
    F.SavePasswordsTo(Name, u"Unicode"_s);
    QCOMPARE(ReadAll(Name), QByteArray("\xFF\xFE") + Utf16(Text, false));
}

// What leaves the pane or comes into it keeps the characters too, and the
// list tools see them as characters of their lines.
void TestMainForm::separatorsSurviveCopyPasteAndTools()
{
    // Three lines by their CR LF; the other special characters stand inside the lines and must not
    // divide them.
    const QString Passed = u"a\u2029b\r\n\u2028c\uFDD0\r\nd\uFDD1\u00B6"_s;
    // Made by hand, because the list is to come in through the constructor, the way a window
    // receives passwords that exist before it opens.
    TFormMain F(TPasswordOptions{}, Passed, false);
    const QStringList Lines{u"a\u2029b"_s, u"\u2028c\uFDD0"_s, u"d\uFDD1\u00B6"_s};
    QCOMPARE(F.PasswordLines(), Lines);
    QCOMPARE(F.PasswordsText(), Passed);

    F.show();
    QApplication::setActiveWindow(&F);
    QVERIFY(QTest::qWaitForWindowActive(&F));
    auto* Pane = F.findChild<QPlainTextEdit*>(u"Memo_Passwords"_s);
    Pane->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), Pane);

    // Copy: the real characters, lines separated by LF.
    QTest::keyClick(Pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), Lines.join(u'\n'));
    // A part of a line.
    QTextCursor Part(Pane->document());
    // Positions count characters from the start of the document, so 1 to 2 is the second character
    // of the first line, the separator. Copying it alone must give the real character and not the
    // one held in its place.
    Part.setPosition(1);
    Part.setPosition(2, QTextCursor::KeepAnchor);
    Pane->setTextCursor(Part);
    QTest::keyClick(Pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"\u2029"_s);

    // Paste: line breaks make lines, the separators stay inside them.
    QApplication::clipboard()->setText(u"p\u2029q\nr\u2028"_s);
    Pane->moveCursor(QTextCursor::End);
    // Opens a sixth place to paste into: the cursor was behind the last line, and without this key
    // the first pasted line would join it.
    QTest::keyClick(Pane, Qt::Key_Return);
    QTest::keyClick(Pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(F.PasswordLines(), (Lines + QStringList{u"p\u2029q"_s, u"r\u2028"_s}));

    // Typed next to a stand-in, its symbol is that symbol.
    for (const QString& Typed : {u"\u21B5"_s, u"\u00B6"_s, u"z"_s}) {
        // Built by hand, since these symbols have no key code of their own. The pane takes the
        // text the event carries.
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Typed);
        QApplication::sendEvent(Pane, &Press);
    }
    QCOMPARE(F.PasswordLines().last(), u"r\u2028\u21B5\u00B6z"_s);

    // The case tools rewrite the lines in place, separators and all.
    QTest::keyClick(Pane, Qt::Key_U, Qt::ControlModifier);
    // Letters change and the separators stay where they were. Five lines remain five blocks, so
    // the rewriting did not split any of them.
    QCOMPARE(F.PasswordLines(), (QStringList{u"A\u2029B"_s, u"\u2028C\uFDD0"_s, u"D\uFDD1\u00B6"_s,
                                             u"P\u2029Q"_s, u"R\u2028\u21B5\u00B6Z"_s}));
    QCOMPARE(Pane->document()->blockCount(), 5);
    F.hide();
}

// Select All and shortcuts -------------------------------------------------------

void TestMainForm::selectAll_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("enabled");

    // The action is on for the three line edits and the pane and off elsewhere. For the combo box
    // this is what lets the key through: a disabled action does not take Ctrl+A, so the inner edit
    // gets it.
    QTest::newRow("length edit") << u"Edit_PasswordLength"_s << true;
    QTest::newRow("count edit") << u"Edit_NumberOfPasswords"_s << true;
    QTest::newRow("custom characters") << u"Edit_CustomChars"_s << true;
    QTest::newRow("text pane") << u"Memo_Passwords"_s << true;
    QTest::newRow("format combo box") << u"CB_CustomFormat"_s << false;
    QTest::newRow("check box") << u"CB_UseDigits"_s << false;
    QTest::newRow("button") << u"BB_Generate"_s << false;
}

void TestMainForm::selectAll()
{
    QFETCH(QString, control);
    QFETCH(bool, enabled);
    Control<QLineEdit>(u"Edit_CustomChars"_s)->setText(u"chars"_s);
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"one\ntwo"_s);
    Control<QComboBox>(u"CB_CustomFormat"_s)->setEditText(u"4-*-4"_s);
    QWidget* Widget = Control(control);
    FocusOn(Widget);
    QAction* SelectAll = Action(u"ActionSelectAll"_s);
    QCOMPARE(SelectAll->isEnabled(), enabled);

    QSignalSpy Triggered(SelectAll, &QAction::triggered);
    if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        // Getting the focus may already have selected the text. Without this the check at the end
        // would pass even if the action did nothing.
        Edit->deselect();
    }
    QTest::keyClick(Widget, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Triggered.count(), enabled ? 1 : 0);
    if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        QCOMPARE(Edit->selectedText(), Edit->text());
    } else if (auto* Pane = qobject_cast<QPlainTextEdit*>(Widget)) {
        // A cursor's selected text has U+2029 where a new block begins, so this is "one" and "two"
        // on two lines.
        QCOMPARE(Pane->textCursor().selectedText(), u"one\u2029two"_s);
    } else if (auto* Format = qobject_cast<QComboBox*>(Widget)) {
        // The key reached the box's own edit, which selects its text itself.
        QCOMPARE(Format->lineEdit()->selectedText(), u"4-*-4"_s);
    }
}

// A focused edit is asked first whether it wants a key for itself. The test shows that it gives
// way to the window's shortcuts, both in a plain edit and in the combo box.
void TestMainForm::shortcutsReachActionsInEdits()
{
    // Ctrl+U would clear a line edit; here it converts the list.
    auto* Edit = Control<QLineEdit>(u"Edit_CustomChars"_s);
    Edit->setText(u"keep"_s);
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"ab12cd"_s);
    FocusOn(Edit);
    // Behind the last letter, where deleting back to the start would remove all of "keep", so the
    // check of the text below would notice it.
    Edit->setCursorPosition(4);
    QSignalSpy Upper(Action(u"ActionUpperCase"_s), &QAction::triggered);
    QTest::keyClick(Edit, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(Upper.count(), 1);
    QCOMPARE(Edit->text(), u"keep"_s);
    QCOMPARE(Form().PasswordsText(), u"AB12CD"_s);

    FocusOn(Control(u"CB_CustomFormat"_s));
    QSignalSpy Lower(Action(u"ActionLowerCase"_s), &QAction::triggered);
    QTest::keyClick(Control(u"CB_CustomFormat"_s), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(Lower.count(), 1);
    QCOMPARE(Form().PasswordsText(), u"ab12cd"_s);
}

void TestMainForm::f10OpensTheMenuBar_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("length edit") << u"Edit_PasswordLength"_s;
    QTest::newRow("custom characters") << u"Edit_CustomChars"_s;
    QTest::newRow("format combo box") << u"CB_CustomFormat"_s;
    QTest::newRow("check box") << u"CB_UseDigits"_s;
    QTest::newRow("text pane") << u"Memo_Passwords"_s;
}

// F10 reaches the menu bar from any control; the keys after it walk the
// menu and change nothing in the window.
void TestMainForm::f10OpensTheMenuBar()
{
    QFETCH(QString, control);
    TFormMain& F = Form();
    QWidget* Widget = Control(control);
    FocusOn(Widget);
    // Options and text are taken before the first key and compared at the end, so a key that
    // slipped through to the control would show.
    const TPasswordOptions Before = F.ReadOptions();
    const QString Text = F.PasswordsText();

    // Keys as the window gets them, to whatever has them now.
    QWindow* Window = F.windowHandle();
    QTest::keyClick(Window, Qt::Key_F10);
    auto* File = Control<QMenu>(u"MI_File"_s);
    QTRY_COMPARE(QApplication::activePopupWidget(), File);
    QTest::keyClick(Window, Qt::Key_Down);
    QCOMPARE(File->activeAction(), Action(u"MI_SavePasswords"_s));
    QTest::keyClick(Window, Qt::Key_Right);
    QTRY_COMPARE(QApplication::activePopupWidget(), Control<QMenu>(u"MI_Actions"_s));
    // The first Escape closes the open menu but leaves the menu bar active; the second leaves the
    // bar and gives the focus back to the control it came from.
    QTest::keyClick(Window, Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QTest::keyClick(Window, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), Widget);

    QCOMPARE(F.ReadOptions(), Before);
    QCOMPARE(F.PasswordsText(), Text);
    QVERIFY(FBoxes.isEmpty());
}

// Actions and menu ------------------------------------------------------------------

void TestMainForm::actionList()
{
    struct TRow
    {
        QString Name, Category, Caption, Shortcut;
    };
    const QList<TRow> Expected{
        {u"ActionSelectAll"_s, u"Edit"_s, u"Select All"_s, u"Ctrl+A"_s},
        {u"ActionGenerate"_s, u"Actions"_s, u"Generate passwords"_s, u"F5"_s},
        {u"ActionClose"_s, u"File"_s, u"Close"_s, u"Alt+F4"_s},
        {u"ActionSavePasswords"_s, u"File"_s, u"Save passwords"_s, u"Ctrl+S"_s},
        {u"ActionShowCharacters"_s, u"Actions"_s, u"Show characters"_s, QString()},
        {u"ActionCheckUniqueness"_s, u"Actions"_s, u"Check uniqueness"_s, QString()},
        {u"ActionUpperCase"_s, u"Actions"_s, u"Convert to upper case"_s, u"Ctrl+U"_s},
        {u"ActionLowerCase"_s, u"Actions"_s, u"Convert to lower case"_s, u"Ctrl+L"_s},
        {u"ActionRandomCase"_s, u"Actions"_s, u"Convert to random case"_s, u"Ctrl+R"_s},
        {u"ActionWebsite"_s, u"Help"_s, u"Website (online)"_s, QString()},
        {u"ActionForum"_s, u"Help"_s, u"Forum (online)"_s, QString()},
        {u"ActionVersionHistory"_s, u"Help"_s, u"Version History"_s, QString()},
        {u"ActionAbout"_s, u"Help"_s, u"About"_s, u"Shift+F1"_s},
        // Added after the design's list, so that its order stays as it was.
        {u"ActionFurtherOptions"_s, u"Actions"_s, u"Further options..."_s, u"F6"_s},
    };
    auto* Manager = Form().findChild<QObject*>(u"ActionManager"_s);
    QVERIFY(Manager);
    // Direct children come in the order in which they were added, which is what makes the
    // comparison by index possible.
    const QList<QAction*> Actions = Manager->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(Actions.size(), Expected.size());
    for (qsizetype I = 0; I < Expected.size(); ++I) {
        QCOMPARE(Actions[I]->objectName(), Expected[I].Name);
        QCOMPARE(Actions[I]->property("category").toString(), Expected[I].Category);
        QCOMPARE(Actions[I]->text(), Expected[I].Caption);
        QCOMPARE(Actions[I]->shortcut().toString(QKeySequence::PortableText), Expected[I].Shortcut);
        QVERIFY(Form().actions().contains(Actions[I])); // works wherever the focus is
        // Leaves out the first, Select All, which is enabled or not depending on the focus;
        // selectAll() covers it.
        if (I > 0) {
            QVERIFY2(Actions[I]->isEnabled(), qPrintable(Expected[I].Name));
        }
    }
}

void TestMainForm::menuTree()
{
    auto* Bar = Form().findChild<QMenuBar*>(u"MainMenu"_s);
    QVERIFY(Bar);
    QCOMPARE(Form().menuBar(), Bar);
    // Items as "name=text"; "-" for a separator. Access keys by our rule:
    // the first letter not yet taken in that menu.
    const QList<QPair<QString, QStringList>> Expected{
        {u"MI_File=&File"_s,
         {u"MI_SavePasswords=&Save passwords\tCtrl+S"_s, u"-"_s, u"MI_Close=&Close\tAlt+F4"_s}},
        {u"MI_Actions=&Actions"_s,
         // The further options beside Generate, which they shape; F takes
         // no access key from the items below.
         {u"MI_Generate=&Generate passwords\tF5"_s, u"MI_FurtherOptions=&Further options...\tF6"_s,
          u"-"_s, u"MI_ShowCharacters=&Show characters"_s,
          u"MI_CheckUniqueness=&Check uniqueness"_s,
          u"MI_UpperCase=C&onvert to upper case\tCtrl+U"_s,
          u"MI_LowerCase=Co&nvert to lower case\tCtrl+L"_s,
          u"MI_RandomCase=Con&vert to random case\tCtrl+R"_s}},
        {u"MI_Help=&Help"_s,
         {u"MI_Website=&Website (online)"_s, u"MI_Forum=&Forum (online)"_s, u"-"_s,
          u"MI_CommandLineHelp=&Command Line Use"_s, u"-"_s,
          u"MI_VersionHistory=&Version History"_s, u"MI_About=&About\tShift+F1"_s}},
    };
    const QList<QAction*> Top = Bar->actions();
    QCOMPARE(Top.size(), Expected.size());
    for (qsizetype I = 0; I < Expected.size(); ++I) {
        QMenu* Menu = Top[I]->menu();
        QVERIFY(Menu);
        QCOMPARE(Menu->objectName() + u'=' + Menu->title(), Expected[I].first);
        QStringList Items;
        for (QAction* Item : Menu->actions()) {
            Items.append(Item->isSeparator() ? u"-"_s : Item->objectName() + u'=' + Item->text());
        }
        QCOMPARE(Items, Expected[I].second);
    }
}

void TestMainForm::menuItemRunsAction()
{
    // The menu item is an object of its own with a name of its own. The spy on the action proves
    // that triggering the item passes through the action once.
    QSignalSpy Generate(Action(u"ActionGenerate"_s), &QAction::triggered);
    Form().findChild<QAction*>(u"MI_Generate"_s)->trigger();
    QCOMPARE(Generate.count(), 1);
    QCOMPARE(Form().PasswordLines().size(), 5);
}

void TestMainForm::commandLineUse()
{
    Form().findChild<QAction*>(u"MI_CommandLineHelp"_s)->trigger();
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Kind, TMessageKind::Information);
    QCOMPARE(FBoxes[0].Caption, u"Information"_s);
    QCOMPARE(FBoxes[0].Text,
             u"Command line parameters:\r\r/file <filename> - generate passwords and store them "
             u"in the specified file.\r/clipboard - generate passwords and copy them into the "
             u"clipboard.\r--help or -h - print a summary of the parameters, with where the "
             u"settings file is and the exit statuses.\r--version or -V - print the version."_s);
}

void TestMainForm::versionHistoryMissingFile_data()
{
    QTest::addColumn<bool>("inCurrentFolder");
    QTest::newRow("nowhere") << false;
    // The file is looked up by its full path, never in the current folder.
    QTest::newRow("only in the current folder") << true;
}

void TestMainForm::versionHistoryMissingFile()
{
    QFETCH(bool, inCurrentFolder);
    // The test depends on there being no such file beside the test executable, so a file left from
    // an earlier run is reported here and not as a wrong message later.
    QVERIFY(!QFileInfo::exists(HistoryFileName()));
    UseFakeXdgOpen(0);
    // An empty file of the right name in the wrong place. A lookup by bare name would find it and
    // start xdg-open.
    if (inCurrentFolder) {
        QFile Decoy(FDir->filePath(u"History.txt"_s));
        QVERIFY(Decoy.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir::setCurrent(FDir->path()));
    Action(u"ActionVersionHistory"_s)->trigger();
    // The script writes its arguments as its first act, so an unreadable file shows that it was
    // not started at all.
    QCOMPARE(FakeArguments(), Unreadable);
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Kind, TMessageKind::Warning);
    QCOMPARE(FBoxes[0].Caption, u"Warning"_s);
    QCOMPARE(FBoxes[0].Text, u"Could not open the following file:\r\r%1\r\r"
                             u"Error: No such file or directory (2)."_s.arg(HistoryFileName()));
}

// OpenDocument --------------------------------------------------------------------

void TestMainForm::openDocument_data()
{
    QTest::addColumn<QString>("target");   // "@" stands for the test's folder
    QTest::addColumn<QString>("argument"); // what xdg-open gets; empty: not started
    QTest::addColumn<int>("status");       // xdg-open's exit status
    QTest::addColumn<QString>("warning");  // the warning after the name, if any

    // Relative names reach xdg-open with ./ in front. The next row shows why: a file called -h
    // would otherwise be read as an option.
    QTest::newRow("relative file") << u"History.txt"_s << u"./History.txt"_s << 0 << QString();
    QTest::newRow("relative file like an option") << u"-h"_s << u"./-h"_s << 0 << QString();
    QTest::newRow("absolute file") << u"@/History.txt"_s << u"@/History.txt"_s << 0 << QString();
    QTest::newRow("web address") << u"http://kestrix.example.org/"_s
                                 << u"http://kestrix.example.org/"_s << 0 << QString();
    QTest::newRow("mail address") << u"mailto:support@kestrix.example.org"_s
                                  << u"mailto:support@kestrix.example.org"_s << 0 << QString();
    QTest::newRow("missing file") << u"Missing.txt"_s << QString() << 0
                                  << u"Error: No such file or directory (2)."_s;
    QTest::newRow("missing absolute file") << u"@/nowhere/History.txt"_s << QString() << 0
                                           << u"Error: No such file or directory (2)."_s;
    // xdg-open's generic mode without a viewer or a browser, and a desktop's
    // opener with no application set for the type.
    const QString NoProgram = u"No program is set to open it."_s;
    // Exit statuses 3 and 4 both end in the same plain sentence, while 1 and 5 further down are
    // reported as system errors with their numbers. Each of them makes OpenDocument() return
    // false.
    QTest::newRow("no handler, status 3")
        << u"History.txt"_s << u"./History.txt"_s << 3 << NoProgram;
    QTest::newRow("no handler, status 4")
        << u"History.txt"_s << u"./History.txt"_s << 4 << NoProgram;
    QTest::newRow("no browser") << u"http://kestrix.example.org/"_s
                                << u"http://kestrix.example.org/"_s << 3 << NoProgram;
    QTest::newRow("wrong command line")
        << u"History.txt"_s << u"./History.txt"_s << 1 << u"Error: Invalid argument (22)."_s;
    QTest::newRow("no permission to read")
        << u"History.txt"_s << u"./History.txt"_s << 5 << u"Error: Input/output error (5)."_s;
}

// Puts a stand-in for xdg-open first on PATH; cleanup() restores PATH.
void TestMainForm::UseFakeXdgOpen(int Status, const char* Sleep)
{
    const QString Bin = FDir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(Bin));
    QFile Fake(Bin + u"/xdg-open"_s);
    QVERIFY(Fake.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Fake.write(FakeXdgOpen);
    // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    Fake.close();
    QVERIFY(Fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // In front of the old PATH and not instead of it, because the script itself needs commands
    // such as sleep from there.
    qputenv("PATH", QFile::encodeName(Bin) + ':' + FOldPath);
    // The script inherits these variables from the test process and reads them when it runs, so
    // they must be set before OpenDocument() is called.
    qputenv("KESTRIX_FAKE_DIR", QFile::encodeName(FDir->path()));
    qputenv("KESTRIX_FAKE_STATUS", QByteArray::number(Status));
    qputenv("KESTRIX_FAKE_SLEEP", Sleep);
}

// What the script noted, one argument per line, each with a line feed behind it. Comparing with
// one argument and '\n' therefore also proves that there was no second one.
QByteArray TestMainForm::FakeArguments()
{
    return ReadAll(FDir->filePath(u"args"_s));
}

// Offers a file or an address, then checks three things that belong together: what xdg-open was
// given, what the caller was told, and which warning the user saw.
void TestMainForm::openDocument()
{
    QFETCH(QString, target);
    QFETCH(QString, argument);
    QFETCH(int, status);
    QFETCH(QString, warning);
    target.replace(u'@', FDir->path());
    argument.replace(u'@', FDir->path());

    UseFakeXdgOpen(status);
    // Both lie in the test's folder, which is made the current one below, so the relative names in
    // the table point to them.
    for (const auto* Name : {"History.txt", "-h"}) {
        QFile File(FDir->filePath(QString::fromLatin1(Name)));
        QVERIFY(File.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir::setCurrent(FDir->path()));
    const bool Accepted = OpenDocument(target);

    if (argument.isEmpty()) {
        QCOMPARE(FakeArguments(), Unreadable);
    } else {
        QCOMPARE(FakeArguments(), QFile::encodeName(argument) + '\n');
    }
    // The return value and the warning must agree: true without a message, false with exactly one.
    QCOMPARE(Accepted, warning.isEmpty());
    if (warning.isEmpty()) {
        QCOMPARE(FBoxes.size(), 0);
    } else {
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Kind, TMessageKind::Warning);
        QCOMPARE(FBoxes[0].Caption, u"Warning"_s);
        QCOMPARE(FBoxes[0].Text,
                 u"Could not open the following file:\r\r%1\r\r%2"_s.arg(target, warning));
    }
}

// xdg-open missing (xdg-utils is only recommended) or not executable: the
// warning names it, never the target that exists.
void TestMainForm::openDocumentStartFailure_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("notExecutable"); // an xdg-open on PATH that cannot run
    QTest::addColumn<QString>("reason");
    QTest::newRow("file, no xdg-open")
        << u"@/History.txt"_s << false << u"No such file or directory"_s;
    QTest::newRow("web address, no xdg-open")
        << u"http://kestrix.example.org/"_s << false << u"No such file or directory"_s;
    QTest::newRow("file, xdg-open not executable")
        << u"@/History.txt"_s << true << u"Permission denied"_s;
}

void TestMainForm::openDocumentStartFailure()
{
    QFETCH(QString, target);
    QFETCH(bool, notExecutable);
    QFETCH(QString, reason);
    target.replace(u'@', FDir->path());
    // The target exists in this test, so the failure can only be about xdg-open.
    QFile History(FDir->filePath(u"History.txt"_s));
    QVERIFY(History.open(QIODevice::WriteOnly));
    const QString Bin = FDir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(Bin));
    if (notExecutable) {
        QFile Fake(Bin + u"/xdg-open"_s);
        QVERIFY(Fake.open(QIODevice::WriteOnly));
        Fake.write("#!/bin/sh\n");
        Fake.close();
        // Readable but without the right to execute, which makes the start fail with "Permission
        // denied" and not with a missing file.
        QVERIFY(Fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // Nothing else on PATH: the start itself fails.
    qputenv("PATH", QFile::encodeName(Bin));
    QVERIFY(!OpenDocument(target));
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Kind, TMessageKind::Warning);
    QCOMPARE(FBoxes[0].Text,
             u"Could not open the following file:\r\r%1\r\rxdg-open could not be started: %2. "
             "It comes with the xdg-utils package."_s.arg(target, reason));
}

// Runs one handler that ends at once and one that outlasts the call, and follows both by process
// id. The script writes its id before it sleeps, so the file can be read while it still runs.
void TestMainForm::openDocumentLeavesNoZombie()
{
    // A handler that answers at once is reaped at once.
    UseFakeXdgOpen(0);
    QVERIFY(OpenDocument(u"http://kestrix.example.org/"_s));
    const qint64 Quick = ReadAll(FDir->filePath(u"pid"_s)).trimmed().toLongLong();
    QVERIFY(Quick > 0);
    // Checked without waiting: when OpenDocument() returns, the process must already be gone from
    // the process table.
    QVERIFY(!ProcessExists(Quick));

    // One that is still busy counts as accepted and is reaped once it ends.
    UseFakeXdgOpen(0, "2.5");
    QVERIFY(OpenDocument(u"http://kestrix.example.org/forum"_s));
    const qint64 Slow = ReadAll(FDir->filePath(u"pid"_s)).trimmed().toLongLong();
    // A different id shows that the second script has written its file, and that this is not the
    // number left there by the first.
    QVERIFY(Slow > 0 && Slow != Quick);
    // The call came back while the handler was still asleep, so the window is not held up by a
    // slow browser.
    QVERIFY(ProcessExists(Slow));
    // The waiting macro keeps the event loop running, so the program can notice the end of its
    // child. Ten seconds leave ample room over the 2.5 that the script sleeps.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(Slow), 10000);
    QCOMPARE(FBoxes.size(), 0);
}

void TestMainForm::helpActionsOpenTheirTargets_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("argument");

    QTest::newRow("website") << u"ActionWebsite"_s << QByteArray(KESTRIX_WEBSITE_URL);
    QTest::newRow("forum") << u"ActionForum"_s << QByteArray(KESTRIX_FORUM_URL);
    QTest::newRow("version history")
        << u"ActionVersionHistory"_s << QFile::encodeName(HistoryFileName());
}

void TestMainForm::helpActionsOpenTheirTargets()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, argument);
    UseFakeXdgOpen(0);
    // Made for each row, although only the one for the version history needs it, so that the rows
    // do not differ in their setup.
    MakeHistoryFile();
    // Another History.txt in the current folder is not the one opened.
    QFile Decoy(FDir->filePath(u"History.txt"_s));
    QVERIFY(Decoy.open(QIODevice::WriteOnly));
    QVERIFY(QDir::setCurrent(FDir->path()));
    Action(action)->trigger();
    QCOMPARE(FakeArguments(), argument + '\n');
    QCOMPARE(FBoxes.size(), 0);
}

void TestMainForm::aboutShowsAboutWindow()
{
    TFormAbout About(&Form());
    // Hands the window an About form made by the test, which it then has to use in place of
    // creating its own.
    Form().SetAboutForm(&About);
    QVERIFY(!About.isVisible());
    QTest::keyClick(&Form(), Qt::Key_F1, Qt::ShiftModifier);
    QTRY_VERIFY(About.isVisible());
    QVERIFY2(!About.isModal(), "shown without waiting for it");
    About.hide();
    // About is destroyed at the end of this test while the main window lives on until cleanup(),
    // so the window has to let go of it first.
    Form().SetAboutForm(nullptr);
}

void TestMainForm::aboutWindowMadeOnFirstUse()
{
    // The run gives the window no About window: it is made on the first
    // About, once, over the window, and the same one comes back every time.
    TFormMain& F = Form();
    QTest::keyClick(&F, Qt::Key_F1, Qt::ShiftModifier);
    // Made as a child of the main window, which lets the test find it without a pointer from the
    // program and also has it destroyed along with the window.
    QList<TFormAbout*> Made = F.findChildren<TFormAbout*>();
    QCOMPARE(Made.size(), 1);
    TFormAbout* About = Made.first();
    QTRY_VERIFY(About->isVisible());
    QVERIFY2(!About->isModal(), "shown without waiting for it");
    QVERIFY(About->isWindow());
    QCOMPARE(About->parentWidget(), &F);
    // Centred over the window, as the one the run used to make first.
    QTRY_COMPARE(About->frameGeometry().center(), F.frameGeometry().center());
    About->hide();
    Action(u"ActionAbout"_s)->trigger();
    QTRY_VERIFY(About->isVisible());
    // Still a single form and the same address, so the second call showed the first form again and
    // did not make another.
    QCOMPARE(F.findChildren<TFormAbout*>(), QList<TFormAbout*>{About});
    About->hide();
}

// Saving ----------------------------------------------------------------------------

void TestMainForm::saveBytesPerEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The three encodings tested with this text write plain bytes without a mark in front. The
    // others are tested with Wide, whose characters lie outside ASCII, and begin with their byte
    // order mark.
    const QString Ascii = u"ab\r\ncd"_s;
    const QString Wide = u"a\u00A0\u00E9\r\n\u20AC"_s;
    QTest::newRow("ANSI") << u"ANSI"_s << Ascii << QByteArray("ab\r\ncd");
    QTest::newRow("ASCII") << u"ASCII"_s << Ascii << QByteArray("ab\r\ncd");
    QTest::newRow("UTF-7") << u"UTF-7"_s << Ascii << QByteArray("ab\r\ncd");
    QTest::newRow("Unicode") << u"Unicode"_s << Wide << QByteArray("\xFF\xFE") + Utf16(Wide, false);
    QTest::newRow("Big Endian Unicode")
        << u"Big Endian Unicode"_s << Wide << QByteArray("\xFE\xFF") + Utf16(Wide, true);
    QTest::newRow("UTF-8") << u"UTF-8"_s << Wide << Utf8Mark + Wide.toUtf8();
    QTest::newRow("UTF-8 typed trailing break")
        << u"UTF-8"_s << u"x\r\n"_s << Utf8Mark + QByteArray("x\r\n");
    // An empty list still gives a file, and it holds the mark alone.
    QTest::newRow("UTF-8 empty pane") << u"UTF-8"_s << QString() << Utf8Mark;
}

void TestMainForm::saveBytesPerEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(text);
    const QString Name = FDir->filePath(u"list.txt"_s);
    QFile Old(Name);
    QVERIFY(Old.open(QIODevice::WriteOnly));
    // Longer than any of the expected results, so a save that wrote over the start without cutting
    // the file would leave z's behind.
    Old.write(QByteArray(4096, 'z')); // replaced, nothing of it left
    Old.close();
    Form().SavePasswordsTo(Name, encoding);
    QCOMPARE(ReadAll(Name), bytes);
}

// Saves twice through the real dialog. The first save picks an encoding and a file type and leaves
// the extension out; the second looks at what the dialog offers before it changes the encoding
// again.
void TestMainForm::saveDialogRemembersChoices()
{
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"p1\np2"_s);
    const QString Typed = FDir->filePath(u"out"_s);
    const QString Saved = Typed + u".txt"_s; // the default extension
    QStringList AllFilesPatterns;
    // Set up before the action, because the action does not return until the dialog is closed. The
    // function works on the open dialog; returning true accepts it and false cancels it.
    OnSaveDialog([&](QFileDialog& Dialog) {
        EncodingBoxOf(Dialog)->setCurrentText(u"Unicode"_s);
        // The user picks the second file type.
        auto* Type = Dialog.findChild<QComboBox*>(u"fileTypeCombo"_s);
        QTest::keyClick(Type, Qt::Key_Down);
        // Without such a model the list stays empty, and the comparison below then fails instead
        // of passing unseen.
        if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
            AllFilesPatterns = Model->nameFilters();
        }
        Dialog.selectFile(Typed);
        return true;
    });
    Form().ActionSavePasswordsExecute();
    QCOMPARE(ReadAll(Saved), QByteArray("\xFF\xFE") + Utf16(u"p1\r\np2"_s, false));
    // "*.*" lists every file, names without a period too.
    QCOMPARE(AllFilesPatterns, QStringList{u"*"_s});

    // Offered again: the file, the file type and the encoding. Saving over
    // the file asks nothing.
    QString File, Filter, Encoding;
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"new"_s);
    QStringList OfferedPatterns;
    OnSaveDialog([&](QFileDialog& Dialog) {
        File = Dialog.selectedFiles().value(0);
        Filter = Dialog.selectedNameFilter();
        if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
            OfferedPatterns = Model->nameFilters();
        }
        Encoding = EncodingBoxOf(Dialog)->currentText();
        EncodingBoxOf(Dialog)->setCurrentText(u"ASCII"_s);
        return true;
    });
    Form().ActionSavePasswordsExecute();
    QCOMPARE(File, Saved);
    QCOMPARE(Filter, u"All files (*.*)"_s);
    QCOMPARE(OfferedPatterns, QStringList{u"*"_s});
    QCOMPARE(Encoding, u"Unicode"_s);
    // Three bytes, ASCII without a mark. The first save left 14, the mark and six characters of
    // two bytes each, so the old content is gone.
    QCOMPARE(ReadAll(Saved), QByteArray("new"));
    QVERIFY(FBoxes.isEmpty());
}

// A cancelled dialog must leave no file behind, yet the encoding chosen in it is kept. The second
// dialog is opened just to read that choice and is cancelled as well.
void TestMainForm::saveDialogCancelWritesNothing()
{
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"secret"_s);
    const QString Name = FDir->filePath(u"cancelled.txt"_s);
    OnSaveDialog([&](QFileDialog& Dialog) {
        EncodingBoxOf(Dialog)->setCurrentText(u"UTF-8"_s);
        Dialog.selectFile(Name);
        return false;
    });
    Form().ActionSavePasswordsExecute();
    QVERIFY(!QFile::exists(Name));

    // The encoding picked before the cancel is offered again.
    QString Encoding;
    OnSaveDialog([&](QFileDialog& Dialog) {
        Encoding = EncodingBoxOf(Dialog)->currentText();
        return false;
    });
    Form().ActionSavePasswordsExecute();
    QCOMPARE(Encoding, u"UTF-8"_s);
    QVERIFY(!QFile::exists(Name));
    QVERIFY(FBoxes.isEmpty());
}

void TestMainForm::saveErrorReachesErrorBox()
{
    Control<QPlainTextEdit>(u"Memo_Passwords"_s)->setPlainText(u"kept"_s);
    const QString Name = FDir->filePath(u"no-such-folder/list.txt"_s);
    OnSaveDialog([&](QFileDialog& Dialog) {
        // Entered in the name field as if typed, because the folder in this path does not exist.
        Dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(Name);
        return true;
    });
    Form().ActionSavePasswordsExecute();
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Kind, TMessageKind::Error);
    QCOMPARE(FBoxes[0].Caption, GetApplicationTitle());
    QCOMPARE(FBoxes[0].Text, u"Cannot create file \"%1\". No such file or directory."_s.arg(Name));
    // A failed save leaves the list in the window, so the user can try another place.
    QCOMPARE(Form().PasswordsText(), u"kept"_s);
}

// The window as the program runs it (the module's interactive run): a save
// into a FIFO whose reader goes after 10 bytes is a write error in its box,
// and the window, its list and the process stay.
void TestMainForm::windowOutlivesSaveIntoClosedPipe()
{
    // Named with the dialog's default suffix, which it would add.
    const QString Fifo = FDir->filePath(u"fifo.txt"_s);
    // A reader and a writer each wait in open() until the other side is there. The reader is
    // therefore a separate process, started before the save.
    QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    // Far more than a pipe holds, so that a write meets the reader's end.
    const QString Passwords = QStringList(1000, QString(1000, u'x')).join(u"\r\n"_s);
    TStartupState State;
    State.Passwords = Passwords;
    State.IsPasswordAscii = true;

    QProcess Reader;
    Reader.start(u"head"_s, {u"-c"_s, u"10"_s, Fifo});
    QVERIFY(Reader.waitForStarted());
    bool Seen = false;
    QString Left;
    bool WindowOpen = false;
    // RunInteractive() does not return until the window is closed, so the work is queued
    // beforehand and runs once the event loop inside it has started.
    QTimer::singleShot(0, [&] {
        TFormMain* Window = nullptr;
        for (QWidget* Widget : QApplication::topLevelWidgets())
            if (auto* Main = qobject_cast<TFormMain*>(Widget))
                Window = Main;
        // Without a window nothing would end the run. Exit code 2 stops it and fails the
        // comparison with 0 below, where the test would otherwise hang.
        if (!Window) {
            QCoreApplication::exit(2);
            return;
        }
        OnSaveDialog(
            [&](QFileDialog& Dialog) {
                Dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(Fifo);
                return true;
            },
            &Seen);
        Window->ActionSavePasswordsExecute();
        // Read here, while the window still exists; the checks follow after the run, when it no
        // longer can be asked.
        Left = Window->PasswordsText();
        WindowOpen = Window->isVisible();
        Window->close();
    });
    QCOMPARE(KestrixGuiModule()->RunInteractive(State), 0);

    QVERIFY(Seen);
    QVERIFY(WindowOpen);
    QCOMPARE(Left, Passwords);
    // waitForFinished() returns false for a process that has already ended, so the state is looked
    // at first.
    QVERIFY(Reader.state() == QProcess::NotRunning || Reader.waitForFinished());
    QCOMPARE(Reader.readAllStandardOutput(), QByteArray(10, 'x'));
    QCOMPARE(FBoxes.size(), 1);
    QCOMPARE(FBoxes[0].Kind, TMessageKind::Error);
    // EPIPE is what a write gets when the reading end is closed. That it arrives as an error text
    // shows that the signal that comes with it did not end the process.
    QCOMPARE(FBoxes[0].Text,
             u"Stream write error: \"%1\": %2."_s.arg(Fifo, SystemErrorText(EPIPE)));
}

// Closing -----------------------------------------------------------------------------

void TestMainForm::closeWritesSettings()
{
    const QString Settings = FDir->filePath(u"kestrix.ini"_s);
    {
        TFormMain F(TPasswordOptions{}, QString(), false);
        F.show();
        QVERIFY(F.close());
        QVERIFY(!F.isVisible());
    }
    QCOMPARE(ReadAll(Settings), DefaultSettingsFile);

    // What the controls hold at the moment of closing, typed edits included;
    // the Close action goes the same way.
    TFormMain& F = Form();
    // The focus is still in this edit when the window closes, so 42 must be taken from the text
    // and not just when the edit is left.
    TypeInto(Control<QLineEdit>(u"Edit_PasswordLength"_s), u"42"_s);
    Control<QLineEdit>(u"Edit_CustomChars"_s)->setText(u"\u00E4="_s);
    // Set by the program, so it does not tick its box: the expected file has the format but no
    // changed UseCustomFormat. The custom characters above do tick theirs, hence UseCustomChars is
    // 1.
    Control<QComboBox>(u"CB_CustomFormat"_s)->setEditText(u"4-*-4"_s);
    Control<QCheckBox>(u"CB_NoSimilarChars"_s)->setChecked(false);
    Action(u"ActionClose"_s)->trigger();
    QVERIFY(!F.isVisible());
    QCOMPARE(ReadAll(Settings), WrittenSettings({{"PasswordLength", "42"},
                                                 {"NoSimilarChars", "0"},
                                                 {"UseCustomChars", "1"},
                                                 {"CustomChars", "\xC3\xA4="},
                                                 {"CustomFormat", "4-*-4"}}));
    QVERIFY(FBoxes.isEmpty());
}

void TestMainForm::closeQueryOnReadOnlyFolder()
{
    // Root may write anywhere, so the closing runs as an unprivileged user in
    // a child process, in a folder that user may not write.
    const QString Folder = FDir->filePath(u"locked"_s);
    QVERIFY(QDir().mkpath(Folder));
    // Reading and entering for everyone, writing for no one. The folder can be searched, but
    // creating the settings file in it fails.
    QVERIFY(QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup |
                                              QFile::ExeGroup));
    // A temporary folder is open to its owner alone. The unprivileged user has to pass through it
    // to reach the locked one, or the failure would come from the wrong folder.
    QVERIFY(::chmod(QFile::encodeName(FDir->path()).constData(), 0755) == 0);
    const QString Settings = Folder + u"/kestrix.ini"_s;
    // Replaces the name that init() set, before the window is made and so before anything can be
    // written.
    SetSettingsFileNameForTesting(Settings);

    TFormMain& F = Form();
    // The child works on its own copy of the window and of memory, so what it records in variables
    // does not reach the parent. Everything to be checked is therefore packed into the returned
    // bytes.
    const ChildProcess::TResult Result = ChildProcess::Run({.Unprivileged = true}, [&] {
        QList<TBox> Boxes;
        SetMessageBoxHookForTesting(
            [&](TMessageKind Kind, const QString& Caption, const QString& Text) {
                Boxes.append({Kind, Caption, Text});
            });
        const bool Closed = F.close();
        // The report reads "closed" or "kept open", then kind, caption and text of each message
        // with bars between them. One string thus covers the result of closing, the number of
        // messages and their content.
        QByteArray Report = Closed && !F.isVisible() ? "closed" : "kept open";
        for (const TBox& Box : Boxes) {
            Report += '|' + QByteArray::number(int(Box.Kind)) + '|' + Box.Caption.toUtf8() + '|' +
                      Box.Text.toUtf8();
        }
        return Report;
    });
    // Comes first, so that a child that crashed or failed to start is reported with its output and
    // not as a puzzling difference in text.
    QVERIFY2(Result.Exited && Result.Status == 0, Result.Output.constData());
    QCOMPARE(QString::fromUtf8(Result.Output),
             u"closed|%1|Warning|Cannot create file \"%2\". Permission denied"_s.arg(
                 QString::number(int(TMessageKind::Warning)), Settings));
    QVERIFY(!QFile::exists(Settings));
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots in the order of
// their declaration. The moc file below it is included because the class with Q_OBJECT is declared
// in a source file and not in a header.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
