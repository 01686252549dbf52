/*
 * Builds the sign-in screen by hand on a canvas inside a scroll area. The canvas holds an orange
 * header band painted with a curved bottom, and a white card with the e-mail and password fields,
 * an eye toggle and the Sign In button. layoutCanvas() places everything from the viewport size,
 * the band's share of the height (animated between 0.48 and 0.40) and a one-off entrance slide.
 * Sign In and Return in the password field run login(), which passes the texts to
 * AdminLoginController::submit. On success the navigator's stack is replaced with a fresh
 * AdminAuthGate; otherwise a snack bar is shown.
 */
#include "screens/shell/admin_login_screen.h"

#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_controller.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/keyboard_habits.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/kit_glyphs.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The card is at most this wide, and 16 px narrower than the viewport on each side below that.
constexpr int kCardMaxWidth = 420;
constexpr int kAnimMs = 260;

QLineEdit* makeField(const QString& placeholder, AppGlyph glyph)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(50);
    field->setFont(appFont(15, 600));
    field->addAction(glyphIcon(glyph, AppColors::textMuted), QLineEdit::LeadingPosition);
    // The padding handed to fieldFocusDeclarations is the same as the unfocused padding, so the
    // text should not shift when the field takes the focus.
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #F9FAFB; border: 1px solid #E5E7EB; border-radius: 14px;"
        " padding: 0 12px 0 6px; color: #111827; }"
        "QLineEdit:focus { %1 background: #FFFFFF; }")
        .arg(fieldFocusDeclarations(QStringLiteral("0 12px 0 6px"))));
    return field;
}

PlainLabel* fieldLabel(const QString& text)
{
    auto* label = new PlainLabel(text);
    label->setFont(appFont(13, 800));
    setTextColor(label, AppColors::text);
    return label;
}

} // namespace

// The orange band at the top with the badge, the title and the subtitle. Its
// bottom edge is a curve: down both sides to 60 px above the bottom, closed by
// a quadratic curve through a control point 40 px below the middle.
class LoginHeaderBand : public QWidget {
public:
    explicit LoginHeaderBand(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

    // The band's nominal height; the widget itself is 40 px taller for the curve.
    void setBandHeight(int h)
    {
        m_bandHeight = h;
        // The widget is 40 px taller than the band so the curve's dip below the band's height
        // stays inside it.
        resize(width(), h + 40);
        update();
    }
    int bandHeight() const { return m_bandHeight; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = width();
        const qreal h = m_bandHeight;
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(w, 0);
        path.lineTo(w, h - 60);
        path.quadTo(w / 2, h + 40, 0, h - 60);
        path.closeSubpath();
        QLinearGradient gradient(0, 0, w, h);
        gradient.setColorAt(0, QColor(0xFF, 0x70, 0x43));
        gradient.setColorAt(1, AppColors::primary.darker(112));
        p.fillPath(path, gradient);

        // Badge, title, subtitle, centred in the band above the curve.
        const qreal badge = 76;
        const qreal titleH = 34, subtitleH = 44, gap1 = 16, gap2 = 6;
        const qreal block = badge + gap1 + titleH + gap2 + subtitleH;
        // The block is 76+16+34+6+44 = 176 px. With a 400 px band, top is (400-50-176)/2 = 87; a
        // short band never puts the badge closer than 16 px to the top.
        const qreal top = qMax<qreal>(16, (h - 50 - block) / 2);
        const QRectF badgeRect(w / 2 - badge / 2, top, badge, badge);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        // A translucent copy drawn 3 px lower acts as the badge's shadow.
        p.drawEllipse(badgeRect.translated(0, 3));
        p.setBrush(Qt::white);
        p.drawEllipse(badgeRect);
        paintGlyph(&p, glyph::Restaurant, badgeRect.adjusted(20, 20, -20, -20), AppColors::primary);

        p.setPen(Qt::white);
        p.setFont(appFont(28, 900));
        const QRectF titleRect(16, badgeRect.bottom() + gap1, w - 32, titleH);
        p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Admin Console"));
        p.setPen(QColor(255, 255, 255, 225));
        p.setFont(appFont(15, 600));
        // The subtitle box is 560 px wide at most and keeps 24 px from each side: w = 360 gives
        // 312.
        const qreal subtitleWidth = qMin<qreal>(w - 48, 560);
        const QRectF subRect(w / 2 - subtitleWidth / 2, titleRect.bottom() + gap2, subtitleWidth, subtitleH);
        p.drawText(subRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Sign in to manage orders, branches, and dispatch in one place."));
    }

private:
    int m_bandHeight = 0;
};

AdminLoginScreen::AdminLoginScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminLoginScreen"));
    keyboard_habits::setFocusRoot(this, keyboard_habits::TabWalk::focusChain);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::background);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // a press on the page drops the focus
    // The canvas is not resized by the scroll area; layoutCanvas() gives it the viewport's width
    // and a height of at least the viewport's.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is turned on only in layoutCanvas(), when a field has focus and the canvas
    // is taller than the viewport.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    m_canvas = new QWidget;
    m_canvas->setAutoFillBackground(false);
    m_scroll->setWidget(m_canvas);

    m_header = new LoginHeaderBand(m_canvas);

    m_card = new QFrame(m_canvas);
    m_card->setObjectName(QStringLiteral("loginCard"));
    m_card->setStyleSheet(QStringLiteral("#loginCard { background: #FFFFFF; border-radius: 24px; border: 1px solid #EEF0F3; }"));
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(17, 24, 39, 30));
    m_card->setGraphicsEffect(shadow);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(24, 26, 24, 24);
    cardLayout->setSpacing(0);

    m_notice = new PlainLabel;
    m_notice->setObjectName(QStringLiteral("signInNotice"));
    m_notice->setFont(appFont(14, 700));
    m_notice->setWordWrap(true);
    setTextColor(m_notice, AppColors::error);
    m_notice->hide();
    cardLayout->addWidget(m_notice);
    cardLayout->addWidget(fieldLabel(QStringLiteral("Email")));
    cardLayout->addSpacing(8);
    m_email = makeField(QStringLiteral("admin@restaurant.com"), glyph::Mail);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setObjectName(QStringLiteral("emailField"));
    cardLayout->addWidget(m_email);
    cardLayout->addSpacing(18);

    cardLayout->addWidget(fieldLabel(QStringLiteral("Password")));
    cardLayout->addSpacing(8);
    m_password = makeField(QStringLiteral("••••••••"), glyph::Lock);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* passwordRow = new QWidget;
    auto* passwordLayout = new QHBoxLayout(passwordRow);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    passwordLayout->addWidget(m_password);
    // The eye sits over the field's right end. It is the field's neighbour,
    // not its child, so that Tab reaches it after the field (a stop that
    // takes Tab is walked as one, its children with it). A click on it
    // leaves the focus in the field, as a click on the field's row does.
    passwordRow->setFocusPolicy(Qt::ClickFocus);
    passwordRow->setFocusProxy(m_password);
    m_visibility = new AppIconButton(glyph::Visibility, [this] { setObscure(!m_obscure); }, passwordRow);
    m_visibility->setObjectName(QStringLiteral("passwordVisibility"));
    m_visibility->setFocusPolicy(Qt::TabFocus);
    m_visibility->setToolTip(QStringLiteral("Show password"));
    m_visibility->setCursor(Qt::PointingHandCursor);
    // The 40 px right margin keeps the typed text out from under the eye button that
    // layoutCanvas() lays over the field's end.
    m_password->setTextMargins(0, 0, 40, 0);
    cardLayout->addWidget(passwordRow);
    cardLayout->addSpacing(26);

    m_controller = new AdminLoginController(this);

    m_signIn = new AppElevatedButton(QStringLiteral("Sign In"), [this]() -> QCoro::Task<void> { return login(); });
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setMinimumHeight(52);
    m_signIn->setMaximumHeight(52);
    m_signIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cardLayout->addWidget(m_signIn);

    // Return in the e-mail field moves on; Return in the password signs in.
    keyboard_habits::returnMovesOn(m_email);
    // Return goes through the button's handler, so it takes the same path as a click.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { m_signIn->runHandler(); });

    // The filters report focus changes (to move the band) and the password field's resizes (to
    // re-place the eye).
    m_email->installEventFilter(this);
    m_password->installEventFilter(this);
    // There may be no input method; the band then moves only on focus changes.
    if (QInputMethod* input = QGuiApplication::inputMethod())
        connect(input, &QInputMethod::visibleChanged, this, [this] { onFocusChanged(); });

    m_headerAnimation = new QVariantAnimation(this);
    m_headerAnimation->setDuration(kAnimMs);
    m_headerAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_headerAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_headerFraction = v.toReal();
        layoutCanvas();
    });

    // Entrance: fade (ease-in) and slide up from 10% of the height (ease-out-cubic), once.
    m_fade = new QGraphicsOpacityEffect(m_canvas);
    m_fade->setOpacity(0.0);
    m_canvas->setGraphicsEffect(m_fade);
    m_entranceOffset = 0.10;
    m_entrance = new QVariantAnimation(this);
    m_entrance->setDuration(900);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const qreal t = v.toReal();
        m_fade->setOpacity(QEasingCurve(QEasingCurve::InQuad).valueForProgress(t));
        // At t = 0.5 the opacity is 0.25 (InQuad) and the offset is 0.10 × (1 − 0.875) = 0.0125 of
        // the height.
        m_entranceOffset = 0.10 * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
        layoutCanvas();
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        m_entranceOffset = 0;
        m_canvas->setGraphicsEffect(nullptr); // drop the effect once settled
        // setGraphicsEffect(nullptr) deletes the installed effect, so the pointer is cleared
        // rather than left dangling.
        m_fade = nullptr;
        layoutCanvas();
    });
}

AdminLoginScreen::~AdminLoginScreen() = default;

void AdminLoginScreen::setNotice(const QString& notice)
{
    m_notice->setText(notice);
    // The 16 px bottom margin separates a shown notice from the Email label and disappears with
    // it.
    m_notice->setContentsMargins(0, 0, 0, notice.isEmpty() ? 0 : 16);
    m_notice->setVisible(!notice.isEmpty());
    layoutCanvas();
}

// A hidden notice reads as empty even if its label still holds old text.
QString AdminLoginScreen::notice() const { return m_notice->isHidden() ? QString() : m_notice->text(); }

void AdminLoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The entrance plays on the first show only; later shows just lay the canvas out again.
    if (!m_entranceStarted) {
        m_entranceStarted = true;
        m_entrance->start();
    }
    layoutCanvas();
}

void AdminLoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCanvas();
}

void AdminLoginScreen::layoutCanvas()
{
    const QSize viewport = m_scroll->viewport()->size();
    const int w = viewport.width();
    // Clamped to 1 so the height stays positive while the viewport has no size yet.
    const int h = qMax(1, viewport.height());
    // Example for a 400×800 viewport at fraction 0.48: band 384, card width min(420, 368) = 368,
    // card top 388. At the entrance's start the slide is 80 px.
    const int band = int(std::round(h * m_headerFraction));
    const int cardWidth = qMin(kCardMaxWidth, w - 32);
    const int cardHeight = m_card->sizeHint().height();
    const int slide = int(std::round(h * m_entranceOffset));
    const int cardTop = band + 4;
    // Without an on-screen keyboard the card may reach the bottom edge; with one
    // it keeps an 8 px gap plus 12 px of space.
    const bool keyboard = isInputFocused();
    // Either field having the focus counts as the keyboard case here.
    const int bottomGap = keyboard ? 8 + 12 : 0;
    const int canvasHeight = qMax(h, cardTop + cardHeight + bottomGap);
    m_canvas->resize(w, canvasHeight);
    // The header is positioned here and then resized again by setBandHeight to band + 40; both
    // give the same size.
    m_header->setGeometry(0, slide, w, band + 40);
    m_header->setBandHeight(band);
    m_card->setGeometry((w - cardWidth) / 2, cardTop + slide, cardWidth, cardHeight);
    const QRect field = m_password->geometry();
    // The eye is a 40 px square whose right edge sits 4 px inside the field's, centred vertically.
    // Both are children of the password row, so the field's geometry is already in the eye's
    // coordinates.
    m_visibility->setGeometry(field.right() + 1 - 44, field.top() + (field.height() - 40) / 2, 40, 40);
    // Raised so it stays above the field, which comes before it in the row's children.
    m_visibility->raise();
    m_scroll->setVerticalScrollBarPolicy(keyboard && canvasHeight > h ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
}

bool AdminLoginScreen::isLoading() const { return m_controller->isLoading(); }

bool AdminLoginScreen::isInputFocused() const { return m_email->hasFocus() || m_password->hasFocus(); }

bool AdminLoginScreen::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_email || watched == m_password)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Deferred to the event loop so isInputFocused() reads the focus after the change has
        // finished.
        QTimer::singleShot(0, this, [this] { onFocusChanged(); });
    }
    if (watched == m_password && event->type() == QEvent::Resize)
        layoutCanvas();
    return QWidget::eventFilter(watched, event);
}

void AdminLoginScreen::onFocusChanged()
{
    // The band makes room only for an on-screen keyboard: on a desktop a
    // field taking the focus moves nothing, so the next click lands where
    // the person aimed it.
    const bool keyboardShown = QGuiApplication::inputMethod() && QGuiApplication::inputMethod()->isVisible();
    // The band shrinks to 40% only while an on-screen keyboard is visible and a field has the
    // focus; otherwise it returns to 48%.
    const qreal target = keyboardShown && isInputFocused() ? 0.40 : 0.48;
    if (!qFuzzyCompare(target, m_headerFraction)) {
        // A running animation is stopped and restarted from the current fraction, so a quick
        // change of focus continues from where the band is.
        m_headerAnimation->stop();
        m_headerAnimation->setStartValue(m_headerFraction);
        m_headerAnimation->setEndValue(target);
        m_headerAnimation->start();
    }
    layoutCanvas();
    if (!isInputFocused())
        return;
    QPointer<AdminLoginScreen> self = this;
    // The 60 ms delay leaves time for the band's animation to start and the canvas to grow. The
    // focus and visibility are checked again because either may have changed meanwhile.
    QTimer::singleShot(60, this, [self] {
        if (!self || !self->isVisible() || !self->isInputFocused())
            return;
        QWidget* field = self->m_email->hasFocus() ? static_cast<QWidget*>(self->m_email) : self->m_password;
        const int visible = self->m_scroll->viewport()->height();
        const int fieldBottom = field->mapTo(self->m_canvas, QPoint(0, field->height())).y();
        // The scroll target puts the focused field's bottom at 92% of the visible height. With a
        // 500 px viewport and the field's bottom at 700, this is 240. The bar only ever animates
        // downward, and never past its maximum.
        const int wanted = fieldBottom - int(visible * 0.92);
        auto* bar = self->m_scroll->verticalScrollBar();
        if (wanted > bar->value()) {
            auto* anim = new QVariantAnimation(self);
            anim->setDuration(kAnimMs);
            anim->setEasingCurve(QEasingCurve::OutCubic);
            anim->setStartValue(bar->value());
            anim->setEndValue(qMin(wanted, bar->maximum()));
            // The bar is the connection's context, so the lambda stops running if the bar goes
            // before the animation.
            QObject::connect(anim, &QVariantAnimation::valueChanged, bar,
                             [bar](const QVariant& v) { bar->setValue(v.toInt()); });
            // The animation deletes itself when it ends or is stopped.
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    });
}

bool AdminLoginScreen::focusNextPrevChild(bool next)
{
    return keyboard_habits::focusNextPrevChild(this, next);
}

void AdminLoginScreen::setObscure(bool obscure)
{
    m_obscure = obscure;
    m_password->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    // The icon and tooltip show what the next click does: the open eye while the password is
    // hidden.
    m_visibility->setAppIcon(obscure ? glyph::Visibility : glyph::VisibilityOff);
    m_visibility->setToolTip(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

QCoro::Task<void> AdminLoginScreen::login()
{
    QPointer<AdminLoginScreen> self = this;
    const AdminLoginController::Outcome outcome
        = co_await m_controller->submit(m_email->text(), m_password->text());
    // The screen may have been destroyed while the sign-in ran; nothing after the await may touch
    // it then.
    if (!self)
        co_return;
    switch (outcome.result) {
    case AdminLoginController::Result::signedIn:
        // The fresh gate reads the session that submit has just stored and opens the role's first
        // screen. Without a navigator nothing changes.
        if (AppNavigator* navigator = AppNavigator::of(this))
            navigator->replaceAll(new AdminAuthGate(), RouteSettings{});
        break;
    case AdminLoginController::Result::invalidInput:
        // A blank-field message is shown as it is.
        AppFeedback::showSnackBar(this, outcome.message);
        break;
    case AdminLoginController::Result::failed:
        // The failure itself goes along, so a bad gateway opens the shared dialog.
        AppFeedback::showSnackBar(this, outcome.error, outcome.message, outcome.sensitive);
        break;
    // A second press during a running sign-in does nothing.
    case AdminLoginController::Result::busy:
        break;
    }
}
