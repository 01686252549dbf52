#pragma once

// Category management without its widgets: the restaurant's categories in
// the order shown, the add, edit and delete that follow a dialog's answer,
// the order save that runs a short while after the last drop, and the answer
// the page closes with (true once the backend accepted any change).
//
// One operation runs at a time (`isSaving`, under the action guard): while it runs the page's
// controls are disabled and drops are refused. Reloads run under the page's
// scope; writes run to their end after the page closes, showing nothing.

#include "models/menu_catalog.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QMetaType>
#include "helpers/clock_timer.h"

#include <QTimer>

#include <functional>

#include <optional>

// What the opener hands the page: its categories (restricted to real ones
// by the page) and the menu items it loaded, which only count items.
struct ManageCategoryArgs {
    QList<MenuCategory> categories;
    QList<MenuItemRecord> items;
};
Q_DECLARE_METATYPE(ManageCategoryArgs)

// The editor dialog's answer: a trimmed, non-empty name and an order of 1 or more.
struct CategoryEditorResult {
    QString name;
    int displayOrder = 1;
    bool operator==(const CategoryEditorResult&) const = default;
};

// What the editor dialog opens with.
struct CategoryEditorRequest {
    QString title;
    QString submitLabel;
    QString initialName;
    int initialOrder = 1;
    QString categoryId; // "" when a category is being created
    // Display orders held by categories the page does not list, with the
    // title of the one holding each: the editor refuses them.
    QMap<qint64, QString> takenOrders;
};

class ManageCategoryState final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageCategoryState)
public:
    static inline const QString addedMessage = QStringLiteral("Category added.");
    static inline const QString updatedMessage = QStringLiteral("Category updated.");
    static inline const QString deletedMessage = QStringLiteral("Category deleted.");
    static inline const QString addFailedPrefix = QStringLiteral("Failed to add category: ");
    static inline const QString updateFailedPrefix = QStringLiteral("Failed to update category: ");
    static inline const QString deleteFailedPrefix = QStringLiteral("Failed to delete category: ");
    static inline const QString loadFailedPrefix = QStringLiteral("Failed to load categories: ");
    static inline const QString orderFailedPrefix = QStringLiteral("Failed to update category order: ");
    static inline const QString nameRequiredText = QStringLiteral("Category name is required.");
    static inline const QString orderInvalidText = QStringLiteral("Display order must be 1 or higher.");
    // The editor's confirm could not read every category's order to check against.
    static inline const QString ordersUnreadText
        = QStringLiteral("Could not check the display orders. Please try again.");
    // "Display order 4 is taken by Hot Drinks."
    static QString orderTakenText(qint64 order, const QString& holder);
    // The editor's fields, as the form knows them.
    static inline const QString nameFieldKey = QStringLiteral("name");
    static inline const QString orderFieldKey = QStringLiteral("displayOrder");

    // A failed category request as reported: `prefix` and the failure's own
    // text, which the view replaces with the generic sentence.
    static UserMessage failureMessage(const QString& prefix, std::exception_ptr error);

    explicit ManageCategoryState(ManageCategoryArgs args, QObject* parent = nullptr);

    void close() override;

    const QList<MenuCategory>& categories() const { return m_categories; }
    // Opened without the opener's lists: they are being fetched.
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return actions().isBusy(operationKey); }
    bool isDragging() const { return m_dragging; }
    // Something was accepted by the backend during this visit.
    bool hasChanged() const { return m_changed; }
    bool isOrderSavePending() const { return m_orderTimer.isActive(); }

    // The items of the opener's list whose category is `category`.
    int itemCount(const MenuCategory& category) const;
    // The items of every listed category.
    int totalItemCount() const;
    // The title of a tile: the name, or the label of its key when blank.
    static QString titleOf(const MenuCategory& category);
    // "1 item", "0 items", "2 categories".
    static QString countText(int count, const QString& singular, const QString& plural);

    // Ascending order (no order counts as 2^30), then the lower-cased name.
    static QList<MenuCategory> sortCategories(QList<MenuCategory> categories);
    // The categories worth managing: neither "other" nor an id that is not a UUID.
    static QList<MenuCategory> manageable(const QList<MenuCategory>& categories);
    // The largest stored order of the list plus 1, passed on while a
    // category the page does not list holds it; 1 when there is none.
    int nextOrder() const;
    // The display orders the shown categories take, in the shown order: the
    // distinct orders they already hold and no category the page does not
    // list holds (`taken`), sorted; then one above `largestInUse` for each
    // that held none, shared one or held a taken one.
    static QList<qint64> orderSlots(
        const QList<MenuCategory>& shown, qint64 largestInUse, const QMap<qint64, QString>& taken = {});
    // The orders held by the categories the page does not list, as last read.
    const QMap<qint64, QString>& takenOrders() const { return m_takenOrders; }
    // Reads every category's order (the page's editor checks against it
    // on its confirm). False when it could not be read: what was known is
    // kept, and nothing is reported (the editor says so itself).
    QCoro::Task<bool> readTakenOrders();

    // The editor's requests for a new category and for `category` (with the
    // order last read for it).
    CategoryEditorRequest addRequest() const;
    CategoryEditorRequest editRequest(const MenuCategory& category) const;
    // The editor's check of its two fields; the error text when refused.
    static std::optional<CategoryEditorResult> validateEditor(const QString& name, const QString& orderText,
        QString* error, const QMap<qint64, QString>& takenOrders = {});

    // The three operations after their dialog has answered. Each is ignored
    // while another runs. An add or an edit to an order a category the page
    // does not list holds (read again first) says so and saves nothing; an
    // edit that keeps the category's own order is no change of order.
    QCoro::Task<void> createCategory(CategoryEditorResult result);
    QCoro::Task<void> updateCategory(QString categoryId, CategoryEditorResult result);
    QCoro::Task<void> deleteCategory(QString categoryId);

    // Fetches the categories again and shows them; failures propagate.
    QCoro::Task<void> reloadFromApi();
    // For a page opened without the opener's lists: fetches the menu items
    // (to count them) and the categories; a failure is reported.
    QCoro::Task<void> loadOnOpen();

    // A drag started or ended (only the handles' look follows it).
    void setDragging(bool dragging);
    // A tile dropped from `oldIndex` to `newIndex` (counted before it is
    // removed): shown at once and saved once no drop followed for a while.
    // False when refused (an operation runs, or a place outside the list).
    bool drop(int oldIndex, int newIndex);
    // Saves the shown order now (the delayed save's work); nothing while
    // another operation runs.
    QCoro::Task<void> persistOrder();

    // The page is being left: a waiting order save runs first, a running
    // operation is awaited. The answer the page closes with.
    QCoro::Task<bool> leave();


private:
    // The opener's lists, fetched (loadOnOpen's steps).
    QCoro::Task<void> readItemsAndCategories();
    void markChanged() { m_changed = true; }
    void reportOperationFailure(const QString& prefix, std::exception_ptr error);
    // One operation under `isSaving`: a token, then `step`; `doneMessage`
    // (when not empty) once it ends well, a failure reported with its prefix.
    // Ignored while another runs or once the page is closed.
    // `step` answers false when it refused (it said why) and saved nothing.
    QCoro::Task<void> runOperation(
        QString failurePrefix, QString doneMessage, std::function<QCoro::Task<bool>(QString token)> step);
    // Every category's order: the listed categories take the orders stored
    // for them, `m_takenOrders` those the page does not list; the largest
    // order any category holds. `forAWrite`: read for a
    // write that runs to its end after the page closes, else under the page.
    QCoro::Task<qint64> readEveryOrder(QString token, bool forAWrite = true);
    // The refusal of an add or edit to `order`, reported; false when free.
    bool refuseTakenOrder(qint64 order);
    // After an accepted write: the visit counts as a change, the list is fetched again.
    QCoro::Task<void> acceptedThenReload();
    // Sends the shown order: the listed categories take the places they
    // held that are free (see orderSlots). When every one of them moves to
    // places 1..n the bulk route numbers them (one update per category
    // when it is missing); otherwise one order-only update per category
    // that moves, and nothing for the others.
    QCoro::Task<void> persistOrderWithToken(QString token);
    void setHeldOrders(const QList<MenuCategory>& ordered, const QList<qint64>& places);

    // The key of the page's one running operation in actions().
    static inline const QString operationKey = QStringLiteral("categories");

    QList<MenuCategory> m_categories;
    QList<MenuItemRecord> m_items;
    QMap<qint64, QString> m_takenOrders;
    bool m_loading = false;
    bool m_dragging = false;
    bool m_changed = false;
    ClockTimer m_orderTimer;
};
