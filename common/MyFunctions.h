#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// True when no UTF-16 code unit of S is above 127; true for the empty text.
bool IsAsciiText(const QString& S);

// A uniform integer from the closed interval between A and B (either order),
// drawn from the system's cryptographically secure generator.
std::int32_t RandomBetween(std::int32_t A, std::int32_t B);
// A fair coin from the same source.
bool RandomBoolean();

// S without its trailing run of CR and LF characters.
QString TrimTrailingLineBreaks(const QString& S);

// List tools over any list of strings; each line is replaced in place.
void UpperCaseLines(QStringList& Lines);
void LowerCaseLines(QStringList& Lines);
void RandomCaseLines(QStringList& Lines);
// True when no two lines are equal by IsSameString. On false, Duplicate (when
// given) holds the last line, in list order, that equals some other line.
bool LinesAreUnique(const QStringList& Lines, bool IgnoreEmpty, QString* Duplicate = nullptr);
// Equality under the collator of the default locale at its default strength.
bool IsSameString(const QString& A, const QString& B);
