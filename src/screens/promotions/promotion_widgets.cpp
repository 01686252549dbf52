/*
 * Builds the widgets shared by the promotion screens: a painted grey placeholder, a remote banner
 * image with loading and error views, the list tile of one promotion, the editor's large preview,
 * a dropdown-like picker field and the option sheet for action types and targets. The preview
 * switches between a locally picked PNG that it paints itself and a child widget that shows the
 * stored URL. The picker field paints its arrow and catches clicks on its box through an event
 * filter on its own children. It restyles whenever its value or enabled state changes.
 */
#include "screens/promotions/promotion_widgets.h"

#include "helpers/async.h"
#include "screens/promotions/promotions_state.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/plain_label.h"
#include "widgets/reorder_list.h"
#include "widgets/signed_cached_image.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

PlainLabel* styledText(const QString& value, qreal px, int weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new PlainLabel(value, parent);
    label->setFont(appFont(px, weight));
    setTextColor(label, color);
    return label;
}

// A grey rounded pill with a text ("Order 2", "Item").
QWidget* neutralPill(const QString& value, const QString& name)
{
    // The final `true` is passed the same way as for the tile's Active/Inactive pill.
    auto* pill = new StatusPill(value, AppColors::iconGrey, true);
    pill->setObjectName(name);
    return pill;
}

} // namespace

// ---- pictures

QWidget* promoImagePlaceholder(int width, int height, int radius, QWidget* parent)
{
    class Placeholder : public QWidget {
    public:
        Placeholder(int radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::skeleton);
            p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
            // The glyph takes 42% of the shorter side, at most 28 px. A 58-high box gives min(28,
            // 24.36) = 24.36 px, and a 100-high box gives 28 px.
            const qreal s = qMin(28.0, qMin(width(), height()) * 0.42);
            paintGlyph(&p, glyph::Picture, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), AppColors::iconGrey);
        }

    private:
        int m_radius;
    };
    auto* w = new Placeholder(radius, parent);
    w->setObjectName(QStringLiteral("promoImagePlaceholder"));
    // A width of 0 leaves the size free for the caller to set, as the error view and the preview
    // do.
    if (width > 0)
        w->setFixedSize(width, height);
    return w;
}

QWidget* promoImage(const QString& url, int width, int height, int radius, QWidget* parent)
{
    SignedCachedImage::Options o;
    o.imageUrl = url;
    o.fit = SignedCachedImage::BoxFit::cover;
    // With a width of 0 the image takes no fixed size and fills whatever box it is given.
    if (width > 0) {
        o.width = width;
        o.height = height;
    }
    o.borderRadius = radius;
    // The skeleton shows while the image loads. The error view is a placeholder with the same
    // corner radius.
    o.placeholder = new AppSkeleton(std::nullopt, height, AppSkeleton::Shape::Rectangle, radius);
    o.errorView = promoImagePlaceholder(0, 0, radius);
    auto* image = new SignedCachedImage(o, parent);
    image->setObjectName(QStringLiteral("promoImage"));
    if (width > 0)
        image->setFixedSize(width, height);
    return image;
}

// ---- tile

PromoTile::PromoTile(const PromoAdmin& promo, int index, bool compact, ReorderList* list, QWidget* parent)
    : TapTile(CardPanel::Tone::surface, parent), m_id(promo.id)
{
    setObjectName(QStringLiteral("promoTile"));
    setRadius(16);
    setProperty("promoId", promo.id);
    setAccessibleName(promo.title.isEmpty() ? QStringLiteral("Promotion") : promo.title);
    // Painted, not styled: a style sheet here would reset the palettes that
    // colour the texts inside.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    // Compact tiles use an 86 × 58 thumbnail and the others 96 × 64, both with 10 px corners.
    row->addWidget(compact ? promoImage(promo.imageUrl, 86, 58, 10) : promoImage(promo.imageUrl, 96, 64, 10));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    auto* status = new StatusPill(promo.active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
        promo.active ? AppColors::success : AppColors::error, true);
    status->setObjectName(QStringLiteral("statusPill"));
    pills->addWidget(status);
    // The pill shows the position from 1, so the tile at index 0 reads "Order 1".
    pills->addWidget(neutralPill(QStringLiteral("Order %1").arg(index + 1), QStringLiteral("orderPill")));
    // Compact tiles show the title, an optional subtitle and an action pill. Other tiles show only
    // a fixed "Promotion" heading.
    if (compact) {
        auto* title = styledText(promo.title.isEmpty() ? QStringLiteral("Promotion") : promo.title, 15, 800, AppColors::text);
        title->setObjectName(QStringLiteral("promoTitle"));
        // Plain text, so a title containing markup characters shows as typed.
        title->setTextFormat(Qt::PlainText);
        // A small minimum width lets the layout shrink a long title instead of widening the tile.
        title->setMinimumWidth(10);
        texts->addWidget(title);
        if (!promo.subtitle.isEmpty()) {
            auto* sub = styledText(promo.subtitle, 12.5, 600, AppColors::textMuted);
            sub->setMinimumWidth(10);
            texts->addWidget(sub);
        }
        pills->addWidget(neutralPill(PromotionsState::promoActionLabel(promo.actionType), QStringLiteral("actionPill")));
    } else {
        auto* heading = styledText(QStringLiteral("Promotion"), 16, 800, AppColors::text);
        heading->setObjectName(QStringLiteral("promoTitle"));
        texts->addWidget(heading);
    }
    pills->addStretch(1);
    texts->addLayout(pills);
    row->addLayout(texts, 1);
    // A drag handle is added only when a reorder list is given, sized 38 or 42 to match the tile.
    if (list) {
        m_handle = list->handleFor(index, compact ? 38 : 42, this);
        row->addWidget(m_handle, 0, Qt::AlignVCenter);
    }
}

// ---- preview

PromoImagePreview::PromoImagePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("promoPreview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets the layout keep the banner's shape as the width changes.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PromoImagePreview::show(const std::optional<QByteArray>& picked, const QString& storedUrl)
{
    // A picked picture takes priority over the stored URL.
    if (picked) {
        // The bytes are decoded again only when they differ, so repeated refreshes with the same
        // pick do not re-decode.
        if (*picked != m_pickedBytes) {
            m_pickedBytes = *picked;
            m_picked = QImage::fromData(m_pickedBytes, "png");
        }
        if (m_remote) {
            // Hidden at once: until its deletion it would cover the picture.
            m_remote->hide();
            m_remote->deleteLater();
            m_remote = nullptr;
        }
        update();
        return;
    }
    // Without a pick, the painted picture is cleared and a child widget shows the URL, or the
    // placeholder when the URL is blank.
    m_picked = QImage();
    m_pickedBytes.clear();
    const QString url = storedUrl.trimmed();
    // The same URL with a child already present keeps that child, so the image is not loaded
    // again.
    if (m_remote && url == m_url)
        return;
    m_url = url;
    if (m_remote) {
        m_remote->hide();
        m_remote->deleteLater();
    }
    m_remote = url.isEmpty() ? promoImagePlaceholder(0, 0, 14, this) : promoImage(url, 0, 0, 14, this);
    // The child is not in a layout, so it is sized by hand here and again in resizeEvent.
    m_remote->setGeometry(rect());
    m_remote->show();
}

void PromoImagePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_remote)
        m_remote->setGeometry(rect());
}

void PromoImagePreview::paintEvent(QPaintEvent*)
{
    // Only a picked picture is painted here; a stored one is drawn by the child widget.
    if (m_picked.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 14, 14);
    p.setClipPath(clip);
    // Cover: fill the box, cut what runs over.
    const QSizeF scaled = QSizeF(m_picked.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    p.drawImage(target, m_picked);
}

// ---- picker field

PromoPickerField::PromoPickerField(const QString& label, const QString& hint, QWidget* parent)
    : QWidget(parent), m_hint(hint)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* caption = styledText(label, 13, 700, AppColors::textSubtle);
    col->addWidget(caption);
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("pickerBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setMinimumHeight(46);
    // The field filters its box's events itself to turn releases into clicked().
    m_box->installEventFilter(this);
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 8, 12, 8);
    m_text = styledText(QString(), 14, 600, AppColors::text);
    m_text->setMinimumWidth(10);
    row->addWidget(m_text, 1);
    auto* arrow = new QWidget;
    arrow->setObjectName(QStringLiteral("pickerArrow"));
    arrow->setFixedSize(18, 18);
    // The arrow has no paint code of its own; the filter draws it.
    arrow->installEventFilter(this);
    row->addWidget(arrow);
    col->addWidget(m_box);
    restyle();
}

void PromoPickerField::setValue(const QString& value)
{
    m_value = value;
    restyle();
}

QString PromoPickerField::shownText() const { return m_text->text(); }

void PromoPickerField::restyle()
{
    const bool hasValue = !m_value.trimmed().isEmpty();
    // A value that is blank after trimming shows the hint in grey instead.
    m_text->setText(hasValue ? m_value : m_hint);
    // The colour goes into the box's style sheet: a palette set on the text
    // would be put back to the one it had when the sheet was applied before.
    const QColor colour = hasValue && isEnabled() ? AppColors::text : AppColors::iconGrey;
    // A disabled field gets a lighter background and border, and grey text even when it has a
    // value.
    m_box->setStyleSheet(QStringLiteral("#pickerBox { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                        " #pickerBox QLabel { color: %3; }")
                             .arg(isEnabled() ? QStringLiteral("#FFFFFF") : QStringLiteral("#F9FAFB"),
                                  isEnabled() ? QStringLiteral("#D1D5DB") : QStringLiteral("#E5E7EB"), colour.name()));
    m_box->setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void PromoPickerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Enabling or disabling the field re-runs restyle, so the colours and the cursor follow.
    if (event->type() == QEvent::EnabledChange)
        restyle();
}

bool PromoPickerField::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow is matched by object name and painted as a small downward triangle. Returning true
    // skips its default paint.
    if (watched->objectName() == QLatin1String("pickerArrow") && event->type() == QEvent::Paint) {
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? AppColors::textSubtle : AppColors::loading);
        QPainterPath tri;
        tri.moveTo(4, 7);
        tri.lineTo(14, 7);
        tri.lineTo(9, 12.5);
        tri.closeSubpath();
        p.drawPath(tri);
        return true;
    }
    if (watched == m_box && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        auto* e = static_cast<QMouseEvent*>(event);
        // A release counts only inside the box, so pressing and then dragging out does not click.
        // While the field is enabled, every release on the box is consumed.
        if (e->button() == Qt::LeftButton && m_box->rect().contains(e->position().toPoint()))
            emit clicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- option sheet

ChoiceSheet::Options promotion_sheets::optionSheet(const QList<PromoActionOption>& options, const QString& title,
    const QString& searchHint, const QString& selectedId)
{
    ChoiceSheet::Options sheet;
    sheet.title = title;
    for (const PromoActionOption& o : options)
        sheet.entries.append({o.id, o.label, QString(), std::nullopt});
    sheet.look = ChoiceSheet::Look::cards;
    sheet.selectedId = selectedId;
    sheet.closeButton = true;
    // Search is turned on only by a non-empty hint, and a sheet with search gets a larger height
    // share, 0.82 against 0.72.
    sheet.search = !searchHint.isEmpty();
    sheet.searchHint = searchHint;
    sheet.emptyText = QStringLiteral("No results found.");
    sheet.heightShare = sheet.search ? 0.82 : 0.72;
    sheet.padding = QMargins(18, 10, 18, 14);
    return sheet;
}

// The parameters are taken by value so they live in the coroutine frame across the co_await;
// references could outlive the caller's values.
QCoro::Task<std::optional<QString>> promotion_sheets::askOption(QWidget* context, QList<PromoActionOption> options,
    QString title, QString searchHint, QString selectedId)
{
    const ChoiceSheet::Answer answer
        = co_await ChoiceSheet::ask(context, optionSheet(options, title, searchHint, selectedId));
    co_return answer.id;
}
