/*
 * Counts and cuts QStrings at grapheme-cluster boundaries found by QTextBoundaryFinder, stepping
 * boundary by boundary from the start of the text.
 */
#include "helpers/graphemes.h"

#include <QTextBoundaryFinder>

namespace graphemes {

qsizetype count(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // Past the last boundary toNextBoundary gives -1; each positive boundary closes one cluster,
    // so "e" plus a combining accent counts 1.
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

QString left(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    qsizetype end = 0;
    while (n < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer clusters than limit, so all of it is returned.
        if (next < 0)
            return text;
        end = next;
        ++n;
    }
    return text.left(end);
}

} // namespace graphemes
