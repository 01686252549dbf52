/*
 * Pure helpers for the settings values. They normalize, format and parse delivery radius
 * kilometres and delivery fees, and they read numbers from JSON. They also model the weekly
 * opening hours. Hours are read by parseActiveHours through parseSlots and parseTime into a
 * WeekHours keyed by short day keys, and written back by hoursToJson. normalizeSlots is the shared
 * rule under all of them, and hasOverlap and suggestNextSlot build on it.
 */
#include "screens/settings/settings_values.h"

#include "helpers/clock.h"
#include "helpers/number_helper.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace settings_values {

double normalizeKm(double km)
{
    // NaN becomes 3. The value is then clamped to 3..15 and rounded to the nearest 0.5: 7.26 gives
    // 14.52, which rounds to 15 and becomes 7.5; an infinite value clamps to 15.
    if (std::isnan(km))
        km = 3;
    const double clamped = std::clamp(km, 3.0, 15.0);
    const double stepped = double(std::llround(clamped / 0.5)) * 0.5;
    return std::clamp(stepped, 3.0, 15.0);
}

qint64 kmToMeters(double km) { return std::llround(km * 1000); }

QString formatKm(double km)
{
    // Whole values show no decimals (5.0 gives "5"); others show one (7.5 gives "7.5").
    if (km == std::floor(km))
        return QString::number(qint64(km));
    return QString::number(km, 'f', 1);
}

QString formatDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double fraction = value - std::floor(value);
    // A fraction under 0.0001 counts as whole. Otherwise the value gets two decimals with trailing
    // zeros and dot trimmed: 2.50 gives "2.5", and 2.999 gives "3.00", which trims to "3".
    if (fraction >= 0.0001) {
        QString text = QString::number(value, 'f', 2);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
    return QString::number(value, 'f', 0);
}

qint64 parseDeliveryFee(const QString& text)
{
    // Only digits are kept, so "1,250" reads as 1250 and "-5" as 5. No digits, or a number too
    // large for qint64, makes toLongLong fail and gives 0.
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

double parseKmValue(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return 0;
    return value;
}

double toDouble(const Json* value, double fallback)
{
    // Missing or null values give the fallback, JSON numbers are read directly, and text is parsed
    // after trimming: " 4.5 " gives 4.5, "abc" gives the fallback.
    if (!value || value->is_null())
        return fallback;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    const double parsed = json::textOf(value).trimmed().toDouble(&ok);
    return ok ? parsed : fallback;
}

// ---- opening hours ---------------------------------------------------------------------------

const QList<DayDef>& dayDefs()
{
    // Monday comes first, matching Qt's dayOfWeek numbering used by todayDayDef; it also sets the
    // order in which hoursToJson writes the days.
    static const QList<DayDef> days{
        {QStringLiteral("mon"), QStringLiteral("Monday")},   {QStringLiteral("tue"), QStringLiteral("Tuesday")},
        {QStringLiteral("wed"), QStringLiteral("Wednesday")}, {QStringLiteral("thu"), QStringLiteral("Thursday")},
        {QStringLiteral("fri"), QStringLiteral("Friday")},   {QStringLiteral("sat"), QStringLiteral("Saturday")},
        {QStringLiteral("sun"), QStringLiteral("Sunday")},
    };
    return days;
}

WeekHours buildDefaultHours()
{
    WeekHours hours;
    // Every day key is present from the start, so lookups by day key find an entry even when the
    // source JSON has none.
    for (const DayDef& day : dayDefs())
        hours.insert(day.key, DayHours{});
    return hours;
}

TimeOfDay parseTime(const Json& value)
{
    int hour = 0;
    int minute = 0;
    // The object form {hour, minute} reads each field as an integer, with 0 for missing or
    // unreadable fields.
    if (value.is_object()) {
        hour = int(NumberHelper::parseInt(json::textOf(json::find(value, "hour")).trimmed()).value_or(0));
        minute = int(NumberHelper::parseInt(json::textOf(json::find(value, "minute")).trimmed()).value_or(0));
    } else {
        // The text form is "H:MM" or "HH:MM" with an optional am/pm: "9:30 pm" gives 9 % 12 + 12 =
        // 21:30 and "12:15 AM" gives 0:15. Text that does not match returns a default TimeOfDay.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?:\\s*([AaPp][Mm]))?$"));
        const QString text = value.is_null() ? QString() : json::textOf(value).trimmed();
        const QRegularExpressionMatch m = pattern.match(text);
        if (text.isEmpty() || !m.hasMatch())
            return {};
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
        const QString half = m.captured(3).toLower();
        if (!half.isEmpty())
            hour = hour % 12 + (half == QLatin1String("pm") ? 12 : 0);
    }
    // Out-of-range values that still match are clamped: "25:70" becomes 23:59.
    return {std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)};
}

QList<TimeSlot> normalizeSlots(const QList<TimeSlot>& timeSlots)
{
    QList<TimeSlot> kept;
    for (const TimeSlot& slot : timeSlots) {
        // A 00:00–00:00 slot counts as empty, and a slot whose start is not before its end is
        // dropped, so no kept slot crosses midnight.
        if (slot.start.minutes() == 0 && slot.end.minutes() == 0)
            continue;
        if (slot.start.minutes() >= slot.end.minutes())
            continue;
        kept.append(slot);
    }
    // A stable sort keeps the input order of slots with equal starts.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TimeSlot& a, const TimeSlot& b) { return a.start.minutes() < b.start.minutes(); });
    return kept;
}

QList<TimeSlot> parseSlots(const Json& value)
{
    QList<TimeSlot> timeSlots;
    if (!value.is_array())
        return timeSlots;
    for (const Json& element : value) {
        if (!element.is_object())
            continue;
        const Json* start = json::find(element, "start");
        const Json* end = json::find(element, "end");
        // A missing start or end parses from a null Json and gives a default time.
        timeSlots.append({parseTime(start ? *start : Json()), parseTime(end ? *end : Json())});
    }
    return normalizeSlots(timeSlots);
}

WeekHours parseActiveHours(const Json& value)
{
    // Days that are absent or not objects keep their default hours.
    WeekHours hours = buildDefaultHours();
    if (!value.is_object())
        return hours;
    for (const DayDef& day : dayDefs()) {
        const Json* entry = json::find(value, day.key.toUtf8().constData());
        // Each day is looked up by its short key ("mon") and then by its lowercase label
        // ("monday").
        if (!entry)
            entry = json::find(value, day.label.toLower().toUtf8().constData());
        if (!entry || !entry->is_object())
            continue;
        const Json* slotValue = json::find(*entry, "slots");
        QList<TimeSlot> timeSlots = parseSlots(slotValue ? *slotValue : Json());
        // With no usable slots, the entry's own start/end pair is used, unless both are midnight.
        if (timeSlots.isEmpty()) {
            const Json* startValue = json::find(*entry, "start");
            const Json* endValue = json::find(*entry, "end");
            const TimeOfDay start = parseTime(startValue ? *startValue : Json());
            const TimeOfDay end = parseTime(endValue ? *endValue : Json());
            if (!(start.minutes() == 0 && end.minutes() == 0))
                timeSlots = normalizeSlots({TimeSlot{start, end}});
        }
        const Json* off = json::find(*entry, "off");
        DayHours dayHours;
        dayHours.timeSlots = timeSlots;
        // A day is off when it says so or when it has no slot left, so a day marked open but with
        // only bad slots comes out off.
        dayHours.off = (off && off->is_boolean() && off->get<bool>()) || timeSlots.isEmpty();
        hours.insert(day.key, dayHours);
    }
    return hours;
}

bool hasOverlap(const QList<TimeSlot>& timeSlots)
{
    // Slots are normalized first, so dropped slots never count. The strict < means touching slots
    // (one ends 12:00, the next starts 12:00) do not overlap.
    const QList<TimeSlot> sorted = normalizeSlots(timeSlots);
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (sorted.at(i).start.minutes() < sorted.at(i - 1).end.minutes())
            return true;
    }
    return false;
}

TimeSlot defaultSlot() { return {{10, 0}, {22, 0}}; }

std::optional<TimeSlot> findAvailableSlot(const QList<TimeSlot>& timeSlots, int firstMinute)
{
    // Tries 120-minute candidates every 5 minutes from firstMinute, with the end capped at 23:59.
    // With a 10:00–22:00 slot and firstMinute 1320, the first candidate is 22:00–23:59 and is
    // returned. Returns none if every start up to 23:58 overlaps.
    int m = std::clamp(firstMinute, 0, 1438);
    while (m < 1439) {
        const TimeSlot candidate{TimeOfDay::fromMinutes(m), TimeOfDay::fromMinutes(std::min(m + 120, 1439))};
        QList<TimeSlot> with = timeSlots;
        with.append(candidate);
        if (!hasOverlap(with))
            return candidate;
        m += 5;
    }
    return std::nullopt;
}

std::optional<TimeSlot> suggestNextSlot(const QList<TimeSlot>& timeSlots)
{
    const QList<TimeSlot> normalized = normalizeSlots(timeSlots);
    if (normalized.isEmpty())
        return defaultSlot();
    // The first try starts at the end of the latest-starting slot, then the search falls back to
    // 10:00 (minute 600).
    if (auto after = findAvailableSlot(normalized, normalized.last().end.minutes()))
        return after;
    return findAvailableSlot(normalized, 600);
}

QString formatTime24(const TimeOfDay& time)
{
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}

QString formatTime12(const TimeOfDay& time)
{
    const int hour = std::clamp(time.hour, 0, 23);
    const int minute = std::clamp(time.minute, 0, 59);
    // Hour 0 shows as 12 AM, 12 as 12 PM, and 13 as 1 PM.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

DayDef todayDayDef()
{
    const int weekday = Clock::current().now().date().dayOfWeek(); // 1 = Monday
    // The clamp keeps the index in range even if dayOfWeek returns 0, as it does for an invalid
    // date.
    return dayDefs().at(std::clamp(weekday, 1, 7) - 1);
}

Json hoursToJson(const WeekHours& hours)
{
    Json map = Json::object();
    for (const DayDef& day : dayDefs()) {
        // value() gives default DayHours for a day missing from the map.
        const DayHours dayHours = hours.value(day.key);
        const QList<TimeSlot> timeSlots = normalizeSlots(dayHours.timeSlots);
        const bool off = dayHours.off || timeSlots.isEmpty();
        Json slotList = Json::array();
        for (const TimeSlot& slot : timeSlots)
            slotList.push_back(Json{{"start", formatTime24(slot.start).toStdString()},
                                    {"end", formatTime24(slot.end).toStdString()}});
        // Each day carries its first slot as a top-level start/end next to the full list. Off days
        // write "00:00" for both, which parseActiveHours reads back as no slot.
        Json entry{{"off", off},
                   {"start", off ? "00:00" : formatTime24(timeSlots.first().start).toStdString()},
                   {"end", off ? "00:00" : formatTime24(timeSlots.first().end).toStdString()},
                   {"slots", slotList}};
        map[day.key.toStdString()] = entry;
    }
    return map;
}

} // namespace settings_values
