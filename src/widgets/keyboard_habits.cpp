#include "widgets/keyboard_habits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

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

// ---- what the habits know of widgets ----------------------------------------------------
//
// Kept by address and dropped when the widget is destroyed: a widget is
// looked up while it is being destroyed, when nothing of it may be asked.

struct FocusRoot {
    keyboard_habits::TabWalk walk;
    std::function<QList<QWidget*>()> stops;
};

struct Place {
    std::function<QWidget*()> standIn;
    // The control whose focus this place took last, the record and the
    // action it showed, and where its record stood in the place then.
    QPointer<QWidget> control;
    QString record;
    QString action;
    QRect held;
};

QHash<const QWidget*, FocusRoot>& focusRoots()
{
    static QHash<const QWidget*, FocusRoot> roots;
    return roots;
}

QHash<const QWidget*, Place>& places()
{
    static QHash<const QWidget*, Place> all;
    return all;
}

constexpr const char* kRecordProperty = "ovenlarkRecord";
constexpr const char* kActionProperty = "ovenlarkAction";

// Where `widget` stands in `place`, as a walk from the place reads it: the
// widget showing its record (a card), or the widget itself when it shows
// none. Read from positions alone, so it may be asked of a widget being
// deleted. Empty when `place` is not above it.
QRect standingIn(const QWidget* widget, const QWidget* place)
{
    const QWidget* holder = widget;
    for (const QWidget* w = widget; w && w != place; w = w->parentWidget()) {
        if (w->property(kRecordProperty).isValid()) {
            holder = w;
            break;
        }
    }
    QPoint at;
    const QWidget* w = holder;
    for (; w && w != place; w = w->parentWidget()) {
        if (w->isWindow())
            return QRect();
        at += w->pos();
    }
    return w == place ? QRect(at, holder->size()) : QRect();
}

// The place now holds the focus for `control`, which went away from `held`.
void rememberGone(QWidget* place, QWidget* control, const QString& record, const QString& action, const QRect& held)
{
    const auto it = places().find(place);
    if (it == places().end())
        return;
    it->control = control;
    it->record = record;
    it->action = action;
    it->held = held;
}
constexpr const char* kStopsInsideProperty = "ovenlarkStopsInside";

// A widget that can hold the focus for `gone`: on show, switched on, and not
// part of what went away.
bool standsFor(const QWidget* w, const QWidget* gone)
{
    return w && w != gone && !gone->isAncestorOf(w) && w->isVisible() && w->isEnabled();
}

// The nearest place above `gone` (or its own stand-in) that still stands.
QWidget* placeFor(QWidget* gone)
{
    for (QWidget* w = gone; w; w = w->parentWidget()) {
        const auto it = places().constFind(w);
        if (it != places().constEnd()) {
            if (standsFor(w, gone))
                return w;
            QWidget* standIn = it->standIn ? it->standIn() : nullptr;
            if (standsFor(standIn, gone))
                return standIn;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool isTabStop(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

void showInScrollAreas(QWidget* target)
{
    // Every scroll area on the way shows the stop, as Tab inside one does.
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target);
    }
}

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

// The focus of a deleted control: Qt lets it go (nothing holds it); its
// place takes it once the deletion is over. The places above it are kept by
// address (a parent may be on its way out too, when no pointer to it may be
// taken) and looked up again afterwards: one destroyed meanwhile is no place.
void placeFocusOfDeleted(QWidget* old, QWidget* now)
{
    if (!old || now)
        return;
    QList<const QWidget*> candidates;
    QHash<const QWidget*, QRect> held;
    for (QWidget* w = old->parentWidget(); w; w = w->parentWidget()) {
        if (places().contains(w)) {
            candidates << w;
            held.insert(w, standingIn(old, w));
        }
        if (w->isWindow())
            break;
    }
    if (candidates.isEmpty())
        return;
    const QPointer<QWidget> was(old);
    const QString record = keyboard_habits::recordOf(old);
    QTimer::singleShot(0, qApp, [was, candidates, held, record] {
        // Still there: the focus was let go (a click beside, another window), not deleted.
        if (was || QApplication::focusWidget())
            return;
        for (const QWidget* address : candidates) {
            if (!places().contains(address))
                continue;
            auto* place = const_cast<QWidget*>(address);
            if (place->isVisible() && place->isEnabled() && place->window()->isActiveWindow()) {
                rememberGone(place, nullptr, record, QString(), held.value(address));
                place->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    });
}

// Tab pressed while no control holds the focus goes to the window itself,
// which would walk the window's focus chain (the order widgets were made
// in): the page on show takes it instead, and starts from its first stop.
class TabFromNowhere final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || QApplication::focusWidget())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!window->isWindow() || !tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // A dialog over the page keeps its own keys.
        for (QDialog* dialog : window->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return false;
        }
        QWidget* page = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (focusRoots().contains(w) && w->isVisible())
                page = w;
        }
        const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        return page && keyboard_habits::focusNextPrevChild(page, next);
    }
};

QPointer<QObject>& installedSlot()
{
    static QPointer<QObject> installed;
    return installed;
}

} // namespace

void keyboard_habits::install()
{
    if (installedSlot() || !qApp)
        return;
    auto* habits = new QObject(qApp);
    installedSlot() = habits;
    qApp->installEventFilter(new ReturnPressesButtons(habits));
    qApp->installEventFilter(new TabFromNowhere(habits));
    QObject::connect(qApp, &QApplication::focusChanged, habits, &placeFocusOfDeleted);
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
        if (!widget->property(kStopsInsideProperty).toBool())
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

void keyboard_habits::hasStopsInside(QWidget* stop)
{
    stop->setProperty(kStopsInsideProperty, true);
}

void keyboard_habits::setFocusRoot(QWidget* root, TabWalk walk, std::function<QList<QWidget*>()> stops)
{
    if (!focusRoots().contains(root))
        QObject::connect(root, &QObject::destroyed, qApp, [root] { focusRoots().remove(root); });
    focusRoots().insert(root, FocusRoot{walk, std::move(stops)});
    holdsPlace(root);
}

bool keyboard_habits::focusNextPrevChild(QWidget* root, bool next)
{
    QWidget* focused = QApplication::focusWidget();
    const bool inside = focused && (focused == root || root->isAncestorOf(focused));
    if (inside && (!focused->isVisible() || !focused->isEnabled())) {
        // Not a Tab: Qt asks where the focus of a control hidden or switched
        // off should go. False keeps a scroll area that passed the question
        // up from scrolling to the place (Qt then lets go of a control
        // switched off, which no longer holds the focus).
        handFocusOn(focused);
        return false;
    }
    const FocusRoot info = focusRoots().value(root, FocusRoot{TabWalk::readingOrder, {}});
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
    // Nothing of the place there: on from the place's end, round to the start.
    for (qsizetype k = 1; k < count; ++k) {
        QWidget* stop = all.at(next ? (last + k) % count : (first - k + count) % count);
        if (isTabStop(stop) && !place->isAncestorOf(stop)) {
            focusAsTab(stop, next);
            return true;
        }
    }
    return false;
}

} // namespace

bool keyboard_habits::focusNextOf(const QList<QWidget*>& all, bool next)
{
    QWidget* focused = QApplication::focusWidget();
    // From a place that holds the focus of a control gone away, the walk
    // reads on from where the control stood: the control itself when it
    // stands there again showing its record (with the same action or a new
    // one: a relabelled button is the next stop, ringed), or, when its
    // record has gone from there, whatever stands there now.
    QWidget* anchor = focused;
    bool fromAnchor = false; // the anchor, a stop of the list, is the first to try
    if (focused) {
        const auto it = places().constFind(focused);
        if (it != places().constEnd()) {
            const bool listed = it->control && all.contains(it->control.data()) && recordOf(it->control) == it->record;
            // A page or dialog lays out more than one column of stops, and its
            // stops read in its own order, not by where they stand: only a
            // list of records is read by place.
            const bool readByPlace = !it->record.isEmpty() && it->held.isValid() && !focusRoots().contains(focused);
            if (listed && it->control->isVisible()) {
                anchor = it->control;
                fromAnchor = true;
            } else if (readByPlace) {
                if (focusFromWhereItStood(focused, it->held, all, next))
                    return true;
            } else if (listed) {
                anchor = it->control;
            }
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
    for (qsizetype k = fromAnchor ? 0 : 1; k <= count; ++k) {
        qsizetype to;
        if (at < 0)
            to = next ? k - 1 : count - k;
        else if (before)
            to = next ? (at + k - 1) % count : (at - k + count) % count;
        else
            to = next ? (at + k) % count : (at - k + count) % count;
        QWidget* target = all.at(to);
        if (!isTabStop(target))
            continue;
        focusAsTab(target, next);
        return true;
    }
    return false;
}

void keyboard_habits::holdsPlace(QWidget* container, std::function<QWidget*()> standIn)
{
    if (!places().contains(container))
        QObject::connect(container, &QObject::destroyed, qApp, [container] { places().remove(container); });
    places()[container].standIn = std::move(standIn);
}

void keyboard_habits::showsRecord(QWidget* widget, const QString& key)
{
    const QVariant before = widget->property(kRecordProperty);
    if (before.isValid() && before.toString() != key)
        handFocusOn(widget);
    widget->setProperty(kRecordProperty, key);
}

QString keyboard_habits::recordOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant record = w->property(kRecordProperty);
        if (record.isValid())
            return record.toString();
        if (w->isWindow())
            break;
    }
    return QString();
}

void keyboard_habits::handFocusOn(QWidget* gone)
{
    QWidget* focused = QApplication::focusWidget();
    if (!gone || !focused || (focused != gone && !gone->isAncestorOf(focused)))
        return;
    QWidget* place = placeFor(gone);
    if (!place) {
        focused->clearFocus();
        return;
    }
    rememberGone(place, focused, recordOf(focused), actionOf(focused), standingIn(focused, place));
    place->setFocus(Qt::OtherFocusReason);
}

void keyboard_habits::showsAction(QWidget* control, const QString& action)
{
    const QVariant before = control->property(kActionProperty);
    if (before.isValid() && before.toString() != action)
        handFocusOn(control);
    control->setProperty(kActionProperty, action);
}

QString keyboard_habits::actionOf(const QWidget* control)
{
    return control ? control->property(kActionProperty).toString() : QString();
}

namespace {

// Waits for a control to be switched on again and hands it the focus then,
// while its place still holds the focus and the control still shows the
// record it showed. It goes as soon as the focus moves anywhere else, so a
// control switched on later never takes a focus the person has moved on.
class FocusBackWhenEnabled final : public QObject {
public:
    FocusBackWhenEnabled(QWidget* control, QWidget* place, QString record, QString action)
        : QObject(control)
        , m_control(control)
        , m_place(place)
        , m_record(std::move(record))
        , m_action(std::move(action))
    {
        control->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != m_place)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control && event->type() == QEvent::EnabledChange && m_control->isEnabled()) {
            m_control->removeEventFilter(this);
            if (m_place && QApplication::focusWidget() == m_place && m_control->isVisible()
                && keyboard_habits::recordOf(m_control) == m_record
                && keyboard_habits::actionOf(m_control) == m_action) {
                m_control->setFocus(Qt::OtherFocusReason);
                showInScrollAreas(m_control);
            }
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_place;
    QString m_record;
    QString m_action;
};

} // namespace

keyboard_habits::FocusReturn keyboard_habits::FocusReturn::here()
{
    FocusReturn r;
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return r;
    const auto it = places().constFind(focused);
    if (it != places().constEnd() && it->control) {
        // A place holding the focus for a control gone away: that control,
        // should it stand again, is where the person was.
        r.m_control = it->control;
        r.m_record = it->record;
        r.m_action = it->action;
        r.m_held = it->held;
        r.m_place = focused;
        return r;
    }
    r.m_control = focused;
    r.m_record = recordOf(focused);
    r.m_action = actionOf(focused);
    for (QWidget* w = focused->parentWidget(); w && !r.m_place; w = w->parentWidget()) {
        if (places().contains(w))
            r.m_place = w;
        if (w->isWindow())
            break;
    }
    if (r.m_place)
        r.m_held = standingIn(focused, r.m_place);
    return r;
}

bool keyboard_habits::FocusReturn::giveBack(const std::function<bool(QWidget*)>& allowed, bool nothingDone) const
{
    const auto stands = [&](QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && (!allowed || allowed(w));
    };
    const bool sameControl = m_control && m_control->isVisible() && recordOf(m_control) == m_record
                          && actionOf(m_control) == m_action && (!allowed || allowed(m_control));
    if (sameControl && m_control->isEnabled()) {
        m_control->setFocus(Qt::OtherFocusReason);
        // A control the page has scrolled partly out of view meanwhile (a
        // card's button under the page's edge) comes back into view with it.
        showInScrollAreas(m_control);
        return true;
    }
    if (stands(m_place)) {
        // The place holds it for the control, as if that had just gone away.
        if (m_control || m_held.isValid())
            rememberGone(m_place, m_control, m_record, m_action, m_held);
        m_place->setFocus(Qt::OtherFocusReason);
        if (sameControl && nothingDone) {
            // Switched off only until the work it started ends (the dialog it
            // opened has just closed without acting): it takes the focus back
            // the moment it is on again, unless the focus has moved on
            // meanwhile.
            new FocusBackWhenEnabled(m_control, m_place, m_record, m_action);
        }
        return true;
    }
    return false;
}
