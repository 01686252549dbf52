// A start that finds nothing to change writes nothing: the preference store
// replaces no file, and neither the preference file nor the sign-out lock is
// replaced behind it (a replaced file has a new inode).

#include "session_fixture.h"
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include <QTest>

#include <sys/stat.h>

using namespace sessiontest;
using testsupport::runTask;

namespace {

ino_t quietStartInode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

struct QuietStartFiles {
    int storeWrites = PreferenceStore::fileWritesForTests();
    ino_t preferences = quietStartInode(preferenceFile());
    ino_t lock = quietStartInode(lockFile());
};

} // namespace

class TestQuietStart : public QObject {
    Q_OBJECT
    Timings saved;
    std::unique_ptr<testsupport::FakeClock> clock;

    // Runs every clean-up sweep a start schedules (their whole span on the
    // test's clock); each one has done its work when this returns.
    void waitOutSweeps()
    {
        clock->advance(qMax(Timings::current().signOutSweepLongMs, Timings::current().signOutSweepShortMs));
        QCOMPARE(clock->pendingTimers(), 0);
    }

private slots:
    void init()
    {
        saved = Timings::current();
        Timings::current().signOutSweepLongMs = 200;
        Timings::current().signOutSweepShortMs = 150;
        resetSingletons();
        clock = std::make_unique<testsupport::FakeClock>(QDateTime::currentDateTimeUtc());
    }
    void cleanup()
    {
        clock.reset();
        Timings::current() = saved;
    }

    void signedOutStartWritesNothing()
    {
        testsupport::TempHome home;
        storeSession("tok", "ref", 0, profileJsonFor("TENANT_OWNER"));
        AdminSession::writeSignedOutLockSync();
        // The first start after the sign-out wipes the stored session.
        QCOMPARE(runTask(AdminSession::instance().loadForCurrentUser()), std::nullopt);
        waitOutSweeps();
        QVERIFY(!preferenceObject().contains(json::toStd(PreferenceStore::keyPrefix + AdminSession::accessTokenKey)));

        resetSingletons();
        const QuietStartFiles before;
        QVERIFY(before.preferences != 0 && before.lock != 0);
        QCOMPARE(runTask(AdminSession::instance().loadForCurrentUser()), std::nullopt);
        waitOutSweeps();
        const QuietStartFiles after;
        QCOMPARE(after.storeWrites, before.storeWrites);
        QCOMPARE(after.preferences, before.preferences);
        QCOMPARE(after.lock, before.lock);
    }

    // A first start in a new home leaves it as a sign-out does (markers and
    // lock): the second start finds nothing to write.
    void secondStartInANewHomeWritesNothing()
    {
        testsupport::TempHome home;
        QCOMPARE(runTask(AdminSession::instance().loadForCurrentUser()), std::nullopt);
        waitOutSweeps();

        resetSingletons();
        const QuietStartFiles before;
        QVERIFY(before.preferences != 0 && before.lock != 0);
        QCOMPARE(runTask(AdminSession::instance().loadForCurrentUser()), std::nullopt);
        waitOutSweeps();
        const QuietStartFiles after;
        QCOMPARE(after.storeWrites, before.storeWrites);
        QCOMPARE(after.preferences, before.preferences);
        QCOMPARE(after.lock, before.lock);
    }

    void restoredSessionStartWritesNothing()
    {
        testsupport::TempHome home;
        BackendFixture f;
        runTask(AdminSession::instance().signInWithApi(f.auth(BackendFixture::user("TENANT_OWNER"))));
        QVERIFY(runTask(AdminSession::instance().loadForCurrentUser()));

        resetSingletons();
        BuildConfig::current().apiBaseUrl = f.backend.baseUrl();
        const QuietStartFiles before;
        QVERIFY(before.preferences != 0);
        QVERIFY(runTask(AdminSession::instance().loadForCurrentUser()));
        waitOutSweeps();
        const QuietStartFiles after;
        QCOMPARE(after.storeWrites, before.storeWrites);
        QCOMPARE(after.preferences, before.preferences);
        QVERIFY(!QFile::exists(lockFile()));
    }

    // A write of the value the file already holds leaves the file alone; a
    // new value is written.
    void sameValueIsNotWritten()
    {
        testsupport::TempHome home;
        auto& store = PreferenceStore::instance();
        QVERIFY(store.setBool(QStringLiteral("admin_order_alerts_user_enabled"), true));
        QVERIFY(store.removeAndSet({QStringLiteral("missing")}, {{QStringLiteral("admin_token_expiry"), 5}}));
        const QuietStartFiles before;
        QVERIFY(store.setBool(QStringLiteral("admin_order_alerts_user_enabled"), true));
        QVERIFY(store.setInt(QStringLiteral("admin_token_expiry"), 5));
        QVERIFY(store.remove(QStringLiteral("never_set")));
        QCOMPARE(PreferenceStore::fileWritesForTests(), before.storeWrites);
        QCOMPARE(quietStartInode(preferenceFile()), before.preferences);
        QVERIFY(store.setBool(QStringLiteral("admin_order_alerts_user_enabled"), false));
        QCOMPARE(PreferenceStore::fileWritesForTests(), before.storeWrites + 1);
        QCOMPARE(store.readBool(QStringLiteral("admin_order_alerts_user_enabled")), std::optional<bool>(false));
    }
};
OVENLARK_TEST(TestQuietStart)
#include "tst_quiet_start.moc"
