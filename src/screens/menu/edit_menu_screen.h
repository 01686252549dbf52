#pragma once

// Edit Menu: the branch's items by category, with the search, the category
// chips, the duplicate-name warning, and the ways to the item editor and the
// template manager. A thin view over EditMenuState.

#include "screens/menu/edit_menu_state.h"
#include "widgets/load_failure_view.h"
#include "widgets/tap_tile.h"

#include <QFrame>
#include <QWidget>

class AppElevatedButton;
class AppIconButton;
class AppOutlinedButton;
class CardPanel;
class ChipTabBar;
namespace ui {
class ElidedLabel;
}
class MenuPillRow;
class MenuSearchField;
class QVBoxLayout;
class ScreenBody;

// One item: its picture, name, description and pills, and a chevron. The
// whole card opens the item (clicked()).
class MenuItemTile : public TapTile {
    Q_OBJECT
public:
    explicit MenuItemTile(bool compact, QWidget* parent = nullptr);

    void setRow(const MenuItemRow& row);
    const MenuItemRow& row() const { return m_row; }
    bool isCompact() const { return m_compact; }
    MenuPillRow* pills() const { return m_pills; }
    QWidget* image() const { return m_image; }

private:
    bool m_compact;
    MenuItemRow m_row;
    bool m_hasRow = false;
    QWidget* m_imageSlot = nullptr;
    QWidget* m_image = nullptr;
    ui::ElidedLabel* m_name = nullptr;
    ui::ElidedLabel* m_description = nullptr;
    MenuPillRow* m_pills = nullptr;
};

// The tiles of the visible items, one under another, following the model.
class MenuItemTileList : public QWidget {
    Q_OBJECT
public:
    explicit MenuItemTileList(MenuItemListModel* model, QWidget* parent = nullptr);

    void setCompact(bool compact);
    const QList<MenuItemTile*>& tiles() const { return m_tiles; }
    MenuItemTile* tile(const QString& name) const;

signals:
    void tileClicked(const MenuItemRecord& item);

private:
    void rebuild();
    MenuItemTile* makeTile(int row);
    void dropTile(MenuItemTile* tile);

    MenuItemListModel* m_model;
    QVBoxLayout* m_layout;
    QList<MenuItemTile*> m_tiles;
    bool m_compact = true;
};

class EditMenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditMenuScreen(QWidget* parent = nullptr);
    ~EditMenuScreen() override;

    EditMenuState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    MenuSearchField* searchField() const { return m_search; }
    ChipTabBar* chips() const { return m_chips; }
    CardPanel* duplicateWarning() const { return m_duplicates; }
    MenuItemTileList* tileList() const { return m_list; }
    // The empty text under the list.
    MessageState* messageState() const { return m_message; }
    // A failed read with Retry, in place of the list.
    LoadFailureView* failureView() const { return m_failure; }
    QWidget* skeleton() const { return m_skeleton; }
    AppOutlinedButton* manageTemplatesButton() const { return m_templates; }
    AppElevatedButton* addItemButton() const { return m_add; }
    AppIconButton* refreshButton() const { return m_refresh; }
    bool isCompact() const { return m_compact; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void arrange();
    void refresh();
    void rebuildSkeleton();
    QCoro::Task<EditorOutcome> openEditor(EditMenuItemArgs args);
    QCoro::Task<void> openTemplates();

    EditMenuState* m_state = nullptr;
    ScreenBody* m_body = nullptr;
    MenuSearchField* m_search = nullptr;
    ChipTabBar* m_chips = nullptr;
    QStringList m_chipKeys;
    bool m_syncingChips = false;
    CardPanel* m_duplicates = nullptr;
    MenuItemTileList* m_list = nullptr;
    MessageState* m_message = nullptr;
    LoadFailureView* m_failure = nullptr;
    QWidget* m_skeleton = nullptr;
    QWidget* m_actionBar = nullptr;
    QWidget* m_actionBox = nullptr;
    AppOutlinedButton* m_templates = nullptr;
    AppElevatedButton* m_add = nullptr;
    AppIconButton* m_refresh = nullptr;
    bool m_compact = true;
    std::optional<bool> m_arrangedCompact;
};
