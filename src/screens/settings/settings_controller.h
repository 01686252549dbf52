#pragma once

// The settings screen's state: the branch being edited (following the
// console's branch list), its activation, delivery radius and fees, its
// weekly opening hours, and the one save that writes them. Edits stay here
// until saveAllSettings() sends them; a switch of branch is refused while
// any is unsaved. The view is a thin layer over it; tests drive it without
// painting and answer its prompts (branch picker, reason, time) themselves.

#include "models/branch.h"
#include "screens/settings/settings_values.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The payment methods card, as the settings save reaches it.
class SettingsPaymentCard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<bool> saveAll() = 0;
    virtual bool isLoading() const = 0;
    virtual bool isSaving() const = 0;
    // Unsaved edits (also those made while a save ran).
    virtual bool isDirty() const = 0;

signals:
    // Loading, saving or dirty changed.
    void changed();
};

class SettingsController : public ScreenState {
    Q_OBJECT
public:
    using PaymentCard = SettingsPaymentCard;

    enum class FeeField { initialKm, initialRate, ratePerKm };
    enum class Body { loading, empty, loaded };
    // Whether a group's stored values were read for the shown branch. A group
    // that was not read can be neither edited nor sent.
    enum class GroupLoad { loading, failed, loaded };

    static inline const QString savedText = QStringLiteral("Settings saved.");
    static inline const QString switchRefusedText = QStringLiteral("Save changes before switching branch.");
    static inline const QString branchGoneText = QStringLiteral(
        "The branch you were editing is no longer available. Unsaved changes were discarded.");
    static inline const QString genericFailureText = QStringLiteral("Something went wrong. Please try again.");
    static inline const QString hoursLoadFailedText = QStringLiteral("Could not load the opening hours.");
    static inline const QString deliveryLoadFailedText = QStringLiteral("Could not load the delivery settings.");

    // The writes of the page, one at a time each (see actions()).
    static inline const QString saveAction = QStringLiteral("save");
    static inline const QString branchToggleAction = QStringLiteral("branchToggle");
    static inline const QString ringingAction = QStringLiteral("ringing");
    static inline const QString whatsAppReceiptAction = QStringLiteral("whatsAppReceipt");
    static inline const QString broadcastAction = QStringLiteral("broadcast");

    explicit SettingsController(QObject* parent = nullptr);
    ~SettingsController() override;

    // Prompts the view answers (tests answer them directly).
    // The branch selection page, given the id to mark; none for Back.
    std::function<QCoro::Task<std::optional<Branch>>(std::optional<QString> currentId)> branchPicker;
    // The deactivation reason, given the branch's name; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString branchName)> deactivateReasonPrompt;
    // A time of day, starting from `initial`; none when dismissed.
    std::function<QCoro::Task<std::optional<settings_values::TimeOfDay>>(settings_values::TimeOfDay initial)>
        timePicker;

    // Reads the console's selection and follows the branch list.
    void start();
    void close() override;

    // ---- branch ----
    Body body() const;
    const std::optional<QString>& selectedBranchId() const { return m_selectedBranchId; }
    const std::optional<Branch>& selectedBranch() const { return m_selectedBranch; }
    const std::optional<QString>& loadedBranchId() const { return m_loadedBranchId; }
    const QList<Branch>& branches() const { return m_branches; }
    // The name shown under the title ("No Branch" when the list is empty).
    QString branchTitle() const;
    bool canSwitchBranch() const;
    bool canManage() const; // owners and managers
    bool isBranchToggleBusy() const { return actions().isBusy(branchToggleAction); }
    QCoro::Task<void> openBranchSelect();
    void setSelectedBranch(const Branch& branch);
    QCoro::Task<void> toggleSelectedBranchActive();
    static Branch branchWithToggledState(const Branch& branch, const QString& reason, bool active);

    // ---- radius and fees ----
    // The delivery settings (radius and fees) of the shown branch.
    GroupLoad deliveryLoad() const { return m_deliveryLoad; }
    bool isDeliveryEditable() const { return m_deliveryLoad == GroupLoad::loaded && m_selectedBranch.has_value(); }
    QCoro::Task<void> retryDeliverySettings();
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
    void applyDeliverySettings(const Json& settings);
    void syncFeeDirty();

    // ---- hours ----
    GroupLoad hoursLoad() const { return m_hoursLoad; }
    bool isHoursEditable() const { return m_hoursLoad == GroupLoad::loaded && !m_loadingHours; }
    QCoro::Task<void> retryHours();
    const settings_values::WeekHours& hours() const { return m_hours; }
    settings_values::DayHours day(const QString& key) const { return m_hours.value(key); }
    bool isLoadingHours() const { return m_loadingHours; }
    // Generation of the hours load (0 before the first one starts).
    int hoursLoadSeq() const { return m_hoursLoadSeq; }
    bool isHoursDirty() const { return m_hoursDirty; }
    bool showAllDays() const { return m_showAllDays; }
    void setShowAllDays(bool on);
    void addSlot(const QString& dayKey);
    void removeSlot(const QString& dayKey, int index);
    QCoro::Task<void> pickSlotTime(QString dayKey, int index, bool start);
    void toggleOff(const QString& dayKey, bool off);
    QCoro::Task<void> loadHoursForBranch(QString branchId);
    QCoro::Task<bool> saveHours();

    // ---- payment card ----
    void setPaymentCard(PaymentCard* card);
    PaymentCard* paymentCard() const { return m_paymentCard; }
    void setPaymentDirty(bool dirty);
    bool isPaymentDirty() const { return m_paymentDirty; }

    // ---- order ringing (this computer's new-order alarm) ----
    // A branch as the ringing card lists it.
    struct RingingBranch {
        QString id; // trimmed
        QString name;
        QString address;
        bool enabled = true; // not muted
    };
    // Staff who may switch the ringing: owners, managers and dispatchers.
    static bool canManageOrderRinging();
    bool isRingingLoaded() const { return m_ringingSettingsLoaded; }
    bool isRingingSaving() const { return actions().isBusy(ringingAction); }
    bool isRingingEnabled() const { return m_ringingEnabled; }
    // Muted branch ids in their stored order (ids of no listed branch stay).
    const QStringList& mutedRingingBranchIds() const { return m_mutedRingingBranchIds; }
    bool isIgnoringBatteryOptimizations() const { return m_ignoringBatteryOptimizations; }
    // The branches of the list the page shows, by trimmed id in first-seen
    // order (a later record with the same id replaces the earlier one), blank
    // ids left out.
    QList<RingingBranch> ringingBranches() const;
    int enabledRingingCount() const;
    QString ringingStatusText() const;
    QCoro::Task<void> loadRingingSettings();
    QCoro::Task<void> refreshBatteryOptimizationStatus();
    QCoro::Task<void> setRingingEnabled(bool value);
    QCoro::Task<void> setBranchRingingEnabled(QString branchId, bool enabled);

    // ---- WhatsApp receipts ----
    static inline const QString whatsAppEnabledText = QStringLiteral("WhatsApp receipts enabled.");
    static inline const QString whatsAppDisabledText = QStringLiteral("WhatsApp receipts disabled.");
    bool isWhatsAppReceiptLoaded() const { return m_whatsAppReceiptLoaded; }
    bool isWhatsAppReceiptSaving() const { return actions().isBusy(whatsAppReceiptAction); }
    bool isWhatsAppReceiptEnabled() const { return m_whatsAppReceiptEnabled; }
    QCoro::Task<void> loadWhatsAppReceiptSettings();
    QCoro::Task<void> setWhatsAppReceiptEnabled(bool value);

    // ---- broadcast ----
    static inline const QString broadcastSentText = QStringLiteral("Notification sent.");
    bool isSendingBroadcast() const { return actions().isBusy(broadcastAction); }
    // Sends the message (the service trims it) with the trimmed title, none
    // when blank. True once the backend took it and the page is still open.
    QCoro::Task<bool> sendBroadcast(QString message, QString title);

    // ---- save bar ----
    bool isDirty() const { return isBranchSettingsDirty() || m_paymentDirty; }
    // Edits of the groups that were read (only those are ever sent).
    bool isBranchSettingsDirty() const;
    bool isSaving() const { return actions().isBusy(saveAction); }
    bool canSave() const;
    QCoro::Task<void> saveAllSettings();

signals:
    // The text of a fee field was replaced by the state (load, switch, normal form).
    void feeTextsReplaced();

private:
    void onBranches(const QList<Branch>& branches, bool delivered);
    void adoptFirstBranch(bool takeRadius, bool clearDirty);
    void radiusFromRecord(const Branch& branch);
    void replaceFeeTexts();
    void setDay(const QString& key, const settings_values::DayHours& day);
    void reportTimeRule(const QString& text);
    void failed(std::exception_ptr error);
    QCoro::Task<bool> loadHoursGroup(QString branchId, bool report);
    QCoro::Task<bool> loadDeliveryGroup(QString branchId, bool report);
    void syncLoading();

    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_paymentConnection;
    QList<Branch> m_branches;
    bool m_delivered = false;

    std::optional<QString> m_selectedBranchId;
    std::optional<Branch> m_selectedBranch;
    std::optional<QString> m_loadedBranchId;
    QPointer<PaymentCard> m_paymentCard;
    settings_values::WeekHours m_hours = settings_values::buildDefaultHours();
    bool m_loadingHours = false;
    bool m_hoursDirty = false;
    bool m_radiusDirty = false;
    bool m_feeDirty = false;
    bool m_paymentDirty = false;
    bool m_showAllDays = false;
    int m_hoursLoadSeq = 0;
    int m_hoursGroupSeq = 0;
    int m_deliveryGroupSeq = 0;
    GroupLoad m_hoursLoad = GroupLoad::loading;
    GroupLoad m_deliveryLoad = GroupLoad::loading;
    bool m_ringingSettingsLoaded = false;
    bool m_ringingEnabled = true;
    QStringList m_mutedRingingBranchIds;
    bool m_ignoringBatteryOptimizations = false;
    bool m_whatsAppReceiptLoaded = false;
    bool m_whatsAppReceiptEnabled = false;

    // Edit counters: a save clears a flag only when nothing was edited while it ran.
    int m_hoursEdits = 0;
    int m_radiusEdits = 0;

    double m_radiusKm = 3.0;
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
