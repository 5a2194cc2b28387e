// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Answers the save dialog from inside its own event loop, for tests that run
// the save action or the dialog itself.

#include "support/NoSessionBus.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

// The session bus where none can listen (/dev/null is no folder): no desktop
// portal answers, so the save dialog is Qt's own, which these tests drive,
// whatever desktop the test was started from. Call before the first dialog.
inline void WithoutSessionBus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoSessionBusAddress);
}

// Runs Body on the save dialog once it is up; Body's result accepts (true) or
// cancels (false) it. The dialog is closed whatever Body does, so a failed
// check never leaves the test waiting in the dialog's loop.
inline void OnSaveDialog(std::function<bool(QFileDialog&)> Body, bool* Seen = nullptr)
{
    auto Poll = std::make_shared<std::function<void(int)>>();
    *Poll = [Body, Seen, Weak = std::weak_ptr<std::function<void(int)>>(Poll)](int Left) {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!Dialog) {
            if (auto Again = Weak.lock(); Again && Left > 0) {
                QTimer::singleShot(10, [Again, Left] { (*Again)(Left - 1); });
            }
            return;
        }
        if (Seen) {
            *Seen = true;
        }
        const bool Accept = Body(*Dialog);
        if (Accept) {
            QMetaObject::invokeMethod(Dialog, "accept");
        }
        if (Dialog->isVisible()) {
            Dialog->reject();
        }
    };
    QTimer::singleShot(0, [Poll] { (*Poll)(500); });
}

inline QComboBox* EncodingBoxOf(QFileDialog& Dialog)
{
    return Dialog.findChild<QComboBox*>(QStringLiteral("CB_Encoding"));
}
