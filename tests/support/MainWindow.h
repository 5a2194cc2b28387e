// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window as the window tests open it: the design values, no
// settings file, shown and active.

#include "ui/MainForm.h"

#include <QApplication>
#include <QDebug>
#include <QTest>
#include <QWidget>

#include <memory>

// Form, made and shown on first use; kept until the test resets it.
inline TFormMain& OpenMainWindow(std::unique_ptr<TFormMain>& Form)
{
    if (!Form) {
        Form = std::make_unique<TFormMain>(TPasswordOptions{}, QString(), false);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        if (!QTest::qWaitForWindowActive(Form.get())) {
            qWarning("the window did not become active");
        }
    }
    return *Form;
}

// The control of Form named Name, or null with a warning that names it.
template <typename T = QWidget> T* ControlOf(TFormMain& Form, const QString& Name)
{
    T* Widget = Form.findChild<T*>(Name);
    if (!Widget) {
        qWarning() << "no control" << Name;
    }
    return Widget;
}

// Gives Widget the focus and waits until the application agrees.
inline void FocusOn(QWidget* Widget)
{
    Widget->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), Widget);
}
