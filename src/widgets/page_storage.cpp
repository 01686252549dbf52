/*
 * Keeps page values in one function-local static hash, made on first use; write replaces any
 * earlier value under a key, and clearForTests empties it.
 */
#include "widgets/page_storage.h"

#include <QHash>

namespace {

QHash<QString, QVariant>& pageStorageValues()
{
    static QHash<QString, QVariant> values;
    return values;
}

} // namespace

namespace PageStorage {

void write(const QString& key, const QVariant& value)
{
    pageStorageValues().insert(key, value);
}

QVariant read(const QString& key)
{
    return pageStorageValues().value(key);
}

void clearForTests()
{
    pageStorageValues().clear();
}

} // namespace PageStorage
