#include "listfile/MyPasswordList.h"

#include "common/KestrixErrors.h"
#include "platform/FileDescriptor.h"
#include "resources/ResourceStrings.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void WritePasswordListFile(const QString& FileName, const QString& Text, TTextEncoding Encoding)
{
    // Converted before the file is touched, so that nothing is truncated for
    // a text that could not be written anyway.
    const QByteArray bytes = ByteOrderMark(Encoding) + EncodeText(Text, Encoding);

    const QByteArray path = QFile::encodeName(FileName);
    TFileDescriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.IsOpen())
        RaiseCreateError(FileName, errno);
    const int writeError = WriteAllBytes(fd.Get(), bytes);
    const int closeError = fd.Close();
    if (writeError != 0 || closeError != 0)
        throw EWriteError(ResourceStrings::SStreamWriteError);
}

void WritePasswordListFile(const QString& FileName, const QString& Text,
                           const QString& EncodingName)
{
    WritePasswordListFile(FileName, Text, EncodingFromName(EncodingName));
}
