// The page's motion and the tab row's remembered offset: switches of the
// stage content, the period row, chip counts and the app bar's subtitle run
// their animations without holding the state back, and stop for good; the
// tab row's scroll offset survives taps and a page opened again.

#include "live_orders/live_orders_fixture.h"
#include "support/stepped_animations.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/orders/live_orders_screen.h"
#include "services/admin_session.h"
#include "theme/app_theme.h"
#include "widgets/app_top_bar.h"
#include "widgets/fade_slide_effect.h"
#include "widgets/page_storage.h"
#include "widgets/plain_label.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

using namespace livetest;

namespace {

// The stage switch's render is taken this far into its fade, about a third
// of its way (the test steps the animations).
constexpr int intoStageSwitchMs = 90;

// A row that counts its paints.
class CountingRow : public QWidget {
public:
    explicit CountingRow(int* paints, QWidget* parent)
        : QWidget(parent), m_paints(paints)
    {
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent*) override { ++*m_paints; }

private:
    int* m_paints;
};

bool running(QAbstractAnimation* a)
{
    return a->state() == QAbstractAnimation::Running;
}

QScrollBar* tabBar(ScreenWorld& w)
{
    return w.screen->stageTabs()->horizontalScrollBar();
}

} // namespace

class TestLiveOrdersMotion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyAppTheme(buildAppTheme()); }
    void init() { PageStorage::clearForTests(); }
    void cleanup()
    {
        Timings::reset();
        PageStorage::clearForTests(); // the offset is kept for the run: later pages would find it
    }

    // Halfway through a fade, a column of 2,000 rows (80,000 px) in a scroll
    // area is rendered only where it can be seen: a few rows are painted, not
    // every one, and no picture of the whole column is made.
    void fadeRendersOnlyTheVisiblePart()
    {
        int paints = 0;
        QScrollArea area;
        area.resize(400, 300);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 2000; ++i)
            layout->addWidget(new CountingRow(&paints, column));
        area.setWidget(column);
        area.setWidgetResizable(true);
        auto* effect = new FadeSlideEffect(column);
        column->setGraphicsEffect(effect);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.verticalScrollBar()->setValue(40000);
        effect->setProgress(0.5, 30);
        paints = 0;
        const QImage shown = area.grab().toImage();
        QVERIFY(!shown.isNull());
        QVERIFY2(paints > 0 && paints < 40, qPrintable(QString::number(paints)));
    }

    // A new subtitle is there at once and comes in over 220 ms; the first one simply appears.
    void subtitleComesIn()
    {
        AppTopBar bar(QStringLiteral("Live Orders"));
        bar.resize(600, 64);
        bar.setSubtitle(QStringLiteral("Loading..."));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(!running(bar.subtitleAnimation()));
        bar.setSubtitle(QStringLiteral("Ovenlark Central"));
        QCOMPARE(bar.subtitle(), QStringLiteral("Ovenlark Central"));
        QVERIFY(running(bar.subtitleAnimation()));
        QVERIFY(bar.subtitleLabel()->contentsMargins().left() > 0);
        QCOMPARE(bar.subtitleAnimation()->duration(), 220);
        bar.setSubtitle(QStringLiteral("Ovenlark Central")); // the same text starts nothing new
        QVERIFY(spinUntil([&] { return !running(bar.subtitleAnimation()); }, 10000));
        QCOMPARE(bar.subtitleLabel()->contentsMargins().left(), 0);
        QCOMPARE(bar.subtitleLabel()->palette().color(QPalette::WindowText).alpha(), 255);
    }

    // A tab tap switches the state at once while the content fades and slides in
    // over the old picture; the next tap works during the switch; everything
    // comes to rest with the effects off.
    void stageSwitchRunsBesideTheState()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 2);
        w.addOrders("p", "PREPARING", 3);
        LiveOrdersScreen& screen = w.show(1000);
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 2; }));
        QVERIFY(spinUntil([&] { return !running(screen.stageTransition()); }, 10000));
        QVERIFY(!screen.stageContent()->graphicsEffect()->isEnabled());

        testsupport::SteppedAnimations animations;
        testsupport::click(screen.chip(AdminOrderBucket::preparing));
        QCOMPARE(screen.state()->selectedBucket(), AdminOrderBucket::preparing);
        QVERIFY(running(screen.stageTransition()));
        QCOMPARE(screen.stageTransition()->duration(), 260);
        auto* effect = static_cast<FadeSlideEffect*>(screen.stageContent()->graphicsEffect());
        QVERIFY(effect->isEnabled());
        QVERIFY(effect->opacity() < 1.0);
        auto* before = screen.findChild<FadeOutPicture*>();
        QVERIFY(before && before->isVisible());
        QVERIFY(before->testAttribute(Qt::WA_TransparentForMouseEvents));
        animations.step(intoStageSwitchMs);
        QVERIFY(running(screen.stageTransition()));
        testsupport::saveRender(w.nav.get(), QStringLiteral("live_orders_1000_switching"));
        // Taps land on the new content while it comes in.
        testsupport::click(screen.chip(AdminOrderBucket::delivered));
        QCOMPARE(screen.state()->selectedBucket(), AdminOrderBucket::delivered);
        QVERIFY(running(screen.filtersTransition()));
        for (int ms = 0; ms < 1000 && (running(screen.stageTransition()) || running(screen.filtersTransition())); ms += 16)
            animations.step(16); // frame by frame, as the screen would
        QVERIFY(!running(screen.stageTransition()) && !running(screen.filtersTransition()));
        QVERIFY(!effect->isEnabled());
        QVERIFY(!before->isVisible());
        QVERIFY(!screen.filtersRow()->graphicsEffect()->isEnabled());
        QVERIFY(screen.filtersRow()->isVisible());
    }

    // A changed count on a shown tab scales in; its fill follows the selection; both stop.
    void chipsAnimateCountAndFill()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 7);
        LiveOrdersScreen& screen = w.show(1000);
        ChipTab* chip = screen.chip(AdminOrderBucket::newOrders);
        QVERIFY(spinUntil([&] { return chip->count() == 7; }));
        QVERIFY(spinUntil([&] { return !running(chip->countAnimation()); }, 10000));
        w.addOrders("m", "PLACED", 1);
        testsupport::click(screen.chip(AdminOrderBucket::ready));
        QVERIFY(running(screen.chip(AdminOrderBucket::ready)->fillAnimation()));
        QVERIFY(running(chip->fillAnimation()));
        QSignalSpy countStates(chip->countAnimation(), &QAbstractAnimation::stateChanged);
        testsupport::click(chip); // back on New Orders: a fresh poll and counts bring the eighth order
        QVERIFY(spinUntil([&] { return chip->count() == 8; }));
        QVERIFY(!countStates.isEmpty());
        QCOMPARE(countStates.first().first().value<QAbstractAnimation::State>(), QAbstractAnimation::Running);
        QCOMPARE(chip->countAnimation()->duration(), 160);
        QVERIFY(spinUntil([&] { return !running(chip->countAnimation()) && !running(chip->fillAnimation()); }, 10000));
    }

    // The tab row's offset, scrolled by the wheel, stays put across tab taps and
    // is found again by the page opened anew; it is clamped to the row's range.
    void tabRowOffsetIsKept()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 1);
        LiveOrdersScreen& screen = w.show(700);
        QVERIFY(tabBar(w)->maximum() > 100);
        QWidget* viewport = screen.stageTabs()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(-240, 0), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        const int offset = tabBar(w)->value();
        QVERIFY(offset > 0);
        QCOMPARE(PageStorage::read(LiveOrdersScreen::stageTabsStorageKey).toDouble(), double(offset));

        ChipTab* shown = nullptr;
        for (AdminOrderBucket stage : order_record::allBuckets()) {
            ChipTab* c = screen.chip(stage);
            const QRect r(c->mapTo(viewport, QPoint()), c->size());
            if (r.left() >= 0 && r.right() < viewport->width() && stage != AdminOrderBucket::newOrders)
                shown = c;
        }
        QVERIFY(shown);
        testsupport::click(shown);
        testsupport::flushEvents();
        QCOMPARE(tabBar(w)->value(), offset);

        w.show(700);
        QVERIFY(spinUntil([&] { return tabBar(w)->value() == offset; }, 10000));

        PageStorage::write(LiveOrdersScreen::stageTabsStorageKey, 100000.0);
        w.show(700);
        QVERIFY(spinUntil([&] { return tabBar(w)->maximum() > 0 && tabBar(w)->value() == tabBar(w)->maximum(); }, 10000));
    }
};

OVENLARK_TEST(TestLiveOrdersMotion)
#include "tst_live_orders_motion.moc"
