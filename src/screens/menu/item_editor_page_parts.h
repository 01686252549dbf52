#pragma once

// Pieces of the item editor's page: the places its sections are built in,
// the group cards' frames and buttons, the default chip, the category box,
// the picture preview, a group's options, and the questions the page asks
// for its state (choosers, managers, the delete confirmation).

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "screens/menu/menu_widgets.h"
#include "widgets/app_buttons.h"
#include "widgets/keyboard_habits.h"

#include <functional>

class AppIconButton;
class FadeOutPicture;
class FadeSlideEffect;
class OptionsChevronChip;
class QVariantAnimation;
class EditMenuItemState;
class PlainLabel;
class QAbstractButton;
class QFrame;
struct ItemEditorPrompts;

namespace item_editor_detail {

inline const QColor editorRed(0xDC, 0x26, 0x26);
inline const QColor optionGrey(0xF3, 0xF4, 0xF6);

// Takes `content` out of `layout` to be replaced, hidden at once and deleted
// later. The keyboard focus of a control inside it goes to the place that
// holds it (the section): otherwise the focus moves on to the page's next
// field or button (a group's remove button, say), which a following Space
// would press. Tab reads on from where the control stood.
void retireContent(QBoxLayout* layout, QWidget* content);

// A place on the page whose content is built again when what it shows
// changes (told by a signature of that content). It holds the person's place
// while its content is built anew.
class SectionHost : public QWidget {
public:
    explicit SectionHost(const QString& name, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(name);
        keyboard_habits::holdsPlace(this);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    // Builds the content again unless `signature` is the one shown.
    void fill(const QString& signature, bool force, const std::function<QWidget*()>& build)
    {
        if (!force && m_content && signature == m_signature)
            return;
        m_signature = signature;
        if (m_content)
            retireContent(m_layout, m_content);
        m_content = build();
        if (m_content) {
            m_layout->addWidget(m_content);
            // Shown at once, not on the next turn of the event loop.
            if (isVisible())
                m_content->show();
        }
    }
    QWidget* content() const { return m_content; }

private:
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    QString m_signature;
};

PlainLabel* greyNote(const QString& text, qreal size = 12.5);
// A group's white card with a thin border.
QFrame* groupFrame(const QString& name);
AppIconButton* groupTrashButton(const QString& name, qreal side);
// A group's card named `name`: the frame, then the heading row (the heading,
// the "Template" badge when the group uses one, the remove button, which
// does nothing without `onRemove`). `column` receives the card's column.
QFrame* groupCard(const QString& name, int index, const QString& heading, bool usesTemplate,
    std::function<void()> onRemove, QVBoxLayout** column);
// A small round skeleton, centred, while a section's data loads.
QWidget* centredSkeleton();
// "Default": a dot in a circle and the accent tint when on.
QAbstractButton* makeDefaultChip(bool on);
// The category box: the layers icon, the name, a chevron (or a gear when
// there is nothing to choose).
QAbstractButton* makeCategoryBox(const QString& text, bool canChoose, bool compact);
// The picture preview: the chosen picture, the stored one, or the grey
// placeholder; a square as wide as the card (at most `cap`).
QWidget* makeImagePreview(const EditMenuItemState& state, int cap);

// The options of a group: a header with the fold chip, then its rows and
// "Add Option" when open, or a one-line summary when folded. `names` and
// `expanded` read the group as it is now; `toggle` is empty while a save runs,
// `add` when the options may not be edited.
struct GroupOptions {
    std::function<QStringList()> names;
    std::function<bool()> expanded;
    std::function<void()> toggle;
    std::function<QWidget*(int)> row;
    std::function<void()> add;
};

// A group's options area. Folding and unfolding exchange the summary and the
// rows in place with a short cross-fade (the new content fades in over a
// fading picture of the old one), so the rest of the page is not rebuilt and
// each group animates by itself.
class GroupOptionsArea : public QWidget {
    Q_OBJECT
public:
    GroupOptionsArea(GroupOptions options, bool compact, QWidget* parent = nullptr);

    // Shows the group's fold state when it is not the one shown, fading over.
    void sync();
    bool isExpandedShown() const { return m_shownExpanded; }
    bool isSwitching() const;
    QWidget* content() const { return m_content; }

signals:
    // The cross-fade has ended (or the content was exchanged without one).
    void switched();

private:
    QWidget* buildContent();
    void showProgress(double t);

    GroupOptions m_options;
    bool m_compact = false;
    bool m_shownExpanded = false;
    OptionsChevronChip* m_chip = nullptr;
    QVBoxLayout* m_holder = nullptr;
    QPointer<QWidget> m_content;
    FadeSlideEffect* m_fadeIn = nullptr;
    FadeOutPicture* m_fadeOut = nullptr;
    QVariantAnimation* m_anim = nullptr;
};

// Brings every options area under `root` to its group's fold state.
void syncGroupOptionAreas(QWidget* root);

// The variations or add-ons card: its groups (or `status` while they load or
// failed, or the empty line), then "Create ..." and "Add From Template",
// which are off while `buttonsOff`.
struct GroupsSection {
    QString name;
    QString heading;
    MenuIcon icon = MenuIcon::columns;
    int count = 0;
    QString emptyText;
    QString emptyName;
    QString createText;
    QString buttonsName;
    QWidget* status = nullptr;
    std::function<QWidget*(int)> card;
    AppButtonHandler onCreate;
    AppButtonHandler onFromTemplate;
    bool buttonsOff = false;
};

QWidget* groupsSection(const GroupsSection& section, bool compact);

// The questions the editor's state asks, answered through `page`.
ItemEditorPrompts pagePrompts(QWidget* page);

} // namespace item_editor_detail
