#pragma once

// A process-wide cache of the dashboard's figures, filed per member of staff:
// entries live as long as the process, without limit or expiry, and are not
// cleared at sign-out, so a branch or range seen once shows at once on the
// same member's return; another member never reads them. Values go in and
// come out as copies.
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

// The signed-in member's key ("" while signed out): the results of a load
// are filed under the member whose token fetched them.
QString currentMember();

template <typename T>
class DashboardCache {
public:
    struct Entry {
        T value;
        quint64 serial = 0;
    };

    // The signed-in member's entry under `key`.
    std::optional<Entry> find(const QString& key) const
    {
        const QHash<QString, Entry>* entries = entriesOf(currentMember());
        if (!entries)
            return std::nullopt;
        const auto it = entries->constFind(key);
        if (it == entries->constEnd())
            return std::nullopt;
        return *it;
    }
    bool contains(const QString& key) const
    {
        const QHash<QString, Entry>* entries = entriesOf(currentMember());
        return entries && entries->contains(key);
    }

    // Stores `value` under `key` for `member` (the signed-in one unless
    // given) unless a later-started load stored there first; whether it was
    // stored. Nothing is stored without a member.
    bool store(const QString& key, const T& value, quint64 serial, const std::optional<QString>& member = std::nullopt)
    {
        const QString owner = member ? *member : currentMember();
        if (owner.isEmpty())
            return false;
        QHash<QString, Entry>& entries = m_members[owner];
        const auto it = entries.constFind(key);
        if (it != entries.constEnd() && it->serial > serial)
            return false;
        entries.insert(key, Entry{value, serial});
        return true;
    }

    void clear() { m_members.clear(); }
    // The signed-in member's entries.
    qsizetype size() const
    {
        const QHash<QString, Entry>* entries = entriesOf(currentMember());
        return entries ? entries->size() : 0;
    }

private:
    const QHash<QString, Entry>* entriesOf(const QString& member) const
    {
        if (member.isEmpty())
            return nullptr;
        const auto it = m_members.constFind(member);
        return it == m_members.constEnd() ? nullptr : &*it;
    }

    QHash<QString, QHash<QString, Entry>> m_members;
};

} // namespace dashboard
