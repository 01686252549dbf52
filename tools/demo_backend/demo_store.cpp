/*
 * Builds the demo restaurant's in-memory state, then issues and checks its sign-in tokens. The
 * constructor first gets the HMAC key, either from a file in the state folder or as fresh random
 * bytes. It then seeds the two base branches with their delivery settings and opening slots, adds
 * the further branches, applies stored branch state, creates the demo accounts and runs the
 * remaining seed calls. Access tokens are three dot-joined base64url parts whose signature covers
 * header and body. Refresh tokens are a base64url body plus a signature over "refresh." and that
 * body, and both kinds are checked against the same key.
 */
#include "demo_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

namespace demo {

namespace {

// Base64url without '=' padding, the form used for every token part; a 32-byte HMAC comes out as
// 43 characters.
QByteArray b64url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Each byte is drawn on its own from the system generator in 0..255, so leaving the buffer
// uninitialized is fine because every byte is then written.
QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = char(QRandomGenerator::system()->bounded(256));
    return out;
}

// The signing key survives restarts of the demo backend, so that a console
// that kept its session stays signed in: 32 random bytes in a file readable by
// the user only. An empty `folder` keeps the key in memory.
QByteArray signingKey(const QString& folder)
{
    if (folder.isEmpty())
        return randomBytes(32);
    const QString path = QDir(folder).filePath(QStringLiteral("signing.key"));
    QFile existing(path);
    // A readable file is reused only when it holds exactly 32 bytes; any other length falls
    // through and is replaced by a new key.
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.readAll();
        if (key.size() == 32)
            return key;
    }
    const QByteArray key = randomBytes(32);
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and commit() swaps it in, so an interrupted write
    // leaves no partial key; permissions are narrowed once the file exists. If opening fails, the
    // new key is still returned and lasts only for this process.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(key);
        f.commit();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return key;
}

// One active opening window: day is 0..6 and the times are "HH:MM" text.
Json slot(int day, const char* opens, const char* closes)
{
    return Json{{"dayOfWeek", day}, {"opensAt", opens}, {"closesAt", closes}, {"isActive", true}};
}

} // namespace

DemoStore::DemoStore(QString tenantId, const QString& stateFolder)
    : m_tenantId(std::move(tenantId))
    , m_key(signingKey(stateFolder))
{
    const std::string tenant = m_tenantId.toStdString();
    const std::string gulberg = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01";
    const std::string dha = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02";

    branches = Json::array();
    branches.push_back(Json{{"id", gulberg}, {"name", "Gulberg"}, {"phone", "+92 42 3571 0001"},
                            {"latitude", 31.5204}, {"longitude", 74.3587}, {"tenantId", tenant},
                            {"address", "12 Main Boulevard, Gulberg III, Lahore"}, {"active", true},
                            {"deliveryRadiusKm", 8.0}});
    branches.push_back(Json{{"id", dha}, {"name", "DHA Phase 5"}, {"phone", "+92 42 3571 0002"},
                            {"latitude", 31.4620}, {"longitude", 74.4090}, {"tenantId", tenant},
                            {"address", "88 Commercial Broadway, DHA Phase 5, Lahore"}, {"active", true},
                            {"deliveryRadiusKm", 6.5}});

    deliverySettings.insert(QString::fromStdString(gulberg),
                            Json{{"activeRadiusKm", 8.0}, {"fixedFeeMinor", 15000}, {"fixedFeeUptoKm", 3.0},
                                 {"extraFeePerKmMinor", 3000}, {"active", true}});
    deliverySettings.insert(QString::fromStdString(dha),
                            Json{{"activeRadiusKm", 6.5}, {"fixedFeeMinor", 20000}, {"fixedFeeUptoKm", 2.5},
                                 {"extraFeePerKmMinor", 4000}, {"active", true}});

    // Gulberg gets two windows on each of the 7 days (14 slots); DHA gets one window on days 1 to
    // 6 only (6 slots), so day 0 has none there.
    Json week = Json::array();
    for (int day = 0; day < 7; ++day) {
        week.push_back(slot(day, "12:00", "16:00"));
        week.push_back(slot(day, "18:00", "23:30"));
    }
    openingSlots.insert(QString::fromStdString(gulberg), week);
    Json weekDha = Json::array();
    for (int day = 1; day < 7; ++day)
        weekDha.push_back(slot(day, "11:00", "23:00"));
    openingSlots.insert(QString::fromStdString(dha), weekDha);
    // Branch state is loaded only after every branch is seeded, so kept activation, delivery
    // settings and slots land on branches that already exist.
    seedMoreBranches();
    loadBranchState(stateFolder);

    appVersion = Json{{"minimumVersion", "1.0.0"}, {"latestVersion", "1.0.0"}, {"downloadUrl", ""},
                      {"websiteUrl", ""}, {"releaseNotes", ""}, {"fileName", ""}, {"forceUpdate", false}};

    auto user = [&](const char* id, const char* email, const char* name, const char* role, const std::string& branchId) {
        Json u{{"id", id}, {"email", email}, {"name", name}, {"role", role}, {"tenantId", tenant},
               {"tenantName", "Ovenlark Kitchen"}};
        // An empty branch id becomes JSON null, which branchesFor reads as an owner and answers
        // with every branch.
        u["branchId"] = branchId.empty() ? Json(nullptr) : Json(branchId);
        return u;
    };
    m_accounts.push_back({QStringLiteral("owner@ovenlark.demo"), QStringLiteral("demo1234"),
                          user("u-owner", "owner@ovenlark.demo", "Ayesha Owner", "TENANT_OWNER", "")});
    m_accounts.push_back({QStringLiteral("manager@ovenlark.demo"), QStringLiteral("demo1234"),
                          user("u-manager", "manager@ovenlark.demo", "Bilal Manager", "BRANCH_MANAGER", gulberg)});
    m_accounts.push_back({QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("demo1234"),
                          user("u-dispatcher", "dispatcher@ovenlark.demo", "Danish Dispatcher", "DISPATCHER", gulberg)});
    // A manager whose account is not allowed the taxes and charges (answered 403).
    m_accounts.push_back({QStringLiteral("dha.manager@ovenlark.demo"), QStringLiteral("demo1234"),
                          user("u-dha-manager", "dha.manager@ovenlark.demo", "Dua Manager", "BRANCH_MANAGER", dha)});
    chargesDenied.insert(QStringLiteral("dha.manager@ovenlark.demo"));

    seedOrders();
    seedTemplates();
    seedMenu();
    seedItemGroups();
    seedDeliveries();
    seedBanners();
    seedOrderHistory();
    seedBilling();
}

QByteArray DemoStore::sign(const QByteArray& data) const
{
    // HMAC-SHA256 under the store's key, encoded with b64url.
    return b64url(QMessageAuthenticationCode::hash(data, m_key, QCryptographicHash::Sha256));
}

const Account* DemoStore::account(const QString& email) const
{
    // Linear scan ignoring case; the pointer points into m_accounts and stays valid only while
    // that vector does not grow.
    for (const auto& a : m_accounts)
        if (a.email.compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

Json DemoStore::issueTokens(const QString& email)
{
    const Account* acc = account(email);
    // With the default accessTokenSeconds of 900, a token issued at second 1000 carries exp 1900.
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + accessTokenSeconds;
    // An unknown email still gets tokens, with an empty "sub" here and an empty "user" object in
    // the answer.
    Json payload{{"sub", acc ? acc->user.value("id", "") : ""}, {"email", email.toStdString()},
                 {"tenantId", m_tenantId.toStdString()}, {"exp", exp}};
    const QByteArray header = b64url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray body = b64url(QByteArray::fromStdString(payload.dump()));
    const QByteArray unsignedPart = header + '.' + body;
    const QByteArray access = unsignedPart + '.' + sign(unsignedPart);
    const QByteArray refreshBody = b64url(QByteArray::fromStdString(
        Json{{"email", email.toStdString()}, {"nonce", b64url(randomBytes(12)).toStdString()}}.dump()));
    // Signing "refresh." plus the body keeps a refresh signature apart from any access signature
    // over the same bytes. The 12-byte nonce makes each refresh token different, so revoking one
    // leaves other tokens for the same email valid.
    const QString refresh = QString::fromLatin1(refreshBody + '.' + sign("refresh." + refreshBody));
    Json answer{{"accessToken", access.toStdString()}, {"refreshToken", refresh.toStdString()},
                {"expiresIn", accessTokenSeconds}, {"tokenType", "Bearer"}};
    answer["user"] = acc ? acc->user : Json::object();
    return answer;
}

std::optional<QString> DemoStore::emailForAccessToken(const QByteArray& token) const
{
    const QList<QByteArray> parts = token.split('.');
    // Anything other than exactly three parts is rejected before any decoding.
    if (parts.size() != 3)
        return std::nullopt;
    // The signature is recomputed over header and body exactly as sent, so a change to any byte of
    // either fails the comparison.
    if (sign(parts[0] + '.' + parts[1]) != parts[2])
        return std::nullopt;
    const QByteArray payloadBytes = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    // With exceptions off, bad JSON yields a discarded value, which the is_object check rejects.
    Json payload = Json::parse(payloadBytes.constBegin(), payloadBytes.constEnd(), nullptr, false);
    if (!payload.is_object())
        return std::nullopt;
    // A missing exp reads as 0 and counts as expired; a token whose exp equals the current second
    // is already refused.
    const qint64 exp = payload.value("exp", qint64(0));
    if (exp <= QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return QString::fromStdString(payload.value("email", ""));
}

std::optional<QString> DemoStore::emailForRefreshToken(const QString& refresh) const
{
    // Revocation is checked against the whole token string before the signature. Refresh tokens
    // carry no expiry, so only revocation ends one.
    if (m_revokedRefreshTokens.contains(refresh))
        return std::nullopt;
    const QList<QByteArray> parts = refresh.toLatin1().split('.');
    if (parts.size() != 2 || sign("refresh." + parts[0]) != parts[1])
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromBase64(parts[0], QByteArray::Base64UrlEncoding);
    const Json payload = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    // The email must be a JSON string; any other value, or a body that is not an object, rejects
    // the token.
    const Json email = payload.is_object() ? payload.value("email", Json()) : Json();
    if (!email.is_string())
        return std::nullopt;
    return QString::fromStdString(email.get<std::string>());
}

void DemoStore::revokeRefreshToken(const QString& refresh) { m_revokedRefreshTokens.insert(refresh); }

Json DemoStore::branchesFor(const QString& email) const
{
    const Account* acc = account(email);
    if (!acc)
        return Json::array();
    // An owner's account names no branch: every branch is theirs.
    const Json branchId = acc->user.value("branchId", Json());
    if (!branchId.is_string())
        return branches;
    Json out = Json::array();
    // Keeps only the branch whose id equals the account's branch id; the result is empty when none
    // matches.
    for (const auto& b : branches)
        if (b.value("id", Json()) == branchId)
            out.push_back(b);
    return out;
}

Json* DemoStore::branch(const QString& id)
{
    // Returns a pointer into the branches array, which stops being valid when branches grows or is
    // reassigned.
    for (auto& b : branches)
        if (b.value("id", "") == id.toStdString())
            return &b;
    return nullptr;
}

} // namespace demo
