#pragma once

// The rider form without its widgets: the values (filled once from the rider
// row, or empty when adding), the branch choice, the check before saving, the
// body sent and the save itself (create; or update, then the branches).

#include "models/branch.h"
#include "services/form_model.h"
#include "services/screen_state.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

class RiderForm final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RiderForm)
public:
    static inline const QString saveAction = QStringLiteral("save");
    static inline const QString requiredMessage = QStringLiteral("Name, phone and password are required.");
    // The commission types: the value sent and the label shown.
    static const QList<std::pair<QString, QString>>& commissionTypes();

    RiderForm(std::optional<Json> rider, QList<Branch> branches, QObject* parent = nullptr);

    bool isEdit() const { return m_rider.has_value(); }
    const QList<Branch>& branches() const { return m_branches; }
    // Values by key: fullName, phone, email, password, vehicleType,
    // vehicleNumber, fixedCommissionMinor, distanceCommissionMinorPerKm,
    // dailySalaryMinor, commissionType.
    FormModel& values() { return m_values; }
    const FormModel& values() const { return m_values; }
    QString text(const QString& key) const { return m_values.text(key); }
    void setText(const QString& key, const QString& value) { m_values.setValue(key, value); }

    const QStringList& branchIds() const { return m_branchIds; }
    bool hasBranch(const QString& id) const { return m_branchIds.contains(id); }
    // Removes the id when chosen, else adds it at the end.
    void toggleBranch(const QString& id);

    // The body sent, keys in their fixed order.
    Json body() const;
    // A whole number typed in an amount field (sign and digits, spaces
    // around allowed); 0 otherwise.
    static qint64 amountOf(const QString& text);

    // The save runs under actions() (saveAction); busyChanged tells the view.
    bool isSaving() const { return actions().isBusy(saveAction); }
    // Checks, then sends. True once saved; false after a refusal or a
    // failure (reported through `message`). The calls run to their end even
    // when the form goes meanwhile.
    QCoro::Task<bool> save();
    // Forgets the password (the dialog closed).
    void clearPassword() { m_values.setValue(QStringLiteral("password"), QString()); }

signals:
    void branchesChanged();

private:
    std::optional<Json> m_rider;
    QList<Branch> m_branches;
    FormModel m_values;
    QStringList m_branchIds;
};
