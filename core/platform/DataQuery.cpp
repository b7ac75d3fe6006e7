#include "core/platform/DataQuery.h"

#include "core/platform/DbConnection.h"
#include "core/platform/PreparedStatements.h"
#include "core/platform/SqlDialect.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

DataQuery::DataQuery(DbConnection& connection) : m_connection(connection) {
    m_connection.attach(this);
}

DataQuery::~DataQuery() {
    m_connection.detach(this);
}

namespace {

// SALES_SQL_TRACE=1 writes each statement's wall time to stderr: which
// statement of a save waits on the server, read without the server's log.
bool traceStatements() {
    static const bool on = qEnvironmentVariableIsSet("SALES_SQL_TRACE");
    return on;
}

void traceStatement(const QElapsedTimer& timer, const QString& statement, bool ok) {
    std::fprintf(stderr, "sql %8.3f ms%s %s\n", double(timer.nsecsElapsed()) / 1e6,
                 ok ? "" : " FAILED", qPrintable(statement.simplified().left(160)));
}

// A statement that changes tables or views: plans kept from before it may no
// longer fit.
bool changesSchema(const QString& statement) {
    qsizetype i = 0;
    while (i < statement.size() && statement.at(i).isSpace())
        ++i;
    const QStringView head = QStringView(statement).mid(i);
    for (const char* word : {"CREATE", "ALTER", "DROP"}) {
        if (head.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The first bound amount a stored column would not keep exactly on both
// backends (past 15 significant digits), or -1.
int pastStoredLimit(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].typeId() == qMetaTypeId<Money>() && !values[i].value<Money>().fitsStored())
            return i;
    }
    return -1;
}

} // namespace

void DataQuery::reset() {
    m_open = false;
    m_rows.clear();
    m_record.clear();
    m_row = 0;
    m_rowsAffected = -1;
}

void DataQuery::close() {
    reset();
}

bool DataQuery::execBound(QSqlQuery& query, const QVariantList& values) {
    const Backend backend = m_connection.backend();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, SqlDialect::bindable(values[i], backend));
    ++m_connection.countTraffic().executed;
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    m_connection.noteFailure(query.lastError());
    return false;
}

bool DataQuery::runBound(const QString& statement, const QVariantList& values, QSqlQuery*& ran) {
    PreparedStatements& kept = m_connection.prepared();
    bool reused = false;
    ran = kept.take(statement, reused, m_lastError);
    bool ok = ran && execBound(*ran, values);
    // A statement kept from before a change of its tables (made by another
    // session) may be refused for that alone; outside a transaction it is
    // prepared afresh once. Inside one the refusal has already failed it.
    if (!ok && ran && reused && m_connection.transactionDepth() == 0) {
        kept.drop(ran);
        ran = kept.take(statement, reused, m_lastError);
        ok = ran && execBound(*ran, values);
    }
    if (!ok && ran) {
        kept.drop(ran);
        ran = nullptr;
    }
    return ok;
}

void DataQuery::readResult(QSqlQuery& query, int mode) {
    m_rowsAffected = query.numRowsAffected();
    if (mode == 1) {
        m_record = query.record();
        const int columns = m_record.count();
        while (query.next()) {
            std::vector<QVariant> row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.push_back(query.value(i));
            m_rows.push_back(std::move(row));
        }
        m_open = true;
    }
    // The statement holds no cursor once its rows are read, so the next
    // query may take it.
    if (query.isActive())
        query.finish();
}

bool DataQuery::run(const QString& statement, const QVariantList& values, int mode) {
    reset();
    m_lastError.clear();
    if (!m_connection.isOpen()) {
        m_lastError = QStringLiteral("connection not open");
        return false;
    }
    if (!m_connection.acceptsWork()) {
        m_lastError = QStringLiteral("the transaction has already failed");
        return false;
    }
    // SQLite would round such an amount and PostgreSQL keep it: neither
    // backend is given it, so both refuse alike.
    if (const int past = pastStoredLimit(values); past >= 0) {
        const SqlDialect::MarkedColumn where = SqlDialect::markedColumn(statement, past);
        m_lastError = QStringLiteral("amount past the stored limit: ") + where.table +
                      QLatin1Char('.') + where.column;
        m_connection.notePastStoredLimit(where.table, where.column);
        m_connection.markFailed();
        return false;
    }
    bool ok = false;
    QElapsedTimer timer;
    if (traceStatements())
        timer.start();
    if (values.isEmpty()) {
        // PostgreSQL prepares only plain DML, so statements without values
        // (the schema, CREATE DATABASE) run directly.
        const std::unique_ptr<QSqlQuery> direct = m_connection.newQuery();
        ++m_connection.countTraffic().executed;
        ok = direct->exec(statement);
        if (ok)
            readResult(*direct, mode);
        else {
            m_lastError = direct->lastError().text();
            m_connection.noteFailure(direct->lastError());
        }
    } else {
        QSqlQuery* kept = nullptr;
        ok = runBound(statement, values, kept);
        if (ok)
            readResult(*kept, mode);
    }
    if (timer.isValid())
        traceStatement(timer, statement, ok);
    if (!ok) {
        m_connection.markFailed();
        return false;
    }
    if (changesSchema(statement))
        m_connection.schemaChanged();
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

QMetaType DataQuery::fieldType(int index) const {
    return m_record.field(index).metaType();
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
