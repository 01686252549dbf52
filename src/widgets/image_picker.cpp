/*
 * Lets the user pick one image file, checks it and shows it as a preview. pick() runs as a
 * coroutine: it opens the platform file picker filtered to the allowed types, hands the path to
 * readImage, which checks the file, its size and its sniffed MIME type, then decodes the bytes for
 * the preview before storing them and emitting imageChanged. Refusals come back as text for the
 * user and go to showError. clearImage returns the picker to its empty state, and the caption and
 * messages are built from ImagePickerOptions by the helpers at the top.
 */
#include "widgets/image_picker.h"

#include "platform/file_picker.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/labels.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeDatabase>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Side in pixels of the square preview; the picture is fitted 8 pixels smaller, leaving 4 on each
// side.
constexpr int kPreview = 112;

// Known types get their usual names; any other type shows its subtype in capitals, e.g. image/bmp
// gives BMP.
QString typeName(const QString& mime)
{
    if (mime == QLatin1String("image/jpeg"))
        return QStringLiteral("JPEG");
    if (mime == QLatin1String("image/png"))
        return QStringLiteral("PNG");
    if (mime == QLatin1String("image/webp"))
        return QStringLiteral("WebP");
    if (mime == QLatin1String("image/gif"))
        return QStringLiteral("GIF");
    return mime.section(QLatin1Char('/'), 1).toUpper();
}

// Example: jpeg, png, webp gives "JPEG, PNG or WebP"; one type gives its name alone, none an empty
// string.
QString typeList(const QStringList& mimeTypes)
{
    QStringList names;
    for (const QString& m : mimeTypes)
        names << typeName(m);
    if (names.size() <= 1)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
}

// Whole megabytes print as integers (5242880 gives 5 MB); other sizes from 1 MB up get one decimal
// (1572864 gives 1.5 MB); smaller ones round up to kilobytes (1500 gives 2 KB). Zero is a whole
// multiple and prints 0 MB.
QString sizeText(qint64 bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

// Gathers the file-name patterns of every allowed type from the MIME database, for the picker's
// name filter.
QStringList patternsOf(const QStringList& mimeTypes)
{
    QMimeDatabase db;
    QStringList patterns;
    for (const QString& m : mimeTypes)
        patterns << db.mimeTypeForName(m).globPatterns();
    return patterns;
}

} // namespace

QString ImagePicker::wrongTypeText(const QStringList& mimeTypes)
{
    return QStringLiteral("Choose a %1 image.").arg(typeList(mimeTypes));
}

QString ImagePicker::tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("The image must be %1 or smaller.").arg(sizeText(maxBytes));
}

ImagePicker::ImagePicker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImagePicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    m_preview->setFixedSize(kPreview, kPreview);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setStyleSheet(QStringLiteral("#imagePreview { background: #F9FAFB; border: 1px dashed #D1D5DB;"
                                            " border-radius: 14px; color: #9CA3AF; }"));
    m_preview->setFont(appFont(12, 700));
    m_preview->setText(QStringLiteral("No image"));
    row->addWidget(m_preview, 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_choose = new AppOutlinedButton(chooseText, [this] { return pick(); });
    m_choose->setObjectName(QStringLiteral("chooseImageButton"));
    m_choose->setAppIcon(glyph::Add);
    m_remove = new AppTextButton(removeText, [this] { clearImage(); });
    m_remove->setObjectName(QStringLiteral("removeImageButton"));
    m_remove->hide();
    buttons->addWidget(m_choose);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    col->addLayout(buttons);
    m_caption = ui::wrappedLabel(QString(), ui::captionStyle());
    m_caption->setObjectName(QStringLiteral("imageCaption"));
    col->addWidget(m_caption);
    m_error = ui::wrappedLabel(QString(), ui::errorStyle().withSize(12.5));
    m_error->setObjectName(QStringLiteral("imageError"));
    m_error->hide();
    col->addWidget(m_error);
    col->addStretch(1);
    row->addLayout(col, 1);
    // Fills the caption from the default options.
    setOptions(m_options);
}

void ImagePicker::setOptions(const ImagePickerOptions& options)
{
    m_options = options;
    // Example: png and jpeg with 2097152 bytes gives "PNG or JPEG, up to 2 MB".
    m_caption->setText(QStringLiteral("%1, up to %2").arg(typeList(options.mimeTypes), sizeText(options.maxBytes)));
}

std::variant<PickedImage, QString> ImagePicker::readImage(const QString& path, const ImagePickerOptions& options)
{
    const QFileInfo info(path);
    // A missing path or a directory gets the same message as a file that cannot be opened.
    if (!info.isFile())
        return unreadableText;
    // Refused before reading, so a huge file is never loaded.
    if (info.size() > options.maxBytes)
        return tooLargeText(options.maxBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableText;
    const QByteArray bytes = file.readAll();
    // Checked again after reading, as the file may have grown since its size was taken.
    if (bytes.size() > options.maxBytes)
        return tooLargeText(options.maxBytes);
    // The type comes from the bytes' content, not the file name, so a renamed file is judged by
    // what it holds.
    const QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
    if (!options.mimeTypes.contains(mime))
        return wrongTypeText(options.mimeTypes);
    return PickedImage{bytes, info.fileName(), mime, bytes.size()};
}

QCoro::Task<bool> ImagePicker::pick()
{
    // The widget may be destroyed while the file dialog is open; the guard lets the coroutine stop
    // instead of touching it.
    QPointer<ImagePicker> self(this);
    FilePickerOptions request;
    request.title = m_options.title;
    request.nameFilters = {QStringLiteral("Images (%1)").arg(patternsOf(m_options.mimeTypes).join(QLatin1Char(' ')))};
    const std::optional<QString> path = co_await FilePicker::current().pickOpenFile(this, request);
    // A cancelled picker (no path) returns false with no change and no error.
    if (!self || !path)
        co_return false;
    std::variant<PickedImage, QString> read = readImage(*path, m_options);
    if (auto* refusal = std::get_if<QString>(&read)) {
        showError(*refusal);
        co_return false;
    }
    PickedImage picked = std::get<PickedImage>(std::move(read));
    QImage decoded;
    // WebP bytes are kept even when QImage cannot decode them, since Qt may lack a WebP image
    // plugin; the preview then shows the file name.
    if (!decoded.loadFromData(picked.bytes) && picked.mimeType != QLatin1String("image/webp")) {
        // The header looked right but the picture is broken.
        showError(unreadableText);
        co_return false;
    }
    // The previous image is replaced only after every check passed; on a refusal the old image and
    // preview stay.
    m_image = std::move(picked);
    showError(QString());
    if (!decoded.isNull())
        showPreview(QPixmap::fromImage(decoded));
    else
        m_preview->setText(m_image->fileName);
    m_remove->show();
    emit imageChanged();
    co_return true;
}

void ImagePicker::setExistingPreview(const QPixmap& pixmap)
{
    showPreview(pixmap);
}

void ImagePicker::clearImage()
{
    // imageChanged is emitted only when an image was held, so clearing a preview set only by
    // setExistingPreview emits nothing.
    const bool had = m_image.has_value();
    m_image.reset();
    m_preview->setPixmap(QPixmap());
    m_preview->setText(QStringLiteral("No image"));
    m_remove->hide();
    showError(QString());
    if (had)
        emit imageChanged();
}

void ImagePicker::showError(const QString& text)
{
    m_errorText = text;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void ImagePicker::showPreview(const QPixmap& pixmap)
{
    // A null pixmap leaves the current preview as it is.
    if (pixmap.isNull())
        return;
    // Scaled in device pixels and tagged with the ratio so the preview stays sharp; at ratio 2 it
    // fits 208x208 device pixels, 104x104 logical.
    const qreal dpr = devicePixelRatioF();
    QPixmap scaled = pixmap.scaled(QSize(kPreview - 8, kPreview - 8) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    m_preview->setPixmap(scaled);
}
