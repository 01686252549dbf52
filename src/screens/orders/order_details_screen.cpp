/*
 * Builds and lays out the read-only page for one order. The order_details_view helpers turn a
 * width into sizes and an Arrangement. rebuild() picks skeleton, error, not-found or detail blocks
 * from the state and makes a fresh content widget for them. arrange() then places those blocks in
 * a centred column that fits the scroll viewport, and lays them out again only when the
 * Arrangement changes. State changes rebuild the page; a resize rebuilds it only when the window
 * crosses a width breakpoint and otherwise just re-arranges. Loading starts on first show, and the
 * action methods open contact links, the screenshot dialog and the receipt preview.
 */
#include "screens/orders/order_details_screen.h"

#include "models/order_record.h"

#include "helpers/build_config.h"
#include "platform/network_image_loader.h"
#include "platform/url_launcher.h"
#include "screens/orders/order_details_receipt.h"
#include "screens/orders/order_details_widgets.h"
#include "screens/orders/payment_screenshot_dialog.h"
#include "services/order_service.h"
#include "services/storage_service.h"
#include "theme/app_theme.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/money_format.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/app_shimmer.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/glyph_tile.h"
#include "widgets/plain_label.h"
#include "widgets/wrap_layout.h"
#include "widgets/zoomable_image_view.h"
#include "theme/glyphs/details_glyphs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace od = order_details;
namespace odv = order_details_view;
using odv::label;
using odv::skelBox;
using odv::skelCard;
using odv::skelLine;


// ---- sizes and arrangement ----------------------------------------------------------

namespace order_details_view {

// Both tests include their bound, so a width of 1320 is both tablet and dense.
bool isTabletLayout(double w) { return w >= 720; }
bool isDenseLayout(double w) { return w >= 1320; }

// Values follow the SizeMetrics field order. Dense is tested first because a dense width also
// passes the tablet test; for example, 1000 gets the middle set, with cardPadding 13 and badgeSize
// 36.
SizeMetrics metricsFor(double w)
{
    if (isDenseLayout(w))
        return {16, 12, 15.5, 34, 28, 8, 70, 86, 14, 10, 10, 240, 28, 44, 14};
    if (isTabletLayout(w))
        return {18, 13, 16, 36, 30, 9, 70, 82, 16, 11, 12, 320, 29, 48, 16};
    return {20, 14, 17, 40, 32, 10, 64, 82, 16, 12, 12, 320, 30, 48, 16};
}

namespace {
// Caps the content width in steps, and below 920 the width passes through: 1300 gives 1160, 1000
// gives 980, and 900 stays 900.
int contentWidthFor(int w)
{
    if (w >= 1500)
        return 1320;
    if (w >= 1200)
        return 1160;
    if (w >= 920)
        return 980;
    return w;
}

// The thresholds apply to the capped content width. Any body from 860 up gets the upper pair side
// by side. The lower pair needs 1080, so a body of 920 to 1199 (content 980) stacks it, and only a
// body from 1200 up (content 1160) places it side by side.
void setColumns(Arrangement& a)
{
    a.upperSideBySide = a.contentWidth >= 860;
    a.lowerSideBySide = a.contentWidth >= 1080;
    // 340 sets the fixed preview button width in the two-column bill row; 0 leaves the button full
    // width.
    a.previewButtonWidth = a.lowerSideBySide ? 340 : 0;
}
} // namespace

// Gap and padding come from the capped content width, not the body width. For a body of 1250, the
// content is 1160, so the gap is 11 and both pairs stand side by side.
Arrangement arrangementFor(int bodyWidth)
{
    Arrangement a;
    a.contentWidth = contentWidthFor(bodyWidth);
    const int c = a.contentWidth;
    a.gap = c >= 1200 ? 10 : (c >= 720 ? 11 : 12);
    a.padding = c >= 720 ? QMargins(12, 12, 12, 18) : QMargins(14, 14, 14, 20);
    setColumns(a);
    return a;
}

// Gap and padding come from the raw window width here. For a window of 1250 the gap is 10, while
// arrangementFor with the same width gives 11.
Arrangement skeletonArrangementFor(int windowWidth)
{
    Arrangement a;
    a.contentWidth = contentWidthFor(windowWidth);
    a.gap = windowWidth >= 1200 ? 10 : (windowWidth >= 720 ? 11 : 12);
    a.padding = windowWidth >= 720 ? QMargins(12, 12, 12, 18) : QMargins(14, 14, 14, 20);
    setColumns(a);
    return a;
}

QUrl whatsAppUrl(const QString& phone)
{
    // The dialable form drops the leading '+', so the link path is digits only. An empty result
    // yields an empty URL, which launchWhatsApp treats as nothing to open.
    QString number = order_record::dialablePhone(phone);
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    if (number.isEmpty())
        return {};
    return QUrl(QStringLiteral("https://") + BuildConfig::current().whatsAppWebHost + QLatin1Char('/') + number);
}

QUrl phoneCallUrl(const QString& phone)
{
    // Unlike the chat link, this keeps any leading '+' of the dialable number.
    const QString number = order_record::dialablePhone(phone);
    if (number.isEmpty())
        return {};
    return QUrl(QStringLiteral("tel:") + number);
}

} // namespace order_details_view

// ---- the page -----------------------------------------------------------------------

OrderDetailsScreen::OrderDetailsScreen(QString orderId, QWidget* parent)
    : QWidget(parent), m_state(new OrderDetailsState(std::move(orderId), this))
{
    setObjectName(QStringLiteral("OrderDetailsScreen"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("orderDetailsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The horizontal bar stays off because arrange() fixes the list width to the visible viewport.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("orderDetailsContent"));
    m_scroll->setWidget(m_content);

    m_topBar = new AppTopBar(QStringLiteral("Order Details"));
    m_topBar->setLeading(new AppBackButton());
    auto* scaffold = new AdaptiveAdminScaffold(m_scroll);
    scaffold->setAppBar(m_topBar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Every state change rebuilds the whole content, because blocks are built from the order and
    // cannot be updated in place.
    connect(m_state, &OrderDetailsState::changed, this, [this] { rebuild(); });
    // A failed load says nothing but offers the shared dialog on a bad gateway.
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });
    // Watching the scroll area catches viewport width changes, such as a vertical bar appearing,
    // that do not resize this widget.
    m_scroll->installEventFilter(this);
    rebuild();
}

OrderDetailsScreen::~OrderDetailsScreen()
{
    // The state is a child of this widget; it is closed here before Qt deletes the children.
    m_state->close();
}

void OrderDetailsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading happens only on the first show; later shows, such as returning from the receipt
    // preview, keep the loaded order.
    if (!m_started) {
        m_started = true;
        spawnDetached(m_state->load());
    }
}

bool OrderDetailsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

void OrderDetailsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    // Sizes are baked into the blocks when they are built, so crossing the 720 or 1320 breakpoint
    // needs a full rebuild; other widths only re-arrange.
    if (m_builtTablet != odv::isTabletLayout(w) || m_builtDense != odv::isDenseLayout(w)) {
        rebuild();
        return;
    }
    arrange();
}

void OrderDetailsScreen::updateAppBar()
{
    const std::optional<Json>& order = m_state->order();
    // Without an order the title resets and the Receipt button is deleted. m_receiptAction is a
    // QPointer, so it reads null afterwards and a later order creates a new one.
    if (!order) {
        m_topBar->setTitle(QStringLiteral("Order Details"));
        if (m_receiptAction)
            delete m_receiptAction.data();
        return;
    }
    const od::DetailsValues v = od::detailsValues(*order, m_state->orderId());
    m_topBar->setTitle(QStringLiteral("Order #") + v.number);
    // The existing button is kept; only the title follows the order number.
    if (m_receiptAction)
        return;
    QPointer<OrderDetailsScreen> self = this;
    // The click reads the order from the state at press time, through a QPointer, so it uses the
    // latest order and does nothing once the page is gone.
    auto* button = new AppElevatedButton(QStringLiteral("Receipt"), [self]() -> QCoro::Task<void> {
        if (self && self->m_state->order())
            co_await self->showReceiptPdf(*self->m_state->order());
    });
    button->setObjectName(QStringLiteral("receiptAction"));
    button->setAppIcon(glyphIcon(glyph::Pdf, Qt::black));
    AppButtonStyle style;
    style.background = AppColors::secondary;
    style.foreground = Qt::black;
    // A radius far above the height gives fully rounded ends.
    style.radius = 999;
    style.fontWeight = 900;
    style.minimumHeight = 36;
    style.padding = QMargins(14, 6, 16, 6);
    button->setButtonStyle(style);
    m_receiptAction = button;
    m_topBar->addAction(button);
}

void OrderDetailsScreen::rebuild()
{
    const double windowWidth = AdaptiveAdminScaffold::windowWidthOf(this);
    m_builtTablet = odv::isTabletLayout(windowWidth);
    m_builtDense = odv::isDenseLayout(windowWidth);
    updateAppBar();

    // A fresh content widget each time: the old one takes its blocks with it.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("orderDetailsContent"));
    // Block pointers are cleared because their widgets belong to the content about to be replaced.
    m_blocks = {};
    m_skeleton = false;
    const std::optional<Json>& order = m_state->order();
    // A loaded order always wins: the skeleton shows only while loading with no order, and an
    // error shows only when there is no order.
    if (m_state->loading() && !order) {
        m_skeleton = true;
        buildSkeleton();
    } else if (m_state->errorText() && !order) {
        m_blocks.message = buildMessage(*m_state->errorText(), true);
    } else if (!order) {
        m_blocks.message = buildMessage(notFoundText, false);
    } else {
        buildDetails(*order);
    }
    // The old sizer belongs to the old content. Clearing it makes arrange() create a new sizer in
    // the new content, and the empty Arrangement stops the equality check from skipping the first
    // layout.
    m_arrangement = {};
    m_sizer = nullptr;
    arrange();
    m_scroll->setWidget(m_content); // deletes the previous content
    m_content->setAutoFillBackground(false);
}

QWidget* OrderDetailsScreen::buildMessage(const QString& text, bool strong)
{
    // Errors use the strong style; the not-found text is lighter and muted.
    auto* l = label(text, 15, strong ? 900 : 700, strong ? AppColors::text : AppColors::textMuted, true);
    l->setObjectName(QStringLiteral("orderDetailsMessage"));
    l->setAlignment(Qt::AlignCenter);
    // Parenting to the content ties the label's lifetime to this build until arrange() moves it
    // into the list.
    l->setParent(m_content);
    return l;
}

QWidget* OrderDetailsScreen::buildSkeleton()
{
    // The skeleton takes its sizes from the window width, matching skeletonArrangementFor.
    const odv::SizeMetrics m = odv::metricsFor(AdaptiveAdminScaffold::windowWidthOf(this));
    auto* header = CardPanel::box(Qt::white, m.cardRadius, AppColors::border, m_content);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
    h->addWidget(skelBox(m.badgeSize, m.badgeSize, 12));
    auto* hv = new QVBoxLayout;
    hv->addWidget(skelLine(14, 0.4));
    auto* pills = new QHBoxLayout;
    pills->addWidget(skelBox(96, 20, 10));
    pills->addWidget(skelBox(96, 20, 10));
    pills->addStretch();
    hv->addLayout(pills);
    h->addLayout(hv, 1);
    h->addWidget(skelBox(90, 20, 10));
    m_blocks.header = header;
    m_blocks.info = skelCard(m, 3, true);
    m_blocks.address = skelCard(m, 2, true);
    m_blocks.items = skelCard(m, 3, false, true);
    m_blocks.bill = skelCard(m, 4, false);
    m_blocks.button = new AppSkeleton(std::nullopt, 52, AppSkeleton::Shape::Rectangle, 16);
    // Parenting every block to the content means each one is deleted with it, even if arrange()
    // never lays it out.
    for (QWidget* w : {m_blocks.info, m_blocks.address, m_blocks.items, m_blocks.bill, m_blocks.button})
        w->setParent(m_content);
    // This name replaces the one set in rebuild(), so a loading build can be told apart.
    m_content->setObjectName(QStringLiteral("orderDetailsSkeleton"));
    return header;
}

void OrderDetailsScreen::arrange()
{
    const odv::Arrangement a = m_skeleton
        ? odv::skeletonArrangementFor(int(AdaptiveAdminScaffold::windowWidthOf(this)))
        : odv::arrangementFor(m_scroll->width());
    // The list is at most C wide and centred.
    const int viewportWidth = m_scroll->width() - (m_scroll->verticalScrollBar()->isVisible()
                                                       ? m_scroll->verticalScrollBar()->width()
                                                       : 0);
    // One sizer per content widget; the stretches on both sides centre it.
    if (!m_sizer) {
        m_sizer = new QWidget(m_content);
        m_sizer->setObjectName(QStringLiteral("orderDetailsList"));
        auto* outer = new QHBoxLayout(m_content);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addStretch(1);
        outer->addWidget(m_sizer);
        outer->addStretch(1);
    }
    // The width is refreshed on every call, even when the layout is kept. For example, a 1000-wide
    // scroll area with a 12-wide bar gives min(980, 988) = 980.
    m_sizer->setFixedWidth(std::max(0, std::min(a.contentWidth, viewportWidth)));
    // The layout is rebuilt only when the Arrangement differs or the sizer has none yet.
    if (a == m_arrangement && m_sizer->layout())
        return;
    m_arrangement = a;
    // Nested layouts go with their parent; the blocks stay children of the list.
    delete m_sizer->layout();
    auto* col = new QVBoxLayout(m_sizer);
    col->setContentsMargins(a.padding);
    col->setSpacing(a.gap);

    if (m_blocks.message) {
        // Stretch 1 above and 2 below puts the message about a third of the way down.
        col->addStretch(1);
        col->addWidget(m_blocks.message);
        col->addStretch(2);
        return;
    }
    col->addWidget(m_blocks.header);
    if (a.upperSideBySide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(a.gap);
        row->addWidget(m_blocks.info, 1, Qt::AlignTop);
        row->addWidget(m_blocks.address, 1, Qt::AlignTop);
        col->addLayout(row);
    } else {
        col->addWidget(m_blocks.info);
        col->addWidget(m_blocks.address);
    }
    if (a.lowerSideBySide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(a.gap);
        // Items and bill share the row 7 to 5.
        row->addWidget(m_blocks.items, 7, Qt::AlignTop);
        row->addWidget(m_blocks.bill, 5, Qt::AlignTop);
        col->addLayout(row);
        m_blocks.button->setFixedWidth(a.previewButtonWidth);
        col->addWidget(m_blocks.button, 0, Qt::AlignRight);
    } else {
        col->addWidget(m_blocks.items);
        col->addWidget(m_blocks.bill);
        // These two lines undo the fixed width a previous two-column layout may have set on the
        // button.
        m_blocks.button->setMinimumWidth(0);
        m_blocks.button->setMaximumWidth(QWIDGETSIZE_MAX);
        col->addWidget(m_blocks.button);
    }
    col->addStretch(1);
}

// ---- actions ------------------------------------------------------------------------

void OrderDetailsScreen::launchWhatsApp(const QString& phone)
{
    const QUrl url = odv::whatsAppUrl(phone);
    // An empty URL means the phone cleaned to nothing, so nothing happens.
    if (url.isEmpty())
        return;
    try {
        UrlLauncher::current().openUrl(url); // false: nothing can open it; silent
    } catch (const std::exception& e) {
        // Failures go only to the log; the user sees nothing.
        AppLogger::e(QStringLiteral("Opening WhatsApp failed"), QString::fromUtf8(e.what()));
    }
}

void OrderDetailsScreen::launchPhoneCall(const QString& phone)
{
    const QUrl url = odv::phoneCallUrl(phone);
    if (url.isEmpty())
        return;
    try {
        UrlLauncher::current().openUrl(url);
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Opening the phone link failed"), QString::fromUtf8(e.what()));
    }
}

void OrderDetailsScreen::openGoogleMapsApp()
{
    // This only warns that the maps app is missing, and only while the page is visible.
    if (!isVisible())
        return;
    AppFeedback::showSnackBar(this, mapsMissingText, false, AppToastType::warning);
}

QCoro::Task<void> OrderDetailsScreen::showPaymentScreenshotDialog(QString reference)
{
    QPointer<OrderDetailsScreen> self = this;
    const QString ref = reference.trimmed();
    // A blank or whitespace-only reference shows an info snack bar instead of the dialog.
    if (ref.isEmpty()) {
        AppFeedback::showSnackBar(this, noScreenshotText, false, AppToastType::info);
        co_return;
    }
    AppNavigator* nav = AppNavigator::of(this);
    // Without a navigator the call ends silently.
    if (!nav)
        co_return;
    QWidget* window = this->window();
    auto* dialog = new PaymentScreenshotDialog(AdaptiveAdminScaffold::windowWidthOf(this), window->height());
    // Loading runs detached alongside the dialog; the await below lasts until the dialog is
    // closed.
    spawnDetached(dialog->load(ref));
    co_await nav->showDialog(dialog, true);
}

QCoro::Task<void> OrderDetailsScreen::showReceiptPdf(Json order)
{
    QPointer<OrderDetailsScreen> self = this;
    // The order arrives by value, so it stays valid across the await even if the state changes
    // meanwhile.
    const QString orderId = m_state->orderId();
    try {
        // The builder may be a test replacement. A writer failure throws and lands in the catch
        // below, as does a preview constructor that cannot get its view.
        const order_details_receipt::ReceiptDocument document = order_details_receipt::builder()(order, orderId);
        // If the page went away or was hidden while the document was built, nothing is shown.
        if (!self || !isVisible())
            co_return;
        auto* preview = new ReceiptPdfPreview(QStringLiteral("Receipt Preview"), document.bytes,
                                              order_details_receipt::fileNameFor(orderId), document.pageFormat);
        // This completes when the pushed preview is closed.
        co_await AppNav::pushWithTransition(this, preview);
    } catch (...) {
        // The person sees the generic sentence; the log keeps why.
        const std::exception_ptr failure = std::current_exception();
        AppLogger::e(QStringLiteral("Receipt preview failed"), describeException(failure));
        // The snack bar is shown only if the page still exists; the log entry is written either
        // way.
        if (self)
            AppFeedback::showSnackBar(this, failure, pdfFailurePrefix + describeException(failure), true);
    }
}
