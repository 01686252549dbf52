#pragma once

// The order details page without its widgets: the one read of the order and
// its outcome.

#include "services/screen_state.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>

// The page's state: the one load and its outcome.
class OrderDetailsState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString loadErrorText = QStringLiteral("Unable to load order right now.");

    explicit OrderDetailsState(QString orderId, QObject* parent = nullptr);

    const QString& orderId() const { return m_orderId; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    const std::optional<Json>& order() const { return m_order; }

    // Fetches and normalises the order under the page's scope: closing the
    // page aborts it, and a result that arrives after the state is gone is
    // dropped. A failure is reported (a bad gateway offers the shared dialog).
    QCoro::Task<void> load();


private:
    QString m_orderId;
    bool m_loading = true;
    std::optional<QString> m_errorText;
    std::optional<Json> m_order;
};
