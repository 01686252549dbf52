// The settings pages hand the keyboard focus on at every page change as the
// kit's rule says, against the fake backend: back from the branch picker the
// ring is on the switch that opened it (or, opened by the pointer, on
// nothing, so Space opens no "Deactivate Branch"); back from a charge saved,
// on the charge's tile built anew with the list; after a charge is added or
// a Retry has hidden, the charges page holds the focus and the next Tab
// reads into it. Nothing a key does there sends a request.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/branches/branch_select_screen.h"
#include "screens/settings/charge_editor_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/settings/tax_management_state.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace billingtest;
using testsupport::click;
using testsupport::tabTo;

namespace {

const QByteArray kBranchesPrefix = "/api/v1/admin/branches";

// The requests that could change something (anything but a read).
qsizetype writesSent(const ScreenFixture& world)
{
    qsizetype n = 0;
    for (const FakeRequest& r : world.backend.requests())
        n += r.method != "GET";
    return n;
}

QWidget* visibleNamed(QWidget* root, const QString& name)
{
    for (auto* w : root->findChildren<QWidget*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// The visible charge tiles of `page`, top to bottom.
QList<QAbstractButton*> chargeTiles(QWidget* page)
{
    QList<QAbstractButton*> out;
    for (auto* tile : page->findChildren<QAbstractButton*>(QStringLiteral("chargeTile")))
        if (tile->isVisible())
            out << tile;
    std::sort(out.begin(), out.end(),
        [&](QWidget* a, QWidget* b) { return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y(); });
    return out;
}

QWidget* backOf(QWidget* page)
{
    for (auto* b : page->findChildren<AppIconButton*>())
        if (b->isVisible() && b->toolTip() == QLatin1String("Back"))
            return b;
    return nullptr;
}

bool pagesStill(ScreenFixture& world)
{
    return spinUntil([&] { return !world.nav()->isTransitionRunning(); }) && testsupport::waitStill(world.nav());
}

} // namespace

class TestSettingsPageChanges : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    void pageChangesInSettings_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("holder"); // "switch" or "tile" (with its ring), or "frame" (none)
        QTest::addColumn<QString>("next"); // the control the next Tab reaches (a tile: the next one)
        QTest::newRow("branch picker, Back by key") << "picker back key" << "switch" << "branchActiveToggle";
        QTest::newRow("branch picker, a branch chosen by key") << "picker choose key" << "switch" << "branchActiveToggle";
        QTest::newRow("branch picker, Back by pointer") << "picker back pointer" << "frame" << "branchActiveToggle";
        QTest::newRow("a charge saved") << "charge saved" << "tile" << "chargeTile";
        QTest::newRow("a charge added") << "charge added" << "frame" << "addChargeButton";
        QTest::newRow("a Retry that hides") << "retry" << "frame" << "addChargeButton";
    }
    void pageChangesInSettings()
    {
        QFETCH(QString, change);
        QFETCH(QString, holder);
        QFETCH(QString, next);
        ScreenFixture world(1280);
        QApplication::setActiveWindow(world.nav());
        QVERIFY(QTest::qWaitForWindowActive(world.nav()));
        QWidget* page = nullptr;
        QPointer<QWidget> opener;
        if (change.startsWith(QLatin1String("picker"))) {
            auto* settings = world.show(new SettingsScreen());
            page = settings;
            QWidget* switchButton = testsupport::waitShown(settings, QStringLiteral("switchBranchButton"));
            QVERIFY(switchButton);
            QVERIFY(testsupport::waitShown(settings, QStringLiteral("branchActiveToggle")));
            QVERIFY(pagesStill(world));
            opener = switchButton;
            const bool byKey = change.endsWith(QLatin1String("key"));
            if (byKey) {
                QVERIFY(tabTo(switchButton));
                QTest::keyClick(switchButton, Qt::Key_Space);
            } else {
                click(switchButton);
            }
            BranchSelectScreen* picker = nullptr;
            QVERIFY(spinUntil([&] { return (picker = qobject_cast<BranchSelectScreen*>(world.nav()->currentPage())); }));
            QVERIFY(spinUntil([&] { return picker->cards().size() == 2; }));
            QVERIFY(pagesStill(world));
            if (change == QLatin1String("picker choose key")) {
                QAbstractButton* harbour = nullptr;
                for (BranchCard* card : picker->cards())
                    if (card->accessibleName() == QLatin1String("Ovenlark Harbour"))
                        harbour = card;
                QVERIFY(harbour);
                QVERIFY(tabTo(harbour));
                QTest::keyClick(harbour, Qt::Key_Return);
            } else if (byKey) {
                QVERIFY(tabTo(backOf(picker)));
                QTest::keyClick(backOf(picker), Qt::Key_Return);
            } else {
                click(backOf(picker));
            }
            QVERIFY(spinUntil([&] { return world.nav()->currentPage() == settings; }));
            if (change == QLatin1String("picker choose key"))
                QVERIFY(spinUntil([&] { return settings->state()->selectedBranchId() == seed::secondBranchId; }));
        } else {
            // Two charges on the page (none after a failure), as the backend keeps them.
            const Json rules = Json::array({chargeRow("r1", "Service", "TAX", true), chargeRow("r2", "VAT", "TAX", true)});
            const bool editing = change.startsWith(QLatin1String("charge"));
            if (editing)
                answerCharges(world, rules);
            else
                world.backend.on("GET", kChargesPath, FakeResponse::json(500, {{"message", "Database down"}}));
            auto* taxes = world.show(new TaxManagementScreen(seed::branchId));
            page = taxes;
            QVERIFY(spinUntil([&] { return taxes->state()->loadedBranchId().has_value() && !taxes->state()->isLoading(); }));
            QVERIFY(testsupport::waitSettled(taxes->body()));
            QVERIFY(pagesStill(world));
            answerCharges(world, rules);
            if (editing) {
                // The charge's tile, or "Add Charge", pressed by key.
                const bool adding = change == QLatin1String("charge added");
                opener = adding ? visibleNamed(taxes, QStringLiteral("addChargeButton")) : chargeTiles(taxes).value(0);
                QVERIFY(opener);
                QVERIFY(tabTo(opener));
                QTest::keyClick(opener, Qt::Key_Space);
                ChargeEditorScreen* editor = nullptr;
                QVERIFY(spinUntil([&] { return (editor = qobject_cast<ChargeEditorScreen*>(world.nav()->currentPage())); }));
                QVERIFY(pagesStill(world));
                for (auto [field, text] : {std::pair{editor->nameField(), QStringLiteral("Service")},
                                           std::pair{editor->amountField(QStringLiteral("CASH")), QStringLiteral("5")}}) {
                    QVERIFY(tabTo(field));
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(field, text);
                }
                QWidget* save = visibleNamed(editor, QStringLiteral("saveChargeButton"));
                QVERIFY(save);
                QVERIFY(tabTo(save));
                QTest::keyClick(save, Qt::Key_Return);
                QVERIFY(spinUntil([&] {
                    return testsupport::toastText() == (adding ? TaxManagementState::addedText : TaxManagementState::updatedText);
                }));
            } else {
                auto* error = taxes->findChild<MessageState*>(QStringLiteral("chargesError"));
                QVERIFY(error && error->isRetryShown());
                QVERIFY(tabTo(error->retryButton()));
                QTest::keyClick(error->retryButton(), Qt::Key_Space);
            }
            QVERIFY(spinUntil([&] {
                return world.nav()->currentPage() == taxes && taxes->state()->body() == TaxManagementState::Body::rules;
            }));
            QVERIFY(testsupport::waitSettled(taxes->body()));
        }
        QVERIFY(pagesStill(world));
        testsupport::flushEvents();

        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        auto* frame = page->findChild<AdaptiveAdminScaffold*>();
        if (holder == QLatin1String("switch")) {
            QCOMPARE(focused, opener.data());
        } else if (holder == QLatin1String("tile")) {
            // The charge's tile, built anew with the list.
            QVERIFY(!opener);
            QCOMPARE(focused, static_cast<QWidget*>(chargeTiles(page).value(0)));
        } else {
            QVERIFY2(focused == frame, focused->metaObject()->className());
        }

        if (holder == QLatin1String("frame")) {
            // Space and Return act on nothing: no dialog, no page, no request.
            const qsizetype writes = writesSent(world);
            const int reads = world.count("GET", kChargesPath);
            const int depth = world.nav()->depth();
            QTest::keyClick(focused, Qt::Key_Space);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            testsupport::flushEvents();
            QVERIFY(pagesStill(world));
            QCOMPARE(world.nav()->openDialogCount(), 0);
            QCOMPARE(world.nav()->depth(), depth);
            QCOMPARE(writesSent(world), writes);
            QCOMPARE(world.count("GET", kChargesPath), reads);
            QCOMPARE(QApplication::focusWidget(), focused);
        }
        // The next Tab reads on from the place in reading order: after the
        // switch comes the branch's on/off switch, which only now takes the
        // ring; on the charges page the next charge, or the first stop after Back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 holder == QLatin1String("tile") ? static_cast<QWidget*>(chargeTiles(page).value(1)) : visibleNamed(page, next));
        QCOMPARE(world.nav()->openDialogCount(), 0);
        QVERIFY(sent(world, "PATCH", kBranchesPrefix).isEmpty());
        QVERIFY(sent(world, "PUT", kBranchesPrefix).isEmpty());
    }

    // "Save Charge" closes the editor, and the rule's tile, built anew with
    // the list, takes the focus back: with its ring when the editor was
    // opened by key, none (the page holds it) when by the pointer. The next
    // Tab reads on from the tile, also when the rule has moved (switched off,
    // it goes after the active ones).
    void savedChargeKeepsThePlace_data()
    {
        QTest::addColumn<QString>("change"); // "amount" or "switched off"
        QTest::addColumn<bool>("byKey");     // the editor opened, changed and saved by keys
        QTest::addColumn<QString>("rule");   // the rule opened
        QTest::addColumn<QStringList>("order"); // the tiles after the save
        const QStringList same{"Delivery", "Service", "VAT", "Zeta"};
        const QStringList moved{"Service", "VAT", "Delivery", "Zeta"};
        QTest::newRow("amount, by key") << "amount" << true << "Service" << same;
        QTest::newRow("switched off, by key") << "switched off" << true << "Delivery" << moved;
        QTest::newRow("amount, by the pointer") << "amount" << false << "Service" << same;
        QTest::newRow("switched off, by the pointer") << "switched off" << false << "Delivery" << moved;
    }
    void savedChargeKeepsThePlace()
    {
        QFETCH(QString, change);
        QFETCH(bool, byKey);
        QFETCH(QString, rule);
        QFETCH(QStringList, order);
        ScreenFixture world(1280);
        QApplication::setActiveWindow(world.nav());
        QVERIFY(QTest::qWaitForWindowActive(world.nav()));
        // The backend keeps what is saved.
        auto rows = std::make_shared<Json>(Json::array({chargeRow("r1", "Delivery", "FEE", true),
            chargeRow("r2", "Service", "TAX", true), chargeRow("r3", "VAT", "TAX", true),
            chargeRow("r4", "Zeta", "TAX", false)}));
        world.backend.on("GET", kChargesPath, [rows](const FakeRequest&) { return FakeResponse::json(200, {{"rules", *rows}}); });
        world.backend.on("PUT", kChargesPath + "/*", [rows](const FakeRequest& r) {
            const Json body = r.json().value_or(Json::object());
            for (Json& row : *rows) {
                if (QString::fromStdString(row.value("id", std::string())) == r.pathSegments().last()) {
                    row["isActive"] = body.value("isActive", true);
                    row["paymentMethodValues"] = body.value("paymentMethodValues", Json::array());
                }
            }
            return FakeResponse::json(200, body);
        });
        auto* taxes = world.show(new TaxManagementScreen(seed::branchId));
        QVERIFY(spinUntil([&] { return taxes->state()->body() == TaxManagementState::Body::rules; }));
        QVERIFY(testsupport::waitSettled(taxes->body()));
        QVERIFY(pagesStill(world));
        const auto tiles = [&] {
            QList<QAbstractButton*> out;
            for (auto* tile : taxes->findChildren<QAbstractButton*>(QStringLiteral("chargeTile")))
                if (tile->isVisible())
                    out << tile;
            std::sort(out.begin(), out.end(), [&](QWidget* a, QWidget* b) {
                return a->mapTo(taxes, QPoint()).y() < b->mapTo(taxes, QPoint()).y();
            });
            return out;
        };
        const auto tileOf = [&](const QString& name) -> QAbstractButton* {
            for (QAbstractButton* tile : tiles())
                if (tile->accessibleName() == name)
                    return tile;
            return nullptr;
        };
        const auto press = [&](QWidget* target) {
            if (!byKey) {
                click(target);
                return;
            }
            QVERIFY(tabTo(target));
            QTest::keyClick(target, Qt::Key_Space);
        };
        const QPointer<QAbstractButton> opened = tileOf(rule);
        QVERIFY(opened);
        press(opened);
        ChargeEditorScreen* editor = nullptr;
        QVERIFY(spinUntil([&] { return (editor = qobject_cast<ChargeEditorScreen*>(world.nav()->currentPage())); }));
        QVERIFY(pagesStill(world));
        if (change == QLatin1String("amount")) {
            QLineEdit* cash = editor->amountField(QStringLiteral("CASH"));
            if (byKey)
                QVERIFY(tabTo(cash));
            else
                click(cash);
            QTest::keyClick(cash, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(cash, QStringLiteral("7"));
        } else {
            press(visibleNamed(editor, QStringLiteral("activeToggle")));
        }
        press(visibleNamed(editor, QStringLiteral("saveChargeButton")));
        QVERIFY(spinUntil([&] { return testsupport::toastText() == TaxManagementState::updatedText; }));
        QVERIFY(spinUntil([&] {
            return world.nav()->currentPage() == taxes && taxes->state()->body() == TaxManagementState::Body::rules;
        }));
        QVERIFY(testsupport::waitSettled(taxes->body()));
        QVERIFY(pagesStill(world));
        testsupport::flushEvents();
        QStringList shown;
        for (QAbstractButton* tile : tiles())
            shown << tile->accessibleName();
        QCOMPARE(shown, order);
        QAbstractButton* saved = tileOf(rule);
        QVERIFY(saved && saved != opened.data()); // built anew with the list

        QWidget* focused = QApplication::focusWidget();
        auto* frame = taxes->findChild<AdaptiveAdminScaffold*>();
        if (byKey) {
            QCOMPARE(focused, static_cast<QWidget*>(saved));
        } else {
            QVERIFY2(focused == frame, focused ? focused->metaObject()->className() : "no focus");
            // Space and Return act on nothing.
            const qsizetype writes = writesSent(world);
            QTest::keyClick(focused, Qt::Key_Space);
            QTest::keyClick(focused, Qt::Key_Return);
            QVERIFY(pagesStill(world));
            QCOMPARE(world.nav()->currentPage(), taxes);
            QCOMPARE(writesSent(world), writes);
            QCOMPARE(QApplication::focusWidget(), focused);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tileOf(order.at(order.indexOf(rule) + 1))));
    }
};

OVENLARK_TEST(TestSettingsPageChanges)
#include "tst_settings_page_changes.moc"
