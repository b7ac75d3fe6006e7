#pragma once

#include "core/platform/DataQuery.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;

// Multi-row inserts of rows into one table, a statement per batch of rows.
class RowWriter {
public:
    RowWriter(DbConnection& connection, const QString& table, const QStringList& columns);

    // Adds a row (one value per column); false with error() when the batch it
    // completed was refused.
    bool add(const QVariantList& row);
    // Writes what is pending.
    bool flush();
    QString error() const { return m_error; }

private:
    DataQuery m_query;
    QString m_table;
    QStringList m_columns;
    int m_perStatement;
    QVariantList m_pending;
    QString m_error;
};
