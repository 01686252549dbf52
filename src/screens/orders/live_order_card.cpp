/*
 * Builds and paints one card of the live orders page: a painted body showing an order's header,
 * address, payment, items and total, and a footer of buttons that forward taps to caller-supplied
 * callbacks. layoutCardBody serves both measuring (null painter) and drawing (real painter), so
 * measured and painted heights come from the same steps. LiveOrderCard::setSource turns the order
 * JSON into an OrderCardView, hands the body a pointer to that view, and sets which buttons show
 * and whether they are busy; refreshAge later changes only the age text in place. A card's height
 * is the body's height plus fixed 40-pixel button rows, worked out both by the static heightFor
 * and by heightForWidth, and the two must agree.
 */
#include "screens/orders/live_order_card.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "helpers/clock.h"
#include "helpers/local_time.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"
#include "widgets/keyboard_habits.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace live_orders {

// Picks the glyph shown inside the status badge for each bucket; the return after the switch
// covers a value none of the cases name.
AppGlyph stageGlyph(AdminOrderBucket bucket)
{
    switch (bucket) {
    case AdminOrderBucket::newOrders: return glyph::Bell;
    case AdminOrderBucket::preparing: return glyph::Flame;
    case AdminOrderBucket::ready: return glyph::CheckCircleOutline;
    case AdminOrderBucket::dispatched: return glyph::Truck;
    case AdminOrderBucket::delivered: return glyph::DoubleCheck;
    case AdminOrderBucket::cancelled: return glyph::Ban;
    }
    return glyph::Bell;
}

// Used as the primary button's fill, and compared by exact value in glyphOn.
const QColor brandYellow(0xF6, 0xD6, 0x4A);

// A brand-yellow accent gets a darker gold for glyphs drawn on its tints; any other accent is used
// unchanged.
QColor glyphOn(const QColor& accent)
{
    return accent == brandYellow ? QColor(0xA1, 0x7A, 0x00) : accent;
}

} // namespace live_orders

namespace {

using live_orders::brandYellow;
using live_orders::glyphOn;
const QColor deepOrange(0xFF, 0x57, 0x22);
const QColor totalGreen(0x16, 0xA3, 0x4A);
// The three spacing values are shared by the card's layout and by heightFor, which has to
// reproduce that layout's arithmetic.
constexpr int cardPadding = 14;
constexpr int denseCardPadding = 12;
constexpr int cardSpacing = 10;

// Draws (when `p` is set) `text` in at most `maxLines` lines of `width`, the
// last one cut with an ellipsis; returns the height used.
qreal drawLines(QPainter* p, const QFont& font, const QString& text, qreal x, qreal y, qreal width, int maxLines,
    const QColor& color)
{
    const QFontMetricsF fm(font);
    QStringList lines = wrappedLines(text, font, width, maxLines);
    // Empty text still takes one line, so an empty address keeps its row and the layout below does
    // not shift.
    if (lines.isEmpty())
        lines << QString();
    const qreal lineHeight = fm.height();
    if (p) {
        p->setFont(font);
        p->setPen(color);
        for (int i = 0; i < lines.size(); ++i)
            p->drawText(QRectF(x, y + i * lineHeight, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }
    // The height depends only on the line count, drawn or not; two lines at a font height of 17
    // give 34.
    return lines.size() * lineHeight;
}

// Lays out (and draws, when `p` is set) the painted part of the card for
// `v` at width `w`; returns its height.
qreal layoutCardBody(QPainter* p, const live_orders::OrderCardView& v, bool dense, qreal w)
{
    // Every position is computed outside the `if (p)` blocks, so the measuring pass (null painter)
    // arrives at the same height that painting uses.
    const QColor accent = live_orders::stageColor(v.stage);
    const QColor glyph = glyphOn(accent);
    // In dense mode the title, address, item and total fonts shrink to 92%.
    const qreal d = dense ? 0.92 : 1.0;
    qreal y = 0;

    // Header
    const qreal tile = dense ? 38 : 42;
    // The status reads in words ("Awaiting pickup", not the backend's
    // AWAITING_PICKUP), and the badge takes the room its words need, up to
    // half the card, before anything is cut.
    const QString shownStatus = v.statusText;
    const QFont badgeFont = appFont(11.5, 800);
    const QFontMetricsF bfm(badgeFont);
    // The badge is its text's width plus 40 (glyph and insets), capped at the larger of 150 (130
    // dense) and half the card: at w=400 a 120-wide status gives min(200, 160) = 160.
    const qreal badgeMax = qMax<qreal>(dense ? 130 : 150, w / 2);
    const qreal badgeW = qMin(badgeMax, std::ceil(bfm.horizontalAdvance(shownStatus)) + 40);
    const qreal badgeH = 26;
    if (p) {
        QPainterPath t;
        t.addRoundedRect(QRectF(0, 0, tile, tile), 12, 12);
        p->fillPath(t, AppColors::withAlpha(accent, 0.18));
        paintGlyph(p, glyph::Receipt, QRectF(tile / 2 - 10, tile / 2 - 10, 20, 20), glyph);
        // status badge
        const QRectF badge(w - badgeW, (tile - badgeH) / 2, badgeW, badgeH);
        QPainterPath b;
        b.addRoundedRect(badge, badgeH / 2, badgeH / 2);
        p->fillPath(b, AppColors::withAlpha(accent, 0.12));
        p->setPen(QPen(AppColors::withAlpha(accent, 0.34), 1));
        p->drawPath(b);
        paintGlyph(p, live_orders::stageGlyph(v.stage), QRectF(badge.left() + 9, badge.center().y() - 7, 14, 14), glyph);
        p->setFont(badgeFont);
        p->setPen(AppColors::text);
        // The text starts 27 in from the badge's left edge (9 inset, 14 glyph, 4 gap) and keeps 8
        // clear on the right, hence the width minus 35.
        p->drawText(QRectF(badge.left() + 27, badge.top(), badge.width() - 35, badgeH), Qt::AlignVCenter | Qt::AlignLeft,
            bfm.elidedText(shownStatus, Qt::ElideRight, badge.width() - 35));
    }
    const qreal textX = tile + 12;
    // The title gets what remains between the tile and the badge, but never less than 20, even on
    // a very narrow card.
    const qreal textW = qMax<qreal>(20, w - textX - badgeW - 8);
    const QFont titleFont = appFont(16 * d, 800);
    const QFontMetricsF tfm(titleFont);
    if (p) {
        p->setFont(titleFont);
        p->setPen(AppColors::text);
        p->drawText(QRectF(textX, 0, textW, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tfm.elidedText(v.title, Qt::ElideRight, textW));
        const qreal ageY = tfm.height() + 3;
        paintGlyph(p, glyph::Clock, QRectF(textX, ageY + 1, 13, 13), AppColors::textMuted);
        p->setFont(appFont(12, 600));
        p->setPen(AppColors::textMuted);
        p->drawText(QRectF(textX + 17, ageY, textW - 17, 15), Qt::AlignLeft | Qt::AlignVCenter, v.age);
    }
    // The header is as tall as the taller of the tile and the title-plus-age block, then 12 below:
    // a 42 tile and a 22-high title give max(42, 40) + 12 = 54.
    y = qMax(tile, tfm.height() + 18) + 12;

    // Address and payment
    const QFont lineFont = appFont(13 * d, 500);
    const qreal lineX = 22;
    if (p)
        paintGlyph(p, glyph::MapPin, QRectF(0, y + 1, 15, 15), AppColors::textMuted);
    // The address takes one line when dense and two otherwise, followed by a 6 gap.
    y += drawLines(p, lineFont, v.address, lineX, y, w - lineX, dense ? 1 : 2, AppColors::textSubtle) + 6;
    if (p)
        paintGlyph(p, glyph::PaymentCard, QRectF(0, y + 1, 15, 15), AppColors::textMuted);
    const QString payment = QStringLiteral("Payment: ") + v.paymentLabel;
    const QFontMetricsF lfm(lineFont);
    const qreal reviewW = v.reviewRequired ? QFontMetricsF(appFont(11, 800)).horizontalAdvance("Review required") + 18 : 0;
    // The review pill's width and its 8 gap are reserved first; the payment text gets at most the
    // rest and otherwise its natural width, so the pill sits right after the text.
    const qreal payW = qMin(lfm.horizontalAdvance(payment) + 2, w - lineX - reviewW - (reviewW > 0 ? 8 : 0));
    if (p) {
        p->setFont(lineFont);
        p->setPen(AppColors::textSubtle);
        p->drawText(QRectF(lineX, y, payW, lfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            lfm.elidedText(payment, Qt::ElideRight, payW));
        if (v.reviewRequired) {
            // The 20-high pill is centred vertically on the payment line.
            const QRectF pill(lineX + payW + 8, y + (lfm.height() - 20) / 2, reviewW, 20);
            QPainterPath pp;
            pp.addRoundedRect(pill, 10, 10);
            p->fillPath(pp, deepOrange);
            p->setFont(appFont(11, 800));
            p->setPen(Qt::white);
            p->drawText(pill, Qt::AlignCenter, QStringLiteral("Review required"));
        }
    }
    y += lfm.height() + 10;

    // Items
    const qreal boxTop = y;
    const qreal pad = 10;
    qreal iy = y + pad;
    const qreal innerW = w - 2 * pad;
    const QList<IncomingOrderItemSummary>& items = v.shownItems;
    // With no items, one muted placeholder line keeps the box from collapsing.
    if (items.isEmpty()) {
        iy += drawLines(p, appFont(12.5, 600), QStringLiteral("Items will appear in details"), pad, iy, innerW, 1,
                  AppColors::textMuted);
    }
    const QFont itemFont = appFont(13.5 * d, 800);
    const QFont detailFont = appFont(12, 500);
    const QFont pillBold = appFont(11.5, 800);
    const QFont pillFont = appFont(11.5, 500);
    const qreal pillMax = dense ? 180 : 260;
    for (int i = 0; i < items.size(); ++i) {
        const IncomingOrderItemSummary& item = items.at(i);
        if (i > 0)
            iy += 8;
        const qreal bx = pad;
        if (p) {
            const QRectF nb(bx, iy, 22, 22);
            QPainterPath np;
            np.addRoundedRect(nb, 6, 6);
            p->fillPath(np, AppColors::withAlpha(accent, 0.18));
            p->setPen(QPen(AppColors::withAlpha(accent, 0.28), 1));
            p->drawPath(np);
            p->setFont(appFont(11.5, 800));
            p->setPen(AppColors::text);
            p->drawText(nb, Qt::AlignCenter, QString::number(i + 1));
        }
        // Item text starts 30 from the box edge: a 22-wide number tile and an 8 gap.
        const qreal tx = bx + 30;
        const qreal tw = w - pad - tx;
        qreal ty = iy + 2;
        ty += drawLines(p, itemFont, item.title, tx, ty, tw, dense ? 1 : 2, AppColors::text);
        // A detail that is blank after trimming takes no room at all.
        if (!item.detail.trimmed().isEmpty())
            ty += 2 + drawLines(p, detailFont, item.detail, tx, ty + 2, tw, 1, AppColors::textMuted);
        if (!item.selections.isEmpty()) {
            ty += 6;
            QList<std::pair<QString, QString>> pills;
            // At most `selectionPillLimit` selections get their own pill; any beyond that are
            // folded into one "More" pill: 5 selections with a limit of 3 give three pills plus
            // "More: 2".
            const int limit = v.selectionPillLimit;
            for (int s = 0; s < item.selections.size() && s < limit; ++s)
                pills.append({item.selections.at(s).label, item.selections.at(s).value});
            if (item.selections.size() > limit)
                pills.append({QStringLiteral("More"), QString::number(item.selections.size() - limit)});
            const QFontMetricsF pb(pillBold), pn(pillFont);
            qreal px = tx;
            const qreal ph = 22;
            for (const auto& [label, value] : pills) {
                const QString head = label + QStringLiteral(": ");
                const qreal natural = pb.horizontalAdvance(head) + pn.horizontalAdvance(value) + 18;
                // A pill's natural width (bold label, value and 18 of padding) is capped both by
                // pillMax and by the row width.
                const qreal pw = qMin(qMin(natural, pillMax), tw);
                // A pill wraps only when it is not the first in its row, so a pill wider than the
                // row still gets a row of its own instead of wrapping over and over.
                if (px > tx && px + pw > tx + tw) {
                    px = tx;
                    ty += ph + 5;
                }
                if (p) {
                    const QRectF pill(px, ty, pw, ph);
                    QPainterPath pp;
                    pp.addRoundedRect(pill, ph / 2, ph / 2);
                    p->fillPath(pp, Qt::white);
                    p->setPen(QPen(AppColors::border, 1));
                    p->drawPath(pp);
                    // The label gets up to the pill's inner width; the value gets what is left and
                    // is drawn only when more than 4 pixels remain.
                    const qreal headW = qMin(pb.horizontalAdvance(head), pw - 18);
                    p->setFont(pillBold);
                    p->setPen(AppColors::text);
                    p->drawText(QRectF(px + 9, ty, headW, ph), Qt::AlignVCenter | Qt::AlignLeft,
                        pb.elidedText(head, Qt::ElideRight, headW));
                    const qreal valueW = pw - 18 - headW;
                    if (valueW > 4) {
                        p->setFont(pillFont);
                        p->setPen(AppColors::textSubtle);
                        p->drawText(QRectF(px + 9 + headW, ty, valueW, ph), Qt::AlignVCenter | Qt::AlignLeft,
                            pn.elidedText(value, Qt::ElideRight, valueW));
                    }
                }
                px += pw + 5;
            }
            // Closes the last row of pills.
            ty += ph;
        }
        // Each item is at least 22 tall, so its number tile fits even when the text is shorter.
        iy = qMax(ty, iy + 22);
    }
    // A pill naming how many items were left out, drawn only when some were.
    if (v.hiddenItems > 0) {
        iy += 8;
        const QFont f = appFont(11.5, 800);
        const qreal pw = QFontMetricsF(f).horizontalAdvance(v.hiddenItemsText) + 20;
        if (p) {
            const QRectF pill(pad, iy, pw, 22);
            QPainterPath pp;
            pp.addRoundedRect(pill, 11, 11);
            p->fillPath(pp, AppColors::withAlpha(accent, 0.16));
            p->setFont(f);
            p->setPen(AppColors::text);
            p->drawText(pill, Qt::AlignCenter, v.hiddenItemsText);
        }
        iy += 22;
    }
    iy += pad;
    if (p) {
        QPainterPath box;
        // The outline is inset by half a pixel, so the 1-pixel pen falls inside the box.
        box.addRoundedRect(QRectF(0.5, boxTop + 0.5, w - 1, iy - boxTop - 1), 12, 12);
        p->setPen(QPen(QColor(0xEE, 0xF0, 0xF3), 1));
        p->setBrush(Qt::NoBrush);
        p->drawPath(box);
    }
    y = iy + 12;

    // Divider and total
    if (p)
        p->fillRect(QRectF(0, y, w, 1), AppColors::divider);
    y += 12;
    const qreal totalH = dense ? 38 : 42;
    if (p) {
        const QRectF bar(0, y, w, totalH);
        QPainterPath tp;
        tp.addRoundedRect(bar, 11, 11);
        p->fillPath(tp, totalGreen);
        paintGlyph(p, glyph::Banknote, QRectF(12, y + totalH / 2 - 9, 18, 18), Qt::white);
        p->setFont(appFont(13.5, 800));
        p->setPen(Qt::white);
        p->drawText(QRectF(38, y, 60, totalH), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Total"));
        const QFont amount = appFont(15 * d, 900);
        p->setFont(amount);
        // The amount is elided from the left, so its trailing digits stay visible; it is laid out
        // from x=100 to 12 short of the right edge.
        p->drawText(QRectF(100, y, w - 112, totalH), Qt::AlignVCenter | Qt::AlignRight,
            QFontMetricsF(amount).elidedText(v.totalText, Qt::ElideLeft, w - 112));
    }
    y += totalH;
    return y;
}

} // namespace

// The painted part of the card: header, address, payment, items, divider and total.
class OrderCardBody : public QWidget {
public:
    explicit OrderCardBody(QWidget* parent)
        : QWidget(parent)
    {
    }
    // Only a pointer to the view is kept, so the view must outlive the body; LiveOrderCard passes
    // its own m_view member.
    void setView(const live_orders::OrderCardView& view, bool dense)
    {
        m_view = &view;
        m_dense = dense;
        forgetHeight();
        updateGeometry();
        update();
    }
    // The view changed in place (its age): measure again.
    void forgetHeight() { m_measuredWidth = -1; }
    bool hasHeightForWidth() const override { return true; }
    // Measuring wraps every text, and the grid asks for each card on every
    // layout: the last answer is kept until the width or the view changes.
    int heightForWidth(int width) const override
    {
        // The cache is keyed on width alone; a change of view has to go through forgetHeight. The
        // mutable fields let this const override store its answer.
        if (width != m_measuredWidth) {
            m_measuredHeight = int(std::ceil(layout(nullptr, width)));
            m_measuredWidth = width;
        }
        return m_measuredHeight;
    }
    // The size hint is the height measured at a width of 360.
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painting runs the same layout with a real painter at the widget's current width.
        layout(&p, width());
    }

private:
    // Without a view the body measures 0 and draws nothing.
    qreal layout(QPainter* p, qreal w) const { return m_view ? layoutCardBody(p, *m_view, m_dense, w) : 0; }

    const live_orders::OrderCardView* m_view = nullptr;
    bool m_dense = false;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

// ---- the footer's buttons ----------------------------------------------------------

OrderCardButton::OrderCardButton(const QString& text, AppGlyph glyph, Tone tone, bool iconOnly, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_tone(tone)
    , m_iconOnly(iconOnly)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Icon-only buttons keep a fixed width and show their text as a tooltip; the others stretch
    // across their row.
    setSizePolicy(iconOnly ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (iconOnly)
        setToolTip(text);
}

QSize OrderCardButton::sizeHint() const
{
    if (m_iconOnly)
        return {42, 40};
    // Text buttons ask for the text's width plus 60: the 22 chip, the 8 gap and side padding.
    return {int(QFontMetricsF(appFont(13.5, 800)).horizontalAdvance(text())) + 60, 40};
}

void OrderCardButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Busy: the button stays where it is, faded, with a ring in place of its glyph.
    if (m_busy)
        p.setOpacity(0.55);
    // The extra pixel taken off the bottom leaves room for the primary tone's shadow, which is
    // offset 2 downward.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
    QColor bg, border, fg;
    switch (m_tone) {
    case Tone::neutral:
        bg = Qt::white;
        border = QColor(0xD1, 0xD5, 0xDB);
        fg = QColor(0x11, 0x18, 0x27);
        break;
    case Tone::danger:
        bg = AppColors::withAlpha(AppColors::error, 0.08);
        border = AppColors::withAlpha(AppColors::error, 0.28);
        fg = AppColors::error;
        break;
    case Tone::primary:
        bg = brandYellow;
        border = brandYellow;
        fg = Qt::black;
        // Only the primary tone casts a shadow, painted before the fill so the button covers its
        // own shadow.
        paintBoxShadow(&p, r, 11, QColor(0, 0, 0, 28), QPointF(0, 2), 6);
        break;
    }
    // A pressed button is darkened by 6%.
    if (isDown())
        bg = bg.darker(106);
    QPainterPath path;
    path.addRoundedRect(r, 11, 11);
    p.fillPath(path, bg);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
    if (hasFocus())
        paintFocusFrame(&p, r, 11);
    const qreal chip = 22;
    const QFont font = appFont(13.5, 800);
    const QFontMetricsF fm(font);
    // The chip and the text are centred together as one group; the text is capped at the width
    // minus 48, so a 200-wide button allows 152 of text.
    const qreal textW = m_iconOnly ? 0 : qMin(fm.horizontalAdvance(text()), r.width() - chip - 26);
    const qreal total = chip + (m_iconOnly ? 0 : 8 + textW);
    const qreal x = r.center().x() - total / 2;
    const QRectF chipBox(x, r.center().y() - chip / 2, chip, chip);
    p.setPen(Qt::NoPen);
    p.setBrush(m_tone == Tone::primary ? QColor(0, 0, 0, 30) : AppColors::withAlpha(fg, 0.10));
    p.drawEllipse(chipBox);
    if (m_busy) {
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: the ring starts at twelve o'clock and
        // sweeps 270° clockwise.
        p.drawArc(chipBox.adjusted(5, 5, -5, -5), 90 * 16, -270 * 16);
    } else {
        paintGlyph(&p, m_glyph, chipBox.adjusted(4, 4, -4, -4), fg);
    }
    if (!m_iconOnly) {
        p.setFont(font);
        p.setPen(fg);
        p.drawText(QRectF(x + chip + 8, r.top(), textW + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
            fm.elidedText(text(), Qt::ElideRight, textW + 2));
    }
}

// ---- the card ------------------------------------------------------------------------

LiveOrderCard::LiveOrderCard(const OrderCardActions* actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(actions)
{
    // The card stacks the painted body, the primary button and a row of Details, print and Cancel;
    // Details and Cancel share the row's spare width, and print stays its fixed size.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    m_layout->setSpacing(cardSpacing);
    m_body = new OrderCardBody(this);
    m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_layout->addWidget(m_body);
    // The primary button's label and glyph come from the view in setSource.
    m_primary = new OrderCardButton(QString(), glyph::ArrowForward, OrderCardButton::Tone::primary);
    m_primary->setObjectName(QStringLiteral("orderPrimaryButton"));
    m_layout->addWidget(m_primary);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_details = new OrderCardButton(QStringLiteral("Details"), glyph::Visibility, OrderCardButton::Tone::neutral);
    m_details->setObjectName(QStringLiteral("orderDetailsButton"));
    m_print = new OrderCardButton(QStringLiteral("Print receipt"), glyph::Print, OrderCardButton::Tone::neutral, true);
    m_print->setObjectName(QStringLiteral("orderPrintButton"));
    m_cancel = new OrderCardButton(QStringLiteral("Cancel"), glyph::Ban, OrderCardButton::Tone::danger);
    m_cancel->setObjectName(QStringLiteral("orderCancelButton"));
    row->addWidget(m_details, 1);
    row->addWidget(m_print);
    row->addWidget(m_cancel, 1);
    m_layout->addLayout(row);

    // Nothing happens without callbacks or an action; when the payment needs review, the tap goes
    // to reviewPayment instead of the primary action. Each callback is null-checked on its own,
    // and the JSON passed is the one stored at setSource.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (!m_actions || !m_view.action)
            return;
        if (m_view.reviewRequired) {
            if (m_actions->reviewPayment)
                m_actions->reviewPayment(m_view.status, m_view.id, m_source);
        } else if (m_actions->primary) {
            m_actions->primary(*m_view.action, m_view.status, m_view.id, m_source);
        }
    });
    connect(m_details, &QAbstractButton::clicked, this, [this] {
        if (m_actions && m_actions->details)
            m_actions->details(m_view.id);
    });
    connect(m_print, &QAbstractButton::clicked, this, [this] {
        if (m_actions && m_actions->print)
            m_actions->print(m_view.id, m_source);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_actions && m_actions->cancel)
            m_actions->cancel(m_view.status, m_view.id, m_source);
    });
}

void OrderCardButton::setBusy(bool busy)
{
    // Setting the current state again returns early; a busy button is disabled, so taps on it are
    // ignored.
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    update();
}

// Only the primary and Cancel buttons turn busy; Details and print stay usable during an action.
void LiveOrderCard::setBusy(bool busy)
{
    m_primary->setBusy(busy);
    m_cancel->setBusy(busy);
}

void LiveOrderCard::setSource(const Json& source, AdminOrderBucket shownBucket, bool dense)
{
    m_source = source;
    m_bucket = shownBucket;
    m_dense = dense;
    // The view is rebuilt from the stored source, with its age measured against the clock at this
    // moment.
    m_view = live_orders::orderCardView(source, shownBucket, dense, Clock::current().now());
    // A card taken for another order is another control to the person.
    keyboard_habits::showsRecord(this, m_view.id);
    const int pad = dense ? denseCardPadding : cardPadding;
    // The padding follows the dense flag, which heightForWidth reads back through the layout's
    // margins.
    m_layout->setContentsMargins(pad, pad, pad, pad);
    m_body->setView(m_view, dense);
    // The primary and Cancel buttons show only when the view has an action; both height functions
    // add the primary row under that same condition.
    const bool hasAction = m_view.action.has_value();
    // "Accept" become "Start Cooking" (another console moved the order) is
    // another button to the person: a key meant for the one they saw never
    // reaches the new one.
    keyboard_habits::showsAction(m_primary, m_view.reviewRequired ? QStringLiteral("REVIEW_PAYMENT")
                                                                  : m_view.action.value_or(QString()));
    m_primary->setText(m_view.primaryLabel);
    m_primary->setVisible(hasAction);
    m_cancel->setVisible(hasAction);
    m_primary->setGlyph(m_view.reviewRequired ? glyph::Picture : glyph::ArrowForward);
    // The busy state is read again from the actions, so a card reused for another order shows that
    // order's state, not the previous one's.
    setBusy(m_actions && m_actions->isBusy && m_actions->isBusy(m_view.id));
    updateGeometry();
    update();
}

void LiveOrderCard::refreshAge()
{
    const QDateTime now = Clock::current().now();
    // A missing or unreadable createdAt is measured from now itself; an unchanged age returns
    // early and skips the repaint.
    const QString age = live_orders::timeAgo(LocalTime::parse(json::present(m_source, "createdAt")).value_or(now), now);
    if (age == m_view.age)
        return;
    m_view.age = age;
    // The cached height is dropped because the view changed in place without passing through
    // setView.
    m_body->forgetHeight();
    m_body->update();
}

int LiveOrderCard::heightFor(const live_orders::OrderCardView& view, bool dense, int width)
{
    // As heightForWidth measures a card showing `view`.
    const int pad = dense ? denseCardPadding : cardPadding;
    // The body gets the card's width minus both paddings, and each button row adds the spacing
    // plus 40, the buttons' fixed height: at width 360, not dense and with an action, that is 28 +
    // body + 50 + 50.
    int h = 2 * pad + int(std::ceil(layoutCardBody(nullptr, view, dense, width - 2 * pad)));
    h += cardSpacing + 40;
    if (view.action)
        h += cardSpacing + 40;
    return h;
}

int LiveOrderCard::heightForWidth(int width) const
{
    const QMargins m = m_layout->contentsMargins();
    int h = m.top() + m.bottom() + m_body->heightForWidth(width - m.left() - m.right());
    h += m_layout->spacing() + 40; // the row of Details, print and Cancel
    // This second row is the primary button, present only when the view has an action.
    if (m_view.action)
        h += m_layout->spacing() + 40;
    return h;
}

void LiveOrderCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The card is a soft shadow, then a white rounded fill, then a thin border tinted with the
    // stage colour at 24%.
    paintBoxShadow(&p, r, 18, QColor(0, 0, 0, 14), QPointF(0, 3), 10);
    QPainterPath path;
    path.addRoundedRect(r, 18, 18);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(AppColors::withAlpha(live_orders::stageColor(m_view.stage), 0.24), 1.2));
    p.drawPath(path);
}
