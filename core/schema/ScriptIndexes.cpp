/*
 * Reads every CREATE INDEX from the account-set schema script and makes, one at a time, those the
 * open database lacks. fromScript parses each statement into an Index and rewrites it with IF NOT
 * EXISTS. ensure compares the index names with the catalogue read by existingNames and runs each
 * missing statement under its own savepoint scope. A failure goes to the error log through
 * logNotMade, which for a unique index adds the repeated key values that repeatedValues finds.
 */
#include "core/schema/ScriptIndexes.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/schema/AccountSetSchema.h"

#include <QRegularExpression>
#include <QSet>

namespace ScriptIndexes {

namespace {

// How many repeating values a log line names; the first few show the kind.
constexpr int NamedRepeats = 10;

// The names the database already holds, folded to lower case: SQLite
// compares index names without case, PostgreSQL folds unquoted names.
bool existingNames(DbConnection& connection, QSet<QString>* names, QString* error) {
    DataQuery query(connection);
    const QString statement =
        connection.backend() == Backend::PostgreSQL
            ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                             "current_schema()")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
    if (!query.run(statement, {}, 1)) {
        if (error)
            *error = query.lastErrorText();
        return false;
    }
    // Names are lower-cased here so that the lookup in ensure ignores case.
    for (; !query.eof(); query.next())
        names->insert(query.text(0).toLower());
    return true;
}

// "YH-0001 ×2, YH-0007 ×3": the values of a unique index's columns that
// more than one row holds. Empty when none do or they cannot be read.
QString repeatedValues(DbConnection& connection, const Index& index) {
    // A partial index's predicate limits the grouping to the rows that index would cover. Only the
    // first NamedRepeats repeated keys are read, in key order.
    const QString where =
        index.predicate.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.predicate;
    DataQuery query(connection);
    if (!query.run(QStringLiteral("SELECT %1, COUNT(*) FROM %2%3 GROUP BY %1 HAVING COUNT(*) > 1 "
                                  "ORDER BY %1 LIMIT %4")
                       .arg(index.columns, index.table, where)
                       .arg(NamedRepeats),
                   {}, 1))
        return {};
    // The key columns come first and the count follows them: "DuctID, PlaceID, RecDate" splits
    // into 3 columns, so the count is read at column 3.
    const int columns = index.columns.split(QLatin1Char(',')).size();
    QStringList repeats;
    for (; !query.eof(); query.next()) {
        QStringList key;
        for (int c = 0; c < columns; ++c)
            key << (query.isNull(c) ? QStringLiteral("NULL") : query.text(c));
        // A two-column key held by two rows reads "A/7 ×2", and a null part is written NULL.
        repeats << key.join(QLatin1Char('/')) + QStringLiteral(" ×") + query.text(columns);
    }
    return repeats.join(QStringLiteral(", "));
}

void logNotMade(DbConnection& connection, const Index& index, const QString& why) {
    QString line = QStringLiteral("F: upgrade: index %1 on %2 (%3) not made")
                       .arg(index.name, index.table, index.columns);
    if (index.unique) {
        if (const QString repeats = repeatedValues(connection, index); !repeats.isEmpty())
            line += QStringLiteral("; values held by more than one row: ") + repeats;
    }
    AppendLine(TdmPublic::errorLogPath(), line + QStringLiteral(": ") + why);
}

} // namespace

QList<Index> fromScript(Backend backend) {
    // The captures are 1 for UNIQUE, 2 for the name, 3 for the table, 4 for the column list up to
    // the first ")", and 5 for an optional WHERE predicate. Statements that do not match are
    // skipped.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"
                       "\\s+ON\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*(?:WHERE\\s+(.*?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Index> indexes;
    for (const QString& statement :
         SqlDialect::splitStatements(AccountSetSchema::script(backend))) {
        const QRegularExpressionMatch m = create.match(statement);
        if (!m.hasMatch())
            continue;
        Index index;
        index.unique = !m.captured(1).isEmpty();
        index.name = m.captured(2);
        index.table = m.captured(3);
        index.columns = m.captured(4).simplified();
        index.predicate = m.captured(5).simplified();
        // The statement is rebuilt with IF NOT EXISTS and whitespace-folded columns and predicate,
        // so running it again over an existing index does nothing.
        index.statement =
            QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, index.table,
                     index.columns) +
            (index.predicate.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.predicate);
        indexes << index;
    }
    return indexes;
}

bool ensure(DbConnection& connection, QString* error, QStringList* notMade) {
    QSet<QString> existing;
    if (!existingNames(connection, &existing, error))
        return false;
    for (const Index& index : fromScript(connection.backend())) {
        // Only the name is compared, so an index that already exists is skipped whatever its
        // columns are.
        if (existing.contains(index.name.toLower()))
            continue;
        // Each on its own: one that fails leaves the others to be made, also
        // inside a restore's transaction.
        QString why;
        {
            SavepointScope scope(connection);
            DataQuery make(connection);
            if (make.run(index.statement, {}, 0))
                continue;
            // The error text is taken while the failed query still exists.
            why = make.lastErrorText();
        }
        // logNotMade queries the table, so it runs only once the savepoint's scope has closed.
        logNotMade(connection, index, why);
        if (notMade)
            *notMade << index.name;
    }
    return true;
}

} // namespace ScriptIndexes
