#include "core/platform/DataQuery.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

DataQuery::DataQuery(DbConnection& connection) : m_connection(connection) {
    m_connection.attach(this);
}

DataQuery::~DataQuery() {
    m_connection.detach(this);
    reset();
}

void DataQuery::reset() {
    m_query = nullptr;
    m_direct.reset();
    m_prepared.clear();
    m_open = false;
    m_rows.clear();
    m_record.clear();
    m_rowsAffected = -1;
}

void DataQuery::finishCurrent() {
    if (m_query && m_query->isActive())
        m_query->finish();
    m_query = nullptr;
    m_direct.reset();
    m_open = false;
    m_rows.clear();
    m_record.clear();
    m_row = 0;
    m_rowsAffected = -1;
}

void DataQuery::close() {
    finishCurrent();
}

QSqlQuery* DataQuery::newQuery() const {
    auto* query = new QSqlQuery(m_connection.database());
    // PostgreSQL hands NUMERIC over as exact text only under high precision.
    query->setNumericalPrecisionPolicy(m_connection.backend() == Backend::PostgreSQL
                                           ? QSql::HighPrecision
                                           : QSql::LowPrecisionDouble);
    if (m_connection.backend() == Backend::SQLite)
        query->setForwardOnly(true);
    return query;
}

QSqlQuery* DataQuery::takePrepared(const QString& statement, bool& reused) {
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if (it->statement == statement) {
            std::rotate(it, it + 1, m_prepared.end());
            reused = true;
            return m_prepared.back().query.get();
        }
    }
    reused = false;
    std::unique_ptr<QSqlQuery> query(newQuery());
    if (!query->prepare(statement)) {
        m_lastError = query->lastError().text();
        return nullptr;
    }
    if (m_prepared.size() >= PreparedKept)
        m_prepared.erase(m_prepared.begin());
    m_prepared.push_back({statement, std::move(query)});
    return m_prepared.back().query.get();
}

void DataQuery::forget(const QSqlQuery* query) {
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if (it->query.get() == query) {
            m_prepared.erase(it);
            return;
        }
    }
}

bool DataQuery::execBound(QSqlQuery& query, const QVariantList& values) {
    const Backend backend = m_connection.backend();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, SqlDialect::bindable(values[i], backend));
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    return false;
}

bool DataQuery::run(const QString& statement, const QVariantList& values, int mode) {
    finishCurrent();
    m_lastError.clear();
    if (!m_connection.isOpen()) {
        m_lastError = QStringLiteral("connection not open");
        return false;
    }
    if (!m_connection.acceptsWork()) {
        m_lastError = QStringLiteral("the transaction has already failed");
        return false;
    }
    bool ok = false;
    if (values.isEmpty()) {
        // PostgreSQL prepares only plain DML, so statements without values
        // (the schema, CREATE DATABASE) run directly.
        m_direct.reset(newQuery());
        ok = m_direct->exec(statement);
        if (!ok)
            m_lastError = m_direct->lastError().text();
        m_query = m_direct.get();
    } else {
        bool reused = false;
        m_query = takePrepared(statement, reused);
        ok = m_query && execBound(*m_query, values);
        // A statement kept from before a change of its tables may be refused
        // for that alone; outside a transaction it is prepared afresh once.
        if (!ok && reused && m_connection.transactionDepth() == 0) {
            forget(m_query);
            m_query = takePrepared(statement, reused);
            ok = m_query && execBound(*m_query, values);
        }
        if (!ok && m_query)
            forget(m_query);
    }
    if (!ok) {
        m_query = nullptr;
        m_direct.reset();
        m_connection.markFailed();
        return false;
    }
    m_rowsAffected = m_query->numRowsAffected();
    if (mode == 1) {
        m_record = m_query->record();
        const int columns = m_record.count();
        while (m_query->next()) {
            std::vector<QVariant> row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.push_back(m_query->value(i));
            m_rows.push_back(std::move(row));
        }
        m_open = true;
    }
    // The statement holds no cursor once its rows are read.
    if (m_query->isActive())
        m_query->finish();
    return true;
}

bool DataQuery::isActive() const {
    return m_open;
}

bool DataQuery::eof() const {
    return !m_open || m_row >= m_rows.size();
}

bool DataQuery::next() {
    if (eof())
        return false;
    ++m_row;
    return !eof();
}

int DataQuery::fieldCount() const {
    return m_record.count();
}

QString DataQuery::fieldName(int index) const {
    return m_record.fieldName(index);
}

int DataQuery::rowsAffected() const {
    return m_rowsAffected;
}

QVariant DataQuery::value(int index) const {
    if (eof())
        return {};
    const std::vector<QVariant>& row = m_rows[m_row];
    if (index < 0 || size_t(index) >= row.size())
        return {};
    return row[size_t(index)];
}

bool DataQuery::isNull(int index) const {
    return value(index).isNull();
}

QString DataQuery::text(int index) const {
    const QVariant v = value(index);
    // PostgreSQL hands NULL over typed, and a typed null number reads "0".
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return SqlDialect::dateTimeText(v.toDateTime());
    return v.toString();
}

qint64 DataQuery::int64(int index) const {
    const QVariant v = value(index);
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    return qRound64(v.toDouble());
}

int DataQuery::integer(int index) const {
    return static_cast<int>(int64(index));
}

double DataQuery::number(int index) const {
    return value(index).toDouble();
}

Money DataQuery::money(int index) const {
    return Money::fromVariant(value(index)).value_or(Money());
}

QDateTime DataQuery::dateTime(int index) const {
    return SqlDialect::parseDateTime(value(index));
}

QDate DataQuery::date(int index) const {
    // A day needs no time zone: going through a local QDateTime reads the
    // zone file for every row, which dominates reading long lists of dates.
    const QVariant stored = value(index);
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    const QDate day =
        QDate::fromString(stored.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day : dateTime(index).date();
}
