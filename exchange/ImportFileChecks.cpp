#include "exchange/ImportFileChecks.h"

#include "core/ledger/StockKinds.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/schema/AccountSetSchema.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/FileDigest.h"
#include "exchange/SqliteHandle.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cmath>
#include <future>
#include <limits>
#include <sqlite3.h>
#include <vector>

using ExchangeFiles::ColumnType;
using ExchangeSteps::Column;

namespace ImportFileChecks {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// What a column's values must fit: a whole-number column of the set holds
// 32 bits on PostgreSQL (and so, for the two to agree, on SQLite too); a
// text column its length, and no NUL, which PostgreSQL cannot store.
enum class Range { Any, Whole, Amount, Text };

// What a column's value names in the set.
enum Named { Nothing = -1, Product, Place, Client, NamedKinds };

struct ColumnCheck {
    QString name;
    Range range = Range::Any;
    int named = Nothing;
    int length = 0; // of a text column; 0 for any
};

// One table of the file as one statement reads it: the rows the import
// writes, each with the document (or record) it belongs to.
struct TableCheck {
    QString table;
    QString from;  // the file's tables, then a WHERE clause
    QString alias; // of the checked table in `from`
    QString label; // SQL naming the row's document in a message
    QString title; // the kind of document, for the message
    QList<ColumnCheck> columns;
    // A stock line's kind, movement text and quantity: the sign its kind allows.
    int winFlag = -1;
    int remark = -1;
    int quantity = -1;
};

// What the check of one table found: the first value out of range or line
// of the wrong sign, and what every row names.
struct Scan {
    const TableCheck* table = nullptr;
    QSet<qint64> named[NamedKinds];
    qint64 lastNamed[NamedKinds] = {};
    int badColumn = -1;
    QString badValue;
    bool badSign = false;
    int winFlag = 0;
    QString remark;
    double quantity = 0;
    // The rule of the last kind and movement text seen: which signs of the
    // quantity (below, at, above 0) it allows. Lines of one kind come together.
    int ruleWinFlag = 0;
    QByteArray ruleRemark;
    bool ruleKnown = false;
    bool fits[3] = {};
};

// Whether the line's quantity has a sign its kind allows, as the stock-line
// writers judge it.
bool signFits(Scan& scan, int winFlag, sqlite3_value* remarkValue, double quantity) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(remarkValue));
    const QByteArrayView remark(bytes ? bytes : "", bytes ? sqlite3_value_bytes(remarkValue) : 0);
    if (!scan.ruleKnown || scan.ruleWinFlag != winFlag || scan.ruleRemark != remark) {
        const QString text = QString::fromUtf8(remark);
        for (int sign = -1; sign <= 1; ++sign)
            scan.fits[sign + 1] = QuantityFitsKind(winFlag, text, sign);
        scan.ruleWinFlag = winFlag;
        scan.ruleRemark = remark.toByteArray();
        scan.ruleKnown = true;
    }
    return scan.fits[quantity < 0 ? 0 : quantity > 0 ? 2 : 1];
}

Range rangeOf(ColumnType type) {
    return type == ColumnType::Integer  ? Range::Whole
           : type == ColumnType::Number ? Range::Amount
           : type == ColumnType::Text   ? Range::Text
                                        : Range::Any;
}

// The longest text of each column of the schema script ("VARCHAR(50)"), by
// lower-case table and column name.
const QHash<QString, int>& textLengths() {
    static const QHash<QString, int> lengths = [] {
        QHash<QString, int> out;
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression column(QStringLiteral("^\\s+(\\w+)\\s+VARCHAR\\((\\d+)\\)"),
                                               QRegularExpression::MultilineOption |
                                                   QRegularExpression::CaseInsensitiveOption);
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite)) {
            const auto table = head.match(statement);
            if (!table.hasMatch())
                continue;
            for (auto it = column.globalMatch(statement); it.hasNext();) {
                const auto match = it.next();
                out.insert(table.captured(1).toLower() + QLatin1Char('.') +
                               match.captured(1).toLower(),
                           match.captured(2).toInt());
            }
        }
        return out;
    }();
    return lengths;
}

int namedBy(const QString& table, const QString& column) {
    const QString t = table.toLower();
    const QString c = column.toLower();
    if ((t == QLatin1String("tabstoreduct") && c == QLatin1String("ductid")) ||
        (t != QLatin1String("tabcheck") && c == QLatin1String("productid")))
        return Product;
    if (c == QLatin1String("placeid"))
        return Place;
    if (c == QLatin1String("clientid") || c == QLatin1String("supplyid"))
        return Client;
    return Nothing;
}

QString textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

bool inRange(Range range, int length, sqlite3_value* value) {
    // A text is read as SQLite reads numbers from it (a text that is no
    // number reads as 0; the conversion refuses it).
    const int type = sqlite3_value_type(value);
    if (range == Range::Any || type == SQLITE_NULL || type == SQLITE_BLOB)
        return true;
    if (range == Range::Text) {
        if (type != SQLITE_TEXT)
            return true;
        // Characters are the bytes that do not continue one.
        const auto* text = sqlite3_value_text(value);
        const int bytes = sqlite3_value_bytes(value);
        int characters = 0;
        for (int i = 0; i < bytes; ++i) {
            if (text[i] == 0)
                return false;
            characters += (text[i] & 0xc0) != 0x80;
        }
        return length == 0 || characters <= length;
    }
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 number = sqlite3_value_int64(value);
        return range == Range::Whole
                   ? number >= std::numeric_limits<qint32>::min() &&
                         number <= std::numeric_limits<qint32>::max()
                   : number > -sqlite3_int64(AmountLimit) && number < sqlite3_int64(AmountLimit);
    }
    const double number = sqlite3_value_double(value);
    if (!std::isfinite(number))
        return false;
    return range == Range::Whole ? number >= std::numeric_limits<qint32>::min() &&
                                       number <= std::numeric_limits<qint32>::max()
                                 : std::fabs(number) < AmountLimit;
}

// exchange_file_check(v1, ..., vn): 1 for a row the import must refuse,
// noting why in the scan; 0 otherwise, noting what the row names.
// The scan under way on this thread; the function stays on the connection
// between checks.
thread_local Scan* currentScan = nullptr;

void checkRow(sqlite3_context* context, int count, sqlite3_value** values) {
    Scan* scan = currentScan;
    if (!scan || !scan->table || count != scan->table->columns.size()) {
        sqlite3_result_error(context, "exchange_file_check: bad call", -1);
        return;
    }
    const TableCheck& table = *scan->table;
    for (int i = 0; i < count; ++i) {
        const ColumnCheck& column = table.columns[i];
        if (!inRange(column.range, column.length, values[i])) {
            scan->badColumn = i;
            scan->badValue = textOf(values[i]);
            sqlite3_result_int(context, 1);
            return;
        }
        if (column.named != Nothing && sqlite3_value_type(values[i]) != SQLITE_NULL) {
            const sqlite3_int64 id = sqlite3_value_int64(values[i]);
            // Most lines name what the line before named.
            if (id > 0 && id != scan->lastNamed[column.named]) {
                scan->named[column.named].insert(id);
                scan->lastNamed[column.named] = id;
            }
        }
    }
    if (table.winFlag >= 0) {
        const int winFlag = sqlite3_value_int(values[table.winFlag]);
        const double quantity = sqlite3_value_double(values[table.quantity]);
        if (!signFits(*scan, winFlag, values[table.remark], quantity)) {
            scan->badSign = true;
            scan->winFlag = winFlag;
            scan->remark = textOf(values[table.remark]);
            scan->quantity = quantity;
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

constexpr const char* CheckFunction = "exchange_file_check";

// The check function on the file's connection, filling `scan` for the
// length of a check.
class CheckFunctionOn {
public:
    CheckFunctionOn(DbConnection& file, Scan& scan) {
        sqlite3* raw = sqliteHandleOf(file);
        m_added =
            raw && sqlite3_create_function_v2(raw, CheckFunction, -1, SQLITE_UTF8, nullptr,
                                              checkRow, nullptr, nullptr, nullptr) == SQLITE_OK;
        currentScan = &scan;
    }
    ~CheckFunctionOn() { currentScan = nullptr; }
    CheckFunctionOn(const CheckFunctionOn&) = delete;
    CheckFunctionOn& operator=(const CheckFunctionOn&) = delete;
    bool added() const { return m_added; }

private:
    bool m_added = false;
};

QList<ColumnCheck> checksOf(const QString& table, const QList<Column>& columns) {
    QList<ColumnCheck> checks;
    for (const Column& column : columns)
        checks << ColumnCheck{
            column.name, rangeOf(ExchangeFiles::columnType(table, column.name)),
            namedBy(table, column.name),
            textLengths().value(table.toLower() + QLatin1Char('.') + column.name.toLower())};
    return checks;
}

int indexOf(const QList<ColumnCheck>& columns, const char* name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Which of the file's stock lines carry a kind's documents, as the import reads them.
QString stockCondition(const ExchangeSteps::DocumentKind& kind) {
    if (kind.stockKinds.startsWith(S("h.")))
        return S("d.WinFlag = ") + kind.stockKinds;
    return S("d.WinFlag IN (") + kind.stockKinds + S(")");
}

// The tables of a business file that the import writes, as it reads them.
QList<TableCheck> businessTables(DbConnection& file) {
    QList<TableCheck> tables;
    for (const auto& kind : ExchangeSteps::documentKinds()) {
        if (ExchangeFiles::fileColumns(file, kind.header).isEmpty())
            continue;
        const QString label = S("h.") + kind.numberColumn;
        tables << TableCheck{kind.header, kind.header + S(" h WHERE 1 = 1"),        S("h"), label,
                             kind.title,  checksOf(kind.header, kind.headerColumns)};
        if (!kind.subTable.isEmpty() && !ExchangeFiles::fileColumns(file, kind.subTable).isEmpty())
            tables << TableCheck{kind.subTable,
                                 kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") +
                                     kind.idColumn + S(" = s.") + kind.subLink + S(" WHERE 1 = 1"),
                                 S("s"),
                                 label,
                                 kind.title,
                                 checksOf(kind.subTable, kind.subColumns)};
    }
    return tables;
}

// The stock lines as read in their stored order (reading them header by
// header costs an index lookup each): a line no document of the file
// carries is a damaged file's too.
TableCheck stockLines() {
    TableCheck lines{S("TabStoreDuct"),
                     S("TabStoreDuct d WHERE 1 = 1"),
                     S("d"),
                     S("d.WholeNo"),
                     QString(),
                     checksOf(S("TabStoreDuct"), ExchangeSteps::stockColumns())};
    lines.winFlag = indexOf(lines.columns, "WinFlag");
    lines.remark = indexOf(lines.columns, "Remark");
    lines.quantity = indexOf(lines.columns, "SNumber");
    return lines;
}

// The document of the file with the serial, as "kind number".
QString documentOfSerial(DbConnection& file, const QString& serial) {
    DataQuery query(file);
    for (const auto& kind : ExchangeSteps::documentKinds())
        if (query.run(S("SELECT ") + kind.numberColumn + S(" FROM ") + kind.header +
                          S(" WHERE WholeNo = ?"),
                      {serial.toLongLong()}, 1) &&
            !query.eof())
            return kind.title + S(" ") + query.text(0);
    return S("单据序号 ") + serial;
}

QString sign(double quantity) {
    return quantity < 0 ? S("小于 0") : quantity > 0 ? S("大于 0") : S("为 0");
}

// The rule of a stock line's kind, as the stock-line writers apply it.
QString ruleOf(int winFlag, const QString& remark) {
    const auto kind = FindStockKind(winFlag, remark);
    if (!kind)
        return S("库存类别 ") + QString::number(winFlag) + S(" 未知");
    switch (kind->direction) {
    case StockDirection::In:
        return kind->remark + S("的数量不能小于 0");
    case StockDirection::Out:
        return kind->remark + S("的数量不能大于 0");
    case StockDirection::CostOnly:
        return kind->remark + S("的数量必须为 0");
    default:
        return kind->remark;
    }
}

// The statement reading a table's rows through the check, the first bad
// one's label coming back; `extra` narrows the rows further.
QString checkStatement(const TableCheck& table, const QString& extra = {}) {
    QStringList values;
    for (const ColumnCheck& column : table.columns)
        values << table.alias + QLatin1Char('.') + column.name;
    return S("SELECT ") + table.label + S(" FROM ") + table.from + extra + S(" AND ") +
           S(CheckFunction) + S("(") + values.join(S(", ")) + S(") = 1 LIMIT 1");
}

// Why the bad row the scan found (its label read) refuses the file.
QString refusalOf(DbConnection& file, const TableCheck& table, const Scan& scan,
                  const QString& label) {
    const QString where =
        S("表 ") + table.table + S("，") +
        (table.title.isEmpty() ? documentOfSerial(file, label) : table.title + S(" ") + label);
    if (scan.badSign)
        return S("文件中的库存明细数量与其类别不符：") + where + S("，数量 ") +
               sign(scan.quantity) + S("（") + ruleOf(scan.winFlag, scan.remark) + S("）");
    const ColumnCheck& column = table.columns[scan.badColumn];
    if (column.range == Range::Text)
        return S("文件中的文字超出范围：") + where + S("，列 ") + column.name +
               (column.length > 0 ? S("（最多 ") + QString::number(column.length) + S(" 个字）")
                                  : QString()) +
               S("，或含有空字符");
    return S("文件中的数值超出范围：") + where + S("，列 ") + column.name + S("，值 ") +
           scan.badValue;
}

// Why a table's check could not read it: a column it lacks, else its definition.
QString cannotRead(DbConnection& file, const TableCheck& table) {
    const QStringList present = ExchangeFiles::fileColumns(file, table.table);
    for (const ColumnCheck& column : table.columns)
        if (!present.contains(column.name.toLower()))
            return ExchangeFiles::missingColumn(table.table, column.name);
    return ExchangeFiles::unreadable(table.table);
}

// Reads every table through the check; the refusal of the first bad row.
QString scanTables(DbConnection& file, const QList<TableCheck>& tables, Scan& scan) {
    CheckFunctionOn function(file, scan);
    if (!function.added())
        return S("文件不能检查：不是 SQLite 连接");
    DataQuery query(file);
    for (const TableCheck& table : tables) {
        scan.table = &table;
        if (!query.run(checkStatement(table), {}, 1))
            return cannotRead(file, table);
        if (!query.eof())
            return refusalOf(file, table, scan, query.text(0));
    }
    return {};
}

// One part of a large table (rows by rowid from..to) checked on a
// connection and thread of its own, while the caller checks the rest.
struct PartScan {
    Scan scan;
    bool found = false;
    QString label;
    QString error;
};

PartScan scanPart(const QString& path, const TableCheck& table, qint64 from, qint64 to) {
    PartScan part;
    part.scan.table = &table;
    // Qt's connections belong to the thread that makes them.
    DbConnection file(S("import_check_") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    ConnectionParams params;
    params.backend = Backend::SQLite;
    params.database = path;
    if (!file.open(params)) {
        part.error = file.lastErrorText();
        return part;
    }
    {
        CheckFunctionOn function(file, part.scan);
        DataQuery query(file);
        if (!function.added())
            part.error = S("文件不能检查：不是 SQLite 连接");
        else if (!query.run(
                     checkStatement(table, S(" AND ") + table.alias + S(".rowid BETWEEN ? AND ?")),
                     {from, to}, 1))
            part.error = query.lastErrorText();
        else if (!query.eof()) {
            part.found = true;
            part.label = query.text(0);
        }
    }
    file.close();
    return part;
}

// The stock lines, the file's largest table, in parts on threads of their own.
class LinesInParts {
public:
    static constexpr int Parts = 3;

    LinesInParts(DbConnection& file, const TableCheck& lines) : m_lines(lines) {
        DataQuery bounds(file);
        // A table without rowids is not one the program makes.
        m_readable = bounds.run(S("SELECT MIN(rowid), MAX(rowid) FROM TabStoreDuct"), {}, 1);
        if (!m_readable || bounds.isNull(0))
            return;
        const qint64 first = bounds.int64(0);
        const qint64 last = bounds.int64(1);
        const qint64 step = (last - first) / Parts + 1;
        const QString path = file.params().database;
        for (qint64 from = first; from <= last; from += step)
            m_parts.push_back(std::async(std::launch::async, [path, &lines, from, step] {
                return scanPart(path, lines, from, from + step - 1);
            }));
    }
    ~LinesInParts() {
        for (auto& part : m_parts)
            if (part.valid())
                part.wait();
    }
    LinesInParts(const LinesInParts&) = delete;
    LinesInParts& operator=(const LinesInParts&) = delete;

    // Waits for the parts; the refusal of the first part that found a bad
    // line, else adds what the lines name to `scan`.
    QString finish(DbConnection& file, Scan& scan) {
        if (!m_readable)
            return ExchangeFiles::unreadable(m_lines.table);
        QString refused;
        for (auto& running : m_parts) {
            PartScan part = running.get();
            if (!refused.isEmpty())
                continue;
            if (!part.error.isEmpty())
                refused = part.error;
            else if (part.found)
                refused = refusalOf(file, m_lines, part.scan, part.label);
            else
                for (int named = 0; named < NamedKinds; ++named)
                    scan.named[named].unite(part.scan.named[named]);
        }
        return refused;
    }

private:
    const TableCheck& m_lines;
    bool m_readable = true;
    std::vector<std::future<PartScan>> m_parts;
};

// The file's own row of a product, warehouse or client, for the message.
QString nameInFile(DbConnection& file, int named, qint64 id) {
    static const char* const statements[] = {
        "SELECT ProductNO || ' ' || ProductName FROM tabProduct WHERE ID = ?",
        "SELECT PlaceNo || ' ' || PlaceName FROM tabPlace WHERE ID = ?",
        "SELECT ClientNO || ' ' || ClientName FROM tabClient WHERE ID = ?"};
    DataQuery query(file);
    const QString id_text = S("ID ") + QString::number(id);
    if (query.run(S(statements[named]), {id}, 1) && !query.eof() && !query.text(0).isEmpty())
        return query.text(0) + S("（") + id_text + S("）");
    return id_text;
}

// What the documents name that the set lacks.
QString missingInSet(DbConnection& file, DbConnection& set, const Scan& scan, QString* why) {
    static const char* const tables[] = {"tabProduct", "tabPlace", "tabClient"};
    static const char* const titles[] = {"商品", "仓库", "客户"};
    QStringList missing;
    DataQuery query(set);
    for (int named = 0; named < NamedKinds; ++named) {
        if (scan.named[named].isEmpty())
            continue;
        if (!query.run(S("SELECT ID FROM ") + S(tables[named]), {}, 1)) {
            *why = query.lastErrorText();
            return {};
        }
        QSet<qint64> present;
        for (; !query.eof(); query.next())
            present.insert(query.int64(0));
        QList<qint64> lacking;
        for (const qint64 id : scan.named[named])
            if (!present.contains(id))
                lacking << id;
        std::sort(lacking.begin(), lacking.end());
        const qsizetype shown = std::min<qsizetype>(lacking.size(), 10);
        for (qsizetype i = 0; i < shown; ++i)
            missing << S(titles[named]) + S(" ") + nameInFile(file, named, lacking[i]);
        if (lacking.size() > shown)
            missing << S(titles[named]) + S(" ……共 ") + QString::number(lacking.size()) + S(" 项");
    }
    if (missing.isEmpty())
        return {};
    return S("文件中的单据用到了本帐套没有的资料：\n") + missing.join(S("\n")) +
           S("\n请先导入制作此文件的帐套的基础资料，再导入此文件。");
}

} // namespace

QString businessFile(DbConnection& file, DbConnection& set) {
    // Every business file made here holds its stock lines' table, empty or
    // not: without it the documents would come without moving stock.
    if (ExchangeFiles::fileColumns(file, S("TabStoreDuct")).isEmpty())
        return S("文件已损坏：缺少库存明细表 TabStoreDuct");
    const TableCheck lines = stockLines();
    LinesInParts inParts(file, lines);
    Scan scan;
    const QString refused = scanTables(file, businessTables(file), scan);
    const QString refusedLine = inParts.finish(file, scan);
    if (!refused.isEmpty() || !refusedLine.isEmpty())
        return refused.isEmpty() ? refusedLine : refused;
    QString why;
    const QString missing = missingInSet(file, set, scan, &why);
    return why.isEmpty() ? missing : why;
}

QString wholeBusinessFile(DbConnection& file) {
    // Every business file made here holds its stock lines' table, empty or
    // not: without it the documents would come without moving stock.
    if (ExchangeFiles::fileColumns(file, S("TabStoreDuct")).isEmpty())
        return S("文件已损坏：缺少库存明细表 TabStoreDuct");
    DataQuery query(file);
    bool any = false;
    auto first = [&](const QString& statement, QString* found) {
        if (!query.run(statement, {}, 1))
            return false;
        any = !query.eof();
        *found = any ? query.text(0) : QString();
        return true;
    };
    QString found;
    // The lines each kind carries, counted from its headers through the
    // file's serial index: cheaper than asking each line for its document.
    qint64 carried = 0;
    QStringList carriedBy;
    for (const auto& kind : ExchangeSteps::documentKinds()) {
        const bool header = !ExchangeFiles::fileColumns(file, kind.header).isEmpty();
        const bool sub =
            !kind.subTable.isEmpty() && !ExchangeFiles::fileColumns(file, kind.subTable).isEmpty();
        if (sub && !first(S("SELECT CAST(s.ID AS TEXT) FROM ") + kind.subTable + S(" s") +
                              (header ? S(" WHERE NOT EXISTS (SELECT 1 FROM ") + kind.header +
                                            S(" h WHERE h.") + kind.idColumn + S(" = s.") +
                                            kind.subLink + S(")")
                                      : QString()) +
                              S(" LIMIT 1"),
                          &found))
            return query.lastErrorText();
        if (sub && any)
            return S("文件已损坏：表 ") + kind.subTable + S(" 的明细（ID ") + found +
                   S("）不属于文件中的任何") + kind.title;
        if (!header || kind.stockKinds.isEmpty())
            continue;
        // One pass over the headers: the lines each carries, summed, and
        // whether one carries none.
        const QString ownLines = S("SELECT COUNT(*) FROM TabStoreDuct d WHERE d.WholeNo = "
                                   "h.WholeNo AND ") +
                                 stockCondition(kind);
        if (!first(S("SELECT CAST(COALESCE(SUM(n), 0) AS TEXT) || ' ' || CAST(COALESCE(MIN(n), "
                     "1) AS TEXT) FROM (SELECT (") +
                       ownLines + S(") AS n FROM ") + kind.header + S(" h) x"),
                   &found))
            return query.lastErrorText();
        const QStringList counted = found.split(QLatin1Char(' '));
        carried += counted.value(0).toLongLong();
        // A header without stock lines may still have its sub-table's (a
        // count with no difference).
        if (counted.value(1) == QLatin1String("0") &&
            !first(S("SELECT h.") + kind.numberColumn + S(" FROM ") + kind.header +
                       S(" h WHERE (") + ownLines + S(") = 0") +
                       (sub ? S(" AND NOT EXISTS (SELECT 1 FROM ") + kind.subTable +
                                  S(" s WHERE s.") + kind.subLink + S(" = h.") + kind.idColumn +
                                  S(")")
                            : QString()) +
                       S(" LIMIT 1"),
                   &found))
            return query.lastErrorText();
        if (counted.value(1) == QLatin1String("0") && any)
            return S("文件已损坏：") + kind.title + S(" ") + found + S(" 没有明细");
        carriedBy << S("NOT EXISTS (SELECT 1 FROM ") + kind.header +
                         S(" h WHERE h.WholeNo = d.WholeNo AND ") + stockCondition(kind) + S(")");
    }
    if (!first(S("SELECT COUNT(*) FROM TabStoreDuct"), &found))
        return query.lastErrorText();
    if (found.toLongLong() == carried)
        return {};
    // Some line is carried by no document: name the first.
    if (!first(S("SELECT CAST(d.ID AS TEXT) || ' ' || COALESCE(CAST(d.WholeNo AS TEXT), '') FROM "
                 "TabStoreDuct d") +
                   (carriedBy.isEmpty() ? QString() : S(" WHERE ") + carriedBy.join(S(" AND "))) +
                   S(" LIMIT 1"),
               &found))
        return query.lastErrorText();
    // Else a line counted twice, by documents sharing a serial: said where
    // the documents' numbers are checked.
    if (!any)
        return {};
    const QStringList line = found.split(QLatin1Char(' '));
    return S("文件已损坏：库存明细（ID ") + line.value(0) + S("，单据序号 ") + line.value(1) +
           S("）不属于文件中的任何单据");
}

std::future<QString> wholeBusinessFileMeanwhile(const QString& path) {
    // Each check on a thread and connection of its own (Qt's connections
    // belong to the thread that makes them); the digest's says first.
    auto onItsOwn = [path](QString (*check)(DbConnection&)) {
        return std::async(std::launch::async, [path, check] {
            DbConnection file(S("import_whole_") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
            ConnectionParams params;
            params.backend = Backend::SQLite;
            params.database = path;
            if (!file.open(params))
                return file.lastErrorText();
            const QString refused = check(file);
            file.close();
            return refused;
        });
    };
    auto digest = onItsOwn([](DbConnection& file) {
        return FileDigest::check(file, ExchangeFiles::FileKind::Business);
    });
    auto whole = onItsOwn(&wholeBusinessFile);
    return std::async(std::launch::deferred,
                      [digest = std::move(digest), whole = std::move(whole)]() mutable {
                          const QString damaged = digest.get();
                          const QString refused = whole.get();
                          return damaged.isEmpty() ? refused : damaged;
                      });
}

QString baseFile(DbConnection& file) {
    QList<TableCheck> tables;
    for (const auto& base : ExchangeSteps::baseTables()) {
        if (ExchangeFiles::fileColumns(file, base.table).isEmpty())
            continue;
        QList<ColumnCheck> columns = checksOf(base.table, base.columns);
        // Base data names nothing the set must already have.
        for (ColumnCheck& column : columns)
            column.named = Nothing;
        tables << TableCheck{base.table, base.table + S(" b WHERE 1 = 1"),
                             S("b"),     S("b.") + base.columns.first().name,
                             S("记录"),  columns};
    }
    Scan scan;
    return scanTables(file, tables, scan);
}

QString documentOfRefusal(DbConnection& file, const QString& refusal, const QString& step) {
    static const QRegularExpression copyLine(QStringLiteral("COPY (\\w+), line (\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto match = copyLine.match(refusal);
    if (!match.hasMatch() || !file.isOpen())
        return {};
    const QString table = match.captured(1).toLower();
    const int line = match.captured(2).toInt();
    if (line < 1)
        return {};
    for (const auto& kind : ExchangeSteps::documentKinds()) {
        // The statement the copy read the step's rows by, in its order.
        QString from;
        QString order = S("h.") + kind.idColumn;
        if (table == kind.header.toLower()) {
            from = kind.header + S(" h");
        } else if (!kind.subTable.isEmpty() && table == kind.subTable.toLower()) {
            from = kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") + kind.idColumn +
                   S(" = s.") + kind.subLink;
            order += S(", s.ID");
        } else if (table == QLatin1String("tabstoreduct") && !kind.stockKinds.isEmpty() &&
                   step.contains(kind.title)) {
            from = kind.header + S(" h CROSS JOIN TabStoreDuct d ON d.WholeNo = h.WholeNo WHERE ") +
                   stockCondition(kind);
            order += S(", d.ID");
        } else {
            continue;
        }
        DataQuery query(file);
        if (!query.run(S("SELECT h.") + kind.numberColumn + S(" FROM ") + from + S(" ORDER BY ") +
                           order + S(" LIMIT 1 OFFSET ?"),
                       {line - 1}, 1) ||
            query.eof())
            return {};
        return kind.title + S(" ") + query.text(0);
    }
    return {};
}

} // namespace ImportFileChecks
