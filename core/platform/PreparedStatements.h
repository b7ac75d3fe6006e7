#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <memory>
#include <vector>

class DbConnection;
class QSqlQuery;

// The statements with bound values a connection keeps prepared, shared by
// every query on it: a statement text is prepared once per connection, not
// once per runner, so a routine that makes its own runner for each call still
// sends only the statement's execution. (On PostgreSQL a fresh prepared query
// costs three round trips: prepare, execute and release.)
//
// A kept statement is idle between runs: a runner reads its whole result and
// finishes it before returning, so another runner may take it next.
//
// A statement dropped while a transaction is open is released only when the
// transaction ends: a failed transaction on PostgreSQL refuses everything up
// to its end, the release included.
//
// Changes of the schema on this connection mark every kept statement stale,
// and a stale one is prepared afresh when it is next asked for: a plan made
// before the change may no longer fit its tables.
class PreparedStatements {
public:
    explicit PreparedStatements(DbConnection& connection);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // The kept query of `statement`, prepared now if it is not kept or is
    // stale; `reused` says whether it was kept. Null, with the database's
    // message in `error`, when the statement cannot be prepared; a prepare
    // ended by another session's transaction is noted on the connection
    // (DbConnection::noteFailure) as a failed run is.
    QSqlQuery* take(const QString& statement, bool& reused, QString& error);
    // No longer keeps the query (its run failed).
    void drop(const QSqlQuery* query);
    // The statement is kept and not stale: it ran without a refusal on this
    // connection since the schema last changed here.
    bool ranFresh(const QString& statement) const;
    // Every kept statement is prepared afresh on its next use.
    void markStale() { ++m_generation; }
    // Releases what was dropped during the transaction that just ended.
    void releaseRetired();
    // Releases everything at once (the connection is closing).
    void clear();

    static constexpr size_t Kept = 256;

private:
    struct Entry {
        QString statement;
        std::unique_ptr<QSqlQuery> query;
        quint64 generation = 0;
    };
    using Entries = std::list<Entry>;

    void retire(Entries::iterator entry);

    DbConnection& m_connection;
    Entries m_entries; // least recently used first
    QHash<QString, Entries::iterator> m_index;
    std::vector<std::unique_ptr<QSqlQuery>> m_retired;
    quint64 m_generation = 0;
};
