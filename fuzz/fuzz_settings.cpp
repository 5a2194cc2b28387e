// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings reader on any bytes: the options that come out are always in
// range, what the program writes for them reads back the same, and the
// integer rule agrees with a plain model of it.

#include "common/TextUnits.h"
#include "settings/MySettings.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool HasLoneSurrogate(const QString& Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (IsSurrogatePairAt(Text, i))
            ++i;
        else if (Text.at(i).isSurrogate())
            return true;
    }
    return false;
}

bool IsTrimmedValue(const QString& Text)
{
    if (!Text.isEmpty() && (Text.front().unicode() <= 32 || Text.back().unicode() <= 32))
        return false;
    return !Text.contains(u'\r') && !Text.contains(u'\n') && !Text.contains(QChar(0));
}

// The integer rule written out the long way round, over 64-bit arithmetic.
std::optional<qint32> ModelInteger(const std::string& S)
{
    size_t i = 0;
    bool negative = false;
    if (i < S.size() && (S[i] == '+' || S[i] == '-'))
        negative = S[i++] == '-';
    int base = 10;
    if (S.compare(i, 1, "$") == 0 || S.compare(i, 1, "x") == 0 || S.compare(i, 1, "X") == 0) {
        base = 16;
        i += 1;
    } else if (S.compare(i, 2, "0x") == 0 || S.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    }
    if (i == S.size())
        return std::nullopt;
    for (size_t k = i; k < S.size(); ++k) {
        const char c = S[k];
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && hex))
            return std::nullopt;
    }
    size_t first = i;
    while (first + 1 < S.size() && S[first] == '0')
        ++first;
    if (S.size() - first > 12)
        return std::nullopt; // far beyond 32 bits either way
    std::uint64_t value = 0;
    std::from_chars(S.data() + first, S.data() + S.size(), value, base);
    if (base == 16) {
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
        const std::uint32_t pattern = std::uint32_t(value);
        return qint32(negative ? 0u - pattern : pattern);
    }
    const std::int64_t signedValue = negative ? -std::int64_t(value) : std::int64_t(value);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return qint32(signedValue);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    static const QByteArray codeSets[] = {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "EUC-JP"};
    const QByteArray& codeSet = codeSets[Size == 0 ? 0 : Data[Size - 1] % 4];

    TPasswordOptions options;
    ApplySettings(TSettingsReader::FromBytes(bytes, codeSet), options);
    if (options.PasswordLength < 1 || options.PasswordLength > 1000 ||
        options.NumberOfPasswords < 1 || options.NumberOfPasswords > 1000)
        std::abort();
    if (!IsTrimmedValue(options.CustomChars) || !IsTrimmedValue(options.CustomFormat))
        std::abort();

    // What the program writes for these options reads back as the same
    // options, from any starting point. A lone surrogate (possible through a
    // UTF-16 file) is written as U+FFFD and so cannot come back.
    const QByteArray written = SettingsFileContent(options);
    TPasswordOptions reread;
    reread.PasswordLength = 999;
    reread.UseDigits = false;
    reread.CustomChars = QStringLiteral("previous");
    ApplySettings(TSettingsReader::FromBytes(written, "ANSI_X3.4-1968"), reread);
    if (!HasLoneSurrogate(options.CustomChars) && !HasLoneSurrogate(options.CustomFormat) &&
        !(reread == options))
        std::abort();
    if (reread.PasswordLength != options.PasswordLength || reread.UseDigits != options.UseDigits)
        std::abort();

    // The integer rule on the raw bytes as Latin-1 text.
    const std::string raw(reinterpret_cast<const char*>(Data), Size < 40 ? Size : 40);
    const std::optional<qint32> parsed = ParseSettingsInteger(QString::fromLatin1(raw));
    if (parsed != ModelInteger(raw))
        std::abort();
    if (parsed && ParseSettingsInteger(QString::number(*parsed)) != parsed)
        std::abort();
    return 0;
}
