#pragma once

// The template manager: variation templates and add-on groups on two tabs,
// as tiles that open the editor, with the deletion after the name has been
// typed. A pushed page without a result; TemplateListState holds its logic.

#include "screens/templates/template_list_state.h"
#include "widgets/card_panel.h"
#include "widgets/tap_tile.h"
#include "widgets/tile_grid.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>

class AppElevatedButton;
class AppIconButton;
class CardPanel;
class ChipTabBar;
class MessageState;
class PlainLabel;
namespace ui {
class ElidedLabel;
}
class ScreenBody;
class Spinner;
class StatusPill;
class QVBoxLayout;

// One template or group: its name, its pill, and the edit and delete buttons.
// A click anywhere else on the tile opens the editor too (clicked()).
class TemplateTile : public TapTile {
    Q_OBJECT
public:
    static constexpr int compactHeight = 88;

    TemplateTile(bool compact, QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& pill);
    void setDeleting(bool deleting);
    bool isDeleting() const { return m_deleting; }
    QString title() const;
    QString pill() const;

    AppIconButton* editButton() const { return m_edit; }
    AppIconButton* deleteButton() const { return m_delete; }
    Spinner* deleteSpinner() const { return m_spinner; }

private:
    bool m_compact;
    bool m_deleting = false;
    ui::ElidedLabel* m_title = nullptr;
    StatusPill* m_pill = nullptr;
    AppIconButton* m_edit = nullptr;
    AppIconButton* m_delete = nullptr;
    Spinner* m_spinner = nullptr;
};

// The tiles of the shown tab in columns (compact form) or one column.
class TemplateTileFlow : public TileGrid {
    Q_OBJECT
public:
    explicit TemplateTileFlow(QWidget* parent = nullptr);

    void setCompact(bool compact);

    // 3 columns from 1040 pixels, 2 from 680, else 1 (compact form).
    static int columnsFor(int width);
    // 8 pixels between tiles in one column, 10 otherwise; 12 in the phone form.
    static int gapFor(int columns, bool compact);

protected:
    int columnsAt(int width) const override { return m_compact ? columnsFor(width) : 1; }
    int gapAt(int columns) const override { return gapFor(columns, m_compact); }

private:
    bool m_compact = true;
};

class TemplateScreen : public QWidget {
    Q_OBJECT
public:
    explicit TemplateScreen(int initialTab = TemplateListState::variationTab, QWidget* parent = nullptr);
    ~TemplateScreen() override;

    TemplateListState* state() const { return m_state; }

    // The toolbar's tabs: 420 pixels, or 54 % of a toolbar under 860.
    static int tabsWidthFor(int toolbarWidth);
    // The create button: 230 pixels, or 178 in a toolbar under 860.
    static int createButtonWidthFor(int toolbarWidth);

    bool isCompact() const { return m_compact; }
    ChipTabBar* tabs() const { return m_tabs; }
    CardPanel* toolbar() const { return m_toolbar; }
    PlainLabel* countChip() const { return m_count; }
    AppElevatedButton* createButton() const { return m_create; }
    AppIconButton* refreshButton() const { return m_refresh; }
    TemplateTileFlow* tileFlow() const { return m_flow; }
    MessageState* messageState() const { return m_message; }
    // The tiles of the shown tab, in list order.
    QList<TemplateTile*> tiles() const;
    TemplateTile* tile(const QString& name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void arrange();
    void refresh();
    void syncTiles();
    QCoro::Task<bool> openEditor(EditTemplateArgs args);
    QCoro::Task<bool> confirmDelete(QString message, QString name, QString title);

    TemplateListState* m_state = nullptr;
    bool m_compact = true;
    bool m_arranged = false;
    ScreenBody* m_body = nullptr;
    CardPanel* m_toolbar = nullptr;
    QWidget* m_toolbarRow = nullptr;
    ChipTabBar* m_tabs = nullptr;
    PlainLabel* m_count = nullptr;
    AppElevatedButton* m_create = nullptr;
    AppIconButton* m_refresh = nullptr;
    QWidget* m_bottomBar = nullptr;
    TemplateTileFlow* m_flow = nullptr;
    MessageState* m_message = nullptr;
    QHash<QString, QPointer<TemplateTile>> m_variationTiles;
    QHash<QString, QPointer<TemplateTile>> m_addonTiles;
    QString m_shownCount;
};
