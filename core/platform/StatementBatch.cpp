/*
 * Each call runs through a fresh DataQuery on the shared connection and keeps the first failure
 * with its statement appended. Once m_error is set, every later call does nothing.
 */
#include "core/platform/StatementBatch.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

bool StatementBatch::run(const QString& statement, const QVariantList& values) {
    if (!ok())
        return false;
    DataQuery query(m_connection);
    if (query.run(statement, values, 0))
        return true;
    // simplified() puts the statement on one line, so the message reads as "error [INSERT ...]".
    fail(query.lastErrorText() + QStringLiteral(" [") + statement.simplified() + QLatin1Char(']'));
    return false;
}

QVariant StatementBatch::value(const QString& statement, const QVariantList& values) {
    if (!ok())
        return {};
    DataQuery query(m_connection);
    if (!query.run(statement, values, 1)) {
        fail(query.lastErrorText() + QStringLiteral(" [") + statement.simplified() +
             QLatin1Char(']'));
        return {};
    }
    // A query that runs but finds no row also yields an invalid value.
    return query.eof() ? QVariant() : query.value(0);
}

void StatementBatch::fail(const QString& message) {
    // Only the first failure is kept, and an empty message still becomes "failed" so ok() turns
    // false.
    if (ok())
        m_error = message.isEmpty() ? QStringLiteral("failed") : message;
}
