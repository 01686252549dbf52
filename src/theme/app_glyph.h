#pragma once

// A glyph the console draws itself (no image assets). The glyphs come in
// families: each family's names are in its own header, theme/glyphs/<family>_glyphs.h
// (`glyph::Receipt`), and a family is painted by its own painter, so adding
// or changing one glyph rebuilds only the code of its family. A value's
// high byte is its family.

enum class AppGlyph : int;

namespace glyph {

// No glyph: paints nothing.
inline constexpr AppGlyph None = AppGlyph(0);

// The family of a glyph (1 and up; 0 for None).
constexpr int familyOf(AppGlyph g) { return int(g) >> 8; }

} // namespace glyph
