#pragma once

// The "Active Hours" card: the week's opening hours of the edited branch,
// one row per shown day (or the seven-day table when the card is wide),
// over OpeningHoursState.

#include "widgets/card_panel.h"

#include <QPointer>
#include <QString>

class AppButtonBase;
class LoadFailureView;
class OpeningHoursState;
class StatusPill;

class SettingsHoursCard : public CardPanel {
    Q_OBJECT
public:
    explicit SettingsHoursCard(OpeningHoursState* state, QWidget* parent = nullptr);

    // Rebuilds what changed since the last call.
    void refresh();

    bool isTableLayout() const { return m_table; }
    int innerWidth() const;
    // The day keys on show, in order.
    QStringList shownDays() const { return m_shownDays; }
    LoadFailureView* loadError() const { return m_error; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSkeleton(bool compact);
    QWidget* buildDayRow(const QString& key, const QString& label, bool compact);
    QWidget* buildWeekTable();
    QString signature() const;

    OpeningHoursState* m_state;
    LoadFailureView* m_error = nullptr;
    QWidget* m_contentHost = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_trailing = nullptr;
    StatusPill* m_savedPill = nullptr;
    StatusPill* m_weekPill = nullptr;
    AppButtonBase* m_chevron = nullptr;
    QString m_signature;
    bool m_table = false;
    QStringList m_shownDays;
};
