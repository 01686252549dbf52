#pragma once

// Glyphs: Messages: information, success, warning, error and waiting.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph Info = AppGlyph(0x200); // rounded info sign (filled)
inline constexpr AppGlyph CheckCircle = AppGlyph(0x201); // check in a filled circle
inline constexpr AppGlyph Warning = AppGlyph(0x202); // rounded warning triangle (filled)
inline constexpr AppGlyph Error = AppGlyph(0x203); // rounded error sign (filled)
inline constexpr AppGlyph Hourglass = AppGlyph(0x204);

} // namespace glyph
