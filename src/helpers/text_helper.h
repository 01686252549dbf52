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

// `text` without control characters (C0, DEL, C1 and the Unicode line and
// paragraph separators), as a text handed to a print server, a desktop
// notification or a customer must be. With `keepLineBreaks`, line breaks stay
// as "\n" (a CR LF pair or a lone CR becomes one "\n").
QString withoutControlCharacters(const QString& text, bool keepLineBreaks = false);

// `text` cut to at most `limit` characters, the last of them "…" when
// anything was cut; a surrogate pair is never split.
QString cutTo(const QString& text, qsizetype limit);

// A print job's name: without control characters and at most 64 characters.
inline constexpr qsizetype jobNameLimit = 64;
QString printJobName(const QString& text);

} // namespace text_helper
