#include "common/KestrixErrors.h"

#include "resources/ResourceStrings.h"

#include <QDir>

#include <cstring>

EKestrixError::EKestrixError(QString TypeName, QString Message)
    : FTypeName(std::move(TypeName)), FMessage(std::move(Message)),
      FWhat((FTypeName + QStringLiteral(": ") + FMessage).toStdString())
{
}

QString SystemErrorText(int ErrorNumber)
{
    QString text = QString::fromLocal8Bit(std::strerror(ErrorNumber));
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1).unicode() <= 32 || text.at(n - 1) == u'.'))
        --n;
    text.truncate(n);
    return text;
}

QString AbsoluteFileName(const QString& FileName)
{
    if (FileName.startsWith(u'/'))
        return QDir::cleanPath(FileName);
    return QDir::cleanPath(QDir::currentPath() + u'/' + FileName);
}

void RaiseCreateError(const QString& FileName, int ErrorNumber)
{
    throw EFCreateError(ResourceStrings::SCannotCreateFile.arg(AbsoluteFileName(FileName),
                                                               SystemErrorText(ErrorNumber)));
}

void RaiseOpenError(const QString& FileName, int ErrorNumber)
{
    throw EFOpenError(
        ResourceStrings::SCannotOpenFile.arg(AbsoluteFileName(FileName), SystemErrorText(ErrorNumber)));
}
