#pragma once

// Backend records are kept as ordered JSON: members stay in the order the
// backend sent them (or the order a body lists them), and integers stay apart
// from decimals.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;

namespace json {

// Parses UTF-8 text; none when it is not valid JSON.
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

inline QString toQString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

Json fromStringList(const QStringList& list);

} // namespace json
