/*
 * Runs statements on an SQLite connection by going under the Qt driver to the raw sqlite3 handle.
 * handleOf takes that handle out of the driver's variant. bind converts each value with
 * SqlDialect::bindable, then picks the sqlite3_bind call by the converted type. execute prepares,
 * checks the marker count, binds from position 1, steps once and finalizes. Every refusal goes
 * through markFailed on the connection, and the connection's traffic counters record each prepare,
 * execution and release.
 */
#include "core/platform/SqlitePositional.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace SqlitePositional {

sqlite3* handleOf(DbConnection& connection) {
    // Only an open SQLite connection has a handle; any other backend gets null, so callers refuse
    // before touching SQLite.
    if (connection.backend() != Backend::SQLite || !connection.isOpen())
        return nullptr;
    const QVariant handle = connection.database().driver()->handle();
    // The driver hands the handle back inside a QVariant, and the type name check confirms the
    // payload is a sqlite3 pointer before the cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant's data is the pointer itself, so data() points at that pointer and is
    // dereferenced once.
    return *static_cast<sqlite3* const*>(handle.data());
}

bool bind(sqlite3_stmt* statement, int position, const QVariant& given) {
    // The value is converted first as the runners convert it, so Money and dates arrive here as a
    // double or fixed text.
    const QVariant value = SqlDialect::bindable(given, Backend::SQLite);
    if (value.isNull())
        return sqlite3_bind_null(statement, position) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        // A null QString inside a non-null variant still binds NULL, while an empty non-null
        // string falls through and binds ''.
        if (text->isNull())
            return sqlite3_bind_null(statement, position) == SQLITE_OK;
        // The size is in bytes, not characters: a 5-character string passes 10. SQLITE_TRANSIENT
        // makes SQLite copy the text before the QString goes away.
        return sqlite3_bind_text16(statement, position, text->utf16(),
                                   int(text->size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, value.toInt()) == SQLITE_OK;
    // UInt uses the 64-bit binding because its upper range does not fit a signed int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, position) == SQLITE_OK;
        return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // Any other type binds as its toString() text.
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, position, text.utf16(),
                                   int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

bool execute(DbConnection& connection, const QString& statement, const QVariantList& values,
             QString* error) {
    // Every refusal marks the connection failed, including ones before any SQL is sent, so inside
    // a transaction it is doomed.
    auto refused = [&](const QString& why) {
        if (error)
            *error = why;
        connection.markFailed();
        return false;
    };
    if (!connection.acceptsWork())
        return refused(QStringLiteral("the connection does not accept work"));
    sqlite3* db = handleOf(connection);
    if (!db)
        return refused(QStringLiteral("no SQLite handle"));
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    // Counted before the attempt, so a statement that fails to prepare still shows as prepared.
    ++connection.countTraffic().prepared;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        return refused(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    QString why;
    // A count mismatch is caught before binding: 3 values for 4 markers gives "3 values for 4
    // markers".
    if (sqlite3_bind_parameter_count(prepared) != values.size())
        why = QStringLiteral("%1 values for %2 markers")
                  .arg(values.size())
                  .arg(sqlite3_bind_parameter_count(prepared));
    // Binding stops at the first failure; values[0] goes to marker 1.
    for (int i = 0; why.isEmpty() && i < values.size(); ++i)
        if (!bind(prepared, i + 1, values.at(i)))
            why = QString::fromUtf8(sqlite3_errmsg(db));
    if (why.isEmpty()) {
        ++connection.countTraffic().executed;
        // These statements return no rows, so the single step must reach SQLITE_DONE, and
        // SQLITE_ROW counts as failure too.
        if (sqlite3_step(prepared) != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Reached on every path after a successful prepare, and counted as released even when binding
    // or stepping failed.
    sqlite3_finalize(prepared);
    ++connection.countTraffic().released;
    // refused() returns false, so this is true only when no reason was recorded.
    return why.isEmpty() || refused(why);
}

} // namespace SqlitePositional
