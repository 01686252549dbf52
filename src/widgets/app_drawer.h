#pragma once

// The console's navigation menu: the destinations the signed-in role may open
// and a logout entry at the bottom. A slide-in drawer on narrow windows, the
// fixed side panel of AdaptiveAdminScaffold from 768 px. It keeps no state:
// its screen builds it anew.

#include "models/drawer_dest.h"
#include "theme/app_paint.h"
#include "widgets/adaptive_admin_scaffold.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class AppDrawer : public QWidget {
    Q_OBJECT
public:
    using SelectHandler = std::function<void(DrawerDest)>;
    using LogoutHandler = std::function<QCoro::Task<void>()>;

    static inline const QString sectionTitle = QStringLiteral("NAVIGATION");
    static inline const QString brandTitle = QStringLiteral("Quorvel");
    static inline const QString brandSubtitle = QStringLiteral("Admin Console");
    static inline const QString logoutText = QStringLiteral("Logout");

    AppDrawer(DrawerDest current, SelectHandler onSelect, QList<DrawerDest> allowed, LogoutHandler onLogout,
              bool asPanel, QWidget* parent = nullptr);

    // The drawer of a main screen: AppNav's selection step, the role's
    // destinations and AppNav's sign-out.
    static AdaptiveAdminScaffold::DrawerBuilder builderFor(DrawerDest current);
    // The same with a fixed list of destinations (the deliveries screen).
    static AdaptiveAdminScaffold::DrawerBuilder builderFor(DrawerDest current, QList<DrawerDest> allowed);

    static QString routeFor(DrawerDest dest);
    static QString labelFor(DrawerDest dest);  // "" for debugging (no entry)
    static QString valueName(DrawerDest dest); // "menuStock"
    static AppGlyph glyphFor(DrawerDest dest);

    DrawerDest current() const { return m_current; }
    bool asPanel() const { return m_asPanel; }
    bool isCompact() const { return m_compact; }
    // The destinations listed, in drawer order.
    QList<DrawerDest> listedDests() const;
    QStringList entryLabels() const;
    QAbstractButton* entryFor(DrawerDest dest) const;
    QAbstractButton* logoutEntry() const { return m_logout; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // On a short window the entries get tighter (down to a floor) so that
    // every destination shows without scrolling.
    void fitEntries();

    DrawerDest m_current;
    SelectHandler m_onSelect;
    LogoutHandler m_onLogout;
    bool m_asPanel;
    bool m_compact;
    QList<QPair<DrawerDest, QAbstractButton*>> m_entries;
    QAbstractButton* m_logout = nullptr;
    QWidget* m_list = nullptr;
    QWidget* m_listScroll = nullptr;
    int m_entryHeight = 0;      // the entries' own height
    int m_tightEntryHeight = 0; // the least they get on a short window
};
