/*
 * Computes, stores and checks a BLAKE2b digest of an exchange file's content through an SQLite
 * aggregate function registered on the file's own connection. of() walks the covered tables for
 * the file kind. It feeds each table and column name into a running hash and adds a per-table hash
 * from the aggregate, which hashes each row's canonical encoding and sorts those hashes so row
 * order does not count. write() stores the method and hex digest as the digest table's single row.
 * check() reads that row back and recomputes of() to compare.
 */
#include "exchange/FileDigest.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "exchange/DocumentOrigins.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/RunStatement.h"
#include "exchange/SqliteHandle.h"

#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <sodium.h>
#include <string>
#include <vector>

using ExchangeFiles::FileKind;

namespace FileDigest {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

constexpr size_t HashBytes = crypto_generichash_BYTES; // 32
using RowHash = std::array<unsigned char, HashBytes>;

// A table the digest covers and the columns it reads there.
struct Covered {
    QString table;
    QList<ExchangeSteps::Column> columns;
};

QList<ExchangeSteps::Column> plain(std::initializer_list<const char*> names) {
    QList<ExchangeSteps::Column> columns;
    for (const char* name : names)
        columns << ExchangeSteps::Column{S(name)};
    return columns;
}

// Every table and column the import of a file of the kind reads, in one order.
QList<Covered> coveredTables(FileKind kind) {
    QList<Covered> tables;
    if (kind == FileKind::Business) {
        for (const auto& master : ExchangeSteps::businessMasters())
            tables << Covered{master.table, master.columns};
        for (const auto& document : ExchangeSteps::documentKinds()) {
            tables << Covered{document.header, document.headerColumns};
            if (!document.subTable.isEmpty())
                tables << Covered{document.subTable, document.subColumns};
        }
        tables << Covered{S("TabStoreDuct"), ExchangeSteps::stockColumns()};
    } else {
        for (const auto& base : ExchangeSteps::baseTables())
            tables << Covered{base.table, base.columns};
    }
    tables << Covered{ExchangeFiles::MarkerTable,
                      plain({"Kind", "SchemaVersion", "FromDate", "ToDate"})};
    tables << Covered{DocumentOrigins::FileOriginTable, plain({"Identity", "SetCode", "SetName"})};
    return tables;
}

// A whole number as its tag and eight bytes, most significant first.
void appendWhole(std::string& out, char tag, qint64 value) {
    // Tag first, then eight big-endian bytes, so appendWhole(out, 'I', 1) appends 'I', seven zero
    // bytes and 0x01.
    char bytes[9] = {tag};
    qToBigEndian(value, bytes + 1);
    out.append(bytes, sizeof bytes);
}

// The length goes before the bytes so that two adjacent values cannot run together. "ab" then "c"
// encodes differently from "a" then "bc".
void appendBytes(std::string& out, char tag, const void* data, int size) {
    appendWhole(out, tag, size);
    if (size > 0)
        out.append(static_cast<const char*>(data), size_t(size));
}

// Beyond this an amount in units of 1/10000 leaves 64 bits.
constexpr double LargestAmount = 9e14;

// The canonical form of a value. Amounts (columns the set keeps as money
// or decimals) count to four places, as the import reads them; any other
// number that is whole counts as a whole number, however it is stored.
void appendValue(std::string& out, sqlite3_value* value, bool amount) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        out += 'N';
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_value_int64(value);
        // The bound keeps number * 10000 below 9e18, inside qint64. Integer 5 in an amount column
        // becomes 'M' 50000, the same as a stored 5.0.
        if (amount && std::fabs(double(number)) < LargestAmount)
            return appendWhole(out, 'M', number * 10000);
        return appendWhole(out, 'I', number);
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        // Rounding to four places makes 12.34567 count as llround(123456.7) = 123457, the value
        // the import keeps.
        if (amount && std::fabs(number) < LargestAmount)
            return appendWhole(out, 'M', std::llround(number * 10000));
        // A whole double counts as the integer it equals, so 3.0 stored as a float encodes as 'I'
        // 3, like an integer 3. The bound keeps the conversion inside qint64.
        if (std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return appendWhole(out, 'I', qint64(number));
        // Any other double is encoded by its exact bit pattern, so 0.5 and 0.5000001 differ.
        qint64 bits = 0;
        static_assert(sizeof bits == sizeof number);
        std::memcpy(&bits, &number, sizeof bits);
        return appendWhole(out, 'F', bits);
    }
    case SQLITE_TEXT:
        return appendBytes(out, 'T', sqlite3_value_text(value), sqlite3_value_bytes(value));
    default:
        return appendBytes(out, 'B', sqlite3_value_blob(value), sqlite3_value_bytes(value));
    }
}

// exchange_rows_digest(amounts, v1, ..., vn), an aggregate: the hash of a
// table's rows. `amounts` holds 'M' for each value that is an amount. Each
// row is hashed on its own; the hashes are sorted, so the order the rows
// were written in does not count, and hashed with their number.
struct Rows {
    std::vector<RowHash> hashes;
    std::string encoded;
};

constexpr const char* RowsFunction = "exchange_rows_digest";

void rowStep(sqlite3_context* context, int count, sqlite3_value** values) {
    // The aggregate context holds only a pointer. The Rows object is made on the first row and
    // freed by rowsFinal through its unique_ptr.
    auto** slot = static_cast<Rows**>(sqlite3_aggregate_context(context, sizeof(Rows*)));
    if (!slot)
        return sqlite3_result_error_nomem(context);
    try {
        if (!*slot)
            *slot = new Rows;
        Rows& rows = **slot;
        // The first argument is the marker string that of() builds, one 'M' or '-' per following
        // value. Marks are read only as far as the string reaches, so a short or NULL marker
        // counts the remaining values as non-amounts.
        const auto* amounts = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        const int marked = amounts ? sqlite3_value_bytes(values[0]) : 0;
        // The buffer is reused across rows. Each row starts with its value count, so rows of
        // different widths cannot encode alike.
        rows.encoded.clear();
        appendWhole(rows.encoded, 'C', count - 1);
        for (int i = 1; i < count; ++i)
            appendValue(rows.encoded, values[i], i - 1 < marked && amounts[i - 1] == 'M');
        RowHash hash;
        crypto_generichash(hash.data(), hash.size(),
                           reinterpret_cast<const unsigned char*>(rows.encoded.data()),
                           rows.encoded.size(), nullptr, 0);
        rows.hashes.push_back(hash);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

void rowsFinal(sqlite3_context* context) {
    // A size of 0 asks for no allocation, so a table with no rows yields a null slot. Its digest
    // is then the hash of 'R' with count 0.
    auto** slot = static_cast<Rows**>(sqlite3_aggregate_context(context, 0));
    const std::unique_ptr<Rows> rows(slot ? *slot : nullptr);
    std::vector<RowHash> none;
    std::vector<RowHash>& hashes = rows ? rows->hashes : none;
    // Sorting makes the result independent of the order SQLite returns rows in. The count fed
    // first separates, for example, one row from two identical rows.
    std::sort(hashes.begin(), hashes.end());
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, HashBytes);
    std::string count;
    appendWhole(count, 'R', qint64(hashes.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(count.data()),
                              count.size());
    for (const RowHash& hash : hashes)
        crypto_generichash_update(&state, hash.data(), hash.size());
    unsigned char digest[HashBytes];
    crypto_generichash_final(&state, digest, sizeof digest);
    sqlite3_result_blob(context, digest, int(sizeof digest), SQLITE_TRANSIENT);
}

void feed(crypto_generichash_state& state, const QByteArray& bytes) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
                              size_t(bytes.size()) + 1); // with its closing NUL
}

QString damaged() {
    return S("文件已损坏：文件内容与其校验码不符，请重新获取此文件");
}

} // namespace

std::optional<QByteArray> of(DbConnection& file, FileKind kind, QString* why) {
    // sodium_init runs once per process. The aggregate is registered again on each call, since the
    // connection may differ.
    static const bool ready = sodium_init() >= 0;
    sqlite3* raw = sqliteHandleOf(file);
    if (!ready || !raw ||
        sqlite3_create_function_v2(raw, RowsFunction, -1, SQLITE_UTF8, nullptr, nullptr, rowStep,
                                   rowsFinal, nullptr) != SQLITE_OK) {
        *why = S("文件不能核对：不是 SQLite 连接");
        return std::nullopt;
    }
    crypto_generichash_state whole;
    crypto_generichash_init(&whole, nullptr, 0, HashBytes);
    // The method is hashed first, so a digest made under another version of the form cannot match.
    feed(whole, Method.toUtf8());
    DataQuery query(file);
    for (const Covered& covered : coveredTables(kind)) {
        feed(whole, covered.table.toLower().toUtf8());
        const QStringList inFile = ExchangeFiles::fileColumns(file, covered.table);
        // A covered table absent from the file still leaves a "-" in the hash. Dropping a table
        // therefore changes the digest, while a missing column ends the digest with an error.
        if (inFile.isEmpty()) {
            feed(whole, QByteArrayLiteral("-"));
            continue;
        }
        QString amounts;
        QStringList names;
        for (const ExchangeSteps::Column& column : covered.columns) {
            if (!inFile.contains(column.name.toLower())) {
                *why = ExchangeFiles::missingColumn(covered.table, column.name);
                return std::nullopt;
            }
            const bool amount = ExchangeFiles::columnType(covered.table, column.name) ==
                                ExchangeFiles::ColumnType::Number;
            amounts += amount ? QLatin1Char('M') : QLatin1Char('-');
            names << column.name;
            feed(whole, column.name.toLower().toUtf8());
        }
        // The amount markers go in as the bound first argument, and the selected columns follow in
        // covered order. The aggregate always yields one row, so eof here means the query itself
        // did not give its row.
        if (!query.run(S("SELECT ") + S(RowsFunction) + S("(?, ") + names.join(S(", ")) +
                           S(") FROM ") + covered.table,
                       {amounts}, 1) ||
            query.eof()) {
            *why = ExchangeFiles::unreadable(covered.table);
            return std::nullopt;
        }
        const QByteArray rows = query.value(0).toByteArray();
        // The 32-byte table hash is fed without a terminator, because its length is fixed.
        crypto_generichash_update(&whole, reinterpret_cast<const unsigned char*>(rows.constData()),
                                  size_t(rows.size()));
    }
    QByteArray digest(int(HashBytes), Qt::Uninitialized);
    crypto_generichash_final(&whole, reinterpret_cast<unsigned char*>(digest.data()), HashBytes);
    return digest;
}

bool write(DbConnection& file, FileKind kind, QString* why) {
    // The statements run only when the digest was made. Each earlier success is needed for the
    // next, and the delete leaves the new row as the table's only one.
    const auto digest = of(file, kind, why);
    return digest &&
           RunStatement(file,
                        S("CREATE TABLE IF NOT EXISTS ") + Table + S(" (Method TEXT, Digest TEXT)"),
                        {}, why) &&
           RunStatement(file, S("DELETE FROM ") + Table, {}, why) &&
           RunStatement(file, S("INSERT INTO ") + Table + S(" (Method, Digest) VALUES (?, ?)"),
                        {Method, QString::fromLatin1(digest->toHex())}, why);
}

QString check(DbConnection& file, FileKind kind) {
    DataQuery query(file);
    // The table is counted rather than selected so that its absence can be told apart from a read
    // failure.
    if (!query.run(S("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                   {Table}, 1) ||
        query.eof())
        return S("文件已损坏或不是交换文件");
    // Made before files carried a digest.
    if (query.integer(0) == 0)
        return {};
    if (!query.run(S("SELECT Method, Digest FROM ") + Table, {}, 1))
        return ExchangeFiles::unreadable(Table);
    // An empty digest table or a second row is taken as damage: write() always leaves exactly one
    // row.
    if (query.eof())
        return damaged();
    const QString method = query.text(0);
    const QString stored = query.text(1);
    if (query.next())
        return damaged();
    if (method != Method) {
        // Only a later version of this method is a newer program's; any
        // other value is damage and is said as such.
        // Matched whole: "$" alone would also take a value ending in a line break.
        static const QRegularExpression form(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(MethodName) + S("([1-9][0-9]{0,8})")));
        const auto match = form.match(method);
        return match.hasMatch() && match.captured(1).toInt() > MethodVersion
                   ? S("文件来自较新的版本")
                   : ExchangeFiles::damagedDigestRecord();
    }
    QString why;
    const auto digest = of(file, kind, &why);
    if (!digest)
        return why;
    // Both sides come from toHex(), which writes lowercase, so a stored digest in another case
    // does not match.
    return QString::fromLatin1(digest->toHex()) == stored ? QString() : damaged();
}

} // namespace FileDigest
