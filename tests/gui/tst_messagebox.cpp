// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's boxes as windows, under the offscreen platform: whatever the
// length of their text, a box keeps within the screen's available area with
// its OK button in reach, and a text too tall for it scrolls.

#include "ui/GuiApplication.h"
#include "ui/MainForm.h"

#include "common/MessageBox.h"
#include "common/MyConfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a box showed while it was up.
struct TBoxSeen
{
    bool Seen = false;
    QRect Frame;
    QRect Button;
    QString Text;
    bool Scrolls = false;
};

// Looks at the modal box once it is up, then answers it.
void InspectNextBox(TBoxSeen& Seen)
{
    auto Poll = std::make_shared<std::function<void(int)>>();
    *Poll = [&Seen, Weak = std::weak_ptr<std::function<void(int)>>(Poll)](int Left) {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible()) {
            if (auto Again = Weak.lock(); Again && Left > 0)
                QTimer::singleShot(10, [Again, Left] { (*Again)(Left - 1); });
            return;
        }
        Seen.Seen = true;
        Seen.Frame = Box->frameGeometry();
        QAbstractButton* Ok = Box->button(QMessageBox::Ok);
        Seen.Button = QRect(Ok->mapToGlobal(QPoint(0, 0)), Ok->size());
        auto* Label = Box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        Seen.Text = Label->text();
        if (auto* View = Box->findChild<QPlainTextEdit*>(u"Text_Box"_s)) {
            Seen.Scrolls = View->isVisible() && !Label->isVisible() &&
                           View->verticalScrollBar()->maximum() > 0;
            Seen.Text = View->toPlainText();
        }
        Box->accept();
    };
    QTimer::singleShot(0, [Poll] { (*Poll)(500); });
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void boxKeepsWithinTheScreen_data();
    void boxKeepsWithinTheScreen();
    void showCharactersOfAHugePool();
};

void TestMessageBox::boxKeepsWithinTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolls");
    QTest::addRow("one line") << u"No duplicated passwords have been found."_s << false;
    QTest::addRow("a few hundred characters") << QString(u"0123456789 "_s).repeated(30) << false;
    QTest::addRow("100,000 characters without a break")
        << u"Characters to be used for password:\r\r"_s + QString(100000, u'x') << true;
    QTest::addRow("5,000 lines") << QString(u"line\r"_s).repeated(5000) << true;
}

void TestMessageBox::boxKeepsWithinTheScreen()
{
    QFETCH(QString, text);
    QFETCH(bool, scrolls);
    TBoxSeen Seen;
    InspectNextBox(Seen);
    ShowWindowBox(TMessageKind::Information, u"Information"_s, text);

    QVERIFY(Seen.Seen);
    const QRect Available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(Available.contains(Seen.Frame), qPrintable(u"%1x%2 at %3,%4"_s.arg(Seen.Frame.width())
                                                            .arg(Seen.Frame.height())
                                                            .arg(Seen.Frame.x())
                                                            .arg(Seen.Frame.y())));
    QVERIFY(Available.contains(Seen.Button));
    QCOMPARE(Seen.Scrolls, scrolls);
    // The whole text, only laid out to scroll.
    QCOMPARE(Seen.Text, QString(text).replace(u'\r', u'\n'));
}

// The case users met: Actions > Show characters with 100,000 custom
// characters, through the window's own action.
void TestMessageBox::showCharactersOfAHugePool()
{
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    SetSettingsFileNameForTesting(Dir.filePath(u"kestrix.ini"_s));
    SetMessageBoxHookForTesting(ShowWindowBox);
    TPasswordOptions Options;
    Options.UseLowerLetters = Options.UseUpperLetters = Options.UseDigits = false;
    Options.CustomChars = QString(100000, u'k');
    Options.UseCustomChars = true;
    TFormMain Form(Options, QString(), false);
    Form.show();
    TBoxSeen Seen;
    InspectNextBox(Seen);
    Form.ActionShowCharactersExecute();
    SetMessageBoxHookForTesting({});
    SetSettingsFileNameForTesting({});

    QVERIFY(Seen.Seen);
    const QRect Available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(Available.contains(Seen.Frame));
    QVERIFY(Available.contains(Seen.Button));
    QVERIFY(Seen.Scrolls);
    QCOMPARE(Seen.Text.size(),
             qsizetype(u"Characters to be used for password:\n\n"_s.size() + 100000));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
