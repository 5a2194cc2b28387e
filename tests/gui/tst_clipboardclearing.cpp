// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's copies of passwords taken off the clipboard after the time the
// settings give, and only while the clipboard still holds them.

#include "ui/Clipboard.h"
#include "ui/ClipboardClearing.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestClipboardClearing : public QObject
{
    Q_OBJECT

private slots:
    void copiesOfPasswords_data();
    void copiesOfPasswords();
    void newTimeForCopyStillThere_data();
    void newTimeForCopyStillThere();
};

void TestClipboardClearing::copiesOfPasswords_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("otherCopy"); // what another program copies next, if anything
    QTest::addColumn<QString>("expected");  // the clipboard once the time has passed

    QTest::newRow("still ours: cleared") << 1 << QString() << QString();
    QTest::newRow("another program copied: left alone")
        << 1 << u"someone else's text"_s << u"someone else's text"_s;
    QTest::newRow("no clearing time: kept") << 0 << QString() << u"first\nsecond"_s;
}

void TestClipboardClearing::copiesOfPasswords()
{
    QFETCH(int, seconds);
    QFETCH(QString, otherCopy);
    QFETCH(QString, expected);

    QClipboard* Clipboard = QGuiApplication::clipboard();
    Clipboard->setText(u"before"_s);
    TPasswordOptions Options;
    Options.ClearClipboardSeconds = seconds;
    TFormMain Form(Options, u"first\r\nsecond"_s, true);
    auto* Pane = Form.findChild<QPlainTextEdit*>(u"Memo_Passwords"_s);
    QVERIFY(Pane);
    Pane->selectAll();
    Pane->copy();
    QCOMPARE(Clipboard->text(), u"first\nsecond"_s);
    if (!otherCopy.isNull())
        Clipboard->setText(otherCopy);

    // Started after the clearing's timer and running longer, this one fires
    // after it would have.
    bool Passed = false;
    QTimer::singleShot(std::max(seconds, 1) * 1000 + 500, [&Passed] { Passed = true; });
    if (otherCopy.isNull() && seconds > 0)
        QTRY_COMPARE_WITH_TIMEOUT(Clipboard->text(), QString(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Passed, 20000);
    QCOMPARE(Clipboard->text(), expected);
    // The setting goes back to the settings file as it came.
    QCOMPARE(Form.ReadOptions().ClearClipboardSeconds, seconds);
}

// A time changed while a copy waits: the copy is not forgotten, it goes
// after the new time; a time of 0 keeps it.
void TestClipboardClearing::newTimeForCopyStillThere_data()
{
    QTest::addColumn<int>("newSeconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << 1 << QString();
    QTest::newRow("clearing switched off") << 0 << u"secret"_s;
}

void TestClipboardClearing::newTimeForCopyStillThere()
{
    QFETCH(int, newSeconds);
    QFETCH(QString, expected);

    QClipboard* Clipboard = QGuiApplication::clipboard();
    Clipboard->setText(u"before"_s);
    QObject Owner;
    TClipboardClearing Clearing(3600, &Owner);
    Clipboard->setMimeData(ClipboardMimeData(u"secret"_s, true));
    QCOMPARE(Clipboard->text(), u"secret"_s);
    Clearing.SetSeconds(newSeconds);

    bool Passed = false;
    QTimer::singleShot(1500, [&Passed] { Passed = true; });
    if (expected.isNull())
        QTRY_COMPARE_WITH_TIMEOUT(Clipboard->text(), QString(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Passed, 20000);
    QCOMPARE(Clipboard->text(), expected);
}

QTEST_MAIN(TestClipboardClearing)
#include "tst_clipboardclearing.moc"
