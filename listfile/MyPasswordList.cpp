#include "listfile/MyPasswordList.h"

#include "common/KestrixErrors.h"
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
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        RaiseCreateError(FileName, errno);

    bool ok = true;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        throw EWriteError(ResourceStrings::SStreamWriteError);
}

void WritePasswordListFile(const QString& FileName, const QString& Text,
                           const QString& EncodingName)
{
    WritePasswordListFile(FileName, Text, EncodingFromName(EncodingName));
}
