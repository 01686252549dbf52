/*
 * Tests BroadcastNotificationService::sendMessage against a fake backend. It covers the input
 * checks, which raise AdminApiException before any request is made, the default title, and the
 * JSON body that is actually posted. The sending cases sign in as a dispatcher first, while the
 * signed-out case signs nobody in.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "services/broadcast_notification_service.h"

#include <QTest>

using namespace sessiontest;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {
const QByteArray kBroadcastPath = "/api/v1/admin/notifications/broadcast";
}

class TestBroadcast : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void sending_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sentTitle");
        // 200 'm' characters, the longest message that is accepted.
        const QString max = QString(200, QChar('m'));
        // Padded to 204 characters, the message trims to 200 and is accepted; the title is trimmed
        // too.
        QTest::newRow("200 after trimming") << "  " + max + "  " << " Offer " << "" << "Offer";
        // A message of 201 characters is rejected with this text.
        QTest::newRow("201") << max + "m" << "Offer" << "Message is too long." << "";
        QTest::newRow("blank message") << "   " << "Offer" << "Message is required." << "";
        // A blank or absent title is sent as "Notification".
        QTest::newRow("blank title") << "Hello" << "   " << "" << "Notification";
        QTest::newRow("no title") << "Hello" << QString() << "" << "Notification";
    }
    void sending()
    {
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, error);
        QFETCH(QString, sentTitle);
        testsupport::TempHome home;
        BackendFixture f;
        // The broadcast route answers 204, so the valid rows do not raise.
        f.backend.on("POST", kBroadcastPath, FakeResponse::status(204));
        // The branch literal is the same text as kUuid1.
        runTask(AdminSession::instance().signInWithApi(
            f.auth(BackendFixture::user("DISPATCHER", "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"))));

        QString raised;
        try {
            runTask(BroadcastNotificationService::instance().sendMessage(
                message, title.isNull() ? std::nullopt : std::optional<QString>(title)));
        } catch (const AdminApiException& e) {
            raised = e.toString();
        }
        QCOMPARE(raised, error);
        const auto sent = f.backend.requestsTo("POST", kBroadcastPath);
        // A raised error means nothing was posted, and success means exactly one post.
        QCOMPARE(sent.size(), error.isEmpty() ? 1 : 0);
        if (!sent.isEmpty()) {
            const Json body = *sent.first().json();
            // The body holds only the title and the trimmed text.
            QCOMPARE(json::dump(body), json::dump(Json{{"title", sentTitle.toStdString()},
                                                       {"text", message.trimmed().toStdString()}}));
        }
    }

    void signedOutIsRefusedBeforeSending()
    {
        testsupport::TempHome home;
        BackendFixture f;
        QString raised;
        try {
            // Only BackendFixture is set up here; nobody signs in.
            runTask(BroadcastNotificationService::instance().sendMessage("Hello"));
        } catch (const AdminApiException& e) {
            raised = e.message();
        }
        QCOMPARE(raised, QStringLiteral("Please sign in first."));
        // No request of any kind reached the backend.
        QVERIFY(f.backend.requests().isEmpty());
    }
};
OVENLARK_TEST(TestBroadcast)
#include "tst_broadcast.moc"
