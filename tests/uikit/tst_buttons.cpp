/*
 * Tests how the app's buttons lock their scope while an action runs. A handler that returns a
 * QCoro task makes AppButtonActionLock disable every button in the same scope (a pushed page, a
 * dialog, or a shared fallback) until the task ends. A loading dot appears only after Timings'
 * busyIndicatorDelayMs. A failing task unlocks the scope and passes its exception to the
 * unhandled-error handler. Each test pushes a page built by pageWith onto a fresh AppNavigator
 * from init. A handler awaits a Gate's opened signal, so the test decides when the action ends.
 */
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// Lets a test decide when an action ends.
class Gate : public QObject {
    Q_OBJECT
public:
    // Resumes every coroutine currently awaiting qCoro(&gate, &Gate::opened); emitting before
    // anything awaits resumes nothing.
    void open() { emit opened(); }
signals:
    void opened();
};

// Builds a page with the given widgets left-aligned in one column and a trailing stretch. The
// page's layout takes them as children, so pushing the page hands all of them to the navigator.
QWidget* pageWith(std::initializer_list<QWidget*> buttons)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (QWidget* b : buttons)
        layout->addWidget(b, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

} // namespace

// Each slot works on a new navigator, window and error handler from init, torn down again in
// cleanup.
class TestActionLock : public QObject {
    Q_OBJECT
    std::unique_ptr<AppNavigator> nav;
    // Set by the unhandled-error handler installed in init and reset before each test, so only the
    // current test's failure shows here.
    std::exception_ptr lastError;

private slots:
    void init()
    {
        // One-millisecond transitions let pushes and pops finish within a short spinUntil.
        Timings::current().pageTransitionForwardMs = 1;
        Timings::current().pageTransitionReverseMs = 1;
        nav = std::make_unique<AppNavigator>();
        nav->resize(900, 600);
        nav->show();
        lastError = nullptr;
        // Exceptions that escape a button's task arrive here instead of going unhandled.
        setUnhandledErrorHandler([this](std::exception_ptr e) { lastError = e; });
    }
    void cleanup()
    {
        // Destroys the navigator and every pushed page before the handler and Timings are reset,
        // so no running action outlives the test's settings.
        nav.reset();
        setUnhandledErrorHandler(nullptr);
        Timings::reset();
    }

    void plainHandlerNeverLocks()
    {
        int calls = 0;
        auto* a = new AppElevatedButton("Save", [&] { ++calls; });
        auto* b = new AppOutlinedButton("Other", [] {});
        nav->push(pageWith({a, b}));
        // The lock records every begin and end in changes(); an unchanged count proves a plain
        // handler never touches it.
        const int changes = AppButtonActionLock::changes();
        a->click();
        QCOMPARE(calls, 1);
        QVERIFY(a->isEnabled());
        QVERIFY(b->isEnabled());
        QVERIFY(!a->isLoading());
        QCOMPARE(AppButtonActionLock::changes(), changes);
    }

    void completedTaskStillTakesTheLock()
    {
        auto* a = new AppElevatedButton("Save", []() -> QCoro::Task<int> { co_return 1; });
        nav->push(pageWith({a}));
        const int changes = AppButtonActionLock::changes();
        a->click();
        // A task that finishes at once still begins and ends a lock, so the count rises by 2 while
        // the button ends enabled.
        QCOMPARE(AppButtonActionLock::changes(), changes + 2); // begin and end
        QVERIFY(a->isEnabled());
    }

    void asyncHandlerLocksThePageAndShowsTheDotLate()
    {
        // A 60 ms delay is long enough to observe the dot's absence first and short enough to wait
        // for it.
        Timings::current().busyIndicatorDelayMs = 60;
        Gate gate;
        auto* a = new AppElevatedButton("Save", [&]() -> QCoro::Task<void> { co_await qCoro(&gate, &Gate::opened); });
        auto* b = new AppTextButton("Cancel", [] {});
        auto* c = new AppIconButton(glyph::Refresh, [] {});
        QWidget* p = pageWith({a, b, c});
        nav->push(p);
        QVERIFY(spinUntil([&] { return a->isVisible() && a->width() > 0; }));
        const QSize size = a->size();
        const QSize hint = a->sizeHint();

        a->click();
        // One click disables every button on p, of any kind, not only the pressed one.
        QVERIFY(AppButtonActionLock::isLocked(p));
        QVERIFY(!a->isEnabled());
        QVERIFY(!b->isEnabled());
        QVERIFY(!c->isEnabled());
        QVERIFY(!a->isLoading()); // no dot before the delay
        QCoreApplication::sendPostedEvents(); // what was posted runs, no timer
        QVERIFY(!a->isLoading());
        // The dot appears once the delay's timer fires. The unchanged size and size hint show that
        // the loading look does not move the layout.
        QVERIFY(spinUntil([&] { return a->isLoading(); }, 2000));
        QCOMPARE(a->size(), size);
        QCOMPARE(a->sizeHint(), hint);
        // Taps on the loading button are ignored.
        a->runHandler();
        // The ignored second run did not take a second lock on p.
        QCOMPARE(AppButtonActionLock::count(p), 1);

        gate.open();
        QVERIFY(spinUntil([&] { return !AppButtonActionLock::isLocked(p); }));
        QVERIFY(!a->isLoading());
        QVERIFY(a->isEnabled());
        QVERIFY(b->isEnabled());
        QVERIFY(c->isEnabled());
    }

    // A button pressed by key and switched off while its action runs lets
    // the focus go (to its page, where a page's frame holds it): never to
    // the page's next field, where typing would land. So also for a button
    // on a page without a frame, where Qt alone would hand the focus on.
    void pressedButtonLetsTheFocusGo_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<int>("key");
        QTest::newRow("in a page's frame, Space") << true << int(Qt::Key_Space);
        QTest::newRow("in a page's frame, Return") << true << int(Qt::Key_Return);
        QTest::newRow("on a page without a frame, Space") << false << int(Qt::Key_Space);
        QTest::newRow("on a page without a frame, Return") << false << int(Qt::Key_Return);
    }
    void pressedButtonLetsTheFocusGo()
    {
        QFETCH(bool, framed);
        QFETCH(int, key);
        Gate gate;
        int presses = 0;
        auto* save = new AppElevatedButton("Save", [&]() -> QCoro::Task<void> {
            ++presses;
            co_await qCoro(&gate, &Gate::opened);
        });
        auto* field = new QLineEdit;
        QWidget* p = pageWith({save, field});
        // The framed rows wrap the page in AdaptiveAdminScaffold; the others push the bare page.
        nav->push(framed ? new AdaptiveAdminScaffold(p) : p);
        nav->activateWindow();
        // Keyboard focus and key events need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QVERIFY(spinUntil([&] { return save->isVisible() && save->width() > 0; }));
        // Moves focus onto Save with the Tab key, giving up after 10 steps.
        QVERIFY(tabTo(save, 10));
        QTest::keyClick(save, Qt::Key(key));
        QCOMPARE(presses, 1);
        QVERIFY(!save->isEnabled());
        QVERIFY(!field->hasFocus());
        QWidget* focused = QApplication::focusWidget();
        // Focus may be nowhere, on the page or on one of its ancestors, but never on another
        // field.
        QVERIFY2(!focused || focused == p || focused->isAncestorOf(p), focused ? focused->metaObject()->className() : "");
        // Types into whatever holds focus, or into the window if nothing does; the field must stay
        // empty.
        QTest::keyClicks(focused ? focused : nav.get(), "typed");
        QVERIFY(field->text().isEmpty());
        gate.open();
        QVERIFY(spinUntil([&] { return save->isEnabled(); }));
        // The handler ran only for the single key press.
        QCOMPARE(presses, 1);
    }

    void quickActionNeverShowsTheDot()
    {
        // A delay no run of the event loop here comes near, however busy the machine.
        Timings::current().busyIndicatorDelayMs = 5000;
        Gate gate;
        auto* a = new AppElevatedButton("Save", [&]() -> QCoro::Task<void> { co_await qCoro(&gate, &Gate::opened); });
        auto* b = new AppOutlinedButton("Other", [] {});
        QWidget* p = pageWith({a, b});
        nav->push(p);
        a->click();
        QVERIFY(!b->isEnabled());
        gate.open();
        // Sampled on every spin, so a dot shown even briefly would be caught.
        bool everLoading = false;
        QVERIFY(spinUntil([&] {
            everLoading = everLoading || a->isLoading();
            return !AppButtonActionLock::isLocked(p);
        }));
        flushEvents(); // the busy timer went with the action
        QVERIFY(!everLoading);
        QVERIFY(!a->isLoading());
        QVERIFY(b->isEnabled());
    }

    void failingActionUnlocksAndPassesTheFailureOn()
    {
        // A 10 ms delay lets the dot appear before the gate makes the task throw.
        Timings::current().busyIndicatorDelayMs = 10;
        Gate gate;
        auto* a = new AppElevatedButton("Save", [&]() -> QCoro::Task<void> {
            co_await qCoro(&gate, &Gate::opened);
            throw std::runtime_error("save failed");
        });
        auto* b = new AppTextButton("Other", [] {});
        QWidget* p = pageWith({a, b});
        nav->push(p);
        a->click();
        QVERIFY(spinUntil([&] { return a->isLoading(); })); // held until the test lets it fail
        gate.open();
        QVERIFY(spinUntil([&] { return lastError != nullptr; }));
        // The exception thrown by the task reaches the handler with its message.
        QCOMPARE(describeException(lastError), QStringLiteral("save failed"));
        QVERIFY(!AppButtonActionLock::isLocked(p));
        QVERIFY(!a->isLoading());
        QVERIFY(a->isEnabled() && b->isEnabled());
        // After loading, the button shows its own text again.
        QCOMPARE(a->text(), QStringLiteral("Save"));
    }

    void pushedPageAndDialogAreScopesOfTheirOwn()
    {
        // Pops the second page with a value, which becomes the result of the push awaited in the
        // Pick handler.
        auto* second = new AppElevatedButton("Done", [this] { nav->pop(QVariant("picked")); });
        QVariant picked;
        QWidget* secondPage = pageWith({second});
        auto* open = new AppElevatedButton("Pick", [&, secondPage]() -> QCoro::Task<void> {
            // The Pick action lasts until the second page is popped, so the first page stays
            // locked meanwhile.
            picked = co_await nav->push(secondPage);
        });
        auto* other = new AppOutlinedButton("Other", [] {});
        QWidget* first = pageWith({open, other});
        nav->push(first);

        open->click();
        QVERIFY(!other->isEnabled());
        QVERIFY(second->isEnabled()); // another page stays enabled
        second->click();
        // The first page unlocks only once the awaited push returns with the popped value.
        QVERIFY(spinUntil([&] { return other->isEnabled(); }));
        QCOMPARE(picked.toString(), QStringLiteral("picked"));

        // A dialog opened by a page action works while the page stays locked.
        QPointer<AppElevatedButton> ok;
        auto* ask = new AppTextButton("Ask", [&]() -> QCoro::Task<void> {
            auto* dialog = new QDialog;
            // The OK button is a child of the dialog, so its lock scope is the dialog and not the
            // locked page.
            ok = new AppElevatedButton("OK", [dialog] { dialog->accept(); }, dialog);
            co_await nav->showDialog(dialog);
        });
        // Ask is added to the first page's existing layout, so its lock covers other as well.
        static_cast<QVBoxLayout*>(first->layout())->insertWidget(0, ask);
        ask->click();
        QVERIFY(ok);
        QCOMPARE(AppButtonActionLock::scopeFor(ok), ok->parentWidget());
        QVERIFY(ok->isEnabled());
        // Ask's action is still awaiting the dialog, so the page's other button stays disabled.
        QVERIFY(!other->isEnabled());
        ok->click();
        QVERIFY(spinUntil([&] { return other->isEnabled(); }));
    }

    void scopesWithoutNavigatorShareTheFallback()
    {
        AppElevatedButton lone("A", [] {});
        AppTextButton alone("B", [] {});
        // Buttons with no navigator above them all map to the single fallback scope.
        QCOMPARE(AppButtonActionLock::scopeFor(&lone), AppButtonActionLock::fallbackScope());
        QCOMPARE(AppButtonActionLock::scopeFor(&alone), AppButtonActionLock::fallbackScope());
        QObject unknown;
        const int changes = AppButtonActionLock::changes();
        AppButtonActionLock::end(&unknown); // nothing to end: no change
        QCOMPARE(AppButtonActionLock::changes(), changes);
        // A button without a handler is disabled, except the text button.
        AppElevatedButton none("C");
        QVERIFY(!none.isEnabled());
    }

    void ownBackgroundSurvivesTheLoadingStyle()
    {
        // A 1 ms delay lets both dots appear almost at once.
        Timings::current().busyIndicatorDelayMs = 1;
        Gate gate;
        auto* a = new AppElevatedButton("Go", [&]() -> QCoro::Task<void> { co_await qCoro(&gate, &Gate::opened); });
        AppButtonStyle own;
        own.background = QColor(Qt::blue);
        a->setButtonStyle(own);
        auto* plain = new AppOutlinedButton("Plain", [&]() -> QCoro::Task<void> { co_await qCoro(&gate, &Gate::opened); });
        nav->push(pageWith({a}));
        auto* other = new QWidget;
        new QVBoxLayout(other);
        other->layout()->addWidget(plain);
        // plain sits on a second page, a scope of its own, so both actions can hold separate locks
        // at once. runHandler starts them directly since only the top page is shown.
        nav->push(other);
        a->runHandler();
        plain->runHandler();
        QVERIFY(spinUntil([&] { return a->isLoading() && plain->isLoading(); }));
        // While loading, a set background is kept and only the text turns transparent.
        QCOMPARE(*a->effectiveStyle().background, QColor(Qt::blue));
        QCOMPARE(a->effectiveStyle().foreground->alpha(), 0);
        // The outlined button gets a grey loading background and a transparent border.
        QCOMPARE(*plain->effectiveStyle().background, QColor(0xD1, 0xD5, 0xDB));
        QCOMPARE(plain->effectiveStyle().borderColor->alpha(), 0);
        gate.open();
        QVERIFY(spinUntil([&] { return !a->isLoading() && !plain->isLoading(); }));
    }
};
OVENLARK_TEST(TestActionLock)
#include "tst_buttons.moc"
