// The promotion editor's state: picture checks on generated files, action
// checks, the save payload and uploads, targets and the delete, against the
// fake backend.

#include "promotions/promotions_fixture.h"
#include "support/test_registry.h"

#include "screens/promotions/promotion_edit_state.h"
#include "widgets/app_feedback.h"

#include <QSignalSpy>

using namespace promotest;

namespace {

// Stored values carry padding spaces, a lowercase action type and isActive false, so tests can
// check trimming, type normalisation and the active toggle; displayOrder 4 is what an update must
// keep.
PromoAdmin storedItemPromotion()
{
    return PromoAdmin::fromApi(Json{{"id", "bn-7"}, {"title", " Pizza Week "}, {"subtitle", " Two for one "},
        {"imageUrl", "https://cdn.example/p.png"}, {"displayOrder", 4}, {"isActive", false}, {"actionType", "item"},
        {"actionTargetId", seed::menuItemId.toStdString()}, {"startsAt", "2026-03-01T00:00:00Z"},
        {"endsAt", "2026-03-31T23:59:00Z"}});
}

// Each slot builds its own PromoWorld, so backend routes, recorded requests and messages never
// carry over between tests.
class PromotionEditorStateTest : public QObject {
    Q_OBJECT

    // Picks `bytes` as a file called `name` through the file picker.
    static void pick(PromoWorld& world, PromotionEditState& state, const QString& name, const QByteArray& bytes)
    {
        // The fake picker lives only for this call and answers with the written path; runTask
        // waits until pickImage has finished.
        testsupport::FakeFilePicker picker;
        picker.answer(world.writeFile(name, bytes));
        runTask(state.pickImage(nullptr));
    }

private slots:
    // Each row names a fixture built in pictureChecks, the message a refused picture must report,
    // and whether the taken bytes must equal the input. The over-limit row is taken but changed,
    // since the test then checks it fits maxImageBytes, while random noise cannot be brought under
    // the limit and is refused.
    void pictureChecks_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message"); // "" = taken
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("JPEG named .png") << "jpeg" << PromotionEditState::onlyPngMessage << false;
        QTest::newRow("1536 x 1023") << "short" << PromotionEditState::wrongSizeMessage << false;
        QTest::newRow("broken header") << "broken" << PromotionEditState::invalidImageMessage << false;
        QTest::newRow("exactly 716,800 bytes") << "at limit" << QString() << true;
        QTest::newRow("716,801 bytes") << "over limit" << QString() << false;
        QTest::newRow("noise stays above") << "noise" << PromotionEditState::tooLargeMessage << false;
    }
    void pictureChecks()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        QFETCH(bool, sameBytes);
        QByteArray bytes;
        if (fixture == "jpeg") {
            QImage image(1536, 1024, QImage::Format_RGB32);
            image.fill(Qt::red);
            bytes = encoded(image, "JPG");
            // When no JPEG writer is available the encoder returns nothing, so the bytes are built
            // by hand: a non-PNG header followed by filler, still picked under a .png name.
            if (bytes.isEmpty())
                bytes = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(2000, 'j');
        } else if (fixture == "short") {
            bytes = flatPng(1536, 1023);
        } else if (fixture == "broken") {
            // Keeps the 8-byte PNG signature and replaces everything after it, so the file starts
            // like a PNG but cannot be decoded.
            bytes = flatPng().left(8) + QByteArray(64, '\x01');
        } else if (fixture == "at limit") {
            // Both limit rows pad the same small image; one byte decides between taking the file
            // unchanged and changing it.
            bytes = paddedPng(flatPng(), 716800);
        } else if (fixture == "over limit") {
            bytes = paddedPng(flatPng(), 716801);
        } else {
            bytes = noisePng();
        }
        QVERIFY(!bytes.isEmpty());

        PromoWorld world;
        PromotionEditState state(std::nullopt);
        world.watch(state);
        // A picture taken before stays when a later one is refused.
        const QByteArray previous = flatPng();
        pick(world, state, "first.png", previous);
        QCOMPARE(state.imageBytes().value_or(QByteArray()), previous);

        pick(world, state, "picked.png", bytes);
        // A refusal is reported as one non-failure message and leaves the earlier bytes in place.
        if (!message.isEmpty()) {
            QCOMPARE(world.texts(), QStringList{message});
            QVERIFY(!world.messages.list.first().isFailure());
            QCOMPARE(state.imageBytes().value_or(QByteArray()), previous);
            return;
        }
        QCOMPARE(world.texts(), QStringList());
        const QByteArray taken = state.imageBytes().value_or(QByteArray());
        // An accepted picture, changed or not, stays a 1536 x 1024 PNG within maxImageBytes; it
        // equals the input only in the at-limit row.
        QVERIFY(taken.size() <= PromotionEditState::maxImageBytes);
        QCOMPARE(taken == bytes, sameBytes);
        QVERIFY(PromotionEditState::isPng(taken));
        QCOMPARE(QImage::fromData(taken).size(), QSize(1536, 1024));

        // The create sends exactly the prepared bytes.
        state.setActionUrl("ovenlark.example/offers");
        runTask(state.save());
        const QList<FakeRequest> posts = world.requestsMatching("POST", "/api/v1/menu/banners");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().part("image")->bytes, taken);
        // The upload is named promotion.png whatever the picked file was called.
        QCOMPARE(posts.first().part("image")->fileName.value_or(QByteArray()), QByteArray("promotion.png"));
    }

    // An empty message means the save goes through. An address with no scheme passes and so does
    // an upper-case http scheme, while other schemes and a scheme with no host are refused with
    // one shared text.
    void actionChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message"); // "" = passes
        const QString invalid = QStringLiteral("Please enter a valid http/https URL.");
        QTest::newRow("blank") << "EXTERNAL_URL" << "   " << "Please enter an external URL.";
        QTest::newRow("ftp") << "EXTERNAL_URL" << "ftp://files.example/x" << invalid;
        QTest::newRow("mailto") << "EXTERNAL_URL" << "mailto:owner@ovenlark.example" << invalid;
        QTest::newRow("javascript") << "EXTERNAL_URL" << "javascript:alert(1)" << invalid;
        QTest::newRow("no host") << "EXTERNAL_URL" << "https://" << invalid;
        QTest::newRow("host and path") << "EXTERNAL_URL" << "ovenlark.example/offers" << "";
        QTest::newRow("http") << "EXTERNAL_URL" << "HTTP://ovenlark.example" << "";
        QTest::newRow("no item") << "ITEM" << "" << "Please select a menu item.";
        QTest::newRow("no category") << "CATEGORY" << "" << "Please select a category.";
    }
    void actionChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, url);
        QFETCH(QString, message);
        PromoWorld world;
        PromotionEditState state(std::nullopt);
        world.watch(state);
        state.selectActionType(type);
        state.setActionUrl(url);
        // A picture is supplied first so that only the action check can refuse the save.
        QVERIFY(state.acceptImageBytes(flatPng()));
        runTask(state.save());
        if (message.isEmpty()) {
            QVERIFY(world.messages.list.isEmpty());
            QCOMPARE(world.count("POST", "/api/v1/menu/banners"), 1);
            return;
        }
        QCOMPARE(world.texts(), QStringList{message});
        // A refused save sends neither the create nor the display-order lookup on the manage
        // route.
        QCOMPARE(world.count("POST", "/api/v1/menu/banners"), 0);
        QCOMPARE(world.count("GET", kManagePath), 0);
    }

    // A new promotion without a picture is refused before anything is sent;
    // two quick presses send one request.
    void saveGuards()
    {
        PromoWorld world;
        PromotionEditState state(std::nullopt);
        world.watch(state);
        state.setActionUrl("https://ovenlark.example");
        runTask(state.save());
        QCOMPARE(world.texts(), QStringList{PromotionEditState::pickImageMessage});
        world.messages.list.clear();

        QVERIFY(state.acceptImageBytes(flatPng()));
        // The create answer is delayed so the second save starts while the first is still waiting.
        world.backend.on("POST", "/api/v1/menu/banners", FakeResponse::json(201, {{"id", "n1"}}).after(200));
        QSignalSpy finished(&state, &PromotionEditState::finished);
        spawnDetached(state.save());
        spawnDetached(state.save());
        // isSaving is already true as soon as the first save has been started, before any answer
        // arrives.
        QVERIFY(state.isSaving());
        QVERIFY(spinUntil([&] { return finished.size() == 1; }));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(world.count("POST", "/api/v1/menu/banners"), 1);
        // Two presses give one display-order lookup, one create and a single finished carrying
        // true.
        QCOMPARE(world.count("GET", kManagePath), 1);
    }

    // The new promotion's body, with the next display order after 0, 4, 2.
    void newPromotionPayload()
    {
        PromoWorld world;
        // The next order is one more than the highest value, 4, giving 5.
        world.answerBanners(Json::array({banner("a", 0), banner("b", 4), banner("c", 2)}));
        PromotionEditState state(std::nullopt);
        QVERIFY(state.acceptImageBytes(flatPng()));
        state.setActionUrl(" ovenlark.example/offers ");
        runTask(state.save());
        const QList<FakeRequest> posts = world.requestsMatching("POST", "/api/v1/menu/banners");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QString::fromUtf8(posts.first().part("data")->bytes),
            QStringLiteral(R"({"title":"Promotion","subtitle":null,"actionType":"EXTERNAL_URL","actionTargetId":null,)"
                           R"("actionUrl":"https://ovenlark.example/offers","displayOrder":5,"isActive":true,)"
                           R"("startsAt":null,"endsAt":null,"applyToAllBranches":false,"branchId":")")
                + seed::branchId + QStringLiteral(R"("})"));
    }

    // An empty list gives 1, as do orders that are all zero or below; a string order such as "6"
    // is read as a number, giving 7.
    void nextDisplayOrder_data()
    {
        QTest::addColumn<Json>("banners");
        QTest::addColumn<qint64>("next");
        QTest::newRow("0, 4, 2") << Json::array({banner("a", 0), banner("b", 4), banner("c", 2)}) << qint64(5);
        QTest::newRow("none") << Json::array() << qint64(1);
        QTest::newRow("only zero and negative") << Json::array({banner("a", 0), banner("b", -3)}) << qint64(1);
        QTest::newRow("text order") << Json::array({banner("a", "6")}) << qint64(7);
    }
    void nextDisplayOrder()
    {
        QFETCH(Json, banners);
        QFETCH(qint64, next);
        PromoWorld world;
        world.answerBanners(banners);
        // The static lookup is called directly with a token from the fake backend, without an
        // editor, and must make exactly one manage request.
        const QString token = world.backend.issueToken();
        QCOMPARE(runTask(PromotionEditState::nextDisplayOrder(token, seed::branchId)), next);
        QCOMPARE(world.count("GET", kManagePath), 1);
    }

    // An existing promotion keeps its trimmed title, subtitle, times and
    // order; without a picked picture the update has no image part; PUT and
    // DELETE carry the branch and banner ids.
    void existingPromotionUploads()
    {
        PromoWorld world;
        PromotionEditState state(storedItemPromotion());
        QCOMPARE(state.selectedActionType(), PromotionEditState::itemType);
        QVERIFY(!state.isActive());
        // The stored promotion is inactive, so one toggle makes the update send isActive true.
        state.toggleActive();
        runTask(state.save());
        QList<FakeRequest> puts = world.requestsMatching("PUT", "/api/v1/menu/branches/");
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().path, "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/banners/bn-7");
        // Unlike the create, the update body has no applyToAllBranches or branchId, since the
        // branch travels in the path; the stored order 4 is sent as it is.
        QCOMPARE(QString::fromUtf8(puts.first().part("data")->bytes),
            QStringLiteral(R"({"title":"Pizza Week","subtitle":"Two for one","actionType":"ITEM","actionTargetId":")")
                + seed::menuItemId
                + QStringLiteral(R"(","actionUrl":null,"displayOrder":4,"isActive":true,)"
                                 R"("startsAt":"2026-03-01T00:00:00Z","endsAt":"2026-03-31T23:59:00Z"})"));
        QVERIFY(!puts.first().part("image"));
        // Because the order is kept, an update does not ask the manage route for the next one.
        QCOMPARE(world.count("GET", kManagePath), 0);

        PromotionEditState withPicture(storedItemPromotion());
        const QByteArray png = flatPng();
        QVERIFY(withPicture.acceptImageBytes(png));
        runTask(withPicture.save());
        puts = world.requestsMatching("PUT", "/api/v1/menu/branches/");
        QCOMPARE(puts.size(), 2);
        // The small flat PNG is sent byte for byte, not changed.
        QCOMPARE(puts.last().part("image")->bytes, png);

        QSignalSpy finished(&withPicture, &PromotionEditState::finished);
        // A confirmed delete goes to the same path as the update and emits finished once.
        runTask(withPicture.deleteConfirmed());
        const QList<FakeRequest> deletes = world.requestsMatching("DELETE", "/api/v1/menu/branches/");
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().path, "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/banners/bn-7");
        QCOMPARE(finished.size(), 1);
    }

    // A failed save keeps the editor open with its values and says the
    // generic text, never the server's.
    void failedSave()
    {
        PromoWorld world;
        world.backend.on("PUT", "/api/v1/menu/branches/*/banners/*", FakeResponse::json(500, {{"message", "SQL error"}}));
        PromotionEditState state(storedItemPromotion());
        world.watch(state);
        QSignalSpy finished(&state, &PromotionEditState::finished);
        runTask(state.save());
        // The server's message is not shown, only the generic text, and finished is not emitted,
        // so the editor stays open.
        QCOMPARE(world.texts(), QStringList{AppFeedback::genericErrorText});
        QVERIFY(finished.isEmpty());
        QVERIFY(!state.isSaving());
        // The selected target survives the failure, and isSaving is cleared again.
        QCOMPARE(state.selectedTargetId().value_or(QString()), seed::menuItemId);
    }

    // Both lists are asked for before either answers; labels are sorted
    // ignoring case and unnamed ones get a name.
    void targets()
    {
        PromoWorld world;
        FakeGate targets; // both lists load until the test has looked
        world.backend.on("GET", "/api/v1/menu/items",
            FakeResponse::json(200, {{"content", Json::array({Json{{"id", "i2"}, {"name", "zinger"}},
                                                     Json{{"id", "i1"}, {"name", "Apple pie"}}, Json{{"id", "i3"}},
                                                     Json{{"id", " "}, {"name", "No id"}}})}})
                .held(targets));
        world.backend.on("GET", "/api/v1/menu/categories",
            FakeResponse::json(200, {{"categories", Json::array({Json{{"id", "c1"}, {"name", "Burgers"}},
                                                        Json{{"id", "c2"}, {"name", ""}}})}})
                .held(targets));
        PromotionEditState state(std::nullopt);
        state.start();
        QVERIFY(state.isLoadingTargets());
        QVERIFY(spinUntil([&] {
            return world.count("GET", "/api/v1/menu/items") == 1 && world.count("GET", "/api/v1/menu/categories") == 1;
        }));
        // Both requests were seen while both answers are still held, so the two lists are asked
        // for together, not one after the other.
        QVERIFY(state.isLoadingTargets());
        targets.release();
        QVERIFY(spinUntil([&] { return !state.isLoadingTargets(); }));
        // Case is ignored when sorting, so Apple pie comes before Unnamed Item and zinger is last;
        // the item with a blank id is left out and the one with no name becomes Unnamed Item.
        QCOMPARE(state.itemOptions(), (QList<PromoActionOption>{{"i1", "Apple pie"}, {"i3", "Unnamed Item"}, {"i2", "zinger"}}));
        // An empty name is treated like a missing one and becomes Unnamed Category.
        QCOMPARE(state.categoryOptions(), (QList<PromoActionOption>{{"c1", "Burgers"}, {"c2", "Unnamed Category"}}));
        const FakeRequest items = world.requestsMatching("GET", "/api/v1/menu/items").first();
        // The item list request carries the selected branch as its branchId query value.
        QCOMPARE(seed::queryValue(items, "branchId").value_or(QString()), seed::branchId);
    }

    void failingTargetList()
    {
        PromoWorld world;
        // Only the category list fails; one generic message is reported instead of the server's
        // text, and the test expects no item options either.
        world.backend.on("GET", "/api/v1/menu/categories", FakeResponse::json(500, {{"message", "boom"}}));
        PromotionEditState state(std::nullopt);
        world.watch(state);
        state.start();
        QVERIFY(spinUntil([&] { return !state.isLoadingTargets(); }));
        QCOMPARE(world.texts(), QStringList{AppFeedback::genericErrorText});
        QVERIFY(state.itemOptions().isEmpty());
    }

    // A target no longer listed shows as "Current (...)" and is kept by the save.
    void unlistedTarget()
    {
        PromoWorld world;
        const QString id = QStringLiteral("12345678-aaaa-4bbb-8ccc-123456789abc");
        PromoAdmin stored = storedItemPromotion();
        stored.actionTargetId = id;
        PromotionEditState state(stored);
        state.start();
        // The label shows the first eight characters of the id followed by three dots, and it is
        // set before the lists have loaded.
        QCOMPARE(state.actionTargetLabel(), QStringLiteral("Current (12345678...)"));
        QVERIFY(spinUntil([&] { return !state.isLoadingTargets(); }));
        QCOMPARE(state.actionTargetLabel(), QStringLiteral("Current (12345678...)"));
        const auto sheet = state.targetSheetOptions();
        QVERIFY(sheet);
        // The current target is listed first in the sheet, under the same label.
        QCOMPARE(sheet->first(), (PromoActionOption{id, "Current (12345678...)"}));
        runTask(state.save());
        const QList<FakeRequest> puts = world.requestsMatching("PUT", "/api/v1/menu/branches/");
        QCOMPARE(puts.size(), 1);
        const Json data = *json::parse(puts.first().part("data")->bytes);
        // The save sends the unlisted id unchanged.
        QCOMPARE(QString::fromStdString(data["actionTargetId"]), id);
    }

    // Switching the type clears the target and the address; stored types
    // open normalised.
    void actionTypes()
    {
        PromoWorld world;
        PromoAdmin stored = storedItemPromotion();
        stored.actionType = "EXTERNAL_URL";
        stored.actionUrl = " https://ovenlark.example/a ";
        PromotionEditState state(stored);
        // The stored address is trimmed when the editor opens.
        QCOMPARE(state.actionUrl(), QStringLiteral("https://ovenlark.example/a"));
        state.selectActionType("ITEM");
        // Switching to ITEM clears the address, and switching away from ITEM clears the chosen
        // target.
        QCOMPARE(state.actionUrl(), QString());
        QVERIFY(!state.selectedTargetId());
        state.selectTarget("i1");
        state.selectActionType("EXTERNAL_URL");
        QVERIFY(!state.selectedTargetId());

        stored.actionType = "banner";
        // An unknown stored type opens as an external URL, a padded lower-case type is matched
        // after trimming and ignoring case, and a new editor defaults to external URL.
        QCOMPARE(PromotionEditState(stored).selectedActionType(), PromotionEditState::externalUrlType);
        stored.actionType = " category ";
        QCOMPARE(PromotionEditState(stored).selectedActionType(), PromotionEditState::categoryType);
        QCOMPARE(PromotionEditState(std::nullopt).selectedActionType(), PromotionEditState::externalUrlType);
    }

    // A page closed while its save or delete waits shows nothing; the write
    // still reaches its end.
    void closedEditorStaysQuiet()
    {
        PromoWorld world;
        FakeGate deleted; // answered once the editor has gone
        world.backend.on("DELETE", "/api/v1/menu/branches/*/banners/*", FakeResponse::status(204).held(deleted));
        auto state = std::make_unique<PromotionEditState>(storedItemPromotion());
        world.watch(*state);
        QSignalSpy finished(state.get(), &PromotionEditState::finished);
        // The delete runs detached so the editor can be closed and destroyed while its request is
        // held.
        spawnDetached(state->deleteConfirmed());
        QVERIFY(spinUntil([&] { return world.count("DELETE", "/api/v1/menu/branches/") == 1; }));
        state->close();
        state.reset();
        deleted.release();
        // The exchange must still finish after the editor is gone; once events are flushed,
        // neither a message nor finished may have appeared.
        QVERIFY(spinUntil([&] { return world.backend.exchangesEnded("DELETE", "/api/v1/menu/branches/"); }));
        testsupport::flushEvents();
        QVERIFY(world.messages.list.isEmpty());
        QCOMPARE(finished.size(), 0);
    }
};

} // namespace

OVENLARK_TEST(PromotionEditorStateTest)
#include "tst_promotion_editor_state.moc"
