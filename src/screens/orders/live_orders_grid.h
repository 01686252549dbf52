#pragma once

// The cards of the live orders page's shown stage, over its rows model. Every
// row has its place in the grid (its height measured from the order, without
// a widget), but card widgets exist only for the rows in or near the view of
// the page's scroll area: they are reused as the list scrolls, so a list of
// thousands of orders costs a screenful of cards. A new order adds its card
// when it shows, a changed row updates its card, and a poll that changes
// nothing touches none.

#include "screens/orders/live_order_card.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class LiveOrdersRowModel;
class QScrollArea;

class LiveOrdersGrid : public QWidget {
    Q_OBJECT
public:
    LiveOrdersGrid(LiveOrdersRowModel* model, const OrderCardActions* actions, QWidget* parent = nullptr);

    // Columns for the width available to the orders area in a window of `windowWidth`.
    static int columnsFor(double availableWidth, double windowWidth);
    int columns() const { return m_columns; }
    // The cards there are, in row order: those of the rows in or near view.
    const QList<LiveOrderCard*>& cards() const { return m_cards; }
    // Every card widget of the grid that is not hidden (tests check that
    // these are exactly the cards above).
    QList<LiveOrderCard*> visibleCards() const;
    // Cards created since the grid was made (tests see that polls and scrolls reuse them).
    int cardsCreated() const { return m_created; }
    // The place of row `row` in the grid (laid out whether or not it has a card).
    QRect rowRect(int row) const { return m_rects.value(row); }

    // The scroll area whose view decides which rows get cards.
    void setScrollArea(QScrollArea* area);
    // Scrolls the list to order `id` and returns its card; nullptr when no row shows it.
    LiveOrderCard* revealCard(const QString& id);

    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the rows in or near view their cards and takes them from the others.
    void placeCards();
    void placeCardsOnce();
    // The part of the grid the cards cover: the view and half a view either side.
    QRect coveredArea() const;
    void setCardSource(LiveOrderCard* card, int row);
    bool dense() const;

    LiveOrdersRowModel* m_model;
    const OrderCardActions* m_actions;
    QPointer<QScrollArea> m_area;
    // Per row: its height at the measured card width (-1: not measured yet).
    QList<int> m_heights;
    int m_measuredWidth = -1;
    bool m_measuredDense = false;
    QList<QRect> m_rects;
    QHash<QString, LiveOrderCard*> m_byKey; // the cards in use, by row key
    QList<LiveOrderCard*> m_cards;
    QList<LiveOrderCard*> m_spare; // hidden, ready for the next row that shows
    int m_columns = 1;
    int m_created = 0;
    bool m_placing = false;
    bool m_placeAgain = false;
};
