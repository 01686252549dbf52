#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace demo {

// The two seeded branches, as tests name them.
inline const QString gulbergBranchId = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");
inline const QString dhaBranchId = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02");

using Json = nlohmann::ordered_json;

struct Account {
    QString email;
    QString password;
    Json user; // the "user" member of the login answer
};

struct OrderActionError {
    int status; // 404 unknown order, 409 a move the order table refuses
    QString message;
};

struct Session {
    QString email;
    qint64 accessExpiresAtMs = 0;
};

// The seeded, stateful data of the demo restaurant. Everything lives in
// memory for the life of the process.
class DemoStore {
public:
    // `stateFolder` keeps the token signing key across restarts ("" = memory only).
    explicit DemoStore(QString tenantId, const QString& stateFolder = QString());

    const QString& tenantId() const { return m_tenantId; }
    const std::vector<Account>& accounts() const { return m_accounts; }

    // Tokens: a signed JWT-shaped access token and an opaque refresh token.
    Json issueTokens(const QString& email);
    std::optional<QString> emailForAccessToken(const QByteArray& token) const;
    std::optional<QString> emailForRefreshToken(const QString& refresh) const;
    void revokeRefreshToken(const QString& refresh);
    const Account* account(const QString& email) const;

    int accessTokenSeconds = 900;

    // Branches and their settings.
    Json branches;                    // list of branch objects
    QHash<QString, Json> deliverySettings;
    QHash<QString, Json> openingSlots; // branch id -> list of slots
    Json appVersion;

    Json branchesFor(const QString& email) const;
    // Branches after Gulberg and DHA Phase 5 (demo_branches.cpp).
    void seedMoreBranches();
    // Activation, delivery settings and opening slots are kept in
    // "branch_state.json" of the state folder (none without a folder).
    void loadBranchState(const QString& stateFolder);
    void saveBranchState() const;
    Json* branch(const QString& id);

    // Orders (demo_orders.cpp): every order of both branches, newest first.
    Json orders = Json::array();
    int maxWaitingOrders = 8;
    // Orders in every stage for both branches, one waiting per branch.
    void seedOrders();
    // A month of delivered orders behind the seeded ones (demo_dashboard.cpp).
    void seedOrderHistory();
    // One page of a branch's orders in a stage ("NEW", ...) and period
    // ("DAY", "WEEK", "MONTH", anything else: all), newest first.
    Json orderPage(const QString& branchId, const QString& bucket, const QString& time, int page, int size) const;
    Json* order(const QString& id);
    // `order` with a payment screenshot kept as a path of this server
    // ("/demo/...") turned into a full address under `origin`.
    static Json withOrigin(Json order, const QString& origin);
    // A small PNG of a bank transfer slip.
    static QByteArray paymentScreenshotPng();
    // An RGB PNG of `w` x `h` from `raw`: per row a filter byte (0) and the
    // row's RGB bytes. Written by hand, so the demo needs no GUI library.
    static QByteArray encodeRgbPng(int w, int h, const QByteArray& raw, int level = 9);
    // The key the static map route accepts ("" refuses every request).
    QString mapKey;
    // A street-grid picture of `size` ("WxH", at `scale`) with one dot per
    // marker ("color:orange|label:3|lat,lng"); none for a bad size.
    static std::optional<QByteArray> staticMapPng(const QString& size, int scale, const QStringList& markers,
        const QString& center);
    // Moves an order by the order table; CANCEL while it is open.
    std::optional<OrderActionError> applyOrderAction(
        const QString& id, const QString& action, const std::optional<QString>& cancelReason);
    int waitingOrderCount() const;

    // The delivery desk (demo_delivery.cpp): riders, delivery orders by queue
    // view, their assignment histories and cash collections, for both branches.
    Json riders = Json::array();
    Json deliveries = Json::array();
    Json cashCollections = Json::array();
    void seedDeliveries();
    Json* rider(const QString& id);
    Json* delivery(const QString& orderId);
    int nextRiderNumber = 20;
    // A new waiting order in `branchId` (none: a random branch); none while
    // `maxWaitingOrders` wait or the branch is unknown.
    std::optional<Json> addIncomingOrder(const std::optional<std::string>& branchId = std::nullopt);

    // Variation templates and add-on groups (demo_templates.cpp). Options are
    // kept apart, each naming its template ("templateId") or group ("groupId").
    Json variationTemplates = Json::array();
    Json variationTemplateOptions = Json::array();
    Json addonGroups = Json::array();
    Json addonGroupOptions = Json::array();
    void seedTemplates();
    // Promotions (demo_promotions.cpp): banners of both branches, with their
    // pictures served under "/demo/banners/<key>.png".
    Json banners = Json::array();
    QHash<QString, QByteArray> bannerImages;  // uploaded (and drawn) pictures by key
    QHash<QString, QString> bannerColours;    // seeded banner id -> colour of its picture
    int bannerUploadSerial = 0;
    void seedBanners();
    // The picture under `key`; a seeded one is drawn on first use. "" when unknown.
    QByteArray bannerImage(const QString& key);
    // A 1536 × 1024 PNG to try a banner upload with.
    static QByteArray sampleBannerPng();

    // Billing settings (demo_billing.cpp): charge rules in every shape the
    // console reads (each kept with the branches it covers) and payment
    // method settings. Accounts in `chargesDenied` are answered 403 on charges.
    struct ChargeRule {
        Json record;         // as listed
        QStringList branches; // the branches it covers
        bool allBranches = false;
    };
    std::vector<ChargeRule> chargeRules;
    Json paymentSettings = Json::array();
    QSet<QString> chargesDenied;
    int nextChargeNumber = 1;
    int nextPaymentSettingNumber = 1;
    void seedBilling();
    // The covered branches of a rule body as the console sends it.
    static QStringList chargeBranches(const Json& body);
    // The branches an update of the charge rule or payment setting at `path`
    // may name beyond the member's own: those the record already covers (a
    // manager's save keeps them; adding one is still refused). Empty for any
    // other request.
    QStringList branchesKeptBy(bool isPut, const QString& path) const;

    // Broadcast notifications taken (demo_notifications.cpp), oldest first:
    // {"title", "text"} as the demo read them ("" for no title).
    Json broadcasts = Json::array();

    // The menu (demo_menu.cpp): categories, items (with the branches that
    // sell them and restaurant-wide flags) and each branch's own flags.
    Json menuCategories = Json::array();
    Json menuItems = Json::array();
    QHash<QString, QHash<QString, Json>> menuBranchFlags; // branch id -> item id -> {available, featured}
    void seedMenu();
    // A branch's menu (every item without a branch) with the flags that hold
    // there and the pictures' addresses under `origin`.
    Json menuFor(const QString& branchId, const QString& origin) const;
    // Sets a flag ("available", "featured") for a branch ("BRANCH") or the
    // whole restaurant; the refusal's message when it cannot.
    std::optional<QString> setMenuFlag(
        const QString& itemId, const char* flag, bool value, const QString& scope, const QString& branchId);
    // The picture of an item, drawn once.
    QByteArray menuPicture(const QString& name);
    // The item editor (demo_item_editor.cpp): the stored groups of a few
    // items, each branch's overrides of an item (kept for that branch only)
    // and the uploaded pictures, served under "/demo/menu-uploads/".
    QHash<QString, QHash<QString, Json>> menuBranchOverrides; // branch id -> item id -> fields
    QHash<QString, QByteArray> uploadedMenuPictures;          // key -> PNG
    int menuUploadSerial = 0;
    void seedItemGroups();
    Json* menuItem(const QString& id);
    // `item` with the fields of `branchId`'s override over its own.
    Json withBranchOverride(Json item, const QString& branchId) const;
    // Keeps an uploaded picture; its address on this server.
    QString storeMenuUpload(const QByteArray& png);

private:
    QHash<QString, QByteArray> m_menuPictures;
    QByteArray sign(const QByteArray& data) const;
    Json makeOrder(const std::string& branchId, const char* status, qint64 minutesAgo, Json items,
        const char* payment, const char* customer, const std::string& address, const std::string& notes);
    int m_nextOrderNumber = 1040;
    QString m_tenantId;
    QString m_branchStateFile;
    QByteArray m_key;
    std::vector<Account> m_accounts;
    QSet<QString> m_revokedRefreshTokens;
};

} // namespace demo
