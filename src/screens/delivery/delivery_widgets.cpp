/*
 * Builds the small widgets the delivery screens share: icon tiles, headline figures, empty and
 * loading placeholders, chip filter strips, compact action buttons, and generic cards that turn
 * any JSON row into a title plus a few labelled lines. DataCard does most of the work: titleOf
 * picks a heading, linesOf walks the row's entries and lineOf formats each by the shape of its
 * key, dropping ids, showing minor-unit amounts as money, rounding coordinates and speeds, and
 * putting codes and dates into words. cardGrid then lays such cards out in one or two columns.
 */
#include "screens/delivery/delivery_widgets.h"

#include "models/delivery_readers.h"
#include "helpers/local_time.h"
#include "theme/app_theme.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "helpers/money_format.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace delivery {

// ---- small views ----------------------------------------------------------------

QWidget* iconBadge(AppGlyph glyph, bool compact, const QColor& color, const QColor& fill)
{
    // Compact badges are 34 px square, full ones 38; the fixed size keeps the tile from stretching
    // inside a row layout.
    const int side = compact ? 34 : 38;
    auto* tile = new GlyphTile(glyph, side, fill, color, compact ? 10 : 12);
    tile->setGlyphSize(compact ? 17 : 19);
    tile->setFixedSize(side, side);
    return tile;
}

HeroMetric::HeroMetric(const QString& label, const QString& value, bool compact, QWidget* parent)
    : CardPanel(Tone::muted, parent)
{
    // The label goes into the object name so a test can find one figure among several, e.g.
    // "hero:Active".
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

MessageState* emptyCard(const QString& message, bool)
{
    auto* state = new MessageState;
    state->setObjectName(QStringLiteral("emptyCard"));
    // The heading is blank with only the info glyph, so the message is the card's only text.
    state->setHeading(QString(), glyph::Info);
    state->showEmpty(message);
    return state;
}

QWidget* loadingPanel(bool compact)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("loadingPanel"));
    // The fixed height, with a stretch on each side of the state, keeps the spinner vertically
    // centred.
    card->setFixedHeight(compact ? 170 : 220);
    auto* state = new MessageState;
    state->showLoading();
    card->bodyLayout()->addStretch();
    card->bodyLayout()->addWidget(state);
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
    // indexOf gives -1 when `selected` is not among the values, and then no chip starts selected.
    const int current = int(values.indexOf(selected));
    for (int i = 0; i < m_bar->count(); ++i) {
        ChipTab* chip = m_bar->chip(i);
        chip->setObjectName(QStringLiteral("filter:") + values.at(i));
        chip->setSelected(i == current);
        // Each handler captures the raw value, so a tap reports "ACTIVE" rather than the
        // prettified chip label.
        connect(chip, &QAbstractButton::clicked, this, [onSelect, value = values.at(i)] { onSelect(value); });
    }
    row->addWidget(m_bar, 1);
}

QAbstractButton* FilterStrip::pill(const QString& value) const
{
    // Looks up by raw value, not by label; an unknown value gives null instead of indexing past
    // the chips.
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
    const QString named = text(row, {"fullName", "riderName", "name", "orderNumber"});
    if (!named.isEmpty())
        return named;
    const QString status = text(row, {"status"});
    return status.isEmpty() ? QStringLiteral("Record") : pretty(status);
}

namespace {

bool entryKeyEndsWith(const QString& key, const char* word)
{
    const QLatin1String w(word);
    // The suffix must follow a lowercase letter: "riderId" and "orderID" match, a bare "Id" or
    // "PAID" does not.
    return key.endsWith(w) && key.size() > w.size() && key.at(key.size() - w.size() - 1).isLower();
}

bool isIdEntry(const QString& key)
{
    // Ids are "id" in any case, a camel-case "Id"/"ID" suffix, or a "_id" suffix in any case, e.g.
    // "rider_ID".
    return key.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 || entryKeyEndsWith(key, "Id")
        || entryKeyEndsWith(key, "ID") || key.endsWith(QLatin1String("_id"), Qt::CaseInsensitive);
}

// Entries whose values are codes ("PICKED_UP"), named in words.
bool isCodeEntry(const QString& key)
{
    for (const char* word : {"status", "type", "action", "event", "state"}) {
        if (key.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
        // Besides the whole word, its capitalised form is tried as a camel-case suffix: "status"
        // and "orderStatus" match, "statusCode" does not.
        QString capitalised = QString::fromLatin1(word);
        capitalised[0] = capitalised.at(0).toUpper();
        if (entryKeyEndsWith(key, capitalised.toLatin1().constData()))
            return true;
    }
    return false;
}

// A decimal written with at most `places` decimals, without trailing zeros.
QString roundedEntry(double value, int places)
{
    // Trailing zeros go, then a bare point: 3.10 at 2 places gives "3.1", 5.0 gives "5", and
    // -0.001 gives "-0.00", then "-0", then "0".
    QString out = QString::number(value, 'f', places);
    if (out.contains(QLatin1Char('.'))) {
        while (out.endsWith(QLatin1Char('0')))
            out.chop(1);
        if (out.endsWith(QLatin1Char('.')))
            out.chop(1);
    }
    return out == QLatin1String("-0") ? QStringLiteral("0") : out;
}

std::optional<double> entryNumber(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    // A non-number is wrapped under a one-key object so decimal() parses it, e.g. a string "12.5".
    return decimal(Json{{"v", value}}, {"v"});
}

} // namespace

std::optional<QString> DataCard::lineOf(const QString& key, const Json& value)
{
    // Nulls, ids and blank text give no line, so they do not use up the card's line limit.
    if (value.is_null() || isIdEntry(key))
        return std::nullopt;
    const QString raw = json::textOf(value);
    if (raw.trimmed().isEmpty())
        return std::nullopt;
    QString label = key;
    QString shown = raw;
    const QString lower = key.toLower();
    if (value.is_boolean()) {
        shown = value.get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No");
    } else if (entryKeyEndsWith(key, "Minor") || key.contains(QLatin1String("MinorPer"))) {
        // Amounts in minor units (hundredths) are shown as money.
        label.remove(QStringLiteral("Minor"));
        // The value is wrapped so integer() can read it, and "Minor" is cut from the label:
        // "amountMinor": 1250 is labelled as the amount and shown through money::minor(1250).
        const Json holder{{"v", value}};
        shown = ::money::minor(integer(holder, {"v"}));
    } else if (lower == QLatin1String("lat") || lower == QLatin1String("latitude") || lower == QLatin1String("lng")
               || lower == QLatin1String("lon") || lower == QLatin1String("longitude")) {
        // Any lat spelling is labelled latitude, the rest longitude; 12.9716012 shows as
        // "12.9716". A value that is not a number stays as written.
        label = lower.startsWith(QLatin1String("lat")) ? QStringLiteral("latitude") : QStringLiteral("longitude");
        if (const std::optional<double> number = entryNumber(value))
            shown = roundedEntry(*number, 5);
    } else if (lower.startsWith(QLatin1String("speed"))) {
        label = QStringLiteral("speed");
        if (const std::optional<double> number = entryNumber(value))
            shown = roundedEntry(*number, 1) + (lower.endsWith(QLatin1String("kmh")) ? QStringLiteral(" km/h") : QString());
    } else if (isCodeEntry(key)) {
        shown = pretty(raw.trimmed());
    } else if (value.is_string()) {
        // A date and time is shown in local time, as elsewhere in the console.
        const QString trimmed = raw.trimmed();
        // Only strings shaped like a date (a digit first, '-' at index 4, at least 10 characters)
        // are parsed; exactly 10 characters means a date without a time. Strings that fail to
        // parse stay raw.
        if (trimmed.size() >= 10 && trimmed.at(0).isDigit() && trimmed.at(4) == QLatin1Char('-')) {
            if (const std::optional<QDateTime> at = LocalTime::parse(trimmed)) {
                shown = LocalTime::format(*at, trimmed.size() > 10 ? QStringLiteral("dd MMM yyyy, hh:mm a")
                                                                   : QStringLiteral("dd MMM yyyy"));
                // A bare "at" key reads as "time" once its value proves to be a date.
                if (label.compare(QLatin1String("at"), Qt::CaseInsensitive) == 0)
                    label = QStringLiteral("time");
            }
        }
    } else if (value.is_number_float()) {
        // Floats are rounded to 2 places; integers fall through and show as written.
        shown = roundedEntry(value.get<double>(), 2);
    }
    return pretty(label) + QStringLiteral(": ") + shown;
}

QStringList DataCard::linesOf(const Json& row, int limit)
{
    QStringList lines;
    if (!row.is_object())
        return lines;
    // The limit counts produced lines, not entries, so skipped ids and nulls let later entries
    // through.
    for (auto it = row.begin(); it != row.end() && lines.size() < limit; ++it) {
        if (const std::optional<QString> line = lineOf(json::toQString(it.key()), it.value()))
            lines << *line;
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
    top->addWidget(iconBadge(glyph::Receipt, compact));
    auto* title = new ElidedLabel(titleOf(row), ui::strongStyle().withSize(compact ? 14 : 15));
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title, 1);
    bodyLayout()->addLayout(top);
    // Compact cards show at most 4 lines, others 5; m_lines keeps them for reading back.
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
    // The gap is 10 px except in a single compact column, where it is 9.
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
