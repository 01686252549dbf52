/*
 * Builds the modal that offers a waiting order. From top to bottom it shows: a header with a bell,
 * the title, the order number and a close button; the time and branch; the address, phone and
 * payment rows; a payment notice for online payments; and an items box. A footer holding the
 * total, the Reject and primary buttons and the status is handed to setContent separately from the
 * scrolling content. Every piece of backend text passes through dialogText, which replaces a long
 * text with a cut, breakable label that turns into a scrolling read-only box when clicked. Each
 * button calls answerWith, which stores the answer and ends the dialog. ask waits for other
 * dialogs to close, checks that the page still exists, shows the dialog and returns the stored
 * answer.
 */
#include "screens/orders/incoming_order_dialog.h"

#include "models/order_record.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/elided_label.h"
#include "widgets/glyph_tile.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include "theme/app_paint.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"
#include <QVBoxLayout>

namespace {

const QColor incomingDialogGreen(0x16, 0xA3, 0x4A);
const QColor incomingDialogOrange(0xEA, 0x58, 0x0C);
const QColor incomingDialogRed(0xDC, 0x26, 0x26);
const QColor incomingDialogItemsFill(0xF9, 0xFA, 0xFB);

// A selection line: at most two lines, the last cut with an ellipsis, the
// whole of it as the tooltip.
ui::ElidedLabel* selectionLine(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new ui::ElidedLabel(font, color, 2);
    label->setObjectName(QStringLiteral("selectionLine"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label->setFullTextTip(true);
    label->setFullText(text);
    return label;
}

// A long backend text: its beginning, breakable anywhere, in a label; a click
// shows the whole of it in a read-only box that scrolls, so the dialog keeps
// its size and its buttons in view.
class IncomingLongText : public QWidget {
public:
    // m_text keeps the whole text for fullText() and the expanded box, while the label shows only
    // the cut, breakable form.
    IncomingLongText(const QString& text, const QFont& font, const QColor& color, const QString& objectName)
        : m_text(text)
    {
        setObjectName(QStringLiteral("longText"));
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        // The text is cut before the zero-width spaces are added, so the length limit counts only
        // visible characters.
        m_label = new PlainLabel(breakable(text_helper_cut(text)));
        m_label->setObjectName(objectName);
        m_label->setFont(font);
        setTextColor(m_label, color);
        m_label->setWordWrap(true);
        m_label->setCursor(Qt::PointingHandCursor);
        // The label itself has no click handling, so its mouse events are routed to eventFilter
        // below.
        m_label->installEventFilter(this);
        v->addWidget(m_label);
    }
    const QString& fullText() const { return m_text; }
    QPlainTextEdit* expanded() const { return m_full; }
    void expand()
    {
        // A second call returns here, so there is never more than one box.
        if (m_full)
            return;
        m_full = new QPlainTextEdit;
        m_full->setObjectName(QStringLiteral("fullText"));
        m_full->setReadOnly(true);
        m_full->setFrameShape(QFrame::NoFrame);
        m_full->setFont(m_label->font());
        m_full->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_full->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_full->setPlainText(m_text);
        const QFontMetrics fm(m_full->font());
        // With a line spacing of 18 and a document margin of 4, the height is 18 * 6 + 8 + 4 = 120
        // pixels, whatever the text's length; longer text scrolls.
        m_full->setFixedHeight(fm.lineSpacing() * incoming_order::expandedLines
                               + 2 * int(m_full->document()->documentMargin()) + 4);
        // The box replaces the label in the same layout, so the text is never shown twice.
        m_label->hide();
        layout()->addWidget(m_full);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a left-button release on the label expands it, and that event is consumed so it
        // goes no further.
        if (watched == m_label && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            expand();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    static QString text_helper_cut(const QString& text)
    {
        // A 300-character text becomes its first 239 characters plus an ellipsis, exactly
        // longTextLimit characters in all.
        return text.size() > incoming_order::longTextLimit
            ? text.left(incoming_order::longTextLimit - 1) + QChar(0x2026)
            : text;
    }
    // A zero-width space after every unbrokenRunLimit / 2 characters of a
    // run without a space, so the label can break it.
    static QString breakable(const QString& text)
    {
        QString out;
        // The reserve allows roughly one inserted character per eight.
        out.reserve(text.size() + text.size() / 8);
        qsizetype run = 0;
        for (const QChar c : text) {
            out += c;
            run = c.isSpace() ? 0 : run + 1;
            // With unbrokenRunLimit at 32, a break goes after every 16 non-space characters. It is
            // never placed after a high surrogate, so a surrogate pair is not split; the counter
            // is still over the limit, so the break lands right after the pair's second half.
            if (run >= incoming_order::unbrokenRunLimit / 2 && !c.isHighSurrogate()) {
                out += QChar(0x200B);
                run = 0;
            }
        }
        return out;
    }

    QString m_text;
    PlainLabel* m_label = nullptr;
    QPlainTextEdit* m_full = nullptr;
};

// One line with a small glyph in front; nothing for a blank text.
QWidget* incomingInfoRow(AppGlyph glyph, const QString& text, bool dense)
{
    // A null return means no row, so callers must skip it.
    if (text.trimmed().isEmpty())
        return nullptr;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    const int side = dense ? 16 : 18;
    auto* icon = new GlyphTile(glyph, side, Qt::transparent, AppColors::textMuted, 0);
    icon->setGlyphSize(side);
    h->addWidget(icon, 0, Qt::AlignTop);
    h->addWidget(incoming_order::dialogText(text, dense ? 13 : 14, 600, AppColors::textSubtle), 1);
    return row;
}

// A disabled filled button uses the loading colour with white text, whatever colours it has when
// enabled.
AppButtonStyle incomingFilled(const QColor& background, const QColor& foreground, int height)
{
    AppButtonStyle s;
    s.background = background;
    s.foreground = foreground;
    s.disabledBackground = AppColors::loading;
    s.disabledForeground = Qt::white;
    s.radius = 14;
    s.minimumHeight = height;
    s.fontWeight = 900;
    return s;
}

} // namespace

namespace incoming_order {

PlainLabel* dialogLabel(const QString& text, qreal px, int weight, const QColor& color, bool wrap)
{
    auto* label = new PlainLabel(text);
    label->setFont(appFont(px, weight));
    setTextColor(label, color);
    label->setWordWrap(wrap);
    return label;
}

bool isLongText(const QString& text)
{
    // Either condition is enough: a 33-character link without spaces counts as long even though it
    // is short overall.
    if (text.size() > longTextLimit)
        return true;
    qsizetype run = 0;
    for (const QChar c : text) {
        // Any whitespace restarts the count, so only runs without spaces can trip the run limit.
        run = c.isSpace() ? 0 : run + 1;
        if (run > unbrokenRunLimit)
            return true;
    }
    return false;
}

QWidget* dialogText(const QString& text, qreal px, int weight, const QColor& color, const QString& objectName)
{
    // An ordinary text becomes a single label named `objectName`. A long one becomes an
    // IncomingLongText named "longText", whose inner label takes `objectName`.
    if (!isLongText(text)) {
        PlainLabel* label = dialogLabel(text, px, weight, color);
        label->setObjectName(objectName);
        return label;
    }
    return new IncomingLongText(text, appFont(px, weight), color, objectName);
}

} // namespace incoming_order

// ---- pieces ---------------------------------------------------------------------------------

IncomingDialogBox::IncomingDialogBox(const QColor& fill, qreal radius, const QColor& border, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
{
}

void IncomingDialogBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The default QColor is invalid, so a box built without a border draws no outline.
    p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
    p.setBrush(m_fill);
    // The half-pixel inset keeps the 1-pixel outline inside the widget's rectangle, so its edges
    // are not clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

// A proof present gives a green tint, a missing one an orange tint. The fill uses alpha 0.10 and
// the border 0.35 of the same colour.
IncomingPaymentNotice::IncomingPaymentNotice(bool hasScreenshot, bool compact, QWidget* parent)
    : IncomingDialogBox(AppColors::withAlpha(hasScreenshot ? incomingDialogGreen : incomingDialogOrange, 0.10),
        compact ? 10 : 12, AppColors::withAlpha(hasScreenshot ? incomingDialogGreen : incomingDialogOrange, 0.35), parent)
    , m_hasScreenshot(hasScreenshot)
{
    setObjectName(QStringLiteral("paymentNotice"));
    const QColor accent = hasScreenshot ? incomingDialogGreen : incomingDialogOrange;
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(compact ? QMargins(10, 8, 10, 8) : QMargins(12, 10, 12, 10));
    h->setSpacing(8);
    const int side = compact ? 18 : 20;
    auto* icon = new GlyphTile(hasScreenshot ? glyph::CheckCircle : glyph::Warning, side, Qt::transparent, accent, 0);
    icon->setGlyphSize(side);
    h->addWidget(icon, 0, Qt::AlignTop);
    // The text uses the accent darkened, to read better on the pale fill.
    m_text = incoming_order::dialogLabel(hasScreenshot ? readyText : missingText, compact ? 12.5 : 13.5, 800,
        accent.darker(125));
    h->addWidget(m_text, 1);
}

QString IncomingPaymentNotice::text() const { return m_text->text(); }

// ---- the dialog ------------------------------------------------------------------------------

IncomingOrderDialog::IncomingOrderDialog(const IncomingOrderContent& c, double w, QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("IncomingOrderDialog"));
    setWindowTitle(title);
    setWidthLimits(660, 540, 580);
    // Desktop widths cap the dialog at 0.68 of the available height; other widths allow 0.85.
    setMaxHeightFraction(AdaptiveDialog::isDesktop(w) ? 0.68 : 0.85);
    // Windows 768 or more wide get the dense variant throughout: smaller fonts, icons, margins and
    // spacing.
    const bool dense = w >= 768;

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(dense ? 8 : 10);

    // Header: bell, title and number, close.
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    const int badge = dense ? 40 : 46;
    auto* bell = new GlyphTile(glyph::Bell, badge, AppColors::withAlpha(AppColors::secondary, 0.22),
        QColor(0xB4, 0x53, 0x09), badge / 2.0);
    bell->setBorder(AppColors::withAlpha(AppColors::secondary, 0.6));
    head->addWidget(bell, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleLabel = incoming_order::dialogLabel(title, AdaptiveDialog::titleFontSize(w), 900, AppColors::text);
    titleLabel->setObjectName(QStringLiteral("incomingTitle"));
    titles->addWidget(titleLabel);
    titles->addWidget(incoming_order::dialogText(QStringLiteral("#") + c.orderNumber, dense ? 13 : 14, 800,
                                                 AppColors::textMuted, QStringLiteral("incomingNumber")));
    head->addLayout(titles, 1);
    // Closing answers none, which answerWith turns into a rejected result.
    auto* close = new AppIconButton(glyph::Close, [this] { answerWith(IncomingOrderAnswer::none); });
    close->setToolTip(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    m_close = close;
    head->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(head);

    auto* time = incoming_order::dialogLabel(incoming_order::dialogDateTime(c.createdAt), dense ? 12.5 : 13, 700,
        AppColors::textMuted);
    time->setObjectName(QStringLiteral("incomingTime"));
    col->addWidget(time);
    // A branch name that is only whitespace adds no line.
    if (!c.branchName.trimmed().isEmpty()) {
        col->addWidget(incoming_order::dialogText(c.branchName.trimmed(), dense ? 13 : 14, 800, AppColors::text,
                                                  QStringLiteral("incomingBranch")));
    }

    // A missing phone shows the masked placeholder, so the phone row is always present.
    const QString phone = c.phone.trimmed().isEmpty() ? incoming_order::hiddenPhoneText : c.phone.trimmed();
    // Only the address row can come back null, for an empty address. The payment row always has
    // its prefix, so it is never blank.
    for (QWidget* row : {incomingInfoRow(glyph::MapPin, c.address, dense), incomingInfoRow(glyph::Phone, phone, dense),
             incomingInfoRow(glyph::PaymentCard, QStringLiteral("Payment: ") + c.paymentLabel, dense)}) {
        if (row)
            col->addWidget(row);
    }

    if (c.onlinePayment) {
        // The notice appears only for online payments, and it is green only when the proof
        // reference is not blank.
        m_notice = new IncomingPaymentNotice(!c.screenshot.trimmed().isEmpty(), dense);
        col->addWidget(m_notice);
    }

    // Items.
    auto* items = new IncomingDialogBox(incomingDialogItemsFill, dense ? 12 : 14, AppColors::border);
    items->setObjectName(QStringLiteral("incomingItems"));
    auto* iv = new QVBoxLayout(items);
    iv->setContentsMargins(dense ? QMargins(10, 10, 10, 10) : QMargins(12, 12, 12, 12));
    iv->setSpacing(dense ? 6 : 8);
    // The heading counts every item, even though only three are listed below it.
    iv->addWidget(incoming_order::dialogLabel(QStringLiteral("Items (%1)").arg(c.items.size()), dense ? 13 : 14, 900,
        AppColors::text));
    const QFont selectionFont = appFont(dense ? 12 : 12.5, 600);
    // Five items show the first three here and "+2 more" below.
    for (const IncomingOrderItemSummary& item : c.items.mid(0, 3)) {
        auto* line = new QWidget;
        auto* lv = new QVBoxLayout(line);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(2);
        lv->addWidget(incoming_order::dialogText(item.title, dense ? 13 : 14, 800, AppColors::text));
        // At most five selections are listed per item, and the rest are summed up as "+N more
        // selections".
        for (const IncomingOrderSelection& s : item.selections.mid(0, 5))
            lv->addWidget(selectionLine(s.label + QStringLiteral(": ") + s.value, selectionFont, AppColors::textSubtle));
        if (item.selections.size() > 5) {
            lv->addWidget(incoming_order::dialogLabel(
                QStringLiteral("+%1 more selections").arg(item.selections.size() - 5), dense ? 12 : 12.5, 700,
                AppColors::textMuted));
        }
        if (!item.detail.trimmed().isEmpty())
            lv->addWidget(incoming_order::dialogText(item.detail, dense ? 12 : 12.5, 700, AppColors::textMuted));
        iv->addWidget(line);
    }
    if (c.items.size() > 3) {
        iv->addWidget(incoming_order::dialogLabel(QStringLiteral("+%1 more").arg(c.items.size() - 3), dense ? 12.5 : 13,
            800, AppColors::textMuted));
    }
    col->addWidget(items);


    // Buttons.
    const int buttonHeight = int(AdaptiveDialog::actionButtonHeight(w));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dense ? 10 : 12);
    auto* reject = new AppOutlinedButton(QStringLiteral("Reject"), [this] { answerWith(IncomingOrderAnswer::reject); });
    AppButtonStyle rejectStyle;
    rejectStyle.foreground = incomingDialogRed;
    rejectStyle.borderColor = incomingDialogRed;
    rejectStyle.radius = 14;
    rejectStyle.minimumHeight = buttonHeight;
    rejectStyle.fontWeight = 900;
    reject->setButtonStyle(rejectStyle);
    reject->setObjectName(QStringLiteral("rejectButton"));
    reject->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_reject = reject;
    AppButtonBase* primary = nullptr;
    // An online payment swaps Accept for Review Payment, so it cannot be accepted without the
    // review.
    if (c.onlinePayment) {
        primary = new AppElevatedButton(QStringLiteral("Review Payment"),
            [this] { answerWith(IncomingOrderAnswer::reviewPayment); });
        primary->setButtonStyle(incomingFilled(AppColors::secondary, Qt::black, buttonHeight));
    } else {
        primary = new AppElevatedButton(QStringLiteral("Accept"), [this] { answerWith(IncomingOrderAnswer::accept); });
        primary->setButtonStyle(incomingFilled(incomingDialogGreen, Qt::white, buttonHeight));
    }
    primary->setObjectName(QStringLiteral("primaryButton"));
    primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_primary = primary;
    buttons->addWidget(reject, 1);
    buttons->addWidget(primary, 1);

    // The answer buttons stay in view under the scrolling order, however
    // long it is and however small the window.
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("incomingFooter"));
    auto* fv = new QVBoxLayout(footer);
    const QMargins pad = AdaptiveDialog::panelPadding(w);
    // The footer supplies the bottom padding. That is why the scrolling content's bottom margin is
    // set to 0 further down.
    fv->setContentsMargins(pad.left(), dense ? 6 : 8, pad.right(), pad.bottom());
    fv->setSpacing(dense ? 8 : 10);
    // The total stays in view beside the buttons it is answered with.
    auto* total = incoming_order::dialogLabel(QStringLiteral("Total: ") + order_record::formatMoney(c.total),
        dense ? 15 : 16, 900, AppColors::text);
    total->setObjectName(QStringLiteral("incomingTotal"));
    fv->addWidget(total);
    fv->addLayout(buttons);
    // A missing status adds no line at all, rather than an empty "Status:".
    if (!c.status.isEmpty()) {
        auto* status = incoming_order::dialogLabel(QStringLiteral("Status: ") + order_record::statusLabel(c.status),
            dense ? 12 : 12.5, 700, AppColors::textMuted);
        status->setObjectName(QStringLiteral("incomingStatus"));
        status->setAlignment(Qt::AlignCenter);
        fv->addWidget(status);
    }
    col->setContentsMargins(pad.left(), pad.top(), pad.right(), 0);
    setContent(content, footer);
}

void IncomingOrderDialog::answerWith(IncomingOrderAnswer answer)
{
    // Every answer except none, Reject included, ends the dialog as Accepted; callers must read
    // answer() to tell them apart.
    m_answer = answer;
    QDialog::done(answer == IncomingOrderAnswer::none ? QDialog::Rejected : QDialog::Accepted);
}

QCoro::Task<IncomingOrderAnswer> IncomingOrderDialog::ask(QPointer<QWidget> context, IncomingOrderContent content)
{
    // Without a context, the root navigator is used; with no navigator at all, nothing is shown.
    QPointer<AppNavigator> nav = context ? AppNavigator::rootOf(context) : AppNavigator::root();
    if (!nav)
        co_return IncomingOrderAnswer::none;
    // It opens by itself: never over a dialog the person is using (it waits
    // until that one has closed), and with a grace for presses meant for
    // what was there before.
    const bool hadContext = bool(context);
    co_await nav->untilNoDialogOpen();
    // The page may have gone meanwhile (a sign-out replaced every page, and
    // the page's own deletion is still to come): nothing to offer it for.
    if (!nav || (hadContext && (!context || !nav->holds(context))))
        co_return IncomingOrderAnswer::none;
    // The dialog is sized for the navigator's window width, read at the moment it opens.
    QPointer<IncomingOrderDialog> dialog = new IncomingOrderDialog(content, AdaptiveAdminScaffold::windowWidthOf(nav));
    co_await nav->showDialog(dialog, false, DialogPlacement::centred, DialogOpening::byItself);
    // If the dialog was deleted while showing, the QPointer is null and the answer is none.
    co_return dialog ? dialog->answer() : IncomingOrderAnswer::none;
}
