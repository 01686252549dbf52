/*
 * Checks the settings value helpers: radius and fee parsing and formatting, reading times in 12-
 * and 24-hour forms, next-slot suggestions, overlap checks and normalizing of slot lists, and
 * reading and writing a week of active hours as JSON. The two local helpers turn a comma-separated
 * "HH:MM-HH:MM" list into TimeSlot values and back, so each case can give its slots as one short
 * string. Each data-driven case pairs a _data table with the slot of the same name through QFETCH.
 */
#include "settings/settings_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/settings_values.h"

#include <QTest>

using namespace settings_values;

namespace {

// Renders each slot as start-end in 24-hour form, joined by commas; an empty list gives an empty
// string, which is how the suggestions case compares "no suggestion".
QString slotsText(const QList<TimeSlot>& timeSlots)
{
    QStringList parts;
    for (const TimeSlot& s : timeSlots)
        parts << formatTime24(s.start) + "-" + formatTime24(s.end);
    return parts.join(',');
}

// Inverse of slotsText: each comma part is split at its first dash, and both halves go through
// parseTime as JSON strings, so test input is read by the same parser the app uses; empty text
// yields no slots because empty parts are skipped.
QList<TimeSlot> slotsFrom(const QString& text)
{
    QList<TimeSlot> timeSlots;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        timeSlots << TimeSlot{parseTime(Json(part.section('-', 0, 0).toStdString())),
                          parseTime(Json(part.section('-', 1, 1).toStdString()))};
    }
    return timeSlots;
}

} // namespace

class TestSettingsValues : public QObject {
    Q_OBJECT

private slots:
    void radiusAndFees()
    {
        // The expected rounding is to the nearest half kilometre, with 7.25 going up to 7.5, then
        // clamped to 3..15, so 20 gives 15 and 2 gives 3.
        QCOMPARE(normalizeKm(7.3), 7.5);
        QCOMPARE(normalizeKm(7.2), 7.0);
        QCOMPARE(normalizeKm(7.25), 7.5);
        QCOMPARE(normalizeKm(20), 15.0);
        QCOMPARE(normalizeKm(2), 3.0);
        QCOMPARE(kmToMeters(7.5), qint64(7500));
        QCOMPARE(formatKm(7), QStringLiteral("7"));
        QCOMPARE(formatKm(7.5), QStringLiteral("7.5"));
        // formatDecimal drops trailing zeros, and values within a small distance of a whole number
        // print as that number: 2.9999 and 3.00001 both give "3".
        QCOMPARE(formatDecimal(2.5), QStringLiteral("2.5"));
        QCOMPARE(formatDecimal(2.25), QStringLiteral("2.25"));
        QCOMPARE(formatDecimal(2.9999), QStringLiteral("3"));
        QCOMPARE(formatDecimal(3.00001), QStringLiteral("3"));
        // Fee parsing keeps only the digits, so "1a2 3" reads as 123; a digit run too long for
        // qint64 and an empty string both give 0.
        QCOMPARE(parseDeliveryFee(QStringLiteral("1a2 3")), qint64(123));
        QCOMPARE(parseDeliveryFee(QStringLiteral("12345678901234567890")), qint64(0));
        QCOMPARE(parseDeliveryFee(QString()), qint64(0));
        // A km value must be one valid number; "1.2.3" and empty text both fall back to 0.
        QCOMPARE(parseKmValue(QStringLiteral("2.50")), 2.5);
        QCOMPARE(parseKmValue(QStringLiteral("1.2.3")), 0.0);
        QCOMPARE(parseKmValue(QString()), 0.0);
        const Json text("2.5");
        const Json number(4);
        const Json junk("x");
        QCOMPARE(toDouble(&text, 3), 2.5);
        QCOMPARE(toDouble(&number, 3), 4.0);
        QCOMPARE(toDouble(&junk, 3), 3.0);
        QCOMPARE(toDouble(nullptr, 3), 3.0);
    }

    void times_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("time24");
        QTest::addColumn<QString>("time12");
        // 12 AM maps to hour 0 and 12 PM stays 12; the suffix is read in either case and may
        // follow the digits without a space.
        QTest::newRow("12:30 AM") << R"("12:30 AM")" << "00:30" << "12:30 AM";
        QTest::newRow("12:05 PM") << R"("12:05 PM")" << "12:05" << "12:05 PM";
        QTest::newRow("1:15 pm") << R"("1:15 pm")" << "13:15" << "1:15 PM";
        QTest::newRow("9:00AM") << R"("9:00AM")" << "09:00" << "9:00 AM";
        // Out-of-range parts are clamped, not wrapped: hour 24 becomes 23 and minute 75 becomes
        // 59, while text that can't be read and null give midnight.
        QTest::newRow("24:00") << R"("24:00")" << "23:00" << "11:00 PM";
        QTest::newRow("7:75") << R"("7:75")" << "07:59" << "7:59 AM";
        QTest::newRow("x") << R"("x")" << "00:00" << "12:00 AM";
        QTest::newRow("null") << "null" << "00:00" << "12:00 AM";
        // An object with hour and minute fields is also read, whether a field holds a string or a
        // number.
        QTest::newRow("map") << R"({"hour":"9","minute":5})" << "09:05" << "9:05 AM";
        QTest::newRow("23:59") << R"("23:59")" << "23:59" << "11:59 PM";
    }
    void times()
    {
        QFETCH(QString, json);
        QFETCH(QString, time24);
        QFETCH(QString, time12);
        // The parse result is dereferenced directly, so every row must be valid JSON; that is why
        // the string rows are quoted.
        const TimeOfDay t = parseTime(*json::parse(json.toUtf8()));
        QCOMPARE(formatTime24(t), time24);
        QCOMPARE(formatTime12(t), time12);
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("timeSlots");
        QTest::addColumn<QString>("suggested"); // "" = none
        // The rows expect 10:00-22:00 when no slot exists, otherwise a two-hour slot from the
        // latest end, cut at 23:59; when the day already ends at 23:59, 10:00-12:00 is tried, and
        // none is offered if that overlaps too.
        QTest::newRow("empty") << "" << "10:00-22:00";
        QTest::newRow("after 10-14") << "10:00-14:00" << "14:00-16:00";
        QTest::newRow("two touching") << "10:00-12:00,12:00-14:00" << "14:00-16:00";
        QTest::newRow("cut at 23:59") << "21:00-22:30" << "22:30-23:59";
        QTest::newRow("from ten") << "18:00-23:59" << "10:00-12:00";
        QTest::newRow("none") << "11:00-23:59" << "";
    }
    void suggestions()
    {
        QFETCH(QString, timeSlots);
        QFETCH(QString, suggested);
        const std::optional<TimeSlot> s = suggestNextSlot(slotsFrom(timeSlots));
        QCOMPARE(s ? slotsText({*s}) : QString(), suggested);
    }

    void overlapAndNormalize()
    {
        // Slots that only touch, one ending where the next starts, do not count as overlapping.
        QVERIFY(!hasOverlap(slotsFrom("10:00-12:00,12:00-14:00")));
        QVERIFY(hasOverlap(slotsFrom("09:00-12:00,08:00-10:00")));
        // Normalizing drops the zero-length slot and the reversed 15:00-13:00 one and sorts the
        // rest by start.
        QCOMPARE(slotsText(normalizeSlots(slotsFrom("12:00-14:00,00:00-00:00,15:00-13:00,08:00-10:00"))),
                 QStringLiteral("08:00-10:00,12:00-14:00"));
    }

    void activeHoursParsing()
    {
        const Json map = *json::parse(QByteArray(R"({
            "mon": {"off": false, "slots": [{"start": "09:00", "end": "12:00"}, {"start": "08:00", "end": "10:00"}]},
            "tue": {"slots": [], "start": "10:00 AM", "end": "11:30 PM"},
            "wed": {"start": "22:00", "end": "02:00"},
            "thursday": {"slots": [{"start": "11:00", "end": "15:00"}]},
            "fri": "open",
            "sat": {"off": true, "slots": [{"start": "10:00", "end": "12:00"}]}
        })"));
        const WeekHours hours = parseActiveHours(map);
        QCOMPARE(slotsText(hours["mon"].timeSlots), QStringLiteral("08:00-10:00,09:00-12:00")); // kept, sorted
        QVERIFY(!hours["mon"].off);
        QCOMPARE(slotsText(hours["tue"].timeSlots), QStringLiteral("10:00-23:30"));
        // Wednesday's range runs past midnight, 22:00 to 02:00, and is read as a closed day with
        // no slots.
        QVERIFY(hours["wed"].off);
        QVERIFY(hours["wed"].timeSlots.isEmpty());
        // The full day name "thursday" is read under the short key "thu".
        QCOMPARE(slotsText(hours["thu"].timeSlots), QStringLiteral("11:00-15:00"));
        QVERIFY(hours["fri"].off);
        QVERIFY(hours["sat"].off);
        QCOMPARE(hours["sat"].timeSlots.size(), 1); // a day marked off keeps its slots
        // Sunday is absent from the input and comes out closed, as does Friday, whose value is not
        // an object.
        QVERIFY(hours["sun"].off);
        // Input that is not an object yields exactly the default week.
        QVERIFY(parseActiveHours(Json("x")) == buildDefaultHours());

        // The saved form: Monday first, closed days with "00:00".
        const Json saved = hoursToJson(hours);
        QCOMPARE(QString::fromStdString(saved.begin().key()), QStringLiteral("mon"));
        QCOMPARE(json::dump(saved["sat"]["off"]), json::dump(Json(true)));
        QCOMPARE(json::dump(saved["sat"]["start"]), json::dump(Json("00:00")));
        // Times are written in 24-hour form even though Tuesday was read from "10:00 AM".
        QCOMPARE(json::dump(saved["tue"]["start"]), json::dump(Json("10:00")));
        QCOMPARE(json::dump(saved["tue"]["end"]), json::dump(Json("23:30")));
    }
};

OVENLARK_TEST(TestSettingsValues)
#include "tst_settings_values.moc"
