// Orders whose texts are hostile: markup in every field is shown as the text
// it is, on the card and in the incoming-order dialog. Renders go to
// /tmp/hostile-review/.

#include "live_orders/live_orders_fixture.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/live_orders_screen.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"

#include <QPlainTextEdit>

#include <QDir>
#include <QTest>

using namespace livetest;
using testsupport::click;

namespace {

const QString markup = QStringLiteral("<img src=\"file:///tmp/hostile.png\"><b>bold</b>");

QString hostileShotDir()
{
    const QString dir = QStringLiteral("/tmp/hostile-review");
    QDir().mkpath(dir);
    return dir;
}

// Every text of the order carries markup.
Json markupOrder(const QString& id, const QString& branch)
{
    Json row = testsupport::OrderFixture::order(id, branch, QStringLiteral("PLACED"), 4, 2400);
    const std::string m = markup.toStdString();
    row["orderNumber"] = "<b>1042</b>";
    row["customerName"] = "Ayesha " + m;
    row["customerPhone"] = "+92 300 1234567 " + m;
    row["branchName"] = "Central " + m;
    row["paymentMethod"] = "cod " + m;
    row["notes"] = "Ring twice " + m;
    row["deliveryAddress"] = {{"formattedAddress", "House 12, " + m}, {"instructions", "Gate " + m}};
    row["items"] = Json::array(
        {Json{{"name", "Pizza " + m}, {"quantity", 2}, {"unitPrice", 950},
             {"selections", {{"size " + m, "Large " + m}, {"crust", "Thin " + m}}}, {"addOns", Json::array({"Olives " + m})},
             {"note", "No onions " + m}},
            Json{{"name", "Garlic Bread " + m}, {"unitPrice", 500}}});
    return row;
}

} // namespace

class TestHostileOrders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyAppTheme(buildAppTheme()); }
    void cleanup()
    {
        Timings::reset();
        AppFeedback::resetState();
    }

    // The card of an order with markup in every field draws the tags as text.
    void markupOnTheCardIsText()
    {
        ScreenWorld w;
        w.withoutIncomingCheck();
        w.orders.add(markupOrder(QStringLiteral("hostile-1"), seed::branchId));
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(w.ready());
        LiveOrderCard* card = w.card(QStringLiteral("hostile-1"));
        QVERIFY(card);
        const QStringList faults = testsupport::markupDrawnAsMarkup(&screen, QStringLiteral("<img"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(card->view().address.contains(markup));
        QVERIFY(testsupport::waitStill(w.nav.get()));
        QVERIFY(w.nav->grab().save(hostileShotDir() + QStringLiteral("/hostile_markup_screen_1280.png")));
        QVERIFY(card->grab().save(hostileShotDir() + QStringLiteral("/hostile_markup_card_only.png")));
    }

    // The incoming-order dialog of that order: its labels and tooltips show
    // the tags as written.
    void markupInTheDialogIsText()
    {
        testsupport::NavigatorWindow window(1280, 720);
        const Json source = markupOrder(QStringLiteral("hostile-2"), seed::branchId);
        const Json candidate{{"id", "hostile-2"}, {"_dialogBranchName", "Central " + markup.toStdString()}};
        const IncomingOrderContent c = incoming_order::readContent(source, candidate, QDateTime::currentDateTime());
        SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
        QVERIFY(testsupport::spinUntil([&] { return window.nav->topDialog() != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(dialog);
        QVERIFY(livetest::graceOver(dialog));
        const QStringList faults = testsupport::markupDrawnAsMarkup(dialog, QStringLiteral("<img"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The markup is there, as text: in labels and in the tooltips of the cut lines.
        int literal = 0;
        for (const QString& text : testsupport::shownTexts(dialog))
            literal += text.count(markup);
        QVERIFY2(literal >= 4, qPrintable(QString::number(literal)));
        QVERIFY(window.nav->grab().toImage().save(hostileShotDir() + QStringLiteral("/hostile_markup_dialog_1280.png")));
        click(dialog->closeButton());
        QVERIFY(testsupport::spinUntil([&] { return asked.isDone(); }));
    }

    // An order whose texts are 100 KB without a break: at 1280 x 720 the
    // dialog keeps the close cross in view; a long text shows its beginning,
    // and one click on it shows the whole text.
    void hugeUnbrokenTextsKeepTheButtonsInView()
    {
        testsupport::NavigatorWindow window(1280, 720);
        const std::string huge(100 * 1024, 'W');
        Json source = testsupport::OrderFixture::order(QStringLiteral("huge-1"), seed::branchId, QStringLiteral("PLACED"));
        source["orderNumber"] = huge;
        source["customerName"] = huge;
        source["customerPhone"] = huge;
        source["paymentMethod"] = huge;
        source["deliveryAddress"] = {{"formattedAddress", huge}};
        source["items"] = Json::array({Json{{"name", huge}, {"quantity", 1}, {"unitPrice", 950},
                                            {"selections", {{huge, huge}}}, {"note", huge}}});
        const Json candidate{{"id", "huge-1"}, {"_dialogBranchName", huge}};
        const IncomingOrderContent c = incoming_order::readContent(source, candidate, QDateTime::currentDateTime());
        SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
        QVERIFY(testsupport::spinUntil([&] { return window.nav->topDialog() != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(dialog);
        QVERIFY(livetest::graceOver(dialog));
        const QRect view = window.nav->rect();
        const auto inView = [&](QWidget* w) {
            const QRect r(w->mapTo(window.nav.get(), QPoint(0, 0)), w->size());
            return w->isVisible() && view.contains(r) && !w->visibleRegion().isEmpty();
        };
        // The answer buttons stay in view in the dialog's footer, whatever
        // the content above them; so does the close cross.
        QVERIFY(inView(dialog->closeButton()));
        QVERIFY(inView(dialog->rejectButton()));
        QVERIFY(inView(dialog->primaryButton()));
        QVERIFY(window.nav->grab().toImage().save(hostileShotDir() + QStringLiteral("/huge_dialog_1280x720.png")));

        // The address, one click away.
        QLabel* address = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>(QStringLiteral("longText"))) {
            auto* label = w->findChild<QLabel*>();
            if (label && label->isVisible() && !address)
                address = label;
        }
        QVERIFY(address);
        QVERIFY(address->text().size() < 600);
        click(address);
        QVERIFY(spinUntil([&] {
            auto* shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("fullText"));
            return shown && shown->isVisible();
        }));
        QPlainTextEdit* full = dialog->findChild<QPlainTextEdit*>(QStringLiteral("fullText"));
        QVERIFY(full && full->isVisible());
        QVERIFY(full->toPlainText().endsWith(QString::fromStdString(huge))); // the whole of it
        QVERIFY(inView(dialog->closeButton()));
        QVERIFY(inView(dialog->primaryButton()));
        QVERIFY(window.nav->grab().toImage().save(hostileShotDir() + QStringLiteral("/huge_dialog_expanded_1280x720.png")));
        // A real click on Accept answers the order.
        click(dialog->primaryButton());
        QVERIFY(testsupport::spinUntil([&] { return asked.isDone(); }));
        QVERIFY(asked.resultNow() == IncomingOrderAnswer::accept);
    }
};

OVENLARK_TEST(TestHostileOrders)
#include "tst_hostile_orders.moc"
