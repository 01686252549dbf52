// Category management: the state's rules (counts, titles, the next order,
// the editor's check), the delayed order save and its fallback, the three
// operations against the fake backend, and the page driven by real input: a
// tile dragged by its handle, a category added through the editor and one
// deleted by typing its name, the page left right after a drop.

#include "menu/menu_fixture.h"
#include "support/screen_fixture.h"

#include "helpers/clock.h"
#include "screens/menu/manage_category_screen.h"
#include "screens/menu/manage_category_state.h"
#include "screens/shell/screen_registry.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_field.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/reorder_list.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"

#include <QLineEdit>

using menutest::FakeRequest;
using menutest::FakeResponse;
using menutest::runTask;
using menutest::spinUntil;
using testsupport::spin;
using testsupport::ScreenFixture;

namespace {

const QString catPizzas = QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
const QString catBurgers = QStringLiteral("2c5f39cb-3ab2-42e3-994a-1127e4ddb538");
const QString catDrinks = QStringLiteral("3d6a4adc-4bc3-43f4-8a5b-2238f5eec649");
const QByteArray catPath = "/api/v1/menu/categories";
const QByteArray catBulkPath = "/api/v1/menu/categories/display-order/bulk";

MenuCategory managedCategory(const QString& id, const QString& name, qint64 order, bool hasOrder = true)
{
    MenuCategory c;
    c.id = id;
    c.name = name;
    c.key = menu_catalog::categoryKey(id);
    c.order = order;
    c.hasOrder = hasOrder;
    return c;
}

MenuItemRecord managedItem(const QString& categoryId)
{
    MenuItemRecord item;
    item.id = QStringLiteral("item-") + categoryId.left(4);
    item.name = QStringLiteral("Item");
    item.categoryId = categoryId;
    return item;
}

// Pizzas (2 items), Burgers (1), Drinks (0), in that order.
ManageCategoryArgs threeCategories()
{
    ManageCategoryArgs args;
    args.categories = {managedCategory(catDrinks, "Drinks", 3), managedCategory(catPizzas, "Pizzas", 1),
        managedCategory(catBurgers, "Burgers", 2)};
    args.items = {managedItem(catPizzas), managedItem(catPizzas), managedItem(catBurgers),
        managedItem(QStringLiteral("misc"))};
    return args;
}

Json categoryDoc(const QString& id, const char* name, int order)
{
    return Json{{"id", id.toStdString()}, {"name", name}, {"displayOrder", order}, {"isActive", true}};
}

void serveThree(testsupport::FakeBackend& backend)
{
    backend.on("GET", catPath,
        FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catPizzas, "Pizzas", 1),
                                        categoryDoc(catBurgers, "Burgers", 2), categoryDoc(catDrinks, "Drinks", 3)})}}));
}

const QString catDesserts = QStringLiteral("4e7b5bed-5cd4-44a5-9b6c-3349a6ffd75a");
const QString catSeasonal = QStringLiteral("5f8c7cfe-6de5-45b6-8c7d-4459b7a1e86b");

// Listed: Pizzas 1, Burgers 2, Drinks 4, Desserts 6 (the opener's list is
// older and gives Desserts no order). Held by categories the page does not
// list: 4 by the key-only Hot Drinks (a clash already there) and 7 by the
// inactive Seasonal Specials.
ManageCategoryArgs clashingCategories()
{
    ManageCategoryArgs args = threeCategories();
    args.categories[0].order = 4; // Drinks
    args.categories << managedCategory(catDesserts, "Desserts", 0, false);
    return args;
}

void serveClashing(testsupport::FakeBackend& backend)
{
    Json docs = Json::array({categoryDoc(catPizzas, "Pizzas", 1), categoryDoc(catBurgers, "Burgers", 2),
        categoryDoc(catDrinks, "Drinks", 4), categoryDoc(catDesserts, "Desserts", 6),
        Json{{"key", "hot-drinks"}, {"displayOrder", 4}, {"isActive", true}},
        Json{{"id", catSeasonal.toStdString()}, {"name", "Seasonal Specials"}, {"displayOrder", 7}, {"isActive", false}}});
    backend.on("GET", catPath, FakeResponse::json(200, {{"categories", docs}}));
}

QStringList categoryIds(const QList<MenuCategory>& categories)
{
    QStringList ids;
    for (const MenuCategory& c : categories)
        ids << c.id;
    return ids;
}

QList<qint64> categoryOrders(const QList<MenuCategory>& categories)
{
    QList<qint64> orders;
    for (const MenuCategory& c : categories)
        orders << (c.hasOrder ? c.order : -1);
    return orders;
}

QString bulkBody(const QStringList& ids)
{
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(Json{{"categoryIds", list}}.dump());
}

// The order-only updates of single categories.
int putCount(const testsupport::FakeBackend& backend)
{
    int n = 0;
    for (const FakeRequest& r : backend.requests())
        n += r.method == "PUT" && r.path.startsWith(catPath + '/') ? 1 : 0;
    return n;
}

// The state has nothing running and nothing waiting.
bool settled(const ManageCategoryState& state) { return !state.isSaving() && !state.isOrderSavePending(); }

// Drags the tile at `from` by its handle and lets go in the lower half of
// row `to` (below the last row when `to` is the row count). The pointer moves
// in window terms: the handle travels with its row meanwhile.
void dragCategoryRow(ReorderList* list, int from, int to)
{
    auto* tile = qobject_cast<CategoryTile*>(list->rowWidget(from));
    QVERIFY(tile && tile->handle());
    QWidget* handle = tile->handle();
    const QPoint start = handle->mapToGlobal(handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start));
    const int rows = list->model()->rowCount();
    const QRect last = list->visualRect(list->model()->index(rows - 1, 0));
    const int targetY = to >= rows ? last.bottom() + 4 : list->visualRect(list->model()->index(to, 0)).center().y() + 4;
    const QPoint target(start.x(), list->viewport()->mapToGlobal(QPoint(0, targetY)).y());
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, handle->mapFromGlobal(start + (target - start) * step / 4));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(target));
}

ManageCategoryScreen* openManagement(ScreenFixture& world, ManageCategoryArgs args)
{
    auto* screen = world.show(new ManageCategoryScreen(std::move(args)));
    spinUntil([&] {
        return screen->state()->categories().isEmpty() || (screen->tile(0) && screen->tile(0)->isVisible());
    });
    return screen;
}

// Replaces a field's text as the user does: click, select all, type.
void retypeCategoryField(QLineEdit* field, const QString& text)
{
    testsupport::click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

QString pillText(QWidget* within, const char* name)
{
    auto* pill = within ? within->findChild<StatusPill*>(name) : nullptr;
    return pill ? pill->label() : QStringLiteral("<none>");
}

} // namespace

class ManageCategoryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { AppNav::resetForTests(); }
    void cleanup() { Timings::reset(); }

    // Opening keeps only real categories, sorted; counts, titles and the
    // next order come from the opener's lists.
    void openingListsCountsAndNextOrder()
    {
        ManageCategoryArgs args = threeCategories();
        args.categories << managedCategory(QStringLiteral("other"), "Other", 0, false)
                        << managedCategory(QStringLiteral("hot-drinks"), "Hot Drinks", 4);
        const ManageCategoryState state(args);
        QCOMPARE(categoryIds(state.categories()), (QStringList{catPizzas, catBurgers, catDrinks}));
        const QList<MenuCategory>& c = state.categories();
        QCOMPARE(ManageCategoryState::countText(state.itemCount(c[0]), "item", "items"), QStringLiteral("2 items"));
        QCOMPARE(ManageCategoryState::countText(state.itemCount(c[1]), "item", "items"), QStringLiteral("1 item"));
        QCOMPARE(ManageCategoryState::countText(state.itemCount(c[2]), "item", "items"), QStringLiteral("0 items"));
        QCOMPARE(state.totalItemCount(), 3); // the item of no listed category is not counted
        QCOMPARE(state.nextOrder(), 4);

        // A blank name is titled from its key.
        QCOMPARE(ManageCategoryState::titleOf(managedCategory(catPizzas, "   ", 1)),
            menu_catalog::categoryLabel(menu_catalog::categoryKey(catPizzas)));

        // The next order: the largest stored order + 1; unordered and
        // negative orders ignored; 1 for an empty list.
        ManageCategoryArgs mixed;
        mixed.categories = {managedCategory(catPizzas, "A", 12), managedCategory(catBurgers, "B", 40, false),
            managedCategory(catDrinks, "C", -5)};
        const ManageCategoryState twelve(mixed);
        QCOMPARE(twelve.nextOrder(), 13);
        QCOMPARE(categoryIds(twelve.categories()), (QStringList{catDrinks, catPizzas, catBurgers}));
        QCOMPARE(twelve.editRequest(twelve.categories().at(0)).initialOrder, -5);
        // Editing a category without an order proposes the next order.
        QCOMPARE(twelve.editRequest(managedCategory(catBurgers, "B", 40, false)).initialOrder, 13);
        QCOMPARE(ManageCategoryState(ManageCategoryArgs{}).nextOrder(), 1);
        mixed.categories = {managedCategory(catPizzas, "A", -3)};
        QCOMPARE(ManageCategoryState(mixed).addRequest().initialOrder, 1);
    }

    void editorCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("accepted"); // 0: refused
        const QString required = ManageCategoryState::nameRequiredText;
        const QString badOrder = ManageCategoryState::orderInvalidText;
        QTest::newRow("blank name") << "   " << "3" << required << 0;
        QTest::newRow("empty order") << "Pizzas" << "" << badOrder << 0;
        QTest::newRow("zero") << "Pizzas" << "0" << badOrder << 0;
        QTest::newRow("negative") << "Pizzas" << "-2" << badOrder << 0;
        QTest::newRow("not a number") << "Pizzas" << "x" << badOrder << 0;
        QTest::newRow("decimal") << "Pizzas" << "2.5" << badOrder << 0;
        QTest::newRow("spaces around") << " Pizzas " << " 7 " << QString() << 7;
    }

    void editorCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, order);
        QFETCH(QString, error);
        QFETCH(int, accepted);
        QString shown = QStringLiteral("unset");
        const std::optional<CategoryEditorResult> result = ManageCategoryState::validateEditor(name, order, &shown);
        QCOMPARE(shown, error);
        QCOMPARE(result.has_value(), accepted != 0);
        if (result) {
            QCOMPARE(result->name, QStringLiteral("Pizzas"));
            QCOMPARE(result->displayOrder, accepted);
        }
    }

    // Three drops in a burst save the final order once, after reading every
    // category's order: the two that move get an order-only update each, the
    // one that stays is not sent again (no bulk call resending 1..n).
    void burstOfDropsSavesOnce()
    {
        menutest::World world;
        serveThree(world.backend);
        ManageCategoryState state(threeCategories());
        QVERIFY(state.drop(0, 3));   // Burgers, Drinks, Pizzas
        QVERIFY(state.drop(2, 0));   // Pizzas, Burgers, Drinks
        QVERIFY(state.drop(0, 2));   // Burgers, Pizzas, Drinks
        QVERIFY(!state.drop(5, 0));  // outside the list
        QVERIFY(state.isOrderSavePending());
        QVERIFY(spinUntil([&] { return state.hasChanged() && settled(state); }));
        const QString route = QString::fromLatin1(catPath);
        QCOMPARE(world.calls(catPath),
            (QStringList{"GET " + route, "PUT " + route + '/' + catBurgers + R"( {"displayOrder":1})",
                "PUT " + route + '/' + catPizzas + R"( {"displayOrder":2})"}));
        QCOMPARE(categoryOrders(state.categories()), (QList<qint64>{1, 2, 3}));
    }

    // The places a reorder hands out: the listed categories' own orders,
    // sorted; one above every order in use for each that had none or shared one.
    void orderSlots_data()
    {
        QTest::addColumn<QList<qint64>>("held"); // -1: no order
        QTest::addColumn<qint64>("largestInUse");
        QTest::addColumn<QList<qint64>>("taken"); // held by categories the page does not list
        QTest::addColumn<QList<qint64>>("slots");
        const QList<qint64> none;
        QTest::newRow("1..n") << QList<qint64>{3, 1, 2} << qint64(0) << none << QList<qint64>{1, 2, 3};
        QTest::newRow("gaps kept") << QList<qint64>{6, 1, 5, 2} << qint64(6) << none << QList<qint64>{1, 2, 5, 6};
        QTest::newRow("none and shared: above all in use")
            << QList<qint64>{2, -1, 2, 5} << qint64(9) << none << QList<qint64>{2, 5, 10, 11};
        QTest::newRow("below 1 is no place") << QList<qint64>{0, 4} << qint64(4) << none << QList<qint64>{4, 5};
        QTest::newRow("taken by an unlisted one: above all in use")
            << QList<qint64>{1, 4, 2} << qint64(4) << QList<qint64>{4, 7} << QList<qint64>{1, 2, 8};
    }
    void orderSlots()
    {
        QFETCH(QList<qint64>, held);
        QFETCH(qint64, largestInUse);
        QFETCH(QList<qint64>, taken);
        QList<MenuCategory> shown;
        for (const qint64 order : held)
            shown << managedCategory(QStringLiteral("c%1").arg(shown.size()), "C", order, order >= 0);
        QMap<qint64, QString> takenBy;
        for (const qint64 order : taken)
            takenBy.insert(order, QStringLiteral("Unlisted"));
        QTEST(ManageCategoryState::orderSlots(shown, largestInUse, takenBy), "slots");
    }

    // The page lists Pizzas 1, Burgers 2 and Drinks 5 while two categories
    // it does not list hold 3 and 4: a reorder hands the listed ones 1, 2
    // and 5 again (one order-only update for each that moves, no bulk
    // numbering 1..n), so no two categories share an order.
    void reorderKeepsThePlacesOfUnlistedCategories()
    {
        menutest::World world;
        world.backend.on("GET", catPath,
            FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catPizzas, "Pizzas", 1),
                                            categoryDoc(catBurgers, "Burgers", 2), categoryDoc(catDrinks, "Drinks", 5),
                                            Json{{"key", "hot-drinks"}, {"displayOrder", 3}},
                                            Json{{"key", "juices"}, {"displayOrder", 4}, {"isActive", false}}})}}));
        ManageCategoryArgs args = threeCategories();
        args.categories[0].order = 5; // Drinks
        ManageCategoryState state(args);
        QVERIFY(state.drop(0, 3)); // Burgers, Drinks, Pizzas
        QVERIFY(spinUntil([&] { return settled(state) && state.hasChanged(); }));
        QStringList updates;
        for (const FakeRequest& r : world.backend.requests()) {
            if (r.method == "PUT")
                updates << r.pathSegments().last() + ' ' + QString::fromStdString(r.json()->dump());
        }
        QCOMPARE(updates, (QStringList{catBurgers + R"( {"displayOrder":1})", catDrinks + R"( {"displayOrder":2})",
                              catPizzas + R"( {"displayOrder":5})"}));
        QCOMPARE(world.count("PATCH", catBulkPath), 0);
        QCOMPARE(categoryOrders(state.categories()), (QList<qint64>{1, 2, 5}));

        // A category without an order, dragged first: the others keep
        // theirs in turn and the last takes a place above every category
        // the backend holds (read once for it).
        ManageCategoryArgs unordered = threeCategories();
        unordered.categories[0].hasOrder = false; // Drinks
        world.backend.clearRequests();
        world.backend.on("GET", catPath,
            FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catPizzas, "Pizzas", 1),
                                            categoryDoc(catBurgers, "Burgers", 2),
                                            Json{{"key", "hot-drinks"}, {"displayOrder", 7}, {"isActive", false}}})}}));
        ManageCategoryState second(unordered);
        QVERIFY(second.drop(2, 0)); // Drinks, Pizzas, Burgers
        QVERIFY(spinUntil([&] { return settled(second) && second.hasChanged(); }));
        QCOMPARE(world.sent("GET", catPath).size(), 1);
        QCOMPARE(world.sent("GET", catPath).first().target, catPath);
        QCOMPARE(categoryOrders(second.categories()), (QList<qint64>{1, 2, 8}));
        QCOMPARE(world.count("PATCH", catBulkPath), 0);
        QCOMPARE(putCount(world.backend), 3);
    }

    // An order a category the page does not list holds is taken: an add or
    // an edit to it says which category holds it and saves nothing, a
    // reorder hands the listed categories free orders only. Every operation
    // reads every category's order first (the list without the active filter).
    void unlistedOrdersAreTaken_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("category"); // the edited one
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("message");
        const QString route = QString::fromLatin1(catPath);
        QTest::newRow("add on Seasonal Specials' order") << "add" << QString() << 7 << QStringList()
                                                         << "Display order 7 is taken by Seasonal Specials.";
        QTest::newRow("add on a free order")
            << "add" << QString() << 5
            << QStringList{"POST " + route + R"( {"name":"Wraps","description":"","displayOrder":5,"isActive":true})"}
            << ManageCategoryState::addedMessage;
        QTest::newRow("edit to Hot Drinks' order")
            << "edit" << catPizzas << 4 << QStringList() << "Display order 4 is taken by Hot Drinks.";
        QTest::newRow("edit keeping its own clashing order")
            << "edit" << catDrinks << 4
            << QStringList{"PUT " + route + '/' + catDrinks + R"( {"name":"Wraps","displayOrder":4})"}
            << ManageCategoryState::updatedMessage;
        // Burgers, Drinks, Desserts, Pizzas: Drinks leaves 4, Desserts keeps
        // 6 and is not sent, Pizzas goes above Seasonal Specials' 7.
        QTest::newRow("reorder") << "reorder" << QString() << 0
                                 << QStringList{"PUT " + route + '/' + catBurgers + R"( {"displayOrder":1})",
                                        "PUT " + route + '/' + catDrinks + R"( {"displayOrder":2})",
                                        "PUT " + route + '/' + catPizzas + R"( {"displayOrder":8})"}
                                 << QString();
    }
    void unlistedOrdersAreTaken()
    {
        QFETCH(QString, operation);
        QFETCH(QString, category);
        QFETCH(int, order);
        menutest::World world;
        serveClashing(world.backend);
        ManageCategoryState state(clashingCategories());
        menutest::Messages messages(state);
        const CategoryEditorResult answer{QStringLiteral("Wraps"), order};
        if (operation == QLatin1String("add"))
            runTask(state.createCategory(answer));
        else if (operation == QLatin1String("edit"))
            runTask(state.updateCategory(category, answer));
        else
            QVERIFY(state.drop(0, 4));
        QVERIFY(spinUntil([&] { return settled(state); }));
        QStringList writes = world.calls(catPath);
        QVERIFY(!writes.isEmpty());
        QCOMPARE(writes.takeFirst(), "GET " + QString::fromLatin1(catPath));
        writes.removeAll("GET " + QString::fromLatin1(catPath) + "?active=true"); // the reload after a write
        QTEST(writes, "writes");
        QFETCH(QString, message);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (operation == QLatin1String("reorder")) {
            QCOMPARE(categoryOrders(state.categories()), (QList<qint64>{1, 2, 6, 8}));
            QCOMPARE(state.takenOrders().keys(), (QList<qint64>{4, 7}));
        }
        QCOMPARE(state.hasChanged(), !writes.isEmpty());

        // The editor proposes the next free order (above Pizzas' new 8 after
        // the reorder) and refuses a taken one, except an edited category's own.
        QCOMPARE(state.addRequest().initialOrder, operation == QLatin1String("reorder") ? 9 : 8);
        QString error;
        QVERIFY(!ManageCategoryState::validateEditor("Wraps", " 7 ", &error, state.addRequest().takenOrders));
        QCOMPARE(error, QStringLiteral("Display order 7 is taken by Seasonal Specials."));
        if (operation != QLatin1String("reorder")) {
            const MenuCategory drinks = state.categories().at(2);
            QCOMPARE(drinks.id, catDrinks);
            QVERIFY(ManageCategoryState::validateEditor("Drinks", "4", &error, state.editRequest(drinks).takenOrders));
        }
    }

    void orderFallback_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fallsBack");
        QTest::newRow("404") << 404 << true;
        QTest::newRow("405") << 405 << true;
        QTest::newRow("500") << 500 << false;
    }

    // A missing bulk route (404, 405) falls back to one order-only update
    // per category in list order; any other failure is reported and keeps
    // the dragged order without new numbers.
    void orderFallback()
    {
        QFETCH(int, status);
        QFETCH(bool, fallsBack);
        menutest::World world;
        serveThree(world.backend);
        world.backend.on("PATCH", catBulkPath, FakeResponse::json(status, {{"message", "no"}}));
        ManageCategoryState state(threeCategories());
        menutest::Messages messages(state);
        QVERIFY(state.drop(0, 3));
        QVERIFY(spinUntil([&] { return world.count("PATCH", catBulkPath) == 1 && settled(state); }));
        QStringList updates;
        for (const FakeRequest& r : world.backend.requests()) {
            if (r.method == "PUT")
                updates << QString::fromLatin1(r.pathSegments().last().toLatin1()) + ' '
                        + QString::fromStdString(r.json()->dump());
        }
        if (fallsBack) {
            QCOMPARE(updates, (QStringList{catBurgers + R"( {"displayOrder":1})", catDrinks + R"( {"displayOrder":2})",
                                  catPizzas + R"( {"displayOrder":3})"}));
            QCOMPARE(categoryOrders(state.categories()), (QList<qint64>{1, 2, 3}));
            QVERIFY(state.hasChanged());
            QVERIFY(messages.list.isEmpty());
        } else {
            QVERIFY(updates.isEmpty());
            QCOMPARE(categoryIds(state.categories()), (QStringList{catBurgers, catDrinks, catPizzas}));
            QCOMPARE(categoryOrders(state.categories()), (QList<qint64>{2, 3, 1}));
            QVERIFY(!state.hasChanged());
            QCOMPARE(messages.list.size(), 1);
            QVERIFY(messages.list.first().hideText);
            QVERIFY(messages.list.first().isFailure());
            QVERIFY(messages.list.first().text.startsWith(ManageCategoryState::orderFailedPrefix));
        }
    }

    // Deleting sends the DELETE and reloads; the rest keep their places (a
    // gap clashes with nothing, a new number might with a category the page
    // does not list). The reload never lists ids that are not UUIDs nor "other".
    void deleteReloadsAndKeepsPlaces()
    {
        menutest::World world;
        world.backend.on("GET", catPath,
            FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catDrinks, "Drinks", 3),
                                            categoryDoc(catBurgers, "Burgers", 2),
                                            Json{{"id", "other"}, {"name", "Other"}, {"isActive", true}},
                                            Json{{"id", "legacy-drinks"}, {"name", "Legacy"}, {"isActive", true}}})}}));
        ManageCategoryState state(threeCategories());
        menutest::Messages messages(state);
        runTask(state.deleteCategory(catPizzas));
        QCOMPARE(world.count("DELETE", catPath + '/' + catPizzas.toUtf8()), 1);
        QCOMPARE(world.sent("GET", catPath).first().target, QByteArray(catPath + "?active=true"));
        QCOMPARE(world.count("PATCH", catBulkPath), 0);
        QCOMPARE(putCount(world.backend), 0);
        QCOMPARE(categoryIds(state.categories()), (QStringList{catBurgers, catDrinks}));
        QCOMPARE(categoryOrders(state.categories()), (QList<qint64>{2, 3}));
        QCOMPARE(messages.texts(), QStringList{ManageCategoryState::deletedMessage});
        QVERIFY(state.hasChanged());
        QVERIFY(!state.isSaving());

        // An empty active list is fetched again without the filter.
        world.backend.clearRequests();
        world.backend.onSequence("GET", catPath,
            {FakeResponse::json(200, {{"categories", Json::array()}}),
                FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catPizzas, "Pizzas", 1)})}})});
        runTask(state.reloadFromApi());
        QCOMPARE(world.count("GET", catPath), 2);
        QCOMPARE(world.sent("GET", catPath).last().target, catPath);
        QCOMPARE(categoryIds(state.categories()), QStringList{catPizzas});
    }

    // A create the backend accepted counts even when the reload after it
    // fails: the opener reloads. A refused create does not count.
    void acceptedCreateCountsWhenReloadFails()
    {
        menutest::World world;
        // Every category's order is read before the create; the reload after it fails.
        world.backend.on("GET", catPath, [](const FakeRequest& r) {
            return r.target.contains("active=") ? FakeResponse::json(500, {{"message", "down"}})
                                                : FakeResponse::json(200, {{"categories", Json::array()}});
        });
        ManageCategoryState state(threeCategories());
        menutest::Messages messages(state);
        runTask(state.createCategory(CategoryEditorResult{QStringLiteral("Wraps"), 4}));
        QCOMPARE(QString::fromStdString(world.sent("POST", catPath).first().json()->dump()),
            QStringLiteral(R"({"name":"Wraps","description":"","displayOrder":4,"isActive":true})"));
        QVERIFY(state.hasChanged());
        QVERIFY(!state.isSaving());
        QCOMPARE(messages.list.size(), 1);
        QVERIFY(messages.list.first().hideText);
        QVERIFY(messages.list.first().text.startsWith(ManageCategoryState::addFailedPrefix));
        QCOMPARE(categoryIds(state.categories()), (QStringList{catPizzas, catBurgers, catDrinks}));

        world.backend.on("POST", catPath, FakeResponse::json(400, {{"message", "bad"}}));
        ManageCategoryState refused(threeCategories());
        runTask(refused.createCategory(CategoryEditorResult{QStringLiteral("Wraps"), 4}));
        QVERIFY(!refused.hasChanged());
        QVERIFY(!refused.isSaving());
    }

    // Leaving right after a drop still saves the order, and answers true.
    void leavingRightAfterADropSaves()
    {
        menutest::World world;
        serveThree(world.backend);
        Timings::current().categoryOrderSaveDelayMs = 60000; // never fires by itself here
        ManageCategoryState state(threeCategories());
        QVERIFY(state.drop(0, 3));
        QVERIFY(runTask(state.leave()));
        QCOMPARE(world.count("PATCH", catBulkPath), 1);
        QVERIFY(!state.isOrderSavePending());

        // Nothing changed: false, and nothing is sent.
        world.backend.clearRequests();
        ManageCategoryState idle(threeCategories());
        QVERIFY(!runTask(idle.leave()));
        QVERIFY(world.backend.requests().isEmpty());
    }

    // Leaving while an operation runs waits for its answer: an accepted
    // create is the opener's true.
    void leavingWaitsForARunningOperation()
    {
        menutest::World world;
        world.backend.on("POST", catPath,
            FakeResponse::json(201, {{"id", catDrinks.toStdString()}, {"name", "Wraps"}}).after(150));
        ManageCategoryState state(threeCategories());
        spawnDetached(state.createCategory(CategoryEditorResult{QStringLiteral("Wraps"), 4}));
        QVERIFY(state.isSaving());
        QVERIFY(runTask(state.leave()));
        QCOMPARE(world.count("POST", catPath), 1);
        QVERIFY(!state.isSaving());
    }

    // Opened without the opener's lists, the page fetches them; a failure
    // is reported without its text and leaves the list empty.
    void openingWithoutListsLoads()
    {
        menutest::World world;
        serveThree(world.backend);
        world.serveItems(Json::array({menutest::item("i1", "Margherita", catPizzas.toUtf8().constData())}));
        ManageCategoryState state(ManageCategoryArgs{});
        runTask(state.loadOnOpen());
        QCOMPARE(categoryIds(state.categories()), (QStringList{catPizzas, catBurgers, catDrinks}));
        QCOMPARE(state.itemCount(state.categories().first()), 1);
        QVERIFY(!state.isLoading());

        world.backend.on("GET", "/api/v1/menu/items", FakeResponse::json(500, {{"message", "down"}}));
        ManageCategoryState failing(ManageCategoryArgs{});
        menutest::Messages messages(failing);
        runTask(failing.loadOnOpen());
        QVERIFY(failing.categories().isEmpty());
        QVERIFY(!failing.isLoading());
        QCOMPARE(messages.list.size(), 1);
        QVERIFY(messages.list.first().hideText);
        QVERIFY(messages.list.first().text.startsWith(ManageCategoryState::loadFailedPrefix));
    }

    // ---- the page, by real input

    // A tile dragged by its handle below the last: one bulk call with the
    // new order, pills numbered 1..3, and the moved one proposes order 3.
    void dragTileByHandle()
    {
        ScreenFixture world(1440);
        serveThree(world.backend);
        ManageCategoryScreen* screen = openManagement(world, threeCategories());
        QVERIFY(screen->list());
        QCOMPARE(pillText(world.find("categoriesToolbar"), "categoryCountPill"), QStringLiteral("3 categories"));
        QCOMPARE(pillText(world.find("categoriesToolbar"), "totalItemsPill"), QStringLiteral("3 items"));
        QCOMPARE(pillText(screen->tile(1), "itemCountPill"), QStringLiteral("1 item"));

        dragCategoryRow(screen->list(), 0, 3);
        QVERIFY(spinUntil([&] { return world.count("PATCH", catBulkPath) == 1 && settled(*screen->state()); }));
        QCOMPARE(QString::fromStdString(world.backend.requestsTo("PATCH", catBulkPath).first().json()->dump()),
            bulkBody({catBurgers, catDrinks, catPizzas}));
        QVERIFY(spinUntil([&] {
            // Tiles built while the save ran have their buttons off; the rebuild after it follows.
            return screen->tile(2) && screen->tile(2)->categoryId() == catPizzas && screen->tile(2)->isVisible()
                && screen->tile(2)->editButton()->isEnabled()
                && pillText(screen->tile(2), "orderPill") == QStringLiteral("Order 3");
        }));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(pillText(screen->tile(row), "orderPill"), QStringLiteral("Order %1").arg(row + 1));
        // The backend now holds the new orders (the editor reads them as it opens).
        world.backend.on("GET", catPath,
            FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catBurgers, "Burgers", 1),
                                            categoryDoc(catDrinks, "Drinks", 2), categoryDoc(catPizzas, "Pizzas", 3)})}}));

        world.click(screen->tile(2)->editButton());
        auto* editor = world.topDialog<CategoryEditorDialog>();
        QVERIFY(editor);
        QCOMPARE(editor->orderField()->text(), QStringLiteral("3"));
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Pizzas"));
        world.click(editor->cancelButton());
        QVERIFY(spinUntil([&] { return world.nav()->topDialog() == nullptr; }));
        QCOMPARE(world.count("PUT", catPath), 0);
    }

    // A category added through the editor: a blank name, a bad order and
    // the order of a category the page does not list (read on the confirm,
    // once the fields pass their own checks) are refused under the name
    // field; Escape does not close it; " 7 " is sent as 7.
    void addThroughEditor()
    {
        ScreenFixture world(1440);
        world.backend.on("GET", catPath,
            FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catPizzas, "Pizzas", 1),
                                            categoryDoc(catBurgers, "Burgers", 2), categoryDoc(catDrinks, "Drinks", 3),
                                            Json{{"id", catSeasonal.toStdString()}, {"name", "Seasonal Specials"},
                                                {"displayOrder", 4}, {"isActive", false}}})}}));
        ManageCategoryScreen* screen = openManagement(world, threeCategories());
        world.click(world.find("toolbarAddCategory"));
        auto* editor = world.topDialog<CategoryEditorDialog>();
        QVERIFY(editor);
        // Proposed from the listed categories: Seasonal Specials' 4 is not known yet.
        QCOMPARE(editor->orderField()->text(), QStringLiteral("4"));
        world.click(editor->submitButton());
        QCOMPARE(editor->nameFormField()->errorLabel()->text(), ManageCategoryState::nameRequiredText);
        QVERIFY(editor->nameFormField()->errorLabel()->isVisible());

        world.typeInto(editor->nameField(), QStringLiteral("Wraps"));
        for (const QString& refused : {QString(), QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral("x")}) {
            retypeCategoryField(editor->orderField(), refused);
            world.click(editor->submitButton());
            QCOMPARE(editor->error(), ManageCategoryState::orderInvalidText);
        }
        QCOMPARE(world.count("GET", catPath), 0); // refused fields read nothing
        retypeCategoryField(editor->orderField(), QStringLiteral("4"));
        world.click(editor->submitButton());
        QVERIFY(spinUntil([&] { return !editor->isChecking(); }));
        QCOMPARE(editor->error(), QStringLiteral("Display order 4 is taken by Seasonal Specials."));
        QCOMPARE(world.count("GET", catPath), 1);
        QCOMPARE(world.count("POST", catPath), 0);
        world.press(editor, Qt::Key_Escape);
        QCOMPARE(world.nav()->topDialog(), editor);

        retypeCategoryField(editor->orderField(), QStringLiteral(" 7 "));
        world.click(editor->submitButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == ManageCategoryState::addedMessage; }));
        QCOMPARE(QString::fromStdString(world.backend.requestsTo("POST", catPath).first().json()->dump()),
            QStringLiteral(R"({"name":"Wraps","description":"","displayOrder":7,"isActive":true})"));
        QVERIFY(screen->state()->hasChanged());
    }

    // The add and edit dialogs open at once, with nothing read (the read an
    // opening once waited for is held here throughout). Their confirm reads
    // every category's order, one read at a time with the fields held as
    // typed; a read that fails is said under the name field and keeps what
    // was typed; Return confirms as the button does.
    void editorOpensAtOnceAndItsConfirmReadsTheOrders_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("write");
        const QString route = QString::fromLatin1(catPath);
        QTest::newRow("add") << false
                             << "POST " + route + R"( {"name":"Wraps","description":"","displayOrder":5,"isActive":true})";
        QTest::newRow("edit") << true << "PUT " + route + '/' + catBurgers + R"( {"name":"Wraps","displayOrder":5})";
    }
    void editorOpensAtOnceAndItsConfirmReadsTheOrders()
    {
        QFETCH(bool, edit);
        ScreenFixture world(1440);
        testsupport::FakeGate failing;
        testsupport::FakeGate answering;
        const Json docs = Json::array({categoryDoc(catPizzas, "Pizzas", 1), categoryDoc(catBurgers, "Burgers", 2),
            categoryDoc(catDrinks, "Drinks", 3),
            Json{{"id", catSeasonal.toStdString()}, {"name", "Seasonal Specials"}, {"displayOrder", 4},
                {"isActive", false}}});
        world.backend.onSequence("GET", catPath,
            {FakeResponse::json(500, {{"message", "down"}}).held(failing),
                FakeResponse::json(200, {{"categories", docs}}).held(answering)});
        ManageCategoryScreen* screen = openManagement(world, threeCategories());
        world.click(edit ? static_cast<QWidget*>(screen->tile(1)->editButton()) : world.find("toolbarAddCategory"));
        auto* editor = world.topDialog<CategoryEditorDialog>();
        QVERIFY(editor);
        QCOMPARE(world.count("GET", catPath), 0);
        retypeCategoryField(editor->nameField(), QStringLiteral("Wraps"));
        retypeCategoryField(editor->orderField(), QStringLiteral("4"));

        // The first confirm's read fails: said in the dialog, nothing typed lost.
        world.click(editor->submitButton());
        QVERIFY(spinUntil([&] { return world.count("GET", catPath) == 1; }));
        QVERIFY(editor->isChecking());
        QVERIFY(editor->nameField()->isReadOnly() && editor->orderField()->isReadOnly());
        QVERIFY(spinUntil([&] { return !editor->submitButton()->isEnabled(); }));
        world.press(editor->orderField(), Qt::Key_Return);
        world.click(editor->submitButton());
        failing.release();
        QVERIFY(spinUntil([&] { return !editor->isChecking(); }));
        QCOMPARE(world.count("GET", catPath), 1);
        QCOMPARE(editor->error(), ManageCategoryState::ordersUnreadText);
        QCOMPARE(world.nav()->topDialog(), editor);
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Wraps"));
        QCOMPARE(editor->orderField()->text(), QStringLiteral("4"));
        QVERIFY(!editor->nameField()->isReadOnly());
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("category_editor_orders_unread_1440"));

        // Again: the read answers and refuses the order another category holds.
        QVERIFY(spinUntil([&] { return editor->submitButton()->isEnabled(); }));
        world.click(editor->submitButton());
        QVERIFY(spinUntil([&] { return world.count("GET", catPath) == 2; }));
        answering.release();
        QVERIFY(spinUntil([&] { return !editor->isChecking(); }));
        QCOMPARE(editor->error(), QStringLiteral("Display order 4 is taken by Seasonal Specials."));
        QCOMPARE(world.nav()->topDialog(), editor);

        retypeCategoryField(editor->orderField(), QStringLiteral("5"));
        world.press(editor->orderField(), Qt::Key_Return);
        QVERIFY(spinUntil([&] {
            return testsupport::toastText()
                == (edit ? ManageCategoryState::updatedMessage : ManageCategoryState::addedMessage);
        }));
        QVERIFY(!world.nav()->topDialog());
        QStringList writes;
        for (const FakeRequest& r : world.backend.requests()) {
            if ((r.method == "POST" || r.method == "PUT") && r.path.startsWith(catPath))
                writes << QString::fromLatin1(r.method + ' ' + r.path + ' ') + QString::fromUtf8(r.body);
        }
        QFETCH(QString, write);
        QCOMPARE(writes, QStringList{write});
    }

    // Deleted by typing its name (another case, spaces around it): Delete is
    // enabled only then; the DELETE and the renumbering follow.
    void deleteByTypingName()
    {
        ScreenFixture world(700);
        world.backend.on("GET", catPath,
            FakeResponse::json(200, {{"categories", Json::array({categoryDoc(catBurgers, "Burgers", 2),
                                            categoryDoc(catDrinks, "Drinks", 3)})}}));
        ManageCategoryScreen* screen = openManagement(world, threeCategories());
        QVERIFY(!screen->isWide());
        world.click(screen->tile(0)->deleteButton());
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->options().message, ManageCategoryScreen::deleteMessage("Pizzas", 2));
        QCOMPARE(dialog->options().message,
            QStringLiteral("Deleting \"Pizzas\" will affect 2 item(s). This cannot be undone."));
        QVERIFY(!dialog->confirmButton()->isEnabled());
        world.typeInto(dialog->nameField(), QStringLiteral("Pizza"));
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("S  "));
        QVERIFY(dialog->confirmButton()->isEnabled());
        world.click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == ManageCategoryState::deletedMessage; }));
        QCOMPARE(world.count("DELETE", catPath + '/' + catPizzas.toUtf8()), 1);
        QVERIFY(world.backend.requestsTo("PATCH", catBulkPath).isEmpty());
        // The list is rebuilt after the reload; its new tiles show on a later turn.
        QVERIFY(spinUntil([&] {
            return screen->tile(0) && screen->tile(0)->categoryId() == catBurgers
                && screen->tile(0)->deleteButton()->isVisible() && screen->tile(0)->deleteButton()->isEnabled();
        }));

        // A category without a name is deleted without typing anything.
        ManageCategoryArgs blank;
        blank.categories = {managedCategory(catDrinks, "  ", 1)};
        ManageCategoryScreen* unnamed = openManagement(world, blank);
        world.click(unnamed->tile(0)->deleteButton());
        auto* blankDialog = world.topDialog<ConfirmDialog>();
        QVERIFY(blankDialog);
        QVERIFY(blankDialog->confirmButton()->isEnabled());
        world.click(blankDialog->cancelButton());
        QVERIFY(spinUntil([&] { return world.nav()->topDialog() == nullptr; }));
        world.nav()->pop();
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen && !world.nav()->isTransitionRunning(); }));

        // Cancel sends nothing.
        world.backend.clearRequests();
        world.click(screen->tile(0)->deleteButton());
        auto* again = world.topDialog<ConfirmDialog>();
        QVERIFY(again);
        world.click(again->cancelButton());
        QVERIFY(spinUntil([&] { return world.nav()->topDialog() == nullptr; }));
        QVERIFY(world.backend.requests().isEmpty());
    }

    // Opened by its route: the back arrow right after a drop saves the order
    // first and hands the opener true.
    void routeAnswersTheOpener()
    {
        ScreenFixture world(1280);
        world.nav()->setRouteFactory([](const RouteSettings& settings) {
            return createScreen(screenOfRoute(settings.name).value(), settings.arguments);
        });
        Timings::current().categoryOrderSaveDelayMs = 60000;
        serveThree(world.backend);
        std::optional<QVariant> answer;
        const QVariant arguments = QVariant::fromValue(threeCategories());
        const QString route = QStringLiteral("/manage-categories");
        const auto open = [&]() -> QCoro::Task<void> {
            answer = co_await world.nav()->pushNamed(route, arguments);
        };
        spawnDetached(open());
        QVERIFY(spinUntil([&] {
            auto* s = qobject_cast<ManageCategoryScreen*>(world.nav()->currentPage());
            return s && !world.nav()->isTransitionRunning() && s->tile(0) && s->tile(0)->isVisible();
        }));
        auto* screen = qobject_cast<ManageCategoryScreen*>(world.nav()->currentPage());
        QCOMPARE(screen->objectName(), QStringLiteral("ManageCategoryScreen"));
        QCOMPARE(screen->state()->categories().size(), 3);
        dragCategoryRow(screen->list(), 0, 3);
        QVERIFY(screen->state()->isOrderSavePending());
        world.click(screen->body()->topBar()->findChild<AppBackButton*>());
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        QCOMPARE(*answer, QVariant(true));
        QCOMPARE(world.count("PATCH", catBulkPath), 1);
    }

    // The empty list: narrow shows the two add controls, wide its own button.
    void emptyLayouts()
    {
        ScreenFixture world(700);
        ManageCategoryScreen* screen = openManagement(world, {});
        QVERIFY(spinUntil([&] { return world.find<MessageState>("categoriesEmpty") != nullptr; }));
        QVERIFY(world.find("addCategoryAction"));
        QVERIFY(world.find("addCategoryFab"));
        QVERIFY(!world.find("emptyAddCategory"));
        world.resize(1440);
        QVERIFY(spinUntil([&] { return world.find("emptyAddCategory") != nullptr; }));
        QVERIFY(!world.find("addCategoryAction"));
        QVERIFY(!world.find("addCategoryFab"));
        QVERIFY(!world.find("categoriesToolbar"));
        QVERIFY(screen->isWide());

        // One category, one item: singular words in the toolbar.
        ManageCategoryArgs one;
        one.categories = {managedCategory(catPizzas, "Pizzas", 1)};
        one.items = {managedItem(catPizzas)};
        openManagement(world, one);
        QVERIFY(spinUntil([&] { return world.find("categoriesToolbar") != nullptr; }));
        QCOMPARE(pillText(world.find("categoriesToolbar"), "categoryCountPill"), QStringLiteral("1 category"));
        QCOMPARE(pillText(world.find("categoriesToolbar"), "totalItemsPill"), QStringLiteral("1 item"));
    }

    // Renders of every state at a narrow and a wide window (renders/ beside
    // the test executable): the list, the empty page, a running save, both
    // dialogs and the editor's error.
    void rendersOfEveryState_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 700;
        QTest::newRow("wide, tablet") << 900;
        QTest::newRow("wide, 1100") << 1100;
        QTest::newRow("wide") << 1440;
    }

    void rendersOfEveryState()
    {
        QFETCH(int, width);
        const QString suffix = QStringLiteral("_%1").arg(width);
        ScreenFixture world(width);
        ManageCategoryArgs args = threeCategories();
        args.categories << managedCategory(QStringLiteral("4e7b5bed-5cd4-44a5-9b6c-3349a6ffd75a"),
            "Seasonal Specials With A Rather Long Name", 4);
        ManageCategoryScreen* screen = openManagement(world, args);
        world.save(QStringLiteral("manage_categories_list") + suffix);

        world.click(screen->tile(1)->editButton());
        auto* editor = world.topDialog<CategoryEditorDialog>();
        QVERIFY(editor);
        retypeCategoryField(editor->nameField(), QString());
        world.click(editor->submitButton());
        QVERIFY(world.waitStill()); // past the dialog's fade-in
        world.save(QStringLiteral("manage_categories_editor_error") + suffix);
        world.click(editor->cancelButton());
        QVERIFY(spinUntil([&] { return world.nav()->topDialog() == nullptr; }));

        world.click(screen->tile(0)->deleteButton());
        auto* confirm = world.topDialog<ConfirmDialog>();
        QVERIFY(confirm);
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("manage_categories_delete") + suffix);
        world.click(confirm->cancelButton());
        QVERIFY(spinUntil([&] { return world.nav()->topDialog() == nullptr; }));

        world.backend.on("PATCH", catBulkPath, FakeResponse::hang());
        world.backend.on("PUT", catPath + "/*", FakeResponse::hang());
        dragCategoryRow(screen->list(), 0, 2);
        QVERIFY(spinUntil([&] { return screen->state()->isSaving(); }));
        QCOMPARE(screen->state()->categories().at(2).id, catPizzas);
        if (width >= 768) {
            // The hint follows the save once the list has been rebuilt.
            QVERIFY(spinUntil([&] {
                auto* hint = world.find<PlainLabel>("orderHint");
                return hint && hint->text() == QStringLiteral("Saving order...");
            }));
        }
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("manage_categories_saving") + suffix);
        QVERIFY(!screen->tile(0)->editButton()->isEnabled());

        openManagement(world, {});
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("manage_categories_empty") + suffix);
    }
};

OVENLARK_TEST(ManageCategoryTest)
#include "tst_manage_category.moc"
