#pragma once

// Glyphs: The dashboard.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph StarOutline = AppGlyph(0x800); // five-pointed star, outline
inline constexpr AppGlyph CancelOutline = AppGlyph(0x801); // circle with a cross, outline
inline constexpr AppGlyph CurrencyExchange = AppGlyph(0x802); // two arrows round a coin
inline constexpr AppGlyph Trophy = AppGlyph(0x803); // cup with handles on a base

} // namespace glyph
