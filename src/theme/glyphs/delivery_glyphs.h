#pragma once

// Glyphs: The delivery desk.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph PersonAdd = AppGlyph(0x700); // person with a plus
inline constexpr AppGlyph Unlink = AppGlyph(0x701); // broken chain link
inline constexpr AppGlyph History = AppGlyph(0x702); // clock with a turning arrow
inline constexpr AppGlyph Motorcycle = AppGlyph(0x703); // motorcycle seen from the side
inline constexpr AppGlyph MyLocation = AppGlyph(0x704); // crosshair around a dot
inline constexpr AppGlyph Route = AppGlyph(0x705); // winding path between two points

} // namespace glyph
