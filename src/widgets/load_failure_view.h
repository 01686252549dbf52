#pragma once

// What a page shows in place of what it could not read: its state's failure
// (ScreenState::loadFailure), the heading over the text when there is one,
// and Retry, which runs the state's retryLoad(). A page places it where its
// content goes and calls showFailure() when its state says so; the rest of
// the time it shows nothing (or, as a MessageState, the page's own loading
// or empty text).
//
//     m_failure = new LoadFailureView(m_state);
//     ...
//     if (!m_failure->showFailure())
//         m_failure->showEmpty(noItemsText);
//
// Without a state it shows a failure it is given, and the owner answers
// retryRequested itself.

#include "services/screen_state.h"
#include "widgets/message_state.h"

#include <QPointer>

class LoadFailureView : public MessageState {
    Q_OBJECT
public:
    explicit LoadFailureView(ScreenState* state = nullptr, QWidget* parent = nullptr);

    // Shows the state's failure. Without one it answers false and takes away
    // a failure it showed (a loading or empty text stays).
    bool showFailure();
    // Shows `failure`.
    void showFailure(const ScreenState::LoadFailure& failure);

    ScreenState* state() const { return m_state; }

private:
    QPointer<ScreenState> m_state;
};
