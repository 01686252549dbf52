#include "widgets/app_navigator.h"

#include "helpers/app_logger.h"
#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/dialog_barrier.h"
#include "widgets/dialog_grace.h"
#include "widgets/gesture_lock.h"
#include "widgets/keyboard_habits.h"
#include "widgets/page_transition_layer.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>

using namespace app_navigator_detail;

void RouteResult::complete(const QVariant& v)
{
    if (done)
        return;
    done = true;
    value = v;
    if (waiter) {
        auto h = waiter;
        waiter = {};
        h.resume();
    }
}


// ---------------------------------------------------------------------------
// AppNavigator

namespace {
QPointer<AppNavigator>& rootSlot()
{
    static QPointer<AppNavigator> root;
    return root;
}
constexpr const char* kRouteProperty = "ovenlarkRoute";

QRect heroRectOf(QWidget* page)
{
    if (!page)
        return {};
    const auto children = page->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->property("ovenlarkHeroTag").toString() == QLatin1String(AdaptiveAdminScaffold::persistentNavigationTag)
            && w->isVisible())
            return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
    }
    return {};
}
} // namespace

AppNavigator::AppNavigator(QWidget* parent)
    : QWidget(parent)
{
    // Controls on the pages and dialogs shown here change only when aimed
    // at, and once per gesture.
    WheelGuard::install();
    DoubleClickAsOneTap::install();
    setAutoFillBackground(true);
    m_transition = new TransitionLayer(this);
    m_lastTransition = PageTransition::forWidth(0);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &AppNavigator::onFocusChanged);
}

AppNavigator::~AppNavigator()
{
    // Focus moves while the child widgets go away; this object is no longer listening.
    disconnect(m_focusWatch);
    // Awaiting pushers get no result, from the event loop, and find the navigator gone.
    auto routes = std::move(m_routes);
    m_routes.clear();
    for (auto& r : routes)
        deliver(r.result, QVariant());
}

AppNavigator* AppNavigator::root() { return rootSlot(); }
void AppNavigator::setRoot(AppNavigator* navigator) { rootSlot() = navigator; }

AppNavigator* AppNavigator::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* n = qobject_cast<AppNavigator*>(w))
            return n;
    return nullptr;
}

AppNavigator* AppNavigator::rootOf(const QWidget* widget)
{
    AppNavigator* found = nullptr;
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
        if (auto* n = qobject_cast<AppNavigator*>(w))
            found = n;
    return found;
}

QWidget* AppNavigator::currentPage() const { return m_routes.empty() ? nullptr : m_routes.back().page.data(); }

QWidget* AppNavigator::pageAt(int index) const
{
    return index >= 0 && index < int(m_routes.size()) ? m_routes[index].page.data() : nullptr;
}

RouteSettings AppNavigator::settingsOf(const QWidget* page) const
{
    for (const auto& r : m_routes)
        if (r.page == page)
            return r.settings;
    return {};
}

void AppNavigator::addObserver(AppNavigatorObserver* observer)
{
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void AppNavigator::removeObserver(AppNavigatorObserver* observer) { m_observers.removeAll(observer); }

void AppNavigator::deliver(const std::shared_ptr<RouteResult>& result, const QVariant& value)
{
    // The pusher resumes from the event loop, never inside the pop itself.
    QMetaObject::invokeMethod(qApp, [result, value] { result->complete(value); }, Qt::QueuedConnection);
}

std::shared_ptr<RouteResult> AppNavigator::pushRoute(QWidget* page, RouteSettings settings)
{
    finishTransition();
    auto result = std::make_shared<RouteResult>();
    QWidget* previous = currentPage();
    const bool animate = previous && isVisible() && previous->isVisible();
    QPixmap below;
    if (animate)
        below = previous->grab();

    page->setParent(this);
    page->setProperty(kRouteProperty, true);
    page->setGeometry(rect());
    page->show();
    page->raise();
    // The new page takes the focus before the one below hides (Qt would walk
    // the window's chain from a hidden page's control).
    keyboard_habits::pageOpens(page, previous);
    m_routes.push_back(Route{page, settings, result});
    m_lastTransition = PageTransition::forWidth(AdaptiveAdminScaffold::windowWidthOf(this));
    if (animate) {
        const QPixmap above = page->grab();
        const QRect hero = heroRectOf(page);
        const bool heroShared = hero.isValid() && hero == heroRectOf(previous);
        previous->hide();
        startTransition(below, above, false, heroShared ? hero : QRect());
    } else if (previous) {
        previous->hide();
    }
    restack();
    for (auto* o : std::as_const(m_observers))
        o->didPush(page, settings, previous);
    return result;
}

QCoro::Task<QVariant> AppNavigator::push(QWidget* page, RouteSettings settings)
{
    auto result = pushRoute(page, std::move(settings));
    // A named awaiter: GCC 12 may destroy a temporary one twice.
    RouteResultAwaiter awaiter{result};
    QVariant value = co_await awaiter;
    co_return value;
}

QWidget* AppNavigator::buildNamed(const RouteSettings& settings)
{
    QWidget* page = m_routeFactory ? m_routeFactory(settings) : nullptr;
    if (!page)
        AppLogger::e(QStringLiteral("No page for route \"%1\"").arg(settings.name));
    return page;
}

QCoro::Task<QVariant> AppNavigator::pushNamed(const QString& name, const QVariant& arguments)
{
    const RouteSettings settings{name, arguments};
    QWidget* page = buildNamed(settings);
    if (!page)
        co_return QVariant();
    auto result = pushRoute(page, settings);
    // A named awaiter: GCC 12 may destroy a temporary one twice.
    RouteResultAwaiter awaiter{result};
    QVariant value = co_await awaiter;
    co_return value;
}

void AppNavigator::removeRoutesBelowTop(int keep)
{
    // Removes routes [keep, top) and leaves the top route in place.
    if (int(m_routes.size()) - 1 <= keep)
        return;
    std::vector<Route> removed(m_routes.begin() + keep, m_routes.end() - 1);
    m_routes.erase(m_routes.begin() + keep, m_routes.end() - 1);
    for (auto& r : removed) {
        if (r.page) {
            r.page->hide();
            r.page->deleteLater();
        }
        deliver(r.result, QVariant());
        for (auto* o : std::as_const(m_observers))
            o->didRemove(r.page);
    }
}

void AppNavigator::replaceAll(QWidget* page, RouteSettings settings)
{
    pushRoute(page, std::move(settings));
    removeRoutesBelowTop(0);
}

void AppNavigator::pushAndRemoveUntilFirst(QWidget* page, RouteSettings settings)
{
    pushRoute(page, std::move(settings));
    removeRoutesBelowTop(1);
}

void AppNavigator::pushNamedAndRemoveUntilFirst(const QString& name, const QVariant& arguments)
{
    const RouteSettings settings{name, arguments};
    if (QWidget* page = buildNamed(settings))
        pushAndRemoveUntilFirst(page, settings);
}

bool AppNavigator::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    finishTransition();
    Route top = m_routes.back();
    m_routes.pop_back();
    QWidget* revealed = currentPage();
    const bool animate = isVisible() && top.page && top.page->isVisible();
    QPixmap above;
    if (animate)
        above = top.page->grab();
    if (revealed) {
        revealed->setGeometry(rect());
        revealed->show();
    }
    m_lastTransition = PageTransition::forWidth(AdaptiveAdminScaffold::windowWidthOf(this));
    if (animate && revealed) {
        const QPixmap below = revealed->grab();
        const QRect hero = heroRectOf(revealed);
        const bool heroShared = hero.isValid() && hero == heroRectOf(top.page);
        startTransition(below, above, true, heroShared ? hero : QRect());
    }
    if (revealed && top.page)
        keyboard_habits::pageReturns(revealed, top.page);
    if (top.page) {
        top.page->hide();
        top.page->deleteLater();
    }
    restack();
    deliver(top.result, result);
    for (auto* o : std::as_const(m_observers))
        o->didPop(top.page, revealed);
    return true;
}

QCoro::Task<bool> AppNavigator::maybePop(const QVariant& result)
{
    QPointer<AppNavigator> self(this);
    if (!canPop())
        co_return false;
    QPointer<QWidget> page = currentPage();
    if (auto* guard = dynamic_cast<AppPopGuard*>(page.data())) {
        const bool allowed = co_await guard->willPop();
        if (!allowed || !self || !page || self->currentPage() != page)
            co_return false;
    }
    co_return self->pop(result);
}

void AppNavigator::startTransition(const QPixmap& below, const QPixmap& above, bool reverse, const QRect& hero)
{
    m_transition->start(m_lastTransition, below, above, reverse, hero);
}

bool AppNavigator::isTransitionRunning() const { return m_transition->running(); }

void AppNavigator::finishTransition()
{
    if (m_transition->running())
        m_transition->stop();
}

void AppNavigator::restack()
{
    if (m_transition->running())
        m_transition->raise();
    for (auto& b : m_barriers)
        if (b)
            b->raise();
    for (auto& o : m_overlays)
        if (o)
            o->raise();
}

void AppNavigator::addOverlay(QWidget* overlay)
{
    m_overlays.removeAll(nullptr);
    overlay->setParent(this);
    m_overlays.append(overlay);
    overlay->show();
    overlay->raise();
}


QCoro::Task<void> AppNavigator::untilNoDialogOpen()
{
    QPointer<AppNavigator> self(this);
    // Looked at again now and then as well, so a navigator that goes away
    // meanwhile ends the wait.
    while (self && self->openDialogCount() > 0)
        co_await qCoro(self.data(), &AppNavigator::dialogClosed, std::chrono::milliseconds(250));
}

namespace {
// Completes `state` with the dialog's result code. Kept out of coroutine
// bodies: lambdas there must not capture the frame's locals.
void watchDialog(QDialog* dialog, QObject* context, const std::shared_ptr<RouteResult>& state)
{
    QObject::connect(dialog, &QDialog::finished, context, [state](int code) { state->complete(code); });
    // A dialog destroyed without finishing (its navigator went away) counts as rejected.
    QObject::connect(
        dialog, &QObject::destroyed, qApp, [state] { state->complete(int(QDialog::Rejected)); },
        Qt::QueuedConnection);
}
} // namespace

QCoro::Task<int> AppNavigator::showDialog(QDialog* dialog, bool barrierDismissible, DialogPlacement placement,
                                          DialogOpening opening)
{
    QPointer<AppNavigator> self(this);
    // Where the person was, to be given back when the dialog closes (taken
    // before the dialog is shown: a dialog may place the focus as it shows):
    // the focus, or the place the pointer chose last, whether the person
    // opened the dialog or it opened by itself.
    const keyboard_habits::Place focusBefore = keyboard_habits::Place::hereOrPressedIn(window());
    auto* barrier = new DialogBarrier(this, dialog, barrierDismissible, placement);
    m_barriers.append(barrier);
    barrier->show();
    restack();

    auto state = std::make_shared<RouteResult>();
    QPointer<DialogBarrier> host(barrier);
    watchDialog(dialog, barrier, state);
    dialog->open();
    barrier->layoutDialog();
    barrier->fadeIn();
    if (opening == DialogOpening::byItself)
        dialog_grace::begin(dialog, barrier, Timings::current().unpromptedDialogGraceMs);
    keyboard_habits::enterDialog(dialog);

    RouteResultAwaiter awaiter{state};
    const QVariant code = co_await awaiter;
    if (self) {
        self->m_barriers.removeAll(host);
        self->m_barriers.removeAll(nullptr);
        dialog_grace::swallowSecondPress(self);
    }
    if (host) {
        keyboard_habits::leaveDialog(host, self ? self->topDialog() : nullptr, focusBefore,
                                     code.toInt() != QDialog::Accepted);
        host->hide();
        host->deleteLater();
    }
    if (self)
        emit self->dialogClosed();
    co_return code.toInt();
}

int AppNavigator::openDialogCount() const
{
    int n = 0;
    for (auto& b : m_barriers)
        if (b && b->dialog() && b->dialog()->isVisible())
            ++n;
    return n;
}

QDialog* AppNavigator::topDialog() const
{
    for (auto it = m_barriers.crbegin(); it != m_barriers.crend(); ++it)
        if (*it && (*it)->dialog())
            return (*it)->dialog();
    return nullptr;
}

void AppNavigator::closeAllDialogs()
{
    QList<QPointer<QDialog>> open;
    for (auto it = m_barriers.crbegin(); it != m_barriers.crend(); ++it)
        if (*it && (*it)->dialog())
            open << QPointer<QDialog>((*it)->dialog());
    // done(), not reject(): a dialog that answers only through its own
    // buttons ignores reject(), and must still go.
    for (const QPointer<QDialog>& dialog : std::as_const(open))
        if (dialog)
            dialog->done(QDialog::Rejected);
}

bool AppNavigator::holds(const QWidget* widget) const
{
    if (!widget)
        return false;
    for (const auto& r : m_routes)
        if (r.page && (r.page == widget || r.page->isAncestorOf(widget)))
            return true;
    return false;
}

void AppNavigator::onFocusChanged(QWidget*, QWidget* now)
{
    // While a dialog is open, the focus stays inside it (a toast over it may take a click).
    keyboard_habits::keepFocusIn(topDialog(), now, [this](QWidget* w) {
        if (!isAncestorOf(w))
            return true;
        for (auto& o : m_overlays)
            if (o && (o == w || o->isAncestorOf(w)))
                return true;
        return false;
    });
}

void AppNavigator::resizeEvent(QResizeEvent*)
{
    for (auto& r : m_routes)
        if (r.page)
            r.page->setGeometry(rect());
    if (m_transition->running())
        finishTransition();
    for (auto& b : m_barriers)
        if (b)
            b->layoutDialog();
}

bool AppNavigator::focusNextPrevChild(bool next)
{
    // A control that went away (hidden, switched off by its own press) on
    // the page on show, where no frame of the page decided first: Qt would
    // hand its focus to the window's next control (a field, where typing
    // lands, or another record's button). keyboard_habits decides instead.
    QWidget* page = currentPage();
    if (page && page->isVisible() && keyboard_habits::handsOnGoneFocus(page))
        return false;
    return QWidget::focusNextPrevChild(next);
}

bool AppNavigator::event(QEvent* event)
{
    if (event->type() == QEvent::ChildRemoved)
        m_overlays.removeAll(nullptr);
    return QWidget::event(event);
}
