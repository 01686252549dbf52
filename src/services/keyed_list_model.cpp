/*
 * Derives each row's key from its id, giving blank or repeated ids a suffix numbered by
 * occurrence.
 */
#include "services/keyed_list_model.h"

QStringList KeyedListModelBase::keysFor(const QStringList& ids)
{
    QStringList keys;
    keys.reserve(ids.size());
    QHash<QString, int> seen;
    seen.reserve(ids.size());
    for (const QString& id : ids) {
        const int n = seen[id]++;
        // ["a", "a", ""] gives "a", then "a\x1f1", then "\x1f0".
        keys.append(id.isEmpty() || n > 0 ? id + QStringLiteral("\x1f%1").arg(n) : id);
    }
    return keys;
}
