// The Edit Menu page's state: the branch its menu comes from, the loads,
// the search and the chips, the pills, and the ways to the editor and the
// template manager.

#include "menu/menu_fixture.h"

#include "screens/menu/edit_menu_screen.h"

#include <QAbstractItemModelTester>

using namespace menutest;

namespace {

// A branch id in UUID form, used where the list must offer a UUID that differs from the seeded
// branch.
const QString uuidA = QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");

QString itemsQuery(const World& w)
{
    const auto sent = w.sent("GET", "/api/v1/menu/items");
    return sent.isEmpty() ? QStringLiteral("<none>") : QString::fromLatin1(sent.last().query.value_or("<no query>"));
}

// A struck price gets "~" and an accented pill gets "*"; for example, a struck 999 reads "MRP PKR
// 999~".
QStringList pillTexts(const QList<MenuPill>& pills)
{
    QStringList out;
    for (const MenuPill& p : pills)
        out << p.text + (p.kind == MenuPill::Kind::struckPrice ? "~" : "") + (p.accent ? "*" : "");
    return out;
}

// A menu to search and filter: a burger by name, fries whose raw category
// id holds "burg", a zinger in a category only named Burgers, a tea without
// a category.
Json searchMenu()
{
    // Zinger's category id is the UUID that searchCategories names "Burgers"; "burg-sides" has no
    // entry there.
    return Json::array({item("1", "Burger", "mains"), item("2", "Fries", "burg-sides"),
        item("3", "Zinger", "6fa459ea-ee8a-4ca4-894e-db77e160355e"), item("4", "Tea", "")});
}

Json searchCategories()
{
    // Burgers has displayOrder 1 and Mains has 2, which sets the order in which categorised items
    // are listed.
    return Json::array({Json{{"id", "6fa459ea-ee8a-4ca4-894e-db77e160355e"}, {"name", "Burgers"}, {"displayOrder", 1}},
        Json{{"id", "mains"}, {"name", "Mains"}, {"displayOrder", 2}}});
}

} // namespace

class EditMenuStateTest : public QObject {
    Q_OBJECT
private slots:
    void branchOfTheLoad_data()
    {
        // The columns are: the API branch stored before the load, the ids in the branch list, the
        // expected query of the items GET, and the branch stored afterwards.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("branchIds");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("storedAfter");
        // A stored UUID is used as it is; the branch list is empty here and is never read.
        QTest::newRow("stored UUID") << seed::branchId << QStringList{} << "branchId=" + seed::branchId
                                     << seed::branchId;
        // With nothing stored, the first UUID in the list is chosen, which skips "main".
        QTest::newRow("none: first UUID of the list") << "" << QStringList{"main", uuidA, seed::branchId}
                                                      << "branchId=" + uuidA << uuidA;
        // With no UUID anywhere, the items are read without a query and nothing is stored.
        QTest::newRow("no UUID anywhere") << "" << QStringList{"main", "x"} << "<no query>" << "";
        // A stored id that is not a UUID is replaced by the first UUID in the list.
        QTest::newRow("stored non-UUID is cleared") << "branch-7" << QStringList{uuidA} << "branchId=" + uuidA
                                                    << uuidA;
    }
    void branchOfTheLoad()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, branchIds);
        QFETCH(QString, query);
        QFETCH(QString, storedAfter);
        World w({.apiBranch = stored});
        Json list = Json::array();
        for (const QString& id : branchIds)
            list.push_back(Json{{"id", id.toStdString()}, {"name", "B"}});
        w.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", list}}));
        EditMenuState s;
        runTask(s.loadData());
        QCOMPARE(itemsQuery(w), query);
        // The branch list is read only in the rows where the stored id is not a UUID.
        QCOMPARE(w.count("GET", "/api/v1/menu/branches"), branchIds.isEmpty() ? 0 : 1);
        // The chosen branch is written back to BranchService, and the state reports the same id.
        QCOMPARE(BranchService::instance().selectedApiBranchId().value_or(QString()), storedAfter);
        QCOMPARE(s.branchId().value_or(QString()), storedAfter);
        QCOMPARE(names(s.items()), (QStringList{"Margherita Pizza", "Mint Lemonade"}));
    }

    void withoutTokenTheListsEmptyAndNothingIsSent()
    {
        World w({.signedIn = false});
        EditMenuState s;
        Messages messages(s);
        // loading() starts true; when signed out, loadData only lowers it.
        QVERIFY(s.loading());
        runTask(s.loadData());
        QVERIFY(!s.loading());
        QVERIFY(s.items().isEmpty());
        QCOMPARE(w.backend.requests().size(), 0);
        QVERIFY(messages.list.isEmpty());
    }

    void withoutActiveCategoriesAllOfThemNameTheItems()
    {
        World w;
        // A query with active=true gets an empty list; any other categories read gets the one
        // inactive category.
        w.backend.on("GET", "/api/v1/menu/categories", [](const FakeRequest& r) {
            const bool active = r.query.value_or("").contains("active=true");
            const Json docs = active ? Json::array()
                                     : Json::array({Json{{"id", seed::categoryId.toStdString()}, {"name", "Old Pizzas"},
                                         {"isActive", false}}});
            return FakeResponse::json(200, {{"categories", docs}});
        });
        EditMenuState s;
        runTask(s.loadData());
        const auto sent = w.sent("GET", "/api/v1/menu/categories");
        // The active categories are asked for first; because none come back, a second read without
        // a query follows.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).query.value_or(""), QByteArray("active=true"));
        QVERIFY(!sent.at(1).query);
        const auto rows = s.model()->rows();
        const auto pizza = std::find_if(rows.cbegin(), rows.cend(),
            [](const MenuItemRow& r) { return r.item.name == QLatin1String("Margherita Pizza"); });
        QVERIFY(pizza != rows.cend());
        // The pizza is named after the inactive category from the second read.
        QCOMPARE(pizza->categoryName, QStringLiteral("Old Pizzas"));
    }

    void aFailedLoadKeepsTheListAndSaysSoPlainly()
    {
        World w;
        EditMenuState s;
        Messages messages(s);
        runTask(s.loadData());
        QCOMPARE(s.items().size(), 2);
        // The server's detail is not shown: the toast carries the generic text, and the two items
        // from the first load stay.
        w.backend.on("GET", "/api/v1/menu/items", FakeResponse::json(500, {{"message", "database on fire"}}));
        runTask(s.loadData());
        QVERIFY(!s.loading());
        QCOMPARE(s.items().size(), 2);
        QCOMPARE(messages.texts(), QStringList{MenuScreenState::genericFailureText});
        QVERIFY(messages.list.first().isFailure());
    }

    void skeletonsOnlyWhileThereIsNothingToShow()
    {
        World w;
        w.backend.on("GET", "/api/v1/menu/items", FakeResponse::hang());
        EditMenuState s;
        // Before any load there is nothing to show, so the skeleton is up.
        QVERIFY(s.showsSkeleton());
        // SharedTask keeps the hung load alive so that its end can be checked after close().
        SharedTask<void> first(s.loadData());
        QVERIFY(spinUntil([&] { return w.count("GET", "/api/v1/menu/items") == 1; }));
        QVERIFY(s.showsSkeleton());
        // close() lets the hung load end.
        s.close();
        QVERIFY(spinUntil([&] { return first.isDone(); }));

        w.serveItems(seed::menuItems());
        EditMenuState shown;
        runTask(shown.loadData());
        w.backend.on("GET", "/api/v1/menu/items", FakeResponse::hang());
        SharedTask<void> again(shown.loadData()); // not silent, with items listed
        // The third items GET is this reload; the first two came from the earlier state and from
        // shown's first load.
        QVERIFY(spinUntil([&] { return w.count("GET", "/api/v1/menu/items") == 3; }));
        QVERIFY(shown.loading());
        // The list is loading but already has items, so no skeleton is shown.
        QVERIFY(!shown.showsSkeleton());
        shown.close();
        QVERIFY(spinUntil([&] { return again.isDone(); }));
    }

    void aBranchChosenElsewhereReloadsSilentlyUnderItsName()
    {
        World w;
        // The answer depends on which branch id the query carries.
        w.backend.on("GET", "/api/v1/menu/items", [](const FakeRequest& r) {
            const bool second = r.query.value_or("").contains(seed::secondBranchId.toLatin1());
            return FakeResponse::json(200,
                {{"content", Json::array({item("x", second ? "Harbour Tea" : "Central Tea", "drinks")})}});
        });
        EditMenuState s;
        // Until the branch is known, the subtitle is the loading text.
        QCOMPARE(s.subtitle(), MenuScreenState::loadingBranchText);
        s.start();
        QVERIFY(spinUntil([&] { return !s.loading() && s.subtitle() == QStringLiteral("Ovenlark Central"); }));
        QCOMPARE(names(s.items()), QStringList{"Central Tea"});

        // A new selection plus a fresh branch list triggers the reload; only the final items,
        // subtitle and flag are checked here.
        BranchService::instance().setSelectedBranchId(seed::secondBranchId);
        BranchService::instance().branchesStream(); // the list comes again
        QVERIFY(spinUntil([&] { return names(s.items()) == QStringList{"Harbour Tea"}; }));
        QCOMPARE(s.subtitle(), QStringLiteral("Ovenlark Harbour"));
        QVERIFY(!s.loading());
    }

    void anOlderLoadNeverReplacesANewerOne()
    {
        World w;
        FakeGate olderAnswer; // the older load answers after the newer one has ended
        // The answer for the seeded branch is held back by the gate; other branches are answered
        // at once.
        w.backend.on("GET", "/api/v1/menu/items", [olderAnswer](const FakeRequest& r) {
            if (r.query.value_or("").contains(seed::branchId.toLatin1()))
                return FakeResponse::json(200, {{"content", Json::array({item("a", "Central Tea", "d")})}}).held(olderAnswer);
            return FakeResponse::json(200, {{"content", Json::array({item("b", "Harbour Tea", "d")})}});
        });
        EditMenuState s;
        SharedTask<void> older(s.loadData());
        QVERIFY(spinUntil([&] { return w.count("GET", "/api/v1/menu/items") == 1; }));
        BranchService::instance().setSelectedBranchId(seed::secondBranchId);
        // The selection changes, and the reload for the second branch ends before the older one
        // does.
        runTask(s.loadData(true));
        QCOMPARE(names(s.items()), QStringList{"Harbour Tea"});
        // Once the older answer is released and its load ends, the list and the branch still
        // belong to the newer load.
        olderAnswer.release();
        QVERIFY(spinUntil([&] { return older.isDone(); }));
        QCOMPARE(names(s.items()), QStringList{"Harbour Tea"});
        QCOMPARE(s.branchId().value_or(QString()), seed::secondBranchId);
    }

    void searchAndChipsNarrowTheList()
    {
        World w;
        w.serveItems(searchMenu());
        w.serveCategories(searchCategories());
        EditMenuState s;
        runTask(s.loadData());
        // Zinger comes first under Burgers (order 1), then Burger under Mains, then Fries from the
        // unnamed burg-sides, then the uncategorised Tea.
        QCOMPARE(names(s.visibleItems()), (QStringList{"Zinger", "Burger", "Fries", "Tea"}));
        QStringList chipNames;
        for (const MenuCategory& c : s.chips())
            chipNames << EditMenuState::chipLabel(c);
        // The raw id "burg-sides" is turned into the label "Burg Sides"; items without a category
        // get no chip.
        QCOMPARE(chipNames, (QStringList{"Burgers", "Mains", "Burg Sides"})); // no "Other"

        // The query is trimmed and matched without case. It hits Burger by name and Fries by its
        // raw category id, but not Zinger, whose category is only named Burgers.
        s.setQuery(QStringLiteral("  BURG "));
        QCOMPARE(names(s.visibleItems()), (QStringList{"Burger", "Fries"}));
        QCOMPARE(s.model()->rowCount(), 2);
        s.setQuery(QString());
        s.selectCategory(QStringLiteral("mains"));
        QCOMPARE(names(s.visibleItems()), QStringList{"Burger"});
        QVERIFY(s.isChipSelected(s.chips().at(1)));

        // The chip's category goes away in a reload: back to "All".
        w.serveItems(Json::array({item("4", "Tea", "")}));
        w.serveCategories(Json::array());
        // The selected "mains" no longer exists after the reload, so the selection falls back to
        // allKey.
        runTask(s.loadData(true));
        QCOMPARE(s.selectedCategoryKey(), EditMenuState::allKey);
        QCOMPARE(names(s.visibleItems()), QStringList{"Tea"});
    }

    // A reload changes the list by difference: nothing for the same rows, one
    // update for a changed item, an insert or move for a new or moved one;
    // the tiles of the other items stay the same widgets.
    void aReloadChangesOnlyTheRowsThatChanged()
    {
        World w;
        w.serveItems(Json::array({item("1", "Burger", "mains"), item("2", "Fries", "mains"), item("3", "Tea", "mains")}));
        EditMenuState s;
        runTask(s.loadData());
        // The tester checks every signal the model sends during the reloads for consistency.
        QAbstractItemModelTester tester(s.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        MenuItemTileList tiles(s.model());
        const QList<MenuItemTile*> before = tiles.tiles();
        QSignalSpy inserted(s.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(s.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(s.model(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(s.model(), &QAbstractItemModel::modelReset);
        // An identical reload sends no model signal at all.
        runTask(s.loadData(true));
        QCOMPARE(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size(), 0);

        // Only Burger's price changes, so row 0 gets one dataChanged and every tile stays the same
        // widget.
        w.serveItems(Json::array({item("1", "Burger", "mains", {{"basePrice", 650}}), item("2", "Fries", "mains"),
            item("3", "Tea", "mains")}));
        runTask(s.loadData(true));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 0);
        QCOMPARE(s.model()->rowAt(0).item.price, qint64(650));
        QCOMPARE(tiles.tiles(), before);

        // "Chips" arrives and Tea is renamed "Apple Tea", which moves it.
        MenuItemTile* burger = tiles.tile("Burger");
        MenuItemTile* fries = tiles.tile("Fries");
        MenuItemTile* tea = tiles.tile("Tea");
        // Selecting the chip orders rows by name, so the rename can move Tea.
        s.selectCategory(QStringLiteral("mains")); // in name order
        w.serveItems(Json::array({item("1", "Burger", "mains", {{"basePrice", 650}}), item("2", "Fries", "mains"),
            item("3", "Apple Tea", "mains"), item("4", "Chips", "mains")}));
        inserted.clear();
        moved.clear();
        // Burger, Fries, Tea becomes Apple Tea, Burger, Chips, Fries. That is one move (Tea to the
        // front) and one insert (Chips), with no reset or removal, and the old tiles are reused.
        runTask(s.loadData(true));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(moved.size(), 1);
        QStringList shown;
        for (MenuItemTile* tile : tiles.tiles())
            shown << tile->row().item.name;
        QCOMPARE(shown, (QStringList{"Apple Tea", "Burger", "Chips", "Fries"}));
        QCOMPARE(tiles.tile("Burger"), burger);
        QCOMPARE(tiles.tile("Fries"), fries);
        QCOMPARE(tiles.tile("Apple Tea"), tea);
    }

    void pills_data()
    {
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("discount");
        QTest::addColumn<QStringList>("pills");
        // 999 less 15% is 849.15, shown as PKR 849 with the accent, followed by the struck MRP,
        // the discount pill and the category.
        QTest::newRow("15 %") << 999 << 15 << QStringList{"PKR 849*", "MRP PKR 999~", "Discount 15%", "Mains"};
        QTest::newRow("0 %") << 999 << 0 << QStringList{"PKR 999", "Mains"};
        // A price of 0 gets no discount pills, even at 20%.
        QTest::newRow("price 0 at 20 %") << 0 << 20 << QStringList{"PKR 0", "Mains"};
        // A discount over 100% brings the price down to 0 rather than below it.
        QTest::newRow("150 %") << 999 << 150 << QStringList{"PKR 0*", "MRP PKR 999~", "Discount 150%", "Mains"};
        // Large prices are written without thousands separators.
        QTest::newRow("no separators") << 1250000 << 0 << QStringList{"PKR 1250000", "Mains"};
    }
    void pills()
    {
        QFETCH(int, price);
        QFETCH(int, discount);
        QFETCH(QStringList, pills);
        const MenuItemRecord record
            = MenuItemRecord::fromMap(Json{{"basePrice", price}, {"discountPercent", discount}});
        QCOMPARE(pillTexts(EditMenuState::pillsFor(record, QStringLiteral("Mains"))), pills);
    }

    void theEditorsAnswerDecidesTheReloadAndTheToast_data()
    {
        QTest::addColumn<bool>("newItem");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("toast");
        QTest::newRow("added") << true << true << "" << EditMenuState::itemAddedText;
        QTest::newRow("updated") << false << true << "" << EditMenuState::itemUpdatedText;
        QTest::newRow("updated, the branch keeps its own")
            << false << true << "Gulberg keeps its own price and name."
            << "Item updated. Gulberg keeps its own price and name.";
        // Going back without saving gives neither a reload nor a toast.
        QTest::newRow("back") << false << false << "" << QString();
    }
    void theEditorsAnswerDecidesTheReloadAndTheToast()
    {
        QFETCH(bool, newItem);
        QFETCH(bool, saved);
        QFETCH(QString, note);
        QFETCH(QString, toast);
        World w;
        EditMenuState s;
        Messages messages(s);
        runTask(s.loadData());
        std::optional<EditMenuItemArgs> opened;
        s.setOpenEditor([&](EditMenuItemArgs args) -> QCoro::Task<EditorOutcome> {
            opened = std::move(args);
            co_return EditorOutcome{saved, note};
        });
        if (newItem)
            runTask(s.openNewItem());
        else
            runTask(s.openItem(s.items().at(1)));
        QVERIFY(opened);
        QCOMPARE(opened->item.has_value(), !newItem);
        if (!newItem)
            QCOMPARE(opened->item->name, QStringLiteral("Mint Lemonade"));
        QCOMPARE(names(opened->allItems), (QStringList{"Margherita Pizza", "Mint Lemonade"}));
        QCOMPARE(opened->categories, s.categories());
        // Only a save brings a second items GET.
        QCOMPARE(w.count("GET", "/api/v1/menu/items"), saved ? 2 : 1);
        QCOMPARE(messages.texts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
        if (saved)
            QCOMPARE(messages.list.first().type, AppToastType::success);
    }

    void closingTheTemplateManagerAlwaysReloads()
    {
        World w;
        EditMenuState s;
        runTask(s.loadData());
        int opened = 0;
        s.setOpenTemplates([&]() -> QCoro::Task<void> {
            ++opened;
            co_return;
        });
        runTask(s.openTemplateManager());
        QCOMPARE(opened, 1);
        // The items are read again after the manager closes, even though it reports nothing.
        QCOMPARE(w.count("GET", "/api/v1/menu/items"), 2);
    }
};

OVENLARK_TEST(EditMenuStateTest)
#include "tst_edit_menu_state.moc"
