#pragma once

#include "utils/helper/async.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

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

private:
    BranchService() = default;
    QCoro::Task<void> loadSelection();

    bool m_selectionLoaded = false;
    SharedTask<void> m_selectionLoad;
    std::optional<QString> m_selectedBranchId;
    std::optional<QString> m_selectedApiBranchId;
};
