#pragma once

// Glyphs: The drawer's destinations and the update and offline dialogs.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph ColumnChart = AppGlyph(0x400);
inline constexpr AppGlyph Bell = AppGlyph(0x401);
inline constexpr AppGlyph Star = AppGlyph(0x402);
inline constexpr AppGlyph Truck = AppGlyph(0x403); // fast delivery truck
inline constexpr AppGlyph PenSquare = AppGlyph(0x404); // pen on a square, outline
inline constexpr AppGlyph Gear = AppGlyph(0x405);
inline constexpr AppGlyph SystemUpdate = AppGlyph(0x406);
inline constexpr AppGlyph WifiOff = AppGlyph(0x407);

} // namespace glyph
