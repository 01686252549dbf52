#pragma once

// The rows of a list screen, keyed (an order id, a template id) and updated
// by difference: a list equal to the one shown changes nothing, a changed row
// is one dataChanged, a new, removed or moved row one insert, remove or move.
// Views built on it keep their row widgets across polls.

#include "helpers/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <vector>

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SourceRole = Qt::UserRole + 1, KeyRole };

    // One row to show: its key and its record (read, copied only when new or changed).
    struct RowRef {
        QString key;
        const Json* source;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    // Shows `rows` (keys unique) by difference; `reset` replaces the whole list.
    void setRows(const std::vector<RowRef>& rows, bool reset = false);
    const Json& rowAt(int i) const { return m_rows.at(i).source; }
    QString keyAt(int i) const { return m_rows.at(i).key; }

    // The keys of rows with ids `ids`, in order: the id itself; a row without
    // one, or with an id seen before, gets a key of its own by occurrence.
    static QStringList keysFor(const QStringList& ids);

private:
    struct Entry {
        QString key;
        Json source;
    };
    QList<Entry> m_rows;
};
