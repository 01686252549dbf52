#pragma once

// The item editor: staff add a menu item or change one, with its details,
// price and discount, category, picture, branch scope, variation groups and
// add-on groups, and delete an existing one. A thin view over
// EditMenuItemState; it closes with true after a save or a deletion.
//
// The cards are arranged by the window and body width (arrangeItemEditor).
// A section is built again only when what it shows has changed, so a field
// being typed in keeps its focus while the page's reads finish.

#include "screens/menu/edit_menu_state.h"
#include "screens/menu/item_editor_layout.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class EditMenuItemState;
class EditorTextField;
class PlainLabel;
class ScreenBody;

namespace item_editor_detail {
class SectionHost;
}

class EditMenuItemScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString manageCategoriesRoute = QStringLiteral("/manage-categories");

    explicit EditMenuItemScreen(EditMenuItemArgs args, QWidget* parent = nullptr);
    ~EditMenuItemScreen() override;

    const EditMenuItemArgs& args() const { return m_args; }
    EditMenuItemState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    // "Add Menu Item" for a new item, else "Edit Menu Item".
    QString heading() const;
    const ItemEditorArrangement& arrangement() const { return m_arrangement; }
    // The width the page gives its cards.
    int bodyWidth() const;

    // The scope card's text for the switch, a new or existing item, and the form.
    static QString scopeText(bool allBranches, bool isNew, bool compact);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void fillVariations(bool force);
    void fillAddOns(bool force);
    void fillCategory(bool force);
    void fillScope(bool force);
    void fillImage(bool force);
    void fillActions(bool force);
    void refreshDetails();
    bool addOnsLoading() const;

    QWidget* detailsCard();
    QWidget* pricingCard();
    QWidget* variationsSection();
    QWidget* variationCard(int index);
    QWidget* variationOptionRow(int group, int option, bool editable);
    QWidget* addOnsSection();
    QWidget* addOnCard(int index);
    QWidget* addOnOptionRow(int group, int option, bool editable);
    QWidget* linkControl(bool unlinked, const QString& linkedLine, const QString& unlinkedLine,
        const QString& narrowLinkedLine, std::function<void()> toggle);
    QWidget* categorySection();
    QWidget* scopeSection();
    QWidget* imageSection();
    QWidget* actionBar();

    EditMenuItemArgs m_args;
    EditMenuItemState* m_state = nullptr;
    ScreenBody* m_body = nullptr;
    ItemEditorArrangement m_arrangement;
    bool m_built = false;
    EditorTextField* m_name = nullptr;
    EditorTextField* m_description = nullptr;
    EditorTextField* m_price = nullptr;
    EditorTextField* m_discount = nullptr;
    QWidget* m_duplicateWarning = nullptr;
    item_editor_detail::SectionHost* m_variations = nullptr;
    item_editor_detail::SectionHost* m_addOns = nullptr;
    item_editor_detail::SectionHost* m_category = nullptr;
    item_editor_detail::SectionHost* m_scope = nullptr;
    item_editor_detail::SectionHost* m_image = nullptr;
    item_editor_detail::SectionHost* m_actions = nullptr;
};
