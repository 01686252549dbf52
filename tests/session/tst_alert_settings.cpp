/*
 * Tests how OrderAlertSettingsService keeps muted branch ids under one preference key and combines
 * them with the user-wide ringing switch. The rows seed the raw stored string, then check both the
 * parsed list and the exact text written back.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "services/order_alert_settings_service.h"

#include <QTest>

using namespace sessiontest;
using testsupport::runTask;

class TestOrderAlertSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void unreadableMutedListMeansNoneMuted_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "[\"b1\"";
        QTest::newRow("an object") << "{\"b1\":true}";
        QTest::newRow("blank") << "  ";
    }
    void unreadableMutedListMeansNoneMuted()
    {
        QFETCH(QString, stored);
        testsupport::TempHome home;
        auto& settings = OrderAlertSettingsService::instance();
        // Text that is not JSON, an object instead of a list, and blank text all parse as no muted
        // branches.
        PreferenceStore::instance().setString(OrderAlertSettingsService::mutedBranchIdsKey, stored);
        QCOMPARE(runTask(settings.mutedBranchIds()), QStringList());
        // Muting replaces the unreadable value. The id is trimmed, so " b2 " is stored as ["b2"].
        runTask(settings.setBranchRingingEnabled(" b2 ", false));
        QCOMPARE(*PreferenceStore::instance().readString(OrderAlertSettingsService::mutedBranchIdsKey),
                 QStringLiteral("[\"b2\"]"));
    }

    void mutingAndUnmuting()
    {
        testsupport::TempHome home;
        auto& settings = OrderAlertSettingsService::instance();
        // Expected parse: " b1 " trims to "b1", the number 7 becomes "7", and the empty string is
        // dropped.
        PreferenceStore::instance().setString(OrderAlertSettingsService::mutedBranchIdsKey, "[\" b1 \", 7, \"\"]");
        QCOMPARE(runTask(settings.mutedBranchIds()), (QStringList{"b1", "7"}));
        runTask(settings.setBranchRingingEnabled("b3", false));
        runTask(settings.setBranchRingingEnabled("7", true));
        // Muting appends b3 after b1, and un-muting "7" removes it.
        QCOMPARE(runTask(settings.mutedBranchIds()), (QStringList{"b1", "b3"}));
        runTask(settings.setBranchRingingEnabled("b1", true));
        runTask(settings.setBranchRingingEnabled("b3", true));
        // The last un-muted branch removes the key rather than storing an empty list.
        QVERIFY(!PreferenceStore::instance().readString(OrderAlertSettingsService::mutedBranchIdsKey));
        // This checks the file on disk, not only the store.
        QVERIFY(!preferenceBytes().contains("muted"));
    }

    void filteringBranches()
    {
        testsupport::TempHome home;
        auto& settings = OrderAlertSettingsService::instance();
        runTask(settings.setBranchRingingEnabled("B", false));
        // " A " and "A" collapse into one "A", blank and missing ids are dropped, and the muted
        // "B" is excluded.
        const QList<std::optional<QString>> ids = {QString(" A "), QString("A"), QString(""), std::nullopt, QString("B")};
        QCOMPARE(runTask(settings.filterEnabledBranchIds(ids)), QStringList{"A"});
        QVERIFY(runTask(settings.effectiveRingingEnabled(true)));
        QVERIFY(!runTask(settings.effectiveRingingEnabled(false)));

        // With the user switch off, no branch passes and effective ringing is false whatever value
        // is passed in.
        runTask(settings.setUserRingingEnabled(false));
        QCOMPARE(runTask(settings.filterEnabledBranchIds(ids)), QStringList());
        QVERIFY(!runTask(settings.effectiveRingingEnabled(true)));
    }
};
OVENLARK_TEST(TestOrderAlertSettings)
#include "tst_alert_settings.moc"
