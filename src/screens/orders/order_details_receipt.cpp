/*
 * Builds a one-page receipt PDF for an order and shows it on a preview page with Print and Share
 * actions. content() turns the order's values into a pdf_layout box tree, pageHeight picks a page
 * tall enough for that tree, and buildReceiptPdf renders it, answering the bytes with their page
 * layout. builder() holds the function that the rest of the app calls; it starts as
 * buildReceiptPdf, and tests can swap it. ReceiptPdfPreview hands the bytes to the printing
 * service's PDF view. It keeps a skeleton placeholder over the view until the view reports ready,
 * then prints or saves those same bytes.
 */
#include "screens/orders/order_details_receipt.h"

#include "widgets/gesture_lock.h"

#include "models/order_details.h"
#include "platform/file_picker.h"
#include "platform/pdf_layout.h"
#include "platform/printing.h"
#include "services/order_receipt_service.h"
#include "services/restaurant_info.h"
#include "theme/app_theme.h"
#include "helpers/app_logger.h"
#include "helpers/money_format.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/glyph_tile.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace order_details_receipt {

namespace {

using namespace pdf_layout;
namespace od = order_details;

// Sets only the size and strike-out. Every other style property stays at TextStyle's defaults.
TextStyle bold(qreal size, bool strikeOut = false)
{
    TextStyle style;
    style.size = size;
    style.strikeOut = strikeOut;
    return style;
}

// A 1.2-point rule with 8 points of space above and 8 below.
BoxPtr hr() { return column({spacing(8), bar(1.2), spacing(8)}); }

BoxPtr sectionTitle(const QString& title) { return column({text(title, bold(10.5)), spacing(6)}); }

BoxPtr kv(const QString& label, const QString& value)
{
    // Labels get a fixed 62-point column, so the values of consecutive rows line up. The value
    // takes the rest of the width.
    return column({row({fixedWidth(62, text(label, bold(9.5))), expanded(text(value, bold(9.5)))}), spacing(3)});
}

BoxPtr itemRow(const Json& item)
{
    const od::ItemValues v = od::itemValues(item);
    const QString selections = od::formatSelections(v.selections);
    std::vector<BoxPtr> parts;
    parts.push_back(row({expanded(text(v.name, bold(10.5))), text(QStringLiteral("x%1").arg(v.qty), bold(10.5))}));
    // The selections line is added only when the formatted text is not blank.
    if (!selections.trimmed().isEmpty()) {
        parts.push_back(spacing(3));
        parts.push_back(text(selections, bold(9)));
    }
    parts.push_back(spacing(4));
    parts.push_back(row({expanded(text(QStringLiteral("Unit: ") + money::format(v.unitPrice), bold(9))),
                         text(money::format(v.lineTotal), bold(10.5))},
                        CrossAlign::center));
    // The struck-through MRP row appears only when the discount is above 0. It shows the discount
    // percent after the original unit price.
    if (v.discount > 0) {
        const QString mrp = QStringLiteral("MRP: ") + money::format(v.originalUnitPrice)
                            + QStringLiteral("  (-%1%)").arg(v.discount);
        parts.push_back(spacing(2));
        parts.push_back(row({expanded(text(mrp, bold(9, true))),
                             text(money::format(v.originalLineTotal()), bold(9, true))},
                            CrossAlign::center));
    }
    // 6 points above and below every item set the items apart.
    return padding(QMarginsF(0, 6, 0, 6), column(std::move(parts)));
}

BoxPtr content(const od::DetailsValues& v)
{
    // A blank restaurant name prints as "Restaurant".
    const QString restaurant = RestaurantInfo::instance().name().trimmed();
    std::vector<BoxPtr> c;
    c.push_back(centered(text(QStringLiteral("ORDER RECEIPT"), bold(13), Qt::AlignHCenter)));
    c.push_back(spacing(4));
    c.push_back(centered(text(restaurant.isEmpty() ? QStringLiteral("Restaurant") : restaurant, bold(10),
                              Qt::AlignHCenter)));
    c.push_back(hr());
    c.push_back(kv(QStringLiteral("Order #"), v.number));
    c.push_back(kv(QStringLiteral("Created"), od::fmtDateTime(v.created)));
    c.push_back(kv(QStringLiteral("Payment"), v.paymentLabel));
    if (!v.branch.isEmpty())
        c.push_back(kv(QStringLiteral("Branch"), v.branch));
    c.push_back(hr());
    c.push_back(sectionTitle(QStringLiteral("Customer")));
    if (!v.customerName.isEmpty())
        c.push_back(kv(QStringLiteral("Name"), v.customerName));
    // Phone and Address are always printed, with "--" when empty. Name and Branch are printed only
    // when they are set.
    c.push_back(kv(QStringLiteral("Phone"), v.phone.isEmpty() ? QStringLiteral("--") : v.phone));
    c.push_back(hr());
    c.push_back(sectionTitle(QStringLiteral("Address")));
    c.push_back(text(v.address.isEmpty() ? QStringLiteral("--") : v.address, bold(9.5)));
    // Notes are printed only when they contain more than whitespace.
    if (!v.notes.trimmed().isEmpty()) {
        c.push_back(spacing(6));
        c.push_back(text(QStringLiteral("Notes:"), bold(9.5)));
        c.push_back(spacing(3));
        c.push_back(text(v.notes, bold(9.5)));
    }
    c.push_back(hr());
    c.push_back(sectionTitle(QStringLiteral("Items")));
    if (v.items.isEmpty()) {
        c.push_back(text(QStringLiteral("--"), bold(9.5)));
    } else {
        for (const Json& item : v.items)
            c.push_back(itemRow(item));
    }
    c.push_back(hr());
    c.push_back(sectionTitle(QStringLiteral("Bill")));
    c.push_back(kv(QStringLiteral("Subtotal"), money::format(v.subtotal)));
    c.push_back(kv(QStringLiteral("Delivery"), money::format(v.deliveryFee)));
    c.push_back(kv(QStringLiteral("Discount"), money::format(v.discount)));
    c.push_back(hr());
    c.push_back(row({expanded(text(QStringLiteral("TOTAL"), bold(12))), text(money::format(v.total), bold(12))},
                    CrossAlign::center));
    c.push_back(spacing(14));
    c.push_back(centered(text(QStringLiteral("Thank you"), bold(10), Qt::AlignHCenter)));
    return column(std::move(c));
}

QPageLayout layoutFor(qreal height)
{
    // Every receipt page has the same width and uniform margins; only the height varies.
    return pdf_layout::pageLayoutInPoints(QSizeF(pageWidth, height),
                                          QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin));
}

// The rule's height, raised to the content's own height when that is taller,
// so the one page never cuts off the total.
qreal pageHeight(const od::DetailsValues& v, const Document& document, const Box& box)
{
    // The rule is given the same facts that change the layout: name present, non-blank notes and
    // item count.
    const qreal rule = thermal3InHeight(!v.customerName.isEmpty(), !v.notes.trimmed().isEmpty(), int(v.items.size()));
    // Measures the content at the inner width and adds both margins. For example, content 700.2
    // high with margins of 20 rounds up to 741.
    const qreal measured = std::ceil(document.measureHeight(box, pageWidth - 2 * pageMargin) + 2 * pageMargin);
    return std::max(rule, measured);
}

} // namespace

// For example, 3 items with notes and a name give 460 + 174 + 54 + 22 = 710. No items and no
// extras give 460, which is raised to 560, and 50 items give 3360, which is cut to 2800.
qreal thermal3InHeight(bool hasCustomerName, bool hasNotes, int itemCount)
{
    qreal h = 460 + 58.0 * itemCount;
    if (hasNotes)
        h += 54;
    if (hasCustomerName)
        h += 22;
    return std::clamp<qreal>(h, 560, 2800);
}

QPageLayout thermal3InFormat(bool hasCustomerName, bool hasNotes, int itemCount)
{
    return layoutFor(thermal3InHeight(hasCustomerName, hasNotes, itemCount));
}

ReceiptDocument buildReceiptPdf(const Json& order, const QString& orderId)
{
    // The box tree is built once, then measured and rendered by the same Document, so the height
    // fits exactly what is drawn.
    const od::DetailsValues v = od::detailsValues(order, orderId);
    Document document;
    const BoxPtr box = content(v);
    ReceiptDocument out;
    // The page format is answered with the bytes, so printing uses the same page size that the PDF
    // was laid out on.
    out.pageFormat = layoutFor(pageHeight(v, document, *box));
    out.bytes = document.render(out.pageFormat, *box);
    return out;
}

Builder& builder()
{
    // A function-local static, set to buildReceiptPdf on the first call. Callers that go through
    // builder() pick up any replacement.
    static Builder current = buildReceiptPdf;
    return current;
}

void setBuilderForTests(Builder b)
{
    // An empty function restores buildReceiptPdf, so tests can undo their replacement.
    builder() = b ? std::move(b) : Builder(buildReceiptPdf);
}

QString fileNameFor(const QString& orderId)
{
    // The order id is passed as the number when the file name is made.
    return OrderReceiptService::jobNameForNumber(orderId);
}

} // namespace order_details_receipt

// ---- the preview page ---------------------------------------------------------------

namespace {

// The preview's highlight colour.
const QColor accent(0xF6, 0xD6, 0x4A);

// The light gradient behind the card.
class GradientBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A vertical gradient from top to bottom.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xF8, 0xF9, 0xFA));
        g.setColorAt(1, QColor(0xF6, 0xF6, 0xF6));
        p.fillRect(rect(), g);
    }
};

// The white card that clips the preview to its corners.
class PreviewCard : public QWidget {
public:
    explicit PreviewCard(QWidget* parent = nullptr) : QWidget(parent)
    {
        // A soft drop shadow: blur 24, dropped 6 down, black at low alpha.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 6);
        shadow->setColor(QColor(0, 0, 0, 22));
        setGraphicsEffect(shadow);
    }

protected:
    // The mask is rebuilt at each new size, so children such as the PDF view are clipped to the
    // rounded corners. The mask polygon has hard edges, and the antialiased border painted below
    // covers them.
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 24, 24);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    }
};

} // namespace

ReceiptPdfPreview::ReceiptPdfPreview(QString title, QByteArray bytes, QString fileName, QPageLayout pageFormat,
                                     QWidget* parent)
    : QWidget(parent), m_fileName(std::move(fileName)), m_bytes(std::move(bytes)), m_pageFormat(pageFormat)
{
    // First, so that a missing printing service leaves nothing half made.
    QPointer<ReceiptPdfPreview> self = this;
    // The view is made before anything else, so an exception from the printing service leaves no
    // half-built page. Its status callback is guarded by a QPointer, so a report after the page is
    // gone is ignored.
    m_view = Printing::current().createPdfView(m_bytes, QMargins(14, 14, 14, 14),
                                               [self](bool ready) {
                                                   if (self)
                                                       self->onStatus(ready);
                                               },
                                               nullptr);
    setObjectName(QStringLiteral("ReceiptPdfPreview"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF8, 0xF9, 0xFA));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Highlight, accent);
    setPalette(pal);

    auto* body = new GradientBody;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 20);
    auto* card = new PreviewCard;
    bodyLayout->addWidget(card);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto* stackHost = new QWidget;
    auto* stack = new QStackedLayout(stackHost);
    // StackAll keeps both layers shown, so the view lays out and reads the document under the
    // placeholder. onStatus hides the placeholder when the view is ready.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_view->setParent(stackHost);
    m_view->setObjectName(QStringLiteral("receiptPdfView"));
    if (auto* frame = qobject_cast<QFrame*>(m_view))
        frame->setFrameShape(QFrame::NoFrame);
    QPalette viewPalette = m_view->palette();
    // The page area is painted white to match the card.
    viewPalette.setColor(QPalette::Dark, Qt::white); // the area around the pages
    m_view->setPalette(viewPalette);
    // The placeholder stands over the view while the document is read.
    m_placeholder = new QWidget(stackHost);
    auto* phLayout = new QVBoxLayout(m_placeholder);
    phLayout->addStretch();
    auto* skeleton = new AppSkeleton(140.0, 18, AppSkeleton::Shape::Rectangle, 9.0);
    phLayout->addWidget(skeleton, 0, Qt::AlignHCenter);
    phLayout->addStretch();
    stack->addWidget(m_view);
    stack->addWidget(m_placeholder);
    stack->setCurrentWidget(m_placeholder);
    // Pages are shown at most 520 wide.
    auto* viewRow = new QHBoxLayout;
    viewRow->addStretch();
    // The width cap is 520 for the pages plus 14 + 14 for the view's margins.
    stackHost->setMaximumWidth(520 + 28);
    viewRow->addWidget(stackHost, 100);
    viewRow->addStretch();
    cardLayout->addLayout(viewRow, 1);

    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("previewActions"));
    actions->setFixedHeight(56);
    actions->setAutoFillBackground(true);
    QPalette ap = actions->palette();
    ap.setColor(QPalette::Window, Qt::white);
    actions->setPalette(ap);
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setSpacing(10);
    actionsLayout->addStretch();
    AppButtonStyle actionStyle;
    actionStyle.foreground = AppColors::text;
    actionStyle.fontWeight = 800;
    // A print starts only when m_printGesture->tryAct() answers true.
    m_printGesture = new GestureLock(this);
    auto* printButton = new AppTextButton(QStringLiteral("Print"), [self]() -> QCoro::Task<void> {
        if (self && self->m_printGesture->tryAct())
            co_await self->print();
    });
    printButton->setAppIcon(glyph::Print);
    printButton->setButtonStyle(actionStyle);
    auto* saveButton = new AppTextButton(QStringLiteral("Share"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->save();
    });
    saveButton->setAppIcon(glyphIcon(glyph::Pdf, AppColors::text));
    saveButton->setButtonStyle(actionStyle);
    m_print = printButton;
    m_save = saveButton;
    actionsLayout->addWidget(printButton);
    actionsLayout->addWidget(saveButton);
    actionsLayout->addStretch();
    cardLayout->addWidget(actions);

    auto* bar = new AppTopBar(title);
    bar->setLeading(new AppBackButton());
    auto* scaffold = new AdaptiveAdminScaffold(body);
    scaffold->setAppBar(bar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Applies any status that the view reported before m_placeholder existed, which onStatus only
    // recorded.
    onStatus(m_ready);
}

ReceiptPdfPreview::~ReceiptPdfPreview() = default;

void ReceiptPdfPreview::onStatus(bool ready)
{
    // The status is recorded first, so the constructor can apply it once the page is complete.
    m_ready = ready;
    if (!m_placeholder)
        return; // the page is still being made
    m_placeholder->setVisible(!ready);
    // The stack is reached through the layout of the view's parent widget.
    if (auto* stack = qobject_cast<QStackedLayout*>(m_view->parentWidget()->layout()))
        stack->setCurrentWidget(ready ? static_cast<QWidget*>(m_view) : m_placeholder);
}

QCoro::Task<void> ReceiptPdfPreview::print()
{
    QPointer<ReceiptPdfPreview> self = this;
    try {
        const bool printed = co_await Printing::current().printPdfWithDialog(this, m_bytes, m_fileName, m_pageFormat);
        // The page may be destroyed while the print dialog is open, so nothing touches it after
        // the await unless it still exists.
        if (!self)
            co_return;
        // A snack bar is shown only when the dialog reports a print. A cancelled dialog stays
        // silent.
        if (printed)
            AppFeedback::showSnackBar(this, printedText, false, AppToastType::success);
    } catch (...) {
        // Any exception is shown as a snack bar, but only while the page still exists.
        if (self)
            AppFeedback::showSnackBar(this, std::current_exception(), AppFeedback::genericErrorText);
    }
}

QCoro::Task<void> ReceiptPdfPreview::save()
{
    QPointer<ReceiptPdfPreview> self = this;
    FilePickerOptions options;
    options.title = QStringLiteral("Save receipt");
    options.suggestedName = m_fileName;
    options.nameFilters = {QStringLiteral("PDF files (*.pdf)")};
    const std::optional<QString> path = co_await FilePicker::current().pickSaveFile(this, options);
    // A cancelled picker answers no path and simply ends the save.
    if (!self || !path)
        co_return;
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves no partial receipt. A short write also counts as a failure.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size() && file.commit();
    if (!ok) {
        // The file's error text goes to the log, while the user sees only saveFailedText.
        AppLogger::e(QStringLiteral("Saving the receipt failed: %1").arg(file.errorString()));
        AppFeedback::showSnackBar(this, saveFailedText, false, AppToastType::error);
        co_return;
    }
    AppFeedback::showSnackBar(this, savedText, false, AppToastType::success);
}
