// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every text of the main window and of the About window against its
// background, rendered under a light and under a dark palette (as the GTK
// theme's Adwaita:dark or qt6ct's darker scheme give one): the darkest or
// lightest pixel of the text must keep a contrast of 4.5:1 with the colour
// around it.

#include "ui/AboutForm.h"
#include "ui/MainForm.h"

#include "common/MessageBox.h"
#include "common/MyConfig.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Measures how well text stands out in the rendered windows, under palettes set before the windows
// are built and switched while they are open. For each data row the test grabs both windows as
// images, and TextAreas lists where their texts are, in widget coordinates. Each rectangle is
// mapped to the window, scaled to image pixels and handed to TextContrast, which relies on
// Contrast and Luminance for the ratio. The application palette, the settings file name and the
// message box hook are shared by the whole process, so the cleanup functions put them back.
double Luminance(QRgb Pixel)
{
    const auto Linear = [](int Value) {
        const double C = Value / 255.0;
        return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(qRed(Pixel)) + 0.7152 * Linear(qGreen(Pixel)) +
           0.0722 * Linear(qBlue(Pixel));
}

// The order of the arguments does not matter, and the result runs from 1 (equal luminance) to 21
// (black on white). The 0.05 keeps the divisor above zero. The dark palette's text on its window
// colour gives about 0.904 / 0.086, or 10.6.
double Contrast(QRgb A, QRgb B)
{
    const double La = Luminance(A);
    const double Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// The colour most pixels of Area have, and the contrast of the pixel that
// differs most from it: the core of the glyphs, past their smoothed edges.
double TextContrast(const QImage& Image, const QRect& Area)
{
    QHash<QRgb, int> Counts;
    // Clipped because reading a pixel outside the image is invalid. If nothing is left, no colour
    // is counted and the result is 1, which the test reports as a fault.
    const QRect Inside = Area.intersected(Image.rect());
    // Alpha is forced to opaque so that pixels differing only in alpha count as one colour.
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y)
        for (int X = Inside.left(); X <= Inside.right(); ++X)
            ++Counts[Image.pixel(X, Y) | 0xFF000000u];
    QRgb Background = 0;
    int Most = -1;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It) {
        if (It.value() > Most) {
            Most = It.value();
            Background = It.key();
        }
    }
    // 1 is the ratio of the background with itself, so an area of a single colour yields 1.
    double Best = 1;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
        Best = std::max(Best, Contrast(It.key(), Background));
    return Best;
}

// Only the active and inactive groups are set. The link colour reaches just about 1.5:1 on this
// window colour, so text drawn with it unchanged would miss the 4.5 limit.
QPalette DarkPalette()
{
    // Adwaita:dark's colours, roughly, as the GTK platform theme hands them over.
    QPalette Dark;
    const QColor Window(0x35, 0x35, 0x35);
    const QColor Base(0x2A, 0x2A, 0x2A);
    const QColor Text(0xEE, 0xEE, 0xEC);
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
        Dark.setColor(Group, QPalette::Window, Window);
        Dark.setColor(Group, QPalette::WindowText, Text);
        Dark.setColor(Group, QPalette::Base, Base);
        Dark.setColor(Group, QPalette::AlternateBase, Window);
        Dark.setColor(Group, QPalette::Text, Text);
        Dark.setColor(Group, QPalette::Button, Window);
        Dark.setColor(Group, QPalette::ButtonText, Text);
        Dark.setColor(Group, QPalette::ToolTipBase, Base);
        Dark.setColor(Group, QPalette::ToolTipText, Text);
        Dark.setColor(Group, QPalette::PlaceholderText, QColor(0x91, 0x91, 0x90));
        Dark.setColor(Group, QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
        Dark.setColor(Group, QPalette::HighlightedText, Qt::white);
        Dark.setColor(Group, QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
        Dark.setColor(Group, QPalette::Midlight, QColor(0x40, 0x40, 0x40));
        Dark.setColor(Group, QPalette::Mid, QColor(0x24, 0x24, 0x24));
        Dark.setColor(Group, QPalette::Dark, QColor(0x1B, 0x1B, 0x1B));
        Dark.setColor(Group, QPalette::Shadow, Qt::black);
        // A dark theme's link colour that itself reads badly on the window.
        Dark.setColor(Group, QPalette::Link, QColor(0x1A, 0x4F, 0x9A));
    }
    return Dark;
}

// A text-bearing part of a window: the widget, and where in it its text is.
struct TTextArea
{
    QString Name;
    // Not owned; it points into the window that was searched and is valid only as long as that
    // window.
    QWidget* Widget;
    QRect Area; // in the widget's coordinates
};

// Not every entry is visible: apart from the labels, hidden widgets are left for the caller to
// drop. Texts that are empty are skipped where they can be, since a blank area would measure 1:1.
QList<TTextArea> TextAreas(QWidget* Window)
{
    QList<TTextArea> Areas;
    for (QLabel* Label : Window->findChildren<QLabel*>()) {
        if (Label->isVisibleTo(Window) && !Label->text().isEmpty())
            Areas.append({Label->objectName(), Label, Label->contentsRect()});
    }
    for (QCheckBox* Box : Window->findChildren<QCheckBox*>()) {
        if (Box->text().trimmed().isEmpty())
            continue;
        // The style is asked for the contents rectangle, which leaves out the indicator; its tick
        // could otherwise supply the strongest contrast and hide unreadable text.
        QStyleOptionButton Option;
        Option.initFrom(Box);
        Option.text = Box->text();
        Areas.append({Box->objectName(), Box,
                      Box->style()->subElementRect(QStyle::SE_CheckBoxContents, &Option, Box)});
    }
    for (QGroupBox* Group : Window->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox Option;
        Option.initFrom(Group);
        Option.text = Group->title();
        Option.lineWidth = 1;
        Option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        Option.textAlignment = Group->alignment();
        Areas.append({Group->objectName() + u" title"_s, Group,
                      Group->style()->subControlRect(QStyle::CC_GroupBox, &Option,
                                                     QStyle::SC_GroupBoxLabel, Group)});
    }
    for (QPushButton* Button : Window->findChildren<QPushButton*>()) {
        // Right of the glyph, inside the bevel.
        const QRect Inner = Button->rect().adjusted(4, 4, -4, -4);
        // A button of 100 by 30 gives an inner area 92 wide starting at x = 4, and the right half
        // of it starts at x = 50.
        Areas.append({Button->objectName(), Button, Inner.adjusted(Inner.width() / 2, 0, 0, 0)});
    }
    for (QLineEdit* Edit : Window->findChildren<QLineEdit*>()) {
        if (!Edit->text().isEmpty())
            Areas.append({Edit->objectName(), Edit, Edit->rect().adjusted(4, 4, -4, -4)});
    }
    for (QAbstractScrollArea* Scroll : Window->findChildren<QAbstractScrollArea*>()) {
        // The viewport alone, so frame and scroll bars stay out of the measurement.
        QWidget* View = Scroll->viewport();
        Areas.append({Scroll->objectName(), View, View->rect()});
    }
    if (auto* Main = qobject_cast<QMainWindow*>(Window)) {
        // Menu titles are painted by the bar and are no widgets of their own, so their places come
        // from the bar's actions.
        for (QAction* Menu : Main->menuBar()->actions())
            Areas.append({u"menu "_s + Menu->text(), Main->menuBar(),
                          Main->menuBar()->actionGeometry(Menu)});
    }
    return Areas;
}

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyTextReads_data();
    void everyTextReads();

private:
    QTemporaryDir FDir;
    // Set in initTestCase, which Qt Test runs before the data function that reads it.
    QPalette FLight;
};

void TestThemeContrast::initTestCase()
{
    QVERIFY(FDir.isValid());
    SetSettingsFileNameForTesting(FDir.filePath(u"kestrix.ini"_s));
    SetMessageBoxHookForTesting([](TMessageKind, const QString&, const QString& Text) {
        QFAIL(qPrintable(u"unexpected box: "_s + Text));
    });
    FLight = QApplication::style()->standardPalette();
}

void TestThemeContrast::cleanupTestCase()
{
    SetMessageBoxHookForTesting({});
    SetSettingsFileNameForTesting({});
}

void TestThemeContrast::cleanup()
{
    // Runs after a failed row too, so the next row never starts from a leftover dark palette.
    QApplication::setPalette(FLight);
}

void TestThemeContrast::everyTextReads_data()
{
    QTest::addColumn<QPalette>("atCreation");
    QTest::addColumn<QPalette>("whenMeasured");
    QTest::addRow("light") << FLight << FLight;
    QTest::addRow("dark") << DarkPalette() << DarkPalette();
    // A theme switched while the windows are open.
    QTest::addRow("light, then dark") << FLight << DarkPalette();
    QTest::addRow("dark, then light") << DarkPalette() << FLight;
}

void TestThemeContrast::everyTextReads()
{
    QFETCH(QPalette, atCreation);
    QFETCH(QPalette, whenMeasured);
    // Must come before the windows are built, so that colours worked out during construction come
    // from this palette.
    QApplication::setPalette(atCreation);
    TPasswordOptions Options;
    Options.CustomChars = u"#$%"_s;
    Options.CustomFormat = u"4-*-4"_s;
    TFormMain Main(Options, u"Kx7pQm2aZr\r\nbT9wE3nHs4"_s, true);
    // Declared after Main and so destroyed before it, while the window it was given still exists.
    TFormAbout About(&Main);
    Main.show();
    About.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    QVERIFY(QTest::qWaitForWindowExposed(&About));
    QApplication::setPalette(whenMeasured);
    // Delivers the events that the palette change has queued, so that the grab shows the new
    // colours.
    QApplication::processEvents();

    QStringList Faults;
    int Measured = 0;
    for (QWidget* Window : std::initializer_list<QWidget*>{&Main, &About}) {
        const QImage Image = Window->grab().toImage();
        const qreal Scale = Image.devicePixelRatio();
        for (const TTextArea& Text : TextAreas(Window)) {
            if (!Text.Widget->isVisibleTo(Window) || Text.Area.isEmpty())
                continue;
            const QRect InWindow(Text.Widget->mapTo(Window, Text.Area.topLeft()), Text.Area.size());
            // The grabbed image is larger than the window on a scaled screen: at a ratio of 2, x =
            // 10 in the window is pixel 20.
            const QRect Pixels(
                QPoint(qRound(InWindow.left() * Scale), qRound(InWindow.top() * Scale)),
                InWindow.size() * Scale);
            const double Ratio = TextContrast(Image, Pixels);
            ++Measured;
            // Collected instead of failing at once, so one run names every text that falls short.
            if (Ratio < 4.5)
                Faults << u"%1 %2: %3:1"_s
                              .arg(QString::fromLatin1(Window->metaObject()->className()),
                                   Text.Name)
                              .arg(Ratio, 0, 'f', 2);
        }
    }
    // Without a minimum count, a search that found no texts would leave the fault list empty and
    // pass.
    QVERIFY2(Measured >= 30, qPrintable(QString::number(Measured)));
    QVERIFY2(Faults.isEmpty(), qPrintable(Faults.join(u"; "_s)));
}

QTEST_MAIN(TestThemeContrast)
#include "tst_themecontrast.moc"
