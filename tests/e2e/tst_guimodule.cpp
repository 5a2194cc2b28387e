// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window module as the executable finds it: beside the executable's
// folder, as installed. A /file run never opens it; a run that needs a window
// and cannot open it says which file and why, and ends with status 1.

#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TRun
{
    int ExitCode = -1;
    bool Crashed = true;
    QByteArray Err;
};

TRun RunKestrix(const QString& Exe, const QStringList& Args, const QProcessEnvironment& Env)
{
    QProcess Process;
    Process.setProcessEnvironment(Env);
    Process.setWorkingDirectory(QFileInfo(Exe).absolutePath());
    Process.start(Exe, Args);
    TRun Run;
    if (!Process.waitForFinished(20000)) {
        StopProcess(Process);
        return Run;
    }
    Run.ExitCode = Process.exitCode();
    Run.Crashed = Process.exitStatus() != QProcess::NormalExit;
    Run.Err = Process.readAllStandardError();
    return Run;
}

// A copy of the program in Box whose window module is gone; gives the path
// where the executable looks for it.
QString CopyWithoutModule(const QTemporaryDir& Box)
{
    const QString Module =
        QDir::cleanPath(Box.filePath(u"bin/" KESTRIX_BIN_TO_LIBDIR "/"_s) +
                        QFileInfo(QStringLiteral(KESTRIX_GUI_LIBRARY)).fileName());
    if (!Box.isValid() || !CopyKestrix(Box.filePath(u"bin/kestrix"_s)) || !QFile::remove(Module))
        return QString();
    return Module;
}

} // namespace

class TestGuiModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileRunNeedsNoModule();
    void windowWithoutModule_data();
    void windowWithoutModule();

private:
    TXvfbSession FXvfb;
};

void TestGuiModule::initTestCase()
{
    QVERIFY2(FXvfb.Start(), "no Xvfb could be started");
}

void TestGuiModule::fileRunNeedsNoModule()
{
    QTemporaryDir Box;
    QVERIFY(!CopyWithoutModule(Box).isEmpty());
    const QString Exe = Box.filePath(u"bin/kestrix"_s);

    // Even with a display at hand, writing the batch needs nothing of the GUI.
    const TRun Run =
        RunKestrix(Exe, {u"/file"_s, u"out.txt"_s}, KestrixEnvironment(FXvfb.Display()));
    QVERIFY(!Run.Crashed);
    QCOMPARE(Run.ExitCode, 0);
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(ReadAll(Box.filePath(u"bin/out.txt"_s)).size(), 5 * 10 + 4 * 2);
}

void TestGuiModule::windowWithoutModule_data()
{
    QTest::addColumn<QByteArray>("ModuleBytes"); // empty: no file at all
    QTest::addColumn<QByteArray>("Reason");

    QTest::newRow("missing") << QByteArray() << QByteArray("No such file or directory");
    QTest::newRow("not a library") << QByteArray(4096, 'x') << QByteArray("invalid ELF header");
    QTest::newRow("cut short") << QByteArray("\x7f"
                                             "ELF")
                               << QByteArray("file too short");
}

void TestGuiModule::windowWithoutModule()
{
    QFETCH(QByteArray, ModuleBytes);
    QFETCH(QByteArray, Reason);

    QTemporaryDir Box;
    const QString Module = CopyWithoutModule(Box);
    QVERIFY(!Module.isEmpty());
    const QString Exe = Box.filePath(u"bin/kestrix"_s);
    if (!ModuleBytes.isEmpty())
        QVERIFY(WriteAll(Module, ModuleBytes));

    const TRun Run = RunKestrix(Exe, {}, KestrixEnvironment(FXvfb.Display()));
    QVERIFY(!Run.Crashed);
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Err.startsWith("Kestrix cannot load its windows from " +
                                QFile::encodeName(Module) + ": "),
             Run.Err.constData());
    QVERIFY2(Run.Err.contains(Reason), Run.Err.constData());
    QCOMPARE(Run.Err.count(QFile::encodeName(Module)), 1);
    QVERIFY(Run.Err.endsWith('\n'));
}

QTEST_GUILESS_MAIN(TestGuiModule)
#include "tst_guimodule.moc"
