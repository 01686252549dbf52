#pragma once

// Glyphs of the navigation drawer and of the update and offline dialogs,
// drawn like the kit's own glyphs (24 x 24 grid, rounded strokes).

#include "theme/app_paint.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

enum class ServiceGlyph {
    ColumnChart,
    Bell,
    Star,
    Truck,      // fast delivery truck
    KnifeFork,
    PenSquare,  // pen on a square, outline
    Gear,
    SystemUpdate,
    WifiOff,
    Logout,
    ChevronRight,
    // Order cards and stages of the live orders page
    Flame,        // burner flame
    DoubleCheck,  // two check marks
    Ban,          // circle with a diagonal bar
    Receipt,      // receipt with a torn edge
    Clock,
    MapPin,
    PaymentCard,
    Banknote,
    Picture,      // framed landscape
    ArrowForward, // right-pointing arrow
    Eye,
    Printer,
    Retry,
    CheckCircle,  // check in a circle, outline
};

void paintServiceGlyph(QPainter* painter, ServiceGlyph glyph, const QRectF& box, const QColor& color);

// An icon that paints `glyph` in `color` at any size (for AppIcon users).
QIcon serviceGlyphIcon(ServiceGlyph glyph, const QColor& color);
