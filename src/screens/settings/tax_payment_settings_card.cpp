/*
 * Builds the Payment Methods card. A stacked widget switches between a skeleton placeholder and
 * the content page. The content page has a fixed cash row, then an ONLINE and a CARD row, each
 * with a toggle pill, an "Apply to all branches" tick line and a notice; the ONLINE row also holds
 * the account text fields. Taps and edits are handed to TaxPaymentSettingsState, and the state's
 * changed signal drives refresh(), which copies drafts, locks and notices back onto the widgets.
 * PaymentSaveHandle shows the same state to the settings page's save, and resizeEvent rearranges
 * fields and padding by width.
 */
#include "screens/settings/tax_payment_settings_card.h"

#include "screens/settings/charge_widgets.h"
#include "helpers/async.h"
#include "theme/app_theme.h"
#include "theme/field_focus.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_skeleton.h"
#include "widgets/form_field.h"
#include "widgets/gesture_lock.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/billing_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace {

using Field = TaxPaymentSettingsState::Field;

// The card's state seen through the settings page's save: its save, whether it
// loads or saves, and a change signal.
class PaymentSaveHandle final : public SettingsPaymentCard {
public:
    // Relays the state's changed signal, so the page hears of every change without connecting to
    // the state itself.
    explicit PaymentSaveHandle(TaxPaymentSettingsState* state)
        : SettingsPaymentCard(state), m_state(state)
    {
        connect(state, &TaxPaymentSettingsState::changed, this, &SettingsPaymentCard::changed);
    }
    // Each member only forwards to the state, so the page's save and this card always see the same
    // dirty, loading and saving flags.
    QCoro::Task<bool> saveAll() override { return m_state->saveAll(); }
    bool isLoading() const override { return m_state->isLoading(); }
    bool isSaving() const override { return m_state->isSaving(); }
    bool isDirty() const override { return m_state->isDirty(); }

private:
    TaxPaymentSettingsState* m_state;
};

// One online account field: which draft Field it edits, the label above it, the placeholder text
// and the edit's object name.
struct AccountField {
    Field field;
    const char* label;
    const char* hint;
    const char* name;
};

// The order here is the grid order: in pairs, entry i goes to row i/2, column i%2, so the fifth
// entry (index 4) sits alone at row 2, column 0.
const AccountField kAccountFields[] = {
    {Field::accountMethodName, "Method name", "Bank Transfer", "accountMethodField"},
    {Field::accountTitle, "Account title", "Quorvel Foods", "accountTitleField"},
    {Field::accountNumber, "Account number", "0123456789012", "accountNumberField"},
    {Field::bankName, "Bank name", "Habib Bank", "bankNameField"},
    {Field::iban, "IBAN", "Optional", "ibanField"},
};

// Matches the code after trimming and upper-casing, so " cash " gets the banknote glyph; any code
// not listed falls back to the receipt glyph.
AppGlyph paymentMethodIcon(const QString& method)
{
    const QString c = method.trimmed().toUpper();
    if (c == QLatin1String("ALL"))
        return glyph::Wallet;
    if (c == QLatin1String("CASH"))
        return glyph::Banknote;
    if (c == QLatin1String("ONLINE"))
        return glyph::Bank;
    if (c == QLatin1String("CARD"))
        return glyph::PaymentCard;
    return glyph::Receipt;
}

// Unknown codes come back exactly as given, untrimmed, rather than as an empty label.
QString paymentMethodLabel(const QString& method)
{
    const QString c = method.trimmed().toUpper();
    if (c == QLatin1String("ALL"))
        return QStringLiteral("All methods");
    if (c == QLatin1String("CASH"))
        return QStringLiteral("Cash");
    if (c == QLatin1String("ONLINE"))
        return QStringLiteral("Online");
    if (c == QLatin1String("CARD"))
        return QStringLiteral("Card");
    return method;
}

// Shared by the cash row and each method row, so all method icons have the same tile, border and
// glyph size.
QWidget* methodIconBox(const QString& method)
{
    auto* box = new GlyphTile(paymentMethodIcon(method), 34, Qt::white, AppColors::text, 10);
    box->setBorder(AppColors::border);
    box->setGlyphSize(17);
    return box;
}

// The scope line: a tap anywhere on it flips the setting.
class ScopeLine final : public QWidget {
public:
    explicit ScopeLine(std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        DoubleClickAsOneTap::markTapControl(this);
    }

protected:
    // Acts only on a left-button release while enabled, so a disabled line (fields not editable)
    // ignores taps; the event still reaches the base class.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};


// The scope's box: a rounded square, yellow with a dark tick when ticked,
// grey when disabled, ringed when it has focus.
class TickBox final : public QCheckBox {
public:
    // The fixed 22×22 size is what the insets in paintEvent are measured against.
    TickBox() { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is inset 2.75 on every side, leaving a 16.5-pixel square inside the 22-pixel
        // widget; the focus ring is drawn at 0.75 inset with a 1.5 pen, so it sits in the margin
        // outside the box.
        const QRectF box = QRectF(rect()).adjusted(2.75, 2.75, -2.75, -2.75);
        if (hasFocus()) {
            // Dark, as every focus ring: the box's own yellow would not show on white.
            p.setPen(QPen(AppColors::text, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
        }
        // Colours follow the checked flag first; the disabled branch below then replaces both fill
        // and border, so a disabled box looks the same whatever its focus.
        const bool on = isChecked();
        QColor fill = on ? QColor(0xF6, 0xD6, 0x4A) : QColor(Qt::white);
        QColor border = on ? QColor(0xE0, 0xB8, 0x00) : QColor(0x9C, 0xA3, 0xAF);
        if (!isEnabled()) {
            fill = on ? QColor(0xE5, 0xE7, 0xEB) : QColor(0xF3, 0xF4, 0xF6);
            border = QColor(0xD1, 0xD5, 0xDB);
        }
        p.setPen(QPen(border, 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(box, 5, 5);
        // The tick's points are fractions of the box's width and height, so it keeps its shape if
        // the box size changes.
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
            tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
            p.setPen(QPen(isEnabled() ? QColor(0x11, 0x18, 0x27) : QColor(0x9C, 0xA3, 0xAF), 2.0, Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }
    // Any point in the widget counts as a hit, so clicks on the margin around the drawn square
    // also toggle it.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

// The skeleton is added first and the content second; refresh() chooses between them by widget,
// not by index. The connection is made before the first refresh() so no change is missed.
TaxPaymentSettingsCard::TaxPaymentSettingsCard(QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent),
      m_state(new TaxPaymentSettingsState(this)),
      m_handle(new PaymentSaveHandle(m_state))
{
    setObjectName(QStringLiteral("paymentMethodsCard"));
    m_stack = new QStackedWidget;
    m_skeleton = buildSkeleton();
    m_content = buildContent();
    m_stack->addWidget(m_skeleton);
    m_stack->addWidget(m_content);
    bodyLayout()->addWidget(m_stack);
    connect(m_state, &TaxPaymentSettingsState::changed, this, &TaxPaymentSettingsCard::refresh);
    AppFeedback::follow(this, m_state);
    refresh();
}

// Closing the state makes its running loads and saves return at their next isClosed() check
// instead of applying results to a card being destroyed.
TaxPaymentSettingsCard::~TaxPaymentSettingsCard() { m_state->close(); }

// Only a different branch id (or the first call) starts a load; a change of access alone just
// refreshes.
void TaxPaymentSettingsCard::setConfiguration(const std::optional<QString>& branchId, bool canManage)
{
    m_state->configure(branchId, canManage);
}

// True exactly while refresh() found the state loading.
bool TaxPaymentSettingsCard::showsSkeleton() const { return m_stack->currentWidget() == m_skeleton; }

// Placeholder shown in the stack while the state loads, in place of the content page.
QWidget* TaxPaymentSettingsCard::buildSkeleton()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("paymentSkeleton"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(AppSkeleton::tile(40));
    col->addWidget(AppSkeleton::block(54));
    col->addWidget(AppSkeleton::block(96));
    col->addWidget(AppSkeleton::block(96));
    return page;
}

// Returns a CardPanel typed as QWidget; callers cast it back to reach bodyLayout().
QWidget* TaxPaymentSettingsCard::panel()
{
    auto* p = new CardPanel(CardPanel::Tone::muted);
    p->setRadius(14);
    p->setPadding(QMargins(12, 12, 12, 12));
    return p;
}

QWidget* TaxPaymentSettingsCard::buildContent()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // Header.
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(charge_ui::tintedIcon(glyph::PaymentCard, 40), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ui::label(QStringLiteral("Payment Methods"), ui::cardTitleStyle()));
    titles->addWidget(ui::wrappedLabel(
        QStringLiteral("Enable customer payment options and manage online account details."), ui::mutedStyle()));
    // Shown only while the state is locked: no management access or no branch chosen.
    m_locked = ui::wrappedLabel(QStringLiteral("Select a branch with management access to edit these settings."),
        ui::errorStyle());
    m_locked->setObjectName(QStringLiteral("paymentLockedLine"));
    titles->addWidget(m_locked);
    // Empty until a save fails part way; refresh() keeps it hidden while the load has failed.
    m_outcome = ui::wrappedLabel(QString(), ui::errorStyle());
    m_outcome->setObjectName(QStringLiteral("paymentSaveOutcome"));
    titles->addWidget(m_outcome);
    // The button returns the state's reloadRecords() task, which does nothing unless a failed save
    // left its outcome unknown.
    m_reload = new AppTextButton(TaxPaymentSettingsState::reloadText, [this] { return m_state->reloadRecords(); });
    m_reload->setObjectName(QStringLiteral("paymentReload"));
    m_reload->setAppIcon(glyph::Refresh);
    titles->addWidget(m_reload, 0, Qt::AlignLeft);
    head->addLayout(titles, 1);
    col->addLayout(head);

    // Cash notice.
    auto* notice = CardPanel::box(QColor(0xFF, 0xF8, 0xE1), 12, QColor(0xFD, 0xE6, 0x8A));
    notice->setObjectName(QStringLiteral("cashNotice"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->setSpacing(10);
    auto* money = new GlyphTile(glyph::Banknote, 20, Qt::transparent, QColor(0x92, 0x40, 0x0E), 0);
    money->setGlyphSize(20);
    noticeRow->addWidget(money, 0, Qt::AlignTop);
    noticeRow->addWidget(ui::wrappedLabel(QStringLiteral("Cash on Delivery is mandatory and always enabled. Online and "
                                                         "card payments can be switched on when needed."),
                             ui::bodyStyle().withSize(13).withColor(QColor(0x78, 0x35, 0x0F))),
        1);
    col->addWidget(notice);

    // Cash row.
    auto* cash = static_cast<CardPanel*>(panel());
    cash->setObjectName(QStringLiteral("cashRow"));
    auto* cashRow = new QHBoxLayout;
    cashRow->setSpacing(10);
    cashRow->addWidget(methodIconBox(QStringLiteral("CASH")));
    auto* cashTexts = new QVBoxLayout;
    cashTexts->setSpacing(1);
    cashTexts->addWidget(ui::label(QStringLiteral("Cash on Delivery"), ui::strongStyle()));
    cashTexts->addWidget(ui::label(QStringLiteral("Always available for every branch."), ui::captionStyle()));
    cashRow->addLayout(cashTexts, 1);
    cashRow->addWidget(new StatusPill(QStringLiteral("Required"), AppColors::success, true));
    cash->bodyLayout()->addLayout(cashRow);
    col->addWidget(cash);

    // Only ONLINE and CARD get switchable rows; cash has no draft and is always shown as required.
    for (const QString& method : {QStringLiteral("ONLINE"), QStringLiteral("CARD")}) {
        m_methodRows << methodRow(method);
        col->addWidget(m_methodRows.last());
    }

    // In place of the switches while the branch's settings could not be read.
    m_loadError = new LoadFailureView(m_state);
    m_loadError->setObjectName(QStringLiteral("paymentLoadError"));
    col->addWidget(m_loadError);
    // The method rows are handed to the load-failure view as its content, after every row has been
    // built.
    for (QWidget* row : std::as_const(m_methodRows))
        m_loadError->addContent(row);
    return page;
}

// Builds one switchable method row. Its widgets are stored in hashes keyed by the method code,
// which refresh() and the accessors look up.
QWidget* TaxPaymentSettingsCard::methodRow(const QString& method)
{
    auto* row = static_cast<CardPanel*>(panel());
    row->setObjectName(method == QLatin1String("ONLINE") ? QStringLiteral("onlineRow") : QStringLiteral("cardRow"));
    row->bodyLayout()->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(methodIconBox(method));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(ui::label(paymentMethodLabel(method), ui::strongStyle()));
    texts->addWidget(ui::wrappedLabel(method == QLatin1String("ONLINE") ? QStringLiteral("Bank or wallet details shown to customers.")
                                                                        : QStringLiteral("Card payment availability."),
        ui::captionStyle()));
    head->addLayout(texts, 1);
    auto* toggle = new ActiveTogglePill(62, 30);
    toggle->setObjectName(method == QLatin1String("ONLINE") ? QStringLiteral("onlineToggle") : QStringLiteral("cardToggle"));
    // The lambdas hold a QPointer, so a tap arriving after the state is gone does nothing.
    QPointer<TaxPaymentSettingsState> state = m_state;
    // The tap only asks the state to flip; the pill's active look is set later by refresh() from
    // the draft.
    toggle->setOnTap([state, method] {
        if (state)
            state->toggleEnabled(method);
    });
    m_toggles.insert(method, toggle);
    head->addWidget(toggle);
    row->bodyLayout()->addLayout(head);

    // Tapping anywhere on the line, label included, flips the scope.
    auto* scope = new ScopeLine([state, method] {
        if (state)
            state->toggleScope(method);
    });
    auto* scopeRow = new QHBoxLayout(scope);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    scopeRow->setSpacing(8);
    QCheckBox* box = new TickBox;
    box->setObjectName(method == QLatin1String("ONLINE") ? QStringLiteral("onlineScope") : QStringLiteral("cardScope"));
    // The box and the line both flip the setting; the state decides the tick.
    connect(box, &QCheckBox::clicked, this, [state, method] {
        if (state)
            state->toggleScope(method);
    });
    m_scopes.insert(method, box);
    scopeRow->addWidget(box);
    scopeRow->addWidget(ui::label(QStringLiteral("Apply to all branches"), ui::bodyStyle().withSize(13)));
    scopeRow->addStretch(1);
    row->bodyLayout()->addWidget(scope);
    // Said before the save, so that no branch's own setting changes
    // unannounced, nor a widening reaches less than the person thinks.
    auto* notice = ui::wrappedLabel(QString(), ui::captionStyle().withColor(QColor(0x92, 0x40, 0x0E)));
    notice->setObjectName(method == QLatin1String("ONLINE") ? QStringLiteral("onlineReplaceNotice")
                                                            : QStringLiteral("cardReplaceNotice"));
    m_notices.insert(method, notice);
    row->bodyLayout()->addWidget(notice);

    // Only the ONLINE row has account fields, so m_fieldsHost and m_fieldsGrid are built once;
    // refresh() relies on them existing.
    if (method == QLatin1String("ONLINE")) {
        m_fieldsHost = new QWidget;
        m_fieldsHost->setObjectName(QStringLiteral("onlineAccountFields"));
        m_fieldsGrid = new QGridLayout(m_fieldsHost);
        m_fieldsGrid->setContentsMargins(0, 2, 0, 0);
        m_fieldsGrid->setHorizontalSpacing(8);
        m_fieldsGrid->setVerticalSpacing(8);
        for (const AccountField& f : kAccountFields) {
            auto* edit = new QLineEdit;
            edit->setObjectName(QString::fromUtf8(f.name));
            edit->setPlaceholderText(QString::fromUtf8(f.hint));
            edit->setFont(appFont(14, 600));
            edit->setMinimumHeight(40);
            edit->setStyleSheet(QStringLiteral(
                "QLineEdit { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: 11px; padding: 0 10px;"
                " color: #111827; } QLineEdit:focus { %1 }"
                " QLineEdit:disabled { background: #F3F4F6; color: #9CA3AF; }")
                .arg(fieldFocusDeclarations(QStringLiteral("0 9px"))));
            const Field field = f.field;
            // textEdited fires only on user typing, not on setText(), so refresh() copying the
            // draft into the edit does not echo back into the state.
            connect(edit, &QLineEdit::textEdited, this, [state, field](const QString& text) {
                if (state)
                    state->setText(QStringLiteral("ONLINE"), field, text);
            });
            // Keyed by the Field's int value, so refresh() can read each edit's text back from the
            // online draft.
            m_fields.insert(int(field), edit);
            m_fieldBoxes << new FormField(QString::fromUtf8(f.label), edit);
        }
        // The first call always lays out the boxes, because the grid is still empty and its count
        // differs from the box count.
        arrangeFields();
        row->bodyLayout()->addWidget(m_fieldsHost);
    }
    return row;
}

void TaxPaymentSettingsCard::arrangeFields()
{
    // Nothing to arrange before the ONLINE row has built the grid.
    if (!m_fieldsGrid)
        return;
    // The row's inner width: the card's less its padding and the row's.
    const int rowWidth = width() - padding().left() - padding().right();
    const bool pairs = rowWidth >= 680;
    // Skips the relayout when the mode is unchanged and every box is already placed, so ordinary
    // resizes cost nothing.
    if (pairs == m_pairs && m_fieldsGrid->count() == m_fieldBoxes.size())
        return;
    m_pairs = pairs;
    // Every box is removed before re-adding, so a box never stays in its old cell when the column
    // count changes.
    for (QWidget* w : m_fieldBoxes)
        m_fieldsGrid->removeWidget(w);
    for (int i = 0; i < m_fieldBoxes.size(); ++i) {
        if (pairs)
            m_fieldsGrid->addWidget(m_fieldBoxes[i], i / 2, i % 2);
        else
            m_fieldsGrid->addWidget(m_fieldBoxes[i], i, 0);
    }
    m_fieldsGrid->setColumnStretch(0, 1);
    // In one column the unused second column gets no stretch, so the single column takes the full
    // width.
    m_fieldsGrid->setColumnStretch(1, pairs ? 1 : 0);
}

// The fields follow the card's own width, while density follows the window's width; m_dense starts
// empty, so the first resize always sets padding and radius. A window 1200 wide is dense: padding
// 14, radius 16.
void TaxPaymentSettingsCard::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    arrangeFields();
    const bool dense = isDense(AdaptiveAdminScaffold::windowWidthOf(this));
    if (m_dense != dense) {
        m_dense = dense;
        setPadding(dense ? 14 : 16);
        setRadius(dense ? 16 : 18);
    }
}

// Rebuilds every widget's look from the state alone, so it can run after any change. Texts are
// compared before setting, so an unchanged line edit keeps its cursor.
void TaxPaymentSettingsCard::refresh()
{
    const TaxPaymentSettingsState& s = *m_state;
    m_stack->setCurrentWidget(s.isLoading() ? m_skeleton : m_content);
    m_locked->setVisible(s.isLocked());
    const bool fields = s.fieldsEditable();
    for (const QString& method : {QStringLiteral("ONLINE"), QStringLiteral("CARD")}) {
        const TaxPaymentSettingsState::Draft& d = s.draft(method);
        ActiveTogglePill* t = m_toggles.value(method);
        t->setActive(d.enabled);
        t->setBusy(s.isSaving());
        // Toggles follow switchesEditable(), while the scope box and the fields below follow
        // fieldsEditable(); the two rules differ.
        t->setEnabled(s.switchesEditable());
        QCheckBox* box = m_scopes.value(method);
        box->setChecked(d.applyToAllBranches);
        box->setEnabled(fields);
        // The box's parent is the ScopeLine, so disabling it also stops taps on the label.
        box->parentWidget()->setEnabled(fields);
        PlainLabel* notice = m_notices.value(method);
        const QString said = s.replaceNotice(method);
        if (notice->text() != said)
            notice->setText(said);
        notice->setVisible(!said.isEmpty());
    }
    if (m_outcome->text() != s.saveOutcome())
        m_outcome->setText(s.saveOutcome());
    m_outcome->setVisible(!s.saveOutcome().isEmpty() && !s.loadFailed());
    // Reload is offered only while the read-back after a failed save is still due, and never
    // beside a load failure.
    m_reload->setVisible(s.needsReload() && !s.loadFailed());
    m_reload->setEnabled(!s.isSaving());
    const TaxPaymentSettingsState::Draft& online = s.online();
    // Account fields show only while online payment is switched on in the draft.
    m_fieldsHost->setVisible(online.enabled);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString text = online.text(Field(it.key()));
        if (it.value()->text() != text)
            it.value()->setText(text);
        it.value()->setEnabled(fields);
    }
}
