#pragma once

// The customer feedback page without its widgets: the branch it shows
// (following the console-wide choice), the loads of its reviews, the star
// filter and the header's branch line.

#include "models/branch.h"
#include "models/customer_review.h"
#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class FeedbackState final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedbackState)
public:
    static inline const QString errorTitle = QStringLiteral("Unable to load feedback");
    static inline const QString errorMessage = QStringLiteral("Unable to load feedback right now.");
    static inline const QString signedOutMessage = QStringLiteral("You are signed out.");
    static inline const QString selectBranchMessage = QStringLiteral("Select a branch first.");

    explicit FeedbackState(QObject* parent = nullptr);

    // Reads the selected branch, follows the branch stream and starts the
    // first load.
    void start();
    void close() override;

    int starFilter() const { return m_starFilter; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // The last load failed and no reviews are shown (a failed refresh keeps
    // the list): the title and text in their place, with Retry.
    std::optional<LoadFailure> loadFailure() const override;
    QCoro::Task<void> retryLoad() override { return load(); }
    const QList<CustomerReview>& reviews() const { return m_reviews; }
    // Counts the successful loads: the list shown changes only with it.
    quint64 reviewsSerial() const { return m_reviewsSerial; }
    const QString& branchId() const { return m_branchId; }
    // The reviews the filter lets through: all under 0, else those whose
    // rounded overall equals the star count.
    QList<CustomerReview> visibleReviews() const;

    // Changes the filter; the same value again changes nothing.
    void setFilter(int stars);

    // Loads the shown branch's reviews (the first UUID branch when the
    // selection has none, which then becomes the console's choice). Only the
    // newest load applies its result. Never raises.
    QCoro::Task<void> load();

    // The header's second line: the branch's name, "Loading..." while it is
    // not known yet, "No Branch" when the list is empty. A selection changed
    // elsewhere is adopted here without a load.
    QString headerSubtitle();

    // The texts of a review's card.
    static QString ratingText(const CustomerReview& review); // "4.5", "--" when not above 0
    static QString orderLine(const CustomerReview& review);  // "Order #1042", "Order #--"
    static QString customerLine(const CustomerReview& review);
    static QString phoneLine(const CustomerReview& review);
    static QString foodLine(const CustomerReview& review);
    static QString riderLine(const CustomerReview& review);
    static std::optional<QString> dateLine(const CustomerReview& review);

private:
    void onBranches(const QList<Branch>& branches);
    void apply(std::exception_ptr failure);

    int m_starFilter = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<CustomerReview> m_reviews;
    QString m_branchId;
    QString m_loadedBranchId; // the branch of the newest load that got as far as asking for reviews
    std::optional<Branch> m_branch;
    QList<Branch> m_branches;
    bool m_streamDelivered = false;
    quint64 m_loadSerial = 0;
    quint64 m_reviewsSerial = 0;
    QMetaObject::Connection m_subscription;
};
