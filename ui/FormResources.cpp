// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FormResources.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QtGlobal>

#include <algorithm>

namespace {

// The sizes of an icon as PNG resources, read on every request. As Qt's own
// icons of pixmaps: the sizes are those of the normal, unchecked icon, the
// nearest larger size is scaled down to a size between them, and the other
// modes are made from the normal picture by the style.
class TResourceIconEngine final : public QIconEngine
{
public:
    TResourceIconEngine(const QString& PathPattern, const QList<int>& Sizes)
        : FPathPattern(PathPattern), FSizes(Sizes)
    {
        std::sort(FSizes.begin(), FSizes.end());
    }

    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        const QSize Shown = actualSize(Size, Mode, State);
        if (Shown.isEmpty())
            return QPixmap();
        // Read as an image: a pixmap read from a file would stay in Qt's
        // pixmap cache.
        QPixmap Pixmap = QPixmap::fromImage(QImage(FPathPattern.arg(ChosenSide(Size)), "PNG"));
        if (!Pixmap.isNull() && Pixmap.size() != Shown)
            Pixmap = Pixmap.scaled(Shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!Pixmap.isNull() && Mode != QIcon::Normal && qApp != nullptr) {
            // As Qt makes the other modes of an icon of pixmaps.
            QStyleOption Option;
            Option.palette = QApplication::palette();
            const QPixmap Styled =
                QApplication::style()->generatedIconPixmap(Mode, Pixmap, &Option);
            if (!Styled.isNull())
                Pixmap = Styled;
        }
        return Pixmap;
    }

    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        Q_UNUSED(Mode);
        Q_UNUSED(State);
        if (FSizes.isEmpty() || Size.isEmpty())
            return QSize();
        const int Side = ChosenSide(Size);
        QSize Shown(Side, Side);
        if (Shown.width() > Size.width() || Shown.height() > Size.height())
            Shown.scale(Size, Qt::KeepAspectRatio);
        return Shown;
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        const qreal Ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
        QPixmap Pixmap = pixmap(Rect.size() * Ratio, Mode, State);
        Pixmap.setDevicePixelRatio(Ratio);
        Painter->drawPixmap(Rect, Pixmap);
    }

    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        QList<QSize> Sizes;
        if (Mode != QIcon::Normal || State != QIcon::Off)
            return Sizes;
        for (const int Size : FSizes)
            Sizes.append(QSize(Size, Size));
        return Sizes;
    }

    QIconEngine* clone() const override { return new TResourceIconEngine(*this); }
    QString key() const override { return QStringLiteral("TResourceIconEngine"); }

private:
    // The smallest size that covers Size, else the largest.
    int ChosenSide(const QSize& Size) const
    {
        const int Wanted = std::max(Size.width(), Size.height());
        const auto Found = std::lower_bound(FSizes.cbegin(), FSizes.cend(), Wanted);
        return Found != FSizes.cend() ? *Found : FSizes.last();
    }

    QString FPathPattern;
    QList<int> FSizes;
};

} // namespace

void LoadFormResources()
{
    // The initialiser of a function-local static runs once, so repeated calls register nothing
    // again.
    static const bool Loaded = [] {
        Q_INIT_RESOURCE(kestrix);
        return true;
    }();
    Q_UNUSED(Loaded);
}

QPixmap FormPixmap(const QString& Path)
{
    // Registers the images here too, so a picture can be asked for before any form has done so.
    LoadFormResources();
    return QPixmap(Path, "PNG");
}

QIcon FormIcon(const QString& Path)
{
    QIcon Icon;
    Icon.addPixmap(FormPixmap(Path));
    return Icon;
}

QIcon FormIconOnDemand(const QString& PathPattern, const QList<int>& Sizes)
{
    LoadFormResources();
    return QIcon(new TResourceIconEngine(PathPattern, Sizes));
}
