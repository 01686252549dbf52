#pragma once

// The delivery desk: for the chosen branch, today's active, delayed and done
// deliveries, and four tabs (overview, queue, riders, cash). A thin view over
// DeliveryManagementState; the content is built again after each change.

#include "models/drawer_dest.h"
#include "screens/delivery/delivery_management_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class ChipTabBar;
namespace delivery {
class StaticMapImages;
}
class ScreenBody;
class AppButtonBase;
class LoadFailureView;

class DeliveryManagementScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactBelow = 620;   // body width
    static constexpr int twoColumnsFrom = 860; // tab width

    explicit DeliveryManagementScreen(QWidget* parent = nullptr);
    ~DeliveryManagementScreen() override;

    DeliveryManagementState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    LoadFailureView* failureView() const { return m_failure; }
    bool isCompact() const { return m_compact; }
    bool usesTwoColumns() const { return m_twoColumns; }
    // The width the content column has.
    int contentWidth() const;

    static bool compactFor(int bodyWidth) { return bodyWidth < compactBelow; }
    delivery::StaticMapImages* mapImages() const { return m_mapImages; }
    QString selectedRiderKey() const { return m_selectedRiderKey; }
    const QHash<QString, QByteArray>& markerIcons() const { return m_markerIcons; }
    static bool twoColumnsFor(int tabWidth, bool compact) { return !compact && tabWidth >= twoColumnsFrom; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void updateWidthClass();
    QWidget* buildHeader();
    // The line above the header's figures when today's summary could not be read.
    QWidget* buildSummaryFailure();
    QWidget* buildTabBar();
    // A tab of cards: `top` (its filter or header), then the cards in the
    // grid, or `emptyText` in a card when there are none.
    QWidget* buildListTab(const QString& objectName, QWidget* top, const QList<QWidget*>& cards, const QString& emptyText);
    // The filter pills of a tab; a pick runs `select` with the picked value.
    QWidget* buildFilterStrip(const QStringList& values, const QString& selected,
        QCoro::Task<void> (DeliveryManagementState::*select)(QString));
    QWidget* buildQueueTab();
    QWidget* buildOrderCard(const Json& row, bool unassignedView);
    // A card's button action: `op` run on the card's record.
    using CardOperation = QCoro::Task<void> (DeliveryManagementState::*)(Json);
    std::function<void()> rowAction(CardOperation op, const Json& row);
    // A card's buttons in a wrapping row, disabled while the record `key` is
    // busy and kept to follow it (showBusy).
    QWidget* actionRow(const QList<AppButtonBase*>& buttons, const QString& key, bool busy);
    QWidget* buildOverviewTab();
    QWidget* buildRiderCard(const Json& row);
    void prepareMarkerIcons(const QList<Json>& mapped);
    QWidget* buildRidersTab();
    QWidget* buildCashTab();
    void showBusy(const QString& key, bool busy);
    void run(QCoro::Task<void> task);

    DeliveryManagementState* m_state = nullptr;
    ScreenBody* m_body = nullptr;
    LoadFailureView* m_failure = nullptr;
    bool m_started = false;
    bool m_compact = false;
    bool m_twoColumns = false;
    // The overview map's pictures, the picked rider and the marker pictures by status.
    delivery::StaticMapImages* m_mapImages = nullptr;
    QString m_selectedRiderKey;
    QHash<QString, QByteArray> m_markerIcons;
    // The action buttons of each order and rider card, by action key.
    QMultiHash<QString, QPointer<AppButtonBase>> m_actionButtons;
};
