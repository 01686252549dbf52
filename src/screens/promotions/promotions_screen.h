#pragma once

// The promotions of the selected branch: the banners in their order, dragged
// by their handles into a new order that is saved at once, and the editor
// opened to add, change or delete one.

#include "models/promo_admin.h"
#include "services/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppElevatedButton;
class AppIconButton;
class PromotionsState;
class ReorderList;
class ScreenBody;

class PromotionsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PromotionsScreen(QWidget* parent = nullptr);
    ~PromotionsScreen() override;

    PromotionsState* state() const { return m_state; }
    ReorderList* list() const { return m_list; }
    ScreenBody* body() const { return m_body; }
    bool isWide() const;

    // Pushes the editor for `promo` (none: a new one) and reloads after a save.
    QCoro::Task<void> openEditor(std::optional<PromoAdmin> promo);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    // An "Add Promotion" button that opens the editor for a new promotion.
    AppElevatedButton* addButton(const QString& objectName);
    QWidget* buildToolbar();
    QWidget* buildList(bool compact);
    QWidget* skeletonTile(bool compact);
    void addPromotion();

    PromotionsState* m_state;
    ScreenBody* m_body;
    // The shown promotions, keyed by id.
    KeyedListModel<PromoAdmin>* m_model;
    ReorderList* m_list = nullptr; // in the current content; none while it shows no list
    AppIconButton* m_addAction = nullptr;
    AppElevatedButton* m_fab = nullptr;
    std::optional<bool> m_builtWide;
    bool m_rebuildQueued = false;
};
