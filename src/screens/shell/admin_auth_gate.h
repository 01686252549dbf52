#pragma once

#include "models/admin_profile.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

// The home page of the console: loads the stored session once and shows the
// sign-in screen, or the role's first working screen.
class AdminAuthGate : public QWidget {
    Q_OBJECT
public:
    explicit AdminAuthGate(QWidget* parent = nullptr);

    static inline const QString unreachableHeading = QStringLiteral("Could not reach the backend");
    static inline const QString unreachableText =
        QStringLiteral("You are still signed in. Check the connection, then try again.");

    // What the gate shows now (the loading page, the sign-in screen or the first screen).
    QWidget* content() const { return m_content; }
    bool isLoading() const { return m_loading; }

    // Called after the frame that first shows a signed-in member's screen,
    // while the gate is still shown (menu warm-up and the update check).
    using SignedInHook = std::function<void(QWidget* gate, const AdminProfile& profile)>;
    static void setSignedInHook(SignedInHook hook);

signals:
    void contentChanged(QWidget* content);

private:
    QCoro::Task<void> load();
    void setContent(QWidget* content);
    QWidget* unreachablePage();

    QStackedLayout* m_stack = nullptr;
    QWidget* m_content = nullptr;
    bool m_loading = true;
};
