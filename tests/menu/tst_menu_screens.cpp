// The two menu pages driven as staff use them: typing in the search, clicking
// chips, tiles, switches and layout buttons; and renders of their states.

#include "support/screen_fixture.h"
#include "support/test_registry.h"

#include "screens/menu/edit_menu_item_screen.h"
#include "screens/menu/edit_menu_screen.h"
#include "screens/menu/menu_stock_screen.h"
#include "screens/menu/menu_widgets.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"

#include <QLineEdit>

using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::ScreenFixture;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

namespace {

// Every dish gets a description built from its name and a basePrice of 650, and any key in `extra`
// replaces these defaults, for example basePrice 999 for the first Burger or an empty description
// for Lemonade.
Json dish(const char* id, const char* name, const char* category, Json extra = Json::object())
{
    Json map{{"id", id}, {"name", name}, {"description", std::string(name) + " as the kitchen makes it"},
        {"categoryId", category}, {"basePrice", 650}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map[it.key()] = it.value();
    return map;
}

// Burgers and drinks, with a name used twice among the burgers.
FakeResponse screenMenuItems()
{
    // Ids 1 to 5 drive the PUT paths further down: two "Burger" items in burgers set off the
    // duplicate warning, Fries sits in "burg-sides", which has no category doc, only Cola is
    // featured (hence "Featured 1/6"), and Lemonade is unavailable.
    return FakeResponse::json(200, {{"content", Json::array({dish("1", "Burger", "burgers", {{"discountPercent", 15}, {"basePrice", 999}}),
                                      dish("2", "Fries", "burg-sides"), dish("3", "Burger", "burgers"),
                                      dish("4", "Cola", "drinks", {{"featured", true}}),
                                      dish("5", "Lemonade", "drinks", {{"available", false}, {"description", ""}})})}});
}

void serveScreenMenu(ScreenFixture& world)
{
    world.backend.on("GET", "/api/v1/menu/items", screenMenuItems());
    // Only burgers and drinks have docs, with orders 1 and 2, so "burg-sides" is known only from
    // its item.
    world.backend.on("GET", "/api/v1/menu/categories",
        FakeResponse::json(200, {{"categories", Json::array({Json{{"id", "burgers"}, {"name", "Burgers"}, {"displayOrder", 1}},
                                                    Json{{"id", "drinks"}, {"name", "Drinks"}, {"displayOrder", 2}}})}}));
}

// Reads the names from the tiles currently built, in screen order, so a search or chip filter can
// be checked as one list.
QStringList tileNames(EditMenuScreen* screen)
{
    QStringList out;
    for (MenuItemTile* t : screen->tileList()->tiles())
        out << t->row().item.name;
    return out;
}

QStringList tileNames(MenuStockScreen* screen)
{
    QStringList out;
    for (MenuStockTile* t : screen->tiles())
        out << t->item().name;
    return out;
}

// The tile of `name` once it is on screen with its switches.
MenuStockTile* shownTile(MenuStockScreen* screen, const QString& name)
{
    // The result of spinUntil is not checked, so a tile that never appears comes back as null and
    // fails at its first use.
    spinUntil([&] { return screen->tile(name) && screen->tile(name)->availableSwitch()->isVisible(); });
    return screen->tile(name);
}

// Waits until the page shows the branch's menu and the branch list is known.
bool settled(MenuStockScreen* screen, int tiles)
{
    return spinUntil([&] {
        // The subtitle check waits for the branch name as well as the items, so the page is fully
        // loaded before anything is clicked.
        return tileNames(screen).size() == tiles && !screen->state()->loading()
            && screen->state()->subtitle() == QStringLiteral("Ovenlark Central");
    });
}

// The chip of `label` once it is on screen.
ChipTab* chipNamed(ChipTabBar* bar, const QString& label)
{
    // Looked up again on every poll, because chips can be rebuilt while the page loads.
    const auto find = [&]() -> ChipTab* {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->chip(i)->text() == label)
                return bar->chip(i);
        }
        return nullptr;
    };
    spinUntil([&] { return find() && find()->isVisible(); });
    return find();
}

} // namespace

class MenuScreensTest : public QObject {
    Q_OBJECT
private slots:
    void editMenuSearchAndChipsByHand()
    {
        ScreenFixture world(1280);
        serveScreenMenu(world);
        auto* screen = world.show(new EditMenuScreen);
        QVERIFY(spinUntil([&] { return tileNames(screen).size() == 5; }));
        QCOMPARE(screen->body()->topBar()->subtitle(), QStringLiteral("Ovenlark Central"));
        QVERIFY(screen->duplicateWarning()->isVisible());

        // "burg" matches both Burgers by name and Fries through its category "burg-sides".
        world.typeInto(screen->searchField()->lineEdit(), "burg");
        QCOMPARE(tileNames(screen), (QStringList{"Burger", "Burger", "Fries"}));
        world.click(screen->searchField()->clearButton());
        QCOMPARE(tileNames(screen).size(), 5);

        world.click(chipNamed(screen->chips(), "Drinks"));
        QCOMPARE(tileNames(screen), (QStringList{"Cola", "Lemonade"}));
        // Chip and search narrow together, so Drinks plus "zzz" leaves nothing and shows the
        // no-items message.
        world.typeInto(screen->searchField()->lineEdit(), "zzz");
        QVERIFY(tileNames(screen).isEmpty());
        QCOMPARE(screen->messageState()->text(), EditMenuState::noItemsText);
        // The search text stays, so All still shows nothing and the message remains the empty
        // kind, not an error.
        world.click(chipNamed(screen->chips(), "All"));
        QVERIFY(screen->messageState()->kind() == MessageState::Kind::empty);
    }

    void editMenuTileAndAddItemOpenTheEditorPage()
    {
        ScreenFixture world(1280);
        serveScreenMenu(world);
        auto* screen = world.show(new EditMenuScreen);
        QVERIFY(spinUntil([&] { return tileNames(screen).size() == 5; }));
        // GETs to the item list are counted before and after the editor opens, to show that coming
        // back reuses the loaded list.
        const auto listReads = [&] { return world.backend.requestsTo("GET", "/api/v1/menu/items").size(); };
        const auto loads = listReads();

        QVERIFY(spinUntil([&] { return screen->tileList()->tile("Fries") && screen->tileList()->tile("Fries")->isVisible(); }));
        world.click(screen->tileList()->tile("Fries"));
        QVERIFY(spinUntil([&] { return qobject_cast<EditMenuItemScreen*>(world.nav()->currentPage()); }));
        auto* editor = qobject_cast<EditMenuItemScreen*>(world.nav()->currentPage());
        QCOMPARE(editor->heading(), QStringLiteral("Edit Menu Item"));
        // The editor receives the tapped item together with all five items.
        QCOMPARE(editor->args().item->name, QStringLiteral("Fries"));
        QCOMPARE(editor->args().allItems.size(), 5);
        world.nav()->pop();
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen && !AppNav::isNavigating(); }));
        QCOMPARE(listReads(), loads); // back: nothing reloads

        world.click(screen->addItemButton());
        QVERIFY(spinUntil([&] { return qobject_cast<EditMenuItemScreen*>(world.nav()->currentPage()); }));
        QCOMPARE(qobject_cast<EditMenuItemScreen*>(world.nav()->currentPage())->heading(), QStringLiteral("Add Menu Item"));
        // Any one of disabled, loading or locked passes, as long as the button cannot open a
        // second editor straight away.
        QVERIFY(!screen->addItemButton()->isEnabled() || screen->addItemButton()->isLoading()
            || AppButtonActionLock::isLocked(AppButtonActionLock::scopeFor(screen->addItemButton())));
    }

    void stockSwitchesByHand()
    {
        ScreenFixture world(1440);
        serveScreenMenu(world);
        auto* screen = world.show(new MenuStockScreen);
        QVERIFY(settled(screen, 5));
        // Cola is the one featured item of five.
        QCOMPARE(screen->featuredCountLabel()->text(), QStringLiteral("Featured 1/6"));
        QCOMPARE(screen->totalCountLabel()->text(), QStringLiteral("Total 5"));
        // Clearing the request log means the call list below covers only the switch taps.
        world.backend.clearRequests();

        // Cola goes off the menu: availability, then the unfeature, then a reload.
        MenuStockTile* cola = shownTile(screen, "Cola");
        QVERIFY(cola->showsFeaturedBadge());
        world.click(cola->availableSwitch());
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/menu/items") == 1; }));
        QStringList calls;
        for (const FakeRequest& r : world.backend.requests()) {
            if (r.path.startsWith("/api/v1/menu/items"))
                calls << QString::fromLatin1(r.method + ' ' + r.path);
        }
        // Turning Cola off sends availability first, then the unfeature, then one reload, because
        // an unavailable item cannot stay featured.
        QCOMPARE(calls.mid(0, 3), (QStringList{"PUT /api/v1/menu/items/4/availability", "PUT /api/v1/menu/items/4/featured",
                                      "GET /api/v1/menu/items"}));

        // Lemonade is off the menu: its featured switch does nothing.
        MenuStockTile* lemonade = shownTile(screen, "Lemonade");
        // Lemonade is unavailable, so its featured switch is disabled and a click sends no
        // request.
        QVERIFY(!lemonade->featuredSwitch()->isEnabled());
        world.click(lemonade->featuredSwitch());
        QCOMPARE(world.count("PUT", "/api/v1/menu/items/5/featured"), 0);

        world.click(shownTile(screen, "Fries")->featuredSwitch());
        QVERIFY(spinUntil([&] { return world.count("PUT", "/api/v1/menu/items/2/featured") == 1; }));
        const auto body = world.backend.requestsTo("PUT", "/api/v1/menu/items/2/featured").first().json();
        // The feature request is scoped to the selected branch and carries its id.
        QCOMPARE(json::dump(*body),
            QString(R"({"isFeatured":true,"scope":"BRANCH","branchId":"%1"})").arg(seed::branchId));
    }

    // A double click on a switch is one tap: one request, for the position
    // the first click asked for (not on and back off). The first click's
    // answer is in before the second press lands, so the switch takes taps
    // again: only the double click's own rule keeps the second press out.
    void stockSwitchTakesADoubleClickAsOneTap_data()
    {
        // Each row names the switch under test and the last part of its PUT path.
        QTest::addColumn<QString>("which");
        QTest::newRow("available") << "availability";
        QTest::newRow("featured") << "featured";
    }
    void stockSwitchTakesADoubleClickAsOneTap()
    {
        QFETCH(QString, which);
        ScreenFixture world(1440);
        serveScreenMenu(world);
        auto* screen = world.show(new MenuStockScreen);
        QVERIFY(settled(screen, 5));
        world.backend.clearRequests();
        const QByteArray path = "/api/v1/menu/items/2/" + which.toLatin1();
        // The tile is looked up again each time, because the reload after the first tap can
        // rebuild the tiles.
        const auto pill = [&] {
            MenuStockTile* fries = shownTile(screen, "Fries");
            return which == QLatin1String("featured") ? fries->featuredSwitch() : fries->availableSwitch();
        };
        const bool before = pill()->isActive();
        const QPoint at = pill()->rect().center();
        QTest::mousePress(pill(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(pill(), Qt::LeftButton, {}, at);
        QVERIFY(spinUntil([&] { return world.count("PUT", path) == 1 && !pill()->isBusy(); }));
        QVERIFY(settled(screen, 5));
        // The switch takes taps again after the first answer, so the second press is held back
        // only by the double-click rule.
        QVERIFY(pill()->isEnabled());
        testsupport::secondPressOfDoubleClick(pill());
        QVERIFY(spinUntil([&] { return !pill()->isBusy(); }));
        testsupport::flushEvents();
        QCOMPARE(world.count("PUT", path), 1);
        // The one request is the first click's: the switch's other position.
        const auto body = world.backend.requestsTo("PUT", path).first().json();
        QVERIFY(body);
        const char* key = which == QLatin1String("featured") ? "isFeatured" : "isAvailable";
        // The one request asks for the opposite of the starting position, so the first click's tap
        // is the one that counts.
        QCOMPARE(body->at(key).get<bool>(), !before);
    }

    void stockLayoutButtonsChangeTheTiles()
    {
        ScreenFixture world(1440);
        serveScreenMenu(world);
        auto* screen = world.show(new MenuStockScreen);
        QVERIFY(settled(screen, 5));
        // Sections with docs come in doc order, and "burg-sides" follows as "Burg Sides", built
        // from its key.
        QCOMPARE(screen->sectionTitles(), (QStringList{"Burgers", "Drinks", "Burg Sides"}));

        world.click(screen->layoutButton(MenuLayoutMode::grid4));
        QVERIFY(spinUntil([&] { return screen->grids().first()->columns() == 4; }));
        QVERIFY(screen->tiles().first()->isCompact());
        world.click(screen->layoutButton(MenuLayoutMode::list));
        // List mode swaps every tile for a row, one per item, and stores "list" as the layout
        // preference.
        QVERIFY(screen->tiles().isEmpty());
        QCOMPARE(screen->rows().size(), 5);
        QCOMPARE(PreferenceStore::instance().getString(MenuStockState::layoutPreferenceKey).value_or(QString()),
            QStringLiteral("list"));

        // Narrow, the same mode shows tiles in one column and no selector.
        world.resize(700);
        // When narrow, the saved list mode still draws tiles in one column and hides the selector.
        QVERIFY(spinUntil([&] { return !screen->tiles().isEmpty(); }));
        QVERIFY(!screen->layoutSelector()->isVisible());
        QCOMPARE(screen->grids().first()->columns(), 1);

        world.resize(1440);
        world.click(chipNamed(screen->tabs(), "Featured"));
        // Back at full width the list mode returns, and the Featured tab leaves only Cola's row.
        QVERIFY(screen->rows().size() == 1);
    }

    // A first read that fails says so with Retry, on both menu pages: an
    // empty menu and a backend that did not answer are not the same thing,
    // and the counts beside it read "–", not 0. Retry reads again and shows
    // the items and their counts.
    void aFailedFirstReadIsAFailureUntilRetry_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::newRow("Menu & Stock") << true;
        QTest::newRow("Edit Menu") << false;
    }
    void aFailedFirstReadIsAFailureUntilRetry()
    {
        QFETCH(bool, stock);
        ScreenFixture world(1280);
        serveScreenMenu(world);
        // The first item read fails with a 500 and the second succeeds, so only Retry gets the
        // page loaded.
        world.backend.onSequence(
            "GET", "/api/v1/menu/items", {FakeResponse::json(500, {{"message", "database is down"}}), screenMenuItems()});
        QWidget* page = stock ? static_cast<QWidget*>(world.show(new MenuStockScreen))
                              : static_cast<QWidget*>(world.show(new EditMenuScreen));
        LoadFailureView* message = stock ? static_cast<MenuStockScreen*>(page)->failureView()
                                         : static_cast<EditMenuScreen*>(page)->failureView();
        MessageState* empty = stock ? static_cast<MenuStockScreen*>(page)->messageState()
                                    : static_cast<EditMenuScreen*>(page)->messageState();
        QVERIFY(spinUntil([&] { return message->kind() == MessageState::Kind::error && message->isVisible(); }));
        QCOMPARE(message->text(), MenuScreenState::loadFailedText);
        QVERIFY(message->isRetryShown());
        // The failure view replaces the empty state, so a backend error is never shown as an empty
        // menu.
        QVERIFY(!empty->isVisible());
        if (stock) {
            auto* screen = static_cast<MenuStockScreen*>(page);
            // Counts that were never read show an en dash, not 0.
            QCOMPARE(screen->featuredCountLabel()->text(), QStringLiteral("Featured \u2013/6"));
            QCOMPARE(screen->totalCountLabel()->text(), QStringLiteral("Total \u2013"));
        }
        QVERIFY(world.waitStill());
        world.save(stock ? QStringLiteral("menu_stock_read_failed") : QStringLiteral("edit_menu_read_failed"));
        world.click(message->retryButton());
        if (stock) {
            auto* screen = static_cast<MenuStockScreen*>(page);
            QVERIFY(settled(screen, 5));
            QCOMPARE(screen->totalCountLabel()->text(), QStringLiteral("Total 5"));
            QVERIFY(!screen->featuredCountLabel()->text().contains(ScreenState::unreadFigure));
        } else {
            QVERIFY(spinUntil([&] { return tileNames(static_cast<EditMenuScreen*>(page)).size() == 5; }));
        }
        QVERIFY(message->kind() != MessageState::Kind::error);
        // Exactly two reads: the failed first one and the Retry.
        QCOMPARE(world.count("GET", "/api/v1/menu/items"), 2);
    }

    void editMenuRenders_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1280, 700})
            QTest::addRow("%d", width) << width;
    }
    void editMenuRenders()
    {
        QFETCH(int, width);
        // The 1280 render uses a 720 height and the others 900.
        ScreenFixture world(width, {.height = width == 1280 ? 720 : 900});
        // The hanging response keeps the first page in its skeleton state for the capture.
        world.backend.on("GET", "/api/v1/menu/items", FakeResponse::hang());
        auto* loading = world.show(new EditMenuScreen);
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/menu/items") == 1; }));
        QVERIFY(loading->skeleton()->isVisible());
        world.save(QStringLiteral("edit_menu_skeleton_%1").arg(width));

        // The second page is shown after the real answers are registered, so it loads normally.
        serveScreenMenu(world);
        auto* screen = world.show(new EditMenuScreen);
        QVERIFY(spinUntil([&] { return tileNames(screen).size() == 5; }));
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("edit_menu_list_%1").arg(width));
        world.click(chipNamed(screen->chips(), "Drinks"));
        world.save(QStringLiteral("edit_menu_chip_%1").arg(width));
        world.typeInto(screen->searchField()->lineEdit(), "nothing like it");
        world.save(QStringLiteral("edit_menu_empty_%1").arg(width));
    }

    void menuStockRenders_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1280, 700})
            QTest::addRow("%d", width) << width;
    }
    void menuStockRenders()
    {
        QFETCH(int, width);
        ScreenFixture world(width, {.height = width == 1280 ? 720 : width == 700 ? 600 : 900});
        // The first page's read never answers, which keeps its skeleton on screen for the render.
        world.backend.on("GET", "/api/v1/menu/items", FakeResponse::hang());
        world.show(new MenuStockScreen);
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/menu/items") == 1; }));
        world.save(QStringLiteral("menu_stock_skeleton_%1").arg(width));

        serveScreenMenu(world);
        // Feature requests hang, so the switch stays busy long enough for the busy render.
        world.backend.on("PUT", "/api/v1/menu/items/*/featured", FakeResponse::hang());
        auto* screen = world.show(new MenuStockScreen);
        QVERIFY(spinUntil([&] { return tileNames(screen).size() == 5; }));
        for (MenuLayoutMode mode :
            {MenuLayoutMode::automatic, MenuLayoutMode::grid3, MenuLayoutMode::grid4, MenuLayoutMode::list}) {
            // Every layout mode is rendered at every width, and each capture is named after the
            // mode.
            screen->state()->setLayoutMode(mode);
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("menu_stock_%1_%2").arg(MenuStockState::layoutModeName(mode)).arg(width));
        }
        screen->state()->setLayoutMode(MenuLayoutMode::automatic);
            world.click(shownTile(screen, "Burger")->featuredSwitch());
        QVERIFY(spinUntil([&] { return world.count("PUT", "/api/v1/menu/items/1/featured") == 1; }));
        // The switch is still busy because the request never answers.
        QVERIFY(screen->tile("Burger")->featuredSwitch()->isBusy());
        world.save(QStringLiteral("menu_stock_busy_%1").arg(width));
    }
};

OVENLARK_TEST(MenuScreensTest)
#include "tst_menu_screens.moc"
