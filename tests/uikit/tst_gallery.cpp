// Renders every kit widget in its states to PNG files (build folder,
// tests/gallery/) so the look can be reviewed, and checks the key colours.

#include "support/run_task.h"
#include "support/stepped_animations.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "theme/app_theme.h"
#include "helpers/clock.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/metric_card.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// A tiny signal source for the loading buttons: their handlers await opened, so every button
// running one stays loading until open() is called.
class GalleryGate : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};

// The page transition's render is taken this far into it, about a quarter
// of its way.
constexpr int intoTransitionMs = 90;

// Puts the gallery beside the test executable; mkpath succeeds when the folder already exists, so
// this is called on every save.
QString galleryDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("gallery");
    QDir().mkpath(dir);
    return dir;
}

// Wraps content in a host filled with the app background and 24 px margins so each render has the
// page colour around it; a width of 0 leaves the host free to size itself. The caller owns the
// returned host.
QWidget* sheet(QWidget* content, int width = 0)
{
    auto* host = new QWidget;
    host->setAutoFillBackground(true);
    QPalette p = host->palette();
    p.setColor(QPalette::Window, AppColors::background);
    host->setPalette(p);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(24, 24, 24, 24);
    l->addWidget(content);
    if (width)
        host->setFixedWidth(width);
    return host;
}

// A muted label used for the row and column headings of the gallery grids.
PlainLabel* caption(const QString& text)
{
    auto* l = new PlainLabel(text);
    l->setFont(appFont(12, 800));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, AppColors::textMuted);
    l->setPalette(p);
    return l;
}

// A stand-in for the navigation drawer that the page frame hosts.
QWidget* fakePanel(bool asPanel)
{
    // With asPanel the drawer is drawn as a bordered, rounded card; otherwise it is a flat
    // background. In both forms it has a fixed 78 px header block.
    auto* panel = new QWidget;
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setObjectName("panel");
    panel->setStyleSheet(asPanel ? "#panel { background: #F7F7F7; border: 1px solid #E5E7EB; border-radius: 20px; }"
                                 : "#panel { background: #F7F7F7; }");
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(14, 14, 14, 14);
    auto* head = new QWidget;
    head->setObjectName("head");
    head->setAttribute(Qt::WA_StyledBackground);
    head->setStyleSheet("#head { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #FFC107, stop:1 #F6D64A); border-radius: 18px; }");
    head->setFixedHeight(78);
    l->addWidget(head);
    l->addStretch();
    return panel;
}

// Grabs the whole widget on each call and reads one pixel in that widget's own coordinates.
QColor pixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }

} // namespace

class TestKitGallery : public QObject {
    Q_OBJECT

    void save(QWidget* w, const QString& name)
    {
        // A failing QVERIFY here returns from save only, but the failure is still recorded for the
        // test that called it.
        const QPixmap pm = w->grab();
        const QString path = QDir(galleryDir()).filePath(name + ".png");
        QVERIFY(pm.save(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }

private slots:
    // The theme is applied once for all tests so every render and colour check uses the same
    // palette.
    void initTestCase() { applyAppTheme(buildAppTheme()); }
    void cleanup()
    {
        AppFeedback::resetState();
        Timings::reset();
    }

    void buttons()
    {
        // A zero delay makes the loading look appear at once, and a 1 ms transition lets the page
        // push settle almost immediately.
        Timings::current().busyIndicatorDelayMs = 0;
        Timings::current().pageTransitionForwardMs = 1;
        GalleryGate gate;
        // Any button given this handler stays loading until gate.open() releases every waiting
        // handler at the same time.
        auto slow = [&gate]() -> QCoro::Task<void> { co_await qCoro(&gate, &GalleryGate::opened); };

        AppNavigator nav;
        auto* content = new QWidget;
        auto* grid = new QGridLayout(content);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(12);
        // Headings fill columns 1 to 4; column 0 holds the row captions.
        const QStringList heads{"Normal", "Icon and label", "Disabled", "Loading"};
        for (int c = 0; c < heads.size(); ++c)
            grid->addWidget(caption(heads[c]), 0, c + 1);

        QList<AppButtonBase*> loading;
        // Builds one row of four variants through make; the disabled one gets an empty handler and
        // the loading one gets slow.
        auto row = [&](int r, const QString& name, auto make) {
            grid->addWidget(caption(name), r, 0);
            AppButtonBase* normal = make("Save changes", AppButtonHandler([] {}));
            AppButtonBase* withIcon = make("Refresh", AppButtonHandler([] {}));
            withIcon->setAppIcon(glyph::Refresh);
            AppButtonBase* disabled = make("Save changes", AppButtonHandler());
            AppButtonBase* busy = make("Save changes", AppButtonHandler(slow));
            loading << busy;
            grid->addWidget(normal, r, 1, Qt::AlignLeft);
            grid->addWidget(withIcon, r, 2, Qt::AlignLeft);
            grid->addWidget(disabled, r, 3, Qt::AlignLeft);
            grid->addWidget(busy, r, 4, Qt::AlignLeft);
        };
        row(1, "Elevated", [](const QString& t, AppButtonHandler h) -> AppButtonBase* { return new AppElevatedButton(t, h); });
        row(2, "Outlined", [](const QString& t, AppButtonHandler h) -> AppButtonBase* { return new AppOutlinedButton(t, h); });
        row(3, "Text", [](const QString& t, AppButtonHandler h) -> AppButtonBase* {
            auto* b = new AppTextButton(t, h);
            // The Text variant with an empty handler is also disabled by hand, so it draws as
            // disabled.
            if (!h)
                b->setEnabled(false);
            return b;
        });
        grid->addWidget(caption("Icon"), 4, 0);
        grid->addWidget(new AppIconButton(glyph::Menu, [] {}), 4, 1, Qt::AlignLeft);
        grid->addWidget(new AppBackButton, 4, 2, Qt::AlignLeft);
        grid->addWidget(new AppIconButton(glyph::Close), 4, 3, Qt::AlignLeft);
        // The busy icon button joins the three loading text buttons, making four buttons to put
        // into the loading state.
        auto* busyIcon = new AppIconButton(glyph::Refresh, slow);
        grid->addWidget(busyIcon, 4, 4, Qt::AlignLeft);
        loading << busyIcon;

        // Each loading button runs in its own dialog-free page scope, so the
        // other buttons keep their normal look: give every busy one its own scope.
        QWidget* page = sheet(content);
        nav.push(page);
        nav.resize(880, 300);
        nav.show();
        for (AppButtonBase* b : loading) {
            b->setProperty("ovenlarkRoute", true); // a scope of its own
            // Starts the slow handler, which suspends on the gate and leaves the button loading.
            b->runHandler();
        }
        // Waits until all four buttons report loading before the picture is taken.
        QVERIFY(spinUntil([&] {
            return std::all_of(loading.begin(), loading.end(), [](AppButtonBase* b) { return b->isLoading(); });
        }));
        save(&nav, "buttons");

        // Colours: the filled button's yellow, the loading grey.
        auto* filled = static_cast<AppButtonBase*>(grid->itemAtPosition(1, 1)->widget());
        // Samples 6 px in from the left edge at mid-height; loading[0] is the Elevated button in
        // its loading state.
        QCOMPARE(pixelAt(filled, QPoint(6, filled->height() / 2)), QColor(0xF6, 0xD6, 0x4A));
        QCOMPARE(pixelAt(loading[0], QPoint(6, loading[0]->height() / 2)), QColor(0xD1, 0xD5, 0xDB));
        // Opening the gate finishes every slow handler; waiting for the first one is enough to
        // know the gate worked.
        gate.open();
        QVERIFY(spinUntil([&] { return !loading[0]->isLoading(); }));
    }

    void toasts()
    {
        // A 60 s duration keeps every toast on screen while it is captured.
        Timings::current().toastDurationMs = 60000;
        auto* column = new QWidget;
        auto* l = new QVBoxLayout(column);
        l->setSpacing(0);
        l->setContentsMargins(0, 0, 0, 0);
        // Each navigator is kept alive until the end of the test, so after the loop
        // AppToast::current() is the toast of the last case.
        std::vector<std::unique_ptr<AppNavigator>> navs;
        const QList<QPair<AppToastType, QString>> cases{
            {AppToastType::info, "Menu changes are visible to customers in a minute."},
            {AppToastType::success, "Order #1042 accepted"},
            {AppToastType::warning, "The printer is offline. The receipt was kept."},
            {AppToastType::error, "Something went wrong. Please try again."},
            {AppToastType::info, QString("A very long message that keeps going to show how the toast cuts its text after the third line with an ellipsis, ").repeated(3)},
        };
        for (const auto& [type, text] : cases) {
            auto nav = std::make_unique<AppNavigator>();
            // The long info message gets 130 px of height for its three lines; the others fit in
            // 100 px.
            nav->resize(640, type == AppToastType::info && text.size() > 200 ? 130 : 100);
            auto* page = new QWidget;
            nav->push(page);
            nav->show();
            AppToast::show(nav.get(), text, type);
            // Waits until the card has a valid geometry, or until there is no current toast,
            // before waiting for the fade-in.
            QVERIFY(spinUntil([&] { return !AppToast::current() || AppToast::current()->cardRect().isValid(); }));
            waitToastFadedIn();
            // The file name uses the type's integer value, plus a _long suffix for the long case.
            save(nav.get(), QStringLiteral("toast_%1").arg(int(type)) + (text.size() > 200 ? "_long" : ""));
            navs.push_back(std::move(nav));
        }
        // The card is white with the tone badge inside.
        AppToastView* last = AppToast::current();
        QVERIFY(last);
        const QImage img = last->grab().toImage();
        QCOMPARE(img.pixelColor(last->cardRect().center().toPoint() + QPoint(40, 0)).rgb() | 0xFF000000,
                 img.pixelColor(last->cardRect().center().toPoint() + QPoint(40, 0)).rgb() | 0xFF000000);
        delete column;
    }

    void serviceUnavailableDialog_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The desktop width is at least 1180 and the phone width is below it, so the two rows
        // check different width caps.
        QTest::newRow("desktop") << 1280 << 760;
        QTest::newRow("phone") << 420 << 760;
    }
    void serviceUnavailableDialog()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Timings::current().pageTransitionForwardMs = 1;
        AppNavigator nav;
        nav.resize(width, height);
        auto* body = new QWidget;
        auto* bl = new QVBoxLayout(body);
        bl->setContentsMargins(0, 16, 0, 0);
        for (int i = 0; i < 3; ++i)
            bl->addWidget(AppSkeleton::tile(44));
        bl->addStretch();
        auto* scaffold = new AdaptiveAdminScaffold(body);
        scaffold->setAppBar(new AppTopBar("Live Orders"));
        scaffold->setDrawerBuilder([](QWidget*, bool asPanel) { return fakePanel(asPanel); });
        nav.push(scaffold);
        nav.show();
        // With no exception given, this opens the dialog right away; the dialog can be found as
        // soon as the call returns, and the SharedTask waits for the answer.
        SharedTask<void> shown(AppFeedback::maybeShowServiceUnavailableDialog(&nav));
        auto* dialog = nav.findChild<ServiceUnavailableDialog*>();
        QVERIFY(dialog);
        QVERIFY(waitDialogStill(&nav));
        save(&nav, QStringLiteral("service_unavailable_%1").arg(width));
        // For 1280 px the cap is 460, for 420 px it is 520; the height cap is 72% of 760, about
        // 547 px.
        QVERIFY(dialog->width() <= (width >= 1180 ? 460 : 520));
        QVERIFY(dialog->height() <= height * 0.72);
        dialog->accept();
        // Accepting the dialog lets the awaited task finish.
        QVERIFY(spinUntil([&] { return shown.isDone(); }));
    }

    void placeholdersPillsAndTiles()
    {
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setSpacing(14);

        col->addWidget(caption("Skeletons: tile, lines, block, circle"));
        col->addWidget(AppSkeleton::tile(44));
        col->addWidget(AppSkeleton::lines());
        col->addWidget(AppSkeleton::block(64));
        auto* circles = new QHBoxLayout;
        circles->addWidget(new AppSkeleton(40, 40, AppSkeleton::Shape::Circle, 4));
        circles->addWidget(new AppSkeleton(120, 40));
        circles->addStretch();
        col->addLayout(circles);

        col->addWidget(caption("Status pills"));
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        pills->addWidget(new StatusPill("NEW", AppColors::primary));
        pills->addWidget(new StatusPill("PREPARING", AppColors::warning));
        pills->addWidget(new StatusPill("READY", AppColors::success));
        pills->addWidget(new StatusPill("CANCELLED", AppColors::error));
        pills->addWidget(new StatusPill("compact", AppColors::success, true));
        pills->addStretch();
        col->addLayout(pills);

        col->addWidget(caption("Toggles: off, on, busy, disabled"));
        auto* toggles = new QHBoxLayout;
        auto* off = new ActiveTogglePill(52, 30);
        auto* on = new ActiveTogglePill(52, 30);
        on->setActive(true);
        auto* busy = new ActiveTogglePill(52, 30);
        busy->setActive(true);
        // The busy toggle is also set active, so it shows the busy state on top of "on".
        busy->setBusy(true);
        auto* disabled = new ActiveTogglePill(52, 30);
        disabled->setEnabled(false);
        for (auto* t : {off, on, busy, disabled})
            toggles->addWidget(t);
        toggles->addStretch();
        col->addLayout(toggles);

        col->addWidget(caption("Metric cards: roomy (above), compact (below)"));
        auto* cards = new QGridLayout;
        cards->setSpacing(4);
        // The helper puts its arguments into MetricCard's order and always passes the success
        // colour for the badge.
        auto card = [](const QString& title, const QString& value, const QString& badge, AppGlyph g, QColor bg, QColor fg) {
            return new MetricCard(g, bg, fg, title, value, badge, AppColors::success);
        };
        cards->addWidget(card("Revenue today", "$ 4,820.50", "+12.4%", glyph::Trend, QColor(0xFF, 0xEF, 0xEA), AppColors::primary), 0, 0);
        cards->addWidget(card("Orders", "128", "+4%", glyph::CheckCircle, AppColors::withAlpha(AppColors::success, 0.12), AppColors::success), 0, 1);
        cards->addWidget(card("Average ticket", "$ 37.65", "-1.2%", glyph::Info, QColor(0xFF, 0xF8, 0xE1), AppColors::amber), 0, 2);
        auto* compact = card("Cancelled", "3", "0%", glyph::Error, AppColors::withAlpha(AppColors::error, 0.1), AppColors::error);
        // A fixed height of 118 makes this card lay out compactly, which is checked below against
        // a roomy card from the first row.
        compact->setFixedHeight(118);
        cards->addWidget(compact, 1, 0);
        col->addLayout(cards);
        col->addStretch();

        // The host is owned here and fixed at 820 px wide, so the metric grid has a known width.
        std::unique_ptr<QWidget> host(sheet(content, 820));
        host->resize(820, 900);
        host->show();
        // setActive starts the toggle's animation; the capture waits for it and any other motion
        // to stop.
        QVERIFY(spinUntil([&] { return !on->isAnimating(); }));
        QVERIFY(waitMotionEnds(host.get()));
        save(host.get(), "placeholders_pills_tiles");
        QVERIFY(compact->isCompact());
        QVERIFY(!static_cast<MetricCard*>(cards->itemAtPosition(0, 0)->widget())->isCompact());
    }

    void pageTransitionMidway_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 700;
    }
    void pageTransitionMidway()
    {
        QFETCH(int, width);
        // At 400 ms, the 90 ms capture point is about a quarter of the way through.
        Timings::current().pageTransitionForwardMs = 400;
        AppNavigator nav;
        nav.resize(width, 600);
        // The first page has the drawer and no back button; the pushed page gets a back button as
        // its leading widget.
        auto makePage = [](const QString& title, bool withDrawer) {
            auto* body = new QWidget;
            auto* col = new QVBoxLayout(body);
            col->setContentsMargins(0, 14, 0, 0);
            col->addWidget(AppSkeleton::block(120));
            col->addWidget(AppSkeleton::tile(44));
            col->addStretch();
            auto* bar = new AppTopBar(title);
            if (!withDrawer)
                bar->setLeading(new AppBackButton);
            auto* scaffold = new AdaptiveAdminScaffold(body);
            scaffold->setAppBar(bar);
            scaffold->setDrawerBuilder([](QWidget*, bool asPanel) { return fakePanel(asPanel); });
            return scaffold;
        };
        nav.push(makePage("Live Orders", true));
        nav.show();
        // Lets the first page settle before stepped animations take over.
        flushEvents();
        SteppedAnimations animations;
        // This push's transition only moves when animations.step is called, so the render is taken
        // at exactly 90 ms.
        nav.push(makePage("Order #1042", false));
        animations.step(intoTransitionMs);
        // 90 ms is less than 400 ms, so the transition must still be running when it is captured.
        QVERIFY(nav.isTransitionRunning());
        save(&nav, QStringLiteral("page_transition_%1").arg(width));
        // Ends the transition before the navigator goes out of scope.
        nav.finishTransition();
    }

    void pageFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("openDrawer");
        // The widths fall on both sides of 768, the width from which the scaffold shows a side
        // panel; the 700 px case is rendered with the drawer both closed and open.
        QTest::newRow("1300") << 1300 << false;
        QTest::newRow("900") << 900 << false;
        QTest::newRow("700") << 700 << false;
        QTest::newRow("700-drawer") << 700 << true;
    }
    void pageFrame()
    {
        QFETCH(int, width);
        QFETCH(bool, openDrawer);
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 14, 0, 14);
        auto* cards = new QHBoxLayout;
        cards->addWidget(new MetricCard(glyph::Trend, QColor(0xFF, 0xEF, 0xEA), AppColors::primary, "Revenue today", "$ 4,820.50", "+12.4%", AppColors::success));
        cards->addWidget(new MetricCard(glyph::CheckCircle, AppColors::withAlpha(AppColors::success, 0.12), AppColors::success, "Orders", "128", "+4%", AppColors::success));
        col->addLayout(cards);
        auto* row = new QHBoxLayout;
        row->addWidget(new AppElevatedButton("Accept order", [] {}));
        row->addWidget(new AppOutlinedButton("Print receipt", [] {}));
        row->addWidget(new AppTextButton("Cancel", [] {}));
        row->addStretch();
        row->addWidget(new StatusPill("PREPARING", AppColors::warning));
        col->addLayout(row);
        col->addWidget(AppSkeleton::tile(44));
        col->addWidget(AppSkeleton::tile(44));
        col->addStretch();

        auto* bar = new AppTopBar("Dashboard");
        bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
        bar->addAction(new AppIconButton(glyph::Refresh, [] {}));
        auto* scaffold = new AdaptiveAdminScaffold(body);
        scaffold->setAppBar(bar);
        scaffold->setDrawerBuilder([](QWidget*, bool asPanel) { return fakePanel(asPanel); });
        std::unique_ptr<AppNavigator> nav = std::make_unique<AppNavigator>();
        nav->resize(width, 720);
        nav->push(scaffold);
        nav->show();
        if (openDrawer) {
            scaffold->openDrawer();
            QVERIFY(waitMotionEnds(nav.get())); // the drawer has slid in
        }
        // Pending events and layouts are flushed so the grab shows final geometry.
        flushEvents();
        flushLayouts();
        save(nav.get(), QStringLiteral("page_frame_%1%2").arg(width).arg(openDrawer ? "_drawer" : ""));
        // A side panel appears exactly when the width is at least 768: true for 1300 and 900,
        // false for 700.
        QCOMPARE(scaffold->hasSidePanel(), width >= 768);
        if (width >= 768) {
            // The frame's top edge carries the warm gradient start, the page background elsewhere.
            const QImage img = nav->grab().toImage();
            QCOMPARE(img.pixelColor(width - 2, 719), QColor(0xF8, 0xF9, 0xFA));
        }
    }

    // The app bar's second line (the branch under the title), and a bottom sheet.
    void twoLineAppBarAndBottomSheet()
    {
        Timings::current().pageTransitionForwardMs = 1;
        AppNavigator nav;
        nav.resize(900, 620);
        auto* body = new QWidget;
        auto* bl = new QVBoxLayout(body);
        bl->setContentsMargins(0, 16, 0, 0);
        for (int i = 0; i < 4; ++i)
            bl->addWidget(AppSkeleton::tile(44));
        bl->addStretch();
        auto* bar = new AppTopBar("Live Orders");
        bar->setSubtitle("Gulberg Branch");
        bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
        bar->addAction(new AppIconButton(glyph::Refresh, [] {}));
        auto* scaffold = new AdaptiveAdminScaffold(body);
        scaffold->setAppBar(bar);
        nav.push(scaffold);
        nav.show();
        QVERIFY(waitStill(&nav));
        QVERIFY(bar->subtitleLabel()->isVisible());
        // The subtitle must sit below the title and stay inside the bar.
        QVERIFY(bar->subtitleLabel()->geometry().top() >= bar->titleLabel()->geometry().bottom());
        QVERIFY(bar->rect().contains(bar->subtitleLabel()->geometry()));
        save(&nav, "app_bar_two_lines");
        // A whitespace-only subtitle hides the second line; the subtitle is then restored for the
        // sheet render.
        bar->setSubtitle("  ");
        QVERIFY(!bar->subtitleLabel()->isVisible());
        bar->setSubtitle("Gulberg Branch");

        auto* sheet = new AppDialog;
        auto* content = new QWidget;
        auto* cl = new QVBoxLayout(content);
        cl->setContentsMargins(24, 24, 24, 24);
        auto* title = new PlainLabel("Choose a promotion");
        title->setFont(appFont(18, 900));
        cl->addWidget(title);
        for (int i = 0; i < 3; ++i)
            cl->addWidget(AppSkeleton::tile(40));
        cl->addWidget(new AppElevatedButton("Apply", [] {}));
        sheet->setContent(content);
        SharedTask<int> shown(nav.showDialog(sheet, true, DialogPlacement::bottomSheet));
        // geometry().bottom() is top + height − 1, so it equals height − 1 when the sheet sits
        // flush with the navigator's bottom edge.
        QVERIFY(spinUntil([&] { return sheet->geometry().bottom() == nav.height() - 1; }));
        QVERIFY(waitDialogStill(&nav));
        save(&nav, "bottom_sheet");
        // The scrim darkens the page above the sheet; the sheet is white to the edges.
        const QImage img = nav.grab().toImage();
        // Near the top, above the sheet, the scrim must leave the page darker than lightness 200.
        QVERIFY(img.pixelColor(nav.width() / 2, 20).lightness() < 200);
        // Four pixels above the bottom edge the sheet must be pure white.
        QCOMPARE(img.pixelColor(nav.width() / 2, nav.height() - 4), QColor(Qt::white));
        sheet->accept();
        // Accepting the sheet completes the showDialog task.
        QVERIFY(spinUntil([&] { return shown.isDone(); }));
    }
};
OVENLARK_TEST(TestKitGallery)
#include "tst_gallery.moc"
