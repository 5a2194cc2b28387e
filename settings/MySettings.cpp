#include "settings/MySettings.h"

#include "common/KestrixErrors.h"
#include "common/MyConfig.h"
#include "encoding/MyTextEncoding.h"
#include "resources/ResourceStrings.h"

#include <QFile>
#include <QRandomGenerator>

#include <unicode/uchar.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString KeyPasswordLength = QStringLiteral("PasswordLength");
const QString KeyNumberOfPasswords = QStringLiteral("NumberOfPasswords");
const QString KeyUseLowerLetters = QStringLiteral("UseLowerLetters");
const QString KeyUseUpperLetters = QStringLiteral("UseUpperLetters");
const QString KeyUseDigits = QStringLiteral("UseDigits");
const QString KeyDoubleDigitProbability = QStringLiteral("DoubleDigitProbability");
const QString KeyNoSimilarChars = QStringLiteral("NoSimilarChars");
const QString KeyUseCustomChars = QStringLiteral("UseCustomChars");
const QString KeyCustomChars = QStringLiteral("CustomChars");
const QString KeyUseCustomFormat = QStringLiteral("UseCustomFormat");
const QString KeyCustomFormat = QStringLiteral("CustomFormat");

constexpr qint32 MinimumNumber = 1;
constexpr qint32 MaximumNumber = 1000;

QStringView TrimControls(QStringView S)
{
    qsizetype begin = 0;
    qsizetype end = S.size();
    while (begin < end && S[begin].unicode() <= 32)
        ++begin;
    while (end > begin && S[end - 1].unicode() <= 32)
        --end;
    return S.sliced(begin, end - begin);
}

// Names are compared by the simple upper-case mapping, one code point at a time.
QString UpperName(QStringView Name)
{
    QString upper(Name.size(), Qt::Uninitialized);
    QChar* out = upper.data();
    const qsizetype n = Name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = Name[i].unicode();
        if (c < 0x80) {
            out[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && Name[i + 1].isLowSurrogate()) {
            const char32_t u =
                char32_t(u_toupper(UChar32(QChar::surrogateToUcs4(Name[i], Name[i + 1]))));
            out[i] = QChar(QChar::highSurrogate(u));
            out[++i] = QChar(QChar::lowSurrogate(u));
        } else if (QChar::isSurrogate(c)) {
            out[i] = QChar(c);
        } else {
            // The simple mapping keeps a BMP character in the BMP.
            out[i] = QChar(char16_t(u_toupper(UChar32(c))));
        }
    }
    return upper;
}

int HexDigit(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    return -1;
}

// The whole file, or false when there is none. A file that is there but
// cannot be read raises the file-open error.
bool ReadSettingsBytes(const QString& FileName, QByteArray& Bytes)
{
    const QByteArray path = QFile::encodeName(FileName);
    // O_NONBLOCK: a FIFO at the path must not hang the start.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        RaiseOpenError(FileName, errno);
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < INT_MAX)
        Bytes.reserve(qsizetype(st.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            Bytes.append(buffer, n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd);
        RaiseOpenError(FileName, error);
    }
    ::close(fd);
    return true;
}

bool WriteAll(int Fd, const QByteArray& Bytes)
{
    const char* p = Bytes.constData();
    qsizetype left = Bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(Fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

[[noreturn]] void RaiseWriteError()
{
    throw EWriteError(ResourceStrings::SStreamWriteError);
}

// Writes into the existing file itself. Used where no file can be put beside
// it (a folder the user may not write, while the file may be written) and for
// anything that is not a regular file, which a rename must never replace.
void WriteInPlace(const QString& FileName, const QByteArray& Path, bool Regular,
                  const QByteArray& Content)
{
    const int fd = ::open(Path.constData(), O_WRONLY | O_CLOEXEC | (Regular ? 0 : O_TRUNC));
    if (fd < 0)
        RaiseCreateError(FileName, errno);
    // Overwriting first and cutting off the rest afterwards needs no new disk
    // space for the part the old file already had.
    bool ok = WriteAll(fd, Content);
    if (ok && Regular)
        ok = ::ftruncate(fd, off_t(Content.size())) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        RaiseWriteError();
}

QByteArray TemporaryNameBeside(const QByteArray& Path)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype slash = Path.lastIndexOf('/');
    QByteArray name = Path.left(slash + 1) + '.' + Path.mid(slash + 1) + '.';
    for (int i = 0; i < 8; ++i)
        name += digits[QRandomGenerator::global()->bounded(36)];
    return name;
}

// Follows a symbolic link at the settings path, so that the file it points
// to is replaced and the link stays.
QByteArray ResolvedPath(const QByteArray& Path)
{
    struct stat st;
    if (::lstat(Path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return Path;
    char* real = ::realpath(Path.constData(), nullptr);
    if (!real)
        return Path;
    QByteArray resolved(real);
    std::free(real);
    return resolved;
}

} // namespace

QString SettingsFileText(const QByteArray& Bytes)
{
    return SettingsFileText(Bytes, AnsiCodeSetName());
}

QString SettingsFileText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet)
{
    QString text;
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")) {
        const bool bigEndian = uchar(Bytes.at(0)) == 0xFE;
        // An odd last byte is no code unit and is left out.
        const qsizetype units = (Bytes.size() - 2) / 2;
        text.resize(units);
        const auto* p = reinterpret_cast<const uchar*>(Bytes.constData()) + 2;
        QChar* out = text.data();
        for (qsizetype i = 0; i < units; ++i, p += 2)
            out[i] = QChar(bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]));
    } else if (Bytes.startsWith("\xEF\xBB\xBF")) {
        text = DecodeUtf8Strict(Bytes.constData() + 3, Bytes.size() - 3).value_or(QString());
    } else {
        text = DecodeAnsiText(Bytes, AnsiCodeSet);
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

std::optional<qint32> ParseSettingsInteger(QStringView Value)
{
    qsizetype i = 0;
    const qsizetype n = Value.size();
    bool negative = false;
    if (i < n && (Value[i] == u'+' || Value[i] == u'-')) {
        negative = Value[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (Value[i] == u'$' || Value[i] == u'x' || Value[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && Value[i] == u'0' && (Value[i + 1] == u'x' || Value[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return std::nullopt;

    if (hex) {
        quint32 pattern = 0;
        for (; i < n; ++i) {
            const int digit = HexDigit(Value[i].unicode());
            if (digit < 0 || pattern > 0x0FFFFFFFu)
                return std::nullopt;
            pattern = pattern << 4 | quint32(digit);
        }
        // Two's complement: the sign negates the 32-bit pattern.
        return qint32(negative ? 0u - pattern : pattern);
    }

    // Accumulated as a negative number, which reaches down to INT_MIN.
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = Value[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(INT_MAX) + 1)
            return std::nullopt;
    }
    if (!negative && magnitude > INT_MAX)
        return std::nullopt;
    return qint32(negative ? -magnitude : magnitude);
}

TSettingsReader TSettingsReader::FromBytes(const QByteArray& Bytes)
{
    return FromText(SettingsFileText(Bytes));
}

TSettingsReader TSettingsReader::FromBytes(const QByteArray& Bytes, const QByteArray& AnsiCodeSet)
{
    return FromText(SettingsFileText(Bytes, AnsiCodeSet));
}

TSettingsReader TSettingsReader::FromText(QStringView Text)
{
    static const QString general = QStringLiteral("GENERAL");
    TSettingsReader reader;
    bool inGeneral = false;
    const qsizetype n = Text.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && Text[end] != u'\r' && Text[end] != u'\n')
            ++end;
        const QStringView line = TrimControls(Text.sliced(start, end - start));
        start = end + 1;
        if (end + 1 < n && Text[end] == u'\r' && Text[end + 1] == u'\n')
            ++start;
        if (end == n)
            start = n + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            inGeneral = UpperName(TrimControls(line.sliced(1, line.size() - 2))) == general;
            // Only the last General section counts.
            if (inGeneral)
                reader.FValues.clear();
            continue;
        }
        if (!inGeneral)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        reader.FValues.insert(UpperName(TrimControls(line.first(equals))),
                              TrimControls(line.sliced(equals + 1)).toString());
    }
    return reader;
}

std::optional<QString> TSettingsReader::Value(QStringView Key) const
{
    const auto found = FValues.constFind(UpperName(Key));
    if (found == FValues.constEnd())
        return std::nullopt;
    return *found;
}

qint32 TSettingsReader::ReadInteger(QStringView Key, qint32 Default) const
{
    const auto found = FValues.constFind(UpperName(Key));
    if (found == FValues.constEnd())
        return Default;
    return ParseSettingsInteger(*found).value_or(Default);
}

bool TSettingsReader::ReadBool(QStringView Key, bool Default) const
{
    return ReadInteger(Key, Default ? 1 : 0) != 0;
}

QString TSettingsReader::ReadText(QStringView Key, const QString& Default) const
{
    return Value(Key).value_or(Default);
}

void ApplySettings(const TSettingsReader& Reader, TPasswordOptions& Options)
{
    Options.PasswordLength =
        qBound(MinimumNumber, Reader.ReadInteger(KeyPasswordLength, Options.PasswordLength),
               MaximumNumber);
    Options.NumberOfPasswords =
        qBound(MinimumNumber, Reader.ReadInteger(KeyNumberOfPasswords, Options.NumberOfPasswords),
               MaximumNumber);
    Options.UseLowerLetters = Reader.ReadBool(KeyUseLowerLetters, Options.UseLowerLetters);
    Options.UseUpperLetters = Reader.ReadBool(KeyUseUpperLetters, Options.UseUpperLetters);
    Options.UseDigits = Reader.ReadBool(KeyUseDigits, Options.UseDigits);
    Options.DoubleDigitProbability =
        Reader.ReadBool(KeyDoubleDigitProbability, Options.DoubleDigitProbability);
    Options.NoSimilarChars = Reader.ReadBool(KeyNoSimilarChars, Options.NoSimilarChars);

    // As the window's edit does: a new custom text switches its option on or off.
    const QString customChars = Reader.ReadText(KeyCustomChars, Options.CustomChars);
    if (customChars != Options.CustomChars) {
        Options.CustomChars = customChars;
        Options.UseCustomChars = !customChars.isEmpty();
    }
    // Setting the format text leaves its option alone.
    Options.CustomFormat = Reader.ReadText(KeyCustomFormat, Options.CustomFormat);

    Options.UseCustomChars = Reader.ReadBool(KeyUseCustomChars, Options.UseCustomChars);
    Options.UseCustomFormat = Reader.ReadBool(KeyUseCustomFormat, Options.UseCustomFormat);
}

void LoadSettingsFile(const QString& FileName, TPasswordOptions& Options)
{
    QByteArray bytes;
    if (!ReadSettingsBytes(FileName, bytes)) {
        ApplySettings(TSettingsReader(), Options);
        return;
    }
    ApplySettings(TSettingsReader::FromBytes(bytes), Options);
}

void LoadSettings(TPasswordOptions& Options)
{
    LoadSettingsFile(GetSettingsFileName(), Options);
}

QByteArray SettingsFileContent(const TPasswordOptions& Options)
{
    const auto flag = [](bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); };
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("[General]") + crlf;
    text += KeyPasswordLength + u'=' + QString::number(Options.PasswordLength) + crlf;
    text += KeyNumberOfPasswords + u'=' + QString::number(Options.NumberOfPasswords) + crlf;
    text += KeyUseLowerLetters + u'=' + flag(Options.UseLowerLetters) + crlf;
    text += KeyUseUpperLetters + u'=' + flag(Options.UseUpperLetters) + crlf;
    text += KeyUseDigits + u'=' + flag(Options.UseDigits) + crlf;
    text += KeyDoubleDigitProbability + u'=' + flag(Options.DoubleDigitProbability) + crlf;
    text += KeyNoSimilarChars + u'=' + flag(Options.NoSimilarChars) + crlf;
    text += KeyUseCustomChars + u'=' + flag(Options.UseCustomChars) + crlf;
    text += KeyUseCustomFormat + u'=' + flag(Options.UseCustomFormat) + crlf;
    text += KeyCustomChars + u'=' + Options.CustomChars + crlf;
    text += KeyCustomFormat + u'=' + Options.CustomFormat + crlf;
    text += crlf;
    return ByteOrderMark(TTextEncoding::Utf8) + EncodeText(text, TTextEncoding::Utf8);
}

void SaveSettingsFile(const QString& FileName, const TPasswordOptions& Options)
{
    const QByteArray content = SettingsFileContent(Options);
    const QByteArray path = ResolvedPath(QFile::encodeName(FileName));

    struct stat st;
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        RaiseCreateError(FileName, errno);
    if (exists) {
        if (S_ISDIR(st.st_mode))
            RaiseCreateError(FileName, EISDIR);
        // A rename would replace a read-only file as well; it is refused as
        // writing into it would be.
        if (::access(path.constData(), W_OK) != 0)
            RaiseCreateError(FileName, errno);
        if (!S_ISREG(st.st_mode)) {
            WriteInPlace(FileName, path, false, content);
            return;
        }
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryNameBeside(path);
        // 0666: a new settings file gets the permissions the umask allows.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM)) {
            WriteInPlace(FileName, path, true, content);
            return;
        }
        RaiseCreateError(FileName, error);
    }

    if (exists) {
        // The replacement keeps the old file's mode and, where allowed, its owner.
        ::fchmod(fd, st.st_mode & 07777);
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
            ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; the new file then stays ours.
        }
    }
    bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temporary.constData());
        RaiseWriteError();
    }
    if (::rename(temporary.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        RaiseCreateError(FileName, error);
    }
}

void SaveSettings(const TPasswordOptions& Options)
{
    SaveSettingsFile(GetSettingsFileName(), Options);
}
