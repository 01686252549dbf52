#pragma once

// Category management: the restaurant's categories in their order, dragged
// by their handles into a new order (saved a moment after the last drop),
// added and renamed in the editor dialog and deleted once the user has typed
// the name. The page closes with true when the backend accepted a change.
//
// Opened by the named route "/manage-categories" with a ManageCategoryArgs
// as its arguments; read its result as a bool.

#include "screens/menu/manage_category_state.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_navigator.h"
#include "services/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppButtonBase;
class AppElevatedButton;
class AppIconButton;
class FormField;
class PlainLabel;
class QLineEdit;
class ReorderHandle;
class ReorderList;
class ScreenBody;

// The categories as rows of the reorderable list, keyed by id.
using CategoryListModel = KeyedListModel<MenuCategory>;

// One category of the list: compact (one row, wide layout) or regular.
class CategoryTile final : public QFrame {
    Q_OBJECT
public:
    CategoryTile(const MenuCategory& category, int index, int itemCount, bool compact, bool saving, bool dragging,
                 ReorderList* list, QWidget* parent = nullptr);
    const QString& categoryId() const { return m_id; }
    ReorderHandle* handle() const { return m_handle; }
    AppIconButton* editButton() const { return m_edit; }
    AppIconButton* deleteButton() const { return m_delete; }
    static int heightFor(bool compact) { return compact ? 64 : 84; }

signals:
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    ReorderHandle* m_handle = nullptr;
    AppIconButton* m_edit = nullptr;
    AppIconButton* m_delete = nullptr;
};

// The add and edit dialog: a name and a display order, checked on its
// confirm button (an order a category the page does not list holds is
// refused there); it closes only by its two buttons.
class CategoryEditorDialog final : public AppDialog {
    Q_OBJECT
public:
    // The orders categories the page does not list hold, read fresh for
    // this dialog; none when they could not be read.
    using OrderCheck = std::function<QCoro::Task<std::optional<QMap<qint64, QString>>>()>;

    CategoryEditorDialog(double windowWidth, const CategoryEditorRequest& request, QWidget* parent = nullptr);

    // Once the two fields pass their own checks, the confirm awaits `check`
    // (one at a time, the fields held as they are) and checks the order
    // against what it read; when nothing could be read it says so and stays
    // open with what was typed. Without one, the request's orders count.
    void setOrderCheck(OrderCheck check) { m_orderCheck = std::move(check); }
    // Whether the confirm's check is running.
    bool isChecking() const { return m_checking; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* orderField() const { return m_order; }
    FormField* nameFormField() const { return m_nameField; }
    AppButtonBase* submitButton() const { return m_submit; }
    AppButtonBase* cancelButton() const { return m_cancel; }
    // The error under the name field ("" when none).
    QString error() const;
    const std::optional<CategoryEditorResult>& result() const { return m_result; }

    // Escape and a tap beside the dialog do nothing.
    void reject() override {}

private:
    QCoro::Task<void> submit();
    void setChecking(bool checking);

    QLineEdit* m_name = nullptr;
    QLineEdit* m_order = nullptr;
    FormField* m_nameField = nullptr;
    AppButtonBase* m_submit = nullptr;
    AppButtonBase* m_cancel = nullptr;
    QMap<qint64, QString> m_takenOrders;
    OrderCheck m_orderCheck;
    bool m_checking = false;
    std::optional<CategoryEditorResult> m_result;
};

class ManageCategoryScreen final : public QWidget, public AppPopGuard {
    Q_OBJECT
public:
    // With the opener's lists; no backend call is made on opening.
    explicit ManageCategoryScreen(ManageCategoryArgs args, QWidget* parent = nullptr);
    // Without them (a route opened with no arguments): the page fetches the
    // items and the categories itself.
    explicit ManageCategoryScreen(QWidget* parent = nullptr);
    ~ManageCategoryScreen() override;

    ManageCategoryState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    // The list in the current content; none while it shows no list.
    ReorderList* list() const { return m_list; }
    CategoryTile* tile(int row) const;
    bool isWide() const;

    // The user's three operations, each through its dialog. The add and
    // edit dialogs open at once; their confirm reads the orders of the
    // categories the page does not list (see CategoryEditorDialog).
    QCoro::Task<void> addCategory();
    QCoro::Task<void> editCategory(MenuCategory category);
    QCoro::Task<void> deleteCategory(MenuCategory category);

    // Leaving the page runs a waiting order save first, then closes it
    // with its answer.
    QCoro::Task<bool> willPop() override;

    // 'Deleting "<name>" will affect <n> item(s). This cannot be undone.'
    static QString deleteMessage(const QString& name, int itemCount);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void refreshControls();
    // An "Add Category" button that opens the editor (inert while saving).
    AppElevatedButton* addButton(const QString& objectName);
    QWidget* buildToolbar();
    QWidget* buildList(bool compact);
    // The editor's check of the orders other categories hold, for a new
    // category (none) or for `category`.
    CategoryEditorDialog::OrderCheck orderCheck(std::optional<MenuCategory> category);
    static QCoro::Task<std::optional<QMap<qint64, QString>>> checkOrders(
        QPointer<ManageCategoryScreen> self, std::optional<MenuCategory> category);

    ManageCategoryState* m_state;
    ScreenBody* m_body;
    CategoryListModel* m_model;
    ReorderList* m_list = nullptr;
    AppIconButton* m_addAction = nullptr;
    AppElevatedButton* m_fab = nullptr;
    std::optional<bool> m_builtWide;
    bool m_rebuildQueued = false;
    bool m_dialogOpen = false;
    bool m_leaving = false;
};
