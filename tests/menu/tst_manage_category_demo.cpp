#ifdef OVENLARK_HAVE_DEMO_BACKEND

// Category management against the demo backend in-process, as an owner
// tries it: the categories fetched on opening, one added, the list dragged
// into a new order around the categories the page does not list, one
// deleted (its items keep their reference).

#include "menu/menu_fixture.h"
#include "support/signed_in.h"

#include "client/category_api_handler.h"
#include "client/menu_api_handler.h"
#include "screens/menu/manage_category_state.h"

#include "demo_backend.h"

#include <algorithm>

namespace {

const QString demoPizzasId = QStringLiteral("8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a01");

QStringList demoCategoryNames(const ManageCategoryState& state)
{
    QStringList names;
    for (const MenuCategory& c : state.categories())
        names << ManageCategoryState::titleOf(c);
    return names;
}

} // namespace

class ManageCategoryDemoTest : public QObject {
    Q_OBJECT
private slots:
    void anOwnerManagesCategories()
    {
        testsupport::TempHome home;
        sessiontest::resetSingletons();
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        testsupport::UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        const QString token = testsupport::signInToDemo(backend);
        menutest::runTask(AdminSession::instance().hydrateIfNeeded());

        ManageCategoryState state(ManageCategoryArgs{});
        menutest::Messages messages(state);
        menutest::runTask(state.loadOnOpen());
        // The key-only "hot-drinks" has no UUID and the inactive one is left out.
        QCOMPARE(demoCategoryNames(state),
            (QStringList{"Pizzas", "Burgers", "Cold Drinks", "Catering Platters", "Desserts"}));
        QCOMPARE(state.itemCount(state.categories().first()) > 0, true);

        menutest::runTask(state.createCategory(CategoryEditorResult{QStringLiteral("Wraps"), state.nextOrder()}));
        QCOMPARE(demoCategoryNames(state).last(), QStringLiteral("Desserts"));
        QVERIFY(demoCategoryNames(state).contains(QStringLiteral("Wraps")));

        // Pizzas dragged to the end. The demo holds two categories the page
        // does not list (the inactive Seasonal Specials at 3, the key-only
        // hot drinks at 4): they keep their places, and no two categories
        // share an order.
        const auto storedOrders = [&] {
            QMap<QString, qint64> orders;
            const QList<Json> all = menutest::runTask(CategoryApiHandler::instance().fetchCategories(token));
            for (const Json& c : all) {
                const QString name = QString::fromStdString(c.value("name", c.value("key", std::string())));
                orders.insert(name, menu_catalog::parseOrder(json::present(c, "displayOrder")).value_or(-1));
            }
            return orders;
        };
        const auto noSharedOrder = [](const QMap<QString, qint64>& orders) {
            QList<qint64> values = orders.values();
            values.removeAll(-1);
            std::sort(values.begin(), values.end());
            return std::adjacent_find(values.cbegin(), values.cend()) == values.cend();
        };
        QVERIFY(state.drop(0, int(state.categories().size())));
        QVERIFY(menutest::spinUntil([&] { return !state.isOrderSavePending() && !state.isSaving(); }));
        QMap<QString, qint64> orders = storedOrders();
        QCOMPARE(orders.value("Seasonal Specials"), qint64(3));
        QCOMPARE(orders.value("hot-drinks"), qint64(4));
        QVERIFY2(noSharedOrder(orders), qPrintable(QDebug::toString(orders)));
        menutest::runTask(state.reloadFromApi());
        QCOMPARE(demoCategoryNames(state),
            (QStringList{"Burgers", "Cold Drinks", "Catering Platters", "Wraps", "Desserts", "Pizzas"}));

        // Renamed, then deleted: its items still name it; the others keep
        // their places.
        const CategoryEditorResult renamed{QStringLiteral("Stone Pizzas"), 1};
        menutest::runTask(state.updateCategory(demoPizzasId, renamed));
        // Order 1 is Burgers' too: the names decide.
        QCOMPARE(demoCategoryNames(state).mid(0, 2), (QStringList{"Burgers", "Stone Pizzas"}));
        menutest::runTask(state.deleteCategory(demoPizzasId));
        QVERIFY(!demoCategoryNames(state).contains(QStringLiteral("Stone Pizzas")));
        QCOMPARE(messages.texts(), (QStringList{ManageCategoryState::addedMessage, ManageCategoryState::updatedMessage,
                                       ManageCategoryState::deletedMessage}));
        orders = storedOrders();
        QCOMPARE(orders.value("Seasonal Specials"), qint64(3));
        QCOMPARE(orders.value("hot-drinks"), qint64(4));
        QVERIFY2(noSharedOrder(orders), qPrintable(QDebug::toString(orders)));
        const QList<Json> items = menutest::runTask(MenuApiHandler::instance().fetchMenuItems(token));
        const bool stillNamed = std::any_of(items.cbegin(), items.cend(),
            [](const Json& item) { return item.value("categoryId", std::string()) == demoPizzasId.toStdString(); });
        QVERIFY(stillNamed);
        QVERIFY(state.hasChanged());
    }
};

OVENLARK_TEST(ManageCategoryDemoTest)
#include "tst_manage_category_demo.moc"

#endif
