/*
 * Backs the template list page: it builds editor arguments from a summary, reads both lists, opens
 * the editor through a callback and deletes a template after a confirmation callback. The view
 * sets both callbacks; without them, opening and deleting return at once. The two delete entry
 * points pack their kind's action key, marker field, request and list removal into DeleteSteps.
 * deleteTemplate then runs the shared order: hold the kind's action, ask, mark the row, send, then
 * drop the record or report the failure. After each await the code checks that the state still
 * exists and is open.
 */
#include "screens/templates/template_list_state.h"

#include "client/admin_api_exception.h"
#include "client/template_api_handler.h"
#include "services/admin_session.h"

#include <QPointer>

namespace {

// One action key per kind: a variation deletion and an add-on deletion can run together, but two
// of the same kind cannot.
const QString deleteVariationKey = QStringLiteral("delete:variation");
const QString deleteAddonKey = QStringLiteral("delete:addon");

} // namespace

// With no record, the args stay those of a new variation template with an empty id; min, max and
// sort order keep their defaults.
EditTemplateArgs EditTemplateArgs::forVariation(const std::optional<VariationTemplateSummary>& record)
{
    EditTemplateArgs args;
    args.kind = TemplateKind::variation;
    if (record) {
        args.templateId = record->id;
        args.initialName = record->name;
        args.initialSelectionTitle = record->selectionTitle;
        args.initialDescription = record->description;
    }
    return args;
}

// An add-on record fills min, max and sort order but no selection title or description, which stay
// empty.
EditTemplateArgs EditTemplateArgs::forAddon(const std::optional<AddonTemplateSummary>& record)
{
    EditTemplateArgs args;
    args.kind = TemplateKind::addonGroup;
    if (record) {
        args.templateId = record->id;
        args.initialName = record->name;
        args.initialMinSelect = record->minSelect;
        args.initialMaxSelect = record->maxSelect;
        args.initialSortOrder = record->sortOrder;
    }
    return args;
}

TemplateListState::TemplateListState(int initialTab, QObject* parent)
    : ScreenState(parent)
    , m_tabIndex(qBound(variationTab, initialTab, addonTab))
{
}

void TemplateListState::setTabIndex(int index)
{
    // Clamped like the constructor; choosing the tab already shown emits nothing.
    index = qBound(variationTab, index, addonTab);
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    emit changed();
}

QString TemplateListState::countText() const
{
    // Counts the shown tab only: 0 gives "0 templates", 1 gives "1 template".
    const qsizetype count = m_tabIndex == variationTab ? m_variationTemplates.size() : m_addonTemplates.size();
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("template") : QStringLiteral("templates"));
}

QString TemplateListState::deleteMessage(const QString& name)
{
    return QStringLiteral("This will permanently remove \"%1\". Linked items may be affected.").arg(name);
}

QCoro::Task<std::optional<QString>> TemplateListState::accessToken()
{
    // A failure from requireAccessToken passes on to the awaiting caller.
    const QString token = co_await AdminSession::instance().requireAccessToken();
    co_return token;
}

QCoro::Task<void> TemplateListState::loadLists()
{
    // Both lists are assigned together and only after both fetches, so a failed second fetch
    // leaves the previous lists in place.
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        const std::optional<QString> token = co_await accessToken();
        if (!self || isClosed())
            co_return;
        const auto fetchTemplates = [&] { return TemplateApiHandler::instance().fetchVariationTemplates(*token); };
        const QList<Json> templateMaps = co_await scoped(fetchTemplates);
        if (!self || isClosed())
            co_return;
        const auto fetchGroups = [&] { return TemplateApiHandler::instance().fetchAddonGroups(*token); };
        const QList<Json> groupMaps = co_await scoped(fetchGroups);
        if (!self || isClosed())
            co_return;
        m_variationTemplates = template_records::variationTemplatesFrom(templateMaps);
        m_addonTemplates = template_records::addonTemplatesFrom(groupMaps);
    };
    co_await runLoad(m_loading, steps, genericFailureText);
}

QCoro::Task<void> TemplateListState::openVariationEditor(std::optional<VariationTemplateSummary> record)
{
    return openEditor(EditTemplateArgs::forVariation(record));
}

QCoro::Task<void> TemplateListState::openAddonEditor(std::optional<AddonTemplateSummary> record)
{
    return openEditor(EditTemplateArgs::forAddon(record));
}

QCoro::Task<void> TemplateListState::openEditor(EditTemplateArgs args)
{
    // Without a callback from the view, nothing opens.
    if (!m_openEditor)
        co_return;
    QPointer self = this;
    const bool saved = co_await m_openEditor(std::move(args));
    // A cancelled editor, or a list closed meanwhile, skips the reload.
    if (!self || isClosed() || !saved)
        co_return;
    co_await loadLists();
}

QCoro::Task<void> TemplateListState::deleteVariationTemplate(VariationTemplateSummary record)
{
    const QString id = record.id;
    // deletingId names m_deletingVariationId, which deleteTemplate sets while the request runs;
    // dropRecord removes every variation summary with this id.
    DeleteSteps steps{deleteVariationKey, record.id, record.name, QStringLiteral("Delete Variation Template"),
                      &TemplateListState::m_deletingVariationId,
                      [id](QString token) {
                          return TemplateApiHandler::instance().deleteVariationTemplate(token, id);
                      },
                      [this, id] {
                          m_variationTemplates.removeIf(
                              [&](const VariationTemplateSummary& t) { return t.id == id; });
                      },
                      variationDeletedText};
    co_await deleteTemplate(std::move(steps));
}

QCoro::Task<void> TemplateListState::deleteAddonTemplate(AddonTemplateSummary record)
{
    const QString id = record.id;
    // Same shape as the variation case, with the add-on key, marker field, request and list.
    DeleteSteps steps{deleteAddonKey, record.id, record.name, QStringLiteral("Delete Add-on Template"),
                      &TemplateListState::m_deletingAddonId,
                      [id](QString token) { return TemplateApiHandler::instance().deleteAddonGroup(token, id); },
                      [this, id] {
                          m_addonTemplates.removeIf([&](const AddonTemplateSummary& t) { return t.id == id; });
                      },
                      addonDeletedText};
    co_await deleteTemplate(std::move(steps));
}

QCoro::Task<void> TemplateListState::deleteTemplate(DeleteSteps steps)
{
    // The kind's deletion is held from the question on, so a second one of
    // the same kind is refused while the dialog is open too.
    ActionGuard::Ticket ticket = actions().begin(steps.actionKey);
    // An empty ticket means a deletion of this kind is already running; a missing confirm callback
    // also ends the call here.
    if (!ticket || !m_confirmDelete)
        co_return;
    QPointer self = this;
    const bool confirmed = co_await m_confirmDelete(deleteMessage(steps.name), steps.name, steps.title);
    // A declined dialog ends the call before any row is marked.
    if (!self || isClosed() || !confirmed)
        co_return;
    // Marks the row through the member pointer, so the view can show which record is being
    // deleted.
    this->*steps.deletingId = steps.id;
    emit changed();
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await accessToken();
        // A missing token becomes an empty string passed to the request.
        const QString given = token.value_or(QString());
        const auto remove = [&] { return steps.remove(given); };
        co_await write(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the list closed meanwhile, neither the report nor the clearing of the row mark happens.
    if (!self || isClosed())
        co_return;
    if (failure) {
        reportFailure(genericFailureText, failure);
    } else {
        // The record is removed from the local list; no reload is made.
        steps.dropRecord();
        reportInfo(steps.doneText);
    }
    (this->*steps.deletingId).clear();
    emit changed();
}
