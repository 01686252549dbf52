/*
 * Reads an "H:M" text into minutes past midnight.
 */
#include "helpers/time_helper.h"

#include "helpers/number_helper.h"

#include <QStringList>

std::optional<int> TimeHelper::minuteOfDay(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    // parseInt allows white space and a sign, so " 9: 05" and "+9:05" are accepted, while "-1:00"
    // fails the range check below.
    const auto hour = NumberHelper::parseInt(parts[0]);
    const auto minute = NumberHelper::parseInt(parts[1]);
    if (!hour || !minute)
        return std::nullopt;
    if (*hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return int(*hour * 60 + *minute);
}
