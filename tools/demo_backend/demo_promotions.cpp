// The promotions of the demo: banners per branch with pictures drawn on
// demand, the manage list, multipart create and update, delete, the bulk
// display order, and a small menu for banner targets.
#include "demo_backend.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QUrlQuery>

namespace demo {

namespace {

// A 1536 × 1024 banner: a colour field with the title in white.
QByteArray drawBanner(const QString& title, const QColor& colour)
{
    // The picture is drawn into an RGB32 image that is first filled with the banner colour, so
    // every pixel starts as that colour and the circles only lighten parts of it.
    QImage image(1536, 1024, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour.lighter(125));
    p.setPen(Qt::NoPen);
    // Both circles run past the image edge and are clipped. For example, this one reaches x 1720
    // (1300 + 420) on an image 1536 wide.
    p.drawEllipse(QPointF(1300, 160), 420, 420);
    p.drawEllipse(QPointF(180, 980), 300, 300);
    QFont font;
    font.setPixelSize(132);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The title wraps inside a box 1320 wide and 420 high that starts at x 110, y 300. Long titles
    // therefore break onto more lines and stay centred around y 510.
    p.drawText(QRect(110, 300, 1320, 420), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
    // The painter is ended before the image is saved, so all drawing is finished in the image when
    // it is encoded.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding through an in-memory buffer gives the PNG bytes directly, with no file involved.
    image.save(&buffer, "PNG");
    return png;
}

// Only paths served by this demo, those starting with "/demo/", get the request origin put in
// front. Other values, such as absolute URLs or null, come back unchanged.
Json withImageOrigin(Json banner, const QString& origin)
{
    const std::string path = banner.value("imageUrl", "");
    // rfind from position 0 can only match at the start, so it works as a starts-with test.
    if (path.rfind("/demo/", 0) == 0)
        banner["imageUrl"] = origin.toStdString() + path;
    return banner;
}

} // namespace

// Seeds four banners for the first branch and one for the second. Their image paths are drawn
// lazily by bannerImage. at() throws unless at least two branches exist.
void DemoStore::seedBanners()
{
    const std::string first = branches.at(0).value("id", "");
    const std::string second = branches.at(1).value("id", "");
    // Every banner gets all of its keys, with null for an absent subtitle, dates, target or URL,
    // so later reads always find each key.
    const auto banner = [](const char* id, const std::string& branch, const char* title, int order, bool active,
                            const char* type, const char* target, const char* url) {
        return Json{{"id", id}, {"branchId", branch}, {"title", title}, {"subtitle", nullptr},
            {"imageUrl", std::string("/demo/banners/") + id + ".png"}, {"displayOrder", order}, {"isActive", active},
            {"actionType", type}, {"actionTargetId", target ? Json(target) : Json(nullptr)},
            {"actionUrl", url ? Json(url) : Json(nullptr)}, {"startsAt", nullptr}, {"endsAt", nullptr},
            {"applyToAllBranches", false}};
    };
    // Assigning replaces any banners held before.
    banners = Json::array({
        banner("bn-family", first, "Family Feast", 3, true, "ITEM", "demo-item-feast", nullptr),
        banner("bn-pizza", first, "Pizza Week", 1, true, "category", "demo-cat-pizza", nullptr),
        banner("bn-app", first, "Follow us", 0, false, "EXTERNAL_URL", nullptr, "https://social.example/ovenlark"),
        banner("bn-lunch", first, "Lunch Deals", 2, true, "CATEGORY", "demo-cat-deals", nullptr),
        banner("bn-dha", second, "DHA Opening", 1, true, "EXTERNAL_URL", nullptr, "https://ovenlark.example/dha"),
    });
    // Colours are keyed by banner id. Ids not listed here fall back to the default colour given in
    // bannerImage.
    bannerColours = {{QStringLiteral("bn-family"), QStringLiteral("#C2410C")},
        {QStringLiteral("bn-pizza"), QStringLiteral("#B91C1C")}, {QStringLiteral("bn-app"), QStringLiteral("#1D4ED8")},
        {QStringLiteral("bn-lunch"), QStringLiteral("#15803D")}, {QStringLiteral("bn-dha"), QStringLiteral("#7C3AED")}};
}

// Cached bytes are returned first; the cache holds uploaded images under their versioned keys and
// seeded pictures already drawn. Otherwise the banner whose id equals the key is drawn and cached.
QByteArray DemoStore::bannerImage(const QString& key)
{
    if (const auto it = bannerImages.constFind(key); it != bannerImages.constEnd())
        return *it;
    // Seeded pictures are drawn the first time they are asked for.
    for (const Json& b : banners) {
        // The title is read at draw time. A banner renamed before its first request shows the new
        // title, but one renamed afterwards keeps its cached picture.
        if (QString::fromStdString(b.value("id", "")) == key) {
            const QByteArray png = drawBanner(QString::fromStdString(b.value("title", "")),
                QColor(bannerColours.value(key, QStringLiteral("#334155"))));
            bannerImages.insert(key, png);
            return png;
        }
    }
    // An unknown key yields empty bytes, which the image route turns into a 404.
    return {};
}

// Draws a new picture on every call and caches nothing.
QByteArray DemoStore::sampleBannerPng() { return drawBanner(QStringLiteral("Weekend Special"), QColor(0x0F, 0x76, 0x6E)); }

void DemoBackend::installPromotionRoutes()
{
    using M = QHttpServerRequest::Method;
    // One path segment. bannerPath uses it twice, so captured(1) is the branch and captured(2) the
    // banner id.
    const QString id = QStringLiteral("([^/]+)");

    // Only letters, digits, underscores and hyphens are allowed before ".png". That covers seeded
    // ids and versioned keys such as "bn-6-v7".
    addRoute(M::Get, QStringLiteral("/demo/banners/([A-Za-z0-9_-]+)\\.png"), false, [this](RequestContext& c) {
        const QByteArray png = m_store.bannerImage(c.match.captured(1));
        if (png.isEmpty())
            return error(404, "Not found");
        Reply reply;
        reply.bytes = png;
        reply.contentType = "image/png";
        return reply;
    });

    // The branch comes from the query string and must exist. The list keeps store order, not
    // displayOrder, and includes banners marked for all branches.
    addRoute(M::Get, QStringLiteral("/api/v1/menu/banners/manage"), true, [this](RequestContext& c) {
        const QString branchId = c.request.query().queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded);
        if (!m_store.branch(branchId))
            return error(404, "Branch not found");
        Json list = Json::array();
        for (const Json& b : m_store.banners) {
            if (b.value("branchId", "") == branchId.toStdString() || b.value("applyToAllBranches", false))
                list.push_back(withImageOrigin(b, originOf(c.request)));
        }
        return Reply{200, Json{{"banners", list}}};
    });

    // Reads the "data" part and stores the "image" part under a new address.
    const auto applyUpload = [this](Json& banner, const std::vector<Part>& parts) -> std::optional<Reply> {
        const Part* data = partNamed(parts, "data");
        if (!data)
            return error(400, "The data part is required");
        // With exceptions off, bad JSON parses to a discarded value. That value fails is_object
        // and gives a 400.
        const Json fields = Json::parse(data->bytes.constBegin(), data->bytes.constEnd(), nullptr, false);
        if (!fields.is_object())
            return error(400, "The data part must be a JSON object");
        for (const char* key : {"title", "subtitle", "actionType", "actionTargetId", "actionUrl", "displayOrder",
                 "isActive", "startsAt", "endsAt"}) {
            if (fields.contains(key))
                banner[key] = fields.value(key, Json());
        }
        if (const Part* image = partNamed(parts, "image")) {
            // Only the start of the PNG signature is checked, not the rest of the file.
            if (!image->bytes.startsWith("\x89PNG"))
                return error(400, "The image must be a PNG");
            // Each upload takes a new serial. For example, bn-pizza with the serial at 6 gets the
            // key "bn-pizza-v7", so older image URLs keep serving their old bytes.
            const QString key = QStringLiteral("%1-v%2").arg(QString::fromStdString(banner.value("id", "")))
                                    .arg(++m_store.bannerUploadSerial);
            m_store.bannerImages.insert(key, image->bytes);
            banner["imageUrl"] = "/demo/banners/" + key.toStdString() + ".png";
        }
        return std::nullopt;
    };

    // An image part is required up front. The branch is read here because applyUpload ignores
    // branchId. A missing or unreadable data part leaves the branch id empty, which gives a 404
    // unless some branch matches it.
    addRoute(M::Post, QStringLiteral("/api/v1/menu/banners"), true, [this, applyUpload](RequestContext& c) {
        const std::vector<Part> parts = multipartParts(c.request);
        if (!partNamed(parts, "image"))
            return error(400, "An image is required");
        const Part* data = partNamed(parts, "data");
        const Json fields = data ? Json::parse(data->bytes.constBegin(), data->bytes.constEnd(), nullptr, false) : Json();
        const QString branchId = fields.is_object() ? QString::fromStdString(fields.value("branchId", "")) : QString();
        if (!m_store.branch(branchId))
            return error(404, "Branch not found");
        // The id and the image key share one serial. With the serial at 4, the banner becomes
        // "bn-5" and its image key "bn-5-v6".
        Json banner{{"id", "bn-" + std::to_string(++m_store.bannerUploadSerial)}, {"branchId", branchId.toStdString()},
            {"applyToAllBranches", false}};
        // On refusal the serial has already advanced, but nothing is stored.
        if (auto refused = applyUpload(banner, parts))
            return *refused;
        m_store.banners.push_back(banner);
        return Reply{201, withImageOrigin(banner, originOf(c.request))};
    });

    const QString bannerPath = QStringLiteral("/api/v1/menu/branches/") + id + QStringLiteral("/banners/") + id;
    addRoute(M::Put, bannerPath, true, [this, applyUpload](RequestContext& c) {
        // Both the id and the branch in the path must agree, so a banner that belongs to another
        // branch gives a 404.
        for (Json& b : m_store.banners) {
            if (QString::fromStdString(b.value("id", "")) != c.match.captured(2)
                || QString::fromStdString(b.value("branchId", "")) != c.match.captured(1))
                continue;
            // Works on a copy, so a refused upload leaves the stored banner as it was.
            Json updated = b;
            if (auto refused = applyUpload(updated, multipartParts(c.request)))
                return *refused;
            b = updated;
            return Reply{200, withImageOrigin(b, originOf(c.request))};
        }
        return error(404, "Banner not found");
    });
    addRoute(M::Delete, bannerPath, true, [this](RequestContext& c) {
        // Deletion rebuilds the list rather than erasing in place. Every match is dropped, and the
        // store is replaced only when at least one was found. Cached images are kept.
        Json kept = Json::array();
        bool found = false;
        for (const Json& b : m_store.banners) {
            const bool match = QString::fromStdString(b.value("id", "")) == c.match.captured(2)
                && QString::fromStdString(b.value("branchId", "")) == c.match.captured(1);
            found = found || match;
            if (!match)
                kept.push_back(b);
        }
        if (!found)
            return error(404, "Banner not found");
        m_store.banners = kept;
        Reply reply;
        reply.status = 204;
        reply.empty = true;
        return reply;
    });
    // Banners are numbered 1, 2, … in bannerIds order. For example, ["bn-lunch","bn-pizza"] gives
    // bn-lunch 1 and bn-pizza 2, and bn-family keeps its 3. Banners left out keep their old order.
    addRoute(M::Patch, QStringLiteral("/api/v1/menu/branches/") + id + QStringLiteral("/banners/display-order/bulk"), true,
        [this](RequestContext& c) {
            const std::string branchId = c.match.captured(1).toStdString();
            if (!c.body.is_object() || !c.body.value("bannerIds", Json()).is_array())
                return error(400, "bannerIds is required");
            int position = 1;
            for (const Json& bannerId : c.body.value("bannerIds", Json::array())) {
                for (Json& b : m_store.banners) {
                    // An id listed twice is numbered again each time, so ["bn-pizza","bn-pizza"]
                    // leaves it at 2. Ids from other branches or of non-string type match nothing.
                    if (b.value("id", Json()) == bannerId && b.value("branchId", "") == branchId)
                        b["displayOrder"] = position++;
                }
            }
            // Only this branch's own banners are listed, unsorted. Unlike the manage list, banners
            // marked for all branches are not added.
            Json list = Json::array();
            for (const Json& b : m_store.banners) {
                if (b.value("branchId", "") == branchId)
                    list.push_back(withImageOrigin(b, originOf(c.request)));
            }
            return Reply{200, Json{{"banners", list}}};
        });

    // Banner targets, for as long as the demo has no menu of its own (routes
    // added earlier win).
    addRoute(M::Get, QStringLiteral("/api/v1/menu/items"), true, [](RequestContext&) {
        // Includes demo-item-feast, the target of the seeded bn-family banner.
        const auto item = [](const char* id, const char* name) { return Json{{"id", id}, {"name", name}}; };
        return Reply{200, Json{{"content", Json::array({item("demo-item-feast", "Family Feast Box"),
            item("demo-item-margherita", "Margherita Pizza"), item("demo-item-zinger", "Zinger Burger"),
            item("demo-item-fries", "Loaded Fries"), item("demo-item-shake", "Chocolate Shake")})}}};
    });
    // Categories are returned under "categories", while items are wrapped in "content".
    addRoute(M::Get, QStringLiteral("/api/v1/menu/categories"), true, [](RequestContext&) {
        const auto category = [](const char* id, const char* name) { return Json{{"id", id}, {"name", name}}; };
        return Reply{200, Json{{"categories", Json::array({category("demo-cat-pizza", "Pizzas"),
            category("demo-cat-burgers", "Burgers"), category("demo-cat-deals", "Deals"),
            category("demo-cat-drinks", "Drinks")})}}};
    });
}

} // namespace demo
