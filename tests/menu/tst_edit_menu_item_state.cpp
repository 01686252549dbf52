// The item editor's state when it opens: its start values, the read of an
// existing item's variation and add-on groups, the add-on templates, and
// the retry after a failed read.

#include "menu/item_editor_fixture.h"

using namespace itemtest;

namespace {

// JSON text with $GROUP, $TEMPLATE and $DRINKS standing for those ids.
Json jsonOf(QString text)
{
    // All three placeholders are replaced before parsing, and the parse result is dereferenced
    // directly, so every text passed here must be valid JSON.
    text.replace("$GROUP", groupUuid).replace("$TEMPLATE", templateUuid).replace("$DRINKS", drinksId);
    return *json::parse(text);
}

} // namespace

class EditMenuItemStateTest : public QObject {
    Q_OBJECT
private slots:
    // Each row opens the editor as one role, for either a new item or the seeded pizza with
    // "extra" laid over its map. The row then checks the start values. The last column says
    // whether variation groups already count as read before start() runs.
    void opening_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("extra");       // over the pizza's map
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("imageUrl");    // "" for none
        QTest::addColumn<bool>("groupsRead");
        const QString pizzas = menu_catalog::categoryKey(pizzasId);
        // For a new item, the owner starts with "all branches" on and the manager with it off.
        // Price is empty, discount is "0", and the category is the pizzas key.
        QTest::newRow("owner, new item") << "TENANT_OWNER" << false << "{}" << true << "" << "0" << pizzas << ""
                                         << true;
        QTest::newRow("manager, new item") << "BRANCH_MANAGER" << false << "{}" << false << "" << "0" << pizzas << ""
                                           << true;
        // An existing item shows its price and discount as text, takes its category from
        // categoryId (here the drinks id), and keeps the image URL with its query string.
        QTest::newRow("owner, existing item")
            << "TENANT_OWNER" << true << R"({"categoryId":"$DRINKS"})" << false << "900" << "10"
            << menu_catalog::categoryKey(drinksId) << "menu/margherita.png?v=1767323045000" << false;
        // A blank categoryId does not stay blank: as the row name says, the first category with a
        // UUID id is chosen, which is the pizzas one in this fixture.
        QTest::newRow("existing item without category: the first UUID one")
            << "BRANCH_MANAGER" << true << R"({"categoryId":" "})" << false << "900" << "10" << pizzas
            << "menu/margherita.png?v=1767323045000" << false;
        // A blank storage path with a null imageUrl gives no initial image, which value_or turns
        // into the "" this row expects.
        QTest::newRow("blank storage path: no picture")
            << "TENANT_OWNER" << true << R"({"storagePath":" ","imageUrl":null})" << false << "900" << "10" << pizzas
            << "" << false;
    }
    void opening()
    {
        QFETCH(QString, role);
        QFETCH(bool, existing);
        QFETCH(QString, extra);
        World w({.role = role});
        std::optional<MenuItemRecord> item;
        // Only existing rows build a record; otherwise argsFor gets nullopt, which is how the
        // editor is told the item is new.
        if (existing)
            item = pizza(jsonOf(extra));
        EditMenuItemState s(argsFor(item));
        QTEST(s.availableForAllBranches(), "allBranches");
        QTEST(s.priceText(), "price");
        QTEST(s.discountText(), "discount");
        QTEST(s.category(), "category");
        QTEST(s.initialImageUrl().value_or(QString()), "imageUrl");
        QTEST(s.variationsLoaded(), "groupsRead");
        // Only the tenant owner may choose all branches, whatever the row.
        QCOMPARE(s.canChooseAllBranches(), role == QLatin1String("TENANT_OWNER"));
        // Right after start(), the variations flag is up only for an existing item, because a new
        // item has nothing to read.
        s.start();
        QCOMPARE(s.loadingVariations(), existing);
        // The wait covers both the variation read and the add-on group read; once both settle,
        // groups count as read in every row.
        QVERIFY(spinUntil([&] { return !s.loadingVariations() && !s.loadingAddOnGroups(); }));
        QVERIFY(s.variationsLoaded());
        // The item itself is fetched exactly once for an existing item and never for a new one.
        QCOMPARE(w.count("GET", "/api/v1/menu/items/" + seed::menuItemId.toUtf8()), existing ? 1 : 0);
    }

    void withoutAnyUuidCategoryNoneIsChosen()
    {
        World w;
        // Neither "" nor "mains" is a UUID, so the fallback used for a blank category finds
        // nothing and no category is chosen.
        EditMenuItemState s(EditMenuItemArgs{std::nullopt, {}, {category("", "Other"), category("mains", "Mains")}});
        QCOMPARE(s.category(), QString());
    }

    // In each summary, a number is the variation's delta over the 900 base price and "*" marks the
    // default. The braces show ids and template links and are left out when all are empty. Titles
    // are trimmed, so " Size " reads as "Size".
    void readsVariationGroups_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("templateOptionReads");
        // Small at 900 is 900-900=0 and becomes the default because it is the zero delta; Large at
        // 1200 gives 300.
        QTest::newRow("size by price on base 900")
            << R"({"variationGroups":[{"id":"g","title":" Size ","variations":[{"id":"s","name":"Small","price":900},{"name":"Large","price":1200}]}]})"
            << QStringList{"Size{g//}: Small=0*, Large=300"} << 0;
        // An explicit priceDelta beats price: Small is 0 despite price 5000, and Large's text
        // "300" is read as 300 despite price 1.
        QTest::newRow("priceDelta wins over price")
            << R"({"variationGroups":[{"title":"Size","variations":[{"name":"Small","priceDelta":0,"price":5000},{"name":"Large","priceDelta":"300","price":1}]}]})"
            << QStringList{"Size: Small=0*, Large=300"} << 0;
        // With no zero delta, the first variation is the default: Thin is 1000-900=100. The
        // blank-named variation is dropped, and Deep's text "1200" gives 300.
        QTest::newRow("all non-zero: the first is the default")
            << R"({"variationGroups":[{"title":"Crust","variations":[{"name":"Thin","price":1000},{"name":"","price":900},{"name":"Deep","price":"1200"}]}]})"
            << QStringList{"Crust: Thin=100*, Deep=300"} << 0;
        // Groups with a templateId and no variations take the template's options and name. Both
        // groups share one read of template-1's options. The untitled group with no template is
        // dropped.
        QTest::newRow("linked without variations: the template's options, one read per template")
            << R"({"variationGroups":[{"title":"Size","templateId":"template-1"},{"title":"Size 2","templateId":"template-1"},{"title":""}]})"
            << QStringList{"Size{/template-1/Pizza size linked}: Regular=0*, Large=400",
                   "Size 2{/template-1/Pizza size linked}: Regular=0*, Large=400"}
            << 1;
        // An id missing from the template list stands as its own name; inline variations still
        // give deltas from price (Fresh 900 gives 0).
        QTest::newRow("a template missing from the list: its id as the name")
            << R"({"variationGroups":[{"title":"Dough","templateId":"tpl-x","variations":[{"name":"Fresh","price":900}]}]})"
            << QStringList{"Dough{/tpl-x/tpl-x linked}: Fresh=0*"} << 0;
        // Legacy top-level variations become one group titled "Options" with id "api_variation";
        // Large's "1100" gives 200.
        QTest::newRow("legacy variations")
            << R"({"variations":[{"name":"Regular","price":900},{"name":"Large","price":"1100"}]})"
            << QStringList{"Options{api_variation//}: Regular=0*, Large=200"} << 0;
        // When both shapes are present, variationGroups are used and the legacy X variation is
        // ignored.
        QTest::newRow("groups read win over legacy ones")
            << R"({"variationGroups":[{"title":"Size","variations":[{"name":"S","price":900}]}],"variations":[{"name":"X","price":1}]})"
            << QStringList{"Size: S=0*"} << 0;
    }
    void readsVariationGroups()
    {
        QFETCH(QString, item);
        World w;
        // serveItem answers the item GET with the row's JSON.
        serveItem(w, jsonOf(item));
        EditMenuItemState s(argsFor(pizza()));
        // The load is awaited directly rather than through start(), so only the variation read
        // runs here.
        runTask(s.loadExistingVariations());
        QTEST(summaries(s.variations()), "expected");
        // Only the linked-template row reads template-1's options, and it does so once for its two
        // groups.
        QTEST(w.count("GET", "/api/v1/menu/variation-templates/template-1/options"), "templateOptionReads");
        QVERIFY(s.variationsLoaded());
        // Every draft read here is single-select, and isLinked always agrees with whether a
        // template snapshot is held.
        for (const VariationDraft& d : s.variations()) {
            QCOMPARE(d.selectionType, QStringLiteral("single"));
            QCOMPARE(d.isLinked(), bool(d.linkedSnapshot));
        }
    }

    void aLinkedGroupWhoseTemplateCannotBeReadHasNoOptions()
    {
        World w;
        serveItem(w, jsonOf(R"({"variationGroups":[{"title":"Size","templateId":"template-1"}]})"));
        // Both the template list and every template's options answer 500, so nothing about
        // template-1 can be learned.
        w.backend.on("GET", "/api/v1/menu/variation-templates", FakeResponse::json(500, {{"message", "down"}}));
        w.backend.on("GET", "/api/v1/menu/variation-templates/*/options", FakeResponse::json(500, {{"message", "down"}}));
        EditMenuItemState s(argsFor(pizza()));
        Messages messages(s);
        runTask(s.loadExistingVariations());
        // The group is still kept and linked to template-1, with the id as its name, but it has no
        // options.
        QCOMPARE(summaries(s.variations()), QStringList{"Size{/template-1/template-1 linked}: "});
        // These failed template reads raise no message.
        QVERIFY(messages.list.isEmpty());
    }

    void readsAddOnGroups()
    {
        World w;
        // The template list holds one required template, Dips, with bounds 1-2, under the id that
        // $TEMPLATE stands for.
        w.backend.on("GET", "/api/v1/menu/addon-groups",
            FakeResponse::json(200, {{"groups", jsonOf(R"([{"id":"$TEMPLATE","name":"Dips","minSelect":1,"maxSelect":2,"isRequired":true}])")}}));
        // For an options read, the path segment at index 4 is the group id. Echoing it in the
        // option name shows which group the options were read for.
        w.backend.on("GET", "/api/v1/menu/addon-groups/*/options",
            [](const FakeRequest& r) {
                const QString id = r.pathSegments().at(4);
                return FakeResponse::json(200, {{"options", Json::array({Json{{"id", "o"}, {"name", ("From " + id).toStdString()}, {"priceDelta", 5}}})}});
            });
        // The entries cover these cases in order: a template-only entry with a non-UUID id; an own
        // group with no options and loose field types; two groups linked to a known template; two
        // linked to a template absent from the list; and a nameless-id entry.
        serveItem(w, jsonOf(R"({"itemType":"BURGER","addOnGroups":[
            {"templateId":"addon-group-1"},
            {"id":"own-1","name":"Sauces","minSelect":"2","maxSelect":3.7,"isRequired":"no","applicableItemType":" "},
            {"id":"$GROUP","templateId":"$TEMPLATE","options":[{"name":"Mayo","price":40},{"name":" "}]},
            {"id":"g2","templateId":"$TEMPLATE","title":"Own title","options":[{"name":"Ketchup"}],"isRequired":0},
            {"id":"g3","templateId":"tpl-gone","templateName":"Old dips","options":[{"name":"Garlic","priceDelta":"15"}]},
            {"id":"g4","templateId":"tpl-gone","options":[{"name":"Chilli"}],"required":"YES"},
            {"name":"Nothing to know"}]})"));
        // The item's own type is BURGER, which the linked groups pick up.
        EditMenuItemState s(argsFor(pizza(Json{{"itemType", "BURGER"}})));
        // Templates are loaded first so that the variation read can match linked groups to them.
        runTask(s.addOnGroups().loadAddOnGroups());
        runTask(s.loadExistingVariations());
        // Sauces reads "2" as 2, truncates 3.7 to 3 and reads "no" as not required, so its own
        // options are read ("From own-1"). The Dips group takes the template's title and bounds,
        // drops the blank-named option and shows Mayo at 40. The g3 and g4 groups, whose template
        // is missing, get 0-1 with no title, and g4's "YES" makes it required. The entry without
        // an id is dropped.
        QCOMPARE(summaries(s.addOns()),
            (QStringList{"Sauces{own-1/ 2-3}: From own-1=5",
                "Dips{" + groupUuid + "/" + templateUuid + " 1-2 req linked}: Mayo=40",
                "Own title{g2/" + templateUuid + " 1-2 linked}: Ketchup=0",
                "{g3/tpl-gone 0-1 linked}: Garlic=15",
                "{g4/tpl-gone 0-1 req linked}: Chilli=0"}));
        // A blank applicableItemType on the own group becomes PIZZA, while the linked group
        // reports the item's BURGER.
        QCOMPARE(s.addOns().at(0).applicableItemType, QStringLiteral("PIZZA"));
        QCOMPARE(s.addOns().at(1).applicableItemType, QStringLiteral("BURGER"));
        // For a missing template, the entry's templateName is kept when given and left empty
        // otherwise.
        QCOMPARE(s.addOns().at(3).templateName, QStringLiteral("Old dips"));
        QCOMPARE(s.addOns().at(4).templateName, QString());
        // The template's snapshot keeps the template's own values.
        QCOMPARE(json::dump(s.addOns().at(2).linkedSnapshot->at("title")), QStringLiteral("\"Dips\""));
        // Options were asked for only for the group with an id of its own and
        // no options (the template-only, non-UUID entry is dropped).
        QCOMPARE(w.count("GET", "/api/v1/menu/addon-groups/own-1/options"), 1);
        QCOMPARE(w.count("GET", "/api/v1/menu/addon-groups/addon-group-1/options"), 0);
    }

    void requiredFlags_data()
    {
        // Each value is JSON text for the flag; "" stands for the field being absent.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        // Strings are trimmed and compared without case, so " TRUE " counts; 1 and true count as
        // well.
        QTest::newRow("yes") << R"("yes")" << false << true;
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("true") << "true" << false << true;
        QTest::newRow("TRUE text") << R"(" TRUE ")" << false << true;
        // The fallback is true in these rows, so each row shows that the value itself gives false.
        QTest::newRow("no") << R"("no")" << true << false;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("false") << "false" << true << false;
        // Absent and blank values take the fallback.
        QTest::newRow("missing: fallback") << "" << true << true;
        QTest::newRow("blank: fallback") << R"("  ")" << true << true;
        // With a false fallback, this row only shows that null gives false.
        QTest::newRow("null: fallback") << "null" << false << false;
    }
    void requiredFlags()
    {
        QFETCH(QString, value);
        QFETCH(bool, fallback);
        // An absent field reaches asBool as a null pointer, and a present one as a pointer to the
        // parsed value.
        const std::optional<Json> parsed = value.isEmpty() ? std::nullopt : json::parse(value);
        QTEST(EditMenuItemState::asBool(parsed ? &*parsed : nullptr, fallback), "expected");
    }

    void draftsAddedDuringTheReadAreReplaced()
    {
        World w;
        serveItem(w, jsonOf(R"({"variationGroups":[{"title":"Size","variations":[{"name":"S","price":900}]}]})"));
        EditMenuItemState s(argsFor(pizza()));
        // groupsChanged should fire once, when the read result replaces the drafts.
        QSignalSpy replaced(&s, &EditMenuItemState::groupsChanged);
        s.start();
        // These local drafts are added after start() but before the item read lands.
        s.variations().append(VariationDraft::empty());
        s.addOns().append(ItemAddOnDraft::empty("local-1"));
        QVERIFY(spinUntil([&] { return s.variationsLoaded(); }));
        // The read replaces them outright: the local variation is gone, and the local add-on too,
        // since the item has no add-on groups.
        QCOMPARE(summaries(s.variations()), QStringList{"Size: S=0*"});
        QVERIFY(s.addOns().isEmpty());
        QCOMPARE(replaced.size(), 1);
    }

    void closingMidReadChangesNothing()
    {
        World w;
        // The item GET never answers, so the first read stays pending.
        w.backend.on("GET", "/api/v1/menu/items/*", FakeResponse::hang());
        EditMenuItemState s(argsFor(pizza()));
        Messages messages(s);
        s.start();
        s.variations().append(VariationDraft::empty());
        // The wait ends once the first item GET has been sent.
        QVERIFY(spinUntil([&] { return w.count("GET", "/api/v1/menu/items/" + seed::menuItemId.toUtf8()) == 1; }));
        // A second load is started before close(), so it runs into a closed editor.
        QCoro::Task<void> again = s.loadExistingVariations();
        s.close();
        // After close() the pending load ends without touching state: the local draft stays, the
        // loading flag stays up, nothing counts as loaded and no message appears.
        runTask(std::move(again));
        QCOMPARE(s.variations().size(), 1);
        QVERIFY(s.loadingVariations());
        QVERIFY(!s.variationsLoaded());
        QVERIFY(messages.list.isEmpty());
    }

    void addOnTemplates()
    {
        World w;
        // Group "b" is "Sauces" with sortOrder 2; the blank-id group is dropped; "a" has an empty
        // name and sortOrder 1; "c" is "cheeses" with sortOrder 2.
        w.backend.on("GET", "/api/v1/menu/addon-groups",
            FakeResponse::json(200, {{"groups", jsonOf(R"([
                {"id":"b","name":"Sauces","sortOrder":2},
                {"id":" ","name":"No id"},
                {"id":"a","name":"","sortOrder":1},
                {"id":"c","name":"cheeses","sortOrder":2}])")}}));
        w.backend.on("GET", "/api/v1/menu/addon-groups/*/options", [](const FakeRequest& r) {
            const QString id = r.pathSegments().at(4);
            // Only group c's options fail, so c ends up with no options.
            if (id == QLatin1String("c"))
                return FakeResponse::json(500, {{"message", "down"}});
            // The options are Cheese with sortOrder 1, apple with the non-numeric "x", Olives with
            // a null sortOrder and displayOrder 0, and a blank-named option.
            return FakeResponse::json(200, {{"options", jsonOf(R"([
                {"id":"3","name":"Cheese","sortOrder":1},
                {"id":"2","name":"apple","sortOrder":"x"},
                {"id":"1","name":"Olives","sortOrder":null,"displayOrder":0},
                {"id":"4","name":" "}])")}});
        });
        EditMenuItemState s(argsFor(std::nullopt));
        Messages messages(s);
        runTask(s.addOnGroups().loadAddOnGroups());
        QStringList got;
        for (const AddonGroupDraft& t : s.addOnTemplates()) {
            QStringList options;
            for (const auto& o : t.options)
                options << o.name;
            got << t.id + ':' + t.name + '[' + options.join(',') + ']';
        }
        // Groups come in sortOrder, and the tie at 2 puts "cheeses" before "Sauces", which is name
        // order without case. The blank option is dropped and the rest come as Olives, apple,
        // Cheese. The failed options read for c leaves it empty without a message.
        QCOMPARE(got, (QStringList{"a:[Olives,apple,Cheese]", "c:cheeses[]", "b:Sauces[Olives,apple,Cheese]"}));
        QVERIFY(messages.list.isEmpty());
        QVERIFY(!s.loadingAddOnGroups());
    }

    void everyTemplatesOptionsAreAskedForAtOnce()
    {
        World w;
        w.backend.on("GET", "/api/v1/menu/addon-groups",
            FakeResponse::json(200, {{"groups", jsonOf(R"([{"id":"a"},{"id":"b"},{"id":"c"}])")}}));
        // No options read ever answers.
        w.backend.on("GET", "/api/v1/menu/addon-groups/*/options", FakeResponse::hang());
        EditMenuItemState s(argsFor(std::nullopt));
        QCoro::Task<void> loading = s.addOnGroups().loadAddOnGroups();
        // No answer ever comes: only requests sent side by side can all arrive.
        QVERIFY(spinUntil([&] {
            int n = 0;
            for (const auto& r : w.backend.requests())
                n += r.path.endsWith("/options") ? 1 : 0;
            return n == 3;
        }));
        // close() ends the hung load, and no template list is applied.
        s.close();
        runTask(std::move(loading));
        QVERIFY(s.addOnTemplates().isEmpty());
    }

    void aFailedTemplateLoadKeepsTheListAndSaysSo()
    {
        World w;
        // The default backend answers with one template, which this first load applies.
        EditMenuItemState s(argsFor(std::nullopt));
        runTask(s.addOnGroups().loadAddOnGroups());
        QCOMPARE(s.addOnTemplates().size(), 1);
        // Messages are attached only now, so the list holds just the failure from the second load.
        Messages messages(s);
        w.backend.on("GET", "/api/v1/menu/addon-groups", FakeResponse::json(500, {{"message", "Internal detail"}}));
        runTask(s.addOnGroups().loadAddOnGroups());
        // The toast carries the generic text rather than the server's detail, and the earlier
        // template is kept.
        QCOMPARE(messages.texts(), QStringList{EditMenuItemState::genericFailureText});
        QVERIFY(messages.list.first().isFailure());
        QCOMPARE(s.addOnTemplates().size(), 1);
        QVERIFY(!s.loadingAddOnGroups());
    }

    void overlappingTemplateLoadsEachEndTheFlag()
    {
        World w;
        testsupport::FakeGate firstAnswer; // the first load runs until the second has started
        // Each request gets the next answer in turn, so the held first answer belongs to the first
        // load.
        w.backend.onSequence("GET", "/api/v1/menu/addon-groups",
            {FakeResponse::json(200, {{"groups", jsonOf(R"([{"id":"first"}])")}}).held(firstAnswer),
                FakeResponse::json(200, {{"groups", jsonOf(R"([{"id":"second"}])")}})});
        EditMenuItemState s(argsFor(std::nullopt));
        QStringList applied; // the list each time a load ends
        // This records the first template id each time a change arrives with the loading flag
        // down, which is each time a load finishes.
        connect(&s, &EditMenuItemState::changed, &s, [&] {
            if (!s.loadingAddOnGroups())
                applied << (s.addOnTemplates().isEmpty() ? QString() : s.addOnTemplates().first().id);
        });
        QCoro::Task<void> one = s.addOnGroups().loadAddOnGroups();
        // The second load must start only after the first request is out, so that the two truly
        // overlap.
        QVERIFY(spinUntil([&] { return w.count("GET", "/api/v1/menu/addon-groups") == 1; }));
        QCoro::Task<void> two = s.addOnGroups().loadAddOnGroups();
        firstAnswer.release();
        runTask(std::move(one));
        runTask(std::move(two));
        // Each load ends with its own change with the flag down, not only the last one. Both lists
        // are applied in some order, and the final list is whichever was applied last.
        QCOMPARE(applied.size(), 2);
        QCOMPARE(QSet<QString>(applied.cbegin(), applied.cend()), (QSet<QString>{"first", "second"}));
        QCOMPARE(s.addOnTemplates().first().id, applied.last()); // the last to finish wins
        QVERIFY(!s.loadingAddOnGroups());
    }

    void aFailedGroupReadIsReportedAndCanBeRetried()
    {
        World w;
        // The first item read fails and the second one succeeds.
        w.backend.onSequence("GET", "/api/v1/menu/items/*",
            {FakeResponse::json(500, {{"message", "Internal detail"}}),
                FakeResponse::json(200, jsonOf(R"({"variationGroups":[{"title":"Size","variations":[{"name":"S","price":900}]}]})"))});
        EditMenuItemState s(argsFor(pizza()));
        Messages messages(s);
        s.start();
        QVERIFY(spinUntil([&] { return !s.loadingVariations(); }));
        // The failed read sets the failure flag and shows the generic text.
        QVERIFY(s.variationsLoadFailed());
        QCOMPARE(messages.texts(), QStringList{EditMenuItemState::genericFailureText});
        // Saving while the groups are unread only says the editor is still loading; no override
        // PUT is sent.
        runTask(s.save());
        QCOMPARE(messages.texts().last(), item_save::stillLoadingText);
        QCOMPARE(w.count("PUT", "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/items/"
                                    + seed::menuItemId.toUtf8() + "/override"),
            0);

        // retryLoad reads the item again and gets the second, successful answer.
        runTask(s.retryLoad());
        QVERIFY(!s.variationsLoadFailed());
        QCOMPARE(summaries(s.variations()), QStringList{"Size: S=0*"});
        QSignalSpy saved(&s, &EditMenuItemState::saved);
        // Now the save goes through: saved fires once and exactly one PUT reaches the branch
        // override path.
        runTask(s.save());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(w.count("PUT", "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/items/"
                                    + seed::menuItemId.toUtf8() + "/override"),
            1);
    }
};

OVENLARK_TEST(EditMenuItemStateTest)
#include "tst_edit_menu_item_state.moc"
