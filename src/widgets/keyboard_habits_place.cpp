#include "widgets/keyboard_habits.h"

#include "widgets/keyboard_habits_internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

// Where the focus goes when the control that holds it goes away, the keeping
// of the person's place while something else has the keys (a dialog, the
// drawer, a page on top), and how the keys are given back.

using namespace keyboard_habits::detail;

namespace {

bool within(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

// A widget that can hold the focus for `gone`: on show, switched on, and not
// part of what went away.
bool standsFor(const QWidget* w, const QWidget* gone)
{
    return w && w != gone && !gone->isAncestorOf(w) && w->isVisible() && w->isEnabled();
}

// The nearest container above `gone` that holds the person's place and still
// stands, or its stand-in.
QWidget* placeFor(QWidget* gone)
{
    for (QWidget* w = gone; w; w = w->parentWidget()) {
        if (const Known* known = knownOf(w); known && known->holdsPlace) {
            if (standsFor(w, gone))
                return w;
            QWidget* standIn = known->standIn ? known->standIn() : nullptr;
            if (standsFor(standIn, gone))
                return standIn;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// The nearest container above `control` that holds the person's place.
QWidget* holderAbove(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (holdsAPlace(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// The person's place at `control`, held by `holder`: what the control shows,
// where its record stands in the holder, and the stops beside it outside
// `gone` (what goes away with it).
keyboard_habits::Place placeAt(QWidget* control, QWidget* holder, const QWidget* gone)
{
    keyboard_habits::Place p;
    p.control = control;
    p.record = keyboard_habits::recordOf(control);
    p.action = keyboard_habits::actionOf(control);
    p.words = wordsOf(control);
    p.kind = control->metaObject();
    p.name = control->objectName();
    p.holder = holder;
    if (holder)
        p.held = standingIn(control, holder);
    standingNeighbours(control, gone, p.before, p.after);
    return p;
}

// Whether `holder` holds the keys for the control `kept` names.
bool holdsFor(const QWidget* holder, const keyboard_habits::Place& kept)
{
    const Known* known = knownOf(holder);
    if (!known || !known->holdsPlace || !known->holding.namesControl())
        return false;
    const keyboard_habits::Place& holding = known->holding;
    if (kept.control && holding.control == kept.control)
        return true;
    return !kept.record.isEmpty() && holding.record == kept.record && holding.action == kept.action;
}

// A hand-back not over yet: the control the keys go back to is switched off
// only until the work it started ends, or is being built anew with its list
// (reloaded after what it opened saved). While a container holds the keys
// for it, the control takes them back the moment it stands again, still the
// same control: on again, or built anew for its record. It ends as soon as
// the keys go anywhere else, so a control that stands again later never
// takes a focus the person has moved on. One at a time: there is one focus.
class ReturnUnderWay final : public QObject {
public:
    static void start(const keyboard_habits::Place& kept)
    {
        delete current();
        if (kept.namesControl())
            current() = new ReturnUnderWay(kept);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::EnabledChange) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focused = QApplication::focusWidget();
        if (!w->isVisible() || !w->isEnabled() || !focused || focused == w || !holdsFor(focused, m_kept)
            || !m_kept.isStill(w))
            return false;
        w->setFocus(Qt::OtherFocusReason);
        // Into view once its page has laid it out.
        QTimer::singleShot(0, this, [target = QPointer<QWidget>(w)] {
            if (target && target->hasFocus())
                showInScrollAreas(target);
        });
        return false;
    }

private:
    explicit ReturnUnderWay(const keyboard_habits::Place& kept)
        : QObject(qApp)
        , m_kept(kept)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && !holdsFor(now, m_kept) && !m_kept.isStill(now))
                deleteLater();
        });
    }

    static QPointer<ReturnUnderWay>& current()
    {
        static QPointer<ReturnUnderWay> one;
        return one;
    }

    keyboard_habits::Place m_kept;
};

} // namespace

// ---- what a control shows ------------------------------------------------------------

namespace {

// `widget` now shows `value` as its record or its action (`what`). One whose
// record or action changes under the focus is another control to the
// person: its focus goes to its place.
void nowShows(QWidget* widget, std::optional<QString> Known::*what, const QString& value)
{
    const std::optional<QString> before = know(widget).*what;
    if (before && *before != value)
        keyboard_habits::handFocusOn(widget);
    know(widget).*what = value;
}

} // namespace

void keyboard_habits::showsRecord(QWidget* widget, const QString& key) { nowShows(widget, &Known::record, key); }

QString keyboard_habits::recordOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const Known* known = knownOf(w); known && known->record)
            return *known->record;
        if (w->isWindow())
            break;
    }
    return QString();
}

void keyboard_habits::showsAction(QWidget* control, const QString& action) { nowShows(control, &Known::action, action); }

QString keyboard_habits::actionOf(const QWidget* control)
{
    const Known* known = control ? knownOf(control) : nullptr;
    return known && known->action ? *known->action : QString();
}

QString keyboard_habits::detail::wordsOf(const QWidget* w)
{
    QString words;
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        words = button->text() + QLatin1Char('\n') + button->toolTip();
    // An on/off control (a switch) says by its state what a press does.
    const QVariant on = w->property("checked");
    if (on.isValid())
        words += on.toBool() ? QStringLiteral("\non") : QStringLiteral("\noff");
    return words;
}

void keyboard_habits::loadsThePage(QWidget* control) { know(control).loadsPage = true; }

// ---- a control that goes away --------------------------------------------------------

QRect keyboard_habits::detail::standingIn(const QWidget* widget, const QWidget* holder)
{
    const QWidget* shown = widget;
    for (const QWidget* w = widget; w && w != holder; w = w->parentWidget()) {
        if (const Known* known = knownOf(w); known && known->record) {
            shown = w;
            break;
        }
    }
    QPoint at;
    const QWidget* w = shown;
    for (; w && w != holder; w = w->parentWidget()) {
        if (w->isWindow())
            return QRect();
        at += w->pos();
    }
    return w == holder ? QRect(at, shown->size()) : QRect();
}

void keyboard_habits::detail::hold(QWidget* holder, Place kept)
{
    if (Known* known = knownOf(holder); known && known->holdsPlace) {
        kept.holder = holder;
        known->holding = std::move(kept);
    }
    holder->setFocus(Qt::OtherFocusReason);
}

// The focus of a deleted control: Qt lets it go (nothing holds it); its
// place takes it once the deletion is over. The places above it are kept by
// address (a parent may be on its way out too, when no pointer to it may be
// taken) and looked up again afterwards: one destroyed meanwhile is no place.
void keyboard_habits::detail::placeFocusOfDeleted(QWidget* old, QWidget* now)
{
    if (!old || now)
        return;
    QList<const QWidget*> candidates;
    QHash<const QWidget*, QRect> held;
    for (QWidget* w = old->parentWidget(); w; w = w->parentWidget()) {
        if (holdsAPlace(w)) {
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
            if (!holdsAPlace(address))
                continue;
            auto* holder = const_cast<QWidget*>(address);
            if (holder->isVisible() && holder->isEnabled() && holder->window()->isActiveWindow()) {
                keyboard_habits::Place kept;
                kept.record = record;
                kept.held = held.value(address);
                hold(holder, kept);
                return;
            }
        }
    });
}

void keyboard_habits::holdsPlace(QWidget* container, std::function<QWidget*()> standIn)
{
    Known& known = know(container);
    known.holdsPlace = true;
    known.standIn = std::move(standIn);
}

void keyboard_habits::handFocusOn(QWidget* gone)
{
    QWidget* focused = QApplication::focusWidget();
    if (!gone || !focused || (focused != gone && !gone->isAncestorOf(focused)))
        return;
    if (const Known* known = knownOf(focused); known && known->loadsPage) {
        // A Retry gone as the page's content comes: the page holds the
        // focus as a page just shown does, and Tab reads into its content.
        for (QWidget* root = focusRootOf(focused); root; root = focusRootOf(root->parentWidget())) {
            if (standsFor(root, gone)) {
                holdPage(root);
                return;
            }
        }
    }
    QWidget* holder = placeFor(gone);
    if (!holder) {
        focused->clearFocus();
        return;
    }
    Place kept;
    if (const Known* was = knownOf(focused); was && was->holdsPlace && was->holding.namesControl()) {
        // A container that goes while it holds the focus for a control
        // passes on where that control was.
        kept = was->holding;
        kept.held = kept.control ? standingIn(kept.control, holder) : QRect();
    } else {
        kept = placeAt(focused, holder, gone);
    }
    hold(holder, kept);
}

// ---- where the person is -------------------------------------------------------------

keyboard_habits::Place keyboard_habits::Place::here()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return {};
    if (const Known* known = knownOf(focused); known && known->holdsPlace && known->holding.namesControl()) {
        // A container holding the focus for a control gone away: that
        // control, should it stand again, is where the person was.
        return known->holding;
    }
    return of(focused);
}

keyboard_habits::Place keyboard_habits::Place::of(QWidget* control)
{
    if (!control)
        return {};
    if (holdsAPlace(control)) {
        // A container holding the focus for itself: it is where the person was.
        Place p;
        p.holder = control;
        return p;
    }
    // A press on a control's part (a tile's title) is a press on the control.
    for (QWidget* w = control; w && !w->isWindow() && !holdsAPlace(w); w = w->parentWidget()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            control = w;
            break;
        }
    }
    return placeAt(control, holderAbove(control), nullptr);
}

keyboard_habits::Place keyboard_habits::Place::hereOrPressedIn(const QWidget* window)
{
    if (QApplication::focusWidget() || byKey())
        return here();
    QWidget* pressed = habits().pressed;
    if (!pressed || !window || pressed->window() != window)
        return {};
    Place p = of(pressed);
    p.fromPointer = true;
    return p;
}

bool keyboard_habits::Place::isStill(const QWidget* w) const
{
    if (!w)
        return false;
    // The control itself, or one built anew for its record: a stop of the
    // same kind and name.
    const bool same = w == control
                   || (!record.isEmpty() && kind && w->metaObject() == kind && w->objectName() == name
                       && (w->focusPolicy() & Qt::TabFocus));
    return same && recordOf(w) == record && actionOf(w) == action && wordsOf(w) == words;
}

QWidget* keyboard_habits::detail::standingFor(const Place& kept, const QList<QWidget*>& stops)
{
    const bool listed = kept.control && stops.contains(kept.control) && recordOf(kept.control) == kept.record;
    if (listed && kept.control->isVisible())
        return kept.control;
    if (!kept.record.isEmpty() && kept.kind) {
        for (QWidget* w : stops) {
            if (w != kept.control && w->isVisible() && w->metaObject() == kept.kind && w->objectName() == kept.name
                && recordOf(w) == kept.record)
                return w;
        }
    }
    // A part of a record that is no stop itself (a card's heading the
    // pointer chose): the record's first stop, wherever it stands now.
    if (!kept.record.isEmpty() && kept.control && !(kept.control->focusPolicy() & Qt::TabFocus)) {
        for (QWidget* w : stops) {
            if (isTabStop(w) && recordOf(w) == kept.record)
                return w;
        }
    }
    return listed ? kept.control.data() : nullptr;
}

bool keyboard_habits::Place::giveBack(const GiveBack& how) const
{
    const auto allowed = [&](QWidget* w) { return !how.allowed || how.allowed(w); };
    QWidget* holderNow = how.holder ? how.holder : holder.data();
    // The control, or one built anew for its record on the page meanwhile.
    QWidget* same = control && control->isVisible() && isStill(control) && allowed(control) ? control.data() : nullptr;
    if (!same && !record.isEmpty()) {
        QWidget* root = holderNow ? focusRootOf(holderNow) : nullptr;
        for (QWidget* w : root ? stopsOfRoot(root) : QList<QWidget*>()) {
            if (w->isVisible() && isStill(w) && allowed(w)) {
                same = w;
                break;
            }
        }
    }
    // Until the page has settled (its list built anew), the control takes
    // the keys back as it stands again.
    if (how.wait == GiveBack::Wait::untilMovedOn)
        ReturnUnderWay::start(*this);
    if (same && same->isEnabled()) {
        same->setFocus(Qt::OtherFocusReason);
        // A control the page has scrolled partly out of view meanwhile (a
        // card's button under the page's edge) comes back into view with it.
        showInScrollAreas(same);
        return true;
    }
    if (!holderNow || !holderNow->isVisible() || !holderNow->isEnabled() || !allowed(holderNow))
        return false;
    // The holder holds the keys for it, as if it had just gone away.
    if (!holdsAPlace(holderNow))
        holdsPlace(holderNow);
    hold(holderNow, *this);
    // Switched off only until the work it started ends (the dialog it opened
    // has just closed without acting): it takes the keys back the moment it
    // is on again, unless they have moved on meanwhile.
    if (same && how.wait == GiveBack::Wait::whileOff)
        ReturnUnderWay::start(*this);
    return true;
}

bool keyboard_habits::Place::holdPlace(QWidget* holderNow) const
{
    QWidget* h = holderNow ? holderNow : holder.data();
    if (!h || !h->isVisible() || !h->isEnabled())
        return false;
    if (!holdsAPlace(h))
        holdsPlace(h);
    hold(h, *this);
    return true;
}

// ---- page changes ----------------------------------------------------------------------

namespace {

// The outermost focus root of `page` (the page's frame), or none.
QWidget* pageFrameOf(QWidget* page)
{
    QList<QWidget*> level{page};
    while (!level.isEmpty()) {
        QList<QWidget*> below;
        for (QWidget* w : std::as_const(level)) {
            if (isFocusRoot(w))
                return w;
            for (QObject* child : w->children()) {
                if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow() && !c->isHidden())
                    below << c;
            }
        }
        level = below;
    }
    return nullptr;
}

QString persistentName(const QWidget* w)
{
    const Known* known = knownOf(w);
    return known ? known->persistsAs : QString();
}

// The control of `page` that stands in the place of the one named `name`.
QWidget* persistentIn(QWidget* page, const QString& name)
{
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (persistentName(w) == name && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

// Whether a page change may move the focus: it is on one of the two pages,
// or nowhere (not in a dialog over them, say).
bool focusIsOnPages(const QWidget* a, const QWidget* b)
{
    QWidget* focused = QApplication::focusWidget();
    return !focused || within(focused, a) || within(focused, b);
}

} // namespace

void keyboard_habits::persistsAcrossPages(QWidget* control, const QString& name) { know(control).persistsAs = name; }

void keyboard_habits::framesThePage(QWidget* part) { know(part).framesPage = true; }

bool keyboard_habits::detail::isFrameControl(const QWidget* w)
{
    if (!persistentName(w).isEmpty())
        return true;
    for (; w; w = w->parentWidget()) {
        if (const Known* known = knownOf(w); known && known->framesPage)
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

void keyboard_habits::holdPage(QWidget* page)
{
    if (!page)
        return;
    QWidget* frame = pageFrameOf(page);
    if (!frame && holdsAPlace(page))
        frame = page;
    if (!frame) {
        // Nothing on it holds the person's place: the focus goes, and Tab
        // starts on the page shown.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return;
    }
    hold(frame, Place());
}

void keyboard_habits::pageOpens(QWidget* page, QWidget* below)
{
    if (!page || !focusIsOnPages(page, below))
        return;
    Opener opener;
    QWidget* focused = QApplication::focusWidget();
    if (within(focused, below)) {
        opener.where = Place::here();
        opener.byKey = byKey();
    } else if (QWidget* pressed = habits().pressed; !byKey() && within(pressed, below)) {
        // Opened by the pointer, with the focus let go: the page below keeps
        // the place that was chosen, for the keys to read on from.
        opener.where = Place::of(pressed);
    }
    know(page).opener = opener;
    // Chosen by key from the controls every page shows (the side panel): the
    // new page's own control of that name keeps the ring.
    if (opener.byKey && focused) {
        const QString name = persistentName(focused);
        if (QWidget* same = name.isEmpty() ? nullptr : persistentIn(page, name)) {
            same->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    holdPage(page);
}

void keyboard_habits::pageReturns(QWidget* page, QWidget* closing)
{
    Known* known = closing ? knownOf(closing) : nullptr;
    const Opener opener = known && known->opener ? *std::exchange(known->opener, std::nullopt) : Opener();
    if (!page || !focusIsOnPages(page, closing) || within(QApplication::focusWidget(), page))
        return;
    QWidget* frame = pageFrameOf(page);
    // Opened by key: the opener takes the keys back, also once its list is
    // built anew; else the page holds them for it.
    const bool given = opener.where.isEmpty() ? false
                     : opener.byKey ? opener.where.giveBack({.holder = frame, .wait = Place::GiveBack::Wait::untilMovedOn})
                                    : opener.where.holdPlace(frame);
    if (!given)
        holdPage(page);
}

// ---- dialogs, panels and fields ------------------------------------------------------

namespace {

QWidget* dialogFocusStart(QDialog* dialog)
{
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                        || qobject_cast<QPlainTextEdit*>(w)
                        || (qobject_cast<QTextEdit*>(w) && !static_cast<QTextEdit*>(w)->isReadOnly());
        if (field && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) && w->isEnabled())
            return w;
    }
    return dialog;
}

} // namespace

void keyboard_habits::enterDialog(QDialog* dialog)
{
    // A dialog that placed the focus itself while opening keeps it there.
    if (!within(QApplication::focusWidget(), dialog))
        dialogFocusStart(dialog)->setFocus(Qt::OtherFocusReason);
}

void keyboard_habits::leaveDialog(QWidget* closing, QDialog* below, const Place& before, bool nothingDone)
{
    QWidget* now = QApplication::focusWidget();
    if (now && !within(now, closing))
        return; // the person has put it elsewhere
    const auto allowed = [&](QWidget* w) { return w->window() == closing->window() && (!below || within(w, below)); };
    // Opened by a click: the place the pointer chose holds the keys, with no
    // ring, so the next Tab reads on from there (a card gone meanwhile: from
    // where it stood) instead of from the window's first stop.
    const bool given = before.fromPointer
        ? !below && before.holdPlace()
        : before.giveBack({.allowed = allowed,
                           .wait = nothingDone ? Place::GiveBack::Wait::whileOff : Place::GiveBack::Wait::never});
    if (given)
        return;
    if (below) {
        dialogFocusStart(below)->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (now)
        now->clearFocus();
}

void keyboard_habits::keepFocusIn(QDialog* dialog, QWidget* now, const std::function<bool(QWidget*)>& except)
{
    if (!dialog || !now || within(now, dialog) || (except && except(now)))
        return;
    QPointer<QDialog> top(dialog);
    QTimer::singleShot(0, dialog, [top] {
        if (top)
            dialogFocusStart(top)->setFocus(Qt::OtherFocusReason);
    });
}

std::optional<keyboard_habits::Place> keyboard_habits::enterPanel(QWidget* panel)
{
    if (within(QApplication::focusWidget(), panel))
        return std::nullopt;
    const Place before = Place::here();
    const QList<QWidget*> stops = tabStopsInReadingOrder(panel);
    const auto first = std::find_if(
        stops.cbegin(), stops.cend(), [panel](QWidget* w) { return w->isVisibleTo(panel) && w->isEnabled(); });
    if (byKey() && first != stops.cend())
        (*first)->setFocus(Qt::TabFocusReason);
    else
        holdPage(panel);
    return before;
}

void keyboard_habits::leavePanel(QWidget* panel, QWidget* page, const Place& before)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && !within(focused, panel))
        return;
    const QPointer<QWidget> guarded = panel;
    if (!before.giveBack({.allowed = [guarded](QWidget* w) { return !within(w, guarded); }}))
        holdPage(page);
}

void keyboard_habits::enterField(QWidget* field)
{
    if (field && field->isVisible() && field->isEnabled())
        field->setFocus(Qt::OtherFocusReason);
}
