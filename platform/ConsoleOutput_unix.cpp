// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ConsoleOutput.h"

#include <QByteArray>

#include <cstdio>

namespace {

void WriteTo(std::FILE* Stream, const QString& Text)
{
    const QByteArray Bytes = Text.toUtf8();
    std::fwrite(Bytes.constData(), 1, static_cast<size_t>(Bytes.size()), Stream);
    std::fflush(Stream);
}

} // namespace

void WriteStandardOutput(const QString& Text)
{
    WriteTo(stdout, Text);
}

void WriteStandardError(const QString& Text)
{
    WriteTo(stderr, Text);
}
