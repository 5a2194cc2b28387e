// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "resources/Translation.h"

#include <QString>

#include <utility>

// Every text a user can see. \r is a lone carriage return, the program's own
// line break inside a message. Fill the %n markers with the multi-argument
// QString::arg(a, b, ...) so that a marker inside an argument is never replaced.
namespace ResourceStrings {

// A text of the program: its English source, read in the user's language
// each time it is used (see resources/Translation.h).
class TResourceString
{
public:
    explicit constexpr TResourceString(const char* Source) : FSource(Source) {}

    QString Text() const { return TranslateText("ResourceStrings", FSource); }
    operator QString() const { return Text(); }
    template <typename... TArgs> QString arg(TArgs&&... Args) const
    {
        return Text().arg(std::forward<TArgs>(Args)...);
    }
    // The English source, for what must read the same in every language.
    const char* Source() const { return FSource; }

private:
    const char* FSource;
};

inline constexpr TResourceString SCaptionWarning{QT_TRANSLATE_NOOP("ResourceStrings", "Warning")};
inline constexpr TResourceString SCaptionInformation{
    QT_TRANSLATE_NOOP("ResourceStrings", "Information")};

inline constexpr TResourceString SEmptyPool{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "Selected parameters do not allow any characters to be used for generating a password.")};
// Every chosen class at least once, where the options cannot meet it. %1 of
// the first is the fewest characters that hold one of each class; the second
// gives the drawn characters the format shows (%1) and that fewest (%2).
inline constexpr TResourceString SEveryClassTooShort{QT_TRANSLATE_NOOP(
    "ResourceStrings", "The password length is too short for every chosen character class: a "
                       "password needs at least %1 characters to hold one of each.")};
inline constexpr TResourceString SEveryClassFormatTooShort{
    QT_TRANSLATE_NOOP("ResourceStrings",
                      "The custom format shows too few drawn characters for every chosen character "
                      "class: it shows %1, and a password needs at least %2 to hold one of each.")};
inline constexpr TResourceString SEveryClassOutOfReach{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "Every chosen character class at least once is out of reach with these options: fewer than "
    "one password in 1000 drawn would hold one of each. Choose longer passwords or fewer extra "
    "characters, or switch the option off.")};
inline constexpr TResourceString SCharactersToBeUsed{
    QT_TRANSLATE_NOOP("ResourceStrings", "Characters to be used for password:")};
inline constexpr TResourceString SNoDuplicates{
    QT_TRANSLATE_NOOP("ResourceStrings", "No duplicated passwords have been found.")};
inline constexpr TResourceString SFoundDuplicate{
    QT_TRANSLATE_NOOP("ResourceStrings", "Found at least one duplicated password:")};

inline constexpr TResourceString SCommandLineError{
    QT_TRANSLATE_NOOP("ResourceStrings", "Error occurred while running in command line mode.")};
inline constexpr TResourceString SCannotCreateFile{
    QT_TRANSLATE_NOOP("ResourceStrings", "Cannot create file \"%1\". %2")};
inline constexpr TResourceString SCannotOpenFile{
    QT_TRANSLATE_NOOP("ResourceStrings", "Cannot open file \"%1\". %2")};
inline constexpr TResourceString SCannotOpenClipboard{
    QT_TRANSLATE_NOOP("ResourceStrings", "Cannot open clipboard: %1")};
inline constexpr TResourceString SOutOfResources{
    QT_TRANSLATE_NOOP("ResourceStrings", "Out of system resources")};
inline constexpr TResourceString SStreamWriteError{
    QT_TRANSLATE_NOOP("ResourceStrings", "Stream write error")};
// The same with the file and the system's reason, so that the user can act on it.
inline constexpr TResourceString SStreamWriteErrorInFile{
    QT_TRANSLATE_NOOP("ResourceStrings", "Stream write error: \"%1\": %2")};
// A file that could be written but not replaced by a new one: it is refused
// before anything of it is touched.
inline constexpr TResourceString SCannotReplaceFile{QT_TRANSLATE_NOOP(
    "ResourceStrings", "Cannot replace file \"%1\" safely: no new file can be created in its "
                       "folder (%2), and writing over the file itself could leave it damaged. The "
                       "file is left as it was; use a folder in which you may create files")};
inline constexpr TResourceString SCannotFindOwnPath{
    QT_TRANSLATE_NOOP("ResourceStrings", "Kestrix cannot find its own path: %1")};
inline constexpr TResourceString SNoDisplayForClipboard{
    QT_TRANSLATE_NOOP("ResourceStrings", "No display is available")};
inline constexpr TResourceString SClipboardNotTaken{
    QT_TRANSLATE_NOOP("ResourceStrings", "The display did not hand the clipboard over")};
inline constexpr TResourceString SNoClipboardWithoutWindow{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "This Wayland compositor lets only a window with the focus set the clipboard, and no X "
    "display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, "
    "such as KDE Plasma or sway")};
inline constexpr TResourceString SOutOfMemory{
    QT_TRANSLATE_NOOP("ResourceStrings", "Out of memory")};

inline constexpr TResourceString SCouldNotOpenFile{QT_TRANSLATE_NOOP(
    "ResourceStrings", "Could not open the following file:\r\r%1\r\rError: %2 (%3).")};
// The shell's opener itself is missing: %2 names it, %3 is the system's text.
inline constexpr TResourceString SCouldNotStartOpener{QT_TRANSLATE_NOOP(
    "ResourceStrings", "Could not open the following file:\r\r%1\r\r%2 could not be started: %3. "
                       "It comes with the xdg-utils package.")};
inline constexpr TResourceString SCommandLineHelp{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "Command line parameters:\r\r%1 <filename> - generate passwords and store them in the "
    "specified file.\r%2 - generate passwords and copy them into the clipboard.")};

// The strength readout below the client area.
inline constexpr TResourceString SStrength{QT_TRANSLATE_NOOP(
    "ResourceStrings", "Strength: %1 bits per password (%2 characters, %3 drawn)")};
// A pool that holds some characters more than once (doubled digits, a custom
// character typed twice): both counts, so that the figure can be checked.
inline constexpr TResourceString SStrengthDistinct{QT_TRANSLATE_NOOP(
    "ResourceStrings", "Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)")};
inline constexpr TResourceString SStrengthOneCharacter{
    QT_TRANSLATE_NOOP("ResourceStrings", "Strength: %1 bits per password (1 character, %2 drawn)")};
// Added to the readout while each password holds every chosen class.
inline constexpr TResourceString SStrengthEveryClass{
    QT_TRANSLATE_NOOP("ResourceStrings", ", every chosen class at least once")};
// The readout while that rule cannot be met; the tooltip gives the reason.
inline constexpr TResourceString SStrengthEveryClassOutOfReach{QT_TRANSLATE_NOOP(
    "ResourceStrings", "No passwords: every chosen class at least once is out of reach")};
inline constexpr TResourceString SNoCharactersToDraw{
    QT_TRANSLATE_NOOP("ResourceStrings", "No characters to draw from")};
inline constexpr TResourceString SStrengthHint{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "An attacker who knows these settings needs about 2 to the power of this figure guesses to "
    "be sure of finding a password, and half as many on average.")};
inline constexpr TResourceString SStrengthDistinctHint{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "A character that the pool holds twice (a doubled digit, a custom character typed twice) is "
    "drawn twice as often as one it holds once. With every distinct character held equally often "
    "the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.")};

// What a screen reader says of the spinner buttons, which show only arrows;
// %1 is the name of the spinner's edit.
inline constexpr TResourceString SAccessibleIncrease{
    QT_TRANSLATE_NOOP("ResourceStrings", "Increase")};
inline constexpr TResourceString SAccessibleDecrease{
    QT_TRANSLATE_NOOP("ResourceStrings", "Decrease")};
inline constexpr TResourceString SAccessibleIncreaseOf{
    QT_TRANSLATE_NOOP("ResourceStrings", "%1 increase")};
inline constexpr TResourceString SAccessibleDecreaseOf{
    QT_TRANSLATE_NOOP("ResourceStrings", "%1 decrease")};

inline constexpr TResourceString SBeta{QT_TRANSLATE_NOOP("ResourceStrings", "Beta")};
// The product title of the About window and of its clipboard line.
// The product name, the same in every language.
inline const QString SAboutTitle = QStringLiteral("Kestrix");

inline constexpr TResourceString SNeedsDisplay{QT_TRANSLATE_NOOP(
    "ResourceStrings",
    "Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. "
    "Use /file NAME to generate passwords without one.")};

} // namespace ResourceStrings
