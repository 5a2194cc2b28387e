// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemError.h"

// Cuts SystemMessage's text back from its end: "Denied. \r\n" becomes "Denied".
QString SystemErrorText(int ErrorNumber)
{
    QString Text = SystemMessage(ErrorNumber);
    qsizetype N = Text.size();
    // N > 0 is tested first, or an all-blank text would read index -1.
    while (N > 0 && (Text.at(N - 1).unicode() <= 32 || Text.at(N - 1) == u'.'))
        --N;
    Text.truncate(N);
    return Text;
}
