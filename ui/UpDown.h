// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>
#include <QWidget>

class QLineEdit;
class QToolButton;

// Whether a + or - may stand before the digits of a number typed into an edit.
enum class TDecimalSign
{
    Refused,
    Allowed
};

// An up-down spinner bound to a line edit, in the manner of a classic up-down
// control: two arrow buttons, no focus of its own, a position held within its
// range without wrap-around, and the Up and Down keys of the edit stepping it.
// The edit is the truth while the user types: every query of the position
// first re-reads the edit's text.
//
// Assistive technology meets it as a spin box named after its edit, with the
// position as its value, and its buttons as the increase and decrease of
// that edit.
class TUpDown : public QWidget
{
    Q_OBJECT

public:
    explicit TUpDown(QWidget* Parent = nullptr);

    // Binds Edit; its current text becomes the position where it is valid.
    void SetAssociate(QLineEdit* Edit);
    QLineEdit* Associate() const { return FAssociate; }

    void SetRange(int Min, int Max);
    int Min() const { return FMin; }
    int Max() const { return FMax; }

    // The position, re-read from the edit first: a whole decimal number within
    // the range becomes the position, anything else leaves the last one.
    int Position();
    // The position a query would give now, without taking it over: the
    // edit's number where it is valid, the last position otherwise. What a
    // screen reader asks for, at any moment, must not move the position.
    int PeekPosition() const;
    // Sets the position held within the range; the edit shows it in plain digits.
    void SetPosition(int Value);
    // Sets the position from the number Text holds, held within the range;
    // a text that is no number (empty, beyond 32 bits) keeps the last one.
    void SetPositionFrom(QStringView Text, TDecimalSign Sign);
    // Moves the position by Delta steps (re-read first), stopping at the ends.
    void Step(int Delta);

    // Up and Down keys of the bound edit, and the mouse wheel over it and
    // over the arrows.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    // The wheel over the spinner between or beside its arrows.
    void wheelEvent(QWheelEvent* Event) override;

private:
    void ReadAssociate();
    void ShowPosition();
    void AnnounceValue();
    // One step per notch (120 eighths of a degree) up or down; the finer
    // steps of a touchpad add up to notches.
    void Wheel(QWheelEvent* Event);

    QLineEdit* FAssociate = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FWheelRest = 0; // what the wheel turned short of a notch
};
