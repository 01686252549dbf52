/*
 * Holds the console's branch selection in one lazily created BranchService and keeps it in the
 * preference store across runs. Two ids are kept: the plain selection and the API selection; a
 * plain id that is a UUID also becomes the API one. Setters change memory at once and write the
 * store through detached tasks. ensureSelectedBranchLoaded reads the store once per run, and
 * callers that arrive during that read wait on the same shared task.
 */
#include "services/branch_service.h"

#include "helpers/text_helper.h"

#include "platform/preference_store.h"
#include "services/preference_write.h"
#include "helpers/uuid_helper.h"

namespace {

// A pointer slot, so resetForTests can put a new instance in place without destroying the old one.
BranchService*& branchServiceSlot()
{
    static BranchService* service = nullptr;
    return service;
}

bool isUuid(const std::optional<QString>& text) { return text && UuidHelper::isUuid(*text); }

using text_helper::trimmedOrNone;

QCoro::Task<void> writeOrRemove(QString key, std::optional<QString> value)
{
    auto& store = PreferenceStore::instance();
    // A missing or blank value removes the key instead of storing empty text.
    const auto trimmed = trimmedOrNone(value);
    if (trimmed)
        requirePreferenceWritten(store.setString(key, *trimmed));
    else
        requirePreferenceWritten(store.remove(key));
    co_return;
}

// Background writes of the selection: a failure is logged, never reported to
// the caller of a setter.
void persistInBackground(QCoro::Task<void> task) { spawnDetached(std::move(task)); }

} // namespace

BranchService& BranchService::instance()
{
    auto& slot = branchServiceSlot();
    if (!slot)
        slot = new BranchService();
    return *slot;
}

void BranchService::resetForTests()
{
    // The old instance may still have work in flight that refers to it.
    branchServiceSlot() = new BranchService();
}

QCoro::Task<void> BranchService::ensureSelectedBranchLoaded()
{
    // A read still running is awaited, not started again.
    if (m_selectionLoad.isValid() && !m_selectionLoad.isDone()) {
        co_await m_selectionLoad.get();
        co_return;
    }
    if (m_selectionLoaded)
        co_return;
    // The flag is set before the read starts, so later calls return at once after it finishes.
    m_selectionLoaded = true;
    m_selectionLoad = SharedTask<void>(loadSelection());
    co_await m_selectionLoad.get();
}

QCoro::Task<void> BranchService::loadSelection()
{
    auto& store = PreferenceStore::instance();
    m_selectedBranchId = trimmedOrNone(store.getString(selectedBranchKey));
    m_selectedApiBranchId = trimmedOrNone(store.getString(selectedApiBranchKey));
    // A stored plain id that is a UUID fills an empty API selection and is written back to the
    // store.
    if (!m_selectedApiBranchId && isUuid(m_selectedBranchId)) {
        m_selectedApiBranchId = m_selectedBranchId;
        persistInBackground(persistSelectedApiBranchId());
    }
    co_return;
}

void BranchService::setSelectedBranchId(const std::optional<QString>& id)
{
    m_selectedBranchId = trimmedOrNone(id);
    persistInBackground(persistSelectedBranchId());
    if (isUuid(m_selectedBranchId)) {
        m_selectedApiBranchId = m_selectedBranchId;
        persistInBackground(persistSelectedApiBranchId());
    }
}

void BranchService::setSelectedBranchIdForApi(const std::optional<QString>& id)
{
    m_selectedApiBranchId = trimmedOrNone(id);
    persistInBackground(persistSelectedApiBranchId());
}

std::optional<QString> BranchService::selectedBranchIdForApi() const
{
    // Both results are trimmed, and a non-UUID API selection falls through to the plain one.
    if (isUuid(m_selectedApiBranchId))
        return m_selectedApiBranchId->trimmed();
    if (isUuid(m_selectedBranchId))
        return m_selectedBranchId->trimmed();
    return std::nullopt;
}

void BranchService::clearSelectedBranchIfInvalidForApi()
{
    const auto api = trimmedOrNone(m_selectedApiBranchId);
    // For example, an API selection "main" is cleared, while a UUID or no selection is left alone.
    if (api && !isUuid(api))
        setSelectedBranchIdForApi(std::nullopt);
}

QCoro::Task<void> BranchService::persistSelectedBranchId()
{
    return writeOrRemove(selectedBranchKey, m_selectedBranchId);
}

QCoro::Task<void> BranchService::persistSelectedApiBranchId()
{
    return writeOrRemove(selectedApiBranchKey, m_selectedApiBranchId);
}
