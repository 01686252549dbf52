#pragma once

// What a page shows in place of what it could not read: its state's failure
// (ScreenState::loadFailure), the heading over the text when there is one,
// and Retry, which runs the state's retryLoad(). It follows its state by
// itself: it shows when the state says the load failed and hides when it no
// longer does, and the page's content given to it (addContent) hides while
// it shows. A page places it where its content goes and calls nothing else.
//
//     m_failure = new LoadFailureView(m_state);
//     m_failure->addContent(m_list);
//
// While the state says a load of what failed runs (LoadFailure::loading: a
// state that keeps its failure until the new answer), it shows the spinner
// in its place.
//
// Without a state it shows a failure it is given (showFailure), and the
// owner answers retryRequested itself.

#include "services/screen_state.h"
#include "widgets/message_state.h"

#include <QList>
#include <QPointer>

class LoadFailureView : public MessageState {
    Q_OBJECT
public:
    explicit LoadFailureView(ScreenState* state = nullptr, QWidget* parent = nullptr);

    // `content` is hidden while the failure shows and shown again when it
    // goes. The page places it, and leaves its showing and hiding to this
    // view (it may show and hide what is inside it).
    void addContent(QWidget* content);

    // The glyph above the heading (kept when the state's heading changes).
    void setGlyph(AppGlyph glyph);

    // Shows `failure` (a view without a state).
    void showFailure(const ScreenState::LoadFailure& failure);
    // A failure is shown (or a load of what failed runs).
    bool showsFailure() const { return m_shown; }

    ScreenState* state() const { return m_state; }

private:
    void follow();
    void setShown(bool shown);

    QPointer<ScreenState> m_state;
    QList<QPointer<QWidget>> m_content;
    bool m_shown = false;
};
