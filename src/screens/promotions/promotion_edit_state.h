#pragma once

// The promotion editor without its widgets: the banner picture (checked and,
// when too large, re-encoded), the banner action and its target, the
// visibility switch, and the save and delete steps.

#include "models/promo_admin.h"
#include "services/form_model.h"
#include "services/screen_state.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class QWidget;
struct PromotionAccess;

// One choice of an option sheet: a menu item, a category or an action type.
struct PromoActionOption {
    QString id;
    QString label;
    bool operator==(const PromoActionOption&) const = default;
};

class PromotionEditState final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionEditState)
public:
    static inline const QString itemType = QStringLiteral("ITEM");
    static inline const QString categoryType = QStringLiteral("CATEGORY");
    static inline const QString externalUrlType = QStringLiteral("EXTERNAL_URL");

    static constexpr int requiredWidth = 1536;
    static constexpr int requiredHeight = 1024;
    static constexpr qsizetype maxImageBytes = 700 * 1024;
    // A save or a delete runs under actions() with this key.
    static inline const QString saveAction = QStringLiteral("save");

    // `promotion` none: a new promotion.
    explicit PromotionEditState(std::optional<PromoAdmin> promotion, QObject* parent = nullptr);

    // Starts loading the menu items and categories without waiting.
    void start();

    bool isNew() const { return !m_promotion.has_value(); }
    const std::optional<PromoAdmin>& promotion() const { return m_promotion; }

    bool isActive() const { return m_isActive; }
    void toggleActive();
    bool isSaving() const { return actions().isBusy(saveAction); }
    bool isLoadingTargets() const { return m_loadingTargets; }
    const std::optional<QByteArray>& imageBytes() const { return m_imageBytes; }

    const QString& selectedActionType() const { return m_selectedActionType; }
    const std::optional<QString>& selectedTargetId() const { return m_selectedTargetId; }
    const QString& actionUrl() const { return m_actionUrl; }
    void setActionUrl(const QString& text) { m_actionUrl = text; }

    const QList<PromoActionOption>& itemOptions() const { return m_itemOptions; }
    const QList<PromoActionOption>& categoryOptions() const { return m_categoryOptions; }
    QList<PromoActionOption> optionsForSelectedType() const;
    // The chosen target's label: "" without one, the option's label, else
    // "Current (" and the id (cut to 8 characters and "...") and ")".
    QString actionTargetLabel() const;
    static bool hasActionTarget(const QList<PromoActionOption>& options, const QString& id);

    // The three action types as the type sheet offers them.
    static QList<PromoActionOption> actionTypeOptions();
    static QString actionTypeLabel(const QString& type);
    // Changes the type; a new type clears the target, and the address unless
    // the new type is the web address.
    void selectActionType(const QString& type);
    // The choices of the target sheet (a target no longer listed first, with
    // its "Current (" label); none, after saying so, when there are none.
    std::optional<QList<PromoActionOption>> targetSheetOptions();
    void selectTarget(const QString& id);
    // "Select Menu Item" / "Select Category", and the sheet's search hint.
    QString targetSheetTitle() const;
    QString targetSearchHint() const;

    // Asks for a PNG file and takes it when it passes the checks; a cancelled
    // pick or a refused file keeps the previous picture.
    QCoro::Task<void> pickImage(QWidget* parent);
    // Takes picked bytes when they pass (re-encoded when too large); reports
    // the refusal otherwise. True when taken.
    bool acceptImageBytes(const QByteArray& bytes);
    // The upload-ready bytes, or none after reporting why not.
    std::optional<QByteArray> prepareImageBytes(const QByteArray& bytes);
    static std::optional<QString> validateImageBytes(const QByteArray& bytes);
    static bool isPng(const QByteArray& bytes);
    // Decoded and encoded again as PNG at the highest compression; none when
    // it does not decode.
    static std::optional<QByteArray> compressPng(const QByteArray& bytes);

    // The first refusal of the editor's fields (the picture, then the
    // action), none when the save may go.
    std::optional<QString> validateFields();
    static QString normalizeExternalUrl(const QString& text);
    static QString normalizeActionType(const QString& type);

    // The body of the save, with `displayOrder`.
    Json payloadForSave(qint64 displayOrder) const;
    // The next free display order of the branch: one more than the highest
    // positive order, 1 when there is none.
    static QCoro::Task<qint64> nextDisplayOrder(QString accessToken, QString branchId);

    // Checks, then saves; success emits finished(true). Once sent, a save
    // runs to its end even when the page closes.
    QCoro::Task<void> save();
    // Whether a delete may be asked for now (an existing promotion, nothing saving).
    bool canDelete() const { return !isNew() && !isSaving(); }
    // Deletes after the user confirmed; success emits finished(true).
    QCoro::Task<void> deleteConfirmed();

    static inline const QString pickImageMessage = QStringLiteral("Please select a PNG image (1536×1024).");
    static inline const QString onlyPngMessage = QStringLiteral("Only PNG images are allowed.");
    static inline const QString wrongSizeMessage = QStringLiteral("Image must be exactly 1536×1024.");
    static inline const QString invalidImageMessage = QStringLiteral("Invalid image file.");
    static inline const QString tooLargeMessage = QStringLiteral("Image must be under 700 KB.");

signals:
    // The editor is done with `saved` (true after a save or a delete).
    void finished(bool saved);

private:
    // Runs a save or delete (`send`, given the session's access) with the
    // saving flag set: success emits finished(true), a failure is reported.
    QCoro::Task<void> writeThenFinish(std::function<QCoro::Task<void>(PromotionAccess)> send);
    QCoro::Task<void> loadActionTargets();
    void addFieldRules();

    std::optional<PromoAdmin> m_promotion;
    FormModel m_form;
    bool m_isActive = true;
    bool m_loadingTargets = false;
    std::optional<QByteArray> m_imageBytes;
    QString m_actionUrl;
    QString m_selectedActionType;
    std::optional<QString> m_selectedTargetId;
    QList<PromoActionOption> m_itemOptions;
    QList<PromoActionOption> m_categoryOptions;
};
