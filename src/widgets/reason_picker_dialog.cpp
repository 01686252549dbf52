/*
 * Builds the reason picker: a header, then a scroll area holding one ReasonOption per preset
 * followed by a typed-reason box, then Back and confirm buttons. From 768 px the buttons stand
 * side by side; below that they are stacked. The chosen preset lives in m_selected and the typed
 * text in m_customText. select and the TextLimit's textChanged both call refresh, which restyles
 * the options, shows the typed box only for the last preset, updates the counter and the confirm
 * handler, and sizes the body. ask shows a dialog on the context's navigator and turns acceptance
 * into the resolved reason. An event filter sends typing on the last option into the field and
 * re-measures the body when its width changes.
 */
#include "widgets/reason_picker_dialog.h"

#include "widgets/text_limit.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_header.h"
#include "widgets/keyboard_habits.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor reasonPickerBrandYellow(0xF6, 0xD6, 0x4A);
const QColor reasonPickerLightGrey(0xD1, 0xD5, 0xDB);
const QColor reasonPickerFieldFill(0xF3, 0xF4, 0xF6);

// Returns a copy with the alpha set; the colour is taken by value, so the constants are never
// altered.
QColor reasonPickerAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

// The dense layout starts at 768 px: it gives the reasons a larger share of the window and puts
// the buttons side by side.
bool reasonPickerDense(double w) { return w >= 768; }

} // namespace

// ---- ReasonOption ----------------------------------------------------------------------------

namespace {

// The circle mark of a reason, painted from the kit's glyphs.
class ReasonMark : public QWidget {
public:
    ReasonMark()
    {
        setFixedSize(18, 18);
        // Transparent to the mouse, so presses land on the option button that holds the mark.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setGlyph(AppGlyph glyph, const QColor& color)
    {
        m_glyph = glyph;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlyph(&p, m_glyph, QRectF(rect()), m_color);
    }

private:
    AppGlyph m_glyph = glyph::CircleOutline;
    QColor m_color = AppColors::iconGrey;
};

} // namespace

ReasonOption::ReasonOption(const QString& text, bool wrap, QWidget* parent)
    : QAbstractButton(parent)
    , m_mark(new ReasonMark)
    , m_label(new PlainLabel(text))
{
    // The button keeps the text too, although only the label paints it.
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // The keys reach it; a click chooses it without giving it the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The label ignores the mouse, so a press anywhere on the row reaches the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setWordWrap(wrap);
    // The mark and label are made without a parent; this layout on the button takes them as
    // children.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(8);
    // Without wrap, stretches on both sides centre the mark and label; with wrap, the label takes
    // the row's spare width.
    if (!wrap)
        row->addStretch(1);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(m_label, wrap ? 1 : 0);
    if (!wrap)
        row->addStretch(1);
    if (wrap)
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumHeight(46);
    // Starts unselected; the dialog's refresh applies the real look afterwards.
    setLook(false, glyph::CheckCircle, AppColors::text);
}

void ReasonOption::setLook(bool selected, AppGlyph selectedGlyph, const QColor& unselectedText)
{
    m_selected = selected;
    // m_mark is always the ReasonMark made in the constructor, so this downcast holds.
    static_cast<ReasonMark*>(m_mark)->setGlyph(selected ? selectedGlyph : glyph::CircleOutline,
                                               selected ? AppColors::text : AppColors::iconGrey);
    m_label->setFont(appFont(14, selected ? 800 : 600));
    const QColor color = selected ? AppColors::text : unselectedText;
    setTextColor(m_label, color);
    // The stylesheet repeats the colour and keeps the label's background clear over the painted
    // fill.
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    update();
}

// At least 46 px tall, matching the minimum height set in the constructor.
QSize ReasonOption::sizeHint() const { return layout()->sizeHint().expandedTo(QSize(0, 46)); }

QSize ReasonOption::minimumSizeHint() const
{
    // A wrapping option reports no minimum width, so the column can narrow it and let it wrap
    // instead.
    return m_label->wordWrap() ? QSize(0, 46) : layout()->minimumSize().expandedTo(QSize(0, 46));
}

// Height at a given width comes from the layout and is never below 46, so a reason that wraps to
// three lines makes the option taller.
int ReasonOption::heightForWidth(int width) const { return qMax(46, layout()->totalHeightForWidth(width)); }

void ReasonOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the 1 px border lies on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selected: brand yellow at 18 % alpha with a 60 % border. Otherwise: white with a light grey
    // border. A pressed option is slightly darkened.
    QColor fill = m_selected ? reasonPickerAlpha(reasonPickerBrandYellow, 0.18) : QColor(Qt::white);
    if (isDown())
        fill = fill.darker(104);
    p.setPen(QPen(m_selected ? reasonPickerAlpha(reasonPickerBrandYellow, 0.60) : reasonPickerLightGrey, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);
    // The focus frame appears only with focus, which a click never gives (TabFocus).
    if (hasFocus())
        paintFocusFrame(&p, QRectF(rect()), 12);
}

// ---- ReasonPickerDialog ----------------------------------------------------------------------

int ReasonPickerDialog::visibleLength(const QString& text) { return TextLimit::visibleLength(text); }

// Both helpers only forward to TextLimit, the same counter the typing limit and the counter label
// use.
QString ReasonPickerDialog::leftVisible(const QString& text, int count) { return TextLimit::leftVisible(text, count); }

ReasonPickerDialog::ReasonPickerDialog(ReasonPickerOptions options, double w, double windowHeight, QWidget* parent)
    : AppDialog(parent)
    , m_options(std::move(options))
    , m_windowWidth(w)
    , m_windowHeight(windowHeight)
{
    // At least one preset is required: the first is selected at the start, and the last stands for
    // the typed reason.
    Q_ASSERT(!m_options.presets.isEmpty());
    m_selected = m_options.presets.first();
    setObjectName(m_options.objectName);
    setWindowTitle(m_options.title);
    setWidthLimits(560, 520, 520);
    const bool dense = reasonPickerDense(w);
    const QString& prefix = m_options.namePrefix;

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setSpacing(0);

    // Title area: the badge, the title and the message.
    const QColor badge = m_options.badgeColor;
    // The badge's fill and border are 12 % and 25 % alpha tints of the badge colour.
    const DialogBadge dialogBadge{reasonPickerAlpha(badge, 0.12), reasonPickerAlpha(badge, 0.25),
                                  m_options.badgeGlyph, badge, true};
    auto* header = new DialogHeader(w, m_options.title, m_options.message, dialogBadge);
    header->setSubject(m_options.subject);
    // The alert layout replaces the header title's font and colour with the alert title style.
    if (m_options.alertLayout) {
        const AppTextStyle ts = AdaptiveDialog::alertTitleStyle(w);
        header->titleLabel()->setFont(ts.font());
        setTextColor(header->titleLabel(), ts.color);
    }
    auto* titleArea = new QWidget;
    auto* titleCol = new QVBoxLayout(titleArea);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->addWidget(header);

    // The reasons, scrolling when they are taller than their share of the window.
    m_body = new QScrollArea;
    m_body->setObjectName(prefix + QStringLiteral("Body"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content paints a background, so the dialog's surface shows
    // through.
    m_body->viewport()->setAutoFillBackground(false);
    m_bodyContent = new QWidget;
    auto* reasons = new QVBoxLayout(m_bodyContent);
    reasons->setContentsMargins(0, 0, 0, 0);
    reasons->setSpacing(8);
    // m_optionButtons is filled in preset order, and refresh and optionButton match by that index.
    // Each click selects its preset by text.
    for (const QString& preset : std::as_const(m_options.presets)) {
        auto* option = new ReasonOption(preset, m_options.wrapReasons);
        option->setObjectName(prefix + QStringLiteral("Option"));
        connect(option, &QAbstractButton::clicked, this, [this, preset] { select(preset); });
        m_optionButtons.append(option);
        reasons->addWidget(option);
    }

    // The typed-reason box sits after the last option inside the scroll area, and refresh hides it
    // unless the last preset is chosen.
    m_customBox = new QWidget;
    auto* customCol = new QVBoxLayout(m_customBox);
    customCol->setContentsMargins(0, 4, 0, 0);
    customCol->setSpacing(4);
    m_customField = new QPlainTextEdit;
    m_customField->setObjectName(QStringLiteral("customReasonField"));
    m_customField->setPlaceholderText(m_options.customHint);
    // Tab moves focus on instead of inserting a tab character.
    m_customField->setTabChangesFocus(true);
    m_customField->setFont(appFont(14, 500));
    m_customField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_customField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its focus shows as the kit's ring does: a dark line around the field
    // (the border is there, unseen, without the focus, so nothing moves).
    m_customField->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 2px solid %1;"
                                                " border-radius: 12px; padding: 4px 6px; color: %2; }"
                                                " QPlainTextEdit:focus { border-color: %2; }")
                                     .arg(reasonPickerFieldFill.name(), AppColors::text.name()));
    // Two lines of text and the field's padding.
    const QFontMetrics fm(m_customField->font());
    // Height is two line spacings, plus 12, plus both document margins, plus 2. For example, a
    // line spacing of 20 and a margin of 4 give 40 + 12 + 8 + 2 = 62 px.
    m_customField->setFixedHeight(fm.lineSpacing() * 2 + 12 + 2 * int(m_customField->document()->documentMargin())
                                  + 2);
    // The limit applies while typing, counted as the user sees the text.
    auto* limit = new TextLimit(m_customField, m_options.customMaxLength);
    // Each text TextLimit reports is stored and passed through refresh, which updates the counter
    // and the confirm handler.
    connect(limit, &TextLimit::textChanged, this, [this](const QString& text) {
        m_customText = text;
        refresh();
    });
    customCol->addWidget(m_customField);
    m_counter = new QLabel;
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setObjectName(QStringLiteral("customReasonCounter"));
    m_counter->setFont(appFont(12, 500));
    m_counter->setAlignment(Qt::AlignRight);
    setTextColor(m_counter, AppColors::textMuted);
    customCol->addWidget(m_counter);
    reasons->addWidget(m_customBox);
    // Typing on the typed reason's option chooses it, and the keys go on
    // to its field: the person who reaches it with Tab and types "No rider
    // free" finds all of it there, not "rider free" after a Space that chose
    // the option.
    m_optionButtons.last()->installEventFilter(this);
    m_body->setWidget(m_bodyContent);
    m_bodyContent->setAutoFillBackground(false); // setWidget turned it on
    // The body's resize events let eventFilter re-measure the reasons when its width changes.
    m_body->installEventFilter(this);

    // The buttons.
    m_back = new AppOutlinedButton(QStringLiteral("Back"), [this] { QDialog::reject(); });
    m_back->setObjectName(prefix + QStringLiteral("Back"));
    m_confirm = new AppElevatedButton(m_options.confirmText);
    m_confirm->setObjectName(prefix + QStringLiteral("Confirm"));
    AppButtonStyle danger;
    danger.background = m_options.confirmColor;
    danger.foreground = Qt::white;
    danger.disabledBackground = AppColors::loading;
    danger.disabledForeground = Qt::white;
    m_confirm->setButtonStyle(danger);
    // Without confirmNeedsReason, the handler is fixed now and confirm ignores a blank reason.
    // With it, refresh attaches or removes the handler as the reason changes.
    if (!m_options.confirmNeedsReason)
        m_confirm->setOnPressed([this] { confirm(); });
    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    for (AppButtonBase* b : {m_back, m_confirm})
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
    if (dense) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // With a fixed width above 0, the buttons keep that width, centred between stretches. With
        // 0, both ignore their width hint at stretch 1, so they split the row equally whatever
        // their text.
        const int fixed = m_options.sideBySideButtonWidth;
        if (fixed > 0)
            row->addStretch();
        for (AppButtonBase* b : {m_back, m_confirm}) {
            if (fixed > 0) {
                b->setFixedWidth(fixed);
                row->addWidget(b);
            } else {
                b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                row->addWidget(b, 1);
            }
        }
        if (fixed > 0)
            row->addStretch();
        actions->addLayout(row);
    } else {
        // The stacked order follows stackConfirmFirst; std::array gives both branches the same
        // type.
        const auto order = m_options.stackConfirmFirst ? std::array{m_confirm, m_back} : std::array{m_back, m_confirm};
        for (AppButtonBase* b : order) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            actions->addWidget(b);
        }
    }

    // The alert layout uses separate paddings for the title, body and actions, with the body 8 px
    // below the title. The other layout uses one panel padding around everything.
    if (m_options.alertLayout) {
        col->setContentsMargins(0, 0, 0, 0);
        titleCol->setContentsMargins(AdaptiveDialog::alertTitlePadding(w));
        col->addWidget(titleArea);
        auto* bodyArea = new QVBoxLayout;
        bodyArea->setContentsMargins(AdaptiveDialog::alertContentPadding(w));
        bodyArea->addSpacing(8);
        bodyArea->addWidget(m_body);
        col->addLayout(bodyArea);
        actions->setContentsMargins(AdaptiveDialog::alertActionsPadding(w));
        col->addLayout(actions);
    } else {
        col->setContentsMargins(AdaptiveDialog::panelPadding(w));
        col->addWidget(titleArea);
        col->addSpacing(16);
        col->addWidget(m_body);
        col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));
        col->addLayout(actions);
    }
    setContent(content);
    // The first refresh styles the first preset as selected and sizes the body before the dialog
    // is shown.
    refresh();
}

QCoro::Task<std::optional<QString>> ReasonPickerDialog::ask(QPointer<QWidget> context, ReasonPickerDialog* dialog)
{
    // Held as a QPointer because the dialog may be deleted during the wait; a null pointer
    // afterwards counts as no reason.
    QPointer<ReasonPickerDialog> shown = dialog;
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav) {
        // Without a navigator the dialog is never shown, so it is deleted here, since ask owns it.
        delete dialog;
        co_return std::nullopt;
    }
    const int code = co_await nav->showDialog(dialog, false);
    // Only Accepted leads on; Back calls QDialog::reject, which gives Rejected.
    if (!shown || code != QDialog::Accepted)
        co_return std::nullopt;
    const QString reason = shown->resolvedReason();
    // An empty resolved reason also yields none.
    if (reason.isEmpty())
        co_return std::nullopt;
    co_return reason;
}

QString ReasonPickerDialog::resolvedReason() const
{
    // The typed reason is trimmed: "  late  " gives "late", and spaces alone give an empty string.
    return isCustomReason() ? m_customText.trimmed() : m_selected;
}

ReasonOption* ReasonPickerDialog::optionButton(const QString& preset) const
{
    // The index in presets is also the index in m_optionButtons. An unknown preset gives nullptr,
    // and a repeated preset finds its first option.
    const qsizetype i = m_options.presets.indexOf(preset);
    return i < 0 ? nullptr : m_optionButtons.value(i);
}

void ReasonPickerDialog::select(const QString& reason)
{
    m_selected = reason;
    refresh();
    // Chosen to type a reason of one's own: typing goes there next.
    if (isCustomReason())
        keyboard_habits::enterField(m_customField);
}

void ReasonPickerDialog::confirm()
{
    // A blank typed reason leaves the dialog open, without a message.
    if (!resolvedReason().isEmpty())
        accept();
}

void ReasonPickerDialog::refresh()
{
    // Options are matched to presets by position, and each one whose text equals m_selected takes
    // the selected look.
    for (int i = 0; i < m_optionButtons.size(); ++i)
        m_optionButtons.at(i)->setLook(m_options.presets.at(i) == m_selected, m_options.selectedGlyph,
                                       m_options.unselectedTextColor);
    m_customBox->setVisible(isCustomReason());
    // The counter shows visible characters against the limit, for example "12/40".
    m_counter->setText(
        QStringLiteral("%1/%2").arg(TextLimit::visibleLength(m_customText)).arg(m_options.customMaxLength));

    // A blank reason removes the handler. A non-blank one attaches accept only when no handler is
    // present, so repeated refreshes keep the one already set.
    if (m_options.confirmNeedsReason) {
        if (resolvedReason().isEmpty())
            m_confirm->setOnPressed(nullptr);
        else if (!m_confirm->hasHandler())
            m_confirm->setOnPressed([this] { accept(); });
    }

    // The body is re-measured on every change, since showing the typed box changes how tall the
    // reasons are.
    updateBodyHeight();
    contentChanged();
}

void ReasonPickerDialog::updateBodyHeight()
{
    // The reasons take at most 52 % of the window's height from 768 px
    // and 45 % below, and scroll beyond. Wrapped reasons take the height
    // they need at the width they get.
    const double share = reasonPickerDense(m_windowWidth) ? 0.52 : 0.45;
    QLayout* layout = m_bodyContent->layout();
    // Measured as if the scroll bar showed, so that showing it changes nothing.
    const int bar = m_body->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_body);
    // Width is measured as if the scroll bar always showed.
    int width = m_body->width() - bar;
    // Before the first layout the body can be under 100 px wide. Its width is then estimated from
    // the dialog's maximum width, less the side paddings and the bar.
    if (m_body->width() < 100) {
        const QMargins pad = m_options.alertLayout ? AdaptiveDialog::alertContentPadding(m_windowWidth)
                                                   : AdaptiveDialog::panelPadding(m_windowWidth);
        width = int(maxWidthFor(m_windowWidth)) - pad.left() - pad.right() - bar;
    }
    // Wrapped options need the height for this width; otherwise the layout's size hint is used.
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    // Capped at the window share: an 800 px tall window at 0.52 gives 416 px, and taller content
    // scrolls.
    const int height = qMin(wanted, int(std::floor(m_windowHeight * share)));
    // The height is set only when it or the minimum differs.
    if (m_body->height() != height || m_body->minimumHeight() != height)
        m_body->setFixedHeight(height);
}

bool ReasonPickerDialog::typeIntoCustomField(QKeyEvent* key)
{
    const QString text = key->text();
    // Space and Return press the option as on any button; a shortcut is no typing.
    const bool typing = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
                     && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Non-typing keys, or a disabled field, leave the key to the option's own handling.
    if (!typing || !m_customField->isEnabled())
        return false;
    // Selecting also moves entry into the field. The cursor then goes to the end, so the key adds
    // after any earlier text.
    select(m_options.presets.last());
    m_customField->moveCursor(QTextCursor::End);
    // A copy of the key, with the same text and modifiers, is sent to the field; returning true
    // keeps the option from also handling it.
    QKeyEvent typed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                    key->nativeModifiers(), text, key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(m_customField, &typed);
    return true;
}

bool ReasonPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on the last option that count as typing are consumed here.
    if (watched == m_optionButtons.last() && event->type() == QEvent::KeyPress
        && typeIntoCustomField(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == m_body && event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        // Only width changes matter. Height changes come from updateBodyHeight itself, so reacting
        // to them would loop.
        if (resize->size().width() != resize->oldSize().width()) {
            // After the layout pass that resized it, never inside it.
            QPointer<ReasonPickerDialog> self = this;
            // The QPointer covers the dialog being gone when the queued call runs.
            QTimer::singleShot(0, this, [self] {
                if (!self)
                    return;
                const int before = self->m_body->height();
                self->updateBodyHeight();
                // contentChanged is signalled only when the height actually moved.
                if (self->m_body->height() != before)
                    self->contentChanged();
            });
        }
    }
    // Every event also reaches AppDialog's filter, apart from the typed keys consumed above.
    return AppDialog::eventFilter(watched, event);
}
