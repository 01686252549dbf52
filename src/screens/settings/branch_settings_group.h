#pragma once

// One group of a branch's stored settings (its opening hours, or its delivery
// radius and fees), read apart from the others. Until its read succeeded for
// the shown branch, a group can be neither edited nor sent, and after a
// failed read its card shows the failure with "Retry" (loadFailure).

#include "services/screen_state.h"

#include "helpers/json.h"

#include <QString>

class BranchSettingsGroup : public ScreenState {
    Q_OBJECT
public:
    enum class Load { loading, failed, loaded };

    using ScreenState::ScreenState;

    Load load() const { return m_load; }
    bool isRead() const { return m_load == Load::loaded; }
    bool isLoading() const { return m_load == Load::loading; }
    // Counts the reads started (0 before the first one).
    int readGeneration() const { return m_generation; }

    // The group is about to be read for `branchId`: it takes no edits until
    // its answer came, and the answer of an older read is dropped.
    void markLoading(const QString& branchId);
    // Reads it for the branch last marked. False when it failed (reported
    // unless `report` is false) or a newer read took over.
    QCoro::Task<bool> read(bool report);
    // The last read failed: the group's own text.
    std::optional<LoadFailure> loadFailure() const override;
    // Reads it again after a failure (nothing while a read runs).
    QCoro::Task<void> retryLoad() override;

protected:
    // Starts the request for the group's stored values.
    virtual QCoro::Task<Json> fetch(const QString& branchId) = 0;
    // Takes the stored values of `branchId`.
    virtual void apply(const Json& stored, const QString& branchId) = 0;
    // The read failed: what the group shows is not what is stored.
    virtual void readFailed() {}
    // What the card says in place of its controls after a failed read.
    virtual QString loadFailedMessage() const = 0;

private:
    void setLoad(Load load);

    QString m_branchId;
    Load m_load = Load::loading;
    int m_generation = 0;
};
