#include "widgets/keyboard_habits.h"

#include "widgets/keyboard_habits_internal.h"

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

// The focus of a deleted control: Qt lets it go (nothing holds it); its
// place takes it once the deletion is over. The places above it are kept by
// address (a parent may be on its way out too, when no pointer to it may be
// taken) and looked up again afterwards: one destroyed meanwhile is no place.
void keyboard_habits::detail::placeFocusOfDeleted(QWidget* old, QWidget* now)
{
    if (!old || now)
        return;
    QList<const QWidget*> candidates;
    for (QWidget* w = old->parentWidget(); w; w = w->parentWidget()) {
        if (places().contains(w))
            candidates << w;
        if (w->isWindow())
            break;
    }
    if (candidates.isEmpty())
        return;
    const QPointer<QWidget> was(old);
    QTimer::singleShot(0, qApp, [was, candidates] {
        // Still there: the focus was let go (a click beside, another window), not deleted.
        if (was || QApplication::focusWidget())
            return;
        for (const QWidget* address : candidates) {
            if (!places().contains(address))
                continue;
            auto* place = const_cast<QWidget*>(address);
            if (place->isVisible() && place->isEnabled() && place->window()->isActiveWindow()) {
                place->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    });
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
    const auto it = places().find(place);
    if (it != places().end()) {
        it->control = focused;
        it->record = recordOf(focused);
    }
    place->setFocus(Qt::OtherFocusReason);
}

namespace {

// Waits for a control to be switched on again and hands it the focus then,
// while its place still holds the focus and the control still shows the
// record it showed. It goes as soon as the focus moves anywhere else, so a
// control switched on later never takes a focus the person has moved on.
class FocusBackWhenEnabled final : public QObject {
public:
    FocusBackWhenEnabled(QWidget* control, QWidget* place, QString record)
        : QObject(control)
        , m_control(control)
        , m_place(place)
        , m_record(std::move(record))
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
                && keyboard_habits::recordOf(m_control) == m_record)
                m_control->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_place;
    QString m_record;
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
        r.m_place = focused;
        return r;
    }
    r.m_control = focused;
    r.m_record = recordOf(focused);
    for (QWidget* w = focused->parentWidget(); w && !r.m_place; w = w->parentWidget()) {
        if (places().contains(w))
            r.m_place = w;
        if (w->isWindow())
            break;
    }
    return r;
}

bool keyboard_habits::FocusReturn::giveBack(const std::function<bool(QWidget*)>& allowed, bool nothingDone) const
{
    const auto stands = [&](QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && (!allowed || allowed(w));
    };
    const bool sameControl = m_control && m_control->isVisible() && recordOf(m_control) == m_record
                          && (!allowed || allowed(m_control));
    if (sameControl && m_control->isEnabled()) {
        m_control->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (stands(m_place)) {
        // The place holds it for the control, as if that had just gone away.
        const auto it = places().find(m_place.data());
        if (it != places().end() && m_control) {
            it->control = m_control;
            it->record = m_record;
        }
        m_place->setFocus(Qt::OtherFocusReason);
        if (sameControl && nothingDone) {
            // Switched off only until the work it started ends (the dialog it
            // opened has just closed without acting): it takes the focus back
            // the moment it is on again, unless the focus has moved on
            // meanwhile.
            new FocusBackWhenEnabled(m_control, m_place, m_record);
        }
        return true;
    }
    return false;
}

// ---- dialogs -------------------------------------------------------------------------

namespace {

bool within(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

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
    if (before.giveBack(allowed, nothingDone))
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
