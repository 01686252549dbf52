#pragma once

// A screen's frame: its top bar and a scrolling column of content with the
// console's width limit, inside AdaptiveAdminScaffold (drawer or side panel,
// text scale on wide windows).
//
//     auto* body = new ScreenBody(QStringLiteral("Printers"), this);
//     body->setMaxContentWidth(860, 820);
//     body->contentLayout()->addWidget(card);

#include "models/drawer_dest.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AdaptiveAdminScaffold;
class AppIconButton;
class AppTopBar;
class QScrollArea;
class QVBoxLayout;

class ScreenBody : public QWidget {
    Q_OBJECT
public:
    // A pushed page (a back button leads the bar).
    explicit ScreenBody(const QString& title, QWidget* parent = nullptr);
    // A drawer destination (the drawer's menu button leads the bar).
    ScreenBody(const QString& title, DrawerDest dest, QWidget* parent = nullptr);

    AppTopBar* topBar() const { return m_bar; }
    AdaptiveAdminScaffold* scaffold() const { return m_scaffold; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The content column (margins follow the window: 14 at the sides when
    // narrow, 4 when the page frame already pads; spacing 10).
    QWidget* content() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_layout; }
    // Drops the content and starts an empty column (for screens that build
    // their content again on each change); the new column's layout.
    QVBoxLayout* resetContent();

    // A block that stays above the scrolling column (a search field, tabs);
    // the body takes it and pads it like the column. None removes it.
    void setHeader(QWidget* header);
    QWidget* header() const { return m_header; }

    // The widest the content gets on desktop and tablet windows (the page
    // frame's defaults: 1040 and 900). Narrow windows use the full width.
    void setMaxContentWidth(qreal desktop, std::optional<qreal> tablet = std::nullopt);

    // A "Refresh" icon button in the top bar that runs `reload` (the button
    // shows it loading), and F5 within the screen running it too.
    AppIconButton* addRefreshAction(std::function<QCoro::Task<void>()> reload);

    // Coalesced rebuilds, for screens that build their content again on each
    // change: scheduleRebuild() runs `rebuild` once on the next turn of the
    // event loop however often it is asked before, then emits settled().
    void setRebuild(std::function<void()> rebuild) { m_rebuild = std::move(rebuild); }
    void scheduleRebuild();
    bool isRebuildPending() const { return m_rebuildPending; }

signals:
    // A scheduled rebuild has been applied: the content shows the state.
    void settled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const QString& title, std::optional<DrawerDest> dest);
    void applyMargins();

    AppTopBar* m_bar = nullptr;
    AdaptiveAdminScaffold* m_scaffold = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_outer = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    std::function<void()> m_rebuild;
    bool m_rebuildPending = false;
};
