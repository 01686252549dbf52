#pragma once

// The rows of a list screen, keyed (an order id, a category id) and updated
// by difference: a list equal to the one shown changes nothing, a changed row
// is one dataChanged, a new, removed or moved row one insert, remove or move.
// Views built on it keep their row widgets across polls.
//
//     KeyedListModel<MenuCategory> model;
//     model.setRows(categories, [](const MenuCategory& c) { return c.id; });

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

// The part that needs no row type: the key role and the keys of repeated ids.
class KeyedListModelBase : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // The keys of rows with ids `ids`, in order: the id itself; a row without
    // one, or with an id seen before, gets a key of its own by occurrence.
    static QStringList keysFor(const QStringList& ids);
};

template <typename Row, typename Key = QString>
class KeyedListModel : public KeyedListModelBase {
public:
    // What a row shows for `role` (the key role aside); without it the
    // display role shows the key.
    using RoleData = std::function<QVariant(const Row& row, int role)>;

    // One row to show: its key and its row (read, copied only when new or changed).
    struct RowRef {
        Key key;
        const Row* row;
    };

    explicit KeyedListModel(QObject* parent = nullptr)
        : KeyedListModelBase(parent)
    {
    }
    explicit KeyedListModel(RoleData roleData, QObject* parent = nullptr)
        : KeyedListModelBase(parent)
        , m_roleData(std::move(roleData))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        if (role == KeyRole)
            return QVariant::fromValue(m_keys.at(index.row()));
        if (m_roleData)
            return m_roleData(m_rows.at(index.row()), role);
        return role == Qt::DisplayRole ? QVariant::fromValue(m_keys.at(index.row())) : QVariant();
    }

    const Row& rowAt(int i) const { return m_rows.at(i); }
    const Key& keyAt(int i) const { return m_keys.at(i); }
    const QList<Row>& rows() const { return m_rows; }
    // The row of `key`; -1 when none.
    int rowOf(const Key& key) const { return int(m_keys.indexOf(key)); }

    // Shows `rows` keyed by `idOf` (repeated or blank ids get keys of their
    // own, see keysFor) by difference; `reset` replaces the whole list.
    template <typename IdOf>
    void setRows(const QList<Row>& rows, const IdOf& idOf, bool reset = false)
    {
        QStringList ids;
        ids.reserve(rows.size());
        for (const Row& row : rows)
            ids.append(idOf(row));
        const QStringList keys = keysFor(ids);
        std::vector<RowRef> next;
        next.reserve(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            next.push_back({keys.at(i), &rows.at(i)});
        setRows(next, reset);
    }

    // Shows `next` (keys unique) by difference; `reset` replaces the whole list.
    void setRows(const std::vector<RowRef>& next, bool reset = false)
    {
        if (reset) {
            beginResetModel();
            m_keys.clear();
            m_rows.clear();
            m_keys.reserve(qsizetype(next.size()));
            m_rows.reserve(qsizetype(next.size()));
            for (const RowRef& e : next) {
                m_keys.append(e.key);
                m_rows.append(*e.row);
            }
            endResetModel();
            return;
        }
        // The usual poll: the same rows in the same order, a few of them changed.
        bool sameKeys = qsizetype(next.size()) == m_keys.size();
        for (size_t i = 0; sameKeys && i < next.size(); ++i)
            sameKeys = m_keys.at(qsizetype(i)) == next[i].key;
        if (sameKeys) {
            for (int i = 0; i < int(next.size()); ++i)
                update(i, *next[size_t(i)].row);
            return;
        }
        QSet<Key> wanted;
        wanted.reserve(qsizetype(next.size()));
        for (const RowRef& e : next)
            wanted.insert(e.key);
        for (int i = int(m_keys.size()) - 1; i >= 0; --i) {
            if (!wanted.contains(m_keys.at(i))) {
                beginRemoveRows({}, i, i);
                m_keys.removeAt(i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
        for (int i = 0; i < int(next.size()); ++i) {
            const RowRef& e = next[size_t(i)];
            if (i < m_keys.size() && m_keys.at(i) == e.key) {
                update(i, *e.row);
                continue;
            }
            int from = -1;
            for (int j = i + 1; j < m_keys.size(); ++j) {
                if (m_keys.at(j) == e.key) {
                    from = j;
                    break;
                }
            }
            if (from >= 0) {
                beginMoveRows({}, from, from, {}, i);
                m_keys.move(from, i);
                m_rows.move(from, i);
                endMoveRows();
                update(i, *e.row);
            } else {
                beginInsertRows({}, i, i);
                m_keys.insert(i, e.key);
                m_rows.insert(i, *e.row);
                endInsertRows();
            }
        }
    }

private:
    void update(int i, const Row& row)
    {
        if (m_rows.at(i) == row)
            return;
        m_rows[i] = row;
        emit dataChanged(index(i), index(i));
    }

    QList<Key> m_keys;
    QList<Row> m_rows;
    RoleData m_roleData;
};
