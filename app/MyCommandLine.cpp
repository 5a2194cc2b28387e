// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MyCommandLine.h"

#include "KestrixBuildConfig.h"
#include "resources/ResourceStrings.h"
#include "versioninfo/MyVersionInfo.h"

namespace {

char16_t AsciiLower(char16_t C)
{
    // Only A to Z move, by 32: "F" (0x46) becomes "f" (0x66). Everything else, "İ" included, comes
    // back unchanged.
    return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C;
}

// Not QString::compare: its case folding is Unicode's, and "/FİLE" must not match.
bool SameIgnoringAsciiCase(const QString& A, QStringView B)
{
    // Equal lengths keep B.at(I) in range in the loop below.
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
    // The list may come out empty, so a caller has to check before it takes the first parameter.
    Parameters.removeIf([](const TNativeFileName& Parameter) { return Parameter.IsEmpty(); });
    return Parameters;
}

TSwitch ClassifySwitch(const QString& Parameter)
{
    if (SameIgnoringAsciiCase(Parameter, u"/file"))
        return TSwitch::File;
    if (SameIgnoringAsciiCase(Parameter, u"/clipboard"))
        return TSwitch::Clipboard;
    // Case is ignored for the short forms too, so "-H" asks for help and "-v" for the version.
    if (SameIgnoringAsciiCase(Parameter, u"--help") || SameIgnoringAsciiCase(Parameter, u"-h"))
        return TSwitch::Help;
    if (SameIgnoringAsciiCase(Parameter, u"--version") || SameIgnoringAsciiCase(Parameter, u"-V"))
        return TSwitch::Version;
    return TSwitch::None;
}

bool LooksLikeMistypedSwitch(const QString& Parameter)
{
    if (ClassifySwitch(Parameter) != TSwitch::None)
        return false;
    qsizetype Start = 0;
    // "--" has to be tested before "-": with Start at 1, the second hyphen of "--hlep" would fail
    // the letter test.
    if (Parameter.startsWith(u'/'))
        Start = 1;
    else if (Parameter.startsWith(u"--"))
        Start = 2;
    else if (Parameter.startsWith(u'-'))
        Start = 1;
    else
        return false;
    // A bare "/", "-" or "--" would otherwise pass, as the loop would have nothing to reject.
    if (Start == Parameter.size())
        return false;
    // "/flie" passes; "/tmp/x" stops at its second slash and "/file2" at the digit.
    for (qsizetype I = Start; I < Parameter.size(); ++I) {
        const char16_t C = AsciiLower(Parameter.at(I).unicode());
        if (C < u'a' || C > u'z')
            return false;
    }
    return true;
}

QString MistypedSwitchNote(const QString& Parameter)
{
    return ResourceStrings::SMistypedSwitch.arg(Parameter) + u'\n';
}

QString UsageText(const QString& SettingsFileName)
{
    QString Text = ResourceStrings::SUsage.arg(SettingsFileName);
    if (KESTRIX_MANUAL_PAGE)
        Text += ResourceStrings::SUsageManualPage;
    return Text;
}

QString VersionText()
{
    return GetVersionLine() + u'\n';
}

QString ComposeCommandLineError(const QString& TypeName, const QString& Message)
{
    // Joined rather than filled in with arg, so a "%1" within Message stays as it is.
    return ResourceStrings::SCommandLineError + QStringLiteral("\r\r") + TypeName +
           QStringLiteral(": ") + Message;
}
