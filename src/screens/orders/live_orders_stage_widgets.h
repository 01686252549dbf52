#pragma once

// The pieces of the live orders page: the stage tabs, the period pills, the
// header card of the shown stage and the placeholders while it loads.

#include "models/order_record.h"
#include "screens/orders/live_order_card_readers.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"

#include <QAbstractButton>
#include <QWidget>

class LiveOrdersState;

namespace live_orders {

// Durations of the page's motion.
constexpr int chipFillMs = 180;
constexpr int chipCountMs = 160;
constexpr int filtersMs = 220;
constexpr int stageMs = 260;
// The new stage content starts this fraction of its height lower.
constexpr double stageSlide = 0.018;

// The look of the stage tabs: glyph on a tinted square, the label and the
// count badge, a yellow fill that follows the selection over 180 ms and a new
// count that scales and fades in over 160 ms. The compact look has smaller
// type and spacing, for a row that would not fit otherwise.
ChipTabLook stageChipLook(bool compact);

} // namespace live_orders

// One period pill ("Today", "Week", "All").
class FilterPill : public QAbstractButton {
    Q_OBJECT
public:
    FilterPill(DeliveredFilter filter, QWidget* parent = nullptr);
    DeliveredFilter filter() const { return m_filter; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeliveredFilter m_filter;
    bool m_selected = false;
};

// The header card of the shown stage: glyph, label and count.
class StageHeaderCard : public CardPanel {
public:
    explicit StageHeaderCard(LiveOrdersState* state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveOrdersState* m_state;
};

// Shimmering placeholders: a header card and a column of order cards.
class StageSkeleton : public QWidget {
public:
    explicit StageSkeleton(QWidget* parent = nullptr);
    void setCards(int n);
    int cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_cards = 4;
};
