#pragma once

#include <QString>

#include <optional>

// Trimming of optional texts, as the services read stored and backend values.
namespace text_helper {

// The trimmed text, or none when it is none or blank.
inline std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// The trimmed text, "" for none.
inline QString trimmedOrEmpty(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

} // namespace text_helper
