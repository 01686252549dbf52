// The cards of the order details page: the summary strip, the order
// information, delivery address, items and bill cards, and the receipt
// preview button.

#include "screens/orders/order_details_screen.h"

#include "models/order_record.h"

#include "screens/orders/order_details_widgets.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "helpers/money_format.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/glyph_tile.h"
#include "widgets/plain_label.h"
#include "widgets/wrap_layout.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace od = order_details;
namespace odv = order_details_view;
using odv::label;
using odv::pill;

namespace {

// A selection pill: the label in dark bold, then the value in AppColors::textMuted, at most
// two lines, cut with an ellipsis. Drawn as plain text.
class SelectionChip : public QWidget {
public:
    // Lays the text out once, here, at maxWidth less the side padding, so the chip's size is
    // settled before any layout asks for it. Both size hints return that same size.
    SelectionChip(const od::SelectionDetail& detail, int maxWidth, bool dense)
        : m_label(detail.label + QStringLiteral(": ")), m_value(detail.value), m_maxWidth(maxWidth)
    {
        // Dense layouts use 11.5 pt instead of 12. The label is weight 900 and the value 700, and
        // both fonts are kept because every run is measured and drawn in its own one.
        m_labelFont = appFont(dense ? 11.5 : 12, 900);
        m_valueFont = appFont(dense ? 11.5 : 12, 700);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // The tooltip holds the whole "label: value", since the painted text may be cut to two
        // lines with an ellipsis.
        setToolTip(plainToolTip(detail.label + QStringLiteral(": ") + detail.value));
        // The text area is the chip's maximum width less 2 × padX. For example, a maxWidth of 220
        // leaves 200 for the words.
        layoutText(m_maxWidth - 2 * padX);
    }
    // Answers the full label and value, not the possibly shortened text that is painted.
    QString text() const { return m_label + m_value; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    // Paints the pill, then each run of each line at its stored baseline. It advances x by the
    // run's width in the run's own font, which is the same measurement layoutText used, so the
    // runs land where they were planned.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFF, 0xD4, 0xC7), 1));
        p.setBrush(QColor(0xFF, 0xF1, 0xEC));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The corner radius is capped at half the height, so a chip 24 high gets radius 12 and is
        // a full capsule. A taller two-line chip keeps radius 14.
        p.drawRoundedRect(box, std::min<qreal>(14, box.height() / 2), std::min<qreal>(14, box.height() / 2));
        for (const Line& line : m_lines) {
            qreal x = padX;
            for (const auto& [text, isLabel] : line.runs) {
                p.setFont(isLabel ? m_labelFont : m_valueFont);
                // Label runs use AppColors::text and value runs a grey.
                p.setPen(isLabel ? AppColors::text : QColor(0x4B, 0x55, 0x63));
                p.drawText(QPointF(x, line.baseline), text);
                x += QFontMetricsF(isLabel ? m_labelFont : m_valueFont).horizontalAdvance(text);
            }
        }
    }

private:
    static constexpr int padX = 10;
    static constexpr int padY = 6;
    // One painted line: its runs in order as (text, isLabel) pairs, and the y of their shared
    // baseline.
    struct Line {
        QList<std::pair<QString, bool>> runs;
        qreal baseline = 0;
    };

    // Breaks label + value into at most two lines of `width`.
    void layoutText(int width)
    {
        // Each word is measured in the font it will be drawn in, so the line breaks match the
        // painted widths.
        const QFontMetricsF lm(m_labelFont), vm(m_valueFont);
        // Words with their style, in order.
        QList<std::pair<QString, bool>> words;
        // m_label ends in ": ", so the split drops the empty tail, and each label word gets a
        // space back. For example, "Size: " stays one label word, which keeps a gap before the
        // value.
        for (const QString& w : m_label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words.append({w + QLatin1Char(' '), true});
        // Value words get a trailing space except the last, so the measured width of a line has no
        // space at its end. For example, the value "Large Pan" gives "Large " and "Pan".
        const QStringList valueWords = m_value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < valueWords.size(); ++i)
            words.append({valueWords[i] + (i + 1 < valueWords.size() ? QStringLiteral(" ") : QString()), false});
        auto advance = [&](const QString& t, bool isLabel) {
            return isLabel ? lm.horizontalAdvance(t) : vm.horizontalAdvance(t);
        };
        QList<Line> lines(1);
        qreal x = 0, widest = 0;
        bool cut = false;
        // Greedy fill. A word that would overflow a line that already has something on it starts
        // the next line. A word at the start of a line is always placed, so a line is never left
        // empty.
        for (int i = 0; i < words.size() && !cut; ++i) {
            auto [word, isLabel] = words[i];
            const qreal a = advance(word, isLabel);
            if (x > 0 && x + a > width) {
                // A third line would be needed, so the layout stops here. The rest of the words
                // are dropped, and the second line gets an ellipsis.
                if (lines.size() == 2) {
                    cut = true;
                    break;
                }
                widest = std::max(widest, x);
                lines.append(Line{});
                x = 0;
            }
            // This only happens at the start of a line, where x is 0, so the word is cut to the
            // full width.
            if (a > width) // one long word: elide it on its line
                word = (isLabel ? lm : vm).elidedText(word, Qt::ElideRight, width - x);
            lines.last().runs.append({word, isLabel});
            x += advance(word, isLabel);
        }
        // Runs are removed from the end of the second line until it plus "…" fits the width. The
        // ellipsis is then added in the value font, and x becomes the final line's width for the
        // widest measure.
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
        // The last line was never compared inside the loop, so it is compared here.
        widest = std::max(widest, x);
        // Every line is as tall as the taller font, so mixed label and value runs share a line.
        // Each baseline is padY plus i line heights plus the larger ascent.
        const qreal lineHeight = std::max(lm.height(), vm.height());
        for (int i = 0; i < lines.size(); ++i)
            lines[i].baseline = padY + i * lineHeight + std::max(lm.ascent(), vm.ascent());
        m_lines = lines;
        // The widths are rounded up so nothing is clipped. For example, a widest line of 87.3
        // gives a chip 88 + 20 = 108 wide, and two lines of 17 give 34 + 12 = 46 high.
        m_size = QSize(int(std::ceil(widest)) + 2 * padX, int(std::ceil(lines.size() * lineHeight)) + 2 * padY);
    }

    // m_label already includes the ": " separator.
    QString m_label, m_value;
    int m_maxWidth;
    QFont m_labelFont, m_valueFont;
    QList<Line> m_lines;
    QSize m_size;
};

// The pieces every card of the page is built from, at the page's sizes.
struct DetailsCardKit {
    // This is a reference, so a kit must not outlive the metrics it was built with. Each build
    // function keeps its kit local for that reason.
    const odv::SizeMetrics& m;
    // Every card is parented to this widget.
    QWidget* content;

    // A card with its title row; answers the card and its column.
    std::pair<QWidget*, QVBoxLayout*> card(const QString& title, AppGlyph glyph, const QColor& accent, QWidget* trailing) const
    {
        // Spacing is 0 so that every gap in a card comes from an explicit addSpacing. The padding
        // is cardPadding on all four sides.
        auto* c = CardPanel::box(Qt::white, m.cardRadius, AppColors::border, content);
        auto* cv = new QVBoxLayout(c);
        cv->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
        cv->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(new GlyphTile(glyph, m.badgeSize, AppColors::withAlpha(accent, 0.12), accent, 12));
        // The title has stretch 1, which pushes any trailing widget to the right end of the
        // header.
        header->addWidget(label(title, m.sectionTitleSize, 900), 1);
        if (trailing)
            header->addWidget(trailing);
        cv->addLayout(header);
        cv->addSpacing(12);
        // The column is answered so that callers can add rows under the header.
        return std::pair{c, cv};
    }

    AppIconButton* miniAction(AppGlyph glyph, AppButtonHandler handler, const QString& tooltip,
        const QColor& color = AppColors::text, int iconSize = 16) const
    {
        // The handler is moved into the button. Callers pass lambdas guarded by a QPointer, so a
        // tap after the screen is gone does nothing.
        auto* b = new AppIconButton(glyphIcon(glyph, color), std::move(handler));
        b->setIconSize(QSize(iconSize, iconSize));
        b->setToolTip(tooltip);
        // Each action is named "action:" plus its tooltip, for example "action:Call", so it can be
        // found by name.
        b->setObjectName(QStringLiteral("action:") + tooltip);
        b->setFixedSize(m.miniActionTile, m.miniActionTile);
        AppButtonStyle st;
        // The tile background is the icon colour at 10% alpha, which tints it to match the icon.
        st.background = AppColors::withAlpha(color, 0.10);
        st.radius = 9;
        b->setButtonStyle(st);
        return b;
    }

    QWidget* infoRow(QVBoxLayout* into, const QString& name, AppGlyph glyph, const QString& value,
        bool emphasize = false, QList<QWidget*> actions = {}) const
    {
        // The row has no parent until it is added to `into` below.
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
        // The +2 gives slack against rounding, so "Cancel Reason" fits whole. The name column then
        // never narrows below it, even when the metrics ask for less.
        const int longest = names.horizontalAdvance(QStringLiteral("Cancel Reason")) + 2;
        l->setMinimumWidth(qMax(m.labelMinWidth, longest));
        l->setMaximumWidth(qMax(m.labelMaxWidth, longest));
        h->addWidget(l, 0, Qt::AlignTop);
        // A blank or whitespace-only value shows "--", so a row is never left visually empty. An
        // emphasized value is drawn at weight 900 instead of 800.
        auto* val = label(value.trimmed().isEmpty() ? QStringLiteral("--") : value, 14, emphasize ? 900 : 800, AppColors::text,
                          true);
        val->setObjectName(QStringLiteral("value"));
        h->addWidget(val, 1, Qt::AlignTop);
        for (QWidget* a : actions)
            h->addWidget(a, 0, Qt::AlignTop);
        into->addWidget(row);
        // Each row is followed by infoRowGap, so even the last row has a gap below it before the
        // card's stretch.
        into->addSpacing(m.infoRowGap);
        return row;
    }

    // Shows a bordered note in place of rows that are missing. It is named "empty:" plus its text.
    void emptyBox(QVBoxLayout* into, const QString& text) const
    {
        auto* box = CardPanel::box(Qt::white, 14, AppColors::border);
        box->setObjectName(QStringLiteral("empty:") + text);
        auto* bv = new QVBoxLayout(box);
        bv->setContentsMargins(12, 12, 12, 12);
        bv->addWidget(label(text, 13, 800, AppColors::textMuted, true));
        into->addWidget(box);
        into->addSpacing(m.infoRowGap);
    }
};

} // namespace

QWidget* OrderDetailsScreen::buildDetails(const Json& order)
{
    // One set of metrics and one set of order values are computed here and shared by every card,
    // so all cards use the same sizes and the same data.
    const odv::SizeMetrics m = odv::metricsFor(AdaptiveAdminScaffold::windowWidthOf(this));
    const od::DetailsValues v = od::detailsValues(order, m_state->orderId());
    m_blocks.header = buildSummaryStrip(v, m);
    m_blocks.info = buildInfoCard(v, m);
    m_blocks.address = buildAddressCard(v, m);
    m_blocks.items = buildItemsCard(v, m);
    m_blocks.bill = buildBillCard(v, m);
    m_blocks.button = buildPreviewButton(m);
    // Only the summary strip is returned. The other cards are reached through m_blocks.
    return m_blocks.header;
}

QWidget* OrderDetailsScreen::buildSummaryStrip(const od::DetailsValues& v, const odv::SizeMetrics& m)
{
    auto* strip = CardPanel::box(Qt::white, m.cardRadius, AppColors::border, m_content);
    strip->setObjectName(QStringLiteral("summaryStrip"));
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
    h->setSpacing(12);
    // The receipt badge is a secondary-colour tile at 40% alpha, with a 55% border to set it off.
    auto* badge = new GlyphTile(glyph::Receipt, m.badgeSize, AppColors::withAlpha(AppColors::secondary, 0.40), Qt::black, 12);
    badge->setBorder(AppColors::withAlpha(AppColors::secondary, 0.55));
    h->addWidget(badge);
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    col->addWidget(label(QStringLiteral("Order Summary"), m.sectionTitleSize, 900));
    auto* pills = new WrapLayout(nullptr, 6);
    // In the words the card, the dialog and dispatch use for it.
    const QString status = v.status.trimmed().isEmpty() ? QStringLiteral("--") : order_record::statusLabel(v.status);
    auto* statusPill = pill(QStringLiteral("Status: ") + status, AppColors::skeleton, QColor(0x37, 0x41, 0x51));
    statusPill->setObjectName(QStringLiteral("statusPill"));
    // The payment label is shown in upper case, and shows "--" when it is blank.
    const QString pay = v.paymentLabel.trimmed().isEmpty() ? QStringLiteral("--") : v.paymentLabel.toUpper();
    auto* payPill = pill(QStringLiteral("Pay: ") + pay, AppColors::skeleton, QColor(0x37, 0x41, 0x51));
    payPill->setObjectName(QStringLiteral("payPill"));
    pills->addWidget(statusPill);
    pills->addWidget(payPill);
    col->addLayout(pills);
    h->addLayout(col, 1);
    // The total is set one size above the section titles, in the success colour, at the right end
    // of the strip.
    auto* total = label(money::format(v.total), m.sectionTitleSize + 1, 900, AppColors::success);
    total->setObjectName(QStringLiteral("summaryTotal"));
    h->addWidget(total);
    return strip;
}

QWidget* OrderDetailsScreen::buildInfoCard(const od::DetailsValues& v, const odv::SizeMetrics& m)
{
    const DetailsCardKit kit{m, m_content};
    // Guards the screenshot handler, so it does nothing once the screen is destroyed.
    QPointer<OrderDetailsScreen> self = this;
    auto [c, cv] = kit.card(QStringLiteral("Order Info"), glyph::Receipt, AppColors::primary,
                        pill(QStringLiteral("#") + v.number, AppColors::withAlpha(AppColors::primary, 0.12), AppColors::primary));
    c->setObjectName(QStringLiteral("orderInfoCard"));
    if (v.onlinePayment) {
        // The reference is copied into a local so that the lambda captures a string of its own,
        // not a part of `v`.
        const QString reference = v.screenshotReference;
        kit.infoRow(cv, QStringLiteral("Payment"), glyph::PaymentCard, v.paymentLabel, false,
                {kit.miniAction(glyph::Picture,
                            [self, reference]() -> QCoro::Task<void> {
                                if (self)
                                    co_await self->showPaymentScreenshotDialog(reference);
                            },
                            QStringLiteral("View Screenshot"))});
    } else {
        kit.infoRow(cv, QStringLiteral("Payment"), glyph::PaymentCard, v.paymentLabel);
    }
    kit.infoRow(cv, QStringLiteral("Created"), glyph::Clock, od::fmtDateTime(v.created));
    if (!v.branch.isEmpty())
        kit.infoRow(cv, QStringLiteral("Branch"), glyph::Storefront, v.branch);
    // The Cancel Reason row appears only on cancelled orders. infoRow shows "--" if the reason
    // itself is blank.
    if (v.isCancelled())
        kit.infoRow(cv, QStringLiteral("Cancel Reason"), glyph::Ban, v.cancelReason);
    // The stretch keeps the rows at the top when the card is laid out taller than its content.
    cv->addStretch();
    return c;
}

QWidget* OrderDetailsScreen::buildAddressCard(const od::DetailsValues& v, const odv::SizeMetrics& m)
{
    const DetailsCardKit kit{m, m_content};
    QPointer<OrderDetailsScreen> self = this;
    QWidget* trailing = nullptr;
    // The Google Maps button is offered only when the order has coordinates. Without them, a note
    // is added at the end of the card instead.
    if (v.hasCoordinates()) {
        auto* tile = CardPanel::box(QColor(0xFF, 0xF1, 0xEC), 12);
        auto* tl = new QHBoxLayout(tile);
        tl->setContentsMargins(2, 2, 2, 2);
        auto* mapButton = new AppIconButton(glyphIcon(glyph::Map, AppColors::primary), [self] {
            if (self)
                self->openGoogleMapsApp();
        });
        mapButton->setObjectName(QStringLiteral("mapButton"));
        mapButton->setToolTip(QStringLiteral("Open in Google Maps"));
        tl->addWidget(mapButton);
        trailing = tile;
    }
    auto [c, cv] = kit.card(QStringLiteral("Delivery Address"), glyph::MapPin, AppColors::amberAccent, trailing);
    c->setObjectName(QStringLiteral("deliveryAddressCard"));
    if (!v.customerName.isEmpty())
        kit.infoRow(cv, QStringLiteral("Name"), glyph::User, v.customerName);
    // Call and WhatsApp share one copied phone string. The WhatsApp glyph is drawn at 20 instead
    // of 16.
    if (!v.phone.isEmpty()) {
        const QString phone = v.phone;
        kit.infoRow(cv, QStringLiteral("Phone"), glyph::Phone, phone, false,
                {kit.miniAction(glyph::Call,
                            [self, phone] {
                                if (self)
                                    self->launchPhoneCall(phone);
                            },
                            QStringLiteral("Call"), AppColors::success),
                 kit.miniAction(glyph::WhatsApp,
                            [self, phone] {
                                if (self)
                                    self->launchWhatsApp(phone);
                            },
                            QStringLiteral("WhatsApp"), AppColors::success, 20)});
    }
    if (!v.notes.isEmpty())
        kit.infoRow(cv, QStringLiteral("Notes"), glyph::Note, v.notes);
    if (!v.address.isEmpty())
        kit.infoRow(cv, QStringLiteral("Address"), glyph::House, v.address);
    // The customer name is not part of this test, so a card with only a name still shows the empty
    // box.
    if (v.phone.isEmpty() && v.notes.isEmpty() && v.address.isEmpty())
        kit.emptyBox(cv, QStringLiteral("No delivery address details available."));
    if (!v.hasCoordinates()) {
        auto* l = label(QStringLiteral("Location coordinates not available."), 12.5, 700, AppColors::textMuted, true);
        l->setObjectName(QStringLiteral("noCoordinates"));
        cv->addWidget(l);
    }
    cv->addStretch();
    return c;
}

QWidget* OrderDetailsScreen::buildItemsCard(const od::DetailsValues& v, const odv::SizeMetrics& m)
{
    const DetailsCardKit kit{m, m_content};
    auto [c, cv] = kit.card(QStringLiteral("Items"), glyph::Bag, AppColors::success, nullptr);
    c->setObjectName(QStringLiteral("itemsCard"));
    // With no items, the card shows only the empty box; the loop below does not run.
    if (v.items.isEmpty())
        kit.emptyBox(cv, QStringLiteral("No items found."));
    int index = 0;
    for (const Json& item : v.items) {
        const od::ItemValues iv = od::itemValues(item);
        auto* box = CardPanel::box(AppColors::skeleton, m.itemRadius);
        // Items are named "item:0", "item:1" and so on, in the order the order lists them.
        box->setObjectName(QStringLiteral("item:%1").arg(index++));
        auto* bv = new QVBoxLayout(box);
        bv->setContentsMargins(m.itemPadding, m.itemPadding, m.itemPadding, m.itemPadding);
        bv->setSpacing(8);
        auto* top = new QHBoxLayout;
        top->addWidget(label(iv.name, 14.5, 900, AppColors::text, true), 1, Qt::AlignTop);
        top->addWidget(pill(QStringLiteral("x%1").arg(iv.qty), AppColors::secondary, Qt::black, 12, 900), 0, Qt::AlignTop);
        bv->addLayout(top);
        const QList<od::SelectionDetail> details = od::selectionDetails(iv.selections);
        // The chip area is created only when the item has selection details.
        if (!details.isEmpty()) {
            auto* chips = new QWidget;
            chips->setObjectName(QStringLiteral("chips"));
            auto* flow = new WrapLayout(chips, 6);
            for (const od::SelectionDetail& d : details) {
                // Each chip reads the window width again to choose its dense or normal fonts. Its
                // width is capped at chipMaxWidth.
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
        // When a discount is shown, a "-N%" pill sits beside the unit price, and a struck-through
        // MRP row follows. That row gives the original unit price and the original line total.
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
            // One struck-through font is built from the MRP label and reused for the MRP total, so
            // the two match.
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
    return c;
}

QWidget* OrderDetailsScreen::buildBillCard(const od::DetailsValues& v, const odv::SizeMetrics& m)
{
    const DetailsCardKit kit{m, m_content};
    auto [c, cv] = kit.card(QStringLiteral("Bill"), glyph::Calculator, AppColors::text, nullptr);
    c->setObjectName(QStringLiteral("billCard"));
    kit.infoRow(cv, QStringLiteral("Subtotal"), glyph::Receipt, money::format(v.subtotal));
    kit.infoRow(cv, QStringLiteral("Delivery"), glyph::Truck, money::format(v.deliveryFee));
    kit.infoRow(cv, QStringLiteral("Discount"), glyph::Tag, money::format(v.discount));
    // The divider is a fixed 22-high strip holding a thin horizontal line, which separates the
    // charges from the Total.
    auto* divider = new QWidget;
    divider->setFixedHeight(22);
    auto* dl = new QVBoxLayout(divider);
    dl->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    dl->addWidget(line);
    cv->addWidget(divider);
    // Total is the only emphasized row, so its value is drawn at weight 900.
    kit.infoRow(cv, QStringLiteral("Total"), glyph::PaymentCard, money::format(v.total), true);
    cv->addStretch();
    return c;
}

QWidget* OrderDetailsScreen::buildPreviewButton(const odv::SizeMetrics& m)
{
    QPointer<OrderDetailsScreen> self = this;
    auto* button = new AppElevatedButton(QStringLiteral("Preview Receipt"), [self]() -> QCoro::Task<void> {
        // The receipt is built only while the screen still exists and its state still holds an
        // order. Otherwise the tap does nothing.
        if (self && self->m_state->order())
            co_await self->showReceiptPdf(*self->m_state->order());
    });
    button->setParent(m_content);
    button->setObjectName(QStringLiteral("previewReceiptButton"));
    button->setAppIcon(glyphIcon(glyph::Pdf, Qt::black));
    AppButtonStyle style;
    style.background = AppColors::secondary;
    style.foreground = Qt::black;
    style.radius = m.previewButtonRadius;
    // The height is set both in the style and on the widget, so the button keeps
    // previewButtonHeight however the style is applied.
    style.minimumHeight = m.previewButtonHeight;
    button->setButtonStyle(style);
    button->setMinimumHeight(m.previewButtonHeight);
    return button;
}
