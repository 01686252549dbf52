/*
 * Lays out the item editor's page for a given window and body width, and turns a chosen picture
 * into a 720 x 720 PNG. arrangeItemEditor is a pure function of its three inputs. prepare decodes
 * the bytes, rejects pictures that are not square, resamples through areaAverage when needed and
 * encodes the result. areaAverage resamples in two separable passes, first across and then down,
 * using the coverage weights that areaSpans computes for each axis.
 */
#include "screens/menu/item_editor_layout.h"

#include "widgets/picture_reading.h"

#include <QBuffer>

#include <algorithm>

#include <vector>

ItemEditorArrangement arrangeItemEditor(int windowWidth, int bodyWidth, bool tenantOwner)
{
    ItemEditorArrangement a;
    // The card layout starts at a 768 pixel window. Below that the early return below keeps every
    // other field at its default, so everything stacks in one column.
    a.compact = windowWidth >= 768;
    a.showScope = tenantOwner;
    if (tenantOwner) {
        // The three-column owner form needs the card layout and a body of 900 or more. For
        // example, window 1000 and body 950 give ownerWide with 5 : 4 : 4, while body 850 gives
        // ownerNarrow with 6 : 5.
        const bool wideMeta = a.compact && bodyWidth >= 900;
        a.metaForm = wideMeta ? ItemEditorArrangement::MetaForm::ownerWide : ItemEditorArrangement::MetaForm::ownerNarrow;
        a.metaStretch = wideMeta ? QList<int>{5, 4, 4} : QList<int>{6, 5};
    } else {
        a.metaForm = ItemEditorArrangement::MetaForm::pair;
        a.metaStretch = {1, 1};
    }
    if (!a.compact)
        return a;
    a.detailsBesideImage = bodyWidth >= 780;
    if (a.detailsBesideImage)
        a.imageColumnWidth = bodyWidth >= 1120 ? 264 : bodyWidth >= 960 ? 250 : 232;
    a.groupsSideBySide = bodyWidth >= 860;
    return a;
}

namespace {

// For each target index along one axis: the source indices it covers and
// the share of each (the shares of one target add up to 1).
struct AreaSpan {
    int first = 0;
    std::vector<double> weights;
};

// For target pixel t, the source interval it covers is [t * scale, (t + 1) * scale), and each
// source pixel gets the fraction of that interval it fills. Downscaling 3 to 2 gives scale 1.5, so
// target 0 takes source 0 and 1 at 2/3 and 1/3. Upscaling 2 to 4 gives scale 0.5, so each target
// takes one source pixel at weight 1, which keeps edges hard. targetLength must be positive.
std::vector<AreaSpan> areaSpans(int sourceLength, int targetLength)
{
    std::vector<AreaSpan> spans(static_cast<size_t>(targetLength));
    const double scale = double(sourceLength) / double(targetLength);
    for (int t = 0; t < targetLength; ++t) {
        const double start = t * scale;
        const double end = (t + 1) * scale;
        AreaSpan& span = spans[size_t(t)];
        // The clamp keeps the first index inside the source when floating-point rounding pushes
        // start to sourceLength.
        span.first = std::min(sourceLength - 1, int(start));
        for (int s = span.first; s < sourceLength && s < end; ++s) {
            const double covered = std::min(end, double(s + 1)) - std::max(start, double(s));
            // A zero weight is still pushed so that weight k always belongs to source index first
            // + k.
            if (covered > 0)
                span.weights.push_back(covered / scale);
            else
                span.weights.push_back(0);
        }
    }
    return spans;
}

} // namespace

QImage item_image::areaAverage(const QImage& source, int width, int height)
{
    // A null source or a non-positive size gives a null image, which also keeps areaSpans from
    // dividing by zero.
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    // Averaging premultiplied values keeps the colour of fully transparent pixels from bleeding
    // into their neighbours.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width();
    const int sh = src.height();
    const std::vector<AreaSpan> across = areaSpans(sw, width);
    const std::vector<AreaSpan> down = areaSpans(sh, height);

    // Horizontal pass into premultiplied channels (4 doubles a pixel).
    std::vector<double> rows(size_t(sh) * size_t(width) * 4, 0.0);
    for (int y = 0; y < sh; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        double* out = rows.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const AreaSpan& span = across[size_t(x)];
            double a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const QRgb px = line[span.first + int(k)];
                const double w = span.weights[k];
                a += w * qAlpha(px);
                r += w * qRed(px);
                g += w * qGreen(px);
                b += w * qBlue(px);
            }
            out[x * 4 + 0] = a;
            out[x * 4 + 1] = r;
            out[x * 4 + 2] = g;
            out[x * 4 + 3] = b;
        }
    }

    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    // Rounds to nearest and clamps each sum, since accumulated weights can land a little outside 0
    // to 255.
    const auto channel = [](double v) { return std::clamp(int(v + 0.5), 0, 255); };
    for (int y = 0; y < height; ++y) {
        const AreaSpan& span = down[size_t(y)];
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const double* in = rows.data() + (size_t(span.first) + k) * size_t(width) * 4 + size_t(x) * 4;
                const double w = span.weights[k];
                a += w * in[0];
                r += w * in[1];
                g += w * in[2];
                b += w * in[3];
            }
            const int alpha = channel(a);
            // Colour channels are capped at alpha so the premultiplied pixel stays valid after
            // rounding.
            line[x] = qRgba(std::min(channel(r), alpha), std::min(channel(g), alpha), std::min(channel(b), alpha), alpha);
        }
    }
    // An opaque source comes back without alpha, so the PNG does not carry an unneeded channel.
    return source.hasAlphaChannel() ? target.convertToFormat(QImage::Format_ARGB32)
                                    : target.convertToFormat(QImage::Format_RGB32);
}

item_image::Prepared item_image::prepare(const QByteArray& bytes)
{
    picture_reading::DecodeOptions options;
    options.autoTransform = true;
    picture_reading::Decoded decoded = picture_reading::decode(bytes, options);
    if (decoded.outcome != picture_reading::Decoded::Outcome::decoded)
        return {std::nullopt, invalidText};
    QImage image = std::move(decoded.image);
    // Squareness is judged on the decoded, transformed image. Both undecodable and non-square
    // input return no PNG and a user-facing refusal text.
    if (image.width() != image.height())
        return {std::nullopt, notSquareText};
    // A picture that is already 720 wide, and so 720 x 720, is encoded without resampling.
    if (image.width() != side)
        image = areaAverage(image, side, side);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // A failed encode is reported with the same text as an unreadable file.
    if (!image.save(&out, "PNG"))
        return {std::nullopt, invalidText};
    return {png, QString()};
}
