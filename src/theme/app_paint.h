#pragma once

#include <QPainterPath>

// Painting helpers shared by the kit: soft shadows and the vector glyphs the
// console draws itself (no image assets).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

// A soft shadow under a rounded box: `color` (with its alpha), moved by
// `offset`, spread by a blur of `blur` logical pixels.
void paintBoxShadow(QPainter* painter, const QRectF& box, qreal radius, const QColor& color,
                    const QPointF& offset, qreal blur);

// The frame that shows which control holds the keyboard focus, drawn just
// inside `box` (the control's rounded outline).
void paintFocusFrame(QPainter* painter, const QRectF& box, qreal radius);

enum class AppGlyph {
    None,
    Menu,          // three horizontal bars
    ArrowBack,     // left-pointing arrow
    Close,         // cross
    Info,          // rounded info sign (filled)
    CheckCircle,   // check in a filled circle
    Warning,       // rounded warning triangle (filled)
    Error,         // rounded error sign (filled)
    Storefront,    // outlined shop front
    ChevronRight,
    Logout,
    Refresh,
    Add,
    Trend,         // rising line, for metric tiles
    Restaurant,    // knife and fork
    Mail,          // envelope
    Lock,          // padlock
    Visibility,    // open eye
    VisibilityOff, // struck-out eye
    Print,         // printer outline with its paper
    Printer,       // solid printer, for badges
    Hourglass,
    Edit,          // pencil
    Delete,        // waste bin
    Tick,          // check mark alone
    // The drawer's destinations and the update and offline dialogs
    ColumnChart,
    Bell,
    Star,
    Truck,         // fast delivery truck
    PenSquare,     // pen on a square, outline
    Gear,
    SystemUpdate,
    WifiOff,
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
    CheckCircleOutline, // check in a circle, outline
    CircleOutline,      // an empty circle (an unselected choice)
    ChevronDown,
    ChevronUp,
    Swap,               // two opposed arrows: exchange one thing for another
    // The order details page (theme/order_glyphs.cpp)
    User,          // person outline
    Phone,         // telephone handset
    Call,          // handset with sound waves
    WhatsApp,      // chat bubble with a handset curve
    Note,          // sticky note
    House,
    Bag,           // shopping bag
    Calculator,
    Tag,           // price tag
    Map,           // folded map
    Pdf,           // document marked PDF
    // The delivery desk (theme/delivery_glyphs.cpp)
    PersonAdd,     // person with a plus
    Unlink,        // broken chain link
    History,       // clock with a turning arrow
    Motorcycle,    // motorcycle seen from the side
    MyLocation,    // crosshair around a dot
    Route,         // winding path between two points
    // The dashboard (theme/dashboard_glyphs.cpp)
    StarOutline,      // five-pointed star, outline
    CancelOutline,    // circle with a cross, outline
    CurrencyExchange, // two arrows round a coin
    Trophy,           // cup with handles on a base
    // Billing settings (theme/billing_glyphs.cpp)
    Wallet,        // wallet with its clasp
    Bank,          // columned bank building
    Percent,       // percent sign
    Sliders,       // three sliders
    Save,          // floppy disk
    Coins,         // a stack of coins
    // The settings page's feature cards (theme/feature_glyphs.cpp)
    BellOff,       // the bell with a bar across it
    Speaker,       // a speaker with two sound waves
    Bullhorn,      // a megaphone
    Send,          // a paper plane
};

// Paints `glyph` into the square centred in `box`, in `color`.
void paintGlyph(QPainter* painter, AppGlyph glyph, const QRectF& box, const QColor& color);

// An icon that paints `glyph` in `color` at any size.
QIcon glyphIcon(AppGlyph glyph, const QColor& color);
// An icon drawn at any size by `paint` into the box it is given.
QIcon paintedIcon(std::function<void(QPainter*, const QRectF&)> paint);

// The outline of `path` stroked `width` wide with round caps and joins.
QPainterPath roundStroke(const QPainterPath& path, qreal width);

// An icon of a button or a tile: one of the drawn glyphs, or a QIcon.
class AppIcon {
public:
    AppIcon() = default;
    AppIcon(AppGlyph glyph) : m_glyph(glyph) {}
    AppIcon(const QIcon& icon) : m_icon(icon) {}

    bool isNull() const { return m_glyph == AppGlyph::None && m_icon.isNull(); }
    AppGlyph glyph() const { return m_glyph; }

    // Glyphs take `color`; a QIcon paints as it is.
    void paint(QPainter* painter, const QRectF& box, const QColor& color) const;

private:
    AppGlyph m_glyph = AppGlyph::None;
    QIcon m_icon;
};

// `text` broken into at most `maxLines` lines of `width` (at word boundaries,
// else anywhere), the last one holding the rest cut with an ellipsis. Empty
// for an empty text.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines);
