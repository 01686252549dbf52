#include "widgets/keyboard_habits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <algorithm>

namespace {

bool pressFocusedButtonOnReturn(QAbstractButton* button, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter on the keypad carries the keypad modifier; any other modifier
    // leaves the key to whoever asked for that combination.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    // A held key presses once, as a held Space does.
    if (!autoRepeat)
        button->click();
    return true;
}

class ReturnPressesButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Key presses go to the focused widget first: a button that holds
        // the focus is the one the person aims at.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return pressFocusedButtonOnReturn(button, key->key(), key->modifiers(), key->isAutoRepeat());
    }
};

QPointer<ReturnPressesButtons>& returnFilterSlot()
{
    static QPointer<ReturnPressesButtons> filter;
    return filter;
}

} // namespace

void keyboard_habits::install()
{
    if (returnFilterSlot() || !qApp)
        return;
    returnFilterSlot() = new ReturnPressesButtons(qApp);
    qApp->installEventFilter(returnFilterSlot());
}

namespace {

void collectWidget(QWidget* widget, bool isRoot, QList<QWidget*>& out, QSet<QWidget*>& seen);

void collectLayout(QLayout* layout, QList<QWidget*>& out, QSet<QWidget*>& seen)
{
    QList<QLayoutItem*> items;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        struct Placed {
            int row, column;
            QLayoutItem* item;
        };
        QList<Placed> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            placed.append({row, column, grid->itemAt(i)});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Placed& p : placed)
            items << p.item;
    } else {
        for (int i = 0; i < layout->count(); ++i)
            items << layout->itemAt(i);
        if (auto* box = qobject_cast<QBoxLayout*>(layout);
            box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
            std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem* item : std::as_const(items)) {
        if (QWidget* w = item->widget())
            collectWidget(w, false, out, seen);
        else if (QLayout* inner = item->layout())
            collectLayout(inner, out, seen);
    }
}

void collectWidget(QWidget* widget, bool isRoot, QList<QWidget*>& out, QSet<QWidget*>& seen)
{
    if (!widget || (widget->isWindow() && !isRoot) || seen.contains(widget))
        return;
    seen.insert(widget);
    // A scroll area only holds the page; anything else that takes Tab is one stop.
    const bool container = isRoot || qobject_cast<QScrollArea*>(widget);
    if (!container && (widget->focusPolicy() & Qt::TabFocus)) {
        out << widget;
        return;
    }
    if (QLayout* layout = widget->layout())
        collectLayout(layout, out, seen);
    QList<QWidget*> rest;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !seen.contains(w))
            rest << w;
    }
    if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->widget() && !seen.contains(area->widget()))
        rest.prepend(area->widget());
    std::stable_sort(rest.begin(), rest.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(a->window(), QPoint(0, 0)), pb = b->mapTo(b->window(), QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    for (QWidget* w : std::as_const(rest))
        collectWidget(w, false, out, seen);
}

} // namespace

QList<QWidget*> keyboard_habits::tabStopsInReadingOrder(QWidget* root)
{
    QList<QWidget*> out;
    QSet<QWidget*> seen;
    collectWidget(root, true, out, seen);
    return out;
}

bool keyboard_habits::focusNextOf(const QList<QWidget*>& all, bool next)
{
    QList<QWidget*> stops;
    for (QWidget* w : all) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    }
    if (stops.isEmpty())
        return false;
    QWidget* focused = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && at < 0 && focused; ++i) {
        if (stops.at(i) == focused || stops.at(i)->isAncestorOf(focused))
            at = i;
    }
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* target = stops.at(to);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Every scroll area on the way shows the stop, as Tab inside one does.
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target);
    }
    return true;
}
