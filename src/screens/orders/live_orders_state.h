#pragma once

// The live orders page without its widgets: the shown stage and periods, the
// order stream of the shown list with its cache per stream key, paging of the
// closed stages, the stage counts and their timers, the optimistic moves of
// the cards and their details cache. It owns the order actions
// (LiveOrderActionsState) and the incoming-order check
// (LiveOrdersIncomingState), which report through it. Tests drive it without
// painting; LiveOrdersScreen is a thin view over it.

#include "models/branch.h"
#include "models/order_record.h"
#include "screens/orders/incoming_order_content.h"
#include "screens/orders/live_order_actions_state.h"
#include "screens/orders/live_orders_incoming_state.h"
#include "screens/orders/live_order_card_readers.h"
#include "screens/orders/order_poll_failure.h"
#include "services/accepted_order_receipts.h"
#include "services/branch_selection.h"
#include "services/keyed_list_model.h"
#include "services/optimistic_order_moves.h"
#include "services/paged_loader.h"
#include "services/screen_state.h"
#include "helpers/json.h"
#include "helpers/single_flight.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class OrderWatch;
class ClockTimer;

// The rows on screen: the orders of the shown stage keyed by order id (see
// KeyedListModel), each over its cached details (the card source); a new
// stage resets the model.
class LiveOrdersRowModel : public KeyedListModel<Json> {
    Q_OBJECT
public:
    using KeyedListModel<Json>::KeyedListModel;
    void setRows(const QList<Json>& rows, AdminOrderBucket shownBucket, const QHash<QString, Json>& details = {});
    AdminOrderBucket shownBucket() const { return m_bucket; }

private:
    AdminOrderBucket m_bucket = AdminOrderBucket::newOrders;
    bool m_hasBucket = false;
};

// What the stage content shows besides the cards.
struct StageContent {
    enum class Phase { waiting, error, ready };
    QString key;
    Phase phase = Phase::waiting;
    int headerCount = 0;
    QString emptyMessage; // "" when there are rows (or not ready)
    bool loadingMore = false;
    bool showRetry = false;
    bool operator==(const StageContent&) const = default;
};

class LiveOrdersState : public ScreenState {
    Q_OBJECT
public:
    // A failed poll: the card's line and the line under it.
    static inline const QString& noOrdersText = order_poll_failure::title;
    static inline const QString& pollFailedText = order_poll_failure::detail;
    // While the shown stage's poll fails: both lines, without Retry (the poll goes on).
    std::optional<LoadFailure> loadFailure() const override;
    static inline const QString retryLoadingText = QStringLiteral("Retry loading more");
    static constexpr int openStageSize = 200;
    static constexpr int closedPageSize = 10;

    explicit LiveOrdersState(QObject* parent = nullptr);
    ~LiveOrdersState() override;

    // ---- start and close ------------------------------------------------------------
    // Reads the branch, starts the stream, the counts, the incoming check and
    // both timers, and listens to the branch list.
    void start();
    // Stops the timers and the stream and aborts the loads and polls still
    // running; the order actions already sent run to their end on the backend
    // and only their results are dropped.
    void close() override;
    bool isOpen() const { return m_open; }


    // ---- what the page shows ----------------------------------------------------------
    AdminOrderBucket selectedBucket() const { return m_selectedBucket; }
    DeliveredFilter deliveredFilter() const { return m_deliveredFilter; }
    DeliveredFilter cancelledFilter() const { return m_cancelledFilter; }
    // The period pill that is selected on the shown stage.
    DeliveredFilter shownFilter() const;
    std::optional<QString> branchId() const { return m_branchId; }
    std::optional<Branch> selectedBranch() const { return m_branch.branch(); }
    QString subtitle() const { return m_subtitle; }
    const QMap<AdminOrderBucket, int>& bucketCounts() const { return m_bucketCounts; }
    int chipCountFor(AdminOrderBucket stage) const;
    int selectedCount() const;
    QString ordersStreamKey() const { return m_ordersStreamKey; }
    const QHash<QString, QList<Json>>& rowsByStreamKey() const { return m_rowsByStreamKey; }
    const QSet<QString>& loadedStreamKeys() const { return m_loadedStreamKeys; }
    bool hasLoadedOrders() const { return m_hasLoadedOrders; }
    // The paging of a closed stage's list (its key "" on an open stage).
    const PagedLoader& paging() const { return m_paging; }
    QString terminalStreamKey() const { return m_paging.key(); }
    const QList<Json>& terminalExtraRows() const { return m_paging.extraRows(); }
    int terminalNextPage() const { return m_paging.nextPage(); }
    bool terminalHasMore() const { return m_paging.hasMore(); }
    bool terminalLoadingMore() const { return m_paging.isLoading(); }
    std::optional<QString> terminalLoadMoreError() const { return m_paging.error(); }
    const QHash<QString, OptimisticOrderTransition>& optimisticTransitions() const { return m_moves.transitions(); }
    const QHash<QString, Json>& orderCardDetails() const { return m_orderCardDetails; }
    const StageContent& content() const { return m_content; }
    // While held, the rows on screen stay as they are, the order that just
    // acted included (the page's gesture lock: nothing moves under the
    // pointer mid-gesture); what changed meanwhile shows once released. A
    // switch to another list is shown at once.
    void holdRows(bool held);
    bool rowsHeld() const { return m_rowsHeld; }
    LiveOrdersRowModel* rowsModel() { return &m_model; }
    const QueuedSingleFlight& countsFlight() const { return m_counts; }
    OrderWatch* orderWatch() const { return m_watch.get(); }
    // The current stream has delivered rows or an error.
    bool hasStreamResult() const { return m_bindingReceived; }

    // ---- taps ---------------------------------------------------------------------
    void selectStage(AdminOrderBucket stage);
    void selectFilter(DeliveredFilter filter);
    // The page shown again: follows a branch chosen elsewhere meanwhile (see
    // BranchSelection: the console's choice, else the branch shown while it
    // exists, else the first branch, adopted for the console).
    void applyBranchList();
    // The view's list near its end. Staff scrolled there: the next page of a
    // closed stage loads (a failed one is tried again).
    void scrolledNearEnd();
    // The list's end shows after a change of its rows (a list shorter than the
    // page): the next page loads, unless the last one failed (then only a
    // scroll or the retry button tries again, never a loop of retries).
    void endInView();

    // ---- the actions and the incoming check, owned by the page ------------------------------
    LiveOrderActionsState& orderActions() { return m_orderActions; }
    LiveOrdersIncomingState& incoming() { return m_incoming; }

    // ---- streams, paging, counts ---------------------------------------------------------
    QString buildStreamKey() const;
    QString streamKeyForBucket(AdminOrderBucket bucket) const;
    static std::optional<AdminOrderBucket> bucketFromStreamKey(const QString& streamKey);
    void ensureOrdersStream();
    static QList<Json> mergeRowsById(const QList<Json>& first, const QList<Json>& second);
    QCoro::Task<void> loadMoreTerminalOrders();
    QCoro::Task<void> refreshBucketCounts();

    // ---- the cards: optimistic moves and their details ------------------------------------------
    void applyOptimisticOrderTransition(const QString& action, const QString& status, const QString& orderId,
        const Json& source, const Json* response = nullptr);
    std::optional<Json> buildOptimisticSeedRow(const QString& orderId, const Json* response, const Json& source,
        const QString& status) const;
    // The rows to show: `rows` itself (shared, not copied) when nothing is pending.
    QList<Json> applyOptimisticFilter(const QList<Json>& rows, const QString& streamKey);
    void pruneExpiredOptimisticTransitions();
    QCoro::Task<std::optional<Json>> fetchAndCacheOrderDetails(QString orderId);
    // Caches an order's details for its card (shown at once when `show`).
    void keepOrderDetails(const QString& id, const Json& details, bool show = false);
    // The row merged over its cached details.
    Json orderCardSource(const Json& row) const { return live_orders::orderCardSource(row, m_orderCardDetails); }

    // Queues a details read for up to 8 of the first 24 rows that have no
    // detailed items and are neither cached nor queued; the reads start after
    // the current frame.
    void scheduleOrderCardDetailsPrefetch(const QList<Json>& rows);
    // One queued read: caches what it gets; a failure leaves the order to a later prefetch.
    QCoro::Task<void> loadOrderDetailsForCard(QString orderId);

    // The order map to print: `response` or the row over its cached details,
    // with `id`; read from the backend (and cached while `page` is open) when
    // it has no detailed items. A failing read leaves the row in use.
    static QCoro::Task<Json> printableOrderSource(QPointer<LiveOrdersState> page, QString orderId, Json row,
        std::optional<Json> response = std::nullopt);

    // The accepted order the receipt steps after an acceptance print and
    // send (see accepted_order_receipts); they report to `page` while it is open.
    static accepted_order_receipts::AcceptedOrder acceptedOrder(
        QPointer<LiveOrdersState> page, const QString& orderId, const std::optional<Json>& response, const Json& source);

    // One list delivered by the current stream (the watch calls it).
    void onOrdersReceived(const QList<Json>& rows);

    // The orders whose card details are being read.
    QSet<QString> orderCardDetailsLoading;

signals:
    void countsChanged();
    void contentChanged();
    void incomingCheckRequested();
    // The current stream delivered a list (changed or not).
    void ordersDelivered();

private:
    void onOrdersError(std::exception_ptr error);
    void rebuildContent();
    void rememberSelectedBucketCount(int count);
    // An open stage's tab: `onPage` (the orders its page holds), or past a
    // full page the backend's count of the stage.
    int openStageCount(AdminOrderBucket stage, int onPage) const;
    void afterFrame(std::function<void()> work);
    void startIncomingCheck();
    void updateSubtitle();
    // The shown branch changed: a switch from another branch clears what was
    // cached for it; the lists, counts and incoming check start again.
    void followBranch(const std::optional<QString>& branchId);
    AdminOrderTimeFilter periodOf(AdminOrderBucket bucket) const;
    QString trimmedBranch() const { return m_branchId.value_or(QString()).trimmed(); }

    bool m_open = false;
    bool m_started = false;
    AdminOrderBucket m_selectedBucket = AdminOrderBucket::newOrders;
    DeliveredFilter m_deliveredFilter = DeliveredFilter::today;
    DeliveredFilter m_cancelledFilter = DeliveredFilter::today;
    BranchSelection m_branch;
    std::optional<QString> m_branchId; // m_branch's, as the streams use it
    QString m_subtitle = QStringLiteral("Loading...");
    QMap<AdminOrderBucket, int> m_bucketCounts;
    // Per stage, how many orders the backend counts in all pages of the
    // stage's list (its counts page says so); the chip of a full open stage
    // shows it.
    QMap<AdminOrderBucket, qint64> m_bucketTotals;

    std::unique_ptr<OrderWatch> m_watch;
    QString m_ordersStreamKey;
    // The binding of the stream: what it last delivered.
    bool m_bindingReceived = false;
    std::optional<QList<Json>> m_snapshotRows;
    std::exception_ptr m_snapshotError;

    QHash<QString, QList<Json>> m_rowsByStreamKey;
    QSet<QString> m_loadedStreamKeys;
    bool m_hasLoadedOrders = false;
    PagedLoader m_paging{closedPageSize, order_record::orderId};

    QueuedSingleFlight m_counts;
    ClockTimer* m_countsTimer = nullptr;
    ClockTimer* m_incomingCheckTimer = nullptr;

    OptimisticOrderMoves m_moves;
    // The details read for the cards, by order id. Past maxOrderCardDetails
    // entries, those of orders no list shows any more are dropped.
    static constexpr qsizetype maxOrderCardDetails = 400;
    void trimOrderCardDetails();
    QHash<QString, Json> m_orderCardDetails;

    StageContent m_content;
    LiveOrdersRowModel m_model;
    bool m_rowsHeld = false;
    bool m_rebuildHeld = false; // a rebuild waits for the hold to end

    // Last, so that they go first: their requests end before the page's data.
    LiveOrderActionsState m_orderActions{*this};
    LiveOrdersIncomingState m_incoming{*this};
};
