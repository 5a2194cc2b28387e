// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemError.h"

#include <windows.h>

#include <cerrno>

// Looks up the system's text for a Windows error number, and turns a std::error_code into such a
// number, translating errno values on the way.
QString SystemMessage(int ErrorNumber)
{
    wchar_t* Buffer = nullptr;
    // The system allocates the text and stores its address in Buffer, hence the cast; inserts such
    // as %1 stay as they are, since no arguments are passed.
    const DWORD Length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(ErrorNumber), 0, reinterpret_cast<LPWSTR>(&Buffer), 0, nullptr);
    const QString Text =
        Length > 0 ? QString::fromWCharArray(Buffer, qsizetype(Length)) : QString();
    LocalFree(Buffer);
    return Text;
}

int SystemErrorNumber(const std::error_code& Error)
{
    // An errno passed on unchanged would name another error: EACCES is 13, which Windows reads as
    // ERROR_INVALID_DATA.
    if (Error.category() != std::generic_category())
        return Error.value();
    // libstdc++ makes folders with _wmkdir and reports its errno.
    switch (Error.value()) {
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_NAME;
    default:
        return ERROR_GEN_FAILURE;
    }
}
