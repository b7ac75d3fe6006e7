/*
 * Compares the triggers and views in a SQLite set's catalogue with the CREATE TRIGGER and CREATE
 * VIEW statements of the program's own SQLite schema script, and drops the others. own() reads the
 * script once into a lookup by type and lower-cased name, plus the views in script order. readHeld
 * sorts each catalogue object into matching keys or foreign entries. exact() only checks the
 * result, while keepOnlyOwn() drops the foreign objects and makes missing views again in one
 * transaction, then logs each drop. On any other backend both return true without reading
 * anything.
 */
#include "core/schema/OwnCode.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/StatementBatch.h"
#include "core/schema/AccountSetSchema.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace OwnCode {

namespace {

// One trigger or view from the script; sql is the whole statement, compared as text with
// sqlite_master's sql column.
struct Definition {
    QString type; // as sqlite_master names it: "trigger" or "view"
    QString name;
    QString sql;
};

// A catalogue row's key: a trigger and a view may share a name, and SQLite
// compares names without case.
QString keyOf(const QString& type, const QString& name) {
    // For example, a trigger named TR_Foo keys as "trigger tr_foo". Only the name is lowered,
    // since the script's capture is lowered and sqlite_master gives the type in lower case.
    return type + QLatin1Char(' ') + name.toLower();
}

// SQLite keeps a CREATE statement's text as written, without its closing
// semicolon; the program's statements are written so.
struct Own {
    QHash<QString, Definition> byKey;
    QList<Definition> views; // in the script's order
};

// Built on the first call only; statements that do not begin with CREATE TRIGGER or CREATE VIEW,
// such as tables, indexes and inserts, are skipped.
const Own& own() {
    static const Own all = [] {
        static const QRegularExpression create(
            QStringLiteral("^CREATE\\s+(TRIGGER|VIEW)\\s+(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        Own out;
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite)) {
            const QRegularExpressionMatch m = create.match(statement);
            if (!m.hasMatch())
                continue;
            const Definition definition{m.captured(1).toLower(), m.captured(2), statement};
            out.byKey.insert(keyOf(definition.type, definition.name), definition);
            if (definition.type == QLatin1String("view"))
                out.views << definition;
        }
        return out;
    }();
    return all;
}

struct Foreign {
    QString type;
    QString name;
    QString table;        // a trigger's
    bool ownName = false; // the program's name over another definition
};

struct Held {
    QList<Foreign> foreign;
    QSet<QString> ownKeys;
};

// Fails with the query's error text when the catalogue cannot be read, and then held must not be
// used.
bool readHeld(DbConnection& connection, Held* held, QString* error) {
    DataQuery query(connection);
    if (!query.run(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE "
                                  "type IN ('trigger', 'view')"),
                   {}, 1)) {
        if (error)
            *error = query.lastErrorText();
        return false;
    }
    for (; !query.eof(); query.next()) {
        const QString type = query.text(0);
        const QString name = query.text(1);
        const auto mine = own().byKey.constFind(keyOf(type, name));
        const bool ownName = mine != own().byKey.constEnd();
        // The text is compared exactly, so any change of spacing or case in the stored statement
        // makes the object foreign, marked ownName.
        if (ownName && mine->sql == query.text(3))
            held->ownKeys.insert(mine.key());
        else
            held->foreign << Foreign{type, name, query.text(2), ownName};
    }
    return true;
}

} // namespace

// ownKeys only holds keys taken from own().byKey, so equal sizes mean every definition is there.
// With five defined and four found, 4 ≠ 5 gives false; an unreadable catalogue also gives false.
bool exact(DbConnection& connection) {
    if (connection.backend() != Backend::SQLite)
        return true;
    Held held;
    return readHeld(connection, &held, nullptr) && held.foreign.isEmpty() &&
           held.ownKeys.size() == own().byKey.size();
}

bool keepOnlyOwn(DbConnection& connection, QString* error) {
    if (connection.backend() != Backend::SQLite)
        return true;
    Held held;
    if (!readHeld(connection, &held, error))
        return false;
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    // Foreign objects are dropped first, because a view under the program's name with other text
    // must be gone before that name is created again below. Only views are made again here, not
    // triggers. Names are quoted because a foreign name need not be a plain word.
    for (const Foreign& object : held.foreign)
        batch.run(QStringLiteral("DROP ") + object.type.toUpper() + QLatin1Char(' ') +
                  AccountSetSchema::quotedIdentifier(object.name));
    // In the script's order, which is also the order they read each other.
    for (const Definition& view : own().views)
        if (!held.ownKeys.contains(keyOf(view.type, view.name)))
            batch.run(view.sql);
    // The commit is tried only when every statement succeeded, and a failed commit counts as a
    // failed batch.
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok()) {
        if (error)
            *error = batch.error();
        return false;
    }
    // Logging happens after the commit, so the log names only what was really dropped, in the form
    // "F: upgrade: trigger X on T dropped: not one of this program's".
    for (const Foreign& object : held.foreign)
        AppendLine(TdmPublic::errorLogPath(),
                   QStringLiteral("F: upgrade: %1 %2%3 dropped: %4")
                       .arg(object.type, object.name,
                            object.type == QLatin1String("trigger")
                                ? QStringLiteral(" on ") + object.table
                                : QString(),
                            object.ownName ? QStringLiteral("not this program's definition; made "
                                                            "again from it")
                                           : QStringLiteral("not one of this program's")));
    return true;
}

} // namespace OwnCode
