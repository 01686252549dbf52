/*
 * fastParse drives a JsonFastReader over a byte range. It skips an optional UTF-8 byte-order mark,
 * reads one value with the recursive value(), and declines the whole text if anything but
 * whitespace follows. value() dispatches on the first byte to string(), number() or a literal, and
 * recurses into arrays and objects while counting depth against maxNesting. Objects in progress
 * share one scratch vector, each level using only the slice above its own base index, so a nested
 * object never disturbs its parent's pending members. Every failure returns false up the chain,
 * and tooDeep tells the nesting limit apart from malformed text.
 */
#include "helpers/json_fast_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A strict single-pass reader for the common case: well-formed UTF-8 JSON.
// It accepts only what the general parser accepts and builds the same values
// (integers without a sign as unsigned, with one as signed, anything with a
// fraction or an exponent as a decimal, a repeated member keeping its first
// place and its last value). Whatever it is unsure of (malformed text, a
// number out of range, an unusual escape) it declines, and the caller asks
// the general parser, which decides as before.

namespace json::detail {

namespace {

// p is the read cursor and never passes end; depth counts the arrays and objects currently open;
// scratch holds the members of objects still being read.
struct JsonFastReader {
    const char* p;
    const char* end;
    int depth = 0;
    // Set only when maxNesting stops the read, so fastParse can report that case separately.
    bool tooDeep = false;
    std::vector<std::pair<std::string, Json>> scratch;

    static bool isWs(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    void skipWs()
    {
        while (p < end && isWs(*p))
            ++p;
    }

    // Checks that n bytes remain before comparing, so a truncated "tru" at the end fails instead
    // of reading past end.
    bool literal(const char* word, size_t n)
    {
        if (size_t(end - p) < n || std::memcmp(p, word, n) != 0)
            return false;
        p += n;
        return true;
    }

    static int hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Needs exactly four hex digits and moves the cursor only on success; "00e9" gives 0xE9.
    bool hex4(unsigned& out)
    {
        if (end - p < 4)
            return false;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(p[i]);
            if (h < 0)
                return false;
            v = v * 16 + unsigned(h);
        }
        p += 4;
        out = v;
        return true;
    }

    // Encodes by code-point range: 0xE9 takes two bytes, C3 A9, and 0x1F600 takes four.
    static void appendUtf8(std::string& s, unsigned cp)
    {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at `s` (first byte >= 0x80), 0 when ill-formed.
    size_t utf8Sequence(const unsigned char* s, size_t left) const
    {
        const unsigned char c = s[0];
        auto cont = [&](size_t i, unsigned char lo, unsigned char hi) {
            return i < left && s[i] >= lo && s[i] <= hi;
        };
        // Rejects overlong forms (C0, C1, E0 below A0, F0 below 90), encoded surrogates (ED above
        // 9F) and code points past U+10FFFF (F4 above 8F, F5 and higher). Only text the general
        // parser would also accept passes.
        if (c >= 0xC2 && c <= 0xDF)
            return cont(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0)
            return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xED)
            return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0)
            return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c == 0xF4)
            return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // At the opening quote.
    bool string(std::string& out)
    {
        ++p;
        // run marks the start of a stretch of plain bytes, which is appended in one piece at the
        // closing quote or at an escape rather than byte by byte.
        const char* run = p;
        for (;;) {
            if (p >= end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                out.append(run, size_t(p - run));
                ++p;
                return true;
            }
            // Raw control characters must be escaped in JSON, so one here declines the text.
            if (c < 0x20)
                return false;
            if (c < 0x80 && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                // Multi-byte characters are validated and skipped but not copied yet; they belong
                // to the current run.
                const size_t n = utf8Sequence(reinterpret_cast<const unsigned char*>(p), size_t(end - p));
                if (n == 0)
                    return false;
                p += n;
                continue;
            }
            // An escape.
            out.append(run, size_t(p - run));
            ++p;
            if (p >= end)
                return false;
            const char e = *p++;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                // A low surrogate with no high one before it stands for no character and is
                // declined.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                        return false;
                    p += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                // Any other escape, such as \x or \', is not JSON.
                return false;
            }
            // The next run starts after the escape, since its decoded form is already in out.
            run = p;
        }
    }

    bool number(Json& out)
    {
        const char* start = p;
        // A minus must be followed by a digit; a lone "-" at the end fails on the next check.
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (p >= end)
            return false;
        std::uint64_t mag = 0;
        bool overflow = false;
        // A leading zero ends the integer part, so "01" stops after "0" and the "1" then fails
        // where the caller expects a comma or closer.
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p < end && *p >= '0' && *p <= '9') {
                const unsigned d = unsigned(*p - '0');
                // Overflow is only noted, so the rest of the number is still scanned. It matters
                // only when the number turns out to be an integer; 1e400 style decimals go to
                // from_chars instead.
                if (mag > (UINT64_MAX - d) / 10)
                    overflow = true;
                else
                    mag = mag * 10 + d;
                ++p;
            }
        } else {
            return false;
        }
        bool decimal = false;
        if (p < end && *p == '.') {
            decimal = true;
            ++p;
            if (p >= end || *p < '0' || *p > '9')
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            decimal = true;
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= end || *p < '0' || *p > '9')
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (!decimal) {
            if (overflow)
                return false; // the general parser reads it as a decimal
            if (!negative) {
                out = Json(Json::number_unsigned_t(mag));
                return true;
            }
            // The negative range reaches one further than the positive one. -9223372036854775808
            // is written as INT64_MIN directly because negating its magnitude as a signed value
            // would overflow; anything larger is declined.
            if (mag > std::uint64_t(INT64_MAX) + 1)
                return false;
            out = Json(mag == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -Json::number_integer_t(mag));
            return true;
        }
        double d = 0;
        // Decimals are converted from the whole text, sign included. An out-of-range value such as
        // 1e999 sets ec and is declined.
        const auto [ptr, ec] = std::from_chars(start, p, d, std::chars_format::general);
        if (ec != std::errc() || ptr != p || !std::isfinite(d))
            return false;
        out = Json(d);
        return true;
    }

    bool value(Json& out)
    {
        if (p >= end)
            return false;
        switch (*p) {
        case '{': {
            // Setting tooDeep and returning false stops the read at once; the flag survives to
            // fastParse.
            if (++depth > maxNesting) {
                tooDeep = true;
                return false;
            }
            ++p;
            // Members gather on a shared stack first, so the object is made
            // once at its final size (its keys cannot move, only be copied).
            const size_t base = scratch.size();
            skipWs();
            // An empty object returns before any scratch slot is used.
            if (p < end && *p == '}') {
                ++p;
                --depth;
                out = Json::object();
                return true;
            }
            for (;;) {
                if (p >= end || *p != '"')
                    return false;
                std::string key;
                if (!string(key))
                    return false;
                skipWs();
                if (p >= end || *p != ':')
                    return false;
                ++p;
                skipWs();
                Json member;
                if (!value(member))
                    return false;
                // A repeated member keeps its first place and takes the last value.
                bool replaced = false;
                // Searches only this object's own slice (from base), so the same key in a parent
                // or a sibling is not merged; lengths are compared before contents.
                for (size_t i = base; i < scratch.size(); ++i) {
                    if (scratch[i].first.size() == key.size() && scratch[i].first == key) {
                        scratch[i].second = std::move(member);
                        replaced = true;
                        break;
                    }
                }
                if (!replaced)
                    scratch.emplace_back(std::move(key), std::move(member));
                skipWs();
                if (p >= end)
                    return false;
                if (*p == ',') {
                    ++p;
                    skipWs();
                    continue;
                }
                if (*p == '}') {
                    ++p;
                    --depth;
                    out = Json::object();
                    auto& members = out.get_ref<Json::object_t&>();
                    members.reserve(scratch.size() - base);
                    for (size_t i = base; i < scratch.size(); ++i)
                        members.emplace_back(std::move(scratch[i].first), std::move(scratch[i].second));
                    // Shrinks scratch back to base, leaving the parent's slice as it was. An early
                    // false leaves a slice behind, but any failure ends the whole parse.
                    scratch.resize(base);
                    return true;
                }
                return false;
            }
        }
        case '[': {
            if (++depth > maxNesting) {
                tooDeep = true;
                return false;
            }
            ++p;
            // Arrays are built in place: each item is default-made at the back and filled by
            // value(), so no member is copied.
            out = Json::array();
            auto& items = out.get_ref<Json::array_t&>();
            skipWs();
            if (p < end && *p == ']') {
                ++p;
                --depth;
                return true;
            }
            for (;;) {
                items.emplace_back();
                if (!value(items.back()))
                    return false;
                skipWs();
                if (p >= end)
                    return false;
                if (*p == ',') {
                    ++p;
                    skipWs();
                    continue;
                }
                if (*p == ']') {
                    ++p;
                    --depth;
                    return true;
                }
                return false;
            }
        }
        case '"': {
            std::string s;
            if (!string(s))
                return false;
            out = Json(std::move(s));
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            out = true;
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            out = false;
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            out = nullptr;
            return true;
        default:
            // Anything else, such as "+1", ".5" or a stray byte, is declined.
            if (*p == '-' || (*p >= '0' && *p <= '9'))
                return number(out);
            return false;
        }
    }
};

} // namespace

FastParse fastParse(const char* begin, const char* end)
{
    JsonFastReader r{begin, end};
    r.scratch.reserve(64);
    // Skips a leading UTF-8 byte-order mark.
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        r.p += 3;
    r.skipWs();
    Json value;
    if (!r.value(value))
        return {std::nullopt, r.tooDeep};
    r.skipWs();
    // Anything but whitespace after the value, as in "1 2", declines the text.
    if (r.p != r.end)
        return {};
    return {std::move(value), false};
}

} // namespace json::detail
