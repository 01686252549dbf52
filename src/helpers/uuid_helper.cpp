/*
 * Tests texts and Json values against one UUID pattern, compiled once and shared by both tests;
 * the text is trimmed before matching.
 */
#include "helpers/uuid_helper.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& uuidPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return pattern;
}

} // namespace

bool UuidHelper::isUuid(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && uuidPattern().match(t).hasMatch();
}

std::optional<QString> UuidHelper::uuidOrNull(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    // A value that is not a string is tested in its dumped JSON form, so a number or an object
    // never matches; a quoted string is read without its quotes.
    const QString t = (value.is_string() ? json::toQString(value.get_ref<const std::string&>()) : json::dump(value))
                          .trimmed();
    if (t.isEmpty() || !uuidPattern().match(t).hasMatch())
        return std::nullopt;
    return t;
}

std::optional<QString> UuidHelper::uuidOrNull(const Json* value)
{
    return value ? uuidOrNull(*value) : std::nullopt;
}
