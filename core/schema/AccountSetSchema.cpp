#include "core/schema/AccountSetSchema.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"
#include "core/platform/StatementBatch.h"
#include "core/schema/AccountSetSeed.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/schema/OwnCode.h"
#include "core/schema/ProductValueTotals.h"
#include "core/schema/RemainMonths.h"
#include "core/schema/ScriptIndexes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

namespace AccountSetSchema {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString uniqueConnectionName(const QString& base) {
    return base + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128);
}

// "Name {text(n)}" at the start of a column line gains "CHECK (length(Name) <= n)".
QString withLengthChecks(const QString& script) {
    static const QRegularExpression column(
        QStringLiteral("^(\\s*)([^\\s,()]+)(\\s+)\\{text\\((\\d+)\\)\\}"),
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    qsizetype last = 0;
    for (auto it = column.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        out += script.mid(last, m.capturedEnd() - last);
        out += QStringLiteral(" CHECK (length(") + m.captured(2) + QStringLiteral(") <= ") +
               m.captured(4) + QLatin1Char(')');
        last = m.capturedEnd();
    }
    out += script.mid(last);
    return out;
}

// SQLite's built-in datetime(text) reads a date kept as text; PostgreSQL gets
// the same function, so the views can put such dates beside real ones.
QStringList postgresFunctions() {
    return {QStringLiteral(
        "CREATE OR REPLACE FUNCTION datetime(t TEXT) RETURNS TIMESTAMP(0) AS $$ "
        "BEGIN RETURN CAST(NULLIF(trim(t), '') AS TIMESTAMP(0)); "
        "EXCEPTION WHEN others THEN RETURN NULL; END $$ LANGUAGE plpgsql IMMUTABLE")};
}

// On PostgreSQL a product row rewritten in place (its cost price follows
// every stock change, and "重新计算成本" rewrites them all) enters none of the
// table's indexes again when its page has room for the new version; a
// fifth of each page is kept free for that.
const QString ProductFillFactor = QStringLiteral("ALTER TABLE tabProduct SET (fillfactor = 80)");

// Every report keeps reversed documents out with "COALESCE(StrikeFlag, 0) =
// 0". PostgreSQL has no statistics for such an expression and guesses that
// one row in two hundred passes, so a month's 20,000 stock lines are planned
// as a hundred and joined row by row; statistics on the expression give it
// the true share. The tables the reports read that way.
const char* const CountedTables[] = {"TabStoreDuct", "tabSales", "tabSaleBack", "tabComeIn",
                                     "tabComeInBack"};

QString countedStatisticsName(const char* table) {
    return QStringLiteral("ST_") + QString::fromLatin1(table) + QStringLiteral("_Counted");
}

QStringList countedStatistics() {
    QStringList out;
    for (const char* table : CountedTables)
        out << QStringLiteral("CREATE STATISTICS IF NOT EXISTS %1 ON (COALESCE(StrikeFlag, 0)) "
                              "FROM %2")
                   .arg(countedStatisticsName(table), QString::fromLatin1(table));
    return out;
}

// Indexes a wider one of the script has replaced: a set made before keeps
// them until it is opened, so no save maintains both.
const char* const RetiredIndexes[] = {
    "IX_TabStoreDuct_DuctCost", "IX_TabStoreDuct_PID", "IX_TabStoreDuct_RecDate",
    // Numbers are unique per origin now.
    "UX_tabSales_SaleNO", "UX_tabSaleBack_SaleBackNo", "UX_tabComeIn_ComeInNo",
    "UX_tabComeInBack_ComeInBackNo", "UX_tabCheck_ChkNo", "UX_tabReceive_RecNo", "UX_tabPay_PayNo",
    // Now with the numbers leading.
    "UX_tabExchangeDoc_Doc", "UX_tabExchangeDoc_Origin"};

// The document tables an import fills: each document names its origin.
const char* const OriginTables[] = {"tabSales",   "tabComeIn", "tabSaleBack", "tabComeInBack",
                                    "tabReceive", "tabPay",    "tabCheck"};

} // namespace

QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString script(Backend backend) {
    QFile file(QStringLiteral(":/resources/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SqlDialect::translateSchema(withLengthChecks(QString::fromUtf8(file.readAll())),
                                       backend);
}

QStringList statements(Backend backend) {
    QStringList all;
    if (backend == Backend::PostgreSQL)
        all << SqlDialect::postgresPrelude() << postgresFunctions();
    all << SqlDialect::splitStatements(script(backend));
    all << ProductValueTotals::statements(backend);
    all << MonthlyQuantities::statements(backend);
    all << RemainMonths::statements(backend);
    if (backend == Backend::PostgreSQL)
        all << ProductFillFactor << countedStatistics();
    return all;
}

namespace {

// What upgrade() makes a set agree with: the statements of a new set and the
// indexes they retired. Any change to them changes the digest, so a set
// stamped by an earlier program is checked whole once more.
QString computeDigest(Backend backend) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& statement : statements(backend)) {
        hash.addData(statement.toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    for (const char* name : RetiredIndexes) {
        hash.addData(QByteArrayView(name));
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

const QString& schemaDigest(Backend backend) {
    if (backend == Backend::PostgreSQL) {
        static const QString postgres = computeDigest(Backend::PostgreSQL);
        return postgres;
    }
    static const QString sqlite = computeDigest(Backend::SQLite);
    return sqlite;
}

// Records that the set is now what this program's schema makes it.
bool stampDigest(DbConnection& connection, QString* error) {
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    batch.run(QStringLiteral("DELETE FROM tabSchemaLevel"));
    batch.run(QStringLiteral("INSERT INTO tabSchemaLevel (ID, Digest) VALUES (0, ?)"),
              {schemaDigest(connection.backend())});
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

} // namespace

bool upToDate(DbConnection& connection) {
    // Only the program's table is a mark: a view or materialized view of its
    // name could give any digest.
    StatementBatch batch(connection);
    const QVariant table = batch.value(
        connection.backend() == Backend::PostgreSQL
            ? QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE oid = "
                             "to_regclass('tabschemalevel') AND relkind = 'r'")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                             "lower(name) = 'tabschemalevel'"));
    if (!batch.ok() || table.toInt() != 1)
        return false;
    DataQuery query(connection);
    return query.run(QStringLiteral("SELECT Digest FROM tabSchemaLevel WHERE ID = 0"), {}, 1) &&
           !query.eof() && query.text(0) == schemaDigest(connection.backend());
}

bool bringUpToDate(DbConnection& connection, QString* error) {
    // A restored file may carry a current mark beside triggers of its own.
    return (upToDate(connection) && OwnCode::exact(connection)) || upgrade(connection, error);
}

bool holdsTables(DbConnection& connection, QString* error) {
    StatementBatch batch(connection);
    const QVariant count =
        connection.backend() == Backend::SQLite
            ? batch.value(QStringLiteral(
                  "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))
            : batch.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                         "WHERE table_schema = current_schema()"));
    if (!batch.ok()) {
        setError(error, batch.error());
        return true; // an unreadable catalogue is no empty database
    }
    return count.toInt() > 0;
}

bool createIn(DbConnection& connection, QString* error) {
    if (!connection.isOpen()) {
        setError(error, QStringLiteral("the database is not open"));
        return false;
    }
    QString why;
    if (holdsTables(connection, &why)) {
        setError(error, why.isEmpty() ? QStringLiteral("the database already holds tables") : why);
        return false;
    }
    const QStringList all = statements(connection.backend());
    if (all.size() < 100) {
        setError(error, QStringLiteral("the schema script is missing"));
        return false;
    }
    TransactionGuard guard(connection);
    if (!guard.begun()) {
        setError(error, connection.lastErrorText());
        return false;
    }
    StatementBatch batch(connection);
    for (const QString& statement : all) {
        if (!batch.run(statement))
            break;
    }
    if (!batch.ok()) {
        setError(error, batch.error());
        return false;
    }
    if (!InitData(connection, error) || !syncIdentities(connection, error))
        return false;
    // The set's identity, which names it in the exchange files it makes,
    // and the schema it was made with.
    batch.run(QStringLiteral("INSERT INTO tabExchangeOrigin (ID, Identity) VALUES (0, ?)"),
              {QUuid::createUuid().toString(QUuid::WithoutBraces)});
    batch.run(QStringLiteral("INSERT INTO tabSchemaLevel (ID, Digest) VALUES (0, ?)"),
              {schemaDigest(connection.backend())});
    if (!batch.ok()) {
        setError(error, batch.error());
        return false;
    }
    if (!guard.commit()) {
        setError(error, connection.lastErrorText());
        return false;
    }
    return true;
}

bool createDatabase(const ConnectionParams& params, QString* error) {
    if (params.database.trimmed().isEmpty()) {
        setError(error, QStringLiteral("no database name"));
        return false;
    }
    if (params.backend == Backend::SQLite) {
        if (QFileInfo::exists(params.database)) {
            setError(error, QStringLiteral("the database file already exists"));
            return false;
        }
        bool built = false;
        {
            DbConnection maker(uniqueConnectionName(QStringLiteral("schema_maker")));
            if (!maker.open(params, DbConnection::OpenMode::CreateIfMissing)) {
                setError(error, maker.lastErrorText());
                return false;
            }
            built = createIn(maker, error);
        }
        if (!built) {
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(params.database + QString::fromLatin1(suffix));
        }
        return built;
    }

    DbConnection server(uniqueConnectionName(QStringLiteral("schema_server")));
    if (!server.open(params.withDatabase(QStringLiteral("postgres")))) {
        setError(error, server.lastErrorText());
        return false;
    }
    StatementBatch batch(server);
    const QVariant exists = batch.value(
        QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {params.database});
    if (batch.ok() && exists.toInt() > 0)
        batch.fail(QStringLiteral("the database already exists"));
    batch.run(QStringLiteral("CREATE DATABASE ") + quotedIdentifier(params.database));
    if (!batch.ok()) {
        setError(error, batch.error());
        return false;
    }
    bool built = false;
    {
        DbConnection maker(uniqueConnectionName(QStringLiteral("schema_maker")));
        if (maker.open(params))
            built = createIn(maker, error);
        else
            setError(error, maker.lastErrorText());
    }
    if (!built) {
        DataQuery drop(server);
        drop.run(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedIdentifier(params.database) +
                     QStringLiteral(" WITH (FORCE)"),
                 {}, 0);
    }
    return built;
}

namespace {

// Whether the probe runs: a column or table an earlier version lacked is
// missing. Under a savepoint, so that a probe failing inside a restore's
// transaction does not doom it.
bool holdsColumn(DbConnection& connection, const QString& probe) {
    SavepointScope scope(connection);
    DataQuery query(connection);
    return query.run(probe, {}, 0);
}

// Sets made before an assembly bill could hold several lines carry a unique
// number on every row; the number now lives on each bill's first row only.
bool ensureAssembleHeadRow(DbConnection& connection, QString* error) {
    if (holdsColumn(connection, QStringLiteral("SELECT HeadRow FROM tabAssemble WHERE 1 = 0")))
        return true;
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    batch.run(QStringLiteral("ALTER TABLE tabAssemble ADD COLUMN HeadRow INTEGER DEFAULT 0"));
    batch.run(QStringLiteral("UPDATE tabAssemble SET HeadRow = 1 WHERE ID IN "
                             "(SELECT MIN(ID) FROM tabAssemble GROUP BY WholeNo)"));
    batch.run(QStringLiteral("DROP INDEX IF EXISTS UX_tabAssemble_AssembleNo"));
    batch.run(QStringLiteral("CREATE UNIQUE INDEX UX_tabAssemble_AssembleNo ON tabAssemble "
                             "(AssembleNo) WHERE AssembleNo <> '' AND HeadRow = 1"));
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

// Sets made before an expense bill marked the claims it took in lack the
// column that keeps a claim from being taken in twice.
bool ensureClaimEarningNo(DbConnection& connection, QString* error) {
    if (holdsColumn(connection, QStringLiteral("SELECT EarningNo FROM tabTransport WHERE 1 = 0")))
        return true;
    DataQuery add(connection);
    if (add.run(SqlDialect::translateSchema(
                    QStringLiteral("ALTER TABLE tabTransport ADD COLUMN EarningNo {text(50)} "
                                   "DEFAULT ''"),
                    connection.backend()),
                {}, 0))
        return true;
    setError(error, add.lastErrorText());
    return false;
}

bool ensureProductFillFactor(DbConnection& connection, QString* error) {
    if (connection.backend() != Backend::PostgreSQL)
        return true;
    StatementBatch batch(connection);
    const QVariant set = batch.value(QStringLiteral(
        "SELECT COUNT(*) FROM pg_class WHERE oid = CAST('tabproduct' AS regclass) AND "
        "array_to_string(reloptions, ',') LIKE '%fillfactor=%'"));
    if (batch.ok() && set.toInt() == 0)
        batch.run(ProductFillFactor);
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

// Sets made while the business history kept only the newest 10,000
// documents (and no unaudited receipt or payment), read a return's
// refund-offset flag as a reversal, or took another set's return for one the
// set reversed, get the view of the script.
bool ensureHistoryCurrent(DbConnection& connection, QString* error) {
    StatementBatch batch(connection);
    const QVariant definition = batch.value(
        connection.backend() == Backend::PostgreSQL
            // NULL when the view is missing: it is made, as on SQLite.
            ? QStringLiteral("SELECT pg_get_viewdef(to_regclass('dealhistory'))")
            : QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = "
                             "'DealHistory'"));
    const QString text = definition.toString();
    if (batch.ok() && !text.contains(QStringLiteral("LIMIT"), Qt::CaseInsensitive) &&
        text.contains(QStringLiteral("TabStrike"), Qt::CaseInsensitive) &&
        text.contains(QStringLiteral("ExchOrigin"), Qt::CaseInsensitive))
        return true;
    QString script;
    for (const QString& statement : statements(connection.backend()))
        if (statement.contains(QStringLiteral("CREATE VIEW DealHistory")))
            script = statement;
    TransactionGuard guard(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    batch.run(QStringLiteral("DROP VIEW IF EXISTS DealHistory"));
    batch.run(script);
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

bool ensureCountedStatistics(DbConnection& connection, QString* error) {
    if (connection.backend() != Backend::PostgreSQL)
        return true;
    StatementBatch batch(connection);
    QStringList names;
    for (const char* table : CountedTables)
        names << countedStatisticsName(table).toLower();
    // Only what is missing: making one locks its table against others' upkeep.
    const QVariant made = batch.value(
        QStringLiteral("SELECT COUNT(*) FROM pg_statistic_ext WHERE stxname IN (?, ?, ?, ?, ?)"),
        {names[0], names[1], names[2], names[3], names[4]});
    if (batch.ok() && made.toInt() < names.size())
        for (const QString& statement : countedStatistics())
            batch.run(statement);
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

// Sets made before an imported document kept where it came from lack the
// origin tables, the headers' origin column (every document then is the
// set's own) and the set's identity, which is made on first opening; those
// made before its stock lines did, the line table.
bool ensureExchangeOrigins(DbConnection& connection, QString* error) {
    QStringList missing;
    for (const char* table : OriginTables) {
        if (!holdsColumn(connection, QStringLiteral("SELECT ExchOrigin FROM ") +
                                         QLatin1String(table) + QStringLiteral(" WHERE 1 = 0")))
            missing << QStringLiteral("ALTER TABLE ") + QLatin1String(table) +
                           QStringLiteral(" ADD COLUMN ExchOrigin INTEGER DEFAULT 0");
    }
    if (!holdsColumn(connection, QStringLiteral("SELECT ID FROM tabExchangeOrigin WHERE 1 = 0")))
        for (const QString& statement : statements(connection.backend()))
            if (statement.contains(QStringLiteral("CREATE TABLE tabExchangeOrigin (")) ||
                statement.contains(QStringLiteral("CREATE TABLE tabExchangeDoc (")))
                missing << statement;
    if (!holdsColumn(connection, QStringLiteral("SELECT LineID FROM tabExchangeLine WHERE 1 = 0")))
        for (const QString& statement : statements(connection.backend()))
            if (statement.contains(QStringLiteral("CREATE TABLE tabExchangeLine (")))
                missing << statement;
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    for (const QString& statement : missing)
        batch.run(statement);
    batch.run(QStringLiteral("INSERT INTO tabExchangeOrigin (ID, Identity) SELECT 0, ? WHERE NOT "
                             "EXISTS (SELECT 1 FROM tabExchangeOrigin WHERE ID = 0)"),
              {QUuid::createUuid().toString(QUuid::WithoutBraces)});
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

// The statements that drop what the database holds under the mark's name,
// each of its kind; the names are those read back, quoted.
QStringList dropsOfMarkName(DbConnection& connection, StatementBatch& batch) {
    QStringList drops;
    DataQuery query(connection);
    if (connection.backend() == Backend::SQLite) {
        if (!query.run(QStringLiteral("SELECT type, name FROM sqlite_master WHERE lower(name) = "
                                      "'tabschemalevel'"),
                       {}, 1)) {
            batch.fail(query.lastErrorText());
            return {};
        }
        for (; !query.eof(); query.next())
            drops << QStringLiteral("DROP ") + query.text(0).toUpper() + QLatin1Char(' ') +
                         quotedIdentifier(query.text(1));
        return drops;
    }
    // Relations (tables, views, indexes, sequences, composite types) and types
    // of no relation: the table's row type needs the name too.
    if (!query.run(
            QStringLiteral("SELECT CAST(relkind AS TEXT), relname FROM pg_class WHERE relname = "
                           "'tabschemalevel' AND relnamespace = to_regnamespace(current_schema()) "
                           "UNION ALL SELECT 't' || CAST(typtype AS TEXT), typname FROM pg_type "
                           "WHERE typname = 'tabschemalevel' AND typrelid = 0 AND typnamespace = "
                           "to_regnamespace(current_schema())"),
            {}, 1)) {
        batch.fail(query.lastErrorText());
        return {};
    }
    static const QHash<QString, QString> kinds{
        {QStringLiteral("r"), QStringLiteral("TABLE")},
        {QStringLiteral("p"), QStringLiteral("TABLE")},
        {QStringLiteral("f"), QStringLiteral("FOREIGN TABLE")},
        {QStringLiteral("v"), QStringLiteral("VIEW")},
        {QStringLiteral("m"), QStringLiteral("MATERIALIZED VIEW")},
        {QStringLiteral("i"), QStringLiteral("INDEX")},
        {QStringLiteral("I"), QStringLiteral("INDEX")},
        {QStringLiteral("S"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("c"), QStringLiteral("TYPE")},
        {QStringLiteral("td"), QStringLiteral("DOMAIN")}};
    for (; !query.eof(); query.next()) {
        const QString kind = query.text(0);
        // A type not named above (enum, range) is dropped as a type.
        drops << QStringLiteral("DROP ") +
                     kinds.value(kind, kind.startsWith(QLatin1Char('t')) ? QStringLiteral("TYPE")
                                                                         : QString()) +
                     QLatin1Char(' ') + quotedIdentifier(query.text(1));
    }
    return drops;
}

// The mark is the program's own table: whatever a set holds under its name (a
// row a restored backup brought, a table of another shape, a view, an index,
// a sequence, a type) is dropped and the table made again, empty, before
// anything else is checked. An upgrade that then stops half-way or leaves
// anything out leaves the set unmarked, so the next opening checks it again.
bool remakeSchemaLevel(DbConnection& connection, QString* error) {
    QString create;
    for (const QString& statement : statements(connection.backend()))
        if (statement.contains(QStringLiteral("CREATE TABLE tabSchemaLevel (")))
            create = statement;
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (create.isEmpty())
        batch.fail(QStringLiteral("the schema script is missing"));
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    if (batch.ok())
        for (const QString& drop : dropsOfMarkName(connection, batch))
            batch.run(drop);
    batch.run(create);
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

bool dropRetiredIndexes(DbConnection& connection, QString* error) {
    StatementBatch batch(connection);
    for (const char* name : RetiredIndexes)
        batch.run(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(name));
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

} // namespace

bool upgrade(DbConnection& connection, QString* error) {
    // The indexes come last: some stand on columns the steps before add.
    QStringList notMade;
    // The file's own triggers go before the totals are checked or refilled
    // (the mark's remaking drops its table, and any trigger on it, first).
    if (!remakeSchemaLevel(connection, error) || !OwnCode::keepOnlyOwn(connection, error) ||
        !ProductValueTotals::ensure(connection, error) ||
        !ensureAssembleHeadRow(connection, error) || !ensureClaimEarningNo(connection, error) ||
        !MonthlyQuantities::ensure(connection, error) || !RemainMonths::ensure(connection, error) ||
        !ensureProductFillFactor(connection, error) ||
        // The history's view reads the documents' origin.
        !ensureExchangeOrigins(connection, error) || !ensureHistoryCurrent(connection, error) ||
        !ensureCountedStatistics(connection, error) ||
        !ScriptIndexes::ensure(connection, error, &notMade) ||
        !dropRetiredIndexes(connection, error))
        return false;
    // An index left out is tried again at the next opening.
    return !notMade.isEmpty() || stampDigest(connection, error);
}

bool syncIdentities(DbConnection& connection, QString* error) {
    if (connection.backend() != Backend::PostgreSQL)
        return true;
    // One statement per identity column; a counter only ever moves forward, so
    // the IDs of deleted rows are not handed out again.
    QStringList moves;
    {
        DataQuery columns(connection);
        if (!columns.run(
                QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                               "WHERE table_schema = current_schema() AND is_identity = 'YES'"),
                {}, 1)) {
            setError(error, columns.lastErrorText());
            return false;
        }
        for (; !columns.eof(); columns.next()) {
            const QString table = quotedIdentifier(columns.text(0));
            const QString column = quotedIdentifier(columns.text(1));
            moves
                << QStringLiteral(
                       "SELECT setval(s, m) FROM (SELECT pg_get_serial_sequence('%1', '%2') AS s, "
                       "(SELECT MAX(%3) FROM %1) AS m) t "
                       "WHERE m > COALESCE(pg_sequence_last_value(CAST(s AS regclass)), 0)")
                       .arg(table, columns.text(1), column);
        }
    }
    StatementBatch batch(connection);
    for (const QString& move : moves)
        batch.run(move);
    if (!batch.ok())
        setError(error, batch.error());
    return batch.ok();
}

} // namespace AccountSetSchema
