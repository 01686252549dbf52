#pragma once

// Image addresses: the version token of a record's image, adding that token to
// an address (a new token gives a new address, so caches load the new image),
// and the test that keeps pre-signed addresses untouched.

#include "helpers/json.h"

#include <QString>

class ImageVersionHelper {
public:
    // From the first non-null of "imageUpdatedAt", "updatedAt", "createdAt":
    // a time text gives its milliseconds since the epoch, an integer its digits
    // (other numbers truncated), any other text itself trimmed; else "".
    static QString tokenFromMap(const Json& record);
};

// `url` with the query parameter "v" set to `token` (replaced in place when
// present). An empty url gives ""; an empty token or a signed url gives the
// trimmed url unchanged.
QString withImageVersionToken(const QString& url, const QString& token);

// True when the address carries cloud-storage signing parameters (its
// credentials are time-limited, so it must not be altered or kept).
bool isSignedImageUrl(const QString& url);

// The identity of a picture's address in the image caches: an address with a
// scheme and a host in its normalised form (a pre-signed address without its
// query and fragment, which change with every signature; any other with
// them); any other text trimmed, as it is.
QString stableImageIdentity(const QString& url);
// The cache key of a picture: its identity, "||" and the trimmed token.
QString imageCacheKey(const QString& url, const QString& versionToken);
