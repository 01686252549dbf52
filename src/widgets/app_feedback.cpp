/*
 * Shows feedback to the user. Messages become a toast card on the root navigator's overlay, or go
 * to the window's status bar when no toast can be shown, and bad-gateway failures open one shared
 * service-unavailable dialog instead. Every entry point tests for a bad gateway first, then passes
 * the text to AppToast::show or showStatusMessage. One process-wide FeedbackState holds the
 * current toast, the dialog's open flag, its last opening time and a generation counter.
 * resetState bumps that counter, so coroutines begun earlier stop touching the state.
 * UiUserFeedback sends the services layer's calls down the same paths, using the root navigator as
 * context.
 */
#include "widgets/app_feedback.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "services/screen_state.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QDialog>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by toasts and the dialog. dialogOpen is set before the dialog coroutine first waits, so
// it covers the whole span from queuing to closing.
struct FeedbackState {
    QPointer<AppToastView> currentToast;
    bool dialogOpen = false;
    // Set when the dialog actually appears, not when it is queued, so the throttle counts from
    // what the user saw. Empty until the first opening.
    std::optional<qint64> dialogLastOpenedMs; // monotonic
    // Counts the resets (tests): a dialog opened before one no longer
    // touches the state when it closes.
    quint64 generation = 0;
};

// A function-local static, built on first use and kept for the whole process; resetState reassigns
// its fields instead of replacing the object.
FeedbackState& state()
{
    static FeedbackState s;
    return s;
}

// The dialog opened (or given up) in state generation `generation` has closed.
void endServiceUnavailableOpening(quint64 generation)
{
    // A generation mismatch means resetState ran meanwhile and already cleared dialogOpen, so a
    // flag set after the reset is left alone.
    if (state().generation == generation)
        state().dialogOpen = false;
}

struct ToastTone {
    AppGlyph glyph;
    QColor color;
    QColor badgeFill;
    QColor badgeBorder;
    QColor snackBackground;
};

// Maps a toast type to its glyph and colours. The toast badge uses them, and the status bar uses
// snackBackground.
ToastTone toneOf(AppToastType type)
{
    using namespace AppColors;
    switch (type) {
    case AppToastType::success:
        return {glyph::CheckCircle, success, withAlpha(success, 0.12), withAlpha(success, 0.24), success};
    case AppToastType::warning:
        return {glyph::Warning, warning, QColor(0xFF, 0xF8, 0xE1), withAlpha(warning, 0.32), warning};
    case AppToastType::error:
        return {glyph::Error, error, withAlpha(error, 0.10), withAlpha(error, 0.22), error};
    case AppToastType::info:
        break;
    }
    // info breaks out of the switch, so it shares this return with any value no case matches.
    return {glyph::Info, primary, QColor(0xFF, 0xEF, 0xEA), QColor(0xFF, 0xD4, 0xC7), QColor(0x1F, 0x29, 0x37)};
}

// Prefers the root navigator containing context; with no context or none found, the application's
// root navigator.
AppNavigator* overlayHost(QWidget* context)
{
    if (auto* nav = AppNavigator::rootOf(context))
        return nav;
    return AppNavigator::root();
}

// The status bar of the window, when the window has one: the snack-bar host.
void showStatusMessage(QWidget* context, const QString& message, AppToastType type)
{
    // Without a context, the root navigator's window is used; with neither, there is no window and
    // nothing is shown.
    QWidget* window = context ? context->window() : (AppNavigator::root() ? AppNavigator::root()->window() : nullptr);
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main)
        return;
    QStatusBar* bar = main->statusBar();
    bar->clearMessage();
    // The style sheet is rewritten on every call so the bar takes this message's tone. The message
    // then clears itself after 3000 ms.
    bar->setStyleSheet(QStringLiteral("QStatusBar { background: %1; color: #FFFFFF; font-weight: 700; padding: 6px 12px; }")
                           .arg(toneOf(type).snackBackground.name()));
    bar->showMessage(message, 3000);
}

// Card metrics of the toast.
constexpr qreal kShadowSide = 14, kShadowTop = 4, kShadowBottom = 22;
// Card padding, badge size, gaps and close-glyph size in pixels; textWidth subtracts every
// horizontal one from the card width.
constexpr qreal kPadL = 12, kPadT = 11, kPadR = 14, kPadB = 11;
constexpr qreal kBadge = 38, kGap = 11, kCloseGap = 8, kClose = 18;
constexpr qreal kFontPx = 14, kLineHeight = 1.25;

// Services call these without a widget, so each call uses the root navigator as its context.
class UiUserFeedback : public UserFeedback {
public:
    void showSnackBar(const QString& message, bool sensitive, AppToastType type) override
    {
        AppFeedback::showSnackBar(AppNavigator::root(), message, sensitive, type);
    }
    QCoro::Task<void> maybeShowServiceUnavailableDialog(std::exception_ptr error) override
    {
        return AppFeedback::maybeShowServiceUnavailableDialog(AppNavigator::root(), error);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// AppFeedback

void AppFeedback::showSnackBar(QWidget* context, const QString& message, bool sensitive, AppToastType type)
{
    // A plain text is the only clue there is: a bad gateway opens the shared
    // dialog instead of any message, whether or not it is sensitive.
    if (isServiceUnavailableError(message)) {
        // Detached: the caller does not wait for the dialog, which may still be refused by the
        // open flag or the throttle.
        spawnDetached(maybeShowServiceUnavailableDialog(context, message));
        return;
    }
    showText(context, message, sensitive, type);
}

void AppFeedback::showText(QWidget* context, const QString& message, bool sensitive, AppToastType type)
{
    QString text = message;
    // A sensitive message is replaced by the generic sentence. An info tone turns into error so
    // that sentence never looks neutral; warning and success keep their tone.
    if (sensitive) {
        text = genericErrorText;
        if (type == AppToastType::info)
            type = AppToastType::error;
    }
    // An empty message shows nothing at all, not even in the status bar.
    if (text.isEmpty())
        return;
    // Toast first. When AppToast::show refuses (blank after trimming, or no navigator), the status
    // bar takes the message.
    if (AppToast::show(context, text, type))
        return;
    showStatusMessage(context, text, type);
}

void AppFeedback::showSnackBar(QWidget* context, std::exception_ptr error, const QString& message, bool sensitive,
                               AppToastType type)
{
    // Without an error this falls back to the text overload, which can still detect a bad gateway
    // from the message text.
    if (!error) {
        showSnackBar(context, message, sensitive, type);
        return;
    }
    // Decided by the failure's kind and status; its text is never read for it.
    if (isServiceUnavailableError(error)) {
        spawnDetached(maybeShowServiceUnavailableDialog(context, error));
        return;
    }
    // showText runs no bad-gateway test, which is fine here because the error has just been judged
    // not to be one.
    showText(context, message, sensitive, type);
}

void AppFeedback::showToast(QWidget* context, const QString& message, AppToastType type)
{
    // A toast is never sensitive, but it still passes through the bad-gateway text test.
    showSnackBar(context, message, false, type);
}

void AppFeedback::show(QWidget* context, const UserMessage& message)
{
    // Hidden text goes through showSnackBar with sensitive set, so the generic sentence replaces
    // it. With an error, the error decides whether the dialog opens; without one, the text can
    // still trigger it.
    if (message.hideText) {
        if (message.error)
            showSnackBar(context, message.error, message.text, true, message.type);
        else
            showSnackBar(context, message.text, true, message.type);
        return;
    }
    // For visible messages only the error decides the dialog; the text is never tested, so a
    // message without an error never opens it.
    if (message.error && isServiceUnavailableError(message.error)) {
        spawnDetached(maybeShowServiceUnavailableDialog(context, message.error));
        return;
    }
    // Trimmed so that whitespace-only text shows nothing, not even in the status bar.
    const QString text = message.text.trimmed();
    if (text.isEmpty())
        return;
    if (AppToast::show(context, text, message.type))
        return;
    showStatusMessage(context, text, message.type);
}

void AppFeedback::follow(QWidget* view, ScreenState* state)
{
    // The view is the connection's context object, so the connection ends when either the view or
    // the state is destroyed.
    QObject::connect(state, &ScreenState::message, view, [view](const UserMessage& message) { show(view, message); });
}

bool AppFeedback::isServiceUnavailableError(const QString& text) { return UserFeedback::isServiceUnavailableText(text); }

bool AppFeedback::isServiceUnavailableError(std::exception_ptr error)
{
    return UserFeedback::isServiceUnavailableError(error);
}

bool AppFeedback::isServiceUnavailableDialogOpen() { return state().dialogOpen; }

// Has no error to check, so it always tries the dialog, still subject to the open flag and the
// throttle.
QCoro::Task<void> AppFeedback::maybeShowServiceUnavailableDialog(QWidget* context)
{
    return showServiceUnavailable(QPointer<QWidget>(context));
}

QCoro::Task<void> AppFeedback::maybeShowServiceUnavailableDialog(QWidget* context, const QString& errorText)
{
    // An already finished task lets callers co_await either outcome the same way.
    if (!isServiceUnavailableError(errorText))
        return []() -> QCoro::Task<void> { co_return; }();
    return showServiceUnavailable(QPointer<QWidget>(context));
}

QCoro::Task<void> AppFeedback::maybeShowServiceUnavailableDialog(QWidget* context, std::exception_ptr error)
{
    // A null error goes on to the dialog; only a non-null error that is not a bad gateway is
    // refused.
    if (error && !isServiceUnavailableError(error))
        return []() -> QCoro::Task<void> { co_return; }();
    return showServiceUnavailable(QPointer<QWidget>(context));
}

// context is a QPointer because the widget may be destroyed while this coroutine is suspended.
QCoro::Task<void> AppFeedback::showServiceUnavailable(QPointer<QWidget> context)
{
    FeedbackState& s = state();
    // A dialog that is already open or queued absorbs this request, so no second one is queued.
    if (s.dialogOpen)
        co_return;
    // Monotonic time, so clock changes cannot stretch or shorten the throttle. Example: with a
    // 10000 ms period and a last opening at 5000, a request at 12000 is dropped (7000 < 10000) and
    // one at 15000 proceeds.
    const qint64 now = Clock::current().monotonicMs();
    // At most one opening per throttle period, counted from the opening.
    if (s.dialogLastOpenedMs && now - *s.dialogLastOpenedMs < Timings::current().serviceUnavailableThrottleMs)
        co_return;
    QPointer<AppNavigator> nav = overlayHost(context);
    if (!nav)
        co_return; // nowhere to show it: nothing is recorded
    // Set before the first suspension, so failures reported while waiting already find the dialog
    // counted as open.
    s.dialogOpen = true;
    // Kept so the coroutine can tell after each suspension whether resetState ran meanwhile.
    const quint64 generation = s.generation;
    try {
        // It opens by itself, when a request fails, while the person may be
        // clicking or typing elsewhere: never over a dialog in use (it waits
        // until that one has closed; meanwhile it counts as open, so later
        // failures queue no second one), and with the grace of the dialogs
        // that open by themselves.
        co_await nav->untilNoDialogOpen();
        // The navigator is gone or the state was reset while waiting. The flag is released (a
        // no-op after a reset), and nothing is shown or recorded.
        if (!nav || state().generation != generation) {
            endServiceUnavailableOpening(generation);
            co_return;
        }
        // The throttle period starts here, when the dialog really appears.
        state().dialogLastOpenedMs = Clock::current().monotonicMs();
        // The dialog takes its padding, spacings and button height from the width of the
        // navigator's window.
        auto* dialog = new ServiceUnavailableDialog(AdaptiveAdminScaffold::windowWidthOf(nav));
        // Waits until the user closes the dialog, so the open flag covers its whole life.
        co_await nav->showDialog(dialog, true, DialogPlacement::centred, DialogOpening::byItself);
    } catch (...) {
        endServiceUnavailableOpening(generation);
        throw;
    }
    endServiceUnavailableOpening(generation);
}

void AppFeedback::installAsUserFeedback()
{
    // A function-local static, so the installed object lives as long as the process.
    static UiUserFeedback feedback;
    UserFeedback::install(&feedback);
}

void AppFeedback::resetState()
{
    FeedbackState& s = state();
    // Hidden at once; deleteLater defers the deletion to the event loop.
    if (s.currentToast) {
        s.currentToast->hide();
        s.currentToast->deleteLater();
    }
    // Replacing the struct clears the toast pointer, the open flag and the last opening time. Only
    // the generation is carried over, plus one, which tells pending dialog coroutines to leave the
    // new state alone.
    s = FeedbackState{.generation = s.generation + 1};
}

// ---------------------------------------------------------------------------
// AppToast

AppToastView* AppToast::current() { return state().currentToast; }

bool AppToast::show(QWidget* context, const QString& message, AppToastType type)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return false;
    AppNavigator* nav = overlayHost(context);
    if (!nav)
        return false;
    FeedbackState& s = state();
    // Only one toast at a time. The old one is unhooked first, so when its removal callback later
    // runs it no longer finds itself current and leaves the new toast's pointer alone. It is also
    // detached from the navigator, which stops it drawing or being placed again.
    if (AppToastView* old = s.currentToast) {
        s.currentToast = nullptr;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // The removal callback needs the view, which does not exist yet. The shared QPointer is filled
    // just after construction and turns null if the view is destroyed first.
    auto holder = std::make_shared<QPointer<AppToastView>>();
    auto* view = new AppToastView(text, type, Timings::current().toastDurationMs, [holder] {
        AppToastView* v = *holder;
        if (!v)
            return;
        // Clears the current pointer only when no newer toast has replaced this one.
        if (state().currentToast == v)
            state().currentToast = nullptr;
        v->hide();
        v->deleteLater();
    }, nav);
    *holder = view;
    s.currentToast = view;
    nav->addOverlay(view);
    return true;
}

// ---------------------------------------------------------------------------
// AppToastView

AppToastView::AppToastView(const QString& message, AppToastType type, int displayMs, std::function<void()> onRemoved,
                           QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_type(type)
    , m_displayMs(displayMs)
    , m_onRemoved(std::move(onRemoved))
{
    // The shadow margins around the card must stay see-through; paintEvent draws only the shadow
    // and the card.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // Lets eventFilter re-place the toast whenever the parent is resized.
    if (parent)
        parent->installEventFilter(this);
    // Placed again when a dialog under it closes: back to the foot of the window.
    if (auto* nav = qobject_cast<AppNavigator*>(parent))
        connect(nav, &AppNavigator::dialogClosed, this, [this] { place(); });
    // The animation's value, from 0 to 1, drives both the opacity and the slide in paintEvent.
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toReal();
        update();
    });
    // One animation serves both fades. After the fade-in it starts the hold timer; after the
    // fade-out it calls onRemoved once, moving it out first so a later finished signal cannot call
    // it again.
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        if (!m_dismissing) {
            m_hold = new QTimer(this);
            m_hold->setSingleShot(true);
            connect(m_hold, &QTimer::timeout, this, &AppToastView::dismiss);
            m_hold->start(m_displayMs);
        } else if (m_onRemoved) {
            auto cb = std::move(m_onRemoved);
            m_onRemoved = nullptr;
            cb();
        }
    });
    // Placed before the animation starts, so the first frame already has its size and wrapped
    // lines.
    place();
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(fadeInMs);
    m_anim.setEasingCurve(QEasingCurve::OutCubic);
    m_anim.start();
}

void AppToastView::dismiss()
{
    // Dismissing twice does nothing, for instance a tap during the fade-out or the hold timer
    // firing after a tap.
    if (m_dismissing)
        return;
    m_dismissing = true;
    if (m_hold)
        m_hold->stop();
    // The fade-out starts from the current value, so dismissing halfway through the fade-in fades
    // from there instead of jumping to full opacity.
    m_anim.stop();
    m_anim.setStartValue(m_value);
    m_anim.setEndValue(0.0);
    m_anim.setDuration(fadeOutMs);
    m_anim.setEasingCurve(QEasingCurve::OutCubic); // the fade-in's ease-out, played backwards
    m_anim.start();
}

qreal AppToastView::textWidth() const
{
    const qreal cardW = cardRect().width();
    // Card width minus padding, badge, gaps and close glyph, never below 40 px. Example: a 520 px
    // card leaves 520 - 12 - 38 - 11 - 8 - 18 - 14 = 419 px.
    return qMax<qreal>(40, cardW - kPadL - kBadge - kGap - kCloseGap - kClose - kPadR);
}

void AppToastView::layoutText()
{
    const QFont font = appFont(kFontPx, 900);
    const qreal width = textWidth();
    const QStringList lines = wrappedLines(m_message, font, width, 3);
    m_lines = lines;
    // At least one line is counted, and the card is never shorter than the badge. Example: two
    // lines give 2 × 14 × 1.25 = 35, so the card is max(38, 35) + 11 + 11 = 60 px.
    const qreal textH = qMax<qsizetype>(1, lines.size()) * kFontPx * kLineHeight;
    m_cardHeight = qMax(kBadge, textH) + kPadT + kPadB;
}

QStringList AppToastView::displayedLines() const { return m_lines; }

QRectF AppToastView::cardRect() const
{
    // Inset from the widget by the shadow margins on the sides and top; the bottom shadow margin
    // comes from the widget height set in place.
    return QRectF(kShadowSide, kShadowTop, width() - 2 * kShadowSide, m_cardHeight);
}

void AppToastView::place()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    // At most maxWidth, else the parent width less 16 px on each side. Example: a 400 px parent
    // gives a 368 px card.
    const qreal cardW = qMin<qreal>(maxWidth, p->width() - 32);
    // The text layout depends on the card width; lay out once the width is known.
    resize(int(cardW + 2 * kShadowSide), height());
    layoutText();
    const qreal cardX = (p->width() - cardW) / 2;
    // By default the card's bottom edge sits 18 px above the window's foot.
    qreal cardBottom = p->height() - 18;
    // A dialog open under the toast keeps its buttons in reach: the toast,
    // which takes the taps on it, goes above the dialog where there is room,
    // else to the top of the window, over the dialog's heading, never over
    // the Cancel and Save at its foot.
    if (auto* nav = qobject_cast<AppNavigator*>(p); nav && nav->topDialog() && nav->topDialog()->isVisible()) {
        const QDialog* dialog = nav->topDialog();
        const QRectF box(QPointF(dialog->mapTo(p, QPoint(0, 0))), QSizeF(dialog->size()));
        const QRectF card(cardX, cardBottom - m_cardHeight, cardW, m_cardHeight);
        if (card.intersects(box))
            cardBottom = box.top() - 14 >= m_cardHeight + 18 ? box.top() - 14 : 18 + m_cardHeight;
    }
    // The widget rectangle is the card grown by the shadow margins, rounded out to whole pixels.
    setGeometry(QRectF(cardX - kShadowSide, cardBottom - m_cardHeight - kShadowTop, cardW + 2 * kShadowSide,
                       m_cardHeight + kShadowTop + kShadowBottom)
                    .toAlignedRect());
}

bool AppToastView::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

void AppToastView::mousePressEvent(QMouseEvent* event)
{
    // Presses on the transparent shadow margin are ignored rather than dismissing the toast.
    if (!cardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    dismiss();
}

void AppToastView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    p.setOpacity(m_value);
    // At value 0 the card is invisible and sits 22% of its height lower; at 1 it is opaque and in
    // place.
    p.translate(0, card.height() * 0.22 * (1 - m_value));

    paintBoxShadow(&p, card, 18, QColor(0, 0, 0, 0x1F), QPointF(0, 12), 24);
    QPainterPath path;
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(AppColors::divider, 1));
    p.drawPath(path);

    const ToastTone tone = toneOf(m_type);
    const QRectF badge(card.left() + kPadL, card.center().y() - kBadge / 2, kBadge, kBadge);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    p.fillPath(badgePath, tone.badgeFill);
    p.setPen(QPen(tone.badgeBorder, 1));
    p.drawPath(badgePath);
    paintGlyph(&p, tone.glyph, QRectF(badge.center() - QPointF(10.5, 10.5), QSizeF(21, 21)), tone.color);

    const QFont font = appFont(kFontPx, 900);
    p.setFont(font);
    p.setPen(AppColors::text);
    const qreal lineH = kFontPx * kLineHeight;
    const qreal textX = badge.right() + kGap;
    // The block of lines is centred vertically on the card. Example: three lines of 17.5 px start
    // 26.25 px above the centre.
    qreal y = card.center().y() - m_lines.size() * lineH / 2;
    for (const QString& line : m_lines) {
        p.drawText(QRectF(textX, y, textWidth(), lineH), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineH;
    }
    // Only drawn: any press inside the card dismisses the toast (see mousePressEvent).
    const QRectF close(card.right() - kPadR - kClose, card.center().y() - kClose / 2, kClose, kClose);
    paintGlyph(&p, glyph::Close, close, AppColors::textMuted);
}

// ---------------------------------------------------------------------------
// ServiceUnavailableDialog

ServiceUnavailableDialog::ServiceUnavailableDialog(double w, QWidget* parent)
    : AppDialog(parent)
{
    setWidthLimits(560, 520, 500);
    setMaxHeightFraction(0.72);
    setElevation(18);
    setWindowTitle(titleText);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    // Padding, spacings and button height all follow the window width w, so the dialog lays out
    // for the window it opens in.
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);

    QWidget* badge = AdaptiveDialog::headerIcon(w, QColor(0xFF, 0xEF, 0xEA), QColor(0xFF, 0xD4, 0xC7),
                                                glyph::Storefront, AppColors::amber);
    col->addWidget(badge, 0, Qt::AlignHCenter);
    col->addSpacing(int(AdaptiveDialog::titleSpacing(w)));

    col->addWidget(AdaptiveDialog::titleLabel(w, titleText));
    col->addSpacing(int(AdaptiveDialog::messageSpacing(w)));

    col->addWidget(AdaptiveDialog::messageLabel(w, messageText));
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));

    // Accepting closes the dialog, which ends the wait in showServiceUnavailable.
    auto* ok = new AppElevatedButton(QStringLiteral("OK"), [this] { accept(); });
    ok->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
    ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(ok);
    setContent(content);
}
