/*
 * Builds the widgets that frame the settings page's cards: a branch header card, a save bar, and
 * an outline shown while loading. The header and the save bar keep a QPointer to
 * SettingsPageState; their constructors lay the widgets out once, and each refresh() copies the
 * state's selection, permissions and busy flags into them, so the page has to call refresh() after
 * every change of the state. Taps go back to the state through callbacks that first check a
 * guarded pointer, so a tap after the state is destroyed does nothing. The skeleton holds no
 * state: it is a fixed tree of AppSkeleton blocks shaped like the loaded page.
 */
#include "screens/settings/settings_page_parts.h"

#include "helpers/async.h"
#include "screens/settings/settings_page_state.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/app_skeleton.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

PlainLabel* partText(const QString& text, qreal px, int weight, const QColor& color)
{
    return ui::label(text, AppTextStyle{px, weight, color, 1.0});
}

// A card's outline: a tile, two lines and a pill, over a block of `height`.
CardPanel* outlineCard(int height)
{
    auto* card = new CardPanel(CardPanel::Tone::raised);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new AppSkeleton(40, 40, AppSkeleton::Shape::Rectangle, 12), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(new AppSkeleton(std::nullopt, 14, AppSkeleton::Shape::Rectangle, 6));
    lines->addWidget(new AppSkeleton(std::nullopt, 10, AppSkeleton::Shape::Rectangle, 6));
    row->addLayout(lines, 1);
    row->addWidget(new AppSkeleton(64, 24, AppSkeleton::Shape::Rectangle, 12));
    card->bodyLayout()->addLayout(row);
    // A height of 0 or less gives only the header row, which is what the skeleton's top card uses.
    if (height > 0)
        card->bodyLayout()->addWidget(new AppSkeleton(std::nullopt, height, AppSkeleton::Shape::Rectangle, 12));
    return card;
}

} // namespace

// ---- branch header ---------------------------------------------------------------------------

SettingsBranchHeader::SettingsBranchHeader(SettingsPageState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("branchHeaderCard"));
    setPadding(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GlyphTile(glyph::Storefront, 36, QColor(0xF3, 0xF4, 0xF6), AppColors::text, 12));
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    m_name = partText(QString(), 15, 900, AppColors::text);
    m_name->setObjectName(QStringLiteral("branchHeaderName"));
    col->addWidget(m_name);
    m_activePill = new StatusPill(QStringLiteral("Active"), AppColors::success, true);
    m_activePill->setObjectName(QStringLiteral("branchActivePill"));
    col->addWidget(m_activePill, 0, Qt::AlignLeft);
    row->addLayout(col, 1);
    // The callbacks capture this guarded copy rather than the header, so a tap that comes after
    // the state is destroyed finds it null and is ignored.
    QPointer<SettingsPageState> guarded = m_state;
    m_switchButton = new AppIconButton(glyph::Swap, [guarded]() -> QCoro::Task<void> {
        if (guarded)
            co_await guarded->openBranchSelect();
    });
    m_switchButton->setObjectName(QStringLiteral("switchBranchButton"));
    m_switchButton->setToolTip(QStringLiteral("Switch branch"));
    m_switchButton->setFixedSize(36, 36);
    row->addWidget(m_switchButton);
    m_toggle = new ActiveTogglePill(58, 29);
    m_toggle->setObjectName(QStringLiteral("branchActiveToggle"));
    // The pill's tap callback returns nothing, so the toggle coroutine is started detached and not
    // awaited here.
    m_toggle->setOnTap([guarded] {
        if (guarded)
            spawnDetached(guarded->toggleSelectedBranchActive());
    });
    row->addWidget(m_toggle);
    bodyLayout()->addLayout(row);
}

void SettingsBranchHeader::refresh()
{
    // Once the state is gone, refresh returns early and the widgets keep what they last showed.
    if (!m_state)
        return;
    const std::optional<Branch>& branch = m_state->selectedBranch();
    m_name->setText(m_state->branchTitle());
    // With no selected branch, for example while loading or when the list is empty, the pill is
    // hidden and its label and colour are left unchanged.
    m_activePill->setVisible(branch.has_value());
    if (branch) {
        m_activePill->setLabel(branch->isActive() ? QStringLiteral("Active") : QStringLiteral("Inactive"));
        m_activePill->setColor(branch->isActive() ? AppColors::success : AppColors::error);
    }
    m_switchButton->setVisible(m_state->canSwitchBranch());
    m_toggle->setActive(branch && branch->isActive());
    m_toggle->setBusy(m_state->isBranchToggleBusy());
    // The toggle takes taps only from users who can manage, with a branch selected and no toggle
    // write running, so a second tap cannot start while the first waits for its answer.
    m_toggle->setEnabled(m_state->canManage() && !m_state->isBranchToggleBusy() && branch.has_value());
}

// ---- save bar --------------------------------------------------------------------------------

SettingsSaveBar::SettingsSaveBar(SettingsPageState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("saveBar"));
    auto* outerCol = new QVBoxLayout(this);
    outerCol->setContentsMargins(16, 0, 16, 16);
    auto* bar = new CardPanel(CardPanel::Tone::raised);
    bar->setPadding(QMargins(14, 10, 14, 10));
    auto* row = new QHBoxLayout;
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(partText(QStringLiteral("Save"), 14, 900, AppColors::text));
    m_status = partText(QString(), 12, 600, AppColors::textMuted);
    m_status->setObjectName(QStringLiteral("saveStatus"));
    col->addWidget(m_status);
    row->addLayout(col, 1);
    m_button = new AppElevatedButton(QStringLiteral("Save"));
    m_button->setObjectName(QStringLiteral("saveButton"));
    m_button->setAppIcon(glyph::CheckCircleOutline);
    m_button->setMinimumSize(132, 42);
    m_button->setFixedHeight(42);
    row->addWidget(m_button);
    bar->bodyLayout()->addLayout(row);
    outerCol->addWidget(bar);
}

void SettingsSaveBar::arrange(double windowWidth)
{
    // The cast relies on layout() being the QVBoxLayout made in the constructor. For example, a
    // width of 800 gives a bottom margin of 12 and a 132 x 38 button, and a width of 1200 gives 12
    // and 118 x 36.
    static_cast<QVBoxLayout*>(layout())->setContentsMargins(16, 0, 16, windowWidth >= 720 ? 12 : 16);
    m_button->setMinimumWidth(windowWidth >= 1120 ? 118 : 132);
    m_button->setFixedHeight(windowWidth >= 1120 ? 36 : windowWidth >= 720 ? 38 : 42);
}

void SettingsSaveBar::refresh()
{
    if (!m_state)
        return;
    m_status->setText(m_state->isDirty() ? QStringLiteral("You have unsaved changes.")
                                         : QStringLiteral("All changes are saved."));
    m_button->setLabel(m_state->isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    // Clearing the handler is what makes the button inert while saving, while loading, when
    // nothing is dirty, or when no branch is selected.
    if (!m_state->canSave()) {
        m_button->setOnPressed(nullptr);
        return;
    }
    // A handler is installed only when none is set, so repeated refreshes keep the same one. After
    // canSave() turns false and then true again, a new handler is installed.
    if (!m_button->hasHandler()) {
        QPointer<SettingsPageState> guarded = m_state;
        m_button->setOnPressed([guarded]() -> QCoro::Task<void> {
            if (guarded)
                co_await guarded->saveAllSettings();
        });
    }
}

// ---- skeleton --------------------------------------------------------------------------------

QWidget* buildSettingsSkeleton()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsLoading"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(12, 12, 12, 20);
    col->setSpacing(12);
    // The outline follows the loaded page: a header card with no block, two cards side by side at
    // a 4:6 stretch, one tall card, then a stretch that pushes the save bar's outline to the
    // bottom.
    col->addWidget(outlineCard(0));
    auto* primary = new QHBoxLayout;
    primary->setSpacing(12);
    primary->addWidget(outlineCard(90), 4);
    primary->addWidget(outlineCard(90), 6);
    col->addLayout(primary);
    col->addWidget(outlineCard(220));
    col->addStretch(1);
    auto* bar = new CardPanel(CardPanel::Tone::raised);
    auto* barRow = new QHBoxLayout;
    auto* barLines = new QVBoxLayout;
    barLines->addWidget(new AppSkeleton(80, 12, AppSkeleton::Shape::Rectangle, 6));
    barLines->addWidget(new AppSkeleton(140, 10, AppSkeleton::Shape::Rectangle, 6));
    barRow->addLayout(barLines);
    barRow->addStretch(1);
    barRow->addWidget(new AppSkeleton(110, 36, AppSkeleton::Shape::Rectangle, 12));
    bar->bodyLayout()->addLayout(barRow);
    col->addWidget(bar);
    return page;
}
