#pragma once

// The head of a console dialog: an optional round badge, the title and an
// optional message under it, centred, in the dialog's adaptive metrics.

#include "theme/app_paint.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

struct DialogBadge {
    QColor fill;
    QColor border;
    AppIcon glyph;
    QColor glyphColor;
    bool small = false;

    // The red bin of removals and deletions, and the orange info sign.
    static DialogBadge danger();
    static DialogBadge danger(const AppIcon& glyph);
    static DialogBadge info();
    static DialogBadge info(const AppIcon& glyph);
};

class DialogHeader : public QWidget {
    Q_OBJECT
public:
    // `windowWidth`: the width of the window the dialog opens in.
    DialogHeader(double windowWidth, const QString& title, const QString& message = {},
                 std::optional<DialogBadge> badge = std::nullopt, QWidget* parent = nullptr);

    // The form style: `badge` (any widget, may be null) at the left, the
    // title beside it and a close button at the right that calls `onClose`.
    static DialogHeader* row(double windowWidth, const QString& title, QWidget* badge,
                             std::function<void()> onClose, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QWidget* closeButton() const { return m_close; }
    QLabel* messageLabel() const { return m_message; }
    void setMessage(const QString& message);
    // A line under the title naming what the dialog is about (the record it
    // acts on); hidden when empty.
    QLabel* subjectLabel() const { return m_subject; }
    void setSubject(const QString& subject);

private:
    explicit DialogHeader(QWidget* parent);

    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_subject = nullptr;
    QWidget* m_close = nullptr;
};
