#pragma once

// The template editor without its widgets: the fields and options of one
// variation template or add-on group, reading its options, the default-option
// rule, and the save that brings the backend's options in line with the
// edited list. EditTemplateScreen is a thin view over it.
//
// A save that fails part-way can be tried again without duplicates: the id
// of a template created by an earlier attempt is kept for the editor's life
// (the retry updates it), and an option whose deletion went through is no
// longer among the loaded ids (the retry does not delete it again).

#include "screens/templates/template_list_state.h"
#include "screens/templates/template_save_plan.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What a save learnt from the backend, kept by the save's run even when the
// editor has gone meanwhile.
struct TemplateSaveProgress {
    QString createdId;
    QStringList deletedOptionIds;
};

namespace template_save {

// Sends the planned requests one at a time; the first failure ends the run
// (and is raised). `progress` records the created id and the deletions done.
QCoro::Task<void> run(QString accessToken, TemplateKind kind, QList<TemplateSaveStep> steps,
    std::shared_ptr<TemplateSaveProgress> progress);

} // namespace template_save

class EditTemplateState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString defaultPriceNote = QStringLiteral("Default option price is fixed to 0.");
    static inline const QString genericFailureText = TemplateListState::genericFailureText;
    // The save runs under actions() with this key.
    static inline const QString saveAction = QStringLiteral("save");

    explicit EditTemplateState(EditTemplateArgs args, QObject* parent = nullptr);

    // A new template gets its first option; an existing one reads its options.
    void start();

    const EditTemplateArgs& args() const { return m_args; }
    TemplateKind kind() const { return m_args.kind; }
    bool isVariation() const { return m_args.kind == TemplateKind::variation; }
    bool isNew() const { return m_args.isNew(); }
    // "Create Variation Template", "Edit Add-on Template", ...
    QString title() const;

    const QString& name() const { return m_name; }
    const QString& selectionTitle() const { return m_selectionTitle; }
    const QString& description() const { return m_description; }
    const QString& minSelectText() const { return m_minSelectText; }
    const QString& maxSelectText() const { return m_maxSelectText; }
    void setName(const QString& text) { m_name = text; }
    void setSelectionTitle(const QString& text) { m_selectionTitle = text; }
    void setDescription(const QString& text) { m_description = text; }
    void setMinSelectText(const QString& text) { m_minSelectText = text; }
    void setMaxSelectText(const QString& text) { m_maxSelectText = text; }

    const QList<EditableTemplateOption>& options() const { return m_options; }
    void setOptionName(int index, const QString& text);
    void setOptionPrice(int index, const QString& text);
    // The first option of a variation template: its price is fixed to 0.
    bool isDefaultOption(int index) const { return isVariation() && index == 0; }
    // "Option 2", "Option 1 (Default)"
    QString optionHeading(int index) const;
    void addOption();
    void removeOption(int index);

    bool loadingOptions() const { return m_loadingOptions; }
    bool saving() const { return actions().isBusy(saveAction); }
    // The existing template's options could not be read: saving is refused
    // until a retry of the read succeeds.
    bool optionsUnread() const { return m_optionsUnread; }
    const QStringList& loadedOptionIds() const { return m_loadedOptionIds; }
    // The template's id as the next save uses it ("" while none exists).
    QString templateId() const;

    QCoro::Task<void> loadOptions();
    // Retry of unread options: reads them again.
    QCoro::Task<void> retryLoad() override { return loadOptions(); }
    // Checks, then writes; emits saved() when everything went through.
    QCoro::Task<void> save();
    // What a save would send now (or the refusal).
    TemplateSavePlan plan() const;

signals:
    // Options were added, removed or read (their cards change).
    void optionsChanged();
    void saved();

private:
    void enforceDefaultOption();
    void renumber();

    EditTemplateArgs m_args;
    QString m_name;
    QString m_selectionTitle;
    QString m_description;
    QString m_minSelectText;
    QString m_maxSelectText;
    QList<EditableTemplateOption> m_options;
    QStringList m_loadedOptionIds;
    QString m_createdId;
    bool m_loadingOptions = false;
    bool m_optionsUnread = false;
};
