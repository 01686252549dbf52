#pragma once

// One way to make a label: plain text in a text style. Screens take their
// styles from the named ones below so that titles, body text and captions
// look the same everywhere.

#include "theme/app_theme.h"
#include "widgets/plain_label.h"

namespace ui {

// A plain-text label in `style` (font and colour).
PlainLabel* label(const QString& text, const AppTextStyle& style, QWidget* parent = nullptr);

// The same, wrapping onto further lines.
PlainLabel* wrappedLabel(const QString& text, const AppTextStyle& style, QWidget* parent = nullptr);

// The console's label styles.
AppTextStyle pageTitleStyle();    // 20, 900: a screen's own heading
AppTextStyle cardTitleStyle();    // 16, 900: a card's title
AppTextStyle bodyStyle();         // 14, 600
AppTextStyle strongStyle();       // 14, 800
AppTextStyle mutedStyle();        // 13, 600, muted
AppTextStyle captionStyle();      // 12, 600, muted
AppTextStyle fieldLabelStyle();   // 13, 800: the label above a form field
AppTextStyle errorStyle();        // 13, 700, in the error colour

} // namespace ui
