#pragma once

// The dialog that asks why a branch is switched off: three preset reasons
// and a custom one typed by the user (at most 40 characters). It calls no
// service; the caller passes the reason on with the deactivation.

#include "widgets/reason_picker_dialog.h"

class BranchDeactivateDialog : public ReasonPickerDialog {
    Q_OBJECT
public:
    static inline const QString customReason = QStringLiteral("Other (custom reason)");
    static constexpr int customReasonMaxLength = 40;
    // The presets in the order they are offered; the last stands for a typed reason.
    static const QStringList& presets();

    BranchDeactivateDialog(const QString& branchName, double windowWidth, double windowHeight,
                           QWidget* parent = nullptr);
};

// Shows the dialog over `context`'s navigator and completes with the reason,
// or none when it was left with "Back" (or cannot be shown).
QCoro::Task<std::optional<QString>> showBranchDeactivateDialog(QWidget* context, QString branchName);
