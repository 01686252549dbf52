#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The menu pages' states against the demo backend in-process, as an owner
// new to the console would try them: the seeded menu with its pictures, an
// item switched off (it leaves Featured), a sixth featured, a seventh
// refused, and the layout kept for the next visit.

#include "menu/menu_fixture.h"
#include "support/signed_in.h"

#include "demo_backend.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

std::optional<MenuStockItem> named(const MenuStockState& s, const QString& name)
{
    for (const MenuStockItem& i : s.items()) {
        if (i.name == name)
            return i;
    }
    return std::nullopt;
}

} // namespace

class MenuDemoTest : public QObject {
    Q_OBJECT
private slots:
    void anOwnerTriesTheMenuPages()
    {
        testsupport::DemoConsole demo;
        testsupport::storeSelectedBranch(demo::gulbergBranchId);
        menutest::runTask(AdminSession::instance().hydrateIfNeeded());

        // Edit Menu: the categories by their names and orders, the duplicate.
        EditMenuState list;
        menutest::runTask(list.loadData());
        QVERIFY(list.items().size() >= 30);
        QStringList chips;
        for (const MenuCategory& c : list.chips())
            chips << EditMenuState::chipLabel(c);
        // The inactive Seasonal Specials still names its items; unordered ones come last.
        QCOMPARE(chips, (QStringList{"Pizzas", "Burgers", "Hot Drinks", "Cold Drinks", "Catering Platters", "Desserts",
                            "Seasonal Specials"}));
        QVERIFY(!list.duplicates().isEmpty());

        // A picture of the menu: 720 x 720.
        const MenuItemRecord& first = list.items().first();
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(first.imageUrl))));
        QVERIFY(menutest::spinUntil([&] { return reply->isFinished(); }));
        QCOMPARE(QImage::fromData(reply->readAll()).size(), QSize(720, 720));

        // Menu & Stock.
        MenuStockState stock;
        menutest::runTask(stock.loadData());
        QCOMPARE(stock.featuredCount(), 5);
        menutest::runTask(stock.setAvailability(*named(stock, "Margherita"), false));
        QVERIFY(!named(stock, "Margherita")->isAvailable);
        QVERIFY(!named(stock, "Margherita")->isFeatured);
        QCOMPARE(stock.featuredCount(), 4);
        menutest::runTask(stock.setFeatured(*named(stock, "Latte"), true));
        menutest::runTask(stock.setFeatured(*named(stock, "Cheesecake"), true));
        QCOMPARE(stock.featuredCount(), 6);
        menutest::Messages messages(stock);
        menutest::runTask(stock.setFeatured(*named(stock, "Cola"), true));
        QCOMPARE(messages.texts(), QStringList{MenuStockState::featureLimitText});
        QVERIFY(!named(stock, "Cola")->isFeatured);
        // The other branch keeps its own flags.
        bool availableElsewhere = false;
        for (const Json& item : demo.backend.store().menuFor(demo::dhaBranchId, QString()))
            availableElsewhere = availableElsewhere || (item["name"] == "Margherita" && item["available"] == true);
        QVERIFY(availableElsewhere);

        stock.setLayoutMode(MenuLayoutMode::grid3);
        MenuStockState nextVisit;
        nextVisit.restoreLayoutPreference();
        QCOMPARE(nextVisit.layoutMode(), MenuLayoutMode::grid3);
    }
};

OVENLARK_TEST(MenuDemoTest)
#include "tst_menu_demo.moc"

#endif
