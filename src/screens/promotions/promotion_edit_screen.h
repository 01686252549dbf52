#pragma once

// Adds a promotion to the selected branch, or changes or deletes one: the
// banner picture, the action a customer's tap opens, and its visibility.
// Closes with true after a save or a delete.

#include "models/promo_admin.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class ActiveTogglePill;
class AppButtonBase;
class PlainLabel;
class PromoImagePreview;
class PromoPickerField;
class PromotionEditState;
class QLineEdit;
class QProgressBar;
class ScreenBody;

class PromotionEditScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PromotionEditScreen(std::optional<PromoAdmin> promotion, QWidget* parent = nullptr);
    ~PromotionEditScreen() override;

    PromotionEditState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }

    QCoro::Task<void> pickActionType();
    QCoro::Task<void> pickActionTarget();
    QCoro::Task<void> deletePromotion();

    // How the page is laid out now.
    enum class Layout { narrow, wideOneColumn, wideTwoColumns };
    Layout layoutMode() const { return m_layout.value_or(Layout::narrow); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Layout wantedLayout() const;
    int contentWidth() const;
    void build();
    void refresh();
    QWidget* imageSection(bool wide);
    QWidget* actionSection();
    QWidget* visibilitySection(bool wide);
    QWidget* actionBar(bool wide);
    QWidget* sectionCard(QWidget* content, const QString& title, QWidget* trailing = nullptr);

    PromotionEditState* m_state;
    ScreenBody* m_body;
    std::optional<Layout> m_layout;
    PromoImagePreview* m_preview = nullptr;
    AppButtonBase* m_imageButton = nullptr;
    PromoPickerField* m_typeField = nullptr;
    QWidget* m_urlBlock = nullptr;
    QLineEdit* m_urlField = nullptr;
    QWidget* m_targetBlock = nullptr;
    QProgressBar* m_targetProgress = nullptr;
    PromoPickerField* m_itemField = nullptr;
    PromoPickerField* m_categoryField = nullptr;
    PlainLabel* m_noTargets = nullptr;
    PlainLabel* m_visibilityText = nullptr;
    ActiveTogglePill* m_toggle = nullptr;
    AppButtonBase* m_save = nullptr;
    AppButtonBase* m_delete = nullptr;
};
