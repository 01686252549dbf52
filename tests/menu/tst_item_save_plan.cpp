// The item editor's save, planned: the checks in their order with their
// texts, the three write paths, and the group records sent to the backend.

#include "menu/item_editor_fixture.h"

#include "screens/menu/item_save_plan.h"

#include <functional>

using namespace itemtest;

namespace {

// The pizzas category's key in the form categoryKey expects; validNewItem files its item there.
const QString pizzasKey = menu_catalog::categoryKey(pizzasId);

// A new item a tenant owner may save for every branch.
ItemSaveInput validNewItem()
{
    // Every field is set so that the plan refuses nothing; each refusal case then changes one or a
    // few fields.
    ItemSaveInput in;
    in.name = "Chicken Tikka (Large)";
    in.priceText = "900";
    in.discountText = "0";
    in.categoryKey = pizzasKey;
    in.categories = offeredCategories();
    // The items a new name is checked against for duplicates within its category.
    in.allItems = {pizza()};
    // A new item needs a picked picture; an existing one may rely on its stored path.
    in.hasPickedImage = true;
    in.role = AdminRole::tenantOwner;
    in.availableForAllBranches = true;
    return in;
}

// Builds a variation group from pairs of name and price text. Only the first option can be the
// default, and only when firstDefault is set.
VariationDraft group(const QString& title, QList<std::pair<QString, QString>> options, bool firstDefault = true)
{
    VariationDraft d = VariationDraft::empty();
    d.title = title;
    for (const auto& [name, price] : options) {
        // The option list is empty only on the first pass, so at most the first option is marked
        // default.
        VariationOptionDraft o = VariationOptionDraft::empty(firstDefault && d.options.isEmpty());
        o.name = name;
        o.priceText = price;
        d.options.append(o);
    }
    return d;
}

ItemAddOnDraft addOn(const QString& title, QStringList optionNames = {"Olives"})
{
    // Each option gets an empty id and a price text of 20.
    ItemAddOnDraft d = ItemAddOnDraft::empty("local-addon-1");
    d.title = title;
    for (const QString& n : optionNames)
        d.options.append({"", n, "20"});
    return d;
}

struct RefusalCase {
    const char* name;
    // Changes the valid input to set up the case.
    std::function<void(ItemSaveInput&)> change;
    // The refusal text the plan must return for the changed input.
    QString refusal; // "" when the save goes through
};

// Changes to a valid new item, each with the refusal it must meet first.
QList<RefusalCase> refusalCases()
{
    // The cases follow the check order. The first case clears the whole input and still expects
    // only the name refusal, so each later case breaks one check that lies past the earlier ones.
    return QList<RefusalCase>{
        {"everything missing: the name first",
            [](ItemSaveInput& in) { in = ItemSaveInput{}; in.name = " "; },
            item_save::nameRequiredText},
        {"no price", [](ItemSaveInput& in) { in.priceText = " "; in.discountText = ""; },
            item_save::priceRequiredText},
        {"no discount", [](ItemSaveInput& in) { in.discountText = " "; }, item_save::discountRequiredText},
        {"a name of the category, any case",
            [](ItemSaveInput& in) { in.name = " MARGHERITA "; },
            item_save::duplicateNameText},
        {"the edited item itself is no duplicate",
            [](ItemSaveInput& in) { in.name = "Margherita"; in.item = pizza(); in.hasPickedImage = false; }, ""},
        {"the same name in another category",
            [](ItemSaveInput& in) { in.name = "Margherita"; in.categoryKey = menu_catalog::categoryKey(drinksId); },
            ""},
        {"no category", [](ItemSaveInput& in) { in.categoryKey = " "; }, item_save::categoryRequiredText},
        {"a category without a UUID", [](ItemSaveInput& in) { in.categoryKey = "mains"; },
            item_save::invalidCategoryText},
        {"an unknown category", [](ItemSaveInput& in) { in.categoryKey = "gone"; },
            item_save::invalidCategoryText},
        {"price 12.5", [](ItemSaveInput& in) { in.priceText = "12.5"; }, item_save::priceNotPositiveText},
        {"price abc", [](ItemSaveInput& in) { in.priceText = "abc"; }, item_save::priceNotPositiveText},
        {"price 0", [](ItemSaveInput& in) { in.priceText = "0"; }, item_save::priceNotPositiveText},
        {"a new item without picture", [](ItemSaveInput& in) { in.hasPickedImage = false; },
            item_save::imageRequiredText},
        {"a stored path null", [](ItemSaveInput& in) {
             // Stored paths that read as null, after trimming and in any case, count as no
             // picture, so the image is still required without a picked one.
             in.item = pizza(Json{{"storagePath", " null "}});
             in.hasPickedImage = false;
         }, item_save::imageRequiredText},
        {"a stored path NONE", [](ItemSaveInput& in) {
             in.item = pizza(Json{{"storagePath", "NONE"}});
             in.hasPickedImage = false;
         }, item_save::imageRequiredText},
        {"an existing item with its stored picture", [](ItemSaveInput& in) {
             // An existing item with a real stored path needs no new picture.
             in.item = pizza();
             in.hasPickedImage = false;
         }, ""},
        {"groups not read yet", [](ItemSaveInput& in) {
             in.item = pizza();
             // An existing item's groups must be read before it saves; a new item has none to wait
             // for, as the next case shows.
             in.variationsLoaded = false;
         }, item_save::stillLoadingText},
        {"a new item does not wait for groups", [](ItemSaveInput& in) { in.variationsLoaded = false; }, ""},
        {"a variation without title", [](ItemSaveInput& in) { in.variations = {group(" ", {{"S", "0"}})}; },
            item_save::variationTitleRequiredText},
        {"Size and size", [](ItemSaveInput& in) {
             // Titles are compared trimmed and without case, so these two clash.
             in.variations = {group("Size", {{"S", "0"}}), group(" size ", {{"S", "0"}})};
         }, item_save::duplicateVariationTitleText},
        {"an option without name", [](ItemSaveInput& in) { in.variations = {group("T", {{"A", "0"}, {" ", "5"}})}; },
            QStringLiteral("Variation \"T\": option 2 name is required.")},
        {"a group of its own without options", [](ItemSaveInput& in) { in.variations = {group("T", {})}; },
            QStringLiteral("Add at least one option for \"T\".")},
        {"a local template without options", [](ItemSaveInput& in) {
             VariationDraft d = group("T", {});
             d.templateId = "local_1";
             d.templateName = "Crust";
             // This local template id needs options even while linked; the backend template-1
             // further down, also linked, may be empty.
             d.unlinkTemplate = false;
             in.variations = {d};
         }, QStringLiteral("Add at least one option for \"T\".")},
        {"an unlinked template group without options", [](ItemSaveInput& in) {
             VariationDraft d = group("T", {});
             d.templateId = "template-1";
             // Unlinking makes the group its own, so it needs options like any other group.
             d.unlinkTemplate = true;
             in.variations = {d};
         }, QStringLiteral("Add at least one option for \"T\".")},
        {"a linked backend template may be empty", [](ItemSaveInput& in) {
             VariationDraft d = group("T", {});
             d.templateId = "template-1";
             d.unlinkTemplate = false;
             in.variations = {d};
         }, ""},
        {"an add-on group linked to a template without UUID", [](ItemSaveInput& in) {
             // A linked add-on group whose template id is no UUID is refused; the message uses the
             // template name because the title is empty. An unlinked group with this same id
             // passes in addOnRecords.
             ItemAddOnDraft d = addOn("");
             d.templateId = "addon-group-1";
             d.templateName = "Toppings";
             d.unlinkTemplate = false;
             in.addOns = {d};
         }, QStringLiteral("Add-on group \"Toppings\" is missing a valid template.")},
        {"an add-on group without title", [](ItemSaveInput& in) { in.addOns = {addOn(" ")}; },
            item_save::addOnTitleRequiredText},
        {"max below min", [](ItemSaveInput& in) {
             ItemAddOnDraft d = addOn("Dips");
             // A min of 5 above a max of 2 is refused.
             d.minSelectText = "5";
             d.maxSelectText = "2";
             in.addOns = {d};
         }, QStringLiteral("Add-on group \"Dips\": max must be >= min.")},
        {"an add-on option without name", [](ItemSaveInput& in) { in.addOns = {addOn("Dips", {"Mayo", ""})}; },
            QStringLiteral("Add-on group \"Dips\": option 2 name is required.")},
        {"an add-on group of its own without options", [](ItemSaveInput& in) { in.addOns = {addOn("Dips", {})}; },
            QStringLiteral("Add-on group \"Dips\" must have at least one option.")},
        {"a manager without a UUID branch", [](ItemSaveInput& in) {
             // The manager's selected branch is no UUID and the profile has none, so there is no
             // branch to save under.
             in.role = AdminRole::branchManager;
             in.selectedApiBranchId = "branch-7";
             in.profileBranchId = "";
         }, item_save::branchRequiredText},
        {"an owner for one branch without one", [](ItemSaveInput& in) { in.availableForAllBranches = false; },
            item_save::branchRequiredText},
        {"a manager with a branch of the profile", [](ItemSaveInput& in) {
             // With no branch selected, the profile's branch is enough for a manager.
             in.role = AdminRole::branchManager;
             in.profileBranchId = seed::branchId;
         }, ""},
    };
}

} // namespace

class ItemSavePlanTest : public QObject {
    Q_OBJECT
private slots:
    // One row per case of refusalCases(), in their order.
    void refusalsInTheirOrder_data()
    {
        // Each row carries only the case's index; the test rebuilds the list and picks the case by
        // it.
        QTest::addColumn<int>("index");
        const QList<RefusalCase> cases = refusalCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).name) << i;
    }
    void refusalsInTheirOrder()
    {
        QFETCH(int, index);
        const RefusalCase c = refusalCases().at(index);
        ItemSaveInput in = validNewItem();
        c.change(in);
        // Cases that set an existing item also take its stored path as the initial one, which the
        // picture check reads.
        if (in.item)
            in.initialStoragePath = in.item->storagePath;
        const ItemSavePlan plan = item_save::plan(in);
        QCOMPARE(plan.refusal, c.refusal);
    }

    // New items are created, with the scope picked by the switch for owners and THIS_BRANCH_ONLY
    // for managers. An owner's existing item with the switch on is updated; any other existing
    // item gets a branch override. An empty scope means the payload carries none.
    void paths_data()
    {
        QTest::addColumn<AdminRole>("role");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("scope");
        QTest::newRow("owner, new, every branch") << AdminRole::tenantOwner << false << true << "create" << "ALL_BRANCHES";
        QTest::newRow("owner, new, this branch") << AdminRole::tenantOwner << false << false << "create"
                                                 << "THIS_BRANCH_ONLY";
        QTest::newRow("manager, new (switch ignored)") << AdminRole::branchManager << false << true << "create"
                                                       << "THIS_BRANCH_ONLY";
        QTest::newRow("owner, existing, switch on") << AdminRole::tenantOwner << true << true << "update" << "";
        QTest::newRow("owner, existing, switch off") << AdminRole::tenantOwner << true << false << "override" << "";
        QTest::newRow("manager, existing") << AdminRole::branchManager << true << true << "override" << "";
    }
    void paths()
    {
        QFETCH(AdminRole, role);
        QFETCH(bool, existing);
        QFETCH(bool, allBranches);
        ItemSaveInput in = validNewItem();
        in.role = role;
        in.availableForAllBranches = allBranches;
        // The spaces show that the selected branch is trimmed; it also wins over the profile's
        // branch.
        in.selectedApiBranchId = " " + seed::secondBranchId + " ";
        in.profileBranchId = seed::branchId;
        if (existing)
            in.item = pizza();
        const ItemSavePlan plan = item_save::plan(in);
        QCOMPARE(plan.refusal, QString());
        const QString path = plan.path == ItemSavePlan::Path::create ? "create"
            : plan.path == ItemSavePlan::Path::update                  ? "update"
                                                                       : "override";
        QTEST(path, "path");
        QTEST(json::trimmedText(json::find(plan.payload, "availabilityScope")), "scope");
        // Only an override names a branch on the plan itself.
        QCOMPARE(plan.branchId, path == "override" ? seed::secondBranchId : QString());
        // The payload names the branch only when a create is for one branch.
        const bool sendsBranch = path == "create" && json::textOf(json::find(plan.payload, "availabilityScope")) == "THIS_BRANCH_ONLY";
        QCOMPARE(json::textOf(json::find(plan.payload, "branchId")), sendsBranch ? seed::secondBranchId : QString());
        // The image name is the slug of the item name plus .png.
        QCOMPARE(plan.imageFileName, QStringLiteral("chicken-tikka-large.png"));
    }

    // Worked case: the base price is 900 after trimming. Size's first option is its default and
    // goes out at 900, with its own 500 ignored; Medium goes out at 900+150=1050 and Large at
    // 900+300=1200. Ids are kept where drafts have them and left out where they are empty.
    void variationPrices()
    {
        ItemSaveInput in = validNewItem();
        VariationDraft size = group("Size", {{"Small", "500"}, {"Medium", "150"}, {"Large", "300"}});
        size.options[0].id = optionUuid;
        size.id = groupUuid;
        VariationDraft clamps = group("Clamps", {{"Cheap", "-1000"}, {"Dear", "999999999"}}, false);
        // Three options named Large get the ids large, large-2 and large-3; " 8 " reads as 8 and
        // "x" as 0.
        VariationDraft multi = group("Extras", {{"Large", "7"}, {"Large", " 8 "}, {"Large", "x"}});
        multi.selectionType = "multi"; // a multi group keeps its default's price
        in.variations = {size, clamps, multi};
        in.priceText = " 900 ";
        const ItemSavePlan plan = item_save::plan(in);
        QCOMPARE(plan.refusal, QString());
        QCOMPARE(json::dump(Json(plan.groups.at(2).at("options"))),
            QStringLiteral(R"([{"id":"large","name":"Large","priceAdjustment":7},{"id":"large-2","name":"Large","priceAdjustment":8},{"id":"large-3","name":"Large","priceAdjustment":0}])"));
        const Json records = item_save::buildApiVariationGroups(plan.groups, plan.basePrice);
        QCOMPARE(json::dump(records.at(0)),
            QStringLiteral(R"({"id":"%1","title":"Size","displayOrder":0,"isActive":true,"isTemplateLinked":false,"variations":[)"
                           R"({"id":"%2","name":"Small","price":900,"displayOrder":0,"isActive":true},)"
                           R"({"name":"Medium","price":1050,"displayOrder":1,"isActive":true},)"
                           R"({"name":"Large","price":1200,"displayOrder":2,"isActive":true}]})")
                .arg(groupUuid, optionUuid));
        // No default marked: the first is the default at the base price; the
        // rest are held to 0..1,000,000,000.
        QStringList prices;
        for (const Json& v : records.at(1).at("variations"))
            prices << json::textOf(v.at("price"));
        // Cheap, the fallback default, goes out at the base 900. Dear would be 900+999999999,
        // above the cap, so it goes out at 1000000000.
        QCOMPARE(prices, (QStringList{"900", "1000000000"}));
        in.priceText = "500";
        in.variations = {group("Low", {{"Base", "0"}, {"Cheap", "-1000"}})};
        const ItemSavePlan low = item_save::plan(in);
        // A base of 500 with -1000 added would be -500, so it is held at the floor of 0.
        QCOMPARE(item_save::buildApiVariationGroups(low.groups, low.basePrice).at(0).at("variations").at(1).at("price").get<qint64>(), 0);
    }

    // A linked group may have no options, and its template name is trimmed. In the API records, a
    // linked group carries isTemplateLinked and its templateId, while an unlinked one drops the id
    // but keeps the name. Empty group ids are left out. Thin, with 0 added, goes out at the passed
    // base of 900.
    void templateLinksOfGroups()
    {
        ItemSaveInput in = validNewItem();
        VariationDraft linked = group("Size", {});
        linked.templateId = "template-1";
        linked.templateName = " Pizza size ";
        linked.unlinkTemplate = false;
        VariationDraft unlinked = group("Crust", {{"Thin", "0"}});
        unlinked.templateId = "template-2";
        unlinked.templateName = "Crusts";
        unlinked.unlinkTemplate = true;
        in.variations = {linked, unlinked};
        const ItemSavePlan plan = item_save::plan(in);
        QCOMPARE(plan.refusal, QString());
        QCOMPARE(json::dump(plan.groups.at(0)),
            QStringLiteral(R"({"id":"","title":"Size","options":[],"_unlinkTemplate":false,"templateId":"template-1","templateName":"Pizza size"})"));
        const Json records = item_save::buildApiVariationGroups(plan.groups, 900);
        QCOMPARE(json::dump(records),
            QStringLiteral(R"([{"title":"Size","displayOrder":0,"isActive":true,"isTemplateLinked":true,"variations":[],"templateId":"template-1","templateName":"Pizza size"},)"
                           R"({"title":"Crust","displayOrder":1,"isActive":true,"isTemplateLinked":false,"variations":[{"name":"Thin","price":900,"displayOrder":0,"isActive":true}],"templateName":"Crusts"}])"));
    }

    // For add-on limits, an empty min reads 0, a max of 0 becomes 1, a max of 1500 is cut to 999
    // and a min of abc reads 0. Option names are trimmed, and negative option prices pass through.
    void addOnRecords()
    {
        ItemSaveInput in = validNewItem();
        ItemAddOnDraft limits = addOn("Dips", {" Mayo ", "Garlic"});
        limits.minSelectText = "";
        limits.maxSelectText = "0";
        limits.options[1].priceText = "-5";
        ItemAddOnDraft big = addOn("Big");
        big.maxSelectText = "1500";
        big.minSelectText = "abc";
        // A blank item type falls back to the item's own type, trimmed to WRAP; groups left
        // untouched send PIZZA.
        big.applicableItemType = " ";
        ItemAddOnDraft unlinked = addOn("");
        unlinked.id = groupUuid;
        unlinked.templateId = "addon-group-1";
        unlinked.templateName = "Toppings";
        // Unlinked with an empty title, this group goes out under its template name, is not marked
        // linked and sends its own id but no templateId.
        unlinked.unlinkTemplate = true;
        ItemAddOnDraft linked = ItemAddOnDraft::empty("");
        linked.templateId = templateUuid;
        linked.templateName = "Sauces";
        // Linked to a UUID template, this group may have no options and keeps its templateId,
        // isRequired and its own item type.
        linked.unlinkTemplate = false;
        linked.isRequired = true;
        linked.applicableItemType = "BURGER";
        in.addOns = {limits, big, unlinked, linked};
        in.item = pizza(Json{{"itemType", " WRAP "}});
        const ItemSavePlan plan = item_save::plan(in);
        QCOMPARE(plan.refusal, QString());
        const Json& groups = plan.payload.at("addOnGroups");
        QCOMPARE(json::dump(groups.at(0)),
            QStringLiteral(R"({"name":"Dips","minSelect":0,"maxSelect":1,"isRequired":false,"sortOrder":0,"isActive":true,"isTemplateLinked":false,"applicableItemType":"PIZZA","options":[)"
                           R"({"name":"Mayo","priceDelta":20,"sortOrder":0,"isActive":true},{"name":"Garlic","priceDelta":-5,"sortOrder":1,"isActive":true}]})"));
        QCOMPARE(groups.at(1).at("maxSelect").get<int>(), 999);
        QCOMPARE(groups.at(1).at("minSelect").get<int>(), 0);
        QCOMPARE(json::textOf(groups.at(1).at("applicableItemType")), QStringLiteral("WRAP"));
        // sortOrder follows the group's place in the list, 2 here.
        QCOMPARE(json::dump(groups.at(2)),
            QStringLiteral(R"({"id":"%1","name":"Toppings","minSelect":0,"maxSelect":1,"isRequired":false,"sortOrder":2,"isActive":true,"isTemplateLinked":false,"applicableItemType":"PIZZA","templateName":"Toppings","options":[{"name":"Olives","priceDelta":20,"sortOrder":0,"isActive":true}]})")
                .arg(groupUuid));
        QCOMPARE(json::dump(groups.at(3)),
            QStringLiteral(R"({"name":"Sauces","minSelect":0,"maxSelect":1,"isRequired":true,"sortOrder":3,"isActive":true,"isTemplateLinked":true,"applicableItemType":"BURGER","templateId":"%1","templateName":"Sauces","options":[]})")
                .arg(templateUuid));
    }

    void helpers()
    {
        // Slugs are lower case, with each run of other characters turned into one hyphen and none
        // at the ends. The non-ASCII Ç is dropped, and a name with nothing left becomes item.
        QCOMPARE(item_save::slugify("Chicken Tikka (Large)"), QStringLiteral("chicken-tikka-large"));
        QCOMPARE(item_save::slugify(" --Ça va?! "), QStringLiteral("a-va"));
        QCOMPARE(item_save::slugify("!!!"), QStringLiteral("item"));
        // Placeholder words such as undefined, in any case and with padding, mean no path; real
        // paths are trimmed.
        QCOMPARE(item_save::normalizedStoragePath(" Undefined "), QString());
        QCOMPARE(item_save::normalizedStoragePath(" menu/a.png "), QStringLiteral("menu/a.png"));
        // With no selected branch, the trimmed profile branch is used; a selected branch wins over
        // it; a non-UUID selection with no profile branch gives none.
        QCOMPARE(item_save::branchForItem(std::nullopt, " " + seed::branchId).value_or("-"), seed::branchId);
        QCOMPARE(item_save::branchForItem(seed::secondBranchId, seed::branchId).value_or("-"), seed::secondBranchId);
        QVERIFY(!item_save::branchForItem(QStringLiteral("main"), QStringLiteral("")));
    }
};

OVENLARK_TEST(ItemSavePlanTest)
#include "tst_item_save_plan.moc"
