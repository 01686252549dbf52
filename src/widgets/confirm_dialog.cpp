/*
 * Builds a confirmation dialog from ConfirmOptions: a header with an optional badge, an optional
 * typed-name field, and a row with Cancel and Confirm. Confirm is live only while it holds a press
 * handler, and refresh() sets or clears that handler from canConfirm() at build time and on every
 * change to the field's text. Escape and reject() are held back by typedName and dismissible,
 * while Cancel closes through done(). ask() finds the window's navigator to size the dialog,
 * awaits AppDialog::ask and turns the result code into a bool.
 */
#include "widgets/confirm_dialog.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/labels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Only the text and border colours are set; every other field keeps the AppButtonStyle default.
AppButtonStyle neutralOutlined()
{
    AppButtonStyle s;
    s.foreground = AppColors::text;
    s.borderColor = AppColors::border;
    return s;
}

// The disabled colours apply while Confirm has no handler, e.g. a typed name that does not match
// yet.
AppButtonStyle dangerFilled()
{
    AppButtonStyle s;
    s.background = AppColors::error;
    s.foreground = Qt::white;
    s.disabledBackground = AppColors::loading;
    s.disabledForeground = Qt::white;
    return s;
}

} // namespace

QString ConfirmDialog::typedNamePrompt(const QString& name)
{
    return QStringLiteral("Type \"%1\" to confirm.").arg(name);
}

ConfirmDialog::ConfirmDialog(double w, const ConfirmOptions& options, QWidget* parent)
    : AppDialog(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowTitle(options.title);
    setWidthLimits(460, 520, 420);
    setMaxHeightFraction(options.maxHeightFraction);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);
    // An explicit badge wins; a danger confirmation without one gets the danger badge; otherwise
    // there is none.
    std::optional<DialogBadge> badge = options.badge;
    if (!badge && options.danger)
        badge = DialogBadge::danger();
    m_header = new DialogHeader(w, options.title, options.message, badge);
    col->addWidget(m_header);

    // Without typedName no field is made, m_nameField stays null, and canConfirm() returns true at
    // its first check.
    if (!options.typedName.isEmpty()) {
        col->addSpacing(14);
        auto* prompt = ui::wrappedLabel(
            options.typedNamePromptText.isEmpty() ? typedNamePrompt(options.typedName) : options.typedNamePromptText,
            ui::fieldLabelStyle());
        prompt->setObjectName(QStringLiteral("typedNamePrompt"));
        col->addWidget(prompt);
        col->addSpacing(6);
        m_nameField = new QLineEdit;
        m_nameField->setObjectName(QStringLiteral("typedNameField"));
        m_nameField->setMinimumHeight(40);
        m_nameField->setFont(appFont(14, 600));
        m_nameField->setPlaceholderText(options.typedNameHint.isEmpty() ? options.typedName : options.typedNameHint);
        connect(m_nameField, &QLineEdit::textChanged, this, [this] { refresh(); });
        // Return in the field accepts only when the text matches; otherwise it does nothing.
        connect(m_nameField, &QLineEdit::returnPressed, this, [this] {
            if (canConfirm())
                accept();
        });
        col->addWidget(m_nameField);
    }
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    // Cancel calls done(Rejected) directly, not the overridden reject(), so it closes even a
    // dialog that is not dismissible.
    auto* cancel = new AppOutlinedButton(options.cancelText, [this] { done(QDialog::Rejected); });
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    cancel->setButtonStyle(neutralOutlined());
    auto* confirm = new AppElevatedButton(options.confirmText);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    if (options.danger)
        confirm->setButtonStyle(dangerFilled());
    m_cancel = cancel;
    m_confirm = confirm;
    // Both buttons take the adaptive height and, being Expanding, share the row equally.
    for (AppButtonBase* b : {m_cancel, m_confirm}) {
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(b);
    }
    col->addLayout(actions);
    setContent(content);
    // With typedName set and the field still empty, Confirm starts with no handler.
    refresh();
}

void ConfirmDialog::reject()
{
    // A barrier tap and Escape both end here, so a dialog that is not dismissible stays open.
    if (m_options.dismissible)
        AppDialog::reject();
}

bool ConfirmDialog::canConfirm() const
{
    if (m_options.typedName.isEmpty())
        return true;
    if (!m_nameField)
        return false;
    // With typedName "Main St": ignoring case, " main st " matches; otherwise only "Main St"
    // exactly matches, with no trimming.
    if (m_options.typedNameIgnoresCase)
        return m_nameField->text().trimmed().toLower() == m_options.typedName.trimmed().toLower();
    return m_nameField->text() == m_options.typedName;
}

// Escape is eaten for a typed-name confirmation even when the dialog is dismissible.
void ConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    // Typing a name to delete something is deliberate: Escape does not end it.
    if (event->key() == Qt::Key_Escape && !m_options.typedName.isEmpty()) {
        event->accept();
        return;
    }
    AppDialog::keyPressEvent(event);
}

void ConfirmDialog::refresh()
{
    // Without a handler the button is disabled and shows it.
    if (canConfirm())
        m_confirm->setOnPressed([this] { accept(); });
    else
        m_confirm->setOnPressed({});
}

// options is taken by value so it stays valid across the co_await.
QCoro::Task<bool> ConfirmDialog::ask(QWidget* context, ConfirmOptions options)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : AppNavigator::root();
    // Width comes from the navigator when one is found, else from the context itself.
    const double w = AdaptiveAdminScaffold::windowWidthOf(nav ? static_cast<QWidget*>(nav) : context);
    auto* dialog = new ConfirmDialog(w, options);
    // A typed-name confirmation is not dismissed by a stray tap beside it.
    QDialog* shown = dialog;
    // A tap beside the dialog dismisses it only without a typed name and when dismissible.
    const bool barrierDismissible = options.typedName.isEmpty() && options.dismissible;
    const int code = co_await AppDialog::ask(context, shown, barrierDismissible);
    // Every code other than Accepted, Rejected included, answers false.
    co_return code == QDialog::Accepted;
}
