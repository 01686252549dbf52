/*
 * Keeps a MessageState in step with a ScreenState's load failure. follow() runs once in the
 * constructor and again on each changed signal. It shows the spinner while a retried load runs and
 * the failure card otherwise, and it clears the view when the failure goes or the state is closed.
 * setShown() is the one place that hides or reveals the content given to addContent, and it acts
 * only when m_shown changes.
 */
#include "widgets/load_failure_view.h"

#include "helpers/async.h"

LoadFailureView::LoadFailureView(ScreenState* state, QWidget* parent)
    : MessageState(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("LoadFailureView"));
    // Without a state nothing is connected, so the owner calls showFailure and answers
    // retryRequested itself.
    if (!state)
        return;
    connect(state, &ScreenState::changed, this, &LoadFailureView::follow);
    connect(this, &MessageState::retryRequested, this, [this] {
        // Once per failure: the press that starts the load hides the button
        // until the state says again that it failed.
        if (!m_state || m_state->isClosed())
            return;
        const std::optional<ScreenState::LoadFailure> failure = m_state->loadFailure();
        if (failure && failure->retry && !failure->loading)
            spawnDetached(m_state->retryLoad());
    });
    follow();
}

void LoadFailureView::setGlyph(AppGlyph glyph) { setHeading(heading(), glyph); }

void LoadFailureView::addContent(QWidget* content)
{
    if (!content)
        return;
    m_content.append(content);
    // Content added while the failure already shows is hidden here, because setShown(true) will
    // not run again until m_shown flips.
    if (m_shown)
        content->hide();
}

void LoadFailureView::follow()
{
    if (!m_state)
        return;
    const std::optional<ScreenState::LoadFailure> failure
        = m_state->isClosed() ? std::nullopt : m_state->loadFailure();
    if (!failure) {
        if (m_shown) {
            clear();
            setShown(false);
        }
        return;
    }
    if (failure->loading) {
        showLoading();
        setShown(true);
    } else {
        showFailure(*failure);
    }
}

void LoadFailureView::showFailure(const ScreenState::LoadFailure& failure)
{
    // Passing headingGlyph() keeps the current glyph when only the heading text changes.
    if (heading() != failure.heading)
        setHeading(failure.heading, headingGlyph());
    showError(failure.text, failure.retry);
    setShown(true);
}

void LoadFailureView::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    for (const QPointer<QWidget>& content : std::as_const(m_content)) {
        if (!content)
            continue;
        if (shown)
            content->hide();
        else
            revealWherePlaced(content);
    }
}
