#pragma once

// Driving screens as a user does in tests: real clicks and typing, the toast
// on show, renders saved beside the test executables, and a window with the
// console's navigator to push pages into.

#include "support/fake_clock.h"
#include "support/run_task.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_barrier.h"
#include "widgets/dialog_grace.h"
#include "widgets/screen_body.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QDir>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <memory>

namespace testsupport {

// "renders/" beside the test executable.
inline QString renderDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("renders"));
    QDir().mkpath(dir);
    return dir;
}

// Lets the layout requests and deletions that are waiting run now (a rebuild's
// new widgets take their places and the old ones go), without waiting.
inline void flushLayouts()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Waits until `body` has applied every rebuild it was asked for (its
// settled() signal), the events already posted (which may ask for one) run
// first; then lays it out. False when one is still pending after `limitMs`.
// A body that goes meanwhile (its page was closed and deleted) has nothing
// left to apply.
inline bool waitSettled(ScreenBody* body, int limitMs = 5000)
{
    const QPointer<ScreenBody> alive(body);
    for (;;) {
        QCoreApplication::processEvents();
        if (!alive || !alive->isRebuildPending())
            break;
        QSignalSpy settled(alive.data(), &ScreenBody::settled);
        if (!spinUntil([&] { return !alive || !settled.isEmpty(); }, limitMs))
            return false;
    }
    flushLayouts();
    return true;
}

// waitSettled for every screen body under `root`. Waiting runs the event
// loop, which may delete a page whose body is still in the list: such a body
// is passed over.
inline bool waitBodiesSettled(QWidget* root, int limitMs = 5000)
{
    QList<QPointer<ScreenBody>> bodies;
    for (ScreenBody* body : root->findChildren<ScreenBody*>())
        bodies << body;
    for (const QPointer<ScreenBody>& body : std::as_const(bodies)) {
        if (body && !waitSettled(body, limitMs))
            return false;
    }
    return true;
}

// Waits until the widget of type T named `name` under `root` is shown and
// enabled, and answers it (nullptr when none is within `limitMs`).
template <typename T = QWidget>
T* waitShown(QWidget* root, const QString& name, int limitMs = 5000)
{
    T* found = nullptr;
    spinUntil([&] {
        found = nullptr;
        for (T* w : root->findChildren<T*>(name)) {
            if (w->isVisible() && w->isEnabled()) {
                found = w;
                return true;
            }
        }
        return false;
    }, limitMs);
    if (found)
        flushLayouts();
    return found;
}

// Waits until every dialog over `nav` has finished fading in (a sheet: sliding
// up) and is laid out, as a render shows it. False when one still moves after
// `limitMs`.
inline bool waitDialogStill(QWidget* nav, int limitMs = 5000)
{
    const bool still = spinUntil([&] {
        for (QObject* child : nav->children()) {
            auto* barrier = dynamic_cast<app_navigator_detail::DialogBarrier*>(child);
            if (barrier && barrier->isAnimating())
                return false;
        }
        return true;
    }, limitMs);
    flushLayouts();
    return still;
}

// Waits until every animation under `root` that ends by itself (fades,
// slides, a drawer, a count's motion; not a shimmer or a busy bar that runs
// until stopped) has ended, then lays out. False when one still runs after `limitMs`.
inline bool waitMotionEnds(QObject* root, int limitMs = 5000)
{
    const bool still = spinUntil([&] {
        for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>()) {
            if (a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0)
                return false;
        }
        return true;
    }, limitMs);
    flushLayouts();
    return still;
}

// After `root` was resized: lets the resize run and every screen body under
// it apply the rebuild a new width may ask for.
inline void waitResized(QWidget* root)
{
    flushEvents();
    waitBodiesSettled(root);
}

// Waits until what `root` shows stands still, as a render should catch it:
// every screen body under it has applied its rebuilds, the dialogs over it
// have faded in and the motions that end by themselves have ended.
inline bool waitStill(QWidget* root, int limitMs = 5000)
{
    for (int round = 0; round < 2; ++round) {
        if (!waitBodiesSettled(root, limitMs) || !waitDialogStill(root, limitMs) || !waitMotionEnds(root, limitMs))
            return false;
    }
    return true;
}

// Rejects the dialogs over `nav`, the top one first, and lets each go.
inline void closeAllDialogs(AppNavigator* nav)
{
    nav->closeAllDialogs();
    spinUntil([&] { return nav->topDialog() == nullptr; }, 2000);
    flushEvents();
}

// Real time, kept on purpose: the toast's fade-in runs on the real clock
// with nothing to wait on; this waits past it (renders only).
inline void waitToastFadedIn()
{
    spin(AppToastView::fadeInMs + 80);
}

// Real time, kept on purpose: a button shows its busy look only when its
// action still runs after a delay on a real timer; this waits past it.
inline void waitPastBusyDelay()
{
    spin(Timings::current().busyIndicatorDelayMs + 100);
}

inline void saveRender(QWidget* w, const QString& name)
{
    QVERIFY(w->grab().toImage().save(QDir(renderDir()).filePath(name + QStringLiteral(".png"))));
}

// A dialog that opened by itself: presses answer it once it has been fully
// shown for its grace. The grace counts from the dialog's first full frame;
// with the test's `clock` it is then moved on that clock, else it passes in
// real time.
inline bool graceOver(QDialog* dialog, FakeClock* clock = nullptr)
{
    if (!spinUntil([&] { return !dialog_grace::isRunning(dialog) || dialog_grace::isCounting(dialog); }))
        return false;
    if (clock && dialog_grace::isRunning(dialog))
        clock->advance(Timings::current().unpromptedDialogGraceMs);
    return spinUntil([&] { return !dialog_grace::isRunning(dialog); });
}

inline void click(QWidget* w)
{
    QVERIFY2(w, "nothing to click");
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is hidden"));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A double click as the window system delivers it to a widget: press,
// release, double-click press, release, with no turn of the event loop in
// between, so the second press lands before the first click's work has had
// any answer.
inline void doubleClick(QWidget* w)
{
    QVERIFY2(w, "nothing to click");
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is hidden"));
    const QPoint at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Only the second press of a double click (what Qt delivers as a double-click
// event) and its release, at the centre of `w`: where that press lands when the
// first click changed what is under the pointer.
inline void secondPressOfDoubleClick(QWidget* w)
{
    QVERIFY2(w, "nothing to click");
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at.toPoint());
}

// Turns the mouse wheel `notches` notches (negative: down, towards the end)
// with the pointer over the centre of `w`, delivered as the window system
// delivers it: to the widget under the pointer, which may take focus by the
// wheel, and passed on to its parents while ignored.
inline void wheelOver(QWidget* w, int notches = -1)
{
    QVERIFY2(w, "nothing to scroll over");
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is hidden"));
    QWidget* top = w->window();
    const QPoint inTop = w->mapTo(top, w->rect().center());
    for (int i = 0; i < std::abs(notches); ++i) {
        // The pointer stays put: each notch goes to what is under it now.
        QWidget* target = top->childAt(inTop);
        if (!target)
            target = top;
        const QPoint local = target->mapFrom(top, inTop);
        QWheelEvent wheel(QPointF(local), QPointF(top->mapToGlobal(inTop)), QPoint(),
                          QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(target, &wheel);
    }
}

// Presses Tab (from where the focus is, or from nowhere) until `target` has
// the focus, as a keyboard user walks to a control; false when it never comes.
inline bool tabTo(QWidget* target, int limit = 300)
{
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : target->window();
        QTest::keyClick(from, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

inline void typeInto(QWidget* field, const QString& text)
{
    click(field);
    QTest::keyClicks(field, text);
}

// Whether `box` (a field, or the frame that draws a field's border) draws
// the focus as plainly as the kit's ring: a line at least 2 px thick in the
// text colour along its top edge, where a resting border is pale.
inline bool drawsFocusLine(QWidget* box)
{
    const QImage image = box->grab().toImage();
    const auto dark = [&](int y) {
        const QColor c = image.pixelColor(image.width() / 2, y);
        return c.red() < 90 && c.green() < 90 && c.blue() < 90;
    };
    return image.height() > 2 && dark(0) && dark(1);
}

// The message of the toast on show; "" when none (or it is leaving).
inline QString toastText()
{
    AppToastView* t = AppToast::current();
    return t && !t->isDismissing() ? t->message() : QString();
}

inline AppToastType toastType() { return AppToast::current() ? AppToast::current()->type() : AppToastType::info; }

// A shown navigator (the application's root) holding one empty page, with
// page transitions and the navigation guard shrunk to nothing.
struct NavigatorWindow {
    std::unique_ptr<AppNavigator> nav;

    NavigatorWindow(int width, int height)
    {
        Timings::current().pageTransitionForwardMs = 1;
        Timings::current().pageTransitionReverseMs = 1;
        Timings::current().navigationGuardMs = 0;
        AppFeedback::resetState();
        AppNav::resetForTests();
        nav = std::make_unique<AppNavigator>();
        AppNavigator::setRoot(nav.get());
        nav->resize(width, height);
        nav->show();
        nav->push(new QWidget);
    }
    ~NavigatorWindow() { closeNavigator(); }

    // Destroys the pages; a fixture that owns what the pages use calls it first.
    void closeNavigator()
    {
        if (!nav)
            return;
        nav.reset();
        AppNavigator::setRoot(nullptr);
        AppFeedback::resetState();
    }

    // Pushes `page` as the page on top would, and waits until it is shown.
    template <typename T>
    T* pushPage(T* page)
    {
        spawnDetached(AppNav::pushWithTransition(nav->currentPage(), page));
        spinUntil([&] { return !nav->isTransitionRunning() && nav->currentPage() == page; });
        return page;
    }
};

} // namespace testsupport
