#pragma once

// Adds a tax, fee or deduction rule, or changes, switches off or deletes one:
// its name, kind, value type, an amount per payment method, whether it
// applies, and the branches it covers. Closes with true after a save or a
// delete, false on Cancel. A thin view over ChargeEditorState.

#include "models/branch.h"
#include "screens/settings/charge_labels.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class ActiveTogglePill;
class AppButtonBase;
class ChargeEditorState;
class PlainLabel;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class ScreenBody;
class StatusPill;

class ChargeEditorScreen final : public QWidget {
    Q_OBJECT
public:
    ChargeEditorScreen(std::optional<ChargeRuleAdmin> rule, QList<Branch> branches, std::optional<QString> branchId,
                       QWidget* parent = nullptr);
    ~ChargeEditorScreen() override;

    ChargeEditorState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }

    enum class Arrangement { phone, twoColumns, stacked };
    Arrangement arrangement() const { return m_arrangement.value_or(Arrangement::phone); }
    // Whether the buttons are stacked (main button first) or side by side (main button last).
    bool buttonsStacked() const { return m_buttonsStacked; }
    // The buttons in their order on the page.
    QList<AppButtonBase*> buttons() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* amountField(const QString& method) const { return m_amounts.value(method); }
    QComboBox* kindBox() const { return m_kind; }
    QComboBox* valueTypeBox() const { return m_valueType; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int bodyWidth() const;
    Arrangement wantedArrangement() const;
    bool wantStackedButtons() const;
    void build();
    void refresh();
    QWidget* sectionCard(const QString& name, AppGlyph glyph, const QString& title);
    QWidget* headerCard();
    QWidget* statusCard();
    QWidget* setupCard(bool phone);
    QWidget* scopeCard();
    QWidget* actionCard(bool stacked);
    QWidget* pillsRow(const QString& prefix);
    QWidget* paymentValuesEditor(bool phone);

    ChargeEditorState* m_state;
    ScreenBody* m_body;
    std::optional<Arrangement> m_arrangement;
    QString m_builtKind;
    bool m_buttonsStacked = false;

    QLineEdit* m_name = nullptr;
    QHash<QString, QLineEdit*> m_amounts;
    QHash<QString, PlainLabel*> m_amountCaptions;
    QList<PlainLabel*> m_unitLabels;
    PlainLabel* m_valuesSubtitle = nullptr;
    PlainLabel* m_valuesHeading = nullptr;
    StatusPill* m_unitPill = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_valueType = nullptr;
    QList<ActiveTogglePill*> m_activeToggles;
    QList<PlainLabel*> m_displayNames;
    QWidget* m_headerIcon = nullptr;
    PlainLabel* m_statusText = nullptr;
    QList<StatusPill*> m_statePills;
    QList<StatusPill*> m_kindPills;
    QList<StatusPill*> m_valueTypePills;
    QWidget* m_allPanel = nullptr;
    ActiveTogglePill* m_allToggle = nullptr;
    PlainLabel* m_allText = nullptr;
    QWidget* m_chipsBlock = nullptr;
    QList<QAbstractButton*> m_chips;
    AppButtonBase* m_main = nullptr;
    AppButtonBase* m_delete = nullptr;
    AppButtonBase* m_cancel = nullptr;
};
