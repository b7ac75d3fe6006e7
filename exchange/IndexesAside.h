#pragma once

#include <QList>
#include <QString>

class DbConnection;

// A table's secondary indexes set aside while an import writes more rows than
// a quarter of the table, and built again from the finished table before
// anything reads it: one sorted build of each index costs far less than
// entering every row into each of them in turn. Unique indexes stay, so a
// duplicate is refused as it comes, and so do partial ones. Inside the
// import's transaction, so a rollback brings them back as they were.
class IndexesAside {
public:
    // `table` as the schema names it (any case).
    explicit IndexesAside(QString table) : m_table(std::move(table)) {}

    // Sets them aside when `incoming` rows make a mass write; false with the
    // reason when that fails.
    bool setAside(DbConnection& connection, qint64 incoming, QString* why);
    // Builds again what was set aside.
    bool buildAgain(DbConnection& connection, QString* why);
    bool isAside() const { return !m_aside.isEmpty(); }

private:
    struct Definition {
        QString name;
        QString statement;
    };
    QString m_table;
    QList<Definition> m_aside;
};
