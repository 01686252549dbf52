/*
 * Shows a print preview of one order's receipt, with a bar at the bottom for choosing printers and
 * printing. OrderReceiptPrintState holds the receipt, the printers, the selection and the loading
 * flags. Each changed signal from the state schedules a queued rebuild, and changes that come
 * close together share one rebuild. rebuild replaces the scrolling body only when its kind, the
 * width class or the load count changed, but it replaces the bar every time. The first show starts
 * load(true), and returning from printer management reloads with load(false). ReceiptPreviewCard
 * lays out the receipt's sections. PrinterChip and PrinterBarFrame make up the bar.
 */
#include "screens/printing/order_receipt_print_screen.h"

#include "screens/printing/printer_management_screen.h"
#include "screens/printing/receipt_printing_widgets.h"
#include "widgets/gesture_lock.h"
#include "services/order_service.h"
#include "services/printer_settings_service.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "helpers/local_time.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/app_paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Preview card

namespace {

// Text wraps by default. Callers turn wrapping off for short values that must stay on one line,
// such as quantities and totals.
PlainLabel* receiptText(const QString& text, qreal px = 13, int weight = 800)
{
    auto* label = new PlainLabel(text);
    label->setFont(appFont(px, weight));
    setTextColor(label, AppColors::text);
    label->setWordWrap(true);
    return label;
}

// A dark 2 px rule separates the receipt's sections, and a light 1 px rule separates one item from
// the next.
QFrame* rule(bool dark)
{
    auto* line = new QFrame;
    line->setFixedHeight(dark ? 2 : 1);
    line->setStyleSheet(dark ? QStringLiteral("background: #111827;") : QStringLiteral("background: #E5E7EB;"));
    return line;
}

// A label in a fixed 78 px column, the value in the rest.
QWidget* kv(const QString& label, const QString& value, qreal px = 13)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* key = receiptText(label, px);
    // Wrapping is turned off so the key stays on one line in its fixed column, and the value gets
    // all the remaining width.
    key->setFixedWidth(78);
    key->setWordWrap(false);
    // AlignTop keeps the key level with the first line of a value that wraps.
    l->addWidget(key, 0, Qt::AlignTop);
    l->addWidget(receiptText(value, px), 1);
    return row;
}

QWidget* sectionTitle(const QString& text) { return receiptText(text, 14, 900); }

// The left widget takes all the stretch. The right widget keeps its natural width in the top-right
// corner, so prices line up on the right edge.
QWidget* between(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(left, 1);
    l->addWidget(right, 0, Qt::AlignTop | Qt::AlignRight);
    return row;
}

// Builds one item as rows: the name with the quantity, then the selections if any, then the unit
// price with the line total, then a struck-through MRP line when there is a discount. For example,
// qty 2 gives "x2", and discountPercent 10 gives "MRP: <money> (-10%)". An empty name shows as
// "Item".
QWidget* itemEntry(const OrderReceiptItem& item)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    auto* qty = receiptText(QStringLiteral("x%1").arg(item.qty));
    qty->setWordWrap(false);
    col->addWidget(between(receiptText(item.name.isEmpty() ? QStringLiteral("Item") : item.name), qty));
    // Selections that are only whitespace add no line.
    if (!item.selectionsText.trimmed().isEmpty())
        col->addWidget(receiptText(item.selectionsText, 12, 700));
    auto* total = receiptText(OrderReceiptService::money(item.lineTotal));
    total->setWordWrap(false);
    col->addWidget(between(receiptText(QStringLiteral("Unit: ") + OrderReceiptService::money(item.unitPrice), 12), total));
    if (item.discountPercent > 0) {
        auto* mrp = receiptText(QStringLiteral("MRP: %1 (-%2%)")
                                    .arg(OrderReceiptService::money(item.originalUnitPrice))
                                    .arg(item.discountPercent),
                                12, 700);
        QFont f = mrp->font();
        f.setStrikeOut(true);
        mrp->setFont(f);
        mrp->setObjectName(QStringLiteral("mrpLine"));
        col->addWidget(mrp);
    }
    return box;
}

} // namespace

// Lays the receipt out top to bottom: the heading and restaurant name, then the order facts,
// Customer, Address with optional Notes, Items, Bill, and the total. Dark rules separate the
// sections. Optional fields such as branch, customer name and notes are left out when empty.
// Required ones such as phone and address show "--" instead.
ReceiptPreviewCard::ReceiptPreviewCard(const OrderReceiptData& r, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("receiptPreviewCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#receiptPreviewCard { background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 18px; }"));
    // The card is at most 440 px wide, and the page centres it.
    setMaximumWidth(440);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(7);

    auto* heading = receiptText(QStringLiteral("ORDER RECEIPT"), 16, 900);
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    auto* restaurant = receiptText(r.restaurantName, 14, 800);
    restaurant->setAlignment(Qt::AlignCenter);
    col->addWidget(restaurant);

    col->addWidget(rule(true));
    col->addWidget(kv(QStringLiteral("Order #"), r.displayOrderNumber()));
    col->addWidget(kv(QStringLiteral("Created"),
                      r.createdAt ? LocalTime::format(*r.createdAt, OrderReceiptService::datePattern) : QStringLiteral("--")));
    col->addWidget(kv(QStringLiteral("Payment"), r.paymentLabel));
    if (!r.branchName.isEmpty())
        col->addWidget(kv(QStringLiteral("Branch"), r.branchName));

    col->addWidget(rule(true));
    col->addWidget(sectionTitle(QStringLiteral("Customer")));
    if (!r.customerName.isEmpty())
        col->addWidget(kv(QStringLiteral("Name"), r.customerName));
    col->addWidget(kv(QStringLiteral("Phone"), r.customerPhone.isEmpty() ? QStringLiteral("--") : r.customerPhone));

    col->addWidget(rule(true));
    col->addWidget(sectionTitle(QStringLiteral("Address")));
    col->addWidget(receiptText(r.address.isEmpty() ? QStringLiteral("--") : r.address));
    if (!r.notes.isEmpty()) {
        col->addWidget(receiptText(QStringLiteral("Notes"), 13, 900));
        col->addWidget(receiptText(r.notes));
    }

    col->addWidget(rule(true));
    col->addWidget(sectionTitle(QStringLiteral("Items")));
    // With no items, a single "--" stands in, and the loop below adds nothing.
    if (r.items.isEmpty())
        col->addWidget(receiptText(QStringLiteral("--")));
    for (int i = 0; i < r.items.size(); ++i) {
        // Light rules go only between items, never before the first one.
        if (i > 0)
            col->addWidget(rule(false));
        col->addWidget(itemEntry(r.items[i]));
    }

    col->addWidget(rule(true));
    col->addWidget(sectionTitle(QStringLiteral("Bill")));
    col->addWidget(kv(QStringLiteral("Subtotal"), OrderReceiptService::money(r.subtotal)));
    col->addWidget(kv(QStringLiteral("Delivery"), OrderReceiptService::money(r.deliveryFee)));
    col->addWidget(kv(QStringLiteral("Discount"), OrderReceiptService::money(r.discount)));

    col->addWidget(rule(true));
    auto* total = receiptText(OrderReceiptService::money(r.total), 17, 900);
    total->setWordWrap(false);
    total->setObjectName(QStringLiteral("receiptTotal"));
    col->addWidget(between(receiptText(QStringLiteral("TOTAL"), 17, 900), total));
    auto* thanks = receiptText(QStringLiteral("Thank you"), 14, 800);
    thanks->setAlignment(Qt::AlignCenter);
    col->addWidget(thanks);
}

// ---------------------------------------------------------------------------
// Page

namespace {

// A printer's tick box and short name; amber with a tick when ticked.
class PrinterChip : public QAbstractButton {
public:
    // A checkable button drawn by hand. Clicking it toggles Qt's checked state and then calls
    // onTap. The chip keeps the printer's id as a property and only the short name for drawing.
    PrinterChip(const AdminPrinter& printer, bool ticked, std::function<void()> onTap)
        : m_name(printer.shortName)
    {
        setObjectName(QStringLiteral("printerChip"));
        setProperty("printerId", printer.id);
        setCheckable(true);
        setChecked(ticked);
        setText(printer.shortName);
        setCursor(Qt::PointingHandCursor);
        setFont(appFont(13, 800));
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    }
    QSize sizeHint() const override
    {
        // The width is the paddings plus the name's width, with the name capped at 130. For
        // example, a name 100 wide gives 12+18+8+102+14 = 154 by 36. Any name 128 or wider gives
        // 182.
        const int text = qMin(130, fontMetrics().horizontalAdvance(m_name) + 2);
        return QSize(12 + 18 + 8 + text + 14, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the pen's stroke inside the widget instead of clipping at the
        // edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        p.setPen(QPen(on ? AppColors::amber : AppColors::border, 1.2));
        p.setBrush(on ? AppColors::withAlpha(AppColors::amber, 0.18) : QColor(Qt::white));
        p.drawRoundedRect(box, 12, 12);
        // The tick box is 18 px square, 12 px from the left and centred vertically. At the hinted
        // height of 36 its top is at 9.
        const QRectF tick(12, (height() - 18) / 2.0, 18, 18);
        p.setPen(QPen(on ? QColor(0xB4, 0x53, 0x09) : AppColors::iconGrey, 1.6));
        p.setBrush(on ? AppColors::amber : QColor(Qt::white));
        p.drawRoundedRect(tick, 4, 4);
        if (on)
            paintGlyph(&p, glyph::Tick, tick.adjusted(2, 2, -2, -2), AppColors::text);
        p.setPen(AppColors::text);
        // The text runs from 8 px past the tick box to 14 px short of the right edge. At width 154
        // that is 38 to 140, so 102 px, which matches sizeHint. Longer names are elided on the
        // right.
        const QRectF textBox(tick.right() + 8, 0, width() - tick.right() - 8 - 14, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(m_name, Qt::ElideRight, int(textBox.width())));
        if (hasFocus())
            paintFocusFrame(&p, box, 12);
    }

private:
    QString m_name;
};

// The raised white bar with a thin line on top. Its content sits in one row
// when at least 720 px wide, else stacked; it sizes itself to the page's width.
class PrinterBarFrame : public QFrame {
public:
    // The bar's content is in one row only when the width minus both side insets is at least 720,
    // which means the bar is at least 752 wide.
    static constexpr int sideInset = 16;
    static constexpr int oneRowMinContent = 720;

    PrinterBarFrame(QWidget* lead, AppButtonBase* main, AppButtonBase* manage)
        : m_main(main)
        , m_manage(manage)
    {
        setObjectName(QStringLiteral("printerBar"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#printerBar { background: #FFFFFF; border-top: 1px solid #E5E7EB; }"));
        m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_layout->setContentsMargins(sideInset, 12, sideInset, 14);
        // The lead part, with the heading and chips, takes all the stretch. The buttons keep their
        // size and are centred on the cross axis.
        m_layout->addWidget(lead, 1);
        m_layout->addWidget(main, 0, Qt::AlignVCenter);
        if (manage)
            m_layout->addWidget(manage, 0, Qt::AlignVCenter);
        // m_oneRow starts empty, so this first call always sets the direction, spacing, policies
        // and Manage label.
        applyWidth(width());
    }

    bool oneRow() const { return m_oneRow.value_or(false); }

    // The size is worked out for the parent's width rather than the bar's own, since the bar fills
    // the page. The layout is switched to that width's arrangement first, so the height matches
    // the row or stacked form. The const_cast is there because applyWidth changes the layout.
    QSize sizeHint() const override
    {
        const int w = parentWidget() ? parentWidget()->width() : width();
        const_cast<PrinterBarFrame*>(this)->applyWidth(w);
        // A layout that depends on height-for-width, such as wrapping chips, reports its height
        // for that width. Other layouts fall back to the total size hint.
        const int h = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(w) : -1;
        return QSize(w, h >= 0 ? h : m_layout->totalSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // Each resize re-checks the threshold, so the bar changes form as soon as its own width
        // crosses 752.
        applyWidth(width());
    }

private:
    void applyWidth(int w)
    {
        // For example, a width of 760 leaves 728, which is at least 720, so the bar is one row. A
        // width of 740 leaves 708, so the bar is stacked.
        const bool row = w - 2 * sideInset >= oneRowMinContent;
        // When the form is unchanged, nothing is touched, so repeated resizes do not reset the
        // policies or the button text.
        if (m_oneRow == row)
            return;
        m_oneRow = row;
        setProperty("oneRow", row);
        m_layout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_layout->setSpacing(row ? 12 : 10);
        // When stacked, the buttons expand to the full width. In one row they keep their preferred
        // width beside the chips.
        const auto policy = row ? QSizePolicy::Preferred : QSizePolicy::Expanding;
        m_main->setSizePolicy(policy, QSizePolicy::Fixed);
        if (m_manage) {
            m_manage->setSizePolicy(policy, QSizePolicy::Fixed);
            // The shorter "Manage" label saves room when the buttons sit in one row beside the
            // chips.
            m_manage->setText(row ? QStringLiteral("Manage") : QStringLiteral("Manage Printers"));
        }
    }

    QBoxLayout* m_layout;
    AppButtonBase* m_main;
    AppButtonBase* m_manage;
    std::optional<bool> m_oneRow;
};

} // namespace

// The page owns its state. The state's changed signal goes through scheduleRebuild, and its
// messages are shown with AppFeedback. The constructor builds the scroll area, the scaffold and
// the top bar with a refresh action, then builds once straight away from the state as it stands,
// before any load has run.
OrderReceiptPrintScreen::OrderReceiptPrintScreen(const QString& orderId, const std::optional<Json>& order, QWidget* parent)
    : QWidget(parent)
    , m_state(new OrderReceiptPrintState(orderId, order, this))
{
    setObjectName(QStringLiteral("OrderReceiptPrintScreen"));
    // The print handler acts only when this lock's tryAct returns true.
    m_printGesture = new GestureLock(this);
    connect(m_state, &OrderReceiptPrintState::changed, this, &OrderReceiptPrintScreen::scheduleRebuild);
    // A bad gateway opens the shared dialog; a failure shows the generic text.
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scaffold = new AdaptiveAdminScaffold(m_scroll);
    m_scaffold->setTabletMaxWidth(760);
    m_scaffold->setDesktopMaxWidth(820);
    m_topBar = new AppTopBar(m_state->title());
    m_topBar->setLeading(new AppBackButton());
    m_refresh = new AppIconButton(glyph::Refresh);
    m_refresh->setObjectName(QStringLiteral("refreshReceiptButton"));
    m_refresh->setToolTip(QStringLiteral("Refresh receipt"));
    m_topBar->addAction(m_refresh);
    m_scaffold->setAppBar(m_topBar);
    layout->addWidget(m_scaffold);
    rebuild();
}

void OrderReceiptPrintScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load. Later shows of the same page do not load again.
    if (m_started)
        return;
    m_started = true;
    // The load runs detached, and its outcome reaches the page only through the state's signals.
    spawnDetached(m_state->load(true));
}

void OrderReceiptPrintScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body's shape follows the window's width class; the bar follows its own width.
    const bool tablet = AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    // A rebuild is needed only when a body has been built and the window has since crossed the
    // tablet width class. Resizes within the same class leave the body alone.
    if (m_builtWide && *m_builtWide != tablet)
        scheduleRebuild();
}

QCoro::Task<void> OrderReceiptPrintScreen::openPrinterManagement()
{
    QPointer<OrderReceiptPrintScreen> self(this);
    // The page may be destroyed while the pushed screen is awaited, so the QPointer is checked
    // before the state is used.
    co_await AppNav::pushWithTransition(this, new PrinterManagementScreen());
    if (!self)
        co_return;
    // This reload passes false, while the first load and the Retry button pass true.
    co_await m_state->load(false);
}

void OrderReceiptPrintScreen::scheduleRebuild()
{
    // If a rebuild is already queued, further changes before it runs are folded into it.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // Queuing the rebuild puts it after the current event, so the state's change finishes before
    // widgets are torn down and rebuilt.
    QMetaObject::invokeMethod(this, &OrderReceiptPrintScreen::rebuild, Qt::QueuedConnection);
}

void OrderReceiptPrintScreen::rebuild()
{
    // The flag is cleared first, so a change emitted during this rebuild queues another one.
    m_rebuildQueued = false;
    const bool tablet = AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    m_topBar->setTitle(m_state->title());
    OrderReceiptPrintState* state = m_state;
    if (m_state->loading())
        m_refresh->setOnPressed(nullptr);
    else
        m_refresh->setOnPressed([state] { return state->retryLoad(); });

    // The body is built again only when what it shows changed, so the
    // preview keeps its scroll position while printers are ticked.
    const BodyKind kind = m_state->loading() ? BodyKind::loading
                          : m_state->receipt() ? BodyKind::receipt
                                               : BodyKind::error;
    // An error body is always rebuilt, so new error text shows. A new load count also forces a
    // rebuild even when the kind and width class are unchanged, so a reloaded receipt replaces the
    // old preview.
    const bool sameBody = m_builtWide == tablet && m_builtKind == kind && kind != BodyKind::error &&
                          m_builtLoad == m_state->loadCount();
    if (!sameBody) {
        // The scroll position is read before the old body is taken out, and it is restored only
        // when a receipt replaces a receipt, such as after a width-class change or a reload.
        const int scrolled = m_scroll->verticalScrollBar()->value();
        // takeWidget gives the old body back without deleting it. It is then deleted on a later
        // event-loop pass.
        if (QWidget* old = m_scroll->takeWidget())
            old->deleteLater();
        m_content = buildBody(tablet);
        m_scroll->setWidget(m_content);
        // The page's own background shows through (the scroll area would fill it).
        m_content->setAutoFillBackground(false);
        if (kind == BodyKind::receipt && m_builtKind == BodyKind::receipt)
            m_scroll->verticalScrollBar()->setValue(scrolled);
        m_builtWide = tablet;
        m_builtKind = kind;
        m_builtLoad = m_state->loadCount();
    }

    // The bar is rebuilt on every pass, so the chip ticks and the Print or Printing state always
    // match the state. With no loaded receipt, a null bar removes it from the scaffold.
    QWidget* bar = nullptr;
    if (!m_state->loading() && m_state->receipt())
        bar = buildBar();
    // The old bar is scheduled for deletion after the scaffold has been given the new one below.
    if (m_bar)
        m_bar->deleteLater();
    m_bar = bar;
    m_scaffold->setBottomNavigationBar(bar);
}

// Builds one of three bodies: a skeleton while loading, an error card with Retry when there is no
// receipt, or the centred preview card.
QWidget* OrderReceiptPrintScreen::buildBody(bool tablet)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("receiptContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(tablet ? 8 : 14, 12, tablet ? 8 : 14, 24);
    col->setSpacing(0);
    OrderReceiptPrintState* state = m_state;
    if (m_state->loading()) {
        // On tablets the skeleton fills the width at 620 high. Otherwise it is a fixed 430 by 700
        // block, centred.
        auto* skeleton = tablet ? new AppSkeleton(std::nullopt, 620, AppSkeleton::Shape::Rectangle, 18)
                                : new AppSkeleton(430, 700, AppSkeleton::Shape::Rectangle, 18);
        skeleton->setObjectName(QStringLiteral("receiptSkeleton"));
        col->addWidget(skeleton, 0, tablet ? Qt::Alignment() : Qt::AlignHCenter);
        col->addStretch(1);
    } else if (!m_state->receipt()) {
        col->addStretch(1);
        auto* card = new CardPanel;
        card->setObjectName(QStringLiteral("printingCard"));
        card->setMaximumWidth(440);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        card->setPadding(QMargins(22, 24, 22, 22));
        QVBoxLayout* inner = card->bodyLayout();
        inner->addWidget(glyphBadge(glyph::Warning, AppColors::error, 52), 0, Qt::AlignHCenter);
        // If the state has no error text, a generic sentence is shown.
        auto* text = new PlainLabel(m_state->error().value_or(QStringLiteral("Unable to open receipt.")));
        text->setObjectName(QStringLiteral("receiptError"));
        text->setFont(appFont(15, 800));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        inner->addWidget(text);
        auto* retry = new AppElevatedButton(QStringLiteral("Retry"), [state] { return state->load(true); });
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setAppIcon(glyph::Refresh);
        retry->setFixedHeight(42);
        inner->addWidget(retry, 0, Qt::AlignHCenter);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // Stretches of 1:100:1 let the card take nearly all the width up to its 440 maximum, and
        // the side stretches centre it beyond that.
        row->addWidget(card, 100);
        row->addStretch(1);
        col->addLayout(row);
        // More stretch below than above places the error card somewhat above the middle.
        col->addStretch(2);
    } else {
        // Centred, as wide as the page allows up to the card's limit.
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* card = new ReceiptPreviewCard(*m_state->receipt());
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(card, 100);
        row->addStretch(1);
        col->addLayout(row);
        // Room to scroll clear of the printer bar.
        col->addSpacing(tablet ? 96 : 200);
        col->addStretch(1);
    }
    return content;
}

// Builds the printer bar. With printers, it shows a heading, wrapping chips, a Print button and an
// outlined Manage button. Without printers, it shows "No printers added." and a filled Manage
// button as the only action.
QWidget* OrderReceiptPrintScreen::buildBar()
{
    OrderReceiptPrintState* state = m_state;
    QPointer<OrderReceiptPrintScreen> self(this);
    const bool hasPrinters = !m_state->printers().isEmpty();

    // Heading and chips (or the "none" text).
    auto* lead = new QWidget;
    auto* leadCol = new QVBoxLayout(lead);
    leadCol->setContentsMargins(0, 0, 0, 0);
    leadCol->setSpacing(8);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(glyphBadge(glyph::Print, AppColors::text, 28));
    auto* heading = new PlainLabel(hasPrinters ? QStringLiteral("Select printers") : QStringLiteral("Printers"));
    heading->setObjectName(QStringLiteral("printerBarHeading"));
    heading->setFont(appFont(14, 900));
    headingRow->addWidget(heading);
    if (!hasPrinters) {
        auto* none = new PlainLabel(QStringLiteral("No printers added."));
        none->setObjectName(QStringLiteral("noPrintersText"));
        none->setFont(appFont(13, 600));
        setTextColor(none, AppColors::textMuted);
        headingRow->addWidget(none);
    }
    headingRow->addStretch(1);
    leadCol->addLayout(headingRow);
    if (hasPrinters) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("printerChips"));
        auto* wrap = new WrapLayout(chips, 8);
        for (const AdminPrinter& p : m_state->printers()) {
            // The id is copied out of the loop reference, so each chip's tap callback keeps its
            // own printer id.
            const QString id = p.id;
            // A chip starts ticked when its id is in the state's selection, and tapping it asks
            // the state to toggle that id.
            wrap->addWidget(new PrinterChip(p, m_state->selectedPrinterIds().contains(id),
                                            [state, id] { state->togglePrinter(id); }));
        }
        leadCol->addWidget(chips);
    }

    // The Manage button is filled when it is the bar's only action. Beside Print it is outlined in
    // a neutral style.
    auto manageButton = [&](bool filled) -> AppButtonBase* {
        // The bar belongs to the page, so the page is there whenever it is clicked.
        AppButtonHandler handler([self]() -> QCoro::Task<void> { return self->openPrinterManagement(); });
        const QString label = QStringLiteral("Manage Printers");
        AppButtonBase* b = filled ? static_cast<AppButtonBase*>(new AppElevatedButton(label, handler))
                                  : static_cast<AppButtonBase*>(new AppOutlinedButton(label, handler));
        b->setAppIcon(glyph::Gear);
        b->setObjectName(QStringLiteral("managePrintersButton"));
        if (!filled)
            b->setButtonStyle(printerNeutralOutlinedStyle(16));
        b->setFixedHeight(44);
        return b;
    };

    if (!hasPrinters)
        return new PrinterBarFrame(lead, manageButton(true), nullptr);

    // The label and icon show whether a print is in progress.
    auto* print = new AppElevatedButton(m_state->printing() ? QStringLiteral("Printing...") : QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("printButton"));
    print->setAppIcon(m_state->printing() ? glyph::Hourglass : glyph::Print);
    // When the state says printing cannot start, the Print button gets no handler.
    if (m_state->canPrint())
        print->setOnPressed([self, state]() -> QCoro::Task<void> {
            // The page is checked before the gesture lock is used. Printing is then awaited on the
            // state, which outlives the handler's capture of the page.
            if (self && self->m_printGesture->tryAct())
                co_await state->printSelected();
        });
    print->setFixedHeight(44);
    return new PrinterBarFrame(lead, print, manageButton(false));
}
