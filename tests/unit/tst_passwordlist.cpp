#include "listfile/MyPasswordList.h"

#include "common/KestrixErrors.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QString ErrorOf(const std::function<void()>& Operation)
{
    return QString::fromUtf8(ChildProcess::Outcome(Operation));
}

} // namespace

class TestPasswordList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileBytes_data();
    void fileBytes();
    void unknownNameIsAnsi();
    void replacesLongerFile();
    void newFileIsPrivate_data();
    void newFileIsPrivate();
    void existingFileKeepsMode();
    void relativeName();
    void cannotCreate_data();
    void cannotCreate();
    void folderNotWritable();
    void fullDisk();
    void fileSizeLimit();

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestPasswordList::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestPasswordList::fileBytes_data()
{
    QTest::addColumn<QString>("encodingName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    const QString ascii = QStringLiteral("Ab3\r\nxY9");
    // ANSI depends on the locale; an ASCII text is the same in every one.
    QTest::newRow("ANSI") << QStringLiteral("ANSI") << ascii << QByteArray("Ab3\r\nxY9");
    QTest::newRow("ASCII") << QStringLiteral("ASCII") << ascii << QByteArray("Ab3\r\nxY9");
    QTest::newRow("Unicode") << QStringLiteral("Unicode") << ascii
                             << QByteArray("\xFF\xFE"
                                           "A\0b\0003\0\r\0\n\0x\0Y\0009\0",
                                           18);
    QTest::newRow("Big Endian Unicode") << QStringLiteral("Big Endian Unicode") << ascii
                                        << QByteArray("\xFE\xFF\0A\0b\0003\0\r\0\n\0x\0Y\0009", 18);
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << ascii
                           << QByteArray("\xEF\xBB\xBF"
                                         "Ab3\r\nxY9");
    QTest::newRow("UTF-7") << QStringLiteral("UTF-7") << ascii << QByteArray("Ab3\r\nxY9");

    const QString accented = QString::fromUtf16(u"\u00E9t\u00E9\r\n\U0001F600");
    QTest::newRow("ASCII, best fit and question mark")
        << QStringLiteral("ASCII") << accented << QByteArray("ete\r\n?");
    QTest::newRow("UTF-8, beyond ASCII")
        << QStringLiteral("UTF-8") << accented
        << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\xF0\x9F\x98\x80");
    QTest::newRow("Unicode, surrogate pair") << QStringLiteral("Unicode") << accented
                                             << QByteArray("\xFF\xFE\xE9\0t\0\xE9\0\r\0\n\0"
                                                           "\x3D\xD8\x00\xDE",
                                                           16);
    QTest::newRow("UTF-7, beyond ASCII")
        << QStringLiteral("UTF-7") << accented << QByteArray("+AOk-t+AOk\r\n+2D3eAA-");
    QTest::newRow("trailing line break kept")
        << QStringLiteral("ASCII") << QStringLiteral("a\r\n") << QByteArray("a\r\n");

    QTest::newRow("empty text, UTF-8: the mark alone")
        << QStringLiteral("UTF-8") << QString() << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("empty text, ASCII: nothing")
        << QStringLiteral("ASCII") << QString() << QByteArray();
    QTest::newRow("empty text, Unicode: the mark alone")
        << QStringLiteral("Unicode") << QString() << QByteArray("\xFF\xFE");
}

void TestPasswordList::fileBytes()
{
    QFETCH(QString, encodingName);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QString name = FDir->filePath(QStringLiteral("list.txt"));
    WritePasswordListFile(name, text, encodingName);
    QCOMPARE(ReadAll(name), expected);
}

void TestPasswordList::unknownNameIsAnsi()
{
    const QString text = QString::fromUtf16(u"p\u00E9\u20AC");
    const QString name = FDir->filePath(QStringLiteral("list.txt"));
    WritePasswordListFile(name, text, QStringLiteral("utf-8"));
    QCOMPARE(ReadAll(name), EncodeText(text, TTextEncoding::Ansi));
    WritePasswordListFile(name, text, TTextEncoding::Ansi);
    QCOMPARE(ReadAll(name), EncodeText(text, TTextEncoding::Ansi));
}

void TestPasswordList::replacesLongerFile()
{
    const QString name = FDir->filePath(QStringLiteral("list.txt"));
    QVERIFY(WriteAll(name, QByteArray(4096, 'x')));
    WritePasswordListFile(name, QStringLiteral("short"), QStringLiteral("ASCII"));
    QCOMPARE(ReadAll(name), QByteArray("short"));
}

void TestPasswordList::newFileIsPrivate_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
}

void TestPasswordList::newFileIsPrivate()
{
    QFETCH(int, umask);
    const TScopedUmask mask(mode_t(umask & 0777));
    const QString name = FDir->filePath(QStringLiteral("new.txt"));
    WritePasswordListFile(name, QStringLiteral("secret"), QStringLiteral("UTF-8"));
    QCOMPARE(ModeOf(name), mode_t(0600));
}

void TestPasswordList::existingFileKeepsMode()
{
    const QString name = FDir->filePath(QStringLiteral("shared.txt"));
    QVERIFY(WriteAll(name, "old"));
    QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0644), 0);
    WritePasswordListFile(name, QStringLiteral("new"), QStringLiteral("ASCII"));
    QCOMPARE(ModeOf(name), mode_t(0644));
    QCOMPARE(ReadAll(name), QByteArray("new"));
}

void TestPasswordList::relativeName()
{
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    WritePasswordListFile(QStringLiteral("relative.txt"), QStringLiteral("r"),
                          QStringLiteral("ASCII"));
    const QString error = ErrorOf([] {
        WritePasswordListFile(QStringLiteral("missing/../missing/x.txt"), QStringLiteral("r"),
                              QStringLiteral("ASCII"));
    });
    QVERIFY(QDir::setCurrent(old));
    QCOMPARE(ReadAll(FDir->filePath(QStringLiteral("relative.txt"))), QByteArray("r"));
    QCOMPARE(error, QStringLiteral("EFCreateError: Cannot create file \"%1/missing/x.txt\". "
                                   "No such file or directory")
                        .arg(QDir(FDir->path()).canonicalPath()));
}

void TestPasswordList::cannotCreate_data()
{
    QTest::addColumn<QString>("relativeName"); // below the temporary folder; "" is the empty name
    QTest::addColumn<QString>("shownName");    // the same below the folder, absolute
    QTest::addColumn<QString>("systemText");
    QTest::newRow("folder missing")
        << QStringLiteral("nowhere/list.txt") << QStringLiteral("nowhere/list.txt")
        << QStringLiteral("No such file or directory");
    QTest::newRow("name is a folder")
        << QStringLiteral("folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("empty name") << QString() << QString()
                                << QStringLiteral("No such file or directory");
}

void TestPasswordList::cannotCreate()
{
    QFETCH(QString, relativeName);
    QFETCH(QString, shownName);
    QFETCH(QString, systemText);
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    const QString error = ErrorOf([&] {
        WritePasswordListFile(relativeName, QStringLiteral("pw"), QStringLiteral("UTF-8"));
    });
    QVERIFY(QDir::setCurrent(old));
    const QString root = QDir(FDir->path()).canonicalPath();
    const QString shown = shownName.isEmpty() ? root : root + u'/' + shownName;
    QCOMPARE(error,
             QStringLiteral("EFCreateError: Cannot create file \"%1\". %2").arg(shown, systemText));
}

void TestPasswordList::folderNotWritable()
{
    // Run as an unprivileged user: root would be let in.
    const QString folder = FDir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(QFile::encodeName(FDir->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QString name = folder + QStringLiteral("/list.txt");
    const QByteArray outcome = ChildProcess::OutcomeAsUnprivileged(
        [&] { WritePasswordListFile(name, QStringLiteral("pw"), QStringLiteral("ASCII")); });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QCOMPARE(
        QString::fromUtf8(outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(name));
    QVERIFY(!QFile::exists(name));
}

void TestPasswordList::fullDisk()
{
    QVERIFY2(QFile::exists(QStringLiteral("/dev/full")), "this test needs /dev/full");
    QCOMPARE(ErrorOf([] {
                 WritePasswordListFile(QStringLiteral("/dev/full"), QStringLiteral("pw"),
                                       QStringLiteral("UTF-8"));
             }),
             QStringLiteral("EWriteError: Stream write error"));
}

void TestPasswordList::fileSizeLimit()
{
    // A write that stops part way (here at the file size limit) is an error,
    // not a shorter file reported as success.
    const QString name = FDir->filePath(QStringLiteral("big.txt"));
    const QString text(100000, u'x');
    const ChildProcess::TResult result = ChildProcess::Run({.FileSizeLimit = 4096}, [&] {
        return ChildProcess::Outcome(
            [&] { WritePasswordListFile(name, text, QStringLiteral("ASCII")); });
    });
    QVERIFY(result.Exited);
    QCOMPARE(QString::fromUtf8(result.Output), QStringLiteral("EWriteError: Stream write error"));
    QCOMPARE(QFileInfo(name).size(), qint64(4096));
}

QTEST_APPLESS_MAIN(TestPasswordList)
#include "tst_passwordlist.moc"
