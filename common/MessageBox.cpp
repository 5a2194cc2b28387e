// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MessageBox.h"

#include "common/MyConfig.h"
#include "common/TextUnits.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

TMessageBoxHook& TestHook()
{
    static TMessageBoxHook hook;
    return hook;
}

TMessageBoxHook& Presenter()
{
    static TMessageBoxHook presenter;
    return presenter;
}

} // namespace

void SetMessageBoxHook(TMessageBoxHook Hook)
{
    TestHook() = std::move(Hook);
}

TMessageBoxHook SetMessageBoxPresenter(TMessageBoxHook Presenter_)
{
    return std::exchange(Presenter(), std::move(Presenter_));
}

QString MessageBoxConsoleText(const QString& Caption, const QString& Text)
{
    QString out;
    for (const QString& line : FoldLineBreaksToLf(Text).split(u'\n')) {
        out += Caption + u':';
        if (!line.isEmpty())
            out += u' ' + line;
        out += u'\n';
    }
    return out;
}

void ShowMessageBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    if (TestHook()) {
        TestHook()(Kind, Caption, Text);
    } else if (Presenter()) {
        Presenter()(Kind, Caption, Text);
    } else {
        const QByteArray bytes = MessageBoxConsoleText(Caption, Text).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }
}

QString ApplicationErrorText(const QString& Message)
{
    if (!Message.isEmpty() && Message.back().unicode() > u'.')
        return Message + u'.';
    return Message;
}

void ShowApplicationErrorBox(const QString& Message)
{
    ShowMessageBox(TMessageKind::Error, GetApplicationTitle(), ApplicationErrorText(Message));
}
