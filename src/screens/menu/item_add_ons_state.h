#pragma once

// The item editor's add-on groups: the drafts and their edits, the add-on
// templates (read with their options when the editor opens) and the read of
// the add-on groups an existing item has stored. Owned by EditMenuItemState,
// which locks the edits while a save or a deletion runs.

#include "helpers/json.h"
#include "models/template_records.h"
#include "screens/menu/item_drafts.h"
#include "screens/menu/item_editor_prompts.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class ItemAddOnsState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString noAddOnTemplatesText = QStringLiteral("No add-on templates found. Create one first.");

    explicit ItemAddOnsState(ItemGroupsHost host, QObject* parent = nullptr);

    void setChooser(std::function<QCoro::Task<QVariant>(QList<AddonGroupDraft>)> choose)
    {
        m_choose = std::move(choose);
    }

    QList<ItemAddOnDraft>& drafts() { return m_drafts; }
    const QList<ItemAddOnDraft>& drafts() const { return m_drafts; }
    void setDrafts(QList<ItemAddOnDraft> drafts) { m_drafts = std::move(drafts); }
    const QList<AddonGroupDraft>& addOnTemplates() const { return m_templates; }
    bool loadingAddOnGroups() const { return m_loadingTemplates; }
    // The options of a group may be edited: nothing locks the groups and it does not follow its template.
    bool isEditable(const ItemAddOnDraft& draft) const { return !locked() && !draft.isLinked(); }

    void addCustomAddOnGroup();
    // "local_group_" and the time in milliseconds.
    static QString localAddOnGroupId();
    QCoro::Task<void> addAddOnFromTemplate();
    QCoro::Task<std::optional<AddonGroupDraft>> pickAddOnTemplate();
    void toggleAddOnTemplateLink(int index);
    void removeAddOnGroup(int index);
    void toggleAddOnOptions(int index);
    void addAddOnOption(int group);
    void removeAddOnOption(int group, int option);

    // The add-on templates with their options into addOnTemplates() (raises nothing).
    QCoro::Task<void> loadAddOnGroups();

    // The add-on groups a read item has stored; a group without its own item
    // type takes `itemType`.
    QCoro::Task<QList<ItemAddOnDraft>> readStoredAddOns(Json item, QString itemType);

private:
    bool locked() const { return m_host.locked && m_host.locked(); }
    QCoro::Task<QList<AddonOptionPreview>> addOnTemplateOptions(QString token, QString templateId);
    // A stored add-on group's options when the item came without them: none
    // (the group is left out) when it names nothing to ask for.
    QCoro::Task<std::optional<QList<Json>>> storedAddOnOptions(QString id, QString templateId);
    ItemAddOnDraft storedAddOnGroup(const Json& entry, const QList<Json>& optionMaps, const QString& fallbackItemType) const;

    ItemGroupsHost m_host;
    std::function<QCoro::Task<QVariant>(QList<AddonGroupDraft>)> m_choose;
    QList<ItemAddOnDraft> m_drafts;
    bool m_loadingTemplates = false;
    QList<AddonGroupDraft> m_templates;
};
