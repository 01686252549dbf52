/*
 * Reads ISO 8601 texts and formats date-times for display in the machine's local time. The text
 * overload matches one pattern, builds a date, time and offset from its captures, and hands zoned
 * results to toDisplayZone; the Json and pointer overloads only forward to it. format also goes
 * through toDisplayZone first, then walks the pattern, turning each run of one ASCII letter into a
 * field of the date or time and copying quoted and other characters as they are.
 */
#include "helpers/local_time.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// A group that did not take part gives the fallback, so "2026-01-15" has hour, minute and second
// 0.
int capInt(const QRegularExpressionMatch& m, const QString& name, int fallback = 0)
{
    const QString t = m.captured(name);
    return t.isEmpty() ? fallback : t.toInt();
}

// Pads with zeros but never shortens: padded(7, 2) is "07" and padded(2026, 2) is "2026".
QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

} // namespace

std::optional<QDateTime> LocalTime::parse(const QString& text)
{
    // Extended form (with "-" and ":") or basic form (without), time after "T"
    // or a space, any number of fraction digits, then "Z" or an offset.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?<y>[0-9]{4})(?:-(?<mo>[0-9]{2})-(?<d>[0-9]{2})|(?<mo2>[0-9]{2})(?<d2>[0-9]{2}))"
        "(?:[Tt ](?<h>[0-9]{2})(?::?(?<mi>[0-9]{2})(?::?(?<s>[0-9]{2})(?:[.,](?<f>[0-9]+))?)?)?"
        " ?(?<z>[Zz]|[+-][0-9]{2}(?::?[0-9]{2})?)?)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto m = pattern.match(t);
    if (!m.hasMatch())
        return std::nullopt;

    // Only one of mo and mo2 is captured, depending on whether the text uses the extended or the
    // basic form.
    const int month = m.captured(QStringLiteral("mo")).isEmpty() ? capInt(m, QStringLiteral("mo2"))
                                                                   : capInt(m, QStringLiteral("mo"));
    const int day = m.captured(QStringLiteral("d")).isEmpty() ? capInt(m, QStringLiteral("d2"))
                                                                : capInt(m, QStringLiteral("d"));
    // The pattern only counts digits, so QDate is what refuses month 13 or 30 February.
    const QDate date(capInt(m, QStringLiteral("y")), month, day);
    if (!date.isValid())
        return std::nullopt;

    // Fractions finer than a millisecond are cut off.
    const QString fraction = m.captured(QStringLiteral("f"));
    // "5" gives 500, "12" gives 120 and "123456" gives 123.
    const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    // Hour 24 or minute 60 get through the pattern, and QTime refuses them.
    const QTime time(capInt(m, QStringLiteral("h")), capInt(m, QStringLiteral("mi")), capInt(m, QStringLiteral("s")), ms);
    if (!time.isValid())
        return std::nullopt;

    const QString zone = m.captured(QStringLiteral("z"));
    if (zone.isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return local;
    }
    int offsetSeconds = 0;
    if (zone.compare(QStringLiteral("Z"), Qt::CaseInsensitive) != 0) {
        // "+05:30" gives "0530", which is 5 hours and 30 minutes; "-08" gives 8 hours and 0
        // minutes.
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        // Hours are not limited, so "+99" is accepted.
        if (minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The offset is subtracted: 09:30+05:30 is 04:00 UTC.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    return toDisplayZone(utc);
}

std::optional<QDateTime> LocalTime::parse(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return std::nullopt;
    return toDisplayZone(dateTime);
}

std::optional<QDateTime> LocalTime::parse(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return parse(json::toQString(value.get_ref<const std::string&>()));
}

std::optional<QDateTime> LocalTime::parse(const Json* value)
{
    return value ? parse(*value) : std::nullopt;
}

QDateTime LocalTime::toDisplayZone(const QDateTime& dateTime)
{
    if (dateTime.timeSpec() == Qt::LocalTime)
        return dateTime;
    return dateTime.toLocalTime();
}

QString LocalTime::format(const QDateTime& dateTime, const QString& pattern)
{
    const QDateTime dt = toDisplayZone(dateTime);
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QLocale locale;
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // A quote with no closing quote makes the rest of the pattern literal.
        if (c == QLatin1Char('\'')) {
            // Quoted literal; '' inside or outside quotes is one quote.
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        // Non-letters and letters outside ASCII are copied one character at a time.
        if (!c.isLetter() || c.unicode() > 127) {
            out += c;
            ++i;
            continue;
        }
        // The length of the run picks the form; "yyyy" has count 4.
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        i += n;
        const int count = int(n);
        switch (c.toLatin1()) {
        case 'y':
            // Only a count of exactly 2 shortens the year (2026 gives "26"); any other count pads
            // the full year, so "y" gives "2026".
            out += count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), qMax(count, 1));
            break;
        case 'M':
        case 'L': {
            // M is the month inside a date, L the month standing alone.
            const bool alone = c == QLatin1Char('L');
            // A count of 1 or 2 gives the month's number, 3 the short name and 4 or more the long
            // name.
            if (count >= 3) {
                const auto form = count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat;
                out += alone ? locale.standaloneMonthName(date.month(), form) : locale.monthName(date.month(), form);
            } else {
                out += padded(date.month(), count);
            }
            break;
        }
        case 'd':
            out += padded(date.day(), count);
            break;
        case 'E':
            out += locale.dayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case 'H':
            out += padded(time.hour(), count);
            break;
        case 'h': {
            // 0 and 12 both show as 12, and 13 shows as 1.
            const int h = time.hour() % 12;
            out += padded(h == 0 ? 12 : h, count);
            break;
        }
        case 'k':
            // Midnight shows as 24, while K below shows noon as 0.
            out += padded(time.hour() == 0 ? 24 : time.hour(), count);
            break;
        case 'K':
            out += padded(time.hour() % 12, count);
            break;
        case 'm':
            out += padded(time.minute(), count);
            break;
        case 's':
            out += padded(time.second(), count);
            break;
        case 'S':
            // Milliseconds are padded to three digits and then cut or filled to count: 45 ms gives
            // "0" for "S" and "0450" for "SSSS".
            out += padded(time.msec(), 3).left(count).leftJustified(count, QLatin1Char('0'));
            break;
        case 'a':
            out += time.hour() < 12 ? locale.amText() : locale.pmText();
            break;
        default:
            // Letters without a meaning here are kept as they are.
            out += QString(count, c);
            break;
        }
    }
    return out;
}
