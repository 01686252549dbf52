#pragma once

// Menu & Stock: every item of the branch in tiles (with the availability
// and featured switches) or list rows, with the tabs, the search, the
// featured and total counts and the layout selector. A thin view over
// MenuStockState.

#include "screens/menu/menu_stock_state.h"
#include "screens/menu/menu_stock_tiles.h"
#include "widgets/load_failure_view.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppIconButton;
class ChipTabBar;
class MenuSearchField;
class PlainLabel;
class QVBoxLayout;
class ScreenBody;

class MenuStockScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuStockScreen(QWidget* parent = nullptr);
    ~MenuStockScreen() override;

    MenuStockState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    MenuSearchField* searchField() const { return m_search; }
    ChipTabBar* tabs() const { return m_tabs; }
    PlainLabel* featuredCountLabel() const { return m_featuredCount; }
    PlainLabel* totalCountLabel() const { return m_totalCount; }
    QWidget* layoutSelector() const { return m_layoutSelector; }
    AppIconButton* layoutButton(MenuLayoutMode mode) const;
    // The empty text under the sections.
    MessageState* messageState() const { return m_message; }
    // A failed read with Retry, in place of the sections.
    LoadFailureView* failureView() const { return m_failure; }
    // What the content shows now.
    QList<MenuStockTile*> tiles() const;
    QList<MenuStockRow*> rows() const;
    QList<StockTileGrid*> grids() const;
    QStringList sectionTitles() const;
    MenuStockTile* tile(const QString& name) const;
    bool showsSkeleton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildLayoutSelector();
    void refresh();
    void syncContent();
    void updateShownItems(const QList<StockSection>& sections, bool listRows);
    // The empty text, the failed read with Retry, or nothing under the sections.
    void syncMessage(const QList<StockSection>& sections);
    void clearSections();
    void showSkeleton(bool listRows);
    void addRows(const StockSection& section, QSet<QString>* used);
    void addGrid(const StockSection& section, QSet<QString>* used);
    void dropUnused(const QSet<QString>& used, bool listRows);
    void refreshBusy(const QString& actionId);
    bool useListRows() const;

    MenuStockState* m_state = nullptr;
    ScreenBody* m_body = nullptr;
    MenuSearchField* m_search = nullptr;
    ChipTabBar* m_tabs = nullptr;
    QStringList m_tabLabels;
    bool m_syncingTabs = false;
    QWidget* m_statRow = nullptr;
    QWidget* m_featuredPill = nullptr;
    QWidget* m_totalPill = nullptr;
    PlainLabel* m_featuredCount = nullptr;
    PlainLabel* m_totalCount = nullptr;
    QWidget* m_layoutSelector = nullptr;
    QHash<int, AppIconButton*> m_layoutButtons;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    MessageState* m_message = nullptr;
    LoadFailureView* m_failure = nullptr;
    QString m_shownStructure;
    QHash<QString, QPointer<MenuStockTile>> m_tilePool;
    QHash<QString, QPointer<MenuStockRow>> m_rowPool;
    QList<QWidget*> m_skeletonTiles;
};
