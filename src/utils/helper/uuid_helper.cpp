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
    return uuidOrNull(text).has_value();
}

std::optional<QString> UuidHelper::uuidOrNull(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || !uuidPattern().match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}
