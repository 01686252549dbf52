/*
 * A card that shows and edits a branch's weekly opening hours held in OpeningHoursState. refresh
 * builds a signature from every value the view depends on and rebuilds the body only when it
 * changes; width changes queue another refresh. The body is one of four things: an empty widget
 * while the load has failed, a skeleton while loading, a week table when the card is wide and
 * shows more than one day, or a column of day cards. The header's trailing controls are made once
 * and restyled on each pass. Every control calls back into the state through a guarded pointer, so
 * a tap after the state is gone does nothing.
 */
#include "screens/settings/settings_hours_card.h"

#include "screens/settings/opening_hours_state.h"
#include "helpers/async.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_skeleton.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "widgets/wrap_layout.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace settings_values;

namespace {

PlainLabel* hoursText(const QString& text, qreal px, int weight, const QColor& color)
{
    // Line height 1.0 keeps the labels tight in their rows.
    return ui::label(text, AppTextStyle{px, weight, color, 1.0});
}

AppButtonBase* timeButton(const QString& name, const TimeOfDay& time, bool enabled, AppButtonHandler handler)
{
    // A disabled button gets an empty handler and muted text, so it shows the time but does
    // nothing.
    auto* b = new AppOutlinedButton(formatTime12(time), enabled ? std::move(handler) : AppButtonHandler());
    b->setObjectName(name);
    AppButtonStyle st;
    st.fontPx = 13;
    st.fontWeight = 800;
    st.radius = 10;
    st.padding = QMargins(10, 0, 10, 0);
    st.foreground = enabled ? AppColors::text : AppColors::textMuted;
    b->setButtonStyle(st);
    b->setFixedHeight(32);
    return b;
}

AppButtonBase* trashButton(const QString& name, bool enabled, AppButtonHandler handler)
{
    auto* b = new AppIconButton(glyph::Delete, enabled ? std::move(handler) : AppButtonHandler());
    b->setObjectName(name);
    AppButtonStyle st;
    st.foreground = AppColors::error;
    b->setButtonStyle(st);
    b->setFixedSize(32, 32);
    return b;
}

ActiveTogglePill* miniToggle(const QString& name, bool compact, bool value, std::function<void(bool)> onChange)
{
    // Compact toggles are 36 x 20, the others 40 x 22.
    auto* t = compact ? new ActiveTogglePill(36, 20) : new ActiveTogglePill(40, 22);
    t->setObjectName(name);
    t->setActive(value);
    // The tap asks for the opposite of the value the toggle was built with; the toggle itself is
    // not flipped here.
    t->setOnTap([onChange, value] { onChange(!value); });
    return t;
}

StatusPill* dayPill(const DayHours& day)
{
    if (day.off)
        return new StatusPill(QStringLiteral("Closed"), AppColors::iconGrey, true);
    // Example: a day with three slots reads "3 slots".
    return new StatusPill(QStringLiteral("%1 slots").arg(day.timeSlots.size()), AppColors::amberAccent, true);
}

} // namespace

SettingsHoursCard::SettingsHoursCard(OpeningHoursState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("hoursCard"));
    setTitle(QStringLiteral("Active Hours"));
    setSubtitle(QStringLiteral("Set branch operating hours for each day with multiple slots."));
    // Not this branch's stored week: the failure with Retry in its place,
    // nothing to edit until it is read.
    m_error = new LoadFailureView(state);
    m_error->setObjectName(QStringLiteral("hoursLoadError"));
    bodyLayout()->addWidget(m_error);
    m_contentHost = new QWidget;
    auto* host = new QVBoxLayout(m_contentHost);
    host->setContentsMargins(0, 0, 0, 0);
    bodyLayout()->addWidget(m_contentHost);
    m_error->addContent(m_contentHost);
    // Runs last, because refresh uses m_error and m_contentHost.
    refresh();
}

int SettingsHoursCard::innerWidth() const
{
    // Floored at 0: a card 20 wide with 16 of padding on each side gives 0, not -12.
    return qMax(0, width() - padding().left() - padding().right());
}

void SettingsHoursCard::resizeEvent(QResizeEvent* event)
{
    CardPanel::resizeEvent(event);
    // Height-only changes are ignored; the queued call runs after this resize event returns.
    if (event->size().width() != event->oldSize().width())
        QMetaObject::invokeMethod(this, &SettingsHoursCard::refresh, Qt::QueuedConnection);
}

QString SettingsHoursCard::signature() const
{
    QString s;
    // Load flags use upper case for true and lower case for false.
    s += m_state->isWaiting() ? QLatin1Char('L') : QLatin1Char('l');
    s += QString::number(int(m_state->load()));
    s += m_state->isDirty() ? QLatin1Char('D') : QLatin1Char('d');
    s += m_state->showAllDays() ? QLatin1Char('A') : QLatin1Char('a');
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    // These three 0/1 flags are the same width tests refresh uses: window from 720 and card under
    // 360 for compact, inner width from 680 for the table.
    s += QString::number(int(w >= 720)) + QString::number(innerWidth() >= 680) + QString::number(width() < 360);
    // Today's key makes a change of day give a new signature, as a single-day view shows only
    // today.
    s += todayDayDef().key;
    for (const DayDef& def : dayDefs()) {
        const DayHours day = m_state->day(def.key);
        // Each day adds its key, x or o for closed or open, and each slot's start and end in
        // 24-hour form, each slot ended by a comma.
        s += QLatin1Char('|') + def.key + (day.off ? QLatin1Char('x') : QLatin1Char('o'));
        for (const TimeSlot& slot : day.timeSlots)
            s += formatTime24(slot.start) + QLatin1Char('-') + formatTime24(slot.end) + QLatin1Char(',');
    }
    return s;
}

void SettingsHoursCard::refresh()
{
    const QString sig = signature();
    // The first call always builds, because there is no content yet; later equal signatures keep
    // every control in place.
    if (sig == m_signature && m_content)
        return;
    m_signature = sig;
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    // Example: a window of 800 with a card of 600 is compact; a window of 700 with a card of 500
    // is not.
    const bool compact = w >= 720 || width() < 360;
    m_table = innerWidth() >= 680;

    // The trailing part: saved state, then "7 days" or the chevron. Built
    // once and restyled, so the controls keep their place and identity.
    if (!m_trailing) {
        m_trailing = new QWidget;
        auto* trailingRow = new QHBoxLayout(m_trailing);
        trailingRow->setContentsMargins(0, 0, 0, 0);
        trailingRow->setSpacing(8);
        m_savedPill = new StatusPill(QString(), AppColors::iconGrey, true);
        m_savedPill->setObjectName(QStringLiteral("hoursSavedPill"));
        trailingRow->addWidget(m_savedPill);
        m_error->addContent(m_savedPill);
        m_weekPill = new StatusPill(QStringLiteral("7 days"), AppColors::iconGrey, true);
        m_weekPill->setObjectName(QStringLiteral("hoursWeekPill"));
        trailingRow->addWidget(m_weekPill);
        QPointer<OpeningHoursState> state = m_state;
        // The chevron only flips the state's show-all flag; the body changes on the next refresh.
        m_chevron = new AppIconButton(glyph::ChevronDown, [state] {
            if (state)
                state->setShowAllDays(!state->showAllDays());
        });
        m_chevron->setObjectName(QStringLiteral("hoursShowAllButton"));
        m_chevron->setFixedSize(32, 32);
        trailingRow->addWidget(m_chevron);
        setHeaderWidget(m_trailing);
    }
    const bool dirty = m_state->isDirty();
    m_savedPill->setLabel(dirty ? QStringLiteral("Unsaved") : QStringLiteral("Saved"));
    m_savedPill->setColor(dirty ? AppColors::amberAccent : AppColors::iconGrey);
    // The table always shows the whole week, so it shows the week pill instead of the chevron.
    m_weekPill->setVisible(m_table);
    m_chevron->setVisible(!m_table);
    m_chevron->setAppIcon(m_state->showAllDays() ? glyph::ChevronUp : glyph::ChevronDown);
    m_chevron->setToolTip(m_state->showAllDays() ? QStringLiteral("Show today only") : QStringLiteral("Show all days"));

    QWidget* content = nullptr;
    // Left empty while the load has failed or is loading.
    m_shownDays.clear();
    if (m_state->load() == OpeningHoursState::Load::failed) {
        // The failure view stands in its place: no rows of another week.
        content = new QWidget;
    } else if (m_state->load() == OpeningHoursState::Load::loading) {
        content = buildSkeleton(compact);
    } else {
        // Table mode lists every day whatever showAllDays says; otherwise only today, unless
        // showAllDays is set.
        const bool all = m_table || m_state->showAllDays();
        for (const DayDef& def : dayDefs())
            if (all || def.key == todayDayDef().key)
                m_shownDays << def.key;
        // A table with a single day falls back to the day-card column.
        if (m_table && m_shownDays.size() > 1) {
            content = buildWeekTable();
        } else {
            content = new QWidget;
            auto* col = new QVBoxLayout(content);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(10);
            // Day cards follow the order of dayDefs.
            for (const DayDef& def : dayDefs())
                if (m_shownDays.contains(def.key))
                    col->addWidget(buildDayRow(def.key, def.label, compact));
        }
    }
    if (m_content) {
        // Out of the tree at once (a control of it may be mid-click): the
        // page shows and finds only the new rows.
        m_contentHost->layout()->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        // Deferred deletion lets a handler still running from one of the old buttons return first.
        m_content->deleteLater();
    }
    m_content = content;
    m_contentHost->layout()->addWidget(content);
    // A widget added to a parent that is already shown stays hidden until it is shown itself.
    content->show();
}

QWidget* SettingsHoursCard::buildSkeleton(bool compact)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("hoursSkeleton"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AppSkeleton(40, 40, AppSkeleton::Shape::Rectangle, 12));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(new AppSkeleton(std::nullopt, 12, AppSkeleton::Shape::Rectangle, 6));
    lines->addWidget(new AppSkeleton(std::nullopt, 10, AppSkeleton::Shape::Rectangle, 6));
    head->addLayout(lines, 1);
    head->addWidget(new AppSkeleton(64, 22, AppSkeleton::Shape::Rectangle, 11));
    col->addLayout(head);
    // A header block, one bar and seven rows; compact heights are 28 and 30, the others 32 and 36.
    col->addWidget(new AppSkeleton(std::nullopt, compact ? 28 : 32, AppSkeleton::Shape::Rectangle, 10));
    for (int i = 0; i < 7; ++i)
        col->addWidget(new AppSkeleton(std::nullopt, compact ? 30 : 36, AppSkeleton::Shape::Rectangle, 10));
    return box;
}

QWidget* SettingsHoursCard::buildDayRow(const QString& key, const QString& label, bool compact)
{
    const DayHours day = m_state->day(key);
    // While the state is waiting, the time, remove and add buttons are built without handlers.
    const bool loading = m_state->isWaiting();
    QPointer<OpeningHoursState> state = m_state;

    auto* row = new CardPanel(CardPanel::Tone::muted);
    row->setObjectName(QStringLiteral("hoursDay_") + key);
    row->setPadding(12);
    row->setRadius(14);
    if (day.off)
        row->setColors(QColor(0xF9, 0xFA, 0xFB), AppColors::border);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // Compact rows show only the first three characters of the day label.
    top->addWidget(hoursText(compact ? label.left(3) : label, 14, 900, day.off ? AppColors::textMuted : AppColors::text));
    top->addWidget(dayPill(day));
    top->addStretch(1);
    // The day switch keeps its handler while loading, unlike the slot controls.
    top->addWidget(miniToggle(QStringLiteral("dayToggle_") + key, compact, !day.off, [state, key](bool open) {
        if (state)
            state->toggleOff(key, !open);
    }));
    row->bodyLayout()->addLayout(top);

    // A closed day shows only this line: no slots and no add button.
    if (day.off) {
        row->bodyLayout()->addWidget(hoursText(QStringLiteral("Closed for this day."), 12, 600, AppColors::textMuted));
        return row;
    }
    if (day.timeSlots.isEmpty())
        row->bodyLayout()->addWidget(hoursText(QStringLiteral("No time slots added yet."), 12, 600,
                                               AppColors::textMuted));
    // Callbacks name a slot by day key and the index it had when the row was built.
    for (int i = 0; i < day.timeSlots.size(); ++i) {
        const TimeSlot slot = day.timeSlots.at(i);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        const QString suffix = key + QLatin1Char('_') + QString::number(i);
        line->addWidget(timeButton(QStringLiteral("slotStart_") + suffix, slot.start, !loading, [state, key, i] {
            if (state)
                spawnDetached(state->pickSlotTime(key, i, true));
        }));
        line->addWidget(hoursText(QStringLiteral("to"), 12, 700, AppColors::textMuted));
        line->addWidget(timeButton(QStringLiteral("slotEnd_") + suffix, slot.end, !loading, [state, key, i] {
            if (state)
                spawnDetached(state->pickSlotTime(key, i, false));
        }));
        line->addStretch(1);
        line->addWidget(trashButton(QStringLiteral("slotRemove_") + suffix, !loading, [state, key, i] {
            if (state)
                state->removeSlot(key, i);
        }));
        row->bodyLayout()->addLayout(line);
    }
    // From maxSlotsPerDay slots the button keeps its place but loses its handler.
    const bool full = day.timeSlots.size() >= maxSlotsPerDay;
    auto* add = new AppOutlinedButton(full ? QStringLiteral("Max 4 slots") : QStringLiteral("Add Slot"),
                                      full || loading ? AppButtonHandler() : AppButtonHandler([state, key] {
                                          if (state)
                                              state->addSlot(key);
                                      }));
    add->setObjectName(QStringLiteral("addSlot_") + key);
    add->setAppIcon(glyph::Add);
    add->setFixedHeight(34);
    // The add button sits on the right from a window of 600 and on the left below it.
    const bool right = AdaptiveAdminScaffold::windowWidthOf(this) >= 600;
    row->bodyLayout()->addWidget(add, 0, right ? Qt::AlignRight : Qt::AlignLeft);
    return row;
}

QWidget* SettingsHoursCard::buildWeekTable()
{
    const bool loading = m_state->isWaiting();
    QPointer<OpeningHoursState> state = m_state;
    auto* table = new CardPanel(CardPanel::Tone::muted);
    table->setObjectName(QStringLiteral("hoursWeekTable"));
    table->setPadding(QMargins(12, 4, 12, 4));
    table->setRadius(14);
    bool first = true;
    for (const DayDef& def : dayDefs()) {
        const QString key = def.key;
        const DayHours day = m_state->day(key);
        // A divider goes before every row but the first, so n days give n - 1 dividers.
        if (!first) {
            auto* divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
            table->bodyLayout()->addWidget(divider);
        }
        first = false;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("hoursDay_") + key);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(10);
        auto* name = hoursText(def.label, 13.5, 900, day.off ? AppColors::textMuted : AppColors::text);
        // The fixed 96-wide name lines up the slot chips of every row.
        name->setFixedWidth(96);
        line->addWidget(name, 0, Qt::AlignVCenter);

        auto* chips = new QWidget;
        auto* wrap = new WrapLayout(chips, 8);
        wrap->setContentsMargins(0, 0, 0, 0);
        if (day.off) {
            wrap->addWidget(hoursText(QStringLiteral("Closed"), 12.5, 700, AppColors::textMuted));
        } else if (day.timeSlots.isEmpty()) {
            wrap->addWidget(hoursText(QStringLiteral("No slots added"), 12.5, 700, AppColors::textMuted));
        } else {
            for (int i = 0; i < day.timeSlots.size(); ++i) {
                const TimeSlot slot = day.timeSlots.at(i);
                const QString suffix = key + QLatin1Char('_') + QString::number(i);
                auto* chip = new CardPanel(CardPanel::Tone::surface);
                chip->setObjectName(QStringLiteral("slotChip_") + suffix);
                chip->setPadding(QMargins(6, 4, 4, 4));
                chip->setRadius(12);
                auto* chipRow = new QHBoxLayout;
                chipRow->setSpacing(4);
                chipRow->addWidget(timeButton(QStringLiteral("slotStart_") + suffix, slot.start, !loading,
                                              [state, key, i] {
                                                  if (state)
                                                      spawnDetached(state->pickSlotTime(key, i, true));
                                              }));
                chipRow->addWidget(hoursText(QStringLiteral("to"), 12, 700, AppColors::textMuted));
                chipRow->addWidget(timeButton(QStringLiteral("slotEnd_") + suffix, slot.end, !loading,
                                              [state, key, i] {
                                                  if (state)
                                                      spawnDetached(state->pickSlotTime(key, i, false));
                                              }));
                chipRow->addWidget(trashButton(QStringLiteral("slotRemove_") + suffix, !loading, [state, key, i] {
                    if (state)
                        state->removeSlot(key, i);
                }));
                chip->bodyLayout()->addLayout(chipRow);
                wrap->addWidget(chip);
            }
        }
        line->addWidget(chips, 1);
        const bool full = day.timeSlots.size() >= maxSlotsPerDay;
        // Unlike the day cards, a closed day still shows an add button here, only without a
        // handler.
        const bool canAdd = !day.off && !full && !loading;
        auto* add = new AppOutlinedButton(full ? QStringLiteral("Max") : QStringLiteral("Add"),
                                          canAdd ? AppButtonHandler([state, key] {
                                              if (state)
                                                  state->addSlot(key);
                                          })
                                                 : AppButtonHandler());
        add->setObjectName(QStringLiteral("addSlot_") + key);
        add->setAppIcon(glyph::Add);
        add->setFixedHeight(32);
        line->addWidget(add, 0, Qt::AlignVCenter);
        // Table rows always use the compact switch.
        line->addWidget(miniToggle(QStringLiteral("dayToggle_") + key, true, !day.off,
                                   [state, key](bool open) {
                                       if (state)
                                           state->toggleOff(key, !open);
                                   }),
                        0, Qt::AlignVCenter);
        table->bodyLayout()->addWidget(row);
    }
    return table;
}
