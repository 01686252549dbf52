/*
 * Supplies the item editor's prompts as closures bound to a page: choice sheets for variation
 * templates, add-on templates and categories, navigation to the template and category managers,
 * and the delete confirmation. pagePrompts holds the page in a QPointer, so each prompt first
 * checks that the page still exists and answers with an empty or false result if it is gone.
 * Choice answers come back as a QVariant: a row index or category key, a manage marker from
 * EditMenuItemState, or an invalid value when the sheet is dismissed.
 */
#include "screens/menu/item_editor_page_parts.h"

#include "screens/menu/edit_menu_item_screen.h"
#include "screens/menu/edit_menu_item_state.h"
#include "screens/templates/template_screen.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/choice_sheet.h"
#include "widgets/confirm_dialog.h"

namespace {

// The chosen row's index (an int), `manageAnswer` for the manage entry, or
// an invalid value when the sheet was dismissed.
QCoro::Task<QVariant> askChoice(QPointer<QWidget> page, ChoiceSheet::Options options, QVariant manageAnswer)
{
    const ChoiceSheet::Answer answer = co_await ChoiceSheet::ask(page, std::move(options));
    // The manage entry is checked before any index, so callers tell it apart by comparing the
    // answer with the marker they passed.
    if (answer.manage)
        co_return manageAnswer;
    co_return answer.index ? QVariant(*answer.index) : QVariant();
}

// A template chooser with "Manage Templates" at its end.
QCoro::Task<QVariant> askTemplate(QPointer<QWidget> page, ChoiceSheet::Options options)
{
    options.manageText = QStringLiteral("Manage Templates");
    const QVariant answer = co_await askChoice(page, std::move(options), EditMenuItemState::manageTemplatesChoice);
    co_return answer;
}

QCoro::Task<QVariant> askVariationTemplate(QPointer<QWidget> page, QList<VariationTemplateSummary> templates)
{
    if (!page)
        co_return QVariant();
    ChoiceSheet::Options options;
    options.title = QStringLiteral("Choose Template");
    for (const VariationTemplateSummary& t : templates) {
        // Each row's second line is the template's selection title, or its description when that
        // title is empty.
        const QString line = !t.selectionTitle.isEmpty() ? t.selectionTitle : t.description;
        options.entries.append({QString(), t.name, line, std::nullopt});
    }
    const QVariant answer = co_await askTemplate(page, std::move(options));
    co_return answer;
}

QCoro::Task<QVariant> askAddOnTemplate(QPointer<QWidget> page, QList<AddonGroupDraft> templates)
{
    if (!page)
        co_return QVariant();
    ChoiceSheet::Options options;
    options.title = QStringLiteral("Select Add-on Template");
    for (const AddonGroupDraft& t : templates) {
        // Add-on rows show their limits instead; for example, minSelect 1 and maxSelect 3 give
        // "Min 1 • Max 3".
        const QString line = QStringLiteral("Min %1 \u2022 Max %2").arg(t.minSelect).arg(t.maxSelect);
        options.entries.append({QString(), t.name, line, std::nullopt});
    }
    const QVariant answer = co_await askTemplate(page, std::move(options));
    co_return answer;
}

QCoro::Task<QVariant> askCategory(QPointer<QWidget> page, QList<MenuCategory> categories, QString selected)
{
    if (!page)
        co_return QVariant();
    // The selected key is sanitized first and falls back to "other" when nothing is left, so an
    // empty selection marks the "other" entry as current if such a category is listed.
    QString current = menu_catalog::sanitizeCategoryKeyInput(selected);
    if (current.isEmpty())
        current = QStringLiteral("other");
    ChoiceSheet::Options options;
    options.title = QStringLiteral("Select Category");
    for (const MenuCategory& c : categories) {
        // A category with a blank name is listed under the label derived from its key.
        const QString name = c.name.trimmed().isEmpty() ? menu_catalog::categoryLabel(c.key) : c.name;
        options.entries.append({c.key, name, QString(), c.key == current});
    }
    options.manageText = QStringLiteral("Manage Categories");
    const QVariant answer = co_await askChoice(page, std::move(options), EditMenuItemState::manageCategoriesChoice);
    // Only an int answer is a row index, and it is turned into that category's key; an index
    // outside the list gives an invalid value. The manage marker and invalid answers pass through
    // unchanged.
    if (answer.typeId() == QMetaType::Int) {
        const int index = answer.toInt();
        co_return index >= 0 && index < categories.size() ? QVariant(categories.at(index).key) : QVariant();
    }
    co_return answer;
}

QCoro::Task<void> openTemplateManager(QPointer<QWidget> page, int tab)
{
    if (!page)
        co_return;
    co_await AppNav::pushWithTransition(page, new TemplateScreen(tab));
}

QCoro::Task<QVariant> openCategoryManagement(QPointer<QWidget> page, ManageCategoryArgs args)
{
    // Without a live page, or without a navigator above it, nothing is pushed and the answer is
    // invalid.
    AppNavigator* nav = page ? AppNavigator::of(page) : nullptr;
    if (!nav)
        co_return QVariant();
    // A build without that page answers nothing at once.
    const QVariant result
        = co_await nav->pushNamed(EditMenuItemScreen::manageCategoriesRoute, QVariant::fromValue(args));
    co_return result;
}

QCoro::Task<bool> confirmItemDeletion(QPointer<QWidget> page, QString name)
{
    if (!page)
        co_return false;
    ConfirmOptions options;
    options.title = QStringLiteral("Delete Item");
    options.message = QStringLiteral("This will permanently remove \"%1\".").arg(name);
    options.confirmText = QStringLiteral("Delete");
    options.cancelText = QStringLiteral("Cancel");
    options.danger = true;
    // The dialog is not dismissible, so the answer comes from Delete or Cancel.
    options.dismissible = false;
    options.maxHeightFraction = 0.7;
    const bool confirmed = co_await ConfirmDialog::ask(page, options);
    co_return confirmed;
}

} // namespace

ItemEditorPrompts item_editor_detail::pagePrompts(QWidget* widget)
{
    // The page is held weakly: if it is destroyed before a prompt runs, the QPointer reads null
    // and each prompt returns at once.
    QPointer<QWidget> page = widget;
    ItemEditorPrompts prompts;
    prompts.chooseVariationTemplate = [page](QList<VariationTemplateSummary> list) {
        return askVariationTemplate(page, std::move(list));
    };
    prompts.chooseAddOnTemplate = [page](QList<AddonGroupDraft> list) { return askAddOnTemplate(page, std::move(list)); };
    prompts.chooseCategory = [page](QList<MenuCategory> list, QString selected) {
        return askCategory(page, std::move(list), std::move(selected));
    };
    prompts.openTemplates = [page](int tab) { return openTemplateManager(page, tab); };
    prompts.openManageCategories = [page](ManageCategoryArgs a) { return openCategoryManagement(page, std::move(a)); };
    prompts.confirmDelete = [page](QString name) { return confirmItemDeletion(page, std::move(name)); };
    return prompts;
}
