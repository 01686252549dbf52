#pragma once

// The sales by category card: the branch's revenue split over the menu
// categories as a ring with the total in its centre and a legend below;
// hovering a slice or clicking a legend row picks a category.

#include "screens/dashboard/dashboard_card_shell.h"
#include "screens/dashboard/dashboard_card_state.h"

#include <QAbstractButton>

class ChipTabBar;
class PlainLabel;
class QStackedWidget;
class QVBoxLayout;

// The ring: one slice per category, clockwise from the top, the picked slice
// wider, 2 px gaps, and the total in a white box in the hole.
class CategoryRing : public QWidget {
    Q_OBJECT
public:
    explicit CategoryRing(SalesByCategoryState* state, QWidget* parent = nullptr);

    void setDesktop(bool desktop);
    // The slice under `pos`, -1 for the hole, the outside or no slice.
    int sliceAt(const QPointF& pos) const;
    // A point in the middle of slice `index` (for pointing at it).
    QPointF sliceCentre(int index) const;
    // Radii at the current size: the hole, and the outer edge of a slice.
    qreal holeRadius() const;
    qreal outerRadius(bool picked) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal scale() const;
    QList<qint64> revenues() const;

    // How far slice `index` stands out, between its plain and picked radius.
    qreal pickProgress(int index) const;

    SalesByCategoryState* m_state;
    bool m_desktop = true;
    // A new pick grows its slice (and shrinks the one before) over 150 ms.
    int m_picked = -1;
    int m_previous = -1;
    class QVariantAnimation* m_anim;
};

// One legend row: the colour dot, the name, the share and the amount.
class CategoryLegendRow : public QAbstractButton {
    Q_OBJECT
public:
    CategoryLegendRow(const CategoryRow& row, const QColor& color, const QString& share, QWidget* parent = nullptr);
    void setPicked(bool picked);
    bool isPicked() const { return m_picked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CategoryRow m_row;
    QColor m_color;
    QString m_share;
    bool m_picked = false;
};

class SalesByCategoryCard : public DashboardRangeCard {
    Q_OBJECT
public:
    explicit SalesByCategoryCard(const std::optional<QString>& branchId = std::nullopt, QWidget* parent = nullptr);
    ~SalesByCategoryCard() override;

    SalesByCategoryState* state() const { return m_state; }
    CategoryRing* ring() const { return m_ring; }
    QList<CategoryLegendRow*> legendRows() const { return m_legendRows; }
    // The line under the ring ("Tap a slice ..." or the picked category).
    QString pickText() const;

    static QString rangeLine(SalesRange range);

protected:
    void widthChanged() override;

private:
    void refresh() override;
    void rebuildLegend();

    SalesByCategoryState* m_state;
    PlainLabel* m_rangeLine = nullptr;
    CategoryRing* m_ring = nullptr;
    CardPanel* m_empty = nullptr;
    PlainLabel* m_pick = nullptr;
    QVBoxLayout* m_legend = nullptr;
    QList<CategoryLegendRow*> m_legendRows;
    std::optional<SalesByCategoryResult> m_legendOf;
    PlainLabel* m_refreshing = nullptr;
};
