// The freedesktop notifier against a fake notification server on a private
// session bus (a dbus-daemon started for this test class).

#include "support/run_task.h"
#include "support/test_registry.h"

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace testsupport;

namespace {

// The service name and object path the fake server registers under, and the ones the notifier
// looks for.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// Receives the marker signals that show a sender's earlier signals delivered.
class BusMarkers : public QObject {
    Q_OBJECT
public:
    // Tokens in the order they arrived; busDelivered only checks whether each one is present.
    QStringList seen;
public slots:
    void onMarker(const QString& token) { seen.append(token); }
};

// What a notification server of the desktop does, recorded.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as received; the hints are not recorded.
    struct Call {
        QString appName;
        uint replacesId;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        int timeout;
    };
    // GetCapabilities answers with this list, and startServer sets it per test to choose between
    // plain and markup bodies.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<Call> calls;
    // Ids start at 41, so the first notification's id is known in advance (idA) and a replacement
    // can be expected to carry it.
    uint nextId = 41;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        calls.append(Call{appName, replacesId, icon, summary, body, actions, timeout});
        // A nonzero replacesId keeps that id; otherwise a fresh one is issued. Shows of o1, o2 and
        // then o1 again get 41, 42 and 41.
        return replacesId != 0 ? replacesId : nextId++;
    }
    // Close requests are accepted and ignored.
    void CloseNotification(uint) {}
};

class TestDesktopNotifier : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    // Holds the bus config and the socket directory the daemon listens in, for the whole test
    // class.
    QTemporaryDir m_dir;
    // The address the daemon prints at start; every connection in the class goes to this bus.
    QString m_address;
    // Each connection gets a new name, because connectToBus with a name already in use would hand
    // back the existing connection.
    int m_connections = 0;
    int m_markers = 0;
    // These names are disconnected in cleanupTestCase.
    QStringList m_names;

    QDBusConnection connect()
    {
        const QString name = QStringLiteral("notifier-test-%1").arg(++m_connections);
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    // A server that owns the service name on its own connection.
    struct Server {
        FakeNotificationServer object;
        // The connection starts as an unconnected default until startServer assigns the real one.
        QDBusConnection connection{QString()};
        // Giving up the name and the path lets the next test's server register them; the
        // connection itself stays open until cleanupTestCase.
        ~Server()
        {
            connection.unregisterService(kService);
            connection.unregisterObject(kPath);
        }
    };
    // The server is returned through unique_ptr so that the object registered by address never
    // moves.
    std::unique_ptr<Server> startServer(const QStringList& capabilities)
    {
        auto server = std::make_unique<Server>();
        server->object.capabilities = capabilities;
        server->connection = connect();
        // ExportAllSlots makes the public slots D-Bus methods of the interface named in
        // Q_CLASSINFO.
        server->connection.registerObject(kPath, &server->object, QDBusConnection::ExportAllSlots);
        // No test in the class can run without owning the name, so failing to own it aborts.
        if (!server->connection.registerService(kService))
            qFatal("cannot own the notification service name");
        return server;
    }

    // Signals that must not count have nothing to wait on: each sender sends
    // a marker after them and the test waits until `to` has received every
    // marker. The bus keeps one sender's order, and the receiving connection
    // hands its signals to the event loop in the order they came, so every
    // earlier signal has been handled by then.
    bool busDelivered(const QList<QDBusConnection*>& senders, QDBusConnection& to)
    {
        static const QString markerPath = QStringLiteral("/test/marker");
        static const QString markerInterface = QStringLiteral("test.Marker");
        BusMarkers markers;
        if (!to.connect(QString(), markerPath, markerInterface, QStringLiteral("Marker"), &markers,
                        SLOT(onMarker(QString))))
            return false;
        // The match rule above goes to the bus without waiting for its answer;
        // a call the bus answers on the same connection comes after it, so no
        // marker can reach the bus before the rule that routes it here.
        const QDBusMessage ping = to.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        // Without a reply there is no proof the match rule is in place, so the wait could not be
        // trusted.
        if (ping.type() != QDBusMessage::ReplyMessage)
            return false;
        QStringList tokens;
        for (QDBusConnection* from : senders) {
            // Tokens are unique across calls, so a late marker from an earlier wait cannot satisfy
            // this one.
            tokens << QStringLiteral("m%1").arg(++m_markers);
            QDBusMessage marker = QDBusMessage::createSignal(markerPath, markerInterface, QStringLiteral("Marker"));
            marker << tokens.last();
            from->send(marker);
        }
        const bool delivered = spinUntil([&] {
            return std::all_of(tokens.cbegin(), tokens.cend(), [&](const QString& t) { return markers.seen.contains(t); });
        });
        // The receiver is disconnected before markers goes out of scope, so a late marker cannot
        // reach a destroyed object.
        to.disconnect(QString(), markerPath, markerInterface, QStringLiteral("Marker"), &markers, SLOT(onMarker(QString)));
        return delivered;
    }

    static void emitAction(QDBusConnection& from, uint id, const QString& key = QStringLiteral("default"),
                           const QString& target = QString())
    {
        // With a target the signal goes only to that unique name; otherwise it is broadcast to
        // every listener.
        QDBusMessage signal = target.isEmpty()
            ? QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"))
            : QDBusMessage::createTargetedSignal(target, kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << key;
        from.send(signal);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bus is a session bus on a socket in the temporary directory, with a policy that lets
        // any connection own any name and send anywhere, so both the fake server and the intruder
        // can act.
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        // With --nofork the daemon stays the QProcess child that terminate reaches;
        // --print-address=1 writes the address to standard output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        // A daemon that does not start skips the whole class instead of failing it.
        if (!m_daemon.waitForStarted(5000))
            QSKIP("dbus-daemon is not installed (scripts/setup installs it)");
        QVERIFY(m_daemon.waitForReadyRead(5000));
        // The first line of output is the address; trimmed drops its newline.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        // Every named connection is closed before the daemon is stopped.
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(3000);
        }
    }

    void notifySendsTheFieldsAndReplacesByIdentifier()
    {
        auto server = startServer({QStringLiteral("actions"), QStringLiteral("body")});
        // The notifier gets its own connection, separate from the server's, as a real client
        // would.
        FreedesktopNotifier notifier(connect());
        runTask(notifier.setup(QStringLiteral("Quorvel Admin")));
        // The server offered no body-markup capability, so the notifier sends plain bodies.
        QVERIFY(!notifier.bodyMarkup());

        runTask(notifier.show(QStringLiteral("quorvel-order-o1"), QStringLiteral("New order #1042"),
                              QStringLiteral("Main - PKR 1850 - Open Live Orders to review it."), [] {}));
        runTask(notifier.show(QStringLiteral("quorvel-order-o2"), QStringLiteral("New order"),
                              QStringLiteral("Open Live Orders to review it."), [] {}));
        runTask(notifier.show(QStringLiteral("quorvel-order-o1"), QStringLiteral("New order #1042"),
                              QStringLiteral("again"), [] {}));

        const auto& calls = server->object.calls;
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0].appName, QStringLiteral("Quorvel Admin"));
        QCOMPARE(calls[0].replacesId, 0u);
        QCOMPARE(calls[0].summary, QStringLiteral("New order #1042"));
        QCOMPARE(calls[0].body, QStringLiteral("Main - PKR 1850 - Open Live Orders to review it."));
        QCOMPARE(calls[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
        QCOMPARE(calls[0].timeout, -1);
        // o2 is a new identifier, so it replaces nothing even though another notification is
        // already open.
        QCOMPARE(calls[1].replacesId, 0u);
        // The repeated identifier replaces its own notification, not the latest one.
        QCOMPARE(calls[2].replacesId, 41u);
        QCOMPARE(calls[2].body, QStringLiteral("again"));
    }

    void bodyIsEscapedOnlyWhenTheServerRendersMarkup_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("sentBody");
        // The same body goes unchanged to a plain server, and with <, > and & written as entities
        // to a server that renders markup.
        const QString body = QStringLiteral("<b>Gulberg</b> & Co - PKR 5");
        QTest::newRow("plain body") << QStringList{QStringLiteral("actions"), QStringLiteral("body")} << body;
        QTest::newRow("body markup")
            << QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")}
            << QStringLiteral("&lt;b&gt;Gulberg&lt;/b&gt; &amp; Co - PKR 5");
    }
    void bodyIsEscapedOnlyWhenTheServerRendersMarkup()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, sentBody);
        auto server = startServer(capabilities);
        FreedesktopNotifier notifier(connect());
        runTask(notifier.setup(QStringLiteral("Quorvel Admin")));
        runTask(notifier.show(QStringLiteral("quorvel-order-o1"), QStringLiteral("New order #<i>7</i>"),
                              QStringLiteral("<b>Gulberg</b> & Co - PKR 5"), [] {}));
        QCOMPARE(server->object.calls.size(), 1);
        QCOMPARE(server->object.calls[0].body, sentBody);
        // The summary is never markup.
        QCOMPARE(server->object.calls[0].summary, QStringLiteral("New order #<i>7</i>"));
    }

    void clicksCountOncePerClickAndOnlyFromTheServer()
    {
        auto server = startServer({QStringLiteral("actions")});
        QDBusConnection client = connect();
        FreedesktopNotifier notifier(client);
        runTask(notifier.setup(QStringLiteral("Quorvel Admin")));
        int first = 0;
        int second = 0;
        runTask(notifier.show(QStringLiteral("quorvel-order-a"), QStringLiteral("A"), QStringLiteral("a"),
                              [&] { ++first; }));
        runTask(notifier.show(QStringLiteral("quorvel-order-b"), QStringLiteral("B"), QStringLiteral("b"),
                              [&] { ++second; }));
        // The first id the server issues belongs to notification a; b was given 42.
        const uint idA = 41;

        // Another program on the bus fakes clicks, broadcast and addressed to us.
        QDBusConnection intruder = connect();
        // Broadcast from a connection that does not own the service name.
        emitAction(intruder, idA);
        // Addressed to the client's unique name, but still from the wrong sender.
        emitAction(intruder, idA, QStringLiteral("default"), client.baseService());
        // The server tells of an id this process never issued, and of another action.
        emitAction(server->connection, 999);
        emitAction(server->connection, idA, QStringLiteral("reply"));
        // All four signals must have been handled before the counts are checked, because a
        // rejected click and one not yet delivered both leave the counts at zero.
        QVERIFY(busDelivered({&intruder, &server->connection}, client));
        QCOMPARE(first, 0);
        QCOMPARE(second, 0);

        // The genuine default action from the owner of the name runs a's handler.
        emitAction(server->connection, idA);
        QVERIFY(spinUntil([&] { return first == 1; }));
        // A second wait confirms that nothing delivered after the first click raised first again
        // or touched b.
        QVERIFY(busDelivered({&intruder, &server->connection}, client));
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        // A later genuine click counts again, so the handler stays active after it has run.
        emitAction(server->connection, idA);
        QVERIFY(spinUntil([&] { return first == 2; }));
    }

    void withoutServerTheSetupFailsUntilOneAppears()
    {
        // No server owns the name yet, so setup throws.
        FreedesktopNotifier notifier(connect());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(notifier.setup(QStringLiteral("Quorvel Admin"))));
        // Once a server appears, the same notifier sets up and reads body-markup from that
        // server's capabilities.
        auto server = startServer({QStringLiteral("actions"), QStringLiteral("body-markup")});
        runTask(notifier.setup(QStringLiteral("Quorvel Admin")));
        QVERIFY(notifier.bodyMarkup());
    }
};

OVENLARK_TEST(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
