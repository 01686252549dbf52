#pragma once

// The analytics cards' logic: the range a card shows, the branch it follows,
// its result with the process-wide cache per branch and range, and its loads
// (on start, on a range change and on a branch change; no timer).
//
// A load runs to its end even when the dashboard closes meanwhile and files
// its result in the cache under the branch and range it started with, so the
// next opening shows it at once; only its result on the closed card is
// dropped. A finished load is shown while its branch and range are current
// and no later-started load of them has been shown.

#include "client/admin_api_exception.h"
#include "helpers/async.h"
#include "screens/dashboard/dashboard_cache.h"
#include "screens/dashboard/dashboard_records.h"
#include "services/admin_session.h"
#include "services/screen_state.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class DashboardCardState : public ScreenState {
    Q_OBJECT
public:
    RevenueRange range() const { return m_range; }
    bool isLoading() const { return m_loading; }
    // The branch the dashboard gave (none: the console's API branch).
    std::optional<QString> branchId() const { return m_branchId; }
    QString effectiveBranchId() const;
    // "<branch>|<range name>".
    QString cacheKey() const { return cacheKey(m_range); }
    QString cacheKey(RevenueRange range) const;

    // Shows the cached result of the current key, then loads.
    void start();
    // A range pill: the cached result of the range at once (the shown one
    // stays when there is none), then a load.
    void selectRange(RevenueRange range);
    // The dashboard's branch: its cached result or none, then a load.
    void setBranchId(const std::optional<QString>& branchId);

    virtual bool hasResult() const = 0;
    // The placeholders stand in for the content: loading, without a result.
    bool showsSkeleton() const { return m_loading && !hasResult(); }
    // loadFailed(): the latest load of the current branch and range failed
    // and no result of theirs is shown: what is shown (if anything) is
    // another range's.
    std::optional<LoadFailure> loadFailure() const override;

    // One load of the current branch and range.
    QCoro::Task<void> loadResult(bool showSkeleton);
    // After a failed load of the current branch and range: loads it again
    // (nothing otherwise, nor while a load of it runs).
    QCoro::Task<void> retryLoad() override;

signals:
    // A load ended while the card was open (shown or not).
    void loadFinished();

protected:
    explicit DashboardCardState(QObject* parent = nullptr) : ScreenState(parent) {}

    // What the card says when its range could not be loaded.
    QString m_loadFailedText;

    // Nothing is shown that a load must keep (the top sellers count an empty
    // list as nothing).
    virtual bool hasShownContent() const { return hasResult(); }
    virtual bool cacheHas(const QString& key) const = 0;
    // Shows a copy of the cached entry of `key`.
    virtual void showCached(const QString& key) = 0;
    virtual void dropResult() = 0;
    // Fetches, files the result in the cache and applies it (see applyLoaded).
    virtual QCoro::Task<void> fetchAndApply(QString branchId, RevenueRange range, QString key, quint64 serial) = 0;
    // The range or branch changed.
    virtual void selectionReset() {}

    // Whether a load's result may be shown: its key is current and no
    // later-started load of it has been shown. Notes it as shown.
    bool takesResult(const QString& key, quint64 serial);
    void noteShown(const QString& key, quint64 serial);
    // The end of a load (success or failure): clears the loading state when
    // it was the latest load of the current key.
    void finishLoad(const QString& key, quint64 serial);
    void failLoad(const QString& key, quint64 serial, std::exception_ptr error);

private:
    RevenueRange m_range = RevenueRange::today;
    std::optional<QString> m_branchId;
    bool m_loading = true;
    bool m_started = false;
    QHash<QString, quint64> m_shownSerial;
    QHash<QString, quint64> m_latestSerial;
    // The key of the result shown ("" without one), and of the last failed load.
    QString m_shownKey;
    QString m_failedKey;
};

// A card state over a result type, with the cache of that type.
template <typename T>
class DashboardCardStateOf : public DashboardCardState {
public:
    // Reads the result of a branch and range from the backend.
    using Fetcher = std::function<QCoro::Task<T>(QString token, QString branchId, RevenueRange range)>;

    const std::optional<T>& result() const { return m_result; }
    bool hasResult() const override { return m_result.has_value(); }

    static dashboard::DashboardCache<T>& cache()
    {
        static dashboard::DashboardCache<T> entries;
        return entries;
    }

protected:
    DashboardCardStateOf(Fetcher fetcher, QObject* parent) : DashboardCardState(parent), m_fetcher(std::move(fetcher)) {}

    // A new result is shown.
    virtual void resultShown() {}

    bool cacheHas(const QString& key) const override { return cache().contains(key); }
    void showCached(const QString& key) override
    {
        if (const auto entry = cache().find(key)) {
            m_result = entry->value;
            noteShown(key, entry->serial);
        }
    }
    void dropResult() override { m_result.reset(); }

    QCoro::Task<void> fetchAndApply(QString branchId, RevenueRange range, QString key, quint64 serial) override
    {
        QPointer<DashboardCardState> self = this;
        const Fetcher fetcher = m_fetcher; // the load may outlive the card
        std::exception_ptr error;
        try {
            const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
            if (!token || token->trimmed().isEmpty())
                throw AdminApiException(QStringLiteral("You are signed out."), AdminApiException::Kind::sessionExpired);
            const QString accessToken = *token;
            // The result belongs to the member whose token fetches it.
            const QString member = dashboard::currentMember();
            // Outside the card's request scope: the result still fills the cache after a close.
            const auto fetch = [&] { return fetcher(accessToken, branchId, range); };
            const T value = co_await ScreenState::write(fetch);
            cache().store(key, value, serial, member);
            if (!self || self->isClosed())
                co_return;
            if (takesResult(key, serial)) {
                m_result = value;
                resultShown();
            }
            finishLoad(key, serial);
        } catch (...) {
            error = std::current_exception();
        }
        if (error && self && !self->isClosed())
            failLoad(key, serial, error);
    }

    std::optional<T> m_result;

private:
    Fetcher m_fetcher;
};

// Revenue by hour (today) or by day (the week, the month).
class RevenueHeatMapState : public DashboardCardStateOf<RevenueResult> {
public:
    static inline const QString loadFailedText = QStringLiteral("Could not load the revenue for this range.");

    explicit RevenueHeatMapState(QObject* parent = nullptr);

    static QCoro::Task<RevenueResult> fetchRevenue(QString token, QString branchId, RevenueRange range);
    // Delivered orders of the week or the month, page by page.
    static QCoro::Task<QList<Json>> fetchDeliveredOrdersForRange(QString token, QString branchId, RevenueRange range);
};

// The categories' share of sales, with the picked slice.
class SalesByCategoryState : public DashboardCardStateOf<SalesByCategoryResult> {
public:
    explicit SalesByCategoryState(QObject* parent = nullptr);

    int touchedIndex() const { return m_touchedIndex; }
    // Picks a category (-1: none).
    void setTouchedIndex(int index);

    static QCoro::Task<SalesByCategoryResult> fetchSales(QString token, QString branchId, RevenueRange range);

protected:
    void resultShown() override;
    void selectionReset() override { m_touchedIndex = -1; }

private:
    int m_touchedIndex = -1;
};

// The ten best sellers.
class TopSellersState : public DashboardCardStateOf<TopSellerList> {
public:
    explicit TopSellersState(QObject* parent = nullptr);

    static QCoro::Task<TopSellerList> fetchSellers(QString token, QString branchId, RevenueRange range);

protected:
    bool hasShownContent() const override { return m_result && !m_result->isEmpty(); }
};
