#pragma once

// The value rules of the settings screen: delivery radius and fee values as
// typed and shown, and the weekly opening hours (days, time slots, their
// parsing, overlap and the next free slot). Pure functions, no state.

#include "helpers/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace settings_values {

// ---- radius and fees ----
// Clamped to 3..15 and put on the 0.5 km grid (halves away from zero).
double normalizeKm(double km);
qint64 kmToMeters(double km);
// "7" or "7.5".
QString formatKm(double km);
// Two decimals without trailing zeros and point ("2.5", "2.25", 2.9999 -> "3"),
// none when the fraction is below 0.0001.
QString formatDecimal(double value);
// Digits only; empty, unparsable or too long gives 0.
qint64 parseDeliveryFee(const QString& text);
// Digits and points only; unparsable, NaN, infinite or negative gives 0.
double parseKmValue(const QString& text);
// A number as it is; otherwise its text form parsed; else `fallback`.
double toDouble(const Json* value, double fallback);

// ---- opening hours ----
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int minutes() const { return hour * 60 + minute; }
    static TimeOfDay fromMinutes(int m) { return {m / 60, m % 60}; }
    bool operator==(const TimeOfDay&) const = default;
};

struct TimeSlot {
    TimeOfDay start;
    TimeOfDay end;
    bool operator==(const TimeSlot&) const = default;
};

struct DayHours {
    QList<TimeSlot> timeSlots;
    bool off = true;
    bool operator==(const DayHours&) const = default;
};

struct DayDef {
    QString key;   // "mon"
    QString label; // "Monday"
};

constexpr int maxSlotsPerDay = 4;

// Monday first: the display order and the key order of the saved map.
const QList<DayDef>& dayDefs();
using WeekHours = QMap<QString, DayHours>; // day key -> hours

// Every day closed without slots.
WeekHours buildDefaultHours();
WeekHours parseActiveHours(const Json& value);
QList<TimeSlot> parseSlots(const Json& value);
TimeOfDay parseTime(const Json& value);
QList<TimeSlot> normalizeSlots(const QList<TimeSlot>& timeSlots);
bool hasOverlap(const QList<TimeSlot>& timeSlots);
TimeSlot defaultSlot();
std::optional<TimeSlot> suggestNextSlot(const QList<TimeSlot>& timeSlots);
std::optional<TimeSlot> findAvailableSlot(const QList<TimeSlot>& timeSlots, int firstMinute);
// "HH:MM".
QString formatTime24(const TimeOfDay& time);
// "9:05 AM", "12:00 AM" for midnight.
QString formatTime12(const TimeOfDay& time);
// The day of the clock's local today.
DayDef todayDayDef();
// The map a save sends: one entry per day, Monday first.
Json hoursToJson(const WeekHours& hours);

} // namespace settings_values
