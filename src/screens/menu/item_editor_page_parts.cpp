/*
 * Builds the item editor's reusable widget pieces: default and category chips, the picture
 * preview, group cards and frames, loading placeholders, and the variation and add-on sections.
 * The private widget classes are reached only through the make functions, which return base
 * pointers. GroupOptionsArea reads its group through the GroupOptions callbacks and remembers
 * which form, collapsed or open, it currently shows. After the state changes, sync, or
 * syncGroupOptionAreas for a whole tree, rebuilds the content and cross-fades the old picture out
 * while the new content fades in. It emits switched once the exchange is done.
 */
#include "screens/menu/item_editor_page_parts.h"

#include "screens/menu/edit_menu_item_state.h"
#include "screens/menu/item_editor_widgets.h"
#include "screens/menu/menu_widgets.h"
#include "helpers/clock.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"
#include "widgets/fade_slide_effect.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "widgets/signed_cached_image.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"
#include "theme/app_paint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace item_editor_detail {

namespace {

// A non-checkable pill whose on state is fixed at construction. A change is shown by building a
// new chip.
class DefaultChip : public QAbstractButton {
public:
    DefaultChip(bool on, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_on(on)
    {
        setObjectName(QStringLiteral("defaultChip"));
        setText(QStringLiteral("Default"));
        setFont(appFont(12, 800));
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
    }
    bool isOn() const { return m_on; }
    QSize sizeHint() const override
    {
        // The width is the text plus 10 of left padding, 18 of room for the 16 pixel dot, 6 of gap
        // and 10 of right padding. The text itself starts at x 32.
        return {QFontMetrics(font()).horizontalAdvance(text()) + 10 + 18 + 6 + 10, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ink = m_on ? AppColors::primary.darker(115) : AppColors::textMuted;
        p.setPen(QPen(m_on ? AppColors::withAlpha(AppColors::primary, 0.6) : AppColors::border, 1));
        p.setBrush(m_on ? AppColors::withAlpha(AppColors::primary, 0.14) : AppColors::surface);
        p.drawRoundedRect(box, 10, 10);
        const QRectF dot(10, (height() - 16) / 2.0, 16, 16);
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot.adjusted(1, 1, -1, -1));
        // An on chip adds a filled centre dot inside the ring.
        if (m_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(dot.center(), 3.6, 3.6);
        }
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRectF(dot.right() + 6, 0, width() - dot.right() - 6, height()), Qt::AlignVCenter, text());
        if (hasFocus())
            paintFocusFrame(&p, box, 10);
    }

private:
    bool m_on = false;
};

// Shows the chosen category. canChoose picks a chevron over a gear at the right, and a disabled
// box is filled grey.
class CategoryBox : public QAbstractButton {
public:
    CategoryBox(const QString& text, bool canChoose, bool compact, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_canChoose(canChoose)
    {
        setObjectName(QStringLiteral("categoryBox"));
        setText(text);
        setFont(appFont(compact ? 13.5 : 14.5, 800));
        setFixedHeight(compact ? 44 : 52);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool canChoose() const { return m_canChoose; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppColors::border, 1));
        p.setBrush(isEnabled() ? AppColors::surface : optionGrey);
        p.drawRoundedRect(box, 12, 12);
        const QIcon layers = menuIcon(MenuIcon::boxes, AppColors::textSubtle);
        layers.paint(&p, QRect(12, (height() - 20) / 2, 20, 20));
        p.setPen(AppColors::text);
        p.setFont(font());
        // The text box leaves 42 on the left for the 20 pixel icon at x 12, and 36 on the right
        // for the glyph, so long names are elided before they reach it.
        const QRectF textBox(42, 0, width() - 42 - 36, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
        paintGlyph(&p, m_canChoose ? glyph::ChevronDown : glyph::Gear,
            QRectF(width() - 30, (height() - 18) / 2.0, 18, 18), AppColors::textSubtle);
        if (hasFocus())
            paintFocusFrame(&p, box, 12);
    }

private:
    bool m_canChoose = false;
};

class ItemImagePreview : public QWidget {
public:
    enum class Kind { picked, placeholder, remote };

    // The kind is chosen once here. Picked bytes win; a blank storage path or a missing or empty
    // URL gives the placeholder; otherwise a SignedCachedImage child loads the remote picture.
    ItemImagePreview(const EditMenuItemState& state, int cap, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_cap(cap)
    {
        setObjectName(QStringLiteral("itemImagePreview"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (state.pickedImageBytes()) {
            m_kind = Kind::picked;
            // If the bytes do not load as PNG, m_picked stays null and paintEvent draws nothing
            // for this preview.
            m_picked.loadFromData(*state.pickedImageBytes(), "PNG");
        } else if (state.initialStoragePath().trimmed().isEmpty() || !state.initialImageUrl()
            || state.initialImageUrl()->isEmpty()) {
            m_kind = Kind::placeholder;
        } else {
            m_kind = Kind::remote;
            SignedCachedImage::Options options;
            options.imageUrl = *state.initialImageUrl();
            options.versionToken = state.initialImageVersionToken();
            options.borderRadius = 14;
            options.placeholder = new AppSkeleton(std::nullopt, 120, AppSkeleton::Shape::Rectangle, 18);
            auto* error = new QWidget;
            error->setObjectName(QStringLiteral("imagePlaceholder"));
            options.errorView = error;
            options.memoryCacheWidth = 720;
            options.memoryCacheHeight = 720;
            m_remote = new SignedCachedImage(options, this);
            m_remote->setObjectName(QStringLiteral("itemRemoteImage"));
        }
    }
    Kind kind() const { return m_kind; }
    bool hasHeightForWidth() const override { return true; }
    // The preview is square up to the cap, so a width of 900 with a cap of 264 asks for 264 rows.
    int heightForWidth(int w) const override { return std::min(w, m_cap); }
    QSize sizeHint() const override { return {m_cap, m_cap}; }

protected:
    // The largest square that fits, capped at m_cap, centred across and pinned to the top.
    QRect square() const
    {
        const int side = std::min(width(), std::min(height(), m_cap));
        return {(width() - side) / 2, 0, side, side};
    }
    void resizeEvent(QResizeEvent*) override
    {
        // The remote child is kept over the same square that paintEvent uses.
        if (m_remote)
            m_remote->setGeometry(square());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(square());
        // A remote picture that failed to load falls back to the same grey placeholder. While it
        // loads or once it has loaded, the child does the drawing.
        const bool placeholder = m_kind == Kind::placeholder
            || (m_kind == Kind::remote && m_remote && m_remote->state() == SignedCachedImage::State::failed);
        if (m_kind == Kind::picked && !m_picked.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 14, 14);
            p.setClipPath(clip);
            p.fillRect(box, optionGrey);
            // A non-square picture is letterboxed on grey inside the rounded clip rather than
            // cropped.
            const QSizeF size = QSizeF(m_picked.size()).scaled(box.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), m_picked);
        } else if (placeholder) {
            p.setPen(Qt::NoPen);
            p.setBrush(optionGrey);
            p.drawRoundedRect(box, 18, 18);
            paintGlyph(&p, glyph::Picture, QRectF(box.center() - QPointF(14, 14), QSizeF(28, 28)), AppColors::iconGrey);
        }
    }

private:
    int m_cap;
    Kind m_kind = Kind::placeholder;
    QImage m_picked;
    SignedCachedImage* m_remote = nullptr;
};

} // namespace

// The widget is removed and hidden at once but deleted later, so a call still running inside it,
// such as the press of one of its buttons, can return.
void retireContent(QBoxLayout* layout, QWidget* content)
{
    keyboard_habits::handFocusOn(content);
    layout->removeWidget(content);
    content->hide();
    content->deleteLater();
}

PlainLabel* greyNote(const QString& text, qreal size)
{
    auto* label = ui::wrappedLabel(text, ui::mutedStyle().withSize(size));
    return label;
}

// The object name selector limits the border and background to this frame, so QFrames nested
// inside do not pick them up.
QFrame* groupFrame(const QString& name)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFFFF; border: 1px solid #E5E7EB;"
                                        " border-radius: 14px; }")
                             .arg(name));
    return frame;
}

AppIconButton* groupTrashButton(const QString& name, qreal side)
{
    auto* button = new AppIconButton(glyph::Delete);
    button->setObjectName(name);
    AppButtonStyle style;
    style.foreground = editorRed;
    button->setButtonStyle(style);
    button->setFixedSize(int(side), int(side));
    button->setToolTip(QStringLiteral("Remove"));
    return button;
}

// Returns the card and hands back its column through column, and the caller adds the group's body
// below the header. groupIndex records the group's position on the card. With an empty onRemove
// the trash button has no action.
QFrame* groupCard(const QString& name, int index, const QString& heading, bool usesTemplate,
    std::function<void()> onRemove, QVBoxLayout** column)
{
    QFrame* card = groupFrame(name);
    card->setProperty("groupIndex", index);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = ui::label(heading, ui::strongStyle().withSize(14.5).withWeight(900));
    title->setObjectName(QStringLiteral("groupHeading"));
    header->addWidget(title);
    if (usesTemplate)
        header->addWidget(item_editor_ui::badge(QStringLiteral("Template")));
    header->addStretch();
    AppIconButton* remove = groupTrashButton(QStringLiteral("removeGroupButton"), 34);
    if (onRemove)
        remove->setOnPressed(std::move(onRemove));
    header->addWidget(remove);
    col->addLayout(header);
    *column = col;
    return card;
}

QWidget* centredSkeleton()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sectionLoading"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch();
    row->addWidget(new AppSkeleton(28, 28, AppSkeleton::Shape::Circle));
    row->addStretch();
    return box;
}

QAbstractButton* makeDefaultChip(bool on) { return new DefaultChip(on); }

QAbstractButton* makeCategoryBox(const QString& text, bool canChoose, bool compact)
{
    return new CategoryBox(text, canChoose, compact);
}

QWidget* makeImagePreview(const EditMenuItemState& state, int cap) { return new ItemImagePreview(state, cap); }

// The area is built from the state as it is now; m_shownExpanded is what sync later compares
// against.
GroupOptionsArea::GroupOptionsArea(GroupOptions options, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_compact(compact)
{
    setObjectName(QStringLiteral("groupOptionsArea"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_shownExpanded = m_options.expanded();
    auto* head = new QHBoxLayout;
    head->addWidget(ui::label(QStringLiteral("Options"), ui::strongStyle().withSize(13).withWeight(900)));
    head->addStretch();
    m_chip = new OptionsChevronChip(int(m_options.names().size()), m_shownExpanded);
    if (m_options.toggle)
        m_chip->setOnTap(m_options.toggle);
    head->addWidget(m_chip);
    col->addLayout(head);

    // The content sits between two stretches, so that while the two contents
    // are exchanged the smaller one stands centred in the larger one's room.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("optionsHolder"));
    keyboard_habits::holdsPlace(holder);
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_holder->setSpacing(0);
    // The content always sits at index 1, between the two stretches, which is where sync inserts
    // its replacement.
    m_holder->addStretch();
    m_content = buildContent();
    m_holder->addWidget(m_content);
    m_holder->addStretch();
    col->addWidget(holder);

    m_fadeOut = new FadeOutPicture(holder);
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { showProgress(v.toDouble()); });
    // The final frame is applied before switched is emitted, so listeners see the settled layout.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        showProgress(1.0);
        emit switched();
    });
}

bool GroupOptionsArea::isSwitching() const { return m_anim->state() == QAbstractAnimation::Running; }

// Collapsed shows the preview of the names. Open shows one row per option from the callbacks, a
// note when there are none, and the Add Option button.
QWidget* GroupOptionsArea::buildContent()
{
    const QStringList names = m_options.names();
    const int count = int(names.size());
    if (!m_shownExpanded)
        return new CollapsedOptionsPreview(names, count);
    auto* open = new QWidget;
    open->setObjectName(QStringLiteral("optionsOpen"));
    auto* col = new QVBoxLayout(open);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (count == 0) {
        auto* none = greyNote(QStringLiteral("No options yet."));
        none->setObjectName(QStringLiteral("noOptionsText"));
        col->addWidget(none);
    }
    for (int i = 0; i < count; ++i)
        col->addWidget(m_options.row(i));
    auto* add = new AppOutlinedButton(QStringLiteral("Add Option"));
    add->setObjectName(QStringLiteral("addOptionButton"));
    add->setAppIcon(glyph::Add);
    add->setButtonStyle(item_editor_ui::secondaryButtonStyle(m_compact));
    add->setFixedHeight(40);
    if (m_options.add)
        add->setOnPressed(m_options.add);
    col->addWidget(add);
    return open;
}

void GroupOptionsArea::sync()
{
    const bool expanded = m_options.expanded();
    // Nothing happens when the shown form already matches the state, so repeated syncs are cheap.
    if (expanded == m_shownExpanded)
        return;
    m_anim->stop();
    QWidget* holder = m_holder->parentWidget();
    // The cross-fade runs only for a visible area with content and a non-zero duration; otherwise
    // the exchange is immediate and switched is emitted at once.
    const bool animate = isVisible() && m_content && Timings::current().optionsCrossFadeMs > 0;
    QPixmap before;
    // The old content is photographed before it is retired, because the fade-out shows only this
    // picture.
    if (animate)
        before = m_content->grab();
    const QSize beforeSize = m_content ? m_content->size() : QSize();

    m_shownExpanded = expanded;
    m_chip->setExpanded(expanded);
    if (m_content)
        retireContent(m_holder, m_content);
    m_content = buildContent();
    m_holder->insertWidget(1, m_content);
    m_content->show();
    if (!animate) {
        emit switched();
        return;
    }

    // Both contents keep their room while they are exchanged.
    m_holder->activate();
    // activate makes the layout settle before the new size hint is read.
    const int newHeight = m_content->sizeHint().height();
    const int room = qMax(newHeight, beforeSize.height());
    holder->setMinimumHeight(room);
    // The old picture is centred vertically in the shared room. For example, old 120 and new 200
    // give a room of 200, with the picture at y 40.
    m_fadeOut->setGeometry(0, (room - beforeSize.height()) / 2, beforeSize.width(), beforeSize.height());
    m_fadeOut->setPicture(before);
    m_fadeOut->show();
    m_fadeOut->raise();
    m_fadeIn = new FadeSlideEffect(m_content);
    m_content->setGraphicsEffect(m_fadeIn);
    m_anim->setDuration(Timings::current().optionsCrossFadeMs);
    // The starting frame is applied before the animation runs, so the new content never flashes at
    // full strength.
    showProgress(0.0);
    m_anim->start();
}

void GroupOptionsArea::showProgress(double t)
{
    // At the end the effect is removed (which deletes it), the picture is dropped and the holder's
    // minimum height is released.
    if (t >= 1.0) {
        if (m_content && m_content->graphicsEffect())
            m_content->setGraphicsEffect(nullptr); // deletes the effect
        m_fadeIn = nullptr;
        m_fadeOut->clear();
        m_holder->parentWidget()->setMinimumHeight(0);
        return;
    }
    // The new content comes in on an ease-out curve, the old one leaves on
    // an ease-in curve played backwards.
    static const QEasingCurve in(QEasingCurve::OutCubic);
    static const QEasingCurve out(QEasingCurve::InCubic);
    if (m_fadeIn)
        m_fadeIn->setProgress(in.valueForProgress(t), 0);
    // Halfway through, the new content is at 0.875 of its progress and the old picture's opacity
    // is 0.125.
    m_fadeOut->setOpacity(out.valueForProgress(1.0 - t));
}

void syncGroupOptionAreas(QWidget* root)
{
    if (!root)
        return;
    // findChildren searches the whole tree, so nested areas sync too. A null root does nothing.
    for (GroupOptionsArea* area : root->findChildren<GroupOptionsArea*>())
        area->sync();
}

QWidget* groupsSection(const GroupsSection& section, bool compact)
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(compact ? 8 : 10);
    // A status widget, such as a loading view, takes the place of both the empty note and the
    // cards.
    if (section.status) {
        col->addWidget(section.status);
    } else if (section.count == 0) {
        auto* none = greyNote(section.emptyText, 13);
        none->setObjectName(section.emptyName);
        col->addWidget(none);
    } else {
        for (int i = 0; i < section.count; ++i)
            col->addWidget(section.card(i));
    }
    auto* buttons = new EditorActionButtons(compact, section.createText);
    buttons->setObjectName(section.buttonsName);
    buttons->setOnCreate(section.onCreate);
    buttons->setOnFromTemplate(section.onFromTemplate);
    // buttonsOff puts the create and template buttons into their saving state.
    buttons->setSaving(section.buttonsOff);
    col->addWidget(buttons);
    // The badge shows section.count even while a status widget stands in for the cards.
    auto* card = item_editor_ui::sectionCard(content, compact, AppIcon(menuIcon(section.icon, AppColors::text)),
        section.heading, item_editor_ui::badge(QString::number(section.count), compact));
    card->setObjectName(section.name);
    return card;
}

} // namespace item_editor_detail
