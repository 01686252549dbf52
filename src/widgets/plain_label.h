#pragma once

#include <QLabel>

// A label that always shows its text as plain text, never as rich text. Every
// text that comes from the backend or from a user goes through one.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

// The tooltip form of backend or user text. Qt shows a tooltip that looks like
// HTML as rich text (and opens the pictures it names); such a text is given
// escaped, in a paragraph that keeps its spaces and line breaks, so that it
// reads exactly as written. Other texts are kept as they are. Texts longer
// than toolTipLimit characters are cut with an ellipsis.
QString plainToolTip(const QString& text);
inline constexpr qsizetype toolTipLimit = 2000;
