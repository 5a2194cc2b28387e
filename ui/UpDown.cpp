#include "ui/UpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// A whole decimal number, digits only; false for anything else or an
// overflow of int.
bool ParseDecimal(const QString& Text, int& Value)
{
    if (Text.isEmpty()) {
        return false;
    }
    qint64 Result = 0;
    for (const QChar C : Text) {
        if (C < u'0' || C > u'9') {
            return false;
        }
        Result = Result * 10 + (C.unicode() - u'0');
        if (Result > std::numeric_limits<int>::max()) {
            return false;
        }
    }
    Value = int(Result);
    return true;
}

QToolButton* MakeArrowButton(Qt::ArrowType Arrow, QWidget* Parent)
{
    auto* Button = new QToolButton(Parent);
    Button->setArrowType(Arrow);
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setAutoRepeat(true);
    Button->setAutoRaise(false);
    return Button;
}

} // namespace

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    FUp = MakeArrowButton(Qt::UpArrow, this);
    FDown = MakeArrowButton(Qt::DownArrow, this);
    FUp->setObjectName(QStringLiteral("Up"));
    FDown->setObjectName(QStringLiteral("Down"));
    connect(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetAssociate(QLineEdit* Edit)
{
    if (FAssociate) {
        FAssociate->removeEventFilter(this);
    }
    FAssociate = Edit;
    if (FAssociate) {
        FAssociate->installEventFilter(this);
        ReadAssociate();
        ShowPosition();
    }
}

void TUpDown::SetRange(int Min, int Max)
{
    FMin = std::min(Min, Max);
    FMax = std::max(Min, Max);
    FPosition = std::clamp(FPosition, FMin, FMax);
}

int TUpDown::Position()
{
    ReadAssociate();
    return FPosition;
}

void TUpDown::SetPosition(int Value)
{
    FPosition = std::clamp(Value, FMin, FMax);
    ShowPosition();
}

void TUpDown::Step(int Delta)
{
    ReadAssociate();
    const qint64 Next = qint64(FPosition) + Delta;
    SetPosition(int(std::clamp<qint64>(Next, FMin, FMax)));
}

bool TUpDown::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FAssociate && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const auto Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
        if (Modifiers == Qt::NoModifier &&
            (Key->key() == Qt::Key_Up || Key->key() == Qt::Key_Down)) {
            Step(Key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TUpDown::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    const int Half = height() / 2;
    FUp->setGeometry(0, 0, width(), Half);
    FDown->setGeometry(0, Half, width(), height() - Half);
}

int TUpDown::PeekPosition() const
{
    int Value = 0;
    if (FAssociate && ParseDecimal(FAssociate->text(), Value) && Value >= FMin && Value <= FMax) {
        return Value;
    }
    return FPosition;
}

void TUpDown::ReadAssociate()
{
    FPosition = PeekPosition();
}

void TUpDown::ShowPosition()
{
    if (FAssociate) {
        const QString Text = QString::number(FPosition);
        if (FAssociate->text() != Text) {
            FAssociate->setText(Text);
        }
    }
}
