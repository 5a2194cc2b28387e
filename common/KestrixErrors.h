// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"
#include "platform/SystemError.h"

#include <QString>

#include <exception>
#include <string>

// Errors travel as exceptions that carry a type name and a message: the
// command-line mode shows both ("EFCreateError: Cannot create file ...").
class KESTRIX_CORE_EXPORT EKestrixError : public std::exception
{
public:
    EKestrixError(QString TypeName, QString Message);

    const QString& TypeName() const { return FTypeName; }
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }

private:
    QString FTypeName;
    QString FMessage;
    std::string FWhat;
};

#define KESTRIX_ERROR_TYPE(Name, Base)                                                             \
    class KESTRIX_CORE_EXPORT Name : public Base                                                   \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(const QString& Message) : Base(QStringLiteral(#Name), Message) {}            \
                                                                                                   \
    protected:                                                                                     \
        Name(const QString& TypeName, const QString& Message) : Base(TypeName, Message) {}         \
    };

// The root of the program's own error types. Its boxes call it "Exception",
// the name users and scripts have always seen.
class KESTRIX_CORE_EXPORT EException : public EKestrixError
{
public:
    explicit EException(const QString& Message)
        : EKestrixError(QStringLiteral("Exception"), Message)
    {
    }

protected:
    EException(const QString& TypeName, const QString& Message) : EKestrixError(TypeName, Message)
    {
    }
};

KESTRIX_ERROR_TYPE(EStreamError, EException)
KESTRIX_ERROR_TYPE(EFCreateError, EStreamError)
KESTRIX_ERROR_TYPE(EFOpenError, EStreamError)
KESTRIX_ERROR_TYPE(EWriteError, EStreamError)
KESTRIX_ERROR_TYPE(EClipboardException, EException)
KESTRIX_ERROR_TYPE(EOutOfResources, EException)
KESTRIX_ERROR_TYPE(EOutOfMemory, EException)
// Options that no batch can meet, such as a length too short for every class.
KESTRIX_ERROR_TYPE(EOptionsError, EException)

#undef KESTRIX_ERROR_TYPE

// A caught error as its box shows it: the type name and the message. An
// EKestrixError gives its own, running out of memory is EOutOfMemory with
// "Out of memory", any other error is an EException ("Exception") with its what() text.
struct TErrorReport
{
    QString TypeName;
    QString Message;
};
KESTRIX_CORE_EXPORT TErrorReport ErrorReportOf(const std::exception& Error);

// A file name made absolute against the current directory, "." and ".."
// resolved, as the file messages show it.
QString AbsoluteFileName(const QString& FileName);

// "Cannot create file "<absolute name>". <system text>" for errno-style codes.
[[noreturn]] void RaiseCreateError(const QString& FileName, int ErrorNumber);
[[noreturn]] void RaiseOpenError(const QString& FileName, int ErrorNumber);
