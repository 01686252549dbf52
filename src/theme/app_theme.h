#pragma once

// The console's one light theme: colours, text styles, palette, style sheet
// and the fixed metrics of the shared widgets.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

namespace AppColors {
inline const QColor primary{0xFF, 0x57, 0x22};      // deep orange
inline const QColor secondary{0xF6, 0xD6, 0x4A};    // warm yellow (filled buttons)
inline const QColor amber{0xFF, 0xC1, 0x07};
inline const QColor amberAccent{0xF5, 0x9E, 0x0B};
inline const QColor surface{0xFF, 0xFF, 0xFF};
inline const QColor background{0xF8, 0xF9, 0xFA};   // page background
inline const QColor text{0x11, 0x18, 0x27};         // main text
inline const QColor textMuted{0x6B, 0x72, 0x80};    // secondary text
inline const QColor textSubtle{0x4B, 0x55, 0x63};   // pill text, inactive labels
inline const QColor border{0xE5, 0xE7, 0xEB};
inline const QColor divider{0xE7, 0xE7, 0xE7};
inline const QColor skeleton{0xF3, 0xF4, 0xF6};
inline const QColor loading{0xD1, 0xD5, 0xDB};      // loading buttons
inline const QColor iconGrey{0x9C, 0xA3, 0xAF};
inline const QColor success{0x16, 0xA3, 0x4A};
inline const QColor warning{0xFF, 0xC1, 0x07};
inline const QColor error{0xDC, 0x26, 0x26};
inline const QColor frameTop{0xFF, 0xFC, 0xF2};     // top of the framed body's gradient

// `c` with its alpha replaced by `alpha` (0..1).
QColor withAlpha(const QColor& c, qreal alpha);
} // namespace AppColors

// A text style: size in logical pixels, CSS-like weight (100..900), colour, line height.
struct AppTextStyle {
    qreal px = 14;
    int weight = 400;
    QColor color = AppColors::text;
    qreal lineHeight = 1.0;

    QFont font(qreal scale = 1.0) const;
    AppTextStyle withSize(qreal size) const { auto s = *this; s.px = size; return s; }
    AppTextStyle withWeight(int w) const { auto s = *this; s.weight = w; return s; }
    AppTextStyle withColor(const QColor& c) const { auto s = *this; s.color = c; return s; }
};

// The console's font at `px` logical pixels and a CSS-like weight. Weights the
// installed family cannot show (a semi-bold in a family with only regular and
// bold) fall to the nearest lighter face so body text stays readable.
QFont appFont(qreal px, int weight = 400);

// Sets the text colour of a label-like widget through its palette.
void setTextColor(QWidget* widget, const QColor& color);

struct AppTheme {
    QPalette palette;
    QString styleSheet;
    QFont font; // the application font (body style)

    AppTextStyle bodyMedium{14, 600, AppColors::text, 1.35};
    AppTextStyle titleLarge{22, 900, AppColors::text, 1.2};
    AppTextStyle titleMedium{16, 900, AppColors::text, 1.2};
    AppTextStyle dialogContent{14, 600, AppColors::textMuted, 1.35};

    // Filled buttons
    QColor filledButtonBackground = AppColors::secondary;
    QColor filledButtonForeground = Qt::black;
    int filledButtonRadius = 16;
    int filledButtonWeight = 900;
    // Text buttons
    QColor textButtonForeground = AppColors::text;
    int textButtonRadius = 12;
    int textButtonWeight = 800;
    // App bar
    QColor appBarBackground = AppColors::background;
    // Dialogs (theme defaults; AdaptiveDialog holds the adaptive metrics)
    int dialogRadius = 24;
    int dialogActionsPaddingLeft = 20, dialogActionsPaddingTop = 0, dialogActionsPaddingRight = 20,
        dialogActionsPaddingBottom = 20;
    int dialogInsetHorizontal = 20, dialogInsetVertical = 24;
    // Dividers
    QColor dividerColor = AppColors::divider;
    int dividerThickness = 1;
};

// A new theme object with the console's values.
AppTheme buildAppTheme();

// The theme currently applied (the product values until applyAppTheme is called).
const AppTheme& currentAppTheme();

// Installs `theme` on the running application: palette, font and style sheet.
void applyAppTheme(const AppTheme& theme);

// The text scale and visual density in force for `widget`: set by the page
// frame on wide windows (see AdaptiveAdminScaffold), 1.0 and 0 elsewhere.
qreal appTextScaleOf(const QWidget* widget);
qreal appDensityOf(const QWidget* widget);
inline const char* const kTextScaleProperty = "ovenlarkTextScale";
inline const char* const kDensityProperty = "ovenlarkDensity";
