#pragma once

// The dialog in which a broadcast to the ordering app's users is written:
// an optional title and the message, each with its counter, and Send, which
// hands them to the settings controller. Only its own buttons close it (not a
// click beside it, not Escape); Cancel is disabled while a send runs.

#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AppButtonBase;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class BroadcastState;
class TextLimit;

class SettingsBroadcastDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int titleMaxLength = 60;
    static constexpr int messageMaxLength = 99;

    SettingsBroadcastDialog(BroadcastState* state, double windowWidth, QWidget* parent = nullptr);

    // Opens the dialog in the window of `context` and completes when it
    // closes. Does nothing while a broadcast is being sent.
    static QCoro::Task<void> open(QPointer<QWidget> context, QPointer<BroadcastState> state);

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* messageField() const { return m_message; }
    QLabel* titleCounter() const { return m_titleCounter; }
    QLabel* messageCounter() const { return m_messageCounter; }
    AppButtonBase* sendButton() const { return m_send; }
    AppButtonBase* cancelButton() const { return m_cancel; }

    void reject() override {} // Escape never closes it

private:
    QCoro::Task<void> send();
    void refresh();

    QPointer<BroadcastState> m_state;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_titleCounter = nullptr;
    QLabel* m_messageCounter = nullptr;
    TextLimit* m_titleLimit = nullptr;
    TextLimit* m_messageLimit = nullptr;
    AppButtonBase* m_cancel = nullptr;
    AppButtonBase* m_send = nullptr;
};
