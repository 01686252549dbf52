// Every record a mouse can open, the keys can: the tiles of Taxes & Charges,
// Edit Menu, templates, promotions and feedback are tab stops with a ring;
// Space and Return open them, and a double click opens them once. Buttons a
// tile holds stay stops of their own, read right after it.

#include "support/screen_fixture.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/feedback/feedback_screen.h"
#include "screens/feedback/feedback_widgets.h"
#include "screens/menu/edit_menu_screen.h"
#include "screens/promotions/promotions_screen.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/templates/template_screen.h"
#include "widgets/app_buttons.h"
#include "widgets/tap_tile.h"

#include <QApplication>
#include <QSet>
#include <QTest>

#include <functional>

using namespace testsupport;

namespace {

// A screen with tiles, and the name its tiles go by.
struct TileScreenKind {
    std::function<QWidget*()> make;
    QString tileName;
};

TileScreenKind tileScreenKind(const QString& kind)
{
    if (kind == QLatin1String("charge"))
        return {[] { return new TaxManagementScreen(); }, QStringLiteral("chargeTile")};
    if (kind == QLatin1String("menu item"))
        return {[] { return new EditMenuScreen; }, QStringLiteral("menuItemTile")};
    if (kind == QLatin1String("template"))
        return {[] { return new TemplateScreen; }, QStringLiteral("templateTile")};
    if (kind == QLatin1String("promotion"))
        return {[] { return new PromotionsScreen; }, QStringLiteral("promoTile")};
    return {[] { return new FeedbackScreen; }, QStringLiteral("feedbackCard")};
}

const QStringList kTileKinds{"charge", "menu item", "template", "promotion", "review"};

// Shows the screen of `kind` in an active window and answers its first tile.
TapTile* firstTileOn(ScreenFixture& world, const QString& kind)
{
    const TileScreenKind screen = tileScreenKind(kind);
    world.show(screen.make());
    auto* tile = waitShown<TapTile>(world.nav()->currentPage(), screen.tileName);
    if (!tile || !world.waitStill())
        return nullptr;
    QApplication::setActiveWindow(world.nav());
    return QTest::qWaitForWindowActive(world.nav()) ? tile : nullptr;
}

} // namespace

class TestTapTiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Timings::reset(); }

    // Reached by Tab (ringed), then Space or Return opens the record's page
    // once; a double click is one tap too, though the tile still stands
    // under the second press. Nothing else is opened.
    void eachTileOpensOncePerGesture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("gesture");
        for (const QString& kind : kTileKinds) {
            for (const char* gesture : {"Tab, Space", "Tab, Return", "double click"})
                QTest::newRow(qPrintable(kind + QStringLiteral(": ") + QLatin1String(gesture)))
                    << kind << QString::fromLatin1(gesture);
        }
    }
    void eachTileOpensOncePerGesture()
    {
        QFETCH(QString, kind);
        QFETCH(QString, gesture);
        ScreenFixture world(1280);
        TapTile* tile = firstTileOn(world, kind);
        QVERIFY(tile);
        QWidget* list = world.nav()->currentPage();
        const int depth = world.nav()->depth();
        QSignalSpy taps(tile, &QAbstractButton::clicked);
        if (gesture == QLatin1String("double click")) {
            doubleClick(tile);
            QVERIFY(!tile->hasFocus()); // a click gives a tile no focus
        } else {
            QVERIFY(tabTo(tile));
            if (gesture.endsWith(QLatin1String("Space")))
                world.save(QStringLiteral("tile_focus_") + QString(kind).replace(QLatin1Char(' '), QLatin1Char('_')));
            QTest::keyClick(tile, gesture.endsWith(QLatin1String("Space")) ? Qt::Key_Space : Qt::Key_Return);
        }
        QVERIFY(spinUntil([&] { return world.nav()->depth() > depth && !world.nav()->isTransitionRunning(); }));
        flushEvents();
        QCOMPARE(taps.size(), 1);
        QCOMPARE(world.nav()->depth(), depth + 1);
        QVERIFY(world.nav()->currentPage() != list);
    }

    // A tile's own buttons (a template's edit and delete) come right after
    // it when tabbing, and before it going back.
    void aTilesOwnButtonsFollowIt()
    {
        ScreenFixture world(1280);
        auto* tile = static_cast<TemplateTile*>(firstTileOn(world, QStringLiteral("template")));
        QVERIFY(tile);
        QVERIFY(tabTo(tile));
        QTest::keyClick(tile, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tile->editButton());
        QTest::keyClick(tile->editButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tile->deleteButton());
        QTest::keyClick(tile->deleteButton(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), tile->editButton());
        QTest::keyClick(tile->editButton(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tile));
    }

    // A review that names no order opens nothing, so Tab passes it by: the
    // keys never rest on a card where Space and Return would do nothing.
    void aReviewWithoutAnOrderIsNoStop()
    {
        ScreenFixture world(1280);
        world.backend.on("GET", "/api/v1/admin/reviews/branches/*",
            FakeResponse::json(200,
                {{"content", Json::array({Json{{"id", "review-8"}, {"orderId", "ord-0996"}, {"orderNumber", "996"},
                                              {"customerName", "Usman"}, {"food", {{"rating", 5}, {"text", "Hot"}}}},
                                 Json{{"id", "review-9"}, {"customerName", "Sana"},
                                     {"food", {{"rating", 4}, {"text", "Good"}}}}})},
                    {"totalElements", 2}}));
        auto* screen = world.show(new FeedbackScreen);
        QVERIFY(spinUntil([&] { return screen->cards().size() == 2; }));
        QVERIFY(world.waitStill());
        QApplication::setActiveWindow(world.nav());
        QVERIFY(QTest::qWaitForWindowActive(world.nav()));
        FeedbackCard* opens = screen->cards().at(0)->canOpen() ? screen->cards().at(0) : screen->cards().at(1);
        FeedbackCard* none = opens == screen->cards().at(0) ? screen->cards().at(1) : screen->cards().at(0);
        QVERIFY(opens->canOpen() && !none->canOpen());
        QSet<QWidget*> reached;
        for (int i = 0; i < 40; ++i) {
            QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : world.nav();
            QTest::keyClick(from, Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        QVERIFY(reached.contains(opens));
        QVERIFY(!reached.contains(none));
    }
};

OVENLARK_TEST(TestTapTiles)
#include "tst_tap_tiles.moc"
