/*
 * Renders the top-sellers card from TopSellersState: a title for each range, an empty box, one
 * panel per ranked row and a refreshing caption. FittedText draws each revenue amount
 * right-aligned on one line and shrinks its font in proportion when the width runs short. refresh
 * sets the title, the empty text and visibility. rebuildRows recreates the entry panels only when
 * the result or the window's width class changes. widthChanged swaps the skeleton and resizes the
 * empty box before refreshing.
 */
#include "screens/dashboard/top_sellers_live_card.h"

#include "screens/dashboard/dashboard_values.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_feedback.h"
#include "widgets/app_skeleton.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "helpers/money_format.h"
#include "theme/glyphs/dashboard_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

// ---- FittedText ---------------------------------------------------------------------------

FittedText::FittedText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
{
    setAccessibleName(text);
}

qreal FittedText::fittedPx(qreal width) const
{
    const qreal natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    // Uses the pixel size when the font has one and the point size otherwise, so the result is in
    // the same unit.
    const qreal px = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    // Keeps the font's own size when the text fits or is empty; otherwise it scales linearly.
    // Example: a 14 px font, text 100 px wide and 70 px available give 9.8 px.
    if (natural <= width || natural <= 0)
        return px;
    return px * width / natural;
}

QSize FittedText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    return {int(std::ceil(fm.horizontalAdvance(m_text))) + 2, int(std::ceil(fm.height()))};
}

void FittedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    // Reserves 2 px on the right, matching the +2 in sizeHint and the trimmed draw rect; a pixel
    // size is floored and kept at least 1.
    const qreal px = fittedPx(width() - 2);
    if (m_font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(std::floor(px))));
    else
        font.setPointSizeF(qMax<qreal>(1, px));
    p.setFont(font);
    p.setPen(m_color);
    p.drawText(rect().adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, m_text);
}

// ---- TopSellersLiveCard ---------------------------------------------------------------------

QString TopSellersLiveCard::titleOf(TopSellerRange range)
{
    switch (range) {
    case RevenueRange::today:
        return QStringLiteral("Top Sellers Today");
    case RevenueRange::week:
        return QStringLiteral("Top Sellers This Week");
    case RevenueRange::month:
        return QStringLiteral("Top Sellers This Month");
    }
    return {};
}

QString TopSellersLiveCard::noSalesText(TopSellerRange range)
{
    switch (range) {
    case RevenueRange::today:
        return QStringLiteral("No sales today yet.");
    case RevenueRange::week:
        return QStringLiteral("No sales this week yet.");
    case RevenueRange::month:
        return QStringLiteral("No sales this month yet.");
    }
    return {};
}

QString TopSellersLiveCard::deltaText(qint64 pct)
{
    // Zero counts as up: 0 becomes "+0%".
    return (pct >= 0 ? QStringLiteral("+") : QString()) + QString::number(pct) + QLatin1Char('%');
}

TopSellersLiveCard::TopSellersLiveCard(const std::optional<QString>& branchId, QWidget* parent)
    : DashboardRangeCard(parent)
    , m_state(new TopSellersState(this))
{
    setObjectName(QStringLiteral("TopSellersLiveCard"));
    m_state->setBranchId(branchId);
    AppFeedback::follow(this, m_state);

    m_title = ui::label(QString(), ui::cardTitleStyle());
    m_title->setObjectName(QStringLiteral("topSellersTitle"));
    QVBoxLayout* column = buildContent(m_state, m_title, QStringLiteral("sellers"));
    m_empty = dashboard::emptyBox(QString(), 104, &m_emptyText);
    m_empty->setObjectName(QStringLiteral("topSellersEmpty"));
    column->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    m_refreshing = ui::label(QStringLiteral("Refreshing latest data..."), ui::captionStyle());
    column->addWidget(m_refreshing);
    column->addStretch(1);
    widthChanged();
}

TopSellersLiveCard::~TopSellersLiveCard() { m_state->close(); }

QString TopSellersLiveCard::title() const { return m_title->text(); }

void TopSellersLiveCard::widthChanged()
{
    if (!hasContent())
        return;
    const bool desktop = isDesktop();
    // Three 64 px placeholder rows on desktop and four otherwise.
    QWidget* skeleton = dashboard::cardSkeleton(desktop ? 3 : 4, 64);
    static_cast<QVBoxLayout*>(skeleton->layout())->addStretch(1);
    setSkeleton(skeleton);
    m_empty->setFixedHeight(desktop ? 104 : 140);
    refresh();
}

QWidget* TopSellersLiveCard::entry(int index, const TopSellerRow& row)
{
    // Column widths come from the current window width, which is why rebuildRows rebuilds the
    // entries when the width class changes.
    const dashboard::SellerColumns columns = dashboard::sellerColumns(windowWidth());
    auto* box = new CardPanel(CardPanel::Tone::muted);
    box->setObjectName(QStringLiteral("topSellerEntry"));
    box->setRadius(14);
    box->setPadding(QMargins(10, 10, 12, 10));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);

    // The rank: a yellow trophy for the first, "#n" for the others.
    QWidget* rank;
    // The first row gets the trophy and later rows get "#2", "#3" and so on.
    if (index == 0) {
        rank = new GlyphTile(glyph::Trophy, 26, Qt::transparent, QColor(0xF5, 0xB7, 0x00), 0);
    } else {
        rank = ui::label(QStringLiteral("#") + QString::number(index + 1), ui::strongStyle());
    }
    rank->setObjectName(QStringLiteral("topSellerRank"));
    auto* rankColumn = new QWidget;
    rankColumn->setFixedWidth(columns.rank);
    auto* rankLayout = new QHBoxLayout(rankColumn);
    rankLayout->setContentsMargins(0, 0, 0, 0);
    rankLayout->addWidget(rank, 0, Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(rankColumn);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    QString name = row.itemName;
    // Replaces CRLF first so it becomes one space rather than two.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    PlainLabel* nameLabel = ui::wrappedLabel(name, ui::strongStyle());
    nameLabel->setObjectName(QStringLiteral("topSellerName"));
    middle->addWidget(nameLabel);
    auto* sub = new QHBoxLayout;
    sub->setSpacing(8);
    sub->addWidget(ui::label(QString::number(row.units) + QStringLiteral(" sold"), ui::captionStyle()));
    PlainLabel* delta = ui::label(deltaText(row.unitsDeltaPct),
        ui::captionStyle().withWeight(800).withColor(row.unitsDeltaPct >= 0 ? dashboard::green : dashboard::red));
    delta->setObjectName(QStringLiteral("topSellerDelta"));
    sub->addWidget(delta);
    sub->addStretch(1);
    middle->addLayout(sub);
    line->addLayout(middle, 1);

    auto* amount = new FittedText(money::plain(row.revenue), appFont(14, 900), dashboard::green);
    amount->setObjectName(QStringLiteral("topSellerAmount"));
    // The amount is capped at the column width; with a zero minimum width the layout can squeeze
    // it, and FittedText shrinks the font instead of eliding.
    amount->setMaximumWidth(columns.amount);
    line->addWidget(amount, 0, Qt::AlignVCenter);
    box->bodyLayout()->addLayout(line);
    return box;
}

void TopSellersLiveCard::rebuildRows()
{
    const auto& rows = m_state->result();
    // 0 for windows under 420 px, 2 for desktop and 1 otherwise.
    const int widthClass = windowWidth() < 420 ? 0 : (isDesktop() ? 2 : 1);
    if (m_rowsOf == rows && m_rowsWidthClass == widthClass)
        return;
    m_rowsOf = rows;
    m_rowsWidthClass = widthClass;
    for (QWidget* w : m_entries)
        w->deleteLater();
    m_entries.clear();
    // A missing result leaves no entries, and an empty list gives none through the loop.
    if (!rows)
        return;
    for (int i = 0; i < rows->size(); ++i) {
        QWidget* w = entry(i, rows->at(i));
        m_rows->addWidget(w);
        m_entries << w;
    }
}

void TopSellersLiveCard::refresh()
{
    // An empty list is a result: the no-sales text, not the placeholders.
    showState();
    const TopSellerRange range = m_state->range();
    m_title->setText(titleOf(range));
    const auto& rows = m_state->result();
    // Covers both a missing result and an empty list.
    const bool none = !rows || rows->isEmpty();
    m_empty->setVisible(none);
    m_emptyText->setText(noSalesText(range));
    rebuildRows();
    m_refreshing->setVisible(m_state->isLoading());
}
