/*
 * Holds the feedback page's data: the branch whose reviews are shown, the loaded reviews, the star
 * filter and the load status. start() reads the selected branch, subscribes to the branch stream
 * and launches load(), and onBranches() launches another load whenever the selection moves away
 * from what is shown. Each load runs as a coroutine that gets a token, settles on a UUID branch,
 * then fetches reviews, and a serial lets only the newest run write its result or its failure.
 * apply() turns failures into the error text that loadFailure() exposes. The static helpers format
 * a review's card text.
 */
#include "screens/feedback/feedback_state.h"

#include "client/admin_api_exception.h"
#include "client/branch_api_handler.h"
#include "client/review_api_handler.h"
#include "helpers/async.h"
#include "helpers/local_time.h"
#include "helpers/uuid_helper.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "services/user_feedback.h"

#include <QPointer>

namespace {

// The console's API branch id, trimmed, or an empty string when nothing is selected.
QString selectedApiId() { return BranchService::instance().selectedBranchIdForApi().value_or(QString()).trimmed(); }

} // namespace

FeedbackState::FeedbackState(QObject* parent) : ScreenState(parent) {}

void FeedbackState::start()
{
    m_branchId = selectedApiId();
    m_branches = BranchService::instance().branches();
    // Each later delivery of the branch list goes through onBranches(), which can start another
    // load.
    m_subscription = connect(BranchService::instance().branchesStream(), &BranchListChannel::published, this,
        [this](const QList<Branch>& branches) { onBranches(branches); });
    // Runs detached: the result reaches the view only through changed().
    spawnDetached(load());
}

void FeedbackState::close()
{
    // Stops deliveries before the base close, though onBranches() also checks isClosed() for any
    // that are already queued.
    disconnect(m_subscription);
    ScreenState::close();
}

void FeedbackState::onBranches(const QList<Branch>& branches)
{
    if (isClosed())
        return;
    m_branches = branches;
    // Lets headerSubtitle() tell an empty list that came from the stream ("No Branch") from one
    // not yet known ("Loading...").
    m_streamDelivered = true;
    const QString selected = selectedApiId();
    // The header may have adopted a branch chosen elsewhere without loading
    // it: the reviews shown are still the earlier branch's, so a delivery
    // that names the adopted branch loads it too.
    const bool shownIsStale = !selected.isEmpty() && !m_loadedBranchId.isEmpty() && selected != m_loadedBranchId;
    // Example: reviews of A are loaded and headerSubtitle() has already set m_branchId to B. The
    // first test is false but shownIsStale is true, so B is loaded.
    if (selected != m_branchId.trimmed() || shownIsStale) {
        m_branchId = selected;
        // Cleared so that headerSubtitle() looks the branch up again in the new list.
        m_branch.reset();
        spawnDetached(load());
    }
    emit changed();
}

QString FeedbackState::headerSubtitle()
{
    const QString selected = selectedApiId();
    if (!selected.isEmpty() && selected != m_branchId) {
        m_branchId = selected;
        m_branch.reset();
    }
    if (!m_branchId.isEmpty()) {
        // The lookup is redone on every call, so a branch renamed in a newer list shows its new
        // name; an id missing from the list leaves m_branch empty.
        m_branch.reset();
        for (const Branch& b : m_branches) {
            if (b.id() == m_branchId) {
                m_branch = b;
                break;
            }
        }
    }
    if (m_branch)
        return m_branch->name();
    if (m_branches.isEmpty())
        return m_streamDelivered ? QStringLiteral("No Branch") : QStringLiteral("Loading...");
    // The list is non-empty but has no entry with the shown id.
    return QStringLiteral("Loading...");
}

QList<CustomerReview> FeedbackState::visibleReviews() const
{
    // Filter 0 means All and returns the whole list.
    if (m_starFilter == 0)
        return m_reviews;
    QList<CustomerReview> visible;
    for (const CustomerReview& r : m_reviews) {
        if (r.stars() == m_starFilter)
            visible.append(r);
    }
    return visible;
}

void FeedbackState::setFilter(int stars)
{
    // With no change there is no signal, so the view does not rebuild.
    if (stars == m_starFilter)
        return;
    m_starFilter = stars;
    emit changed();
}

QCoro::Task<void> FeedbackState::load()
{
    if (isClosed())
        co_return;
    // The object may be destroyed while the coroutine is suspended; current() tests the pointer
    // before any member is touched.
    QPointer self = this;
    // Example: load 3 is waiting on its fetch when load 4 starts and sets the serial to 4. When
    // load 3 resumes, 3 != 4, so it returns without writing anything.
    const quint64 serial = ++m_loadSerial;
    // Only the newest load may apply what it gets.
    const auto current = [&] { return self && !isClosed() && serial == m_loadSerial; };
    // Set before the first await, so the view shows the loading state and loadFailure() stays
    // empty while this runs.
    m_loading = true;
    m_error.reset();
    emit changed();
    const auto read = [&]() -> QCoro::Task<void> {
        const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
        if (!current())
            co_return;
        // A missing or blank token raises sessionExpired, which reaches failed through runLoad.
        if (!token || token->trimmed().isEmpty())
            throw AdminApiException(signedOutMessage, AdminApiException::Kind::sessionExpired);
        BranchService& branches = BranchService::instance();
        co_await branches.ensureSelectedBranchLoaded();
        if (!current())
            co_return;
        branches.clearSelectedBranchIfInvalidForApi();
        QString id = selectedApiId();
        // A selection that is not a UUID is replaced by the first UUID branch in the cached list,
        // or else by the first one the server returns.
        if (!UuidHelper::isUuid(id)) {
            id.clear();
            for (const Branch& b : branches.branches()) {
                if (UuidHelper::isUuid(b.id().trimmed())) {
                    id = b.id().trimmed();
                    break;
                }
            }
            if (id.isEmpty()) {
                const auto fetchBranches = [&] { return BranchApiHandler::instance().fetchBranches(*token); };
                const QList<Json> all = co_await scoped(fetchBranches);
                if (!current())
                    co_return;
                for (const Json& b : all) {
                    const QString candidate = json::trimmedText(json::find(b, "id"));
                    if (UuidHelper::isUuid(candidate)) {
                        id = candidate;
                        break;
                    }
                }
            }
            if (UuidHelper::isUuid(id)) {
                branches.setSelectedBranchId(id);
                branches.setSelectedBranchIdForApi(id);
            }
        }
        // No UUID branch was found anywhere.
        if (id.isEmpty())
            throw AdminApiException(selectBranchMessage, AdminApiException::Kind::invalidRequest);
        m_branchId = id;
        // Stored before the reviews fetch, so it is set even when that fetch fails; onBranches()
        // compares it with the selection.
        m_loadedBranchId = id;
        const auto fetchReviews = [&] { return ReviewApiHandler::instance().fetchAdminReviews(*token, id); };
        const QList<Json> maps = co_await scoped(fetchReviews);
        if (!current())
            co_return;
        QList<CustomerReview> reviews;
        reviews.reserve(maps.size());
        for (const Json& map : maps)
            reviews.append(CustomerReview::fromApi(map));
        m_reviews = std::move(reviews);
        ++m_reviewsSerial;
        // A load that is no longer current returns before this line, so the newer load is the one
        // that clears m_loading.
        m_loading = false;
        emit changed();
    };
    const auto failed = [&](std::exception_ptr failure) {
        // A failure from a load that is no longer current is dropped, so it cannot hide a newer
        // result.
        if (current())
            apply(failure);
    };
    co_await runLoad(read, failed);
}

std::optional<ScreenState::LoadFailure> FeedbackState::loadFailure() const
{
    // Also empty while loading, even though load() has already cleared m_error.
    if (!m_error || !m_reviews.isEmpty() || m_loading)
        return std::nullopt;
    return LoadFailure{*m_error, errorTitle};
}

void FeedbackState::apply(std::exception_ptr failure)
{
    // The failure's own text is never shown: a bad gateway opens the shared
    // dialog (the view decides by the error), anything else the error state.
    report(UserMessage::failure(QString(), failure));
    // A service-unavailable failure leaves m_error empty, so no error state appears and only the
    // report is made.
    m_error = UserFeedback::isServiceUnavailableError(failure) ? std::nullopt : std::optional<QString>(errorMessage);
    m_loading = false;
    emit changed();
}

QString FeedbackState::ratingText(const CustomerReview& review)
{
    const double overall = review.overall();
    return overall > 0 ? QString::number(overall, 'f', 1) : QStringLiteral("--");
}

QString FeedbackState::orderLine(const CustomerReview& review)
{
    return QStringLiteral("Order #") + (review.orderNumber.isEmpty() ? QStringLiteral("--") : review.orderNumber);
}

QString FeedbackState::customerLine(const CustomerReview& review)
{
    return review.customerName.isEmpty() ? QStringLiteral("Customer") : review.customerName;
}

QString FeedbackState::phoneLine(const CustomerReview& review)
{
    return review.customerPhone.isEmpty() ? QStringLiteral("No phone") : review.customerPhone;
}

namespace {

QString noteLine(const char* what, qint64 rating, const QString& text)
{
    // Example: rating 4 with an empty note gives "Food (4/5): No note left".
    return QStringLiteral("%1 (%2/5): %3")
        .arg(QLatin1String(what))
        .arg(rating)
        .arg(text.isEmpty() ? QStringLiteral("No note left") : text);
}

} // namespace

QString FeedbackState::foodLine(const CustomerReview& review) { return noteLine("Food", review.foodRating, review.foodText); }

QString FeedbackState::riderLine(const CustomerReview& review)
{
    return noteLine("Rider", review.riderRating, review.riderText);
}

std::optional<QString> FeedbackState::dateLine(const CustomerReview& review)
{
    // Without a creation time there is no date, and the card leaves out its date line.
    if (!review.createdAt)
        return std::nullopt;
    return LocalTime::format(*review.createdAt, QStringLiteral("dd MMM yyyy, hh:mm a"));
}
