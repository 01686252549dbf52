// json::parse reads every text with simdjson: for every text it must answer
// exactly what nlohmann's general parser answers (same values, same number
// kinds, same member order, a repeated member where the general parser puts
// it), and refuse what nests too deep or is too long.

#include "support/test_registry.h"

#include "helpers/json.h"

#include <QTest>

#include <functional>

namespace {

// The general parser's answer; none when it refuses the text.
std::optional<Json> generalParse(const QByteArray& text)
{
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// Equal values with equal kinds all the way down (5 unsigned is not 5 signed).
bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !sameTree(i.value(), j.value()))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameTree(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_number_float())
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

// An object of 100 members where 30 keys come twice.
QByteArray manyMembers()
{
    QByteArray text = "{";
    for (int i = 0; i < 100; ++i)
        text += "\"k" + QByteArray::number(i % 70) + "\":" + QByteArray::number(i) + ",";
    return text + "\"end\":{}}";
}

} // namespace

class TestJsonParse : public QObject {
    Q_OBJECT

private slots:
    void agreesWithTheGeneralParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QList<QByteArray> texts = {
            // numbers: kinds, edges, overflow into decimals, malformed
            "0", "-0", "7", "-7", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
            "-9223372036854775809", "1.5", "-0.0", "8.0", "-1.5e3", "1E+2", "2e-3", "1e400", "1e-400", "01", "1.", "-",
            ".5", "+1", "1e", "0x10", "123456789012345678901234567890",
            // texts: escapes, surrogate pairs, lone surrogates, UTF-8 well and ill formed, control characters
            "\"a\\u00e9\\ud83d\\ude00b\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83dx\"", "\"\\u0000\"", "\"\\u00G0\"",
            "\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"", "\"\\x\"", "\"\xc3\xa9\"", "\"\xed\xa0\x80\"", "\"\xc0\xaf\"",
            "\"\xf4\x90\x80\x80\"", "\"\xf0\x9f\x98\x80\"", "\"\xe2\x82\"", "\"\x01\"", "\"\x7f\"", "\"open",
            // structure: members in order, a repeated member, trailing commas, whitespace, byte-order mark
            "{\"b\":1,\"a\":2,\"c\":{\"z\":[],\"y\":{}}}", "{\"a\":1,\"b\":2,\"a\":3}", "[1,2,]", "{,}", "{\"a\":1,}",
            "{\"a\" 1}", "{1:2}", "[]", "{}", " \t\r\n[ 1 , {\"x\" : [true,false,null]} ] \n",
            "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB{}", "tru", "nulls", "[1] x", "", "   ", "[1]]", "[[1]",
            QByteArray("[1,\0]", 5),
            // a value and something after it, or not quite one value
            "1] [2", "1],[2", "]", "[", "1 2", "\"a\" \"b\"", "[1 2]", "{\"a\":1 \"b\":2}", "[1,,2]", "[,1]",
            "{\"a\"}", "{\"a\":}", "{\"a\":1}}", "[nul]", "[truex]", "[1x]", "[-]", "[--1]", "00", "-01",
            "[-0,0,-0.0,1]", "{\"n\":-0}", "[\"a\tb\"]", "1e999999999999", "-1e-400",
            // repeated members, in small and large objects, nested
            "[1,{\"a\":[1,{\"b\":2,\"b\":[3]}],\"a\":5}]", manyMembers()};
        for (const QByteArray& t : texts)
            QTest::newRow(t.toPercentEncoding().left(60).constData()) << t;
    }
    void agreesWithTheGeneralParser()
    {
        QFETCH(QByteArray, text);
        const std::optional<Json> ours = json::parse(text);
        const std::optional<Json> general = generalParse(text);
        QCOMPARE(ours.has_value(), general.has_value());
        if (ours)
            QVERIFY2(sameTree(*ours, *general), ours->dump().c_str());
    }

    // Small random edits of a record: whatever the result, it is the general parser's.
    void editedRecordsAgree()
    {
        const QByteArray base = "{\"id\":\"o-1\",\"n\":[1,-2,3.5e2,true,null,\"x\\u00e9\\ud83d\\ude00\"],\"m\":{\"k\":\"v\",\"k\":\"w\"},\"z\":0}";
        const QByteArray alphabet = "{}[]\",:0123456789-+.eEtrufalsn \\u\xc3\xa9\xed\xa0";
        quint32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        int accepted = 0;
        for (int i = 0; i < 20000; ++i) {
            QByteArray text = base;
            for (int m = 0, n = 1 + int(next() % 3); m < n; ++m) {
                const int pos = int(next() % quint32(text.size() + 1));
                const char c = alphabet.at(int(next() % quint32(alphabet.size())));
                switch (next() % 3) {
                case 0: text.remove(pos, 1); break;
                case 1: text.insert(pos, c); break;
                default: if (pos < text.size()) text[pos] = c;
                }
            }
            const std::optional<Json> ours = json::parse(text);
            const std::optional<Json> general = generalParse(text);
            QVERIFY2(ours.has_value() == general.has_value(), text.constData());
            if (ours) {
                ++accepted;
                QVERIFY2(sameTree(*ours, *general), text.constData());
            }
        }
        QVERIFY(accepted > 100);
    }

    void refusesDeepNesting()
    {
        const QByteArray ok = QByteArray(json::maxNesting, '[') + QByteArray(json::maxNesting, ']');
        const QByteArray deep = QByteArray(json::maxNesting + 1, '[') + QByteArray(json::maxNesting + 1, ']');
        QVERIFY(json::parse(ok).has_value());
        QVERIFY(!json::parse(deep).has_value());
        QVERIFY(!json::parse(QByteArray(100000, '[')).has_value());
    }

    // The longest text read is the client's answer cap; a leading byte-order
    // mark does not count.
    void refusesTooLongText()
    {
        const QByteArray fits = '"' + QByteArray(json::maxTextBytes - 2, 'x') + '"';
        QVERIFY(json::parse(fits).has_value());
        QVERIFY(json::parse("\xEF\xBB\xBF" + fits).has_value());
        QVERIFY(!json::parse(fits + ' ').has_value());
    }
};

OVENLARK_TEST(TestJsonParse)
#include "tst_json_parse.moc"
