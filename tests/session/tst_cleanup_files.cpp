/*
 * Tests AdminSession's synchronous file helpers: which Windows folders hold session data, how
 * sign-out rewrites the preference file, and how the signed-out marker and lock file are removed.
 * Each case works in a TempHome and checks the file's exact JSON or bytes afterwards.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include <QTest>

using namespace sessiontest;
using testsupport::runTask;

class TestSessionCleanupFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void windowsFolders_data()
    {
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("userProfile");
        QTest::addColumn<QStringList>("folders");
        // The AppData path and the profile's AppData/Roaming name the same folder, so that folder
        // is listed once.
        QTest::newRow("same folder twice") << "/u/me/AppData/Roaming" << "/u/me"
                                           << QStringList{"/u/me/AppData/Roaming/com.ovenlark/ovenlark_admin"};
        // Empty and blank inputs give no folder.
        QTest::newRow("neither") << "" << "  " << QStringList{};
        // Inputs are trimmed, and the AppData folder comes before the one derived from the
        // profile.
        QTest::newRow("two folders") << " /roam " << "/u/me"
                                     << QStringList{"/roam/com.ovenlark/ovenlark_admin",
                                                    "/u/me/AppData/Roaming/com.ovenlark/ovenlark_admin"};
    }
    void windowsFolders()
    {
        QFETCH(QString, appData);
        QFETCH(QString, userProfile);
        QFETCH(QStringList, folders);
        QCOMPARE(AdminSession::windowsSessionDirectories(appData, userProfile, "com.ovenlark"), folders);
    }

    void rewriteKeepsOtherEntries()
    {
        testsupport::TempHome home;
        // The file starts with a UTF-8 byte-order mark, which must not stop it being read.
        writePreferenceBytes(QByteArray("\xEF\xBB\xBF")
                             + R"({"ovenlark.receipt_printer":"Kitchen","ovenlark.admin_order_alerts_user_enabled":false,)"
                               R"("ovenlark.admin_api_access_token":"x","admin_api_refresh_token":"y",)"
                               R"("ovenlark.admin_selected_branch_id":"b"})");
        AdminSession::clearSharedPreferencesFileSync();
        const Json file = preferenceObject();
        // Both token keys, prefixed or not, and the selected branch are removed. The other entries
        // stay in their order, and both signed-out markers are added as true.
        QCOMPARE(json::dump(file),
                 QStringLiteral("{\"ovenlark.receipt_printer\":\"Kitchen\",\"ovenlark.admin_order_alerts_user_enabled\":false,"
                                "\"admin_signed_out_marker\":true,\"ovenlark.admin_signed_out_marker\":true}"));
    }

    void rewriteReplacesInvalidFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("invalid json") << QByteArray("{\"ovenlark.a\":");
        QTest::newRow("a list") << QByteArray("[1]");
        QTest::newRow("missing") << QByteArray();
    }
    void rewriteReplacesInvalidFile()
    {
        QFETCH(QByteArray, content);
        testsupport::TempHome home;
        // A null array skips writing, so the "missing" row really has no file.
        if (!content.isNull())
            writePreferenceBytes(content);
        // Invalid JSON, a list, or no file at all is replaced by a file holding only the two
        // markers.
        AdminSession::clearSharedPreferencesFileSync();
        QCOMPARE(json::dump(preferenceObject()),
                 QStringLiteral("{\"admin_signed_out_marker\":true,\"ovenlark.admin_signed_out_marker\":true}"));
    }

    void removingMarkerOnBlankFile()
    {
        testsupport::TempHome home;
        writePreferenceBytes("   \n");
        // Writes the lock file in the preference folder.
        AdminSession::writeSignedOutLockSync();
        QVERIFY(QFile::exists(lockFile()));
        QVERIFY(AdminSession::hasSignedOutLockSync());
        runTask(AdminSession::instance().clearSignedOutMarker());
        // A blank file is left byte for byte rather than rewritten.
        QCOMPARE(preferenceBytes(), QByteArray("   \n"));
        QVERIFY(!QFile::exists(lockFile()));
        QVERIFY(!AdminSession::hasSignedOutLockSync());
    }

    void removingMarkerKeepsOtherEntries()
    {
        testsupport::TempHome home;
        writePreferenceBytes(
            R"({"admin_signed_out_marker":true,"ovenlark.admin_signed_out_marker":true,"ovenlark.receipt_printer":"P"})");
        // Both markers are removed while the other entries stay.
        runTask(AdminSession::instance().clearSignedOutMarker());
        QCOMPARE(json::dump(preferenceObject()), QStringLiteral("{\"ovenlark.receipt_printer\":\"P\"}"));
    }
};
OVENLARK_TEST(TestSessionCleanupFiles)
#include "tst_cleanup_files.moc"
