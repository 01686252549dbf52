#include "widgets/app_navigator.h"

#include "utils/helper/app_logger.h"
#include "utils/helper/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

using namespace app_navigator_detail;

// ---------------------------------------------------------------------------
// Transitions

PageTransition PageTransition::forWidth(double windowWidth)
{
    PageTransition t;
    t.wide = AdaptiveAdminScaffold::isTablet(windowWidth);
    t.forwardMs = Timings::current().pageTransitionForwardMs;
    t.reverseMs = Timings::current().pageTransitionReverseMs;
    if (t.wide) {
        t.curve = QEasingCurve(QEasingCurve::OutQuart);
        t.slideY = 0.018;
        t.scaleFrom = 0.992;
    } else {
        t.curve = QEasingCurve(QEasingCurve::OutCubic);
        t.slideX = 0.04;
    }
    return t;
}

PageTransition::Frame PageTransition::frameAt(qreal t, const QSizeF& size) const
{
    const qreal v = curve.valueForProgress(std::clamp<qreal>(t, 0, 1));
    Frame f;
    f.opacity = v;
    f.offset = QPointF(slideX * size.width() * (1 - v), slideY * size.height() * (1 - v));
    f.scale = scaleFrom + (1 - scaleFrom) * v;
    return f;
}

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

namespace app_navigator_detail {

// Paints the covered page and the moving page while a transition runs; the
// real pages sit underneath and take over when it ends.
class TransitionLayer : public QWidget {
public:
    explicit TransitionLayer(QWidget* parent)
        : QWidget(parent)
    {
        hide();
        m_anim.setStartValue(0.0);
        m_anim.setEndValue(1.0);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_t = v.toReal();
            update();
        });
        connect(&m_anim, &QVariantAnimation::finished, this, [this] { stop(); });
    }

    void start(const PageTransition& spec, const QPixmap& below, const QPixmap& above, bool reverse, const QRect& hero)
    {
        m_spec = spec;
        m_below = below;
        m_above = above;
        m_reverse = reverse;
        m_hero = hero;
        m_t = reverse ? 1.0 : 0.0;
        m_anim.stop();
        m_anim.setDuration(qMax(1, reverse ? spec.reverseMs : spec.forwardMs));
        m_anim.setDirection(reverse ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
        setGeometry(parentWidget()->rect());
        show();
        raise();
        m_anim.start();
    }

    bool running() const { return isVisible(); }

    void stop()
    {
        m_anim.stop();
        m_below = QPixmap();
        m_above = QPixmap();
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (!m_below.isNull())
            p.drawPixmap(0, 0, m_below);
        const QSizeF size = m_above.deviceIndependentSize();
        const auto f = m_spec.frameAt(m_t, size);
        p.save();
        p.setOpacity(f.opacity);
        p.translate(f.offset);
        p.translate(size.width() / 2, size.height() / 2);
        p.scale(f.scale, f.scale);
        p.translate(-size.width() / 2, -size.height() / 2);
        p.drawPixmap(0, 0, m_above);
        p.restore();
        // The persistent side panel stays in place while the pages change.
        if (m_hero.isValid()) {
            const QPixmap& settled = m_reverse ? m_below : m_above;
            const qreal dpr = settled.devicePixelRatio();
            const QRect src(QPoint(int(m_hero.x() * dpr), int(m_hero.y() * dpr)), m_hero.size() * dpr);
            p.fillRect(m_hero, palette().color(QPalette::Window));
            p.drawPixmap(m_hero, settled, src);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    QVariantAnimation m_anim;
    PageTransition m_spec;
    QPixmap m_below, m_above;
    QRect m_hero;
    bool m_reverse = false;
    qreal m_t = 0;
};

// Dims the page under one dialog, paints the dialog's card and shadow, and
// keeps the dialog centred within its insets.
class DialogBarrier : public QWidget {
public:
    DialogBarrier(QWidget* parent, QDialog* dialog, bool dismissible)
        : QWidget(parent)
        , m_dialog(dialog)
        , m_dismissible(dismissible)
    {
        setGeometry(parent->rect());
        dialog->setParent(this, Qt::Widget);
        dialog->installEventFilter(this);
        m_fade.setDuration(150);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        m_fade.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_opacity = v.toReal();
            update();
        });
    }

    QDialog* dialog() const { return m_dialog; }

    void fadeIn() { m_fade.start(); }

    void layoutDialog()
    {
        if (!m_dialog)
            return;
        setGeometry(parentWidget()->rect());
        const double ww = AdaptiveAdminScaffold::windowWidthOf(this);
        // Console dialogs take the adaptive metrics; other dialogs the theme's.
        const auto& theme = currentAppTheme();
        const QMarginsF inset = qobject_cast<AppDialog*>(m_dialog.data())
            ? AdaptiveDialog::insetPadding(ww)
            : QMarginsF(theme.dialogInsetHorizontal, theme.dialogInsetVertical, theme.dialogInsetHorizontal,
                        theme.dialogInsetVertical);
        const QRectF avail = QRectF(rect()).marginsRemoved(inset);
        qreal maxW = qMin<qreal>(m_dialog->maximumWidth(), avail.width());
        qreal maxH = qMin<qreal>(m_dialog->maximumHeight(), avail.height());
        bool fill = false;
        if (auto* ad = qobject_cast<AppDialog*>(m_dialog.data())) {
            maxW = qMin(maxW, ad->maxWidthFor(ww));
            maxH = qMin(maxH, ad->maxHeightFor(height()));
            fill = true;
        }
        const QSize hint = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
        const qreal w = fill ? maxW : std::clamp<qreal>(hint.width(), qMin<qreal>(280, maxW), maxW);
        qreal h = hint.height();
        if (auto* ad = qobject_cast<AppDialog*>(m_dialog.data()))
            h = ad->preferredHeightForWidth(int(w));
        else if (m_dialog->layout() && m_dialog->layout()->hasHeightForWidth())
            h = m_dialog->layout()->totalHeightForWidth(int(w));
        h = qMin(h, maxH);
        const QRectF r(avail.center().x() - w / 2, avail.center().y() - h / 2, w, h);
        m_dialog->setGeometry(r.toAlignedRect());
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { layoutDialog(); });
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(17, 24, 39, int(115 * m_opacity)));
        if (!m_dialog || !m_dialog->isVisible())
            return;
        auto* ad = qobject_cast<AppDialog*>(m_dialog.data());
        const qreal radius = ad ? AdaptiveDialog::radius(AdaptiveAdminScaffold::windowWidthOf(this))
                                : currentAppTheme().dialogRadius;
        const QRectF card = QRectF(m_dialog->geometry());
        p.setOpacity(m_opacity);
        if (ad && ad->elevation() > 0) {
            const qreal e = ad->elevation();
            paintBoxShadow(&p, card, radius, QColor(0, 0, 0, 46), QPointF(0, e * 0.5), e * 1.5);
        }
        QPainterPath path;
        path.addRoundedRect(card, radius, radius);
        p.fillPath(path, Qt::white);
    }
    void resizeEvent(QResizeEvent*) override {}
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (m_dismissible && m_dialog && !m_dialog->geometry().contains(e->position().toPoint()))
            m_dialog->reject();
    }

private:
    QPointer<QDialog> m_dialog;
    bool m_dismissible;
    QVariantAnimation m_fade;
    qreal m_opacity = 1.0;
};

} // namespace app_navigator_detail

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

QCoro::Task<int> AppNavigator::showDialog(QDialog* dialog, bool barrierDismissible)
{
    QPointer<AppNavigator> self(this);
    auto* barrier = new DialogBarrier(this, dialog, barrierDismissible);
    m_barriers.append(barrier);
    barrier->show();
    restack();

    auto state = std::make_shared<RouteResult>();
    QPointer<DialogBarrier> host(barrier);
    watchDialog(dialog, barrier, state);
    dialog->open();
    barrier->layoutDialog();
    barrier->fadeIn();
    // Keyboard focus moves into the dialog.
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }

    RouteResultAwaiter awaiter{state};
    const QVariant code = co_await awaiter;
    if (self) {
        self->m_barriers.removeAll(host);
        self->m_barriers.removeAll(nullptr);
    }
    if (host) {
        host->hide();
        host->deleteLater();
    }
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

void AppNavigator::onFocusChanged(QWidget*, QWidget* now)
{
    // While a dialog is open, focus stays inside it.
    QDialog* top = topDialog();
    if (!top || !now || !isAncestorOf(now) || top->isAncestorOf(now) || now == top)
        return;
    for (auto& o : m_overlays)
        if (o && (o == now || o->isAncestorOf(now)))
            return;
    QTimer::singleShot(0, top, [top] {
        const auto children = top->findChildren<QWidget*>();
        for (QWidget* w : children)
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible()) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
        top->setFocus(Qt::OtherFocusReason);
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

bool AppNavigator::event(QEvent* event)
{
    if (event->type() == QEvent::ChildRemoved)
        m_overlays.removeAll(nullptr);
    return QWidget::event(event);
}
