// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString FileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ChoiceId = QStringLiteral("choice");
// How long the portal may take to answer a call (not the user: the dialog's
// answer comes as a signal, whenever the user gives it). The first call
// starts the portal and its backend.
constexpr int CallTimeoutMs = 10000;

enum : uint
{
    Glob = 0,
};
enum : uint
{
    ResponseAccepted = 0,
    ResponseCancelled = 1,
    ResponseEnded = 2,
};

// The portal's types: a pattern (us), a filter (sa(us)), an entry of a choice
// (ss), a choice (ssa(ss)s) and a choice made (ss).
struct TPortalPattern
{
    uint Kind = Glob;
    QString Pattern;
};

struct TPortalFilter
{
    QString Name;
    QList<TPortalPattern> Patterns;
};

struct TPortalPair
{
    QString Id;
    QString Text;
};

struct TPortalChoice
{
    QString Id;
    QString Label;
    QList<TPortalPair> Entries;
    QString Selected;
};

QDBusArgument& operator<<(QDBusArgument& Argument, const TPortalPattern& Pattern)
{
    Argument.beginStructure();
    Argument << Pattern.Kind << Pattern.Pattern;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TPortalPattern& Pattern)
{
    Argument.beginStructure();
    Argument >> Pattern.Kind >> Pattern.Pattern;
    Argument.endStructure();
    return Argument;
}

QDBusArgument& operator<<(QDBusArgument& Argument, const TPortalFilter& Filter)
{
    Argument.beginStructure();
    Argument << Filter.Name << Filter.Patterns;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TPortalFilter& Filter)
{
    Argument.beginStructure();
    Argument >> Filter.Name >> Filter.Patterns;
    Argument.endStructure();
    return Argument;
}

QDBusArgument& operator<<(QDBusArgument& Argument, const TPortalPair& Pair)
{
    Argument.beginStructure();
    Argument << Pair.Id << Pair.Text;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TPortalPair& Pair)
{
    Argument.beginStructure();
    Argument >> Pair.Id >> Pair.Text;
    Argument.endStructure();
    return Argument;
}

QDBusArgument& operator<<(QDBusArgument& Argument, const TPortalChoice& Choice)
{
    Argument.beginStructure();
    Argument << Choice.Id << Choice.Label << Choice.Entries << Choice.Selected;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TPortalChoice& Choice)
{
    Argument.beginStructure();
    Argument >> Choice.Id >> Choice.Label >> Choice.Entries >> Choice.Selected;
    Argument.endStructure();
    return Argument;
}

} // namespace

Q_DECLARE_METATYPE(TPortalPattern)
Q_DECLARE_METATYPE(TPortalFilter)
Q_DECLARE_METATYPE(TPortalPair)
Q_DECLARE_METATYPE(TPortalChoice)

namespace {

void RegisterPortalTypes()
{
    static const bool Registered = [] {
        qDBusRegisterMetaType<TPortalPattern>();
        qDBusRegisterMetaType<QList<TPortalPattern>>();
        qDBusRegisterMetaType<TPortalFilter>();
        qDBusRegisterMetaType<QList<TPortalFilter>>();
        qDBusRegisterMetaType<TPortalPair>();
        qDBusRegisterMetaType<QList<TPortalPair>>();
        qDBusRegisterMetaType<TPortalChoice>();
        qDBusRegisterMetaType<QList<TPortalChoice>>();
        return true;
    }();
    Q_UNUSED(Registered);
}

} // namespace

// While the portal's dialog is up: an application-modal dialog that never
// shows (as Qt's own stand-ins for native dialogs), so the program's windows
// take no input, and whose loop ends with the request's answer. The portal
// leaving the bus ends it too, and so does the window's end (a termination
// signal answers every open box as cancelled).
class TPortalWait : public QDialog
{
    Q_OBJECT

public:
    explicit TPortalWait(QWidget* Parent) : QDialog(Parent)
    {
        setAttribute(Qt::WA_DontShowOnScreen);
        setModal(true);
    }

    bool Answered() const { return FAnswered; }
    bool PortalGone() const { return FPortalGone; }
    uint Response() const { return FResponse; }
    const QVariantMap& Results() const { return FResults; }

public slots:
    void OnResponse(uint Response, const QVariantMap& Results)
    {
        FAnswered = true;
        FResponse = Response;
        FResults = Results;
        done(QDialog::Accepted);
    }
    void OnPortalGone()
    {
        FPortalGone = true;
        done(QDialog::Rejected);
    }

private:
    bool FAnswered = false;
    bool FPortalGone = false;
    uint FResponse = ResponseEnded;
    QVariantMap FResults;
};

namespace {

// The portal is there and has a file chooser: its version property answers.
bool HasFileChooser(const QDBusConnection& Bus)
{
    QDBusMessage Get = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    Get << FileChooserInterface << QStringLiteral("version");
    const QDBusMessage Reply = Bus.call(Get, QDBus::Block, CallTimeoutMs);
    return Reply.type() == QDBusMessage::ReplyMessage && Reply.arguments().size() == 1;
}

// The portal's name for Parent's window: its X11 id; nothing elsewhere.
QString ParentWindowId(QWidget* Parent)
{
    if (!Parent || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QString();
    }
    return QStringLiteral("x11:") + QString::number(Parent->window()->winId(), 16);
}

QString RequestPathFor(const QDBusConnection& Bus, const QString& Token)
{
    QString Sender = Bus.baseService();
    if (Sender.startsWith(u':')) {
        Sender.remove(0, 1);
    }
    Sender.replace(u'.', u'_');
    return PortalPath + QStringLiteral("/request/") + Sender + u'/' + Token;
}

QString NextToken()
{
    static int Count = 0;
    return QStringLiteral("kestrix%1").arg(++Count);
}

QVariantMap OptionsOf(const TPortalFileChooser::TRequest& Request, const QString& Token)
{
    QList<TPortalFilter> Filters;
    for (const auto& Filter : Request.Filters) {
        TPortalFilter PortalFilter{Filter.Name, {}};
        for (const QString& Pattern : Filter.Patterns) {
            PortalFilter.Patterns.append({Glob, Pattern});
        }
        Filters.append(PortalFilter);
    }
    TPortalChoice Choice{ChoiceId, Request.ChoiceLabel, {}, QString()};
    for (qsizetype I = 0; I < Request.Choices.size(); ++I) {
        Choice.Entries.append({QString::number(I), Request.Choices.at(I)});
    }
    Choice.Selected = QString::number(Request.Choice);

    QVariantMap Options;
    Options.insert(QStringLiteral("handle_token"), Token);
    Options.insert(QStringLiteral("modal"), true);
    Options.insert(QStringLiteral("filters"), QVariant::fromValue(Filters));
    if (Request.Filter >= 0 && Request.Filter < Filters.size()) {
        Options.insert(QStringLiteral("current_filter"),
                       QVariant::fromValue(Filters.at(Request.Filter)));
    }
    Options.insert(QStringLiteral("choices"), QVariant::fromValue(QList<TPortalChoice>{Choice}));
    if (!Request.Name.isEmpty()) {
        Options.insert(QStringLiteral("current_name"), Request.Name);
    }
    if (!Request.Folder.isEmpty()) {
        // A byte string ending in a NUL, as the portal takes file names.
        Options.insert(QStringLiteral("current_folder"),
                       QFile::encodeName(Request.Folder) + QByteArray(1, '\0'));
    }
    return Options;
}

// The answer of an accepted request: the file, the file type and the choice.
TPortalFileChooser::TAnswer AcceptedAnswer(const TPortalFileChooser::TRequest& Request,
                                           const QVariantMap& Results)
{
    TPortalFileChooser::TAnswer Answer;
    const QStringList Uris = Results.value(QStringLiteral("uris")).toStringList();
    const QUrl Url = Uris.isEmpty() ? QUrl() : QUrl(Uris.constFirst());
    if (!Url.isLocalFile() || Url.toLocalFile().isEmpty()) {
        return Answer; // nothing this program can write to
    }
    Answer.Outcome = TPortalFileChooser::TOutcome::Accepted;
    Answer.FileName = Url.toLocalFile();

    const QVariant Filter = Results.value(QStringLiteral("current_filter"));
    if (Filter.canConvert<QDBusArgument>()) {
        const auto Chosen = qdbus_cast<TPortalFilter>(Filter);
        for (qsizetype I = 0; I < Request.Filters.size(); ++I) {
            if (Request.Filters.at(I).Name == Chosen.Name) {
                Answer.Filter = int(I);
            }
        }
    }
    const QVariant Choices = Results.value(QStringLiteral("choices"));
    if (Choices.canConvert<QDBusArgument>()) {
        for (const auto& Made : qdbus_cast<QList<TPortalPair>>(Choices)) {
            bool IsNumber = false;
            const int Index = Made.Text.toInt(&IsNumber);
            if (Made.Id == ChoiceId && IsNumber && Index >= 0 && Index < Request.Choices.size()) {
                Answer.Choice = Index;
            }
        }
    }
    return Answer;
}

} // namespace

TPortalFileChooser::TAnswer TPortalFileChooser::SaveFile(QWidget* Parent, const TRequest& Request)
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected() || !HasFileChooser(Bus)) {
        return {};
    }
    RegisterPortalTypes();

    // Listening before the call, on the path the portal will give the
    // request: its answer cannot come before the listener.
    TPortalWait Wait(Parent);
    const QString Token = NextToken();
    QString RequestPath = RequestPathFor(Bus, Token);
    const auto Listen = [&](const QString& Path, bool On) {
        const QString Response = QStringLiteral("Response");
        const char* Slot = SLOT(OnResponse(uint, QVariantMap));
        return On ? Bus.connect(PortalService, Path, RequestInterface, Response, &Wait, Slot)
                  : Bus.disconnect(PortalService, Path, RequestInterface, Response, &Wait, Slot);
    };
    if (!Listen(RequestPath, true)) {
        return {};
    }
    QDBusServiceWatcher Watcher(PortalService, Bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&Watcher, &QDBusServiceWatcher::serviceUnregistered, &Wait,
                     &TPortalWait::OnPortalGone);

    QDBusMessage Call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, FileChooserInterface, QStringLiteral("SaveFile"));
    Call << ParentWindowId(Parent) << Request.Title << OptionsOf(Request, Token);
    const QDBusMessage Reply = Bus.call(Call, QDBus::Block, CallTimeoutMs);
    if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().size() != 1) {
        Listen(RequestPath, false);
        return {};
    }
    // A portal older than the handle token names the request its own way.
    const QString Handle = qvariant_cast<QDBusObjectPath>(Reply.arguments().constFirst()).path();
    if (!Handle.isEmpty() && Handle != RequestPath) {
        Listen(RequestPath, false);
        RequestPath = Handle;
        Listen(RequestPath, true);
    }

    Wait.exec();
    Listen(RequestPath, false);
    if (Wait.PortalGone()) {
        return {}; // the portal left the bus with its dialog
    }
    if (!Wait.Answered()) {
        // The program ends with the dialog open: the desktop closes it.
        Bus.send(QDBusMessage::createMethodCall(PortalService, RequestPath, RequestInterface,
                                                QStringLiteral("Close")));
        return {TOutcome::Cancelled, QString(), -1, -1};
    }
    if (Wait.Response() == ResponseAccepted) {
        return AcceptedAnswer(Request, Wait.Results());
    }
    // Cancelled (1), or ended another way (2): the GTK portal says 2 when the
    // dialog is closed by Escape or its close box. Either way the user has
    // seen the dialog and saved nothing.
    return {TOutcome::Cancelled, QString(), -1, -1};
}

#include "PortalFileChooser_unix.moc"
