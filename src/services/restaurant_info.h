#pragma once

#include "helpers/async.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// The restaurant's name that titles the window and the receipts. One instance
// for the process; listeners are told of every change.
class RestaurantInfo : public QObject {
    Q_OBJECT
public:
    static inline const QString nameKey = QStringLiteral("admin_restaurant_name");
    static inline const QString defaultName = QStringLiteral("Restaurant");

    static RestaurantInfo& instance();
    static void resetForTests();

    QString name() const { return m_name; }

    // The saved name, else the profile's name (then saved), else the first
    // accessible branch's name (not saved).
    QCoro::Task<void> load();
    // Saves and shows a non-blank name; a blank one changes nothing.
    QCoro::Task<void> saveRestaurantName(QString name);
    // Back to "Restaurant"; the saved name is kept.
    void reset();
    // Removes the saved name, then reset().
    QCoro::Task<void> clear();

signals:
    void nameChanged(const QString& name);

private:
    RestaurantInfo() = default;
    void setName(const QString& name);
    // The first accessible branch's name, ignoring every failure.
    QCoro::Task<void> loadNameFromBackend();
    static QCoro::Task<QString> firstBranchName(QString accessToken);
    QString m_name = defaultName;
    // The question to the backend in flight (or last asked), and its token.
    SharedTask<QString> m_branchQuery;
    QString m_branchQueryToken;
    // The token whose answer gave a name, and that name.
    QString m_nameFoundFor;
    QString m_nameFound;
};
