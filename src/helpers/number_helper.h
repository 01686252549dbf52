#pragma once

#include "helpers/json.h"

#include <QString>

#include <optional>

// Lenient reading of backend numbers: integers, decimals or numeric text.
class NumberHelper {
public:
    // An integer as it is; any other number truncated toward zero; text parsed
    // as a decimal integer (white space and a leading sign allowed). Anything
    // else, a NaN or infinite number, or a value outside the 64-bit range gives
    // `fallback`.
    static qint64 toInt(const Json& value, qint64 fallback = 0);
    // nullptr (a missing member) gives `fallback`.
    static qint64 toInt(const Json* value, qint64 fallback = 0);

    // A whole number read as a decimal and truncated toward zero: integers as
    // they are, 12.9 and "12.9" give 12, "-3.5" gives -3. Text that is not a
    // plain decimal ("1,200"), a NaN or infinite number, or a value outside the
    // 64-bit range gives `fallback`.
    static qint64 toTruncatedInt(const Json& value, qint64 fallback = 0);
    static qint64 toTruncatedInt(const Json* value, qint64 fallback = 0);

    // A number as a decimal; text parsed as a decimal number. Anything else,
    // or a NaN or infinite result, gives `fallback`.
    static double toDouble(const Json& value, double fallback = 0.0);
    static double toDouble(const Json* value, double fallback = 0.0);

    // Text as a decimal integer: trimmed, optional "+" or "-", digits only.
    static std::optional<qint64> parseInt(const QString& text);
    // Text as a decimal number ("2.5", "3", "-1e3"); none when not finite.
    static std::optional<double> parseDouble(const QString& text);

    // a * b and a + b, held at the ends of the qint64 range instead of
    // overflowing (backend quantities and prices are not bounded).
    static qint64 saturatingMul(qint64 a, qint64 b);
    static qint64 saturatingAdd(qint64 a, qint64 b);
};
