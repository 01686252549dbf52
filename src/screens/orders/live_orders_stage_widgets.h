#pragma once

// The pieces of the live orders page: the stage tabs, the period pills, the
// header card of the shown stage and the placeholders while it loads.

#include "models/order_record.h"
#include "screens/orders/live_order_card_readers.h"
#include "widgets/card_panel.h"

#include <QAbstractButton>
#include <QWidget>

class LiveOrdersState;
class QVariantAnimation;

namespace live_orders {

// Durations of the page's motion.
constexpr int chipFillMs = 180;
constexpr int chipCountMs = 160;
constexpr int filtersMs = 220;
constexpr int stageMs = 260;
// The new stage content starts this fraction of its height lower.
constexpr double stageSlide = 0.018;

// A 0..1 animation of `ms` owned by `parent`.
QVariantAnimation* motion(QObject* parent, int ms, QEasingCurve::Type curve = QEasingCurve::OutCubic);

} // namespace live_orders

// One stage tab: glyph on a tinted square, the label and the count badge.
// On screen, its fill changes over 180 ms and a new count scales and fades
// in over 160 ms.
class StageChip : public QAbstractButton {
    Q_OBJECT
public:
    StageChip(AdminOrderBucket stage, QWidget* parent = nullptr);
    AdminOrderBucket stage() const { return m_stage; }
    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    // Never squeezed below its measure: the count is never cut.
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Smaller type and spacing, where the row would not fit otherwise.
    void setCompact(bool compact);
    // The chip's width in either form.
    int widthFor(bool compact) const;
    bool isCompact() const { return m_compact; }
    QVariantAnimation* countAnimation() const { return m_countAnim; }
    QVariantAnimation* fillAnimation() const { return m_fillAnim; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdminOrderBucket m_stage;
    int m_count = 0;
    bool m_selected = false;
    bool m_compact = false;
    double m_fill = 0;      // 0 white .. 1 the selected fill
    double m_countIn = 1;   // 0 .. 1 while a new count comes in
    QVariantAnimation* m_countAnim;
    QVariantAnimation* m_fillAnim;
};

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
