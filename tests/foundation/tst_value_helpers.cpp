/*
 * Data-driven Qt tests for helpers that turn loosely typed values into numbers, flags, money text,
 * UUIDs, clock minutes, local date-times and version comparisons. Each class is a QObject whose
 * private slots QTest runs in turn. A slot ending in `_data` fills a row table, and the slot of
 * the same name without it reads each row through QFETCH, so every row is one case. Each class is
 * registered with OVENLARK_TEST right after it is defined. Some tests change process-wide state,
 * the TZ variable through ScopedEnv or the default QLocale, and put it back before they end.
 */
#include "support/test_registry.h"
#include "support/test_metatypes.h"
#include "scoped_env.h"

#include "helpers/local_time.h"
#include "helpers/money_format.h"
#include "helpers/number_helper.h"
#include "helpers/time_helper.h"
#include "helpers/uuid_helper.h"
#include "helpers/version_helper.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>



class TestNumberHelper : public QObject {
    Q_OBJECT
private slots:
    // The rows require whole numbers to stay exact, decimals to be cut toward zero, and integer
    // text to be accepted with blanks and a sign. Decimal text, hex text, non-numeric values and
    // anything out of range give the fallback.
    void toInt_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("fallback");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << Json(42) << qint64(0) << qint64(42);
        // 9007199254740993 is 2^53+1, which a double cannot hold, so this row fails if the value
        // passes through a double on its way to qint64.
        QTest::newRow("large integer kept exactly") << Json(std::int64_t(9007199254740993)) << qint64(0)
                                                    << qint64(9007199254740993);
        QTest::newRow("decimal truncated") << Json(7.9) << qint64(0) << qint64(7);
        QTest::newRow("negative decimal toward zero") << Json(-7.9) << qint64(0) << qint64(-7);
        QTest::newRow("text with spaces") << Json(" 7 ") << qint64(0) << qint64(7);
        QTest::newRow("text with plus") << Json("+12") << qint64(0) << qint64(12);
        QTest::newRow("text with minus") << Json("-12") << qint64(0) << qint64(-12);
        // The fallback here is 0, so this row cannot tell text that is rejected from text that is
        // read as zero.
        QTest::newRow("text with unit") << Json("7px") << qint64(0) << qint64(0);
        QTest::newRow("decimal text") << Json("42.5") << qint64(3) << qint64(3);
        QTest::newRow("hex text") << Json("0x10") << qint64(3) << qint64(3);
        QTest::newRow("empty text") << Json("") << qint64(3) << qint64(3);
        QTest::newRow("boolean") << Json(true) << qint64(5) << qint64(5);
        QTest::newRow("null") << Json(nullptr) << qint64(5) << qint64(5);
        QTest::newRow("object") << Json::object({{"a", 1}}) << qint64(5) << qint64(5);
        // Twenty digits exceed the qint64 range, so the fallback must come back rather than a
        // wrapped or clamped value.
        QTest::newRow("overflowing text") << Json("99999999999999999999") << qint64(5) << qint64(5);
        // The largest uint64 is above the qint64 maximum, so it is rejected instead of being
        // reinterpreted as -1.
        QTest::newRow("overflowing unsigned") << Json(std::uint64_t(18446744073709551615ull)) << qint64(5) << qint64(5);
        // A finite double beyond the 64-bit range, together with NaN and infinity below, must all
        // yield the fallback rather than an undefined conversion.
        QTest::newRow("huge decimal") << Json(1e300) << qint64(5) << qint64(5);
        QTest::newRow("NaN") << Json(std::nan("")) << qint64(5) << qint64(5);
        QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << qint64(5) << qint64(5);
    }
    void toInt()
    {
        QFETCH(Json, value);
        QFETCH(qint64, fallback);
        QFETCH(qint64, expected);
        QCOMPARE(NumberHelper::toInt(value, fallback), expected);
    }

    // Like toInt, but text in exponent form is accepted and every result that is not finite falls
    // back, whether it comes from a number or from text.
    void toDouble_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<double>("fallback");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal") << Json(2.5) << 0.0 << 2.5;
        QTest::newRow("integer") << Json(2) << 0.0 << 2.0;
        QTest::newRow("decimal text") << Json("2.5") << 0.0 << 2.5;
        QTest::newRow("integer text") << Json(" 3 ") << 0.0 << 3.0;
        QTest::newRow("exponent text") << Json("-1e3") << 0.0 << -1000.0;
        QTest::newRow("word") << Json("abc") << 3.0 << 3.0;
        QTest::newRow("null") << Json(nullptr) << 8.0 << 8.0;
        QTest::newRow("boolean") << Json(false) << 8.0 << 8.0;
        QTest::newRow("NaN text") << Json("NaN") << 8.0 << 8.0;
        // "1e999" overflows a double to infinity, so it counts as not finite and gives the
        // fallback.
        QTest::newRow("overflowing text") << Json("1e999") << 8.0 << 8.0;
        QTest::newRow("NaN number") << Json(std::nan("")) << 8.0 << 8.0;
        QTest::newRow("infinite number") << Json(-std::numeric_limits<double>::infinity()) << 8.0 << 8.0;
    }
    void toDouble()
    {
        QFETCH(Json, value);
        QFETCH(double, fallback);
        QFETCH(double, expected);
        QCOMPARE(NumberHelper::toDouble(value, fallback), expected);
    }

    // toTruncatedInt cuts decimals toward zero like toInt, and it also accepts decimal text, which
    // toInt rejects.
    void toTruncatedInt_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << Json(1045) << qint64(1045);
        QTest::newRow("decimal") << Json(12.9) << qint64(12);
        QTest::newRow("negative decimal") << Json(-3.5) << qint64(-3);
        QTest::newRow("decimal text") << Json("12.5") << qint64(12);
        // The integer text beyond a double's exact range must come back exact, so whole-number
        // text has to be read as an integer and not through a double.
        QTest::newRow("integer text beyond a double") << Json("9007199254740993") << qint64(9007199254740993);
        // Text with a grouping comma is not a number here, so the fallback of -1 is expected.
        QTest::newRow("grouped text") << Json("1,200") << qint64(-1);
        QTest::newRow("NaN") << Json(std::nan("")) << qint64(-1);
        QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << qint64(-1);
        QTest::newRow("beyond 64 bits") << Json("1e30") << qint64(-1);
        QTest::newRow("null") << Json(nullptr) << qint64(-1);
        QTest::newRow("boolean") << Json(true) << qint64(-1);
    }
    void toTruncatedInt()
    {
        QFETCH(Json, value);
        QFETCH(qint64, expected);
        // The fallback is fixed at -1, so every row expecting -1 is a rejection.
        QCOMPARE(NumberHelper::toTruncatedInt(value, -1), expected);
    }

    void missingMemberGivesFallback()
    {
        const Json record = {{"a", 1}};
        QCOMPARE(NumberHelper::toInt(json::find(record, "b"), 9), qint64(9));
        QCOMPARE(NumberHelper::toDouble(json::find(record, "b"), 1.5), 1.5);
        QCOMPARE(NumberHelper::toInt(json::find(record, "a"), 9), qint64(1));
    }
};
OVENLARK_TEST(TestNumberHelper)

class TestRecordReader : public QObject {
    Q_OBJECT
private slots:
    // present is false for null and missing members but true for empty text, and textAt returns
    // the text of the first present key in the list.
    void presentSkipsMissingAndNullButKeepsEmptyText()
    {
        const Json record = {{"a", nullptr}, {"b", ""}, {"c", "x"}, {"n", 12}, {"o", {{"k", 1}}}};
        QVERIFY(!json::present(record, "a"));
        QVERIFY(!json::present(record, "zz"));
        QVERIFY(json::present(record, "b"));
        // "a" is null and is skipped, and "b" is present though empty, so the search stops there
        // and never reaches "c".
        QCOMPARE(json::textAt(record, {"a", "b", "c"}), QString());
        QCOMPARE(json::textAt(record, {"a", "zz", "c"}), QStringLiteral("x"));
        QCOMPARE(json::textAt(record, {"n"}), QStringLiteral("12"));
        // Objects are rendered as compact JSON text without spaces.
        QCOMPARE(json::textAt(record, {"o"}), QStringLiteral("{\"k\":1}"));
        QCOMPARE(json::textAt(record, {"a", "zz"}), QString());
        // An array has no members, so firstPresent finds nothing even though it holds a value.
        QVERIFY(!json::firstPresent(Json::array({1}), {"a"}));
        QCOMPARE(json::textOf(nullptr), QString());
    }

    // A flag as the backend may write it.
    void flagOf_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("yes") << Json("yes") << true;
        // A trailing blank and upper case are accepted, so text flags are compared trimmed and
        // without regard to case.
        QTest::newRow("TRUE and a blank") << Json("TRUE ") << true;
        QTest::newRow("1") << Json(1) << true;
        QTest::newRow("text 1") << Json("1") << true;
        QTest::newRow("false") << Json(false) << false;
        QTest::newRow("no") << Json("no") << false;
        QTest::newRow("0") << Json(0) << false;
        QTest::newRow("null") << Json(nullptr) << false;
    }
    void flagOf()
    {
        QFETCH(Json, value);
        // QTEST compares against the "on" column by name, and a null pointer is always off.
        QTEST(json::flagOf(&value), "on");
        QVERIFY(!json::flagOf(nullptr));
    }
};
OVENLARK_TEST(TestRecordReader)

class TestMoneyFormat : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Amounts are rounded to whole units and grouped in threes with commas after the prefix.
        QTest::newRow("zero") << 0.0 << "PKR 0";
        QTest::newRow("hundreds") << 999.0 << "PKR 999";
        QTest::newRow("thousands") << 1000.0 << "PKR 1,000";
        QTest::newRow("millions") << 1234567.0 << "PKR 1,234,567";
        // 2.5 rounds to 3 and -1249.5 to -1250, both away from zero rather than to even.
        QTest::newRow("half away from zero") << 2.5 << "PKR 3";
        QTest::newRow("negative half") << -1249.5 << "PKR -1,250";
        // Amounts that are not finite print as zero rather than as an error.
        QTest::newRow("NaN") << std::nan("") << "PKR 0";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "PKR 0";
    }
    void format()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(money::format(amount), expected);
    }

    void wholeAmountsAreExact()
    {
        // The qint64 overload must print 2^53+1 exactly, which a double would turn into ...992.
        // The minimum qint64 covers the one value that has no positive counterpart.
        QCOMPARE(money::format(qint64(9007199254740993)), QStringLiteral("PKR 9,007,199,254,740,993"));
        QCOMPARE(money::format(std::numeric_limits<qint64>::min()),
                 QStringLiteral("PKR -9,223,372,036,854,775,808"));
        // The machine's language never changes the grouping.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(money::format(qint64(1234567)), QStringLiteral("PKR 1,234,567"));
        QLocale::setDefault(QLocale::c());
    }

    // The other styles of the family, each with the edges that differ.
    void styles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // plain adds no grouping, and fractions are kept only when they are not close to whole, as
        // the 12.5 and 2.99999 rows show.
        QTest::newRow("plain whole") << money::plain(qint64(1234567)) << "PKR 1234567";
        QTest::newRow("plain negative") << money::plain(qint64(-50)) << "PKR -50";
        QTest::newRow("plain fraction") << money::plain(12.5) << "PKR 12.5";
        QTest::newRow("plain nearly whole") << money::plain(2.99999) << "PKR 3";
        QTest::newRow("plain NaN") << money::plain(std::nan("")) << "";
        // minor takes hundredths: 15000 gives 150 with no ".00", and 1205 gives 12.05 with two
        // digits.
        QTest::newRow("minor whole") << money::minor(15000) << "PKR 150";
        QTest::newRow("minor cents") << money::minor(1205) << "PKR 12.05";
        // -50 is -0.50, so the sign is kept even when the whole part is zero.
        QTest::newRow("minor negative") << money::minor(-50) << "PKR -0.50";
        // -9223372036854775808 hundredths split into -92233720368547758 whole and 08 hundredths,
        // which checks the extreme value without losing digits.
        QTest::newRow("minor smallest") << money::minor(std::numeric_limits<qint64>::min())
                                        << "PKR -92233720368547758.08";
        QTest::newRow("number trailing zero") << money::number(10.50) << "10.5";
        // number gives empty text for a negative amount.
        QTest::newRow("number negative") << money::number(-1.0) << "";
    }
    void styles()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};
OVENLARK_TEST(TestMoneyFormat)

class TestUuidHelper : public QObject {
    Q_OBJECT
private slots:
    // Accepted text is dashed 8-4-4-4-12 hex in either case, after trimming. The first digit of
    // the third group, the version, must be 1 to 5, and the first digit of the fourth group, the
    // variant, must be 8, 9, a or b.
    void isUuid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("version 4") << "3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48" << true;
        QTest::newRow("upper case") << "3F6B2C1E-8D4A-4F7B-9C2E-5A1D0E7B6C48" << true;
        QTest::newRow("spaces around") << "  3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48 " << true;
        QTest::newRow("version 1") << "3f6b2c1e-8d4a-1f7b-8c2e-5a1d0e7b6c48" << true;
        QTest::newRow("version 5, variant b") << "3f6b2c1e-8d4a-5f7b-bc2e-5a1d0e7b6c48" << true;
        QTest::newRow("version 0") << "3f6b2c1e-8d4a-0f7b-9c2e-5a1d0e7b6c48" << false;
        QTest::newRow("version 6") << "3f6b2c1e-8d4a-6f7b-9c2e-5a1d0e7b6c48" << false;
        QTest::newRow("variant c") << "3f6b2c1e-8d4a-4f7b-cc2e-5a1d0e7b6c48" << false;
        QTest::newRow("variant 7") << "3f6b2c1e-8d4a-4f7b-7c2e-5a1d0e7b6c48" << false;
        QTest::newRow("no dashes") << "3f6b2c1e8d4a4f7b9c2e5a1d0e7b6c48" << false;
        QTest::newRow("not hex") << "3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6cxg" << false;
        QTest::newRow("braces") << "{3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48}" << false;
        QTest::newRow("empty") << "" << false;
        // A null QString is rejected just like empty text.
        QTest::newRow("null text") << QString() << false;
    }
    void isUuid()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(UuidHelper::isUuid(text), expected);
    }

    void uuidOrNull()
    {
        // uuidOrNull returns the trimmed text, here with a leading blank and a newline removed,
        // only when it passes isUuid. Numbers, other text and a null pointer give nullopt.
        QCOMPARE(UuidHelper::uuidOrNull(Json(" 3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48\n")),
                 std::optional<QString>(QStringLiteral("3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48")));
        QCOMPARE(UuidHelper::uuidOrNull(Json(nullptr)), std::nullopt);
        QCOMPARE(UuidHelper::uuidOrNull(Json(12345)), std::nullopt);
        QCOMPARE(UuidHelper::uuidOrNull(Json("branch-1")), std::nullopt);
        QCOMPARE(UuidHelper::uuidOrNull(static_cast<const Json*>(nullptr)), std::nullopt);
    }
};
OVENLARK_TEST(TestUuidHelper)

class TestTimeHelper : public QObject {
    Q_OBJECT
private slots:
    // The minute of the day is hour times 60 plus minute: "07:05" gives 7·60+5 = 425 and "9:5"
    // gives 545. The hour must be 0 to 23 and the minute 0 to 59, in exactly two parts.
    void minuteOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("midnight") << "00:00" << 0;
        QTest::newRow("last minute") << "23:59" << 1439;
        QTest::newRow("leading zeros") << "07:05" << 425;
        QTest::newRow("short parts") << "9:5" << 545;
        QTest::newRow("24:00") << "24:00" << -1;
        QTest::newRow("minute 60") << "12:60" << -1;
        QTest::newRow("negative hour") << "-1:00" << -1;
        QTest::newRow("with seconds") << "09:30:00" << -1;
        QTest::newRow("no colon") << "0930" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letters") << "ab:cd" << -1;
        QTest::newRow("empty minute") << "09:" << -1;
    }
    void minuteOfDay()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto got = TimeHelper::minuteOfDay(text);
        // value_or(-1) maps an empty result to -1, so one int column covers both the valid and the
        // rejected rows.
        QCOMPARE(got.value_or(-1), expected);
    }
};
OVENLARK_TEST(TestTimeHelper)

class TestLocalTime : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        // Local zone for these rows: UTC+05:30 without daylight saving.
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expectedLocal"); // "" for none
        // 10:00 UTC plus five and a half hours is 15:30 local.
        QTest::newRow("UTC instant") << Json("2026-01-15T10:00:00Z") << "2026-01-15 15:30:00.000";
        QTest::newRow("lower-case z") << Json("2026-01-15t10:00:00z") << "2026-01-15 15:30:00.000";
        // 10:00+02:00 is 08:00 UTC, which is 13:30 local. Likewise 10:00-0100 is 11:00 UTC, which
        // is 16:30.
        QTest::newRow("offset") << Json("2026-01-15T10:00:00+02:00") << "2026-01-15 13:30:00.000";
        QTest::newRow("offset without colon") << Json("2026-01-15T10:00:00-0100") << "2026-01-15 16:30:00.000";
        // Fractions longer than milliseconds are cut rather than rounded, so .987654321 shows as
        // .987.
        QTest::newRow("micro fraction") << Json("2026-01-15T10:00:00.123456Z") << "2026-01-15 15:30:00.123";
        QTest::newRow("nano fraction, space") << Json("2026-01-15 10:00:00.987654321Z") << "2026-01-15 15:30:00.987";
        // Text without a zone is already local time and is taken unchanged.
        QTest::newRow("no zone is local") << Json("2026-01-15 10:00:00") << "2026-01-15 10:00:00.000";
        QTest::newRow("no zone with T") << Json("2026-01-15T10:00") << "2026-01-15 10:00:00.000";
        QTest::newRow("date only") << Json("2026-01-15") << "2026-01-15 00:00:00.000";
        QTest::newRow("basic form") << Json("20260115T100000Z") << "2026-01-15 15:30:00.000";
        QTest::newRow("spaces around") << Json("  2026-01-15T10:00:00Z ") << "2026-01-15 15:30:00.000";
        // 20:00 UTC plus 5:30 passes midnight, so the local date moves on to the next day.
        QTest::newRow("crosses midnight") << Json("2026-01-15T20:00:00Z") << "2026-01-16 01:30:00.000";
        QTest::newRow("empty") << Json("") << "";
        QTest::newRow("word") << Json("yesterday") << "";
        // A plain epoch number is not accepted, whether it comes as a number or as text.
        QTest::newRow("epoch ms number") << Json(1768471200000) << "";
        QTest::newRow("epoch ms text") << Json("1768471200000") << "";
        QTest::newRow("null") << Json(nullptr) << "";
        QTest::newRow("object") << Json::object() << "";
        // An impossible date is rejected rather than rolled over into March.
        QTest::newRow("impossible date") << Json("2026-02-30T10:00:00Z") << "";
        QTest::newRow("hour 25") << Json("2026-01-15T25:00:00") << "";
        QTest::newRow("trailing text") << Json("2026-01-15T10:00:00Zabc") << "";
    }
    void parse()
    {
        QFETCH(Json, value);
        QFETCH(QString, expectedLocal);
        // In the POSIX TZ form the sign is inverted, so "IST-5:30" is UTC+05:30 with no daylight
        // saving, matching the rows.
        ScopedEnv tz("TZ", "IST-5:30");
        const auto got = LocalTime::parse(value);
        if (expectedLocal.isEmpty()) {
            // When a rejection was expected, the failure message shows what was parsed instead.
            QVERIFY2(!got, qPrintable(got ? got->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(got);
        // Every accepted value is returned in local time spec, whatever zone its text named.
        QCOMPARE(got->timeSpec(), Qt::LocalTime);
        QCOMPARE(got->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), expectedLocal);
    }

    void zonedTextIsTheSameInstant()
    {
        ScopedEnv tz("TZ", "IST-5:30");
        const auto got = LocalTime::parse(QStringLiteral("2026-01-15T10:00:00Z"));
        QVERIFY(got);
        QCOMPARE(got->toMSecsSinceEpoch(), QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
        // 19800 seconds is 5.5 × 3600, the local offset set by TZ.
        QCOMPARE(got->offsetFromUtc(), 19800);
    }

    void dateTimeValues()
    {
        ScopedEnv tz("TZ", "IST-5:30");
        const QDateTime utc(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
        // A UTC QDateTime is converted to local time, a local one comes back equal, and an invalid
        // one gives nothing.
        QCOMPARE(LocalTime::parse(utc)->time(), QTime(15, 30));
        const QDateTime local(QDate(2026, 1, 15), QTime(10, 0), Qt::LocalTime);
        QCOMPARE(*LocalTime::parse(local), local);
        QVERIFY(!LocalTime::parse(QDateTime()));
    }

    // The patterns use a for the AM/PM marker, EEEE/EEE for full and short weekdays, MMMM for the
    // month name, unpadded h and m, quoted literals with '' for a quote, and SSS for milliseconds.
    // The instant 10:00:07.045 UTC is 15:30:07.045 local.
    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12-hour with marker") << "dd MMM yyyy, hh:mm a" << "15 Jan 2026, 03:30 PM";
        QTest::newRow("24-hour") << "yyyy-MM-dd HH:mm:ss" << "2026-01-15 15:30:07";
        QTest::newRow("names") << "EEEE, d MMMM" << "Thursday, 15 January";
        QTest::newRow("short weekday, no padding") << "EEE h:m" << "Thu 3:30";
        // Inside quotes, '' produces one apostrophe, so 'o''clock' prints o'clock.
        QTest::newRow("quoted literal") << "hh 'o''clock' a" << "03 o'clock PM";
        QTest::newRow("fraction") << "ss.SSS" << "07.045";
    }
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        ScopedEnv tz("TZ", "IST-5:30");
        const QLocale saved;
        // The C locale fixes English names and markers. The saved locale is restored before
        // QCOMPARE, which returns early on failure and would otherwise leave the locale changed.
        QLocale::setDefault(QLocale::c());
        const QDateTime utc(QDate(2026, 1, 15), QTime(10, 0, 7, 45), Qt::UTC);
        const QString got = LocalTime::format(utc, pattern);
        QLocale::setDefault(saved);
        QCOMPARE(got, expected);
    }

    // The 12-hour form shows hour 0 as 12 AM and hour 12 as 12 PM. Both values are already local,
    // so the time zone plays no part.
    void midnightAndNoonIn12HourForm()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale::c());
        const QString midnight = LocalTime::format(QDateTime(QDate(2026, 1, 15), QTime(0, 5), Qt::LocalTime), QStringLiteral("hh:mm a"));
        const QString noon = LocalTime::format(QDateTime(QDate(2026, 1, 15), QTime(12, 5), Qt::LocalTime), QStringLiteral("hh:mm a"));
        QLocale::setDefault(saved);
        QCOMPARE(midnight, QStringLiteral("12:05 AM"));
        QCOMPARE(noon, QStringLiteral("12:05 PM"));
    }
};
OVENLARK_TEST(TestLocalTime)

class TestVersionHelper : public QObject {
    Q_OBJECT
private slots:
    // Versions are compared part by part as numbers, with missing parts counted as zero, so 1.2
    // equals 1.2.0 and 1.10 is above 1.9. Text after + or - is ignored, and a part that is not
    // numeric counts as zero, so "v2.0" is below 1.0.
    void isBelowMinimum_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("expected");
        QTest::newRow("shorter equal") << "1.2" << "1.2.0" << false;
        QTest::newRow("shorter lower") << "1.2" << "1.2.1" << true;
        QTest::newRow("numeric compare") << "1.10.0" << "1.9.9" << false;
        QTest::newRow("numeric compare, below") << "1.9.9" << "1.10.0" << true;
        QTest::newRow("build suffixes ignored") << "2.0.0+5" << "2.0.0+9" << false;
        QTest::newRow("build suffix, lower core") << "1.9.9+99" << "2.0.0+1" << true;
        QTest::newRow("empty below anything") << "" << "0.0.1" << true;
        QTest::newRow("equal") << "1.0.0" << "1.0.0" << false;
        QTest::newRow("higher") << "3.0" << "2.9.9" << false;
        QTest::newRow("pre-release text") << "1.2.3-beta" << "1.2.3" << false;
        QTest::newRow("leading v counts as zero") << "v2.0" << "1.0" << true;
    }
    void isBelowMinimum()
    {
        QFETCH(QString, current);
        QFETCH(QString, minimum);
        QFETCH(bool, expected);
        QCOMPARE(VersionHelper::isBelowMinimum(current, minimum), expected);
    }

    void parse()
    {
        // Empty text parses to {0}, blanks around parts are ignored, and a part too large for
        // qint64, such as the 20-digit one, becomes 0.
        QCOMPARE(VersionHelper::parse(QStringLiteral("1.2.3-beta")), (QList<qint64>{1, 2, 3}));
        QCOMPARE(VersionHelper::parse(QStringLiteral("v2.0")), (QList<qint64>{0, 0}));
        QCOMPARE(VersionHelper::parse(QString()), (QList<qint64>{0}));
        QCOMPARE(VersionHelper::parse(QStringLiteral(" 4 . 5 +7")), (QList<qint64>{4, 5}));
        QCOMPARE(VersionHelper::parse(QStringLiteral("1.99999999999999999999")), (QList<qint64>{1, 0}));
    }
};
OVENLARK_TEST(TestVersionHelper)

#include "tst_value_helpers.moc"
