// The promotions page and the editor driven as staff use them: a tile dragged
// by its handle, a promotion added by clicks and typed keys, the option
// sheets, the delete confirmation, and renders of every state.

#include "promotions/promotions_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_registry.h"

#include "screens/promotions/promotion_edit_screen.h"
#include "screens/promotions/promotion_edit_state.h"
#include "screens/promotions/promotion_widgets.h"
#include "screens/promotions/promotions_screen.h"
#include "screens/promotions/promotions_state.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/app_back_button.h"
#include "widgets/app_top_bar.h"
#include "widgets/screen_body.h"
#include "widgets/confirm_dialog.h"
#include "widgets/reorder_list.h"
#include "widgets/status_pill.h"

#include <QLineEdit>
#include <QListView>

using namespace promotest;
using testsupport::ScreenFixture;

namespace {

// Ids a, b and c get display orders 1, 2 and 3. Banner b is inactive and carries a lower-case
// "category" action type, while c carries "EXTERNAL_URL". deleteDialog opens row 1 and expects id
// b read as PromotionEditState::categoryType, so b's values must stay as they are.
Json threeBanners()
{
    return Json::array({banner("a", 1, {{"title", "Family Feast"}, {"subtitle", "Serves four"}}),
        banner("b", 2, {{"title", "Pizza Week"}, {"isActive", false}, {"actionType", "category"}}),
        banner("c", 3, {{"title", "Follow us"}, {"actionType", "EXTERNAL_URL"}})});
}

void answerBanners(ScreenFixture& world, const Json& list)
{
    // Every list load in a test that calls this gets a 200 answer that wraps `list` under
    // "banners". A test that needs a pending or failing load registers its own answer on
    // kManagePath instead.
    world.backend.on("GET", kManagePath, FakeResponse::json(200, {{"banners", list}}));
}

// Shows a fresh list page and waits until it is finished and the first tile is laid out and
// visible, or until the load has ended with no promotions. It then lets the body settle, so that
// clicks and saved renders hit final positions rather than a page that is still animating.
PromotionsScreen* openList(ScreenFixture& world)
{
    auto* screen = world.show(new PromotionsScreen);
    spinUntil([&] {
        return !screen->state()->isLoading()
            && (screen->state()->promos().isEmpty()
                || (screen->list() && screen->list()->rowWidget(0) && screen->list()->rowWidget(0)->isVisible()));
    });
    testsupport::waitSettled(screen->body());
    return screen;
}

PromotionEditScreen* currentEditor(ScreenFixture& world)
{
    // Waits until the navigator's current page is an editor and no page transition is running, so
    // that clicks land on the settled editor. The spinUntil result is not checked, so the cast
    // below yields null on a timeout; callers QVERIFY the pointer.
    spinUntil([&] {
        return qobject_cast<PromotionEditScreen*>(world.nav()->currentPage()) && !world.nav()->isTransitionRunning();
    });
    return qobject_cast<PromotionEditScreen*>(world.nav()->currentPage());
}

// Drags the tile at `from` by its handle and lets go at the middle of row
// `to`'s lower half (below the last row when `to` is the row count).
// True when `field` draws some of its text in the text colour (a chosen
// value), not only in the grey of an empty hint.
bool drawsTextColour(QWidget* field)
{
    // Renders the field at its current size, so the check sees what is painted, including any hint
    // styling.
    const QImage image = field->grab().toImage();
    // Scans row by row and stops at the first matching pixel. An image with no pixels returns
    // false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when red and green are both below 0x30 and blue is below 0x40, so
            // only dark pixels match.
            if (c.red() < 0x30 && c.green() < 0x30 && c.blue() < 0x40)
                return true;
        }
    return false;
}

// Presses at the centre of the handle, moves there in four steps and releases, with every event
// sent to the handle itself. A failing QVERIFY here only returns from this helper; the test still
// records the failure.
void dragRow(ReorderList* list, int from, int to)
{
    auto* tile = qobject_cast<PromoTile*>(list->rowWidget(from));
    QVERIFY(tile && tile->handle());
    QWidget* handle = tile->handle();
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The row count and the last row's rectangle are read before the drag, while the model still
    // holds every row.
    const int rows = list->model()->rowCount();
    const QRect last = list->visualRect(list->model()->index(rows - 1, 0));
    // With 3 rows and `to` = 3, the target is 4 px below the last row's bottom edge. With `to` =
    // 1, it is 4 px below the centre of row 1.
    const int targetY = to >= rows ? last.bottom() + 4 : list->visualRect(list->model()->index(to, 0)).center().y() + 4;
    // Keeps the handle's own x and converts the target y from viewport coordinates into handle
    // coordinates, because the mouse events below take points local to the handle.
    const QPoint target = handle->mapFrom(list->viewport(), QPoint(handle->mapTo(list->viewport(), start).x(), targetY));
    // Moving from y 10 to y 90 passes through 30, 50, 70 and 90, so the list sees a series of
    // moves rather than a single jump.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, start + (target - start) * step / 4);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
}


class PromotionsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so navigation state from one test does
    // not carry into the next.
    void init() { AppNav::resetForTests(); }

    // A tile dragged by its handle below the last sends the whole new order.
    void dragByHandle()
    {
        ScreenFixture world(1440);
        answerBanners(world, threeBanners());
        PromotionsScreen* screen = openList(world);
        QVERIFY(screen->list());
        // With three rows, an index of 3 means "below the last row", so tile a goes to the end.
        dragRow(screen->list(), 0, 3);
        // Counts PATCH requests by path prefix and waits for exactly one, the bulk order save.
        QVERIFY(spinUntil([&] { return world.count("PATCH", "/api/v1/menu/branches/") == 1; }));
        const FakeRequest sent = world.backend.requestsTo("PATCH",
            "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/banners/display-order/bulk").first();
        // The body lists every id in the new order, not only the moved one: a moved from first to
        // last gives b, c, a.
        QCOMPARE(sent.json()->dump(), std::string(R"({"bannerIds":["b","c","a"]})"));
        QVERIFY(spinUntil([&] { return testsupport::toastText() == PromotionsState::orderUpdatedMessage; }));
        // The list is rebuilt after the save answers, so the tile is looked up again rather than
        // reused from before the drag.
        QVERIFY(spinUntil([&] { return screen->list() && screen->list()->model()->rowCount() == 3; }));
        auto* first = qobject_cast<PromoTile*>(screen->list()->rowWidget(0));
        QVERIFY(first);
        QCOMPARE(first->promoId(), QStringLiteral("b"));
        // The pill follows the tile's new position: b was stored with order 2 but now reads "Order
        // 1".
        QCOMPARE(first->findChild<StatusPill*>("orderPill")->label(), QStringLiteral("Order 1"));

        // A drop in place sends nothing: no save starts (one would at the drop).
        dragRow(screen->list(), 1, 1);
        QVERIFY(!screen->state()->isOrderDirty());
        QVERIFY(!screen->state()->isSavingOrder());
        // Pending events are flushed before counting, so a request started late would still show
        // up here.
        testsupport::flushEvents();
        QCOMPARE(world.count("PATCH", "/api/v1/menu/branches/"), 1);
    }

    // A new promotion by clicks and typed keys: picture, type sheet, URL, Save.
    void addByInput()
    {
        ScreenFixture world(1440);
        answerBanners(world, threeBanners());
        testsupport::FakeFilePicker picker;
        QTemporaryDir dir;
        // The picture is written inside its own scope so that QFile closes and flushes it before
        // the picker hands out the path.
        const QString path = dir.filePath("banner.png");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(flatPng());
        }
        picker.answer(path);
        PromotionsScreen* screen = openList(world);
        // At 1440 px the add action sits in the toolbar; the 700 px test finds "addPromotionFab"
        // instead.
        world.click(world.find<QWidget>("toolbarAddPromotion"));
        PromotionEditScreen* editor = currentEditor(world);
        QVERIFY(editor);
        QCOMPARE(editor->body()->topBar()->title(), QStringLiteral("Add Promotion"));

        world.click(world.find<QWidget>("selectImageButton"));
        // The picked file is read asynchronously; the state holds bytes only once the read has
        // finished.
        QVERIFY(spinUntil([&] { return editor->state()->imageBytes().has_value(); }));
        QCOMPARE(world.find<AppButtonBase>("selectImageButton")->text(), QStringLiteral("Change Image"));
        // The preview shows the picked picture, not the placeholder.
        auto* preview = editor->findChild<PromoImagePreview*>();
        QVERIFY(spinUntil([&] {
            const QImage shown = preview->grab().toImage();
            // Compares the preview's centre pixel with a fixed colour, so any scaling or overlay
            // that changes the middle pixel fails this check.
            return shown.pixelColor(shown.rect().center()) == QColor(0xC2, 0x41, 0x0C);
        }));
        world.save("promotion_editor_picked_1440");

        // The type sheet: Category, then back to the web address.
        auto chooseType = [&](const QString& label) {
            world.click(world.find<PromoPickerField>("actionTypeField")->box());
            auto* sheet = world.topDialog<ChoiceSheet>();
            QVERIFY(sheet);
            QVERIFY(!sheet->searchField());
            QListView* list = sheet->list();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data().toString() == label) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                    break;
                }
            }
            QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        };
        auto* typeField = world.find<PromoPickerField>("actionTypeField");
        chooseType("Category");
        // Choosing Category reveals the category target field, which the next line checks.
        QCOMPARE(editor->state()->selectedActionType(), PromotionEditState::categoryType);
        QVERIFY(world.find<QWidget>("categoryTargetField"));
        QVERIFY2(drawsTextColour(typeField->box()), "the chosen type is drawn as a hint");
        // Switching back to External URL brings the URL field back for the typed address.
        chooseType("External URL");

        world.typeInto(world.find<QLineEdit>("actionUrlField"), "ovenlark.example/offers");
        world.click(world.find<QWidget>("savePromotionButton"));
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen; }));
        // The create request is a multipart POST: a "data" part holding JSON and an "image" part
        // holding the picked bytes.
        const QList<FakeRequest> posts = world.backend.requestsTo("POST", "/api/v1/menu/banners");
        QCOMPARE(posts.size(), 1);
        const Json data = *json::parse(posts.first().part("data")->bytes);
        QCOMPARE(data["actionUrl"], Json("https://ovenlark.example/offers"));
        // With three banners already at orders 1 to 3, the new promotion is sent with order 4.
        QCOMPARE(data["displayOrder"], Json(4));
        QCOMPARE(posts.first().part("image")->bytes, flatPng());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == PromotionsState::savedMessage; }));
        QCOMPARE(world.count("GET", kManagePath), 3); // first load, next order, reload
    }

    // The target sheet filters by label or id in any case; nothing found
    // says so; the close button answers nothing.
    void targetSheet()
    {
        ScreenFixture world(1000);
        // The three items are listed in an order different from how the sheet shows them.
        world.backend.on("GET", "/api/v1/menu/items",
            FakeResponse::json(200, {{"content", Json::array({Json{{"id", "m-1"}, {"name", "Margherita Pizza"}},
                                                     Json{{"id", "m-2"}, {"name", "Zinger Burger"}},
                                                     Json{{"id", "pz-9"}, {"name", "Fries"}}})}}));
        // A stored ITEM banner pointing at m-2. Opening the editor starts loading the item
        // targets, which the next lines wait for.
        PromoAdmin stored = PromoAdmin::fromApi(banner("a", 1, {{"actionType", "ITEM"}, {"actionTargetId", "m-2"}}));
        auto* editor = world.show(new PromotionEditScreen(stored));
        QVERIFY(spinUntil([&] { return !editor->state()->isLoadingTargets(); }));
        // The field shows the name looked up from the loaded items, not the raw id m-2.
        QCOMPARE(world.find<PromoPickerField>("itemTargetField")->shownText(), QStringLiteral("Zinger Burger"));
        QVERIFY2(drawsTextColour(world.find<PromoPickerField>("itemTargetField")->box()), "the target is drawn as a hint");
        QVERIFY(drawsTextColour(world.find<PromoPickerField>("actionTypeField")->box()));
        world.click(world.find<PromoPickerField>("itemTargetField")->box());
        auto* sheet = world.topDialog<ChoiceSheet>();
        QVERIFY(sheet && sheet->searchField());
        // The sheet lists items by name (Fries, Margherita Pizza, Zinger Burger), which gives
        // these ids.
        QCOMPARE(sheet->shownIds(), (QStringList{"pz-9", "m-1", "m-2"}));
        world.save("promotions_sheet_search_1000");
        // Upper-case "PIZ" still matches the label "Margherita Pizza". The id pz-9 does not
        // contain "piz", so it drops out.
        world.typeInto(sheet->searchField(), "PIZ");
        QCOMPARE(sheet->shownIds(), QStringList{"m-1"});
        QTest::keyClicks(sheet->searchField(), "");
        sheet->searchField()->clear();
        // "PZ" appears in no label, so only the id match pz-9 remains.
        world.typeInto(sheet->searchField(), "PZ");
        QCOMPARE(sheet->shownIds(), QStringList{"pz-9"});
        sheet->searchField()->clear();
        // With nothing matching, the sheet swaps the list for its empty text.
        world.typeInto(sheet->searchField(), "qqq");
        QVERIFY(sheet->emptyText()->isVisible());
        QVERIFY(!sheet->list()->isVisible());
        world.click(sheet->closeButton());
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        // Closing the sheet with its close button keeps the target the editor opened with.
        QCOMPARE(editor->state()->selectedTargetId().value_or(QString()), QStringLiteral("m-2"));
    }

    // The delete confirmation: outside clicks and Escape leave it open,
    // Cancel sends nothing, Delete sends the DELETE and closes the editor.
    void deleteDialog()
    {
        ScreenFixture world(1440);
        answerBanners(world, threeBanners());
        PromotionsScreen* screen = openList(world);
        // Row 1 is banner b, whose lower-case "category" must be read as the category type.
        world.click(screen->list()->rowWidget(1));
        PromotionEditScreen* editor = currentEditor(world);
        QVERIFY(editor);
        QCOMPARE(editor->state()->promotion()->id, QStringLiteral("b"));
        QCOMPARE(editor->state()->selectedActionType(), PromotionEditState::categoryType);

        world.click(world.find<QWidget>("deletePromotionButton"));
        auto* dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        world.save("promotions_delete_dialog_1440");
        // For a 1000 px tall window the dialog is capped at 700 px.
        QCOMPARE(qRound(dialog->maxHeightFor(1000)), 700); // a share of the window's height, the rest scrolls
        // A click at the navigator's top-left corner falls outside the dialog. Neither that click
        // nor Escape may dismiss it.
        QTest::mouseClick(world.nav(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::keyClick(dialog, Qt::Key_Escape);
        testsupport::flushEvents();
        QCOMPARE(world.nav()->topDialog(), dialog);
        world.click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return !world.nav()->topDialog(); }));
        // Cancel closed the dialog without sending a DELETE under the branch path.
        QCOMPARE(world.count("DELETE", "/api/v1/menu/branches/"), 0);

        world.click(world.find<QWidget>("deletePromotionButton"));
        dialog = world.topDialog<ConfirmDialog>();
        QVERIFY(dialog);
        // Confirming sends the DELETE to the branch-scoped banner path, returns to the list and
        // shows the same toast as a save.
        world.click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen; }));
        QCOMPARE(world.backend.requestsTo("DELETE",
                     "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/banners/b").size(), 1);
        QVERIFY(spinUntil([&] { return testsupport::toastText() == PromotionsState::savedMessage; }));
    }

    // Leaving the editor with the back control reloads nothing.
    void backSendsNothing()
    {
        // At 700 px wide, the add action appears as a floating button.
        ScreenFixture world(700);
        answerBanners(world, threeBanners());
        PromotionsScreen* screen = openList(world);
        QVERIFY(world.find<QWidget>("addPromotionFab"));
        world.click(screen->list()->rowWidget(0));
        PromotionEditScreen* editor = currentEditor(world);
        QVERIFY(editor);
        // Only requests made after this point are counted below, so the first list load is
        // excluded.
        const qsizetype before = world.backend.requests().size();
        AppBackButton* back = nullptr;
        // The editor can hold more than one back button; the last visible one is used.
        for (AppBackButton* b : editor->findChildren<AppBackButton*>()) {
            if (b->isVisible())
                back = b;
        }
        world.click(back);
        QVERIFY(spinUntil([&] {
            return qobject_cast<PromotionsScreen*>(world.nav()->currentPage()) && !world.nav()->isTransitionRunning();
        }));
        // A reload would have started on the way back.
        QVERIFY(!screen->state()->isLoading());
        testsupport::flushEvents();
        int banners = 0;
        // Any request whose path starts with kManagePath would be a list reload.
        for (qsizetype i = before; i < world.backend.requests().size(); ++i)
            banners += world.backend.requests().at(i).path.startsWith(kManagePath) ? 1 : 0;
        QCOMPARE(banners, 0);
    }

    // The tiles and the kit's choice sheets (the type sheet, the searched
    // target sheet) in a 1280 x 720 and a 700 x 600 window.
    void rendersAtWindowSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void rendersAtWindowSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString tag = QStringLiteral("%1x%2").arg(width).arg(height);
        // Only the height changes between data rows; the width is passed to the fixture directly.
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        {
            ScreenFixture world(width, options);
            answerBanners(world, threeBanners());
            openList(world);
            QVERIFY(world.waitStill());
            world.save("promotions_list_" + tag);
        }
        {
            ScreenFixture world(width, options);
            world.backend.on("GET", "/api/v1/menu/items",
                FakeResponse::json(200, {{"content", Json::array({Json{{"id", "m-1"}, {"name", "Margherita Pizza"}},
                                                         Json{{"id", "m-2"}, {"name", "Zinger Burger"}}})}}));
            // A stored ITEM banner pointing at m-2, so the target field has a value when its sheet
            // opens.
            PromoAdmin stored = PromoAdmin::fromApi(banner("a", 2, {{"actionType", "ITEM"}, {"actionTargetId", "m-2"}}));
            auto* editor = world.show(new PromotionEditScreen(stored));
            QVERIFY(spinUntil([&] { return !editor->state()->isLoadingTargets(); }));
            world.click(world.find<PromoPickerField>("actionTypeField")->box());
            QVERIFY(spinUntil([&] { return world.topDialog<ChoiceSheet>() != nullptr; }));
            QVERIFY(world.waitStill());
            world.save("promotion_type_sheet_" + tag);
            // Unlike the confirm dialog, the choice sheet closes on Escape, which lets the target
            // sheet be opened next.
            QTest::keyClick(world.topDialog<ChoiceSheet>(), Qt::Key_Escape);
            QVERIFY(spinUntil([&] { return world.topDialog<ChoiceSheet>() == nullptr; }));
            world.click(world.find<PromoPickerField>("itemTargetField")->box());
            QVERIFY(spinUntil([&] { return world.topDialog<ChoiceSheet>() != nullptr; }));
            QVERIFY(world.waitStill());
            world.save("promotions_target_sheet_" + tag);
        }
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
        QTest::newRow("700") << 700;
    }
    void renders()
    {
        QFETCH(int, width);
        const QString w = QString::number(width);
        {
            ScreenFixture world(width);
            // The load never answers, so the page stays in its loading look for the render.
            world.backend.on("GET", kManagePath, FakeResponse::hang());
            world.show(new PromotionsScreen);
            QVERIFY(world.waitStill());
            world.save("promotions_loading_" + w);
        }
        {
            ScreenFixture world(width);
            // An empty "banners" array; openList returns once loading has ended with no tiles.
            answerBanners(world, Json::array());
            openList(world);
            world.save("promotions_empty_" + w);
        }
        {
            ScreenFixture world(width);
            answerBanners(world, threeBanners());
            // The order save never answers, so the page stays in its saving look after the drop.
            world.backend.on("PATCH", kBulkPattern, FakeResponse::hang());
            PromotionsScreen* screen = openList(world);
            QVERIFY(world.waitStill());
            world.save("promotions_list_" + w);
            // Moves c to the top. drop returns true only when a move happened and a save started.
            QVERIFY(screen->state()->drop(2, 0));
            QVERIFY(world.waitStill());
            world.save("promotions_saving_order_" + w);
        }
        {
            ScreenFixture world(width);
            world.backend.on("GET", "/api/v1/menu/items", FakeResponse::hang());
            // Without a stored promotion the editor opens in its add form.
            world.show(new PromotionEditScreen(std::nullopt));
            QVERIFY(world.waitStill());
            world.save("promotion_editor_new_" + w);
            auto* editor = currentEditor(world);
            // Choosing the item type starts the item load, which hangs, so the targets' loading
            // look can be rendered.
            editor->state()->selectActionType(PromotionEditState::itemType);
            QVERIFY(world.waitStill());
            world.save("promotion_editor_targets_loading_" + w);
        }
        {
            ScreenFixture world(width);
            PromoAdmin stored = PromoAdmin::fromApi(banner("a", 2, {{"title", "Weekend"}, {"actionType", "EXTERNAL_URL"},
                {"actionUrl", "https://social.example/ovenlark"}}));
            auto* editor = world.show(new PromotionEditScreen(stored));
            QVERIFY(spinUntil([&] { return !editor->state()->isLoadingTargets(); }));
            // Supplies the picture directly rather than through the file picker.
            QVERIFY(editor->state()->acceptImageBytes(flatPng()));
            QVERIFY(world.waitStill());
            world.save("promotion_editor_url_" + w);
            editor->state()->selectActionType(PromotionEditState::itemType);
            editor->state()->selectTarget(seed::menuItemId);
            // The editor opened from a stored promotion saves with PUT to a branch-scoped path.
            // Holding that answer keeps the save running.
            world.backend.on("PUT", "/api/v1/menu/branches/*/banners/*", FakeResponse::hang());
            // The save is started without waiting for it; the test then waits for isSaving
            // instead.
            spawnDetached(editor->state()->save());
            QVERIFY(spinUntil([&] { return editor->state()->isSaving(); }));
            QVERIFY(world.waitStill());
            // The item editor's saving look: the text, and a small round skeleton for the icon.
            auto* saveButton = world.find<AppButtonBase>("savePromotionButton");
            QCOMPARE(saveButton->text(), QStringLiteral("Saving..."));
            QVERIFY(saveButton->hasIconSkeleton());
            QVERIFY(!saveButton->isEnabled());
            world.save("promotion_editor_item_saving_" + w);
        }
        {
            ScreenFixture world(width);
            // An ITEM banner with no target, so the type sheet opens over an empty target field.
            PromoAdmin stored = PromoAdmin::fromApi(banner("a", 2, {{"actionType", "ITEM"}}));
            auto* editor = world.show(new PromotionEditScreen(stored));
            QVERIFY(spinUntil([&] { return !editor->state()->isLoadingTargets(); }));
            world.click(world.find<PromoPickerField>("actionTypeField")->box());
            QVERIFY(world.topDialog<ChoiceSheet>());
            QVERIFY(world.waitStill());
            world.save("promotion_type_sheet_" + w);
        }
    }
};

} // namespace

OVENLARK_TEST(PromotionsScreenTest)
#include "tst_promotions_screen.moc"
