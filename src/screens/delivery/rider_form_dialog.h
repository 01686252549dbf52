#pragma once

// "Add rider" / "Edit rider": the rider form in a dialog. It closes with true
// once saved; Cancel, Escape or a click outside close it without.

#include "screens/delivery/rider_form.h"
#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

class AppButtonBase;
class ChipTab;
class QComboBox;
class QLineEdit;

class RiderFormDialog : public AppDialog {
    Q_OBJECT
public:
    RiderFormDialog(double windowWidth, std::optional<Json> rider, QList<Branch> branches, QWidget* parent = nullptr);
    ~RiderFormDialog() override;

    // Opens the form in the window of `context`; true once it saved.
    static QCoro::Task<bool> ask(QPointer<QWidget> context, std::optional<Json> rider, QList<Branch> branches);

    RiderForm* form() const { return m_form; }
    QLineEdit* field(const QString& key) const { return m_fields.value(key); }
    QComboBox* commissionBox() const { return m_commission; }
    ChipTab* branchChip(const QString& branchId) const { return m_chips.value(branchId); }
    AppButtonBase* saveButton() const { return m_save; }
    AppButtonBase* cancelButton() const { return m_cancel; }

    void done(int result) override;

private:
    void showSaving(bool saving);
    QCoro::Task<void> save();

    RiderForm* m_form = nullptr;
    QHash<QString, QLineEdit*> m_fields;
    QComboBox* m_commission = nullptr;
    QHash<QString, ChipTab*> m_chips;
    AppButtonBase* m_save = nullptr;
    AppButtonBase* m_cancel = nullptr;
};
