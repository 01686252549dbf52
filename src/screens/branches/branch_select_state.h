#pragma once

// What the branch selection page shows: the branches the staff member can
// reach, sorted by name, and whether the branch list is still on its way.
// It follows every list the branch service publishes while it is open.

#include "models/branch.h"
#include "services/screen_state.h"

#include <QList>
#include <QString>

#include <optional>

class BranchSelectState : public ScreenState {
    Q_OBJECT
public:
    enum class Body { loading, list, empty };

    explicit BranchSelectState(std::optional<QString> selectedBranchId = std::nullopt, QObject* parent = nullptr);

    // Shows the service's current list and follows its channel.
    void start();
    void close() override;

    // A sorted copy: by the trimmed, lower-cased name compared by character
    // codes, then by the id as it is.
    static QList<Branch> sort(const QList<Branch>& branches);

    const QList<Branch>& branches() const { return m_branches; }
    bool isWaiting() const { return m_waiting; }
    Body body() const;
    const std::optional<QString>& selectedBranchId() const { return m_selectedBranchId; }
    // Whether `branch` is the one marked as current (exact id match).
    bool isCurrent(const Branch& branch) const;

private:
    void apply(const QList<Branch>& branches, bool delivered);

    std::optional<QString> m_selectedBranchId;
    QList<Branch> m_branches;
    bool m_waiting = true;
    QMetaObject::Connection m_connection;
};
