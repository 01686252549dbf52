// The demo's customer reviews: one per delivered order of a branch, newest
// first, built from the orders as they stand (so a card opens its order), and
// a few without an order for the branches that have no orders. The set shows
// every form the console reads: ratings as numbers and as texts, a review
// without a rider rating, reviews without a phone, a note or an order, long
// notes, and more than one page (50) for the first branch.

#include "demo_backend.h"

#include <QDateTime>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <vector>

namespace demo {

namespace {

// How many delivered orders of each of the first two branches are reviewed.
constexpr std::array<int, 2> kReviewedOrders = {140, 26};

constexpr std::array<const char*, 8> kFoodNotes = {
    "Hot and fresh, exactly as ordered.",
    "Biryani was a little too salty this time.",
    "Loved the garlic mayo fries, crispy all the way through.",
    "Portion was smaller than last week.",
    "Perfect karahi, will order again.",
    "Burger bun was soggy by the time it arrived.",
    "Great taste, good packaging.",
    "Pizza crust was burnt at the edges.",
};

constexpr std::array<const char*, 6> kRiderNotes = {
    "Rider was polite and on time.",
    "Arrived 20 minutes late.",
    "Called before arriving, very helpful.",
    "Could not find the house, had to guide him.",
    "Quick delivery.",
    "Friendly rider.",
};

const char* kLongFoodNote
    = "Ordered the family deal for a birthday: the karahi was rich and perfectly spiced, the naans were soft "
      "and still warm, and the raita was fresh. The only letdown was the dessert, which had melted on the "
      "way, and one of the drinks was missing from the bag. Please check the drinks before sealing the bag; "
      "otherwise a wonderful meal that everyone enjoyed.";
const char* kLongRiderNote
    = "The rider got lost twice in the block and the map pin was right, so I had to stay on the phone for "
      "almost ten minutes, but he was apologetic, kept the food upright and handed over the change exactly.";

// Ratings from a small deterministic sequence: mostly good, some poor.
int ratingAt(int i, int salt)
{
    static constexpr std::array<int, 12> pattern = {5, 4, 5, 3, 4, 5, 2, 4, 5, 1, 4, 3};
    return pattern[(i * 7 + salt) % pattern.size()];
}

// When an order's review was left: its last change (the delivery), else its creation.
QDateTime reviewTime(const Json& order)
{
    const std::string text = order.value("updatedAt", order.value("createdAt", std::string()));
    return QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
}

Json reviewOf(const Json& order, int i)
{
    const std::string id = order.value("id", std::string());
    Json review{{"id", "rev-" + id}};
    // Every 23rd review names no order (its card does not open).
    if (i % 23 != 11) {
        review["orderId"] = id;
        review["orderNumber"] = order.value("orderNumber", std::string());
    }
    review["customerName"] = order.value("customerName", std::string());
    if (i % 9 != 4)
        review["customerPhone"] = order.value("customerPhone", std::string());
    review["createdAt"] = order.value("updatedAt", order.value("createdAt", std::string()));

    const int food = ratingAt(i, 0);
    const int rider = ratingAt(i, 5);
    Json foodMap{{"rating", food}};
    Json riderMap{{"rating", rider}};
    // Some ratings come as text, as older apps sent them.
    if (i % 5 == 2)
        foodMap["rating"] = std::to_string(food);
    if (i % 6 == 1)
        riderMap["rating"] = std::to_string(rider);
    if (i % 7 != 3)
        foodMap["text"] = i % 11 == 2 ? kLongFoodNote : kFoodNotes[i % kFoodNotes.size()];
    if (i % 8 != 5)
        riderMap["text"] = i % 11 == 2 ? kLongRiderNote : kRiderNotes[i % kRiderNotes.size()];
    review["food"] = foodMap;
    // One review in a branch's first few leaves the rider unrated (a pickup).
    if (i == 3)
        review["rider"] = Json{{"text", "Picked it up myself."}};
    else
        review["rider"] = riderMap;
    return review;
}

} // namespace

void DemoBackend::installFeedbackRoutes()
{
    using M = QHttpServerRequest::Method;
    addRoute(M::Get, QStringLiteral("/api/v1/admin/reviews/branches/([^/]+)"), true, [this](RequestContext& c) {
        const QString branchId = c.match.captured(1);
        if (!m_store.branch(branchId))
            return error(404, "Branch not found");
        const QUrlQuery query(c.request.url());
        bool pageOk = false;
        bool sizeOk = false;
        const int page = query.queryItemValue(QStringLiteral("page")).toInt(&pageOk);
        const int size = query.queryItemValue(QStringLiteral("size")).toInt(&sizeOk);
        if ((!query.queryItemValue(QStringLiteral("page")).isEmpty() && (!pageOk || page < 0))
            || (!query.queryItemValue(QStringLiteral("size")).isEmpty() && (!sizeOk || size < 1)))
            return error(400, "Invalid page or size");

        int branchIndex = -1;
        for (int b = 0; b < int(m_store.branches.size()); ++b) {
            if (m_store.branches[b].value("id", std::string()) == branchId.toStdString())
                branchIndex = b;
        }
        Json all = Json::array();
        if (branchIndex >= 0 && branchIndex < int(kReviewedOrders.size())) {
            std::vector<const Json*> reviewed;
            for (const Json& order : m_store.orders) {
                if (int(reviewed.size()) >= kReviewedOrders[branchIndex])
                    break;
                if (order.value("branchId", std::string()) == branchId.toStdString()
                    && order.value("status", std::string()) == "DELIVERED")
                    reviewed.push_back(&order);
            }
            // Newest review first, as the backend pages them.
            std::stable_sort(reviewed.begin(), reviewed.end(), [](const Json* a, const Json* b) {
                return reviewTime(*a) > reviewTime(*b);
            });
            for (int i = 0; i < int(reviewed.size()); ++i)
                all.push_back(reviewOf(*reviewed[i], i));
        } else {
            // Branches without orders: a few walk-in reviews that name no order.
            const std::array<const char*, 3> names = {"Hira Aslam", "Bilal Qureshi", "Ayesha Noor"};
            for (int i = 0; i < int(names.size()); ++i) {
                all.push_back(Json{{"id", "rev-" + branchId.toStdString() + "-" + std::to_string(i)},
                    {"customerName", names[i]}, {"createdAt", "2026-03-0" + std::to_string(4 - i) + "T13:20:00Z"},
                    {"food", {{"rating", ratingAt(i, 3)}, {"text", kFoodNotes[(i + 2) % kFoodNotes.size()]}}},
                    {"rider", {{"rating", ratingAt(i, 8)}}}});
            }
        }

        const int pageSize = sizeOk ? size : 20;
        const int from = (pageOk ? page : 0) * pageSize;
        Json content = Json::array();
        for (int i = from; i < int(all.size()) && i < from + pageSize; ++i)
            content.push_back(all[i]);
        return Reply{200, Json{{"content", content}, {"page", pageOk ? page : 0}, {"size", pageSize},
                              {"totalElements", all.size()}}};
    });
}

} // namespace demo
