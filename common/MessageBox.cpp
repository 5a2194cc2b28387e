// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MessageBox.h"

#include "common/MyConfig.h"
#include "common/TextUnits.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Routes each message box to a test hook, the GUI's presenter or standard error. Both slots start
// empty and are read anew for each box, so a change takes effect from the next one.
TMessageBoxHook& TestHook()
{
    static TMessageBoxHook Hook;
    return Hook;
}

TMessageBoxHook& Presenter()
{
    static TMessageBoxHook Installed;
    return Installed;
}

} // namespace

#ifdef KESTRIX_TESTING
void SetMessageBoxHookForTesting(TMessageBoxHook Hook)
{
    TestHook() = std::move(Hook);
}
#endif

TMessageBoxHook SetMessageBoxPresenter(TMessageBoxHook NewPresenter)
{
    // The old presenter goes back to the caller, who can restore it later.
    return std::exchange(Presenter(), std::move(NewPresenter));
}

QString MessageBoxConsoleText(const QString& Caption, const QString& Text)
{
    QString Out;
    // Empty lines keep their caption without a trailing space: caption "K" with "a\n\nb" gives "K:
    // a", "K:" and "K: b". Empty text still gives one "K:" line.
    for (const QString& Line : FoldLineBreaksToLf(Text).split(u'\n')) {
        Out += Caption + u':';
        if (!Line.isEmpty())
            Out += u' ' + Line;
        Out += u'\n';
    }
    return Out;
}

void ShowMessageBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    if (TestHook()) {
        TestHook()(Kind, Caption, Text);
    } else if (Presenter()) {
        Presenter()(Kind, Caption, Text);
    } else {
        const QByteArray Bytes = MessageBoxConsoleText(Caption, Text).toLocal8Bit();
        std::fwrite(Bytes.constData(), 1, static_cast<size_t>(Bytes.size()), stderr);
        std::fflush(stderr);
    }
}

QString ApplicationErrorText(const QString& Message)
{
    // "Failed" gains a period, while "Done." and "Done!" stay, as '!' sorts below '.'.
    if (!Message.isEmpty() && Message.back().unicode() > u'.')
        return Message + u'.';
    return Message;
}

void ShowApplicationErrorBox(const QString& Message)
{
    ShowMessageBox(TMessageKind::Error, GetApplicationTitle(), ApplicationErrorText(Message));
}
