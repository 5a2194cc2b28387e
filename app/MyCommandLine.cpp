// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MyCommandLine.h"

#include "resources/ResourceStrings.h"

namespace {

char16_t AsciiLower(char16_t C)
{
    // 'F' (0x46) plus 32 gives 'f' (0x66); a character outside A to Z, such as U+0130, comes back
    // unchanged.
    return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C;
}

// Not QString::compare: its case folding is Unicode's, and "/FİLE" must not match.
bool SameIgnoringAsciiCase(const QString& A, QStringView B)
{
    // The loop uses A's positions to index B, so the lengths must agree first; "/files" against
    // "/file" ends here.
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (AsciiLower(A.at(I).unicode()) != AsciiLower(B.at(I).unicode()))
            return false;
    }
    return true;
}

} // namespace

QList<TNativeFileName> WithoutEmptyParameters(QList<TNativeFileName> Parameters)
{
    // The list was taken by value, so the removal works on this function's own copy.
    Parameters.removeIf([](const TNativeFileName& Parameter) { return Parameter.IsEmpty(); });
    return Parameters;
}

TSwitch ClassifySwitch(const QString& Parameter)
{
    if (SameIgnoringAsciiCase(Parameter, u"/file"))
        return TSwitch::File;
    if (SameIgnoringAsciiCase(Parameter, u"/clipboard"))
        return TSwitch::Clipboard;
    // Only whole matches count: "/FILE" is File, but "file", "/file " and an empty parameter end
    // up here.
    return TSwitch::None;
}

QString ComposeCommandLineError(const QString& TypeName, const QString& Message)
{
    return ResourceStrings::SCommandLineError + QStringLiteral("\r\r") + TypeName +
           QStringLiteral(": ") + Message;
}
