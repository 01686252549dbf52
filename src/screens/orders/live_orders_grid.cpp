/*
 * Lays out live order cards in a fixed-height grid inside a scroll area and gives cards only to
 * rows near the viewport. relayout measures each row's height from its order through orderCardView
 * and LiveOrderCard::heightFor, keeping the heights per row in m_heights (-1 means not measured)
 * and each row's rectangle in m_rects. Model signals keep m_heights aligned to row indices and
 * invalidate the rows they touch. placeCards then gives a card to each row whose rectangle meets
 * the covered area, reusing cards by row key or from m_spare, and hides the rest. Scrolling,
 * viewport resizes and moves only re-place cards; width and model changes re-measure first.
 */
#include "screens/orders/live_orders_grid.h"

#include "screens/orders/live_orders_state.h"
#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/keyboard_habits.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {

// Before the grid is in a scroll area's view: the cards of this much of it.
constexpr int gridUnviewedHeight = 1200;

} // namespace

LiveOrdersGrid::LiveOrdersGrid(LiveOrdersRowModel* model, const OrderCardActions* actions, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(actions)
{
    // Fixed vertically because relayout sets the height itself from the measured rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The list takes the focus of a card's control that goes away (a card
    // hidden or reused, a button busy); it is no tab stop of its own.
    setFocusPolicy(Qt::NoFocus);
    keyboard_habits::holdsPlace(this);
    // Every row starts unmeasured.
    m_heights = QList<int>(m_model->rowCount(), -1);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A new stage: every card goes back to the spares.
        for (LiveOrderCard* card : std::as_const(m_cards)) {
            card->hide();
            m_spare.append(card);
        }
        m_cards.clear();
        m_byKey.clear();
        m_heights = QList<int>(m_model->rowCount(), -1);
        relayout();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // New rows get -1 at their positions, so later heights stay on their rows.
        m_heights.insert(first, last - first + 1, -1);
        relayout();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_heights.remove(first, last - first + 1);
        relayout();
    });
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int start, int, const QModelIndex&, int dest) {
            // QList::move takes the index after removal, hence the minus one when moving down.
            // Example: start 2, dest 5 moves the height to index 4.
            m_heights.move(start, dest > start ? dest - 1 : dest);
            relayout();
        });
    // Changed rows are re-measured, and the card showing each row's key reloads its order.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        for (int i = tl.row(); i <= br.row(); ++i) {
            m_heights[i] = -1;
            if (LiveOrderCard* card = m_byKey.value(m_model->keyAt(i)))
                setCardSource(card, i);
        }
        relayout();
    });
}

// One column unless the window is tablet-sized, then 3 from 1120 px of width, 2 from 720. Example:
// a tablet window with 800 px available gives 2.
int LiveOrdersGrid::columnsFor(double availableWidth, double windowWidth)
{
    if (!AdaptiveAdminScaffold::isTablet(windowWidth))
        return 1;
    if (availableWidth >= 1120)
        return 3;
    if (availableWidth >= 720)
        return 2;
    return 1;
}

bool LiveOrdersGrid::dense() const
{
    return AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
}

void LiveOrdersGrid::setCardSource(LiveOrderCard* card, int row)
{
    card->setSource(m_model->rowAt(row), m_model->shownBucket(), dense());
}

// The area must not be null. Viewport resizes reach placeCards through the event filter, scrolling
// through the scroll bar's valueChanged.
void LiveOrdersGrid::setScrollArea(QScrollArea* area)
{
    m_area = area;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LiveOrdersGrid::placeCards);
}

bool LiveOrdersGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

void LiveOrdersGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only width changes re-measure, so the height that setFixedHeight sets in relayout does not
    // start another relayout.
    if (event->size().width() != event->oldSize().width())
        relayout();
}

void LiveOrdersGrid::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A move changes which part of the grid is in view.
    placeCards();
}

void LiveOrdersGrid::relayout()
{
    const double windowWidth = AdaptiveAdminScaffold::windowWidthOf(this);
    const double w = width();
    m_columns = columnsFor(w, windowWidth);
    const bool isDense = AdaptiveAdminScaffold::isTablet(windowWidth);
    const double gap = AdaptiveAdminScaffold::isDesktop(windowWidth) ? 10 : 9;
    // Example: 760 px wide, 2 columns, gap 9: (760 - 9) / 2 = 375.5, measured as 375.
    const double cardW = (w - (m_columns - 1) * gap) / m_columns;
    // Heights depend on card width and density, so either change invalidates all of them.
    if (int(cardW) != m_measuredWidth || isDense != m_measuredDense) {
        m_heights.fill(-1);
        m_measuredWidth = int(cardW);
        m_measuredDense = isDense;
    }
    // Each row is measured from its order once per width: no card is needed.
    const QDateTime now = Clock::current().now();
    const int rows = int(m_heights.size());
    m_rects.resize(rows);
    double y = 0;
    // Rows of m_columns cards; each grid row is as tall as its tallest card, while each card keeps
    // its own height in its rect.
    for (int start = 0; start < rows; start += m_columns) {
        int rowHeight = 0;
        for (int c = 0; c < m_columns && start + c < rows; ++c) {
            int& h = m_heights[start + c];
            if (h < 0) {
                const live_orders::OrderCardView view
                    = live_orders::orderCardView(m_model->rowAt(start + c), m_model->shownBucket(), isDense, now);
                h = LiveOrderCard::heightFor(view, isDense, int(cardW));
            }
            m_rects[start + c] = QRect(int(c * (cardW + gap)), int(y), int(cardW), h);
            rowHeight = qMax(rowHeight, h);
        }
        y += rowHeight + gap;
    }
    // The last gap is dropped and an empty grid is 0 high. Example: grid rows of 200 and 180 with
    // gap 9 give y = 398 and a height of 389.
    setFixedHeight(qMax(0, int(y - (rows == 0 ? 0 : gap))));
    placeCards();
}

// Outside a visible scroll area, the top 1200 px count as covered.
QRect LiveOrdersGrid::coveredArea() const
{
    QWidget* viewport = m_area ? m_area->viewport() : nullptr;
    if (!viewport || !viewport->isAncestorOf(this) || viewport->height() <= 0)
        return QRect(0, 0, width(), gridUnviewedHeight);
    // The viewport's top in grid coordinates. Example: scrolled 500 px with a 600 px viewport
    // covers y 200 to 1400, half a viewport above and below.
    const QPoint origin = mapFrom(viewport, QPoint(0, 0));
    const int margin = viewport->height() / 2;
    return QRect(0, origin.y() - margin, width(), viewport->height() + 2 * margin);
}

void LiveOrdersGrid::placeCards()
{
    // Showing a card may bring layout work back here before this pass has
    // ended: that pass runs once this one is done, so cards are handed out
    // by one pass at a time.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    do {
        m_placeAgain = false;
        placeCardsOnce();
    } while (m_placeAgain);
    m_placing = false;
}

void LiveOrdersGrid::placeCardsOnce()
{
    const QRect covered = coveredArea();
    const bool isDense = dense();
    QHash<QString, LiveOrderCard*> inUse;
    QList<LiveOrderCard*> shown;
    for (int i = 0; i < m_rects.size() && i < m_model->rowCount(); ++i) {
        const QRect& place = m_rects.at(i);
        if (!place.intersects(covered))
            continue;
        const QString key = m_model->keyAt(i);
        // A key the model holds twice gets one card: the first row's.
        if (inUse.contains(key))
            continue;
        // take removes the card from m_byKey, so entries still left there after the loop belong to
        // rows no longer covered.
        LiveOrderCard* card = m_byKey.take(key);
        if (!card) {
            if (!m_spare.isEmpty()) {
                card = m_spare.takeLast();
            } else {
                card = new LiveOrderCard(m_actions, this);
                ++m_created;
            }
            // A spare or new card holds another row or none, so it is loaded with this row's
            // order.
            setCardSource(card, i);
        } else if (card->isDense() != isDense) {
            setCardSource(card, i);
        }
        // Set on every pass, since the row's rect moves with any relayout.
        card->setGeometry(place);
        card->show();
        inUse.insert(key, card);
        shown.append(card);
    }
    // Every card that shows no row now waits hidden for the next rows that
    // show: those of rows gone from view, and any card the last pass left
    // on screen, so no card outlives its row.
    const QSet<LiveOrderCard*> showing(shown.cbegin(), shown.cend());
    QSet<LiveOrderCard*> spare(m_spare.cbegin(), m_spare.cend());
    // The sets keep a card from being hidden twice or listed twice among the spares.
    auto retire = [&](LiveOrderCard* card) {
        if (!card || showing.contains(card) || spare.contains(card))
            return;
        card->hide();
        m_spare.append(card);
        spare.insert(card);
    };
    for (LiveOrderCard* card : std::as_const(m_byKey))
        retire(card);
    for (LiveOrderCard* card : std::as_const(m_cards))
        retire(card);
    // Only this pass's cards stay registered by key and as shown.
    m_byKey = std::move(inUse);
    m_cards = std::move(shown);
}

// Scrolls the row's centre into view with half its height as margin, then places cards so the row
// gets one. Returns nullptr when the id is not in the model or the row still lies outside the
// covered area.
LiveOrderCard* LiveOrdersGrid::revealCard(const QString& id)
{
    for (int i = 0; i < m_model->rowCount() && i < m_rects.size(); ++i) {
        if (m_model->keyAt(i) != id)
            continue;
        if (m_area && m_area->widget() && m_area->widget()->isAncestorOf(this)) {
            const QRect place = m_rects.at(i);
            const QPoint centre = mapTo(m_area->widget(), place.center());
            m_area->ensureVisible(centre.x(), centre.y(), 0, place.height() / 2);
        }
        placeCards();
        return m_byKey.value(id);
    }
    return nullptr;
}

// Cards not hidden, in child order rather than row order; spares are hidden, so these are the
// cards the last pass placed.
QList<LiveOrderCard*> LiveOrdersGrid::visibleCards() const
{
    QList<LiveOrderCard*> out;
    const auto all = findChildren<LiveOrderCard*>(Qt::FindDirectChildrenOnly);
    for (LiveOrderCard* card : all) {
        if (!card->isHidden())
            out.append(card);
    }
    return out;
}
