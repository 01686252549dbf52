/*
 * Derives image version tokens from JSON records, recognises pre-signed cloud-storage addresses by
 * their query markers, and builds versioned addresses and cache identities. withImageVersionToken
 * and stableImageIdentity both consult isSignedImageUrl first. As a result, a signed address is
 * never rewritten, and its identity drops the query that changes with each signature.
 * imageCacheKey joins that identity and the trimmed token with "||".
 */
#include "helpers/image_url_helper.h"

#include "helpers/local_time.h"

#include <QList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

QString ImageVersionHelper::tokenFromMap(const Json& record)
{
    const Json* value = nullptr;
    // The first key that exists and is not null wins even if its value then gives no token:
    // imageUpdatedAt set to true returns "" without looking at updatedAt.
    for (const char* key : {"imageUpdatedAt", "updatedAt", "createdAt"}) {
        const Json* v = json::find(record, key);
        if (v && !v->is_null()) {
            value = v;
            break;
        }
    }
    if (!value)
        return {};
    // Unsigned is tested before integer because nlohmann's is_number_integer is also true for
    // unsigned values.
    if (value->is_number_unsigned())
        return QString::number(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return QString::number(value->get<std::int64_t>());
    if (value->is_number_float()) {
        const double d = std::trunc(value->get<double>());
        // Doubles at or beyond 2^63 in size, or not finite, cannot become a qint64 and give no
        // token. A value of 1700000000000.9 gives "1700000000000".
        if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0)
            return {};
        return QString::number(static_cast<qint64>(d));
    }
    if (value->is_string()) {
        const QString text = json::toQString(value->get_ref<const std::string&>());
        // Text that LocalTime::parse accepts becomes its milliseconds since the epoch; any other
        // text is kept, trimmed.
        if (const auto when = LocalTime::parse(text))
            return QString::number(when->toMSecsSinceEpoch());
        return text.trimmed();
    }
    return {};
}

bool isSignedImageUrl(const QString& url)
{
    // A case-insensitive substring test on the whole address, so a marker anywhere in it counts.
    const QString u = url.trimmed().toLower();
    if (u.isEmpty())
        return false;
    for (const char* marker :
         {"x-amz-signature=", "x-amz-algorithm=", "x-amz-credential=", "x-goog-signature=", "googleaccessid="}) {
        if (u.contains(QLatin1String(marker)))
            return true;
    }
    // The generic "signature=" counts only together with "expires=" or "se=".
    return u.contains(QLatin1String("signature="))
        && (u.contains(QLatin1String("expires=")) || u.contains(QLatin1String("se=")));
}

namespace {

// Query components are form-encoded: "+" is a space.
QString decodeComponent(QString encoded)
{
    // Plus signs are replaced before percent-decoding, so an encoded %2B stays a literal "+".
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QString encodeComponent(const QString& text)
{
    // Spaces become "+" rather than %20, mirroring decodeComponent, so names and values survive
    // the round trip.
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

} // namespace

QString withImageVersionToken(const QString& url, const QString& token)
{
    const QString u = url.trimmed();
    if (u.isEmpty())
        return {};
    const QString t = token.trimmed();
    if (t.isEmpty())
        return u;
    if (isSignedImageUrl(u))
        return u;

    QUrl parsed(u, QUrl::StrictMode);
    // An address that strict parsing rejects is not rebuilt. The token is appended as text: "&v=7"
    // when a "?" is already present, "?v=7" otherwise.
    if (!parsed.isValid())
        return u + (u.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("v=") + t;

    // One value per name, in the order names first appear; a repeated name keeps its last value.
    struct Param {
        QString name;
        std::optional<QString> value; // none: the name stood alone, without "="
    };
    QList<Param> params;
    if (parsed.hasQuery()) {
        for (const QString& item : parsed.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            // An item that starts with "=" has no name and is dropped.
            if (eq == 0)
                continue;
            const QString name = decodeComponent(eq < 0 ? item : item.left(eq));
            const std::optional<QString> value =
                eq < 0 ? std::nullopt : std::optional<QString>(decodeComponent(item.mid(eq + 1)));
            // A repeated name updates the entry it already has, so "a=1&b=2&a=3" becomes
            // "a=3&b=2".
            auto it = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.name == name; });
            if (it != params.end())
                it->value = value;
            else
                params.append({name, value});
        }
    }
    // An existing v is replaced where it stands: "x=1&v=old&y=2" with token 9 becomes
    // "x=1&v=9&y=2".
    auto v = std::find_if(params.begin(), params.end(), [](const Param& p) { return p.name == QLatin1String("v"); });
    if (v != params.end())
        v->value = t;
    else
        params.append({QStringLiteral("v"), t});

    QStringList encoded;
    for (const Param& p : params)
        encoded << (p.value ? encodeComponent(p.name) + QLatin1Char('=') + encodeComponent(*p.value) : encodeComponent(p.name));
    // Every parameter is re-encoded, so untouched ones also come out in this file's form-encoding.
    parsed.setQuery(encoded.join(QLatin1Char('&')), QUrl::StrictMode);
    return parsed.toString(QUrl::FullyEncoded);
}

QString stableImageIdentity(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl parsed(trimmed);
    // Without a scheme or a host, as with a relative path, the trimmed text itself is the
    // identity.
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return trimmed;
    // A pre-signed address is signed anew from time to time: its query (the
    // signature, its date and expiry) and fragment are no part of the
    // picture's identity, so a new signature finds the picture already cached.
    // Other addresses keep their query, which may choose the picture (a size).
    if (isSignedImageUrl(trimmed))
        return parsed.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return parsed.toString(QUrl::FullyEncoded);
}

QString imageCacheKey(const QString& url, const QString& versionToken)
{
    // An empty token still adds "||", so "u||" never equals a key that carries a token.
    return stableImageIdentity(url) + QStringLiteral("||") + versionToken.trimmed();
}
