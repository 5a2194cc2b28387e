#include "ui/Clipboard.h"

#include "common/KestrixErrors.h"
#include "platform/Display.h"
#include "platform/FileDescriptor.h"
#include "platform/RandomSource.h"
#include "resources/ResourceStrings.h"
#include "ui/GuiApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Password managers mark their clipboard content with this target so that
// clipboard managers and history keep no copy of it.
const QString SPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

[[noreturn]] void RaiseClipboardError(const QString& Reason)
{
    throw EClipboardException(ResourceStrings::SCannotOpenClipboard.arg(Reason));
}

QMimeData* ClipboardData(const QString& Text, bool IsSecret)
{
    auto* data = new QMimeData;
    data->setText(Text);
    if (IsSecret)
        data->setData(SPasswordManagerHint, QByteArrayLiteral("secret"));
    return data;
}

// Only X11 tells whether the selection really changed hands.
bool TookClipboard(QClipboard* Clipboard)
{
    return QGuiApplication::platformName() != QLatin1String("xcb") || Clipboard->ownsClipboard();
}

// Runs in the detached child: owns the clipboard until another program takes it.
int ServeClipboard(const QString& Text, int ReadyFd)
{
    int argc = 1;
    char name[] = "kestrix";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(ClipboardData(Text, true), QClipboard::Clipboard);
    const bool owned = TookClipboard(clipboard);
    const char answer = owned ? '1' : '0';
    WriteAllBytes(ReadyFd, QByteArrayView(&answer, 1));
    close(ReadyFd);
    if (!owned)
        return 1;
    QObject::connect(clipboard, &QClipboard::changed, &application,
                     [clipboard](QClipboard::Mode Mode) {
                         if (Mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
                             QCoreApplication::quit();
                     });
    return application.exec();
}

void RedirectStandardStreams()
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        dup2(null, fd);
    if (null > 2)
        close(null);
}

} // namespace

void SetClipboardText(const QString& Text, bool IsSecret)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    clipboard->setMimeData(ClipboardData(Text, IsSecret), QClipboard::Clipboard);
    if (!TookClipboard(clipboard))
        RaiseClipboardError(ResourceStrings::SClipboardNotTaken);
}

void PublishClipboardTextDetached(const QString& Text)
{
    if (!HasDisplay())
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    // A box shown earlier in this run must not hand its display connection
    // to the child.
    StopGuiApplication();

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        RaiseClipboardError(SystemErrorText(errno));
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(ready[0]);
        close(ready[1]);
        RaiseClipboardError(SystemErrorText(error));
    }
    if (child == 0) {
        // The child draws nothing; it keeps no copy of the parent's random bytes.
        WipeRandomBuffer();
        close(ready[0]);
        setsid();
        // Fork again so that the server is nobody's child and a shell that
        // captures our output does not wait for it.
        const pid_t server = fork();
        if (server != 0)
            _exit(server < 0 ? 1 : 0);
        if (chdir("/") != 0) {
            // The server needs no folder; staying where we are is harmless.
        }
        RedirectStandardStreams();
        _exit(ServeClipboard(Text, ready[1]));
    }

    close(ready[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char answer = '0';
    ssize_t got;
    while ((got = read(ready[0], &answer, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (got != 1 || answer != '1')
        RaiseClipboardError(ResourceStrings::SClipboardNotTaken);
}
