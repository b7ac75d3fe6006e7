#pragma once

#include <QList>
#include <QString>

class DbConnection;

// The stock ledger's secondary indexes set aside while an import writes more
// lines than a quarter of the ledger, and built again from the finished table
// before anything reads it: one sorted build of each index costs far less
// than entering every line into each of them in turn. Inside the import's
// transaction, so a rollback brings them back as they were; on PostgreSQL the
// ledger is the import's alone until it ends.
class LedgerIndexesAside {
public:
    // Sets them aside when `incoming` lines make a mass write; false with
    // the reason when that fails.
    bool setAside(DbConnection& connection, qint64 incoming, QString* why);
    // Builds again what was set aside.
    bool buildAgain(DbConnection& connection, QString* why);
    bool isAside() const { return !m_aside.isEmpty(); }

private:
    struct Definition {
        QString name;
        QString statement;
    };
    QList<Definition> m_aside;
};
