/*
 * Builds a choice dialog: the constructor stacks an optional drag handle, the header, an optional
 * search field, then either the caller's body, a column of text buttons, or a list view over a
 * filtering model, and an optional manage entry. m_shown maps each visible row to an entry index;
 * applyFilter rebuilds it and hands the same list to the model, and choose turns a shown row back
 * into an entry and an Answer before accepting. ask and create size the sheet to the navigator's
 * window; ask awaits the dialog's result, while open starts it detached and returns the sheet at
 * once.
 */
#include "widgets/choice_sheet.h"

#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/dialog_header.h"
#include "widgets/labels.h"
#include "widgets/sheet_handle.h"
#include "helpers/async.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

// Exposes only the entries whose indexes are in m_shown, so a row number is a position in the
// filtered list, not an entry index; the entries are copied once at construction.
class ChoiceSheetModel final : public QAbstractListModel {
public:
    // Custom roles start above Qt::UserRole so they cannot collide with Qt's own roles; the
    // delegates read id, subtitle and mark through them.
    enum Role { idRole = Qt::UserRole + 1, subtitleRole, markRole };

    ChoiceSheetModel(const QList<ChoiceSheet::Entry>& entries, QObject* parent)
        : QAbstractListModel(parent), m_entries(entries)
    {
    }
    // A flat list: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Guards against a row past m_shown, such as an index kept from before a reset.
        if (!index.isValid() || index.row() >= m_shown.size())
            return {};
        const ChoiceSheet::Entry& e = m_entries.at(m_shown.at(index.row()));
        switch (role) {
        case Qt::DisplayRole:
            return e.title;
        case idRole:
            return e.id;
        case subtitleRole:
            return e.subtitle;
        case markRole:
            // An unset mark gives an invalid QVariant, which RowDelegate takes as no mark at all.
            return e.mark ? QVariant(*e.mark) : QVariant();
        default:
            return {};
        }
    }
    void setShown(QList<int> shown)
    {
        // A full reset rather than row insertions and removals, since a new filter can replace the
        // whole shown set at once; views drop their old indexes.
        beginResetModel();
        m_shown = std::move(shown);
        endResetModel();
    }

private:
    QList<ChoiceSheet::Entry> m_entries;
    QList<int> m_shown;
};

namespace {

using Role = ChoiceSheetModel::Role;

// A subtitle needs a second text line, so such rows are 62 px instead of 48; buildList sums the
// same heights, so its fixed list height matches what this delegate asks for.
int rowHeight(const QString& subtitle) { return subtitle.isEmpty() ? 48 : 62; }

// Rows: an optional mark in front, the title, the subtitle under it, a
// 1-pixel divider below all but the last.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The width is nominal; the list view lays rows out to its own width.
        return {200, rowHeight(index.data(Role::subtitleRole).toString())};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Text and mark sit 4 px in from each side, while the hover tint below covers the full
        // row.
        QRectF box = QRectF(option.rect).adjusted(4, 0, -4, 0);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            p->fillRect(option.rect, AppColors::withAlpha(AppColors::text, 0.04));
        const QVariant mark = index.data(Role::markRole);
        if (mark.isValid()) {
            const bool on = mark.toBool();
            paintGlyph(p, on ? glyph::CheckCircle : glyph::CircleOutline,
                QRectF(box.left(), box.center().y() - 11, 22, 22), on ? AppColors::amberAccent : AppColors::iconGrey);
            // The mark is a 22 px glyph plus a 12 px gap, so the title then starts 34 px further
            // in and elides to the narrower box.
            box.setLeft(box.left() + 34);
        }
        const QString subtitle = index.data(Role::subtitleRole).toString();
        const QFont titleFont = appFont(14.5, 800);
        const QFont subFont = appFont(12.5, 600);
        p->setPen(AppColors::text);
        p->setFont(titleFont);
        const QString title = QFontMetricsF(titleFont).elidedText(index.data().toString(), Qt::ElideRight, box.width());
        if (subtitle.isEmpty()) {
            p->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, title);
        } else {
            // Two lines in a 62 px row: the title in the band from 10 to 32 px, the subtitle from
            // 32 to 52 px.
            p->drawText(QRectF(box.left(), box.top() + 10, box.width(), 22), Qt::AlignVCenter | Qt::AlignLeft, title);
            p->setFont(subFont);
            p->setPen(AppColors::textMuted);
            const QString sub = QFontMetricsF(subFont).elidedText(subtitle, Qt::ElideRight, box.width());
            p->drawText(QRectF(box.left(), box.top() + 32, box.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, sub);
        }
        // The divider skips the last row; the half-pixel offset puts the 1 px line on a single
        // device row.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->setPen(QPen(AppColors::border, 1));
            p->drawLine(QPointF(option.rect.left(), option.rect.bottom() + 0.5),
                QPointF(option.rect.right(), option.rect.bottom() + 0.5));
        }
        p->restore();
    }
};

// Cards: rows 8 pixels apart; the selected one tinted with a green tick.
class CardDelegate final : public QStyledItemDelegate {
public:
    // The selected id is kept and compared per paint, so the tint follows the entry's id rather
    // than a row and survives filtering.
    CardDelegate(QString selected, QObject* parent) : QStyledItemDelegate(parent), m_selected(std::move(selected)) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Each card spans the view's width; the 56 px include 4 px above and below, leaving 48 px
        // cards with 8 px between them.
        return {option.rect.width(), 56};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(0, 4, 0, -4);
        const bool selected = index.data(Role::idRole).toString() == m_selected;
        const bool hover = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
        p->setPen(QPen(selected ? QColor(0xBB, 0xF7, 0xD0) : AppColors::border, 1));
        p->setBrush(selected ? QColor(0xF0, 0xFD, 0xF4) : (hover ? QColor(0xF9, 0xFA, 0xFB) : QColor(Qt::white)));
        p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p->setFont(appFont(14, selected ? 800 : 600));
        p->setPen(AppColors::text);
        // A selected card leaves 44 px on the right for the tick, so its label elides sooner.
        const QRectF textBox = box.adjusted(16, 0, selected ? -44 : -16, 0);
        const QString label = p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(textBox.width()));
        p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, label);
        if (selected)
            paintGlyph(p, glyph::Tick, QRectF(box.right() - 36, box.center().y() - 10, 20, 20), AppColors::success);
        p->restore();
    }

private:
    QString m_selected;
};

// The manage entry: a gear, the text, a chevron.
class ManageEntry final : public QAbstractButton {
public:
    explicit ManageEntry(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(text);
        setObjectName(QStringLiteral("sheetManageEntry"));
        setCursor(Qt::PointingHandCursor);
        // The keys reach it; a click opens it without giving it the focus.
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(50);
        setFont(appFont(14.5, 800));
    }

protected:
    // Layout: the gear at x 4, the text from x 38 to 30 px short of the right edge, the chevron in
    // that last 30 px.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus())
            p.fillRect(rect(), AppColors::withAlpha(AppColors::text, 0.04));
        paintGlyph(&p, glyph::Gear, QRectF(4, (height() - 22) / 2.0, 22, 22), AppColors::text);
        p.setPen(AppColors::text);
        p.setFont(font());
        p.drawText(QRectF(38, 0, width() - 38 - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintGlyph(&p, glyph::ChevronRight, QRectF(width() - 26, (height() - 20) / 2.0, 20, 20), AppColors::iconGrey);
        if (hasFocus())
            paintFocusFrame(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    }
};

QIcon searchIcon()
{
    // Draws a 40 px icon by hand: a ring of radius 10 centred at (17, 17) and a round-capped
    // stroke leaving it towards the lower right.
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::textMuted, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(17, 17), 10, 10);
    p.drawLine(QPointF(24.5, 24.5), QPointF(33, 33));
    return QIcon(pm);
}

QWidget* divider()
{
    // A 1 px line coloured through a stylesheet background, separating the list from the manage
    // entry.
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    return line;
}

} // namespace

ChoiceSheet::ChoiceSheet(Options options, QSize window, QWidget* parent)
    : AppDialog(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("ChoiceSheet"));
    setWindowTitle(m_options.title);
    // The placement decides whether a handle is built and whether the dialog width and height
    // limits below apply.
    const bool sheet = m_options.placement == DialogPlacement::bottomSheet;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(m_options.padding);
    col->setSpacing(m_options.look == Look::buttons ? 8 : 10);
    if (sheet) {
        // With heightShare 0 the handle opens at the full share; the maximum never falls below the
        // opening share, e.g. 0.6 and 0.9 give 0.6..0.9, while 0.6 and 0 give 0.6..0.6.
        const qreal open = m_options.heightShare > 0 ? m_options.heightShare : 1.0;
        m_handle = new SheetHandle(open, std::max(open, m_options.maxHeightShare));
        col->addWidget(m_handle, 0, Qt::AlignHCenter);
    }

    // The header gets a close callback only when closeButton is set; otherwise an empty
    // std::function is passed.
    auto* header = DialogHeader::row(window.width(), m_options.title, nullptr,
        m_options.closeButton ? std::function<void()>([this] { reject(); }) : std::function<void()>());
    if (m_options.titleSize > 0)
        header->titleLabel()->setFont(appFont(m_options.titleSize, 900));
    m_close = header->closeButton();
    col->addWidget(header);
    if (m_options.look == Look::buttons)
        col->addSpacing(4);

    if (m_options.search) {
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("sheetSearch"));
        m_search->setPlaceholderText(m_options.searchHint);
        m_search->setClearButtonEnabled(true);
        m_search->setMinimumHeight(44);
        m_search->setFont(appFont(14, 600));
        m_search->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        m_search->addAction(searchIcon(), QLineEdit::LeadingPosition);
        m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F9FAFB; border: 1px solid #E5E7EB;"
                                               " border-radius: 12px; padding: 0 10px; }"
                                               "QLineEdit:focus { border-color: #FF5722; }"));
        // Each edit re-runs the filter; with no model (buttons or body) applyFilter returns at
        // once.
        connect(m_search, &QLineEdit::textChanged, this, &ChoiceSheet::applyFilter);
        col->addWidget(m_search);
    }

    // A caller's body replaces the entries: no model is built, m_shown stays empty, and choose
    // then ignores every row.
    if (m_options.body)
        col->addWidget(m_options.body, 1);
    else if (m_options.look == Look::buttons)
        buildButtons(col);
    else
        buildList(col, window.height());

    if (!m_options.manageText.isEmpty()) {
        col->addWidget(divider());
        auto* manage = new ManageEntry(m_options.manageText);
        // Answers with no index and no id, only manage set, then closes as accepted.
        connect(manage, &QAbstractButton::clicked, this, [this] {
            m_answer = Answer{std::nullopt, true, std::nullopt};
            accept();
        });
        m_manage = manage;
        col->addWidget(manage);
    }
    // Only a centred dialog gets width limits and a cap of 85% of the window height.
    if (!sheet) {
        setWidthLimits(460, 520, 420);
        setMaxHeightFraction(0.85);
    }
    setContent(content);
    // With a heightShare the handle is attached so it can drag the sheet between its shares;
    // otherwise it is only given a 46 px bar.
    if (m_handle && m_options.heightShare > 0)
        m_handle->attach(this);
    else if (m_handle)
        m_handle->setBarWidth(46);
}

void ChoiceSheet::buildButtons(QLayout* column)
{
    // Each button captures its entry index i and calls choose(i); that works because m_shown is
    // filled below as the identity map, so row i is entry i.
    for (int i = 0; i < m_options.entries.size(); ++i) {
        const Entry& entry = m_options.entries.at(i);
        auto* option = new AppTextButton(entry.title, [this, i] { choose(i); });
        option->setObjectName(m_options.buttonNamePrefix + entry.title);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        AppButtonStyle style;
        style.foreground = AppColors::text;
        style.minimumHeight = 42;
        style.fontPx = 14;
        style.fontWeight = 700;
        option->setButtonStyle(style);
        column->addWidget(option);
    }
    // Buttons are never filtered, so every entry is shown in its own order.
    for (int i = 0; i < m_options.entries.size(); ++i)
        m_shown.append(i);
}

void ChoiceSheet::buildList(QLayout* column, int windowHeight)
{
    // The constructor passes its QVBoxLayout; the cast reaches addWidget with a stretch factor.
    auto* col = static_cast<QVBoxLayout*>(column);
    m_model = new ChoiceSheetModel(m_options.entries, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("sheetList"));
    m_list->setModel(m_model);
    if (m_options.look == Look::cards) {
        m_list->setItemDelegate(new CardDelegate(m_options.selectedId, m_list));
        m_list->setUniformItemSizes(true);
    } else {
        m_list->setItemDelegate(new RowDelegate(m_list));
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The view keeps no selection of its own; cards draw theirs from selectedId and a click
    // answers at once.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The clicked row is a position in the filtered list; choose maps it through m_shown.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Return and Enter on the focused row choose it, as a click does.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    // With a heightShare the list stretches into the sheet's room; otherwise it is sized to its
    // rows.
    if (m_options.heightShare > 0) {
        col->addWidget(m_list, 1);
    } else {
        // The list takes the room of its rows, scrolling beyond the sheet's limit.
        int rowsHeight = 0;
        for (const Entry& entry : m_options.entries)
            rowsHeight += rowHeight(entry.subtitle);
        // Leaves 170 px of the 90% of the window for the rest of the sheet, never below 120: a
        // window 800 px tall allows 550, so three plain rows and two with subtitles (270 px with
        // the 2 extra) stay 270; a 300 px window gives 100, raised to 120.
        const int limit = std::max(120, int(windowHeight * 0.9) - 170);
        m_list->setFixedHeight(std::min(rowsHeight + 2, limit));
        col->addWidget(m_list);
    }
    // The empty text is built hidden or shown by the applyFilter call below.
    if (!m_options.emptyText.isEmpty()) {
        auto* empty = ui::label(m_options.emptyText, AppTextStyle{14, 600, AppColors::textMuted});
        empty->setObjectName(QStringLiteral("sheetEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_empty = empty;
        col->addWidget(empty, 1);
    }
    // The first, unfiltered pass; without it m_shown and the model stay empty and no row appears.
    applyFilter(QString());
}

void ChoiceSheet::applyFilter(const QString& raw)
{
    if (!m_model)
        return;
    // Matching is a case-insensitive substring test of the trimmed text on title or id; "  Tea"
    // shows "Green tea" and also an entry whose id is "tea-01". With search off any text is
    // ignored.
    const QString query = m_options.search ? raw.trimmed().toLower() : QString();
    QList<int> shown;
    for (int i = 0; i < m_options.entries.size(); ++i) {
        const Entry& e = m_options.entries.at(i);
        if (query.isEmpty() || e.title.toLower().contains(query) || e.id.toLower().contains(query))
            shown.append(i);
    }
    // m_shown and the model must hold the same list, since choose and shownIds read m_shown for
    // rows the view reports.
    m_shown = shown;
    m_model->setShown(shown);
    // Only a sheet with an empty text swaps the list for it; without one an empty list simply
    // stays visible.
    if (m_empty) {
        m_list->setVisible(!shown.isEmpty());
        m_empty->setVisible(shown.isEmpty());
    }
}

QStringList ChoiceSheet::titles() const
{
    QStringList out;
    for (const Entry& entry : m_options.entries)
        out << entry.title;
    return out;
}

QStringList ChoiceSheet::shownIds() const
{
    QStringList ids;
    for (int i : m_shown)
        ids << m_options.entries.at(i).id;
    return ids;
}

void ChoiceSheet::choose(int row)
{
    // Rows outside the shown list are ignored, so a stale or negative row answers nothing.
    if (row < 0 || row >= m_shown.size())
        return;
    const int index = m_shown.at(row);
    // Records both the entry index in the full list and its id before accepting.
    m_answer = Answer{index, false, m_options.entries.at(index).id};
    accept();
}

ChoiceSheet* ChoiceSheet::create(QWidget* context, Options options, AppNavigator** nav)
{
    *nav = context ? AppNavigator::rootOf(context) : nullptr;
    if (!*nav) {
        delete options.body;
        return nullptr;
    }
    return new ChoiceSheet(std::move(options), (*nav)->size());
}

QCoro::Task<ChoiceSheet::Answer> ChoiceSheet::ask(QWidget* context, Options options)
{
    AppNavigator* nav = nullptr;
    const DialogPlacement placement = options.placement;
    // The placement is read before the options are moved away; a QPointer notices if the sheet is
    // destroyed while the dialog is awaited.
    QPointer<ChoiceSheet> sheet = create(context, std::move(options), &nav);
    if (!sheet)
        co_return Answer{};
    const int code = co_await nav->showDialog(sheet, true, placement);
    // A dismissal, or a sheet gone during the wait, answers with an empty Answer.
    if (!sheet || code != QDialog::Accepted)
        co_return Answer{};
    co_return sheet->answer();
}

ChoiceSheet* ChoiceSheet::open(QWidget* context, Options options)
{
    AppNavigator* nav = nullptr;
    const DialogPlacement placement = options.placement;
    ChoiceSheet* sheet = create(context, std::move(options), &nav);
    if (sheet)
        spawnDetached(nav->showDialog(sheet, true, placement));
    return sheet;
}
