/*
 * Tracks one settings group's read state and runs its read. markLoading and read each raise a
 * generation counter. A read's answer is applied only while its generation is still the newest, so
 * a slower, older answer never overwrites a newer branch's values. Every state change goes through
 * setLoad, which emits changed.
 */
#include "screens/settings/branch_settings_group.h"

#include <QPointer>

void BranchSettingsGroup::markLoading(const QString& branchId)
{
    m_branchId = branchId;
    // Raising the generation makes any read already running drop its answer.
    ++m_generation;
    setLoad(Load::loading);
}

std::optional<ScreenState::LoadFailure> BranchSettingsGroup::loadFailure() const
{
    if (m_load != Load::failed)
        return std::nullopt;
    return LoadFailure{loadFailedMessage()};
}

QCoro::Task<void> BranchSettingsGroup::retryLoad()
{
    // No branch has been marked yet, or a read is already running.
    if (m_branchId.isEmpty() || m_load == Load::loading)
        co_return;
    co_await read(true);
}

QCoro::Task<bool> BranchSettingsGroup::read(bool report)
{
    // The branch id is captured here, so a later markLoading cannot change which branch this read
    // applies.
    const int generation = ++m_generation;
    const QString branchId = m_branchId;
    setLoad(Load::loading);
    LoadRules rules;
    rules.current = [this, generation] { return generation == m_generation; };
    // On failure the readFailed hook runs and the state becomes failed; a message is returned only
    // when the caller asked for reporting.
    rules.failed = [this, report](std::exception_ptr error) -> std::optional<UserMessage> {
        readFailed();
        setLoad(Load::failed);
        if (!report)
            return std::nullopt;
        return UserMessage::failure(UserMessage::genericFailureText, error);
    };
    const auto steps = [this, branchId, generation]() -> QCoro::Task<void> {
        QPointer self = this;
        const auto fetchStored = [&] { return fetch(branchId); };
        const Json stored = co_await scoped(fetchStored);
        // A newer read or a closed state discards this answer.
        if (!self || isClosed() || generation != m_generation)
            co_return;
        apply(stored, branchId);
        setLoad(Load::loaded);
    };
    co_return co_await runLoad(steps, std::move(rules));
}

void BranchSettingsGroup::setLoad(Load load)
{
    m_load = load;
    emit changed();
}
