/*
 * Provides the item editor's small building blocks: section cards with a heading row, grey badges,
 * the secondary button style, the option-count and summary texts, text fields, compact labelled
 * fields, the unlink-template tile, the options chip, the folded-options preview, the
 * create/template button pair and the sheet shell. Most of these widgets paint their own rounded
 * backgrounds in paintEvent. They keep their state in a few fields, and setters change those
 * fields before calling update(). The text fields take their look from a style sheet that is
 * rebuilt whenever the read-only flag changes. The button pair recomputes its handlers from the
 * stored callbacks and the saving flag each time either changes.
 */
#include "screens/menu/item_editor_widgets.h"

#include "screens/menu/menu_widgets.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/card_panel.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "widgets/sheet_handle.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"
#include "theme/app_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Shared greys for field backgrounds, borders, tiles and chips. fieldGrey and tileGrey hold the
// same value but are kept under separate names.
const QColor fieldGrey(0xF3, 0xF4, 0xF6);
const QColor fieldBorder(0xE5, 0xE7, 0xEB);
const QColor tileGrey(0xF3, 0xF4, 0xF6);
const QColor chipGrey(0xEE, 0xF0, 0xF3);

// A rounded square in light grey holding an icon.
class IconBadge : public QWidget {
public:
    // The badge is a square of `side` pixels, and its glyph fills 60% of it, centred. Example:
    // side 26 gives a 15.6-pixel glyph inset 5.2 pixels on every side.
    IconBadge(const AppIcon& icon, int side, const QColor& fill, qreal radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_icon(icon)
        , m_fill(fill)
        , m_radius(radius)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        const qreal glyph = width() * 0.6;
        m_icon.paint(&p, QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), AppColors::text);
    }

private:
    AppIcon m_icon;
    QColor m_fill;
    qreal m_radius;
};

// A label on a fully rounded grey pill.
class BadgeLabel : public PlainLabel {
public:
    using PlainLabel::PlainLabel;

protected:
    // The pill is painted inside its own scope, so this painter ends before the label paints its
    // text over it. Only one painter may be active on a widget at a time.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(chipGrey);
            const QRectF box(rect());
            // A radius of half the height makes both ends fully round, whatever the label's width.
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        PlainLabel::paintEvent(event);
    }
};

// Builds one style sheet for either a QLineEdit or a QPlainTextEdit: a grey background when
// read-only and white otherwise, with smaller sizes when compact. %1 appears twice and both take
// the type name. %3 to %6 are the radius, the vertical and horizontal padding, and the font size.
// The focus rule's padding is one pixel less on each side than the normal padding (compact 7px
// 10px becomes 6px 9px, normal 10px 12px becomes 9px 11px).
QString fieldStyle(bool compact, bool readOnly, const char* type)
{
    return QStringLiteral("%1 { background: %2; border: 1px solid #E5E7EB; border-radius: %3px; padding: %4px %5px;"
                          " font-size: %6px; color: #111827; }"
                          "%1:focus { %7 }")
        .arg(QLatin1String(type), readOnly ? QStringLiteral("#F3F4F6") : QStringLiteral("#FFFFFF"))
        .arg(compact ? 12 : 14)
        .arg(compact ? 7 : 10)
        .arg(compact ? 10 : 12)
        .arg(compact ? 13 : 14)
        .arg(fieldFocusDeclarations(compact ? QStringLiteral("6px 9px") : QStringLiteral("9px 11px")));
}

} // namespace

// ---- Builders ------------------------------------------------------------------------------

CardPanel* item_editor_ui::sectionCard(
    QWidget* content, bool compact, const AppIcon& icon, const QString& title, QWidget* trailing)
{
    // Compact cards use a smaller radius, padding and spacing. Only compact cards get the icon
    // badge before the heading; the wide layout shows the title alone.
    auto* card = new CardPanel(CardPanel::Tone::raised);
    card->setObjectName(QStringLiteral("itemEditorSection"));
    card->setRadius(compact ? 14 : 18);
    card->setPadding(compact ? 10 : 14);
    QVBoxLayout* body = card->bodyLayout();
    body->setSpacing(compact ? 7 : 10);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (compact)
        row->addWidget(new IconBadge(icon, 26, fieldGrey, 8));
    auto* heading = menuText(appFont(compact ? 14 : 16, 900), AppColors::text, 1);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setFullText(title);
    // The heading takes stretch 1, so the trailing widget is pushed against the right edge.
    row->addWidget(heading, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    body->addWidget(header);
    // With a null content the card holds only its header row.
    if (content)
        body->addWidget(content);
    return card;
}

PlainLabel* item_editor_ui::badge(const QString& text, bool compact)
{
    auto* label = new BadgeLabel(text);
    label->setObjectName(QStringLiteral("itemEditorBadge"));
    label->setFont(appFont(compact ? 10.5 : 12, 800));
    setTextColor(label, QColor(0x37, 0x41, 0x51));
    label->setContentsMargins(compact ? 8 : 10, compact ? 3 : 4, compact ? 8 : 10, compact ? 3 : 4);
    // The Maximum horizontal policy keeps the badge at its text width instead of stretching it
    // across the row.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

AppButtonStyle item_editor_ui::secondaryButtonStyle(bool compact)
{
    AppButtonStyle style;
    style.background = AppColors::surface;
    style.foreground = AppColors::text;
    style.borderColor = fieldBorder;
    style.radius = compact ? 14 : 16;
    style.fontWeight = 900;
    // fontPx is set only in compact mode. Otherwise the style keeps its default font size.
    if (compact)
        style.fontPx = 12.5;
    style.minimumHeight = compact ? 40 : 46;
    return style;
}

QString item_editor_ui::optionCountChipText(int count)
{
    // Caps the chip's text: 99 shows "99", while 100 and up show "99+".
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString item_editor_ui::optionCountText(int count)
{
    // The singular is used only for exactly 1, so 0 reads "0 options".
    return QString::number(count) + (count == 1 ? QStringLiteral(" option") : QStringLiteral(" options"));
}

// Keeps up to three non-blank names, trimmed and in order, then adds how many more there are. That
// number is counted from `count`, not from the list, so blank names are included in it. Example:
// names " Small", "", "Medium", "Large", "XL" with count 5 keep Small, Medium and Large and give
// "Small, Medium, Large  +2 more". When no name is non-blank the result is empty, and the preview
// then hides its summary line.
QString item_editor_ui::collapsedSummary(const QStringList& names, int count)
{
    QStringList kept;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            kept << trimmed;
        // The check comes after the append, so the loop stops as soon as the third name is kept
        // and the rest of the list is never read.
        if (kept.size() == 3)
            break;
    }
    if (kept.isEmpty())
        return {};
    QString summary = kept.join(QStringLiteral(", "));
    if (count > kept.size())
        summary += QStringLiteral("  +%1 more").arg(count - kept.size());
    return summary;
}

SheetHandle* item_editor_ui::sheetHandle(QWidget* parent)
{
    auto* handle = new SheetHandle(1.0, 1.0, parent);
    handle->setBarWidth(46);
    return handle;
}

// ---- EditorTextField ---------------------------------------------------------------------

EditorTextField::EditorTextField(const QString& label, Options options, QWidget* parent)
    : FormField(label,
          options.maxLines > 1 ? static_cast<QWidget*>(new QPlainTextEdit) : static_cast<QWidget*>(new QLineEdit),
          parent)
    , m_options(options)
    , m_readOnly(options.readOnly)
{
    // Exactly one of these casts succeeds, chosen by maxLines in the initializer. Every method
    // below branches on whether m_line is null.
    m_line = qobject_cast<QLineEdit*>(input());
    m_multi = qobject_cast<QPlainTextEdit*>(input());
    labelWidget()->setFont(appFont(options.compact ? 11 : 12, 800));
    setTextColor(labelWidget(), AppColors::textSubtle);
    if (m_line) {
        if (options.numeric)
            m_line->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(m_line, &QLineEdit::textEdited, this, &EditorTextField::textEdited);
    } else {
        // With this set, Tab moves focus to the next widget instead of inserting a tab character
        // into the text.
        m_multi->setTabChangesFocus(true);
        const int lineHeight = QFontMetrics(appFont(options.compact ? 13 : 14)).lineSpacing();
        const int chrome = options.compact ? 18 : 24;
        // The height ranges from minLines (at least 1) to maxLines lines, plus the chrome for
        // padding and border. Example: with a 20-pixel line spacing, non-compact, minLines 2 and
        // maxLines 4, the field is 64 to 104 pixels high.
        m_multi->setMinimumHeight(lineHeight * std::max(1, options.minLines) + chrome);
        m_multi->setMaximumHeight(lineHeight * options.maxLines + chrome);
        // QPlainTextEdit has no textEdited signal, so textChanged is used instead. Unlike
        // QLineEdit::textEdited, textChanged also fires when the text is set from code.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { emit textEdited(text()); });
    }
    restyle();
}

QString EditorTextField::text() const { return m_line ? m_line->text() : m_multi->toPlainText(); }

void EditorTextField::setText(const QString& text)
{
    // Skipping identical text leaves the cursor where it is. For the multi-line field it also
    // avoids a textEdited emission through the textChanged connection.
    if (this->text() == text)
        return;
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

void EditorTextField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    restyle();
}

void EditorTextField::restyle()
{
    // The read-only flag and the style sheet are applied together, so the background colour always
    // follows the flag.
    if (m_line) {
        m_line->setReadOnly(m_readOnly);
        m_line->setStyleSheet(fieldStyle(m_options.compact, m_readOnly, "QLineEdit"));
    } else {
        m_multi->setReadOnly(m_readOnly);
        m_multi->setStyleSheet(fieldStyle(m_options.compact, m_readOnly, "QPlainTextEdit"));
    }
}

// ---- EditorMiniField ---------------------------------------------------------------------

EditorMiniField::EditorMiniField(const QString& label, bool readOnly, bool numeric, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("editorMiniField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(0);
    m_label = ui::label(label, ui::captionStyle().withSize(10.5).withWeight(700));
    column->addWidget(m_label);
    m_edit = new QLineEdit;
    m_edit->setFrame(false);
    m_edit->setFont(appFont(13, 700));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: #111827; }"));
    if (numeric)
        m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The filter watches the edit's focus changes, because the frame rather than the edit paints
    // the border and must know when to draw the focused outline.
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, &EditorMiniField::textEdited);
    // Focus given to the frame is passed on to the line edit.
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
    setReadOnly(readOnly);
}

QString EditorMiniField::text() const { return m_edit->text(); }

void EditorMiniField::setText(const QString& text)
{
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void EditorMiniField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
    update();
}

bool EditorMiniField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    // The filter only records focus. Calling the base filter lets every event go on to the line
    // edit unchanged.
    return QFrame::eventFilter(watched, event);
}

void EditorMiniField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel pen inside the widget's rect.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The 1.5-pixel primary outline appears only when the field is focused and editable. A
    // read-only field keeps the plain border even while it has focus.
    p.setPen(QPen(m_focused && !m_readOnly ? AppColors::primary : fieldBorder, m_focused && !m_readOnly ? 1.5 : 1));
    p.setBrush(m_readOnly ? fieldGrey : AppColors::surface);
    p.drawRoundedRect(box, 10, 10);
}

// ---- UnlinkTemplateTile ------------------------------------------------------------------

UnlinkTemplateTile::UnlinkTemplateTile(const QString& subtitle, bool value, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("unlinkTemplateTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(titleText, ui::strongStyle().withSize(13).withWeight(900)));
    m_subtitle = menuText(appFont(11.5, 600), AppColors::textMuted, 1);
    m_subtitle->setFullText(subtitle);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_pill = new ActiveTogglePill(44, 26);
    m_pill->setActive(value);
    // Taps are passed to m_onChanged when one is set; with no handler set, nothing happens.
    m_pill->setOnTap([this] {
        if (m_onChanged)
            m_onChanged();
    });
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
}

void UnlinkTemplateTile::setValue(bool value) { m_pill->setActive(value); }

bool UnlinkTemplateTile::value() const { return m_pill->isActive(); }

void UnlinkTemplateTile::setSwitchEnabled(bool enabled) { m_pill->setEnabled(enabled); }

QString UnlinkTemplateTile::subtitle() const { return m_subtitle->fullText(); }

void UnlinkTemplateTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tileGrey);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- OptionsChevronChip ------------------------------------------------------------------

OptionsChevronChip::OptionsChevronChip(int count, bool expanded, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("optionsChevronChip"));
    setFont(appFont(12, 800));
    setCount(count);
    setExpanded(expanded);
    setCursor(Qt::PointingHandCursor);
    // clicked calls m_onTap only when a handler is set, so a chip without one does nothing when
    // clicked.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

void OptionsChevronChip::setCount(int count)
{
    m_count = count;
    setText(item_editor_ui::optionCountChipText(count));
    updateGeometry();
    update();
}

void OptionsChevronChip::setExpanded(bool expanded)
{
    m_expanded = expanded;
    setToolTip(expanded ? hideText : showText);
    update();
}

void OptionsChevronChip::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    // The pointing-hand cursor appears only when the chip has a tap handler.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize OptionsChevronChip::sizeHint() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // The width adds 10 of left padding, the text, a 4-pixel gap, the 14-pixel chevron and 8 of
    // right padding. Example: a 20-pixel "12" gives a 56 by 26 chip.
    return {10 + textWidth + 4 + 14 + 8, 26};
}

void OptionsChevronChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // An expanded chip takes a primary tint, a stronger border and darker ink. A folded chip stays
    // grey.
    const QColor fill = m_expanded ? AppColors::withAlpha(AppColors::primary, 0.18) : chipGrey;
    const QColor border = m_expanded ? AppColors::withAlpha(AppColors::primary, 0.65) : fieldBorder;
    const QColor ink = m_expanded ? AppColors::primary.darker(115) : AppColors::textSubtle;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    p.setFont(font());
    p.setPen(ink);
    // The text box leaves 22 pixels on the right for the chevron, which starts 22 pixels from the
    // right edge.
    const QRectF textBox(10, 0, width() - 10 - 22, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    paintGlyph(&p, m_expanded ? glyph::ChevronUp : glyph::ChevronDown,
        QRectF(width() - 22, (height() - 14) / 2.0, 14, 14), ink);
    // The focus frame is drawn last, so it lies over the fill and the border.
    if (hasFocus())
        paintFocusFrame(&p, box, 10);
}

// ---- CollapsedOptionsPreview -------------------------------------------------------------

CollapsedOptionsPreview::CollapsedOptionsPreview(const QStringList& names, int count, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("collapsedOptionsPreview"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(new IconBadge(menuIcon(MenuIcon::list, AppColors::textSubtle), 28, AppColors::surface, 8),
        0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_count = ui::label(item_editor_ui::optionCountText(count), ui::strongStyle().withSize(13).withWeight(900));
    texts->addWidget(m_count);
    m_summary = menuText(appFont(12, 600), AppColors::textMuted, 1);
    m_summary->setFullText(item_editor_ui::collapsedSummary(names, count));
    // The summary line is hidden when the summary is empty, so the count line stands alone.
    m_summary->setVisible(!m_summary->fullText().isEmpty());
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
}

QString CollapsedOptionsPreview::countText() const { return m_count->text(); }

QString CollapsedOptionsPreview::summaryText() const { return m_summary->fullText(); }

void CollapsedOptionsPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tileGrey);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- EditorActionButtons -----------------------------------------------------------------

EditorActionButtons::EditorActionButtons(bool compact, const QString& createLabel, QWidget* parent)
    : QWidget(parent)
{
    // In compact mode the two buttons sit side by side; otherwise they are stacked one above the
    // other.
    QBoxLayout* layout = compact ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const AppButtonStyle style = item_editor_ui::secondaryButtonStyle(compact);
    const int height = compact ? 40 : 46;
    m_create = new AppOutlinedButton(createLabel);
    m_create->setObjectName(QStringLiteral("editorCreateButton"));
    m_create->setAppIcon(glyph::Add);
    m_fromTemplate = new AppOutlinedButton(fromTemplateText);
    m_fromTemplate->setObjectName(QStringLiteral("editorFromTemplateButton"));
    for (AppOutlinedButton* button : {m_create, m_fromTemplate}) {
        button->setButtonStyle(style);
        button->setFixedHeight(height);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button, 1);
    }
    apply();
}

void EditorActionButtons::setOnCreate(AppButtonHandler onCreate)
{
    m_onCreate = std::move(onCreate);
    apply();
}

void EditorActionButtons::setOnFromTemplate(AppButtonHandler onFromTemplate)
{
    m_onFromTemplate = std::move(onFromTemplate);
    apply();
}

void EditorActionButtons::setSaving(bool saving)
{
    m_saving = saving;
    apply();
}

void EditorActionButtons::apply()
{
    // While saving, both buttons get an empty handler. The stored callbacks are kept and come back
    // as soon as saving ends.
    m_create->setOnPressed(m_saving ? AppButtonHandler() : m_onCreate);
    m_fromTemplate->setOnPressed(m_saving ? AppButtonHandler() : m_onFromTemplate);
    // isEnabled() is read after the handler is set, so the copy icon's colour matches the state
    // the button has at that point.
    const bool enabled = m_fromTemplate->isEnabled();
    m_fromTemplate->setAppIcon(AppIcon(menuIcon(MenuIcon::copy, enabled ? AppColors::text : AppColors::iconGrey)));
}

// ---- SheetShell --------------------------------------------------------------------------

SheetShell::SheetShell(QWidget* child, QWidget* parent)
    : QFrame(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("sheetShell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(0);
    if (child)
        column->addWidget(child);
}

void SheetShell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::background);
    const QRectF box(rect());
    const qreal r = 24;
    QPainterPath path;
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top() + r);
    // Only the top corners are rounded, with radius 24. Each arc starts at 180 or 90 degrees and
    // sweeps -90 degrees, and the bottom edge stays square.
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    p.drawPath(path);
}
