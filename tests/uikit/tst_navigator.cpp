/*
 * Tests AppNavigator, a stack of page widgets with animated transitions, hosted dialogs and
 * observers. init gives every slot a fresh navigator of 1000 × 700 with a "home" page and short
 * transition times, and cleanup destroys it and restores Timings. push returns a task that
 * finishes with the value given to pop, or with an invalid QVariant when the page is removed or
 * the navigator is destroyed. showDialog returns a task that finishes with the dialog's result
 * code. The slots cover stack edits, named routes, the order of observer calls, width-dependent
 * transition frames, pop guards, and the placement and dismissal of dialogs and bottom sheets.
 */
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_navigator.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// Pages are told apart only by objectName, in both the assertions and the observer's text.
QWidget* page(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

// Each callback is recorded as one line of text, so a whole sequence of changes can be compared as
// a single list; "-" stands for no neighbouring page.
struct RecordingObserver : AppNavigatorObserver {
    QStringList events;
    AppNavigator* nav = nullptr;
    void didPush(QWidget* p, const RouteSettings& s, QWidget* previous) override
    {
        events << QStringLiteral("push %1 %2 over %3").arg(p->objectName(), s.name, previous ? previous->objectName() : "-");
    }
    void didPop(QWidget* p, QWidget* revealed) override
    {
        events << QStringLiteral("pop %1 to %2").arg(p->objectName(), revealed ? revealed->objectName() : "-");
    }
    void didRemove(QWidget* p) override { events << QStringLiteral("remove %1").arg(p->objectName()); }
};

// willPop answers with allow, which lets the test switch the guard between refusing and allowing.
class RefusingPage : public QWidget, public AppPopGuard {
public:
    bool allow = false;
    QCoro::Task<bool> willPop() override { co_return allow; }
};

} // namespace

class TestAppNavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<AppNavigator> nav;

private slots:
    void init()
    {
        // The times are short so waits stay brief; the 30 ms reverse time is checked again in
        // transitionDependsOnWidth.
        Timings::current().pageTransitionForwardMs = 40;
        Timings::current().pageTransitionReverseMs = 30;
        nav = std::make_unique<AppNavigator>();
        nav->resize(1000, 700);
        nav->show();
        // home is the page at index 0, and it can never be popped.
        nav->push(page("home"), {"/", {}});
    }
    void cleanup()
    {
        nav.reset();
        Timings::reset();
    }

    void pushHandsBackThePopResult()
    {
        // The push task is held in a SharedTask so its result can be read after the pop.
        SharedTask<QVariant> result(nav->push(page("editor"), {"/editor", {}}));
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("editor"));
        QVERIFY(!result.isDone());
        QVERIFY(nav->pop(QVariant(42)));
        QVERIFY(spinUntil([&] { return result.isDone(); }));
        QCOMPARE(result.resultNow().toInt(), 42);
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("home"));
        // The first page cannot be popped.
        QVERIFY(!nav->pop());
        QCOMPARE(nav->depth(), 1);
    }

    void replaceAllAndPushAndRemoveUntilFirst()
    {
        // b's task is kept to show that a page removed without a pop finishes with no result.
        SharedTask<QVariant> b(nav->push(page("b")));
        nav->push(page("c"));
        // Starting from home, b, c, only the first page is kept, leaving home and d at depth 2.
        nav->pushAndRemoveUntilFirst(page("d"), {"/d", {}});
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->pageAt(0)->objectName(), QStringLiteral("home"));
        QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("d"));
        QCOMPARE(nav->settingsOf(nav->currentPage()).name, QStringLiteral("/d"));
        // A removed page hands back no result.
        QVERIFY(spinUntil([&] { return b.isDone(); }));
        QVERIFY(!b.resultNow().isValid());

        nav->replaceAll(page("login"));
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("login"));
        QVERIFY(!nav->canPop());
    }

    void namedRoutesKeepTheirSettings()
    {
        // The factory returns null for "/nothing", so pushing that name adds no page and its task
        // finishes at once.
        nav->setRouteFactory([](const RouteSettings& s) -> QWidget* {
            if (s.name == "/nothing")
                return nullptr;
            return page(s.name == "/settings" ? "live" : "dash"); // a refused name may show another screen
        });
        nav->pushNamed("/settings", 7);
        QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("live"));
        QCOMPARE(nav->settingsOf(nav->currentPage()).name, QStringLiteral("/settings"));
        QCOMPARE(nav->settingsOf(nav->currentPage()).arguments.toInt(), 7);

        SharedTask<QVariant> missing(nav->pushNamed("/nothing"));
        QVERIFY(missing.isDone());
        QCOMPARE(nav->depth(), 2);

        // "/x" builds "dash" and removes "live", so depth stays 2: home and dash.
        nav->pushNamedAndRemoveUntilFirst("/x");
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("dash"));
    }

    void observersHearEveryChange()
    {
        RecordingObserver obs;
        nav->addObserver(&obs);
        nav->push(page("a"), {"/a", {}});
        nav->pop();
        nav->push(page("b"), {"/b", {}});
        nav->pushAndRemoveUntilFirst(page("c"), {"/c", {}});
        nav->replaceAll(page("d"), {"/d", {}});
        nav->removeObserver(&obs);
        // e is pushed after removeObserver, so it is missing from the list. In the list, each
        // replacing push is reported before the removals it causes, and replaceAll reports home
        // before c.
        nav->push(page("e"));
        QCOMPARE(obs.events, QStringList({"push a /a over home", "pop a to home", "push b /b over home",
                                          "push c /c over b", "remove b", "push d /d over c", "remove home",
                                          "remove c"}));
    }

    void transitionDependsOnWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("767 slides from the right") << 767 << false;
        QTest::newRow("768 rises and scales") << 768 << true;
    }
    void transitionDependsOnWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // The resize comes before the push, so the transition is chosen by this width.
        nav->resize(width, 600);
        QWidget* home = nav->currentPage();
        nav->push(page("next"));
        QVERIFY(nav->isTransitionRunning());
        const PageTransition& t = nav->lastTransition();
        QCOMPARE(t.wide, wide);
        QCOMPARE(t.reverseMs, 30);

        const QSizeF size(width, 600);
        const auto start = t.frameAt(0, size);
        const auto end = t.frameAt(1, size);
        QCOMPARE(start.opacity, 0.0);
        QCOMPARE(end.opacity, 1.0);
        QCOMPARE(end.offset, QPointF(0, 0));
        QCOMPARE(end.scale, 1.0);
        if (wide) {
            QCOMPARE(t.curve.type(), QEasingCurve::OutQuart);
            // Wide pages rise from 0.018 × 600 = 10.8 px below and scale from 0.992. At 767 the
            // page starts 0.04 × 767 = 30.68 px to the right, with no scaling.
            QCOMPARE(start.offset, QPointF(0, 0.018 * 600));
            QCOMPARE(start.scale, 0.992);
        } else {
            QCOMPARE(t.curve.type(), QEasingCurve::OutCubic);
            QCOMPARE(start.offset, QPointF(0.04 * width, 0));
            QCOMPARE(start.scale, 1.0);
        }
        QVERIFY(spinUntil([&] { return !nav->isTransitionRunning(); }, 2000));
        // Once the push finishes, the covered page is hidden, and a pop shows it again.
        QVERIFY(!home->isVisible());
        QVERIFY(nav->currentPage()->isVisible());

        nav->pop();
        QVERIFY(nav->isTransitionRunning());
        QVERIFY(spinUntil([&] { return !nav->isTransitionRunning(); }, 2000));
        QVERIFY(home->isVisible());
    }

    // A transition ends whatever its length: the layer over the pages goes
    // and the revealed page takes clicks again (a 1 ms run backwards once
    // never ended).
    void everyTransitionEnds_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("1 ms") << 1;
        QTest::newRow("2 ms") << 2;
        QTest::newRow("30 ms") << 30;
    }
    void everyTransitionEnds()
    {
        QFETCH(int, ms);
        // The same length is used in both directions: 1, 2 or 30 ms.
        Timings::current().pageTransitionForwardMs = ms;
        Timings::current().pageTransitionReverseMs = ms;
        QWidget* home = nav->currentPage();
        nav->push(page("next"));
        QVERIFY(spinUntil([&] { return !nav->isTransitionRunning(); }, 2000));
        nav->pop();
        QVERIFY(nav->isTransitionRunning());
        QVERIFY(spinUntil([&] { return !nav->isTransitionRunning(); }, 2000));
        QCOMPARE(nav->currentPage(), home);
        // At the centre, childAt must return home itself and not the popped page or anything laid
        // over it.
        QCOMPARE(nav->childAt(nav->rect().center()), home);
    }

    void sidePanelStaysInPlaceDuringTransitions()
    {
        // Each scaffold's side panel is filled with one colour, so a single pixel shows which
        // panel is drawn at that spot.
        auto scaffoldWith = [](QColor panelColour) {
            auto* scaffold = new AdaptiveAdminScaffold(new QWidget);
            scaffold->setDrawerBuilder([panelColour](QWidget*, bool) {
                auto* panel = new QWidget;
                panel->setAutoFillBackground(true);
                QPalette p = panel->palette();
                p.setColor(QPalette::Window, panelColour);
                panel->setPalette(p);
                return panel;
            });
            return scaffold;
        };
        // A 5000 ms forward transition keeps the second push at its start while the frame is
        // grabbed.
        Timings::current().pageTransitionForwardMs = 5000; // stays at its start while we look
        nav->push(scaffoldWith(Qt::red));
        // finishTransition ends the first push at once, so only the second transition is running
        // when the frame is grabbed.
        nav->finishTransition();
        nav->push(scaffoldWith(Qt::blue));
        QVERIFY(nav->isTransitionRunning());
        // At the start the new page is still transparent, but its panel is already in place.
        const QImage frame = nav->grab().toImage();
        // The pixel comes from the new page's blue panel and not the red panel of the page beneath
        // it, even though the transition has only started.
        QCOMPARE(frame.pixelColor(100, 300), QColor(Qt::blue));
        nav->finishTransition();
    }

    void coveredPageKeepsItsTimers()
    {
        QWidget* home = nav->currentPage();
        int ticks = 0;
        // The timer is a child of home and ticks every 5 ms.
        auto* timer = new QTimer(home);
        connect(timer, &QTimer::timeout, [&] { ++ticks; });
        timer->start(5);
        nav->push(page("cover"));
        // The count is taken only once home is both hidden and no longer being animated.
        QVERIFY(spinUntil([&] { return !nav->isTransitionRunning() && !home->isVisible(); }));
        const int before = ticks;
        QVERIFY(spinUntil([&] { return ticks > before; })); // the covered page's timer still runs
        QVERIFY(!home->isVisible());
    }

    void maybePopAsksThePage()
    {
        auto* guarded = new RefusingPage;
        nav->push(guarded);
        // runTask drives the pop guard to its answer. When it refuses, the depth stays 2; with
        // only home left, maybePop also returns false.
        QVERIFY(!runTask(nav->maybePop()));
        QCOMPARE(nav->depth(), 2);
        guarded->allow = true;
        QVERIFY(runTask(nav->maybePop()));
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!runTask(nav->maybePop()));
    }

    void dialogsAreHostedAndAwaited()
    {
        auto* dialog = new QDialog;
        QPointer<QDialog> watch(dialog);
        SharedTask<int> result(nav->showDialog(dialog));
        QVERIFY(dialog->isVisible());
        // The dialog is shown as a child inside the navigator and not as a separate window, and it
        // stays within the navigator's rect.
        QVERIFY(!dialog->isWindow());
        QCOMPARE(nav->openDialogCount(), 1);
        QVERIFY(nav->rect().contains(dialog->geometry()));
        QTimer::singleShot(10, dialog, &QDialog::accept);
        QVERIFY(spinUntil([&] { return result.isDone(); }));
        QCOMPARE(result.resultNow(), int(QDialog::Accepted));
        // After it is answered, the dialog is deleted, which the QPointer shows by becoming null.
        QVERIFY(spinUntil([&] { return watch.isNull(); }));
        QCOMPARE(nav->openDialogCount(), 0);

        // A tap on the dimmed page rejects a dismissible dialog.
        auto* second = new QDialog;
        SharedTask<int> rejected(nav->showDialog(second));
        // The second press of the double click that opened it is no tap outside.
        QWidget* barrier = second->parentWidget();
        QMouseEvent secondPress(QEvent::MouseButtonDblClick, QPointF(3, 3), barrier->mapToGlobal(QPointF(3, 3)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(barrier, &secondPress);
        QTest::mouseRelease(barrier, Qt::LeftButton, {}, QPoint(3, 3));
        flushEvents();
        QVERIFY(!rejected.isDone());
        QVERIFY(second->isVisible());
        // A plain click at the same point counts as a tap outside and rejects the dialog.
        QTest::mouseClick(second->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(spinUntil([&] { return rejected.isDone(); }));
        QCOMPARE(rejected.resultNow(), int(QDialog::Rejected));

        // A double click whose first click answers a dialog: its second press
        // does nothing to what lay under the dialog; a later click does.
        auto* under = new QPushButton(QStringLiteral("Next step"), nav->currentPage());
        under->setGeometry(nav->rect().center().x() - 60, nav->rect().center().y() - 20, 120, 40);
        under->show();
        int nextSteps = 0;
        connect(under, &QPushButton::clicked, [&] { ++nextSteps; });
        auto* answered = new QDialog;
        auto* answer = new QPushButton(QStringLiteral("Accept"), answered);
        connect(answer, &QPushButton::clicked, answered, &QDialog::accept);
        SharedTask<int> accepted(nav->showDialog(answered));
        QTest::mouseClick(answer, Qt::LeftButton);
        QVERIFY(spinUntil([&] { return accepted.isDone(); }));
        // The trailing press of a double click, arriving after the dialog has closed, must not
        // reach the button.
        testsupport::secondPressOfDoubleClick(under);
        QCOMPARE(nextSteps, 0);
        QTest::mouseClick(under, Qt::LeftButton);
        QCOMPARE(nextSteps, 1);

        // Closing the window with a dialog and a pushed page open ends both waits.
        SharedTask<int> orphanDialog(nav->showDialog(new QDialog));
        SharedTask<QVariant> orphanPage(nav->push(page("left open")));
        // Destroying the navigator ends both waits: the dialog reports Rejected and the page
        // reports an invalid QVariant.
        nav.reset();
        QVERIFY(spinUntil([&] { return orphanDialog.isDone() && orphanPage.isDone(); }));
        QCOMPARE(orphanDialog.resultNow(), int(QDialog::Rejected));
        QVERIFY(!orphanPage.resultNow().isValid());
    }

    // A bottom sheet: full width on the bottom edge, sliding up while the
    // scrim fades in; a tap on the scrim closes it like a centred dialog.
    void bottomSheetSlidesUpOnTheBottomEdge()
    {
        auto* sheet = new QDialog;
        auto* layout = new QVBoxLayout(sheet);
        auto* content = new QWidget;
        content->setFixedHeight(220);
        layout->addWidget(content);
        SharedTask<int> result(nav->showDialog(sheet, true, DialogPlacement::bottomSheet));
        QVERIFY(sheet->isVisible());
        // This is checked straight after showDialog, while the sheet is still sliding up.
        QVERIFY(sheet->geometry().top() > nav->height() - sheet->height()); // still below its place
        // QRect::bottom is height − 1, so this waits until the sheet sits flush on the bottom
        // edge.
        QVERIFY(spinUntil([&] { return sheet->geometry().bottom() == nav->height() - 1; }));
        QCOMPARE(sheet->geometry().left(), 0);
        QCOMPARE(sheet->width(), nav->width());
        // The expected height is the layout's height for the full width, capped at 90% of the
        // window (700 × 0.9 = 630). If the layout has no height-for-width, the expected height is
        // the sheet's size hint instead.
        QCOMPARE(sheet->height(), layout->totalHeightForWidth(nav->width()) > 0
                                      ? qMin(layout->totalHeightForWidth(nav->width()), int(nav->height() * 0.9))
                                      : sheet->sizeHint().height());
        // y = 10 is on the scrim, well above the sheet.
        QTest::mouseClick(sheet->parentWidget(), Qt::LeftButton, {}, QPoint(nav->width() / 2, 10));
        QVERIFY(spinUntil([&] { return result.isDone(); }));
        QCOMPARE(result.resultNow(), int(QDialog::Rejected));

        // A sheet taller than the window keeps to nine tenths of its height.
        auto* tall = new QDialog;
        auto* tallContent = new QWidget;
        tallContent->setFixedHeight(2000);
        (new QVBoxLayout(tall))->addWidget(tallContent);
        SharedTask<int> tallResult(nav->showDialog(tall, false, DialogPlacement::bottomSheet));
        QVERIFY(spinUntil([&] { return tall->geometry().bottom() == nav->height() - 1; }));
        // Content 2000 high is held to int(700 × 0.9) = 630.
        QCOMPARE(tall->height(), int(nav->height() * 0.9));
        tall->accept();
        QVERIFY(spinUntil([&] { return tallResult.isDone(); }));
    }
};
OVENLARK_TEST(TestAppNavigator)
#include "tst_navigator.moc"
