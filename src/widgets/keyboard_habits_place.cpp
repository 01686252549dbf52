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

// Where the focus goes when the control that holds it goes away, and the
// keeping of the person's place while something else takes the keys.

using namespace keyboard_habits::detail;

QHash<const QWidget*, Place>& keyboard_habits::detail::places()
{
    static QHash<const QWidget*, Place> all;
    return all;
}

namespace {

constexpr const char* kRecordProperty = "ovenlarkRecord";
constexpr const char* kActionProperty = "ovenlarkAction";
constexpr const char* kLoadsPageProperty = "ovenlarkLoadsThePage";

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

} // namespace

QRect keyboard_habits::detail::standingIn(const QWidget* widget, const QWidget* place)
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

void keyboard_habits::detail::remember(QWidget* place, const Place& kept)
{
    const auto it = places().find(place);
    if (it == places().end())
        return;
    it->control = kept.control;
    it->record = kept.record;
    it->action = kept.action;
    it->words = kept.words;
    it->kind = kept.kind;
    it->name = kept.name;
    it->held = kept.held;
    it->before = kept.before;
    it->after = kept.after;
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
                Place kept;
                kept.record = record;
                kept.held = held.value(address);
                remember(place, kept);
                place->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    });
}

void keyboard_habits::loadsThePage(QWidget* control) { control->setProperty(kLoadsPageProperty, true); }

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
    if (focused->property(kLoadsPageProperty).toBool()) {
        // A Retry gone as the page's content comes: the page holds the
        // focus as a page just shown does, and Tab reads into its content.
        for (QWidget* root = focusRootOf(focused); root; root = focusRootOf(root->parentWidget())) {
            if (standsFor(root, gone)) {
                holdPage(root);
                return;
            }
        }
    }
    QWidget* place = placeFor(gone);
    if (!place) {
        focused->clearFocus();
        return;
    }
    Place kept;
    const auto was = places().constFind(focused);
    if (was != places().constEnd() && was->holdsForControl()) {
        // A place that goes while it holds the focus for a control passes on
        // where that control was.
        kept = *was;
        kept.held = kept.control ? standingIn(kept.control, place) : QRect();
    } else {
        kept.control = focused;
        kept.record = recordOf(focused);
        kept.action = actionOf(focused);
        kept.words = wordsOf(focused);
        kept.kind = focused->metaObject();
        kept.name = focused->objectName();
        kept.held = standingIn(focused, place);
        standingNeighbours(focused, gone, kept.before, kept.after);
    }
    remember(place, kept);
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

bool keyboard_habits::detail::stillTheSame(const QWidget* w, const Place& kept)
{
    if (!w)
        return false;
    // The control itself, or one built anew for its record: a stop of the
    // same kind and name.
    const bool same = w == kept.control
                   || (!kept.record.isEmpty() && kept.kind && w->metaObject() == kept.kind
                       && w->objectName() == kept.name && (w->focusPolicy() & Qt::TabFocus));
    return same && recordOf(w) == kept.record && actionOf(w) == kept.action && wordsOf(w) == kept.words;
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
    return listed ? kept.control.data() : nullptr;
}

namespace {

// Whether `holder` holds the focus for the control `kept` names.
bool holdsFor(const QWidget* holder, const Place& kept)
{
    const auto it = places().constFind(holder);
    if (it == places().constEnd() || !it->holdsForControl())
        return false;
    if (kept.control && it->control == kept.control)
        return true;
    return !kept.record.isEmpty() && it->record == kept.record && it->action == kept.action;
}

// A hand-back not over yet: the control the keys go back to is switched off
// only until the work it started ends, or is being built anew with its list
// (reloaded after what it opened saved). While a place holds the keys for
// it, the control takes them back the moment it stands again: on again, or
// built anew for its record. It ends as soon as the keys go anywhere else,
// so a control that stands again later never takes a focus the person has
// moved on. One at a time: there is one focus.
class ReturnUnderWay final : public QObject {
public:
    static void start(const Place& kept)
    {
        delete current();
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
            || !stillTheSame(w, m_kept))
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
    explicit ReturnUnderWay(const Place& kept)
        : QObject(qApp)
        , m_kept(kept)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && !holdsFor(now, m_kept) && !stillTheSame(now, m_kept))
                deleteLater();
        });
    }

    static QPointer<ReturnUnderWay>& current()
    {
        static QPointer<ReturnUnderWay> one;
        return one;
    }

    Place m_kept;
};

// Makes `place` hold the focus for the control `kept` names (none: for
// itself), with no ring.
void holdFor(QWidget* place, const Place& kept)
{
    remember(place, kept);
    place->setFocus(Qt::OtherFocusReason);
}

} // namespace

keyboard_habits::FocusReturn keyboard_habits::FocusReturn::here()
{
    FocusReturn r;
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return r;
    const auto it = places().constFind(focused);
    if (it != places().constEnd() && it->holdsForControl()) {
        // A place holding the focus for a control gone away: that control,
        // should it stand again, is where the person was.
        r.m_control = it->control;
        r.m_record = it->record;
        r.m_action = it->action;
        r.m_words = it->words;
        r.m_kind = it->kind;
        r.m_name = it->name;
        r.m_place = focused;
        r.m_held = it->held;
        r.m_before = it->before;
        r.m_after = it->after;
        return r;
    }
    return of(focused);
}

keyboard_habits::FocusReturn keyboard_habits::FocusReturn::of(QWidget* control)
{
    FocusReturn r;
    if (!control)
        return r;
    if (places().contains(control)) {
        // A place holding the focus for itself: it is where the person was.
        r.m_place = control;
        return r;
    }
    // A press on a control's part (a tile's title) is a press on the control.
    for (QWidget* w = control; w && !w->isWindow() && !places().contains(w); w = w->parentWidget()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            control = w;
            break;
        }
    }
    r.m_control = control;
    r.m_record = recordOf(control);
    r.m_action = actionOf(control);
    r.m_words = wordsOf(control);
    r.m_kind = control->metaObject();
    r.m_name = control->objectName();
    for (QWidget* w = control->parentWidget(); w && !r.m_place; w = w->parentWidget()) {
        if (places().contains(w))
            r.m_place = w;
        if (w->isWindow())
            break;
    }
    if (r.m_place)
        r.m_held = standingIn(control, r.m_place);
    standingNeighbours(control, nullptr, r.m_before, r.m_after);
    return r;
}

Place keyboard_habits::FocusReturn::kept() const
{
    Place p;
    p.control = m_control;
    p.record = m_record;
    p.action = m_action;
    p.words = m_words;
    p.kind = m_kind;
    p.name = m_name;
    p.held = m_held;
    p.before = m_before;
    p.after = m_after;
    return p;
}

keyboard_habits::FocusReturn keyboard_habits::FocusReturn::hereOrPressedIn(const QWidget* window)
{
    if (QApplication::focusWidget() || byKey())
        return here();
    QWidget* pressed = lastPressed();
    if (!pressed || !window || pressed->window() != window)
        return {};
    FocusReturn r = of(pressed);
    r.m_fromPointer = true;
    return r;
}

bool keyboard_habits::FocusReturn::giveBack(const std::function<bool(QWidget*)>& allowed, bool nothingDone) const
{
    const auto stands = [&](QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && (!allowed || allowed(w));
    };
    const bool sameControl = m_control && m_control->isVisible() && stillTheSame(m_control, kept())
                          && (!allowed || allowed(m_control));
    if (sameControl && m_control->isEnabled()) {
        m_control->setFocus(Qt::OtherFocusReason);
        // A control the page has scrolled partly out of view meanwhile (a
        // card's button under the page's edge) comes back into view with it.
        showInScrollAreas(m_control);
        return true;
    }
    if (stands(m_place)) {
        // The place holds it for the control, as if that had just gone away.
        holdFor(m_place, kept());
        if (sameControl && nothingDone) {
            // Switched off only until the work it started ends (the dialog it
            // opened has just closed without acting): it takes the focus back
            // the moment it is on again, unless the focus has moved on
            // meanwhile.
            ReturnUnderWay::start(kept());
        }
        return true;
    }
    return false;
}

bool keyboard_habits::FocusReturn::giveBackToControl(QWidget* holderWhileOff) const
{
    // Until the page has settled (its list reloaded, the work the control
    // started ended), the control takes the keys back as it stands again.
    ReturnUnderWay::start(kept());
    QWidget* control = m_control;
    if (!control || !control->isVisible() || !stillTheSame(control, kept())) {
        control = nullptr;
        // Built anew for its record meanwhile.
        for (QWidget* w : holderWhileOff ? stopsOfRoot(holderWhileOff) : QList<QWidget*>()) {
            if (w->isVisible() && stillTheSame(w, kept()))
                control = w;
        }
    }
    if (!control)
        return false;
    if (control->isEnabled()) {
        control->setFocus(Qt::OtherFocusReason);
        showInScrollAreas(control);
        return true;
    }
    return holderWhileOff && holdPlace(holderWhileOff);
}

bool keyboard_habits::FocusReturn::holdPlace(QWidget* holder) const
{
    QWidget* place = holder ? holder : m_place.data();
    if (!place || !place->isVisible() || !place->isEnabled())
        return false;
    if (!places().contains(place))
        holdsPlace(place);
    holdFor(place, kept());
    return true;
}

// ---- page changes ----------------------------------------------------------------------

namespace {

constexpr const char* kPersistentProperty = "ovenlarkPersistsAs";
constexpr const char* kFramesProperty = "ovenlarkFramesThePage";

// Where the person was on the page below a page, kept until that page closes.
struct Opener {
    keyboard_habits::FocusReturn where;
    bool byKey = false;
};

QHash<const QWidget*, Opener>& openers()
{
    static QHash<const QWidget*, Opener> all;
    return all;
}

bool within(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

// The outermost focus root of `page` (the page's frame), or none.
QWidget* pageFrameOf(QWidget* page)
{
    QList<QWidget*> level{page};
    while (!level.isEmpty()) {
        QList<QWidget*> below;
        for (QWidget* w : std::as_const(level)) {
            if (focusRoots().contains(w))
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

// The control of `page` that stands in the place of the one named `name`.
QWidget* persistentIn(QWidget* page, const QString& name)
{
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->property(kPersistentProperty).toString() == name && w->isVisible() && w->isEnabled())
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

QString keyboard_habits::detail::persistentName(const QWidget* w)
{
    return w->property(kPersistentProperty).toString();
}

void keyboard_habits::persistsAcrossPages(QWidget* control, const QString& name)
{
    control->setProperty(kPersistentProperty, name);
}

void keyboard_habits::framesThePage(QWidget* part) { part->setProperty(kFramesProperty, true); }

bool keyboard_habits::detail::isFrameControl(const QWidget* w)
{
    if (!persistentName(w).isEmpty())
        return true;
    for (; w; w = w->parentWidget()) {
        if (w->property(kFramesProperty).toBool())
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
    if (!frame && places().contains(page))
        frame = page;
    if (!frame) {
        // Nothing on it holds the person's place: the focus goes, and Tab
        // starts on the page shown.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return;
    }
    holdFor(frame, Place());
}

void keyboard_habits::pageOpens(QWidget* page, QWidget* below)
{
    if (!page || !focusIsOnPages(page, below))
        return;
    Opener opener;
    QWidget* focused = QApplication::focusWidget();
    if (within(focused, below)) {
        opener.where = FocusReturn::here();
        opener.byKey = byKey();
    } else if (QWidget* pressed = lastPressed(); !byKey() && within(pressed, below)) {
        // Opened by the pointer, with the focus let go: the page below keeps
        // the place that was chosen, for the keys to read on from.
        opener.where = FocusReturn::of(pressed);
    }
    if (!openers().contains(page))
        QObject::connect(page, &QObject::destroyed, qApp, [page] { openers().remove(page); });
    openers().insert(page, opener);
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
    const Opener opener = openers().take(closing);
    if (!page || !focusIsOnPages(page, closing) || within(QApplication::focusWidget(), page))
        return;
    QWidget* frame = pageFrameOf(page);
    if (opener.byKey && opener.where.giveBackToControl(frame))
        return;
    if (!opener.where.isEmpty() && opener.where.holdPlace(frame))
        return;
    holdPage(page);
}

// ---- dialogs -------------------------------------------------------------------------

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

void keyboard_habits::leaveDialog(QWidget* closing, QDialog* below, const FocusReturn& before, bool nothingDone)
{
    QWidget* now = QApplication::focusWidget();
    if (now && !within(now, closing))
        return; // the person has put it elsewhere
    const auto allowed = [&](QWidget* w) { return w->window() == closing->window() && (!below || within(w, below)); };
    // Opened by a click: the place the pointer chose holds the keys, with no
    // ring, so the next Tab reads on from there (a card gone meanwhile: from
    // where it stood) instead of from the window's first stop.
    if (before.fromPointer() ? !below && before.holdPlace() : before.giveBack(allowed, nothingDone))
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
