#pragma once

// The promotions page without its widgets: the selected branch's banners in
// the order shown, loading, drops and the order save that follows each drop.

#include "models/promo_admin.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariant>

class PromotionsState final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionsState)
public:
    static inline const QString orderUpdatedMessage = QStringLiteral("Promotion order updated.");
    static inline const QString savedMessage = QStringLiteral("Promotion saved.");
    // The order save runs under actions() with this key.
    static inline const QString orderSaveAction = QStringLiteral("saveOrder");

    explicit PromotionsState(QObject* parent = nullptr);

    // Starts the first load without waiting for it.
    void start();

    const QList<PromoAdmin>& promos() const { return m_promos; }
    bool isLoading() const { return m_loading; }
    bool isSavingOrder() const { return actions().isBusy(orderSaveAction); }
    bool isOrderDirty() const { return m_orderDirty; }
    int activeCount() const;

    // Loads the branch's banners; the last load to finish sets the list. A
    // failure keeps the list shown and reports the generic failure.
    QCoro::Task<void> loadPromos();

    // A row dropped by the user: `newIndex` counts places before the dragged
    // row is removed. Ignored while an order save runs; otherwise a change
    // of order is shown at once and saved without waiting. True when the
    // order changed.
    bool drop(int oldIndex, int newIndex);
    // Saves the shown order when it was changed and no save runs.
    QCoro::Task<void> persistOrder();

    // The editor was closed with `result`: after a save or a delete (true)
    // the list is loaded again and "Promotion saved." follows.
    QCoro::Task<void> editorClosed(QVariant result);

    // The backend's banners in the order to show.
    static QList<PromoAdmin> orderedPromos(const QList<Json>& rows);
    // The shown order with the answer's values; banners only the answer
    // lists go last.
    static QList<PromoAdmin> mergeByDesiredOrder(const QList<PromoAdmin>& desired, const QList<Json>& rows);
    // "Item", "Category" or "External URL".
    static QString promoActionLabel(const QString& actionType);


private:
    void reportGenericFailure(std::exception_ptr error);

    QList<PromoAdmin> m_promos;
    bool m_loading = true;
    bool m_orderDirty = false;
};
