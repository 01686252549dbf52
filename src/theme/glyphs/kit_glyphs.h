#pragma once

// Glyphs: The kit: sign-in, branches, printing and tiles.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph Storefront = AppGlyph(0x301); // outlined shop front
inline constexpr AppGlyph Trend = AppGlyph(0x302); // rising line, for metric tiles
inline constexpr AppGlyph Restaurant = AppGlyph(0x303); // knife and fork
inline constexpr AppGlyph Mail = AppGlyph(0x304); // envelope
inline constexpr AppGlyph Lock = AppGlyph(0x305); // padlock
inline constexpr AppGlyph Visibility = AppGlyph(0x306); // open eye
inline constexpr AppGlyph VisibilityOff = AppGlyph(0x307); // struck-out eye
inline constexpr AppGlyph Print = AppGlyph(0x308); // printer outline with its paper
inline constexpr AppGlyph Printer = AppGlyph(0x309); // solid printer, for badges

} // namespace glyph
