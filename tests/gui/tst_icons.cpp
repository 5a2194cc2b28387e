// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's pictures: one mark for the application icon and the About
// window's logo, PNGs that match the sources they are rendered from, and a
// Generate glyph that reads as two arrows rather than as a cross.

#include "ui/FormResources.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The hand-drawn sources, as render-icons.sh reads them.
#include "../../resources/icons/generate.xpm"
#include "../../resources/icons/kestrix-16.xpm"
#include "../../resources/icons/kestrix-22.xpm"
#include "../../resources/icons/kestrix-24.xpm"

QImage Rgba(const QImage& Image)
{
    return Image.convertToFormat(QImage::Format_ARGB32);
}

bool IsOpaque(const QImage& Image, int X, int Y)
{
    return qAlpha(Image.pixel(X, Y)) == 255;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    // The pictures are resources of the window module, which nothing else
    // here would load.
    void initTestCase() { Q_INIT_RESOURCE(kestrix); }
    void pngsMatchTheirDrawings_data();
    void pngsMatchTheirDrawings();
    void logoIsTheApplicationIcon();
    void iconSizes_data();
    void iconSizes();
    void glyphIsTwoGreenArrows();
    void iconOnDemand_data();
    void iconOnDemand();
    void iconOnDemandKeepsNoPicture();
};

void TestIcons::pngsMatchTheirDrawings_data()
{
    QTest::addColumn<QString>("png");
    QTest::addColumn<QImage>("drawing");
    QTest::newRow("icon 16") << u":/icons/kestrix-16.png"_s << QImage(kestrix_16_xpm);
    QTest::newRow("icon 22") << u":/icons/kestrix-22.png"_s << QImage(kestrix_22_xpm);
    QTest::newRow("icon 24") << u":/icons/kestrix-24.png"_s << QImage(kestrix_24_xpm);
    QTest::newRow("Generate glyph") << u":/icons/generate.png"_s << QImage(generate_xpm);
}

void TestIcons::pngsMatchTheirDrawings()
{
    // A PNG left behind after its drawing changed fails here.
    QFETCH(QString, png);
    QFETCH(QImage, drawing);
    const QImage Png(png);
    QVERIFY(!Png.isNull());
    QVERIFY(!drawing.isNull());
    QCOMPARE(Png.size(), drawing.size());
    QCOMPARE(Rgba(Png), Rgba(drawing));
}

void TestIcons::logoIsTheApplicationIcon()
{
    const QImage Logo(u":/kestrix-logo.png"_s);
    QCOMPARE(Logo.size(), QSize(64, 64));
    QVERIFY(Logo.hasAlphaChannel());
    QCOMPARE(Rgba(Logo), Rgba(QImage(u":/icons/kestrix-64.png"_s)));
}

void TestIcons::iconSizes_data()
{
    QTest::addColumn<int>("size");
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", Size) << Size;
}

void TestIcons::iconSizes()
{
    QFETCH(int, size);
    const QImage Icon(u":/icons/kestrix-%1.png"_s.arg(size));
    QCOMPARE(Icon.size(), QSize(size, size));
    // The rounded tile: clear corners, an opaque middle.
    QCOMPARE(qAlpha(Icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(Icon.pixel(size - 1, size - 1)), 0);
    QVERIFY(IsOpaque(Icon, size / 2, size / 2));
    if (size > 24)
        return;
    // Drawn for their size, the small icons show three dark asterisks with
    // white between them in the field, not a grey dotted strip.
    // Counted as the dark patches of the field's band, corners touching.
    const int Top = size * 2 / 16;
    const int Bottom = size * 6 / 16;
    const int Left = size / 8;
    const int Right = size - 1 - size / 8;
    const auto IsDark = [&Icon](int X, int Y) { return QColor(Icon.pixel(X, Y)).lightness() < 80; };
    QList<QPoint> Seen;
    int Patches = 0;
    for (int Y = Top; Y <= Bottom; ++Y) {
        for (int X = Left; X <= Right; ++X) {
            if (!IsDark(X, Y) || Seen.contains(QPoint(X, Y)))
                continue;
            ++Patches;
            QList<QPoint> Todo{QPoint(X, Y)};
            Seen.append(QPoint(X, Y));
            while (!Todo.isEmpty()) {
                const QPoint P = Todo.takeLast();
                for (int DY = -1; DY <= 1; ++DY) {
                    for (int DX = -1; DX <= 1; ++DX) {
                        const QPoint Q(P.x() + DX, P.y() + DY);
                        if (Q.x() < Left || Q.x() > Right || Q.y() < Top || Q.y() > Bottom ||
                            Seen.contains(Q) || !IsDark(Q.x(), Q.y()))
                            continue;
                        Seen.append(Q);
                        Todo.append(Q);
                    }
                }
            }
        }
    }
    QCOMPARE(Patches, 3);
}

void TestIcons::glyphIsTwoGreenArrows()
{
    const QImage Glyph = Rgba(QImage(u":/icons/generate.png"_s));
    QCOMPARE(Glyph.size(), QSize(16, 16));
    int Opaque = 0;
    int Asymmetric = 0;
    for (int Y = 0; Y < 16; ++Y) {
        for (int X = 0; X < 16; ++X) {
            const QRgb Pixel = Glyph.pixel(X, Y);
            QVERIFY2(qAlpha(Pixel) == 0 || qAlpha(Pixel) == 255, "crisp edges");
            if (qAlpha(Pixel) == 0)
                continue;
            ++Opaque;
            QVERIFY2(qGreen(Pixel) > qRed(Pixel) && qGreen(Pixel) > qBlue(Pixel), "green");
            Asymmetric += !IsOpaque(Glyph, 15 - X, Y);
        }
    }
    QVERIFY(Opaque > 60);
    // A cross looks the same mirrored; two arrows pointing right do not.
    QVERIFY2(Asymmetric * 4 > Opaque, qPrintable(u"%1 of %2"_s.arg(Asymmetric).arg(Opaque)));
    // Two heads at the right: the last columns are wide in two places, well apart.
    const auto Height = [&Glyph](int X, int From, int To) {
        int N = 0;
        for (int Y = From; Y < To; ++Y)
            N += IsOpaque(Glyph, X, Y);
        return N;
    };
    for (const auto& [From, To] : {std::pair{0, 8}, std::pair{8, 16}}) {
        QVERIFY2(Height(12, From, To) >= 5, "an arrowhead, taller than the shaft");
        QVERIFY(Height(14, From, To) >= 1);
        QVERIFY(Height(0, From, To) <= 2); // the tails are plain lines
    }
}

void TestIcons::iconOnDemand_data()
{
    // The window icon as the window system and a box ask for it: each size
    // from its own drawing, a size between two scaled down from the larger,
    // a larger one the largest drawing as it is.
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<QSize>("given");

    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", Size) << QSize(Size, Size) << u":/icons/kestrix-%1.png"_s.arg(Size)
                                  << QSize(Size, Size);
    QTest::newRow("between 32 and 48")
        << QSize(40, 40) << u":/icons/kestrix-48.png"_s << QSize(40, 40);
    QTest::newRow("below the smallest")
        << QSize(8, 8) << u":/icons/kestrix-16.png"_s << QSize(8, 8);
    QTest::newRow("wide") << QSize(64, 32) << u":/icons/kestrix-64.png"_s << QSize(32, 32);
    QTest::newRow("above the largest")
        << QSize(512, 512) << u":/icons/kestrix-256.png"_s << QSize(256, 256);
}

void TestIcons::iconOnDemand()
{
    QFETCH(QSize, asked);
    QFETCH(QString, drawing);
    QFETCH(QSize, given);
    const QIcon Icon =
        FormIconOnDemand(u":/icons/kestrix-%1.png"_s, {256, 16, 22, 24, 32, 48, 64, 128});
    QVERIFY(!Icon.isNull());
    QCOMPARE(Icon.availableSizes().size(), 8);
    QCOMPARE(Icon.availableSizes().first(), QSize(16, 16));
    QCOMPARE(Icon.availableSizes().last(), QSize(256, 256));
    QCOMPARE(Icon.actualSize(asked), given);
    const QImage Shown = Rgba(Icon.pixmap(asked).toImage());
    QCOMPARE(Shown.size(), given);
    // Compared as pixmaps, which hold their pixels premultiplied.
    const QPixmap Drawing = QPixmap::fromImage(QImage(drawing));
    const QPixmap Expected = Drawing.size() == given ? Drawing
                                                     : Drawing.scaled(given, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation);
    QCOMPARE(Shown, Rgba(Expected.toImage()));
    // A disabled icon is the style's greyed picture of the same drawing.
    const QImage Disabled = Rgba(Icon.pixmap(asked, QIcon::Disabled).toImage());
    QCOMPARE(Disabled.size(), given);
    QVERIFY(Disabled != Shown);
}

void TestIcons::iconOnDemandKeepsNoPicture()
{
    // Each request reads the drawing again: no pixmap is kept, by the icon
    // or by Qt's pixmap cache, once the window system has the sizes.
    const QIcon Icon = FormIconOnDemand(u":/icons/kestrix-%1.png"_s, {16, 256});
    const QPixmap First = Icon.pixmap(QSize(256, 256));
    const QPixmap Second = Icon.pixmap(QSize(256, 256));
    QVERIFY(!First.isNull());
    QCOMPARE(First.toImage(), Second.toImage());
    QVERIFY(First.cacheKey() != Second.cacheKey());
    // Only the normal icon has sizes of its own, as with an icon of pixmaps.
    QVERIFY(Icon.availableSizes(QIcon::Disabled).isEmpty());
    QVERIFY(Icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
