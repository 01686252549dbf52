#pragma once

#include <QString>

#include <optional>

class TimeHelper {
public:
    // Minute of the day of an "HH:MM" text: "09:30" gives 570, "9:5" 545;
    // none for anything else ("24:00", "12:60", "09:30:00", "abc").
    static std::optional<int> minuteOfDay(const QString& text);
};
