// The Menu & Stock page's state: the scope of the switches, the unfeature
// that follows an item going off, the limit of six featured, the layout
// preference and columns, the tabs and the counts.

#include "menu/menu_fixture.h"
#include "support/preference_write_failure.h"

using namespace menutest;

namespace {

// Joins an item id and a flag name into the flag route. For example, flagPath("i1", "featured")
// gives "/api/v1/menu/items/i1/featured". The tests count and read the PUTs sent to this route.
QByteArray flagPath(const char* id, const char* flag)
{
    return QByteArray("/api/v1/menu/items/") + id + '/' + flag;
}

// Six available featured items, one unavailable featured, one plain.
Json fullFeaturedMenu()
{
    Json list = Json::array();
    // Builds f1 to f6, named "Star 1" to "Star 6", all available and featured. Together they fill
    // the limit of six that featuringKeepsToTheRules runs into.
    for (int i = 1; i <= 6; ++i) {
        const std::string id = "f" + std::to_string(i);
        list.push_back(item(id.c_str(), ("Star " + std::to_string(i)).c_str(), "mains",
            Json{{"available", true}, {"featured", true}}));
    }
    // "off" is featured but unavailable, so featuredCount leaves it out. It is also the item used
    // to show that an unavailable item can be unfeatured but not featured.
    list.push_back(item("off", "Sleeping Star", "mains", Json{{"available", false}, {"featured", true}}));
    // "plain" is the available, unfeatured item whose featuring is refused once six are already
    // featured.
    list.push_back(item("plain", "Plain", "mains", Json{{"available", true}, {"featured", false}}));
    return list;
}

// A linear search by id that returns a copy of the item, or nullopt if none matches. Callers
// dereference the result straight away, so each id they pass must be in the loaded list.
std::optional<MenuStockItem> find(const MenuStockState& s, const QString& id)
{
    for (const MenuStockItem& i : s.items()) {
        if (i.id == id)
            return i;
    }
    return std::nullopt;
}

} // namespace

class MenuStockStateTest : public QObject {
    Q_OBJECT
private slots:
    void scopeOfTheSwitches_data()
    {
        // Each row gives the signed-in role, whether the World has an API branch, and the exact
        // JSON the availability PUT must carry. An empty body means nothing may be sent at all.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withBranch");
        QTest::addColumn<QString>("body");
        // Owner with a branch: the switch is scoped to that branch and names it.
        QTest::newRow("branch") << "TENANT_OWNER" << true
                                << QString(R"({"isAvailable":false,"scope":"BRANCH","branchId":"%1"})").arg(seed::branchId);
        // Owner without a branch: the switch falls back to the tenant scope and carries no
        // branchId.
        QTest::newRow("owner, no branch") << "TENANT_OWNER" << false << R"({"isAvailable":false,"scope":"TENANT"})";
        // Manager without a branch: neither switch is sent, and the page asks for a branch
        // instead.
        QTest::newRow("manager, no branch") << "BRANCH_MANAGER" << false << "";
    }
    void scopeOfTheSwitches()
    {
        QFETCH(QString, role);
        QFETCH(bool, withBranch);
        QFETCH(QString, body);
        // The API branch is the seed branch only in the withBranch row. The other rows pass an
        // empty QString.
        World w({.role = role, .apiBranch = withBranch ? seed::branchId : QString()});
        // The branch list is served empty in every row.
        w.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", Json::array()}}));
        w.serveItems(Json::array({item("i1", "Tea", "drinks")}));
        MenuStockState s;
        Messages messages(s);
        runTask(s.loadData());
        // Both switches are tried, availability off and then featured on. Only the availability
        // PUT's body is compared, and the featured PUT is counted only in the manager row.
        runTask(s.setAvailability(s.items().first(), false));
        runTask(s.setFeatured(s.items().first(), true));
        const auto sent = w.sent("PUT", flagPath("i1", "availability"));
        if (body.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QCOMPARE(w.count("PUT", flagPath("i1", "featured")), 0);
            // Each of the two refused switches adds one selectBranchFirstText, hence a list of two
            // identical texts.
            QCOMPARE(messages.texts(), QStringList(2, MenuStockState::selectBranchFirstText));
        } else {
            QCOMPARE(sent.size(), 1);
            // The body is compared as serialized text, so key order and spelling must match
            // exactly.
            QCOMPARE(json::dump(*sent.first().json()), body);
            QVERIFY(messages.list.isEmpty());
        }
    }

    void switchingAFeaturedItemOffUnfeaturesItThenReloads()
    {
        World w;
        w.serveItems(Json::array({item("i1", "Tea", "drinks", Json{{"available", true}, {"featured", true}})}));
        testsupport::FakeGate featured; // the second call runs while the flags are looked at
        // Holding the featured answer at the gate keeps the unfeature step in flight. That lets
        // the test see both busy flags at the same moment.
        w.backend.on("PUT", "/api/v1/menu/items/*/featured", FakeResponse::json(200, Json::object()).held(featured));
        MenuStockState s;
        runTask(s.loadData());
        // Clears the requests of the first load, so w.calls() later lists only what the switch
        // itself sent.
        w.backend.clearRequests();
        // SharedTask lets the switch run on while the test spins and inspects the state.
        SharedTask<void> running(s.setAvailability(s.items().first(), false));
        // The unfeature PUT goes out only after the availability PUT, so its arrival marks the
        // second step.
        QVERIFY(spinUntil([&] { return w.count("PUT", flagPath("i1", "featured")) == 1; }));
        QVERIFY(s.isAvailabilityBusy("i1"));
        QVERIFY(s.isFeaturedBusy("i1"));
        featured.release();
        QVERIFY(spinUntil([&] { return running.isDone(); }));
        const QString branch = seed::branchId;
        // Exactly three calls, in this order: availability off, unfeature with the same branch
        // scope, then one reload of the branch's items. Afterwards both busy flags are clear.
        QCOMPARE(w.calls(), (QStringList{
            QString(R"(PUT /api/v1/menu/items/i1/availability {"isAvailable":false,"scope":"BRANCH","branchId":"%1"})").arg(branch),
            QString(R"(PUT /api/v1/menu/items/i1/featured {"isFeatured":false,"scope":"BRANCH","branchId":"%1"})").arg(branch),
            "GET /api/v1/menu/items?branchId=" + branch}));
        QVERIFY(!s.isAvailabilityBusy("i1"));
        QVERIFY(!s.isFeaturedBusy("i1"));
    }

    void aFailedUnfeatureStillShowsTheNewAvailability()
    {
        World w;
        w.serveItems(Json::array({item("i1", "Tea", "drinks", Json{{"available", true}, {"featured", true}})}));
        // Answering the availability PUT also changes what the items route serves. The later
        // reload therefore brings the item back unavailable but still featured.
        w.backend.on("PUT", "/api/v1/menu/items/*/availability", [&](const FakeRequest&) {
            w.serveItems(Json::array({item("i1", "Tea", "drinks", Json{{"available", false}, {"featured", true}})}));
            return FakeResponse::json(200, Json::object());
        });
        // Every unfeature fails with a 500 whose message is "nope".
        w.backend.on("PUT", "/api/v1/menu/items/*/featured", FakeResponse::json(500, {{"message", "nope"}}));
        MenuStockState s;
        Messages messages(s);
        runTask(s.loadData());
        runTask(s.setAvailability(s.items().first(), false));
        // Only the generic failure text is shown, not the server's message.
        QCOMPARE(messages.texts(), QStringList{MenuScreenState::genericFailureText});
        // Two item fetches: the first load and the reload. So the reload still runs after the
        // unfeature failed.
        QCOMPARE(w.count("GET", "/api/v1/menu/items"), 2);
        QVERIFY(!s.items().first().isAvailable);
    }

    void featuringKeepsToTheRules()
    {
        World w;
        w.serveItems(fullFeaturedMenu());
        // The 300 ms delay keeps a featured PUT busy long enough for the second tap further down.
        w.backend.on("PUT", "/api/v1/menu/items/*/featured", FakeResponse::json(200, Json::object()).after(300));
        MenuStockState s;
        Messages messages(s);
        runTask(s.loadData());
        QCOMPARE(s.featuredCount(), 6); // the unavailable featured item does not count

        // With six available featured items, featuring "plain" is refused with featureLimitText
        // and sends no PUT.
        runTask(s.setFeatured(*find(s, "plain"), true));
        runTask(s.setFeatured(*find(s, "off"), false)); // an unavailable featured item can be unfeatured
        QCOMPARE(messages.texts(), QStringList{MenuStockState::featureLimitText});
        QCOMPARE(w.count("PUT", flagPath("plain", "featured")), 0);
        QCOMPARE(w.count("PUT", flagPath("off", "featured")), 1);

        // Clearing isFeatured on a copy of "off" turns setFeatured(..., true) into a request to
        // feature an unavailable item. It is refused with unavailableFeatureText.
        MenuStockItem sleeping = *find(s, "off");
        sleeping.isFeatured = false;
        runTask(s.setFeatured(sleeping, true));
        QCOMPARE(messages.texts().last(), MenuStockState::unavailableFeatureText);

        // A second tap while the first runs sends nothing; the flag changes
        // only with the reload (which still brings the old one here).
        SharedTask<void> first(s.setFeatured(*find(s, "f1"), false));
        QVERIFY(s.isFeaturedBusy("f1"));
        // The second tap, made while f1 is busy, is dropped. The local flag is not changed ahead
        // of the answer.
        runTask(s.setFeatured(*find(s, "f1"), false));
        QVERIFY(find(s, "f1")->isFeatured);
        QVERIFY(spinUntil([&] { return first.isDone(); }));
        // Only the first tap's PUT reached the backend.
        QCOMPARE(w.count("PUT", flagPath("f1", "featured")), 1);
        // The served list still marks f1 featured, so after its reload f1 stays featured even
        // though unfeaturing succeeded.
        QVERIFY(find(s, "f1")->isFeatured);
    }

    void storedLayout_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        // Matching is case-sensitive: "GRID3" falls back to automatic. Surrounding spaces are
        // ignored, so " list " restores list. An empty string and no stored value both give
        // automatic.
        QTest::newRow("grid3") << "grid3" << int(MenuLayoutMode::grid3);
        QTest::newRow("GRID3") << "GRID3" << int(MenuLayoutMode::automatic);
        QTest::newRow("empty") << "" << int(MenuLayoutMode::automatic);
        QTest::newRow("list") << " list " << int(MenuLayoutMode::list);
        QTest::newRow("none stored") << QString() << int(MenuLayoutMode::automatic);
    }
    void storedLayout()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        World w;
        // The null QString row stores nothing at all. This keeps it apart from the "empty" row,
        // which stores "".
        if (!stored.isNull())
            PreferenceStore::instance().setString(MenuStockState::layoutPreferenceKey, stored);
        MenuStockState s;
        s.restoreLayoutPreference();
        QCOMPARE(int(s.layoutMode()), mode);
    }

    void aLayoutIsKeptAndAFailingStoreStaysSilent()
    {
        World w;
        {
            // Setting the mode stores it. Because this state is destroyed at the closing brace,
            // the next instance can only get grid4 back from the preference store.
            MenuStockState s;
            s.setLayoutMode(MenuLayoutMode::grid4);
        }
        MenuStockState again;
        again.restoreLayoutPreference();
        QCOMPARE(again.layoutMode(), MenuLayoutMode::grid4);

        // While this guard lives, preference writes fail.
        testsupport::ScopedPreferenceWriteFailure failing;
        Messages messages(again);
        QSignalSpy changed(&again, &MenuStockState::changed);
        // A failed write still changes the mode in memory, emits changed once and shows no
        // message.
        again.setLayoutMode(MenuLayoutMode::list);
        QCOMPARE(again.layoutMode(), MenuLayoutMode::list);
        QCOMPARE(changed.size(), 1);
        QVERIFY(messages.list.isEmpty());
    }

    void columnsBySectionWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("columns"); // auto, grid3, grid4, list
        // Below 760 every mode has one column. From 760, automatic gives 2, then 3 from 880 and 4
        // from 1280. grid3 and grid4 stay at 3 and 4, and list stays at 1.
        QTest::newRow("759") << 759 << QList<int>{1, 1, 1, 1};
        QTest::newRow("760") << 760 << QList<int>{2, 3, 4, 1};
        QTest::newRow("879") << 879 << QList<int>{2, 3, 4, 1};
        QTest::newRow("880") << 880 << QList<int>{3, 3, 4, 1};
        QTest::newRow("1279") << 1279 << QList<int>{3, 3, 4, 1};
        QTest::newRow("1280") << 1280 << QList<int>{4, 3, 4, 1};
    }
    void columnsBySectionWidth()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, columns);
        QList<int> actual;
        for (MenuLayoutMode mode :
            {MenuLayoutMode::automatic, MenuLayoutMode::grid3, MenuLayoutMode::grid4, MenuLayoutMode::list})
            actual << MenuStockState::columnsFor(mode, width);
        QCOMPARE(actual, columns);
        // List rows start at a width of 768. At 767 list mode still draws as tiles, and grid4 does
        // not use list rows even at 1440.
        QVERIFY(!MenuStockState::usesListRows(MenuLayoutMode::list, 767));
        QVERIFY(MenuStockState::usesListRows(MenuLayoutMode::list, 768));
        QVERIFY(!MenuStockState::usesListRows(MenuLayoutMode::grid4, 1440));
    }

    void tabsSectionsAndCounts()
    {
        World w;
        // "Pizza 10" and "pizza 9" differ in case and in digit count. Their order below shows how
        // names are sorted.
        w.serveItems(Json::array({item("1", "Pizza 10", "pizza"), item("2", "pizza 9", "pizza"),
            item("3", "Cola", "drinks", Json{{"available", true}, {"featured", true}}),
            item("4", "Old Cola", "drinks", Json{{"available", false}, {"featured", true}})}));
        // Category order comes from displayOrder: Drinks (1) before Pizza (2).
        w.serveCategories(Json::array({Json{{"id", "drinks"}, {"name", "Drinks"}, {"displayOrder", 1}},
            Json{{"id", "pizza"}, {"name", "Pizza"}, {"displayOrder", 2}}}));
        MenuStockState s;
        runTask(s.loadData());
        QStringList labels;
        for (const StockTab& t : s.tabs())
            labels << t.label;
        // Five fixed filters come first, then one tab per category in displayOrder.
        QCOMPARE(labels, (QStringList{"All", "Available", "Unavailable", "Featured", "Non-Featured", "Drinks", "Pizza"}));
        QCOMPARE(s.sections().size(), 2);
        QCOMPARE(s.sections().first().title, QStringLiteral("Drinks"));
        // "pizza 9" sorts before "Pizza 10", so the sort is neither a plain character comparison
        // nor case-sensitive.
        QCOMPARE(names(s.sections().at(1).items), (QStringList{"pizza 9", "Pizza 10"}));
        s.setSelectedTab(3);
        // Tab 3 (Featured) shows only Cola. Old Cola is featured but unavailable and appears
        // instead under tab 4 (Non-Featured), the same rule featuredCount follows.
        QCOMPARE(names(s.sections().first().items), QStringList{"Cola"});
        s.setSelectedTab(4);
        QCOMPARE(names(s.sections().first().items), QStringList{"Old Cola"});

        // Searching narrows every tab; the counts stay those of all items.
        s.setSelectedTab(0);
        // The query "cola" leaves only the Drinks section. featuredCount (1) and totalCount (4)
        // are still computed over all loaded items.
        s.setQuery(QStringLiteral("cola"));
        QCOMPARE(s.sections().size(), 1);
        QCOMPARE(s.featuredCount(), 1);
        QCOMPARE(s.totalCount(), 4);

        // A tab beyond the new list falls back to "All".
        s.setSelectedTab(6);
        // Tab 6 is Pizza, and with the "cola" query it has nothing to show.
        QCOMPARE(s.emptyText(), QStringLiteral("No items in Pizza."));
        // After reloading with only Cola, index 6 no longer exists, so the selection falls back to
        // index 0, the "all" tab.
        w.serveItems(Json::array({item("3", "Cola", "drinks")}));
        runTask(s.loadData(true));
        QCOMPARE(s.selectedTab(), 0);
        QCOMPARE(s.currentTab().id, QStringLiteral("all"));
    }

    void pricePills()
    {
        const auto texts = [](const QList<MenuPill>& pills) {
            QStringList out;
            for (const MenuPill& p : pills)
                out << p.text;
            return out;
        };
        // A base price of 99 with a 33% discount gives 99 × 0.67 = 66.33, shown as "PKR 66". The
        // tile adds the MRP and a discount pill.
        const MenuStockItem discounted = MenuStockItem::fromMap(Json{{"basePrice", 99}, {"discountPercent", 33}});
        QCOMPARE(texts(MenuStockState::tilePills(discounted)), (QStringList{"PKR 66", "MRP PKR 99", "Discount 33%"}));
        // Row pills use the category name passed in where the tile shows the MRP.
        QCOMPARE(texts(MenuStockState::rowPills(discounted, "Drinks")), (QStringList{"PKR 66", "Drinks", "Discount 33%"}));
        // A negative discount counts as no discount, so the tile shows only the base price.
        const MenuStockItem plain = MenuStockItem::fromMap(Json{{"basePrice", 400}, {"discountPercent", -5}});
        QCOMPARE(texts(MenuStockState::tilePills(plain)), QStringList{"PKR 400"});
    }
};

OVENLARK_TEST(MenuStockStateTest)
#include "tst_menu_stock_state.moc"
