/*
 * A QLabel that shows its text only as plain text, with no text interaction, and a helper that
 * turns text into a tooltip shown as written.
 */
#include "widgets/plain_label.h"

#include <QTextDocument>

PlainLabel::PlainLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : PlainLabel(parent)
{
    setText(text);
}

QString plainToolTip(const QString& text)
{
    // Text longer than toolTipLimit is cut to that many characters, followed by an ellipsis
    // (U+2026).
    QString kept = text.size() > toolTipLimit ? text.left(toolTipLimit) + QChar(0x2026) : text;
    if (!Qt::mightBeRichText(kept))
        return kept;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + kept.toHtmlEscaped() + QStringLiteral("</p>");
}
