#pragma once

// Chooses an image for an upload (item, category, banner, promotion): opens
// the platform's file picker, refuses a file of the wrong type (decided from
// its bytes, not its name) or over the size limit with a message under the
// preview, and previews what it keeps.

#include "models/picked_image.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <variant>

class AppButtonBase;
class PlainLabel;
class QLabel;

struct ImagePickerOptions {
    qint64 maxBytes = 5 * 1024 * 1024;
    QStringList mimeTypes = {QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp")};
    QString title = QStringLiteral("Choose image");
};

class ImagePicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString chooseText = QStringLiteral("Choose image");
    static inline const QString removeText = QStringLiteral("Remove");
    static inline const QString unreadableText = QStringLiteral("The image could not be read.");
    // "Choose a JPEG, PNG or WebP image."
    static QString wrongTypeText(const QStringList& mimeTypes);
    // "The image must be 5 MB or smaller."
    static QString tooLargeText(qint64 maxBytes);

    explicit ImagePicker(QWidget* parent = nullptr);

    void setOptions(const ImagePickerOptions& options);
    const ImagePickerOptions& options() const { return m_options; }

    // Asks for a file and keeps it when it passes; true when a new image was
    // kept. A cancelled pick changes nothing; a refused one keeps the image
    // shown before and shows why.
    QCoro::Task<bool> pick();

    std::optional<PickedImage> image() const { return m_image; }
    // Shows an image the record already has (nothing to upload).
    void setExistingPreview(const QPixmap& pixmap);
    void clearImage();
    QString error() const { return m_errorText; }

    // Reads and checks the file at `path`: the image or the refusal's text.
    static std::variant<PickedImage, QString> readImage(const QString& path, const ImagePickerOptions& options);

    AppButtonBase* chooseButton() const { return m_choose; }
    AppButtonBase* removeButton() const { return m_remove; }
    QLabel* preview() const { return m_preview; }

signals:
    void imageChanged();

private:
    void showError(const QString& text);
    void showPreview(const QPixmap& pixmap);

    ImagePickerOptions m_options;
    std::optional<PickedImage> m_image;
    QString m_errorText;
    QLabel* m_preview = nullptr;
    PlainLabel* m_caption = nullptr;
    PlainLabel* m_error = nullptr;
    AppButtonBase* m_choose = nullptr;
    AppButtonBase* m_remove = nullptr;
};
