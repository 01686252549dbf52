#pragma once

// The page frame of every screen. It decides, from the window's logical width
// alone, between a narrow layout (slide-in drawer, full-width body) and a wide
// layout (fixed navigation side panel beside a framed, width-limited body).

#include "widgets/keyboard_habits.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QScrollBar;
class QVariantAnimation;

// Metrics of the side-panel layout for one width class.
struct SidePanelMetrics {
    qreal outerGap;
    qreal bodyRadius;
    qreal panelWidth;
};

// The denser look of wide windows (adaptiveDensity).
struct DenseTheme {
    int toolbarHeight;  // app bar height
    qreal density;      // visual density, both directions (0 = standard)
    qreal textScale;
};

class AdaptiveAdminScaffold : public QWidget {
    Q_OBJECT
public:
    // Builds the page's drawer; `asPanel` is true for the fixed side panel.
    using DrawerBuilder = std::function<QWidget*(QWidget* parent, bool asPanel)>;

    explicit AdaptiveAdminScaffold(QWidget* body = nullptr, QWidget* parent = nullptr);
    ~AdaptiveAdminScaffold() override;

    // --- width classes and metrics (w = the window's logical width) ---
    static bool isTablet(double w) { return w >= 768; }
    static bool isDesktop(double w) { return w >= 1180; }
    static bool isWideDesktop(double w) { return w >= 1450; }
    static qreal compactScale(double w);
    static qreal adaptivePagePadding(double w); // each side, horizontal only
    // The width the body may take; none below 768 (the body is unchanged there).
    static std::optional<qreal> adaptiveBodyWidth(double w, qreal desktopMaxWidth = 1040, qreal tabletMaxWidth = 900);
    static std::optional<DenseTheme> adaptiveDensity(double w);
    static SidePanelMetrics sidePanelMetrics(double w); // meaningful from 768
    static bool usesSidePanel(double w, bool hasDrawer) { return hasDrawer && isTablet(w); }

    // The window width of `widget` (its top-level window's width).
    static double windowWidthOf(const QWidget* widget);
    // The page frame that encloses `widget`, if any.
    static AdaptiveAdminScaffold* of(const QWidget* widget);

    // The leading app-bar control: a menu button that opens the slide-in
    // drawer of the enclosing page frame. It shows itself below 768 px only.
    static QWidget* drawerLeading(QWidget* parent = nullptr);

    // --- parameters ---
    void setAppBar(QWidget* appBar);
    void setBody(QWidget* body);
    void setBottomNavigationBar(QWidget* bar);
    void setFloatingActionButton(QWidget* button);
    void setDrawerBuilder(DrawerBuilder builder);
    // Accepted for compatibility; the page background stays the theme's.
    void setBackgroundColor(const QColor&) {}
    void setResizeToAvoidBottomInset(bool on) { m_resizeToAvoidBottomInset = on; }
    // The body's scroll area that scrolls the page. Where the body is held
    // narrower than the frame, its scroll bar is shown at the frame's right
    // edge instead of in the middle of the page.
    void setPageScrollArea(QAbstractScrollArea* area);
    // The bar at the frame's edge (shown only while it stands for the page's own).
    QScrollBar* edgeScrollBar() const { return m_edgeBar; }
    void setTabletMaxWidth(qreal w);
    void setDesktopMaxWidth(qreal w);
    qreal tabletMaxWidth() const { return m_tabletMaxWidth; }
    qreal desktopMaxWidth() const { return m_desktopMaxWidth; }

    QWidget* appBar() const { return m_appBar; }
    QWidget* body() const { return m_body; }

    // --- state of the current layout (for tests and the drawer) ---
    bool hasSidePanel() const { return m_panel && m_panel->isVisible(); }
    QWidget* sidePanel() const { return m_panel; }
    QWidget* bodyFrame() const { return m_frame; }
    QRect bodyGeometry() const; // the body's geometry in this widget's coordinates

    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();
    QWidget* slideInDrawer() const { return m_drawer; }

    // The tag that marks the persistent side panel across page transitions.
    static inline const char* const persistentNavigationTag = "admin-persistent-navigation";

protected:
    // While the slide-in drawer is open, Tab and Backtab go round its entries only.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    bool updatesHeldByQt() const;
    void ensureLayoutMode(bool sidePanel);
    void layoutDrawer();
    void layoutEdgeScrollBar();

    QPointer<QWidget> m_appBar;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_bottomBar;
    QPointer<QWidget> m_fab;
    DrawerBuilder m_drawerBuilder;
    bool m_resizeToAvoidBottomInset = true;
    qreal m_tabletMaxWidth = 900;
    qreal m_desktopMaxWidth = 1040;

    QWidget* m_bodyHost = nullptr;   // holds the body, centres and limits it
    QWidget* m_frame = nullptr;      // the rounded body frame of the wide layout
    QPointer<QWidget> m_panel;       // the side panel (wide layout)
    QList<QWidget*> drawerTabStops() const;
public:
    // The page's tab stops in reading order (those hidden or disabled included).
    QList<QWidget*> pageTabStops() const;
    // Moves the focus to the next (previous) stop as Tab (Backtab) does.
    bool moveFocus(bool next);
private:

    QPointer<QWidget> m_drawer;      // the slide-in drawer (narrow layout)
    keyboard_habits::Place m_beforeDrawer; // where the keys were before the drawer opened
    QWidget* m_scrim = nullptr;      // dims the page under the open drawer
    QVariantAnimation* m_drawerAnim = nullptr;
    qreal m_drawerProgress = 0;      // 0 closed .. 1 open
    bool m_drawerOpen = false;
    QPointer<QAbstractScrollArea> m_pageScroll;
    QScrollBar* m_edgeBar = nullptr;
    std::optional<bool> m_mode;      // the layout built last (true: side panel)
    bool m_modeSwitchPending = false; // a switch waits for Qt to give the updates back
    qreal m_appliedScale = -1;
};
