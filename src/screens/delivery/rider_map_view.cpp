/*
 * Shows the live rider map. StaticMapImages is a cache of fetched map pictures that maps can
 * share. It is keyed by fully encoded URL, holds separate ready, loading and failed sets, and
 * bounds them by a recency order. DesktopStaticMap builds its URL from its own size after each
 * resize, asks the cache for it, and switches between the picture and a StaticMapMessage
 * placeholder as the cache's finished signal arrives. A scrolling row of MapRiderPin buttons lies
 * over it. LiveRiderMapPanel assembles the header, the map area with its rounded mask, an optional
 * MapRiderCard for the selected rider, and the legend. riderStatusSummary() builds a separate grid
 * of rider counts.
 */
#include "screens/delivery/rider_map_view.h"

#include "screens/delivery/delivery_widgets.h"
#include "screens/delivery/rider_map.h"
#include "platform/network_image_loader.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "widgets/spinner.h"
#include "widgets/status_pill.h"
#include "widgets/wrap_layout.h"
#include "helpers/async.h"
#include "helpers/build_config.h"
#include "theme/glyphs/delivery_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace delivery {

namespace {

// Replaces the colour's alpha rather than scaling it; for example, alpha(color, 0.13) gives a
// faint tint of a status colour.
QColor alpha(QRgb rgb, qreal a)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(a));
    return c;
}

// Fetches one picture; every failure ends as an empty result (nothing logged).
QCoro::Task<QByteArray> fetchQuietly(QUrl url)
{
    // Any exception from the loader is swallowed, so empty bytes are the only sign of failure.
    try {
        co_return co_await NetworkImageLoader::current().fetch(url);
    } catch (...) {
    }
    co_return QByteArray();
}

// The URL is taken by value so the coroutine keeps it after the caller returns. The QPointer is
// checked after the await, so `done` never runs on a cache that has been deleted.
QCoro::Task<void> loadPicture(QPointer<StaticMapImages> images, QUrl url,
    std::function<void(StaticMapImages*, const QUrl&, QImage)> done)
{
    const QByteArray bytes = co_await fetchQuietly(url);
    if (!images)
        co_return;
    QImage picture;
    // Empty or undecodable bytes leave the picture null, which the callback records as a failure.
    if (!bytes.isEmpty())
        picture.loadFromData(bytes);
    done(images, url, picture);
}

} // namespace

// ---- StaticMapImages ------------------------------------------------------------

StaticMapImages::Status StaticMapImages::status(const QUrl& url) const
{
    // Every lookup uses the fully encoded string, the same form that request() and the callback
    // store, so keys always agree. Ready is checked first, then failed, then loading.
    const QString key = url.toString(QUrl::FullyEncoded);
    if (m_images.contains(key))
        return Status::ready;
    if (m_failed.contains(key))
        return Status::failed;
    if (m_loading.contains(key))
        return Status::loading;
    return Status::none;
}

void StaticMapImages::request(const QUrl& url)
{
    // An invalid URL is never fetched, such as the empty one staticMapUrl() returns for a refused
    // origin. Neither is any URL already ready, loading or failed, so a failure sticks until
    // forgetFailures().
    if (!url.isValid() || status(url) != Status::none)
        return;
    const QString key = url.toString(QUrl::FullyEncoded);
    m_loading.insert(key);
    // Counts each fetch actually started; a repeated request for a known URL does not add to it.
    ++m_requests;
    // The callback captures nothing; loadPicture() passes it the cache only after checking that
    // the cache is still alive.
    spawnDetached(loadPicture(this, url, [](StaticMapImages* self, const QUrl& u, QImage picture) {
        const QString k = u.toString(QUrl::FullyEncoded);
        self->m_loading.remove(k);
        if (picture.isNull())
            self->m_failed.insert(k);
        else
            self->m_images.insert(k, picture);
        // Both successes and failures take a slot in the recency order; loading keys never do.
        self->remember(k);
        // Emitted for failures too; each map compares the URL with its own before reacting.
        emit self->finished(u);
    }));
}

void StaticMapImages::forgetFailures()
{
    // Dropping failed keys from both the order and the set lets request() fetch those URLs again,
    // while ready pictures stay.
    for (const QString& key : std::as_const(m_failed))
        m_order.removeAll(key);
    m_failed.clear();
}

// Moves the key to the newest end of the order. While the order is longer than `kept`, the oldest
// key is taken off and its picture or failure forgotten: with room for two, storing a, b, then c
// drops a.
void StaticMapImages::remember(const QString& key)
{
    m_order.removeAll(key);
    m_order.append(key);
    while (m_order.size() > kept) {
        const QString old = m_order.takeFirst();
        m_images.remove(old);
        m_failed.remove(old);
    }
}

// ---- placeholders ------------------------------------------------------------------

QWidget* staticMapLabel(bool compact, const QString& message, bool busy)
{
    // A translucent white card for a placeholder's message, capped at 260 px wide; `busy` shows a
    // spinner instead of the map pin.
    auto* box = new CardPanel;
    box->setObjectName(QStringLiteral("staticMapLabel"));
    box->setColors(QColor(255, 255, 255, 240), AppColors::border);
    box->setRadius(14);
    box->setPadding(QMargins(12, 8, 12, 8));
    box->setMaximumWidth(260);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (busy) {
        auto* spinner = new Spinner(nullptr, compact ? 16 : 18);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        auto* pin = new GlyphTile(glyph::MapPin, compact ? 15 : 17, Qt::transparent, AppColors::textMuted, 0);
        pin->setGlyphSize(compact ? 15 : 17);
        row->addWidget(pin, 0, Qt::AlignVCenter);
    }
    auto* text = ui::wrappedLabel(message, AppTextStyle{compact ? 12.0 : 13.0, 800, AppColors::textMuted});
    text->setObjectName(QStringLiteral("mapMessage"));
    text->setAlignment(Qt::AlignCenter);
    row->addWidget(text, 1);
    box->bodyLayout()->addLayout(row);
    return box;
}

StaticMapMessage::StaticMapMessage(bool compact, const QString& message, bool busy, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("staticMapMessage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(staticMapLabel(compact, message, busy), 0, Qt::AlignCenter);
}

// The solid fill goes first because the gradient's far end is almost transparent; the grid is then
// painted over both.
void StaticMapMessage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0xF3, 0xF4, 0xF6));
    gradient.setColorAt(1, alpha(0xFFF6D64A, 0.08));
    p.fillRect(rect(), QColor(0xF3, 0xF4, 0xF6));
    p.fillRect(rect(), gradient);
    rider_map::paintMapGrid(&p, size());
}

// ---- pins ---------------------------------------------------------------------------------

MapRiderPin::MapRiderPin(const Json& rider, QWidget* parent) : QAbstractButton(parent), m_rider(rider)
{
    // The rider key names the pin, so each pin can be found by rider.
    setObjectName(QStringLiteral("pin:") + riderKey(rider));
    setCursor(Qt::PointingHandCursor);
    // Pins sit in a row that scrolls sideways: each keeps its whole width instead of being squeezed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(riderName(rider));
    setToolTip(plainToolTip(riderName(rider)));
    setAccessibleName(riderName(rider));
}

QSize MapRiderPin::sizeHint() const
{
    // The width is an 8 px margin, a 34 px badge, an 8 px gap, the text, 12 px of right margin and
    // 2 px of slack, capped at 210. Text 120 px wide gives 184. The text width is the wider of the
    // name at 13/900 and the second line at 11/700, the same fonts paintEvent() uses.
    const QString status = riderStatus(m_rider);
    const QString second = pretty(status) + QStringLiteral(" · ") + QString::number(activeDeliveries(m_rider))
        + QStringLiteral(" active");
    const int textW = qMax(QFontMetrics(appFont(13, 900)).horizontalAdvance(riderName(m_rider)),
        QFontMetrics(appFont(11, 700)).horizontalAdvance(second));
    // Two pixels of slack keep the last letter clear of the elision.
    return QSize(qMin(210, 8 + 34 + 8 + textW + 12 + 2), 50);
}

void MapRiderPin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString status = riderStatus(m_rider);
    const QRgb color = statusColor(status);
    // The bottom is inset one pixel more than the other sides to leave room for the shadow drawn
    // 1.5 px lower.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawRoundedRect(card.translated(0, 1.5), 14, 14);
    p.setBrush(QColor(255, 255, 255, 240));
    p.setPen(QPen(alpha(color, 0.32), 1));
    p.drawRoundedRect(card, 14, 14);
    // The 34 px badge is centred vertically; its glyph fills the badge less 10 px on each side,
    // which leaves 14 px.
    const QRectF badge(card.left() + 8, card.center().y() - 17, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(color, 0.13));
    p.drawRoundedRect(badge, 10, 10);
    paintGlyph(&p, glyph::Motorcycle, badge.adjusted(10, 10, -10, -10), QColor::fromRgba(color));
    const qreal textLeft = badge.right() + 8;
    // Both lines are elided to this width, because the 210 px cap in sizeHint() can leave less
    // room than the text needs.
    const qreal textW = card.right() - 10 - textLeft;
    p.setPen(AppColors::text);
    p.setFont(appFont(13, 900));
    const QString name = p.fontMetrics().elidedText(riderName(m_rider), Qt::ElideRight, int(textW));
    p.drawText(QRectF(textLeft, card.top() + 7, textW, 18), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setPen(AppColors::textMuted);
    p.setFont(appFont(11, 700));
    const QString second = pretty(status) + QStringLiteral(" · ") + QString::number(activeDeliveries(m_rider))
        + QStringLiteral(" active");
    p.drawText(QRectF(textLeft, card.top() + 25, textW, 16), Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(second, Qt::ElideRight, int(textW)));
    // The focus frame shows only while the pin has focus, as it does during keyboard use.
    if (hasFocus())
        paintFocusFrame(&p, card, 14);
}

// ---- the static map ----------------------------------------------------------------------

DesktopStaticMap::DesktopStaticMap(QList<Json> riders, std::optional<Branch> branch, MapPoint center, bool compact,
    StaticMapImages* images, std::function<void(const Json&)> onRiderTap, QWidget* parent)
    : QWidget(parent)
    , m_riders(std::move(riders))
    , m_branch(std::move(branch))
    , m_center(center)
    , m_compact(compact)
    , m_images(images)
{
    setObjectName(QStringLiteral("DesktopStaticMap"));
    const BuildConfig& config = BuildConfig::current();
    // Needs both a non-blank key and an allowed origin; otherwise the map shows only the no-key
    // message, with no pins, and refresh() and showState() do nothing.
    m_configured
        = rider_map::keyConfigured(config.staticMapKey) && rider_map::originAllowed(config.staticMapBaseUrl);
    auto* stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (!m_configured) {
        m_message = new StaticMapMessage(compact, noKeyText, false);
        stack->addWidget(m_message, 0, 0);
        return;
    }
    // The map starts on the loading placeholder; showState() swaps it for the picture or the
    // failure text.
    m_message = new StaticMapMessage(compact, loadingText, true);
    stack->addWidget(m_message, 0, 0);
    // With no riders, a centred label lies over the map instead of a row of pins.
    if (m_riders.isEmpty()) {
        m_overlay = staticMapLabel(compact, noRiderText, false);
        stack->addWidget(m_overlay, 0, 0, Qt::AlignCenter);
    } else {
        auto* scroll = new ChipRowScroll;
        scroll->setObjectName(QStringLiteral("pinRow"));
        scroll->setFadeColor(Qt::transparent); // over the map: the chevrons alone
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* row = new QWidget;
        row->setAutoFillBackground(false);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        // At most maxPins (8) pins are made, one for each of the first riders in list order.
        for (int i = 0; i < m_riders.size() && i < rider_map::maxPins; ++i) {
            auto* pin = new MapRiderPin(m_riders.at(i));
            // Each pin's handler captures a copy of its row, so it depends neither on the pin nor
            // on m_riders.
            const Json rider = m_riders.at(i);
            connect(pin, &QAbstractButton::clicked, this, [onRiderTap, rider] {
                if (onRiderTap)
                    onRiderTap(rider);
            });
            h->addWidget(pin, 0, Qt::AlignTop);
        }
        h->addStretch();
        scroll->setWidget(row);
        // Repeated after setWidget(), because QScrollArea::setWidget turns background filling on
        // for its widget; turning it off keeps the map visible behind the pins.
        row->setAutoFillBackground(false);
        // The 52 px holds the 50 px pins, and the scroll bar's height is added so the bar does not
        // cover them.
        scroll->setFixedHeight(52 + scroll->horizontalScrollBar()->sizeHint().height());
        const int inset = compact ? 8 : 10;
        auto* holder = new QWidget;
        auto* hv = new QVBoxLayout(holder);
        // No bottom inset: the stretch below pushes the pin row to the top of the map.
        hv->setContentsMargins(inset, inset, inset, 0);
        hv->addWidget(scroll);
        hv->addStretch();
        m_overlay = holder;
        stack->addWidget(m_overlay, 0, 0);
    }
    // Several maps can share one cache; only a finished signal for this map's current URL makes it
    // update.
    if (m_images)
        connect(m_images, &StaticMapImages::finished, this, [this](const QUrl& url) {
            if (url == m_url)
                showState();
        });
}

QList<MapRiderPin*> DesktopStaticMap::pins() const { return findChildren<MapRiderPin*>(); }

// Empty while the picture is shown, since the placeholder is then hidden.
QString DesktopStaticMap::placeholderText() const { return m_message->isVisible() ? m_message->message() : QString(); }

void DesktopStaticMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a real size change refreshes, because the size is part of the query and so of the URL.
    if (event->size().width() != event->oldSize().width() || event->size().height() != event->oldSize().height())
        refresh();
}

void DesktopStaticMap::refresh()
{
    // Skipped while the widget has no area yet, without a cache, or when not configured.
    if (!m_configured || width() <= 0 || height() <= 0 || !m_images)
        return;
    const BuildConfig& config = BuildConfig::current();
    rider_map::StaticMapRequest request{m_riders, m_branch, m_center, double(width()), double(height()),
        config.staticMapKey};
    // A new size gives a new URL. A URL the cache already holds is not fetched again, and one
    // still loading is waited on.
    m_url = rider_map::staticMapUrl(config.staticMapBaseUrl, request);
    m_images->request(m_url);
    // Called at once so a picture already cached shows without waiting for finished.
    showState();
}

void DesktopStaticMap::showState()
{
    if (!m_configured || !m_images)
        return;
    const StaticMapImages::Status status = m_images->status(m_url);
    auto* grid = static_cast<QGridLayout*>(layout());
    // An empty `wanted` means the picture is ready and the placeholder should hide.
    QString wanted;
    if (status == StaticMapImages::Status::ready) {
        m_picture = m_images->image(m_url);
    } else {
        m_picture = QImage();
        wanted = status == StaticMapImages::Status::failed ? failedText : loadingText;
    }
    if (wanted.isEmpty()) {
        m_message->hide();
    } else if (m_message->message() != wanted) {
        auto* replacement = new StaticMapMessage(m_compact, wanted, wanted == loadingText);
        grid->replaceWidget(m_message, replacement);
        m_message->deleteLater();
        m_message = replacement;
        if (m_overlay)
            m_overlay->raise();
    } else {
        // The same message is simply shown again, since an earlier ready picture may have hidden
        // it.
        m_message->show();
    }
    update();
}

void DesktopStaticMap::paintEvent(QPaintEvent*)
{
    // With no picture nothing is painted, and the placeholder covers the widget.
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Expanding scales the picture to cover the whole widget, centred, with the overflow cropped.
    // A 640x280 picture in a 600x300 widget becomes about 685.7x300 and is drawn from about x =
    // -42.9.
    const QSizeF target = QSizeF(m_picture.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF box((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    p.drawImage(box, m_picture);
}

// ---- the picked rider's card -------------------------------------------------------------

namespace {

// A muted chip with the value above a small caption, at least 92 px wide.
QWidget* infoChip(const QString& label, const QString& value)
{
    auto* chip = new CardPanel(CardPanel::Tone::muted);
    chip->setObjectName(QStringLiteral("chip:") + label);
    chip->setPadding(QMargins(10, 6, 10, 6));
    chip->setRadius(12);
    chip->setMinimumWidth(92);
    chip->bodyLayout()->setSpacing(0);
    auto* v = ui::label(value, AppTextStyle{14, 900, AppColors::text});
    v->setObjectName(QStringLiteral("value"));
    chip->bodyLayout()->addWidget(v);
    chip->bodyLayout()->addWidget(ui::label(label, ui::captionStyle().withSize(11)));
    return chip;
}

QWidget* legendDot(const QString& label, QRgb color)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("legend:") + label);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // A glyph-less tile 9 px square with corner radius 4.5 comes out as a filled dot.
    auto* dot = new GlyphTile(glyph::None, 9, QColor::fromRgba(color), Qt::transparent, 4.5);
    dot->setFixedSize(9, 9);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(ui::label(label, ui::captionStyle().withSize(11)));
    return w;
}

} // namespace

MapRiderCard::MapRiderCard(const Json& rider, std::function<void()> onRoute, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("MapRiderCard"));
    const QString status = riderStatus(rider);
    const QRgb color = statusColor(status);
    m_color = QColor::fromRgba(color);
    // Whether there is a position decides both the "Live location" line and the coordinate strip
    // below.
    const auto point = latLng(rider);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* badge = new GlyphTile(glyph::Motorcycle, 46, alpha(color, 0.13), m_color, 14);
    badge->setGlyphSize(18);
    badge->setFixedSize(46, 46);
    top->addWidget(badge);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ElidedLabel(riderName(rider), AppTextStyle{15, 900, AppColors::text});
    name->setObjectName(QStringLiteral("riderName"));
    names->addWidget(name);
    auto* live = ui::label(point ? QStringLiteral("Live location") : QStringLiteral("No live location"),
        ui::captionStyle());
    live->setObjectName(QStringLiteral("liveLine"));
    names->addWidget(live);
    top->addLayout(names, 1);
    auto* pill = new StatusPill(pretty(status), m_color, false);
    pill->setObjectName(QStringLiteral("statusPill"));
    top->addWidget(pill, 0, Qt::AlignTop);
    col->addLayout(top);

    auto* chips = new QWidget;
    auto* wrap = new WrapLayout(chips, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(infoChip(QStringLiteral("Active orders"), QString::number(activeDeliveries(rider))));
    wrap->addWidget(infoChip(QStringLiteral("Done"), QString::number(completedDeliveries(rider))));
    wrap->addWidget(infoChip(QStringLiteral("Distance"), distanceKm(rider) + QStringLiteral(" km")));
    col->addWidget(chips);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // With a position, a muted strip shows it to five decimals; without one, a stretch pushes the
    // Route button to the right.
    if (point) {
        auto* strip = new CardPanel(CardPanel::Tone::muted);
        strip->setObjectName(QStringLiteral("coordinates"));
        strip->setPadding(QMargins(8, 5, 10, 5));
        strip->setRadius(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* icon = new GlyphTile(glyph::MyLocation, 16, Qt::transparent, m_color, 0);
        icon->setGlyphSize(16);
        icon->setFixedSize(16, 16);
        row->addWidget(icon);
        auto* coords = new ElidedLabel(
            QString::number(point->latitude, 'f', 5) + QStringLiteral(", ") + QString::number(point->longitude, 'f', 5),
            ui::captionStyle().withWeight(800));
        coords->setObjectName(QStringLiteral("coordinateText"));
        row->addWidget(coords, 1);
        strip->bodyLayout()->addLayout(row);
        bottom->addWidget(strip, 1);
    } else {
        bottom->addStretch(1);
    }
    // The Route button is always present, even when the rider has no position.
    bottom->addWidget(smallAction(QStringLiteral("Route"), glyph::Route, [onRoute] {
        if (onRoute)
            onRoute();
    }));
    col->addLayout(bottom);
}

void MapRiderCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 px bottom inset leaves room for the shadow drawn 2 px lower; the border takes the
    // status colour at 36% opacity.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 22));
    p.drawRoundedRect(card.translated(0, 2), 18, 18);
    QColor border = m_color;
    border.setAlphaF(0.36f);
    p.setPen(QPen(border, 1));
    p.setBrush(QColor(255, 255, 255, 245));
    p.drawRoundedRect(card, 18, 18);
}

// ---- the panel ------------------------------------------------------------------------------

LiveRiderMapPanel::LiveRiderMapPanel(QList<Json> riders, std::optional<Branch> branch, bool compact,
    StaticMapImages* images, QString selectedKey, std::function<void(const QString&)> onSelect,
    std::function<void(const Json&)> onRoute, QWidget* parent)
    : QFrame(parent)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("LiveRiderMapPanel"));
    // Only riders with a position reach the map and the count; the rest are left out of this
    // panel.
    const QList<Json> mapped = rider_map::mappedRiders(riders);
    const MapPoint center = rider_map::centerFor(mapped, branch);
    auto* col = new QVBoxLayout(this);
    const int inset = compact ? 10 : 14;
    col->setContentsMargins(inset, inset, inset, inset);
    col->setSpacing(compact ? 8 : 10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(iconBadge(glyph::Map, compact));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new ElidedLabel(QStringLiteral("Live rider map"), ui::cardTitleStyle()));
    auto* count = new ElidedLabel(QString::number(mapped.size()) + QStringLiteral(" riders with live location"),
        ui::mutedStyle());
    count->setObjectName(QStringLiteral("mappedCount"));
    titles->addWidget(count);
    header->addLayout(titles, 1);
    // Wide layouts add an Online dot to the header; the legend below has every status either way.
    if (!compact)
        header->addWidget(legendDot(QStringLiteral("Online"), statusColor(QStringLiteral("ONLINE"))));
    col->addLayout(header);

    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("mapArea"));
    // The area has a fixed height; its rounded clip is applied as a mask in resizeEvent(), and the
    // radius is also stored as a property.
    m_area->setFixedHeight(compact ? 220 : 280);
    auto* areaLayout = new QGridLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_map = new DesktopStaticMap(mapped, branch, center, compact, images, [onSelect](const Json& row) {
        if (onSelect)
            onSelect(riderKey(row));
    });
    areaLayout->addWidget(m_map, 0, 0);
    // Rounded corners that clip the picture.
    const int radius = compact ? 15 : 20;
    m_area->setProperty("clipRadius", radius);
    // A card is made only when `selectedKey` is non-empty and matches a mapped rider, so a
    // selected rider without a position gets none. The card is a child of m_area, outside any
    // layout, and placeCard() positions it.
    for (const Json& row : mapped) {
        if (!selectedKey.isEmpty() && riderKey(row) == selectedKey) {
            m_card = new MapRiderCard(row, [onRoute, row] {
                if (onRoute)
                    onRoute(row);
            }, m_area);
            break;
        }
    }
    col->addWidget(m_area);

    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("legend"));
    auto* wrap = new WrapLayout(legend, compact ? 8 : 10);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, QString>> entries = {{"Online", "ONLINE"}, {"Idle", "IDLE"}, {"Busy", "BUSY"},
        {"Break", "BREAK"}, {"Offline", "OFFLINE"}};
    for (const auto& [label, status] : entries)
        wrap->addWidget(legendDot(label, statusColor(status)));
    auto* legendRow = new QHBoxLayout;
    legendRow->addStretch();
    legendRow->addWidget(legend);
    legendRow->addStretch();
    col->addLayout(legendRow);
}

void LiveRiderMapPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeCard();
    const int radius = m_compact ? 15 : 20;
    QPainterPath path;
    path.addRoundedRect(QRectF(m_area->rect()), radius, radius);
    // The mask is rebuilt from the area's current size after each resize of the panel, and it
    // clips both the picture and the card to rounded corners.
    m_area->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void LiveRiderMapPanel::placeCard()
{
    if (!m_card)
        return;
    // The card spans the area less 12 px on each side and sits 12 px above its bottom. In a
    // 600x280 area, a card 120 px high gets the geometry (12, 148, 576, 120).
    const int w = m_area->width() - 24;
    // heightForWidth() is used when the card gives one; otherwise its size hint's height is used.
    const int h = m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w) : m_card->sizeHint().height();
    m_card->setGeometry(12, m_area->height() - 12 - h, w, h);
    m_card->raise();
}

void LiveRiderMapPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outer corner radius is slightly larger than the map area's clip radius, 22 against 20,
    // or 18 against 15 when compact.
    const qreal r = m_compact ? 18 : 22;
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

// ---- status summary ----------------------------------------------------------------------------

QWidget* riderStatusSummary(const QList<Json>& merged, bool stacked)
{
    // The figures come from riderCounts() over the given rows; this function only lays them out.
    const RiderCounts counts = riderCounts(merged);
    const QList<std::pair<QString, QString>> metrics = {{"Riders", QString::number(counts.riders)},
        {"Available", QString::number(counts.available)}, {"Busy", QString::number(counts.busy)},
        {"Active orders", QString::number(counts.activeOrders)}};
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("riderStatusSummary"));
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(stacked ? 8 : 10);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < metrics.size(); ++i) {
        auto* card = new CardPanel;
        card->setObjectName(QStringLiteral("metric:") + metrics.at(i).first);
        card->setPadding(QMargins(12, 10, 12, 10));
        card->setRadius(14);
        card->bodyLayout()->setSpacing(2);
        card->bodyLayout()->addWidget(new ElidedLabel(metrics.at(i).first, ui::captionStyle()));
        auto* value = ui::label(metrics.at(i).second, AppTextStyle{22, 900, AppColors::text});
        value->setObjectName(QStringLiteral("value"));
        card->bodyLayout()->addWidget(value);
        // Stacked gives a 2x2 grid, where index i goes to row i / 2, column i % 2, so "Active
        // orders" (3) lands at row 1, column 1; otherwise all four sit in one row.
        if (stacked)
            grid->addWidget(card, i / 2, i % 2);
        else
            grid->addWidget(card, 0, i);
    }
    // Equal stretch gives every card the same width.
    for (int c = 0; c < (stacked ? 2 : 4); ++c)
        grid->setColumnStretch(c, 1);
    return host;
}

} // namespace delivery
