// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Every text a user can see. \r is a lone carriage return, the program's own
// line break inside a message. Fill the %n markers with the multi-argument
// QString::arg(a, b, ...) so that a marker inside an argument is never replaced.
namespace ResourceStrings {

inline const QString SCaptionWarning = QStringLiteral("Warning");
inline const QString SCaptionInformation = QStringLiteral("Information");

inline const QString SEmptyPool = QStringLiteral(
    "Selected parameters do not allow any characters to be used for generating a password.");
inline const QString SCharactersToBeUsed = QStringLiteral("Characters to be used for password:");
inline const QString SNoDuplicates = QStringLiteral("No duplicated passwords have been found.");
inline const QString SFoundDuplicate = QStringLiteral("Found at least one duplicated password:");

inline const QString SCommandLineError =
    QStringLiteral("Error occurred while running in command line mode.");
inline const QString SCannotCreateFile = QStringLiteral("Cannot create file \"%1\". %2");
// /file without a file name after it: %1 is the switch as it was typed.
inline const QString SNoFileNameGiven =
    QStringLiteral("Cannot create file: no file name was given after %1");
inline const QString SCannotOpenFile = QStringLiteral("Cannot open file \"%1\". %2");
inline const QString SCannotOpenClipboard = QStringLiteral("Cannot open clipboard: %1");
inline const QString SOutOfResources = QStringLiteral("Out of system resources");
inline const QString SStreamWriteError = QStringLiteral("Stream write error");
// The same with the file and the system's reason, so that the user can act on it.
inline const QString SStreamWriteErrorInFile = QStringLiteral("Stream write error: \"%1\": %2");
// A file that could be written but not replaced by a new one: it is refused
// before anything of it is touched.
inline const QString SCannotReplaceFile =
    QStringLiteral("Cannot replace file \"%1\" safely: no new file can be created in its "
                   "folder (%2), and writing over the file itself could leave it damaged. The "
                   "file is left as it was; use a folder in which you may create files");
inline const QString SCannotFindOwnPath = QStringLiteral("Kestrix cannot find its own path: %1");
inline const QString SNoDisplayForClipboard = QStringLiteral("No display is available");
inline const QString SClipboardNotTaken =
    QStringLiteral("The display did not hand the clipboard over");
inline const QString SNoClipboardWithoutWindow = QStringLiteral(
    "This Wayland compositor lets only a window with the focus set the clipboard, and no X "
    "display answers; run XWayland (DISPLAY), or a compositor with the data-control protocol, "
    "such as KDE Plasma or sway");
inline const QString SOutOfMemory = QStringLiteral("Out of memory");

inline const QString SCouldNotOpenFile =
    QStringLiteral("Could not open the following file:\r\r%1\r\rError: %2 (%3).");
// The shell found no program set to open the file or address.
inline const QString SNoProgramToOpen =
    QStringLiteral("Could not open the following file:\r\r%1\r\rNo program is set to open it.");
// The shell's opener itself is missing: %2 names it, %3 is the system's text.
inline const QString SCouldNotStartOpener =
    QStringLiteral("Could not open the following file:\r\r%1\r\r%2 could not be started: %3. "
                   "It comes with the xdg-utils package.");
inline const QString SCommandLineHelp = QStringLiteral(
    "Command line parameters:\r\r%1 <filename> - generate passwords and store them in the "
    "specified file.\r%2 - generate passwords and copy them into the clipboard.");

// The strength readout below the client area.
inline const QString SStrength =
    QStringLiteral("Strength: %1 bits per password (%2 characters, %3 drawn)");
// A pool that holds some characters more than once (doubled digits, a custom
// character typed twice): both counts, so that the figure can be checked.
inline const QString SStrengthDistinct =
    QStringLiteral("Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)");
inline const QString SStrengthOneCharacter =
    QStringLiteral("Strength: %1 bits per password (1 character, %2 drawn)");
inline const QString SNoCharactersToDraw = QStringLiteral("No characters to draw from");
inline const QString SStrengthHint = QStringLiteral(
    "An attacker who knows these settings needs about 2 to the power of this figure guesses to "
    "be sure of finding a password, and half as many on average.");
inline const QString SStrengthDistinctHint = QStringLiteral(
    "A character that the pool holds twice (a doubled digit, a custom character typed twice) is "
    "drawn twice as often as one it holds once. With every distinct character held equally often "
    "the figure is the drawn characters times log2 of the distinct ones; otherwise it is less.");

// What a screen reader says of the spinner buttons, which show only arrows;
// %1 is the name of the spinner's edit.
inline const QString SAccessibleIncrease = QStringLiteral("Increase");
inline const QString SAccessibleDecrease = QStringLiteral("Decrease");
inline const QString SAccessibleIncreaseOf = QStringLiteral("%1 increase");
inline const QString SAccessibleDecreaseOf = QStringLiteral("%1 decrease");

inline const QString SBeta = QStringLiteral("Beta");
// The product title of the About window and of its clipboard line.
inline const QString SAboutTitle = QStringLiteral("Kestrix");

inline const QString SNeedsDisplay =
    QStringLiteral("Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none that answers. "
                   "Use /file NAME to generate passwords without one.");

} // namespace ResourceStrings
