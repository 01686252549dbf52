#pragma once

// A process-wide cache of the dashboard's figures: entries live as long as
// the process, without limit or expiry, and are not cleared at sign-out, so a
// branch or range seen once shows at once on return. Values go in and come
// out as copies.
//
// Loads overlap (a range switched quickly, a refresh beside a branch change),
// so every load takes a serial when it starts and an entry is never replaced
// by the result of a load that started before the entry's own load.

#include <QHash>
#include <QString>

#include <optional>

namespace dashboard {

// The next load serial (process-wide, increasing).
quint64 nextLoadSerial();

template <typename T>
class DashboardCache {
public:
    struct Entry {
        T value;
        quint64 serial = 0;
    };

    std::optional<Entry> find(const QString& key) const
    {
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            return std::nullopt;
        return *it;
    }
    bool contains(const QString& key) const { return m_entries.contains(key); }

    // Stores `value` under `key` unless a later-started load stored there
    // first; whether it was stored.
    bool store(const QString& key, const T& value, quint64 serial)
    {
        const auto it = m_entries.constFind(key);
        if (it != m_entries.constEnd() && it->serial > serial)
            return false;
        m_entries.insert(key, Entry{value, serial});
        return true;
    }

    void clear() { m_entries.clear(); }
    qsizetype size() const { return m_entries.size(); }

private:
    QHash<QString, Entry> m_entries;
};

} // namespace dashboard
