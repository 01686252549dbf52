#pragma once

// The "Payment Methods" card of the settings page: cash on delivery always
// offered, online and card payment switched on or off for the branch or all
// branches, and the account details customers see for online payment. Edits
// stay in the card's state until the page's save bar saves them.

#include "screens/settings/settings_payment_card.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "widgets/card_panel.h"
#include "widgets/load_failure_view.h"

#include <QHash>

#include <optional>

class ActiveTogglePill;
class AppTextButton;
class PlainLabel;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QStackedWidget;

class TaxPaymentSettingsCard final : public CardPanel {
    Q_OBJECT
public:
    explicit TaxPaymentSettingsCard(QWidget* parent = nullptr);
    ~TaxPaymentSettingsCard() override;

    TaxPaymentSettingsState* state() const { return m_state; }
    // The card as the settings page's save reaches it (lives as long as the card).
    SettingsPaymentCard* saveHandle() const { return m_handle; }
    // The page's branch and access; a new branch id loads that branch.
    void setConfiguration(const std::optional<QString>& branchId, bool canManage);

    // Parts tests click, type into and read.
    ActiveTogglePill* toggle(const QString& method) const { return m_toggles.value(method); }
    QCheckBox* scopeBox(const QString& method) const { return m_scopes.value(method); }
    QLineEdit* field(TaxPaymentSettingsState::Field field) const { return m_fields.value(int(field)); }
    PlainLabel* lockedLine() const { return m_locked; }
    // Under the box: whose own settings a save for all branches replaces, or
    // that other branches' own settings could not be read.
    PlainLabel* replaceNotice(const QString& method) const { return m_notices.value(method); }
    // After a save that failed part way: which branches took it, or that the
    // records could not be read back.
    PlainLabel* saveOutcomeLine() const { return m_outcome; }
    // Beside it when the records could not be read back: reads them.
    AppTextButton* reloadButton() const { return m_reload; }
    LoadFailureView* loadError() const { return m_loadError; }
    bool showsSkeleton() const;
    // Whether the account fields sit two to a line.
    bool fieldsInPairs() const { return m_pairs; }

    static bool isDense(double windowWidth) { return windowWidth >= 1120; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSkeleton();
    QWidget* buildContent();
    QWidget* methodRow(const QString& method);
    QWidget* panel();
    void arrangeFields();
    void refresh();

    TaxPaymentSettingsState* m_state;
    SettingsPaymentCard* m_handle;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_skeleton = nullptr;
    QWidget* m_content = nullptr;
    PlainLabel* m_locked = nullptr;
    PlainLabel* m_outcome = nullptr;
    AppTextButton* m_reload = nullptr;
    QHash<QString, PlainLabel*> m_notices;
    QList<QWidget*> m_methodRows;
    LoadFailureView* m_loadError = nullptr;
    QHash<QString, ActiveTogglePill*> m_toggles;
    QHash<QString, QCheckBox*> m_scopes;
    QHash<int, QLineEdit*> m_fields;
    QList<QWidget*> m_fieldBoxes;
    QWidget* m_fieldsHost = nullptr;
    QGridLayout* m_fieldsGrid = nullptr;
    bool m_pairs = false;
    std::optional<bool> m_dense;
};
