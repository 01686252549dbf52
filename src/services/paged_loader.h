#pragma once

// The pages of a list after its first one ("load more"): the list it pages
// (its key), the page that comes next, whether more may come, the one page
// loading, its failure (the view offers a retry) and the rows the pages
// brought, merged by id. The first page is the list's own poll; the view's
// scroll asks for the next page.

#include "helpers/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PagedLoader {
public:
    using IdOf = std::function<QString(const Json&)>;
    PagedLoader(int pageSize, IdOf idOf) : m_pageSize(pageSize), m_idOf(std::move(idOf)) {}

    // A new list to page (`key` "": none): page 1 next, more expected.
    void reset(const QString& key = {});
    const QString& key() const { return m_key; }
    bool pages(const QString& key) const { return !m_key.isEmpty() && m_key == key; }
    int pageSize() const { return m_pageSize; }
    int nextPage() const { return m_nextPage; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const QList<Json>& extraRows() const { return m_rows; }

    // The list's first page came with `size` rows: a short one ends the paging.
    void firstPageArrived(qsizetype size);
    // A page may be asked for now (none loading, more expected).
    bool canLoad() const { return !m_key.isEmpty() && !m_loading && m_hasMore; }
    // Starts loading the next page; returns its number.
    int begin();
    // The page asked for came with `rows`; a short page ends the paging.
    void finished(const QList<Json>& rows);
    void failed(const QString& error);

    // The rows of the pages without order `id` / with `row` first.
    void remove(const QString& id);
    void prepend(const Json& row);

    // `first` then the rows of `second` whose id `first` has not (rows without an id are all kept).
    QList<Json> merged(const QList<Json>& first, const QList<Json>& second) const;

private:
    int m_pageSize;
    IdOf m_idOf;
    QString m_key;
    QList<Json> m_rows;
    int m_nextPage = 1;
    bool m_hasMore = true;
    bool m_loading = false;
    std::optional<QString> m_error;
};
