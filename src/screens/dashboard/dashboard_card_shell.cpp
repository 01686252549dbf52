/*
 * Builds the dashboard's analytics card frame and the widgets the cards share. DashboardCardShell
 * recomputes its padding from the window width on every resize and show, and calls widthChanged()
 * only when the width class changes. DashboardRangeCard stacks a placeholder page at index 0 over
 * the content page, wires its range pills to the card state and refreshes on every state change.
 * showState() picks which page shows. The dashboard helpers build the pills, the empty-chart box
 * and the placeholder page.
 */
#include "screens/dashboard/dashboard_card_shell.h"

#include "screens/dashboard/dashboard_card_state.h"
#include "screens/dashboard/dashboard_values.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_skeleton.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/labels.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

DashboardCardShell::DashboardCardShell(QWidget* parent)
    : CardPanel(Tone::raised, parent)
{
    applyPadding();
}

double DashboardCardShell::windowWidth() const { return AdaptiveAdminScaffold::windowWidthOf(this); }

void DashboardCardShell::applyPadding()
{
    const double w = windowWidth();
    const int side = qRound(dashboard::cardShellPadding(dashboard::cardPadding(w), w));
    setPadding(side);
    // The classes break at 768 and 1180, so a width of 900 gives class 1. m_widthClass starts at
    // -1, so the first call always reports a change.
    const int widthClass = w >= 1180 ? 2 : (w >= 768 ? 1 : 0);
    if (widthClass != m_widthClass) {
        m_widthClass = widthClass;
        widthChanged();
    }
}

void DashboardCardShell::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    applyPadding();
}

void DashboardCardShell::showEvent(QShowEvent* event)
{
    CardPanel::showEvent(event);
    applyPadding();
}

DashboardRangeCard::DashboardRangeCard(QWidget* parent) : DashboardCardShell(parent) {}

QVBoxLayout* DashboardRangeCard::buildContent(DashboardCardState* state, QWidget* title, const QString& pillsPrefix)
{
    m_rangeState = state;
    // The content page is added here; setSkeleton() inserts the placeholders at index 0 in front
    // of it, which is the order showState() reads.
    m_pages = new QStackedWidget;
    bodyLayout()->addWidget(m_pages);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(title);
    m_pills = dashboard::rangePills(pillsPrefix);
    column->addWidget(m_pills);
    m_pages->addWidget(content);
    connect(m_pills, &ChipTabBar::currentChanged, this,
        [this](int index) { m_rangeState->selectRange(dashboard::allRanges.value(index)); });
    connect(state, &DashboardCardState::changed, this, [this] { refresh(); });
    return column;
}

void DashboardRangeCard::setSkeleton(QWidget* skeleton)
{
    if (m_skeleton) {
        m_pages->removeWidget(m_skeleton);
        // The old placeholder page leaves the stack before its deferred deletion, so the content
        // stays at index 1.
        m_skeleton->deleteLater();
    }
    m_skeleton = skeleton;
    m_pages->insertWidget(0, m_skeleton);
}

void DashboardRangeCard::showState()
{
    m_pages->setCurrentIndex(m_rangeState->showsSkeleton() ? 0 : 1);
    // Blocks the pills' signals, so moving them to the state's range does not call selectRange
    // back.
    const QSignalBlocker block(m_pills);
    m_pills->setCurrentIndex(dashboard::indexOf(m_rangeState->range()));
}

namespace dashboard {

int indexOf(RevenueRange range) { return int(allRanges.indexOf(range)); }

ChipTabBar* rangePills(const QString& objectPrefix, QWidget* parent)
{
    auto* pills = new ChipTabBar(parent);
    pills->setObjectName(objectPrefix + QStringLiteral("RangePills"));
    pills->setTabs({QStringLiteral("Today"), QStringLiteral("Week"), QStringLiteral("Month")});
    for (int i = 0; i < pills->count(); ++i)
        pills->chip(i)->setObjectName(objectPrefix + QStringLiteral("Pill") + pills->tabs().at(i));
    return pills;
}

CardPanel* emptyBox(const QString& text, int height, PlainLabel** label)
{
    auto* box = new CardPanel(CardPanel::Tone::muted);
    box->setRadius(14);
    box->setPadding(12);
    box->setFixedHeight(height);
    PlainLabel* l = ui::wrappedLabel(text, ui::mutedStyle());
    l->setAlignment(Qt::AlignCenter);
    box->bodyLayout()->addWidget(l, 1);
    if (label)
        *label = l;
    return box;
}

QWidget* cardSkeleton(int blocks, int blockHeight, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new AppSkeleton(160, 18, AppSkeleton::Shape::Rectangle, 8));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    for (int i = 0; i < 3; ++i)
        pills->addWidget(new AppSkeleton(72, 32, AppSkeleton::Shape::Rectangle, 16));
    pills->addStretch(1);
    column->addLayout(pills);
    column->addWidget(new AppSkeleton(220, 12, AppSkeleton::Shape::Rectangle, 6));
    for (int i = 0; i < blocks; ++i)
        column->addWidget(AppSkeleton::block(blockHeight));
    return page;
}

} // namespace dashboard
