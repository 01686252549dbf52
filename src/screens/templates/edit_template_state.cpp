/*
 * Implements the editor's state. It seeds the editable fields from the args, reads an existing
 * template's options, and keeps option sort orders and the variation default price in line. A save
 * first builds a plan with template_save::plan from a snapshot of the fields. template_save::run
 * then sends the plan's steps in order and records the created id and the deleted option ids in a
 * shared TemplateSaveProgress, which save() copies back. optionsChanged tells the view to rebuild
 * the option cards; changed tells it to refresh flags and buttons.
 */
#include "screens/templates/edit_template_state.h"

#include "client/admin_api_exception.h"
#include "client/template_api_handler.h"
#include "services/admin_session.h"
#include "helpers/async.h"

#include <QPointer>

namespace {

// Reads and trims the "id" of a create answer; the caller treats an empty result as a missing id.
QString idOf(const Json& answer) { return json::trimmedText(json::present(answer, "id")); }

} // namespace

QCoro::Task<void> template_save::run(QString accessToken, TemplateKind kind, QList<TemplateSaveStep> steps,
    std::shared_ptr<TemplateSaveProgress> progress)
{
    using Action = TemplateSaveStep::Action;
    TemplateApiHandler& api = TemplateApiHandler::instance();
    const bool variation = kind == TemplateKind::variation;
    // Set by a create or update step and used by later addOptions steps that carry no owner id of
    // their own.
    QString templateId;
    for (TemplateSaveStep& step : steps) {
        switch (step.action) {
        case Action::createTemplate: {
            Json answer;
            if (variation) {
                const auto create = [&] { return api.createVariationTemplate(accessToken, step.variation); };
                answer = co_await ScreenState::write(create);
            } else {
                const auto create = [&] { return api.createAddonGroup(accessToken, step.group); };
                answer = co_await ScreenState::write(create);
            }
            templateId = idOf(answer);
            // A create whose answer has no id ends the run with invalidResponse, so no later step
            // is sent.
            if (templateId.isEmpty()) {
                throw AdminApiException(variation ? template_save::templateIdMissingText
                                                  : template_save::groupIdMissingText,
                    AdminApiException::Kind::invalidResponse);
            }
            // Recorded straight away so the id outlives a failure in a later step; save() keeps
            // it, and templateId() then returns it for the retry.
            progress->createdId = templateId;
            break;
        }
        case Action::updateTemplate: {
            templateId = step.id;
            if (variation) {
                const auto update = [&] { return api.updateVariationTemplate(accessToken, step.id, step.variation); };
                co_await ScreenState::write(update);
            } else {
                const auto update = [&] { return api.updateAddonGroup(accessToken, step.id, step.group); };
                co_await ScreenState::write(update);
            }
            break;
        }
        case Action::updateOption: {
            if (variation) {
                const auto update = [&] { return api.updateVariationTemplateOption(accessToken, step.variationOption); };
                co_await ScreenState::write(update);
            } else {
                const auto update = [&] { return api.updateAddonGroupOption(accessToken, step.addonOption); };
                co_await ScreenState::write(update);
            }
            break;
        }
        case Action::deleteOption: {
            if (variation) {
                const auto remove = [&] { return api.deleteVariationTemplateOption(accessToken, step.id); };
                co_await ScreenState::write(remove);
            } else {
                const auto remove = [&] { return api.deleteAddonGroupOption(accessToken, step.id); };
                co_await ScreenState::write(remove);
            }
            // Appended only after the delete request completed; save() drops these ids from the
            // loaded list so a retry does not send them again.
            progress->deletedOptionIds.append(step.id);
            break;
        }
        case Action::addOptions: {
            // An empty step id means the options belong to the template this run created or
            // updated earlier.
            const QString ownerId = step.id.isEmpty() ? templateId : step.id;
            if (variation) {
                const auto add = [&] { return api.addVariationTemplateOptions(accessToken, step.newOptions, ownerId); };
                co_await ScreenState::write(add);
            } else {
                // The two handler calls take the owner id and the option list in opposite order.
                const auto add = [&] { return api.addAddonGroupOptions(accessToken, ownerId, step.newOptions); };
                co_await ScreenState::write(add);
            }
            break;
        }
        }
    }
}

// Min and max are held as typed text: the arg defaults 0 and 1 become "0" and "1".
EditTemplateState::EditTemplateState(EditTemplateArgs args, QObject* parent)
    : ScreenState(parent)
    , m_args(std::move(args))
    , m_name(m_args.initialName)
    , m_selectionTitle(m_args.initialSelectionTitle)
    , m_description(m_args.initialDescription)
    , m_minSelectText(QString::number(m_args.initialMinSelect))
    , m_maxSelectText(QString::number(m_args.initialMaxSelect))
{
}

void EditTemplateState::start()
{
    // A new template starts with one blank option with sort order 1; for a variation its price
    // becomes "0" at once, and nothing is read.
    if (isNew()) {
        m_options = {EditableTemplateOption::empty(1)};
        enforceDefaultOption();
        emit optionsChanged();
        return;
    }
    // spawnDetached starts the read without waiting, so start() returns before the options arrive.
    spawnDetached(loadOptions());
}

QString EditTemplateState::title() const
{
    const QString verb = isNew() ? QStringLiteral("Create") : QStringLiteral("Edit");
    return verb + (isVariation() ? QStringLiteral(" Variation Template") : QStringLiteral(" Add-on Template"));
}

QString EditTemplateState::templateId() const
{
    // A given id wins; otherwise the id learnt by an earlier save attempt is used.
    const QString given = m_args.templateId.trimmed();
    return given.isEmpty() ? m_createdId : given;
}

void EditTemplateState::setOptionName(int index, const QString& text)
{
    if (index >= 0 && index < m_options.size())
        m_options[index].name = text;
}

void EditTemplateState::setOptionPrice(int index, const QString& text)
{
    // Price edits to the default option are dropped, so its price stays "0".
    if (index >= 0 && index < m_options.size() && !isDefaultOption(index))
        m_options[index].priceText = text;
}

QString EditTemplateState::optionHeading(int index) const
{
    const QString heading = QStringLiteral("Option %1").arg(index + 1);
    return isDefaultOption(index) ? heading + QStringLiteral(" (Default)") : heading;
}

void EditTemplateState::enforceDefaultOption()
{
    // Only a variation with at least one option is touched; " 0 " passes the check because it is
    // trimmed, and it stays as typed.
    if (isVariation() && !m_options.isEmpty() && m_options.first().priceText.trimmed() != QStringLiteral("0"))
        m_options.first().priceText = QStringLiteral("0");
}

void EditTemplateState::renumber()
{
    // Sort orders run 1..n in list order: after removing the second of three options, the last one
    // goes from 3 to 2.
    for (int i = 0; i < m_options.size(); ++i)
        m_options[i].sortOrder = i + 1;
}

void EditTemplateState::addOption()
{
    // The new option gets size + 1, which matches renumber() while the list is numbered 1..n.
    m_options.append(EditableTemplateOption::empty(int(m_options.size()) + 1));
    enforceDefaultOption();
    emit optionsChanged();
}

void EditTemplateState::removeOption(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // Removing index 0 of a variation makes the next option the default, so enforceDefaultOption
    // resets its price to "0".
    m_options.removeAt(index);
    renumber();
    enforceDefaultOption();
    emit optionsChanged();
}

QCoro::Task<void> EditTemplateState::loadOptions()
{
    // Only the id given in the args is read; an id learnt by a save is not used here.
    const QString id = m_args.templateId.trimmed();
    if (id.isEmpty())
        co_return;
    QPointer self = this;
    QList<EditableTemplateOption> read;
    // `read` is filled by reference and used only after runLoad reports success; runLoad also
    // drives m_loadingOptions and reports failures with the generic text.
    const auto steps = [this, id, &read]() -> QCoro::Task<void> {
        QPointer self = this;
        const QString token = co_await AdminSession::instance().requireAccessToken();
        // The editor may close while the token is awaited; then nothing is fetched.
        if (!self || isClosed())
            co_return;
        QList<Json> maps;
        if (isVariation()) {
            const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplateOptions(token, id); };
            maps = co_await scoped(fetch);
        } else {
            const auto fetch = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(token, id); };
            maps = co_await scoped(fetch);
        }
        read = template_records::optionsFrom(maps);
    };
    const bool ok = co_await runLoad(m_loadingOptions, steps, genericFailureText);
    if (!self || isClosed())
        co_return;
    // The current option list stays as it was; only the unread flag changes.
    if (!ok) {
        m_optionsUnread = true;
        emit changed();
        co_return;
    }
    QStringList ids;
    // Only options that carry an id count as loaded; the save plan is given these next to the
    // edited options.
    for (const EditableTemplateOption& option : read) {
        if (!option.id.isEmpty())
            ids.append(option.id);
    }
    // An existing template with no options still gets one blank option to edit.
    if (read.isEmpty())
        read.append(EditableTemplateOption::empty(1));
    m_options = std::move(read);
    enforceDefaultOption();
    m_loadedOptionIds = ids;
    m_optionsUnread = false;
    emit optionsChanged();
    emit changed();
}

TemplateSavePlan EditTemplateState::plan() const
{
    TemplateSaveInput input;
    input.kind = m_args.kind;
    input.templateId = templateId();
    input.isNew = isNew();
    input.name = m_name;
    input.selectionTitle = m_selectionTitle;
    input.description = m_description;
    input.minSelectText = m_minSelectText;
    input.maxSelectText = m_maxSelectText;
    input.initialSortOrder = m_args.initialSortOrder;
    input.options = m_options;
    input.loadedOptionIds = m_loadedOptionIds;
    input.optionsUnread = m_optionsUnread;
    return template_save::plan(input);
}

QCoro::Task<void> EditTemplateState::save()
{
    // A second save while one is running does nothing.
    if (saving())
        co_return;
    // The default price is forced before planning, so the plan sees "0".
    enforceDefaultOption();
    const TemplateSavePlan planned = plan();
    // A refused plan is shown as info, nothing is sent and no action is started.
    if (!planned.refusal.isEmpty()) {
        reportInfo(planned.refusal);
        co_return;
    }
    // Runs after plan() has copied the options, so it changes the editor's list and not the steps
    // of this run.
    renumber();
    // The ticket keeps saveAction busy, so saving() is true and the emitted changed lets the view
    // show it.
    ActionGuard::Ticket ticket = actions().begin(saveAction);
    QPointer self = this;
    emit changed();
    // The run goes on when the editor is closed meanwhile; what it learnt is
    // read back only while the editor is still there.
    auto progress = std::make_shared<TemplateSaveProgress>();
    // Copied out so the run needs nothing from this object once it has started.
    const TemplateKind kind = m_args.kind;
    std::exception_ptr failure;
    // Any failure, including one while getting the token, is caught so the progress learnt so far
    // can be copied back before it is reported.
    try {
        const QString token = co_await AdminSession::instance().requireAccessToken();
        co_await template_save::run(token, kind, planned.steps, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    if (!progress->createdId.isEmpty())
        m_createdId = progress->createdId;
    // Deletions that went through leave the loaded list even when a later step failed.
    for (const QString& deleted : progress->deletedOptionIds)
        m_loadedOptionIds.removeAll(deleted);
    // Released before the report, so saving() is already false when the failure or saved() reaches
    // the view.
    ticket.release();
    emit changed();
    if (failure) {
        reportFailure(genericFailureText, failure);
        co_return;
    }
    // Only a run in which no step failed emits saved.
    emit saved();
}
