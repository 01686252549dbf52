// The item editor's save against the fake backend: the bodies each path
// sends, the picture, the variation templates made on the way, and the
// save's guards.

#include "menu/item_editor_fixture.h"
#include "support/test_metatypes.h"

using namespace itemtest;
using testsupport::FakePart;

namespace {

// The restaurant-wide item route, used for reads without a branch and for the owner's update.
const QByteArray itemPath = "/api/v1/menu/items/" + seed::menuItemId.toUtf8();
// The seeded branch's override route for the seeded item, written when the change stays in one
// branch.
const QByteArray overridePath
    = "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/items/" + seed::menuItemId.toUtf8() + "/override";

// The body of the item write: the "data" part of a multipart request, else the JSON body.
QString sentBody(const FakeRequest& r)
{
    // A request with a picture is multipart and its fields sit in the "data" part. Without a
    // picture the body is plain JSON. Both are re-dumped so key order matches the expected
    // strings.
    if (const FakePart* data = r.part("data"))
        return json::dump(*json::parse(data->bytes));
    return json::dump(*r.json());
}

// A state for a new item typed the usual way, ready to save.
void typeNewItem(EditMenuItemState& s)
{
    // The name in brackets gives the picture file name "chicken-tikka-large.png". The discount of
    // 150 is over the limit and is sent as 100.
    s.setName("Chicken Tikka (Large)");
    s.setPriceText("900");
    s.setDiscountText("150");
    s.setPickedImageBytes(QByteArray("\x89PNG-bytes"));
}

// An existing pizza opened and read (it has no groups).
void openPizza(EditMenuItemState& s)
{
    // Reads the item's groups so the save path for an existing item is taken. The pizza has none.
    runTask(s.loadExistingVariations());
    QVERIFY(s.variationsLoaded());
}

VariationDraft templateGroup(const QString& title, const QString& templateId, const QString& templateName,
    QList<std::pair<QString, QString>> options = {{"Thin", "0"}, {"Thick", "150"}})
{
    // Only the first option is made the default, because d.options is empty only then.
    // unlinkTemplate false keeps the group linked.
    VariationDraft d = VariationDraft::empty();
    d.title = title;
    d.templateId = templateId;
    d.templateName = templateName;
    d.unlinkTemplate = false;
    for (const auto& [name, price] : options) {
        VariationOptionDraft o = VariationOptionDraft::empty(d.options.isEmpty());
        o.name = name;
        o.priceText = price;
        d.options.append(o);
    }
    return d;
}

} // namespace

class EditMenuItemSaveTest : public QObject {
    Q_OBJECT
private slots:
    void createBodies_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tail");
        // Discounts are clamped into 0..100, so 150 becomes 100 and -5 becomes 0. An owner's new
        // item goes to all branches. A manager's carries THIS_BRANCH_ONLY and the stored branch
        // id.
        QTest::newRow("owner: every branch") << "TENANT_OWNER" << "150"
                                             << R"("discountPercent":100,"itemType":"PIZZA","isFeatured":false,"displayOrder":1,"isActive":true,"variationGroups":[],"addOnGroups":[],"availabilityScope":"ALL_BRANCHES"})";
        QTest::newRow("manager: this branch") << "BRANCH_MANAGER" << "-5"
                                              << R"("discountPercent":0,"itemType":"PIZZA","isFeatured":false,"displayOrder":1,"isActive":true,"variationGroups":[],"addOnGroups":[],"availabilityScope":"THIS_BRANCH_ONLY","branchId":"$BRANCH"})";
    }
    void createBodies()
    {
        QFETCH(QString, role);
        QFETCH(QString, discount);
        QFETCH(QString, tail);
        World w({.role = role});
        EditMenuItemState s(argsFor(std::nullopt));
        QSignalSpy saved(&s, &EditMenuItemState::saved);
        typeNewItem(s);
        s.setDiscountText(discount);
        runTask(s.save());
        QCOMPARE(saved.size(), 1);
        const auto sent = w.sent("POST", "/api/v1/menu/items");
        QCOMPARE(sent.size(), 1);
        // No description was typed, so it is sent as null. A new item gets displayOrder 1.
        const QString head = R"json({"categoryId":"CAT","name":"Chicken Tikka (Large)","description":null,"basePrice":900,)json";
        QCOMPARE(sentBody(sent.first()), QString(head + tail).replace("CAT", pizzasId).replace("$BRANCH", seed::branchId));
        const FakePart* image = sent.first().part("image");
        QVERIFY(image);
        QCOMPARE(image->fileName.value_or(""), QByteArray("chicken-tikka-large.png"));
        QCOMPARE(image->bytes, QByteArray("\x89PNG-bytes"));
        QVERIFY(!s.saving());
    }

    void existingItemBodies_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Only an owner with the switch on updates the item itself, with isActive. Every other
        // case writes the branch override, with isAvailable kept false from the item. A manager
        // always writes the override, even with the switch on.
        QTest::newRow("owner, switch on: restaurant update")
            << "TENANT_OWNER" << true << "PUT" << QString(itemPath)
            << R"({"categoryId":"CAT","name":"Margherita","description":null,"basePrice":950,"discountPercent":10,"itemType":"PIZZA","isFeatured":true,"displayOrder":1,"isActive":true,"variationGroups":[],"addOnGroups":[]})";
        QTest::newRow("owner, switch off: the branch's override")
            << "TENANT_OWNER" << false << "PUT" << QString(overridePath)
            << R"({"categoryId":"CAT","priceOverride":950,"discountPercent":10,"isAvailable":false,"isFeatured":true,"reason":"Admin menu update","name":"Margherita","displayOrder":1,"variationGroups":[],"addOnGroups":[]})";
        QTest::newRow("manager: the branch's override")
            << "BRANCH_MANAGER" << true << "PUT" << QString(overridePath)
            << R"({"categoryId":"CAT","priceOverride":950,"discountPercent":10,"isAvailable":false,"isFeatured":true,"reason":"Admin menu update","name":"Margherita","displayOrder":1,"variationGroups":[],"addOnGroups":[]})";
    }
    void existingItemBodies()
    {
        QFETCH(QString, role);
        QFETCH(bool, allBranches);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        World w({.role = role});
        EditMenuItemState s(argsFor(pizza(Json{{"isAvailable", false}})));
        openPizza(s);
        s.setAvailableForAllBranches(allBranches);
        // A whitespace-only description is sent as null, as the expected bodies show.
        s.setDescription("  ");
        s.setPriceText("950");
        runTask(s.save());
        const auto sent = w.sent(method.toLatin1(), path.toLatin1());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sentBody(sent.first()), body.replace("CAT", pizzasId));
        QVERIFY(!sent.first().part("image")); // no picture chosen, none sent
        if (path == QLatin1String(overridePath))
            QVERIFY(sent.first().parts.isEmpty()); // a JSON body without picture
        // Editing an existing item never creates a new one.
        QCOMPARE(w.count("POST", "/api/v1/menu/items"), 0);
    }

    // The edited item was read for the viewed branch, whose availability,
    // featured state and order are its own: the restaurant-wide update carries
    // the restaurant-wide record's, read just before the write, and says so
    // after the write when the viewed branch keeps values of its own.
    void restaurantWideUpdateKeepsEveryBranchsFlags_data()
    {
        QTest::addColumn<Json>("branchView");      // the edited item, as the list read it for the branch
        QTest::addColumn<Json>("restaurantWide");  // the item read without a branch
        QTest::addColumn<Json>("branchAfter");     // the branch's read after the write (null: it fails)
        QTest::addColumn<QString>("flags");        // "isFeatured,displayOrder,isActive" sent
        QTest::addColumn<QString>("note");
        // isFeatured, displayOrder and isActive are taken from the restaurant-wide read, not from
        // the branch view. Branch reads that differ from the save name the kept fields, here price
        // and name. A matching or failed branch read gives no note and still saves.
        QTest::newRow("branch off and featured, restaurant on")
            << Json{{"isAvailable", false}, {"isFeatured", true}, {"displayOrder", 0}}
            << Json{{"isAvailable", true}, {"isFeatured", false}, {"displayOrder", 4}}
            << Json{{"name", "Gulberg Lava"}, {"basePrice", 750}, {"priceOverride", 700}, {"discountPercent", 10}}
            << "false,4,true" << "Ovenlark Central keeps its own price and name.";
        QTest::newRow("restaurant off and featured at order 0, branch on")
            << Json{{"isAvailable", true}, {"isFeatured", false}, {"displayOrder", 7}}
            << Json{{"isAvailable", false}, {"isFeatured", true}, {"displayOrder", 0}}
            << Json{{"name", "Margherita"}, {"basePrice", 750}, {"discountPercent", 0}, {"description", "Own"}}
            << "true,0,false" << "Ovenlark Central keeps its own description and discount.";
        QTest::newRow("branch without values of its own")
            << Json{{"isAvailable", false}} << Json{{"isAvailable", true}, {"isFeatured", true}, {"displayOrder", 2}}
            << Json{{"name", "Margherita"}, {"basePrice", 750}, {"discountPercent", 10}} << "true,2,true" << "";
        QTest::newRow("branch read fails after the write")
            << Json{{"isAvailable", false}} << Json{{"isAvailable", true}, {"isFeatured", false}, {"displayOrder", 3}}
            << Json() << "false,3,true" << "";
    }
    void restaurantWideUpdateKeepsEveryBranchsFlags()
    {
        QFETCH(Json, branchView);
        QFETCH(Json, restaurantWide);
        QFETCH(Json, branchAfter);
        QFETCH(QString, flags);
        QFETCH(QString, note);
        World w;
        // Loads the branches so the kept note can name the viewed branch.
        runTask(BranchService::instance().refreshBranches());
        EditMenuItemState s(argsFor(pizza(branchView)));
        openPizza(s);
        const auto item = [](const Json& fields) {
            Json map{{"id", seed::menuItemId.toStdString()}, {"name", "Margherita"}, {"basePrice", 700},
                {"discountPercent", 10}, {"description", "Tomato"}, {"categoryId", pizzasId.toStdString()}};
            for (auto it = fields.begin(); it != fields.end(); ++it)
                map[it.key()] = it.value();
            return map;
        };
        // A read without a query is the restaurant-wide one. A read with a query is the branch
        // read after the write, failing with 500 when branchAfter is null.
        w.backend.on("GET", "/api/v1/menu/items/*", [&](const FakeRequest& r) {
            if (!r.query || r.query->isEmpty())
                return FakeResponse::json(200, item(restaurantWide));
            if (branchAfter.is_null())
                return FakeResponse::json(500, {{"message", "down"}});
            return FakeResponse::json(200, item(branchAfter));
        });
        // Clears the setup reads so only the save's own calls are compared.
        w.backend.clearRequests();
        QSignalSpy saved(&s, &EditMenuItemState::saved);
        s.setAvailableForAllBranches(true);
        s.setPriceText("750");
        runTask(s.save());
        QCOMPARE(saved.size(), 1);

        const QString branchRead = "GET " + QString(itemPath) + "?branchId=" + seed::branchId;
        QStringList calls;
        for (const FakeRequest& r : w.backend.requests()) {
            if (r.path.startsWith("/api/v1/menu/items"))
                calls << QString::fromUtf8(r.method + ' ' + r.target);
        }
        // The restaurant-wide read comes before the write and the branch read after it, so the
        // flags and the note rest on fresh values.
        QCOMPARE(calls, (QStringList{"GET " + QString(itemPath), "PUT " + QString(itemPath), branchRead}));
        const Json body = *json::parse(sentBody(w.sent("PUT", itemPath).first()));
        const QString sentFlags = QStringLiteral("%1,%2,%3")
                                      .arg(body.at("isFeatured").get<bool>() ? "true" : "false")
                                      .arg(body.at("displayOrder").get<qint64>())
                                      .arg(body.at("isActive").get<bool>() ? "true" : "false");
        QCOMPARE(sentFlags, flags);
        QCOMPARE(body.at("basePrice").get<qint64>(), 750);
        QCOMPARE(s.savedNote(), note);
    }

    // If the restaurant-wide read fails, the update is never sent. The user sees the generic
    // failure and saving is cleared.
    void aFailedRestaurantWideReadSendsNoUpdate()
    {
        World w;
        EditMenuItemState s(argsFor(pizza()));
        openPizza(s);
        Messages messages(s);
        QSignalSpy saved(&s, &EditMenuItemState::saved);
        w.backend.on("GET", "/api/v1/menu/items/*", FakeResponse::json(500, {{"message", "down"}}));
        s.setAvailableForAllBranches(true);
        runTask(s.save());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(messages.texts(), QStringList{EditMenuItemState::genericFailureText});
        QVERIFY(messages.list.first().isFailure());
        QCOMPARE(w.count("PUT", itemPath), 0);
        QVERIFY(!s.saving());
    }

    void keptNoteNamesTheFields_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("note");
        QTest::newRow("none") << "Gulberg" << QStringList{} << "";
        QTest::newRow("one") << "Gulberg" << QStringList{"price"} << "Gulberg keeps its own price.";
        // A blank branch name falls back to "The selected branch". Several fields are joined with
        // commas and a final "and".
        QTest::newRow("three, unnamed branch") << " " << QStringList{"price", "name", "discount"}
                                               << "The selected branch keeps its own price, name and discount.";
    }
    void keptNoteNamesTheFields()
    {
        QFETCH(QString, branch);
        QFETCH(QStringList, kept);
        QTEST(EditMenuItemState::keptNote(branch, kept), "note");
    }

    // The override is multipart when a picture is picked. The file name comes from the item name.
    // The data part sends displayOrder 1 although the pizza holds 0.
    void theOverrideCarriesAPickedPicture()
    {
        World w;
        EditMenuItemState s(argsFor(pizza()));
        openPizza(s);
        s.setPickedImageBytes(QByteArray("png"));
        runTask(s.save());
        const auto sent = w.sent("PUT", overridePath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().part("image"));
        QCOMPARE(sent.first().part("image")->fileName.value_or(""), QByteArray("margherita.png"));
        QCOMPARE(json::parse(sent.first().part("data")->bytes)->at("displayOrder").get<int>(), 1);
    }

    void templatesAreFoundOrMade()
    {
        World w;
        EditMenuItemState s(argsFor(std::nullopt));
        typeNewItem(s);
        // The matching ignores case ("pizza SIZE", "crust"). Size finds template-1 and Crust
        // creates template-2. Base reuses template-2, made earlier in the same save. Own is
        // unlinked, so it gets no template and isTemplateLinked false.
        s.variations() = {templateGroup("Size", "", "pizza SIZE"), templateGroup("Crust", "local_1", "Crust"),
            templateGroup("Base", "local_2", "crust"), templateGroup("Own", "local_3", "Unlinked")};
        s.variations()[3].unlinkTemplate = true;
        runTask(s.save());
        // Found by name: nothing made; Crust made once with its options in order.
        const auto made = w.sent("POST", "/api/v1/menu/variation-templates");
        QCOMPARE(made.size(), 1);
        QCOMPARE(json::dump(*made.first().json()),
            QStringLiteral(R"({"name":"Crust","selectionTitle":"Crust","description":"Crust"})"));
        const auto options = w.sent("POST", "/api/v1/menu/variation-templates/template-2/options");
        QCOMPARE(options.size(), 1);
        QCOMPARE(json::dump(*options.first().json()),
            QStringLiteral(R"({"options":[{"name":"Thin","priceDelta":0,"displayOrder":1},{"name":"Thick","priceDelta":150,"displayOrder":2}]})"));
        // A template that was found gets no options posted. Only a newly made one is filled.
        QCOMPARE(w.count("POST", "/api/v1/menu/variation-templates/template-1/options"), 0);
        const Json data = *json::parse(sentBody(w.sent("POST", "/api/v1/menu/items").first()));
        QStringList links;
        for (const Json& g : data.at("variationGroups"))
            links << json::textOf(g.at("title")) + ':' + json::textOf(json::find(g, "templateId"))
                    + (g.at("isTemplateLinked").get<bool>() ? "+" : "-");
        QCOMPARE(links, (QStringList{"Size:template-1+", "Crust:template-2+", "Base:template-2+", "Own:-"}));
        // The drafts keep the ids the backend gave them.
        QCOMPARE(s.variations().at(1).templateId, QStringLiteral("template-2"));
    }

    // The first item write fails after the template was made. The draft keeps template-2, so the
    // retry makes no template and lists templates only once.
    void aRetryAfterAFailedItemWriteMakesNoTemplateAgain()
    {
        World w;
        w.backend.onSequence("POST", "/api/v1/menu/items",
            {FakeResponse::json(500, {{"message", "Internal detail"}}), FakeResponse::json(201, {{"id", "x"}})});
        EditMenuItemState s(argsFor(std::nullopt));
        Messages messages(s);
        QSignalSpy saved(&s, &EditMenuItemState::saved);
        typeNewItem(s);
        s.variations() = {templateGroup("Crust", "local_1", "Crust")};
        runTask(s.save());
        QCOMPARE(messages.texts(), QStringList{EditMenuItemState::genericFailureText});
        QVERIFY(messages.list.first().isFailure());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(s.variations().at(0).templateId, QStringLiteral("template-2"));
        runTask(s.save());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(w.count("POST", "/api/v1/menu/variation-templates"), 1);
        QCOMPARE(w.count("GET", "/api/v1/menu/variation-templates"), 1);
        QCOMPARE(w.count("POST", "/api/v1/menu/items"), 2);
    }

    // A created template whose answer has no id stops the save before the item write.
    void aTemplateAnswerWithoutIdFailsTheSave()
    {
        World w;
        w.backend.on("POST", "/api/v1/menu/variation-templates", FakeResponse::json(201, {{"name", "Crust"}}));
        EditMenuItemState s(argsFor(std::nullopt));
        Messages messages(s);
        typeNewItem(s);
        s.variations() = {templateGroup("Crust", "local_1", "Crust")};
        runTask(s.save());
        QCOMPARE(messages.texts(), QStringList{EditMenuItemState::genericFailureText});
        QCOMPARE(w.count("POST", "/api/v1/menu/items"), 0);
        QVERIFY(!s.saving());
    }

    // A price of 12.5 is refused locally as an info message, and no request reaches the backend.
    void refusalsSendNothing()
    {
        World w;
        EditMenuItemState s(argsFor(std::nullopt));
        Messages messages(s);
        typeNewItem(s);
        s.setPriceText("12.5");
        w.backend.clearRequests();
        runTask(s.save());
        QCOMPARE(messages.texts(), QStringList{item_save::priceNotPositiveText});
        QCOMPARE(messages.list.first().type, AppToastType::info);
        QCOMPARE(w.backend.requests().size(), 0);
        QVERIFY(!s.saving());
    }

    // The write answers after 100 ms. The second save starts while the first is in flight and
    // writes nothing, so a single item and a single saved signal result.
    void twoPressesWriteOnce()
    {
        World w;
        w.backend.on("POST", "/api/v1/menu/items", FakeResponse::json(201, {{"id", "x"}}).after(100));
        EditMenuItemState s(argsFor(std::nullopt));
        QSignalSpy saved(&s, &EditMenuItemState::saved);
        typeNewItem(s);
        QCoro::Task<void> first = s.save();
        QCoro::Task<void> second = s.save();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(w.count("POST", "/api/v1/menu/items"), 1);
        QCOMPARE(saved.size(), 1);
    }

    // The state is closed and destroyed once the template exists. The write and the template's
    // options still go out, but no saved signal or message follows.
    void leavingMidSaveLetsTheWriteFinishSilently()
    {
        World w;
        w.backend.on("POST", "/api/v1/menu/items", FakeResponse::json(201, {{"id", "x"}}).after(100));
        auto s = std::make_unique<EditMenuItemState>(argsFor(std::nullopt));
        Messages messages(*s);
        QSignalSpy saved(s.get(), &EditMenuItemState::saved);
        typeNewItem(*s);
        s->variations() = {templateGroup("Crust", "local_1", "Crust")};
        QCoro::Task<void> saving = s->save();
        QVERIFY(spinUntil([&] { return w.count("POST", "/api/v1/menu/variation-templates") == 1; }));
        s->close();
        s.reset();
        QVERIFY(spinUntil([&] { return w.count("POST", "/api/v1/menu/items") == 1; }));
        runTask(std::move(saving));
        QCOMPARE(saved.size(), 0);
        QVERIFY(messages.list.isEmpty());
        QCOMPARE(w.count("POST", "/api/v1/menu/variation-templates/template-2/options"), 1);
    }
};

OVENLARK_TEST(EditMenuItemSaveTest)
#include "tst_edit_menu_item_save.moc"
