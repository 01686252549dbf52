#pragma once

// Texts measured and cut by the characters a reader sees (grapheme clusters),
// never by UTF-16 units: an emoji, a flag or a letter with its combining marks
// counts as one and is never split. Limited text fields (the cancel reason,
// message counters) count and cut with these.

#include <QString>

namespace graphemes {

// How many characters `text` shows.
qsizetype count(const QString& text);
// The first `limit` characters of `text` (all of it when it has no more).
QString left(const QString& text, qsizetype limit);

} // namespace graphemes
