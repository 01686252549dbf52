#pragma once

// The dialog that asks why an order is cancelled: three preset reasons and a
// custom one typed by the user (at most 40 characters). Only its two buttons
// close it: not a tap outside, not Escape.

#include "widgets/adaptive_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AppButtonBase;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

class CancelReasonDialog : public AppDialog {
    Q_OBJECT
public:
    static inline const QString outOfStockReason = QStringLiteral("Order items are out of stock");
    static inline const QString customReason = QStringLiteral("Custom reason");
    static constexpr int customReasonMaxLength = 40;
    // The presets in the order they are offered; the last stands for a typed reason.
    static const QStringList& presets();

    CancelReasonDialog(double windowWidth, double windowHeight, QWidget* parent = nullptr);

    // Shows the dialog over `context`'s navigator and completes with the
    // chosen reason, or none when it was left with "Back" (or cannot be shown).
    static QCoro::Task<std::optional<QString>> prompt(QPointer<QWidget> context);

    QString selectedReason() const { return m_selected; }
    bool isCustomReason() const { return m_selected == customReason; }
    // The selected preset, or the custom text trimmed.
    QString resolvedReason() const;

    AppButtonBase* optionButton(const QString& preset) const;
    QPlainTextEdit* customField() const { return m_customField; }
    QLabel* counterLabel() const { return m_counter; }
    AppButtonBase* backButton() const { return m_back; }
    AppButtonBase* confirmButton() const { return m_confirm; }
    QScrollArea* body() const { return m_body; }

public slots:
    void reject() override {} // Escape never closes it

private:
    void select(const QString& reason);
    void onCustomTextChanged();
    void refresh();

    double m_windowWidth;
    double m_windowHeight;
    QString m_selected = outOfStockReason;
    QString m_customText; // what the field last held within the limit
    QList<AppButtonBase*> m_options;
    QScrollArea* m_body = nullptr;
    QWidget* m_bodyContent = nullptr;
    QWidget* m_customBox = nullptr;
    QPlainTextEdit* m_customField = nullptr;
    QLabel* m_counter = nullptr;
    AppButtonBase* m_back = nullptr;
    AppButtonBase* m_confirm = nullptr;
};
