// The template list's state against the fake backend: loading, the tabs,
// opening the editor and deleting.

#include "templates/templates_fixture.h"

#include "helpers/async.h"
#include "support/fake_clock.h"

#include <QCoro/QCoroSignal>

namespace {

using namespace templatestest;

// A confirmation that stays open until the test answers it.
class HeldAnswer : public QObject {
    Q_OBJECT
public:
    // Counts the calls to ask(), so a test can prove that a second deletion returned without
    // asking again.
    int asked = 0;
    // Holds the message, name and title of the most recent question, in that order.
    QStringList lastQuestion;
    // Suspends until answer() emits answered, then returns that value. Until then the caller's
    // deletion stays parked at its confirmation step, so the test can act while the question is
    // open.
    QCoro::Task<bool> ask(QString message, QString name, QString title)
    {
        ++asked;
        lastQuestion = {message, name, title};
        // Waits on the answered signal itself, so one answer() call resumes whichever ask() is
        // waiting at that moment.
        const bool answer = co_await qCoro(this, &HeldAnswer::answered);
        co_return answer;
    }
    void answer(bool value) { emit answered(value); }
signals:
    void answered(bool value);
};

// Joins the variation names, a "|" separator and the add-on names, so both lists fit in one
// comparison; a state with neither list loaded gives just {"|"}.
QStringList listedNames(const TemplateListState& s)
{
    QStringList out;
    for (const auto& t : s.variationTemplates())
        out << t.name;
    out << "|";
    for (const auto& g : s.addonTemplates())
        out << g.name;
    return out;
}

} // namespace

class TemplateListStateTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the tab index passed to the constructor and the index the state shows: -1
    // becomes 0 and 5 becomes 1, so only 0 and 1 survive.
    void initialTabIsClamped_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("5") << 5 << 1;
    }
    void initialTabIsClamped()
    {
        QFETCH(int, given);
        QFETCH(int, shown);
        // A new state reports loading before any load has run.
        const TemplateListState s(given);
        QCOMPARE(s.tabIndex(), shown);
        QVERIFY(s.loading());
    }

    void loadsTemplatesThenGroupsAndCountsTheShownTab()
    {
        World w;
        // Only one variation template and no add-on groups, so the two tabs give different counts.
        w.backend.on("GET", "/api/v1/menu/variation-templates",
            FakeResponse::json(200, {{"templates", Json::array({Json{{"id", "v1"}, {"name", "Size"}}})}}));
        w.backend.on("GET", "/api/v1/menu/addon-groups", FakeResponse::json(200, {{"groups", Json::array()}}));
        TemplateListState s;
        runTask(s.loadLists());
        // Templates are always requested before add-on groups.
        QCOMPARE(w.calls(), (QStringList{"GET /api/v1/menu/variation-templates", "GET /api/v1/menu/addon-groups"}));
        QVERIFY(!s.loading());
        // One record gives the singular "template"; zero records on the add-on tab give the
        // plural.
        QCOMPARE(s.countText(), QStringLiteral("1 template"));
        s.setTabIndex(TemplateListState::addonTab);
        QCOMPARE(s.countText(), QStringLiteral("0 templates"));
        s.setTabIndex(TemplateListState::variationTab);
        QCOMPARE(w.backend.requests().size(), 2); // switching tabs sends nothing
    }

    void groupsWaitForTheTemplateAnswer()
    {
        World w;
        // The template read never answers, so the load stays parked before the groups request.
        w.backend.on("GET", "/api/v1/menu/variation-templates", FakeResponse::hang());
        TemplateListState s;
        SharedTask<void> loading(s.loadLists());
        // Waits until exactly the template request has gone out.
        QVERIFY(spinUntil([&] { return w.backend.requests().size() == 1; }));
        s.close(); // ends the held read: the groups were never asked for
        // close() must also finish the pending load task, or this wait times out.
        QVERIFY(spinUntil([&] { return loading.isDone(); }));
        QCOMPARE(w.calls(), (QStringList{"GET /api/v1/menu/variation-templates"}));
    }

    // Both rows should end in the same single generic failure: a 500 from the backend, or no token
    // at all.
    void aFailedLoadKeepsBothLists_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("backend failure") << true;
        QTest::newRow("no token") << false;
    }
    void aFailedLoadKeepsBothLists()
    {
        QFETCH(bool, signedIn);
        // The "no token" row builds the world unsigned, so the load stops before any request.
        World w(signedIn);
        TemplateListState s;
        Messages messages(s);
        // The signed-in row first loads the fixture's default lists, then makes only the add-on
        // groups read fail with a 500.
        if (signedIn) {
            runTask(s.loadLists());
            QCOMPARE(listedNames(s), (QStringList{"Pizza size", "|", "Extra toppings"}));
            w.backend.clearRequests();
            w.backend.on("GET", "/api/v1/menu/addon-groups", FakeResponse::json(500, {{"message", "boom"}}));
        }
        runTask(s.loadLists());
        QVERIFY(!s.loading());
        // A failed load leaves whatever was listed before: both default lists when signed in, and
        // the empty pair when there was no token.
        QCOMPARE(listedNames(s), signedIn ? (QStringList{"Pizza size", "|", "Extra toppings"}) : QStringList{"|"});
        // The backend's "boom" message is not shown; only the generic text is.
        QCOMPARE(messages.texts(), QStringList{TemplateListState::genericFailureText});
        QVERIFY(messages.list.first().isFailure());
        // Signed in, the template read succeeds and the groups read fails, giving 2 requests;
        // without a token nothing is sent.
        QCOMPARE(w.backend.requests().size(), signedIn ? 2 : 0);
    }

    // The token needs renewing while the backend cannot be reached: the load
    // fails as unreachable (never as an ended session), the lists and the
    // session stay, and the next load once the backend is back works.
    void unreachableRenewalFailsOnlyTheLoad()
    {
        // The fake clock starts at the real current time so that tokens issued below can be aged
        // by advancing it.
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        World w;
        const Json staff{{"id", "u1"}, {"email", "a@b.c"}, {"role", "TENANT_OWNER"}};
        const Json claims = Json::object(); // tokens without a tenant claim
        w.backend.installStaffAuth(QStringLiteral("a@b.c"), QStringLiteral("pw"), claims, staff);
        TemplateListState s;
        Messages messages(s);
        runTask(s.loadLists());
        const QStringList shown{"Pizza size", "|", "Extra toppings"};
        QCOMPARE(listedNames(s), shown);

        // From here on the refresh endpoint drops the connection instead of answering.
        w.backend.on("POST", sessiontest::kRefreshPath, FakeResponse::closeConnection());
        // 3600 - 15 = 3585 s, passed as 3585000 ms.
        clock.advance((3600 - 15) * 1000); // inside the renewal lead
        w.backend.clearRequests();
        runTask(s.loadLists());
        QVERIFY(!s.loading());
        QCOMPARE(listedNames(s), shown);
        QCOMPARE(messages.list.size(), 1);
        QVERIFY(messages.list.first().isFailure());
        // If the stored error is not an AdminApiException, the catch does not match and the
        // exception escapes, which fails the test.
        try {
            std::rethrow_exception(messages.list.first().error);
        } catch (const AdminApiException& e) {
            QVERIFY(e.isUnreachable());
            QVERIFY(e.message() != AdminApiException::sessionExpiredMessage);
        }
        // Retries are allowed, so there may be more than one refresh call, but every recorded call
        // must be the refresh.
        QVERIFY(w.calls().size() >= 1);
        for (const QString& call : w.calls())
            QCOMPARE(call, QStringLiteral("POST /api/v1/auth/staff/refresh")); // nothing else was sent
        // An unreachable refresh must not sign the user out or drop the token.
        QVERIFY(!AdminSession::instance().isSignedOut());
        QVERIFY(AdminSession::instance().accessToken().has_value());

        // Reinstalls working staff auth so that the next refresh succeeds.
        w.backend.installStaffAuth(QStringLiteral("a@b.c"), QStringLiteral("pw"), claims, staff);
        runTask(s.loadLists());
        QCOMPARE(listedNames(s), shown);
        // The successful reload adds no message, so the single failure text from before is still
        // the only one.
        QCOMPARE(messages.texts(), QStringList{TemplateListState::genericFailureText});
        // The lists are read again once the renewal works.
        QVERIFY(w.calls().contains("GET /api/v1/menu/variation-templates"));
    }

    void theEditorGetsTheRecordsFields()
    {
        // The variation record carries an id, a name, a selection title and a description; the
        // add-on record carries an id, a name and three numbers.
        const VariationTemplateSummary v{"v1", "Size", "Pick", "Desc"};
        const AddonTemplateSummary g{"g1", "Dips", 2, 4, 7};
        // A variation maps its title and description, and the trailing numbers are fixed at 0, 1,
        // 0; an add-on maps its three numbers and leaves both texts blank.
        QCOMPARE(EditTemplateArgs::forVariation(v),
            (EditTemplateArgs{TemplateKind::variation, "v1", "Size", "Pick", "Desc", 0, 1, 0}));
        QCOMPARE(EditTemplateArgs::forAddon(g), (EditTemplateArgs{TemplateKind::addonGroup, "g1", "Dips", "", "", 2, 4, 7}));
        // With no record, the add-on kind gets an empty id, blank texts and 0, 1, 0; an empty id
        // is what isNew() reports.
        QCOMPARE(EditTemplateArgs::forAddon(std::nullopt), (EditTemplateArgs{TemplateKind::addonGroup, "", "", "", "", 0, 1, 0}));
        QVERIFY(EditTemplateArgs::forVariation(std::nullopt).isNew());
    }

    void onlyASavingEditorReloads()
    {
        World w;
        TemplateListState s;
        QList<EditTemplateArgs> opened;
        bool saves = false;
        // The editor callback returns whether the user saved; the state decides from that result
        // alone whether to reload.
        s.setOpenEditor([&](EditTemplateArgs args) -> QCoro::Task<bool> {
            opened << args;
            co_return saves;
        });
        // Not saved: the editor opens, but no request follows.
        runTask(s.openAddonEditor(AddonTemplateSummary{"g1", "Dips", 0, 1, 0}));
        QCOMPARE(w.backend.requests().size(), 0);
        saves = true;
        // Saved: both lists are read again, in the usual order.
        runTask(s.openVariationEditor());
        QCOMPARE(w.calls(), (QStringList{"GET /api/v1/menu/variation-templates", "GET /api/v1/menu/addon-groups"}));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().kind, TemplateKind::variation);
    }

    // Each row gives the kind, the user's answer, the DELETE status and the one message expected,
    // where "" means none.
    void deletingAskedThenDone_data()
    {
        QTest::addColumn<bool>("addon");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("variation cancelled") << false << false << 204 << "";
        QTest::newRow("variation deleted") << false << true << 204 << "Variation template deleted.";
        QTest::newRow("add-on deleted") << true << true << 200 << "Add-on template deleted.";
        // A 500 shows the generic text, not the backend's "nope" message.
        QTest::newRow("add-on fails") << true << true << 500 << TemplateListState::genericFailureText;
    }
    void deletingAskedThenDone()
    {
        QFETCH(bool, addon);
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(QString, shown);
        World w;
        TemplateListState s;
        runTask(s.loadLists());
        w.backend.clearRequests();
        // The trailing * matches a DELETE for any id of that kind.
        const QByteArray path = addon ? "/api/v1/menu/addon-groups/*" : "/api/v1/menu/variation-templates/*";
        w.backend.on("DELETE", path, FakeResponse::json(status, {{"message", "nope"}}));
        Messages messages(s);
        QStringList asked;
        // Records the question and answers it with the row's confirm value, without suspending.
        s.setConfirmDelete([&](QString message, QString name, QString title) -> QCoro::Task<bool> {
            asked = {message, name, title};
            co_return confirm;
        });
        if (addon)
            runTask(s.deleteAddonTemplate(s.addonTemplates().first()));
        else
            runTask(s.deleteVariationTemplate(s.variationTemplates().first()));

        const QString name = addon ? "Extra toppings" : "Pizza size";
        QCOMPARE(asked, (QStringList{"This will permanently remove \"" + name + "\". Linked items may be affected.",
                            name, addon ? "Delete Add-on Template" : "Delete Variation Template"}));
        // Only a confirmed deletion with a 2xx status (204 or 200 here) removes the record.
        const bool removed = confirm && status < 300;
        QCOMPARE(w.backend.requests().size(), confirm ? 1 : 0); // no reload after a deletion
        // The fixture loads one record of each kind, so a removal leaves 0 and anything else
        // leaves 1.
        QCOMPARE(addon ? s.addonTemplates().size() : s.variationTemplates().size(), removed ? 0 : 1);
        QCOMPARE(messages.texts(), shown.isEmpty() ? QStringList{} : QStringList{shown});
        // The deleting ids and busy flags are cleared on every path: a cancel, a success and a
        // failure.
        QVERIFY(s.deletingAddonId().isEmpty() && s.deletingVariationId().isEmpty());
        QVERIFY(!s.actions().anyBusy());
    }

    void oneDeletionPerKindAtATime()
    {
        World w;
        TemplateListState s;
        runTask(s.loadLists());
        w.backend.clearRequests();
        // The variation DELETE never answers, so that deletion stays running.
        w.backend.on("DELETE", "/api/v1/menu/variation-templates/*", FakeResponse::hang());
        HeldAnswer held;
        // Routes confirmations through HeldAnswer, so each question stays open until
        // held.answer().
        s.setConfirmDelete([&](QString m, QString n, QString t) { return held.ask(m, n, t); });
        const VariationTemplateSummary record = s.variationTemplates().first();

        // Starts the first deletion, which parks at the confirmation question.
        SharedTask<void> first(s.deleteVariationTemplate(record));
        QCOMPARE(held.asked, 1);
        // A second request while the question is open returns without asking.
        runTask(s.deleteVariationTemplate(record)); // while the question is open
        QCOMPARE(held.asked, 1);
        // Confirms, which resumes the first deletion and sends its DELETE.
        held.answer(true);
        QVERIFY(spinUntil([&] { return w.backend.requests().size() == 1; }));
        // The running deletion is marked by the record's id.
        QCOMPARE(s.deletingVariationId(), record.id);
        // A third request while the DELETE is held also returns without asking or sending.
        runTask(s.deleteVariationTemplate(record)); // while the deletion runs
        QCOMPARE(held.asked, 1);
        QCOMPARE(w.backend.requests().size(), 1);
        // The other kind is not held.
        w.backend.on("DELETE", "/api/v1/menu/addon-groups/*", FakeResponse::status(204));
        // An add-on deletion is not blocked by the held variation deletion, so it asks its own
        // question.
        SharedTask<void> other(s.deleteAddonTemplate(s.addonTemplates().first()));
        QCOMPARE(held.asked, 2);
        // Only the add-on question is waiting now, so this answer resumes that one.
        held.answer(true);
        QVERIFY(spinUntil([&] { return other.isDone(); }));
        QCOMPARE(s.addonTemplates().size(), 0);
        QCOMPARE(s.deletingVariationId(), record.id); // the held deletion still runs
    }
};

OVENLARK_TEST(TemplateListStateTest)
#include "tst_template_list_state.moc"
