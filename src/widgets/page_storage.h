#pragma once

// Values that pages keep under a storage key for the rest of the run (a
// scroll offset, for example), so a page built again finds them where the
// user left them. Held in memory only; nothing is written to disk.

#include <QString>
#include <QVariant>

namespace PageStorage {

void write(const QString& key, const QVariant& value);
// The value last written under `key`; an invalid QVariant when none was.
QVariant read(const QString& key);
void clearForTests();

} // namespace PageStorage
