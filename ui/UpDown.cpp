// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/UpDown.h"

#include "resources/ResourceStrings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace {

QToolButton* MakeArrowButton(Qt::ArrowType Arrow, QWidget* Parent)
{
    auto* Button = new QToolButton(Parent);
    Button->setArrowType(Arrow);
    // A click on an arrow leaves the keyboard focus where it is, so the user can go on typing in
    // the edit.
    Button->setFocusPolicy(Qt::NoFocus);
    // While an arrow is held down, clicked is emitted repeatedly, and each one makes a step.
    Button->setAutoRepeat(true);
    Button->setAutoRaise(false);
    return Button;
}

// What a screen reader calls the spinner's edit, empty when it has no edit.
QString AssociateName(const TUpDown* UpDown)
{
    QAccessibleInterface* Edit =
        UpDown->Associate() ? QAccessible::queryAccessibleInterface(UpDown->Associate()) : nullptr;
    return Edit ? Edit->text(QAccessible::Name) : QString();
}

// The spinner as a spin box: named after its edit (the group box around it
// would name it otherwise), labelled by the edit's labels, in control of the
// edit, with the position as value and the range as limits.
class TUpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TUpDownAccessible(TUpDown* UpDown) : QAccessibleWidget(UpDown, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::ValueInterface) {
            // The value interface is a second base with an address of its own, so the cast has to
            // come before the pointer turns into void*.
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Text) const override
    {
        switch (Text) {
        case QAccessible::Name:
            return !UpDown()->accessibleName().isEmpty() ? UpDown()->accessibleName()
                                                         : AssociateName(UpDown());
        case QAccessible::Value:
            // Peeking takes account of a number just typed into the edit without storing it, so a
            // query from a screen reader changes nothing.
            return QString::number(UpDown()->PeekPosition());
        default:
            return QAccessibleWidget::text(Text);
        }
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation Match) const override
    {
        QAccessibleInterface* Edit =
            UpDown()->Associate() ? QAccessible::queryAccessibleInterface(UpDown()->Associate())
                                  : nullptr;
        if (!Edit) {
            return QAccessibleWidget::relations(Match);
        }
        // Label is masked out of the base query, so that with an edit present the labels come from
        // the edit alone.
        auto Result = QAccessibleWidget::relations(Match & ~QAccessible::Label);
        if (Match & QAccessible::Label) {
            Result += Edit->relations(QAccessible::Label);
        }
        if (Match & QAccessible::Controlled) {
            Result.append({Edit, QAccessible::Controlled});
        }
        return Result;
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                                << QAccessibleActionInterface::decreaseAction();
    }

    void doAction(const QString& Name) override
    {
        if (Name == QAccessibleActionInterface::increaseAction()) {
            UpDown()->Step(1);
        } else if (Name == QAccessibleActionInterface::decreaseAction()) {
            UpDown()->Step(-1);
        } else {
            QAccessibleWidget::doAction(Name);
        }
    }

    QVariant currentValue() const override { return UpDown()->PeekPosition(); }
    void setCurrentValue(const QVariant& Value) override
    {
        // The nearest whole number, held within the range as a click or a key
        // would be; anything but a number leaves the position alone.
        bool Ok = false;
        const double Number = Value.toDouble(&Ok);
        // NaN has to be turned away here, because it compares false with both bounds and qBound
        // could not hold it.
        if (Ok && !qIsNaN(Number)) {
            // Bounded to int before rounding, since a larger double has no int value; SetPosition
            // then applies the range. With a range of 1 to 999, 1e12 becomes 2147483647 and then
            // 999.
            UpDown()->SetPosition(qRound(qBound(double(std::numeric_limits<int>::min()), Number,
                                                double(std::numeric_limits<int>::max()))));
        }
    }
    QVariant maximumValue() const override { return UpDown()->Max(); }
    QVariant minimumValue() const override { return UpDown()->Min(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TUpDown* UpDown() const { return static_cast<TUpDown*>(widget()); }
};

// An arrow button, which shows no text: the increase or the decrease of the
// spinner's edit.
class TUpDownButtonAccessible : public QAccessibleWidget
{
public:
    explicit TUpDownButtonAccessible(QToolButton* Button)
        : QAccessibleWidget(Button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text Text) const override
    {
        if (Text != QAccessible::Name || !Button()->accessibleName().isEmpty()) {
            return QAccessibleWidget::text(Text);
        }
        const bool Up = Button()->arrowType() == Qt::UpArrow;
        // The cast relies on the factory, which makes this interface only for a button whose
        // parent is a TUpDown.
        const QString Edit = AssociateName(static_cast<TUpDown*>(Button()->parentWidget()));
        if (Edit.isEmpty()) {
            return Up ? ResourceStrings::SAccessibleIncrease : ResourceStrings::SAccessibleDecrease;
        }
        return (Up ? ResourceStrings::SAccessibleIncreaseOf
                   : ResourceStrings::SAccessibleDecreaseOf)
            .arg(Edit);
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::pressAction();
    }

    void doAction(const QString& Name) override
    {
        if (Name == QAccessibleActionInterface::pressAction()) {
            // Goes through the button's clicked signal, so it takes the same path to Step as the
            // mouse.
            Button()->click();
        } else {
            QAccessibleWidget::doAction(Name);
        }
    }

private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

// The spinner's own interfaces; every other object goes on to Qt's.
QAccessibleInterface* UpDownAccessibleFactory(const QString& ClassName, QObject* Object)
{
    if (ClassName == QLatin1String(TUpDown::staticMetaObject.className())) {
        if (auto* UpDown = qobject_cast<TUpDown*>(Object)) {
            return new TUpDownAccessible(UpDown);
        }
    } else if (ClassName == QLatin1String("QToolButton")) {
        auto* Button = qobject_cast<QToolButton*>(Object);
        // The parent tells the spinner's arrows from tool buttons elsewhere in the application.
        if (Button && qobject_cast<TUpDown*>(Button->parentWidget())) {
            return new TUpDownButtonAccessible(Button);
        }
    }
    return nullptr;
}

// A whole decimal number as a numeric edit holds it: ASCII digits only, after
// a sign where Sign allows one, within int. False for anything else (Value is
// then left alone).
bool ParseDecimal(QStringView Text, TDecimalSign Sign, int& Value)
{
    bool Negative = false;
    if (Sign == TDecimalSign::Allowed && !Text.isEmpty() &&
        (Text.front() == u'+' || Text.front() == u'-')) {
        Negative = Text.front() == u'-';
        Text = Text.sliced(1);
    }
    if (Text.isEmpty()) {
        return false;
    }
    // The most a negative number may reach is one more than a positive one.
    const qint64 Limit = qint64(std::numeric_limits<int>::max()) + (Negative ? 1 : 0);
    qint64 Result = 0;
    for (const QChar C : Text) {
        if (C < u'0' || C > u'9') {
            return false;
        }
        Result = Result * 10 + (C.unicode() - u'0');
        if (Result > Limit) {
            return false;
        }
    }
    Value = int(Negative ? -Result : Result);
    return true;
}

} // namespace

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent)
{
    // Before the buttons exist: an interface, once made, is kept for the
    // object's life.
    static const bool FactoryInstalled = [] {
        // The static initialiser runs once, with the first spinner, and the factory serves the
        // later ones too.
        QAccessible::installFactory(UpDownAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled);

    setFocusPolicy(Qt::NoFocus);
    FUp = MakeArrowButton(Qt::UpArrow, this);
    FDown = MakeArrowButton(Qt::DownArrow, this);
    FUp->setObjectName(QStringLiteral("Up"));
    FDown->setObjectName(QStringLiteral("Down"));
    // The wheel over either arrow steps as over the edit.
    FUp->installEventFilter(this);
    FDown->installEventFilter(this);
    connect(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetAssociate(QLineEdit* Edit)
{
    // The former edit must stop passing its keys and wheel to this spinner; a null Edit just
    // detaches it.
    if (FAssociate) {
        FAssociate->removeEventFilter(this);
    }
    FAssociate = Edit;
    if (FAssociate) {
        FAssociate->installEventFilter(this);
        // Read before shown, so a valid number in the edit wins over the stored position. With a
        // range of 0 to 100 and position 5, "42" makes the position 42, while "abc" or "250" is
        // replaced by "5".
        ReadAssociate();
        ShowPosition();
    }
}

void TUpDown::SetRange(int Min, int Max)
{
    // Limits given in reverse are swapped: std::clamp needs FMin to be no greater than FMax, here
    // and in the other methods.
    FMin = std::min(Min, Max);
    FMax = std::max(Min, Max);
    // The edit's text is not touched. If its number is now out of range, PeekPosition passes over
    // it and gives this clamped value.
    FPosition = std::clamp(FPosition, FMin, FMax);
}

int TUpDown::Position()
{
    // Stores a valid number typed since the last call; with any other text the last stored
    // position is returned.
    ReadAssociate();
    return FPosition;
}

void TUpDown::SetPosition(int Value)
{
    // Taken before the change and from the edit's text, so that setting the number the user has
    // already typed is not announced as a change.
    const int Before = PeekPosition();
    FPosition = std::clamp(Value, FMin, FMax);
    // Called even when the value is the same, as the edit may hold text that is no valid number.
    ShowPosition();
    if (FPosition != Before) {
        AnnounceValue();
    }
}

void TUpDown::SetPositionFrom(QStringView Text, TDecimalSign Sign)
{
    int Value = 0;
    SetPosition(ParseDecimal(Text, Sign, Value) ? Value : Position());
}

void TUpDown::Step(int Delta)
{
    ReadAssociate();
    // In 64 bits, because a position near the limit of int plus Delta could overflow. With a range
    // of 1 to 20, 19 and a Delta of 3 give 22, which is clamped to 20.
    const qint64 Next = qint64(FPosition) + Delta;
    SetPosition(int(std::clamp<qint64>(Next, FMin, FMax)));
}

bool TUpDown::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FAssociate && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Arrow keys on the keypad carry this modifier and should step too; with Shift, Ctrl or
        // Alt the key goes on to the edit.
        const auto Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
        if (Modifiers == Qt::NoModifier &&
            (Key->key() == Qt::Key_Up || Key->key() == Qt::Key_Down)) {
            Step(Key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    if ((Watched == FAssociate || Watched == FUp || Watched == FDown) &&
        Event->type() == QEvent::Wheel) {
        Wheel(static_cast<QWheelEvent*>(Event));
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TUpDown::wheelEvent(QWheelEvent* Event)
{
    Wheel(Event);
}

void TUpDown::Wheel(QWheelEvent* Event)
{
    // Turned away from the user, the wheel counts up, as a spin box does;
    // a wheel that scrolls sideways steps nothing.
    FWheelRest += Event->angleDelta().y();
    // Fine wheels send parts of a notch, which add up in FWheelRest. A notch is 120: three events
    // of 50 make 150, so one step is taken and 30 is kept. Division and remainder both truncate
    // towards zero, so -150 gives -1 and -30.
    const int Notches = FWheelRest / QWheelEvent::DefaultDeltasPerStep;
    FWheelRest %= QWheelEvent::DefaultDeltasPerStep;
    if (Notches != 0) {
        Step(Notches);
    }
    // Accepted even when no full notch has come together, so that the parent does not scroll on
    // the parts.
    Event->accept();
}

void TUpDown::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    const int Half = height() / 2;
    FUp->setGeometry(0, 0, width(), Half);
    // The lower arrow takes the odd pixel: a height of 23 is split into 11 and 12.
    FDown->setGeometry(0, Half, width(), height() - Half);
}

int TUpDown::PeekPosition() const
{
    int Value = 0;
    if (FAssociate && ParseDecimal(FAssociate->text(), TDecimalSign::Refused, Value) &&
        Value >= FMin && Value <= FMax) {
        return Value;
    }
    return FPosition;
}

void TUpDown::ReadAssociate()
{
    FPosition = PeekPosition();
}

void TUpDown::AnnounceValue()
{
    // As a spin box does when its value moves; typing is announced by the edit.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent Event(this, FPosition);
        QAccessible::updateAccessibility(&Event);
    }
}

void TUpDown::ShowPosition()
{
    if (FAssociate) {
        const QString Text = QString::number(FPosition);
        // setText moves the cursor to the end and drops the selection and undo history, so it is
        // called only when the text differs. "007" differs from "7" and is rewritten.
        if (FAssociate->text() != Text) {
            FAssociate->setText(Text);
        }
    }
}
