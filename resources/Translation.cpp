// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "resources/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace {

struct TTranslations
{
    std::mutex Lock;
    QString Setting;
    QString Folder;
    bool Loaded = false;
    QString Language;
    std::unique_ptr<QTranslator> Own;
    std::unique_ptr<QTranslator> Qt;
};

TTranslations& GTranslations()
{
    static TTranslations Translations;
    return Translations;
}

bool LoadFrom(QTranslator& Translator, const QString& Name, const QStringList& Folders)
{
    for (const QString& Folder : Folders) {
        if (!Folder.isEmpty() && Translator.load(Name, Folder))
            return true;
    }
    return false;
}

// Reads the translation of the first language wanted that has one; English,
// wanted before any that has one, wins.
void Load(TTranslations& T)
{
    T.Loaded = true;
    T.Language.clear();
    T.Own.reset();
    T.Qt.reset();
    const QStringList Wanted = T.Setting.isEmpty() ? SystemLanguages() : QStringList{T.Setting};
    const QStringList OwnFolders{T.Folder};
    const QStringList QtFolders{T.Folder, QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& Language : Wanted) {
        const QStringList Candidates = TranslationCandidates(Language);
        if (Candidates.isEmpty())
            return;
        for (const QString& Candidate : Candidates) {
            auto Own = std::make_unique<QTranslator>();
            if (!LoadFrom(*Own, QStringLiteral("kestrix_") + Candidate, OwnFolders))
                continue;
            T.Own = std::move(Own);
            T.Language = Candidate;
            auto Qt = std::make_unique<QTranslator>();
            // The standard buttons and dialogs stay English where Qt's own
            // translation is missing; the rest is still translated.
            if (LoadFrom(*Qt, QStringLiteral("qtbase_") + Candidate, QtFolders))
                T.Qt = std::move(Qt);
            return;
        }
    }
}

TTranslations& LoadedTranslations()
{
    TTranslations& T = GTranslations();
    if (!T.Loaded)
        Load(T);
    return T;
}

// Each translation says which way its language is written: "LTR", or "RTL"
// for right-to-left languages, whose windows Qt then mirrors.
[[maybe_unused]] constexpr const char* LayoutDirection =
    QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

} // namespace

void ChooseLanguage(const QString& Setting, const QString& Folder)
{
    TTranslations& T = GTranslations();
    const std::lock_guard<std::mutex> Guard(T.Lock);
    if (T.Loaded && T.Setting == Setting.trimmed() && T.Folder == Folder)
        return;
    const bool WasInstalled = T.Loaded && QCoreApplication::instance() != nullptr;
    if (WasInstalled) {
        for (QTranslator* Translator : {T.Own.get(), T.Qt.get()}) {
            if (Translator)
                QCoreApplication::removeTranslator(Translator);
        }
    }
    T.Setting = Setting.trimmed();
    T.Folder = Folder;
    T.Loaded = false;
    if (WasInstalled) {
        Load(T);
        for (QTranslator* Translator : {T.Own.get(), T.Qt.get()}) {
            if (Translator)
                QCoreApplication::installTranslator(Translator);
        }
    }
}

QString TranslateText(const char* Context, const char* Source)
{
    // With an application object, the translations installed there, the
    // windows' own: the same texts in a box as in the window.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::translate(Context, Source);
    TTranslations& T = GTranslations();
    const std::lock_guard<std::mutex> Guard(T.Lock);
    LoadedTranslations();
    if (T.Own) {
        QString Translated = T.Own->translate(Context, Source);
        if (!Translated.isEmpty())
            return Translated;
    }
    return QString::fromUtf8(Source);
}

void InstallTranslations()
{
    TTranslations& T = GTranslations();
    const std::lock_guard<std::mutex> Guard(T.Lock);
    LoadedTranslations();
    for (QTranslator* Translator : {T.Qt.get(), T.Own.get()}) {
        if (Translator)
            QCoreApplication::installTranslator(Translator);
    }
}

QString TranslationLanguage()
{
    TTranslations& T = GTranslations();
    const std::lock_guard<std::mutex> Guard(T.Lock);
    return LoadedTranslations().Language;
}

QStringList SystemLanguages()
{
    return QLocale::system().uiLanguages();
}

QStringList TranslationCandidates(const QString& Language)
{
    QString Code = Language.trimmed();
    // de_DE.UTF-8@euro: the character set and the modifier name no language.
    Code.truncate(Code.indexOf(u'.') >= 0 ? Code.indexOf(u'.') : Code.size());
    Code.truncate(Code.indexOf(u'@') >= 0 ? Code.indexOf(u'@') : Code.size());
    Code.replace(u'-', u'_');
    QStringList Parts = Code.split(u'_', Qt::SkipEmptyParts);
    if (Parts.isEmpty())
        return {};
    Parts[0] = Parts[0].toLower();
    const QString& Base = Parts[0];
    if (Base == u"c" || Base == u"posix" || Base == u"en")
        return {};
    // Letters and digits only: the code becomes part of a file name.
    for (const QString& Part : Parts) {
        for (const QChar C : Part) {
            if (C.unicode() > 127 || !C.isLetterOrNumber())
                return {};
        }
    }
    QStringList Candidates;
    for (qsizetype Count = Parts.size(); Count >= 1; --Count)
        Candidates.append(Parts.first(Count).join(u'_'));
    return Candidates;
}
