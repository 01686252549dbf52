/*
 * Watches one text field, as a child of it, and keeps its text within a limit counted in grapheme
 * clusters. An edit that passes the limit is replaced by the previous text when that was already
 * full, and otherwise by its first allowed graphemes. Signals are blocked during the replacement
 * so it does not re-enter. m_text holds the last accepted text and drives the counter and the
 * textChanged signal.
 */
#include "widgets/text_limit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>

TextLimit::TextLimit(QLineEdit* field, int maxLength, QLabel* counter)
    : QObject(field)
    , m_line(field)
    , m_counter(counter)
    , m_maxLength(maxLength)
    , m_text(field->text())
{
    connect(field, &QLineEdit::textChanged, this, &TextLimit::onEdited);
    showCount();
}

TextLimit::TextLimit(QPlainTextEdit* field, int maxLength, QLabel* counter)
    : QObject(field)
    , m_plain(field)
    , m_counter(counter)
    , m_maxLength(maxLength)
    , m_text(field->toPlainText())
{
    connect(field, &QPlainTextEdit::textChanged, this, &TextLimit::onEdited);
    showCount();
}

int TextLimit::visibleLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // toNextBoundary returns -1 at the end of the text, so each positive boundary closes one
    // grapheme.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString TextLimit::leftVisible(const QString& text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // A text with fewer graphemes than asked is returned whole.
        if (next < 0)
            return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}

void TextLimit::onEdited()
{
    const QString text = m_line ? m_line->text() : m_plain ? m_plain->toPlainText() : QString();
    if (visibleLength(text) > m_maxLength) {
        // Cut back to the limit, or refused when the text was already full;
        // the cursor stays where the typing left it.
        const QString kept = visibleLength(m_text) >= m_maxLength ? m_text : leftVisible(text, m_maxLength);
        if (m_line) {
            // The cursor moves back by the number of code units removed, clamped into the kept
            // text. For example, typing 3 characters at position 10 of a full field puts the
            // cursor at 13 - 3 = 10.
            const int position = qBound(0, m_line->cursorPosition() - int(text.size() - kept.size()), int(kept.size()));
            const QSignalBlocker block(m_line);
            m_line->setText(kept);
            m_line->setCursorPosition(position);
        } else if (m_plain) {
            const int position = qBound(0, m_plain->textCursor().position() - int(text.size() - kept.size()),
                                        int(kept.size()));
            const QSignalBlocker block(m_plain);
            m_plain->setPlainText(kept);
            QTextCursor cursor = m_plain->textCursor();
            cursor.setPosition(position);
            m_plain->setTextCursor(cursor);
        }
        m_text = kept;
    } else {
        m_text = text;
    }
    showCount();
    emit textChanged(m_text);
}

void TextLimit::showCount()
{
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(visibleLength(m_text)).arg(m_maxLength));
}
