#include "widgets/load_failure_view.h"

#include "helpers/async.h"

LoadFailureView::LoadFailureView(ScreenState* state, QWidget* parent)
    : MessageState(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("LoadFailureView"));
    if (!state)
        return;
    connect(this, &MessageState::retryRequested, this, [this] {
        // Once per failure: the press that starts the load hides the button
        // until the state says again that it failed.
        if (!m_state || m_state->isClosed() || !m_state->loadFailed())
            return;
        spawnDetached(m_state->retryLoad());
    });
}

bool LoadFailureView::showFailure()
{
    const std::optional<ScreenState::LoadFailure> failure = m_state ? m_state->loadFailure() : std::nullopt;
    if (!failure) {
        if (kind() == Kind::error)
            clear();
        return false;
    }
    showFailure(*failure);
    return true;
}

void LoadFailureView::showFailure(const ScreenState::LoadFailure& failure)
{
    if (heading() != failure.heading)
        setHeading(failure.heading, headingGlyph());
    showError(failure.text, failure.retry);
}
