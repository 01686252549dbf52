/*
 * Shows a customer's payment screenshot so staff can accept or turn down an online payment. ask()
 * is the entry point: it finds a navigator, builds the dialog, starts load() without waiting for
 * it and waits for the dialog to close, then reports whether Accept ended it. The constructor lays
 * out a header, a stacked area and a fixed footer. The stacked area starts on a skeleton when a
 * screenshot URL is given, or on a message when it is not. load() fetches the picture and switches
 * the area to the image or a failure message. fitImageArea() then sizes the area, and
 * resizeEvent() runs it again.
 */
#include "screens/orders/online_payment_review_dialog.h"

#include "models/order_record.h"
#include "platform/network_image_loader.h"
#include "screens/orders/incoming_order_dialog.h"
#include "theme/app_theme.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/glyph_tile.h"
#include "widgets/plain_label.h"
#include "widgets/zoomable_image_view.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor reviewDialogGreen(0x16, 0xA3, 0x4A);
const QColor reviewDialogOrange(0xEA, 0x58, 0x0C);
// Floor for the picture area: the skeleton's height, the area's starting height and the lower
// bound of the clamp in fitImageArea().
constexpr int reviewDialogMinImageHeight = 220;

} // namespace

// `w` picks the dense layout and the paddings; `h` is kept only to cap the picture's height later;
// the screenshot URL is trimmed, so one made of blanks counts as missing.
OnlinePaymentReviewDialog::OnlinePaymentReviewDialog(std::function<void()> callCustomer, const QString& orderNumber,
    const QString& paymentLabel, const QString& screenshot, qint64 total, double w, double h, QWidget* parent)
    : AppDialog(parent)
    , m_screenshot(screenshot.trimmed())
    , m_windowHeight(h)
{
    setObjectName(QStringLiteral("OnlinePaymentReviewDialog"));
    setWindowTitle(title);
    setWidthLimits(720, 560, 620);
    const bool dense = w >= 768;
    const bool hasScreenshot = !m_screenshot.isEmpty();

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(dense ? 10 : 12);

    // Header: badge, title and subtitle, call and close.
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    const int badge = dense ? 40 : 46;
    auto* picture = new GlyphTile(glyph::Picture, badge, AppColors::withAlpha(reviewDialogOrange, 0.12),
        reviewDialogOrange, 12);
    picture->setBorder(AppColors::withAlpha(reviewDialogOrange, 0.28));
    head->addWidget(picture, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(incoming_order::dialogLabel(title, AdaptiveDialog::titleFontSize(w), 900, AppColors::text));
    // The amount stays whole on its line: the line may break between the
    // parts, never between "PKR" and its number.
    const QString amount = order_record::formatMoney(total);
    // If the amount reads "PKR 500", every occurrence of it in the subtitle gets its spaces turned
    // into U+00A0; the copy keeps `amount` itself unchanged for the search.
    QString shown = subtitleText(orderNumber, paymentLabel, total);
    shown.replace(amount, QString(amount).replace(QLatin1Char(' '), QChar(0x00A0)));
    m_subtitle = incoming_order::dialogLabel(shown, dense ? 12.5 : 13.5, 700, AppColors::textMuted);
    m_subtitle->setObjectName(QStringLiteral("reviewSubtitle"));
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);
    // `callCustomer` may be empty, so the button checks it before calling.
    auto* call = new AppIconButton(glyph::Call, [callCustomer] {
        if (callCustomer)
            callCustomer();
    });
    AppButtonStyle callStyle;
    callStyle.background = reviewDialogGreen;
    callStyle.foreground = Qt::white;
    call->setButtonStyle(callStyle);
    call->setToolTip(QStringLiteral("Call customer"));
    call->setObjectName(QStringLiteral("callButton"));
    m_call = call;
    head->addWidget(call, 0, Qt::AlignTop);
    // Close and Back both end the dialog as not accepted.
    auto* close = new AppIconButton(glyph::Close, [this] { finish(false); });
    close->setToolTip(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    m_close = close;
    head->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(head);

    // The picture, its placeholder or a message.
    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("screenshotArea"));
    m_loading = new AppSkeleton(std::nullopt, reviewDialogMinImageHeight, AppSkeleton::Shape::Rectangle, 14);
    m_view = new ZoomableImageView;
    m_view->setObjectName(QStringLiteral("screenshotView"));
    m_view->setCornerRadius(14);
    m_messageBox = new IncomingDialogBox(QColor(0xF9, 0xFA, 0xFB), 14, AppColors::border);
    auto* mv = new QVBoxLayout(m_messageBox);
    mv->setContentsMargins(16, 16, 16, 16);
    m_message = incoming_order::dialogLabel(QString(), dense ? 13.5 : 14, 800, AppColors::textMuted);
    m_message->setAlignment(Qt::AlignCenter);
    mv->addWidget(m_message);
    m_area->addWidget(m_loading);
    m_area->addWidget(m_view);
    m_area->addWidget(m_messageBox);
    m_area->setFixedHeight(reviewDialogMinImageHeight);
    col->addWidget(m_area);
    // Without a screenshot the area shrinks to 140 px to fit the message box, which is at least
    // 120 px tall, and the state is `none`, so fitImageArea() never resizes it.
    if (hasScreenshot) {
        m_state = ImageState::loading;
        m_area->setCurrentWidget(m_loading);
    } else {
        m_messageBox->setMinimumHeight(120);
        m_area->setFixedHeight(140);
        showMessage(missingText, ImageState::none);
    }

    // Buttons.
    const int buttonHeight = int(AdaptiveDialog::actionButtonHeight(w));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dense ? 10 : 12);
    auto* back = new AppOutlinedButton(QStringLiteral("Back"), [this] { finish(false); });
    AppButtonStyle backStyle;
    backStyle.radius = 14;
    backStyle.minimumHeight = buttonHeight;
    backStyle.fontWeight = 900;
    back->setButtonStyle(backStyle);
    back->setObjectName(QStringLiteral("backButton"));
    back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_back = back;
    auto* accept = new AppElevatedButton(QStringLiteral("Accept"));
    // Without a screenshot no press handler is set, so Accept cannot end the dialog as accepted.
    if (hasScreenshot)
        accept->setOnPressed([this] { finish(true); });
    AppButtonStyle acceptStyle;
    acceptStyle.background = reviewDialogGreen;
    acceptStyle.foreground = Qt::white;
    acceptStyle.disabledBackground = AppColors::loading;
    acceptStyle.disabledForeground = Qt::white;
    acceptStyle.radius = 14;
    acceptStyle.minimumHeight = buttonHeight;
    acceptStyle.fontWeight = 900;
    accept->setButtonStyle(acceptStyle);
    accept->setObjectName(QStringLiteral("acceptButton"));
    accept->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_accept = accept;
    buttons->addWidget(back, 1);
    buttons->addWidget(accept, 1);
    // The answer buttons stay in view under the scrolling picture.
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("reviewFooter"));
    const QMargins pad = AdaptiveDialog::panelPadding(w);
    buttons->setContentsMargins(pad.left(), dense ? 6 : 8, pad.right(), pad.bottom());
    footer->setLayout(buttons);
    // The content's bottom margin is zero because the footer carries the bottom padding.
    col->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
    setContent(content, footer);
}

QString OnlinePaymentReviewDialog::subtitleText(const QString& orderNumber, const QString& paymentLabel, qint64 total)
{
    return QStringLiteral("#%1 \u2022 %2 \u2022 %3").arg(orderNumber, paymentLabel, order_record::formatMoney(total));
}

QString OnlinePaymentReviewDialog::subtitle() const { return m_subtitle->text(); }

QString OnlinePaymentReviewDialog::message() const
{
    // Empty while the skeleton or the picture is shown.
    return m_area->currentWidget() == m_messageBox ? m_message->text() : QString();
}

void OnlinePaymentReviewDialog::showMessage(const QString& text, ImageState state)
{
    m_state = state;
    m_message->setText(text);
    m_area->setCurrentWidget(m_messageBox);
}

void OnlinePaymentReviewDialog::finish(bool accepted)
{
    // Stored before done() so that ask() can read the answer after the dialog has closed.
    m_accepted = accepted;
    QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

QCoro::Task<void> OnlinePaymentReviewDialog::load()
{
    // Nothing is fetched without a URL; the message set by the constructor stays.
    if (m_screenshot.isEmpty())
        co_return;
    QPointer<OnlinePaymentReviewDialog> self(this);
    const QUrl url(m_screenshot);
    QImage image;
    try {
        const QByteArray bytes = co_await NetworkImageLoader::current().fetch(url);
        // The dialog may have been closed and deleted while the fetch was pending.
        if (!self)
            co_return;
        image.loadFromData(bytes);
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Payment screenshot could not be loaded"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Undecodable bytes also leave the image null.
    if (image.isNull()) {
        showMessage(failedText, ImageState::failed);
        co_return;
    }
    m_state = ImageState::shown;
    m_view->setImage(image);
    m_area->setCurrentWidget(m_view);
    fitImageArea();
}

void OnlinePaymentReviewDialog::fitImageArea()
{
    // Only a shown picture is sized; the skeleton and the message keep their heights.
    if (m_state != ImageState::shown)
        return;
    // The picture's height at the full width, at least 220 px and at most 56 % of the window.
    const QImage& image = m_view->image();
    const int width = qMax(1, m_area->width());
    // Example: an area 600 px wide and a 1000×2000 picture give 1200; in an 800 px window the most
    // is max(220, 448) = 448, so the height is 448. A 1000×300 picture gives 180, raised to 220.
    // qMax(1, …) keeps an empty width from dividing by zero.
    const int natural = int(qreal(width) * image.height() / qMax(1, image.width()));
    const int most = qMax(reviewDialogMinImageHeight, int(m_windowHeight * 0.56));
    const int height = std::clamp(natural, reviewDialogMinImageHeight, most);
    // Posting a layout request may resize the dialog and call this again; returning when the
    // height already fits stops that repeating.
    if (m_area->height() == height)
        return;
    m_area->setFixedHeight(height);
    // The dialog's own size follows its content (the navigator re-lays it out).
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void OnlinePaymentReviewDialog::resizeEvent(QResizeEvent* event)
{
    AppDialog::resizeEvent(event);
    fitImageArea();
}

QCoro::Task<bool> OnlinePaymentReviewDialog::ask(QPointer<QWidget> context, std::function<void()> callCustomer,
    QString orderNumber, QString paymentLabel, QString screenshot, qint64 total)
{
    // The navigator of `context`, else the root one; without any, the answer is false and no
    // dialog is built.
    QPointer<AppNavigator> nav = context ? AppNavigator::rootOf(context) : AppNavigator::root();
    if (!nav)
        co_return false;
    QPointer<OnlinePaymentReviewDialog> dialog = new OnlinePaymentReviewDialog(std::move(callCustomer), orderNumber,
        paymentLabel, screenshot, total, AdaptiveAdminScaffold::windowWidthOf(nav), nav->height());
    // The load runs detached so the dialog shows at once with its skeleton; load() checks on its
    // own whether the dialog still exists.
    spawnDetached(dialog->load());
    co_await nav->showDialog(dialog, false);
    // The dialog may already be deleted when showDialog() returns; a null pointer counts as not
    // accepted.
    co_return dialog && dialog->accepted();
}
