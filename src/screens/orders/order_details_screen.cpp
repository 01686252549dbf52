#include "screens/orders/order_details_screen.h"

#include "models/order_record.h"

#include "helpers/build_config.h"
#include "platform/network_image_loader.h"
#include "platform/url_launcher.h"
#include "screens/orders/order_details_receipt.h"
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


// ---- sizes and arrangement ----------------------------------------------------------

namespace order_details_view {

bool isTabletLayout(double w) { return w >= 720; }
bool isDenseLayout(double w) { return w >= 1320; }

SizeMetrics metricsFor(double w)
{
    if (isDenseLayout(w))
        return {16, 12, 15.5, 34, 28, 8, 70, 86, 14, 10, 10, 240, 28, 44, 14};
    if (isTabletLayout(w))
        return {18, 13, 16, 36, 30, 9, 70, 82, 16, 11, 12, 320, 29, 48, 16};
    return {20, 14, 17, 40, 32, 10, 64, 82, 16, 12, 12, 320, 30, 48, 16};
}

namespace {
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

void setColumns(Arrangement& a)
{
    a.upperSideBySide = a.contentWidth >= 860;
    a.lowerSideBySide = a.contentWidth >= 1080;
    a.previewButtonWidth = a.lowerSideBySide ? 340 : 0;
}
} // namespace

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
    QString number = order_record::dialablePhone(phone);
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    if (number.isEmpty())
        return {};
    return QUrl(QStringLiteral("https://") + BuildConfig::current().whatsAppWebHost + QLatin1Char('/') + number);
}

QUrl phoneCallUrl(const QString& phone)
{
    const QString number = order_record::dialablePhone(phone);
    if (number.isEmpty())
        return {};
    return QUrl(QStringLiteral("tel:") + number);
}

} // namespace order_details_view

// ---- small widgets ------------------------------------------------------------------

namespace {


QString hex(const QColor& c) { return c.name(QColor::HexArgb); }

PlainLabel* label(const QString& text, qreal px, int weight, const QColor& color = AppColors::text, bool wrap = false)
{
    auto* l = new PlainLabel(text);
    l->setFont(appFont(px, weight));
    setTextColor(l, color);
    l->setWordWrap(wrap);
    return l;
}

PlainLabel* pill(const QString& text, const QColor& bg, const QColor& fg = AppColors::text, qreal px = 12, int weight = 800)
{
    auto* l = new PlainLabel(text);
    l->setFont(appFont(px, weight));
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 10px; }")
                         .arg(hex(bg), hex(fg)));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}


// A selection pill: the label in dark bold, then the value in AppColors::textMuted, at most
// two lines, cut with an ellipsis. Drawn as plain text.
class SelectionChip : public QWidget {
public:
    SelectionChip(const od::SelectionDetail& detail, int maxWidth, bool dense)
        : m_label(detail.label + QStringLiteral(": ")), m_value(detail.value), m_maxWidth(maxWidth)
    {
        m_labelFont = appFont(dense ? 11.5 : 12, 900);
        m_valueFont = appFont(dense ? 11.5 : 12, 700);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setToolTip(plainToolTip(detail.label + QStringLiteral(": ") + detail.value));
        layoutText(m_maxWidth - 2 * padX);
    }
    QString text() const { return m_label + m_value; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFF, 0xD4, 0xC7), 1));
        p.setBrush(QColor(0xFF, 0xF1, 0xEC));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, std::min<qreal>(14, box.height() / 2), std::min<qreal>(14, box.height() / 2));
        for (const Line& line : m_lines) {
            qreal x = padX;
            for (const auto& [text, isLabel] : line.runs) {
                p.setFont(isLabel ? m_labelFont : m_valueFont);
                p.setPen(isLabel ? AppColors::text : QColor(0x4B, 0x55, 0x63));
                p.drawText(QPointF(x, line.baseline), text);
                x += QFontMetricsF(isLabel ? m_labelFont : m_valueFont).horizontalAdvance(text);
            }
        }
    }

private:
    static constexpr int padX = 10;
    static constexpr int padY = 6;
    struct Line {
        QList<std::pair<QString, bool>> runs;
        qreal baseline = 0;
    };

    // Breaks label + value into at most two lines of `width`.
    void layoutText(int width)
    {
        const QFontMetricsF lm(m_labelFont), vm(m_valueFont);
        // Words with their style, in order.
        QList<std::pair<QString, bool>> words;
        for (const QString& w : m_label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words.append({w + QLatin1Char(' '), true});
        const QStringList valueWords = m_value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < valueWords.size(); ++i)
            words.append({valueWords[i] + (i + 1 < valueWords.size() ? QStringLiteral(" ") : QString()), false});
        auto advance = [&](const QString& t, bool isLabel) {
            return isLabel ? lm.horizontalAdvance(t) : vm.horizontalAdvance(t);
        };
        QList<Line> lines(1);
        qreal x = 0, widest = 0;
        bool cut = false;
        for (int i = 0; i < words.size() && !cut; ++i) {
            auto [word, isLabel] = words[i];
            const qreal a = advance(word, isLabel);
            if (x > 0 && x + a > width) {
                if (lines.size() == 2) {
                    cut = true;
                    break;
                }
                widest = std::max(widest, x);
                lines.append(Line{});
                x = 0;
            }
            if (a > width) // one long word: elide it on its line
                word = (isLabel ? lm : vm).elidedText(word, Qt::ElideRight, width - x);
            lines.last().runs.append({word, isLabel});
            x += advance(word, isLabel);
        }
        if (cut) {
            // The second line ends with an ellipsis.
            Line& last = lines.last();
            const QString ellipsis = QStringLiteral("…");
            qreal used = 0;
            for (const auto& [t, l] : last.runs)
                used += advance(t, l);
            while (!last.runs.isEmpty() && used + vm.horizontalAdvance(ellipsis) > width) {
                used -= advance(last.runs.last().first, last.runs.last().second);
                last.runs.removeLast();
            }
            last.runs.append({ellipsis, false});
            x = used + vm.horizontalAdvance(ellipsis);
        }
        widest = std::max(widest, x);
        const qreal lineHeight = std::max(lm.height(), vm.height());
        for (int i = 0; i < lines.size(); ++i)
            lines[i].baseline = padY + i * lineHeight + std::max(lm.ascent(), vm.ascent());
        m_lines = lines;
        m_size = QSize(int(std::ceil(widest)) + 2 * padX, int(std::ceil(lines.size() * lineHeight)) + 2 * padY);
    }

    QString m_label, m_value;
    int m_maxWidth;
    QFont m_labelFont, m_valueFont;
    QList<Line> m_lines;
    QSize m_size;
};

// The pulsing AppColors::textMuted placeholders of the skeleton.
QWidget* skelLine(qreal height, qreal fraction)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* bar = new AppSkeleton(std::nullopt, height, AppSkeleton::Shape::Rectangle, height / 2);
    row->addWidget(bar, int(fraction * 100));
    row->addStretch(int((1 - fraction) * 100));
    return holder;
}

QWidget* skelBox(qreal w, qreal h, qreal radius = 10)
{
    return new AppSkeleton(w, h, AppSkeleton::Shape::Rectangle, radius);
}

QWidget* skelCard(const odv::SizeMetrics& m, int rows, bool withPill, bool itemsLike = false)
{
    auto* card = CardPanel::box(Qt::white, m.cardRadius, AppColors::border);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
    v->setSpacing(m.infoRowGap + 2);
    auto* header = new QHBoxLayout;
    header->addWidget(skelBox(m.badgeSize, m.badgeSize, 12));
    header->addWidget(skelLine(14, 0.45), 1);
    if (withPill)
        header->addWidget(skelBox(64, 22, 11));
    v->addLayout(header);
    for (int i = 0; i < rows; ++i) {
        if (itemsLike) {
            auto* item = CardPanel::box(AppColors::skeleton, m.itemRadius);
            auto* iv = new QVBoxLayout(item);
            iv->setContentsMargins(m.itemPadding, m.itemPadding, m.itemPadding, m.itemPadding);
            iv->addWidget(skelLine(14, 0.6));
            iv->addWidget(skelLine(10, 0.4));
            v->addWidget(item);
        } else {
            auto* r = new QHBoxLayout;
            r->addWidget(skelBox(m.infoIconTile, m.infoIconTile, 10));
            r->addWidget(skelLine(12, 0.3), 1);
            r->addWidget(skelLine(12, 0.6), 2);
            v->addLayout(r);
        }
    }
    return card;
}

} // namespace

// ---- the payment screenshot dialog --------------------------------------------------

namespace {

class PaymentScreenshotDialog : public AppDialog {
public:
    PaymentScreenshotDialog(double windowWidth, double windowHeight)
    {
        setObjectName(QStringLiteral("PaymentScreenshotDialog"));
        setWidthLimits(700, 540, 560);
        const bool wide = windowWidth >= 768;
        auto* content = new QWidget;
        auto* v = new QVBoxLayout(content);
        v->setContentsMargins(wide ? QMargins(12, 12, 12, 10) : QMargins(14, 14, 14, 12));
        v->setSpacing(10);
        v->addWidget(label(QStringLiteral("Payment Screenshot"), wide ? 16 : 17, 900));
        m_area = new QStackedWidget;
        const int maxHeight = int(windowHeight * (wide ? 0.60 : 0.65));
        m_area->setMinimumHeight(std::min(180, std::max(maxHeight, 180)));
        m_area->setMaximumHeight(std::max(180, maxHeight));
        m_area->setFixedHeight(std::max(180, maxHeight));
        // Loading placeholder.
        m_loading = CardPanel::box(QColor(0xF9, 0xFA, 0xFB), 16);
        auto* lv = new QVBoxLayout(m_loading);
        lv->setContentsMargins(12, 12, 12, 12);
        lv->setSpacing(10);
        lv->addWidget(skelBox(120, 12, 6));
        lv->addWidget(AppSkeleton::block(220));
        lv->addStretch();
        m_view = new ZoomableImageView;
        m_view->setObjectName(QStringLiteral("screenshotView"));
        m_messageBox = CardPanel::box(QColor(0xF9, 0xFA, 0xFB), 16);
        auto* mv = new QVBoxLayout(m_messageBox);
        m_message = label(QString(), 14, 800, AppColors::textMuted, true);
        m_message->setAlignment(Qt::AlignCenter);
        mv->addWidget(m_message);
        m_area->addWidget(m_loading);
        m_area->addWidget(m_view);
        m_area->addWidget(m_messageBox);
        v->addWidget(m_area);
        auto* actions = new QHBoxLayout;
        actions->addStretch();
        QPointer<PaymentScreenshotDialog> self = this;
        m_close = new AppTextButton(QStringLiteral("Close"), [self] {
            if (self)
                self->reject();
        });
        actions->addWidget(m_close);
        v->addLayout(actions);
        setContent(content);
    }

    static inline const QString unresolvedText = QStringLiteral("Unable to load screenshot.");
    static inline const QString unavailableText = QStringLiteral("Screenshot not available.");

    QCoro::Task<void> load(QString reference)
    {
        QPointer<PaymentScreenshotDialog> self = this;
        std::optional<QString> address;
        if (reference.startsWith(QLatin1String("http")))
            address = reference;
        else
            address = co_await StorageService::instance().downloadUrl(reference);
        if (!self)
            co_return;
        if (!address || address->trimmed().isEmpty()) {
            showMessage(unresolvedText);
            co_return;
        }
        QByteArray bytes;
        bool failed = false;
        try {
            const QUrl url(address->trimmed());
            bytes = co_await NetworkImageLoader::current().fetch(url);
        } catch (const std::exception& e) {
            AppLogger::e(QStringLiteral("Payment screenshot could not be loaded"), QString::fromUtf8(e.what()));
            failed = true;
        }
        if (!self)
            co_return;
        QImage image;
        if (failed || !image.loadFromData(bytes)) {
            showMessage(unavailableText);
            co_return;
        }
        m_view->setImage(image);
        m_area->setCurrentWidget(m_view);
    }

    QString message() const { return m_area->currentWidget() == m_messageBox ? m_message->text() : QString(); }

private:
    void showMessage(const QString& text)
    {
        m_message->setText(text);
        m_area->setCurrentWidget(m_messageBox);
    }

    QStackedWidget* m_area = nullptr;
    QWidget* m_loading = nullptr;
    ZoomableImageView* m_view = nullptr;
    QWidget* m_messageBox = nullptr;
    PlainLabel* m_message = nullptr;
    AppTextButton* m_close = nullptr;
};

} // namespace

// ---- the page -----------------------------------------------------------------------

OrderDetailsScreen::OrderDetailsScreen(QString orderId, QWidget* parent)
    : QWidget(parent), m_state(new OrderDetailsState(std::move(orderId), this))
{
    setObjectName(QStringLiteral("OrderDetailsScreen"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("orderDetailsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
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

    connect(m_state, &OrderDetailsState::changed, this, [this] { rebuild(); });
    // A failed load says nothing but offers the shared dialog on a bad gateway.
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });
    m_scroll->installEventFilter(this);
    rebuild();
}

OrderDetailsScreen::~OrderDetailsScreen()
{
    m_state->close();
}

void OrderDetailsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    if (m_builtTablet != odv::isTabletLayout(w) || m_builtDense != odv::isDenseLayout(w)) {
        rebuild();
        return;
    }
    arrange();
}

void OrderDetailsScreen::updateAppBar()
{
    const std::optional<Json>& order = m_state->order();
    if (!order) {
        m_topBar->setTitle(QStringLiteral("Order Details"));
        if (m_receiptAction)
            delete m_receiptAction.data();
        return;
    }
    const od::DetailsValues v = od::detailsValues(*order, m_state->orderId());
    m_topBar->setTitle(QStringLiteral("Order #") + v.number);
    if (m_receiptAction)
        return;
    QPointer<OrderDetailsScreen> self = this;
    auto* button = new AppElevatedButton(QStringLiteral("Receipt"), [self]() -> QCoro::Task<void> {
        if (self && self->m_state->order())
            co_await self->showReceiptPdf(*self->m_state->order());
    });
    button->setObjectName(QStringLiteral("receiptAction"));
    button->setAppIcon(glyphIcon(AppGlyph::Pdf, Qt::black));
    AppButtonStyle style;
    style.background = AppColors::secondary;
    style.foreground = Qt::black;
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
    m_blocks = {};
    m_skeleton = false;
    const std::optional<Json>& order = m_state->order();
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
    m_arrangement = {};
    m_sizer = nullptr;
    arrange();
    m_scroll->setWidget(m_content); // deletes the previous content
    m_content->setAutoFillBackground(false);
}

QWidget* OrderDetailsScreen::buildMessage(const QString& text, bool strong)
{
    auto* l = label(text, 15, strong ? 900 : 700, strong ? AppColors::text : AppColors::textMuted, true);
    l->setObjectName(QStringLiteral("orderDetailsMessage"));
    l->setAlignment(Qt::AlignCenter);
    l->setParent(m_content);
    return l;
}

QWidget* OrderDetailsScreen::buildSkeleton()
{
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
    for (QWidget* w : {m_blocks.info, m_blocks.address, m_blocks.items, m_blocks.bill, m_blocks.button})
        w->setParent(m_content);
    m_content->setObjectName(QStringLiteral("orderDetailsSkeleton"));
    return header;
}

QWidget* OrderDetailsScreen::buildDetails(const Json& order)
{
    const odv::SizeMetrics m = odv::metricsFor(AdaptiveAdminScaffold::windowWidthOf(this));
    const od::DetailsValues v = od::detailsValues(order, m_state->orderId());
    QPointer<OrderDetailsScreen> self = this;

    auto card = [&](const QString& title, AppGlyph glyph, const QColor& accent, QWidget* trailing) {
        auto* c = CardPanel::box(Qt::white, m.cardRadius, AppColors::border, m_content);
        auto* cv = new QVBoxLayout(c);
        cv->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
        cv->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(new GlyphTile(glyph, m.badgeSize, AppColors::withAlpha(accent, 0.12), accent, 12));
        header->addWidget(label(title, m.sectionTitleSize, 900), 1);
        if (trailing)
            header->addWidget(trailing);
        cv->addLayout(header);
        cv->addSpacing(12);
        return std::pair{c, cv};
    };
    auto miniAction = [&](AppGlyph glyph, AppButtonHandler handler, const QString& tooltip,
                          const QColor& color = AppColors::text, int iconSize = 16) {
        auto* b = new AppIconButton(glyphIcon(glyph, color), std::move(handler));
        b->setIconSize(QSize(iconSize, iconSize));
        b->setToolTip(tooltip);
        b->setObjectName(QStringLiteral("action:") + tooltip);
        b->setFixedSize(m.miniActionTile, m.miniActionTile);
        AppButtonStyle st;
        st.background = AppColors::withAlpha(color, 0.10);
        st.radius = 9;
        b->setButtonStyle(st);
        return b;
    };
    auto infoRow = [&](QVBoxLayout* into, const QString& name, AppGlyph glyph, const QString& value,
                       bool emphasize = false, QList<QWidget*> actions = {}) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("row:") + name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        h->addWidget(new GlyphTile(glyph, m.infoIconTile, AppColors::skeleton, QColor(0x37, 0x41, 0x51), 10), 0, Qt::AlignTop);
        auto* l = label(name, 13, 800, AppColors::textMuted);
        // The name column is as wide as its longest name ("Cancel Reason"),
        // so no name is cut, and the values line up below each other.
        const QFontMetrics names(l->font());
        const int longest = names.horizontalAdvance(QStringLiteral("Cancel Reason")) + 2;
        l->setMinimumWidth(qMax(m.labelMinWidth, longest));
        l->setMaximumWidth(qMax(m.labelMaxWidth, longest));
        h->addWidget(l, 0, Qt::AlignTop);
        auto* val = label(value.trimmed().isEmpty() ? QStringLiteral("--") : value, 14, emphasize ? 900 : 800, AppColors::text,
                          true);
        val->setObjectName(QStringLiteral("value"));
        h->addWidget(val, 1, Qt::AlignTop);
        for (QWidget* a : actions)
            h->addWidget(a, 0, Qt::AlignTop);
        into->addWidget(row);
        into->addSpacing(m.infoRowGap);
        return row;
    };
    auto emptyBox = [&](QVBoxLayout* into, const QString& text) {
        auto* box = CardPanel::box(Qt::white, 14, AppColors::border);
        box->setObjectName(QStringLiteral("empty:") + text);
        auto* bv = new QVBoxLayout(box);
        bv->setContentsMargins(12, 12, 12, 12);
        bv->addWidget(label(text, 13, 800, AppColors::textMuted, true));
        into->addWidget(box);
        into->addSpacing(m.infoRowGap);
    };

    // Summary strip.
    {
        auto* strip = CardPanel::box(Qt::white, m.cardRadius, AppColors::border, m_content);
        strip->setObjectName(QStringLiteral("summaryStrip"));
        auto* h = new QHBoxLayout(strip);
        h->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
        h->setSpacing(12);
        auto* badge = new GlyphTile(AppGlyph::Receipt, m.badgeSize, AppColors::withAlpha(AppColors::secondary, 0.40), Qt::black, 12);
        badge->setBorder(AppColors::withAlpha(AppColors::secondary, 0.55));
        h->addWidget(badge);
        auto* col = new QVBoxLayout;
        col->setSpacing(6);
        col->addWidget(label(QStringLiteral("Order Summary"), m.sectionTitleSize, 900));
        auto* pills = new WrapLayout(nullptr, 6);
        const QString status = v.status.trimmed().isEmpty() ? QStringLiteral("--") : v.status;
        auto* statusPill = pill(QStringLiteral("Status: ") + status, AppColors::skeleton, QColor(0x37, 0x41, 0x51));
        statusPill->setObjectName(QStringLiteral("statusPill"));
        const QString pay = v.paymentLabel.trimmed().isEmpty() ? QStringLiteral("--") : v.paymentLabel.toUpper();
        auto* payPill = pill(QStringLiteral("Pay: ") + pay, AppColors::skeleton, QColor(0x37, 0x41, 0x51));
        payPill->setObjectName(QStringLiteral("payPill"));
        pills->addWidget(statusPill);
        pills->addWidget(payPill);
        col->addLayout(pills);
        h->addLayout(col, 1);
        auto* total = label(money::format(v.total), m.sectionTitleSize + 1, 900, AppColors::success);
        total->setObjectName(QStringLiteral("summaryTotal"));
        h->addWidget(total);
        m_blocks.header = strip;
    }

    // Order information.
    {
        auto [c, cv] = card(QStringLiteral("Order Info"), AppGlyph::Receipt, AppColors::primary,
                            pill(QStringLiteral("#") + v.number, AppColors::withAlpha(AppColors::primary, 0.12), AppColors::primary));
        c->setObjectName(QStringLiteral("orderInfoCard"));
        if (v.onlinePayment) {
            const QString reference = v.screenshotReference;
            infoRow(cv, QStringLiteral("Payment"), AppGlyph::PaymentCard, v.paymentLabel, false,
                    {miniAction(AppGlyph::Picture,
                                [self, reference]() -> QCoro::Task<void> {
                                    if (self)
                                        co_await self->showPaymentScreenshotDialog(reference);
                                },
                                QStringLiteral("View Screenshot"))});
        } else {
            infoRow(cv, QStringLiteral("Payment"), AppGlyph::PaymentCard, v.paymentLabel);
        }
        infoRow(cv, QStringLiteral("Created"), AppGlyph::Clock, od::fmtDateTime(v.created));
        if (!v.branch.isEmpty())
            infoRow(cv, QStringLiteral("Branch"), AppGlyph::Storefront, v.branch);
        if (v.isCancelled())
            infoRow(cv, QStringLiteral("Cancel Reason"), AppGlyph::Ban, v.cancelReason);
        cv->addStretch();
        m_blocks.info = c;
    }

    // Delivery address.
    {
        QWidget* trailing = nullptr;
        if (v.hasCoordinates()) {
            auto* tile = CardPanel::box(QColor(0xFF, 0xF1, 0xEC), 12);
            auto* tl = new QHBoxLayout(tile);
            tl->setContentsMargins(2, 2, 2, 2);
            auto* mapButton = new AppIconButton(glyphIcon(AppGlyph::Map, AppColors::primary), [self] {
                if (self)
                    self->openGoogleMapsApp();
            });
            mapButton->setObjectName(QStringLiteral("mapButton"));
            mapButton->setToolTip(QStringLiteral("Open in Google Maps"));
            tl->addWidget(mapButton);
            trailing = tile;
        }
        auto [c, cv] = card(QStringLiteral("Delivery Address"), AppGlyph::MapPin, AppColors::amberAccent, trailing);
        c->setObjectName(QStringLiteral("deliveryAddressCard"));
        if (!v.customerName.isEmpty())
            infoRow(cv, QStringLiteral("Name"), AppGlyph::User, v.customerName);
        if (!v.phone.isEmpty()) {
            const QString phone = v.phone;
            infoRow(cv, QStringLiteral("Phone"), AppGlyph::Phone, phone, false,
                    {miniAction(AppGlyph::Call,
                                [self, phone] {
                                    if (self)
                                        self->launchPhoneCall(phone);
                                },
                                QStringLiteral("Call"), AppColors::success),
                     miniAction(AppGlyph::WhatsApp,
                                [self, phone] {
                                    if (self)
                                        self->launchWhatsApp(phone);
                                },
                                QStringLiteral("WhatsApp"), AppColors::success, 20)});
        }
        if (!v.notes.isEmpty())
            infoRow(cv, QStringLiteral("Notes"), AppGlyph::Note, v.notes);
        if (!v.address.isEmpty())
            infoRow(cv, QStringLiteral("Address"), AppGlyph::House, v.address);
        if (v.phone.isEmpty() && v.notes.isEmpty() && v.address.isEmpty())
            emptyBox(cv, QStringLiteral("No delivery address details available."));
        if (!v.hasCoordinates()) {
            auto* l = label(QStringLiteral("Location coordinates not available."), 12.5, 700, AppColors::textMuted, true);
            l->setObjectName(QStringLiteral("noCoordinates"));
            cv->addWidget(l);
        }
        cv->addStretch();
        m_blocks.address = c;
    }

    // Items.
    {
        auto [c, cv] = card(QStringLiteral("Items"), AppGlyph::Bag, AppColors::success, nullptr);
        c->setObjectName(QStringLiteral("itemsCard"));
        if (v.items.isEmpty())
            emptyBox(cv, QStringLiteral("No items found."));
        int index = 0;
        for (const Json& item : v.items) {
            const od::ItemValues iv = od::itemValues(item);
            auto* box = CardPanel::box(AppColors::skeleton, m.itemRadius);
            box->setObjectName(QStringLiteral("item:%1").arg(index++));
            auto* bv = new QVBoxLayout(box);
            bv->setContentsMargins(m.itemPadding, m.itemPadding, m.itemPadding, m.itemPadding);
            bv->setSpacing(8);
            auto* top = new QHBoxLayout;
            top->addWidget(label(iv.name, 14.5, 900, AppColors::text, true), 1, Qt::AlignTop);
            top->addWidget(pill(QStringLiteral("x%1").arg(iv.qty), AppColors::secondary, Qt::black, 12, 900), 0, Qt::AlignTop);
            bv->addLayout(top);
            const QList<od::SelectionDetail> details = od::selectionDetails(iv.selections);
            if (!details.isEmpty()) {
                auto* chips = new QWidget;
                chips->setObjectName(QStringLiteral("chips"));
                auto* flow = new WrapLayout(chips, 6);
                for (const od::SelectionDetail& d : details) {
                    auto* chip = new SelectionChip(d, m.chipMaxWidth, odv::isDenseLayout(AdaptiveAdminScaffold::windowWidthOf(this)));
                    chip->setObjectName(QStringLiteral("chip:") + d.label);
                    flow->addWidget(chip);
                }
                bv->addWidget(chips);
            }
            auto* unitRow = new QHBoxLayout;
            auto* unit = label(QStringLiteral("Unit: ") + money::format(iv.unitPrice), 13, 800, QColor(0x37, 0x41, 0x51));
            unit->setObjectName(QStringLiteral("unit"));
            unitRow->addWidget(unit);
            if (iv.showsDiscount()) {
                auto* d = pill(QStringLiteral("-%1%").arg(iv.discount), AppColors::withAlpha(AppColors::success, 0.14), AppColors::success, 11.5, 900);
                d->setObjectName(QStringLiteral("discountPill"));
                unitRow->addWidget(d);
            }
            unitRow->addStretch();
            auto* lineTotal = label(money::format(iv.lineTotal), 14, 900);
            lineTotal->setObjectName(QStringLiteral("lineTotal"));
            unitRow->addWidget(lineTotal);
            bv->addLayout(unitRow);
            if (iv.showsDiscount()) {
                auto* mrpRow = new QHBoxLayout;
                auto* mrp = label(QStringLiteral("MRP: ") + money::format(iv.originalUnitPrice), 12.5, 700, AppColors::textMuted);
                QFont f = mrp->font();
                f.setStrikeOut(true);
                mrp->setFont(f);
                mrp->setObjectName(QStringLiteral("mrp"));
                auto* mrpTotal = label(money::format(iv.originalLineTotal()), 12.5, 700, AppColors::textMuted);
                mrpTotal->setFont(f);
                mrpTotal->setObjectName(QStringLiteral("mrpTotal"));
                mrpRow->addWidget(mrp);
                mrpRow->addStretch();
                mrpRow->addWidget(mrpTotal);
                bv->addLayout(mrpRow);
            }
            cv->addWidget(box);
            cv->addSpacing(m.itemGap);
        }
        cv->addStretch();
        m_blocks.items = c;
    }

    // Bill.
    {
        auto [c, cv] = card(QStringLiteral("Bill"), AppGlyph::Calculator, AppColors::text, nullptr);
        c->setObjectName(QStringLiteral("billCard"));
        infoRow(cv, QStringLiteral("Subtotal"), AppGlyph::Receipt, money::format(v.subtotal));
        infoRow(cv, QStringLiteral("Delivery"), AppGlyph::Truck, money::format(v.deliveryFee));
        infoRow(cv, QStringLiteral("Discount"), AppGlyph::Tag, money::format(v.discount));
        auto* divider = new QWidget;
        divider->setFixedHeight(22);
        auto* dl = new QVBoxLayout(divider);
        dl->setContentsMargins(0, 0, 0, 0);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
        dl->addWidget(line);
        cv->addWidget(divider);
        infoRow(cv, QStringLiteral("Total"), AppGlyph::PaymentCard, money::format(v.total), true);
        cv->addStretch();
        m_blocks.bill = c;
    }

    // Preview button.
    {
        auto* button = new AppElevatedButton(QStringLiteral("Preview Receipt"), [self]() -> QCoro::Task<void> {
            if (self && self->m_state->order())
                co_await self->showReceiptPdf(*self->m_state->order());
        });
        button->setParent(m_content);
        button->setObjectName(QStringLiteral("previewReceiptButton"));
        button->setAppIcon(glyphIcon(AppGlyph::Pdf, Qt::black));
        AppButtonStyle style;
        style.background = AppColors::secondary;
        style.foreground = Qt::black;
        style.radius = m.previewButtonRadius;
        style.minimumHeight = m.previewButtonHeight;
        button->setButtonStyle(style);
        button->setMinimumHeight(m.previewButtonHeight);
        m_blocks.button = button;
    }
    return m_blocks.header;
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
    m_sizer->setFixedWidth(std::max(0, std::min(a.contentWidth, viewportWidth)));
    if (a == m_arrangement && m_sizer->layout())
        return;
    m_arrangement = a;
    // Nested layouts go with their parent; the blocks stay children of the list.
    delete m_sizer->layout();
    auto* col = new QVBoxLayout(m_sizer);
    col->setContentsMargins(a.padding);
    col->setSpacing(a.gap);

    if (m_blocks.message) {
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
        row->addWidget(m_blocks.items, 7, Qt::AlignTop);
        row->addWidget(m_blocks.bill, 5, Qt::AlignTop);
        col->addLayout(row);
        m_blocks.button->setFixedWidth(a.previewButtonWidth);
        col->addWidget(m_blocks.button, 0, Qt::AlignRight);
    } else {
        col->addWidget(m_blocks.items);
        col->addWidget(m_blocks.bill);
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
    if (url.isEmpty())
        return;
    try {
        UrlLauncher::current().openUrl(url); // false: nothing can open it; silent
    } catch (const std::exception& e) {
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
    if (!isVisible())
        return;
    AppFeedback::showSnackBar(this, mapsMissingText, false, AppToastType::warning);
}

QCoro::Task<void> OrderDetailsScreen::showPaymentScreenshotDialog(QString reference)
{
    QPointer<OrderDetailsScreen> self = this;
    const QString ref = reference.trimmed();
    if (ref.isEmpty()) {
        AppFeedback::showSnackBar(this, noScreenshotText, false, AppToastType::info);
        co_return;
    }
    AppNavigator* nav = AppNavigator::of(this);
    if (!nav)
        co_return;
    QWidget* window = this->window();
    auto* dialog = new PaymentScreenshotDialog(AdaptiveAdminScaffold::windowWidthOf(this), window->height());
    spawnDetached(dialog->load(ref));
    co_await nav->showDialog(dialog, true);
}

QCoro::Task<void> OrderDetailsScreen::showReceiptPdf(Json order)
{
    QPointer<OrderDetailsScreen> self = this;
    const QString orderId = m_state->orderId();
    try {
        const order_details_receipt::ReceiptDocument document = order_details_receipt::builder()(order, orderId);
        if (!self || !isVisible())
            co_return;
        auto* preview = new ReceiptPdfPreview(QStringLiteral("Receipt Preview"), document.bytes,
                                              order_details_receipt::fileNameFor(orderId), document.pageFormat);
        co_await AppNav::pushWithTransition(this, preview);
    } catch (const std::exception& e) {
        if (self)
            AppFeedback::showSnackBar(this, std::current_exception(), pdfFailurePrefix + QString::fromUtf8(e.what()), true);
    } catch (...) {
        if (self)
            AppFeedback::showSnackBar(this, std::current_exception(), pdfFailurePrefix, true);
    }
}
