#pragma once

// What the two menu pages (Edit Menu, Menu & Stock) share: the branch whose
// menu they show, following the console's choice, and the load of that
// branch's items and of the categories. Each page's state reads the items
// into its own record.
//
// The branch: the console's API choice when it is a UUID; with none, the
// first branch of the list with a UUID id, stored as the choice; with no
// such branch at all, the items of no branch. A choice made elsewhere (the
// branch list's events, the page coming into view) reloads silently.
//
// A load applies its result only while no newer load has started: a slow
// load of the previous branch never shows its menu under the new one.

#include "helpers/json.h"
#include "models/branch.h"
#include "services/branch_selection.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One pill under an item's name: a price, a discount or a category.
struct MenuPill {
    enum class Kind {
        price,          // "PKR 849": the price paid, on the accent when discounted
        struckPrice,    // "MRP PKR 999", grey and struck through
        discount,       // "Discount 15%"
        category,       // the category's name, grey
    };
    QString text;
    Kind kind = Kind::price;
    bool accent = false; // the discounted price
    bool operator==(const MenuPill&) const = default;
};


class MenuScreenState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString genericFailureText = QStringLiteral("Something went wrong. Please try again.");
    static inline const QString loadingBranchText = QStringLiteral("Loading...");
    static inline const QString noBranchText = QStringLiteral("No Branch");
    // In place of the empty list when the menu could not be read and none
    // was read before (with Retry): an empty menu and a failed read differ.
    static inline const QString loadFailedText = QStringLiteral("Could not load the menu.");

    explicit MenuScreenState(QObject* parent = nullptr);

    // Reads the console's branch, follows the branch list and starts the
    // first (not silent) load.
    void start();
    void close() override;

    // The branch check of a list event or of the page coming into view: a
    // new console choice, or the first branch of the list when the shown one
    // is not in it, reloads silently.
    void checkBranch();

    // Reads the branch choice, the items and the categories. A silent load
    // leaves the loading flag as it is (the content stays on screen).
    QCoro::Task<void> loadData(bool silent = false);

    bool loading() const { return m_loading; }
    // The newest load failed and the page shows no items (a failed refresh
    // keeps the items shown, and says nothing in their place); none while a
    // load runs.
    std::optional<LoadFailure> loadFailure() const override;
    QCoro::Task<void> retryLoad() override;
    // Items are shown (read by an earlier load).
    virtual bool hasItems() const = 0;
    // Placeholders stand in for the content only while there is none.
    bool showsSkeleton() const { return loading() && !hasItems(); }
    // The API branch whose menu is shown; none when blank.
    std::optional<QString> branchId() const;
    const std::optional<Branch>& selectedBranch() const { return m_selectedBranch; }
    // The line under the title: the branch's name, "Loading..." or "No Branch".
    QString subtitle() const;
    const QList<Json>& categoryDocs() const { return m_categoryDocs; }
    // Loads started so far (tests tell a reload from none).
    int loadsStarted() const { return m_generation; }


protected:
    // Reads the fetched item maps into the page's records (in order).
    virtual void setItemMaps(const QList<Json>& maps) = 0;
    // After every applied load (a filter that lost its category falls back).
    virtual void afterLoad() {}

    // A token, or the session-expired failure.
    static QCoro::Task<QString> accessToken();

private:
    void setBranch(const QString& id);
    // The steps of load number `generation`: the branch, its items and the
    // categories, shown unless a newer load has started meanwhile.
    QCoro::Task<void> readMenu(QString token, int generation);

    BranchSelection m_branches;
    QString m_branchId;
    std::optional<Branch> m_selectedBranch;
    QList<Json> m_categoryDocs;
    bool m_loading = true;
    int m_generation = 0;
};
