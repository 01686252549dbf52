/*
 * Builds the broadcast dialog: a header, a one-line title field and a multi-line message field,
 * each with a right-aligned counter beneath it, then Cancel and Send. The Cancel and Send buttons
 * sit side by side at tablet width and are stacked otherwise. Each field is tied to its cap and
 * counter through a TextLimit, and the limits' textChanged signals and the state's changed signal
 * all call refresh, which attaches or clears the two button handlers. Send hands the limited texts
 * to BroadcastState::send and closes the dialog only when that reports success.
 */
#include "screens/settings/settings_broadcast_dialog.h"

#include "screens/settings/settings_feature_states.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_header.h"
#include "widgets/text_limit.h"
#include "theme/glyphs/settings_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// One stylesheet for a field, with `type` as the selector so the same rule serves QLineEdit and
// QPlainTextEdit; the focus padding is one pixel less per side than the resting padding (9px 12px
// becomes 8px 11px, compact 6px 10px becomes 5px 9px).
QString fieldStyle(const QString& type, bool compact)
{
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 14px; padding: %4; color: %5; }"
                          "%1:focus { %6 }")
        .arg(type, AppColors::skeleton.name(), AppColors::border.name(),
             compact ? QStringLiteral("6px 10px") : QStringLiteral("9px 12px"), AppColors::text.name(),
             fieldFocusDeclarations(compact ? QStringLiteral("5px 9px") : QStringLiteral("8px 11px")));
}

// Counters are plain text, so their content is never read as rich text, and right-aligned so they
// sit under the right edge of their field.
QLabel* counterLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(12, 500));
    label->setAlignment(Qt::AlignRight);
    setTextColor(label, AppColors::textMuted);
    return label;
}

} // namespace

SettingsBroadcastDialog::SettingsBroadcastDialog(BroadcastState* state, double w, QWidget* parent)
    : AppDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("SettingsBroadcastDialog"));
    setWindowTitle(QStringLiteral("Send Notification"));
    setWidthLimits(560, 520, 520);
    // Compact follows the window width passed in; it picks the smaller paddings, fonts, message
    // heights and the side-by-side button row.
    const bool compact = AdaptiveAdminScaffold::isTablet(w);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    // The header takes the title's place, so the title's top padding.
    QMargins margins = AdaptiveDialog::alertContentPadding(w);
    margins.setTop(AdaptiveDialog::alertTitlePadding(w).top());
    col->setContentsMargins(margins);
    col->setSpacing(0);
    const QColor amber = AppColors::amber;
    auto* header = new DialogHeader(w, QStringLiteral("Send Notification"),
                                    QStringLiteral("Broadcast a message to all users of this app."),
                                    DialogBadge{AppColors::withAlpha(amber, 0.12), AppColors::withAlpha(amber, 0.25),
                                                glyphIcon(glyph::Bullhorn, amber), amber, true});
    const AppTextStyle titleStyle = AdaptiveDialog::alertTitleStyle(w);
    header->titleLabel()->setFont(titleStyle.font());
    setTextColor(header->titleLabel(), titleStyle.color);
    if (QLabel* message = header->messageLabel()) {
        message->setFont(appFont(compact ? 12.5 : 13, 600));
        setTextColor(message, AppColors::textMuted);
    }
    col->addWidget(header);
    col->addSpacing(14);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("broadcastTitleField"));
    m_title->setPlaceholderText(QStringLiteral("Notification title (optional)"));
    m_title->setFont(appFont(14, 600));
    m_title->setStyleSheet(fieldStyle(QStringLiteral("QLineEdit"), compact));
    col->addWidget(m_title);
    m_titleCounter = counterLabel(QStringLiteral("broadcastTitleCounter"));
    col->addSpacing(4);
    col->addWidget(m_titleCounter);
    col->addSpacing(8);

    m_message = new QPlainTextEdit;
    m_message->setObjectName(QStringLiteral("broadcastMessageField"));
    m_message->setPlaceholderText(QStringLiteral("Type your message..."));
    m_message->setFont(appFont(14, 500));
    m_message->setTabChangesFocus(true);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setStyleSheet(fieldStyle(QStringLiteral("QPlainTextEdit"), compact));
    {
        // From 2 to 4 lines when compact, 3 to 6 otherwise: the field shows
        // its least and scrolls past its most.
        const QFontMetrics fm(m_message->font());
        // The 14 and 20 are the stylesheet's vertical padding plus its 1px borders (6+6+1+1
        // compact, 9+9+1+1 otherwise). For example, with lineSpacing 20 and documentMargin 4 when
        // compact, frame is 8+14+2=24, so the height runs from 64 to 104.
        const int frame = 2 * int(m_message->document()->documentMargin()) + (compact ? 14 : 20) + 2;
        m_message->setMinimumHeight(fm.lineSpacing() * (compact ? 2 : 3) + frame);
        m_message->setMaximumHeight(fm.lineSpacing() * (compact ? 4 : 6) + frame);
    }
    col->addWidget(m_message);
    m_messageCounter = counterLabel(QStringLiteral("broadcastMessageCounter"));
    col->addSpacing(4);
    col->addWidget(m_messageCounter);

    // Binds each field to its cap (60 for the title, 99 for the message) and its counter; refresh
    // then reruns on every text change, so Send follows the message.
    m_titleLimit = new TextLimit(m_title, titleMaxLength, m_titleCounter);
    m_messageLimit = new TextLimit(m_message, messageMaxLength, m_messageCounter);
    connect(m_titleLimit, &TextLimit::textChanged, this, &SettingsBroadcastDialog::refresh);
    connect(m_messageLimit, &TextLimit::textChanged, this, &SettingsBroadcastDialog::refresh);

    auto* footer = new QWidget;
    auto* actions = new QVBoxLayout(footer);
    actions->setContentsMargins(AdaptiveDialog::alertActionsPadding(w));
    m_cancel = new AppOutlinedButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("broadcastCancelButton"));
    m_send = new AppElevatedButton(QStringLiteral("Send"));
    m_send->setObjectName(QStringLiteral("broadcastSendButton"));
    AppButtonStyle yellow;
    yellow.background = AppColors::secondary;
    yellow.foreground = Qt::black;
    m_send->setButtonStyle(yellow);
    // Both buttons get the same height in either layout.
    for (AppButtonBase* b : {m_cancel, m_send})
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
    // Compact: centred side by side at a fixed 170px each. Otherwise: stacked, each stretched to
    // the full footer width.
    if (compact) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addStretch(1);
        for (AppButtonBase* b : {m_cancel, m_send}) {
            b->setFixedWidth(170);
            row->addWidget(b);
        }
        row->addStretch(1);
        actions->addLayout(row);
    } else {
        actions->setSpacing(8);
        for (AppButtonBase* b : {m_cancel, m_send}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            actions->addWidget(b);
        }
    }
    setContent(content, footer);

    // The state's changed signal also drives refresh, so the buttons follow the start and end of a
    // send.
    if (m_state)
        connect(m_state, &BroadcastState::changed, this, &SettingsBroadcastDialog::refresh);
    // Run once before showing, so the handlers match the initial empty message: Send starts with
    // no handler.
    refresh();
}

QCoro::Task<void> SettingsBroadcastDialog::open(QPointer<QWidget> context, QPointer<BroadcastState> state)
{
    // Looks up a navigator only while the context widget still exists.
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    // No dialog opens without a navigator or a state, or while a broadcast is already going out.
    if (!nav || !state || state->isSending())
        co_return;
    auto* dialog = new SettingsBroadcastDialog(state, AdaptiveAdminScaffold::windowWidthOf(context));
    // A click on the dimmed page leaves it open.
    co_await nav->showDialog(dialog, false);
}

// The QPointer guards the steps after the await, during which the dialog may be destroyed; the
// isSending check turns away a second press while one send is running.
QCoro::Task<void> SettingsBroadcastDialog::send()
{
    QPointer self = this;
    if (!m_state || m_state->isSending())
        co_return;
    const QString message = m_messageLimit->text();
    const QString title = m_titleLimit->text();
    // On failure, or if the dialog went away, nothing closes and the typed text stays for another
    // try.
    const bool sent = co_await m_state->send(message, title);
    if (self && sent)
        accept();
}

void SettingsBroadcastDialog::refresh()
{
    // Rebuilds the button handlers from two facts: whether a send runs and whether the message has
    // non-blank text. A handler is attached only when none is there, so typing does not replace it
    // on every keystroke.
    const bool sending = m_state && m_state->isSending();
    QPointer self = this;
    if (sending)
        m_cancel->setOnPressed(nullptr);
    else if (!m_cancel->hasHandler())
        m_cancel->setOnPressed([self] {
            // Calls QDialog::reject directly, because this class overrides reject with an empty
            // body to keep Escape from closing it.
            if (self)
                self->QDialog::reject();
        });
    // The title is optional; a message of only spaces, such as "   ", trims to empty and leaves
    // Send without a handler.
    const bool canSend = !sending && !m_messageLimit->text().trimmed().isEmpty();
    if (!canSend)
        m_send->setOnPressed(nullptr);
    else if (!m_send->hasHandler())
        m_send->setOnPressed([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->send();
        });
    // While the send runs, Send shows its busy mark (the button runs it).
}
