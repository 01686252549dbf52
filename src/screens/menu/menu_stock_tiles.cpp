/*
 * Builds the item widgets of the Menu & Stock content from MenuStockItem values: a tile with
 * picture, texts, price pills and the availability and featured switches, a list row without
 * switches, the tile grid, category headers and loading shapes. A tile takes its item through
 * setItem, and when setCompact flips its form it rebuilds all its children and then reapplies the
 * item it held. The switches pass the flipped flag to MenuStockState and show the change only when
 * the reload after that call reaches setItem again; until then refreshBusy mirrors the state's
 * busy actions. StockTileGrid chooses the compact form by column count and asks each tile for its
 * height in that same form, so sizing and placing agree.
 */
#include "screens/menu/menu_stock_tiles.h"

#include "helpers/async.h"
#include "screens/menu/menu_widgets.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"
#include "widgets/elided_label.h"
#include "widgets/labels.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Inset on each side of a tile; placeImage and heightFor subtract it twice from the width, and
// heightFor adds it twice to the height.
constexpr int tileMargin = 10;

// The star in the corner of a featured item's picture.
class FeaturedBadge : public QWidget {
public:
    explicit FeaturedBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(28, 28);
        // The badge takes no mouse events, so a click on the star reaches the widget below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setToolTip(QStringLiteral("Featured"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(AppColors::amberAccent);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // On the 28 px badge the 7 px inset leaves a 14 px star inside the amber circle and its
        // white ring.
        paintGlyph(&p, glyph::Star, QRectF(rect()).adjusted(7, 7, -7, -7), Qt::white);
    }
};

} // namespace

// The header of a category group: an accent bar, the name and a count badge.
QWidget* stockSectionHeader(const QString& title, int count)
{
    // Returned without a parent; the layout or widget it is added to takes ownership.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("stockSectionHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 2);
    row->setSpacing(8);
    auto* bar = CardPanel::box(AppColors::primary, 2);
    bar->setFixedSize(4, 18);
    row->addWidget(bar);
    auto* name = ui::label(title, ui::cardTitleStyle());
    name->setObjectName(QStringLiteral("stockSectionTitle"));
    row->addWidget(name);
    row->addWidget(new StatusPill(QString::number(count), AppColors::textSubtle, true));
    row->addStretch(1);
    return header;
}

// A grey tile shape while the menu loads.
QWidget* stockSkeletonTile(bool row)
{
    auto* card = new CardPanel;
    card->setPadding(QMargins(12, 12, 12, 12));
    card->setRadius(16);
    // The row form follows MenuStockRow: a 74 px square thumbnail beside three text bars.
    if (row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        const auto shape = [](int w, int h, qreal radius) {
            auto* s = new AppSkeleton(w, h, AppSkeleton::Shape::Rectangle, radius);
            s->setFixedSize(w, h);
            return s;
        };
        line->addWidget(shape(74, 74, 12.0));
        auto* bars = new QVBoxLayout;
        bars->addWidget(shape(180, 14, 7.0), 0, Qt::AlignLeft);
        bars->addWidget(shape(240, 10, 5.0), 0, Qt::AlignLeft);
        bars->addWidget(shape(90, 14, 7.0), 0, Qt::AlignLeft);
        line->addLayout(bars, 1);
        card->bodyLayout()->addLayout(line);
        return card;
    }
    card->bodyLayout()->setSpacing(10);
    card->bodyLayout()->addWidget(AppSkeleton::block(120));
    card->bodyLayout()->addWidget(new AppSkeleton(std::nullopt, 14, AppSkeleton::Shape::Rectangle, 7.0));
    card->bodyLayout()->addWidget(new AppSkeleton(std::nullopt, 10, AppSkeleton::Shape::Rectangle, 5.0));
    auto* pill = new AppSkeleton(80, 20, AppSkeleton::Shape::Rectangle, 10.0);
    pill->setFixedSize(80, 20);
    card->bodyLayout()->addWidget(pill, 0, Qt::AlignLeft);
    // The tile form has a fixed 230 px height, whatever the column width.
    card->setFixedHeight(230);
    return card;
}

MenuStockTile::MenuStockTile(MenuStockState* state, QWidget* parent)
    : QFrame(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("menuStockTile"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height-for-width set, layouts ask heightForWidth for the tile's height at the width
    // they give it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    build();
}

bool MenuStockTile::wideWindow() const
{
    // Only compact tiles use this: in a wide window their picture becomes a square as wide as the
    // tile.
    return AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
}

void MenuStockTile::build()
{
    // build runs again on each setCompact, so it first drops the old layout and every direct child
    // widget. The picture was a child of the old image area and goes with it, so m_image is
    // cleared to make setItem create a new one.
    delete layout();
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_image = nullptr;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(tileMargin, tileMargin, tileMargin, tileMargin);
    outer->setSpacing(10);
    m_imageArea = new QWidget;
    outer->addWidget(m_imageArea);
    // The badge is a child of the image area outside any layout; placeImage moves it onto the
    // picture's corner.
    m_badge = new FeaturedBadge(m_imageArea);
    m_badge->hide();

    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    m_name = menuText(appFont(m_compact ? 13.5 : 15.5, 800), AppColors::text, 2);
    m_description = menuText(appFont(m_compact ? 11.5 : 12.5, 500), AppColors::textMuted, 3);
    m_pills = new MenuPillRow(m_compact);
    // The compact form fixes the heights of the name (30), description (44), pills (32, one line)
    // and the whole bottom (112), so every compact tile has the same bottom, which heightFor
    // relies on.
    if (m_compact) {
        m_name->setFixedBoxHeight(30);
        m_name->setFixedHeight(30);
        m_description->setFixedBoxHeight(44);
        m_description->setFixedHeight(44);
        m_pills->setFixedHeight(32);
        m_pills->setSingleLine(true);
        bottom->setFixedHeight(112);
    }
    left->addWidget(m_name);
    left->addWidget(m_description);
    left->addWidget(m_pills);
    left->addStretch(1);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(m_compact ? 6 : 10);
    // Adds one label-and-switch line; the label's minimum width is its size hint, so the stretch
    // shrinks before the label does.
    const auto switchRow = [&](const QString& text, PlainLabel** label, ActiveTogglePill** pill) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        *label = ui::label(text, ui::strongStyle().withSize(m_compact ? 11.5 : 12.5));
        (*label)->setMinimumWidth((*label)->sizeHint().width());
        *pill = m_compact ? new ActiveTogglePill(40, 20) : new ActiveTogglePill(44, 22);
        line->addWidget(*label);
        line->addStretch(1);
        line->addWidget(*pill);
        right->addLayout(line);
    };
    switchRow(QStringLiteral("Available"), &m_availableLabel, &m_available);
    switchRow(QStringLiteral("Featured"), &m_featuredLabel, &m_featured);
    m_available->setObjectName(QStringLiteral("availableSwitch"));
    m_featured->setObjectName(QStringLiteral("featuredSwitch"));
    right->addStretch(1);
    row->addLayout(right);
    outer->addWidget(bottom);

    // The handlers read m_item when tapped, so they flip the flags of the item last given to
    // setItem. The call is passed to spawnDetached rather than awaited, and the switch shows the
    // new value only when the reload that follows reaches setItem.
    m_available->setOnTap([this] { spawnDetached(m_state->setAvailability(m_item, !m_item.isAvailable)); });
    m_featured->setOnTap([this] { spawnDetached(m_state->setFeatured(m_item, !m_item.isFeatured)); });
    // After a rebuild the new widgets are empty; clearing m_hasItem sends setItem down its full
    // path so it fills them again with the same item.
    if (m_hasItem) {
        const MenuStockItem item = m_item;
        m_hasItem = false;
        setItem(item);
    }
}

void MenuStockTile::setCompact(bool compact)
{
    // No rebuild when the form is unchanged, since build throws away every child widget, the
    // picture included.
    if (compact == m_compact)
        return;
    m_compact = compact;
    build();
}

bool MenuStockTile::showsFeaturedBadge() const { return m_item.isShownFeatured(); }

void MenuStockTile::setItem(const MenuStockItem& item)
{
    // A new picture is made when there is none yet (as right after build) or the URL or version
    // token changed; any other change keeps the loaded picture.
    const bool newImage
        = !m_hasItem || !m_image || item.imageUrl != m_item.imageUrl || item.imageVersionToken() != m_item.imageVersionToken();
    // Same item and same picture: only the busy state can have changed, as a call started or
    // ended, so only the switches are refreshed.
    if (m_hasItem && item == m_item && !newImage) {
        refreshBusy();
        return;
    }
    m_item = item;
    m_hasItem = true;
    m_name->setFullText(item.name);
    m_description->setFullText(item.description.isEmpty() ? QStringLiteral("No description") : item.description);
    m_pills->setPills(MenuStockState::tilePills(item));
    if (newImage) {
        delete m_image;
        m_image = makeMenuImage(item.imageUrl, item.imageVersionToken(), 1024, 12, m_imageArea);
        m_image->show();
        // The new picture is created above the badge, so the badge is raised back on top.
        m_badge->raise();
    }
    m_badge->setVisible(item.isShownFeatured());
    refreshBusy();
    // The picture's box depends on whether the item has an image URL, so it is placed again after
    // each change.
    placeImage();
    update();
}

void MenuStockTile::refreshBusy()
{
    const bool availabilityBusy = m_state->isAvailabilityBusy(m_item.id);
    const bool featuredBusy = m_state->isFeaturedBusy(m_item.id);
    m_available->setActive(m_item.isAvailable);
    m_available->setBusy(availabilityBusy);
    // A switch pressed from the keyboard keeps the focus while its call runs
    // (a second press is refused by the page), so the person keeps their place.
    m_available->setEnabled(!availabilityBusy || m_available->hasFocus());
    m_featured->setActive(m_item.isFeatured);
    m_featured->setBusy(featuredBusy);
    // The featured switch is usable when the item is available or already featured, so an
    // unavailable featured item can still be unfeatured but an unavailable one cannot become
    // featured; it is disabled while its own call runs.
    const bool featuredEnabled = (m_item.isAvailable || m_item.isFeatured) && !featuredBusy;
    m_featured->setEnabled(featuredEnabled || (featuredBusy && m_featured->hasFocus()));
    setTextColor(m_availableLabel, m_item.isAvailable ? AppColors::success : AppColors::textMuted);
    // The label turns amber only when the item shows as featured and its switch is usable.
    setTextColor(m_featuredLabel, m_item.isShownFeatured() && featuredEnabled ? AppColors::amberAccent : AppColors::textMuted);
}

namespace {

// The image area of a tile `innerWidth` wide: the box of the picture and the
// area's height.
QRect imageBoxFor(int innerWidth, bool compact, bool wide, bool hasImage, int* areaHeight)
{
    // Compact in a wide window: a square picture as wide as the tile's inner width.
    if (compact && wide) {
        *areaHeight = innerWidth;
        return QRect(0, 0, innerWidth, innerWidth);
    }
    // No image URL: the placeholder spans the full width at a fixed 106 or 160 px.
    if (!hasImage) {
        *areaHeight = compact ? 106 : 160;
        return QRect(0, 0, innerWidth, *areaHeight);
    }
    // Otherwise a centred square of 54% (compact) or 82% of the width; e.g. inner width 200 in the
    // full form gives side 164, x = (200 − 164) / 2 = 18, area height 164.
    const int side = int(innerWidth * (compact ? 0.54 : 0.82));
    *areaHeight = side;
    return QRect((innerWidth - side) / 2, 0, side, side);
}

} // namespace

void MenuStockTile::placeImage()
{
    if (!m_image)
        return;
    int areaHeight = 0;
    // E.g. a tile 240 px wide has an inner width of 220.
    const int inner = qMax(0, width() - 2 * tileMargin);
    const QRect box = imageBoxFor(inner, m_compact, wideWindow(), !m_item.imageUrl.trimmed().isEmpty(), &areaHeight);
    m_imageArea->setFixedHeight(areaHeight);
    m_image->setGeometry(box);
    // The badge sits 6 px in from the top-right corner of the picture box itself, not of the tile.
    m_badge->move(box.right() - m_badge->width() - 6, box.top() + 6);
}

int MenuStockTile::heightForWidth(int width) const { return heightFor(width, m_compact); }

int MenuStockTile::heightFor(int width, bool compact) const
{
    int areaHeight = 0;
    const int inner = qMax(0, width - 2 * tileMargin);
    imageBoxFor(inner, compact, wideWindow(), !m_item.imageUrl.trimmed().isEmpty(), &areaHeight);
    // The compact bottom is the 112 px that build fixes.
    int bottomHeight = 112;
    if (!compact) {
        // Measured on the tile's own widgets when they have that form.
        QWidget* bottom = layout()->itemAt(1)->widget();
        bottomHeight = m_compact ? 150 : qMax(bottom->sizeHint().height(), bottom->heightForWidth(inner));
    }
    // Margins, image area, the 10 px outer spacing and the bottom; e.g. compact in a wide window
    // at width 200: inner 180, so 20 + 180 + 10 + 112 = 322.
    return 2 * tileMargin + areaHeight + 10 + bottomHeight;
}

void MenuStockTile::resizeEvent(QResizeEvent* event)
{
    // A resize changes the inner width, so the picture box is computed again.
    QFrame::resizeEvent(event);
    placeImage();
}

void MenuStockTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    CardPanel::paint(&p, box, CardPanel::Tone::surface, 16);
    // Featured tiles get an amber outline at half opacity over the card edge, besides the corner
    // badge.
    if (m_item.isShownFeatured()) {
        QColor amber = AppColors::amberAccent;
        amber.setAlphaF(0.5);
        p.setPen(QPen(amber, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
}

// ---- MenuStockRow ------------------------------------------------------------------------

MenuStockRow::MenuStockRow(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("menuStockRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The fixed 74 px slot holds the picture in its own layout so setItem can swap it.
    m_imageSlot = new QWidget;
    m_imageSlot->setFixedSize(74, 74);
    auto* slotLayout = new QVBoxLayout(m_imageSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_imageSlot, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_name = menuText(appFont(15, 800), AppColors::text, 1);
    m_description = menuText(appFont(12.5, 500), AppColors::textMuted, 2);
    // Rows always use compact pills.
    m_pills = new MenuPillRow(true);
    column->addWidget(m_name);
    column->addWidget(m_description);
    column->addWidget(m_pills);
    row->addLayout(column, 1);
}

void MenuStockRow::setItem(const MenuStockItem& item, const QString& categoryName)
{
    // The first setItem always makes a picture through !m_hasItem; later ones only when the URL or
    // version token changes.
    const bool newImage
        = !m_hasItem || item.imageUrl != m_item.imageUrl || item.imageVersionToken() != m_item.imageVersionToken();
    m_item = item;
    m_hasItem = true;
    m_name->setFullText(item.name);
    m_description->setFullText(item.description.isEmpty() ? QStringLiteral("No description") : item.description);
    m_pills->setPills(MenuStockState::rowPills(item, categoryName));
    if (newImage) {
        delete m_image;
        // Decoded at most 512 px, against 1024 for tiles; adding it to the slot's layout puts it
        // in the slot.
        m_image = makeMenuImage(item.imageUrl, item.imageVersionToken(), 512, 12);
        m_imageSlot->layout()->addWidget(m_image);
    }
}

void MenuStockRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    CardPanel::paint(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CardPanel::Tone::surface, 16);
}

// ---- StockTileGrid ------------------------------------------------------------------------

StockTileGrid::StockTileGrid(QWidget* parent)
    : TileGrid(parent)
{
    setObjectName(QStringLiteral("stockTileGrid"));
}

void StockTileGrid::setMode(MenuLayoutMode mode)
{
    m_mode = mode;
    // Places the tiles again so the column count from columnsAt follows the new mode.
    place();
}

int StockTileGrid::tileHeight(QWidget* tile, int tileWidth, int columns) const
{
    if (auto* t = qobject_cast<MenuStockTile*>(tile))
        return t->heightFor(tileWidth, columns >= 3);
    return TileGrid::tileHeight(tile, tileWidth, columns);
}

void StockTileGrid::prepareTile(QWidget* tile, int columns)
{
    // Sets the tile's form for this column count; setCompact does nothing when the form is
    // unchanged.
    if (auto* t = qobject_cast<MenuStockTile*>(tile))
        t->setCompact(columns >= 3);
}

// ---- MenuStockScreen -----------------------------------------------------------------------
