// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/MyFunctionsGui.h"

#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "platform/PathNames.h"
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

// An address: a scheme of two or more characters before the first ":" (one
// letter before it is a drive).
bool IsAddress(const QString& Target)
{
    const qsizetype Colon = Target.indexOf(u':');
    if (Colon < 2)
        return false;
    for (qsizetype At = 0; At < Colon; ++At) {
        const char16_t C = Target.at(At).unicode();
        const bool Letter = (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
        const bool Other = (C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || C == u'.';
        if (!Letter && (At == 0 || !Other))
            return false;
    }
    return true;
}

} // namespace

bool OpenDocument(const QString& Target)
{
    ReapPendingChildren();
    // A file name goes to the shell, and into the warning, with the system's
    // own separators; an address stays as it is.
    const QString Shown = IsAddress(Target) ? Target : NativePathText(Target);
    TShellChild StillRunning;
    const int ErrorNumber = ShellOpen(Shown, ShellVerdictWait, &StillRunning);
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
    if (IsNoProgramToOpen(ErrorNumber)) {
        // "Package not installed (65)" would say nothing to the user.
        ShowMessageBox(TMessageKind::Warning, ResourceStrings::SCaptionWarning,
                       ResourceStrings::SNoProgramToOpen.arg(Shown));
        return false;
    }
    ShowMessageBox(TMessageKind::Warning, ResourceStrings::SCaptionWarning,
                   ResourceStrings::SCouldNotOpenFile.arg(Shown, SystemErrorText(ErrorNumber),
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
