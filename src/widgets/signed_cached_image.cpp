/*
 * Shows a remote picture through a stacked layout that switches between a placeholder, an error
 * view and a transparent canvas; the widget paints the picture itself. The constructor derives the
 * cache key and the versioned address, shows a memory-cache hit at once, and otherwise starts a
 * detached load. The load tries the disk, then the network, scales and stores the result, then
 * calls showImage or showError, which set the state and emit stateChanged.
 */
#include "widgets/signed_cached_image.h"

#include "platform/image_cache.h"
#include "platform/network_image_loader.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/image_url_helper.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace {

// Lets the view paint through: the picture is painted by the view itself.
class Canvas : public QWidget {
public:
    using QWidget::QWidget;
};

// `url` parsed without changing its encoding where that is valid.
QUrl parseAddress(const QString& address)
{
    // Strict parsing keeps an address that is already encoded exactly as given; text that is not
    // valid in strict mode falls back to the tolerant parser.
    QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(address);
    return url;
}

} // namespace

SignedCachedImage::SignedCachedImage(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // _frame: the box takes `width` x `height` where given; a missing side stays free.
    if (m_options.width)
        setFixedWidth(int(std::lround(*m_options.width)));
    if (m_options.height)
        setFixedHeight(int(std::lround(*m_options.height)));

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder = m_options.placeholder ? m_options.placeholder : new QWidget;
    m_errorView = m_options.errorView ? m_options.errorView : new QWidget;
    m_canvas = new Canvas;
    // Mouse events pass through the canvas to this widget, which does the painting.
    m_canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_canvas);
    // The stack now holds the views, so the options keep no second pointer to them.
    m_options.placeholder = nullptr;
    m_options.errorView = nullptr;

    const QString url = m_options.imageUrl.trimmed();
    if (url.isEmpty()) {
        showError(); // nothing to load: no request at all
        return;
    }
    m_key = cacheKeyFor(url, m_options.versionToken);
    m_address = withImageVersionToken(url, m_options.versionToken);
    if (const std::optional<QImage> cached = ImageMemoryCache::instance().find(memoryKey())) {
        showImage(*cached);
        return;
    }
    m_stack->setCurrentWidget(m_placeholder);
    spawnDetached(load());
}

QString SignedCachedImage::stableIdentity(const QString& url) { return stableImageIdentity(url); }

QString SignedCachedImage::cacheKeyFor(const QString& url, const QString& versionToken)
{
    return imageCacheKey(url, versionToken);
}

QString SignedCachedImage::memoryKey() const
{
    // Missing bounds count as 0, so key K with a memory bound of 200 wide only becomes K@200x0,
    // and different decode sizes of one picture never share an entry.
    return m_key + QStringLiteral("@%1x%2").arg(m_options.memoryCacheWidth.value_or(0)).arg(m_options.memoryCacheHeight.value_or(0));
}

QCoro::Task<void> SignedCachedImage::load()
{
    // The coroutine can outlive the widget, so the guarded pointer is checked after the network
    // await, and the values needed later are copied before it.
    QPointer<SignedCachedImage> self(this);
    const QString key = m_key;
    const QString address = m_address;
    const QString memKey = memoryKey();

    // The copy on disk first; one that no longer decodes is loaded again.
    if (const std::optional<QByteArray> stored = ImageDiskCache::instance().read(key)) {
        const QImage image = decodeForMemory(*stored);
        if (!image.isNull()) {
            ImageMemoryCache::instance().insert(memKey, image);
            showImage(image);
            co_return;
        }
    }
    QByteArray bytes;
    {
        try {
            QCoro::Task<QByteArray> fetching = NetworkImageLoader::current().fetch(parseAddress(address));
            bytes = co_await std::move(fetching);
        } catch (...) {
            AppLogger::e(QStringLiteral("Image load failed"), describeException(std::current_exception()));
            if (self)
                self->showError();
            co_return;
        }
        if (!self)
            co_return;
    }
    const QImage image = self->decodeForMemory(bytes);
    if (image.isNull()) {
        self->showError();
        co_return;
    }
    // The disk keeps the downloaded bytes or a smaller re-encoded copy, while the memory cache
    // keeps the decoded picture at its memory bound.
    ImageDiskCache::instance().write(key, self->bytesForDisk(bytes));
    ImageMemoryCache::instance().insert(memKey, image);
    self->showImage(image);
}

QImage SignedCachedImage::decodeForMemory(const QByteArray& bytes) const
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return image;
    const int w = m_options.memoryCacheWidth.value_or(0);
    const int h = m_options.memoryCacheHeight.value_or(0);
    // With both bounds the picture fits inside them and keeps its aspect: 800 x 400 into 200 x 200
    // gives 200 x 100. With one bound only that side is limited.
    if (w > 0 && h > 0 && (image.width() > w || image.height() > h))
        return image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (w > 0 && image.width() > w)
        return image.scaledToWidth(w, Qt::SmoothTransformation);
    if (h > 0 && image.height() > h)
        return image.scaledToHeight(h, Qt::SmoothTransformation);
    return image;
}

QByteArray SignedCachedImage::bytesForDisk(const QByteArray& bytes) const
{
    const int w = m_options.diskCacheMaxWidth.value_or(0);
    const int h = m_options.diskCacheMaxHeight.value_or(0);
    if (w <= 0 && h <= 0)
        return bytes;
    QBuffer probe;
    probe.setData(bytes);
    QImageReader reader(&probe);
    const QSize size = reader.size();
    // The size comes from the reader before any full decode, and a limit of 0 or less counts as
    // none; a picture within the limits keeps its downloaded bytes.
    if (!size.isValid() || ((w <= 0 || size.width() <= w) && (h <= 0 || size.height() <= h)))
        return bytes;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return bytes;
    // A missing limit takes the picture's own side, so a width limit of 400 turns 1200 x 900 into
    // 400 x 300.
    image = image.scaled(w > 0 ? w : image.width(), h > 0 ? h : image.height(), Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Pictures with an alpha channel stay PNG to keep transparency; the others become JPEG at
    // quality 90.
    image.save(&buffer, image.hasAlphaChannel() ? "PNG" : "JPEG", 90);
    return out;
}

void SignedCachedImage::showImage(const QImage& image)
{
    m_image = image;
    m_state = State::loaded;
    m_stack->setCurrentWidget(m_canvas);
    update();
    emit stateChanged(m_state);
}

void SignedCachedImage::showError()
{
    m_state = State::failed;
    m_stack->setCurrentWidget(m_errorView);
    emit stateChanged(m_state);
}

void SignedCachedImage::paintEvent(QPaintEvent*)
{
    if (m_state != State::loaded || m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_options.borderRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_options.borderRadius, m_options.borderRadius);
        p.setClipPath(clip);
    }
    const QSizeF src = m_image.size();
    QSizeF target = box.size();
    // Fill stretches the picture to the box, and contain fits it inside the box. Cover fills the
    // box, and the centred overflow is cut at the edge. For example, 400 x 200 in a 100 x 100 box
    // is 100 x 50 with contain and 200 x 100 with cover.
    switch (m_options.fit) {
    case BoxFit::fill:
        break;
    case BoxFit::contain:
        target = src.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    case BoxFit::cover:
        target = src.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        break;
    }
    const QRectF dest(box.center() - QPointF(target.width() / 2, target.height() / 2), target);
    p.drawImage(dest, m_image);
}
