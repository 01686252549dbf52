#include "screens/settings/charge_widgets.h"

#include "theme/app_theme.h"
#include "widgets/glyph_tile.h"
#include "widgets/status_pill.h"

#include <QLineEdit>

namespace charge_ui {

StatusPill* pill(const QString& text) { return new StatusPill(text, AppColors::iconGrey, true); }

QWidget* iconBox(AppGlyph glyph, bool compact)
{
    auto* box = new GlyphTile(glyph, compact ? 32 : 40, AppColors::skeleton, AppColors::text, compact ? 10 : 12);
    box->setBorder(AppColors::border);
    box->setGlyphSize(compact ? 14 : 17);
    return box;
}

QWidget* tintedIcon(AppGlyph glyph, int side, const QColor& tint, const QColor& color)
{
    auto* box = new GlyphTile(glyph, side, tint, color, side * 0.3);
    box->setGlyphSize(side * 0.5);
    return box;
}

void styleField(QLineEdit* field, bool compact)
{
    const int radius = compact ? 11 : 13;
    field->setFont(appFont(14, 700));
    field->setMinimumHeight(compact ? 40 : 44);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: %1px;"
                                        " padding: 0 10px; color: #111827; }"
                                        " QLineEdit:focus { border: 1.4px solid #F6D64A; }"
                                        " QLineEdit:read-only { background: #F9FAFB; color: #6B7280; }")
                             .arg(radius));
}

} // namespace charge_ui
