// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/KestrixErrors.h"

#include "platform/PathNames.h"
#include "resources/ResourceStrings.h"

#include <QDir>

#include <new>

// Builds the program's exceptions and reduces any caught one to a type name and message. FWhat is
// composed here from the two members, not the moved-from parameters, so it must stay declared
// after them; what() then only returns a pointer into it. The Raise functions never return: they
// make the name absolute, add the system's text and throw.
EKestrixError::EKestrixError(QString TypeName, QString Message)
    : FTypeName(std::move(TypeName)), FMessage(std::move(Message)),
      FWhat((FTypeName + QStringLiteral(": ") + FMessage).toStdString())
{
}

TErrorReport ErrorReportOf(const std::exception& Error)
{
    if (const auto* Known = dynamic_cast<const EKestrixError*>(&Error))
        return {Known->TypeName(), Known->Message()};
    if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
        // A temporary object supplies the type name, so it stays the one its class declares.
        const EOutOfMemory OutOfMemory(ResourceStrings::SOutOfMemory);
        return {OutOfMemory.TypeName(), OutOfMemory.Message()};
    }
    const EException Other(QString::fromLocal8Bit(Error.what()));
    return {Other.TypeName(), Other.Message()};
}

QString AbsoluteFileName(const QString& FileName)
{
    if (IsAbsolutePath(FileName))
        return NativePathText(QDir::cleanPath(FileName));
    // With /w/b as the current directory, "../a.txt" becomes /w/a.txt.
    return NativePathText(QDir::cleanPath(QDir::currentPath() + u'/' + FileName));
}

void RaiseCreateError(const QString& FileName, int ErrorNumber)
{
    throw EFCreateError(ResourceStrings::SCannotCreateFile.arg(AbsoluteFileName(FileName),
                                                               SystemErrorText(ErrorNumber)));
}

void RaiseOpenError(const QString& FileName, int ErrorNumber)
{
    throw EFOpenError(ResourceStrings::SCannotOpenFile.arg(AbsoluteFileName(FileName),
                                                           SystemErrorText(ErrorNumber)));
}
