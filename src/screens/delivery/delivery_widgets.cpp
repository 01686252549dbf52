#include "screens/delivery/delivery_widgets.h"

#include "screens/delivery/delivery_readers.h"
#include "theme/app_theme.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace delivery {

// ---- small views ----------------------------------------------------------------

QWidget* iconBadge(AppGlyph glyph, bool compact, const QColor& color, const QColor& fill)
{
    const int side = compact ? 34 : 38;
    auto* tile = new GlyphTile(glyph, side, fill, color, compact ? 10 : 12);
    tile->setGlyphSize(compact ? 17 : 19);
    tile->setFixedSize(side, side);
    return tile;
}

HeroMetric::HeroMetric(const QString& label, const QString& value, bool compact, QWidget* parent)
    : CardPanel(Tone::muted, parent)
{
    setObjectName(QStringLiteral("hero:") + label);
    setPadding(compact ? QMargins(10, 8, 10, 8) : QMargins(14, 10, 14, 10));
    setRadius(compact ? 12 : 14);
    bodyLayout()->setSpacing(2);
    bodyLayout()->addWidget(ui::label(label, ui::captionStyle()));
    m_value = ui::label(value, AppTextStyle{compact ? 20.0 : 24.0, 900, AppColors::text});
    m_value->setObjectName(QStringLiteral("value"));
    bodyLayout()->addWidget(m_value);
}

QString HeroMetric::value() const { return m_value->text(); }

CardPanel* emptyCard(const QString& message, bool compact)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("emptyCard"));
    card->setPadding(compact ? 16 : 22);
    card->bodyLayout()->setSpacing(10);
    card->bodyLayout()->addWidget(
        iconBadge(AppGlyph::Info, compact, AppColors::textMuted, AppColors::skeleton), 0, Qt::AlignHCenter);
    auto* text = ui::wrappedLabel(message, ui::mutedStyle().withWeight(700));
    text->setObjectName(QStringLiteral("message"));
    text->setAlignment(Qt::AlignCenter);
    card->bodyLayout()->addWidget(text);
    return card;
}

CardPanel* loadingPanel(bool compact)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("loadingPanel"));
    card->setFixedHeight(compact ? 170 : 220);
    card->bodyLayout()->addStretch();
    card->bodyLayout()->addWidget(new Spinner(card), 0, Qt::AlignCenter);
    card->bodyLayout()->addStretch();
    return card;
}

FilterStrip::FilterStrip(const QStringList& values, const QString& selected, bool compact,
    std::function<void(QString)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_values(values)
{
    Q_UNUSED(compact);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_bar = new ChipTabBar;
    QStringList labels;
    for (const QString& v : values)
        labels << pretty(v);
    m_bar->setTabs(labels);
    const int current = int(values.indexOf(selected));
    for (int i = 0; i < m_bar->count(); ++i) {
        ChipTab* chip = m_bar->chip(i);
        chip->setObjectName(QStringLiteral("filter:") + values.at(i));
        chip->setSelected(i == current);
        connect(chip, &QAbstractButton::clicked, this, [onSelect, value = values.at(i)] { onSelect(value); });
    }
    row->addWidget(m_bar, 1);
}

QAbstractButton* FilterStrip::pill(const QString& value) const
{
    const qsizetype i = m_values.indexOf(value);
    return i < 0 ? nullptr : m_bar->chip(int(i));
}

AppOutlinedButton* smallAction(const QString& label, AppGlyph glyph, AppButtonHandler onPressed, bool danger)
{
    auto* button = new AppOutlinedButton(label, std::move(onPressed));
    button->setObjectName(QStringLiteral("action:") + label);
    button->setAppIcon(glyph);
    AppButtonStyle style;
    style.foreground = danger ? dangerRed : QColor(0x11, 0x18, 0x27);
    style.borderColor = danger ? QColor(0xFF, 0xD4, 0xC7) : QColor(0xE5, 0xE7, 0xEB);
    style.background = QColor(Qt::white);
    style.minimumHeight = 34;
    style.padding = QMargins(12, 6, 12, 6);
    style.fontPx = 13;
    style.fontWeight = 800;
    button->setButtonStyle(style);
    return button;
}

QString DataCard::titleOf(const Json& row)
{
    return text(row, {"fullName", "riderName", "name", "orderNumber", "status"}, QStringLiteral("Record"));
}

QStringList DataCard::linesOf(const Json& row, int limit)
{
    QStringList lines;
    if (!row.is_object())
        return lines;
    for (auto it = row.begin(); it != row.end() && lines.size() < limit; ++it) {
        if (it.value().is_null())
            continue;
        const QString value = json::textOf(it.value());
        if (value.trimmed().isEmpty())
            continue;
        lines << pretty(json::toQString(it.key())) + QStringLiteral(": ") + value;
    }
    return lines;
}

DataCard::DataCard(const Json& row, bool compact, QWidget* parent) : CardPanel(parent)
{
    setObjectName(QStringLiteral("dataCard"));
    setPadding(compact ? 12 : 14);
    bodyLayout()->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(iconBadge(AppGlyph::Receipt, compact));
    auto* title = new ElidedLabel(titleOf(row), ui::strongStyle().withSize(compact ? 14 : 15));
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title, 1);
    bodyLayout()->addLayout(top);
    m_lines = linesOf(row, compact ? 4 : 5);
    for (const QString& line : m_lines) {
        auto* entry = new ElidedLabel(line, ui::mutedStyle());
        entry->setObjectName(QStringLiteral("line"));
        bodyLayout()->addWidget(entry);
    }
}

QWidget* cardGrid(const QList<QWidget*>& cards, bool twoColumns, bool compact)
{
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    const int gap = twoColumns ? 10 : (compact ? 9 : 10);
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    const int columns = twoColumns ? 2 : 1;
    for (int i = 0; i < cards.size(); ++i)
        grid->addWidget(cards.at(i), i / columns, i % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    return host;
}

} // namespace delivery
