// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The language a run speaks: the system's from the environment, or the one
// the settings file names, with English where there is no translation; and
// what it writes, the same bytes in every language.

#include "support/KestrixRun.h"

#include "resources/ResourceStrings.h"
#include "settings/MySettings.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// Checks which language the kestrix executable speaks by running it in a sandbox and comparing its
// error text with the built translations. Each test fills a TSandbox through CopyTranslations,
// runs the program there with language variables from LanguageEnvironment, and takes the expected
// text from InLanguage. The tests of the chosen language rely on the message given when there is
// no display, so they need no window. The last test compares the password files of two runs
// instead. An empty language stands for English throughout, since English is the source text
// itself.
const QString BuiltTranslations = QStringLiteral(KESTRIX_TRANSLATIONS_DIR);

// A sandbox whose translations lie where the copy looks for them.
bool CopyTranslations(const TSandbox& Box, const QByteArray& Corrupt = {})
{
    // cleanPath folds any ".." in the joined path as text, so the folder need not exist before
    // mkpath makes it.
    const QString Folder =
        QDir::cleanPath(Box.Root() + QStringLiteral("/" KESTRIX_BIN_TO_TRANSLATIONS));
    if (!QDir().mkpath(Folder))
        return false;
    // QFile::copy does not overwrite, so a second call on the same sandbox returns false. An empty
    // source folder would pass unnoticed here; initTestCase rules that out.
    for (const QString& Name : QDir(BuiltTranslations).entryList({u"*.qm"_s}, QDir::Files)) {
        const QString Target = Folder + u'/' + Name;
        // isNull, not isEmpty: the default argument is null and copies everything, while an empty
        // but non-null array would still replace the German file.
        if (!Corrupt.isNull() && Name == u"kestrix_de.qm"_s) {
            if (!WriteAll(Target, Corrupt))
                return false;
        } else if (!QFile::copy(BuiltTranslations + u'/' + Name, Target)) {
            return false;
        }
    }
    return true;
}

// Source in Language, as the shipped translation has it ("": English).
QString InLanguage(const QString& Language, const char* Source)
{
    if (Language.isEmpty())
        return QString::fromUtf8(Source);
    QTranslator Translator;
    // A failed load returns a text that the program would not print, so the caller's comparison
    // fails and names the language.
    if (!Translator.load(u"kestrix_"_s + Language, BuiltTranslations))
        return u"(no translation %1)"_s.arg(Language);
    return Translator.translate("ResourceStrings", Source);
}

// The environment of a run without a display, with the language variables
// given as NAME=VALUE and no others.
QProcessEnvironment LanguageEnvironment(const QStringList& Variables)
{
    // The four variables are removed first, so that a language set on the machine running the
    // tests cannot decide the result.
    QProcessEnvironment Env = ChildEnvironment();
    for (const char* Name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        Env.remove(QString::fromLatin1(Name));
    // Only the first "=" splits: "LANGUAGE=pt_BR:it:es" gives the name LANGUAGE and the value
    // "pt_BR:it:es".
    for (const QString& Variable : Variables)
        Env.insert(Variable.section(u'=', 0, 0), Variable.section(u'=', 1));
    return Env;
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void languageFromTheSystem_data();
    void languageFromTheSystem();
    void languageFromTheSettings_data();
    void languageFromTheSettings();
    void unreadableTranslationIsEnglish();
    void fileIsTheSameInEveryLanguage_data();
    void fileIsTheSameInEveryLanguage();
};

// A failure here makes QtTest skip the other tests, so a missing translation is reported once, by
// its language.
void TestLanguages::initTestCase()
{
    for (const char* Language : {"ar", "de", "es", "fr"})
        QVERIFY2(QFileInfo::exists(BuiltTranslations + u"/kestrix_"_s +
                                   QString::fromLatin1(Language) + u".qm"_s),
                 Language);
}

void TestLanguages::languageFromTheSystem_data()
{
    QTest::addColumn<QStringList>("Variables");
    QTest::addColumn<QString>("Language");

    QTest::newRow("LANGUAGE") << QStringList{u"LANGUAGE=de"_s} << u"de"_s;
    QTest::newRow("LC_ALL") << QStringList{u"LC_ALL=fr_FR.UTF-8"_s} << u"fr"_s;
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList{u"LC_MESSAGES=es_ES.UTF-8"_s, u"LANG=de_DE.UTF-8"_s} << u"es"_s;
    QTest::newRow("LANG") << QStringList{u"LANG=ar_EG.UTF-8"_s} << u"ar"_s;
    QTest::newRow("LANGUAGE before LANG")
        << QStringList{u"LANGUAGE=fr"_s, u"LANG=de_DE.UTF-8"_s} << u"fr"_s;
    // pt_BR and it are passed over and es is taken. This row and "no translation" hold only while
    // there is no Italian translation.
    QTest::newRow("the first with a translation")
        << QStringList{u"LANGUAGE=pt_BR:it:es"_s} << u"es"_s;
    // English has to end the search although it is the source text: going on to the next entry
    // would give German.
    QTest::newRow("English wanted first") << QStringList{u"LANGUAGE=en_GB:de"_s} << QString();
    QTest::newRow("no translation") << QStringList{u"LANGUAGE=it"_s} << QString();
    QTest::newRow("C locale") << QStringList{u"LC_ALL=C"_s} << QString();
    QTest::newRow("nothing set") << QStringList{} << QString();
}

void TestLanguages::languageFromTheSystem()
{
    QFETCH(QStringList, Variables);
    QFETCH(QString, Language);
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(CopyTranslations(Box));

    // Where the window would open, a run without a display says why.
    const TRun Run = Box.Run({}, LanguageEnvironment(Variables));
    VERIFY_RUN(Run, 1);
    // The whole of the error output is compared, so an extra line fails the test as well.
    QCOMPARE(QString::fromUtf8(Run.Err),
             InLanguage(Language, ResourceStrings::SNeedsDisplay.Source()) + u'\n');
}

void TestLanguages::languageFromTheSettings_data()
{
    QTest::addColumn<QString>("Setting");
    QTest::addColumn<QString>("Language");
    QTest::newRow("another language") << u"es"_s << u"es"_s;
    QTest::newRow("with a region") << u"fr_CA"_s << u"fr"_s;
    QTest::newRow("English") << u"en"_s << QString();
    // The run's environment asks for German, so English here shows that an unknown setting does
    // not fall back to the system's language.
    QTest::newRow("no translation") << u"xx"_s << QString();
    // The setting holds path separators and ends in the name of a real translation; English is
    // expected, not German.
    QTest::newRow("not a language") << u"../../de"_s << QString();
}

void TestLanguages::languageFromTheSettings()
{
    QFETCH(QString, Setting);
    QFETCH(QString, Language);
    TPasswordOptions Options;
    Options.Language = Setting;
    TSandbox Box(SettingsFileContent(Options));
    QVERIFY(Box.IsValid());
    QVERIFY(CopyTranslations(Box));

    // The setting wins over the system's German.
    const TRun Run = Box.Run({}, LanguageEnvironment({u"LANGUAGE=de"_s}));
    VERIFY_RUN(Run, 1);
    QCOMPARE(QString::fromUtf8(Run.Err),
             InLanguage(Language, ResourceStrings::SNeedsDisplay.Source()) + u'\n');
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestLanguages::unreadableTranslationIsEnglish()
{
    TSandbox Box;
    QVERIFY(Box.IsValid());
    // Only kestrix_de.qm gets these bytes, and LANGUAGE=de selects just that file; the other
    // translations stay intact.
    QVERIFY(CopyTranslations(Box, QByteArray("<TS>not a translation</TS>")));

    const TRun Run = Box.Run({}, LanguageEnvironment({u"LANGUAGE=de"_s}));
    VERIFY_RUN(Run, 1);
    QCOMPARE(QString::fromUtf8(Run.Err),
             QString::fromUtf8(ResourceStrings::SNeedsDisplay.Source()) + u'\n');
}

void TestLanguages::fileIsTheSameInEveryLanguage_data()
{
    QTest::addColumn<QString>("Language");
    for (const char* Language : {"de", "fr", "es", "ar"})
        QTest::newRow(Language) << QString::fromLatin1(Language);
}

void TestLanguages::fileIsTheSameInEveryLanguage()
{
    QFETCH(QString, Language);
    // One character to draw from: the batch is the same whatever is drawn.
    TPasswordOptions Options;
    Options.PasswordLength = 12;
    Options.NumberOfPasswords = 3;
    // With the three standard sets off, the custom character is the only one left to draw.
    Options.UseLowerLetters = Options.UseUpperLetters = Options.UseDigits = false;
    Options.UseCustomChars = true;
    Options.CustomChars = u"\u00e9"_s;
    const QByteArray Settings = SettingsFileContent(Options);
    TSandbox English(Settings);
    // A sandbox for each run, as both write the same file name, out.txt.
    TSandbox Translated(Settings);
    QVERIFY(English.IsValid() && Translated.IsValid());
    QVERIFY(CopyTranslations(English) && CopyTranslations(Translated));

    const TRun Want = English.Run({u"/file"_s, u"out.txt"_s});
    const TRun Run = Translated.Run({u"/file"_s, u"out.txt"_s},
                                    LanguageEnvironment({u"LANGUAGE="_s + Language}));
    // The reference run is checked by itself first, because two runs that failed in the same way
    // would still be alike.
    VERIFY_QUIET_RUN(Want);
    VERIFY_RUNS_ALIKE(Run, Translated, Want, English);
    // Equal files could still be wrong in the same way, so the size is checked next: 3 + 3 * 12 *
    // 2 + 2 * 2 = 79 bytes. The é takes two bytes in UTF-8 and a line break two; two breaks for
    // three lines leave none after the last.
    QCOMPARE(ReadAll(Translated.InCwd(u"out.txt"_s)), ReadAll(English.InCwd(u"out.txt"_s)));
    // The byte-order mark, three lines of twelve, two line breaks.
    QCOMPARE(ReadAll(Translated.InCwd(u"out.txt"_s)).size(), qsizetype(3 + 3 * 12 * 2 + 2 * 2));
}

// The test process needs no GUI application of its own, as the program under test runs as a
// separate process.
QTEST_GUILESS_MAIN(TestLanguages)
#include "tst_languages.moc"
