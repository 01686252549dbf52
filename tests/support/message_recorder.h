#pragma once

// The messages screen states reported, in order: a test watches the states it
// drives and reads what they would have shown.

#include "services/screen_state.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class MessageRecorder {
public:
    MessageRecorder() = default;
    explicit MessageRecorder(ScreenState& state) { watch(state); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Records every message `state` reports from now on, while both live.
    void watch(ScreenState& state)
    {
        QObject::connect(&state, &ScreenState::message, &m_context, [this](const UserMessage& m) { list.append(m); });
    }

    QStringList texts() const
    {
        QStringList out;
        for (const UserMessage& m : list)
            out << m.text;
        return out;
    }
    QString lastText() const { return list.isEmpty() ? QString() : list.last().text; }

    QList<UserMessage> list;

private:
    QObject m_context; // ends the connections with the recorder
};

} // namespace testsupport
