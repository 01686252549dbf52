#pragma once

// Glyphs: The order details page.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph User = AppGlyph(0x600); // person outline
inline constexpr AppGlyph Phone = AppGlyph(0x601); // telephone handset
inline constexpr AppGlyph Call = AppGlyph(0x602); // handset with sound waves
inline constexpr AppGlyph WhatsApp = AppGlyph(0x603); // chat bubble with a handset curve
inline constexpr AppGlyph Note = AppGlyph(0x604); // sticky note
inline constexpr AppGlyph House = AppGlyph(0x605);
inline constexpr AppGlyph Bag = AppGlyph(0x606); // shopping bag
inline constexpr AppGlyph Calculator = AppGlyph(0x607);
inline constexpr AppGlyph Tag = AppGlyph(0x608); // price tag
inline constexpr AppGlyph Map = AppGlyph(0x609); // folded map
inline constexpr AppGlyph Pdf = AppGlyph(0x60a); // document marked PDF

} // namespace glyph
