/*
 * Builds the adaptive cards of the settings screen: a rounded status pill, a square glyph tile, a
 * card with a single link button, a WhatsApp receipt switch and an order-ringing card with
 * per-branch switches. Each card picks its sizes from a band of the window width (0, 1 or 2) and
 * its arrangement from its own width, and redoes both when its width changes. The switch cards
 * read everything from a state object in `refresh()`. Taps are guarded by a `QPointer` and hand
 * the state's change to `spawnDetached`. The ringing card keeps a structure key and rebuilds its
 * whole content only when that key changes; otherwise `refresh()` only updates the existing
 * widgets.
 */
#include "screens/settings/settings_feature_cards.h"

#include "screens/settings/settings_feature_states.h"
#include "helpers/async.h"
#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/settings_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace settings_bands {

// Band 0 is below 720, band 1 from 720 up to but not including 1120, and band 2 from 1120 up; for
// example, 900 gives 1 and 1120 gives 2.
int bandOf(double windowWidth)
{
    if (windowWidth >= 1120)
        return 2;
    return windowWidth >= 720 ? 1 : 0;
}

} // namespace settings_bands

namespace {

using settings_bands::bandOf;

const QColor kTileFill(0xF3, 0xF4, 0xF6);

// The arguments run regular, wide, dense, but band 2 takes the last; for example, byBand(1, 16,
// 15, 14.5) gives 15, and any band other than 1 or 2 gives the first.
template <typename T>
T byBand(int band, T regular, T wide, T dense)
{
    return band == 2 ? dense : band == 1 ? wide : regular;
}

// The line height is 1.0, so a label's height follows its font's spacing alone.
PlainLabel* cardText(const QString& value, qreal px, int weight, const QColor& color)
{
    return ui::label(value, AppTextStyle{px, weight, color, 1.0});
}

// A text of at most `maxLines` lines, the last cut with an ellipsis, at
// whatever width it is given; the whole text is its tooltip.
ui::ElidedLabel* lineLimitedLabel(const QString& value, const AppTextStyle& style, int maxLines)
{
    auto* label = new ui::ElidedLabel(value, style, maxLines);
    // An ignored horizontal policy lets the layout give the label any width, so a long text is
    // elided instead of widening the card. The minimum height keeps room for every allowed line.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumHeight(QFontMetrics(label->font()).lineSpacing() * label->maxLines());
    label->setFullTextTip(true);
    return label;
}

// The head of a card: the glyph tile, the title over the subtitle.
QWidget* sectionTexts(const QString& title, const QString& subtitle, int band)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    auto* t = cardText(title, byBand<qreal>(band, 16, 15, 14.5), 900, AppColors::text);
    t->setObjectName(QStringLiteral("cardTitle"));
    col->addWidget(t);
    auto* s = cardText(subtitle, byBand<qreal>(band, 12, 11.5, 11), 600, AppColors::textMuted);
    s->setObjectName(QStringLiteral("cardSubtitle"));
    // Only the subtitle wraps; the title stays on one line.
    s->setWordWrap(true);
    col->addWidget(s);
    return box;
}

SettingsGlyphTile* sectionTile(const AppGlyph& glyph, int band)
{
    // The tile side and glyph side are 40/20 in band 0, 36/18 in band 1 and 34/17 in band 2.
    return new SettingsGlyphTile(glyph, byBand(band, 40, 36, 34), byBand(band, 20, 18, 17));
}

// A bare glyph of `side` pixels (a tile without fill).
GlyphTile* glyphView(AppGlyph glyph, int side, const QColor& color)
{
    auto* view = new GlyphTile(glyph, side, Qt::transparent, color, 0);
    view->setGlyphSize(side);
    // Clicks pass through the glyph to the pill or tile beneath it.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

// The padding is 16, 14 or 13 by band.
int cardPadding(int band) { return byBand(band, 16, 14, 13); }

// Out of the tree at once (a control of it may be mid-click), deleted later.
void discard(QWidget* widget)
{
    if (!widget)
        return;
    // The widget is taken out of the parent's layout first, so the layout keeps no item for a
    // widget that is about to go. It is then hidden and unparented, so it leaves the tree now.
    // Deletion waits for the event loop, so a control still handling its own click is not freed
    // under it.
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

// ---- pill and tile ------------------------------------------------------------------------------

SettingsPill::SettingsPill(bool small, QWidget* parent)
    : CardPanel(parent)
{
    setPadding(small ? QMargins(7, 3, 9, 3) : QMargins(9, 5, 11, 5));
    // A fixed policy keeps the pill at the size `adjustSize()` gives it, so it never stretches
    // across a grid cell.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout;
    row->setSpacing(small ? 4 : 5);
    m_glyph = glyphView(glyph::None, small ? 12 : 14, AppColors::textSubtle);
    row->addWidget(m_glyph, 0, Qt::AlignVCenter);
    m_text = cardText(QString(), small ? 10.5 : 12, 800, AppColors::textSubtle);
    m_text->setObjectName(QStringLiteral("pillText"));
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    bodyLayout()->addLayout(row);
}

void SettingsPill::set(const AppGlyph& glyph, const QString& value, const QColor& tone,
                       const QColor& foreground)
{
    // The fill is the tone at 16% alpha and the border at 35%. The glyph and text use a separate
    // foreground, so a pale tone can still carry dark text.
    setColors(AppColors::withAlpha(tone, 0.16), AppColors::withAlpha(tone, 0.35));
    m_glyph->setGlyph(glyph);
    m_glyph->setGlyphColor(foreground);
    m_text->setText(value);
    setTextColor(m_text, foreground);
    // The pill refits to the new text because its fixed policy lets no layout resize it.
    adjustSize();
}

QString SettingsPill::label() const { return m_text->text(); }

AppGlyph SettingsPill::glyph() const { return m_glyph->glyph(); }

void SettingsPill::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    // A radius of half the height gives round ends at any height, for example 13 for a height of
    // 26.
    setRadius(height() / 2.0);
}

SettingsGlyphTile::SettingsGlyphTile(const AppGlyph& glyph, int side, int glyphSide, QWidget* parent)
    : CardPanel(parent)
{
    // With zero padding, the glyph centres in the full fixed square.
    setFixedSize(side, side);
    setRadius(12);
    setPadding(0);
    setColors(kTileFill);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_glyph = glyphView(glyph, glyphSide, AppColors::text);
    row->addWidget(m_glyph, 0, Qt::AlignCenter);
    bodyLayout()->addLayout(row);
}

void SettingsGlyphTile::set(const AppGlyph& glyph, const QColor& fill, const QColor& glyphColor)
{
    setColors(fill);
    m_glyph->setGlyph(glyph);
    m_glyph->setGlyphColor(glyphColor);
}

// ---- link card ----------------------------------------------------------------------------------

SettingsLinkCard::SettingsLinkCard(const Spec& spec, AppButtonHandler action, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_minWidth(spec.buttonMinWidth)
{
    setObjectName(spec.name);
    // The band is read once for the tile and text sizes, which are not rebuilt later. Only the
    // padding and button height follow later band changes in `arrange()`.
    const int band = bandOf(AdaptiveAdminScaffold::windowWidthOf(this));
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    m_grid->addWidget(sectionTile(spec.glyph, band), 0, 0, Qt::AlignTop);
    m_texts = sectionTexts(spec.title, spec.subtitle, band);
    m_grid->addWidget(m_texts, 0, 1);
    m_grid->setColumnStretch(1, 1);
    // The button is not put in the grid here; `arrange()` places it.
    m_button = new AppElevatedButton(spec.buttonText, std::move(action));
    m_button->setObjectName(spec.buttonName);
    m_button->setAppIcon(spec.buttonIcon);
    bodyLayout()->addLayout(m_grid);
    arrange();
}

void SettingsLinkCard::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    // Only width changes re-arrange. The button moving to a second row changes the height, and
    // reacting to that would only repeat the same decision.
    if (event->size().width() != event->oldSize().width())
        arrange();
}

void SettingsLinkCard::arrange()
{
    const int band = bandOf(AdaptiveAdminScaffold::windowWidthOf(this));
    // The button sits beside the texts when the card is at least `rowWidth` wide, and under them
    // otherwise.
    const bool beside = width() >= rowWidth;
    if (band != m_band) {
        m_band = band;
        const int pad = cardPadding(band);
        setPadding(pad);
        m_button->setFixedHeight(byBand(band, 46, 40, 38));
    }
    // `m_placed` makes the first call always place the button. Later calls leave the grid alone
    // unless the side has flipped.
    if (m_placed && beside == m_beside)
        return;
    m_placed = true;
    m_beside = beside;
    // The button is removed before it is re-added, so it never occupies two cells.
    m_grid->removeWidget(m_button);
    if (beside) {
        m_button->setMinimumWidth(m_minWidth);
        m_button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_grid->addWidget(m_button, 0, 2, Qt::AlignVCenter);
    } else {
        m_button->setMinimumWidth(0);
        m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Below the texts, the button spans all three columns at full width and drops its minimum
        // width, so it cannot force the card wider.
        m_grid->addWidget(m_button, 1, 0, 1, 3);
    }
}

// ---- WhatsApp receipts -------------------------------------------------------------------------

SettingsWhatsAppCard::SettingsWhatsAppCard(WhatsAppReceiptState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("whatsAppCard"));
    const int band = bandOf(AdaptiveAdminScaffold::windowWidthOf(this));
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(10);
    m_grid->addWidget(sectionTile(glyph::WhatsApp, band), 0, 0, Qt::AlignTop);
    m_texts = sectionTexts(QStringLiteral("WhatsApp Receipts"),
                           QStringLiteral("Open WhatsApp with a formatted receipt message when an order is accepted."),
                           band);
    m_grid->addWidget(m_texts, 0, 1);
    m_grid->setColumnStretch(1, 1);
    m_pill = new SettingsPill(true);
    m_pill->setObjectName(QStringLiteral("whatsAppPill"));
    // The pill takes column 2, which leaves column 3 for the switch when it sits beside the texts.
    m_grid->addWidget(m_pill, 0, 2, Qt::AlignTop);
    m_toggleBox = new QWidget;
    auto* row = new QHBoxLayout(m_toggleBox);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the switch, which `arrange()` appends, so the switch stays at the
    // right edge even when the box spans the card.
    row->addStretch(1);
    bodyLayout()->addLayout(m_grid);
    arrange();
    // `refresh()` comes after `arrange()` because it does nothing until a switch exists.
    refresh();
}

void SettingsWhatsAppCard::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        arrange();
}

void SettingsWhatsAppCard::arrange()
{
    const int band = bandOf(AdaptiveAdminScaffold::windowWidthOf(this));
    const bool beside = width() >= SettingsLinkCard::rowWidth;
    if (band != m_band) {
        // The switch's size follows the band: a new one, in the old one's place.
        m_band = band;
        setPadding(cardPadding(band));
        // The switch is 62x30, 54x28 or 50x26 by band. It is built before the old one is
        // discarded, so `m_toggle` is never left dangling; `discard` ignores the null of the first
        // call.
        auto* toggle = new ActiveTogglePill(byBand(band, 62, 54, 50), byBand(band, 30, 28, 26));
        toggle->setObjectName(QStringLiteral("whatsAppToggle"));
        discard(m_toggle);
        m_toggle = toggle;
        m_toggleBox->layout()->addWidget(toggle);
        // The new switch gets its state, busy flag and tap handler at once.
        refresh();
    }
    if (m_placed && beside == m_beside)
        return;
    m_placed = true;
    m_beside = beside;
    m_grid->removeWidget(m_toggleBox);
    if (beside)
        m_grid->addWidget(m_toggleBox, 0, 3, Qt::AlignVCenter);
    else
        m_grid->addWidget(m_toggleBox, 1, 0, 1, 4);
}

void SettingsWhatsAppCard::refresh()
{
    // `m_state` clears itself if the state object is destroyed. Before the first `arrange()` there
    // is no switch to update.
    if (!m_state || !m_toggle)
        return;
    const bool loaded = m_state->isLoaded();
    const bool saving = m_state->isSaving();
    // Until the setting is loaded, the card shows Off, whatever the state holds.
    const bool on = loaded && m_state->isEnabled();
    if (on)
        m_pill->set(glyph::CheckCircle, QStringLiteral("On"), AppColors::success, AppColors::success);
    else
        m_pill->set(glyph::CircleOutline, QStringLiteral("Off"), AppColors::iconGrey, AppColors::textSubtle);
    m_toggle->setActive(on);
    m_toggle->setBusy(saving);
    // The switch takes taps only once the setting is loaded and no save is running; otherwise its
    // handler is cleared.
    const bool enabled = loaded && !saving;
    m_toggle->setEnabled(enabled);
    QPointer<WhatsAppReceiptState> state = m_state;
    if (enabled)
        m_toggle->setOnTap([state] {
            if (state)
                spawnDetached(state->setEnabled(!state->isEnabled()));
        });
    else
        m_toggle->setOnTap(nullptr);
}

// ---- order ringing ------------------------------------------------------------------------------

SettingsRingingCard::SettingsRingingCard(OrderRingingState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("ringingCard"));
    setTitle(QStringLiteral("Order Ringing"));
    setSubtitle(QStringLiteral("Control background ringing, battery settings, and branch-level alerts."));
    // The leading tile takes its size from the band at construction and is not rebuilt.
    setLeadingWidget(sectionTile(glyph::Speaker, bandOf(AdaptiveAdminScaffold::windowWidthOf(this))));
    m_headerPill = new SettingsPill(false);
    m_headerPill->setObjectName(QStringLiteral("ringingPill"));
    setHeaderWidget(m_headerPill);
    // The first `refresh()` always builds the content, because `m_content` is still null.
    refresh();
}

void SettingsRingingCard::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        QMetaObject::invokeMethod(this, &SettingsRingingCard::refresh, Qt::QueuedConnection);
}

// The key holds the band digit, W or n for wide or narrow, the column count when wide, then each
// branch's id, name and address joined with '|' and '\x1f'. For example, band 1, wide, two columns
// and one branch "a" named Main with no address gives "1W2|a\x1fMain\x1f". Enabled flags are left
// out, so flipping a switch never causes a rebuild.
QString SettingsRingingCard::structure() const
{
    const int band = bandOf(AdaptiveAdminScaffold::windowWidthOf(this));
    const bool wide = width() >= wideWidth;
    QString s = QString::number(band) + (wide ? QLatin1Char('W') : QLatin1Char('n'));
    const QList<OrderRingingState::RingingBranch> listed = m_state->branches();
    if (wide) {
        // The panel's inner width: the card's less its own padding and the panel's.
        const int panelInner = width() - padding().left() - padding().right() - 2 * 12;
        s += QString::number(listed.size() > 1 && panelInner >= twoColumnWidth ? 2 : 1);
    }
    for (const auto& b : listed)
        s += QLatin1Char('|') + b.id + QLatin1Char('\x1f') + b.name + QLatin1Char('\x1f') + b.address;
    return s;
}

void SettingsRingingCard::refresh()
{
    if (!m_state)
        return;
    const QString s = structure();
    // A rebuild happens only when the key differs or no content exists yet; otherwise only texts,
    // colors and handlers are updated below.
    if (s != m_structure || !m_content) {
        m_structure = s;
        rebuild();
    }

    const bool loaded = m_state->isLoaded();
    const bool saving = m_state->isSaving();
    // The pill, tile and branch section follow `isEnabled()` even before loading, but the master
    // switch shows active only once the setting is loaded.
    const bool ringing = m_state->isEnabled();
    if (ringing) {
        m_headerPill->set(glyph::Bell, QStringLiteral("Enabled"), AppColors::secondary, AppColors::text);
        m_masterTile->set(glyph::Bell, AppColors::withAlpha(AppColors::success, 0.12), AppColors::success);
    } else {
        m_headerPill->set(glyph::BellOff, QStringLiteral("Muted"), AppColors::iconGrey, AppColors::textSubtle);
        m_masterTile->set(glyph::BellOff, kTileFill, AppColors::iconGrey);
    }
    QPointer<OrderRingingState> state = m_state;
    const bool enabled = loaded && !saving;
    m_master->setActive(loaded && ringing);
    m_master->setBusy(saving);
    m_master->setEnabled(enabled);
    if (enabled)
        m_master->setOnTap([state] {
            if (state)
                spawnDetached(state->setEnabled(!state->isEnabled()));
        });
    else
        m_master->setOnTap(nullptr);

    // The branch section is hidden while ringing is muted.
    m_section->setVisible(ringing);
    m_status->setText(m_state->statusText());
    const QList<OrderRingingState::RingingBranch> listed = m_state->branches();
    // The count pill exists only in the wide layout. It reads enabled over listed, for example
    // "2/3".
    if (m_countPill)
        m_countPill->set(glyph::Bell, QStringLiteral("%1/%2").arg(m_state->enabledCount()).arg(listed.size()),
                         AppColors::border, AppColors::text);
    for (const auto& branch : listed) {
        // A branch with no switch, such as one listed after the last rebuild, is skipped.
        ActiveTogglePill* toggle = m_branchToggles.value(branch.id);
        if (!toggle)
            continue;
        toggle->setActive(branch.enabled);
        toggle->setBusy(saving);
        toggle->setEnabled(enabled);
        if (enabled) {
            const QString id = branch.id;
            // Unlike the master switch, the target value is fixed here from the branch's flag at
            // refresh time and captured with the id by value.
            const bool next = !branch.enabled;
            toggle->setOnTap([state, id, next] {
                if (state)
                    spawnDetached(state->setBranchEnabled(id, next));
            });
        } else {
            toggle->setOnTap(nullptr);
        }
    }
}

void SettingsRingingCard::rebuild()
{
    const int band = bandOf(AdaptiveAdminScaffold::windowWidthOf(this));
    const bool dense = band == 2;
    // `m_wide` is only updated here, so it describes the content that is currently built.
    m_wide = width() >= wideWidth;
    const QList<OrderRingingState::RingingBranch> listed = m_state->branches();
    setPadding(cardPadding(band));

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(byBand(band, 12, 10, 10));
    col->addWidget(buildMasterTile(band));

    m_section = new QWidget;
    m_section->setObjectName(QStringLiteral("ringingBranches"));
    // The old toggles and items belong to content that is about to be discarded, so the lookups
    // restart empty and `buildBranchItem` refills them.
    m_branchToggles.clear();
    m_items.clear();
    // Left null in the narrow layout, which `refresh()` checks.
    m_countPill = nullptr;
    m_status = cardText(QString(), byBand<qreal>(band, 12.5, 12, 11.5), 600, AppColors::textMuted);
    m_status->setObjectName(QStringLiteral("ringingStatus"));
    m_status->setWordWrap(true);
    auto* heading = cardText(QStringLiteral("Branch alerts"), byBand<qreal>(band, 14, 13.5, 13), 900, AppColors::text);
    if (m_wide) {
        // A muted panel: heading with the count, the status line, the chips.
        auto* panel = new CardPanel(CardPanel::Tone::muted);
        panel->setPadding(12);
        auto* sectionCol = new QVBoxLayout(m_section);
        sectionCol->setContentsMargins(0, 0, 0, 0);
        sectionCol->addWidget(panel);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(heading);
        m_countPill = new SettingsPill(true);
        m_countPill->setObjectName(QStringLiteral("ringingCountPill"));
        head->addWidget(m_countPill);
        head->addStretch(1);
        panel->bodyLayout()->setSpacing(8);
        panel->bodyLayout()->addLayout(head);
        panel->bodyLayout()->addWidget(m_status);
        const int panelInner = width() - padding().left() - padding().right() - 2 * 12;
        // For example, a card 700 wide with padding 14 gives 700 - 28 - 24 = 648. There are two
        // columns if that reaches `twoColumnWidth` and more than one branch is listed.
        m_columns = listed.size() > 1 && panelInner >= twoColumnWidth ? 2 : 1;
        if (!listed.isEmpty()) {
            auto* grid = new QGridLayout;
            const int gap = dense ? 6 : 8;
            grid->setHorizontalSpacing(gap);
            grid->setVerticalSpacing(gap);
            for (int c = 0; c < m_columns; ++c)
                grid->setColumnStretch(c, 1);
            for (int i = 0; i < listed.size(); ++i) {
                const auto& b = listed.at(i);
                // Items fill the grid row by row; with two columns, item 3 goes to row 1, column
                // 1.
                grid->addWidget(buildBranchItem(b.id, b.name, b.address, true, band), i / m_columns, i % m_columns);
            }
            panel->bodyLayout()->addLayout(grid);
        }
    } else {
        m_columns = 1;
        auto* sectionCol = new QVBoxLayout(m_section);
        sectionCol->setContentsMargins(0, 0, 0, 0);
        sectionCol->setSpacing(8);
        sectionCol->addWidget(heading);
        sectionCol->addWidget(m_status);
        for (const auto& b : listed)
            sectionCol->addWidget(buildBranchItem(b.id, b.name, b.address, false, band));
    }
    col->addWidget(m_section);

    // The old content goes only after the new one is complete; `discard` ignores the null left by
    // the first build.
    discard(m_content);
    m_content = content;
    bodyLayout()->addWidget(content);
    content->show();
}

QWidget* SettingsRingingCard::buildMasterTile(int band)
{
    auto* tile = new CardPanel(CardPanel::Tone::surface);
    tile->setObjectName(QStringLiteral("ringingMasterTile"));
    tile->setPadding(byBand(band, 12, 11, 10));
    tile->setRadius(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // A new glyph tile is made on each rebuild; `refresh()` sets its glyph and colors.
    m_masterTile = sectionTile(glyph::Bell, band);
    m_masterTile->setObjectName(QStringLiteral("ringingMasterGlyph"));
    row->addWidget(m_masterTile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(cardText(QStringLiteral("Allow ringing"), byBand<qreal>(band, 14.5, 14, 13.5), 900, AppColors::text));
    auto* subtitle = lineLimitedLabel(QStringLiteral("When off, the app will not ring for new orders."),
                                          AppTextStyle{byBand<qreal>(band, 12, 11.5, 11), 600, AppColors::textMuted, 1.0},
                                          band == 0 ? 2 : 1);
    subtitle->setObjectName(QStringLiteral("ringingMasterSubtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // The master switch gets its tap handler and state from `refresh()`, not here.
    m_master = new ActiveTogglePill(byBand(band, 62, 54, 50), byBand(band, 30, 28, 26));
    m_master->setObjectName(QStringLiteral("ringingMasterToggle"));
    row->addWidget(m_master, 0, Qt::AlignVCenter);
    tile->bodyLayout()->addLayout(row);
    return tile;
}

QWidget* SettingsRingingCard::buildBranchItem(const QString& id, const QString& name, const QString& address, bool chip,
                                              int band)
{
    auto* item = new CardPanel(CardPanel::Tone::surface);
    item->setObjectName(QStringLiteral("ringingBranch_") + id);
    item->setPadding(chip ? QMargins(12, 8, 10, 8) : QMargins(12, 10, 12, 10));
    item->setRadius(chip ? 12 : 14);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A blank or all-space name shows "Unnamed branch", and a blank address adds no second line.
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("Unnamed branch") : name;
    auto* nameLabel = lineLimitedLabel(shown, AppTextStyle{byBand<qreal>(band, 13.5, 13, 12.5), 800,
                                                               AppColors::text, 1.0},
                                           1);
    nameLabel->setObjectName(QStringLiteral("ringingBranchName"));
    texts->addWidget(nameLabel);
    if (!address.trimmed().isEmpty()) {
        auto* addressLabel = lineLimitedLabel(address, AppTextStyle{byBand<qreal>(band, 11.5, 11, 10.5), 600,
                                                                        AppColors::textMuted, 1.0},
                                                  1);
        addressLabel->setObjectName(QStringLiteral("ringingBranchAddress"));
        texts->addWidget(addressLabel);
    }
    row->addLayout(texts, 1);
    // Chip switches in the wide panel are smaller: 44x24 in band 2 and 48x26 otherwise. List
    // switches are 58x30, 52x28 or 48x26 by band.
    ActiveTogglePill* toggle = chip ? new ActiveTogglePill(band == 2 ? 44 : 48, band == 2 ? 24 : 26)
                                    : new ActiveTogglePill(byBand(band, 58, 52, 48), byBand(band, 30, 28, 26));
    toggle->setObjectName(QStringLiteral("ringingBranchToggle_") + id);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    item->bodyLayout()->addLayout(row);
    // `refresh()` finds each branch's switch through this lookup by id.
    m_branchToggles.insert(id, toggle);
    m_items.append(item);
    return item;
}
