/*
 * Keeps the shown branch's week of opening hours and applies slot edits to it. Reads arrive
 * through fetch and apply from the base group. Each edit builds a changed copy of one day and
 * hands it to setDay, which marks the week dirty and bumps the edit counter. putInto returns that
 * counter with the week, and markSaved clears the dirty flag only while the counter still matches,
 * so edits made during a save stay unsaved. The time picker is asynchronous and supplied from
 * outside, so its answer is checked again after it returns.
 */
#include "screens/settings/opening_hours_state.h"

#include <QPointer>

using namespace settings_values;

QCoro::Task<Json> OpeningHoursState::fetch(const QString& branchId)
{
    return BranchService::instance().getBranchActiveHours(branchId);
}

void OpeningHoursState::apply(const Json& stored, const QString& branchId)
{
    Json source = Json::object();
    // An empty or non-object answer means nothing is stored, so the record's hours are used when
    // recordHours is set, and otherwise an empty object is parsed.
    if (stored.is_object() && !stored.empty())
        source = stored;
    else if (recordHours)
        source = recordHours(branchId);
    m_hours = parseActiveHours(source);
    // A fresh read replaces any edits.
    forgetEdits();
}

void OpeningHoursState::readFailed()
{
    // The week shown is not this branch's stored one: it can be neither
    // edited nor saved until a read succeeds.
    forgetEdits();
}

void OpeningHoursState::forgetEdits()
{
    m_dirty = false;
    // Bumping the counter stops a save already in flight from matching, so that save cannot clear
    // a later edit.
    ++m_edits;
}

void OpeningHoursState::setShowAllDays(bool on)
{
    if (m_showAllDays == on)
        return;
    m_showAllDays = on;
    emit changed();
}

void OpeningHoursState::setDay(const QString& key, const DayHours& day)
{
    // There is no editability check here, so each caller checks isEditable first.
    m_hours.insert(key, day);
    m_dirty = true;
    ++m_edits;
    emit changed();
}

void OpeningHoursState::addSlot(const QString& dayKey)
{
    if (!isEditable() || !m_hours.contains(dayKey))
        return;
    DayHours day = m_hours.value(dayKey);
    // Off days and days that already hold maxSlotsPerDay slots take no new slot.
    if (day.off || day.timeSlots.size() >= maxSlotsPerDay)
        return;
    const std::optional<TimeSlot> candidate = suggestNextSlot(day.timeSlots);
    if (!candidate) {
        reportInfo(QStringLiteral("Unable to add a non-overlapping slot. Adjust current slots first."));
        return;
    }
    QList<TimeSlot> with = day.timeSlots;
    with.append(*candidate);
    // The suggested slot is checked against the day's slots again before it is kept.
    if (hasOverlap(with)) {
        reportInfo(QStringLiteral("New slot overlaps existing slots. Adjust current slots first."));
        return;
    }
    day.timeSlots = normalizeSlots(with);
    setDay(dayKey, day);
}

void OpeningHoursState::removeSlot(const QString& dayKey, int index)
{
    if (!isEditable() || !m_hours.contains(dayKey))
        return;
    DayHours day = m_hours.value(dayKey);
    if (index < 0 || index >= day.timeSlots.size())
        return;
    day.timeSlots.removeAt(index);
    setDay(dayKey, day);
}

QCoro::Task<void> OpeningHoursState::pickSlotTime(QString dayKey, int index, bool start)
{
    // The guard lets the state be destroyed while the picker is open, in which case self is null
    // afterwards.
    QPointer self = this;
    if (!isEditable() || !m_hours.contains(dayKey) || !timePicker)
        co_return;
    const DayHours before = m_hours.value(dayKey);
    if (before.off || index < 0 || index >= before.timeSlots.size())
        co_return;
    const TimeOfDay initial = start ? before.timeSlots.at(index).start : before.timeSlots.at(index).end;
    // The generation is recorded before the await so that a read finishing while the picker is
    // open can be detected.
    const int generation = readGeneration();
    const std::optional<TimeOfDay> chosen = co_await timePicker(initial);
    // A time picked for hours that were read again meanwhile is not applied.
    if (!self || isClosed() || !chosen || generation != readGeneration() || !isEditable())
        co_return;
    // Checked against the day as it is now.
    DayHours day = m_hours.value(dayKey);
    // A slot removed while the picker was open can leave the index past the end.
    if (day.off || index >= day.timeSlots.size())
        co_return;
    const std::optional<QList<TimeSlot>> edited = slotsWithTime(day, index, start, *chosen);
    if (!edited)
        co_return;
    day.timeSlots = *edited;
    setDay(dayKey, day);
}

std::optional<QList<TimeSlot>> OpeningHoursState::slotsWithTime(const DayHours& day, int index, bool start,
                                                                TimeOfDay time)
{
    QList<TimeSlot> copy = day.timeSlots;
    // The change is made on a copy, so a rejected time leaves the day untouched.
    if (start)
        copy[index].start = time;
    else
        copy[index].end = time;
    const TimeSlot& edited = copy.at(index);
    // A slot must run forward within one day, so both 09:00 to 09:00 and 22:00 to 02:00 are
    // rejected before the overlap check.
    if (edited.start.minutes() == edited.end.minutes()) {
        reportInfo(QStringLiteral("Start and end time cannot be the same."));
        return std::nullopt;
    }
    if (edited.end.minutes() < edited.start.minutes()) {
        reportInfo(QStringLiteral("End time must be later than start time. Overnight slots are not supported."));
        return std::nullopt;
    }
    if (hasOverlap(copy)) {
        reportInfo(QStringLiteral("Time slots cannot overlap for the same day."));
        return std::nullopt;
    }
    return normalizeSlots(copy);
}

void OpeningHoursState::toggleOff(const QString& dayKey, bool off)
{
    if (!isEditable() || !m_hours.contains(dayKey))
        return;
    DayHours day = m_hours.value(dayKey);
    day.off = off;
    // A day that is reopened with no slots gets the default slot rather than coming back open with
    // no hours.
    if (!off && day.timeSlots.isEmpty())
        day.timeSlots.append(defaultSlot());
    setDay(dayKey, day);
}

std::optional<int> OpeningHoursState::putInto(BranchService::SettingsUpdate& update) const
{
    // Nothing is sent unless the week was both read and edited.
    if (!hasUnsavedEdits())
        return std::nullopt;
    update.activeHours = hoursToJson(m_hours);
    return m_edits;
}

void OpeningHoursState::markSaved(int editCount)
{
    // For example, if the week was sent at count 7 and an edit during the save made it 8, the week
    // stays dirty.
    if (m_edits == editCount)
        m_dirty = false;
    emit changed();
}
