/*
 * Tests text against a single UUID pattern that is compiled on first use and shared by both
 * helpers. Both helpers trim blanks first. uuidOrNull returns the trimmed text. For a non-string
 * JSON value it tests the value's compact dump instead of rejecting the value outright.
 */
#include "utils/helper/uuid_helper.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& uuidPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return pattern;
}

} // namespace

bool UuidHelper::isUuid(const std::optional<QString>& text)
{
    if (!text)
        return false;
    const QString trimmed = text->trimmed();
    return !trimmed.isEmpty() && uuidPattern().match(trimmed).hasMatch();
}

std::optional<QString> UuidHelper::uuidOrNull(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = (value.is_string() ? json::toQString(value.get_ref<const std::string&>()) : json::dump(value))
                             .trimmed();
    if (text.isEmpty() || !uuidPattern().match(text).hasMatch())
        return std::nullopt;
    return text;
}

std::optional<QString> UuidHelper::uuidOrNull(const Json* value)
{
    return value ? uuidOrNull(*value) : std::nullopt;
}
