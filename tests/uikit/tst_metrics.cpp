/*
 * Checks the adaptive layout numbers of the admin UI against fixed tables at the width
 * breakpoints, and checks several small widgets that use them. The static functions of
 * AdaptiveAdminScaffold and AdaptiveDialog are tested by width alone. A live scaffold is then
 * resized across 768 to watch its drawer become a side panel and its body take a width limit. The
 * remaining slots cover plain labels, skeleton placeholders and the shared shimmer ticker, metric
 * cards, status pills, and the toggle switch by mouse and by keyboard.
 */
#include "support/run_task.h"
#include "support/test_registry.h"

#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_shimmer.h"
#include "widgets/metric_card.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/kit_glyphs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

using namespace testsupport;

class TestAdaptiveMetrics : public QObject {
    Q_OBJECT
private slots:
    void widthTable_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("bodyWidth"); // -1: the body is left as it is
        QTest::addColumn<qreal>("gap");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("panel");
        QTest::addColumn<qreal>("dialogMax"); // with 560 / 520 / 500
        QTest::addColumn<qreal>("dialogRadius");
        //                     w     scale  pad  body    gap radius panel dialog dlgR
        QTest::newRow("767") << 767 << 1.0 << 0.0 << -1.0 << 10.0 << 18.0 << 238.0 << 520.0 << 22.0;
        // Rows come in pairs on each side of a breakpoint (767/768, 1179/1180, 1449/1450), so each
        // pair checks that the change happens exactly at the higher width. Each expected body
        // width equals a base times the scale: 900 × 0.98 = 882, 1040 × 0.95 = 988, 1040 × 0.93 =
        // 967.2 and 1040 × 0.90 = 936.
        QTest::newRow("768") << 768 << 0.98 << 12.0 << 882.0 << 10.0 << 18.0 << 238.0 << 420.0 << 18.0;
        QTest::newRow("1179") << 1179 << 0.98 << 12.0 << 882.0 << 10.0 << 18.0 << 238.0 << 420.0 << 18.0;
        QTest::newRow("1180") << 1180 << 0.95 << 14.0 << 988.0 << 14.0 << 22.0 << 284.0 << 460.0 << 18.0;
        QTest::newRow("1300") << 1300 << 0.95 << 14.0 << 988.0 << 14.0 << 22.0 << 284.0 << 460.0 << 18.0;
        QTest::newRow("1449") << 1449 << 0.95 << 14.0 << 988.0 << 14.0 << 22.0 << 284.0 << 460.0 << 18.0;
        QTest::newRow("1450") << 1450 << 0.93 << 14.0 << 967.2 << 18.0 << 24.0 << 300.0 << 460.0 << 18.0;
        QTest::newRow("1699") << 1699 << 0.93 << 14.0 << 967.2 << 18.0 << 24.0 << 300.0 << 460.0 << 18.0;
        QTest::newRow("1700") << 1700 << 0.90 << 14.0 << 936.0 << 18.0 << 24.0 << 300.0 << 460.0 << 18.0;
    }
    void widthTable()
    {
        QFETCH(int, w);
        QFETCH(qreal, scale);
        QFETCH(qreal, padding);
        QFETCH(qreal, bodyWidth);
        QFETCH(qreal, gap);
        QFETCH(qreal, radius);
        QFETCH(qreal, panel);
        QFETCH(qreal, dialogMax);
        QFETCH(qreal, dialogRadius);
        // The value for each width must equal the scale column, which then also serves as the
        // expected density textScale.
        QCOMPARE(AdaptiveAdminScaffold::compactScale(w), scale);
        QCOMPARE(AdaptiveAdminScaffold::adaptivePagePadding(w), padding);
        const auto body = AdaptiveAdminScaffold::adaptiveBodyWidth(w);
        if (bodyWidth < 0) {
            // Below 768, both the body width and the density are absent together.
            QVERIFY(!body);
            QVERIFY(!AdaptiveAdminScaffold::adaptiveDensity(w));
        } else {
            QVERIFY(body);
            // The optional is read only after the presence check. It is compared with a 1e-9
            // tolerance because values such as 967.2 are not exact in binary.
            QVERIFY(qAbs(*body - bodyWidth) < 1e-9);
            QCOMPARE(AdaptiveAdminScaffold::adaptiveDensity(w)->textScale, scale);
        }
        const SidePanelMetrics m = AdaptiveAdminScaffold::sidePanelMetrics(w);
        // The 767 row repeats the 768 panel values, but they are compared only from 768 upward.
        if (w >= 768) {
            QCOMPARE(m.outerGap, gap);
            QCOMPARE(m.bodyRadius, radius);
            QCOMPARE(m.panelWidth, panel);
        }
        QCOMPARE(AdaptiveDialog::constraints(w).maxWidth, dialogMax);
        QCOMPARE(AdaptiveDialog::constraints(w).minWidth, 0.0);
        // The dialog radius drops from 22 to 18 at the 768 breakpoint, and the maximum width drops
        // from 520 to 420 there before rising to 460 from 1180.
        QCOMPARE(AdaptiveDialog::radius(w), dialogRadius);
        // Wide dialogs are held to the same limits.
        if (w >= 768)
            QCOMPARE(AdaptiveDialog::constraints(w, 720, 620, 560).maxWidth, w >= 1180 ? 460.0 : 420.0);
    }

    void widthClassesAndDialogMetrics()
    {
        // isTablet has no upper bound, so even 5000 counts. AdaptiveDialog, however, calls 1180
        // desktop and not tablet.
        QVERIFY(!AdaptiveAdminScaffold::isTablet(767) && AdaptiveAdminScaffold::isTablet(768));
        QVERIFY(AdaptiveAdminScaffold::isTablet(5000));
        QVERIFY(!AdaptiveDialog::isTablet(1180) && AdaptiveDialog::isDesktop(1180));
        QVERIFY(!AdaptiveAdminScaffold::isWideDesktop(1449) && AdaptiveAdminScaffold::isWideDesktop(1450));
        // Below 768 the inset is taller (18) than wide (16); from 768 the vertical inset drops to
        // 12, and from 1180 the horizontal inset grows to 24.
        QCOMPARE(AdaptiveDialog::insetPadding(767), QMarginsF(16, 18, 16, 18));
        QCOMPARE(AdaptiveDialog::insetPadding(768), QMarginsF(18, 12, 18, 12));
        QCOMPARE(AdaptiveDialog::insetPadding(1180), QMarginsF(24, 12, 24, 12));
        // A horizontal argument of 34 replaces the default 24 at 1180, while the vertical inset
        // stays 12.
        QCOMPARE(AdaptiveDialog::insetPadding(1180, 34, 18, 20), QMarginsF(34, 12, 34, 12));
        QCOMPARE(AdaptiveDialog::panelPadding(767), QMargins(18, 18, 18, 16));
        QCOMPARE(AdaptiveDialog::actionButtonHeight(768), 40.0);
        QCOMPARE(AdaptiveDialog::headerIconSize(767), 68.0);
        // A tablet limit of 760 gives exactly 760 whatever the scale.
        QCOMPARE(*AdaptiveAdminScaffold::adaptiveBodyWidth(900, 1040, 760), 760.0);
    }

    void scaffoldSwitchesLayoutAt768()
    {
        AdaptiveAdminScaffold scaffold(new QWidget);
        int built = 0;
        // The builder names its widget by the asPanel flag, so later checks can tell whether the
        // scaffold asked for a slide-in drawer or a fixed panel.
        scaffold.setDrawerBuilder([&](QWidget*, bool asPanel) {
            ++built;
            auto* w = new QWidget;
            w->setObjectName(asPanel ? "panel" : "drawer");
            return w;
        });
        QWidget* menu = AdaptiveAdminScaffold::drawerLeading();
        scaffold.setAppBar(menu);
        scaffold.resize(767, 600);
        scaffold.show();
        QVERIFY(!scaffold.hasSidePanel());
        QVERIFY(menu->isVisible());
        // At 767 the leading menu button is the only way in, and clicking it opens the drawer
        // variant.
        static_cast<QAbstractButton*>(menu)->click();
        QVERIFY(scaffold.isDrawerOpen());
        QCOMPARE(scaffold.slideInDrawer()->objectName(), QStringLiteral("drawer"));

        scaffold.resize(768, 600);
        // The change to panel mode is awaited with spinUntil rather than checked straight after
        // resize.
        QVERIFY(spinUntil([&] { return !menu->isVisible(); }));
        QVERIFY(scaffold.hasSidePanel());
        // 238 and 10 are the panel width and outer gap from the 768 row of widthTable. Crossing
        // the breakpoint also closes the drawer that was open.
        QCOMPARE(scaffold.sidePanel()->width(), 238);
        QCOMPARE(scaffold.sidePanel()->x(), 10);
        QVERIFY(!scaffold.isDrawerOpen());

        scaffold.resize(1300, 800);
        // Worked example for the next check: 1300 − 14 − 284 − 14 − 14 − 2 = 972. That is under
        // the 988 limit, so the expected body width is 972 − 28 = 944.
        QCOMPARE(scaffold.sidePanel()->width(), 284);
        // The body sits in the frame right of the panel, at most 988 wide, padded by 14.
        QCOMPARE(scaffold.bodyGeometry().width(), qMin(988, 1300 - 14 - 284 - 14 - 14 - 2) - 28);
    }

    void pageWithoutDrawerGetsLimitButNoFrame()
    {
        auto* body = new QWidget;
        AdaptiveAdminScaffold scaffold(body);
        scaffold.resize(1300, 800);
        scaffold.show();
        QVERIFY(!scaffold.hasSidePanel());
        // With no drawer builder there is no panel and the frame stays hidden, yet the 988 limit
        // still applies to the body.
        QVERIFY(!scaffold.bodyFrame()->isVisible());
        // The body is 988 − 28 = 960 wide and centred: (1300 − 988) / 2 + 14 = 170.
        QCOMPARE(body->width(), 988 - 28);
        QCOMPARE(body->mapTo(&scaffold, QPoint(0, 0)).x(), (1300 - 988) / 2 + 14);
        // 0.95 is compactScale(1300). At 700, below 768, the body takes the full width and the
        // scale goes back to 1.0.
        QCOMPARE(appTextScaleOf(body), 0.95);
        scaffold.resize(700, 800);
        QCOMPARE(body->width(), 700);
        QCOMPARE(appTextScaleOf(body), 1.0);
    }

    void plainLabelNeverReadsMarkup()
    {
        // The text holds a bold tag and an img tag; the label must keep both verbatim and must not
        // render them.
        PlainLabel label("<b>Table 4</b> <img src=x>");
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QStringLiteral("<b>Table 4</b> <img src=x>"));
        QVERIFY(!label.openExternalLinks());
    }

    void skeletonLines()
    {
        // For a width of 200 the three line widths are 85%, 70% and 55% of it: 170, 140 and 110.
        const auto widths = AppSkeleton::lineWidths(200);
        QCOMPARE(qRound(widths[0]), 170);
        QCOMPARE(qRound(widths[1]), 140);
        QCOMPARE(qRound(widths[2]), 110);
        std::unique_ptr<QWidget> lines(AppSkeleton::lines());
        lines->resize(200, lines->sizeHint().height());
        lines->show();
        const auto parts = lines->findChildren<AppSkeleton*>();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0]->width(), 170);
        QCOMPARE(parts[2]->width(), 110);
        // The lines are 22 px apart, and the whole group hints a height of 56.
        QCOMPARE(parts[2]->y() - parts[1]->y(), 22);
        QCOMPARE(lines->sizeHint().height(), 56);

        AppSkeleton circle(40, 40, AppSkeleton::Shape::Circle, 6);
        // A circle reports a radius of 0 even though 6 is passed. With no width and a height of 10
        // the radius is 12, and block(80) gives 16.
        QCOMPARE(circle.radius(), 0.0);
        QCOMPARE(AppSkeleton(std::nullopt, 10).radius(), 12.0);
        QCOMPARE(AppSkeleton::block(80)->radius(), 16.0);
    }

    void shimmerTickerRunsOnlyWhileVisible()
    {
        ShimmerTicker& ticker = ShimmerTicker::instance();
        // The ticker is one shared instance, so it must already be stopped here; any skeleton
        // shown by an earlier slot has to be gone.
        QVERIFY(!ticker.isRunning());
        {
            AppSkeleton skeleton(100, 20);
            QVERIFY(!ticker.isRunning());
            skeleton.show();
            QVERIFY(ticker.isRunning());
            skeleton.hide();
            QVERIFY(!ticker.isRunning());
            // The skeleton is shown again and then destroyed at the end of the scope, so the next
            // check requires destruction alone to stop the ticker.
            skeleton.show();
        }
        QVERIFY(!ticker.isRunning());
    }

    void metricCardCompactRule_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("compact");
        // At window width 1000, a 120-high cell is compact and a 160-high one is not. At 1180 even
        // a 200-high cell is compact, while at 1179 it is not.
        QTest::newRow("short cell") << 1000 << 120 << true;
        QTest::newRow("tall cell") << 1000 << 160 << false;
        QTest::newRow("wide window") << 1180 << 200 << true;
        QTest::newRow("narrow window") << 1179 << 200 << false;
    }
    void metricCardCompactRule()
    {
        QFETCH(int, window);
        QFETCH(int, cell);
        QFETCH(bool, compact);
        QWidget win;
        win.resize(window, 600);
        auto* card = new MetricCard(glyph::Trend, Qt::yellow, Qt::black, "Orders", "128", "+4%", Qt::green, &win);
        // The card is 240 wide in every row; only its height comes from the data.
        card->setGeometry(0, 0, 240, cell);
        QCOMPARE(card->isCompact(), compact);
        // The corner radius is 16 from a 1180 window and 18 below it. Asked statically with no
        // cell height, isCompact gives false.
        QCOMPARE(card->cornerRadius(), window >= 1180 ? 16.0 : 18.0);
        QCOMPARE(MetricCard::isCompact(1000, std::nullopt), false);
    }

    void metricCardBadgeColourCanChange()
    {
        QWidget win;
        win.resize(1000, 400);
        auto* card = new MetricCard(glyph::Trend, Qt::yellow, Qt::black, "Orders", "128", "+4%",
                                    AppColors::success, &win);
        card->setGeometry(0, 0, 240, 160);
        win.show();
        // Both grabs come from the same shown card, so any change between them comes only from the
        // new badge text and colour.
        const QImage before = card->grab().toImage();
        card->setBadge("-3%");
        card->setBadgeColor(AppColors::error);
        QCOMPARE(card->badgeColor(), QColor(AppColors::error));
        const QImage after = card->grab().toImage();
        // The badge text is painted in the new colour somewhere in the top right.
        bool found = false;
        // Only the top half and right half are scanned. A pixel counts as the error red when red
        // is above 180 and green and blue are both below 90.
        for (int y = 0; y < after.height() / 2 && !found; ++y)
            for (int x = after.width() / 2; x < after.width() && !found; ++x)
            {
                const QColor c = after.pixelColor(x, y);
                found = c.red() > 180 && c.green() < 90 && c.blue() < 90; // the error red
            }
        QVERIFY(found);
        QVERIFY(before != after);
    }

    void pillsAndToggle()
    {
        StatusPill pill("READY", Qt::green, true);
        // A compact pill uses 8 × 5 padding and 11 px text; a non-compact pill uses 10 × 6 padding
        // and 12 px text.
        QCOMPARE(pill.padding(), QMargins(8, 5, 8, 5));
        QCOMPARE(pill.fontPx(), 11.0);
        pill.setCompact(false);
        QCOMPARE(pill.padding(), QMargins(10, 6, 10, 6));
        QCOMPARE(pill.fontPx(), 12.0);

        ActiveTogglePill toggle(52, 30);
        int taps = 0;
        toggle.setOnTap([&] { ++taps; });
        toggle.show();
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
        QCOMPARE(taps, 1);
        QVERIFY(!toggle.isActive()); // the pill never flips itself
        // Being busy does not block taps, so the second click is counted. Being disabled does
        // block them, so the third click is not.
        toggle.setBusy(true);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
        QCOMPARE(taps, 2);
        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
        QCOMPARE(taps, 2);
        // The shadow of a disabled toggle goes away over time, so the check waits for it.
        QVERIFY(spinUntil([&] { return !toggle.hasShadow(); }));

        const QRectF off = toggle.knobRect();
        QCOMPARE(off.width(), 22.0);
        toggle.setActive(true);
        // setActive animates the knob, so the knob is measured only after the animation ends.
        // Active, its right edge sits 3 px inside the track.
        QVERIFY(toggle.isAnimating());
        QVERIFY(spinUntil([&] { return !toggle.isAnimating(); }));
        QCOMPARE(toggle.knobRect().right(), toggle.trackRect().right() - 3);
    }

    // A switch is a tab stop like a button: Tab reaches it, its ring is
    // drawn, Space taps it (once per press) and Return does nothing; a
    // disabled switch is passed over.
    void toggleByKeyboard()
    {
        auto* body = new QWidget;
        auto* layout = new QHBoxLayout(body);
        auto* before = new QLineEdit;
        auto* toggle = new ActiveTogglePill(52, 30);
        auto* disabled = new ActiveTogglePill(52, 30);
        disabled->setEnabled(false);
        auto* after = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(toggle), static_cast<QWidget*>(disabled),
                 static_cast<QWidget*>(after)})
            layout->addWidget(w);
        int taps = 0;
        toggle->setOnTap([&] { ++taps; });
        // The scaffold is the top-level window here; the last check expects the window itself to
        // end up holding the focus.
        AdaptiveAdminScaffold window(body);
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        // One Tab from the line edit must land on the enabled switch.
        QVERIFY(toggle->hasFocus());
        QImage focused(toggle->size(), QImage::Format_ARGB32);
        focused.fill(Qt::transparent);
        toggle->render(&focused);
        // This image is filled now but rendered only after the focus has left the switch, so the
        // two renders differ only by focus.
        QImage unfocused(toggle->size(), QImage::Format_ARGB32);
        unfocused.fill(Qt::transparent);
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(taps, 1);
        // Return must not tap, so the count stays at 1.
        QTest::keyClick(toggle, Qt::Key_Return);
        QCOMPARE(taps, 1);
        QTest::keyClick(toggle, Qt::Key_Tab);
        QVERIFY(after->hasFocus()); // the disabled switch is no stop
        toggle->render(&unfocused);
        QVERIFY(focused != unfocused); // the ring was drawn while it held the focus

        // Disabled while it holds the focus: the page holds it, never the
        // next control.
        QTest::keyClick(after, Qt::Key_Backtab);
        QVERIFY(toggle->hasFocus());
        // Disabling the focused switch moves the focus to none of its neighbours, not even the
        // disabled one.
        toggle->setEnabled(false);
        QVERIFY(!toggle->hasFocus() && !after->hasFocus() && !before->hasFocus() && !disabled->hasFocus());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&window));
    }
};
OVENLARK_TEST(TestAdaptiveMetrics)
#include "tst_metrics.moc"
