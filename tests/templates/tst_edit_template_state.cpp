// The template editor's state against the fake backend: reading the options,
// the default option, and the requests of a save.

#include "templates/templates_fixture.h"

namespace {

using namespace templatestest;

// The * stands where the template id goes, so one answer serves the options read of whichever
// template is opened, as in GET /api/v1/menu/variation-templates/v1/options.
const QByteArray variationOptionsPath = "/api/v1/menu/variation-templates/*/options";
const QByteArray addonOptionsPath = "/api/v1/menu/addon-groups/*/options";

// A saved variation template with id v1 and name Size; a blank selection title is sent as this
// name when it is updated.
EditTemplateArgs existingVariation()
{
    return EditTemplateArgs{TemplateKind::variation, "v1", "Size", "", "", 0, 1, 0};
}
// A saved add-on group with id g1 and name Dips; the last field is the sortOrder its update sends
// (3, as aRetryDeletesOnlyWhatIsLeft checks).
EditTemplateArgs existingGroup()
{
    return EditTemplateArgs{TemplateKind::addonGroup, "g1", "Dips", "", "", 0, 2, 3};
}

// Opens the editor and waits for its options.
std::unique_ptr<EditTemplateState> open(const EditTemplateArgs& args)
{
    auto s = std::make_unique<EditTemplateState>(args);
    s->start();
    // Waits until the read is over and one of three things holds: the template is new (nothing to
    // read), options arrived, or the read failed. Without the last case a failed read would leave
    // this waiting until spinUntil gives up.
    spinUntil([&] { return !s->loadingOptions() && (s->isNew() || !s->options().isEmpty() || s->optionsUnread()); });
    return s;
}

// Each option as the screen heads it, for example "Option 1 (Default): Small 0": the heading, the
// name, then the price text.
QStringList shownOptions(const EditTemplateState& s)
{
    QStringList out;
    for (int i = 0; i < s.options().size(); ++i)
        out << s.optionHeading(i) + ": " + s.options().at(i).name + " " + s.options().at(i).priceText;
    return out;
}

} // namespace

class EditTemplateStateTest : public QObject {
    Q_OBJECT
private slots:
    void optionsOnOpening()
    {
        World w;
        w.backend.on("GET", variationOptionsPath,
            optionsAnswer(Json::array({option("c", "Large", 600, 3), option("b", "Medium", 300, 2),
                option("x", " ", 100, 1), option("a", "Small", 150, 1)})));
        auto s = open(existingVariation());
        // Options come sorted by displayOrder, and the blank-named x (tied with a at 1) is
        // dropped. The first option is the default, whose price shows as 0, so Small's 150 reads
        // 0.
        QCOMPARE(shownOptions(*s),
            (QStringList{"Option 1 (Default): Small 0", "Option 2: Medium 300", "Option 3: Large 600"}));
        QCOMPARE(s->loadedOptionIds(), (QStringList{"a", "b", "c"})); // the blank one is never deleted
        // The default's price stays 0 whatever is typed.
        s->setOptionPrice(0, "99");
        QCOMPARE(s->options().first().priceText, QStringLiteral("0"));
        // Removing the default makes the next option the default, so Medium's 300 now shows as 0.
        s->removeOption(0);
        QCOMPARE(shownOptions(*s), (QStringList{"Option 1 (Default): Medium 0", "Option 2: Large 600"}));
        // An index past the end is ignored and removes nothing.
        s->removeOption(7);
        QCOMPARE(s->options().size(), 2);

        // None kept: one empty option; an add-on group has no default.
        w.backend.on("GET", addonOptionsPath, optionsAnswer(Json::array({option("x", "", 10, 1)})));
        // When only a blank option is read, the group opens with one empty option and no loaded
        // ids, so a save would delete nothing.
        auto group = open(existingGroup());
        QCOMPARE(shownOptions(*group), QStringList{"Option 1:  0"});
        QVERIFY(group->loadedOptionIds().isEmpty());
        // With no default, an add-on option keeps any price typed, negative ones included.
        group->setOptionPrice(0, "-20");
        QCOMPARE(group->options().first().priceText, QStringLiteral("-20"));

        // Default arguments open a new variation template with one empty default option.
        auto fresh = open(EditTemplateArgs{});
        QCOMPARE(shownOptions(*fresh), QStringList{"Option 1 (Default):  0"});
        QCOMPARE(fresh->title(), QStringLiteral("Create Variation Template"));
        QCOMPARE(group->title(), QStringLiteral("Edit Add-on Template"));
    }

    void anEditedTemplateIsSyncedInOrder()
    {
        World w;
        w.backend.on("GET", variationOptionsPath,
            optionsAnswer(Json::array({option("a", "A", 0, 1), option("b", "B", 100, 2),
                option("c", "C", 200, 3, Json{{"k", 1}})})));
        auto s = open(existingVariation());
        // Only the save's requests are compared, not the options read.
        w.backend.clearRequests();
        s->setSelectionTitle("  ");
        s->removeOption(1);
        s->addOption();
        s->setOptionName(2, " D ");
        s->setOptionPrice(2, "50");
        QSignalSpy saved(s.get(), &EditTemplateState::saved);
        runTask(s->save());
        // saved fires once for the whole save.
        QCOMPARE(saved.count(), 1);
        // The template goes first. Then come the kept options, with displayOrder renumbered by
        // position: c moves from 3 to 2 and keeps its attributes. Then b is deleted, and the new
        // option goes in one POST, its name trimmed and numbered 3. The blank selection title is
        // sent as the name Size.
        QCOMPARE(w.callsWithBodies(),
            (QStringList{
                R"(PUT /api/v1/menu/variation-templates/v1 {"name":"Size","selectionTitle":"Size","description":""})",
                R"(PUT /api/v1/menu/variation-templates/options/a {"name":"A","priceDelta":0,"displayOrder":1,"attributes":{}})",
                R"(PUT /api/v1/menu/variation-templates/options/c {"name":"C","priceDelta":200,"displayOrder":2,"attributes":{"k":1}})",
                "DELETE /api/v1/menu/variation-templates/options/b",
                R"(POST /api/v1/menu/variation-templates/v1/options {"options":[{"name":"D","priceDelta":50,"displayOrder":3}]})",
            }));
    }

    void aNewTemplateIsCreatedThenItsOptions_data()
    {
        // The same input is sent as each kind. A variation template sends selectionTitle and
        // description, and its default option's 12 goes out as 0. An add-on group sends the min
        // and max as typed, 5 above 2 included, keeps 12, and gives each option a sortOrder and
        // isActive.
        QTest::addColumn<bool>("variation");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("variation") << true
                                   << QStringList{
                                          R"(POST /api/v1/menu/variation-templates {"name":"Size","selectionTitle":"Pick","description":"D"})",
                                          R"(POST /api/v1/menu/variation-templates/new-1/options {"options":[{"name":"Small","priceDelta":0,"displayOrder":1},{"name":"Large","priceDelta":300,"displayOrder":2}]})",
                                      };
        QTest::newRow("add-on group") << false
                                      << QStringList{
                                             R"(POST /api/v1/menu/addon-groups {"name":"Size","minSelect":5,"maxSelect":2,"isRequired":false,"sortOrder":0})",
                                             R"(POST /api/v1/menu/addon-groups/new-1/options {"options":[{"name":"Small","priceDelta":12,"sortOrder":1,"isActive":true},{"name":"Large","priceDelta":300,"sortOrder":2,"isActive":true}]})",
                                         };
    }
    void aNewTemplateIsCreatedThenItsOptions()
    {
        QFETCH(bool, variation);
        QFETCH(QStringList, expected);
        World w;
        const QByteArray path = variation ? "/api/v1/menu/variation-templates" : "/api/v1/menu/addon-groups";
        // The id comes back padded; the options path in the expected calls shows it trimmed to
        // new-1.
        w.backend.on("POST", path, FakeResponse::json(201, {{"id", " new-1 "}}));
        EditTemplateArgs args;
        args.kind = variation ? TemplateKind::variation : TemplateKind::addonGroup;
        auto s = open(args);
        s->setName(" Size ");
        s->setSelectionTitle("Pick");
        s->setDescription("D");
        s->setMinSelectText("5");
        s->setMaxSelectText("2");
        s->setOptionName(0, "Small");
        s->setOptionPrice(0, "12");
        s->addOption();
        s->setOptionName(1, "Large");
        s->setOptionPrice(1, "300");
        runTask(s->save());
        QCOMPARE(w.callsWithBodies(), expected);
    }

    void aFailureEndsTheSaveAndKeepsTheInput()
    {
        World w;
        w.backend.on("GET", variationOptionsPath,
            optionsAnswer(Json::array({option("a", "A", 0, 1), option("b", "B", 100, 2), option("c", "C", 200, 3)})));
        w.backend.on("PUT", "/api/v1/menu/variation-templates/options/c", FakeResponse::json(500, {{"message", "x"}}));
        auto s = open(existingVariation());
        Messages messages(*s);
        QSignalSpy saved(s.get(), &EditTemplateState::saved);
        w.backend.clearRequests();
        s->removeOption(1);
        s->addOption();
        s->setOptionName(2, "D");
        runTask(s->save());
        // The failed PUT of c ends the save: b is never deleted and D is never posted.
        QCOMPARE(w.calls(),
            (QStringList{"PUT /api/v1/menu/variation-templates/v1", "PUT /api/v1/menu/variation-templates/options/a",
                "PUT /api/v1/menu/variation-templates/options/c"}));
        // The failure is reported as a failure message and no saved signal fires. saving is off
        // again, and the edits (b gone, D added) are still on show.
        QCOMPARE(messages.texts(), QStringList{EditTemplateState::genericFailureText});
        QVERIFY(messages.list.first().isFailure());
        QCOMPARE(saved.count(), 0);
        QVERIFY(!s->saving());
        QCOMPARE(shownOptions(*s), (QStringList{"Option 1 (Default): A 0", "Option 2: C 200", "Option 3: D 0"}));
    }

    void refusalsSendNothing()
    {
        World w;
        auto s = open(EditTemplateArgs{});
        Messages messages(*s);
        s->addOption();
        s->setOptionName(0, "Small");
        runTask(s->save());
        s->setName("Size");
        runTask(s->save());
        // Checks run before anything is sent and give one message per save, not as failures: first
        // the missing name, then the unnamed second option.
        QCOMPARE(messages.texts(), (QStringList{"Template name is required.", "Option 2 name is required."}));
        QVERIFY(!messages.list.first().isFailure());
        QCOMPARE(w.backend.requests().size(), 0);

        // A create answered without an id: the failure, nothing more sent.
        w.backend.on("POST", "/api/v1/menu/variation-templates", FakeResponse::json(201, {{"name", "Size"}}));
        s->setOptionName(1, "Large");
        runTask(s->save());
        QCOMPARE(w.calls(), QStringList{"POST /api/v1/menu/variation-templates"});
        QCOMPARE(messages.texts().last(), EditTemplateState::genericFailureText);
        // The error behind the generic message carries the reason.
        try {
            std::rethrow_exception(messages.list.last().error);
        } catch (const AdminApiException& e) {
            QCOMPARE(e.message(), QStringLiteral("Template id missing after save."));
        }
    }

    void aRetryAfterACreateUpdatesIt()
    {
        World w;
        w.backend.on("POST", "/api/v1/menu/addon-groups", FakeResponse::json(201, {{"id", "g9"}}));
        w.backend.onSequence("POST", addonOptionsPath,
            {FakeResponse::json(500, {{"message", "x"}}), FakeResponse::json(201, {{"options", Json::array()}})});
        EditTemplateArgs args;
        args.kind = TemplateKind::addonGroup;
        auto s = open(args);
        s->setName("Dips");
        s->setOptionName(0, "Ranch");
        // The first save creates g9 and then fails on its options. The id is kept, so the retry
        // updates g9 instead of creating a second group, then posts the options again.
        runTask(s->save());
        QCOMPARE(s->templateId(), QStringLiteral("g9"));
        // The spy starts after the failed save, so it sees only the retry's saved signal.
        QSignalSpy saved(s.get(), &EditTemplateState::saved);
        runTask(s->save());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(w.calls(), (QStringList{"POST /api/v1/menu/addon-groups", "POST /api/v1/menu/addon-groups/g9/options",
                                "PUT /api/v1/menu/addon-groups/g9", "POST /api/v1/menu/addon-groups/g9/options"}));
        const auto update = w.backend.requestsTo("PUT", "/api/v1/menu/addon-groups/g9");
        QCOMPARE(update.first().json()->at("sortOrder"), Json(0)); // still the new group's order
    }

    void aRetryDeletesOnlyWhatIsLeft()
    {
        World w;
        w.backend.on("GET", addonOptionsPath,
            optionsAnswer(Json::array({option("a", "A", 1, 1), option("b", "B", 2, 2), option("c", "C", 3, 3)})));
        w.backend.onSequence("DELETE", "/api/v1/menu/addon-groups/options/c",
            {FakeResponse::json(500, {{"message", "x"}}), FakeResponse::status(204)});
        auto s = open(existingGroup());
        w.backend.clearRequests();
        s->removeOption(2);
        s->removeOption(1);
        runTask(s->save());
        // c is removed before b, yet the deletes go b then c. b's delete succeeds and c's fails,
        // so c stays among the loaded ids beside a, and the retry deletes c alone.
        QCOMPARE(s->loadedOptionIds(), (QStringList{"a", "c"}));
        runTask(s->save());
        QCOMPARE(w.calls(),
            (QStringList{"PUT /api/v1/menu/addon-groups/g1", "PUT /api/v1/menu/addon-groups/options/a",
                "DELETE /api/v1/menu/addon-groups/options/b", "DELETE /api/v1/menu/addon-groups/options/c",
                "PUT /api/v1/menu/addon-groups/g1", "PUT /api/v1/menu/addon-groups/options/a",
                "DELETE /api/v1/menu/addon-groups/options/c"}));
        // The update sends the group's sortOrder from its arguments, 3.
        QCOMPARE(w.backend.requestsTo("PUT", "/api/v1/menu/addon-groups/g1").first().json()->at("sortOrder"), Json(3));
    }

    void unreadOptionsRefuseTheSaveUntilARetryReadsThem()
    {
        World w;
        w.backend.onSequence("GET", variationOptionsPath,
            {FakeResponse::json(500, {{"message", "x"}}), optionsAnswer(Json::array({option("a", "A", 0, 1)}))});
        auto s = open(existingVariation());
        Messages messages(*s);
        // The failed first read marks the options unread rather than treating them as none.
        QVERIFY(s->optionsUnread());
        QVERIFY(s->options().isEmpty());
        runTask(s->save());
        QCOMPARE(messages.texts(), QStringList{"Template options could not be loaded. Retry before saving."});
        // The save is refused before any request, so only the failed read was sent.
        QCOMPARE(w.calls(), QStringList{"GET /api/v1/menu/variation-templates/v1/options"});
        runTask(s->loadOptions());
        QVERIFY(!s->optionsUnread());
        QCOMPARE(shownOptions(*s), QStringList{"Option 1 (Default): A 0"});
        runTask(s->save());
        // mid(2) skips the two reads; the save now updates the template and option a.
        QCOMPARE(w.calls().mid(2), (QStringList{"PUT /api/v1/menu/variation-templates/v1",
                                       "PUT /api/v1/menu/variation-templates/options/a"}));
    }

    void leavingDuringASaveLetsItFinishQuietly()
    {
        World w;
        FakeGate saved; // answered once the editor has gone
        // The template update is held, so the save is still under way when the editor closes.
        w.backend.on("PUT", "/api/v1/menu/addon-groups/g1", FakeResponse::json(200, {{"id", "g1"}}).held(saved));
        w.backend.on("GET", addonOptionsPath, optionsAnswer(Json::array({option("a", "A", 1, 1), option("b", "B", 2, 2)})));
        auto s = open(existingGroup());
        w.backend.clearRequests();
        s->removeOption(1);
        int shown = 0;
        QObject::connect(s.get(), &ScreenState::message, [&] { ++shown; });
        SharedTask<void> saving(s->save());
        QVERIFY(spinUntil([&] { return w.backend.requests().size() == 1; }));
        // The state is closed and destroyed mid-save. The save task still finishes, sending the
        // option update and the delete, and reports no message.
        s->close();
        s.reset();
        saved.release();
        QVERIFY(spinUntil([&] { return saving.isDone(); }));
        QCOMPARE(w.calls(), (QStringList{"PUT /api/v1/menu/addon-groups/g1", "PUT /api/v1/menu/addon-groups/options/a",
                                "DELETE /api/v1/menu/addon-groups/options/b"}));
        QCOMPARE(shown, 0);
    }
};

// Registers the class under its name with the shared main, so TESTCLASS=EditTemplateStateTest runs
// just this class.
OVENLARK_TEST(EditTemplateStateTest)
#include "tst_edit_template_state.moc"
