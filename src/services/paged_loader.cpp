/*
 * Tracks a list's extra pages: reset() names the list, begin() marks a load and hands out its page
 * number, and finished() or failed() ends that load. Rows from each page are merged by id through
 * the given function, with earlier rows winning.
 */
#include "services/paged_loader.h"

#include <QSet>

void PagedLoader::reset(const QString& key)
{
    m_key = key;
    m_rows.clear();
    m_nextPage = 1;
    m_hasMore = true;
    m_loading = false;
    m_error.reset();
}

// This counts only while page 1 is still next. With a page size of 20, a first page of 12 rows
// sets hasMore to false.
void PagedLoader::firstPageArrived(qsizetype size)
{
    if (m_nextPage == 1)
        m_hasMore = size >= m_pageSize;
}

int PagedLoader::begin()
{
    m_loading = true;
    m_error.reset();
    return m_nextPage;
}

void PagedLoader::finished(const QList<Json>& rows)
{
    m_rows = merged(m_rows, rows);
    ++m_nextPage;
    m_hasMore = rows.size() >= m_pageSize;
    m_loading = false;
}

void PagedLoader::failed(const QString& error)
{
    m_loading = false;
    m_error = error;
}

void PagedLoader::remove(const QString& id)
{
    m_rows.removeIf([&](const Json& row) { return m_idOf(row) == id; });
}

void PagedLoader::prepend(const Json& row)
{
    m_rows = merged(QList<Json>{row}, m_rows);
}

QList<Json> PagedLoader::merged(const QList<Json>& first, const QList<Json>& second) const
{
    // An empty second list returns first as it is, so duplicates within first survive; otherwise
    // those are dropped too.
    if (second.isEmpty())
        return first;
    QList<Json> out;
    out.reserve(first.size() + second.size());
    QSet<QString> seen;
    for (const QList<Json>* list : {&first, &second}) {
        for (const Json& row : *list) {
            const QString id = m_idOf(row);
            if (!id.isEmpty()) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
            }
            out.append(row);
        }
    }
    return out;
}
