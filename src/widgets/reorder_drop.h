#pragma once

// Where a dropped row lands in a drag-to-reorder list. The list reports the
// new index counted before the dragged row is removed, so a move down lands
// one place higher than reported.

#include <QList>

#include <algorithm>
#include <optional>

namespace reorder {

// The index the row at `oldIndex` moves to; none when the drop changes nothing
// (an old index outside the list, or the row dropped where it was).
inline std::optional<int> dropTarget(int count, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= count)
        return std::nullopt;
    if (newIndex > oldIndex)
        --newIndex;
    newIndex = std::clamp(newIndex, 0, count - 1);
    if (newIndex == oldIndex)
        return std::nullopt;
    return newIndex;
}

// Moves the row as dropped; false when nothing moved.
template <typename T>
bool applyDrop(QList<T>& list, int oldIndex, int newIndex)
{
    const std::optional<int> target = dropTarget(int(list.size()), oldIndex, newIndex);
    if (!target)
        return false;
    list.move(oldIndex, *target);
    return true;
}

} // namespace reorder
