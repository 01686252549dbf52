/*
 * Cleans text before it leaves the program: drops control characters, can fold line endings into
 * "\n", and shortens text with an ending "…". printJobName chains the two for print job names.
 */
#include "helpers/text_helper.h"

namespace text_helper {

QString withoutControlCharacters(const QString& text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (keepLineBreaks && (u == u'\n' || u == u'\r')) {
            // A CR LF pair counts as one break, so "a\r\nb" and "a\rb" both give "a\nb".
            if (u == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            out += QLatin1Char('\n');
            continue;
        }
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            continue;
        out += text.at(i);
    }
    return out;
}

QString cutTo(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return QString();
    // One place is kept for the "…": a limit of 5 keeps four characters. If the last kept
    // character is a high surrogate, it goes too, so no pair is split.
    qsizetype keep = limit - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

QString printJobName(const QString& text)
{
    return cutTo(withoutControlCharacters(text), jobNameLimit);
}

} // namespace text_helper
