#pragma once

// The state of the "Active Radius" and "Delivery Fee" cards: the shown
// branch's delivery radius and fees (one group of its stored settings), their
// edits as typed, and what a save sends of them.

#include "models/branch.h"
#include "screens/settings/branch_settings_group.h"
#include "services/branch_service.h"

class DeliveryFeeState : public BranchSettingsGroup {
    Q_OBJECT
public:
    enum class FeeField { initialKm, initialRate, ratePerKm };

    static inline const QString loadFailedText = QStringLiteral("Could not load the delivery settings.");

    // What one save sent, to mark saved once the backend took it.
    struct Sent {
        bool radius = false;
        bool fee = false;
        int radiusEdits = 0;
        qint64 deliveryFee = 0;
        double initialKm = 0;
        qint64 ratePerKm = 0;
        bool any() const { return radius || fee; }
    };

    using BranchSettingsGroup::BranchSettingsGroup;

    bool isEditable() const { return isRead() && m_hasBranch; }

    double radiusKm() const { return m_radiusKm; }
    void setRadiusKm(double km); // the slider moved
    bool isRadiusDirty() const { return m_radiusDirty; }

    qint64 deliveryFee() const { return m_deliveryFee; }
    double initialKm() const { return m_initialKm; }
    qint64 ratePerKm() const { return m_ratePerKm; }
    qint64 savedDeliveryFee() const { return m_savedDeliveryFee; }
    double savedInitialKm() const { return m_savedInitialKm; }
    qint64 savedRatePerKm() const { return m_savedRatePerKm; }
    bool isFeeDirty() const { return m_feeDirty; }
    QString feeText(FeeField field) const;
    // The field's text changed: its value follows, the text stays as typed.
    void setFeeText(FeeField field, const QString& text);
    // The field was confirmed: the text becomes its normal form.
    void finishFeeEditing(FeeField field);
    // Takes the stored settings; unsaved edits stay, the saved values follow.
    void applyDeliverySettings(const Json& settings);
    // Edits of settings that were read (only those are ever sent).
    bool hasUnsavedEdits() const { return isRead() && (m_radiusDirty || m_feeDirty); }

    // The branch shown was adopted at start: its radius, no edits.
    void adoptBranch(const Branch& branch);
    // The shown branch's record came again: its radius unless edited.
    void followBranch(const Branch& branch);
    // Another branch is shown: its record's radius and fee, no edits.
    void resetToBranch(const Branch& branch);

    // Puts the unsaved settings into `update`.
    Sent putInto(BranchService::SettingsUpdate& update) const;
    // What `sent` carried was saved: an edit made meanwhile stays unsaved.
    void markSaved(const Sent& sent);

signals:
    // The text of a fee field was replaced by the state (load, switch, normal form).
    void feeTextsReplaced();

protected:
    QString loadFailedMessage() const override { return loadFailedText; }
    QCoro::Task<Json> fetch(const QString& branchId) override;
    void apply(const Json& stored, const QString& branchId) override;

private:
    void radiusFromRecord(const Branch& branch);
    void replaceFeeTexts();
    void syncFeeDirty();

    bool m_hasBranch = false;
    double m_radiusKm = 3.0;
    bool m_radiusDirty = false;
    // Counts radius edits: a save clears the flag only when nothing was edited while it ran.
    int m_radiusEdits = 0;
    bool m_feeDirty = false;
    qint64 m_deliveryFee = 0;
    double m_initialKm = 3.0;
    qint64 m_ratePerKm = 0;
    qint64 m_savedDeliveryFee = 0;
    double m_savedInitialKm = 3.0;
    qint64 m_savedRatePerKm = 0;
    QString m_deliveryFeeText = QStringLiteral("0");
    QString m_initialKmText = QStringLiteral("3");
    QString m_ratePerKmText = QStringLiteral("0");
};
