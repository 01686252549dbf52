/*
 * Drives the freedesktop notification service over D-Bus with asynchronous calls awaited through
 * QCoro. setup() fetches the server's capabilities and hooks the ActionInvoked signal and an owner
 * watcher. show() sends Notify, replacing the identifier's earlier id, and records the returned id
 * with its click callback and answering server. Three tables (identifier to id, id to Issued, and
 * issue order) are kept in step by forget() and cleared by setOwner() when the service owner
 * changes. onActionInvoked runs a callback only when the click's sender matches both the current
 * owner and the server recorded for that id.
 */
#include "platform/desktop_notifier.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace {

std::runtime_error dbusError(const QString& what, const QDBusMessage& reply)
{
    // Produces a message like "Notification refused: <error name> <error message>".
    return std::runtime_error(
        QStringLiteral("%1: %2 %3").arg(what, reply.errorName(), reply.errorMessage()).toStdString());
}

// The answer to `pending`, once it has come (or timed out).
QCoro::Task<QDBusMessage> replyTo(QDBusPendingCall pending)
{
    // The watcher lives in the coroutine frame, so it survives the suspension until the reply
    // arrives.
    QDBusPendingCallWatcher watcher(pending);
    // A call that has already finished emits no further finished signal, so awaiting it would
    // hang.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    // On a time-out this is an error message; callers check its type.
    co_return watcher.reply();
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

bool FreedesktopNotifier::disableSessionBusAutolaunch()
{
    // An address that is already set is left alone, and false is answered.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    // An address of no known transport: connecting fails at once, and the
    // library's automatic launch of a bus is never tried.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
    return true;
}

void FreedesktopNotifier::connectSignals()
{
    // Once ActionInvoked is connected, later calls stop here; the owner watcher is created at most
    // once either way.
    if (m_signalsConnected)
        return;
    // Qt narrows these to messages from the owner of the service name; the
    // slots check the sender again, per notification.
    const bool invoked = m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"),
                                              QStringLiteral("us"), this,
                                              SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    // One watcher for the life of the notifier; only a failed signal
    // connection is tried again on the next notification.
    if (!m_watcher) {
        m_watcher = new QDBusServiceWatcher(serviceName, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) { setOwner(newOwner); });
    }
    // If the signal connection failed, the flag stays false and the next setup() or show() tries
    // again.
    m_signalsConnected = invoked;
}

void FreedesktopNotifier::setOwner(const QString& owner)
{
    // An unchanged owner keeps the tables; any change, including to an empty name when the service
    // disappears, clears them.
    if (owner == m_owner)
        return;
    // A new server knows nothing of the old one's notifications.
    m_owner = owner;
    m_idByIdentifier.clear();
    m_issued.clear();
    m_issueOrder.clear();
}

QCoro::Task<void> FreedesktopNotifier::setup(QString appName)
{
    // A bus that is not connected, for example after disableSessionBusAutolaunch set "disabled:",
    // fails here before any call is made.
    if (!m_connection.isConnected())
        throw std::runtime_error("No session bus for desktop notifications");
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                       QStringLiteral("GetCapabilities"));
    QDBusPendingCall pending = m_connection.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await replyTo(pending);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw dbusError(QStringLiteral("Notification service unavailable"), reply);
    const QList<QVariant> arguments = reply.arguments();
    // The reply's first argument must be the list of capability strings, which bodyMarkup() later
    // searches.
    if (arguments.isEmpty() || !arguments.first().canConvert<QStringList>())
        throw std::runtime_error("Notification service gave no capabilities");
    m_capabilities = arguments.first().toStringList();
    m_appName = appName;
    connectSignals();
    // Recording the replying connection as owner clears any tracked notifications if it differs
    // from the one last seen.
    setOwner(reply.service());
}

QCoro::Task<void> FreedesktopNotifier::show(QString identifier, QString title, QString body,
                                            std::function<void()> onClick)
{
    if (!m_connection.isConnected())
        throw std::runtime_error("No session bus for desktop notifications");
    connectSignals();
    // 0 asks the server for a new notification; a known identifier passes its last id so the
    // server replaces that notification.
    const uint replaces = m_idByIdentifier.value(identifier, 0);
    // When the server renders markup, the plain body is escaped; for example, "a<b" becomes
    // "a&lt;b".
    const QString text = bodyMarkup() ? body.toHtmlEscaped() : body;
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    // Notify takes: app name, id to replace, an empty icon, summary, body, actions as key/label
    // pairs ("default" is the click), no hints, and -1 for the server's default expiry.
    call << m_appName << replaces << QString() << title << text
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap() << int(-1);
    QDBusPendingCall pending = m_connection.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await replyTo(pending);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw dbusError(QStringLiteral("Notification refused"), reply);
    const QList<QVariant> arguments = reply.arguments();
    bool ok = false;
    // A missing, non-numeric or zero id is treated as a refusal.
    const uint id = arguments.isEmpty() ? 0 : arguments.first().toUInt(&ok);
    if (!ok || id == 0)
        throw std::runtime_error("Notification service gave no notification id");

    // The answering connection is the owner as of now.
    setOwner(reply.service());
    // `replaces` was read before the await; a server may answer a replace request with a new id,
    // and the old entry is then dropped.
    if (replaces != 0 && replaces != id)
        forget(replaces);
    // The identifier's entry is read again after the await, since another show() of it may have
    // finished meanwhile; that stale id is forgotten too.
    if (const auto old = m_idByIdentifier.constFind(identifier); old != m_idByIdentifier.cend() && *old != id)
        forget(*old);
    m_idByIdentifier.insert(identifier, id);
    // An id already tracked is not queued again, so each id appears in m_issueOrder at most once.
    if (!m_issued.contains(id))
        m_issueOrder.push_back(id);
    m_issued.insert(id, Issued{identifier, reply.service(), std::move(onClick)});
    // Drops the oldest ids until at most 256 remain; for example, a 257th distinct id evicts the
    // first.
    while (int(m_issueOrder.size()) > maxTrackedNotifications)
        forget(m_issueOrder.front());
}

void FreedesktopNotifier::forget(uint id)
{
    const auto it = m_issued.constFind(id);
    if (it != m_issued.cend()) {
        // The identifier mapping is removed only if it still points at this id, so a newer id for
        // the same identifier survives.
        if (m_idByIdentifier.value(it->identifier) == id)
            m_idByIdentifier.remove(it->identifier);
        m_issued.erase(it);
    }
    // Runs even when the id was not in m_issued; this is a linear scan over at most 256 entries.
    m_issueOrder.erase(std::remove(m_issueOrder.begin(), m_issueOrder.end(), id), m_issueOrder.end());
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& actionKey, const QDBusMessage& message)
{
    // Only the "default" action, a click on the notification itself, is handled.
    if (actionKey != QLatin1String("default"))
        return;
    const auto it = m_issued.constFind(id);
    if (it == m_issued.cend())
        return; // not one of ours
    // Ignored when the sender is empty, is not the current owner, or differs from the server that
    // issued this id.
    if (message.service().isEmpty() || message.service() != m_owner || message.service() != it->server)
        return; // not from the server that showed it
    // The callback is copied out first, so changes made to m_issued while it runs leave the
    // running function intact.
    const std::function<void()> onClick = it->onClick;
    if (onClick)
        onClick();
}
