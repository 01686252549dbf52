#pragma once

#include "models/branch.h"
#include "helpers/async.h"
#include "helpers/json.h"
#include "services/backend_outage_log.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ClockTimer;

// The channel on which the branch service publishes every branch list.
// Listeners connect to `published`; the channel is never closed.
class BranchListChannel : public QObject {
    Q_OBJECT
signals:
    void published(const QList<Branch>& branches);
};

// The branches the signed-in staff member may see, and the selected branch,
// kept across restarts. One instance for the whole process.
class BranchService {
public:
    static inline const QString selectedBranchKey = QStringLiteral("admin_selected_branch_id");
    static inline const QString selectedApiBranchKey = QStringLiteral("admin_selected_api_branch_id");

    static BranchService& instance();
    // Starts a fresh instance (tests only; the previous one is left to finish its work).
    static void resetForTests();

    // Reads the stored selection once per run; a caller that comes while the
    // read is running waits for it.
    QCoro::Task<void> ensureSelectedBranchLoaded();

    // The branch chosen by the user, whatever form its id has.
    std::optional<QString> selectedBranchId() const { return m_selectedBranchId; }
    // The branch id that backend calls use, as stored.
    std::optional<QString> selectedApiBranchId() const { return m_selectedApiBranchId; }

    // Sets the plain selection, and the API selection too when the id is a UUID.
    // Storage completes in the background.
    void setSelectedBranchId(const std::optional<QString>& id);
    // Sets the API selection alone. Storage completes in the background.
    void setSelectedBranchIdForApi(const std::optional<QString>& id);
    // The API selection when it is a UUID, else the plain selection when that
    // is one, else none.
    std::optional<QString> selectedBranchIdForApi() const;
    // Drops an API selection that is not a UUID.
    void clearSelectedBranchIfInvalidForApi();

    QCoro::Task<void> persistSelectedBranchId();
    QCoro::Task<void> persistSelectedApiBranchId();

    // ---- branch list ----
    // The channel of branch lists. The first call starts a refresh and the
    // periodic refresh; every call made while a list is known publishes that
    // list again right after the current event (to every listener).
    BranchListChannel* branchesStream();
    // Reloads the list. A call while a refresh runs starts none of its own: it
    // ends when that refresh has ended (its failure is the first caller's), so
    // the caller reads the list it brought.
    QCoro::Task<void> refreshBranches();
    // The list last published.
    const QList<Branch>& branches() const { return m_branches; }
    bool isRefreshing() const { return m_refreshing; }

    // The session changed hands (a sign-out, a wipe): the list, the cached
    // settings, hours and reasons of the last member are forgotten, nothing is
    // published, and a refresh still running for that member publishes nothing
    // when it ends. The timer and the channel stay.
    void forgetMember();
    // Starts afresh for the member who has just signed in (see forgetMember),
    // loads that member's list (published as any refresh) and checks
    // the selection against it: a selection outside the list gives way to the
    // list's first branch, or to none when the list is empty; no selection
    // stays none. When the list cannot be loaded a selection other than
    // `trusted` is dropped (pages then adopt the first branch of the list once
    // one arrives). Never fails.
    QCoro::Task<void> settleSelectionForMember(std::optional<QString> trusted = std::nullopt);
    // The trimmed name of the first branch of the last accessible-branches
    // answer when that answer was fetched with `accessToken` ("" for an empty
    // answer); none otherwise. Lets the restaurant's name come from the list
    // the sign-in loaded instead of asking again.
    std::optional<QString> firstBranchNameAnsweredFor(const QString& accessToken) const;
    // Drops a selection that is neither in the list last published nor `trusted`.
    void dropUnverifiedSelection(const std::optional<QString>& trusted);

    // ---- delivery settings, opening hours, activation ----
    // The default delivery settings map (never cached).
    static Json defaultDeliverySettings();
    QCoro::Task<Json> getBranchDeliverySettings(QString branchId);
    QCoro::Task<Json> getBranchActiveHours(QString branchId);
    struct SettingsUpdate {
        std::optional<qint64> activeRadiusMeters;
        std::optional<Json> activeHours;
        std::optional<qint64> fixedFee;       // whole currency units
        std::optional<qint64> extraFeePerKm;  // whole currency units
        std::optional<double> fixedFeeUptoKm;
    };
    QCoro::Task<void> updateBranchSettings(QString branchId, SettingsUpdate update);
    QCoro::Task<void> setBranchActive(QString branchId, bool active, std::optional<QString> reason = std::nullopt);

    // Settings of a branch, fetched and cached; on any failure the cached
    // entry, else the default map. Never fails.
    QCoro::Task<Json> safeDeliverySettings(QString token, QString branchId);

    // Conversions between the backend's opening slots and the day map.
    static Json openingSlotsToActiveHours(const Json& slotList);
    static Json activeHoursToOpeningSlots(const Json& hours);

    // Cache entries (tests and the list builder read them).
    const Json* cachedDeliverySettings(const QString& branchId) const;
    const Json* cachedActiveHours(const QString& branchId) const;

private:
    BranchService() = default;
    QCoro::Task<void> runRefresh();
    // A refresh nobody waits for (the first list, the timer's): its failure
    // is expected while the backend is away and is logged as such.
    QCoro::Task<void> refreshInBackground();
    QCoro::Task<void> doRefresh(quint64 generation);

    BranchListChannel m_channel;
    ClockTimer* m_refreshTimer = nullptr;
    CallFailureLog m_backgroundRefreshFailures;
    // Lists (and refusals of the session) the backend has answered.
    quint64 m_answers = 0;
    QList<Branch> m_branches;
    bool m_refreshing = false;
    SharedTask<void> m_refresh;
    // Bumped by forgetMember(): a refresh publishes only for its own member.
    quint64 m_memberGeneration = 0;
    quint64 m_refreshGeneration = 0;
    // The token of the last accessible-branches answer and its first name.
    QString m_answerToken;
    QString m_answerFirstName;
    QHash<QString, Json> m_deliverySettings;
    QHash<QString, Json> m_activeHours;
    QHash<QString, QString> m_inactiveReasons;
    QCoro::Task<void> loadSelection();

    bool m_selectionLoaded = false;
    SharedTask<void> m_selectionLoad;
    std::optional<QString> m_selectedBranchId;
    std::optional<QString> m_selectedApiBranchId;
};
