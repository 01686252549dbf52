/*
 * Builds the two delivery cards of the settings page, the radius slider and the three fee fields,
 * as views over a DeliveryFeeState that holds every value. Input flows one way into the state: the
 * slider calls setRadiusKm, each fee field calls setFeeText while typing and finishFeeEditing when
 * confirmed. Values flow back through each card's refresh(), and fee texts also through the
 * feeTextsReplaced signal, which rewrites a field only when its text differs. Each card hands its
 * panel and pill to a LoadFailureView bound to the same state, and the fee card lays its fields
 * out in a row or a column by its width.
 */
#include "screens/settings/settings_delivery_cards.h"

#include "screens/settings/settings_values.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace settings_values;
using FeeField = DeliveryFeeState::FeeField;

namespace {

PlainLabel* deliveryText(const QString& text, qreal px, int weight, const QColor& color)
{
    return ui::label(text, AppTextStyle{px, weight, color, 1.0});
}

// The frame around a fee field draws the field's focus: the field itself
// has no border, and a style sheet cannot ask whether a child has the focus.
class FeeFrameFocus final : public QObject {
public:
    // The filter is parented to the frame, so it lives as long as the frame and needs no other
    // owner.
    FeeFrameFocus(QFrame* frame, QLineEdit* field)
        : QObject(frame)
        , m_frame(frame)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Qt matches dynamic property selectors only when a widget is polished, so unpolish
            // and polish are needed for the focused rule to take effect.
            m_frame->setProperty("fieldFocused", event->type() == QEvent::FocusIn);
            m_frame->style()->unpolish(m_frame);
            m_frame->style()->polish(m_frame);
            m_frame->update();
        }
        // Returning false lets the field still receive every focus event itself.
        return false;
    }

private:
    QFrame* m_frame;
};

// A labelled fee field: the label above a filled one-line field with an
// optional prefix and suffix.
QWidget* feeFieldBox(const QString& label, QLineEdit* field, const QString& prefix, const QString& suffix)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(deliveryText(label, 12.5, 800, AppColors::text));
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("feeFieldFrame"));
    frame->setMinimumHeight(44);
    // The second rule applies only while FeeFrameFocus has set fieldFocused to true on this frame.
    frame->setStyleSheet(QStringLiteral("#feeFieldFrame { background: white; border: 1px solid %1; border-radius: 12px;"
                                        " padding: 1px; }"
                                        "#feeFieldFrame[fieldFocused=\"true\"] { %2 }")
                             .arg(AppColors::border.name(), fieldFocusDeclarations(QStringLiteral("0"))));
    // Kept nowhere: the frame owns the filter through its QObject parent.
    new FeeFrameFocus(frame, field);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(4);
    if (!prefix.isEmpty())
        row->addWidget(deliveryText(prefix, 13, 800, AppColors::textMuted));
    // The field draws no border or background of its own, so the frame's border is the only one
    // seen.
    field->setFrame(false);
    field->setFont(appFont(14, 700));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }"
                                        "QLineEdit:disabled { color: %2; }")
                             .arg(AppColors::text.name(), AppColors::textMuted.name()));
    // Stretch factor 1 gives the field all width left between the prefix and suffix labels.
    row->addWidget(field, 1);
    if (!suffix.isEmpty())
        row->addWidget(deliveryText(suffix, 13, 800, AppColors::textMuted));
    col->addWidget(frame);
    return box;
}

// What a card whose stored values could not be read shows instead of its
// controls and its figure: the failure and "Retry".
LoadFailureView* loadErrorBlock(const QString& name, DeliveryFeeState* state, QWidget* panel, QWidget* pill)
{
    auto* block = new LoadFailureView(state);
    block->setObjectName(name);
    block->addContent(panel);
    block->addContent(pill);
    return block;
}

QLineEdit* feeLineEdit(const QString& name, const QString& placeholder, const QString& pattern)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    // The pattern must accept every partial input, since the validator refuses any keystroke that
    // breaks it. The initial-km pattern accepts "", "3." and "12.55" but not "1.234"; the
    // validator is parented to the field.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

} // namespace

// ---- active radius ---------------------------------------------------------------------------

SettingsRadiusCard::SettingsRadiusCard(DeliveryFeeState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("radiusCard"));
    setTitle(QStringLiteral("Active Radius"));
    setSubtitle(QStringLiteral("Set delivery radius for this branch (3–15 km)."));
    m_pill = new StatusPill(QString(), AppColors::amberAccent);
    m_pill->setObjectName(QStringLiteral("radiusPill"));
    setHeaderWidget(m_pill);

    auto* panel = new CardPanel(CardPanel::Tone::muted);
    panel->setPadding(12);
    auto* reachRow = new QHBoxLayout;
    reachRow->addWidget(deliveryText(QStringLiteral("Delivery reach"), 13, 800, AppColors::text));
    reachRow->addStretch(1);
    m_reach = deliveryText(QString(), 13, 800, AppColors::text);
    m_reach->setObjectName(QStringLiteral("radiusReach"));
    reachRow->addWidget(m_reach);
    panel->bodyLayout()->addLayout(reachRow);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("radiusSlider"));
    // One step is half a kilometre: 6 to 30 covers 3 to 15 km, and value 7 means 3.5 km.
    m_slider->setRange(6, 30); // half kilometres
    m_slider->setSingleStep(1);
    m_slider->setPageStep(2);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 6px; background: %1; border-radius: 3px; }"
        "QSlider::sub-page:horizontal { background: %2; border-radius: 3px; }"
        "QSlider::handle:horizontal { background: %2; border: 2px solid white; width: 16px; height: 16px;"
        " margin: -6px 0; border-radius: 9px; }"
        // Arrow keys move the handle once it holds the focus, so the focus
        // shows on the handle itself: a dark ring instead of the white one.
        "QSlider::handle:horizontal:focus { border-color: %3; }")
                                .arg(AppColors::border.name(), AppColors::secondary.name(), AppColors::text.name()));
    connect(m_slider, &QSlider::valueChanged, this, [this](int halfKm) {
        if (m_state)
            m_state->setRadiusKm(halfKm / 2.0);
    });
    panel->bodyLayout()->addWidget(m_slider);
    auto* range = new QHBoxLayout;
    auto capsule = [](const QString& text) {
        auto* l = deliveryText(text, 11.5, 800, AppColors::textMuted);
        l->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1; border-radius: 9px; padding: 1px 8px;")
                             .arg(AppColors::border.name()));
        return l;
    };
    range->addWidget(capsule(QStringLiteral("3 km")));
    range->addStretch(1);
    range->addWidget(capsule(QStringLiteral("15 km")));
    panel->bodyLayout()->addLayout(range);
    bodyLayout()->addWidget(panel);
    m_panel = panel;
    // Built after the panel and pill exist, because the block receives both.
    m_error = loadErrorBlock(QStringLiteral("radiusLoadError"), m_state, m_panel, m_pill);
    bodyLayout()->addWidget(m_error);
}

void SettingsRadiusCard::refresh()
{
    if (!m_state)
        return;
    const double km = m_state->radiusKm();
    m_pill->setLabel(formatKm(km) + QStringLiteral(" km"));
    // Reach is the radius's share of the 3 to 15 km span, clamped to 0..1 and rounded. For 7.5 km:
    // (7.5 - 3) / 12 = 0.375, so the label shows 38%.
    m_reach->setText(QStringLiteral("%1%").arg(std::llround(std::clamp((km - 3) / 12, 0.0, 1.0) * 100)));
    {
        // Without the blocker, setValue would emit valueChanged and call setRadiusKm back into the
        // state during a refresh.
        const QSignalBlocker block(m_slider);
        // The state's value is rounded to the nearest half kilometre for the slider only: 3.2 km
        // sets value 6, while the state keeps 3.2.
        m_slider->setValue(int(std::lround(km * 2)));
    }
    // The radius takes edits only once the branch's stored values were read.
    m_slider->setEnabled(m_state->isEditable());
}

// ---- delivery fee ----------------------------------------------------------------------------

SettingsFeeCard::SettingsFeeCard(DeliveryFeeState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("feeCard"));
    setTitle(QStringLiteral("Delivery Fee"));
    setSubtitle(QStringLiteral("Set initial km, initial rate and rate per km."));
    m_pill = new StatusPill(QString(), AppColors::iconGrey);
    m_pill->setObjectName(QStringLiteral("feePill"));
    setHeaderWidget(m_pill);
    setHeaderWrapWidth(360);

    auto* panel = new CardPanel(CardPanel::Tone::muted);
    panel->setPadding(12);
    panel->bodyLayout()->addWidget(buildFields());
    m_summary = deliveryText(QString(), 12, 600, AppColors::textMuted);
    m_summary->setObjectName(QStringLiteral("feeSummary"));
    panel->bodyLayout()->addWidget(m_summary);
    bodyLayout()->addWidget(panel);
    m_panel = panel;
    m_error = loadErrorBlock(QStringLiteral("feeLoadError"), m_state, m_panel, m_pill);
    bodyLayout()->addWidget(m_error);
    // Fee texts arrive by signal rather than refresh(), so a refresh while typing never overwrites
    // the field.
    if (m_state)
        connect(m_state, &DeliveryFeeState::feeTextsReplaced, this, &SettingsFeeCard::refreshTexts);
    // Fills the fields with the state's texts as they stand when the card is built.
    refreshTexts();
}

QWidget* SettingsFeeCard::buildFields()
{
    // Whole amounts allow up to nine digits, no sign and no decimal point; an empty field passes.
    const QString wholeAmount = QStringLiteral("^\\d{0,9}$");
    m_initialKm = feeLineEdit(QStringLiteral("initialKmField"), QStringLiteral("3.0"), QStringLiteral("^\\d*\\.?\\d{0,2}$"));
    m_initialRate = feeLineEdit(QStringLiteral("initialRateField"), QStringLiteral("0"), wholeAmount);
    m_ratePerKm = feeLineEdit(QStringLiteral("ratePerKmField"), QStringLiteral("0"), wholeAmount);
    for (const FeeField which : {FeeField::initialKm, FeeField::initialRate, FeeField::ratePerKm}) {
        QLineEdit* edit = field(which);
        // textEdited fires only for user edits, not for setText, so refreshTexts writing a field
        // does not loop back into the state.
        connect(edit, &QLineEdit::textEdited, this, [this, which](const QString& text) {
            if (m_state)
                m_state->setFeeText(which, text);
        });
        // Qt emits editingFinished on Return or focus loss, and only when the validator accepts
        // the whole text.
        connect(edit, &QLineEdit::editingFinished, this, [this, which] {
            if (m_state)
                m_state->finishFeeEditing(which);
        });
    }
    m_fields = new QWidget;
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(feeFieldBox(QStringLiteral("Initial Km"), m_initialKm, QString(), QStringLiteral("km")), 0, 0);
    grid->addWidget(feeFieldBox(QStringLiteral("Initial Rate"), m_initialRate, QStringLiteral("PKR "), QString()), 0, 1);
    grid->addWidget(feeFieldBox(QStringLiteral("Rate Per Km"), m_ratePerKm, QStringLiteral("PKR "), QStringLiteral("/km")),
                    0, 2);
    return m_fields;
}

QLineEdit* SettingsFeeCard::field(FeeField which) const
{
    switch (which) {
    case FeeField::initialKm: return m_initialKm;
    case FeeField::initialRate: return m_initialRate;
    case FeeField::ratePerKm: return m_ratePerKm;
    }
    // Reached only for a value outside the three enumerators.
    return nullptr;
}

void SettingsFeeCard::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    // Only a width change can switch between row and column, so height changes skip the rearrange.
    if (event->size().width() != event->oldSize().width())
        arrange();
}

void SettingsFeeCard::arrange()
{
    // m_fields has held a QGridLayout since buildFields.
    auto* grid = static_cast<QGridLayout*>(m_fields->layout());
    const bool inRow = width() >= 420;
    QList<QWidget*> boxes;
    for (int i = 0; i < grid->count(); ++i)
        boxes << grid->itemAt(i)->widget();
    // Widgets are moved only when the mode flips, and the three boxes keep their order. At width
    // 400 they stack in column 0 (rows 0 to 2); at 480 they sit in row 0 (columns 0 to 2).
    if (boxes.size() == 3 && m_fieldsInRow != inRow) {
        m_fieldsInRow = inRow;
        for (QWidget* box : boxes)
            grid->removeWidget(box);
        for (int i = 0; i < 3; ++i)
            grid->addWidget(boxes.at(i), inRow ? 0 : i, inRow ? i : 0);
    }
    m_summary->setWordWrap(width() >= 620);
}

void SettingsFeeCard::refreshTexts()
{
    if (!m_state)
        return;
    for (const FeeField which : {FeeField::initialKm, FeeField::initialRate, FeeField::ratePerKm}) {
        QLineEdit* edit = field(which);
        const QString text = m_state->feeText(which);
        // An unchanged text is left alone so its cursor stays put; a replaced text puts the cursor
        // at the end.
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(int(text.size()));
        }
    }
}

void SettingsFeeCard::refresh(bool canManage)
{
    if (!m_state)
        return;
    // Negative values are shown as 0 in the pill and summary; the state keeps its own values. Fee
    // 150 and rate 40 give the pill "PKR 150 + 40/km".
    const qint64 fee = qMax<qint64>(0, m_state->deliveryFee());
    const qint64 rate = qMax<qint64>(0, m_state->ratePerKm());
    const double initialKm = qMax(0.0, m_state->initialKm());
    m_pill->setLabel(QStringLiteral("PKR %1 + %2/km").arg(fee).arg(rate));
    m_summary->setText(QStringLiteral("PKR %1 for first %2 km, then PKR %3 per additional km.")
                           .arg(fee)
                           .arg(formatDecimal(initialKm))
                           .arg(rate));
    // The fees take edits only once the branch's stored values were read.
    const bool editable = m_state->isEditable() && canManage;
    for (QLineEdit* edit : {m_initialKm, m_initialRate, m_ratePerKm})
        edit->setEnabled(editable);
    // Called here as well so the layout follows the current width even before any resize event.
    arrange();
}
