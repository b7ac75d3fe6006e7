/*
 * Keeps the identities behind exchange. A set reads its own identity from row 0 of
 * tabExchangeOrigin and writes it, with its code and name, into each file it makes. An importing
 * set reads that back and finds or adds the origin's row. The rules here also tell the import
 * where a document takes a new ID and how each linked column follows. Of the set's tables, only
 * takeOrigin writes, and only to tabExchangeOrigin.
 */
#include "exchange/DocumentOrigins.h"

#include "core/accounts/ConfigIni.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "exchange/RunStatement.h"

namespace DocumentOrigins {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The TabAuthor rows the receipt and payment saves draw their IDs from.
constexpr int ReceiptIdRow = 57;
constexpr int PayIdRow = 53;

bool is(const QString& name, const char* expected) {
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

} // namespace

QString FileOrigin::label() const {
    const QString named = QString(code + S(" ") + name).trimmed();
    return named.isEmpty() ? identity : named;
}

// Empty identity text counts as none, so a caller can test for an empty result.
QString ownIdentity(DbConnection& set, QString* why) {
    DataQuery query(set);
    if (!query.run(S("SELECT Identity FROM tabExchangeOrigin WHERE ID = 0"), {}, 1)) {
        *why = query.lastErrorText();
        return {};
    }
    if (query.eof() || query.text(0).isEmpty()) {
        *why = S("账套没有交换标识");
        return {};
    }
    return query.text(0);
}

bool writeFileOrigin(DbConnection& set, DbConnection& file, const QString& code,
                     const QString& name, QString* why) {
    DataQuery query(set);
    if (!query.run(S("SELECT Identity FROM tabExchangeOrigin WHERE ID = 0"), {}, 1)) {
        *why = query.lastErrorText();
        return false;
    }
    if (query.eof() || query.text(0).isEmpty()) {
        *why = S("账套没有交换标识");
        return false;
    }
    // The table is created without IF NOT EXISTS, so the file must not hold it yet. The insert
    // runs only after the create succeeds, leaving one row.
    return RunStatement(file,
                        S("CREATE TABLE ") + FileOriginTable +
                            S(" (Identity TEXT, SetCode TEXT, SetName TEXT)"),
                        {}, why) &&
           RunStatement(file,
                        S("INSERT INTO ") + FileOriginTable +
                            S(" (Identity, SetCode, SetName) VALUES (?, ?, ?)"),
                        {query.text(0), code, name}, why);
}

// An empty code returns empty without loading the set list. Otherwise the first book whose BookNo
// equals the code gives its Company.
QString setNameOf(const QString& code) {
    AccountSetFile sets;
    if (code.isEmpty() || !sets.load())
        return {};
    for (const RecBook& book : sets.books())
        if (book.BookNo == code)
            return book.Company;
    return {};
}

std::optional<FileOrigin> readFileOrigin(DbConnection& file, QString* why) {
    DataQuery query(file);
    // Looked up in sqlite_master, so the file must be an SQLite one. A file without the table, or
    // with an empty one, gives an unknown origin rather than a failure.
    if (!query.run(S("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                   {FileOriginTable}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    if (query.integer(0) == 0)
        return FileOrigin{};
    if (!query.run(S("SELECT Identity, SetCode, SetName FROM ") + FileOriginTable, {}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    if (query.eof())
        return FileOrigin{};
    // Only the identity is trimmed, since it is what findOrigin matches on.
    return FileOrigin{query.text(0).trimmed(), query.text(1), query.text(2)};
}

std::optional<int> findOrigin(DbConnection& set, const FileOrigin& origin, QString* why) {
    DataQuery query(set);
    // ID 0 is the set's own row and is excluded, so the set's own identity never matches as a
    // foreign origin. The result is -1 or the first matching ID.
    if (!query.run(S("SELECT ID FROM tabExchangeOrigin WHERE Identity = ? AND ID <> 0"),
                   {origin.identity}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    return query.eof() ? -1 : query.integer(0);
}

std::optional<int> takeOrigin(DbConnection& set, const FileOrigin& origin, QString* why) {
    const auto found = findOrigin(set, origin, why);
    if (!found)
        return std::nullopt;
    // An existing row keeps its ID and takes the file's current code and name.
    if (*found > 0) {
        if (!RunStatement(set,
                          S("UPDATE tabExchangeOrigin SET SetCode = ?, SetName = ? WHERE ID = ?"),
                          {origin.code, origin.name, *found}, why))
            return std::nullopt;
        return *found;
    }
    DataQuery query(set);
    // A new row gets one past the largest ID; with only row 0 present that is 1. RETURNING hands
    // the ID back in the same statement.
    if (!query.run(S("INSERT INTO tabExchangeOrigin (ID, Identity, SetCode, SetName) SELECT "
                     "COALESCE(MAX(ID), 0) + 1, ?, ?, ? FROM tabExchangeOrigin RETURNING ID"),
                   {origin.identity, origin.code, origin.name}, 1) ||
        query.eof()) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    return query.integer(0);
}

// Matched by header name without regard to case. Receipts and payments draw from their TabAuthor
// rows, checks take Identity, and every other kind a Serial.
IdSource idSourceOf(const ExchangeSteps::DocumentKind& kind) {
    if (is(kind.header, "tabReceive"))
        return {IdSource::Counter, ReceiptIdRow};
    if (is(kind.header, "tabPay"))
        return {IdSource::Counter, PayIdRow};
    if (is(kind.header, "tabCheck"))
        return {IdSource::Identity, -1};
    return {IdSource::Serial, -1};
}

Link linkOf(const QString& table, const QString& column) {
    // Stock lines are decided before the document kinds. PID follows its line only when the file
    // holds it; WholeNo always follows the document.
    if (is(table, "TabStoreDuct")) {
        if (is(column, "PID"))
            return Link::OwnIdOrNone;
        if (is(column, "WholeNo"))
            return Link::OwnSerial;
        return Link::None;
    }
    // The first kind whose header or line table is this table decides. Tables of no kind, and
    // columns no rule names, are written as held.
    for (const auto& kind : ExchangeSteps::documentKinds()) {
        if (is(table, kind.header.toUtf8().constData())) {
            if (is(column, kind.idColumn.toUtf8().constData()))
                return Link::OwnId;
            if (is(column, "WholeNo"))
                return Link::OwnSerial;
        } else if (!kind.subTable.isEmpty() && is(table, kind.subTable.toUtf8().constData())) {
            if (is(column, kind.subLink.toUtf8().constData()))
                return Link::OwnId;
            // A line's serial may name another document, so it can fall back to -1.
            if (is(column, "WholeNo"))
                return Link::OwnSerialOrNone;
        } else {
            continue;
        }
        // The bills a receipt or payment settles, the sold line a return names.
        if (is(column, "SaleID") && (is(table, "tabReceive") || is(table, "tabReceiveSub")))
            return Link::SaleOf;
        if (is(column, "ComeInID") && (is(table, "tabPay") || is(table, "tabPaySub")))
            return Link::ComeInOf;
        if (is(column, "SalesubID"))
            return Link::Cleared;
        return Link::None;
    }
    return Link::None;
}

} // namespace DocumentOrigins
