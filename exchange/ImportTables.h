#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

// A temporary table of the set's connection that an import fills with what
// the file brings (its documents, serials, line IDs), so that one statement
// joined to it does what a chunked list of values would take hundreds of
// statements for. Made when created, dropped when it goes out of scope.
class ImportTempTable {
public:
    // `definition`: the column list, e.g. "(ID BIGINT, WholeNo BIGINT)".
    ImportTempTable(DbConnection& connection, QString name, QString definition);
    ~ImportTempTable();
    ImportTempTable(const ImportTempTable&) = delete;
    ImportTempTable& operator=(const ImportTempTable&) = delete;

    // Makes the table empty, then writes rows of whole numbers (one row
    // after another in `values`) into `columns`, and on PostgreSQL counts
    // them for the planner.
    bool fill(const QStringList& columns, const QList<qint64>& values, QString* why);
    const QString& name() const { return m_name; }

private:
    DbConnection& m_connection;
    QString m_name;
    QString m_definition;
    bool m_made = false;
};

// Rows of whole numbers into a table of the connection: by COPY on
// PostgreSQL, which takes a hundred thousand of them at once, else by
// multi-row inserts.
bool WriteWholeRows(DbConnection& connection, const QString& table, const QStringList& columns,
                    const QList<qint64>& values, QString* why);
