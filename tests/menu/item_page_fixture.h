#pragma once

// What the item editor page's tests share: the page opened in a window of
// a given width, its cards and fields found as the user sees them, and
// clicks on a sheet's rows.

#include "menu/item_editor_fixture.h"

#include "support/fake_file_picker.h"
#include "support/screen_fixture.h"

#include "screens/menu/edit_menu_item_screen.h"
#include "screens/menu/edit_menu_item_state.h"
#include "widgets/choice_sheet.h"
#include "screens/menu/item_editor_widgets.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/dialog_barrier.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>

namespace itempage {

using testsupport::ScreenFixture;
using testsupport::ScreenFixtureOptions;
using testsupport::spinUntil;

// Delivers what a rebuilt section has posted (its showing and its layout),
// so that what is found has its final place.
inline void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// The visible widgets of type T named `name` under `root`, by their group index.
template <typename T = QWidget>
QList<T*> visible(QWidget* root, const QString& name)
{
    settle();
    QList<T*> out;
    if (!root)
        return out;
    for (T* w : root->findChildren<T*>(name)) {
        if (w->isVisible())
            out.append(w);
    }
    std::stable_sort(out.begin(), out.end(),
        [](T* a, T* b) { return a->property("groupIndex").toInt() < b->property("groupIndex").toInt(); });
    return out;
}

template <typename T = QWidget>
T* visibleOne(QWidget* root, const QString& name)
{
    const QList<T*> all = visible<T>(root, name);
    return all.isEmpty() ? nullptr : all.first();
}

// The `index`th visible card named `name` (nullptr while there is none).
inline QWidget* cardAt(QWidget* root, const QString& name, int index = 0)
{
    const QList<QWidget*> all = visible(root, name);
    return index < all.size() ? all.at(index) : nullptr;
}

inline QLineEdit* lineOf(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (auto* field = visibleOne<EditorTextField>(root, name))
        return field->lineEdit();
    if (auto* mini = visibleOne<EditorMiniField>(root, name))
        return mini->lineEdit();
    return nullptr;
}

inline QStringList texts(QWidget* root, const QString& name)
{
    QStringList out;
    for (auto* field : visible<EditorTextField>(root, name))
        out << field->text();
    for (auto* mini : visible<EditorMiniField>(root, name))
        out << mini->text();
    return out;
}

inline EditMenuItemScreen* openEditor(ScreenFixture& world, EditMenuItemArgs args)
{
    auto* screen = world.show(new EditMenuItemScreen(std::move(args)));
    spinUntil([&] { return !screen->state()->loadingAddOnGroups() && !screen->state()->loadingVariations(); });
    testsupport::flushEvents();
    testsupport::flushLayouts();
    return screen;
}

// Waits until the top dialog of the window has finished sliding or fading in
// (for renders).
inline bool dialogsSettled(ScreenFixture& world)
{
    return world.topDialog<QDialog>() && testsupport::waitDialogStill(world.nav());
}

inline void clickSheetRow(ChoiceSheet* sheet, int row)
{
    QListView* list = sheet->list();
    const QRect box = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// A picture of `w` x `h` in `format` written to `dir`; its path.
inline QString writePicture(const QTemporaryDir& dir, const QString& name, int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0x60, 0x30));
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

} // namespace itempage
