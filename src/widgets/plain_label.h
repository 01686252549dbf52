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
