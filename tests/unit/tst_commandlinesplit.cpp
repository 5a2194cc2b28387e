// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CommandLine.h"

#include <QTest>

// Checks how SplitCommandLine() cuts a command line into the program name and its parameters. The
// rows fix the rules: blanks and control characters separate, quotes only protect what is between
// them and are dropped, and empty parameters do not occur. Each row is compared as a whole list,
// so number and order of the parameters count too.
class TestCommandLineSplit : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
};

void TestCommandLineSplit::split_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("expected");
    const QString Exe = QStringLiteral("kestrix.exe");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << QStringList();
    QTest::newRow("program only") << Exe << QStringList{Exe};
    QTest::newRow("switch and name")
        << QStringLiteral("kestrix.exe /file out.txt")
        << QStringList{Exe, QStringLiteral("/file"), QStringLiteral("out.txt")};
    QTest::newRow("quoted program and name with spaces")
        << QStringLiteral("\"C:\\Program Files\\kestrix.exe\" /file \"my list.txt\"")
        << QStringList{QStringLiteral("C:\\Program Files\\kestrix.exe"), QStringLiteral("/file"),
                       QStringLiteral("my list.txt")};
    // Quotes may open and close inside a parameter: the blank between them does not separate, and
    // the text on either side joins up as one parameter.
    QTest::newRow("quotes in the middle of a parameter")
        << QStringLiteral("kestrix.exe C:\\dir\\\"a b\"\\x")
        << QStringList{Exe, QStringLiteral("C:\\dir\\a b\\x")};
    // Under the usual C runtime rules \" would be a literal quote. Here the backslash is kept and
    // the quote closes, so the blank after it separates "a\" from "b".
    QTest::newRow("backslash before a quote is ordinary")
        << QStringLiteral("kestrix.exe \"a\\\" b")
        << QStringList{Exe, QStringLiteral("a\\"), QStringLiteral("b")};
    QTest::newRow("lone pair of quotes is no parameter")
        << QStringLiteral("kestrix.exe \"\" /file") << QStringList{Exe, QStringLiteral("/file")};
    // The empty pair vanishes, so out.txt moves up to the place right after /file.
    QTest::newRow("no empty file name")
        << QStringLiteral("kestrix.exe /file \"\" out.txt")
        << QStringList{Exe, QStringLiteral("/file"), QStringLiteral("out.txt")};
    QTest::newRow("only lone pairs of quotes")
        << QStringLiteral("kestrix.exe \"\" \"\"") << QStringList{Exe};
    QTest::newRow("tabs and runs of blanks")
        << QStringLiteral("kestrix.exe\t  /clipboard \t x ")
        << QStringList{Exe, QStringLiteral("/clipboard"), QStringLiteral("x")};
    // A missing closing quote is no error; the parameter runs to the end of the line, blank
    // included.
    QTest::newRow("quote left open")
        << QStringLiteral("kestrix.exe \"a b") << QStringList{Exe, QStringLiteral("a b")};
    // Two separators in a row, CR and LF, still give no empty parameter between them.
    QTest::newRow("control characters separate")
        << QStringLiteral("kestrix.exe\r\n/file") << QStringList{Exe, QStringLiteral("/file")};
    QTest::newRow("outside the ANSI code page")
        << QStringLiteral("kestrix.exe /file \u00FC\u20AC\U0001F600.txt")
        << QStringList{Exe, QStringLiteral("/file"), QStringLiteral("\u00FC\u20AC\U0001F600.txt")};
}

void TestCommandLineSplit::split()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitCommandLine(commandLine), expected);
}

QTEST_APPLESS_MAIN(TestCommandLineSplit)
#include "tst_commandlinesplit.moc"
