#pragma once

// The head of a console dialog: an optional round badge, the title and an
// optional message under it, centred, in the dialog's adaptive metrics.

#include "theme/app_paint.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

struct DialogBadge {
    QColor fill;
    QColor border;
    AppIcon glyph;
    QColor glyphColor;
    bool small = false;

    // The red bin of removals and deletions, and the orange info sign.
    static DialogBadge danger(const AppIcon& glyph = AppGlyph::Delete);
    static DialogBadge info(const AppIcon& glyph = AppGlyph::Info);
};

class DialogHeader : public QWidget {
    Q_OBJECT
public:
    // `windowWidth`: the width of the window the dialog opens in.
    DialogHeader(double windowWidth, const QString& title, const QString& message = {},
                 std::optional<DialogBadge> badge = std::nullopt, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    void setMessage(const QString& message);

private:
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};
