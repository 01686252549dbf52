/*
 * Holds the state of the category page: the listed categories in display order, the menu items
 * used for counts, and the display orders held by categories the page does not list. It loads
 * these from the backend and checks editor input. Create, update, delete and order saves all run
 * through runOperation under one ActionGuard key, so only one runs at a time and its busy state
 * drives changed. Drops reorder the list locally, and a single-shot timer saves the final order.
 * Every write first reads each category's stored order (readEveryOrder), and an order save assigns
 * places with orderSlots before sending a bulk update or one update per category.
 */
#include "screens/menu/manage_category_state.h"

#include "client/admin_api_exception.h"
#include "client/category_api_handler.h"
#include "client/menu_api_handler.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/uuid_helper.h"
#include "services/admin_session.h"
#include "services/form_model.h"
#include "widgets/reorder_drop.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

// The failure's own text, kept out of sight by the view.
QString categoryFailureText(std::exception_ptr error)
{
    // A null exception_ptr skips the rethrow and gives "unknown error", like any exception that is
    // not a known type.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AdminApiException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// The bulk order route is missing on older backends: 404 or 405.
bool bulkOrderRouteMissing(std::exception_ptr error)
{
    // Only an AdminApiException with status 404 or 405 counts; any other failure, or one with no
    // status, returns false.
    try {
        std::rethrow_exception(error);
    } catch (const AdminApiException& e) {
        const std::optional<int> status = e.statusCode();
        return status && (*status == 404 || *status == 405);
    } catch (...) {
        return false;
    }
}

// A category document's display order, read as the catalogue reads it.
std::optional<qint64> documentOrder(const Json& document)
{
    // The keys are tried in turn, displayOrder, then categoryOrder, then order; the first one that
    // parses wins.
    std::optional<qint64> order = menu_catalog::parseOrder(json::present(document, "displayOrder"));
    if (!order)
        order = menu_catalog::parseOrder(json::present(document, "categoryOrder"));
    if (!order)
        order = menu_catalog::parseOrder(json::present(document, "order"));
    return order;
}

// The name a person knows a category document by.
QString documentTitle(const Json& document)
{
    // A blank name falls back to a label derived from the document's id or key fields.
    const QString name = json::textAt(document, {"name"}).trimmed();
    if (!name.isEmpty())
        return name;
    return menu_catalog::categoryLabel(menu_catalog::categoryKey(json::textAt(document, {"id", "key"})));
}

} // namespace

ManageCategoryState::ManageCategoryState(ManageCategoryArgs args, QObject* parent)
    : ScreenState(parent)
    , m_categories(sortCategories(manageable(args.categories)))
    , m_items(std::move(args.items))
{
    // The one operation that runs shows as the page's busy state.
    connect(&actions(), &ActionGuard::busyChanged, this, [this](const QString& id) {
        // Busy changes of other actions are ignored; only this state's operation key triggers a
        // redraw.
        if (id == operationKey)
            emit changed();
    });
    // Single-shot: each drop restarts it, so only the last one of a burst fires the save.
    m_orderTimer.setSingleShot(true);
    connect(&m_orderTimer, &ClockTimer::timeout, this, [this] {
        // A timeout after close is ignored, so no save starts for a closed page.
        if (!isClosed())
            spawnDetached(persistOrder());
    });
}

void ManageCategoryState::close()
{
    // A drop not yet saved is dropped with the page (leave() saves it first).
    m_orderTimer.stop();
    ScreenState::close();
}

int ManageCategoryState::itemCount(const MenuCategory& category) const
{
    // Items are matched by the key derived from their categoryId, compared with the category's
    // key.
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [&](const MenuItemRecord& item) {
        return menu_catalog::categoryKey(item.categoryId) == category.key;
    }));
}

int ManageCategoryState::totalItemCount() const
{
    int total = 0;
    // Only listed categories count, so items in filtered-out categories (such as "other") are not
    // in the total.
    for (const MenuCategory& c : m_categories)
        total += itemCount(c);
    return total;
}

QString ManageCategoryState::titleOf(const MenuCategory& category)
{
    // The name is returned untrimmed when it is not blank; only a blank name uses the key's label.
    return category.name.trimmed().isEmpty() ? menu_catalog::categoryLabel(category.key) : category.name;
}

QString ManageCategoryState::countText(int count, const QString& singular, const QString& plural)
{
    // Only a count of exactly 1 is singular: 0 gives "0 items".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

QList<MenuCategory> ManageCategoryState::sortCategories(QList<MenuCategory> categories)
{
    // Categories with no order sort at unorderedRank; equal ranks are ordered by lowercased name,
    // and the stable sort keeps the input order when names also match.
    std::stable_sort(categories.begin(), categories.end(), [](const MenuCategory& a, const MenuCategory& b) {
        const qint64 ra = a.hasOrder ? a.order : menu_catalog::unorderedRank;
        const qint64 rb = b.hasOrder ? b.order : menu_catalog::unorderedRank;
        if (ra != rb)
            return ra < rb;
        return a.name.toLower() < b.name.toLower();
    });
    return categories;
}

QList<MenuCategory> ManageCategoryState::manageable(const QList<MenuCategory>& categories)
{
    QList<MenuCategory> kept;
    for (const MenuCategory& c : categories) {
        // Only categories whose key is not "other" and whose id is a UUID are kept for management.
        if (c.key != QLatin1String("other") && UuidHelper::isUuid(c.id))
            kept.append(c);
    }
    return kept;
}

int ManageCategoryState::nextOrder() const
{
    // Starts from 0, so with no ordered listed categories the first proposal is 1. Example:
    // largest listed 3 and taken {4, 5} gives 6.
    qint64 largest = 0;
    for (const MenuCategory& c : m_categories) {
        if (c.hasOrder && c.order > largest)
            largest = c.order;
    }
    qint64 next = largest + 1;
    while (m_takenOrders.contains(next))
        ++next;
    // A result outside 1..INT_MAX falls back to 1.
    return next > 0 && next <= std::numeric_limits<int>::max() ? int(next) : 1;
}

QString ManageCategoryState::orderTakenText(qint64 order, const QString& holder)
{
    return QStringLiteral("Display order %1 is taken by %2.").arg(order).arg(holder);
}

CategoryEditorRequest ManageCategoryState::addRequest() const
{
    CategoryEditorRequest request;
    request.title = QStringLiteral("Add Category");
    request.submitLabel = QStringLiteral("Create");
    request.initialOrder = nextOrder();
    request.takenOrders = m_takenOrders;
    return request;
}

CategoryEditorRequest ManageCategoryState::editRequest(const MenuCategory& shown) const
{
    // The order as last read (a tile keeps the record it was built with).
    const auto current = std::find_if(
        m_categories.cbegin(), m_categories.cend(), [&](const MenuCategory& c) { return c.id == shown.id; });
    const MenuCategory& category = current != m_categories.cend() ? *current : shown;
    CategoryEditorRequest request;
    request.title = QStringLiteral("Edit Category");
    request.submitLabel = QStringLiteral("Save");
    request.initialName = category.name;
    // An order that does not fit in an int cannot fill the field, so nextOrder is proposed
    // instead.
    const bool fits = category.order >= std::numeric_limits<int>::min() && category.order <= std::numeric_limits<int>::max();
    request.initialOrder = category.hasOrder && fits ? int(category.order) : nextOrder();
    request.categoryId = category.id;
    request.takenOrders = m_takenOrders;
    // Keeping its own order is no move, even where it already clashes.
    if (category.hasOrder)
        request.takenOrders.remove(category.order);
    return request;
}

std::optional<CategoryEditorResult> ManageCategoryState::validateEditor(
    const QString& name, const QString& orderText, QString* error, const QMap<qint64, QString>& takenOrders)
{
    FormModel form;
    // The rules are added in field order, so the name's error is reported first when both fields
    // fail.
    form.addRule(nameFieldKey, form_rules::required(nameRequiredText));
    form.addRule(orderFieldKey, form_rules::required(orderInvalidText));
    form.addRule(orderFieldKey, form_rules::integerRange(1, std::numeric_limits<int>::max(), orderInvalidText));
    form.addRule(orderFieldKey, form_rules::custom([&takenOrders](const QVariant& value, const FormModel&) {
        // The range rule already refuses orders below 1; those are never looked up here.
        const qint64 order = value.toString().trimmed().toLongLong();
        const auto holder = order >= 1 ? takenOrders.constFind(order) : takenOrders.cend();
        // Example: taken {7: "Drinks"} with "7" typed gives "Display order 7 is taken by Drinks."
        return holder == takenOrders.cend() ? std::nullopt : std::optional<QString>(orderTakenText(order, *holder));
    }));
    form.setValue(nameFieldKey, name);
    form.setValue(orderFieldKey, orderText);
    const bool valid = form.validate();
    // On success the error output is cleared, so callers can always show it as is.
    if (error)
        *error = valid ? QString() : form.firstError()->text;
    if (!valid)
        return std::nullopt;
    // Both values are trimmed; the range rule ensures toInt succeeds.
    return CategoryEditorResult{name.trimmed(), orderText.trimmed().toInt()};
}

UserMessage ManageCategoryState::failureMessage(const QString& prefix, std::exception_ptr error)
{
    // The message is hidden and keeps the exception, so its own text is not shown in the view.
    return UserMessage::hidden(prefix + categoryFailureText(error), AppToastType::error, std::move(error));
}

void ManageCategoryState::reportOperationFailure(const QString& prefix, std::exception_ptr error)
{
    report(failureMessage(prefix, std::move(error)));
}

QCoro::Task<void> ManageCategoryState::reloadFromApi()
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        co_return;
    // Active categories are fetched first; only when that returns none are all categories fetched.
    const auto fetchActive = [&] { return CategoryApiHandler::instance().fetchCategories(token, true); };
    QList<Json> maps = co_await scoped(fetchActive);
    if (!self || isClosed())
        co_return;
    if (maps.isEmpty()) {
        const auto fetchAll = [&] { return CategoryApiHandler::instance().fetchCategories(token); };
        maps = co_await scoped(fetchAll);
        if (!self || isClosed())
            co_return;
    }
    // Merging into an empty base rebuilds the list entirely from the backend, then filters and
    // sorts it as the constructor does.
    const QList<MenuCategory> merged = menu_catalog::mergeCategories({}, maps);
    m_categories = sortCategories(manageable(merged));
    emit changed();
}

QCoro::Task<void> ManageCategoryState::loadOnOpen()
{
    QPointer self = this;
    // The failure is reported as the page's operations report theirs, its
    // own text out of sight: it is kept here and reported once the load ends.
    std::exception_ptr failure;
    // The wrapper keeps the failure and rethrows it, so runLoad still sees the load fail while the
    // report below uses this page's prefix.
    const auto steps = [this, &failure]() -> QCoro::Task<void> {
        try {
            co_await readItemsAndCategories();
        } catch (...) {
            failure = std::current_exception();
            throw;
        }
    };
    co_await runLoad(m_loading, steps, QString());
    // The failure is reported only after runLoad ends, and not once the state is closed.
    if (self && !isClosed() && failure)
        reportOperationFailure(loadFailedPrefix, failure);
}

QCoro::Task<void> ManageCategoryState::readItemsAndCategories()
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        co_return;
    const auto fetchItems = [&] { return MenuApiHandler::instance().fetchMenuItems(token); };
    const QList<Json> maps = co_await scoped(fetchItems);
    if (!self || isClosed())
        co_return;
    QList<MenuItemRecord> items;
    items.reserve(maps.size());
    for (const Json& map : maps)
        items.append(MenuItemRecord::fromMap(map));
    // Items are replaced before the categories reload, so the counts the view reads match the new
    // lists.
    m_items = std::move(items);
    co_await reloadFromApi();
}

QCoro::Task<qint64> ManageCategoryState::readEveryOrder(QString token, bool forAWrite)
{
    QPointer self = this;
    const auto fetchAll = [&] { return CategoryApiHandler::instance().fetchCategories(token); };
    QList<Json> every;
    // A read made for a write goes through write(); otherwise through scoped().
    if (forAWrite)
        every = co_await write(fetchAll);
    else
        every = co_await scoped(fetchAll);
    // Returns 0 if the state was destroyed during the fetch; nothing is updated then.
    if (!self)
        co_return 0;
    qint64 largest = 0;
    QMap<qint64, QString> taken;
    for (const Json& document : every) {
        const std::optional<qint64> order = documentOrder(document);
        const QString id = json::textAt(document, {"id"}).trimmed();
        // Documents are matched to listed categories by trimmed id; a document with a blank id
        // never matches.
        const auto listed = std::find_if(m_categories.begin(), m_categories.end(),
            [&](const MenuCategory& c) { return !id.isEmpty() && c.id.trimmed() == id; });
        if (listed != m_categories.end()) {
            // The opener's list may be older than the backend (an inactive
            // category it listed has no order there): the stored one counts.
            listed->hasOrder = order.has_value();
            listed->order = order.value_or(0);
        }
        if (!order)
            continue;
        // The largest order counts listed and unlisted categories alike, so new places above it
        // clash with neither.
        largest = std::max(largest, *order);
        // Only unlisted categories go into the map; for a duplicated order, the first document
        // holding it wins.
        if (listed == m_categories.end() && !taken.contains(*order))
            taken.insert(*order, documentTitle(document));
    }
    // The map is replaced as a whole, so an order freed on the backend stops counting as taken.
    m_takenOrders = taken;
    co_return largest;
}

QCoro::Task<bool> ManageCategoryState::readTakenOrders()
{
    QPointer self = this;
    bool read = false;
    try {
        const QString token = co_await AdminSession::instance().requireAccessToken();
        if (!self || isClosed())
            co_return false;
        co_await readEveryOrder(token, false);
        read = true;
    } catch (...) {
    }
    co_return read && self && !isClosed();
}

bool ManageCategoryState::refuseTakenOrder(qint64 order)
{
    // A taken order is refused with an info message, and the caller skips the write.
    const auto holder = m_takenOrders.constFind(order);
    if (holder == m_takenOrders.cend())
        return false;
    reportInfo(orderTakenText(order, *holder));
    return true;
}

QCoro::Task<void> ManageCategoryState::runOperation(
    QString failurePrefix, QString doneMessage, std::function<QCoro::Task<bool>(QString token)> step)
{
    if (isClosed())
        co_return;
    // When begin grants no ticket, another operation is running and this call does nothing.
    const ActionGuard::Ticket ticket = actions().begin(operationKey);
    if (!ticket)
        co_return;
    QPointer self = this;
    std::exception_ptr failure;
    try {
        const QString token = co_await AdminSession::instance().requireAccessToken();
        if (!self)
            co_return;
        const bool done = co_await step(token);
        if (!self)
            co_return;
        // The done message appears only when the step reports that it wrote; order saves pass an
        // empty message and so show none.
        if (done && !doneMessage.isEmpty())
            reportInfo(doneMessage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure of the token, the reads or the writes is reported with this operation's prefix.
    if (failure)
        reportOperationFailure(failurePrefix, failure);
}

QCoro::Task<void> ManageCategoryState::acceptedThenReload()
{
    // Accepted: the opener reloads even when the reload here fails.
    markChanged();
    co_await reloadFromApi();
}

QCoro::Task<void> ManageCategoryState::createCategory(CategoryEditorResult result)
{
    return runOperation(addFailedPrefix, addedMessage, [this, result](QString token) -> QCoro::Task<bool> {
        QPointer self = this;
        // Orders are read again just before the write, so the refusal uses what the backend holds
        // now, not what the dialog saw.
        co_await readEveryOrder(token);
        // A refusal returns false, so no success message follows the info message.
        if (!self || refuseTakenOrder(result.displayOrder))
            co_return false;
        const auto create = [&] {
            return CategoryApiHandler::instance().createCategory(token, result.displayOrder, result.name);
        };
        co_await write(create);
        if (self)
            co_await acceptedThenReload();
        co_return true;
    });
}

QCoro::Task<void> ManageCategoryState::updateCategory(QString categoryId, CategoryEditorResult result)
{
    return runOperation(updateFailedPrefix, updatedMessage, [this, categoryId, result](QString token) -> QCoro::Task<bool> {
        QPointer self = this;
        co_await readEveryOrder(token);
        if (!self)
            co_return false;
        const auto own = std::find_if(m_categories.cbegin(), m_categories.cend(),
            [&](const MenuCategory& c) { return c.id == categoryId; });
        // Keeping the order it already holds is never refused, even when an unlisted category
        // holds the same order.
        const bool keepsItsOrder = own != m_categories.cend() && own->hasOrder && own->order == result.displayOrder;
        if (!keepsItsOrder && refuseTakenOrder(result.displayOrder))
            co_return false;
        CategoryUpdate update;
        update.categoryId = categoryId;
        update.displayOrder = result.displayOrder;
        update.name = result.name;
        const auto send = [&] { return CategoryApiHandler::instance().updateCategory(token, update); };
        co_await write(send);
        if (self)
            co_await acceptedThenReload();
        co_return true;
    });
}

QCoro::Task<void> ManageCategoryState::deleteCategory(QString categoryId)
{
    return runOperation(deleteFailedPrefix, deletedMessage, [this, categoryId](QString token) -> QCoro::Task<bool> {
        QPointer self = this;
        const auto remove = [&] { return CategoryApiHandler::instance().deleteCategory(token, categoryId); };
        // If the state is gone after the delete, true is still returned because the backend
        // accepted it.
        co_await write(remove);
        if (!self)
            co_return true;
        co_await acceptedThenReload();
        if (!self)
            co_return true;
        // The remaining categories keep their places (a gap is no clash).
        co_await persistOrderWithToken(token);
        co_return true;
    });
}

void ManageCategoryState::setDragging(bool dragging)
{
    // Setting the same value again, or any value after close, emits nothing.
    if (m_dragging == dragging || isClosed())
        return;
    m_dragging = dragging;
    emit changed();
}

bool ManageCategoryState::drop(int oldIndex, int newIndex)
{
    // Drops are refused while an operation is saving; the view then redraws the old order.
    if (isSaving() || isClosed())
        return false;
    if (!reorder::applyDrop(m_categories, oldIndex, newIndex))
        return false;
    emit changed();
    // A burst of drops leads to one save of the final order.
    m_orderTimer.start(Timings::current().categoryOrderSaveDelayMs);
    return true;
}

QCoro::Task<void> ManageCategoryState::persistOrder()
{
    // The empty done message means an order save shows no success message.
    return runOperation(orderFailedPrefix, {}, [this](QString token) -> QCoro::Task<bool> {
        co_await persistOrderWithToken(token);
        co_return true;
    });
}

// Example: shown orders [3, 1, 3, none], largest 7, taken {5}. held becomes [1, 3] (the second 3
// is skipped); next is max(7, 3, 5) = 7; then 8 and 9 are appended, giving [1, 3, 8, 9] in list
// order.
QList<qint64> ManageCategoryState::orderSlots(
    const QList<MenuCategory>& shown, qint64 largestInUse, const QMap<qint64, QString>& taken)
{
    QList<qint64> held;
    for (const MenuCategory& c : shown) {
        // A place is reused only if it is positive, not already held by an earlier shown category,
        // and not held by an unlisted one.
        if (c.hasOrder && c.order >= 1 && !held.contains(c.order) && !taken.contains(c.order))
            held.append(c.order);
    }
    std::sort(held.begin(), held.end());
    // New places start above every order in use, listed or not, so none of them can clash.
    qint64 next = std::max(largestInUse, held.isEmpty() ? qint64(0) : held.last());
    if (!taken.isEmpty())
        next = std::max(next, taken.lastKey());
    // Exactly one place is produced per shown category.
    while (held.size() < shown.size())
        held.append(++next);
    return held;
}

QCoro::Task<void> ManageCategoryState::persistOrderWithToken(QString token)
{
    QPointer self = this;
    // The shown categories take the places they already held (as stored),
    // so the ones the page does not list keep theirs. A category without a
    // free place of its own (none, one it shared, or one a category the page
    // does not list holds) gets one above every order in use.
    const qint64 largestInUse = co_await readEveryOrder(token);
    if (!self)
        co_return;
    // The order is taken now (drops wait while this runs): once started,
    // the save runs to its end.
    QList<MenuCategory> ordered;
    // Categories with a blank id cannot be updated, so they get no place.
    for (const MenuCategory& c : m_categories) {
        if (!c.id.trimmed().isEmpty())
            ordered << c;
    }
    const QList<qint64> places = orderSlots(ordered, largestInUse, m_takenOrders);
    QList<int> moved;
    // A category is moved when it has no order or when its place differs; in the example above,
    // [3, 1, 3, none] against [1, 3, 8, 9] moves all four.
    for (int i = 0; i < ordered.size(); ++i) {
        if (!ordered.at(i).hasOrder || ordered.at(i).order != places.at(i))
            moved << i;
    }
    const auto updateEach = [&](const QList<int>& which) -> QCoro::Task<void> {
        // One order-only update per category, each after the last.
        for (const int i : which) {
            CategoryUpdate update;
            update.categoryId = ordered.at(i).id;
            update.displayOrder = int(places.at(i));
            const auto send = [&] { return CategoryApiHandler::instance().updateCategory(token, update); };
            // Updates are sent one after another; a failure stops the rest and reaches
            // runOperation.
            co_await write(send);
        }
    };
    // True only when the places are exactly 1..n; for example [1, 2, 3], but not [1, 3, 8].
    bool sequential = true;
    for (int i = 0; i < places.size(); ++i)
        sequential = sequential && places.at(i) == i + 1;
    if (moved.isEmpty()) {
        // Nothing changes place.
    } else if (sequential && moved.size() == ordered.size()) {
        // Every one moves to 1..n: the bulk route numbers the list so, and
        // resends no order that stays.
        QStringList ids;
        for (const MenuCategory& c : ordered)
            ids << c.id.trimmed();
        std::exception_ptr bulkFailure;
        try {
            const auto bulk = [&] { return CategoryApiHandler::instance().bulkUpdateCategoryDisplayOrder(token, ids); };
            co_await write(bulk);
        } catch (...) {
            bulkFailure = std::current_exception();
        }
        if (bulkFailure) {
            // Other failures propagate to runOperation; a missing route (404 or 405) falls back to
            // one update per category, for all of them.
            if (!bulkOrderRouteMissing(bulkFailure))
                std::rethrow_exception(bulkFailure);
            QList<int> all;
            for (int i = 0; i < ordered.size(); ++i)
                all << i;
            co_await updateEach(all);
        }
    } else {
        co_await updateEach(moved);
    }
    if (!self)
        co_return;
    // The backend accepted the change, so it is marked even when the page closed during the save;
    // only the local update is skipped then.
    markChanged();
    if (isClosed())
        co_return;
    setHeldOrders(ordered, places);
}

void ManageCategoryState::setHeldOrders(const QList<MenuCategory>& ordered, const QList<qint64>& places)
{
    // Each listed category found in the saved list takes its new place; categories not in it keep
    // their order.
    for (MenuCategory& c : m_categories) {
        for (int i = 0; i < ordered.size(); ++i) {
            if (ordered.at(i).id == c.id) {
                c.order = places.at(i);
                c.hasOrder = true;
                break;
            }
        }
    }
    emit changed();
}

QCoro::Task<bool> ManageCategoryState::leave()
{
    QPointer self = this;
    // Whether a drop was waiting is noted before the timer is stopped, so its save can still run
    // below.
    const bool orderWaiting = m_orderTimer.isActive();
    m_orderTimer.stop();
    // A running operation counts once the backend has answered it. Its end
    // is looked for on the event loop (not awaited inside its own signal).
    while (isSaving()) {
        // Polls every 15 ms until the running operation releases its ticket.
        co_await delayMs(15);
        if (!self)
            co_return false;
    }
    // Saves only when a drop was still waiting, and not after the state was closed.
    if (orderWaiting && !isClosed()) {
        co_await persistOrder();
        if (!self)
            co_return false;
    }
    // true when any operation or order save was accepted by the backend during this page's life.
    co_return m_changed;
}
