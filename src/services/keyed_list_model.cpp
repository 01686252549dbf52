#include "services/keyed_list_model.h"

#include <QHash>
#include <QSet>

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == KeyRole || role == Qt::DisplayRole)
        return m_rows.at(index.row()).key;
    return {};
}

QStringList KeyedListModel::keysFor(const QStringList& ids)
{
    QStringList keys;
    keys.reserve(ids.size());
    QHash<QString, int> seen;
    seen.reserve(ids.size());
    for (const QString& id : ids) {
        const int n = seen[id]++;
        keys.append(id.isEmpty() || n > 0 ? id + QStringLiteral("\x1f%1").arg(n) : id);
    }
    return keys;
}

void KeyedListModel::setRows(const std::vector<RowRef>& next, bool reset)
{
    if (reset) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(qsizetype(next.size()));
        for (const RowRef& e : next)
            m_rows.append({e.key, *e.source});
        endResetModel();
        return;
    }
    // The usual poll: the same rows in the same order, a few of them changed.
    bool sameKeys = qsizetype(next.size()) == m_rows.size();
    for (size_t i = 0; sameKeys && i < next.size(); ++i)
        sameKeys = m_rows.at(qsizetype(i)).key == next[i].key;
    if (sameKeys) {
        for (int i = 0; i < int(next.size()); ++i) {
            const Json& source = *next[size_t(i)].source;
            if (m_rows.at(i).source != source) {
                m_rows[i].source = source;
                emit dataChanged(index(i), index(i));
            }
        }
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(qsizetype(next.size()));
    for (const RowRef& e : next)
        wanted.insert(e.key);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i).key)) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < int(next.size()); ++i) {
        const RowRef& e = next[size_t(i)];
        if (i < m_rows.size() && m_rows.at(i).key == e.key) {
            if (m_rows.at(i).source != *e.source) {
                m_rows[i].source = *e.source;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).key == e.key) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            if (m_rows.at(i).source != *e.source) {
                m_rows[i].source = *e.source;
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, Entry{e.key, *e.source});
            endInsertRows();
        }
    }
}
