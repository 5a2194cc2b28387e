// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>
#include <QStringList>

// The language of every text a user reads. English is the language of the
// sources; another one comes from a translation file kestrix_<language>.qm,
// with Qt's own qtbase_<language>.qm for the standard dialogs and buttons.
// The translations are read when the first text is asked for, so that a run
// that says nothing reads none; one that cannot be read is ignored.

// Chooses the language: Setting (a language code such as "de" or "pt_BR",
// from the settings file) or, where it is empty, the system's, which Qt takes
// from LANGUAGE, LC_ALL, LC_MESSAGES and LANG (on Windows the user's display
// language). Translations are looked for in Folder first, then in Qt's own
// folder. A language without a translation is English.
KESTRIX_CORE_EXPORT void ChooseLanguage(const QString& Setting, const QString& Folder);

// Source (UTF-8) in the chosen language, looked up in Context.
KESTRIX_CORE_EXPORT QString TranslateText(const char* Context, const char* Source);

// Puts the loaded translations into the application object, for the texts of
// the windows (tr() and the forms) and of Qt's own dialogs; an application
// that is created later calls it again. Qt then sets the layout direction from
// the translation.
KESTRIX_CORE_EXPORT void InstallTranslations();

// The language of the translation in use ("de"), or empty for English.
KESTRIX_CORE_EXPORT QString TranslationLanguage();

// The languages the system asks for, most wanted first, in Qt's form ("de-DE").
KESTRIX_CORE_EXPORT QStringList SystemLanguages();

// The language codes to try for one that the user asks for, most specific
// first: "pt_BR" gives "pt_BR" and "pt"; English and the C locale give none.
KESTRIX_CORE_EXPORT QStringList TranslationCandidates(const QString& Language);
