// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What leaves the password pane by each way out (Ctrl+C, the context menu's
// Copy, a drag) carries the marks that keep clipboard managers from
// recording the passwords.

#include "ui/PasswordMemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Passwords = u"aB3dE5gH7j\r\nkL9mN2pQ4r"_s;

// Type and value of every format of Data.
QMap<QString, QByteArray> Contents(const QMimeData* Data)
{
    QMap<QString, QByteArray> Map;
    if (Data != nullptr)
        for (const QString& Format : Data->formats())
            Map.insert(Format, Data->data(Format));
    return Map;
}

} // namespace

class TestPasswordMemo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copyCarriesMarks_data();
    void copyCarriesMarks();

private:
    std::unique_ptr<TPasswordMemo> FMemo;
};

void TestPasswordMemo::init()
{
    FMemo = std::make_unique<TPasswordMemo>();
    FMemo->resize(300, 200);
    FMemo->SetText(Passwords);
    FMemo->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMemo.get()));
    FMemo->setFocus();
    FMemo->selectAll();
    QApplication::clipboard()->setText(u"before"_s);
}

void TestPasswordMemo::cleanup()
{
    FMemo.reset();
}

void TestPasswordMemo::copyCarriesMarks_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("Ctrl+C") << u"key"_s;
    QTest::newRow("context menu") << u"menu"_s;
    QTest::newRow("drag") << u"drag"_s;
}

void TestPasswordMemo::copyCarriesMarks()
{
    QFETCH(QString, way);

    QMap<QString, QByteArray> Got;
    if (way == u"key"_s) {
        QTest::keyClick(FMemo.get(), Qt::Key_C, Qt::ControlModifier);
        Got = Contents(QApplication::clipboard()->mimeData());
    } else if (way == u"menu"_s) {
        const std::unique_ptr<QMenu> Menu(FMemo->createStandardContextMenu());
        QAction* Copy = Menu->findChild<QAction*>(u"edit-copy"_s);
        QVERIFY(Copy != nullptr && Copy->isEnabled());
        Copy->trigger();
        Got = Contents(QApplication::clipboard()->mimeData());
    } else {
        // Pressed inside the selection and moved past the drag distance: the
        // pane starts a drag, which the offscreen platform ends at once.
        QWidget* Viewport = FMemo->viewport();
        const QPoint From = FMemo->cursorRect(FMemo->textCursor()).center() - QPoint(20, 0);
        const QPoint To = From + QPoint(QApplication::startDragDistance() * 4, 0);
        QTest::mousePress(Viewport, Qt::LeftButton, Qt::NoModifier, From);
        QMouseEvent Move(QEvent::MouseMove, To, Viewport->mapToGlobal(To), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport, &Move);
        const QList<QDrag*> Drags = FMemo->findChildren<QDrag*>();
        QVERIFY2(!Drags.isEmpty(), "no drag started");
        Got = Contents(Drags.last()->mimeData());
        QTest::mouseRelease(Viewport, Qt::LeftButton, Qt::NoModifier, To);
    }

    QCOMPARE(QString::fromUtf8(Got.value(u"text/plain"_s)), u"aB3dE5gH7j\nkL9mN2pQ4r"_s);
    QCOMPARE(Got.value(u"x-kde-passwordManagerHint"_s), QByteArray("secret"));
    QCOMPARE(Got.value(u"application/x-copyq-hidden"_s), QByteArray("1"));
}

QTEST_MAIN(TestPasswordMemo)
#include "tst_passwordmemo.moc"
