#pragma once

// The frame of the dashboard's analytics cards, and the pieces the three
// cards share: the range pills, the grey box of an empty chart and the
// placeholders shown while a card loads for the first time.

#include "screens/dashboard/dashboard_records.h"
#include "widgets/card_panel.h"

class ChipTabBar;
class DashboardCardState;
class PlainLabel;
class QStackedWidget;
class QVBoxLayout;

// A white rounded card with a thin border and a soft shadow. Its padding is
// the card's own on tablet and phone widths; on desktop widths each side is
// scaled by the page frame's compact scale and kept at least 8.
class DashboardCardShell : public CardPanel {
    Q_OBJECT
public:
    explicit DashboardCardShell(QWidget* parent = nullptr);

    // The window width the card lays out for.
    double windowWidth() const;
    bool isDesktop() const { return windowWidth() >= 1180; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The width class changed (padding, sizes): the card lays itself out again.
    virtual void widthChanged() {}

private:
    void applyPadding();
    int m_widthClass = -1;
};

// A card over one DashboardCardState with the range pills: two pages, the
// placeholders while the first load runs and the content after it, and the
// pills choosing the state's range.
class DashboardRangeCard : public DashboardCardShell {
    Q_OBJECT
public:
    ChipTabBar* pills() const { return m_pills; }

protected:
    explicit DashboardRangeCard(QWidget* parent = nullptr);

    // The content page's column (no margins, 10 apart) with `title` and the
    // range pills ("<pillsPrefix>RangePills") at its top. From now on the
    // pills select `state`'s range and every change of it calls refresh().
    QVBoxLayout* buildContent(DashboardCardState* state, QWidget* title, const QString& pillsPrefix);
    bool hasContent() const { return m_pages != nullptr; }
    // Shows `skeleton` (built for the current width) in place of the
    // placeholders shown before.
    void setSkeleton(QWidget* skeleton);
    // The page the state asks for, and the pills on its range.
    void showState();
    virtual void refresh() = 0;

private:
    DashboardCardState* m_rangeState = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_skeleton = nullptr;
    ChipTabBar* m_pills = nullptr;
};

namespace dashboard {

// "Today", "Week", "Month" as chips; the current one is filled yellow.
ChipTabBar* rangePills(const QString& objectPrefix, QWidget* parent = nullptr);
int indexOf(RevenueRange range);

// A grey rounded box of `height` with `text` centred in it.
CardPanel* emptyBox(const QString& text, int height, PlainLabel** label = nullptr);

// Placeholders in the card's arrangement: a title, three pills, a line, then
// `blocks` blocks of `blockHeight`.
QWidget* cardSkeleton(int blocks, int blockHeight, QWidget* parent = nullptr);

} // namespace dashboard
