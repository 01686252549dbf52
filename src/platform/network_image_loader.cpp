/*
 * Fetches a picture with a GET through PlainHttp, asking for image types, under the image timeouts
 * and the picture cap. A refused URL, a PlainHttpError or a status outside 200 to 299 becomes
 * ImageLoadError carrying the reason.
 */
#include "platform/network_image_loader.h"

#include "platform/plain_http.h"
#include "helpers/clock.h"

QCoro::Task<QByteArray> NetworkImageLoader::fetch(QUrl url)
{
    if (!PlainHttp::isAllowedUrl(url, false))
        throw ImageLoadError("Only http and https pictures can be loaded.");
    PlainHttpOptions options;
    options.headers = {{"Accept", "image/*"}};
    options.responseTimeoutMs = Timings::current().imageResponseTimeoutMs;
    options.stallTimeoutMs = Timings::current().imageStallTimeoutMs;
    options.maxBodyBytes = pictureCapBytes;
    PlainHttpResult result;
    try {
        QCoro::Task<PlainHttpResult> request = PlainHttp::get(url, options);
        result = co_await std::move(request);
    } catch (const PlainHttpError& e) {
        throw ImageLoadError(e.what());
    }
    // Any 3xx status that reaches here fails too.
    if (result.statusCode < 200 || result.statusCode > 299)
        throw ImageLoadError("Picture request failed with HTTP " + std::to_string(result.statusCode) + ".");
    co_return std::move(result.body);
}
