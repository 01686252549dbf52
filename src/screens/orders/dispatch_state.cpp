#include "screens/orders/dispatch_state.h"

#include "client/admin_api_exception.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "helpers/async.h"
#include "helpers/local_time.h"

#include <QPointer>
#include <QTimer>

DispatchState::ListInfo DispatchState::infoFor(AdminOrderBucket bucket)
{
    if (bucket == AdminOrderBucket::dispatched)
        return {QStringLiteral("Dispatched"), order_record::action::markDelivered, QStringLiteral("Mark Delivered"),
                QColor(0xFF, 0x57, 0x22)};
    return {QStringLiteral("Ready"), order_record::action::dispatch, QStringLiteral("Dispatch"), QColor(0x16, 0xA3, 0x4A)};
}

DispatchState::DispatchState(QObject* parent) : ScreenState(parent)
{
    m_branchId = BranchService::instance().selectedBranchIdForApi();
}

DispatchState::~DispatchState() = default;

void DispatchState::close()
{
    if (m_watch)
        m_watch->stop();
    m_branch.stop();
    ScreenState::close();
}

std::optional<ScreenState::LoadFailure> DispatchState::loadFailure() const
{
    if (view() != View::error)
        return std::nullopt;
    return LoadFailure{pollFailedText, errorText, false};
}

DispatchState::View DispatchState::view() const
{
    if (m_error)
        return View::error;
    if (!m_received && m_rows.isEmpty())
        return View::skeleton;
    return m_rows.isEmpty() ? View::empty : View::list;
}

void DispatchState::start()
{
    if (isClosed() || m_started)
        return;
    m_started = true;
    m_branch.start();
    m_branchId = m_branch.branchId();
    // A list delivery refetches the list shown; when it also moves the branch,
    // branchesChanged comes first and has already followed it.
    connect(&m_branch, &BranchSelection::branchesChanged, this, [this] { followBranch(m_branch.branchId()); });
    connect(&m_branch, &BranchSelection::branchChanged, this, [this](const std::optional<QString>& id) {
        if (id != m_branchId)
            followBranch(id);
    });
    restartWatch();
}

void DispatchState::followBranch(const std::optional<QString>& branchId)
{
    if (isClosed())
        return;
    m_branchId = branchId;
    restartWatch();
}

void DispatchState::selectBucket(AdminOrderBucket bucket)
{
    if (isClosed())
        return;
    m_bucket = bucket;
    restartWatch();
}

void DispatchState::restartWatch()
{
    // Only the newest watch polls; the rows shown stay until it answers. It
    // polls under the page's scope: closing the page aborts its fetch. A
    // restart for the list already shown (a branch-list delivery) refetches
    // without redrawing the cards, and its answer redraws only when it differs.
    const std::pair<QString, AdminOrderBucket> listFor{m_branchId.value_or(QString()).trimmed(), m_bucket};
    const View before = view();
    const auto watch = [this] {
        return OrderService::instance().watchOrders(m_branchId, m_bucket, AdminOrderTimeFilter::all, 20);
    };
    m_watch = scoped(watch);
    m_received = false;
    ++m_watchesStarted;
    connect(m_watch.get(), &OrderWatch::ordersReceived, this, [this, listFor](const QList<Json>& orders) {
        const View shown = view();
        const bool same = !m_error && m_rowsFor == listFor && orders == m_rows;
        m_rows = orders;
        m_error = nullptr;
        m_received = true;
        m_rowsFor = listFor;
        if (same && view() == shown)
            return;
        emit changed();
    });
    connect(m_watch.get(), &OrderWatch::errorOccurred, this, [this](std::exception_ptr error) {
        m_rows.clear();
        m_rowsFor.reset();
        m_error = error;
        m_received = true;
        emit changed();
        // After the frame: a bad gateway offers the shared dialog; nothing else is said.
        QPointer<DispatchState> self = this;
        QTimer::singleShot(0, this, [self, error] {
            if (self)
                self->report(UserMessage::failure(QString(), error));
        });
    });
    m_watch->start();
    if (m_rowsFor != listFor || view() != before)
        emit changed();
}

QCoro::Task<void> DispatchState::setAction(QString orderId, QString action)
{
    // A write: it runs to its end on the backend even when the page closes.
    const auto send = [&] { return OrderService::instance().updateOrderAction(action, orderId); };
    const std::optional<Json> updated = co_await write(send);
    if (!updated)
        throw AdminApiException(notUpdatedText, AdminApiException::Kind::sessionExpired);
    spawnDetached(LiveOrderAlarmService::instance().refreshNow());
}

QCoro::Task<void> DispatchState::runAction(QString orderId, QString action, QString actionLabel)
{
    const ActionGuard::Ticket ticket = actions().begin(orderId.trimmed());
    if (!ticket)
        co_return; // this order's action is still running
    QPointer<DispatchState> self = this;
    std::exception_ptr failure;
    const auto send = [&]() -> QCoro::Task<void> { co_await setAction(orderId, action); };
    const auto failed = [&](std::exception_ptr error) { failure = error; };
    const bool done = co_await runLoad(send, failed);
    if (!self || isClosed())
        co_return;
    if (done) {
        reportInfo(actionLabel + QStringLiteral(" done."));
        co_return;
    }
    // The backend refused the move (409: the order is no longer where the
    // list showed it): the order is read again, and the person is told
    // where it is now, as the live orders page does.
    if (refused(failure)) {
        QString shown;
        for (const Json& row : std::as_const(m_rows)) {
            if (rowId(row).trimmed() == orderId.trimmed())
                shown = order_record::normalizeStatus(rowStatus(row));
        }
        const auto read = [&] { return OrderService::instance().fetchOrderDetailsOrNone(orderId); };
        const std::optional<Json> details = co_await scoped(read);
        if (!self || isClosed())
            co_return;
        const QString reported = details ? order_record::statusOf(*details) : QString();
        if (!reported.isEmpty()) {
            const QString label = order_record::statusLabel(reported);
            if (reported == order_record::statusAfterAction(action).value_or(QString()))
                reportInfo(QStringLiteral("Order is now %1.").arg(label));
            else if (reported != shown)
                reportInfo(QStringLiteral("Order changed to %1. Please try again.").arg(label));
            else
                reportInfo(QStringLiteral("Order is %1: %2 is not possible now.").arg(label, actionLabel));
            co_return;
        }
    }
    report(UserMessage::hidden(failure));
}

bool DispatchState::refused(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AdminApiException& e) {
        return e.statusCode() == 409;
    } catch (...) {
        return false;
    }
}

QString DispatchState::rowStatusText(const Json& row)
{
    const QString status = rowStatus(row);
    return status.trimmed().isEmpty() ? status : order_record::statusLabel(status);
}

QString DispatchState::rowId(const Json& row) { return json::textOf(json::find(row, "id")); }
QString DispatchState::rowNumber(const Json& row) { return json::textOf(json::find(row, "orderNumber")); }
QString DispatchState::rowStatus(const Json& row) { return json::textOf(json::find(row, "status")); }

QDateTime DispatchState::rowCreated(const Json& row)
{
    if (const std::optional<QDateTime> t = LocalTime::parse(json::find(row, "createdAt")))
        return *t;
    return QDateTime::currentDateTime();
}
