#pragma once

// Menu & Stock: every item of the branch in tiles (with the availability
// and featured switches) or list rows, with the tabs, the search, the
// featured and total counts and the layout selector. A thin view over
// MenuStockState.

#include "screens/menu/menu_stock_state.h"
#include "widgets/tile_grid.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>

class ActiveTogglePill;
class AppIconButton;
class ChipTabBar;
class ElidedText;
class MenuPillRow;
class MenuSearchField;
class MessageState;
class PlainLabel;
class QVBoxLayout;
class ScreenBody;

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
    ElidedText* m_name = nullptr;
    ElidedText* m_description = nullptr;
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
    ElidedText* m_name = nullptr;
    ElidedText* m_description = nullptr;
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

class MenuStockScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuStockScreen(QWidget* parent = nullptr);
    ~MenuStockScreen() override;

    MenuStockState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    MenuSearchField* searchField() const { return m_search; }
    ChipTabBar* tabs() const { return m_tabs; }
    PlainLabel* featuredCountLabel() const { return m_featuredCount; }
    PlainLabel* totalCountLabel() const { return m_totalCount; }
    QWidget* layoutSelector() const { return m_layoutSelector; }
    AppIconButton* layoutButton(MenuLayoutMode mode) const;
    MessageState* messageState() const { return m_message; }
    // What the content shows now.
    QList<MenuStockTile*> tiles() const;
    QList<MenuStockRow*> rows() const;
    QList<StockTileGrid*> grids() const;
    QStringList sectionTitles() const;
    MenuStockTile* tile(const QString& name) const;
    bool showsSkeleton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void syncContent();
    void refreshBusy(const QString& actionId);
    bool useListRows() const;

    MenuStockState* m_state = nullptr;
    ScreenBody* m_body = nullptr;
    MenuSearchField* m_search = nullptr;
    ChipTabBar* m_tabs = nullptr;
    QStringList m_tabLabels;
    bool m_syncingTabs = false;
    QWidget* m_statRow = nullptr;
    QWidget* m_featuredPill = nullptr;
    QWidget* m_totalPill = nullptr;
    PlainLabel* m_featuredCount = nullptr;
    PlainLabel* m_totalCount = nullptr;
    QWidget* m_layoutSelector = nullptr;
    QHash<int, AppIconButton*> m_layoutButtons;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    MessageState* m_message = nullptr;
    QString m_shownStructure;
    QHash<QString, QPointer<MenuStockTile>> m_tilePool;
    QHash<QString, QPointer<MenuStockRow>> m_rowPool;
    QList<QWidget*> m_skeletonTiles;
};
