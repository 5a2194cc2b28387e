#include "common/MyConfig.h"

#include "common/TextUnits.h"
#include "platform/ExecutablePath.h"

#include <unicode/uchar.h>

#include <optional>

namespace {

std::optional<TNativeFileName>& SettingsFileNameOverride()
{
    static std::optional<TNativeFileName> name;
    return name;
}

// Where the extension begins: the last period after the last "/", else the
// end. The rule is the same over bytes, as "/" and "." are single bytes in
// every file-name encoding of the system.
qsizetype ExtensionStart(const QString& Path)
{
    const qsizetype slash = Path.lastIndexOf(u'/');
    const qsizetype period = Path.lastIndexOf(u'.');
    return period > slash ? period : Path.size();
}

qsizetype ExtensionStart(const QByteArray& Path)
{
    const qsizetype slash = Path.lastIndexOf('/');
    const qsizetype period = Path.lastIndexOf('.');
    return period > slash ? period : Path.size();
}

} // namespace

const TNativeFileName& GetExecutableFileName()
{
    static const TNativeFileName name = ReadExecutablePath();
    return name;
}

QString GetExecutablePath()
{
    static const QString path = GetExecutableFileName().Text();
    return path;
}

QString SettingsFileNameFor(const QString& ExecutablePath)
{
    return ExecutablePath.left(ExtensionStart(ExecutablePath)) + QStringLiteral(".ini");
}

TNativeFileName SettingsFileNameFor(const TNativeFileName& ExecutablePath)
{
    const QByteArray& path = ExecutablePath.Bytes();
    return TNativeFileName::FromBytes(path.left(ExtensionStart(path)) + ".ini");
}

TNativeFileName GetSettingsNativeFileName()
{
    if (const auto& name = SettingsFileNameOverride())
        return *name;
    static const TNativeFileName name = SettingsFileNameFor(GetExecutableFileName());
    return name;
}

QString GetSettingsFileName()
{
    if (const auto& name = SettingsFileNameOverride())
        return name->Text();
    static const QString name = GetSettingsNativeFileName().Text();
    return name;
}

void SetSettingsFileNameForTesting(const QString& FileName)
{
    if (FileName.isEmpty())
        SettingsFileNameOverride().reset();
    else
        SettingsFileNameOverride() = TNativeFileName::FromText(FileName);
}

QString ApplicationTitleFor(const QString& ExecutablePath)
{
    QString name = ExecutablePath.mid(ExecutablePath.lastIndexOf(u'/') + 1);
    const qsizetype period = name.indexOf(u'.');
    if (period >= 0)
        name.truncate(period);
    if (name.isEmpty())
        return name;

    // The first character stays as it is (a surrogate pair counts as one);
    // the rest is lowered one code point at a time by the simple mapping, so
    // the length never changes and a lone surrogate is kept.
    QString title;
    title.reserve(name.size());
    qsizetype i = 0;
    while (i < name.size()) {
        char32_t c = name.at(i).unicode();
        qsizetype units = 1;
        if (IsSurrogatePairAt(name, i)) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            units = 2;
        }
        if (i > 0 && !QChar::isSurrogate(c))
            c = char32_t(u_tolower(UChar32(c)));
        if (units == 2 || QChar::requiresSurrogates(c))
            title += QString::fromUcs4(&c, 1);
        else
            title += QChar(char16_t(c));
        i += units;
    }
    return title;
}

QString GetApplicationTitle()
{
    static const QString title = ApplicationTitleFor(GetExecutablePath());
    return title;
}

QDate GetReleaseDate()
{
    return QDate(2015, 2, 25);
}
