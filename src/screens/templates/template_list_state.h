#pragma once

// The template list page without its widgets: the variation templates and
// add-on groups, the shown tab, the loads, opening the editor and the
// deletion after the name has been typed. TemplateScreen is a thin view over it.

#include "models/template_records.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the editor is opened with (see EditTemplateState).
struct EditTemplateArgs {
    TemplateKind kind = TemplateKind::variation;
    QString templateId; // "" for a new template
    QString initialName;
    QString initialSelectionTitle;
    QString initialDescription;
    qint64 initialMinSelect = 0;
    qint64 initialMaxSelect = 1;
    qint64 initialSortOrder = 0;

    bool isNew() const { return templateId.trimmed().isEmpty(); }
    static EditTemplateArgs forVariation(const std::optional<VariationTemplateSummary>& record);
    static EditTemplateArgs forAddon(const std::optional<AddonTemplateSummary>& record);
    bool operator==(const EditTemplateArgs&) const = default;
};

class TemplateListState : public ScreenState {
    Q_OBJECT
public:
    static constexpr int variationTab = 0;
    static constexpr int addonTab = 1;

    static inline const QString variationDeletedText = QStringLiteral("Variation template deleted.");
    static inline const QString addonDeletedText = QStringLiteral("Add-on template deleted.");
    static inline const QString noVariationText = QStringLiteral("No variation templates found.");
    static inline const QString noAddonText = QStringLiteral("No add-on group templates found.");
    static inline const QString genericFailureText = QStringLiteral("Something went wrong. Please try again.");

    // Opens the editor and completes with whether it saved something.
    using OpenEditor = std::function<QCoro::Task<bool>(EditTemplateArgs)>;
    // Asks for the typed name: (message, name to type, title) → confirmed.
    using ConfirmDelete = std::function<QCoro::Task<bool>(QString message, QString name, QString title)>;

    // `initialTab` below 0 shows the variation tab, above 1 the add-on tab.
    explicit TemplateListState(int initialTab = variationTab, QObject* parent = nullptr);

    void setOpenEditor(OpenEditor f) { m_openEditor = std::move(f); }
    void setConfirmDelete(ConfirmDelete f) { m_confirmDelete = std::move(f); }

    bool loading() const { return m_loading; }
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    const QList<VariationTemplateSummary>& variationTemplates() const { return m_variationTemplates; }
    const QList<AddonTemplateSummary>& addonTemplates() const { return m_addonTemplates; }
    // The count chip of the shown tab: "1 template", "3 templates".
    QString countText() const;
    QString deletingVariationId() const { return m_deletingVariationId; }
    QString deletingAddonId() const { return m_deletingAddonId; }

    // Reads both lists (templates first, then groups). Without a guard: the
    // last load to finish decides the lists.
    QCoro::Task<void> loadLists();
    // Opens the editor for a record or, with none, for a new one of that kind;
    // reloads when it saved something.
    QCoro::Task<void> openVariationEditor(std::optional<VariationTemplateSummary> record = std::nullopt);
    QCoro::Task<void> openAddonEditor(std::optional<AddonTemplateSummary> record = std::nullopt);
    // Asks for the name, then deletes. One deletion per kind at a time.
    QCoro::Task<void> deleteVariationTemplate(VariationTemplateSummary record);
    QCoro::Task<void> deleteAddonTemplate(AddonTemplateSummary record);

    static QString deleteMessage(const QString& name);


private:
    QCoro::Task<void> openEditor(EditTemplateArgs args);
    QCoro::Task<std::optional<QString>> accessToken();
    // One deletion: asks, marks the row, sends, then drops the record.
    struct DeleteSteps {
        QString actionKey;
        QString id;
        QString name;
        QString title;
        QString TemplateListState::*deletingId;
        std::function<QCoro::Task<void>(QString token)> remove;
        std::function<void()> dropRecord;
        QString doneText;
    };
    QCoro::Task<void> deleteTemplate(DeleteSteps steps);

    bool m_loading = true;
    int m_tabIndex = variationTab;
    QList<VariationTemplateSummary> m_variationTemplates;
    QList<AddonTemplateSummary> m_addonTemplates;
    QString m_deletingVariationId;
    QString m_deletingAddonId;
    OpenEditor m_openEditor;
    ConfirmDelete m_confirmDelete;
};
