// The menu of the demo restaurant: categories, items with pictures drawn by
// the demo, and the availability and featured flags kept restaurant-wide and
// per branch; the routes that list them, switch the flags and serve the
// pictures.

#include "demo_backend.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <array>
#include <cstdio>
#include <cmath>

namespace demo {

namespace {

// Branch ids that items list under branchIds and that menuBranchFlags is keyed by; the routes
// compare them as exact strings against the trimmed request value.
const std::string gulberg = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01";
const std::string dha = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02";

// Ids that items carry as categoryId and that the category route matches against; the hot-drinks
// items carry the bare key text instead of an id.
const std::string pizzas = "8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a01";
const std::string burgers = "8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a02";
const std::string desserts = "8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a04";
const std::string seasonal = "8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a05";
const std::string coldDrinks = "8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a06";
const std::string platters = "8a3f1c20-5b6d-4e7f-9a8b-0c1d2e3f4a07";

// A 720 x 720 picture of a dish: a tinted table, a white plate with a rim,
// and the food in the item's colour with a lighter highlight. Drawn without
// a GUI library.
QByteArray dishPng(quint32 seed)
{
    constexpr int size = 720;
    // The seed fixes the hue (seed % 360) and, below, the angle of the food's wavy edge, so one
    // seed always gives the same picture.
    const int hue = int(seed % 360);
    // Converts hue h in degrees (0 to 359) and saturation s and value v (each 0 to 1) to RGB
    // bytes, one branch per 60-degree sextant. For example, h = 200, s = 0.65 and v = 0.88 give c
    // = 0.572, x ≈ 0.381 and m ≈ 0.308, fall in the 180 to 240 branch, and yield about {78, 175,
    // 224}.
    const auto rgb = [](int h, double s, double v) {
        const double c = v * s;
        const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1));
        const double m = v - c;
        double r = 0, g = 0, b = 0;
        if (h < 60) { r = c; g = x; } else if (h < 120) { r = x; g = c; } else if (h < 180) { g = c; b = x; }
        else if (h < 240) { g = x; b = c; } else if (h < 300) { r = x; b = c; } else { r = c; b = x; }
        return std::array<int, 3>{int((r + m) * 255), int((g + m) * 255), int((b + m) * 255)};
    };
    // The table is shifted 30 degrees from the food and barely saturated, so it stays a pale tint
    // behind the plate.
    const auto table = rgb((hue + 30) % 360, 0.18, 0.97);
    const auto food = rgb(hue, 0.65, 0.88);
    const auto light = rgb(hue, 0.35, 1.0);
    QByteArray raw;
    // Each row takes one filter byte plus three bytes per pixel, the layout encodeRgbPng expects.
    raw.reserve((size * 3 + 1) * size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        // Filter type 0 starts every scanline, so the row's bytes are stored unchanged.
        raw.append(char(0));
        for (int x = 0; x < size; ++x) {
            const double dx = x - c;
            const double dy = y - c;
            const double d = std::sqrt(dx * dx + dy * dy);
            std::array<int, 3> px = table;
            // Layers are painted by overwriting px from the outside in: table, plate (radius 300),
            // rim (286 to 300), food, then highlight. Each inner test runs only inside the outer
            // one.
            if (d < 300) {
                px = {250, 250, 250};
                if (d > 286)
                    px = {226, 228, 232};
                // The food's edge swings 14 pixels around radius 190 with five lobes per turn, so
                // it lies between 176 and 204. Adding the seed as a phase turns the lobes
                // differently for each picture.
                const double wobble = 190 + 14 * std::sin(std::atan2(dy, dx) * 5 + seed);
                if (d < wobble) {
                    px = food;
                    // The highlight is a circle of radius 55 centred at (300, 290), 60 pixels left
                    // of and 70 above the middle, and is drawn only where the food is.
                    const double hx = x - (c - 60);
                    const double hy = y - (c - 70);
                    if (hx * hx + hy * hy < 55 * 55)
                        px = light;
                }
            }
            raw.append(char(px[0])).append(char(px[1])).append(char(px[2]));
        }
    }
    // Compression level 6 is passed for these larger pictures.
    return DemoStore::encodeRgbPng(size, size, raw, 6);
}

// Gives an item's id as text for comparisons and map keys. Strings stay as they are and any other
// JSON value becomes its dump, so the numeric id 9001 becomes "9001". An item without an id gives
// an empty string.
QString idText(const Json& item)
{
    const auto it = item.find("id");
    if (it == item.end())
        return {};
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

bool isUuid(const QString& text)
{
    // Besides the 8-4-4-4-12 hex shape, the third group must start with 1 to 5 and the fourth with
    // 8, 9, a or b. Surrounding spaces are trimmed before matching.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace

void DemoStore::seedMenu()
{
    // Each call replaces both the categories and the items; each entry below gives the console a
    // different shape to handle.
    menuCategories = Json::array({
        Json{{"id", pizzas}, {"name", "Pizzas"}, {"description", "Stone-baked"}, {"displayOrder", 1}, {"isActive", true}},
        Json{{"id", burgers}, {"name", "Burgers"}, {"description", ""}, {"displayOrder", 2}, {"isActive", true}},
        // Inactive, yet its items still carry its name.
        Json{{"id", seasonal}, {"name", "Seasonal Specials"}, {"displayOrder", 3}, {"isActive", false}},
        // Named only by its key.
        Json{{"key", "hot-drinks"}, {"displayOrder", 4}, {"isActive", true}},
        Json{{"id", coldDrinks}, {"name", "Cold Drinks"}, {"displayOrder", 5}, {"isActive", true}},
        Json{{"id", platters}, {"name", "Catering Platters"}, {"displayOrder", 6}, {"isActive", true}},
        // Without an order: after the ordered ones.
        Json{{"id", desserts}, {"name", "Desserts"}, {"isActive", true}},
    });

    const Json both = Json::array({gulberg, dha});
    const Json gulbergOnly = Json::array({gulberg});
    const Json dhaOnly = Json::array({dha});
    // serial numbers the items in the order they are added; it becomes both the last four digits
    // of each id and the item's displayOrder.
    int serial = 0;
    const auto add = [&](const char* name, const char* description, const Json& category, qint64 price, qint64 discount,
                         const Json& branchIds, Json extra = Json::object()) {
        ++serial;
        char id[40];
        // The 32-character prefix plus four zero-padded digits makes a 36-character id, so serial
        // 7 ends in ...5a6b7c8d0007. The 40-byte buffer holds it with its terminator.
        std::snprintf(id, sizeof id, "4d2c9e10-1a2b-4c3d-8e4f-5a6b7c8d%04d", serial);
        Json item{{"id", id}, {"name", name}, {"description", description}};
        // A null category (Chef's Surprise) leaves the item with no categoryId key at all, rather
        // than a null one.
        if (!category.is_null())
            item["categoryId"] = category;
        item["basePrice"] = price;
        item["discountPercent"] = discount;
        item["itemType"] = "PIZZA";
        item["displayOrder"] = serial;
        // The picture path is relative: menuFor puts the request's origin in front, and the
        // picture route draws the image from the id in the path.
        item["imageUrl"] = std::string("/demo/menu/") + id + ".png";
        item["imageUpdatedAt"] = "2026-11-02T09:30:00Z";
        item["available"] = true;
        item["featured"] = false;
        item["branchIds"] = branchIds;
        // Keys in extra are copied last, so they add to or replace the defaults set above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            item[it.key()] = it.value();
        menuItems.push_back(item);
    };
    menuItems = Json::array();
    add("Margherita", "Tomato, mozzarella and basil on a thin crust", pizzas, 999, 15, both);
    add("Pepperoni", "Beef pepperoni with mozzarella", pizzas, 1450, 0, both);
    // Items are looked up by id, not by name, but setFlag below matches by name and therefore
    // flags both Pepperoni items.
    add("Pepperoni", "Large, with extra cheese", pizzas, 1850, 0, both); // the same name twice
    add("BBQ Chicken", "Smoky chicken, onions and barbecue sauce", pizzas, 1550, 10, both);
    add("Fajita", "Spiced chicken, peppers and onions", pizzas, 1500, 0, both);
    add("Veggie Supreme", "", pizzas, 1350, 0, gulbergOnly);
    add("Four Cheese", "Mozzarella, cheddar, parmesan and feta", pizzas, 1650, 0, dhaOnly);
    add("Classic Beef", "Grilled beef patty, lettuce, tomato and house sauce", burgers, 850, 0, both);
    add("Zinger", "Crispy fried chicken fillet with spicy mayo", burgers, 750, 0, both);
    add("Double Smash", "Two smashed patties, cheese and pickles", burgers, 1250, 5, both);
    add("Chicken Supreme", "Grilled chicken, cheese and jalapenos", burgers, 950, 150, both);
    add("Mushroom Swiss", "Beef patty with mushrooms and Swiss cheese", burgers, 1100, 0, gulbergOnly);
    add("Cappuccino", "Double shot with steamed milk", "hot-drinks", 450, 0, both);
    add("Latte", "Espresso with a lot of milk", "hot-drinks", 480, 0, both);
    add("Masala Chai", "Black tea with spices and milk", "hot-drinks", 250, 0, both);
    add("Green Tea", "", "hot-drinks", 200, 0, dhaOnly);
    add("Hot Chocolate", "Rich cocoa with whipped cream", "hot-drinks", 520, 0, both);
    add("Chocolate Brownie", "Warm brownie with a scoop of vanilla ice cream", desserts, 550, 0, both);
    add("Cheesecake", "New York style", desserts, 650, 0, both);
    add("Kulfi", "Pistachio kulfi", desserts, 300, 0, both);
    add("Lava Cake", "Molten chocolate centre", desserts, 700, 0, both);
    add("Mango Smoothie", "Seasonal mangoes blended with yoghurt", seasonal, 600, 0, both);
    add("Pumpkin Soup", "Roasted pumpkin with cream", seasonal, 550, 0, gulbergOnly);
    add("Mint Lemonade", "Fresh mint and lime", coldDrinks, 350, 0, both);
    add("Cola", "330 ml can", coldDrinks, 150, 0, both);
    add("Iced Coffee", "Cold brew over ice", coldDrinks, 500, 0, both);
    add("Peach Iced Tea", "", coldDrinks, 380, 0, both);
    add("Mineral Water", "500 ml", coldDrinks, 100, 0, both);
    add("Chef's Surprise", "Ask the counter what the kitchen made today", Json(), 900, 0, both);
    // A price only as the branch's override.
    add("Garlic Bread", "Four pieces with garlic butter", pizzas, 0, 0, both, Json{{"priceOverride", 350}});
    // back() is the item just added, so this removes the base price from Garlic Bread only and
    // leaves priceOverride as its sole price.
    menuItems.back().erase("basePrice");
    add("Loaded Fries", "Cheese sauce, jalapenos and chicken bits", burgers, 650, 0, both);
    add("Onion Rings", "", burgers, 400, 0, dhaOnly);
    add("Tiramisu", "Coffee-soaked layers with mascarpone", desserts, 750, 0, dhaOnly);
    add("Americano", "", "hot-drinks", 380, 0, both);
    add("Strawberry Shake", "Strawberries, milk and ice cream", coldDrinks, 550, 0, both);
    add("Family Deal", "Two large pizzas, fries and a 1.5 litre drink", pizzas, 4200, 12, both);
    // A numeric id.
    menuItems.back()["id"] = 9001;
    menuItems.back()["imageUrl"] = "/demo/menu/9001.png";
    add("Pizza Slice", "One slice of the day's pizza", pizzas, 399, 0, gulbergOnly);
    add("Kids Burger", "Small beef patty and cheese", burgers, 500, 0, both);

    // Restaurant-wide flags, then those of the first branch: five available
    // featured items, and one featured item that is off the menu there.
    for (Json& item : menuItems) {
        // value() with a default gives an empty name for items without one, so they never match.
        const std::string name = item.value("name", "");
        if (name == "Pumpkin Soup")
            item["available"] = false;
    }
    // The map goes from branch id, to item id text, to flag name, to a boolean; clearing it drops
    // flags switched since an earlier seed.
    menuBranchFlags.clear();
    // Sets the flag on every item with the given name, not only the first; a name with no item
    // leaves the map untouched.
    const auto setFlag = [&](const std::string& branch, const char* name, const char* flag, bool value) {
        for (const Json& item : menuItems) {
            if (item.value("name", "") == name)
                menuBranchFlags[QString::fromStdString(branch)][idText(item)][flag] = value;
        }
    };
    for (const char* name : {"Margherita", "Zinger", "Cappuccino", "Chocolate Brownie", "Mint Lemonade"})
        setFlag(gulberg, name, "featured", true);
    setFlag(gulberg, "Lava Cake", "featured", true);
    // Featured and unavailable at once in this branch, because the per-branch values are stored
    // independently of each other.
    setFlag(gulberg, "Lava Cake", "available", false);
    setFlag(gulberg, "Kulfi", "available", false);
    for (const char* name : {"Pepperoni", "Double Smash", "Latte"})
        setFlag(dha, name, "featured", true);
}

// An empty branchId lists every item with its restaurant-wide flags. A non-empty one lists only
// items whose branchIds include it, with that branch's stored flags layered on top.
Json DemoStore::menuFor(const QString& branchId, const QString& origin) const
{
    const QString branch = branchId.trimmed();
    Json list = Json::array();
    for (const Json& item : menuItems) {
        if (!branch.isEmpty()) {
            bool inBranch = false;
            // An item without branchIds never matches a branch, so it is shown only when no branch
            // is given.
            for (const Json& b : item.value("branchIds", Json::array()))
                inBranch = inBranch || b == branch.toStdString();
            if (!inBranch)
                continue;
        }
        // The branch flags are written after withBranchOverride, so a per-branch available or
        // featured value wins over whatever it returned.
        Json shown = withBranchOverride(item, branch);
        shown.erase("branchIds");
        if (!branch.isEmpty()) {
            const auto flags = menuBranchFlags.value(branch);
            const auto it = flags.find(idText(item));
            if (it != flags.end()) {
                for (const char* flag : {"available", "featured"}) {
                    // Only flags actually stored for this item are copied; a flag that is not
                    // stored keeps the restaurant-wide value.
                    if (it->contains(flag))
                        shown[flag] = it->value(flag, Json());
                }
            }
        }
        shown["imageUrl"] = origin.toStdString() + shown.value("imageUrl", std::string());
        list.push_back(shown);
    }
    return list;
}

// Returns a message when refused and nullopt on success. The route maps a message starting with
// "Menu" to 404 and any other to 400.
std::optional<QString> DemoStore::setMenuFlag(
    const QString& itemId, const char* flag, bool value, const QString& scope, const QString& branchId)
{
    Json* found = nullptr;
    for (Json& item : menuItems) {
        // The loop has no break, so with duplicate ids the last item wins. Ids are compared as
        // idText, so "9001" finds the numeric id.
        if (idText(item) == itemId)
            found = &item;
    }
    if (!found)
        return QStringLiteral("Menu item not found");
    // Only the exact text BRANCH selects branch scope; TENANT, an empty scope or any other text is
    // handled as restaurant-wide.
    if (scope == QLatin1String("BRANCH")) {
        if (!isUuid(branchId) || !branch(branchId.trimmed()))
            return QStringLiteral("Branch scope requires a valid branchId");
        // Only the map changes; the item's own value stays as the default for the other branches.
        menuBranchFlags[branchId.trimmed()][idText(*found)][flag] = value;
        return std::nullopt;
    }
    // Restaurant-wide: every branch follows.
    (*found)[flag] = value;
    // Removing this flag from every branch's entry lets the new restaurant-wide value show in all
    // branches. Entries left empty stay in the map.
    for (auto& flags : menuBranchFlags) {
        const auto it = flags.find(idText(*found));
        if (it != flags.end())
            it->erase(flag);
    }
    return std::nullopt;
}

// Each name's picture is drawn once and cached in m_menuPictures, and later requests return the
// stored bytes. Any name gets a picture, even one no item uses.
QByteArray DemoStore::menuPicture(const QString& name)
{
    if (!m_menuPictures.contains(name)) {
        // The same picture for a name in every run: the console keeps
        // pictures on disk by address, so one that changed between runs would
        // show differently in a list that reads its stored copy.
        const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
        // The first four digest bytes, least significant first, form the 32-bit seed.
        const quint32 seed = quint32(quint8(digest[0])) | quint32(quint8(digest[1])) << 8
            | quint32(quint8(digest[2])) << 16 | quint32(quint8(digest[3])) << 24;
        m_menuPictures.insert(name, dishPng(seed));
    }
    return m_menuPictures.value(name);
}

void DemoBackend::installMenuRoutes()
{
    using M = QHttpServerRequest::Method;
    // Captures one path segment, used as the item id in the flag routes.
    const QString id = QStringLiteral("([^/]+)");
    const auto originOf = [](const QHttpServerRequest& request) {
        const QUrl url = request.url();
        // Builds the origin from the request's own host and port, using 80 when the URL gives
        // none.
        return QStringLiteral("http://%1:%2").arg(url.host()).arg(url.port(80));
    };

    // The pictures, served without a token as a storage host would.
    addRoute(M::Get, QStringLiteral("/demo/menu/([A-Za-z0-9-]+)\\.png"), false, [this](RequestContext& c) {
        Reply reply;
        reply.bytes = m_store.menuPicture(c.match.captured(1));
        reply.contentType = "image/png";
        return reply;
    });
    addRoute(M::Get, QStringLiteral("/api/v1/menu/items"), true, [this, originOf](RequestContext& c) {
        const QString branchId
            = c.request.query().queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded).trimmed();
        // An unknown non-empty branch is refused before listing, while an empty one lists every
        // item.
        if (!branchId.isEmpty() && !m_store.branch(branchId))
            return error(404, "Branch not found");
        const Json items = m_store.menuFor(branchId, originOf(c.request));
        // There is no paging: totalElements is always the length of content.
        return Reply{200, Json{{"content", items}, {"totalElements", items.size()}}};
    });
    addRoute(M::Get, QStringLiteral("/api/v1/menu/categories"), true, [this](RequestContext& c) {
        const QString active = c.request.query().queryItemValue(QStringLiteral("active"));
        // Active categories come with the switched-off ones that items still
        // use (marked inactive), so that those items keep their category's name.
        QSet<QString> used;
        // Items without a categoryId add an empty string, which also matches a category that has
        // no id.
        for (const Json& item : m_store.menuItems)
            used.insert(QString::fromStdString(item.value("categoryId", std::string())));
        Json list = Json::array();
        for (const Json& category : m_store.menuCategories) {
            const bool isActive = category.value("isActive", true);
            const bool named = used.contains(QString::fromStdString(category.value("id", std::string())));
            // active=true keeps active categories plus inactive ones that some item uses, and
            // active=false keeps only inactive ones. Any other value, or none, keeps all; a
            // category without isActive counts as active.
            if (active == QLatin1String("true") && !isActive && !named)
                continue;
            if (active == QLatin1String("false") && isActive)
                continue;
            list.push_back(category);
        }
        return Reply{200, Json{{"categories", list}}};
    });
    for (const char* flag : {"availability", "featured"}) {
        // The path says availability while the stored flag is available; this picks the body key
        // and the stored flag name for each of the two routes.
        const bool availability = QByteArray(flag) == "availability";
        addRoute(M::Put, QStringLiteral("/api/v1/menu/items/") + id + QLatin1Char('/') + QLatin1String(flag), true,
                 [this, availability](RequestContext& c) {
                     const char* key = availability ? "isAvailable" : "isFeatured";
                     // A body that is not an object, or a key that is missing or not a boolean, is
                     // refused with 400.
                     const Json given = c.body.is_object() ? c.body.value(key, Json()) : Json();
                     if (!given.is_boolean())
                         return error(400, availability ? "isAvailable is required" : "isFeatured is required");
                     // scope defaults to TENANT, which setMenuFlag treats as restaurant-wide.
                     const QString scope = QString::fromStdString(c.body.value("scope", std::string("TENANT")));
                     const QString branchId = QString::fromStdString(c.body.value("branchId", std::string()));
                     const bool value = given.get<bool>();
                     const QString itemId = c.match.captured(1);
                     if (const auto refused = m_store.setMenuFlag(
                             itemId, availability ? "available" : "featured", value, scope, branchId))
                         return Reply{refused->startsWith(QLatin1String("Menu")) ? 404 : 400,
                                      Json{{"message", refused->toStdString()}}};
                     return Reply{200, Json{{"id", itemId.toStdString()}, {availability ? "available" : "featured", value},
                                            {"scope", scope.toStdString()}}};
                 });
    }
}

} // namespace demo
