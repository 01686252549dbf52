/*
 * Builds the small widgets used by the order details page and its dialog. label and pill make
 * PlainLabels with the app font, and pill also gets a rounded stylesheet background. skelLine,
 * skelBox and skelCard put together AppSkeleton placeholders that take the rough shape of the
 * page's cards while data loads.
 */
#include "screens/orders/order_details_widgets.h"

#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace od = order_details;

namespace order_details_view {

namespace {

// HexArgb gives the #AARRGGBB form, so a colour's alpha survives into the stylesheet.
QString hex(const QColor& c) { return c.name(QColor::HexArgb); }

} // namespace

PlainLabel* label(const QString& text, qreal px, int weight, const QColor& color, bool wrap)
{
    auto* l = new PlainLabel(text);
    l->setFont(appFont(px, weight));
    setTextColor(l, color);
    l->setWordWrap(wrap);
    return l;
}

PlainLabel* pill(const QString& text, const QColor& bg, const QColor& fg, qreal px, int weight)
{
    auto* l = new PlainLabel(text);
    l->setFont(appFont(px, weight));
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 10px; }")
                         .arg(hex(bg), hex(fg)));
    // A Maximum horizontal policy keeps the pill no wider than its text, even in a row that could
    // stretch it.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

// The pulsing AppColors::textMuted placeholders of the skeleton.
QWidget* skelLine(qreal height, qreal fraction)
{
    // The holder row splits its width between the bar and an empty stretch, so the bar fills the
    // given fraction of whatever width the row gets.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // With no width given, the bar's width comes from the layout. The corner radius is half the
    // height, which rounds the ends fully.
    auto* bar = new AppSkeleton(std::nullopt, height, AppSkeleton::Shape::Rectangle, height / 2);
    // The stretch factors are the fraction in hundredths, truncated to int. For example, 0.45
    // gives the bar 45 and the stretch 55, so the bar takes about 45% of the row.
    row->addWidget(bar, int(fraction * 100));
    row->addStretch(int((1 - fraction) * 100));
    return holder;
}

QWidget* skelBox(qreal w, qreal h, qreal radius)
{
    return new AppSkeleton(w, h, AppSkeleton::Shape::Rectangle, radius);
}

// Builds a white bordered card: a header with a badge square, a 45% title line and an optional
// pill, then `rows` rows. When itemsLike is set, each row is a tinted item box with two lines.
// Otherwise each row is an icon tile followed by two lines whose widths are in a 1:2 ratio.
QWidget* skelCard(const SizeMetrics& m, int rows, bool withPill, bool itemsLike)
{
    auto* card = CardPanel::box(Qt::white, m.cardRadius, AppColors::border);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
    // The spacing is two pixels more than the real info rows' gap.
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

} // namespace order_details_view
