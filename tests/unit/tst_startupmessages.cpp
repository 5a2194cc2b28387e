// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MyCommandLine.h"
#include "common/MessageBox.h"

#include <QTest>

// Checks the texts and parameters a program deals with at startup: empty arguments are dropped,
// switches recognized, and error messages composed, punctuated and laid out for a console or
// handed to a message box. Qt Test runs the private slots in order of declaration, and a slot
// ending in _data fills the table for the slot of the same name, which then runs once per row. The
// rows share no state. The last test replaces a process-wide hook and has to put it back before it
// ends.
class TestStartupMessages : public QObject
{
    Q_OBJECT

private slots:
    void commandLineParameters_data();
    void commandLineParameters();
    void classifySwitch_data();
    void classifySwitch();
    void composedError();
    void applicationErrorText_data();
    void applicationErrorText();
    void consoleText_data();
    void consoleText();
    void hookReceivesTheBox();
};

void TestStartupMessages::commandLineParameters_data()
{
    QTest::addColumn<QList<QByteArray>>("split"); // as the system splits the command line
    QTest::addColumn<QList<QByteArray>>("parameters");

    // Serves as both input and expected result, so the rows below differ only in where the empty
    // arguments stand.
    const QList<QByteArray> FileOut{"/file", "out.txt"};
    QTest::addRow("none") << QList<QByteArray>{} << QList<QByteArray>{};
    QTest::addRow("switch and name") << FileOut << FileOut;
    // A lone pair of double quotes is no parameter: nothing moves up a place
    // or stays behind as an empty file name.
    QTest::addRow("only an empty argument") << QList<QByteArray>{""} << QList<QByteArray>{};
    QTest::addRow("two empty arguments") << QList<QByteArray>{"", ""} << QList<QByteArray>{};
    QTest::addRow("empty before the switch")
        << QList<QByteArray>{"", "/file", "out.txt"} << FileOut;
    QTest::addRow("empty between switch and name")
        << QList<QByteArray>{"/file", "", "out.txt"} << FileOut;
    QTest::addRow("empty after the name") << QList<QByteArray>{"/file", "out.txt", ""} << FileOut;
    // The switch stays without a name, so two arguments become one parameter.
    QTest::addRow("empty file name alone")
        << QList<QByteArray>{"/file", ""} << QList<QByteArray>{"/file"};
    // Blanks are text, not emptiness, and bytes stay as they came.
    QTest::addRow("a space is a parameter")
        << QList<QByteArray>{" ", "/file"} << QList<QByteArray>{" ", "/file"};
    // A hex escape takes in as many hex digits as follow it. These names work because "t" and "."
    // are not hex digits; a letter from a to f there would be read as part of the escape.
    QTest::addRow("name above 127") << QList<QByteArray>{"", "/file", "", "\xC3\xA9t\xC3\xA9.txt"}
                                    << QList<QByteArray>{"/file", "\xC3\xA9t\xC3\xA9.txt"};
}

void TestStartupMessages::commandLineParameters()
{
    QFETCH(QList<QByteArray>, split);
    QFETCH(QList<QByteArray>, parameters);
    // The bytes are wrapped for the call and unwrapped afterwards, so the comparison is made byte
    // for byte, without any text decoding.
    QList<TNativeFileName> Given;
    for (const QByteArray& Argument : split)
        Given.append(TNativeFileName::FromBytes(Argument));
    QList<QByteArray> Got;
    for (const TNativeFileName& Parameter : WithoutEmptyParameters(Given))
        Got.append(Parameter.Bytes());
    QCOMPARE(Got, parameters);
}

void TestStartupMessages::classifySwitch_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("expected");

    // The enum values travel through the table as int, which needs no metatype registration and
    // prints as a number when a comparison fails.
    const int None = int(TSwitch::None);
    const int File = int(TSwitch::File);
    const int Clip = int(TSwitch::Clipboard);
    QTest::addRow("file") << QStringLiteral("/file") << File;
    QTest::addRow("FILE") << QStringLiteral("/FILE") << File;
    QTest::addRow("FiLe") << QStringLiteral("/FiLe") << File;
    QTest::addRow("clipboard") << QStringLiteral("/clipboard") << Clip;
    QTest::addRow("CLIPBOARD") << QStringLiteral("/CLIPBOARD") << Clip;
    // Only the slash introduces a switch.
    QTest::addRow("dash file") << QStringLiteral("-file") << None;
    QTest::addRow("help") << QStringLiteral("/help") << None;
    QTest::addRow("empty") << QString() << None;
    // The whole parameter has to match: neither a prefix, nor a longer word, nor a trailing blank
    // counts.
    QTest::addRow("longer") << QStringLiteral("/filex") << None;
    QTest::addRow("shorter") << QStringLiteral("/fil") << None;
    QTest::addRow("trailing space") << QStringLiteral("/file ") << None;
    // Only ASCII letters fold. Each of these becomes a switch under some
    // Unicode case rule: the dotted capital I lowers to "i", the dotless i
    // uppers to "I", the ligature folds to "fi" in full case folding.
    QTest::addRow("dotted capital I") << QStringLiteral("/f\u0130le") << None;
    QTest::addRow("dotless i") << QStringLiteral("/f\u0131le") << None;
    QTest::addRow("dotless i in clipboard") << QStringLiteral("/cl\u0131pboard") << None;
    QTest::addRow("fi ligature") << QStringLiteral("/\uFB01le") << None;
}

void TestStartupMessages::classifySwitch()
{
    QFETCH(QString, parameter);
    QFETCH(int, expected);
    QCOMPARE(int(ClassifySwitch(parameter)), expected);
}

void TestStartupMessages::composedError()
{
    // The two carriage returns leave an empty line between the heading and the "class: message"
    // part.
    QCOMPARE(ComposeCommandLineError(QStringLiteral("EWriteError"),
                                     QStringLiteral("Stream write error")),
             QStringLiteral("Error occurred while running in command line mode.\r\rEWriteError: "
                            "Stream write error"));
}

void TestStartupMessages::applicationErrorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // The last character decides: "t" is code 116, above 46, so a period is added.
    QTest::addRow("letter") << QStringLiteral("Stream write error")
                            << QStringLiteral("Stream write error.");
    QTest::addRow("period") << QStringLiteral("Done.") << QStringLiteral("Done.");
    // With no last character to look at, the text stays empty and does not become a lone period.
    QTest::addRow("empty") << QString() << QString();
    // Characters up to the period (code 46) get nothing appended.
    QTest::addRow("exclamation") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
    QTest::addRow("closing paren") << QStringLiteral("(x)") << QStringLiteral("(x)");
    // Slash is code 47, the first one past the period, so this row pins the boundary from above as
    // "Done." does from below.
    QTest::addRow("slash") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::addRow("digit") << QStringLiteral("code 5") << QStringLiteral("code 5.");
    QTest::addRow("quote") << QStringLiteral("\"x\"") << QStringLiteral("\"x\"");
    // The last character is code 233; the rule has no upper limit at ASCII.
    QTest::addRow("non-ASCII") << QStringLiteral("caf\u00e9") << QStringLiteral("caf\u00e9.");
}

void TestStartupMessages::applicationErrorText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ApplicationErrorText(message), shown);
}

void TestStartupMessages::consoleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("console");

    QTest::addRow("one line") << QStringLiteral("Selected parameters")
                              << QStringLiteral("Warning: Selected parameters\n");
    // Each lone CR ends a line, so two of them make an empty line in between. Its prefix loses the
    // blank after the colon.
    QTest::addRow("lone CRs") << QStringLiteral("a\r\rb")
                              << QStringLiteral("Warning: a\nWarning:\nWarning: b\n");
    // CR LF counts as one break; taken as two, it would add a bare "Warning:" line after "a".
    QTest::addRow("CR LF and LF") << QStringLiteral("a\r\nb\nc")
                                  << QStringLiteral("Warning: a\nWarning: b\nWarning: c\n");
    // Empty text still gives one line, not empty output.
    QTest::addRow("empty") << QString() << QStringLiteral("Warning:\n");
}

void TestStartupMessages::consoleText()
{
    QFETCH(QString, text);
    QFETCH(QString, console);
    QCOMPARE(MessageBoxConsoleText(QStringLiteral("Warning"), text), console);
}

void TestStartupMessages::hookReceivesTheBox()
{
    // Starts as a kind other than the expected Error, so the check below cannot pass unless the
    // hook has set it.
    TMessageKind ShownKind = TMessageKind::Information;
    QString ShownCaption, ShownText;
    int Boxes = 0;
    SetMessageBoxHookForTesting(
        [&](TMessageKind Kind, const QString& Caption, const QString& Text) {
            ShownKind = Kind;
            ShownCaption = Caption;
            ShownText = Text;
            ++Boxes;
        });
    ShowApplicationErrorBox(QStringLiteral("Cannot open clipboard: No display is available"));
    // The hook refers to locals of this function, and a failing QCOMPARE returns at once. Clearing
    // it before the first comparison keeps it from outliving them.
    SetMessageBoxHookForTesting({});

    QCOMPARE(Boxes, 1);
    QCOMPARE(int(ShownKind), int(TMessageKind::Error));
    QCOMPARE(ShownCaption, QStringLiteral("tst_startupmessages"));
    // The text passed in ends in "e", so the box shows it with the period that
    // applicationErrorText checks.
    QCOMPARE(ShownText, QStringLiteral("Cannot open clipboard: No display is available."));
}

// Creates a QCoreApplication only, so the tests run without a display. The .moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStartupMessages)
#include "tst_startupmessages.moc"
