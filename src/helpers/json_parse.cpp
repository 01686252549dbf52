#include "helpers/json.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

// json::parse on simdjson. Its document model (validated UTF-8, strings,
// numbers and structure, with the size of every array and object known) is
// copied into the ordered tree in document order, each array and object
// allocated once at its final size. The tree is the one nlohmann's parser
// builds: integers without a sign are unsigned, with one signed, an integer
// too large for 64 bits is a decimal, and a repeated member keeps its first
// place and takes its last value.
//
// Two things the document model cannot tell: the sign of an integer zero
// ("-0" is a signed integer, "0" an unsigned one) and an integer too large for
// 64 bits (which it refuses). A text with either is read with simdjson's
// token reader instead, which sees every number's text.

namespace json {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Texts up to this size reuse the thread's parser and buffer; a larger one
// gets its own, released once it is read, so that one large answer does not
// hold its buffers for the rest of the day.
constexpr size_t keptCapacity = size_t(1) << 20;

// A repeated member is looked for by a scan of the members so far; objects
// with more members than this use a table of their keys.
constexpr size_t scannedMembers = 32;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// An integer token as the JSON grammar has it: -?(0|[1-9][0-9]*).
bool integerSyntax(std::string_view digits)
{
    if (digits.empty())
        return false;
    if (digits.size() > 1 && digits.front() == '0')
        return false;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

error_code readNumber(od::value& v, Json& out)
{
    std::string_view raw = v.raw_json_token();
    while (!raw.empty() && isSpace(raw.back()))
        raw.remove_suffix(1);
    if (raw.find_first_of(".eE") != std::string_view::npos) {
        double d = 0;
        if (auto e = v.get_double().get(d))
            return e;
        out = d;
        return simdjson::SUCCESS;
    }
    const bool negative = !raw.empty() && raw.front() == '-';
    const std::string_view digits = negative ? raw.substr(1) : raw;
    if (!integerSyntax(digits))
        return simdjson::NUMBER_ERROR;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec == std::errc() && end == digits.data() + digits.size()) {
        if (!negative) {
            out = Json::number_unsigned_t(magnitude);
            return simdjson::SUCCESS;
        }
        constexpr std::uint64_t smallest = std::uint64_t(INT64_MAX) + 1;
        if (magnitude < smallest) {
            out = -Json::number_integer_t(magnitude);
            return simdjson::SUCCESS;
        }
        if (magnitude == smallest) {
            out = Json::number_integer_t(INT64_MIN);
            return simdjson::SUCCESS;
        }
    }
    // Past 64 bits an integer is read as a decimal, when it is a finite one.
    double d = 0;
    const auto [dend, dec] = std::from_chars(raw.data(), raw.data() + raw.size(), d, std::chars_format::general);
    if (dec != std::errc() || dend != raw.data() + raw.size() || !std::isfinite(d))
        return simdjson::NUMBER_ERROR;
    out = d;
    return simdjson::SUCCESS;
}

// The token reader.
struct TreeBuilder {
    int depth = 0; // of the value being read, the wrapping array excluded

    error_code object(od::object object, Json& out)
    {
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        std::unordered_map<std::string, size_t> keys; // only for objects with many members
        for (auto field : object) {
            std::string_view keyView;
            if (auto e = field.unescaped_key().get(keyView))
                return e;
            // A repeated member keeps its place; its last value wins.
            Json* slot = nullptr;
            if (members.size() < scannedMembers) {
                for (auto& member : members) {
                    if (member.first.size() == keyView.size() && member.first == keyView) {
                        slot = &member.second;
                        break;
                    }
                }
            } else {
                if (keys.empty()) {
                    for (size_t i = 0; i < members.size(); ++i)
                        keys.emplace((members.begin() + i)->first, i);
                }
                const auto found = keys.find(std::string(keyView));
                if (found != keys.end())
                    slot = &(members.begin() + found->second)->second;
            }
            if (!slot) {
                if (!keys.empty())
                    keys.emplace(std::string(keyView), members.size());
                members.emplace_back(std::string(keyView), Json());
                slot = &members.back().second;
            }
            od::value member;
            if (auto e = field.value().get(member))
                return e;
            Json read;
            if (auto e = value(member, read))
                return e;
            *slot = std::move(read);
        }
        return simdjson::SUCCESS;
    }

    error_code array(od::array array, Json& out)
    {
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        for (auto element : array) {
            od::value item;
            if (auto e = element.get(item))
                return e;
            items.emplace_back();
            if (auto e = value(item, items.back()))
                return e;
        }
        return simdjson::SUCCESS;
    }

    error_code value(od::value& v, Json& out)
    {
        od::json_type type;
        if (auto e = v.type().get(type))
            return e;
        switch (type) {
        case od::json_type::object:
        case od::json_type::array: {
            if (++depth > maxNesting) {
                --depth;
                return simdjson::DEPTH_ERROR;
            }
            error_code e = simdjson::SUCCESS;
            if (type == od::json_type::object) {
                od::object o;
                e = v.get_object().get(o);
                if (!e)
                    e = object(o, out);
            } else {
                od::array a;
                e = v.get_array().get(a);
                if (!e)
                    e = array(a, out);
            }
            --depth;
            return e;
        }
        case od::json_type::string: {
            std::string_view s;
            if (auto e = v.get_string().get(s))
                return e;
            out = std::string(s);
            return simdjson::SUCCESS;
        }
        case od::json_type::number:
            return readNumber(v, out);
        case od::json_type::boolean: {
            bool b = false;
            if (auto e = v.get_bool().get(b))
                return e;
            out = b;
            return simdjson::SUCCESS;
        }
        case od::json_type::null: {
            bool isNull = false;
            if (auto e = v.is_null().get(isNull))
                return e;
            if (!isNull)
                return simdjson::N_ATOM_ERROR;
            out = nullptr;
            return simdjson::SUCCESS;
        }
        }
        return simdjson::TAPE_ERROR;
    }
};

// The document model's copy.
struct DomCopy {
    bool sawZero = false; // an integer zero, whose sign the model does not keep
    bool tooDeep = false;

    Json value(simdjson::dom::element element, int depth)
    {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
        case Type::ARRAY: {
            Json out(Json::value_t::array);
            if (depth >= maxNesting) {
                tooDeep = true;
                return out;
            }
            const simdjson::dom::array array = element.get_array().value_unsafe();
            auto& items = *out.get_ptr<Json::array_t*>();
            items.reserve(array.size());
            for (const simdjson::dom::element item : array)
                items.push_back(value(item, depth + 1));
            return out;
        }
        case Type::OBJECT: {
            Json out(Json::value_t::object);
            if (depth >= maxNesting) {
                tooDeep = true;
                return out;
            }
            const simdjson::dom::object object = element.get_object().value_unsafe();
            auto& members = *out.get_ptr<Json::object_t*>();
            members.reserve(object.size());
            // A repeated member keeps its place and takes the last value. A
            // mask of the keys' sizes and ends rules most keys out at once;
            // the others are looked for among the members so far.
            std::uint64_t seen = 0;
            std::unique_ptr<std::unordered_map<std::string_view, size_t>> index; // for objects with many members
            for (const simdjson::dom::key_value_pair member : object) {
                const std::string_view key = member.key;
                Json* earlier = nullptr;
                if (members.size() >= scannedMembers) {
                    if (!index) {
                        index = std::make_unique<std::unordered_map<std::string_view, size_t>>();
                        for (size_t i = 0; i < members.size(); ++i)
                            index->emplace((members.begin() + i)->first, i);
                    }
                    const auto [at, added] = index->emplace(key, members.size());
                    if (!added)
                        earlier = &(members.begin() + at->second)->second;
                } else {
                    const std::uint64_t bit = std::uint64_t(1)
                        << ((key.size() * 7 + (key.empty() ? 0 : unsigned(key.front()) * 3 + unsigned(key.back()))) & 63);
                    if (seen & bit) {
                        for (auto& m : members) {
                            if (m.first == key) {
                                earlier = &m.second;
                                break;
                            }
                        }
                    }
                    seen |= bit;
                }
                if (earlier)
                    *earlier = value(member.value, depth + 1);
                else
                    members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                         std::forward_as_tuple(value(member.value, depth + 1)));
            }
            return out;
        }
        case Type::STRING:
            return Json(element.get_string().value_unsafe());
        case Type::INT64: {
            const std::int64_t v = element.get_int64().value_unsafe();
            if (v > 0)
                return Json(Json::number_unsigned_t(v));
            if (v == 0) {
                sawZero = true;
                return Json(Json::number_unsigned_t(0));
            }
            return Json(Json::number_integer_t(v));
        }
        case Type::UINT64:
            return Json(Json::number_unsigned_t(element.get_uint64().value_unsafe()));
        case Type::DOUBLE:
            return Json(element.get_double().value_unsafe());
        case Type::BOOL:
            return Json(element.get_bool().value_unsafe());
        case Type::NULL_VALUE:
            return Json(nullptr);
        }
        return Json();
    }
};

// Whether the text may hold the integer "-0" (a false alarm only costs a
// second reading).
bool mayHoldNegativeZero(const char* text, size_t length)
{
    const std::string_view all(text, length);
    for (size_t at = all.find("-0"); at != std::string_view::npos; at = all.find("-0", at + 2)) {
        const char next = at + 2 < length ? all[at + 2] : ' ';
        if (!(next >= '0' && next <= '9') && next != '.' && next != 'e' && next != 'E')
            return true;
    }
    return false;
}

// Texts in a buffer with simdjson's padding. The token reader reads the text
// between '[' and ']': every document, a bare number or string included, is
// then the only element of an array (a text that is not exactly one value
// cannot make it one).
struct Workspace {
    simdjson::dom::parser dom;
    od::parser tokens;
    std::unique_ptr<char[]> buffer;
    size_t bufferSize = 0;

    char* room(size_t length)
    {
        const size_t needed = length + 2 + simdjson::SIMDJSON_PADDING;
        if (needed > bufferSize) {
            buffer = std::make_unique<char[]>(needed);
            bufferSize = needed;
        }
        return buffer.get();
    }

    std::optional<Json> read(const char* text, size_t length)
    {
        char* padded = room(length);
        std::memcpy(padded, text, length);
        std::memset(padded + length, 0, simdjson::SIMDJSON_PADDING);
        simdjson::dom::element root;
        const error_code error = dom.parse(padded, length, false).get(root);
        if (error == simdjson::SUCCESS) {
            DomCopy copy;
            Json value = copy.value(root, 0);
            if (copy.tooDeep)
                return std::nullopt;
            if (!copy.sawZero || !mayHoldNegativeZero(text, length))
                return value;
        } else if (error != simdjson::NUMBER_ERROR) {
            return std::nullopt;
        }
        return readTokens(text, length);
    }

    std::optional<Json> readTokens(const char* text, size_t length)
    {
        const size_t wrapped = length + 2;
        char* padded = room(length);
        padded[0] = '[';
        std::memcpy(padded + 1, text, length);
        padded[wrapped - 1] = ']';
        std::memset(padded + wrapped, 0, simdjson::SIMDJSON_PADDING);

        od::document document;
        if (tokens.iterate(padded, wrapped, bufferSize).get(document))
            return std::nullopt;
        od::array outer;
        if (document.get_array().get(outer))
            return std::nullopt;
        TreeBuilder builder;
        std::optional<Json> result;
        for (auto element : outer) {
            od::value item;
            if (result || element.get(item))
                return std::nullopt; // more than one value, or none readable
            Json value;
            if (builder.value(item, value))
                return std::nullopt;
            result = std::move(value);
        }
        // Nothing may follow the wrapping array (a text like `1] [2`).
        if (!document.current_location().error())
            return std::nullopt;
        return result;
    }
};

} // namespace

std::optional<Json> parse(const QByteArray& utf8)
{
    const char* text = utf8.constData();
    size_t length = size_t(utf8.size());
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    if (length > size_t(maxTextBytes))
        return std::nullopt;
    try {
        if (length + 2 <= keptCapacity) {
            thread_local Workspace kept;
            return kept.read(text, length);
        }
        Workspace once;
        return once.read(text, length);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<Json> parse(const QString& text)
{
    return parse(text.toUtf8());
}

} // namespace json
