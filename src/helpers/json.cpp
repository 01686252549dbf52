/*
 * Writes nlohmann ordered JSON as compact text in which decimals always read as decimals, and
 * offers lookups that do not throw for reading backend records. write() walks objects and arrays
 * itself so that every nested float passes through appendNumber; other scalars use the library's
 * dump with invalid UTF-8 replaced. find, present and firstPresent underlie textOf, textAt and
 * flagOf. nestsDeeperThan is a pre-scan of raw text for nesting depth.
 */
#include "helpers/json.h"

#include <cmath>
#include <cstdio>

namespace json {

bool nestsDeeperThan(const QByteArray& utf8, int limit)
{
    // Brackets count only outside strings, and escapes are tracked so that \" inside a string does
    // not end it. With limit 2, "[[[" returns true at the third bracket.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            // Closers are not matched against openers; depth simply rises and falls with each
            // bracket.
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

namespace {

void appendNumber(std::string& out, double d)
{
    // NaN and the infinities have no JSON form and are written as null.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // Shortest round-trip text, then make sure a decimal reads as one.
    Json tmp = d;
    std::string s = tmp.dump();
    // Text with no ".", "e" or "E" gets ".0", so a decimal 8 reads "8.0", while "1e+20" is left as
    // it is.
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    out += s;
}

void write(std::string& out, const Json& v)
{
    switch (v.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            // Each key is quoted and escaped by dumping it as a Json string.
            out += Json(it.key()).dump();
            out += ':';
            write(out, it.value());
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first)
                out += ',';
            first = false;
            write(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::number_float:
        appendNumber(out, v.get<double>());
        break;
    default:
        // Strings, integers, booleans and null use the library's compact form, with invalid UTF-8
        // replaced instead of throwing.
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
        break;
    }
}

} // namespace

QByteArray dumpUtf8(const Json& value)
{
    std::string out;
    write(out, value);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString dump(const Json& value)
{
    return QString::fromUtf8(dumpUtf8(value));
}

const Json* find(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    // Returns a pointer into object, valid only while object is alive and unmodified.
    return it == object.end() ? nullptr : &*it;
}

const Json* find(const Json& object, const QString& key)
{
    // The temporary std::string lives until the full call ends, so its c_str() stays valid inside
    // find.
    return find(object, key.toStdString().c_str());
}

std::optional<QString> string(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return toQString(value.get_ref<const std::string&>());
}

std::optional<QString> stringAt(const Json& object, const char* key)
{
    const Json* v = find(object, key);
    return v ? string(*v) : std::nullopt;
}

Json fromStringList(const QStringList& list)
{
    Json arr = Json::array();
    for (const auto& s : list)
        arr.push_back(s.toStdString());
    return arr;
}

const Json* present(const Json& object, const char* key)
{
    const Json* value = find(object, key);
    // A null member counts as absent, but an empty string or 0 is present.
    return (value && !value->is_null()) ? value : nullptr;
}

const Json* present(const Json& object, const QString& key)
{
    const Json* value = find(object, key);
    return (value && !value->is_null()) ? value : nullptr;
}

const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const Json* value = present(object, key))
            return value;
    }
    return nullptr;
}

QString textOf(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return toQString(value.get_ref<const std::string&>());
    // Other values become compact JSON, so 5 gives "5" and 2.0 gives "2.0".
    return dump(value);
}

QString textOf(const Json* value)
{
    return value ? textOf(*value) : QString();
}

QString textAt(const Json& object, std::initializer_list<const char*> keys)
{
    return textOf(firstPresent(object, keys));
}

bool flagOf(const Json* value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // Values that are not booleans are judged by their trimmed text, so the number 1 and the
    // string " Yes " are true, while 2 and "on" are false.
    const QString t = trimmedText(value).toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

} // namespace json
