#pragma once

// The questions the item editor asks through its page: the three choosers,
// the template manager, category management and the delete confirmation. A
// chooser answers with the index of the chosen entry, the text of its
// "manage" entry, or nothing when it was dismissed. Unset prompts answer
// nothing.

#include "models/template_records.h"
#include "screens/menu/edit_menu_state.h"
#include "screens/menu/item_drafts.h"
#include "screens/menu/manage_category_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct ItemEditorPrompts {
    // The chooser's answer for its "Manage Templates" entry.
    static inline const QString manageTemplatesChoice = QStringLiteral("__manage_templates__");

    std::function<QCoro::Task<QVariant>(QList<VariationTemplateSummary>)> chooseVariationTemplate;
    std::function<QCoro::Task<QVariant>(QList<AddonGroupDraft>)> chooseAddOnTemplate;
    // The selectable categories and the selected key; a key or manageCategoriesChoice.
    std::function<QCoro::Task<QVariant>(QList<MenuCategory>, QString)> chooseCategory;
    std::function<QCoro::Task<void>(int)> openTemplates;
    // Category management's result (true: something changed).
    std::function<QCoro::Task<QVariant>(ManageCategoryArgs)> openManageCategories;
    std::function<QCoro::Task<bool>(QString)> confirmDelete;
};

// A chooser's answer read against the `count` entries it offered: the index
// of the chosen entry, or none (dismissed, the manage entry, or out of range).
inline std::optional<int> chosenIndex(const QVariant& answer, qsizetype count)
{
    if (answer.typeId() != QMetaType::Int)
        return std::nullopt;
    const int index = answer.toInt();
    if (index < 0 || index >= count)
        return std::nullopt;
    return index;
}

// Whether a template chooser's answer is its "Manage Templates" entry.
inline bool asksToManageTemplates(const QVariant& answer)
{
    return answer.typeId() == QMetaType::QString && answer.toString() == ItemEditorPrompts::manageTemplatesChoice;
}

// What the group states ask of the editor that holds them.
struct ItemGroupsHost {
    // Whether the groups may change now (no save or deletion runs).
    std::function<bool()> locked;
    // Opens the template manager on a tab and reads the add-on templates after it.
    std::function<QCoro::Task<void>(int)> manageTemplates;
};
