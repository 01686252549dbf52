/*
 * Runs the item editor state against the demo backend in-process, and builds only when that
 * backend is compiled in. Each test stores the selected branch and hydrates the admin session
 * before the menu list loads. An editor state is then built from one listed record plus the list's
 * items and categories. Prices are checked per branch through the menu API, read fresh each time,
 * and saves and deletes are awaited with runTask before anything is read back. Each DemoConsole
 * lives only inside its test, so every test starts from the seeded menu.
 */
#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The item editor against the demo backend in-process: a seeded pizza read
// with its groups, its price changed and saved as the first branch's own,
// and the two branches' menus afterwards.

#include "menu/item_editor_fixture.h"
#include "support/signed_in.h"

#include "client/menu_api_handler.h"
#include "demo_backend.h"
#include "widgets/signed_cached_image.h"

#include <QBuffer>
#include <QImage>

namespace {

// The price the menu of `branchId` shows for `name`.
qint64 priceIn(const QString& branchId, const QString& name)
{
    // If no valid token comes back, an empty token is sent and the fetch still runs.
    const QString token
        = menutest::runTask(AdminSession::instance().getValidAccessToken()).value_or(QString());
    // Reads the branch's raw menu maps and converts each one to a record before matching it by
    // name.
    const QList<Json> maps = menutest::runTask(MenuApiHandler::instance().fetchMenuItems(token, branchId));
    for (const Json& map : maps) {
        const MenuItemRecord item = MenuItemRecord::fromMap(map);
        if (item.name == name)
            return item.price;
    }
    // -1 means the branch's menu has no item by that name, which is what the deletion checks
    // expect.
    return -1;
}

// The item named `name` of the first branch's menu, read afresh.
std::optional<MenuItemRecord> listed(EditMenuState& list, const QString& name)
{
    // The list is reloaded first so that items saved or deleted since the last load are seen.
    menutest::runTask(list.loadData());
    for (const MenuItemRecord& item : list.items()) {
        if (item.name == name)
            return item;
    }
    return std::nullopt;
}

} // namespace

class ItemEditorDemoTest : public QObject {
    Q_OBJECT
private slots:
    void aBranchPriceOfASeededPizza()
    {
        testsupport::DemoConsole demo;
        testsupport::storeSelectedBranch(demo::gulbergBranchId);
        menutest::runTask(AdminSession::instance().hydrateIfNeeded());

        EditMenuState list;
        menutest::runTask(list.loadData());
        // Margherita is one of the seeded items, so the test stops if it is not in the list.
        const auto found = std::find_if(list.items().cbegin(), list.items().cend(),
            [](const MenuItemRecord& i) { return i.name == QLatin1String("Margherita"); });
        QVERIFY(found != list.items().cend());
        EditMenuItemState editor(EditMenuItemArgs{*found, list.items(), list.categories()});
        // start() begins loading the variation and add-on groups, and nothing is read until both
        // have finished.
        editor.start();
        QVERIFY(menutest::spinUntil([&] { return editor.variationsLoaded() && !editor.loadingAddOnGroups(); }));
        // A summary is title{id/templateId/templateName and "linked" when linked}: options, with
        // "*" on the default. Size is linked to a template, while Crust has empty template fields.
        QCOMPARE(itemtest::summaries(editor.variations()),
            (QStringList{"Size{7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5d01/9a7e1c40-2b3d-4e5f-8a6b-1c2d3e4f5a01/Pizza Size "
                         "linked}: Small=0*, Medium=300, Large=600",
                "Crust{7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5d02//}: Classic=0*, Stuffed=250"}));
        QCOMPARE(editor.addOns().size(), 2);
        QCOMPARE(editor.addOns().at(0).title, QStringLiteral("Extra Toppings"));
        QCOMPARE(editor.addOns().at(0).options.size(), 6);
        QVERIFY(editor.addOns().at(0).isLinked());
        QCOMPARE(editor.addOns().at(1).title, QStringLiteral("Dips"));
        // The add-on groups read back from the seed: Extra Toppings is linked with six options,
        // and Dips is not required.
        QVERIFY(!editor.addOns().at(1).isRequired);

        editor.setPriceText("1099");
        QSignalSpy saved(&editor, &EditMenuItemState::saved);
        menutest::runTask(editor.save());
        // A single saved signal shows that save went through once.
        QCOMPARE(saved.size(), 1);

        // The new price applies only to the selected branch, while the other branch keeps the
        // seeded 999.
        QCOMPARE(priceIn(demo::gulbergBranchId, "Margherita"), 1099);
        QCOMPARE(priceIn(demo::dhaBranchId, "Margherita"), 999);

        // Opened again from the reloaded list, the groups read back as saved.
        menutest::runTask(list.loadData());
        const auto reloaded = std::find_if(list.items().cbegin(), list.items().cend(),
            [](const MenuItemRecord& i) { return i.name == QLatin1String("Margherita"); });
        QCOMPARE(reloaded->price, 1099);
        EditMenuItemState again(EditMenuItemArgs{*reloaded, list.items(), list.categories()});
        // Loads only the variation groups, because only they are compared here.
        menutest::runTask(again.loadExistingVariations());
        QCOMPARE(itemtest::summaries(again.variations()),
            (QStringList{"Size{7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5d01/9a7e1c40-2b3d-4e5f-8a6b-1c2d3e4f5a01/Pizza Size "
                         "linked}: Small=0*, Medium=300, Large=600",
                "Crust{7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5d02//}: Classic=0*, Stuffed=250"}));

        // Deleted after the confirmation, it is gone from every branch's menu.
        EditMenuItemState deleting(EditMenuItemArgs{*reloaded, list.items(), list.categories()});
        ItemEditorPrompts prompts;
        // The confirmation answers yes at once, so deleteItem goes on without any dialog.
        prompts.confirmDelete = [](QString) -> QCoro::Task<bool> { co_return true; };
        deleting.setPrompts(prompts);
        QSignalSpy deleted(&deleting, &EditMenuItemState::deleted);
        menutest::runTask(deleting.deleteItem());
        QCOMPARE(deleted.size(), 1);
        // -1 on both branches shows that the delete removed the item from every branch and not
        // just the selected one.
        QCOMPARE(priceIn(demo::gulbergBranchId, "Margherita"), -1);
        QCOMPARE(priceIn(demo::dhaBranchId, "Margherita"), -1);
    }

    // An item added with a picture opens again showing that picture, and can
    // be deleted from the editor (the menu also holds an item whose id is a
    // number, which the deletion must pass over).
    void anAddedItemOpensWithItsPictureAndIsDeleted()
    {
        testsupport::DemoConsole demo;
        testsupport::storeSelectedBranch(demo::gulbergBranchId);
        menutest::runTask(AdminSession::instance().hydrateIfNeeded());
        EditMenuState list;
        menutest::runTask(list.loadData());
        // Passing no record puts the editor in add mode for a new item.
        EditMenuItemState adding(EditMenuItemArgs{std::nullopt, list.items(), list.categories()});
        adding.setName(QStringLiteral("Tandoori Wrap"));
        adding.setPriceText(QStringLiteral("990"));
        // Builds a 720 x 720 PNG in memory and hands its bytes to the editor in place of a picked
        // file.
        QImage square(720, 720, QImage::Format_RGB32);
        square.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        square.save(&buffer, "PNG");
        adding.setPickedImageBytes(png);
        QSignalSpy saved(&adding, &EditMenuItemState::saved);
        menutest::runTask(adding.save());
        QCOMPARE(saved.size(), 1);

        // Reloads the list and looks the new item up by name, so the editor opens on the record as
        // the backend now holds it.
        const std::optional<MenuItemRecord> added = listed(list, QStringLiteral("Tandoori Wrap"));
        QVERIFY(added.has_value());
        EditMenuItemState opened(EditMenuItemArgs{*added, list.items(), list.categories()});
        // A reopened item with a picture exposes its stored image URL.
        QVERIFY(opened.initialImageUrl().has_value());
        SignedCachedImage::Options options;
        options.imageUrl = *opened.initialImageUrl();
        options.versionToken = opened.initialImageVersionToken();
        SignedCachedImage preview(options);
        // Waits until the image leaves the loading state, then requires that it loaded and did not
        // fail.
        QVERIFY(menutest::spinUntil([&] { return preview.state() != SignedCachedImage::State::loading; }));
        QCOMPARE(preview.state(), SignedCachedImage::State::loaded);

        ItemEditorPrompts prompts;
        prompts.confirmDelete = [](QString) -> QCoro::Task<bool> { co_return true; };
        opened.setPrompts(prompts);
        QSignalSpy deleted(&opened, &EditMenuItemState::deleted);
        menutest::runTask(opened.deleteItem());
        QCOMPARE(deleted.size(), 1);
        // Once deleted, the item is gone from a freshly loaded list.
        QVERIFY(!listed(list, QStringLiteral("Tandoori Wrap")).has_value());
    }
};

OVENLARK_TEST(ItemEditorDemoTest)
#include "tst_item_editor_demo.moc"

#endif
