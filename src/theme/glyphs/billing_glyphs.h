#pragma once

// Glyphs: Billing settings.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph Wallet = AppGlyph(0x900); // wallet with its clasp
inline constexpr AppGlyph Bank = AppGlyph(0x901); // columned bank building
inline constexpr AppGlyph Percent = AppGlyph(0x902); // percent sign
inline constexpr AppGlyph Sliders = AppGlyph(0x903); // three sliders
inline constexpr AppGlyph Save = AppGlyph(0x904); // floppy disk
inline constexpr AppGlyph Coins = AppGlyph(0x905); // a stack of coins

} // namespace glyph
