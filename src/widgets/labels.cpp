/*
 * Builds PlainLabels in a given AppTextStyle: label() sets the style's font and colour on a new
 * label under `parent`, wrappedLabel() adds word wrap to that, and the style functions return the
 * fixed sets that screens share.
 */
#include "widgets/labels.h"

namespace ui {

PlainLabel* label(const QString& text, const AppTextStyle& style, QWidget* parent)
{
    auto* l = new PlainLabel(text, parent);
    l->setFont(style.font());
    setTextColor(l, style.color);
    return l;
}

PlainLabel* wrappedLabel(const QString& text, const AppTextStyle& style, QWidget* parent)
{
    // Going through label() gives the wrapped label the same font and colour setup, so wrapping is
    // the only difference.
    PlainLabel* l = label(text, style, parent);
    l->setWordWrap(true);
    return l;
}

AppTextStyle pageTitleStyle() { return {20, 900, AppColors::text, 1.2}; }
AppTextStyle cardTitleStyle() { return {16, 900, AppColors::text, 1.2}; }
AppTextStyle bodyStyle() { return {14, 600, AppColors::text, 1.35}; }
AppTextStyle strongStyle() { return {14, 800, AppColors::text, 1.3}; }
AppTextStyle mutedStyle() { return {13, 600, AppColors::textMuted, 1.35}; }
AppTextStyle captionStyle() { return {12, 600, AppColors::textMuted, 1.3}; }
AppTextStyle fieldLabelStyle() { return {13, 800, AppColors::text, 1.2}; }
AppTextStyle errorStyle() { return {13, 700, AppColors::error, 1.3}; }

} // namespace ui
