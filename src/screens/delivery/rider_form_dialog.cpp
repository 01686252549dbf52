/*
 * Builds the widgets for a RiderForm and keeps them in step with it. Each line edit sits in a
 * FormField bound to the same key of the form's values. The commission combo writes its item data
 * back when the user picks an entry, and the branch chips toggle ids and are re-marked on
 * branchesChanged. Save starts the form's save detached; the form's busyChanged locks and unlocks
 * the inputs through showSaving, and its messages appear as feedback. done() wipes the password on
 * every close, and ask() shows a new dialog through the navigator of a given widget.
 */
#include "screens/delivery/rider_form_dialog.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/dialog_header.h"
#include "widgets/form_field.h"
#include "widgets/labels.h"
#include "widgets/wrap_layout.h"
#include "helpers/async.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

RiderFormDialog::RiderFormDialog(double w, std::optional<Json> rider, QList<Branch> branches, QWidget* parent)
    : AppDialog(parent)
    , m_form(new RiderForm(std::move(rider), std::move(branches), this))
{
    setObjectName(QStringLiteral("RiderFormDialog"));
    const QString title = m_form->isEdit() ? QStringLiteral("Edit rider") : QStringLiteral("Add rider");
    setWindowTitle(title);
    // These fixed width limits sit beside the padding and header below, which still follow the
    // window width `w`.
    setWidthLimits(560, 560, 520);
    setMaxHeightFraction(0.92);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(10);
    col->addWidget(DialogHeader::row(w, title, nullptr, {}));

    // Used only while the constructor runs, since it captures `col` by reference. Each edit is
    // filed in m_fields under its key so showSaving() and done() can reach it, and the edit is
    // returned so callers can adjust it further.
    auto addText = [&](const QString& label, const QString& key, bool numeric = false) {
        auto* edit = new QLineEdit(m_form->text(key));
        edit->setObjectName(QStringLiteral("field:") + key);
        edit->setMinimumHeight(40);
        if (numeric)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto* field = new FormField(label, edit);
        field->bind(&m_form->values(), key);
        m_fields.insert(key, edit);
        col->addWidget(field);
        return edit;
    };
    // The identity fields exist only when adding, which matches body() sending them only then.
    // When editing, m_fields has no "password" entry.
    if (!m_form->isEdit()) {
        addText(QStringLiteral("Full name"), QStringLiteral("fullName"));
        addText(QStringLiteral("Phone"), QStringLiteral("phone"));
        addText(QStringLiteral("Email"), QStringLiteral("email"));
        QLineEdit* password = addText(QStringLiteral("Password"), QStringLiteral("password"));
        password->setEchoMode(QLineEdit::Password);
        // Each typed character shows as "•".
        password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        // These hints ask on-screen keyboards not to suggest, predict or show the typed password.
        password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    }
    addText(QStringLiteral("Vehicle type"), QStringLiteral("vehicleType"));
    addText(QStringLiteral("Vehicle number"), QStringLiteral("vehicleNumber"));

    m_commission = new QComboBox;
    m_commission->setObjectName(QStringLiteral("field:commissionType"));
    m_commission->setMinimumHeight(40);
    const QString type = m_form->text(QStringLiteral("commissionType"));
    // `current` becomes the index the stored type will take. Items are appended in
    // commissionTypes() order, so count() just before addItem is that index; for example,
    // "DAILY_SALARY" gives 2.
    int current = -1;
    for (const auto& [value, label] : RiderForm::commissionTypes()) {
        if (value == type)
            current = m_commission->count();
        m_commission->addItem(label, value);
    }
    m_commission->setCurrentIndex(current); // an unknown type shows no entry and goes back unchanged
    // activated fires only on a user's choice, not on the setCurrentIndex above, so the form's
    // value changes only when someone actually picks an entry.
    connect(m_commission, &QComboBox::activated, this, [this](int index) {
        m_form->setText(QStringLiteral("commissionType"), m_commission->itemData(index).toString());
    });
    col->addWidget(new FormField(QStringLiteral("Commission type"), m_commission));

    // The numeric hint only shapes on-screen input; the text is still read by RiderForm::amountOf,
    // where anything unparsable counts as 0.
    addText(QStringLiteral("Fixed commission minor"), QStringLiteral("fixedCommissionMinor"), true);
    addText(QStringLiteral("Distance commission minor / km"), QStringLiteral("distanceCommissionMinorPerKm"), true);
    addText(QStringLiteral("Daily salary minor"), QStringLiteral("dailySalaryMinor"), true);

    col->addSpacing(4);
    col->addWidget(ui::label(QStringLiteral("Branches"), ui::strongStyle()));
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("branchChips"));
    auto* wrap = new WrapLayout(chips, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    // One chip per known branch, marked when its id is chosen. An id the form holds that matches
    // no branch gets no chip, but it is still sent.
    for (const Branch& branch : m_form->branches()) {
        auto* chip = new ChipTab(branch.name());
        chip->setObjectName(QStringLiteral("branchChip:") + branch.id());
        chip->setSelected(m_form->hasBranch(branch.id()));
        // The click only toggles the form; the chip's look is then set by the branchesChanged
        // handler below, so the form's list decides what is shown.
        connect(chip, &QAbstractButton::clicked, this, [this, id = branch.id()] { m_form->toggleBranch(id); });
        m_chips.insert(branch.id(), chip);
        wrap->addWidget(chip);
    }
    // After any toggle, every chip is re-marked from the form's list.
    connect(m_form, &RiderForm::branchesChanged, this, [this] {
        for (auto it = m_chips.begin(); it != m_chips.end(); ++it)
            it.value()->setSelected(m_form->hasBranch(it.key()));
    });
    col->addWidget(chips);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    m_cancel = new AppTextButton(QStringLiteral("Cancel"), [this] { reject(); });
    m_cancel->setObjectName(QStringLiteral("riderFormCancel"));
    // The button handler checks that the dialog still exists before it starts a save.
    QPointer<RiderFormDialog> self = this;
    m_save = new AppElevatedButton(QStringLiteral("Save"), [self] {
        if (self)
            spawnDetached(self->save());
    });
    m_save->setObjectName(QStringLiteral("riderFormSave"));
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    col->addSpacing(4);
    col->addLayout(actions);

    // The form's busyChanged drives showSaving() both ways: inputs lock when a save begins and
    // unlock when it ends, whether it succeeded or failed.
    connect(&m_form->actions(), &ActionGuard::busyChanged, this, [this] { showSaving(m_form->isSaving()); });
    connect(m_form, &RiderForm::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });
    setContent(content);
}

RiderFormDialog::~RiderFormDialog() = default;

// Runs for accept and reject alike, including Escape or a click outside the dialog.
void RiderFormDialog::done(int result)
{
    // The password never outlives the dialog.
    if (QLineEdit* password = m_fields.value(QStringLiteral("password")))
        password->clear();
    // Both the visible edit and the form's stored value are cleared. When editing there is no
    // password edit, so value() returns null and only the model is cleared.
    m_form->clearPassword();
    AppDialog::done(result);
}

void RiderFormDialog::showSaving(bool saving)
{
    // Cancel is disabled too, so that button cannot close the dialog during a save.
    m_save->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    // Read-only while the save runs, so nothing typed after Save is lost.
    for (QLineEdit* edit : std::as_const(m_fields))
        edit->setReadOnly(saving);
    // The combo and the chips have no read-only mode here, so they are disabled instead.
    m_commission->setEnabled(!saving);
    for (ChipTab* chip : std::as_const(m_chips))
        chip->setEnabled(!saving);
}

// The QPointer guards against the dialog being deleted during the await.
QCoro::Task<void> RiderFormDialog::save()
{
    QPointer self = this;
    const bool saved = co_await m_form->save();
    // isVisible() stops a second close when the dialog was already dismissed while the save was
    // running.
    if (self && saved && isVisible())
        accept();
}

QCoro::Task<bool> RiderFormDialog::ask(QPointer<QWidget> context, std::optional<Json> rider, QList<Branch> branches)
{
    // With no context, or no navigator for it, nothing is shown and the result is false.
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return false;
    // The dialog gets no parent here; its width comes from the window that holds `context`, and
    // that width sets its padding and header.
    QPointer<RiderFormDialog> dialog
        = new RiderFormDialog(AdaptiveAdminScaffold::windowWidthOf(context), std::move(rider), std::move(branches));
    const int code = co_await nav->showDialog(dialog, true);
    // Only accept(), reached through a successful save, yields true; Cancel, Escape and a click
    // outside all give false.
    co_return code == QDialog::Accepted;
}
