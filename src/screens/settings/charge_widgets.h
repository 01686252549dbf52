#pragma once

// Small pieces the charge pages show: the grey pill, the grey icon box, the
// yellow-tinted icon square, the look of the amount fields, the option lists,
// the tap panel and the unit inside a field.

#include "theme/app_paint.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class CardPanel;
class PlainLabel;
class QComboBox;
class QLineEdit;
class QWidget;
class StatusPill;

namespace charge_ui {

inline const QColor accentYellow{0xF6, 0xD6, 0x4A};
inline const QColor accentTint{0xFF, 0xF7, 0xD1};
inline const QColor activeGreen{0x16, 0xA3, 0x4A};
inline const QColor inactiveRed{0xDC, 0x26, 0x26};

// A fully rounded grey label.
StatusPill* pill(const QString& text);
// A grey rounded square holding `glyph` (40 px, or 32 when compact).
QWidget* iconBox(AppGlyph glyph, bool compact = false);
// A square of `side` tinted with the accent yellow holding `glyph`.
QWidget* tintedIcon(AppGlyph glyph, int side, const QColor& tint = accentTint, const QColor& color = QColor(0x11, 0x18, 0x27));
// The look of the editor's text fields (white, grey outline, yellow when focused).
void styleField(QLineEdit* field, bool compact);
// A list of `codes` shown with their icon, label and a muted line; the
// current one tinted yellow with a green check.
QComboBox* optionBox(const QStringList& codes, QString (*label)(const QString&), QString (*subtitle)(const QString&),
                     AppGlyph (*icon)(const QString&));
// A grey panel that runs `onTap` when clicked anywhere.
CardPanel* tapPanel(std::function<void()> onTap);
// A unit text ("%", "PKR") shown inside the right end of `field`.
PlainLabel* attachUnit(QLineEdit* field, const QString& unit);

} // namespace charge_ui
