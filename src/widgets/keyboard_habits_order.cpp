#include "widgets/keyboard_habits.h"

#include "widgets/keyboard_habits_internal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QScrollArea>
#include <QSet>

#include <algorithm>

// Tab and Shift+Tab: the stops of a page or dialog in reading order, and the
// walk from the stop that holds the focus (or from where the person was).

using namespace keyboard_habits::detail;

bool keyboard_habits::detail::isTabStop(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

void keyboard_habits::detail::showInScrollAreas(QWidget* target)
{
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target);
    }
}

namespace {

// Tab along the window's focus chain, kept within `root`.
bool focusNextInChain(QWidget* root, bool next)
{
    QWidget* focused = QApplication::focusWidget();
    QWidget* start = focused && (focused == root || root->isAncestorOf(focused)) ? focused : root;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w && w != start && root->isAncestorOf(w) && isTabStop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

QList<QWidget*> stopsOf(QWidget* root, const FocusRoot& info)
{
    return info.stops ? info.stops() : keyboard_habits::tabStopsInReadingOrder(root);
}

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
        const Known* known = knownOf(widget);
        if (!known || !known->stopsInside)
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

void keyboard_habits::hasStopsInside(QWidget* stop) { know(stop).stopsInside = true; }

void keyboard_habits::setFocusRoot(QWidget* root, TabWalk walk, std::function<QList<QWidget*>()> stops)
{
    know(root).root = FocusRoot{walk, std::move(stops)};
    holdsPlace(root);
}

bool keyboard_habits::handsOnGoneFocus(QWidget* root)
{
    QWidget* focused = QApplication::focusWidget();
    const bool inside = focused && (focused == root || root->isAncestorOf(focused));
    if (!inside || (focused->isVisible() && focused->isEnabled()))
        return false;
    handFocusOn(focused);
    return true;
}

bool keyboard_habits::focusNextPrevChild(QWidget* root, bool next)
{
    // Not a Tab: Qt asks where the focus of a control hidden or switched off
    // should go. False keeps a scroll area that passed the question up from
    // scrolling to the place (Qt then lets go of a control switched off,
    // which no longer holds the focus).
    if (handsOnGoneFocus(root))
        return false;
    const Known* known = knownOf(root);
    const FocusRoot info = known && known->root ? *known->root : FocusRoot();
    if (info.walk == TabWalk::focusChain)
        return focusNextInChain(root, next);
    focusNextOf(stopsOf(root, info), next);
    return true;
}

namespace {

void focusAsTab(QWidget* target, bool next)
{
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    showInScrollAreas(target);
}

// A Tab from `place`, which holds the focus of a control whose record stood
// at `held` and has gone (hidden, reused for another record, deleted): the
// walk reads on from that spot, so the record that took its place (the next
// card, moved up) is the next stop, and Shift+Tab reaches the record before
// it. The place's records are compared by where they stand, top to bottom,
// then left to right, as a list or a grid of cards reads. False when no
// stop of the place follows (or precedes) the spot: the walk then goes on
// after (or before) the place.
bool focusFromWhereItStood(QWidget* place, const QRect& held, const QList<QWidget*>& all, bool next)
{
    const auto before = [&](QWidget* stop) {
        const QRect r = standingIn(stop, place);
        return r.y() != held.y() ? r.y() < held.y() : r.x() < held.x();
    };
    const qsizetype count = all.size();
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (!place->isAncestorOf(all.at(i)))
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return false;
    for (qsizetype k = 0; k <= last - first; ++k) {
        QWidget* stop = all.at(next ? first + k : last - k);
        if (isTabStop(stop) && before(stop) != next) {
            focusAsTab(stop, next);
            return true;
        }
    }
    // Nothing of the place there: on from the place's end, round to the
    // start. Round past the page's end, the walk reads on in the page's
    // content, past the frame's own stops (the side panel, the app bar), as
    // Tab into a page does: the place is the page's, and its side panel's
    // first entry is no place the person left.
    for (int pass = next ? 0 : 1; pass < 2; ++pass) {
        for (qsizetype k = 1; k < count; ++k) {
            QWidget* stop = all.at(next ? (last + k) % count : (first - k + count) % count);
            if (isTabStop(stop) && !place->isAncestorOf(stop) && (pass == 1 || !isFrameControl(stop))) {
                focusAsTab(stop, next);
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool keyboard_habits::focusNextOf(const QList<QWidget*>& all, bool next)
{
    QWidget* focused = QApplication::focusWidget();
    // From a place that holds the focus of a control gone away, the walk
    // reads on from where the control stood:
    // - the control itself when it stands there again showing its record
    //   (with the same action or a new one: a relabelled button is the next
    //   stop, ringed);
    // - in a list of records, whatever record stands where its record stood
    //   (the card that moved up into a card's place);
    // - else the stop that stood beside it and still stands: what has taken
    //   the control's place since (the page's content loaded in place of a
    //   Retry) comes next.
    QWidget* anchor = focused;
    bool fromAnchor = false; // the anchor, a stop of the list, is the first to try
    if (const Known* known = focused ? knownOf(focused) : nullptr; known && known->holdsPlace) {
        const Place& kept = known->holding;
        // The control itself, or one built anew for its record.
        QWidget* control = standingFor(kept, all);
        QWidget* side = next ? kept.before.data() : kept.after.data();
        // A page or dialog lays out more than one column of stops, and its
        // stops read in its own order, not by where they stand: only a list
        // of records is read by place.
        const bool readByPlace = !kept.record.isEmpty() && kept.held.isValid() && !known->root;
        if (control && control->isVisible()) {
            // In a list the control now stands where it stood, and is the
            // next stop; a page (a frame holding the focus for the control
            // that opened what closed) reads on past it.
            anchor = control;
            fromAnchor = !known->root;
        } else if (readByPlace) {
            if (focusFromWhereItStood(focused, kept.held, all, next))
                return true;
        } else if (side && isTabStop(side) && all.contains(side)) {
            anchor = side;
        } else if (control) {
            anchor = control;
        }
    }
    const qsizetype count = all.size();
    qsizetype at = -1;
    bool before = false; // the anchor is a container: the walk starts at its first stop
    // The anchor itself, else the stop that holds it (a stop may hold stops
    // of its own, listed after it).
    for (qsizetype i = 0; i < count && at < 0 && anchor; ++i) {
        if (all.at(i) == anchor)
            at = i;
    }
    for (qsizetype i = 0; i < count && at < 0 && anchor; ++i) {
        if (all.at(i)->isAncestorOf(anchor))
            at = i;
    }
    for (qsizetype i = 0; i < count && at < 0 && anchor; ++i) {
        if (anchor->isAncestorOf(all.at(i))) {
            at = i;
            before = true;
        }
    }
    // Into a page that holds the focus itself: past the frame's own stops
    // (the side panel, the app bar), which are not the page's content.
    const bool intoPage = before && next;
    for (int pass = intoPage ? 0 : 1; pass < 2; ++pass) {
        for (qsizetype k = fromAnchor ? 0 : 1; k <= count; ++k) {
            qsizetype to;
            if (at < 0)
                to = next ? k - 1 : count - k;
            else if (before)
                to = next ? (at + k - 1) % count : (at - k + count) % count;
            else
                to = next ? (at + k) % count : (at - k + count) % count;
            if (to < 0 || to >= count)
                continue;
            QWidget* target = all.at(to);
            if (!isTabStop(target) || (pass == 0 && isFrameControl(target)))
                continue;
            focusAsTab(target, next);
            return true;
        }
    }
    return false;
}

QWidget* keyboard_habits::detail::focusRootOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (isFocusRoot(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QList<QWidget*> keyboard_habits::detail::stopsOfRoot(QWidget* root)
{
    const Known* known = knownOf(root);
    return stopsOf(root, known && known->root ? *known->root : FocusRoot());
}

bool keyboard_habits::detail::tabFrom(QWidget* from, bool next)
{
    QWidget* root = focusRootOf(from->parentWidget());
    return root && keyboard_habits::focusNextPrevChild(root, next);
}

void keyboard_habits::detail::standingNeighbours(QWidget* control, const QWidget* gone, QPointer<QWidget>& before,
                                                 QPointer<QWidget>& after)
{
    before = after = nullptr;
    QWidget* root = focusRootOf(control);
    if (!root || knownOf(root)->root->walk != TabWalk::readingOrder)
        return;
    const QList<QWidget*> stops = stopsOfRoot(root);
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i) {
        if (stops.at(i) == control || stops.at(i)->isAncestorOf(control))
            at = i;
    }
    if (at < 0)
        return;
    const auto stands = [gone](QWidget* w) { return isTabStop(w) && w != gone && !(gone && gone->isAncestorOf(w)); };
    for (qsizetype i = at - 1; i >= 0 && !before; --i) {
        if (stands(stops.at(i)))
            before = stops.at(i);
    }
    for (qsizetype i = at + 1; i < stops.size() && !after; ++i) {
        if (stands(stops.at(i)))
            after = stops.at(i);
    }
}
