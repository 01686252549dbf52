/*
 * Table-driven checks of the delivery readers that turn loose JSON rows into display text and
 * values. They cover how money, text, decimals and integers are read from the first usable key,
 * and how codes become words. They also cover how a rider row yields its key, status, branches and
 * position, and which branch is picked from a list.
 */
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include "models/delivery_readers.h"

#include <QTest>

namespace {

// Parses a JSON literal and dereferences the result; every text passed here is well formed.
Json row(const char* text) { return *json::parse(QByteArray(text)); }

} // namespace

class TestDeliveryReaders : public QObject {
    Q_OBJECT

private slots:
    void money_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("expected");
        // The rows show two rules: a magnitude under 10000 prints as is (9999 gives PKR 9999, 2500
        // gives PKR 2500), while from 10000 up the value is divided by 100 with two decimals,
        // dropping a .00 (10000 gives PKR 100, 12345 gives PKR 123.45, 250000 gives PKR 2500). The
        // minimum qint64 row checks that the most negative value keeps every digit.
        const QList<std::pair<qint64, QString>> cases = {{9999, "PKR 9999"}, {10000, "PKR 100"}, {12345, "PKR 123.45"},
            {-15000, "PKR -150"}, {0, "PKR 0"}, {2500, "PKR 2500"}, {250000, "PKR 2500"}, {-9999, "PKR -9999"},
            {10005, "PKR 100.05"}, {std::numeric_limits<qint64>::min(), "PKR -92233720368547758.08"}};
        for (const auto& [amount, expected] : cases)
            QTest::addRow("%lld", static_cast<long long>(amount)) << amount << expected;
    }
    void money()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, expected);
        QCOMPARE(delivery::money(amount), expected);
    }

    void textAndNumbers()
    {
        // text: numbers in text form, blanks skipped, trimmed.
        QCOMPARE(delivery::text(row(R"({"a":0})"), {"a"}), QStringLiteral("0"));
        QCOMPARE(delivery::text(row(R"({"a":"   ","b":" x "})"), {"a", "b"}), QStringLiteral("x"));
        QCOMPARE(delivery::text(row(R"({"a":null})"), {"a"}, "fb"), QStringLiteral("fb"));
        // A row that is an array, not an object, gives the fallback.
        QCOMPARE(delivery::text(row(R"([1])"), {"a"}, "fb"), QStringLiteral("fb"));
        // any() with no key present reads as "0".
        QCOMPARE(delivery::any(row(R"({})"), {"a"}), QStringLiteral("0"));

        // decimal: first key that parses.
        QCOMPARE(delivery::decimal(row(R"({"a":"x","b":" 2.5 "})"), {"a", "b"}), std::optional<double>(2.5));
        // An empty string does not parse, so decimal gives no value rather than zero.
        QCOMPARE(delivery::decimal(row(R"({"a":""})"), {"a"}), std::optional<double>());
    }

    // integer: decimals rounded half away from zero, text parsed whole only.
    void integer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected");
        // A string holding a fraction gives 0 when no other key parses, but falls through to b = 7
        // when one does. A boolean is not read as a number and "x" does not parse, so that row
        // gives 0. 1e300 is beyond qint64 and yields to b = 4. 2^53 + 1 is kept exactly, which a
        // pass through double would round to 2^53.
        const QList<std::pair<const char*, qint64>> ints = {{R"({"a":12.5})", 13}, {R"({"a":-12.5})", -13},
            {R"({"a":" 12 "})", 12}, {R"({"a":"12.5"})", 0}, {R"({"a":"12.5","b":7})", 7}, {R"({"a":true,"b":"x"})", 0},
            {R"({"a":1e300,"b":4})", 4}, {R"({"a":9007199254740993})", 9007199254740993}};
        for (const auto& [text, expected] : ints)
            QTest::addRow("%s", text) << QByteArray(text) << expected;
    }
    void integer()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        QCOMPARE(delivery::integer(*json::parse(text), {"a", "b"}), expected);
    }

    void pretty_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // Underscores become spaces one for one (A__B keeps two), camel case splits before each
        // capital, and each word keeps its first letter upper and the rest lower.
        const QList<std::pair<QString, QString>> cases = {{"DELIVERED", "Delivered"}, {"ON_ROUTE", "On Route"},
            {"onRoute", "On Route"}, {"orderNumber", "Order Number"}, {"PICKED_UP", "Picked Up"},
            {"A__B", "A  B"}, {"", ""}, {"OFFLINE", "Offline"}};
        for (const auto& [code, expected] : cases)
            QTest::addRow("\"%s\"", qPrintable(code)) << code << expected;
    }
    void pretty()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(delivery::pretty(code), expected);
    }

    void riderRows()
    {
        // Coordinates win over the name and print with six decimals joined by a colon; with
        // neither, the key is Rider; a trimmed userId wins over coordinates.
        QCOMPARE(delivery::riderKey(row(R"({"lat":24.86,"lng":67.0011,"name":"A"})")), QStringLiteral("24.860000:67.001100"));
        QCOMPARE(delivery::riderKey(row(R"({"name":"Ali"})")), QStringLiteral("Ali"));
        QCOMPARE(delivery::riderKey(row(R"({})")), QStringLiteral("Rider"));
        QCOMPARE(delivery::riderKey(row(R"({"userId":" u1 ","lat":1,"lng":2})")), QStringLiteral("u1"));
        // The status is upper-cased, and a row without one reads as OFFLINE.
        QCOMPARE(delivery::riderStatus(row(R"({"status":"idle"})")), QStringLiteral("IDLE"));
        QCOMPARE(delivery::riderStatus(row(R"({})")), QStringLiteral("OFFLINE"));

        // Branch entries may be objects carrying id or branchId, or plain strings that are
        // trimmed; an object with neither is skipped.
        QCOMPARE(delivery::branchIdsFrom(row(R"({"branches":[{"id":"a"}," b ",{"name":"x"}]})")),
            QStringList({"a", "b"}));
        // With branchIds a string rather than a list, only the trimmed single branchId is
        // returned, and the branches list is not used.
        QCOMPARE(delivery::branchIdsFrom(row(R"({"branchIds":"a","branches":["z"],"branchId":" c "})")), QStringList({"c"}));
        QCOMPARE(delivery::branchIdsFrom(row(R"({"branchIds":null,"branches":[{"branchId":"d"}]})")), QStringList({"d"}));
        QCOMPARE(delivery::branchIdsFrom(row(R"({})")), QStringList());

        // Positions: 0, 0 is a place; out of range is none; 180 is held as -180.
        QVERIFY(delivery::latLng(row(R"({"lat":0,"lng":0})")));
        QVERIFY(!delivery::latLng(row(R"({"lat":91,"lng":0})")));
        QVERIFY(!delivery::latLng(row(R"({"lat":0,"lng":-180.5})")));
        QVERIFY(!delivery::latLng(row(R"({"lat":"x","lng":3})")));
        // latitude and lon are accepted as alternative keys, a numeric string is read as a number,
        // and a longitude of 180 comes back as -180.
        QCOMPARE(delivery::latLng(row(R"({"latitude":"1.5","lon":180})"))->longitude, -180.0);
        // coord prints latitude, then longitude, each with six decimals, joined by a comma.
        QCOMPARE(delivery::coord(*delivery::latLng(row(R"({"lat":1,"lng":180})"))), QStringLiteral("1.000000,-180.000000"));
    }

    // The branch list holds "a" then "b" unless the row's list is empty.
    void selectedBranchFrom_data()
    {
        QTest::addColumn<bool>("noBranches");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("no branches") << true << std::optional<QString>(QStringLiteral("a")) << std::optional<QString>();
        QTest::newRow("trimmed match") << false << std::optional<QString>(QStringLiteral(" b ")) << std::optional<QString>(QStringLiteral("b"));
        QTest::newRow("unknown: first") << false << std::optional<QString>(QStringLiteral("zzz")) << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("none: first") << false << std::optional<QString>() << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("blank: first") << false << std::optional<QString>(QStringLiteral("  ")) << std::optional<QString>(QStringLiteral("a"));
    }
    void selectedBranchFrom()
    {
        QFETCH(bool, noBranches);
        QFETCH(std::optional<QString>, selected);
        QFETCH(std::optional<QString>, expected);
        // Two bare branches with ids a and b; the check below compares only id().
        const Branch a("a", "A", "", 0, 0, "", "", true, 0, 0, Json::object(), std::nullopt);
        const Branch b("b", "B", "", 0, 0, "", "", true, 0, 0, Json::object(), std::nullopt);
        const QList<Branch> list = noBranches ? QList<Branch>() : QList<Branch>{a, b};
        const auto got = delivery::selectedBranchFrom(list, selected);
        // An empty optional stands for no branch chosen, on both sides of the comparison.
        QCOMPARE(got ? std::optional<QString>(got->id()) : std::nullopt, expected);
    }
};

OVENLARK_TEST(TestDeliveryReaders)
#include "tst_delivery_readers.moc"
