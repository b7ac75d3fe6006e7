/*
 * Runs one SQL statement at a time against a DbConnection and reads its result row by row. run()
 * throws away the previous QSqlQuery, builds a new one with per-backend numeric precision and
 * forward-only settings, and then either executes the text directly or prepares it and binds the
 * values. When run() is called with mode 1, a cursor opens on the first row. eof(), next(),
 * value() and the typed readers all go through that cursor and return empty values once it is
 * closed or past the end. The object registers with its connection for its whole life.
 */
#include "core/DataQuery.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DataQuery::DataQuery(DbConnection& connection) : m_connection(connection) { m_connection.attach(this); }

DataQuery::~DataQuery() {
    // The object detaches from the connection before the query is dropped.
    m_connection.detach(this);
    reset();
}

void DataQuery::reset() {
    m_query.reset();
    m_open = false;
}

void DataQuery::close() { reset(); }

bool DataQuery::run(const QString& statement, const QVariantList& values, int mode) {
    reset();
    m_lastError.clear();
    if (!m_connection.isOpen()) {
        m_lastError = QStringLiteral("connection not open");
        return false;
    }
    // A fresh query per run, so nothing from an earlier statement (bindings, position, error)
    // carries over.
    m_query = std::make_unique<QSqlQuery>(m_connection.database());
    const Backend backend = m_connection.backend();
    // PostgreSQL hands NUMERIC over as exact text only under high precision.
    m_query->setNumericalPrecisionPolicy(backend == Backend::PostgreSQL ? QSql::HighPrecision
                                                                        : QSql::LowPrecisionDouble);
    if (backend == Backend::SQLite)
        m_query->setForwardOnly(true);
    // PostgreSQL prepares only plain DML, so statements without values (the
    // schema, CREATE DATABASE) run directly.
    bool ok = false;
    if (values.isEmpty()) {
        ok = m_query->exec(statement);
    } else {
        ok = m_query->prepare(statement);
        if (ok) {
            for (const QVariant& value : values)
                m_query->addBindValue(SqlDialect::bindable(value, backend));
            ok = m_query->exec();
        }
    }
    // On failure the error text is copied before reset() destroys the query that holds it.
    if (!ok) {
        m_lastError = m_query->lastError().text();
        reset();
        return false;
    }
    // Only mode 1 opens a cursor and steps onto the first row, so value(0) reads that row at once.
    // Other modes leave m_open false, so eof() is true, while fieldCount() and rowsAffected()
    // still read the query.
    if (mode == 1) {
        m_open = true;
        m_query->next();
    }
    return true;
}

bool DataQuery::isActive() const { return m_open && m_query && m_query->isActive(); }

// Also true once next() has moved past the last row, because the query is then no longer on a
// valid record.
bool DataQuery::eof() const { return !isActive() || !m_query->isValid(); }

bool DataQuery::next() {
    if (eof())
        return false;
    return m_query->next();
}

// Works without an open cursor; gives 0 when no query exists.
int DataQuery::fieldCount() const { return m_query ? m_query->record().count() : 0; }

QString DataQuery::fieldName(int index) const { return m_query ? m_query->record().fieldName(index) : QString(); }

// Gives -1 when no query exists, for example after a failed run().
int DataQuery::rowsAffected() const { return m_query ? m_query->numRowsAffected() : -1; }

QVariant DataQuery::value(int index) const {
    if (eof())
        return {};
    return m_query->value(index);
}

bool DataQuery::isNull(int index) const { return value(index).isNull(); }

QString DataQuery::text(int index) const {
    const QVariant v = value(index);
    // PostgreSQL hands NULL over typed, and a typed null number reads "0".
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return SqlDialect::dateTimeText(v.toDateTime());
    return v.toString();
}

// An exact integer conversion is tried first. Values that are not integers fall back to rounding
// the double, so text "12.5" fails toLongLong and yields 13. Null reads as 0.
qint64 DataQuery::int64(int index) const {
    const QVariant v = value(index);
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    return qRound64(v.toDouble());
}

// Narrows int64()'s result with a plain static_cast.
int DataQuery::integer(int index) const { return static_cast<int>(int64(index)); }

double DataQuery::number(int index) const { return value(index).toDouble(); }

// Null or unparsable values become a zero Money.
Money DataQuery::money(int index) const { return Money::fromVariant(value(index)).value_or(Money()); }

QDateTime DataQuery::dateTime(int index) const { return SqlDialect::parseDateTime(value(index)); }

QDate DataQuery::date(int index) const { return dateTime(index).date(); }
