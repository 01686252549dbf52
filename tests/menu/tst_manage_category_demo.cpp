#ifdef OVENLARK_HAVE_DEMO_BACKEND

// Category management against the demo backend in-process, as an owner
// tries it: the categories fetched on opening, one added, the list dragged
// into a new order, one deleted (its items keep their reference).

#include "menu/menu_fixture.h"
#include "support/signed_in.h"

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

        // Pizzas dragged to the end, saved in one bulk call.
        QVERIFY(state.drop(0, int(state.categories().size())));
        QVERIFY(menutest::spinUntil([&] { return !state.isOrderSavePending() && !state.isSaving(); }));
        menutest::runTask(state.reloadFromApi());
        QCOMPARE(demoCategoryNames(state).last(), QStringLiteral("Pizzas"));
        QCOMPARE(demoCategoryNames(state).first(), QStringLiteral("Burgers"));

        // Renamed, then deleted: its items still name it.
        const CategoryEditorResult renamed{QStringLiteral("Stone Pizzas"), 1};
        menutest::runTask(state.updateCategory(demoPizzasId, renamed));
        // Order 1 is Burgers' too: the names decide.
        QCOMPARE(demoCategoryNames(state).mid(0, 2), (QStringList{"Burgers", "Stone Pizzas"}));
        menutest::runTask(state.deleteCategory(demoPizzasId));
        QVERIFY(!demoCategoryNames(state).contains(QStringLiteral("Stone Pizzas")));
        QCOMPARE(messages.texts(), (QStringList{ManageCategoryState::addedMessage, ManageCategoryState::updatedMessage,
                                       ManageCategoryState::deletedMessage}));
        for (int i = 0; i < state.categories().size(); ++i)
            QCOMPARE(state.categories().at(i).order, qint64(i + 1));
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
