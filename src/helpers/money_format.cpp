#include "helpers/money_format.h"

#include <cmath>

namespace money {

QString format(qint64 amount)
{
    // Grouped by hand: QLocale's grouping follows the machine's language.
    const bool negative = amount < 0;
    // The magnitude as unsigned, so the smallest qint64 has one too.
    quint64 magnitude = negative ? quint64(0) - quint64(amount) : quint64(amount);
    QString digits = QString::number(magnitude);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return QStringLiteral("PKR ") + (negative ? QStringLiteral("-") : QString()) + digits;
}

QString format(double amount)
{
    if (!std::isfinite(amount) || amount >= 9223372036854775807.0 || amount <= -9223372036854775807.0)
        return format(qint64(0));
    return format(qint64(std::llround(amount)));
}

} // namespace money
