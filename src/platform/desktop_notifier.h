#pragma once

#include "helpers/installable.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QDBusMessage;
class QDBusServiceWatcher;

// Desktop notifications with a title, a body and a click callback. The
// application sets the service up once; a notification shown again with the
// same identifier replaces the earlier one.
class FreedesktopNotifier;

class DesktopNotifier : public Installable<DesktopNotifier, FreedesktopNotifier> {
public:
    virtual ~DesktopNotifier() = default;

    // Makes sure the platform's notification service answers and remembers the
    // application name. Throws std::runtime_error when it is not there.
    virtual QCoro::Task<void> setup(QString appName) = 0;
    // Shows (or replaces) the notification `identifier`. `onClick` runs once per
    // click on it. Throws std::runtime_error when the service refuses it.
    virtual QCoro::Task<void> show(QString identifier, QString title, QString body,
                                   std::function<void()> onClick) = 0;

};

// The freedesktop notification service (org.freedesktop.Notifications) over
// D-Bus. Only clicks sent by the connection that owns the service name now,
// for notifications this object issued there, reach a callback; the body is
// escaped when the server renders markup in it.
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
    static constexpr int callTimeoutMs = 10000;
    // Click callbacks kept per notification (the oldest are dropped first; a
    // server may tell of a click after it has closed the notification).
    static constexpr int maxTrackedNotifications = 256;

    explicit FreedesktopNotifier(QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    // Without a session bus in the environment nothing may start one: the
    // D-Bus library would launch a bus daemon for the console that outlives
    // it. Marks the session bus as absent (before the application object is
    // made) and answers true when there is none: desktop notifications are
    // then skipped, their setup failing at once.
    static bool disableSessionBusAutolaunch();
    ~FreedesktopNotifier() override;

    QCoro::Task<void> setup(QString appName) override;
    QCoro::Task<void> show(QString identifier, QString title, QString body,
                           std::function<void()> onClick) override;

    bool bodyMarkup() const { return m_capabilities.contains(QStringLiteral("body-markup")); }
    const QStringList& capabilities() const { return m_capabilities; }

private slots:
    void onActionInvoked(uint id, const QString& actionKey, const QDBusMessage& message);

private:
    struct Issued {
        QString identifier;
        QString server; // unique bus name of the connection that answered Notify
        std::function<void()> onClick;
    };

    void connectSignals();
    void setOwner(const QString& owner);
    void forget(uint id);

    QDBusConnection m_connection;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_signalsConnected = false;
    QString m_appName;
    QStringList m_capabilities;
    QString m_owner; // unique name owning the service, as last seen
    QHash<QString, uint> m_idByIdentifier;
    QHash<uint, Issued> m_issued;
    std::deque<uint> m_issueOrder;
};
