#pragma once

// The branch a screen shows, following the console-wide choice: the API
// selection of BranchService when it names a branch; otherwise the branch
// already shown while it still exists; otherwise the first branch of the list,
// which is then adopted as the console's choice. Listens to the branch list
// channel from start() until it goes, and signals a change of branch once.

#include "models/branch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class BranchSelection : public QObject {
    Q_OBJECT
public:
    explicit BranchSelection(QObject* parent = nullptr);

    // Reads the current choice and the known list, and follows later lists.
    void start();
    void stop();
    // Reads the console's choice again with the list at hand (a screen shown
    // again follows a choice made elsewhere meanwhile).
    void refresh();

    std::optional<QString> branchId() const { return m_branchId; }
    // The shown branch as the last list gave it; none when the list lacks it.
    std::optional<Branch> branch() const;
    const QList<Branch>& branches() const { return m_branches; }
    bool hasList() const { return m_hasList; }

    // Chooses `id` for this screen and for the console.
    void select(const QString& id);

    // The rule, on its own: the branch to show given the console's choice,
    // the branch shown now and the list.
    static std::optional<QString> choose(const std::optional<QString>& consoleChoice,
                                         const std::optional<QString>& shown, const QList<Branch>& branches);

signals:
    // The shown branch changed (to none when the list became empty).
    void branchChanged(const std::optional<QString>& branchId);
    // A new list arrived (the shown branch may be the same).
    void branchesChanged();

private:
    void apply(const QList<Branch>& branches, bool fromList);

    std::optional<QString> m_branchId;
    QList<Branch> m_branches;
    bool m_hasList = false;
    QMetaObject::Connection m_connection;
};
