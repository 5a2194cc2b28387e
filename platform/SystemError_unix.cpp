// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemError.h"

#include <cstring>

QString SystemErrorText(int ErrorNumber)
{
    QString text = QString::fromLocal8Bit(std::strerror(ErrorNumber));
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1).unicode() <= 32 || text.at(n - 1) == u'.'))
        --n;
    text.truncate(n);
    return text;
}

int SystemErrorNumber(const std::error_code& Error)
{
    return Error.value();
}
