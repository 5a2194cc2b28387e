// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Both windows in every shipped language and in a pseudo-translation whose
// texts are 40 % longer: every text fits its control, no control runs into
// another or out of its window, right-to-left languages are mirrored, and
// English keeps the design geometry.

#include "generation/PasswordOptions.h"
#include "ui/AboutForm.h"
#include "ui/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every text longer by 40 %, its letters accented, its markers (%1) and
// line breaks kept: what a long translation does to the windows.
class TPseudoTranslator : public QTranslator
{
public:
    // Qt asks this for every text it looks up once the translator is installed. A null string
    // means "no translation here", so the source text stands. The QGuiApplication context is
    // passed over because Qt uses it to look up the layout direction, which is a setting and not a
    // text on a control.
    QString translate(const char* Context, const char* Source, const char* Disambiguation,
                      int N) const override
    {
        Q_UNUSED(Disambiguation);
        Q_UNUSED(N);
        if (!Source || !*Source || qstrcmp(Context, "QGuiApplication") == 0)
            return {};
        // The two strings run in parallel: the letter at an index in Plain becomes the one at the
        // same index in Accented. A letter added to one needs its partner at the same place in the
        // other.
        static const QString Plain = u"aceinoruyACEINOUY"_s;
        static const QString Accented = u"àçéîñöŕüýÀÇÉÎÑÖÜÝ"_s;
        QString Text = QString::fromUtf8(Source);
        for (qsizetype I = 0; I < Text.size(); ++I) {
            if (Text[I] == u'%' && I + 1 < Text.size() && Text[I + 1].isDigit()) {
                ++I;
                continue;
            }
            if (const qsizetype At = Plain.indexOf(Text[I]); At >= 0)
                Text[I] = Accented[At];
        }
        // Rounded up, so even a one-letter text grows. "Password length:" has 16 characters, 16 *
        // 0.4 = 6.4 gives 7 tildes, and they go in at index 15, just before the colon.
        const qsizetype Extra = qsizetype(std::ceil(Text.size() * 0.4));
        // Before a final colon, so that it reads as a label still.
        const qsizetype At = Text.endsWith(u':') ? Text.size() - 1 : Text.size();
        return Text.insert(At, QString(Extra, u'~'));
    }
    // QTranslator counts as empty until a file has been loaded, and installTranslator returns
    // false for an empty one. This one never loads a file, so without the override the QVERIFY in
    // Install would fail.
    bool isEmpty() const override { return false; }
};

// Check boxes and push buttons both come through QAbstractButton. Any other widget yields a null
// string, which Misfits takes as "no text to measure".
QString TextOf(const QWidget* Widget)
{
    if (const auto* Label = qobject_cast<const QLabel*>(Widget))
        return Label->text();
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Widget))
        return Button->text();
    if (const auto* Box = qobject_cast<const QGroupBox*>(Widget))
        return Box->title();
    return {};
}

// What does not fit in Window: a text wider than its control, a control
// outside its parent.
QStringList Misfits(const QWidget* Window)
{
    QStringList Found;
    for (const QWidget* Widget : Window->findChildren<QWidget*>()) {
        // isVisibleTo leaves out controls hidden within the window. Widgets without a name, or
        // with a qt_ name, are parts Qt builds inside its own controls, and their geometry is not
        // the design's.
        if (!Widget->isVisibleTo(Window) || Widget->objectName().isEmpty() ||
            Widget->objectName().startsWith(u"qt_"_s))
            continue;
        // The readout is cut short with an ellipsis by design; its tooltip keeps it whole.
        if (Widget->objectName() == u"Label_Strength"_s)
            continue;
        const QString Text = TextOf(Widget);
        const QFontMetrics Metrics(Widget->font());
        // Stays 0 for a widget without text, which therefore passes the width check and is tested
        // only against its parent's bounds.
        int Needed = 0;
        // A label's frame, its width less that of contentsRect, is added to the text so that the
        // sum compares with the full width. At width 150, contentsRect 146 and no margin, a text
        // of 148 needs 148 - 146 + 150 = 152 and is reported. Buttons use their size hint, because
        // the style adds room for borders or a check mark.
        if (const auto* Label = qobject_cast<const QLabel*>(Widget); Label && !Text.isEmpty())
            Needed = Metrics.horizontalAdvance(Text) + 2 * Label->margin() -
                     Label->contentsRect().width() + Label->width();
        else if (qobject_cast<const QAbstractButton*>(Widget) && !Text.isEmpty())
            Needed = Widget->sizeHint().width();
        else if (qobject_cast<const QGroupBox*>(Widget) && !Text.isEmpty())
            Needed = Metrics.horizontalAdvance(Text) + 16;
        if (Needed > Widget->width())
            Found << u"%1 (%2 < %3): %4"_s.arg(Widget->objectName())
                         .arg(Widget->width())
                         .arg(Needed)
                         .arg(Text);
        // geometry() is in the parent's coordinates, as is the parent's rect(), so the two compare
        // directly. Children placed directly in a QMainWindow or in one of Qt's qt_ widgets are
        // exempt.
        if (const QWidget* Parent = Widget->parentWidget();
            Parent && Parent != Window->parentWidget() &&
            !Parent->rect().contains(Widget->geometry()) &&
            !Parent->objectName().startsWith(u"qt_"_s) && Parent->inherits("QMainWindow") == false)
            Found << u"%1 outside %2"_s.arg(Widget->objectName(), Parent->objectName());
    }
    return Found;
}

// The pairs of named sibling controls that overlap.
QStringList Overlaps(const QWidget* Window)
{
    QStringList Found;
    QList<QWidget*> Parents = Window->findChildren<QWidget*>();
    // findChildren returns descendants only, so the window is added for its own direct children to
    // be compared too.
    Parents << const_cast<QWidget*>(Window);
    for (const QWidget* Parent : Parents) {
        // Only siblings share a coordinate system; comparing geometries across different parents
        // would mean nothing.
        const QList<QWidget*> Children = Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype I = 0; I < Children.size(); ++I) {
            for (qsizetype J = I + 1; J < Children.size(); ++J) {
                const QWidget* A = Children[I];
                const QWidget* B = Children[J];
                if (A->objectName().isEmpty() || B->objectName().isEmpty() ||
                    A->objectName().startsWith(u"qt_"_s) || B->objectName().startsWith(u"qt_"_s) ||
                    !A->isVisibleTo(Window) || !B->isVisibleTo(Window))
                    continue;
                // Controls that merely touch do not count: one covering x 0 to 9 and one starting
                // at x 10 do not intersect.
                if (A->geometry().intersects(B->geometry()))
                    Found << A->objectName() + u'/' + B->objectName();
            }
        }
    }
    // Sorted so that the list compares equal to the English one whatever order the parents were
    // visited in.
    Found.sort();
    return Found;
}

} // namespace

// Each test builds its own windows after choosing a language, so they are laid out with that
// language's texts from the start. The English overlaps are recorded once, before any translator
// is installed, and serve as the baseline for the other languages.
class TestTranslatedLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowsFit_data();
    void windowsFit();
    void englishKeepsTheDesign();
    void textsAndCreditTranslated_data();
    void textsAndCreditTranslated();
    void rightToLeftIsMirrored();

private:
    void Install(const QString& Language);
    struct TWindows
    {
        // Members are destroyed in reverse order, so About goes before the Main it was constructed
        // with. The order of these two declarations must stay.
        std::unique_ptr<TFormMain> Main;
        std::unique_ptr<TFormAbout> About;
    };
    static TWindows Shown();

    // Owns the installed translator, since QCoreApplication keeps only a pointer to it. Null while
    // the source texts are shown.
    std::unique_ptr<QTranslator> FTranslator;
    QStringList FEnglishMainOverlaps;
    QStringList FEnglishAboutOverlaps;
};

// Replaces the current translator; an empty Language just removes it, and "pseudo" needs no file.
// A QVERIFY that fails here records the failure and leaves only this method, not the test that
// called it.
void TestTranslatedLayout::Install(const QString& Language)
{
    if (FTranslator) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslator.reset();
    }
    if (Language == u"pseudo"_s) {
        FTranslator = std::make_unique<TPseudoTranslator>();
    } else if (!Language.isEmpty()) {
        FTranslator = std::make_unique<QTranslator>();
        QVERIFY2(
            FTranslator->load(u"kestrix_"_s + Language, QStringLiteral(KESTRIX_TRANSLATIONS_DIR)),
            qPrintable(Language));
    }
    if (FTranslator)
        QVERIFY(QCoreApplication::installTranslator(FTranslator.get()));
    // Delivers the events that the language change has posted before the caller builds its
    // windows.
    QCoreApplication::processEvents();
}

// Call after Install. A window that is not exposed in time only gives a warning, and both are
// returned all the same.
TestTranslatedLayout::TWindows TestTranslatedLayout::Shown()
{
    TWindows Windows;
    Windows.Main = std::make_unique<TFormMain>(TPasswordOptions{}, QString(), false);
    Windows.Main->show();
    Windows.About = std::make_unique<TFormAbout>(Windows.Main.get());
    Windows.About->ShowAbout();
    if (!QTest::qWaitForWindowExposed(Windows.Main.get()) ||
        !QTest::qWaitForWindowExposed(Windows.About.get()))
        qWarning("a window was not exposed");
    return Windows;
}

void TestTranslatedLayout::initTestCase()
{
    const TWindows English = Shown();
    FEnglishMainOverlaps = Overlaps(English.Main.get());
    FEnglishAboutOverlaps = Overlaps(English.About.get());
}

// Runs after every data row, failed ones included. englishKeepsTheDesign installs nothing itself
// and relies on this to start in English.
void TestTranslatedLayout::cleanup()
{
    Install(QString());
}

void TestTranslatedLayout::windowsFit_data()
{
    QTest::addColumn<QString>("Language");
    for (const char* Language : {"", "de", "fr", "es", "ar", "pseudo"})
        QTest::newRow(*Language ? Language : "en") << QString::fromLatin1(Language);
}

void TestTranslatedLayout::windowsFit()
{
    QFETCH(QString, Language);
    Install(Language);
    const TWindows Windows = Shown();
    // KESTRIX_SCREENSHOT_DIR=folder keeps a picture of each window, to look at.
    if (const QString Folder = qEnvironmentVariable("KESTRIX_SCREENSHOT_DIR"); !Folder.isEmpty()) {
        const QString Name = Language.isEmpty() ? u"en"_s : Language;
        // save() picks the format from the suffix and does not create the folder, which must exist
        // already.
        QVERIFY(Windows.Main->grab().save(Folder + u"/main-"_s + Name + u".png"_s));
        QVERIFY(Windows.About->grab().save(Folder + u"/about-"_s + Name + u".png"_s));
    }
    QCOMPARE(Misfits(Windows.Main.get()), QStringList());
    QCOMPARE(Misfits(Windows.About.get()), QStringList());
    // Only the overlaps of the design itself (a check box under its edit).
    QCOMPARE(Overlaps(Windows.Main.get()), FEnglishMainOverlaps);
    // The lists must be equal, so an overlap of the design that disappears in a language fails as
    // well as a new one.
    QCOMPARE(Overlaps(Windows.About.get()), FEnglishAboutOverlaps);
    // The window's minimum keeps every control in view.
    const auto* Group = Windows.Main->findChild<QWidget*>(u"GB_Parameters"_s);
    QVERIFY(Windows.Main->minimumWidth() >= Group->width());
}

void TestTranslatedLayout::englishKeepsTheDesign()
{
    const TWindows Windows = Shown();
    const auto Geometry = [&](const char* Name) {
        // The result is used without a null check, so each name asked for must exist in the main
        // window.
        return Windows.Main->findChild<QWidget*>(QString::fromLatin1(Name))->geometry();
    };
    QCOMPARE(Geometry("GB_Parameters"), QRect(16, 8, 321, 297));
    QCOMPARE(Geometry("BB_Generate"), QRect(16, 320, 321, 33));
    QCOMPARE(Geometry("Label1"), QRect(24, 34, 150, 17));
    QCOMPARE(Geometry("Edit_PasswordLength"), QRect(176, 32, 57, 24));
    // Only the left edge is fixed here; the memo's width and height are not pinned.
    QCOMPARE(Geometry("Memo_Passwords").left(), 352);
    QCOMPARE(Windows.About->size(), QSize(337, 208));
    QCOMPARE(Windows.About->findChild<QWidget*>(u"Label_Translator"_s)->pos(), QPoint(112, 176));
}

void TestTranslatedLayout::textsAndCreditTranslated_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QString>("Label");
    QTest::addColumn<QString>("Credit");
    QTest::newRow("en") << QString() << u"Password length:"_s << u"---"_s;
    QTest::newRow("de") << u"de"_s << u"Passwortlänge:"_s << u"Die Kestrix-Entwickler"_s;
    QTest::newRow("fr") << u"fr"_s << u"Longueur du mot de passe :"_s
                        << u"Les développeurs de Kestrix"_s;
    QTest::newRow("es") << u"es"_s << u"Longitud de la contraseña:"_s
                        << u"Los desarrolladores de Kestrix"_s;
    QTest::newRow("ar") << u"ar"_s << u"طول كلمة المرور:"_s << u"مطوّرو Kestrix"_s;
}

void TestTranslatedLayout::textsAndCreditTranslated()
{
    QFETCH(QString, Language);
    QFETCH(QString, Label);
    QFETCH(QString, Credit);
    Install(Language);
    const TWindows Windows = Shown();
    QCOMPARE(Windows.Main->findChild<QLabel*>(u"Label1"_s)->text(), Label);
    // The credit the translation carries; English has none, and shows "---".
    QCOMPARE(Windows.About->findChild<QLabel*>(u"Label_Translator"_s)->text(), Credit);
    // The product name is the same in every language.
    QCOMPARE(Windows.Main->windowTitle(), u"Kestrix"_s);
}

void TestTranslatedLayout::rightToLeftIsMirrored()
{
    // Must come before Shown: the direction checked next follows from the translation, and the
    // windows are then built under it.
    Install(u"ar"_s);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    const TWindows Windows = Shown();
    const auto Main = [&](const char* Name) {
        return Windows.Main->findChild<QWidget*>(QString::fromLatin1(Name));
    };
    const auto About = [&](const char* Name) {
        return Windows.About->findChild<QWidget*>(QString::fromLatin1(Name));
    };
    // In English the group box starts at x 16 and the memo at 352, so mirroring must reverse their
    // order.
    QVERIFY(Main("GB_Parameters")->x() > Main("Memo_Passwords")->x());
    QVERIFY(Main("Label1")->x() > Main("Edit_PasswordLength")->x());
    QVERIFY(Main("Edit_PasswordLength")->x() > Main("UD_PasswordLength")->x());
    // The group box keeps its margin on the right, as it had on the left.
    const QWidget* Client = Main("ClientArea");
    // QRect::right() is left + width - 1, hence the extra 1. In a client area 700 wide, a box 321
    // wide at x 363 has right() 683, and 700 - 683 - 1 = 16.
    QCOMPARE(Client->width() - Main("GB_Parameters")->geometry().right() - 1, 16);
    // The passwords read left to right.
    QCOMPARE(Main("Memo_Passwords")->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(Main("Edit_CustomChars")->layoutDirection(), Qt::LeftToRight);
    QVERIFY(About("Image")->x() > About("Label_Title")->x());
    QVERIFY(About("Label_Author2")->x() > About("Label_Author")->x());
    QCOMPARE(Windows.About->width() - About("Image")->geometry().right() - 1, 16);
}

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTranslatedLayout)
#include "tst_translatedlayout.moc"
