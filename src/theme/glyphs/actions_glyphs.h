#pragma once

// Glyphs: Actions: add, edit, delete, refresh, close and move about.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph Menu = AppGlyph(0x100); // three horizontal bars
inline constexpr AppGlyph ArrowBack = AppGlyph(0x101); // left-pointing arrow
inline constexpr AppGlyph Close = AppGlyph(0x102); // cross
inline constexpr AppGlyph ChevronRight = AppGlyph(0x103);
inline constexpr AppGlyph Logout = AppGlyph(0x104);
inline constexpr AppGlyph Refresh = AppGlyph(0x105);
inline constexpr AppGlyph Add = AppGlyph(0x106);
inline constexpr AppGlyph Edit = AppGlyph(0x107); // pencil
inline constexpr AppGlyph Delete = AppGlyph(0x108); // waste bin
inline constexpr AppGlyph Tick = AppGlyph(0x109); // check mark alone

} // namespace glyph
