// The demo restaurant's orders: a seeded set in every stage for both
// branches, the status moves of the order table, and new orders that arrive
// while the demo runs.

#include "demo_store.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtEndian>
#include <QUuid>

#include <algorithm>
#include <array>

namespace demo {

namespace {

// A dish as it appears on order lines: its name, and its price before any line discount, which
// item() stores as basePrice.
struct MenuEntry {
    const char* name;
    qint64 price;
};

// The demo menu, as its items appear on orders.
constexpr std::array<MenuEntry, 16> kMenu = {{
    {"Chicken Tikka Pizza", 1450},
    {"Beef Smash Burger", 890},
    {"Zinger Burger", 650},
    {"Chicken Karahi (Half)", 1650},
    {"Mutton Biryani", 980},
    {"Garlic Mayo Fries", 390},
    {"Loaded Nachos with Jalapeno Cheese Sauce, Pickled Onions and Extra Crispy Tortilla Chips", 1190},
    {"Mint Margarita", 350},
    {"Chocolate Lava Cake", 550},
    {"Seekh Kebab Platter", 1850},
    {"Chicken Alfredo Pasta", 1290},
    {"Soft Drink 1.5L", 260},
    {"Raita", 120},
    {"Garlic Naan", 110},
    {"Peri Peri Wings (8 pcs)", 920},
    {"Fish and Chips", 1390},
}};

// Ten names; seeding indexes them by i % 10, so the list must keep at least ten.
constexpr std::array<const char*, 10> kCustomers = {"Ayesha Khan", "Bilal Ahmed", "Sara Malik", "Omar Farooq",
    "Hina Raza", "Usman Ali", "Zara Sheikh", "Hamza Qureshi", "Mehwish Iqbal", "Fahad Mirza"};

// Street lines for arriving orders; addIncomingOrder appends ", Lahore".
constexpr std::array<const char*, 6> kStreets = {"House 14, Street 7, Gulberg III", "Flat 3B, Askari Tower 2",
    "45-C, Block H, Model Town", "House 221, Sector Y, DHA Phase 3", "12 Canal View Road",
    "Shop 9, MM Alam Road"};

// Payment codes drawn for arriving orders. makeOrder compares them lower-cased, so only
// online_payment and bank_transfer get a screenshot URL.
constexpr std::array<const char*, 5> kPayments = {"cod", "CASH", "card", "online_payment", "bank_transfer"};

// Lists show this order with its item names only; its details keep the items.
const char* const kNamesOnlyMarker = "_demoListsItemNamesOnly";

// The customer's phone kept only under `key` ("phone", "deliveryAddress.phone",
// "deliveryAddress.customerPhone", "customer.phone", "customer.phoneNumber"),
// so each place the console reads a phone from is tried.
Json phoneOnlyUnder(Json order, const std::string& key)
{
    // A missing customerPhone gives a null phone, which is still written under the new key.
    const Json phone = order.value("customerPhone", Json());
    order.erase("customerPhone");
    // Both default places are cleared first, so the phone ends up only at key.
    order["deliveryAddress"].erase("phone");
    const auto dot = key.find('.');
    // A key without a dot goes at the top level, for example "phone".
    if (dot == std::string::npos) {
        order[key] = phone;
    } else {
        // Only the first dot splits the key, so "deliveryAddress.customerPhone" puts the phone
        // inside deliveryAddress under customerPhone. An outer value that is missing or not an
        // object is replaced by an empty object.
        const std::string outer = key.substr(0, dot);
        if (!order.contains(outer) || !order[outer].is_object())
            order[outer] = Json::object();
        order[outer][key.substr(dot + 1)] = phone;
    }
    return order;
}

// Sets the marker that orderPage reads to list item names only; withOrigin strips it before an
// order is sent whole.
Json namesOnlyInLists(Json order)
{
    order[kNamesOnlyMarker] = true;
    return order;
}

std::string uuid()
{
    // Each call gives a fresh random id, so seeded ids differ from run to run.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string isoAgo(qint64 minutes)
{
    // UTC time, the given minutes before now, in ISO form with milliseconds. Every timestamp here
    // shares this format, which lets orderPage sort them as text.
    return QDateTime::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODateWithMs).toStdString();
}

// One line of an order. `discount` is a percent off `menu.price`.
Json item(const MenuEntry& menu, int quantity, int discount = 0)
{
    // Integer division truncates: Garlic Naan at 110 with 15% off gives 110 * 85 / 100 = 93, and
    // four of them a lineTotal of 372.
    const qint64 unit = menu.price * (100 - discount) / 100;
    Json line{{"id", uuid()}, {"name", menu.name}, {"quantity", quantity}, {"unitPrice", unit},
        {"basePrice", menu.price}, {"discount", discount}, {"lineTotal", unit * quantity}};
    return line;
}

Json withSize(Json line, const char* size)
{
    // Replaces any existing variations with a single Size entry, so it must run before other
    // variations are pushed.
    line["variations"] = Json::array({Json{{"groupTitle", "Size"}, {"optionName", size}}});
    return line;
}

Json withAddOns(Json line, const char* group, std::initializer_list<const char*> options)
{
    Json list = Json::array();
    for (const char* option : options)
        list.push_back(Json{{"name", option}});
    // Each call appends one more group to addOns, so repeated calls stack the groups in order.
    if (!line.contains("addOns"))
        line["addOns"] = Json::array();
    line["addOns"].push_back(Json{{"groupName", group}, {"selectedOptions", list}});
    return line;
}

bool isOpen(const QString& status)
{
    // Only these three statuses count as closed. Any other, including AWAITING_PICKUP or an
    // unknown one, is open and can be cancelled.
    return status != QLatin1String("DELIVERED") && status != QLatin1String("CANCELLED")
        && status != QLatin1String("REJECTED");
}

QStringList statusesOfBucket(const QString& bucket)
{
    // Bucket names are trimmed and upper-cased. NEW, CANCELLED and READY each stand for two
    // statuses, and any other bucket matches only the status of the same name, so an empty bucket
    // matches orders with no status.
    const QString b = bucket.trimmed().toUpper();
    if (b == QLatin1String("NEW"))
        return {QStringLiteral("PLACED"), QStringLiteral("ACCEPTED")};
    if (b == QLatin1String("CANCELLED"))
        return {QStringLiteral("CANCELLED"), QStringLiteral("REJECTED")};
    // The backend lists its hand-over status among the ready orders; the
    // console's status table does not know it.
    if (b == QLatin1String("READY"))
        return {QStringLiteral("READY"), QStringLiteral("AWAITING_PICKUP")};
    return {b};
}

} // namespace

// An order's status in capitals, as the routes compare it.
QString statusOf(const Json& order)
{
    // A missing status gives an empty string.
    return QString::fromStdString(order.value("status", std::string())).trimmed().toUpper();
}

// Builds an order with a fresh id, the next order number and timestamps minutesAgo in the past.
// The branch name is looked up in branches and stays empty for an unknown branchId.
Json DemoStore::makeOrder(const std::string& branchId, const char* status, qint64 minutesAgo, Json items,
    const char* payment, const char* customer, const std::string& address, const std::string& notes)
{
    std::string branchName;
    for (const auto& b : branches) {
        if (b.value("id", "") == branchId)
            branchName = b.value("name", "");
    }
    // The bill adds up: the items at their menu prices, plus delivery, less
    // what the discounted lines saved (never below nothing).
    qint64 subtotal = 0;
    qint64 saved = 0;
    for (const auto& line : items) {
        // A line without quantity counts as one, and a line without basePrice adds nothing to the
        // subtotal.
        const qint64 quantity = line.value("quantity", qint64(1));
        const qint64 base = line.value("basePrice", qint64(0));
        subtotal += base * quantity;
        // unitPrice defaults to the base, so a line without it saves nothing, and a unitPrice
        // above the base also saves nothing. For example, Chicken Karahi at 1650 with 15% off has
        // unitPrice 1402 and saves 248.
        saved += std::max<qint64>(0, base - line.value("unitPrice", base)) * quantity;
    }
    // The fee depends on the branch's name: 150 for a branch named Gulberg, 200 for any other,
    // including an unknown branch.
    const qint64 fee = branchName == "Gulberg" ? 150 : 200;
    const qint64 total = subtotal + fee - saved;
    // Gives a seven-digit number from 1000000 to 9999999 based on the order number; for order 5, 5
    // * 7919 = 39595, so the phone is +92 300 1039595.
    const std::string phone = "+92 300 " + std::to_string(1000000 + (m_nextOrderNumber * 7919) % 9000000);
    // The braced elements are evaluated left to right, so the phone above uses the number before
    // the increment while lat and lng below already use the next one.
    Json order{{"id", uuid()}, {"orderNumber", std::to_string(m_nextOrderNumber++)}, {"status", status},
        {"createdAt", isoAgo(minutesAgo)}, {"updatedAt", isoAgo(minutesAgo)}, {"branchId", branchId},
        {"branchName", branchName}, {"customerName", customer}, {"customerPhone", phone},
        {"deliveryAddress",
            {{"name", customer}, {"phone", phone}, {"formattedAddress", address}, {"notes", notes},
                {"instructions", notes},
                {"lat", 31.47 + (m_nextOrderNumber % 9) * 0.006}, {"lng", 74.33 + (m_nextOrderNumber % 7) * 0.008}}},
        {"paymentMethod", payment}, {"total", total},
        {"bill", {{"subtotal", subtotal}, {"deliveryFee", fee}, {"discount", saved}, {"total", total}}},
        {"items", std::move(items)}};
    // Only methods starting with online or bank, in any case, get the screenshot URL; cod, CASH
    // and card get none.
    const QString method = QString::fromLatin1(payment).toLower();
    if (method.startsWith(QLatin1String("online")) || method.startsWith(QLatin1String("bank")))
        order["paymentScreenshotUrl"] = "/demo/payment-screenshot.png";
    return order;
}

void DemoStore::seedOrders()
{
    // Needs at least two branches: the first is used as Gulberg and the second as DHA.
    orders = Json::array();
    const std::string gulberg = branches[0].value("id", "");
    const std::string dha = branches[1].value("id", "");
    const auto& m = kMenu;

    const std::string longAddress
        = "Apartment 1204, Tower B, Emaar Canyon Views, Sector Q, DHA Phase 5 Extension, near the Grand "
          "Jamia Mosque gate 3, opposite the Al-Fatah superstore parking, behind the blue water tank, "
          "Lahore Cantonment, Lahore, Punjab 54792 (enter from the service road; the main gate is closed "
          "after 10 pm, call on arrival)";

    // Gulberg: one order in each stage, a long one among them.
    orders.push_back(makeOrder(gulberg, "PLACED", 2,
        Json::array({withAddOns(withSize(item(m[0], 1), "Large"), "Extra toppings", {"Olives", "Jalapenos"}),
            item(m[5], 2), item(m[7], 2)}),
        "cod", kCustomers[0], "House 14, Street 7, Gulberg III, Lahore", "Ring the bell twice"));
    // This order's phone is kept only at the top-level phone key.
    orders.push_back(phoneOnlyUnder(makeOrder(gulberg, "ACCEPTED", 9,
        Json::array({item(m[1], 2), item(m[11], 1)}), "card", kCustomers[1], "Flat 3B, Askari Tower 2, Lahore", ""),
        "phone"));
    {
        Json many = Json::array();
        for (int i = 0; i < 18; ++i) {
            Json line = item(m[size_t(i) % m.size()], 1 + i % 3, i % 5 == 0 ? 10 : 0);
            if (i == 3)
                line["note"] = "No onions please.\nExtra lemon on the side.";
            many.push_back(line);
        }
        orders.push_back(makeOrder(gulberg, "PREPARING", 16, many, "online_payment", kCustomers[2], longAddress,
            "Office party order.\nPlease pack the drinks separately.\nCall 10 minutes before arrival."));
    }
    orders.push_back(makeOrder(gulberg, "READY", 27,
        Json::array({item(m[3], 1, 15), item(m[13], 4, 15), item(m[12], 2)}), "bank_transfer", kCustomers[3],
        "45-C, Block H, Model Town, Lahore", "Gate code 4471"));
    {
        // Choices in every shape the backend sends them.
        Json shaped = item(m[0], 1, 10);
        // Selections come as an object mixing a string and an array with a blank entry. They sit
        // beside variation, variationGroups, selectedVariations, addons and modifiers, each in a
        // different shape.
        shaped["selections"] = {{"spice_level", "Hot"}, {"extra-cheese", Json::array({"yes", " "})}};
        shaped["variation"] = {{"groupTitle", "Size"}, {"optionName", "Large"}};
        shaped["variationGroups"] = Json::array({Json::array({{{"selectionTitle", "Crust"}, {"value", "Thin"}}})});
        shaped["selectedVariations"] = Json::array({{{"title", ""}, {"name", "Well done"}}});
        shaped["addons"] = Json::array({"Olives", {{"optionName", "Jalapenos"}}});
        shaped["modifiers"] = Json::array({{{"label", "Ignored: add-ons already listed"}}});
        shaped["note"] = "  Cut into 8 slices  ";
        Json plain = item(m[12], 2);
        // Without basePrice this line adds nothing to the subtotal or the saving in makeOrder,
        // though its own lineTotal stays.
        plain.erase("basePrice");
        // This line has title and a string qty instead of name and quantity, so makeOrder finds no
        // quantity and counts it once at its basePrice of 180.
        Json titled = {{"id", uuid()}, {"title", "Mint Lemonade"}, {"qty", "2"}, {"unitPrice", 180},
            {"basePrice", 180}, {"lineTotal", 360}, {"modifierOptions", Json::array({{{"name", "Less ice"}}})}};
        Json ready = makeOrder(gulberg, "READY", 31, Json::array({shaped, plain, titled}), "online_payment",
            kCustomers[1], "Plot 7, Main Boulevard, Gulberg II, Lahore", "Leave at reception");
        ready.erase("paymentScreenshotUrl");
        // withOrigin rewrites only paymentScreenshotUrl, so this path is sent unchanged.
        ready["paymentScreenshotPath"] = "payments/demo/transfer-slip.png"; // a storage reference
        orders.push_back(ready);
    }
    orders.push_back(phoneOnlyUnder(makeOrder(gulberg, "DISPATCHED", 41,
        Json::array({item(m[4], 2), item(m[12], 2)}), "CASH", kCustomers[4], "12 Canal View Road, Lahore", ""),
        "customer.phone"));
    orders.push_back(makeOrder(gulberg, "DELIVERED", 95,
        Json::array({item(m[9], 1), item(m[13], 3)}), "cod", kCustomers[5], "Shop 9, MM Alam Road, Lahore", ""));
    orders.push_back(makeOrder(gulberg, "DELIVERED", 3 * 24 * 60,
        Json::array({item(m[10], 1)}), "card", kCustomers[6], "House 221, Sector Y, DHA Phase 3, Lahore", ""));
    orders.push_back(makeOrder(gulberg, "DELIVERED", 12 * 24 * 60,
        Json::array({item(m[15], 2)}), "cod", kCustomers[7], "House 14, Street 7, Gulberg III, Lahore", ""));
    {
        Json cancelled = makeOrder(gulberg, "CANCELLED", 70, Json::array({item(m[2], 3)}), "cod", kCustomers[8],
            "12 Canal View Road, Lahore", "");
        cancelled["cancelReason"] = "Customer unreachable";
        orders.push_back(cancelled);
    }
    {
        // Paid online without a payment screenshot.
        Json rejected = makeOrder(gulberg, "REJECTED", 2 * 24 * 60, Json::array({item(m[8], 2)}), "online_payment",
            kCustomers[9], "Flat 3B, Askari Tower 2, Lahore", "");
        // Removes the URL that makeOrder added for online_payment.
        rejected.erase("paymentScreenshotUrl");
        orders.push_back(rejected);
    }

    // DHA Phase 5: every stage again, with an item of many selections.
    {
        // withSize comes first because it replaces variations. Crust and Sauce are then pushed
        // after the Size entry, and two add-on groups follow.
        Json loaded = withSize(item(m[0], 2), "Family");
        loaded["variations"].push_back(Json{{"groupTitle", "Crust"}, {"optionName", "Stuffed crust"}});
        loaded["variations"].push_back(Json{{"groupTitle", "Sauce"}, {"optionName", "Garlic ranch"}});
        loaded = withAddOns(loaded, "Extra toppings", {"Olives", "Mushrooms", "Jalapenos", "Extra cheese"});
        loaded = withAddOns(loaded, "Dips", {"Garlic mayo", "Chipotle"});
        loaded["selections"] = {{"Spice level", "Medium"}, {"Cut", "8 slices"}, {"Packaging", "Separate box"}};
        loaded["note"] = "Half with olives only.\nWell done, please.";
        orders.push_back(makeOrder(dha, "PLACED", 4, Json::array({loaded, item(m[11], 1)}), "online_payment",
            kCustomers[3], "House 221, Sector Y, DHA Phase 3, Lahore", "Leave with the guard"));
    }
    // The phone is moved to customer.phoneNumber first, and the order is then marked to list item
    // names only.
    orders.push_back(namesOnlyInLists(phoneOnlyUnder(makeOrder(dha, "ACCEPTED", 12,
        Json::array({withAddOns(item(m[1], 1), "Add-ons", {"Cheese slice", "Fried egg"}), item(m[5], 1)}), "cod",
        kCustomers[4], "Shop 9, MM Alam Road, Lahore", ""), "customer.phoneNumber")));
    orders.push_back(makeOrder(dha, "PREPARING", 20,
        Json::array({item(m[6], 1), item(m[14], 2, 20)}), "CASH", kCustomers[5], longAddress, ""));
    orders.push_back(namesOnlyInLists(phoneOnlyUnder(makeOrder(dha, "READY", 33,
        Json::array({item(m[4], 3), item(m[12], 3), item(m[7], 3)}), "card", kCustomers[6],
        "45-C, Block H, Model Town, Lahore", ""), "deliveryAddress.customerPhone")));
    orders.push_back(phoneOnlyUnder(makeOrder(dha, "DISPATCHED", 48,
        Json::array({withSize(item(m[0], 1), "Medium")}), "bank_transfer", kCustomers[7],
        "12 Canal View Road, Lahore", "Second floor, no lift"), "deliveryAddress.phone"));
    orders.push_back(makeOrder(dha, "DELIVERED", 130,
        Json::array({item(m[3], 1), item(m[13], 2)}), "cod", kCustomers[8], "Flat 3B, Askari Tower 2, Lahore", ""));
    orders.push_back(makeOrder(dha, "DELIVERED", 5 * 24 * 60,
        Json::array({item(m[15], 1)}), "card", kCustomers[9], "House 14, Street 7, Gulberg III, Lahore", ""));
    {
        Json cancelled = makeOrder(dha, "CANCELLED", 3 * 24 * 60, Json::array({item(m[9], 1)}), "cod",
            kCustomers[0], "Shop 9, MM Alam Road, Lahore", "");
        cancelled["cancelReason"] = "Out of stock";
        orders.push_back(cancelled);
    }

    // One Gulberg order at a status outside the console's table.
    orders.push_back(makeOrder(gulberg, "AWAITING_PICKUP", 36,
        Json::array({item(m[2], 2), item(m[12], 1)}), "cod", kCustomers[2], "House 9, Street 3, Gulberg II, Lahore",
        ""));

    // Closed-stage history to page through: Gulberg has over 30 delivered and
    // 12 cancelled orders today, and more this week and earlier.
    const QDateTime now = QDateTime::currentDateTime();
    // Minutes since local midnight. step spreads the 48 orders from now back to just after
    // midnight: at 10:00 it is 598 / 48 = 12, so they are 0, 12, ... 564 minutes old. In the first
    // 49 minutes of a day step is 0, and all 48 carry the current time.
    const qint64 sinceMidnight = QDateTime(now.date(), QTime(0, 0)).secsTo(now) / 60;
    const qint64 step = qMax<qint64>(0, (sinceMidnight - 2) / 48);
    for (int i = 0; i < 48; ++i) {
        const bool cancelledOne = i % 4 == 3; // 12 of 48
        // Item indexes and customers cycle with i, and every third order (i % 3 == 0) is paid by
        // card.
        Json row = makeOrder(gulberg, cancelledOne ? "CANCELLED" : "DELIVERED", i * step,
            Json::array({item(m[size_t(i) % m.size()], 1 + i % 2), item(m[(size_t(i) + 5) % m.size()], 1)}),
            i % 3 == 0 ? "card" : "cod", kCustomers[size_t(i) % 10], "House 14, Street 7, Gulberg III, Lahore", "");
        if (cancelledOne)
            row["cancelReason"] = "Customer asked to cancel the order";
        orders.push_back(row);
    }
    for (int i = 0; i < 24; ++i) {
        // i below 12 gives 1 to 6 days ago and the rest 11 to 16, so i = 13 gives 12 days. The
        // extra 30 + i minutes keep each timestamp distinct.
        const qint64 days = 1 + i % 6 + (i >= 12 ? 10 : 0); // half this week, half earlier
        // Every fifth order (i % 5 == 4) is cancelled, with no cancel reason.
        orders.push_back(makeOrder(gulberg, i % 5 == 4 ? "CANCELLED" : "DELIVERED", days * 24 * 60 + 30 + i,
            Json::array({item(m[(size_t(i) + 3) % m.size()], 1)}), "cod", kCustomers[(size_t(i) + 4) % 10],
            "12 Canal View Road, Lahore", ""));
    }
}

// Counts orders in PLACED, whatever case the stored status uses; addIncomingOrder uses the count
// for its cap.
int DemoStore::waitingOrderCount() const
{
    int count = 0;
    for (const auto& order : orders) {
        if (statusOf(order) == QLatin1String("PLACED"))
            ++count;
    }
    return count;
}

std::optional<Json> DemoStore::addIncomingOrder(const std::optional<std::string>& wantedBranch)
{
    // Adds nothing once maxWaitingOrders orders are waiting, or when there are no branches.
    if (waitingOrderCount() >= maxWaitingOrders || branches.empty())
        return std::nullopt;
    auto* random = QRandomGenerator::global();
    // New orders go to the two branches that have seeded orders, unless one is asked for.
    std::string branchId = branches[size_t(random->bounded(int(qMin<size_t>(branches.size(), 2))))].value("id", "");
    // A requested branch replaces the random pick, and one not found in branches adds nothing.
    if (wantedBranch) {
        const bool known = std::any_of(branches.begin(), branches.end(),
            [&](const Json& b) { return b.value("id", std::string()) == *wantedBranch; });
        if (!known)
            return std::nullopt;
        branchId = *wantedBranch;
    }
    Json items = Json::array();
    // Adds one to four lines, each of quantity 1 to 3 and a quarter of them 10% off. Lines whose
    // name contains Pizza get a Medium or Large size.
    const int lines = 1 + random->bounded(4);
    for (int i = 0; i < lines; ++i) {
        Json line = item(kMenu[size_t(random->bounded(int(kMenu.size())))], 1 + random->bounded(3),
            random->bounded(4) == 0 ? 10 : 0);
        if (QString::fromLatin1(line.value("name", "").c_str()).contains(QLatin1String("Pizza")))
            line = withSize(line, random->bounded(2) ? "Large" : "Medium");
        items.push_back(line);
    }
    // Payment, customer, street and a one-in-three call-on-arrival note are drawn at random.
    Json order = makeOrder(branchId, "PLACED", 0, std::move(items), kPayments[size_t(random->bounded(5))],
        kCustomers[size_t(random->bounded(int(kCustomers.size())))],
        std::string(kStreets[size_t(random->bounded(int(kStreets.size())))]) + ", Lahore",
        random->bounded(3) == 0 ? "Please call on arrival" : "");
    // Every other order paid online comes without a payment screenshot; every
    // other arriving order is listed by its item names only; the phone moves
    // between the places the console reads it from.
    const qint64 number = QString::fromStdString(order.value("orderNumber", "")).toLongLong();
    if (number % 2 == 1)
        order.erase("paymentScreenshotUrl");
    if (number % 2 == 0)
        order = namesOnlyInLists(order);
    static const std::array<const char*, 5> phoneKeys
        = {"phone", "deliveryAddress.customerPhone", "customer.phone", "customer.phoneNumber", "customerPhone"};
    // The number modulo five picks where the phone goes. customerPhone is where makeOrder already
    // put it, so that choice leaves the order as it is.
    const std::string phoneKey = phoneKeys[size_t(number % qint64(phoneKeys.size()))];
    if (phoneKey != "customerPhone")
        order = phoneOnlyUnder(order, phoneKey);
    orders.insert(orders.begin(), order);
    return order;
}

// Prepares an order to be sent in full: strips the list marker and puts the origin before a
// payment screenshot URL starting with /demo/. Other URLs and storage paths are left as they are.
Json DemoStore::withOrigin(Json order, const QString& origin)
{
    order.erase(kNamesOnlyMarker);
    auto it = order.find("paymentScreenshotUrl");
    if (it != order.end() && it->is_string() && it->get<std::string>().rfind("/demo/", 0) == 0)
        *it = (origin + QString::fromStdString(it->get<std::string>())).toStdString();
    return order;
}

namespace {

// Computes CRC-32 as PNG chunks need it. The 256-entry table is built once on first use, and each
// byte updates the inverted register through it before the final inversion.
quint32 crc32(const QByteArray& data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends one chunk: the big-endian data length (not counting the type), then the four-byte type
// and the data, then a CRC over the type and data.
void pngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    char len[4];
    qToBigEndian(quint32(data.size()), len);
    out.append(len, 4);
    // Only the first four characters of type are used.
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    char crc[4];
    qToBigEndian(crc32(typed), crc);
    out.append(crc, 4);
}

} // namespace

// Redrawn on every call; nothing is cached.
QByteArray DemoStore::paymentScreenshotPng()
{
    // A phone-shaped transfer slip: a green header, a white card with grey
    // text bars and a green tick block. Written as an RGB PNG by hand, so the
    // demo needs no GUI library.
    constexpr int w = 360, h = 640;
    QByteArray raw;
    raw.reserve((w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.append(char(0)); // no filter
        for (int x = 0; x < w; ++x) {
            int r = 0xF3, g = 0xF4, b = 0xF6;
            // The header is the top 110 rows at full width. The card spans x 24 to 336 and y 140
            // to 560, and everything else keeps the grey background.
            if (y < 110) {
                r = 0x16; g = 0xA3; b = 0x4A;
            } else if (x >= 24 && x < w - 24 && y >= 140 && y < 560) {
                r = g = b = 0xFF;
                // Bars are 14 rows tall every 48 rows from y 180 to 470, 120, 170 or 220 wide by
                // (y / 48) % 3. For example, y = 192 is a bar row since 12 < 14, and 192 / 48 = 4
                // gives width 170, so x runs 48 to 217.
                const bool bar = (y - 180) % 48 < 14 && y >= 180 && y < 470 && x >= 48
                    && x < 48 + 120 + ((y / 48) % 3) * 50;
                const bool amount = y >= 480 && y < 520 && x >= 48 && x < 250;
                const bool tick = y >= 150 && y < 170 && x >= w - 90 && x < w - 48;
                if (bar) {
                    r = 0x9C; g = 0xA3; b = 0xAF;
                } else if (amount) {
                    r = 0x11; g = 0x18; b = 0x27;
                } else if (tick) {
                    r = 0x16; g = 0xA3; b = 0x4A;
                }
            }
            raw.append(char(r)).append(char(g)).append(char(b));
        }
    }
    return encodeRgbPng(w, h, raw);
}

// raw must hold h rows of one filter byte and 3 * w colour bytes each; the sizes are not checked
// here.
QByteArray DemoStore::encodeRgbPng(int w, int h, const QByteArray& raw, int level)
{
    // The fixed eight-byte PNG signature.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The last three IHDR bytes stay zero: the default compression and filter methods, and no
    // interlacing.
    QByteArray ihdr(13, 0);
    qToBigEndian(quint32(w), ihdr.data());
    qToBigEndian(quint32(h), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // RGB
    pngChunk(png, "IHDR", ihdr);
    pngChunk(png, "IDAT", qCompress(raw, level).mid(4)); // a zlib stream without Qt's length prefix
    pngChunk(png, "IEND", QByteArray());
    return png;
}

// Linear search comparing the stored id text; returns nullptr when no order matches.
Json* DemoStore::order(const QString& id)
{
    for (auto& o : orders) {
        if (QString::fromStdString(o.value("id", std::string())) == id)
            return &o;
    }
    return nullptr;
}

// Filters by exact branchId, by the bucket's statuses and by the period, sorts newest first, and
// returns one page with the totals.
Json DemoStore::orderPage(const QString& branchId, const QString& bucket, const QString& time, int page, int size) const
{
    const QStringList statuses = statusesOfBucket(bucket);
    const QString period = time.trimmed().toUpper();
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime since;
    // DAY, WEEK and MONTH start at local midnight of today, of this week's Monday and of the 1st
    // of this month. Any other period leaves since invalid, and no date limit applies.
    if (period == QLatin1String("DAY"))
        since = QDateTime(now.date(), QTime(0, 0));
    else if (period == QLatin1String("WEEK")) // from Monday
        since = QDateTime(now.date().addDays(1 - now.date().dayOfWeek()), QTime(0, 0));
    else if (period == QLatin1String("MONTH")) // from the 1st
        since = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    std::vector<const Json*> matching;
    for (const auto& o : orders) {
        if (QString::fromStdString(o.value("branchId", std::string())) != branchId)
            continue;
        if (!statuses.contains(statusOf(o)))
            continue;
        const QDateTime placed
            = QDateTime::fromString(QString::fromStdString(o.value("createdAt", std::string())), Qt::ISODateWithMs);
        // Orders whose createdAt does not parse are kept whatever the period.
        if (since.isValid() && placed.isValid() && placed < since)
            continue;
        matching.push_back(&o);
    }
    // ISO UTC text in one format sorts like time, so a string comparison puts the newest first.
    // stable_sort keeps store order for equal times.
    std::stable_sort(matching.begin(), matching.end(), [](const Json* a, const Json* b) {
        return a->value("createdAt", std::string()) > b->value("createdAt", std::string());
    });
    // For example, 60 matches with size 25 and page 2 give rows 50 to 59 and totalPages (60 + 24)
    // / 25 = 3. A page past the end gives empty content with the same totals.
    size = qBound(1, size, 500);
    page = qMax(0, page);
    Json content = Json::array();
    for (size_t i = size_t(page) * size_t(size); i < matching.size() && i < size_t(page + 1) * size_t(size); ++i) {
        Json row = *matching[i];
        // Marked orders are sent with itemNames in place of items.
        if (row.contains(kNamesOnlyMarker)) {
            Json names = Json::array();
            for (const auto& line : row.value("items", Json::array()))
                names.push_back(line.value("name", std::string()));
            row.erase("items");
            row["itemNames"] = names;
        }
        content.push_back(row);
    }
    const qint64 total = qint64(matching.size());
    return Json{{"content", content}, {"page", page}, {"size", size}, {"totalElements", total},
        {"totalPages", (total + size - 1) / size}};
}

// Returns nullopt after a move, 404 for an unknown id, and 409 for an action not allowed from the
// current status.
std::optional<OrderActionError> DemoStore::applyOrderAction(const QString& id, const QString& actionCode,
    const std::optional<QString>& cancelReason)
{
    Json* o = order(id);
    if (!o)
        return OrderActionError{404, QStringLiteral("Order not found")};
    // Forward moves in stage order, one row per status; an action is accepted only from its own
    // from-status.
    static const QList<std::tuple<QString, QString, QString>> table = {
        {"PLACED", "ACCEPT", "ACCEPTED"},
        {"ACCEPTED", "START_COOKING", "PREPARING"},
        {"PREPARING", "MARK_READY", "READY"},
        {"READY", "DISPATCH", "DISPATCHED"},
        {"DISPATCHED", "MARK_DELIVERED", "DELIVERED"},
    };
    const QString current = statusOf(*o);
    const QString act = actionCode.trimmed().toUpper();
    QString next;
    for (const auto& [from, a, to] : table) {
        if (from == current && a == act)
            next = to;
    }
    // CANCEL is allowed from any open status, including AWAITING_PICKUP, which has no forward
    // move.
    if (next.isEmpty() && act == QLatin1String("CANCEL") && isOpen(current))
        next = QStringLiteral("CANCELLED");
    if (next.isEmpty()) {
        // For example: "Order #1042 is DELIVERED; the action ACCEPT is not allowed now."; an empty
        // action shows as (none).
        return OrderActionError{409,
            QStringLiteral("Order #%1 is %2; the action %3 is not allowed now.")
                .arg(QString::fromStdString(o->value("orderNumber", std::string())), current,
                    act.isEmpty() ? QStringLiteral("(none)") : act)};
    }
    (*o)["status"] = next.toStdString();
    (*o)["updatedAt"] = isoAgo(0);
    // A blank or missing reason leaves any earlier cancelReason untouched.
    if (next == QLatin1String("CANCELLED") && cancelReason && !cancelReason->trimmed().isEmpty())
        (*o)["cancelReason"] = cancelReason->trimmed().toStdString();
    return std::nullopt;
}

} // namespace demo
