// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/MyFunctionsGui.h"

#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "platform/ShellOpen.h"
#include "resources/ResourceStrings.h"
#include "ui/GuiApplication.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QSocketNotifier>

#include <vector>

namespace {

// How long OpenDocument waits for xdg-open's verdict. Desktop handlers answer
// well within it; xdg-open's generic mode runs the application in its own
// foreground, and is then taken as having accepted the target.
constexpr std::chrono::milliseconds ShellVerdictWait{1500};

// Children without a pidfd, reaped at the next call.
std::vector<TShellChild>& PendingChildren()
{
    static std::vector<TShellChild> Children;
    return Children;
}

void ReapPendingChildren()
{
    auto& Children = PendingChildren();
    std::erase_if(Children, [](TShellChild& Child) { return ReapShellChild(Child); });
}

// Reaps Child from the event loop once it ends, so that no zombie is left.
void WatchShellChild(TShellChild Child)
{
    if (Child.PidFd < 0 || !QCoreApplication::instance()) {
        PendingChildren().push_back(Child);
        return;
    }
    auto* Notifier =
        new QSocketNotifier(Child.PidFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [Notifier, Child]() mutable {
        // Off before the pidfd is closed, so the notifier never watches a stale descriptor.
        Notifier->setEnabled(false);
        if (ReapShellChild(Child)) {
            Notifier->deleteLater();
        } else {
            Notifier->setEnabled(true);
        }
    });
}

} // namespace

bool OpenDocument(const QString& Target)
{
    ReapPendingChildren();
    TShellChild StillRunning;
    const int ErrorNumber = ShellOpen(Target, ShellVerdictWait, &StillRunning);
    if (StillRunning.Pid > 0) {
        WatchShellChild(StillRunning);
    }
    if (ErrorNumber == 0) {
        return true;
    }
    if (ErrorNumber < 0) {
        // The target is fine; what is missing is the program to open it with.
        ShowMessageBox(TMessageKind::Warning, ResourceStrings::SCaptionWarning,
                       ResourceStrings::SCouldNotStartOpener.arg(Target, ShellOpenerName(),
                                                                 SystemErrorText(-ErrorNumber)));
        return false;
    }
    ShowMessageBox(TMessageKind::Warning, ResourceStrings::SCaptionWarning,
                   ResourceStrings::SCouldNotOpenFile.arg(Target, SystemErrorText(ErrorNumber),
                                                          QString::number(ErrorNumber)));
    return false;
}

int GetMenuBarHeight()
{
    // Measured once on a bar with one item, in the application's style and font.
    static const int Height = [] {
        QMenuBar Bar;
        Bar.addMenu(QStringLiteral("File"));
        return Bar.sizeHint().height();
    }();
    return Height;
}
