/*
 * Keeps the shown banner list and drives its loading and saving. loadPromos fetches the branch's
 * banners and orders them. drop moves a row locally and starts persistOrder without waiting.
 * editorClosed reloads after the editor saved. Every coroutine holds a QPointer to the state and
 * checks it, and isClosed(), after each await before touching the list. The order save runs under
 * the actions() ticket keyed orderSaveAction, which is what isSavingOrder reports and why drop
 * refuses during a save.
 */
#include "screens/promotions/promotions_state.h"

#include "client/promotion_api_handler.h"
#include "helpers/async.h"
#include "screens/promotions/promotion_access.h"
#include "widgets/app_feedback.h"
#include "widgets/reorder_drop.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>

PromotionsState::PromotionsState(QObject* parent) : ScreenState(parent) {}

void PromotionsState::start() { spawnDetached(loadPromos()); }

int PromotionsState::activeCount() const
{
    return int(std::count_if(m_promos.cbegin(), m_promos.cend(), [](const PromoAdmin& p) { return p.active; }));
}

void PromotionsState::reportGenericFailure(std::exception_ptr error)
{
    report(UserMessage::failure(AppFeedback::genericErrorText, std::move(error)));
}

QCoro::Task<void> PromotionsState::loadPromos()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        const PromotionAccess access = co_await PromotionAccess::require();
        if (!self || isClosed())
            co_return;
        const auto fetch = [&] {
            return PromotionApiHandler::instance().fetchManageBranchBanners(access.accessToken, access.branchId);
        };
        const QList<Json> rows = co_await scoped(fetch);
        if (!self || isClosed())
            co_return;
        m_promos = orderedPromos(rows);
        // A fresh load matches the backend, so any unsaved order change no longer applies.
        m_orderDirty = false;
    };
    co_await runLoad(m_loading, steps);
}

bool PromotionsState::drop(int oldIndex, int newIndex)
{
    // A false answer makes the screen rebuild, so the row springs back.
    if (isSavingOrder() || isClosed())
        return false;
    if (!reorder::applyDrop(m_promos, oldIndex, newIndex))
        return false;
    m_orderDirty = true;
    emit changed();
    spawnDetached(persistOrder());
    return true;
}

QCoro::Task<void> PromotionsState::persistOrder()
{
    // Nothing was reordered since the last save or load.
    if (!m_orderDirty)
        co_return;
    ActionGuard::Ticket ticket = actions().begin(orderSaveAction);
    // An empty ticket means a save under this key is already running.
    if (!ticket)
        co_return;
    QPointer self = this;
    // Lets the page show that a save is running.
    emit changed();
    // The order is taken now: once started, the save runs to its end even
    // when the page closes meanwhile.
    const QList<PromoAdmin> desired = m_promos;
    QStringList bannerIds;
    for (const PromoAdmin& p : desired)
        bannerIds << p.id;
    std::exception_ptr failure;
    try {
        const PromotionAccess access = co_await PromotionAccess::require();
        const auto save = [&] {
            return PromotionApiHandler::instance().bulkUpdateBranchBannerDisplayOrder(
                access.accessToken, bannerIds, access.branchId);
        };
        const QList<Json> rows = co_await write(save);
        if (!self)
            co_return;
        // The ticket is released before the closed check, so the save stops counting as busy even
        // on a closed page.
        ticket.release();
        if (isClosed())
            co_return;
        // An empty answer keeps the shown order. Otherwise the answer's values are merged in:
        // shown [b, a] with answer [a, b, c] gives [b, a, c].
        m_promos = rows.isEmpty() ? desired : mergeByDesiredOrder(desired, rows);
        m_orderDirty = false;
        emit changed();
        reportInfo(orderUpdatedMessage);
        co_return;
    } catch (...) {
        // The failure is handled outside the handler because C++ allows no co_await inside a catch
        // block.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    ticket.release();
    if (isClosed())
        co_return;
    emit changed();
    reportGenericFailure(failure);
    // Reloads so the list shows the stored order again instead of the one that failed to save.
    co_await loadPromos();
}

QCoro::Task<void> PromotionsState::editorClosed(QVariant result)
{
    // Only a bool true (saved or deleted) reloads; a cancel or an empty QVariant leaves the list
    // as it is.
    if (!(result.typeId() == QMetaType::Bool && result.toBool()))
        co_return;
    QPointer self = this;
    co_await loadPromos();
    if (!self || isClosed())
        co_return;
    reportInfo(savedMessage);
}

QList<PromoAdmin> PromotionsState::orderedPromos(const QList<Json>& rows)
{
    QList<PromoAdmin> promos;
    promos.reserve(rows.size());
    QSet<qint64> positive;
    for (const Json& row : rows) {
        promos.append(PromoAdmin::fromApi(row));
        if (promos.last().displayOrder > 0)
            positive.insert(promos.last().displayOrder);
    }
    // No banner has a positive order, so the backend's order is kept.
    if (positive.isEmpty())
        return promos;
    // Equal positive orders on two or more banners say nothing about the
    // order: the backend's order stands.
    if (positive.size() >= 2 || promos.size() <= 1) {
        std::stable_sort(promos.begin(), promos.end(), [](const PromoAdmin& a, const PromoAdmin& b) {
            if (a.displayOrder != b.displayOrder)
                return a.displayOrder < b.displayOrder;
            return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
        });
    }
    return promos;
}

QList<PromoAdmin> PromotionsState::mergeByDesiredOrder(const QList<PromoAdmin>& desired, const QList<Json>& rows)
{
    QList<PromoAdmin> returned;
    QHash<QString, PromoAdmin> byId;
    for (const Json& row : rows) {
        returned.append(PromoAdmin::fromApi(row));
        byId.insert(returned.last().id, returned.last());
    }
    QList<PromoAdmin> merged;
    // Walks the shown order, taking the answer's copy of each banner. A banner absent from the
    // answer stays as shown. Erasing a match stops a banner from being added twice.
    for (const PromoAdmin& p : desired) {
        const auto it = byId.constFind(p.id);
        if (it != byId.constEnd()) {
            merged.append(*it);
            byId.erase(it);
        } else {
            merged.append(p);
        }
    }
    // Banners that only the answer lists follow, in the answer's order. For a repeated id, the
    // hash holds the last copy, which is added once.
    for (const PromoAdmin& p : returned) {
        const auto it = byId.constFind(p.id);
        if (it != byId.constEnd()) {
            merged.append(*it);
            byId.erase(it);
        }
    }
    return merged;
}

QString PromotionsState::promoActionLabel(const QString& actionType)
{
    // Matching ignores case and surrounding spaces, so " item " gives "Item". Any other value,
    // including empty, gives "External URL".
    const QString type = actionType.trimmed().toUpper();
    if (type == QLatin1String("ITEM"))
        return QStringLiteral("Item");
    if (type == QLatin1String("CATEGORY"))
        return QStringLiteral("Category");
    return QStringLiteral("External URL");
}
