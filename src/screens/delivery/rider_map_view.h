#pragma once

// The overview's live rider map: the panel (header, map area, legend), the
// static map picture with its rider pins and placeholders, the picked
// rider's card, and the rider status summary.

#include "models/branch.h"
#include "models/delivery_readers.h"
#include "widgets/card_panel.h"
#include "helpers/json.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>

class PlainLabel;
class QStackedLayout;

namespace delivery {

// The map pictures of one screen, one request per distinct address, kept in
// memory (a few at most). Failures are remembered too (a rebuild does not
// ask again) until a Refresh forgets them, and are never logged.
class StaticMapImages : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static constexpr int kept = 4;

    enum class Status { none, loading, ready, failed };
    Status status(const QUrl& url) const;
    QImage image(const QUrl& url) const { return m_images.value(url.toString(QUrl::FullyEncoded)); }
    // Starts the fetch of `url` unless it was asked for already.
    void request(const QUrl& url);
    int requestCount() const { return m_requests; }
    // Forgets the addresses that failed, so the next request of one asks
    // again (a person's Refresh); pictures already shown are kept.
    void forgetFailures();

signals:
    void finished(const QUrl& url);

private:
    void remember(const QString& key);
    QHash<QString, QImage> m_images;
    QSet<QString> m_failed;
    QSet<QString> m_loading;
    QStringList m_order;
    int m_requests = 0;
};

// A rounded label on white: a spinner or the location glyph, and the message.
QWidget* staticMapLabel(bool compact, const QString& message, bool busy);

// The placeholder background (grey to light yellow, the street grid) with a label.
class StaticMapMessage : public QWidget {
    Q_OBJECT
public:
    StaticMapMessage(bool compact, const QString& message, bool busy, QWidget* parent = nullptr);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
};

// A rider as a small card over the map; a click picks it.
class MapRiderPin : public QAbstractButton {
    Q_OBJECT
public:
    MapRiderPin(const Json& rider, QWidget* parent = nullptr);
    const Json& rider() const { return m_rider; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json m_rider;
};

// The static map picture of the branch and its riders, with the pins over it.
class DesktopStaticMap : public QWidget {
    Q_OBJECT
public:
    static inline const QString noKeyText = QStringLiteral("Map key is not configured.");
    static inline const QString loadingText = QStringLiteral("Loading map...");
    static inline const QString failedText = QStringLiteral("Unable to load map.");
    static inline const QString noRiderText = QStringLiteral("No live rider location yet.");

    DesktopStaticMap(QList<Json> riders, std::optional<Branch> branch, MapPoint center, bool compact,
        StaticMapImages* images, std::function<void(const Json&)> onRiderTap, QWidget* parent = nullptr);

    // The address asked for at the current size (invalid without a key).
    QUrl currentUrl() const { return m_url; }
    // "" when the picture shows, else the placeholder's message.
    QString placeholderText() const;
    QList<MapRiderPin*> pins() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showState();

    QList<Json> m_riders;
    std::optional<Branch> m_branch;
    MapPoint m_center;
    bool m_compact;
    bool m_configured;
    QPointer<StaticMapImages> m_images;
    QUrl m_url;
    QImage m_picture;
    StaticMapMessage* m_message = nullptr;
    QWidget* m_overlay = nullptr;
};

// The picked rider over the bottom of the map.
class MapRiderCard : public QFrame {
    Q_OBJECT
public:
    MapRiderCard(const Json& rider, std::function<void()> onRoute, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// "Live rider map": header, map area and legend. The panel is built afresh
// from the merged rows; the picked rider's key lives with the screen.
class LiveRiderMapPanel : public QFrame {
    Q_OBJECT
public:
    LiveRiderMapPanel(QList<Json> riders, std::optional<Branch> branch, bool compact, StaticMapImages* images,
        QString selectedKey, std::function<void(const QString&)> onSelect, std::function<void(const Json&)> onRoute,
        QWidget* parent = nullptr);
    DesktopStaticMap* map() const { return m_map; }
    MapRiderCard* riderCard() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCard();
    bool m_compact;
    QWidget* m_area = nullptr;
    DesktopStaticMap* m_map = nullptr;
    MapRiderCard* m_card = nullptr;
};

// "Riders", "Available", "Busy", "Active orders" of the merged rows.
QWidget* riderStatusSummary(const QList<Json>& merged, bool stacked);

} // namespace delivery
