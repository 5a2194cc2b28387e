// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ExecutablePath.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <unistd.h>

TNativeFileName ReadExecutablePath(int& Error)
{
    Error = 0;
    // The link's length is not known in advance; grow the buffer until it fits.
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            Error = errno;
            return TNativeFileName();
        }
        // Only an absolute path names the executable wherever the process is.
        if (n == 0 || buffer.at(0) != '/') {
            Error = ENOENT;
            return TNativeFileName();
        }
        if (n < buffer.size())
            return TNativeFileName::FromBytes(buffer.left(n));
        buffer.resize(buffer.size() * 2);
    }
}
