#include "widgets/adaptive_admin_scaffold.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/keyboard_habits.h"
#include "widgets/wheel_guard.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <memory>
#include <utility>

namespace {

// Centres the body and limits its width on wide windows.
class BodyHost : public QWidget {
public:
    explicit BodyHost(QWidget* parent)
        : QWidget(parent)
    {
    }
    void setBody(QWidget* body)
    {
        m_body = body;
        if (body) {
            body->setParent(this);
            body->show();
        }
        place();
    }
    void setLimits(std::optional<qreal> width, qreal padding)
    {
        m_width = width;
        m_padding = padding;
        place();
    }
    QRect bodyRect() const
    {
        if (!m_width)
            return rect();
        const qreal w = qMin<qreal>(width(), *m_width);
        const qreal x = (width() - w) / 2;
        return QRectF(x + m_padding, 0, qMax<qreal>(0, w - 2 * m_padding), height()).toRect();
    }

    // The page's scrolling area: the wheel over the margins beside a body
    // held narrower than the frame scrolls it, as it does over the body.
    void setWheelTarget(QAbstractScrollArea* area) { m_wheelTarget = area; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void wheelEvent(QWheelEvent* event) override
    {
        // A wheel the body let pass (its end reached) stays ignored here.
        if (!m_wheelTarget || bodyRect().contains(event->position().toPoint())) {
            event->ignore();
            return;
        }
        const std::unique_ptr<QEvent> copy(event->clone());
        QScrollBar* bar = event->angleDelta().y() == 0 && event->angleDelta().x() != 0
            ? m_wheelTarget->horizontalScrollBar()
            : m_wheelTarget->verticalScrollBar();
        QCoreApplication::sendEvent(bar, copy.get());
        event->setAccepted(copy->isAccepted());
    }

private:
    void place()
    {
        if (m_body)
            m_body->setGeometry(bodyRect());
    }
    QPointer<QWidget> m_body;
    QPointer<QAbstractScrollArea> m_wheelTarget;
    std::optional<qreal> m_width;
    qreal m_padding = 0;
};

// The rounded, softly shadowed frame around the body in the side-panel layout.
// The widget covers the card and the gap around it, where the shadow falls.
class BodyFrame : public QWidget {
public:
    explicit BodyFrame(QWidget* parent)
        : QWidget(parent)
    {
    }
    void setMetrics(qreal gap, qreal radius)
    {
        m_gap = gap;
        m_radius = radius;
        update();
    }
    QRectF card() const { return QRectF(rect()).adjusted(m_gap, m_gap, -m_gap, -m_gap); }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF c = card();
        paintBoxShadow(&p, c, m_radius, QColor(0, 0, 0, 0x0D), QPointF(0, 4), 10);
        QPainterPath path;
        path.addRoundedRect(c.adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        QLinearGradient g(c.topLeft(), c.bottomLeft());
        g.setColorAt(0, AppColors::frameTop);
        g.setColorAt(1, AppColors::background);
        p.fillPath(path, g);
        p.setPen(QPen(AppColors::border, 1));
        p.drawPath(path);
    }

private:
    qreal m_gap = 10;
    qreal m_radius = 18;
};

class DrawerScrim : public QWidget {
public:
    DrawerScrim(QWidget* parent, std::function<void()> onTap)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
    }
    void setOpacity(qreal o)
    {
        m_opacity = o;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, int(138 * m_opacity)));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    qreal m_opacity = 0;
};

// The menu button of narrow windows; hidden from 768 px.
class DrawerLeadingButton : public AppIconButton {
public:
    explicit DrawerLeadingButton(QWidget* parent)
        : AppIconButton(glyph::Menu, {}, parent)
    {
        setOnPressed([this] {
            if (auto* s = AdaptiveAdminScaffold::of(this))
                s->openDrawer();
        });
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish)
            watchWindow();
        return AppIconButton::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && e->type() == QEvent::Resize)
            sync();
        return AppIconButton::eventFilter(watched, e);
    }

private:
    void watchWindow()
    {
        QWidget* w = window();
        if (w != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = w;
            if (w != this)
                w->installEventFilter(this);
        }
        sync();
    }
    void sync()
    {
        const bool narrow = !AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
        if (narrow == isHidden())
            setVisible(narrow);
    }
    QPointer<QWidget> m_window;
};

} // namespace

qreal AdaptiveAdminScaffold::compactScale(double w)
{
    if (w < 768)
        return 1.0;
    if (w < 1180)
        return 0.98;
    if (w < 1450)
        return 0.95;
    if (w < 1700)
        return 0.93;
    return 0.90;
}

qreal AdaptiveAdminScaffold::adaptivePagePadding(double w)
{
    if (w >= 1180)
        return 14;
    if (w >= 768)
        return 12;
    return 0;
}

std::optional<qreal> AdaptiveAdminScaffold::adaptiveBodyWidth(double w, qreal desktopMaxWidth, qreal tabletMaxWidth)
{
    if (!isTablet(w))
        return std::nullopt;
    const qreal limit = isDesktop(w) ? desktopMaxWidth : tabletMaxWidth;
    return std::clamp<qreal>(limit * compactScale(w), qMin<qreal>(760, limit), limit);
}

std::optional<DenseTheme> AdaptiveAdminScaffold::adaptiveDensity(double w)
{
    if (!isTablet(w))
        return std::nullopt;
    if (isDesktop(w))
        return DenseTheme{56, -1.0, compactScale(w)};
    return DenseTheme{60, -0.5, compactScale(w)};
}

SidePanelMetrics AdaptiveAdminScaffold::sidePanelMetrics(double w)
{
    if (isWideDesktop(w))
        return {18, 24, 300};
    if (isDesktop(w))
        return {14, 22, 284};
    return {10, 18, 238};
}

double AdaptiveAdminScaffold::windowWidthOf(const QWidget* widget)
{
    return widget ? widget->window()->width() : 0;
}

AdaptiveAdminScaffold* AdaptiveAdminScaffold::of(const QWidget* widget)
{
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
        if (auto* s = qobject_cast<AdaptiveAdminScaffold*>(w))
            return s;
    return nullptr;
}

QWidget* AdaptiveAdminScaffold::drawerLeading(QWidget* parent) { return new DrawerLeadingButton(parent); }

AdaptiveAdminScaffold::AdaptiveAdminScaffold(QWidget* body, QWidget* parent)
    : QWidget(parent)
{
    // Controls on the pages and dialogs shown here change only when aimed at.
    WheelGuard::install();
    // Tab walks the page in reading order (the drawer's entries only while
    // it is open), and the page holds the person's place last.
    keyboard_habits::setFocusRoot(this, keyboard_habits::TabWalk::readingOrder,
                                  [this] { return isDrawerOpen() ? drawerTabStops() : pageTabStops(); });
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame = new BodyFrame(this);
    m_frame->hide();
    m_bodyHost = new BodyHost(this);
    m_drawerAnim = new QVariantAnimation(this);
    m_drawerAnim->setDuration(240);
    m_drawerAnim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_drawerAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_drawerProgress = v.toReal();
        layoutDrawer();
    });
    connect(m_drawerAnim, &QVariantAnimation::finished, this, [this] {
        if (m_drawerProgress <= 0.0) {
            if (m_scrim)
                m_scrim->hide();
            if (m_drawer)
                m_drawer->hide();
        }
    });
    setBody(body);
}

AdaptiveAdminScaffold::~AdaptiveAdminScaffold() = default;

void AdaptiveAdminScaffold::setAppBar(QWidget* appBar)
{
    if (m_appBar && m_appBar != appBar)
        m_appBar->deleteLater();
    m_appBar = appBar;
    if (appBar) {
        appBar->setParent(this);
        appBar->show();
        // Back and the menu button are the frame's: Tab into the page passes them by.
        keyboard_habits::framesThePage(appBar);
    }
    relayout();
}

void AdaptiveAdminScaffold::setBody(QWidget* body)
{
    if (m_body && m_body != body)
        m_body->deleteLater();
    m_body = body;
    static_cast<BodyHost*>(m_bodyHost)->setBody(body);
    // A body that is itself a scroll area scrolls the page.
    if (auto* area = qobject_cast<QScrollArea*>(body))
        setPageScrollArea(area);
}

void AdaptiveAdminScaffold::setBottomNavigationBar(QWidget* bar)
{
    m_bottomBar = bar;
    if (bar) {
        bar->setParent(this);
        bar->show();
    }
    relayout();
}

void AdaptiveAdminScaffold::setFloatingActionButton(QWidget* button)
{
    m_fab = button;
    if (button) {
        button->setParent(this);
        button->show();
    }
    relayout();
}

void AdaptiveAdminScaffold::setDrawerBuilder(DrawerBuilder builder)
{
    m_drawerBuilder = std::move(builder);
    m_mode.reset();
    relayout();
}

void AdaptiveAdminScaffold::setPageScrollArea(QAbstractScrollArea* area)
{
    m_pageScroll = area;
    static_cast<BodyHost*>(m_bodyHost)->setWheelTarget(area);
    if (!area)
        return;
    // The area only holds the page: as a tab stop it would take the focus
    // and show none (the wheel and the keys of its controls still scroll it).
    area->setFocusPolicy(Qt::NoFocus);
    QScrollBar* own = area->verticalScrollBar();
    if (!m_edgeBar) {
        m_edgeBar = new QScrollBar(Qt::Vertical, this);
        m_edgeBar->setObjectName(QStringLiteral("pageEdgeScrollBar"));
        m_edgeBar->setFocusPolicy(Qt::NoFocus);
        m_edgeBar->hide();
    }
    // The edge bar only stands for the area's own bar: one range, one value.
    m_edgeBar->setRange(own->minimum(), own->maximum());
    m_edgeBar->setPageStep(own->pageStep());
    m_edgeBar->setValue(own->value());
    connect(own, &QScrollBar::rangeChanged, m_edgeBar, [this, own](int min, int max) {
        m_edgeBar->setRange(min, max);
        m_edgeBar->setPageStep(own->pageStep());
        m_edgeBar->setSingleStep(own->singleStep());
        layoutEdgeScrollBar();
    });
    connect(own, &QScrollBar::valueChanged, m_edgeBar, &QScrollBar::setValue);
    connect(m_edgeBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    // A drag or click on the edge bar is the person's own scrolling, as on the area's bar.
    connect(m_edgeBar, &QScrollBar::actionTriggered, own, [own](int action) { emit own->actionTriggered(action); });
    area->installEventFilter(this);
    layoutEdgeScrollBar();
}

void AdaptiveAdminScaffold::layoutEdgeScrollBar()
{
    if (!m_edgeBar)
        return;
    QAbstractScrollArea* area = m_pageScroll;
    // The edge bar is used where the body is held narrower than the frame.
    const QRect inHost = static_cast<BodyHost*>(m_bodyHost)->bodyRect();
    const bool held = area && m_bodyHost->isVisible() && inHost.right() + 8 < m_bodyHost->width();
    if (area) {
        const Qt::ScrollBarPolicy policy = held ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        if (area->verticalScrollBarPolicy() != policy)
            area->setVerticalScrollBarPolicy(policy);
    }
    const bool shown = held && area->isVisibleTo(this) && m_edgeBar->maximum() > m_edgeBar->minimum();
    if (shown) {
        const int barWidth = qMax(8, m_edgeBar->sizeHint().width());
        const QPoint areaTop = area->mapTo(this, QPoint(0, 0));
        const QPoint hostTop = m_bodyHost->mapTo(this, QPoint(0, 0));
        // Clear of the frame's rounded corner at the bottom.
        const int inset = m_mode && *m_mode ? int(sidePanelMetrics(windowWidthOf(this)).bodyRadius / 2) : 0;
        const int bottom = qMin(areaTop.y() + area->height(), hostTop.y() + m_bodyHost->height() - inset);
        m_edgeBar->setGeometry(hostTop.x() + m_bodyHost->width() - barWidth - 2, areaTop.y(), barWidth,
                               qMax(0, bottom - areaTop.y()));
        m_edgeBar->raise();
    }
    if (m_edgeBar->isVisible() != shown)
        m_edgeBar->setVisible(shown);
}

void AdaptiveAdminScaffold::setTabletMaxWidth(qreal w)
{
    m_tabletMaxWidth = w;
    relayout();
}

void AdaptiveAdminScaffold::setDesktopMaxWidth(qreal w)
{
    m_desktopMaxWidth = w;
    relayout();
}

QRect AdaptiveAdminScaffold::bodyGeometry() const
{
    const QRect inHost = static_cast<BodyHost*>(m_bodyHost)->bodyRect();
    return QRect(m_bodyHost->mapTo(const_cast<AdaptiveAdminScaffold*>(this), inHost.topLeft()), inHost.size());
}

void AdaptiveAdminScaffold::ensureLayoutMode(bool sidePanel)
{
    if (m_mode && *m_mode == sidePanel)
        return;
    m_mode = sidePanel;
    if (m_panel)
        m_panel->deleteLater();
    if (m_drawer)
        m_drawer->deleteLater();
    m_panel = nullptr;
    m_drawer = nullptr;
    m_drawerProgress = 0;
    m_drawerOpen = false;
    if (m_scrim)
        m_scrim->hide();
    if (sidePanel && m_drawerBuilder) {
        m_panel = m_drawerBuilder(this, true);
        if (m_panel) {
            m_panel->setParent(this);
            m_panel->setProperty("ovenlarkHeroTag", QString::fromLatin1(persistentNavigationTag));
            keyboard_habits::framesThePage(m_panel);
            m_panel->show();
        }
    }
    if (sidePanel) {
        m_bodyHost->setParent(m_frame);
        m_frame->show();
    } else {
        m_bodyHost->setParent(this);
        m_frame->hide();
        m_bodyHost->clearMask();
    }
    m_bodyHost->show();
}

bool AdaptiveAdminScaffold::updatesHeldByQt() const
{
    // Qt turns a widget's updates off for the moment it hands it a resize
    // that waited while the widget was hidden (a picture of the window is
    // about to be taken: a page transition grabs one), with no word to the
    // children. A child made or moved into the widget then takes the "off"
    // for good, and its part of the page never paints again. Updates turned
    // off on purpose (here or above) are not this.
    const QWidget* parent = parentWidget();
    return !updatesEnabled() && !testAttribute(Qt::WA_ForceUpdatesDisabled)
        && (isWindow() || !parent || parent->updatesEnabled());
}

void AdaptiveAdminScaffold::relayout()
{
    const double w = windowWidthOf(this);
    const bool wanted = usesSidePanel(w, bool(m_drawerBuilder));
    // A covered page whose window changed width meanwhile switches between
    // side panel and drawer once Qt gives its updates back (at the latest
    // when it is shown again); until then it keeps the layout it has.
    if (m_mode && *m_mode != wanted && updatesHeldByQt()) {
        if (!m_modeSwitchPending) {
            m_modeSwitchPending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_modeSwitchPending = false;
                relayout();
            }, Qt::QueuedConnection);
        }
    } else {
        ensureLayoutMode(wanted);
    }
    const bool sidePanel = *m_mode;

    const SidePanelMetrics metrics = sidePanelMetrics(w);
    // The panel stays in place while one page replaces another: it runs the
    // window's full height, and a page's app bar and bottom bar (each page's
    // own height) sit over and under the page's own column, never the panel.
    const int pageX = sidePanel ? int(metrics.outerGap) + int(metrics.panelWidth) : 0;
    int top = 0, bottom = height();
    if (m_appBar) {
        const int h = m_appBar->sizeHint().height();
        m_appBar->setGeometry(pageX, 0, width() - pageX, h);
        top = h;
    }
    if (m_bottomBar) {
        const int h = m_bottomBar->sizeHint().height();
        m_bottomBar->setGeometry(pageX, height() - h, width() - pageX, h);
        bottom = height() - h;
    }
    const QRect content(0, top, width(), qMax(0, bottom - top));

    // Text scale and density of the body.
    const auto dense = adaptiveDensity(w);
    const qreal scale = dense ? dense->textScale : 1.0;
    m_bodyHost->setProperty(kTextScaleProperty, scale);
    m_bodyHost->setProperty(kDensityProperty, dense ? dense->density : 0.0);
    if (!qFuzzyCompare(scale, m_appliedScale)) {
        m_appliedScale = scale;
        m_bodyHost->setFont(currentAppTheme().bodyMedium.font(scale));
        const auto all = m_bodyHost->findChildren<QWidget*>();
        for (QWidget* c : all) {
            c->updateGeometry();
            c->update();
        }
    }
    static_cast<BodyHost*>(m_bodyHost)
        ->setLimits(adaptiveBodyWidth(w, m_desktopMaxWidth, m_tabletMaxWidth), adaptivePagePadding(w));

    if (sidePanel) {
        const SidePanelMetrics& m = metrics;
        const int gap = int(m.outerGap);
        if (m_panel)
            m_panel->setGeometry(gap, gap, int(m.panelWidth), qMax(0, height() - 2 * gap));
        const int frameX = pageX;
        m_frame->setGeometry(frameX, content.top(), qMax(0, width() - frameX), content.height());
        auto* frame = static_cast<BodyFrame*>(m_frame);
        frame->setMetrics(m.outerGap, m.bodyRadius);
        const QRect inner = frame->card().adjusted(1, 1, -1, -1).toAlignedRect();
        m_bodyHost->setGeometry(inner);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), m.bodyRadius - 1, m.bodyRadius - 1);
        m_bodyHost->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    } else {
        m_bodyHost->setGeometry(content);
    }
    layoutEdgeScrollBar();
    if (m_fab) {
        const QSize s = m_fab->sizeHint();
        m_fab->setGeometry(width() - 16 - s.width(), bottom - 16 - s.height(), s.width(), s.height());
        m_fab->raise();
    }
    layoutDrawer();
}

bool AdaptiveAdminScaffold::isDrawerOpen() const { return m_drawer && m_drawerOpen; }

void AdaptiveAdminScaffold::openDrawer()
{
    if (!m_drawerBuilder || (m_mode && *m_mode))
        return;
    if (!m_scrim)
        m_scrim = new DrawerScrim(this, [this] { closeDrawer(); });
    if (!m_drawer) {
        m_drawer = m_drawerBuilder(this, false);
        if (!m_drawer)
            return;
        m_drawer->setParent(this);
        // Opened by the pointer, the drawer holds the focus itself.
        keyboard_habits::holdsPlace(m_drawer);
    }
    m_drawerOpen = true;
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    m_drawerAnim->stop();
    m_drawerAnim->setStartValue(m_drawerProgress);
    m_drawerAnim->setEndValue(1.0);
    m_drawerAnim->start();
    layoutDrawer();
    // The keyboard goes with the drawer: the page under the scrim takes no
    // keys. Where the person was is kept, so that closing the drawer gives it
    // back.
    if (std::optional<keyboard_habits::Place> before = keyboard_habits::enterPanel(m_drawer))
        m_beforeDrawer = std::move(*before);
}

QList<QWidget*> AdaptiveAdminScaffold::drawerTabStops() const
{
    QList<QWidget*> stops;
    if (!m_drawer)
        return stops;
    for (QWidget* w : keyboard_habits::tabStopsInReadingOrder(m_drawer)) {
        if (w->isVisibleTo(m_drawer) && w->isEnabled())
            stops.append(w);
    }
    return stops;
}

QList<QWidget*> AdaptiveAdminScaffold::pageTabStops() const
{
    // Reading order: the side panel down its length (it is the window's
    // left column, from its top), then the page's column: its app bar, the
    // page, its bottom bar and floating button. Without the panel the app
    // bar (with the drawer's menu button) comes first. The window's own focus
    // chain is the order widgets were made in, and a screen makes and reuses
    // them in any order (a new order's card at the top, a card moved into a row).
    QList<QWidget*> stops;
    const QList<QWidget*> parts{m_panel.data(), m_appBar.data(), m_bodyHost, m_bottomBar.data(), m_fab.data()};
    for (QWidget* part : parts) {
        if (!part)
            continue;
        if (part->focusPolicy() & Qt::TabFocus)
            stops << part;
        else
            stops << keyboard_habits::tabStopsInReadingOrder(part);
    }
    return stops;
}

bool AdaptiveAdminScaffold::moveFocus(bool next)
{
    return focusNextPrevChild(next);
}

bool AdaptiveAdminScaffold::focusNextPrevChild(bool next)
{
    return keyboard_habits::focusNextPrevChild(this, next);
}

void AdaptiveAdminScaffold::closeDrawer()
{
    if (!m_drawer || !m_drawerOpen)
        return;
    m_drawerOpen = false;
    m_drawerAnim->stop();
    m_drawerAnim->setStartValue(m_drawerProgress);
    m_drawerAnim->setEndValue(0.0);
    m_drawerAnim->start();
    // The keys go back to where the person was before the drawer took them.
    keyboard_habits::leavePanel(m_drawer, this, std::exchange(m_beforeDrawer, {}));
}

void AdaptiveAdminScaffold::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the slide-in drawer as a click on the dimmed page does.
    if (isDrawerOpen() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeDrawer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdaptiveAdminScaffold::layoutDrawer()
{
    if (!m_drawer || !m_scrim)
        return;
    m_scrim->setGeometry(rect());
    static_cast<DrawerScrim*>(m_scrim)->setOpacity(m_drawerProgress);
    const int dw = qMin(304, qMax(0, width() - 56));
    const int x = int(std::lround(-dw * (1.0 - m_drawerProgress)));
    m_drawer->setGeometry(x, 0, dw, height());
}

void AdaptiveAdminScaffold::resizeEvent(QResizeEvent*) { relayout(); }

void AdaptiveAdminScaffold::showEvent(QShowEvent*) { relayout(); }

void AdaptiveAdminScaffold::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), AppColors::background);
}

bool AdaptiveAdminScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pageScroll) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            layoutEdgeScrollBar();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
