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

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

PlainLabel* text(const QString& value, qreal px, int weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new PlainLabel(value, parent);
    label->setFont(appFont(px, weight));
    setTextColor(label, color);
    return label;
}

// A grey rounded pill with a text ("Order 2", "Item").
QWidget* neutralPill(const QString& value, const QString& name)
{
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
            const qreal s = qMin(28.0, qMin(width(), height()) * 0.42);
            paintGlyph(&p, AppGlyph::Picture, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), AppColors::iconGrey);
        }

    private:
        int m_radius;
    };
    auto* w = new Placeholder(radius, parent);
    w->setObjectName(QStringLiteral("promoImagePlaceholder"));
    if (width > 0)
        w->setFixedSize(width, height);
    return w;
}

QWidget* promoImage(const QString& url, int width, int height, int radius, QWidget* parent)
{
    SignedCachedImage::Options o;
    o.imageUrl = url;
    o.fit = SignedCachedImage::BoxFit::cover;
    if (width > 0) {
        o.width = width;
        o.height = height;
    }
    o.borderRadius = radius;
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
    : QFrame(parent), m_id(promo.id)
{
    setObjectName(QStringLiteral("promoTile"));
    setProperty("promoId", promo.id);
    // Painted, not styled: a style sheet here would reset the palettes that
    // colour the texts inside.
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(compact ? promoImage(promo.imageUrl, 86, 58, 10) : promoImage(promo.imageUrl, 96, 64, 10));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    auto* status = new StatusPill(promo.active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
        promo.active ? AppColors::success : AppColors::error, true);
    status->setObjectName(QStringLiteral("statusPill"));
    pills->addWidget(status);
    pills->addWidget(neutralPill(QStringLiteral("Order %1").arg(index + 1), QStringLiteral("orderPill")));
    if (compact) {
        auto* title = text(promo.title.isEmpty() ? QStringLiteral("Promotion") : promo.title, 15, 800, AppColors::text);
        title->setObjectName(QStringLiteral("promoTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setMinimumWidth(10);
        texts->addWidget(title);
        if (!promo.subtitle.isEmpty()) {
            auto* sub = text(promo.subtitle, 12.5, 600, AppColors::textMuted);
            sub->setMinimumWidth(10);
            texts->addWidget(sub);
        }
        pills->addWidget(neutralPill(PromotionsState::promoActionLabel(promo.actionType), QStringLiteral("actionPill")));
    } else {
        auto* heading = text(QStringLiteral("Promotion"), 16, 800, AppColors::text);
        heading->setObjectName(QStringLiteral("promoTitle"));
        texts->addWidget(heading);
    }
    pills->addStretch(1);
    texts->addLayout(pills);
    row->addLayout(texts, 1);
    if (list) {
        m_handle = list->handleFor(index, compact ? 38 : 42, this);
        row->addWidget(m_handle, 0, Qt::AlignVCenter);
    }
}

void PromoTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

void PromoTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void PromoTile::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

// ---- preview

PromoImagePreview::PromoImagePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("promoPreview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PromoImagePreview::show(const std::optional<QByteArray>& picked, const QString& storedUrl)
{
    if (picked) {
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
    m_picked = QImage();
    m_pickedBytes.clear();
    const QString url = storedUrl.trimmed();
    if (m_remote && url == m_url)
        return;
    m_url = url;
    if (m_remote) {
        m_remote->hide();
        m_remote->deleteLater();
    }
    m_remote = url.isEmpty() ? promoImagePlaceholder(0, 0, 14, this) : promoImage(url, 0, 0, 14, this);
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
    auto* caption = text(label, 13, 700, AppColors::textSubtle);
    col->addWidget(caption);
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("pickerBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setMinimumHeight(46);
    m_box->installEventFilter(this);
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 8, 12, 8);
    m_text = text(QString(), 14, 600, AppColors::text);
    m_text->setMinimumWidth(10);
    row->addWidget(m_text, 1);
    auto* arrow = new QWidget;
    arrow->setObjectName(QStringLiteral("pickerArrow"));
    arrow->setFixedSize(18, 18);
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
    m_text->setText(hasValue ? m_value : m_hint);
    setTextColor(m_text, hasValue && isEnabled() ? AppColors::text : AppColors::iconGrey);
    m_box->setStyleSheet(QStringLiteral("#pickerBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(isEnabled() ? QStringLiteral("#FFFFFF") : QStringLiteral("#F9FAFB"),
                                 isEnabled() ? QStringLiteral("#D1D5DB") : QStringLiteral("#E5E7EB")));
    m_box->setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void PromoPickerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        restyle();
}

bool PromoPickerField::eventFilter(QObject* watched, QEvent* event)
{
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
        if (e->button() == Qt::LeftButton && m_box->rect().contains(e->position().toPoint()))
            emit clicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- option sheet

class OptionModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(shown.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= shown.size())
            return {};
        const PromoActionOption& o = shown.at(index.row());
        if (role == Qt::DisplayRole)
            return o.label;
        if (role == Qt::UserRole)
            return o.id;
        return {};
    }
    void setShown(QList<PromoActionOption> options)
    {
        beginResetModel();
        shown = std::move(options);
        endResetModel();
    }
    QList<PromoActionOption> shown;
};

namespace {

// Rows 8 pixels apart; the selected one tinted with a green check mark.
class OptionDelegate final : public QStyledItemDelegate {
public:
    OptionDelegate(QString selected, QObject* parent) : QStyledItemDelegate(parent), m_selected(std::move(selected)) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), 56};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(0, 4, 0, -4);
        const bool selected = index.data(Qt::UserRole).toString() == m_selected;
        const bool hover = option.state & QStyle::State_MouseOver;
        p->setPen(QPen(selected ? QColor(0xBB, 0xF7, 0xD0) : AppColors::border, 1));
        p->setBrush(selected ? QColor(0xF0, 0xFD, 0xF4) : (hover ? QColor(0xF9, 0xFA, 0xFB) : QColor(Qt::white)));
        p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p->setFont(appFont(14, selected ? 800 : 600));
        p->setPen(AppColors::text);
        const QRectF textBox = box.adjusted(16, 0, selected ? -44 : -16, 0);
        const QString label = p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(textBox.width()));
        p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, label);
        if (selected)
            paintGlyph(p, AppGlyph::Tick, QRectF(box.right() - 36, box.center().y() - 10, 20, 20), AppColors::success);
        p->restore();
    }

private:
    QString m_selected;
};

} // namespace

PromoOptionSheet::PromoOptionSheet(Options options, int windowHeight, QWidget* parent)
    : QDialog(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("promoOptionSheet"));
    setFixedHeight(int(windowHeight * (m_options.enableSearch ? 0.82 : 0.72)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(18, 10, 18, 14);
    col->setSpacing(10);
    auto* grab = new QWidget;
    grab->setFixedSize(44, 5);
    grab->setAttribute(Qt::WA_StyledBackground);
    grab->setStyleSheet(QStringLiteral("background: #D1D5DB; border-radius: 2px;"));
    col->addWidget(grab, 0, Qt::AlignHCenter);

    auto* head = new QHBoxLayout;
    auto* title = text(m_options.title, 18, 900, AppColors::text);
    title->setObjectName(QStringLiteral("sheetTitle"));
    head->addWidget(title, 1);
    auto* close = new AppIconButton(AppGlyph::Close, [this] { reject(); });
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setToolTip(QStringLiteral("Close"));
    m_close = close;
    head->addWidget(close);
    col->addLayout(head);

    if (m_options.enableSearch) {
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("sheetSearch"));
        m_search->setPlaceholderText(m_options.searchHint);
        m_search->setClearButtonEnabled(true);
        m_search->setMinimumHeight(44);
        m_search->setFont(appFont(14, 600));
        m_search->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        QIcon searchIcon;
        {
            QPixmap pm(40, 40);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(AppColors::textMuted, 3.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(17, 17), 10, 10);
            p.drawLine(QPointF(24.5, 24.5), QPointF(33, 33));
            searchIcon = QIcon(pm);
        }
        m_search->addAction(searchIcon, QLineEdit::LeadingPosition);
        m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F9FAFB; border: 1px solid #E5E7EB;"
                                               " border-radius: 12px; padding: 0 10px; }"
                                               "QLineEdit:focus { border-color: #FF5722; }"));
        connect(m_search, &QLineEdit::textChanged, this, &PromoOptionSheet::applyFilter);
        col->addWidget(m_search);
    }

    m_model = new OptionModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("sheetList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OptionDelegate(m_options.selectedId, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_chosen = index.data(Qt::UserRole).toString();
        accept();
    });
    col->addWidget(m_list, 1);
    auto* empty = text(QStringLiteral("No results found."), 14, 600, AppColors::textMuted);
    empty->setObjectName(QStringLiteral("sheetEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_empty = empty;
    col->addWidget(empty, 1);
    applyFilter(QString());
}

void PromoOptionSheet::applyFilter(const QString& raw)
{
    const QString query = m_options.enableSearch ? raw.trimmed().toLower() : QString();
    QList<PromoActionOption> shown;
    for (const PromoActionOption& o : m_options.options) {
        if (query.isEmpty() || o.label.toLower().contains(query) || o.id.toLower().contains(query))
            shown.append(o);
    }
    m_model->setShown(shown);
    m_list->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
}

QStringList PromoOptionSheet::shownIds() const
{
    QStringList ids;
    for (const PromoActionOption& o : m_model->shown)
        ids << o.id;
    return ids;
}

QCoro::Task<std::optional<QString>> PromoOptionSheet::ask(QWidget* context, Options options)
{
    AppNavigator* nav = AppNavigator::rootOf(context);
    if (!nav)
        co_return std::nullopt;
    QPointer sheet = new PromoOptionSheet(std::move(options), nav->height());
    co_await nav->showDialog(sheet, true, DialogPlacement::bottomSheet);
    if (!sheet)
        co_return std::nullopt;
    co_return sheet->chosenId();
}
