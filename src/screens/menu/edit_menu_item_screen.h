#pragma once

// The page the menu list opens for an item (or a new one). It stands in for
// the item editor until that page is built: it names the item and closes
// without a result, so the menu list changes nothing on its return.

#include "screens/menu/edit_menu_state.h"

#include <QWidget>

class EditMenuItemScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditMenuItemScreen(EditMenuItemArgs args, QWidget* parent = nullptr);

    const EditMenuItemArgs& args() const { return m_args; }
    // "Add Item" for a new item, else the item's name.
    QString heading() const;

private:
    EditMenuItemArgs m_args;
};
