// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/MySettings.h"

#include "common/MyConfig.h"
#include "common/MyFiles.h"
#include "common/TextCase.h"
#include "encoding/MyTextEncoding.h"

#include <climits>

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

// Names are compared by the system's upper-case mapping.
QString UpperName(QStringView Name)
{
    return UpperCaseText(Name);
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

// Far above any real settings file (a million keys take about 20 MB), and
// a stop for a path that leads to an endless device such as /dev/zero.
constexpr qsizetype MaximumFileSize = qsizetype(64) << 20;

// The rules of the settings file: a new one gets the permissions the umask
// allows; a replaced one keeps its mode and, where allowed, its owner. A file
// whose mode has no write bit is read-only, for root too, who could write it.
// A FIFO with no reader must not hang the closing window.
const TReplaceRules SettingsFileRules{
    .NewFileMode = 0666,
    .KeepOthersOwnership = true,
    .RefuseReadOnly = true,
    .OpenWithoutWaiting = true,
};

// Every surrogate that is not half of a pair becomes U+FFFD. It is no
// character: kept, the pool would count it as one, while every way out of
// the program (UTF-8, the clipboard) turns it into U+FFFD or "?", so the
// readout, the passwords and the saved file would disagree. Done here, as
// the file is read, all of them see the same U+FFFD.
void ReplaceLoneSurrogates(QString& Text)
{
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && Text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        Text[i] = QChar::ReplacementCharacter;
    }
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
    ReplaceLoneSurrogates(text);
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
    LoadSettingsFile(TNativeFileName::FromText(FileName), Options);
}

void LoadSettingsFile(const TNativeFileName& FileName, TPasswordOptions& Options)
{
    QByteArray bytes;
    if (!ReadWholeFile(FileName, MaximumFileSize, bytes)) {
        ApplySettings(TSettingsReader(), Options);
        return;
    }
    ApplySettings(TSettingsReader::FromBytes(bytes), Options);
}

void LoadSettings(TPasswordOptions& Options)
{
    LoadSettingsFile(GetSettingsNativeFileName(), Options);
}

namespace {

// A text as one value line: without CR and LF, which would end the line and
// make the rest a line of its own, and without NUL, which ends the text for
// the reader and so would cut off every key after it.
QString SingleLineValue(const QString& Text)
{
    QString Value = Text;
    Value.removeIf([](QChar C) { return C == u'\r' || C == u'\n' || C == u'\0'; });
    return Value;
}

} // namespace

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
    text += KeyCustomChars + u'=' + SingleLineValue(Options.CustomChars) + crlf;
    text += KeyCustomFormat + u'=' + SingleLineValue(Options.CustomFormat) + crlf;
    text += crlf;
    return ByteOrderMark(TTextEncoding::Utf8) + EncodeText(text, TTextEncoding::Utf8);
}

void SaveSettingsFile(const QString& FileName, const TPasswordOptions& Options)
{
    SaveSettingsFile(TNativeFileName::FromText(FileName), Options);
}

void SaveSettingsFile(const TNativeFileName& FileName, const TPasswordOptions& Options)
{
    WriteWholeFile(FileName, SettingsFileContent(Options), SettingsFileRules);
}

void SaveSettings(const TPasswordOptions& Options)
{
    CreateSettingsFolder();
    SaveSettingsFile(GetSettingsNativeFileName(), Options);
}
