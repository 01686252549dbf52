/*
 * Provides the console's painted buttons and the lock that makes a running action disable its
 * neighbours. A click runs the handler; when the handler returns a task, track counts it in
 * AppButtonActionLock under the button's scope (nearest route, dialog or navigator), which emits
 * changed so every button recomputes whether its own scope is locked and disables itself. A
 * single-shot timer switches on the loading look only when the task outlasts the busy delay, and
 * track undoes the lock, the timer and the loading state in that order once the task ends, even
 * when it throws. Looks come from the button's own style merged over the loading style and the
 * kind's defaults.
 */
#include "widgets/app_buttons.h"

#include "theme/app_theme.h"
#include "helpers/clock.h"
#include "widgets/app_shimmer.h"

#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

// ---------------------------------------------------------------------------
// AppButtonActionLock

AppButtonActionLock& AppButtonActionLock::instance()
{
    // Created once and never deleted, so the reference stays valid for the whole run.
    static AppButtonActionLock* lock = new AppButtonActionLock;
    return *lock;
}

QObject* AppButtonActionLock::fallbackScope()
{
    // Shared by every button with no route, dialog or navigator above it, so all such buttons lock
    // one another.
    static QObject* fallback = new QObject;
    return fallback;
}

QObject* AppButtonActionLock::scopeFor(const QWidget* widget)
{
    QWidget* navigator = nullptr;
    // The nearest route or dialog wins as soon as it is met; only the nearest navigator is
    // remembered. A button in a dialog that sits inside a navigator is scoped to the dialog.
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (w->property("ovenlarkRoute").toBool() || qobject_cast<QDialog*>(w))
            return w;
        if (!navigator && w->inherits("AppNavigator"))
            navigator = w;
    }
    return navigator ? static_cast<QObject*>(navigator) : fallbackScope();
}

bool AppButtonActionLock::isLocked(const QObject* scope) { return count(scope) > 0; }

// A scope that is not in the map counts as 0.
int AppButtonActionLock::count(const QObject* scope) { return instance().m_inFlightByScope.value(scope, 0); }

void AppButtonActionLock::begin(QObject* scope)
{
    auto& self = instance();
    // Counts nest: two running actions in one scope give 2, and the scope stays locked until both
    // have ended.
    self.m_inFlightByScope[scope] += 1;
    // The running total of changes goes out with the signal; every AppButtonBase reacts to it,
    // whatever its scope.
    emit self.changed(++self.m_changes);
}

void AppButtonActionLock::end(QObject* scope)
{
    auto& self = instance();
    auto it = self.m_inFlightByScope.find(scope);
    // An end for a scope with no count does nothing, so the count never goes below zero.
    if (it == self.m_inFlightByScope.end())
        return;
    if (it.value() > 1)
        it.value() -= 1;
    else
        self.m_inFlightByScope.erase(it);
    emit self.changed(++self.m_changes);
}

int AppButtonActionLock::changes() { return instance().m_changes; }

// ---------------------------------------------------------------------------
// AppButtonStyle

AppButtonStyle AppButtonStyle::merged(const AppButtonStyle& fb) const
{
    AppButtonStyle s;
    // Each field this style sets wins and each unset one comes from fb; chaining merged calls
    // gives a precedence order.
    s.background = background ? background : fb.background;
    s.foreground = foreground ? foreground : fb.foreground;
    s.disabledBackground = disabledBackground ? disabledBackground : fb.disabledBackground;
    s.disabledForeground = disabledForeground ? disabledForeground : fb.disabledForeground;
    s.borderColor = borderColor ? borderColor : fb.borderColor;
    s.radius = radius ? radius : fb.radius;
    s.padding = padding ? padding : fb.padding;
    s.minimumHeight = minimumHeight ? minimumHeight : fb.minimumHeight;
    s.fontPx = fontPx ? fontPx : fb.fontPx;
    s.fontWeight = fontWeight ? fontWeight : fb.fontWeight;
    return s;
}

// ---------------------------------------------------------------------------
// AppButtonBase

namespace {
constexpr qreal kIconSize = 18;
constexpr qreal kIconGap = 8;
// Disabled buttons use the text colour at 10% alpha for the fill and 38% for the label.
const QColor kDisabledFill = AppColors::withAlpha(AppColors::text, 0.10);
const QColor kDisabledText = AppColors::withAlpha(AppColors::text, 0.38);
} // namespace

AppButtonBase::AppButtonBase(Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click presses it without giving it the focus (the
    // press takes the keyboard focus away), so Space and Return act only on
    // a button the person chose with the keys and sees ringed.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    if (kind == Kind::Icon)
        setIconSize(QSize(24, 24));
    // Every lock change reaches every button, which then checks only its own scope.
    connect(this, &QAbstractButton::clicked, this, &AppButtonBase::runHandler);
    connect(&AppButtonActionLock::instance(), &AppButtonActionLock::changed, this, &AppButtonBase::refreshEnabled);
    refreshEnabled();
}

void AppButtonBase::setOnPressed(AppButtonHandler handler)
{
    m_handler = std::move(handler);
    refreshEnabled();
}

void AppButtonBase::setAppIcon(const AppIcon& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void AppButtonBase::setIconSkeleton(bool on)
{
    if (m_iconSkeleton == on)
        return;
    m_iconSkeleton = on;
    syncShimmer();
    updateGeometry();
    update();
}

void AppButtonBase::setButtonStyle(const AppButtonStyle& style)
{
    m_style = style;
    updateGeometry();
    update();
}

void AppButtonBase::refreshEnabled()
{
    // A text button counts as having a handler even without one; the other kinds stay disabled
    // until setOnPressed supplies one.
    const bool handler = m_kind == Kind::Text || bool(m_handler);
    // A button whose own action runs is disabled twice over, by the lock on its scope and, once
    // the delay passes, by m_loading.
    const bool enabled
        = handler && !m_loading && !m_heldOff && !AppButtonActionLock::isLocked(AppButtonActionLock::scopeFor(this));
    if (enabled != isEnabled())
        setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void AppButtonBase::setHeldOff(bool held)
{
    if (m_heldOff == held)
        return;
    m_heldOff = held;
    refreshEnabled();
}

void AppButtonBase::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    syncShimmer();
    refreshEnabled();
}

void AppButtonBase::syncShimmer()
{
    // One shimmer drives both the loading look and the icon's skeleton.
    const bool wanted = m_loading || m_iconSkeleton;
    // The shimmer is found as a child, so it is made at most once and deleted only when neither
    // loading nor the skeleton needs it.
    AppShimmer* shimmer = findChild<AppShimmer*>();
    if (wanted && !shimmer)
        new AppShimmer(this);
    else if (!wanted)
        delete shimmer;
}

bool AppButtonBase::event(QEvent* event)
{
    // The scope depends on the ancestors, so a reparented button checks its lock state again.
    if (event->type() == QEvent::ParentChange)
        refreshEnabled();
    return QAbstractButton::event(event);
}

void AppButtonBase::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppButtonBase::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Whatever brought the focus here (Tab, or the code that gave it back after
// a dialog), the ring shows it: Return and Space press the focused button,
// so the person must see which one that is.
void AppButtonBase::focusInEvent(QFocusEvent* event)
{
    update();
    QAbstractButton::focusInEvent(event);
}

void AppButtonBase::focusOutEvent(QFocusEvent* event)
{
    update();
    QAbstractButton::focusOutEvent(event);
}

qreal AppButtonBase::scale() const { return appTextScaleOf(this); }

AppButtonStyle AppButtonBase::defaultStyle() const
{
    AppButtonStyle s;
    // With both an icon and a label the padding on the icon's side is narrower, 16 instead of 24
    // (12 each side for text buttons without an icon).
    const bool iconAndLabel = (!m_icon.isNull() || m_iconSkeleton) && !text().isEmpty();
    s.disabledBackground = kDisabledFill;
    s.disabledForeground = kDisabledText;
    s.fontPx = 14;
    s.minimumHeight = 40;
    switch (m_kind) {
    case Kind::Elevated:
        s.background = currentAppTheme().filledButtonBackground;
        s.foreground = currentAppTheme().filledButtonForeground;
        s.radius = currentAppTheme().filledButtonRadius;
        s.fontWeight = currentAppTheme().filledButtonWeight;
        s.padding = iconAndLabel ? QMargins(16, 0, 24, 0) : QMargins(24, 0, 24, 0);
        break;
    case Kind::Outlined:
        s.background = QColor(Qt::transparent);
        s.foreground = AppColors::text;
        s.borderColor = AppColors::loading;
        s.disabledBackground = QColor(Qt::transparent);
        s.radius = currentAppTheme().filledButtonRadius;
        s.fontWeight = 800;
        s.padding = iconAndLabel ? QMargins(16, 0, 24, 0) : QMargins(24, 0, 24, 0);
        break;
    case Kind::Text:
        s.background = QColor(Qt::transparent);
        s.foreground = currentAppTheme().textButtonForeground;
        s.disabledBackground = QColor(Qt::transparent);
        s.radius = currentAppTheme().textButtonRadius;
        s.fontWeight = currentAppTheme().textButtonWeight;
        s.padding = iconAndLabel ? QMargins(12, 0, 16, 0) : QMargins(12, 0, 12, 0);
        break;
    case Kind::Icon:
        s.background = QColor(Qt::transparent);
        s.foreground = AppColors::text;
        s.disabledBackground = QColor(Qt::transparent);
        // The paint clamps the radius to half the height, so 999 always draws a full circle or
        // pill.
        s.radius = 999;
        s.padding = QMargins(8, 8, 8, 8);
        break;
    }
    return s;
}

AppButtonStyle AppButtonBase::loadingStyle() const
{
    AppButtonStyle s;
    const QColor transparent(Qt::transparent);
    switch (m_kind) {
    case Kind::Elevated:
        s.background = AppColors::loading;
        s.disabledBackground = AppColors::loading;
        s.foreground = transparent;
        s.disabledForeground = transparent;
        break;
    case Kind::Outlined:
        s.background = AppColors::loading;
        s.disabledBackground = AppColors::loading;
        s.foreground = transparent;
        s.disabledForeground = transparent;
        s.borderColor = transparent;
        break;
    case Kind::Text:
        s.background = AppColors::loading;
        s.disabledBackground = AppColors::loading;
        s.foreground = transparent;
        s.disabledForeground = transparent;
        break;
    case Kind::Icon:
        s.foreground = transparent;
        s.disabledForeground = transparent;
        break;
    }
    return s;
}

AppButtonStyle AppButtonBase::effectiveStyle() const
{
    if (!m_loading)
        return m_style.merged(defaultStyle());
    // While loading the button's own values win; the loading style fills the
    // rest; the kind's defaults come last. A set background is used whether
    // or not the (disabled) button is loading.
    AppButtonStyle s = m_style.merged(loadingStyle()).merged(defaultStyle());
    if (m_style.background && !m_style.disabledBackground)
        s.disabledBackground = m_style.background;
    if (m_style.foreground && !m_style.disabledForeground)
        s.disabledForeground = m_style.foreground;
    return s;
}

QSize AppButtonBase::contentSize() const
{
    // Measured with the non-loading style, so a button keeps its size while loading.
    const AppButtonStyle st = m_style.merged(defaultStyle());
    if (m_kind == Kind::Icon)
        return iconSize();
    // Example: a label 60 wide with an icon gives 60+18+8=86; the height is the font height or 18,
    // whichever is larger.
    const QFontMetricsF fm(appFont(*st.fontPx * scale(), *st.fontWeight));
    qreal w = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    const bool icon = !m_icon.isNull() || m_iconSkeleton;
    if (icon)
        w += kIconSize + (text().isEmpty() ? 0 : kIconGap);
    return QSize(int(std::ceil(w)), int(std::ceil(qMax(fm.height(), icon ? kIconSize : 0.0))));
}

QSize AppButtonBase::sizeHint() const
{
    const AppButtonStyle st = m_style.merged(defaultStyle());
    const QSize c = contentSize();
    const QMargins pad = *st.padding;
    if (m_kind == Kind::Icon) {
        const QSize s(c.width() + pad.left() + pad.right(), c.height() + pad.top() + pad.bottom());
        // Example: a 24×24 icon with 8 padding each side gives 40×40, kept within the limits from
        // setConstraints.
        return s.expandedTo(minimumSize()).boundedTo(maximumSize());
    }
    // The density is scaled by 4 and rounded: a density of -1 lowers the 40 minimum to 36. The
    // content plus 12 wins only for a tall label.
    const int density = int(std::lround(appDensityOf(this) * 4));
    const int h = qMax(*st.minimumHeight + density, c.height() + 12);
    return QSize(c.width() + pad.left() + pad.right(), h);
}

// Layouts may not shrink a button below its hint.
QSize AppButtonBase::minimumSizeHint() const { return sizeHint(); }

void AppButtonBase::paintContent(QPainter* p, const QRectF& box, const QColor& fg, const AppButtonStyle& st) const
{
    if (m_kind == Kind::Icon) {
        const QSizeF is = iconSize();
        m_icon.paint(p, QRectF(box.center() - QPointF(is.width() / 2, is.height() / 2), is), fg);
        return;
    }
    const QSize c = contentSize();
    // The icon and label are centred together inside the padded box; the skeleton dot takes the
    // icon's place and width.
    qreal x = box.center().x() - c.width() / 2.0;
    if (m_iconSkeleton) {
        const QRectF dot(x, box.center().y() - kIconSize / 2, kIconSize, kIconSize);
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(AppShimmer::brush(dot));
        p->drawEllipse(dot);
        p->restore();
        x += kIconSize + kIconGap;
    } else if (!m_icon.isNull()) {
        m_icon.paint(p, QRectF(x, box.center().y() - kIconSize / 2, kIconSize, kIconSize), fg);
        x += kIconSize + kIconGap;
    }
    if (!text().isEmpty()) {
        p->setFont(appFont(*st.fontPx * scale(), *st.fontWeight));
        p->setPen(fg);
        p->drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

void AppButtonBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppButtonStyle st = effectiveStyle();
    const bool enabled = isEnabled();
    // A loading button is disabled, yet it keeps its normal background rather than the disabled
    // fill.
    const QColor bg = (enabled || m_loading ? *st.background : *st.disabledBackground);
    // The button's own background beats the loading grey: a danger button stays white while it
    // loads.
    const QColor loadingBg = m_loading ? (m_style.background ? *m_style.background : *st.background) : bg;
    const QColor fg = enabled ? *st.foreground : *st.disabledForeground;

    // The half-pixel inset keeps the 1-px border inside the widget and on whole pixels.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Example: on a 40-high button the 999 radius of the icon kind becomes 19.5.
    const qreal radius = qMin<qreal>(*st.radius, r.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);

    p.fillPath(shape, m_loading ? loadingBg : bg);
    if (st.borderColor && st.borderColor->alpha() > 0) {
        const QColor border = enabled ? *st.borderColor : AppColors::withAlpha(AppColors::text, 0.12);
        p.setPen(QPen(border, 1));
        p.drawPath(shape);
    }
    // State layer: hover and press tint the button with its foreground.
    if (enabled && !m_loading && (m_hover || isDown())) {
        // Elevated buttons darken with black; the others tint with their foreground, at 12% while
        // pressed and 7% on hover.
        QColor layer = (m_kind == Kind::Elevated) ? QColor(Qt::black) : *st.foreground;
        layer.setAlphaF(isDown() ? 0.12 : 0.07);
        p.fillPath(shape, layer);
    }
    // The ring is shown only where Return and Space would act, so not while loading or disabled.
    if (hasFocus() && !m_loading && enabled) {
        paintFocusFrame(&p, r, radius);
    }

    const QMargins pad = *st.padding;
    const QRectF box = QRectF(rect()).adjusted(pad.left(), 0, -pad.right(), 0);
    if (m_loading) {
        // The content stays laid out but invisible; the shimmering dot sits on top.
        const qreal d = loadingDotSize();
        // The dot is centred on the whole button, not on the padded box.
        const QRectF dot(QRectF(rect()).center() - QPointF(d / 2, d / 2), QSizeF(d, d));
        p.setPen(Qt::NoPen);
        if (m_kind == Kind::Icon) {
            // The icon button has no loading fill; a grey disc keeps its
            // light dot visible on the light page.
            const qreal disc = qMin<qreal>(28, qMin(width(), height()));
            p.setBrush(AppColors::loading);
            p.drawEllipse(QRectF(QRectF(rect()).center() - QPointF(disc / 2, disc / 2), QSizeF(disc, disc)));
        }
        // The reduced opacity applies to the dot only, after the grey disc is drawn.
        p.setOpacity(0.48);
        p.setBrush(AppShimmer::brush(dot));
        p.drawEllipse(dot);
        return;
    }
    paintContent(&p, box, fg, st);
}

void AppButtonBase::runHandler()
{
    // A click during loading starts nothing further.
    if (!m_handler || m_loading)
        return;
    QObject* scope = AppButtonActionLock::scopeFor(this);
    // This shared reference to the handler is held until track finishes, so setOnPressed can
    // replace m_handler while the task still runs.
    auto keep = m_handler.shared();
    // The handler's synchronous part runs now; a synchronous failure goes on
    // to the caller before anything is locked.
    std::optional<QCoro::Task<void>> task = (*keep)();
    // No task means the handler finished synchronously; nothing is locked or tracked.
    if (!task)
        return;
    // The button goes in as a QPointer because it may be destroyed before the task ends.
    spawnDetached(track(QPointer<AppButtonBase>(this), scope, std::move(keep), std::move(*task)));
}

QTimer* AppButtonBase::startBusyTimer(QPointer<AppButtonBase> self, std::shared_ptr<bool> shown)
{
    // The loading look appears only when the action is still running after the delay.
    auto* timer = new QTimer(self.data());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, self.data(), [self, shown] {
        if (self && !self->m_loading) {
            *shown = true;
            self->setLoading(true);
        }
    });
    timer->start(Timings::current().busyIndicatorDelayMs);
    return timer;
}

QCoro::Task<void> AppButtonBase::track(QPointer<AppButtonBase> self, QObject* scope,
                                       std::shared_ptr<AppButtonHandler::Fn> keep, QCoro::Task<void> task)
{
    // The scope is locked before the first await, so every button in it is disabled while the task
    // runs.
    AppButtonActionLock::begin(scope);
    auto shown = std::make_shared<bool>(false);
    QPointer<QTimer> timer = startBusyTimer(self, shown);

    std::exception_ptr failure;
    // The failure is held and not rethrown at once, so the timer, the lock and the loading look
    // are always cleaned up first.
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the button was destroyed, the timer went with it and the QPointer reads null, so this
    // delete does nothing.
    delete timer.data();
    AppButtonActionLock::end(scope);
    if (*shown && self)
        self->setLoading(false);
    // The handler is released only after its task has finished.
    keep.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------

AppElevatedButton::AppElevatedButton(const QString& label, AppButtonHandler onPressed, QWidget* parent)
    : AppButtonBase(Kind::Elevated, parent)
{
    setText(label);
    setOnPressed(std::move(onPressed));
}

AppOutlinedButton::AppOutlinedButton(const QString& label, AppButtonHandler onPressed, QWidget* parent)
    : AppButtonBase(Kind::Outlined, parent)
{
    setText(label);
    setOnPressed(std::move(onPressed));
}

AppDangerButton::AppDangerButton(const QString& label, AppButtonHandler onPressed, QWidget* parent)
    : AppOutlinedButton(label, std::move(onPressed), parent)
{
    // Only the foreground, border and background are set; the other values come from the outlined
    // kind's defaults.
    AppButtonStyle style;
    style.foreground = AppColors::error;
    style.borderColor = QColor(0xFC, 0xA5, 0xA5);
    style.background = QColor(Qt::white);
    setButtonStyle(style);
}

AppTextButton::AppTextButton(const QString& label, AppButtonHandler onPressed, QWidget* parent)
    : AppButtonBase(Kind::Text, parent)
{
    setText(label);
    setOnPressed(std::move(onPressed));
}

AppIconButton::AppIconButton(const AppIcon& icon, AppButtonHandler onPressed, QWidget* parent)
    : AppButtonBase(Kind::Icon, parent)
{
    setAppIcon(icon);
    setOnPressed(std::move(onPressed));
}

// The icon kind's size hint is bounded by these limits, so the new limits are also applied to
// layout through updateGeometry.
void AppIconButton::setConstraints(const QSize& minimum, const QSize& maximum)
{
    setMinimumSize(minimum);
    setMaximumSize(maximum);
    updateGeometry();
}
