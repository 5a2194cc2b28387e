// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/MySettings.h"

#include "common/MyConfig.h"
#include "common/MyFiles.h"
#include "common/TextCase.h"
#include "common/TextUnits.h"
#include "encoding/MyTextEncoding.h"

#include <algorithm>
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
// The further options, written only where they differ from their defaults.
const QString KeyEveryClassAtLeastOnce = QStringLiteral("EveryClassAtLeastOnce");
const QString KeyExcludedChars = QStringLiteral("ExcludedChars");
const QString KeyClearClipboardSeconds = QStringLiteral("ClearClipboardSeconds");
// The language of the windows and messages; absent: the system's.
const QString KeyLanguage = QStringLiteral("Language");

constexpr qint32 MinimumNumber = 1;
constexpr qint32 MaximumNumber = 1000;

QStringView TrimControls(QStringView S)
{
    qsizetype Begin = 0;
    qsizetype End = S.size();
    while (Begin < End && S[Begin].unicode() <= 32)
        ++Begin;
    while (End > Begin && S[End - 1].unicode() <= 32)
        --End;
    return S.sliced(Begin, End - Begin);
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
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = Text.at(I);
        if (!C.isSurrogate())
            continue;
        if (C.isHighSurrogate() && I + 1 < N && Text.at(I + 1).isLowSurrogate()) {
            ++I;
            continue;
        }
        Text[I] = QChar::ReplacementCharacter;
    }
}

} // namespace

QString SettingsFileText(const QByteArray& Bytes)
{
    return SettingsFileText(Bytes, AnsiCodeSetName());
}

QString SettingsFileText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet)
{
    QString Text;
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")) {
        const bool BigEndian = uchar(Bytes.at(0)) == 0xFE;
        // An odd last byte is no code unit and is left out.
        const qsizetype Units = (Bytes.size() - 2) / 2;
        Text.resize(Units);
        const auto* P = reinterpret_cast<const uchar*>(Bytes.constData()) + 2;
        QChar* Out = Text.data();
        for (qsizetype I = 0; I < Units; ++I, P += 2)
            Out[I] = QChar(BigEndian ? char16_t(P[0] << 8 | P[1]) : char16_t(P[1] << 8 | P[0]));
    } else if (Bytes.startsWith("\xEF\xBB\xBF")) {
        Text = DecodeUtf8Strict(Bytes.constData() + 3, Bytes.size() - 3).value_or(QString());
    } else {
        Text = DecodeAnsiText(Bytes, AnsiCodeSet);
    }
    const qsizetype Nul = Text.indexOf(QChar(0));
    if (Nul >= 0)
        Text.truncate(Nul);
    ReplaceLoneSurrogates(Text);
    return Text;
}

std::optional<qint32> ParseSettingsInteger(QStringView Value)
{
    qsizetype I = 0;
    const qsizetype N = Value.size();
    bool Negative = false;
    if (I < N && (Value[I] == u'+' || Value[I] == u'-')) {
        Negative = Value[I] == u'-';
        ++I;
    }
    bool Hex = false;
    if (I < N && (Value[I] == u'$' || Value[I] == u'x' || Value[I] == u'X')) {
        Hex = true;
        ++I;
    } else if (I + 1 < N && Value[I] == u'0' && (Value[I + 1] == u'x' || Value[I + 1] == u'X')) {
        Hex = true;
        I += 2;
    }
    if (I == N)
        return std::nullopt;

    if (Hex) {
        quint32 Pattern = 0;
        for (; I < N; ++I) {
            const int Digit = HexDigit(Value[I].unicode());
            if (Digit < 0 || Pattern > 0x0FFFFFFFu)
                return std::nullopt;
            Pattern = Pattern << 4 | quint32(Digit);
        }
        // Two's complement: the sign negates the 32-bit pattern.
        return qint32(Negative ? 0u - Pattern : Pattern);
    }

    // Accumulated as a negative number, which reaches down to INT_MIN.
    qint64 Magnitude = 0;
    for (; I < N; ++I) {
        const char16_t C = Value[I].unicode();
        if (C < u'0' || C > u'9')
            return std::nullopt;
        Magnitude = Magnitude * 10 + (C - u'0');
        if (Magnitude > qint64(INT_MAX) + 1)
            return std::nullopt;
    }
    if (!Negative && Magnitude > INT_MAX)
        return std::nullopt;
    return qint32(Negative ? -Magnitude : Magnitude);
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
    static const QString General = QStringLiteral("GENERAL");
    TSettingsReader Reader;
    bool InGeneral = false;
    const qsizetype N = Text.size();
    qsizetype Start = 0;
    while (Start <= N) {
        qsizetype End = Start;
        while (End < N && !IsLineBreak(Text[End]))
            ++End;
        const QStringView Line = TrimControls(Text.sliced(Start, End - Start));
        // Past the line break; past the end after the last line.
        Start = End + std::max<qsizetype>(1, LineBreakSizeAt(Text, End));

        if (Line.isEmpty() || Line.front() == u';')
            continue;
        if (Line.size() >= 2 && Line.front() == u'[' && Line.back() == u']') {
            InGeneral = UpperName(TrimControls(Line.sliced(1, Line.size() - 2))) == General;
            // Only the last General section counts.
            if (InGeneral)
                Reader.FValues.clear();
            continue;
        }
        if (!InGeneral)
            continue;
        const qsizetype Equals = Line.indexOf(u'=');
        if (Equals < 0)
            continue;
        Reader.FValues.insert(UpperName(TrimControls(Line.first(Equals))),
                              TrimControls(Line.sliced(Equals + 1)).toString());
    }
    return Reader;
}

std::optional<QString> TSettingsReader::Value(QStringView Key) const
{
    const auto Found = FValues.constFind(UpperName(Key));
    if (Found == FValues.constEnd())
        return std::nullopt;
    return *Found;
}

qint32 TSettingsReader::ReadInteger(QStringView Key, qint32 Default) const
{
    const auto Found = FValues.constFind(UpperName(Key));
    if (Found == FValues.constEnd())
        return Default;
    return ParseSettingsInteger(*Found).value_or(Default);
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
    const QString CustomChars = Reader.ReadText(KeyCustomChars, Options.CustomChars);
    if (CustomChars != Options.CustomChars) {
        Options.CustomChars = CustomChars;
        Options.UseCustomChars = !CustomChars.isEmpty();
    }
    // Setting the format text leaves its option alone.
    Options.CustomFormat = Reader.ReadText(KeyCustomFormat, Options.CustomFormat);

    Options.UseCustomChars = Reader.ReadBool(KeyUseCustomChars, Options.UseCustomChars);
    Options.UseCustomFormat = Reader.ReadBool(KeyUseCustomFormat, Options.UseCustomFormat);

    Options.EveryClassAtLeastOnce =
        Reader.ReadBool(KeyEveryClassAtLeastOnce, Options.EveryClassAtLeastOnce);
    Options.ExcludedChars = Reader.ReadText(KeyExcludedChars, Options.ExcludedChars);
    // A negative time means never; a day at most, as a longer one is surely a slip.
    const qint32 Seconds =
        Reader.ReadInteger(KeyClearClipboardSeconds, Options.ClearClipboardSeconds);
    Options.ClearClipboardSeconds = qBound(0, Seconds, MaximumClearClipboardSeconds);
    Options.Language = Reader.ReadText(KeyLanguage, Options.Language).trimmed();
}

void LoadSettingsFile(const QString& FileName, TPasswordOptions& Options)
{
    LoadSettingsFile(TNativeFileName::FromText(FileName), Options);
}

void LoadSettingsFile(const TNativeFileName& FileName, TPasswordOptions& Options)
{
    QByteArray Bytes;
    if (!ReadWholeFile(FileName, MaximumFileSize, Bytes)) {
        ApplySettings(TSettingsReader(), Options);
        return;
    }
    ApplySettings(TSettingsReader::FromBytes(Bytes), Options);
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
    Value.removeIf([](QChar C) { return IsLineBreak(C) || C == u'\0'; });
    return Value;
}

} // namespace

QByteArray SettingsFileContent(const TPasswordOptions& Options)
{
    const auto Flag = [](bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); };
    const QString Crlf = QStringLiteral("\r\n");
    QString Text;
    Text += QStringLiteral("[General]") + Crlf;
    Text += KeyPasswordLength + u'=' + QString::number(Options.PasswordLength) + Crlf;
    Text += KeyNumberOfPasswords + u'=' + QString::number(Options.NumberOfPasswords) + Crlf;
    Text += KeyUseLowerLetters + u'=' + Flag(Options.UseLowerLetters) + Crlf;
    Text += KeyUseUpperLetters + u'=' + Flag(Options.UseUpperLetters) + Crlf;
    Text += KeyUseDigits + u'=' + Flag(Options.UseDigits) + Crlf;
    Text += KeyDoubleDigitProbability + u'=' + Flag(Options.DoubleDigitProbability) + Crlf;
    Text += KeyNoSimilarChars + u'=' + Flag(Options.NoSimilarChars) + Crlf;
    Text += KeyUseCustomChars + u'=' + Flag(Options.UseCustomChars) + Crlf;
    Text += KeyUseCustomFormat + u'=' + Flag(Options.UseCustomFormat) + Crlf;
    Text += KeyCustomChars + u'=' + SingleLineValue(Options.CustomChars) + Crlf;
    Text += KeyCustomFormat + u'=' + SingleLineValue(Options.CustomFormat) + Crlf;
    // So that a file of default options keeps its thirteen lines.
    const TPasswordOptions Defaults;
    if (Options.EveryClassAtLeastOnce != Defaults.EveryClassAtLeastOnce)
        Text += KeyEveryClassAtLeastOnce + u'=' + Flag(Options.EveryClassAtLeastOnce) + Crlf;
    if (const QString Excluded = SingleLineValue(Options.ExcludedChars);
        Excluded != Defaults.ExcludedChars)
        Text += KeyExcludedChars + u'=' + Excluded + Crlf;
    if (Options.ClearClipboardSeconds != Defaults.ClearClipboardSeconds)
        Text +=
            KeyClearClipboardSeconds + u'=' + QString::number(Options.ClearClipboardSeconds) + Crlf;
    if (const QString Language = SingleLineValue(Options.Language); !Language.isEmpty())
        Text += KeyLanguage + u'=' + Language + Crlf;
    Text += Crlf;
    return ByteOrderMark(TTextEncoding::Utf8) + EncodeText(Text, TTextEncoding::Utf8);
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
