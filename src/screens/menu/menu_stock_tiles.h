#pragma once

// The pieces of the Menu & Stock page's content: an item as a tile (with the
// availability and featured switches) or as a list row, the grid of tiles by
// layout mode, a category's header and the shapes shown while it loads.

#include "screens/menu/menu_stock_state.h"
#include "widgets/tile_grid.h"

#include <QFrame>

class ActiveTogglePill;
class MenuPillRow;
class PlainLabel;
namespace ui {
class ElidedLabel;
}

// One item as a tile: its picture, name, description, price pills and the
// two switches.
class MenuStockTile : public QFrame {
    Q_OBJECT
public:
    MenuStockTile(MenuStockState* state, QWidget* parent = nullptr);

    void setItem(const MenuStockItem& item);
    const MenuStockItem& item() const { return m_item; }
    // Compact tiles (three columns and more) share one height.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void refreshBusy();

    ActiveTogglePill* availableSwitch() const { return m_available; }
    ActiveTogglePill* featuredSwitch() const { return m_featured; }
    PlainLabel* availableLabel() const { return m_availableLabel; }
    PlainLabel* featuredLabel() const { return m_featuredLabel; }
    MenuPillRow* pills() const { return m_pills; }
    bool showsFeaturedBadge() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height at `width` in the compact form or the full one.
    int heightFor(int width, bool compact) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void placeImage();
    bool wideWindow() const;

    MenuStockState* m_state;
    MenuStockItem m_item;
    bool m_hasItem = false;
    bool m_compact = false;
    QWidget* m_imageArea = nullptr;
    QWidget* m_image = nullptr;
    QWidget* m_badge = nullptr;
    ui::ElidedLabel* m_name = nullptr;
    ui::ElidedLabel* m_description = nullptr;
    MenuPillRow* m_pills = nullptr;
    PlainLabel* m_availableLabel = nullptr;
    PlainLabel* m_featuredLabel = nullptr;
    ActiveTogglePill* m_available = nullptr;
    ActiveTogglePill* m_featured = nullptr;
};

// One item as a list row: thumbnail, name, description and pills; no switches.
class MenuStockRow : public QFrame {
    Q_OBJECT
public:
    explicit MenuStockRow(QWidget* parent = nullptr);
    void setItem(const MenuStockItem& item, const QString& categoryName);
    const MenuStockItem& item() const { return m_item; }
    MenuPillRow* pills() const { return m_pills; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuStockItem m_item;
    bool m_hasItem = false;
    QWidget* m_imageSlot = nullptr;
    QWidget* m_image = nullptr;
    ui::ElidedLabel* m_name = nullptr;
    ui::ElidedLabel* m_description = nullptr;
    MenuPillRow* m_pills = nullptr;
};

// Tiles in the columns that the layout mode gives at the section's width.
class StockTileGrid : public TileGrid {
    Q_OBJECT
public:
    explicit StockTileGrid(QWidget* parent = nullptr);

    void setMode(MenuLayoutMode mode);

protected:
    int columnsAt(int width) const override { return MenuStockState::columnsFor(m_mode, width); }
    int gapAt(int) const override { return 12; }
    // Three columns and more show the tiles compact.
    int tileHeight(QWidget* tile, int tileWidth, int columns) const override;
    void prepareTile(QWidget* tile, int columns) override;

private:
    MenuLayoutMode m_mode = MenuLayoutMode::automatic;
};

// The header of a category group: an accent bar, the name and a count badge.
QWidget* stockSectionHeader(const QString& title, int count);
// A grey tile (or list row) shape while the menu loads.
QWidget* stockSkeletonTile(bool row);
