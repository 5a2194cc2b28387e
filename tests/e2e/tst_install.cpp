// cmake --install into a folder of the test's own: the program with its
// History.txt, a launcher naming that prefix, and the icon in the hicolor theme.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void installsProgramLauncherAndIcons();
};

void TestInstall::installsProgramLauncherAndIcons()
{
    const QString CMake = QStandardPaths::findExecutable(u"cmake"_s);
    QVERIFY2(!CMake.isEmpty(), "cmake is not on PATH");
    QTemporaryDir Prefix;
    QVERIFY(Prefix.isValid());

    QProcess Install;
    Install.setProcessChannelMode(QProcess::MergedChannels);
    Install.start(
        CMake, {u"--install"_s, QStringLiteral(KESTRIX_BUILD_DIR), u"--prefix"_s, Prefix.path()});
    QVERIFY(Install.waitForFinished(60000));
    QVERIFY2(Install.exitCode() == 0, Install.readAll().constData());

    const QString Bin = Prefix.filePath(u"bin"_s);
    QVERIFY(QFileInfo(Bin + u"/kestrix"_s).isExecutable());
    QFile History(Bin + u"/History.txt"_s);
    QVERIFY(History.open(QIODevice::ReadOnly));
    QFile Source(QStringLiteral(KESTRIX_SOURCE_DIR "/resources/History.txt"));
    QVERIFY(Source.open(QIODevice::ReadOnly));
    QCOMPARE(History.readAll(), Source.readAll());

    QFile Launcher(Prefix.filePath(u"share/applications/kestrix.desktop"_s));
    QVERIFY(Launcher.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList Lines = QString::fromUtf8(Launcher.readAll()).split(u'\n');
    QCOMPARE(Lines.value(0), u"[Desktop Entry]"_s);
    QVERIFY(Lines.contains(u"Type=Application"_s));
    QVERIFY(Lines.contains(u"Name=Kestrix"_s));
    QVERIFY(Lines.contains(u"Icon=kestrix"_s));
    QVERIFY(Lines.contains(u"Exec=\"%1/kestrix\""_s.arg(Bin)));
    // Started in its own folder, Help > Version History finds History.txt.
    QVERIFY(Lines.contains(u"Path=%1"_s.arg(Bin)));
    for (const QString& Line : Lines) {
        QVERIFY2(!Line.contains(u'@'), qPrintable(Line));
    }

    const QString Icons = Prefix.filePath(u"share/icons/hicolor"_s);
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString Png = u"%1/%2x%2/apps/kestrix.png"_s.arg(Icons).arg(Size);
        QFile Icon(Png);
        QVERIFY2(Icon.open(QIODevice::ReadOnly), qPrintable(Png));
        const QByteArray Head = Icon.read(24);
        QVERIFY(Head.startsWith("\x89PNG\r\n\x1A\n"));
        const auto Big = [&Head](int At) {
            return (int(quint8(Head[At])) << 24) | (int(quint8(Head[At + 1])) << 16) |
                   (int(quint8(Head[At + 2])) << 8) | int(quint8(Head[At + 3]));
        };
        QCOMPARE(Big(16), Size);
        QCOMPARE(Big(20), Size);
    }
    QVERIFY(QFileInfo::exists(Icons + u"/scalable/apps/kestrix.svg"_s));

    // The installed program works on its own: a command-line batch.
    QProcess Run;
    Run.setWorkingDirectory(Prefix.path());
    Run.start(Bin + u"/kestrix"_s, {u"/file"_s, u"out.txt"_s});
    QVERIFY(Run.waitForFinished(30000));
    QCOMPARE(Run.exitCode(), 0);
    QFile Out(Prefix.filePath(u"out.txt"_s));
    QVERIFY(Out.open(QIODevice::ReadOnly));
    QCOMPARE(Out.readAll().split('\n').size(), 5);
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
