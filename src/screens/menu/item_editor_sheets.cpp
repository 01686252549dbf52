/*
 * Builds and runs the item editor's choice sheet: a dialog holding a handle, a title, a list of
 * entries painted by a row delegate, and a manage entry under a divider, all wrapped in a
 * SheetShell. Entries go into a QStandardItemModel with the subtitle and the optional check stored
 * under custom roles, and the delegate reads those roles back to paint each row. A click on a row
 * goes through choose(), which stores the row index as the answer and accepts. The manage entry
 * stores the manage answer instead. ask() finds the navigator above the context widget, shows the
 * sheet as a bottom sheet and returns its answer once it closes.
 */
#include "screens/menu/item_editor_sheets.h"

#include "screens/menu/item_editor_widgets.h"
#include "theme/app_theme.h"
#include "widgets/app_navigator.h"
#include "widgets/labels.h"
#include "widgets/sheet_handle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The roles start above Qt::UserRole so they never collide with Qt's own roles. selectedRole is
// left unset for entries without a selected flag, so the delegate tells "no check" from
// "unchecked" by whether the value is valid.
enum SheetRole { subtitleRole = Qt::UserRole + 1, selectedRole };

const QColor sheetDivider(0xE5, 0xE7, 0xEB);

// One choice: an optional check in front, the title, the subtitle under it,
// a 1-pixel divider below all but the last.
class ChoiceRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // These heights must match the sum the constructor computes for the list: 48 for a title
    // alone, 62 with a subtitle. The width is only a hint, since the list lays the rows out at its
    // own width.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {200, index.data(subtitleRole).toString().isEmpty() ? 48 : 62};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The text and the glyph are inset 4 pixels on each side, while the hover fill still
        // covers the whole row rect.
        QRectF box = QRectF(option.rect).adjusted(4, 0, -4, 0);
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(option.rect, AppColors::withAlpha(AppColors::text, 0.04));
        const QVariant selected = index.data(selectedRole);
        // An invalid value means the entry had no selected flag, so no glyph is drawn and the text
        // keeps the full width. Otherwise the 22-pixel glyph and its gap take 34 pixels from the
        // left.
        if (selected.isValid()) {
            const bool on = selected.toBool();
            paintGlyph(p, on ? AppGlyph::CheckCircle : AppGlyph::CircleOutline,
                QRectF(box.left(), box.center().y() - 11, 22, 22), on ? QColor(0xF5, 0x9E, 0x0B) : AppColors::iconGrey);
            box.setLeft(box.left() + 34);
        }
        const QString subtitle = index.data(subtitleRole).toString();
        const QFont titleFont = appFont(14.5, 800);
        const QFont subFont = appFont(12.5, 600);
        p->setPen(AppColors::text);
        p->setFont(titleFont);
        const QFontMetricsF tm(titleFont);
        // The title is elided against the box after the glyph shift, so a long title ends in an
        // ellipsis instead of running past the row.
        const QString title = tm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, box.width());
        if (subtitle.isEmpty()) {
            p->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, title);
        } else {
            // With a subtitle, the title band runs from 10 to 32 and the subtitle band from 32 to
            // 52, both inside the 62-pixel row.
            p->drawText(QRectF(box.left(), box.top() + 10, box.width(), 22), Qt::AlignVCenter | Qt::AlignLeft, title);
            p->setFont(subFont);
            p->setPen(AppColors::textMuted);
            const QString sub = QFontMetricsF(subFont).elidedText(subtitle, Qt::ElideRight, box.width());
            p->drawText(QRectF(box.left(), box.top() + 32, box.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, sub);
        }
        // No divider is drawn under the last row. The sheet's own divider above the manage entry
        // follows that row instead.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->setPen(QPen(sheetDivider, 1));
            // Adding half a pixel to bottom() centres the 1-pixel pen on the row's last pixel
            // line, so antialiasing does not spread it over two lines.
            p->drawLine(QPointF(option.rect.left(), option.rect.bottom() + 0.5),
                QPointF(option.rect.right(), option.rect.bottom() + 0.5));
        }
        p->restore();
    }
};

// The "Manage ..." entry: a gear, the text, a chevron.
class ManageEntry : public QAbstractButton {
public:
    explicit ManageEntry(const QString& text, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(text);
        setObjectName(QStringLiteral("sheetManageEntry"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(50);
        setFont(appFont(14.5, 800));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            p.fillRect(rect(), AppColors::withAlpha(AppColors::text, 0.04));
        // The gear sits at x 4. The text starts at 38 and stops 30 short of the right edge, which
        // leaves room for the chevron at width minus 26. Both glyphs are centred vertically.
        paintGlyph(&p, AppGlyph::Gear, QRectF(4, (height() - 22) / 2.0, 22, 22), AppColors::text);
        p.setPen(AppColors::text);
        p.setFont(font());
        p.drawText(QRectF(38, 0, width() - 38 - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintGlyph(&p, AppGlyph::ChevronRight, QRectF(width() - 26, (height() - 20) / 2.0, 20, 20), AppColors::iconGrey);
    }
};

} // namespace

EditorChoiceSheet::EditorChoiceSheet(Options options, int windowHeight, QWidget* parent)
    : QDialog(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("editorChoiceSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(item_editor_ui::sheetHandle(), 0, Qt::AlignHCenter);
    auto* title = ui::label(m_options.title, ui::strongStyle().withSize(18).withWeight(900));
    title->setObjectName(QStringLiteral("sheetTitle"));
    col->addWidget(title);

    m_model = new QStandardItemModel(this);
    for (const Entry& entry : m_options.entries) {
        auto* row = new QStandardItem(entry.title);
        row->setData(entry.subtitle, subtitleRole);
        if (entry.selected)
            row->setData(*entry.selected, selectedRole);
        row->setEditable(false);
        m_model->appendRow(row);
    }
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("sheetList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ChoiceRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // clicked hands over the index under the pointer, and choose() checks its range again before
    // it answers.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // The list takes the room of its rows, scrolling beyond the sheet's limit.
    int rowsHeight = 0;
    for (const Entry& entry : m_options.entries)
        rowsHeight += entry.subtitle.isEmpty() ? 48 : 62;
    // The cap is 170 pixels below 90% of the window height, and never less than 120. Example: a
    // 600-pixel window gives 540 - 170 = 370. Five subtitled rows need 310 + 2 = 312, so the list
    // is 312 high and does not scroll. Eight subtitled rows would need 498 and stop at 370, with
    // the rest reached by scrolling.
    const int limit = std::max(120, int(windowHeight * 0.9) - 170);
    m_list->setFixedHeight(std::min(rowsHeight + 2, limit));
    col->addWidget(m_list);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
    col->addWidget(divider);
    auto* manage = new ManageEntry(m_options.manageText);
    // The manage entry answers with whatever manageAnswer holds. This lets callers tell it apart
    // from the int that choose() stores for a row.
    connect(manage, &QAbstractButton::clicked, this, [this] {
        m_answer = m_options.manageAnswer;
        accept();
    });
    m_manage = manage;
    col->addWidget(manage);
    outer->addWidget(new SheetShell(content));
}

QStringList EditorChoiceSheet::titles() const
{
    QStringList out;
    for (const Entry& entry : m_options.entries)
        out << entry.title;
    return out;
}

void EditorChoiceSheet::choose(int index)
{
    // An out-of-range index, such as -1 from an invalid model index, leaves the sheet open and the
    // answer unset.
    if (index < 0 || index >= m_options.entries.size())
        return;
    m_answer = index;
    accept();
}

QCoro::Task<QVariant> EditorChoiceSheet::ask(QWidget* context, Options options)
{
    // Without a context widget, or without a navigator above it, the sheet is never shown and the
    // caller gets the same invalid value as a dismissal.
    AppNavigator* nav = context ? AppNavigator::rootOf(context) : nullptr;
    if (!nav)
        co_return QVariant();
    // The sheet is created without a parent and held by a QPointer. If it is deleted while the
    // await runs, the check below sees null instead of a dangling pointer.
    QPointer sheet = new EditorChoiceSheet(std::move(options), nav->height());
    co_await nav->showDialog(sheet, true, DialogPlacement::bottomSheet);
    if (!sheet)
        co_return QVariant();
    // A dismissed sheet never set m_answer, so in that case this returns an invalid QVariant.
    co_return sheet->answer();
}
