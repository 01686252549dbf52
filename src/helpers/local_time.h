#pragma once

#include "helpers/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Server times shown in local time.
//
// A text with a zone designator ("Z" or an offset) is an instant and is shown in
// the machine's local time; a text without one is taken as local time as it stands.
class LocalTime {
public:
    // ISO 8601 date or date-time: "2026-01-15", "2026-01-15T09:30",
    // "2026-01-15 09:30:00.123456", "...Z", "...+05:30"; also the basic forms
    // without separators ("20260115T093000Z"). Texts are trimmed; anything that
    // is not a text (a number, an object, null) or does not parse gives none.
    static std::optional<QDateTime> parse(const Json& value);
    static std::optional<QDateTime> parse(const Json* value);
    static std::optional<QDateTime> parse(const QString& text);
    static std::optional<QDateTime> parse(const char* text) { return parse(QString::fromUtf8(text)); }
    // A date-time value goes through toDisplayZone; an invalid one gives none.
    static std::optional<QDateTime> parse(const QDateTime& dateTime);

    // Formats in local time with a date pattern in the common pattern syntax:
    // y year, M/MMM/MMMM month, d day, E/EEEE weekday, H 0-23, h 1-12, k 1-24,
    // K 0-11, m, s, S fraction, a AM/PM; text in single quotes is literal and
    // '' is a quote. Names come from the process's default locale.
    static QString format(const QDateTime& dateTime, const QString& pattern);

    // A value with a zone (UTC, offset, time zone) becomes local time; local stays.
    static QDateTime toDisplayZone(const QDateTime& dateTime);
};
