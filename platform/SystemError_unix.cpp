// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemError.h"

#include <cstring>

QString SystemMessage(int ErrorNumber)
{
    return QString::fromLocal8Bit(std::strerror(ErrorNumber));
}

int SystemErrorNumber(const std::error_code& Error)
{
    return Error.value();
}
