#pragma once

// The item editor's variation groups: the drafts and their edits, the
// variation templates a group is copied from, and the read of the groups an
// existing item has stored. Owned by EditMenuItemState, which locks the
// edits while a save or a deletion runs.

#include "helpers/json.h"
#include "models/template_records.h"
#include "screens/menu/item_drafts.h"
#include "screens/menu/item_editor_prompts.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class ItemVariationsState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString noVariationTemplatesText
        = QStringLiteral("No variation templates found. Create one first.");
    static inline const QString templateWithoutOptionsText = QStringLiteral("Selected template has no options.");
    static inline const QString templateInvalidOptionsText = QStringLiteral("Selected template has invalid options.");

    explicit ItemVariationsState(ItemGroupsHost host, QObject* parent = nullptr);

    void setChooser(std::function<QCoro::Task<QVariant>(QList<VariationTemplateSummary>)> choose)
    {
        m_choose = std::move(choose);
    }

    QList<VariationDraft>& drafts() { return m_drafts; }
    const QList<VariationDraft>& drafts() const { return m_drafts; }
    void setDrafts(QList<VariationDraft> drafts) { m_drafts = std::move(drafts); }
    // The options of a group may be edited: nothing locks the groups and it does not follow its template.
    bool isEditable(const VariationDraft& draft) const { return !locked() && !draft.isLinked(); }

    void addVariation();
    // Asks for a variation template and appends a linked group copied from it.
    QCoro::Task<void> addVariationFromTemplate();
    // The template chooser; none when dismissed or when there is nothing to choose.
    QCoro::Task<std::optional<VariationTemplateSummary>> pickVariationTemplate();
    // Unlinks a linked group (keeping what it shows) or links an unlinked one
    // again (dropping what was changed meanwhile).
    void toggleVariationTemplateLink(int index);
    void removeVariation(int index);
    void toggleVariationOptions(int index);
    void addOption(int group);
    void removeOption(int group, int option);
    // Makes `option` the group's one default, at price "0".
    void chooseDefaultOption(int group, int option);
    // A single group keeps exactly one default (the first marked, else the
    // first option), priced "0".
    static void ensureSingleDefault(VariationDraft& group);

    // The variation templates, afresh; raises the session or backend failure.
    QCoro::Task<QList<VariationTemplateSummary>> loadVariationTemplates();
    // The options of one variation template in their order; raises failures.
    QCoro::Task<QList<Json>> loadVariationTemplateOptions(QString templateId);

    // The groups a read item has stored (its variation groups, else the
    // older flat variations as one group), priced against `basePrice`.
    QCoro::Task<QList<VariationDraft>> readStoredGroups(Json item, qint64 basePrice);

private:
    bool locked() const { return m_host.locked && m_host.locked(); }
    static VariationDraft storedVariationGroup(
        const Json& entry, const QList<Json>& source, const QString& templateName, qint64 basePrice);
    static std::optional<VariationDraft> legacyVariation(const Json& item, qint64 basePrice);
    QCoro::Task<QList<VariationDraft>> readStoredVariationGroups(Json item, qint64 basePrice);

    ItemGroupsHost m_host;
    std::function<QCoro::Task<QVariant>(QList<VariationTemplateSummary>)> m_choose;
    QList<VariationDraft> m_drafts;
};
