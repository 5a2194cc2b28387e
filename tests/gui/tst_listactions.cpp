// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The five list actions of the main window on the lines of the password pane.

#include "ui/MainForm.h"

#include "common/MessageBox.h"
#include "common/TextCase.h"
#include "listtools/MyCollation.h"
#include "platform/RandomSource.h"
#include "resources/ResourceStrings.h"
#include "support/FixedCollation.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>

#include <deque>
#include <memory>

Q_DECLARE_METATYPE(TPasswordOptions)

namespace {

struct TBox
{
    TMessageKind Kind;
    QString Caption;
    QString Text;
};

// Hands out scripted coins (one byte each, the lowest bit decides), then
// false for ever.
class TScriptedCoins : public TRandomByteSource
{
public:
    explicit TScriptedCoins(std::initializer_list<bool> Coins)
    {
        for (bool Coin : Coins)
            FBytes.push_back(Coin ? 1 : 0);
    }

    void Fill(unsigned char* Buffer, std::size_t Size) override
    {
        for (std::size_t I = 0; I < Size; ++I) {
            Buffer[I] = FBytes.empty() ? 0 : FBytes.front();
            if (!FBytes.empty())
                FBytes.pop_front();
        }
    }

private:
    std::deque<unsigned char> FBytes;
};

TPasswordOptions NoCharacterClasses()
{
    TPasswordOptions Options;
    Options.UseLowerLetters = false;
    Options.UseUpperLetters = false;
    Options.UseDigits = false;
    Options.UseCustomChars = false;
    return Options;
}

// Lower letters without i, l and o, upper letters without I and O, then the
// digits 2 to 9 twice.
const QString DefaultPool =
    QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ2345678923456789");

} // namespace

class TestListActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showCharacters_data();
    void showCharacters();
    void showCharactersReadsTheControls();

    void checkUniqueness_data();
    void checkUniqueness();
    void checkUniquenessSeesCollationEquality();

    void caseConversionsOnTypedList();
    void caseConversionsKeepLengthAndLineCount();
    void randomCaseOnTypedList();
    void conversionsOnEmptyPane();
    void actionsOnGeneratedList();

private:
    // A fresh window with its pane focused, shown so that it takes keys.
    void CreateForm(const TPasswordOptions& Options = TPasswordOptions());
    // Types Lines into the pane, one Return after each line but the last;
    // with TrailingBreak also after the last.
    void TypeLines(const QStringList& Lines, bool TrailingBreak);
    void Trigger(const char* ActionName);
    QStringList Blocks() const;

    std::unique_ptr<TFormMain> Form;
    QPlainTextEdit* Memo = nullptr;
    QList<TBox> Boxes;
};

void TestListActions::initTestCase()
{
    QVERIFY(UseFixedCollation());
}

void TestListActions::init()
{
    Boxes.clear();
    SetMessageBoxHookForTesting(
        [this](TMessageKind Kind, const QString& Caption, const QString& Text) {
            Boxes.append({Kind, Caption, Text});
        });
}

void TestListActions::cleanup()
{
    // Destroyed without closing, so no settings file is written. Hidden first:
    // the focus change of a window that goes away while shown reaches the
    // window's handlers after its controls are gone.
    if (Form)
        Form->hide();
    Form.reset();
    Memo = nullptr;
    SetMessageBoxHookForTesting({});
    SetRandomByteSourceForTesting(nullptr);
}

void TestListActions::CreateForm(const TPasswordOptions& Options)
{
    Form = std::make_unique<TFormMain>(Options, QString(), false);
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    Memo = Form->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Passwords"));
    QVERIFY(Memo);
    Memo->setFocus();
}

void TestListActions::TypeLines(const QStringList& Lines, bool TrailingBreak)
{
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        QTest::keyClicks(Memo, Lines[I]);
        if (I + 1 < Lines.size() || TrailingBreak)
            QTest::keyClick(Memo, Qt::Key_Return);
    }
}

void TestListActions::Trigger(const char* ActionName)
{
    QAction* Action = Form->findChild<QAction*>(QString::fromLatin1(ActionName));
    QVERIFY2(Action, ActionName);
    QVERIFY2(Action->isEnabled(), ActionName);
    Action->trigger();
}

QStringList TestListActions::Blocks() const
{
    return Memo->toPlainText().split(QLatin1Char('\n'));
}

void TestListActions::showCharacters_data()
{
    QTest::addColumn<TPasswordOptions>("Options");
    QTest::addColumn<QString>("Pool");

    QTest::newRow("default options") << TPasswordOptions() << DefaultPool;
    // No warning for an empty pool: the heading and the two CRs alone.
    QTest::newRow("empty pool") << NoCharacterClasses() << QString();
}

void TestListActions::showCharacters()
{
    QFETCH(TPasswordOptions, Options);
    QFETCH(QString, Pool);

    CreateForm(Options);
    TypeLines({u"abc"_qs}, false);
    Trigger("ActionShowCharacters");

    QCOMPARE(Boxes.size(), 1);
    QCOMPARE(Boxes[0].Kind, TMessageKind::Information);
    QCOMPARE(Boxes[0].Caption, u"Information"_qs);
    QCOMPARE(Boxes[0].Text, u"Characters to be used for password:\r\r"_qs + Pool);
    // The pool is shown with its repetitions: 63 entries by default.
    QCOMPARE(Boxes[0].Text.size(),
             ResourceStrings::SCharactersToBeUsed.Text().size() + 2 + Pool.size());
    QCOMPARE(Memo->toPlainText(), u"abc"_qs);
}

void TestListActions::showCharactersReadsTheControls()
{
    // The pool comes from the controls as they are now, not from the options
    // the window was built with.
    CreateForm();
    auto* Upper = Form->findChild<QCheckBox*>(QStringLiteral("CB_UseUpperLetters"));
    QVERIFY(Upper);
    Upper->setChecked(false);
    Form->ActionShowCharactersExecute();

    QCOMPARE(Boxes.size(), 1);
    QCOMPARE(Boxes[0].Text, u"Characters to be used for password:\r\r"
                            u"abcdefghjkmnpqrstuvwxyz2345678923456789"_qs);
}

void TestListActions::checkUniqueness_data()
{
    QTest::addColumn<QStringList>("Lines");
    QTest::addColumn<bool>("TrailingBreak");
    QTest::addColumn<QString>("Duplicate"); // empty: none expected

    QTest::newRow("a b a b") << QStringList{u"a"_qs, u"b"_qs, u"a"_qs, u"b"_qs} << false << u"b"_qs;
    QTest::newRow("b a a b") << QStringList{u"b"_qs, u"a"_qs, u"a"_qs, u"b"_qs} << false << u"b"_qs;
    QTest::newRow("q a a z") << QStringList{u"q"_qs, u"a"_qs, u"a"_qs, u"z"_qs} << true << u"a"_qs;
    QTest::newRow("two single blanks") << QStringList{u" "_qs, u" "_qs} << false << u" "_qs;
    QTest::newRow("abc and ABC") << QStringList{u"abc"_qs, u"ABC"_qs} << false << QString();
    QTest::newRow("x and two empty lines")
        << QStringList{u"x"_qs, QString(), QString()} << false << QString();
    QTest::newRow("one line") << QStringList{u"Kp4rT9"_qs} << true << QString();
    QTest::newRow("empty pane") << QStringList{} << false << QString();
    QTest::newRow("distinct passwords")
        << QStringList{u"Kp4rT9"_qs, u"Kp4rT8"_qs, u"kp4rT9"_qs} << true << QString();
}

void TestListActions::checkUniqueness()
{
    QFETCH(QStringList, Lines);
    QFETCH(bool, TrailingBreak);
    QFETCH(QString, Duplicate);

    CreateForm();
    TypeLines(Lines, TrailingBreak);
    const QString Before = Memo->toPlainText();
    Trigger("ActionCheckUniqueness");

    QCOMPARE(Boxes.size(), 1);
    if (Duplicate.isEmpty()) {
        QCOMPARE(Boxes[0].Kind, TMessageKind::Information);
        QCOMPARE(Boxes[0].Caption, u"Information"_qs);
        QCOMPARE(Boxes[0].Text, u"No duplicated passwords have been found."_qs);
    } else {
        QCOMPARE(Boxes[0].Kind, TMessageKind::Warning);
        QCOMPARE(Boxes[0].Caption, u"Warning"_qs);
        QCOMPARE(Boxes[0].Text, u"Found at least one duplicated password:\r\r"_qs + Duplicate);
    }
    QCOMPARE(Memo->toPlainText(), Before);
}

void TestListActions::checkUniquenessSeesCollationEquality()
{
    // A soft hyphen is ignored by the comparison; the line is reported as it
    // stands in the pane.
    CreateForm();
    Memo->setPlainText(u"pass\u00ADword\nother\npassword"_qs);
    Form->ActionCheckUniquenessExecute();
    QCOMPARE(Boxes.size(), 1);
    QCOMPARE(Boxes[0].Kind, TMessageKind::Warning);
    QCOMPARE(Boxes[0].Text, u"Found at least one duplicated password:\r\rpassword"_qs);

    // Accents still count.
    Boxes.clear();
    Memo->setPlainText(u"cafe\ncafé"_qs);
    Form->ActionCheckUniquenessExecute();
    QCOMPARE(Boxes.size(), 1);
    QCOMPARE(Boxes[0].Kind, TMessageKind::Information);
    QCOMPARE(Boxes[0].Text, u"No duplicated passwords have been found."_qs);
}

void TestListActions::caseConversionsOnTypedList()
{
    CreateForm();
    TypeLines({u"ab12cd"_qs, QString(), u"Xy-z"_qs}, true);
    QCOMPARE(Form->PasswordLines(), (QStringList{u"ab12cd"_qs, QString(), u"Xy-z"_qs}));

    Trigger("ActionUpperCase");
    // The empty line stays empty and the empty last line stays uncounted: the
    // pane keeps its lines and its final line break.
    QCOMPARE(Memo->toPlainText(), u"AB12CD\n\nXY-Z\n"_qs);
    QCOMPARE(Form->PasswordLines().size(), 3);

    Trigger("ActionLowerCase");
    QCOMPARE(Memo->toPlainText(), u"ab12cd\n\nxy-z\n"_qs);
    QCOMPARE(Boxes.size(), 0);

    // The lines typed after a conversion take part like any other.
    QTest::keyClicks(Memo, u"Q"_qs);
    Trigger("ActionLowerCase");
    QCOMPARE(Memo->toPlainText(), u"ab12cd\n\nxy-z\nq"_qs);
}

void TestListActions::caseConversionsKeepLengthAndLineCount()
{
    CreateForm();
    Memo->setPlainText(u"Straße\n\U00010428x\nİ"_qs);
    const int BlockCount = Memo->document()->blockCount();

    Form->ActionUpperCaseExecute();
    QCOMPARE(Blocks(), (QStringList{u"STRAßE"_qs, u"\U00010400X"_qs, u"İ"_qs}));
    Form->ActionLowerCaseExecute();
#ifdef Q_OS_WIN
    // What "İ" lowers to is the system's table (ICU gives "i"); one unit either way.
    const QString DottedI = LowerCaseText(u"İ"_qs);
    QCOMPARE(DottedI.size(), 1);
#else
    const QString DottedI = u"i"_qs;
#endif
    QCOMPARE(Blocks(), (QStringList{u"straße"_qs, u"\U00010428x"_qs, DottedI}));
    QCOMPARE(Memo->document()->blockCount(), BlockCount);
    QCOMPARE(Boxes.size(), 0);
}

void TestListActions::randomCaseOnTypedList()
{
    CreateForm();
    TypeLines({u"aB1"_qs, QString(), u"cd"_qs}, true);

    // One coin per character, also for the digit; true gives lower case.
    TScriptedCoins Coins{true, false, false, false, true};
    SetRandomByteSourceForTesting(&Coins);
    Trigger("ActionRandomCase");

    QCOMPARE(Memo->toPlainText(), u"aB1\n\nCd\n"_qs);
    QCOMPARE(Form->PasswordLines().size(), 3);
    QCOMPARE(Boxes.size(), 0);
}

void TestListActions::conversionsOnEmptyPane()
{
    CreateForm();
    for (const char* Name : {"ActionUpperCase", "ActionLowerCase", "ActionRandomCase"}) {
        Trigger(Name);
        QCOMPARE(Memo->toPlainText(), QString());
    }
    QCOMPARE(Boxes.size(), 0);
}

void TestListActions::actionsOnGeneratedList()
{
    // The default batch: five passwords of ten characters from the default pool.
    CreateForm();
    Trigger("ActionGenerate");
    const QStringList Generated = Form->PasswordLines();
    QCOMPARE(Generated.size(), 5);

    Trigger("ActionUpperCase");
    QStringList Expected;
    for (const QString& Line : Generated)
        Expected.append(Line.toUpper());
    QCOMPARE(Form->PasswordLines(), Expected);

    Trigger("ActionLowerCase");
    Expected.clear();
    for (const QString& Line : Generated)
        Expected.append(Line.toLower());
    QCOMPARE(Form->PasswordLines(), Expected);

    // Plant a copy of the third password at the end and look for it.
    Memo->setPlainText(Generated.join(u'\n') + u'\n' + Generated[2]);
    Trigger("ActionCheckUniqueness");
    QCOMPARE(Boxes.size(), 1);
    QCOMPARE(Boxes[0].Kind, TMessageKind::Warning);
    QCOMPARE(Boxes[0].Text, u"Found at least one duplicated password:\r\r"_qs + Generated[2]);
}

QTEST_MAIN(TestListActions)
#include "tst_listactions.moc"
