// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemError.h"

#include <cstring>

QString SystemErrorText(int ErrorNumber)
{
    QString Text = QString::fromLocal8Bit(std::strerror(ErrorNumber));
    qsizetype N = Text.size();
    while (N > 0 && (Text.at(N - 1).unicode() <= 32 || Text.at(N - 1) == u'.'))
        --N;
    Text.truncate(N);
    return Text;
}

int SystemErrorNumber(const std::error_code& Error)
{
    return Error.value();
}
