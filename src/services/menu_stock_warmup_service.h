#pragma once

// Loads the pictures of the selected branch's menu into the image cache in
// the background, right after an owner or a branch manager has been let in,
// so that the menu pages show them at once. One warm-up per restaurant and
// branch for the life of the process (also after a failure or a sign-out).
// Nothing of it reaches the user.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class MenuStockWarmupService {
public:
    static inline const QString failureLogText = QStringLiteral("Menu stock warmup failed");

    static MenuStockWarmupService& instance();
    // Forgets the warm-ups begun (tests only).
    static void resetForTests();

    // Runs one warm-up unless one of the same scope has begun. `context` is
    // the page that asked: once it is gone, the run stops.
    QCoro::Task<void> warmup(QPointer<QObject> context);

    // "<restaurant id>::<branch id>" of the last warm-up begun.
    QString scopeKey() const { return m_scopeKey; }
    bool hasStarted() const { return m_started; }

private:
    MenuStockWarmupService() = default;

    bool m_started = false;
    QString m_scopeKey;
};
