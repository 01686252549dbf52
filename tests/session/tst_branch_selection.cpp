/*
 * Tests BranchService's two stored selections: a plain branch id that may be any text, and an API
 * branch id that is only set from UUID values. Setting a UUID updates both selections, while a
 * non-UUID updates only the plain one. An invalid API selection can be cleared without touching
 * the plain choice.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include <QTest>

using namespace sessiontest;
using testsupport::runTask;

namespace {
} // namespace

class TestBranchSelection : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void storedPlainUuidBecomesApiSelection()
    {
        testsupport::TempHome home;
        // Stored with blanks on both sides; loading trims them.
        PreferenceStore::instance().setString(BranchService::selectedBranchKey, " " + kUuid1 + " ");
        PreferenceStore::instance().invalidate();
        auto& branches = BranchService::instance();
        runTask(branches.ensureSelectedBranchLoaded());
        QCOMPARE(branches.selectedBranchId(), std::optional<QString>(kUuid1));
        QCOMPARE(branches.selectedApiBranchId(), std::optional<QString>(kUuid1));
        // Loading a plain UUID also persists it under the API key, not only in memory.
        QCOMPARE(PreferenceStore::instance().readString(BranchService::selectedApiBranchKey), std::optional<QString>(kUuid1));
    }

    void settingSelections()
    {
        testsupport::TempHome home;
        auto& branches = BranchService::instance();
        runTask(branches.ensureSelectedBranchLoaded());
        // A UUID choice sets both selections.
        branches.setSelectedBranchId(kUuid1);
        QCOMPARE(branches.selectedBranchIdForApi(), std::optional<QString>(kUuid1));

        // A non-UUID choice keeps the API selection.
        branches.setSelectedBranchId("main-street");
        QCOMPARE(branches.selectedBranchId(), std::optional<QString>("main-street"));
        QCOMPARE(branches.selectedBranchIdForApi(), std::optional<QString>(kUuid1));

        // Blank clears the plain selection and its key; the API one stays.
        branches.setSelectedBranchId("   ");
        QVERIFY(!branches.selectedBranchId());
        QVERIFY(!PreferenceStore::instance().readString(BranchService::selectedBranchKey));
        QCOMPARE(branches.selectedApiBranchId(), std::optional<QString>(kUuid1));

        // The API setter writes its own key directly.
        branches.setSelectedBranchIdForApi(kUuid2);
        QCOMPARE(PreferenceStore::instance().readString(BranchService::selectedApiBranchKey), std::optional<QString>(kUuid2));
    }

    void nonUuidSelectionsGiveNone()
    {
        testsupport::TempHome home;
        PreferenceStore::instance().setString(BranchService::selectedBranchKey, "b-1");
        // Both keys hold non-UUID text, so no API id is offered.
        PreferenceStore::instance().setString(BranchService::selectedApiBranchKey, "b-2");
        PreferenceStore::instance().invalidate();
        auto& branches = BranchService::instance();
        runTask(branches.ensureSelectedBranchLoaded());
        QVERIFY(!branches.selectedBranchIdForApi());
        // Clearing removes the API id and its key but leaves the plain "b-1".
        branches.clearSelectedBranchIfInvalidForApi();
        QVERIFY(!branches.selectedApiBranchId());
        QVERIFY(!PreferenceStore::instance().readString(BranchService::selectedApiBranchKey));
        QCOMPARE(branches.selectedBranchId(), std::optional<QString>("b-1"));
    }
};
OVENLARK_TEST(TestBranchSelection)
#include "tst_branch_selection.moc"
