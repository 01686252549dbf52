#pragma once

// A remote picture (menu item images) served from a memory and a disk cache.
// The record's image version token joins the address as "v" (pre-signed
// addresses excepted) and the cache key, so a new token loads the picture
// anew. A placeholder shows while it loads, an error view when the address is
// blank or the picture cannot be loaded.

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QStackedLayout;

class SignedCachedImage : public QWidget {
    Q_OBJECT
public:
    enum class BoxFit { contain, cover, fill };
    enum class State { loading, loaded, failed };

    struct Options {
        QString imageUrl;
        QString versionToken;
        BoxFit fit = BoxFit::contain;
        std::optional<qreal> width;
        std::optional<qreal> height;
        qreal borderRadius = 0;
        QWidget* placeholder = nullptr; // taken over by the view
        QWidget* errorView = nullptr;   // taken over by the view
        std::optional<int> memoryCacheWidth;
        std::optional<int> memoryCacheHeight;
        std::optional<int> diskCacheMaxWidth;
        std::optional<int> diskCacheMaxHeight;
    };

    explicit SignedCachedImage(Options options, QWidget* parent = nullptr);

    // The identity of the address, "||" and the trimmed token.
    static QString cacheKeyFor(const QString& url, const QString& versionToken);
    // An address with a scheme and a host in its normalised form (a pre-signed
    // address without its query and fragment, any other with them); any other
    // text trimmed, as it is.
    static QString stableIdentity(const QString& url);

    State state() const { return m_state; }
    QString cacheKey() const { return m_key; }
    // The address requested (or to be requested); empty for a blank address.
    QString requestAddress() const { return m_address; }
    QImage image() const { return m_image; }
    QWidget* placeholder() const { return m_placeholder; }
    QWidget* errorView() const { return m_errorView; }

signals:
    void stateChanged(SignedCachedImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> load();
    QImage decodeForMemory(const QByteArray& bytes) const;
    QByteArray bytesForDisk(const QByteArray& bytes) const;
    QString memoryKey() const;
    void showImage(const QImage& image);
    void showError();

    Options m_options;
    State m_state = State::loading;
    QString m_key;
    QString m_address;
    QImage m_image;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_canvas = nullptr;
    QPointer<QWidget> m_placeholder;
    QPointer<QWidget> m_errorView;
};
