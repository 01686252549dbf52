#pragma once

// Glyphs: Order cards and stages of the live orders page.

#include "theme/app_glyph.h"

namespace glyph {

inline constexpr AppGlyph Flame = AppGlyph(0x500); // burner flame
inline constexpr AppGlyph DoubleCheck = AppGlyph(0x501); // two check marks
inline constexpr AppGlyph Ban = AppGlyph(0x502); // circle with a diagonal bar
inline constexpr AppGlyph Receipt = AppGlyph(0x503); // receipt with a torn edge
inline constexpr AppGlyph Clock = AppGlyph(0x504);
inline constexpr AppGlyph MapPin = AppGlyph(0x505);
inline constexpr AppGlyph PaymentCard = AppGlyph(0x506);
inline constexpr AppGlyph Banknote = AppGlyph(0x507);
inline constexpr AppGlyph Picture = AppGlyph(0x508); // framed landscape
inline constexpr AppGlyph ArrowForward = AppGlyph(0x509); // right-pointing arrow
inline constexpr AppGlyph CheckCircleOutline = AppGlyph(0x50a); // check in a circle, outline
inline constexpr AppGlyph CircleOutline = AppGlyph(0x50b); // an empty circle (an unselected choice)
inline constexpr AppGlyph ChevronDown = AppGlyph(0x50c);
inline constexpr AppGlyph ChevronUp = AppGlyph(0x50d);
inline constexpr AppGlyph Swap = AppGlyph(0x50e); // two opposed arrows: exchange one thing for another

} // namespace glyph
