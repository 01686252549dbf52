#pragma once

// The "Active Hours" card's state: the week's opening hours of the shown
// branch, their edits, and what a save sends of them. The page reads it with
// the delivery settings; its slots take edits only once both were read.

#include "screens/settings/branch_settings_group.h"
#include "screens/settings/settings_values.h"
#include "services/branch_service.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class OpeningHoursState : public BranchSettingsGroup {
    Q_OBJECT
public:
    static inline const QString loadFailedText = QStringLiteral("Could not load the opening hours.");

    using BranchSettingsGroup::BranchSettingsGroup;

    // A time of day, starting from `initial`; none when dismissed (the view
    // answers it; tests answer it directly).
    std::function<QCoro::Task<std::optional<settings_values::TimeOfDay>>(settings_values::TimeOfDay initial)>
        timePicker;
    // The hours the branch's record holds, used when the backend has none
    // stored for it (empty when the record is not at hand).
    std::function<Json(const QString& branchId)> recordHours;

    // The group read with this one: the week takes no edits while it loads.
    void readAlongside(const BranchSettingsGroup* other) { m_alongside = other; }
    // The branch's settings are being read (these or those read with them).
    bool isWaiting() const { return isLoading() || (m_alongside && m_alongside->isLoading()); }
    bool isEditable() const { return isRead() && !isWaiting(); }

    const settings_values::WeekHours& hours() const { return m_hours; }
    settings_values::DayHours day(const QString& key) const { return m_hours.value(key); }
    bool isDirty() const { return m_dirty; }
    // Edits of a week that was read (only those are ever sent).
    bool hasUnsavedEdits() const { return m_dirty && isRead(); }
    bool showAllDays() const { return m_showAllDays; }
    void setShowAllDays(bool on);

    void addSlot(const QString& dayKey);
    void removeSlot(const QString& dayKey, int index);
    QCoro::Task<void> pickSlotTime(QString dayKey, int index, bool start);
    void toggleOff(const QString& dayKey, bool off);

    // Edits are dropped (another branch, or a new read of this one).
    void forgetEdits();
    // Puts the unsaved week into `update`; the edit count it was sent at, or
    // none when there is nothing to send.
    std::optional<int> putInto(BranchService::SettingsUpdate& update) const;
    // The week sent at `editCount` was saved: it is clean unless edited since.
    void markSaved(int editCount);

protected:
    QString loadFailedMessage() const override { return loadFailedText; }
    QCoro::Task<Json> fetch(const QString& branchId) override;
    void apply(const Json& stored, const QString& branchId) override;
    void readFailed() override;

private:
    void setDay(const QString& key, const settings_values::DayHours& day);
    // The day's slots after a picked time, or none (the rule it broke reported).
    std::optional<QList<settings_values::TimeSlot>> slotsWithTime(
        const settings_values::DayHours& day, int index, bool start, settings_values::TimeOfDay time);

    const BranchSettingsGroup* m_alongside = nullptr;
    settings_values::WeekHours m_hours = settings_values::buildDefaultHours();
    bool m_dirty = false;
    bool m_showAllDays = false;
    // Counts edits: a save clears the flag only when nothing was edited while it ran.
    int m_edits = 0;
};
