#pragma once

// Backend records are kept as ordered JSON: members stay in the order the
// backend sent them (or the order a body lists them), and integers stay apart
// from decimals.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

using Json = nlohmann::ordered_json;

namespace json {

// Deepest nesting of arrays and objects that parse() accepts.
inline constexpr int maxNesting = 64;
// Longest text that parse() reads (a leading byte-order mark aside): the
// client's cap on an answer of the backend.
inline constexpr qsizetype maxTextBytes = 8 * 1024 * 1024;
// Whether arrays and objects in `utf8` nest deeper than `limit` (a scan of
// the text that skips strings; it does not check that the text is JSON).
bool nestsDeeperThan(const QByteArray& utf8, int limit);

// Parses UTF-8 text (a leading byte-order mark is skipped); none when it is
// not valid JSON, nests deeper than maxNesting or is longer than maxTextBytes.
// Members keep their order; integers without a sign are unsigned, with one
// signed, and one too large for 64 bits is a decimal; a repeated member keeps
// its first place and takes its last value.
std::optional<Json> parse(const QByteArray& utf8);
std::optional<Json> parse(const QString& text);

// Compact text. Decimals always carry a fractional part ("8.0"), integers none.
QString dump(const Json& value);
QByteArray dumpUtf8(const Json& value);

// Member access without throwing: none when `object` is not an object or lacks the key.
const Json* find(const Json& object, const char* key);
const Json* find(const Json& object, const QString& key);

// Text of a string value; none for every other type.
std::optional<QString> string(const Json& value);
// Text of a string member, none when missing or not a string.
std::optional<QString> stringAt(const Json& object, const char* key);

// Lenient record reading. A member is "present" when it exists and is not null
// (an empty text is present).
const Json* present(const Json& object, const char* key);
const Json* present(const Json& object, const QString& key);
// The first present member of `keys`, in that order; nullptr when none is.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys);
// The text form of a value: a string as it is, null (or nullptr) as "", any
// other value as compact JSON.
QString textOf(const Json& value);
QString textOf(const Json* value);
// textOf, trimmed.
inline QString trimmedText(const Json* value) { return textOf(value).trimmed(); }
// A flag as the backend may send it: true, or the text "true", "1" or "yes"
// (any case, trimmed); anything else, null and nullptr are false.
bool flagOf(const Json* value);
// The text form of the first present member of `keys`; "" when none is.
QString textAt(const Json& object, std::initializer_list<const char*> keys);

inline QString toQString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

Json fromStringList(const QStringList& list);

} // namespace json
