#pragma once

// Glyphs: The settings page's feature cards.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph BellOff = AppGlyph(0xa00); // the bell with a bar across it
inline constexpr AppGlyph Speaker = AppGlyph(0xa01); // a speaker with two sound waves
inline constexpr AppGlyph Bullhorn = AppGlyph(0xa02); // a megaphone
inline constexpr AppGlyph Send = AppGlyph(0xa03); // a paper plane

} // namespace glyph
