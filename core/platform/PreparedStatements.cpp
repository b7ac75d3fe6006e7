/*
 * Keeps up to Kept prepared queries per connection in a list from least to most recently used,
 * with m_index mapping statement text to list positions. take moves a current-generation hit to
 * the back, replaces a stale one, and evicts the front when full. retire moves a query into
 * m_retired, which is emptied at once outside a transaction and otherwise waits for
 * releaseRetired. markStale bumps m_generation, making every existing entry stale.
 */
#include "core/platform/PreparedStatements.h"

#include "core/platform/DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>

PreparedStatements::PreparedStatements(DbConnection& connection) : m_connection(connection) {}

PreparedStatements::~PreparedStatements() = default;

QSqlQuery* PreparedStatements::take(const QString& statement, bool& reused, QString& error) {
    reused = false;
    if (const auto found = m_index.constFind(statement); found != m_index.constEnd()) {
        const Entries::iterator entry = *found;
        if (entry->generation == m_generation) {
            // splice moves the node without invalidating iterators, so the iterator in m_index
            // stays valid.
            m_entries.splice(m_entries.end(), m_entries, entry);
            reused = true;
            return entry->query.get();
        }
        // A stale entry is retired and then prepared anew below under the same text.
        retire(entry);
    }
    std::unique_ptr<QSqlQuery> query = m_connection.newQuery();
    // Counted before prepare, so a failed prepare is counted too.
    ++m_connection.countTraffic().prepared;
    if (!query->prepare(statement)) {
        // PostgreSQL plans the statement here and takes its tables' locks, so
        // the prepare can be the statement that meets another session's
        // transaction (a deadlock): noted like a failed run, so the action
        // is tried again.
        error = query->lastError().text();
        m_connection.noteFailure(query->lastError());
        return nullptr;
    }
    // At 256 kept entries, the 257th evicts the one taken least recently.
    if (m_entries.size() >= Kept)
        retire(m_entries.begin());
    m_entries.push_back({statement, std::move(query), m_generation});
    const Entries::iterator added = std::prev(m_entries.end());
    m_index.insert(statement, added);
    return added->query.get();
}

bool PreparedStatements::ranFresh(const QString& statement) const {
    const auto found = m_index.constFind(statement);
    return found != m_index.constEnd() && (*found)->generation == m_generation;
}

void PreparedStatements::drop(const QSqlQuery* query) {
    // Linear search by pointer; a query that is not kept is ignored.
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->query.get() == query) {
            retire(entry);
            return;
        }
    }
}

void PreparedStatements::retire(Entries::iterator entry) {
    // The index is removed before erase, which invalidates the iterator.
    m_index.remove(entry->statement);
    m_retired.push_back(std::move(entry->query));
    m_entries.erase(entry);
    // Within a transaction the query stays in m_retired until releaseRetired is called.
    if (!m_connection.inTransaction())
        releaseRetired();
}

void PreparedStatements::releaseRetired() {
    // A query released on an open connection sends the release itself.
    if (m_connection.isOpen())
        m_connection.countTraffic().released += qint64(m_retired.size());
    m_retired.clear();
}

void PreparedStatements::clear() {
    m_index.clear();
    for (Entry& entry : m_entries)
        m_retired.push_back(std::move(entry.query));
    m_entries.clear();
    // Releases at once even if a transaction is open.
    releaseRetired();
}
