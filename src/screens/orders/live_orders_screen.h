#pragma once

// The live orders page: stage tabs with counts, the period pills of the closed
// stages, and the order cards of the shown stage in one to three columns. A
// thin view over LiveOrdersState.

#include "screens/orders/live_order_card.h"
#include "screens/orders/live_orders_grid.h"
#include "screens/orders/live_orders_stage_widgets.h"
#include "screens/orders/live_orders_state.h"
#include "widgets/load_failure_view.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class AppTopBar;
class GestureLock;
class AppTextButton;
class FadeOutPicture;
class FadeSlideEffect;
class PlainLabel;
class QScrollArea;
class QVariantAnimation;

class LiveOrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit LiveOrdersScreen(QWidget* parent = nullptr);
    ~LiveOrdersScreen() override;

    LiveOrdersState* state() const { return m_state; }
    AppTopBar* topBar() const { return m_bar; }
    ChipTab* chip(AdminOrderBucket stage) const;
    FilterPill* pill(DeliveredFilter filter) const;
    LiveOrdersGrid* grid() const { return m_grid; }
    // The lock that lets one gesture act on one card once.
    GestureLock* gestureLock() const { return m_gesture; }
    QWidget* stageHeader() const { return m_header; }
    QWidget* placeholders() const { return m_skeleton; }
    PlainLabel* messageLabel() const { return m_messageLabel; }
    // In place of the orders while their poll fails.
    LoadFailureView* failureView() const { return m_failure; }
    QWidget* messageCard() const { return m_messageCard; }
    PlainLabel* swipeHint() const { return m_hint; }
    AppTextButton* retryButton() const { return m_retry; }
    QWidget* progressIndicator() const { return m_spinner; }
    QScrollArea* ordersList() const { return m_list; }
    QWidget* filtersRow() const { return m_filters; }
    QScrollArea* stageTabs() const { return m_tabs; }
    // The stage content (header, cards and states) and its switch animation.
    QWidget* stageContent() const { return m_stage; }
    QVariantAnimation* stageTransition() const { return m_stageAnim; }
    QVariantAnimation* filtersTransition() const { return m_filtersAnim; }
    // How near the end of the list a scroll asks for the next page.
    static constexpr int loadMoreEdgePx = 180;
    // The storage key of the tab row's scroll offset.
    static inline const QString stageTabsStorageKey = QStringLiteral("live_orders_stage_tabs");

    // The card's print button: the receipt print page of the order, with its
    // details read first when the card has no detailed items.
    QCoro::Task<void> openReceiptForOrder(QString orderId, Json source);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A card's button asks before it acts (see GestureLock); `showsBusy`:
    // the card shows busy until the gesture is over.
    bool actOnce(const QString& id, bool showsBusy);
    void syncCardsBusy();
    void syncTabs();
    // The chips take their compact form when the row is too narrow for the full one.
    void fitStageTabs();
    void syncContent();
    void syncHint();
    // The list's end is within loadMoreEdgePx of the view.
    bool listEndInReach() const;
    // After the rows or the layout changed: the next page when the end shows.
    void checkListEnd();
    // Opens the order's details page.
    void openOrderDetails(const QString& orderId);
    // Tab and pill taps: what the stage content shows now fades out over the new content.
    void onStageTapped(AdminOrderBucket stage);
    void onFilterTapped(DeliveredFilter filter);
    QPixmap pictureOfStage() const;
    void startStageTransition(const QPixmap& before);
    void showStageProgress(double t);
    void restoreStageTabsOffset();
    // The parts the page is built from.
    void wireCardActions();
    QWidget* buildStageTabs();
    QWidget* buildFilterPills();
    QWidget* buildStageContent();
    void setUpMotion(QWidget* content);
    void keepTabsOffsetAndPaging();
    void connectState();

    LiveOrdersState* m_state;
    OrderCardActions m_actions;
    GestureLock* m_gesture = nullptr;
    QString m_busyHeld; // the order whose card shows busy for the gesture
    AppTopBar* m_bar = nullptr;
    QScrollArea* m_list = nullptr;
    PlainLabel* m_hint = nullptr;
    ChipTabBar* m_stageBar = nullptr;
    QWidget* m_filters = nullptr;
    QList<FilterPill*> m_pills;
    QWidget* m_header = nullptr;
    QWidget* m_skeleton = nullptr;
    QWidget* m_messageCard = nullptr;
    PlainLabel* m_messageLabel = nullptr;
    LoadFailureView* m_failure = nullptr;
    LiveOrdersGrid* m_grid = nullptr;
    QWidget* m_spinner = nullptr;
    AppTextButton* m_retry = nullptr;
    bool m_isDispatcher = false;

    QScrollArea* m_tabs = nullptr;
    double m_stageTabsOffset = 0;
    QWidget* m_stage = nullptr;
    FadeSlideEffect* m_stageEffect = nullptr;
    FadeOutPicture* m_stageBefore = nullptr;
    QVariantAnimation* m_stageAnim = nullptr;
    QString m_stageIdentity;
    std::optional<QPixmap> m_tapPicture; // taken by a tap before the state changes
    FadeSlideEffect* m_filtersEffect = nullptr;
    QVariantAnimation* m_filtersAnim = nullptr;
    QString m_filtersIdentity;
};
