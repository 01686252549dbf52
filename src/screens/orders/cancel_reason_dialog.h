#pragma once

// The dialog that asks why an order is cancelled: three preset reasons and a
// custom one typed by the user (at most 40 characters). Only its two buttons
// close it: not a tap outside, not Escape.

#include "widgets/reason_picker_dialog.h"

class CancelReasonDialog : public ReasonPickerDialog {
    Q_OBJECT
public:
    static inline const QString outOfStockReason = QStringLiteral("Order items are out of stock");
    static inline const QString customReason = QStringLiteral("Custom reason");
    static constexpr int customReasonMaxLength = 40;
    // The presets in the order they are offered; the last stands for a typed reason.
    static const QStringList& presets();

    // The dialog for the order numbered `orderNumber`, which it names under its title.
    CancelReasonDialog(const QString& orderNumber, double windowWidth, double windowHeight, QWidget* parent = nullptr);

    // Shows the dialog over `context`'s navigator and completes with the
    // chosen reason, or none when it was left with "Back" (or cannot be shown).
    static QCoro::Task<std::optional<QString>> prompt(QPointer<QWidget> context, QString orderNumber);
};
