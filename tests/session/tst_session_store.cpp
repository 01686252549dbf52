/*
 * Checks how AdminProfile converts to and from JSON and how AdminSession reads, reseals and
 * discards the session stored in the preference file. The profile tests are pure conversions. The
 * others seed the file through storeSession in a temporary home. They then drive AdminSession
 * through getValidAccessToken, hydrateIfNeeded, persist, loadForCurrentUser or signInWithApi.
 * Afterwards they inspect the file bytes, the parsed preference object, the sign-out lock file and
 * DataProtector's key files. resetSingletons between steps plays a new run, so later reads come
 * back from disk rather than from memory.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "models/admin_profile.h"
#include "platform/data_protector.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace sessiontest;
using testsupport::runTask;

class TestSessionStore : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void profileJsonForm()
    {
        AdminProfile p;
        p.uid = "u1";
        p.email = "a@b.c";
        p.role = AdminRole::branchManager;
        p.restaurantId = "t1";
        p.restaurantName = "Saffron";
        // The exact text pins the key order and shows that isAdmin is written as true when not
        // set. An unset branch is written as an empty string rather than left out.
        QCOMPARE(json::dump(p.toJson()),
                 QStringLiteral("{\"uid\":\"u1\",\"email\":\"a@b.c\",\"isAdmin\":true,\"role\":\"BRANCH_MANAGER\","
                                "\"restaurantId\":\"t1\",\"restaurantName\":\"Saffron\",\"branchId\":\"\"}"));
        p.branchId = "b1";
        // With a branch set, fromJson of toJson gives back an equal profile, so every written
        // field is read back.
        QCOMPARE(AdminProfile::fromJson(p.toJson()), p);
    }

    void profileIsAdminReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isAdmin");
        // Missing and null keep isAdmin true; only a JSON false clears it, and the string "true"
        // is not a boolean, so it reads as false.
        QTest::newRow("missing") << R"({"uid":"u"})" << true;
        QTest::newRow("null") << R"({"isAdmin":null})" << true;
        QTest::newRow("false") << R"({"isAdmin":false})" << false;
        QTest::newRow("text true") << R"({"isAdmin":"true"})" << false;
    }
    void profileIsAdminReading()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isAdmin);
        QCOMPARE(AdminProfile::fromJson(*json::parse(stored)).isAdmin, isAdmin);
    }

    void profileFromApiUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("name");
        // A null branchId is skipped and the search goes on to branch_id; both the branch and the
        // tenant name are trimmed.
        QTest::newRow("branch_id after null")
            << R"({"branchId":null,"branch_id":" b7 ","tenantName":" Saffron "})" << "b7" << "Saffron";
        // An empty branchId is taken as the answer, so branch_id is never reached; with no tenant
        // name the name stays empty.
        QTest::newRow("empty branchId ends the search") << R"({"branchId":"","branch_id":"b7"})" << "" << "";
        // A tenant object's name is used, trimmed; a tenant given as a plain string yields no
        // name.
        QTest::newRow("nested tenant name") << R"({"id":1,"tenant":{"name":"  Olive "}})" << "" << "Olive";
        QTest::newRow("tenant not a map") << R"({"tenant":"Olive"})" << "" << "";
        // A number under branchID becomes its text, here "42".
        QTest::newRow("numeric branch") << R"({"branchID":42})" << "42" << "";
    }
    void profileFromApiUser()
    {
        QFETCH(QString, user);
        QFETCH(QString, branch);
        QFETCH(QString, name);
        // The tenant " t1 " is trimmed to "t1" in every row, and a profile built from the API is
        // always an admin.
        const AdminProfile p = AdminProfile::fromApiUser(" t1 ", *json::parse(user));
        QCOMPARE(p.branchId.value_or(QString()), branch);
        QCOMPARE(p.restaurantName, name);
        QCOMPARE(p.restaurantId, QStringLiteral("t1"));
        QVERIFY(p.isAdmin);
    }

    // A token stored in clear by an older build is used as it is, and the next
    // write stores it sealed: the file never holds it in clear again.
    void plainTokenIsReadAndResealed()
    {
        testsupport::TempHome home;
        storeSession("plain-access-token", "plain-refresh-token", 0, profileJsonFor("TENANT_OWNER"));
        auto& session = AdminSession::instance();
        QCOMPARE(runTask(session.getValidAccessToken()), std::optional<QString>("plain-access-token"));
        // persist writes the file again, and the check below shows the tokens are now stored
        // sealed.
        runTask(session.persist());

        const QByteArray file = preferenceBytes();
        QVERIFY(!file.contains("plain-access-token"));
        QVERIFY(!file.contains("plain-refresh-token"));
        const QString stored = *PreferenceStore::instance().readString(AdminSession::accessTokenKey);
        // The stored value unseals to the original token, so sealing lost nothing.
        QCOMPARE(DataProtector::instance().unsealText(stored), std::optional<QString>("plain-access-token"));

        // The next run reads the sealed form back.
        resetSingletons();
        // After the reset the tokens and profile come back from the sealed form alone.
        QCOMPARE(runTask(AdminSession::instance().getValidAccessToken()), std::optional<QString>("plain-access-token"));
        QCOMPARE(AdminSession::instance().refreshToken(), std::optional<QString>("plain-refresh-token"));
        QCOMPARE(AdminSession::instance().profile()->role, AdminRole::tenantOwner);
    }

    // A key file damaged between runs: a new key is made, the tokens sealed
    // under the old one cannot be read, so the stored session is cleared and
    // the member signs in again, which works and is read back next run.
    void damagedKeyFileClearsTheStoredSessionAndSignInWorks()
    {
        testsupport::TempHome home;
        BackendFixture f;
        runTask(AdminSession::instance().signInWithApi(f.auth(BackendFixture::user("TENANT_OWNER"))));
        QVERIFY(!preferenceBytes().isEmpty());
        {
            QFile key(DataProtector::keyFilePath());
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Five bytes replace the key; the check below expects a good key to be 32 bytes long.
            key.write("short");
        }
        resetSingletons();
        DataProtector::instance().resetKey();
        // The fake backend's address is set again after the reset, before the session can reach
        // the backend.
        BuildConfig::current().apiBaseUrl = f.backend.baseUrl();

        const auto loaded = runTask(AdminSession::instance().loadForCurrentUser());
        QCOMPARE(loaded, std::nullopt);
        // The damaged key file is kept under its own path, and a fresh 32-byte key takes its
        // place.
        QVERIFY(QFile::exists(DataProtector::damagedKeyFilePath()));
        QCOMPARE(QFileInfo(DataProtector::keyFilePath()).size(), qint64(32));
        // Tokens sealed under the old key cannot be read, so no session key is left in the file.
        QVERIFY(!hasAnySessionKey(preferenceObject()));

        const AdminAuthResponse again = f.auth(BackendFixture::user("TENANT_OWNER"));
        runTask(AdminSession::instance().signInWithApi(again));
        resetSingletons();
        BuildConfig::current().apiBaseUrl = f.backend.baseUrl();
        // The second sign-in was sealed under the new key, so the next run reads it back.
        QCOMPARE(runTask(AdminSession::instance().getValidAccessToken()), std::optional<QString>(again.accessToken));
    }

    void expiryZeroOrNegativeMeansUnknown_data()
    {
        QTest::addColumn<qint64>("stored");
        // A stored expiry of zero or below is read as unknown: the token is still handed out and
        // expiresAt stays empty.
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-5000);
    }
    void expiryZeroOrNegativeMeansUnknown()
    {
        QFETCH(qint64, stored);
        testsupport::TempHome home;
        storeSession("tok", "ref", stored, profileJsonFor("DISPATCHER"));
        QCOMPARE(runTask(AdminSession::instance().getValidAccessToken()), std::optional<QString>("tok"));
        QVERIFY(!AdminSession::instance().expiresAt());
    }

    void invalidProfileIsIgnored_data()
    {
        QTest::addColumn<QString>("profile");
        // Truncated JSON and a JSON array are both not a profile object.
        QTest::newRow("not json") << "{\"uid\":";
        QTest::newRow("a list") << "[1,2]";
    }
    void invalidProfileIsIgnored()
    {
        QFETCH(QString, profile);
        testsupport::TempHome home;
        storeSession("tok", "ref", 0, profile);
        auto& session = AdminSession::instance();
        runTask(session.hydrateIfNeeded());
        // The profile is dropped but the tokens stored beside it are still loaded.
        QVERIFY(!session.profile());
        QCOMPARE(session.accessToken(), std::optional<QString>("tok"));
        QCOMPARE(session.refreshToken(), std::optional<QString>("ref"));
    }

    // A lock file or the marker left by a sign-out wipes the stored session at start.
    void signOutMarksWipeAtStart_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::newRow("lock file") << true;
        QTest::newRow("marker") << false;
    }
    void signOutMarksWipeAtStart()
    {
        QFETCH(bool, lock);
        testsupport::TempHome home;
        storeSession("tok", "ref", 0, profileJsonFor("TENANT_OWNER"));
        if (lock) {
            AdminSession::writeSignedOutLockSync();
        } else {
            PreferenceStore::instance().setBool(AdminSession::signedOutMarkerKey, true);
            // The store drops what it holds in memory, so the session reads the marker from the
            // file as a new run would.
            PreferenceStore::instance().invalidate();
        }
        auto& session = AdminSession::instance();
        // The wipe happens while the stored session is read, so the first token request already
        // finds nothing.
        QCOMPARE(runTask(session.getValidAccessToken()), std::nullopt);
        QVERIFY(!session.profile());
        QVERIFY(!session.accessToken());
        // The file no longer holds the session, and carries both markers.
        const Json file = preferenceObject();
        QVERIFY(!hasAnySessionKey(file));
        // Whichever sign was found, the wipe leaves both markers and the lock file, the same state
        // a sign-out leaves.
        QVERIFY(bothMarkersTrue(file));
        QVERIFY(QFile::exists(lockFile()));
    }

    // A stored session without an access token is not handed out, and the
    // start rewrites the file as after a sign-out.
    void emptyAccessTokenAtStart()
    {
        testsupport::TempHome home;
        // An access token of only spaces counts as no token.
        storeSession("  ", "ref", 0, profileJsonFor("TENANT_OWNER"));
        QCOMPARE(runTask(AdminSession::instance().getValidAccessToken()), std::nullopt);
        const Json file = preferenceObject();
        QVERIFY(bothMarkersTrue(file));
        QVERIFY(!hasAnySessionKey(file));
    }

    // Callers that come while the stored session is read wait for the read.
    void concurrentHydrationSeesWholeSession()
    {
        testsupport::TempHome home;
        storeSession("tok", "ref", 0, profileJsonFor("BRANCH_MANAGER"));
        auto& session = AdminSession::instance();
        // Both calls start before either finishes, so the second joins the read already under way.
        SharedTask<std::optional<QString>> a(session.getValidAccessToken());
        SharedTask<std::optional<QString>> b(session.tenantHintForLogin());
        QCOMPARE(runTask(a.get()), std::optional<QString>("tok"));
        // The tenant comes from the fixture's stored profile, which the second call sees only if
        // it waited for the whole read.
        QCOMPARE(runTask(b.get()), std::optional<QString>("tenant-1"));
    }
};
OVENLARK_TEST(TestSessionStore)
#include "tst_session_store.moc"
