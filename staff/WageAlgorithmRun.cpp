#include "staff/WageAlgorithmRun.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlitePositional.h"
#include "staff/WageEvaluator.h"
#include "staff/WageScan.h"
#include "staff/WageTypes.h"

#include <limits>
#include <optional>
#include <vector>

namespace WageAlgorithm {

namespace {

using WageFormula::Decimal;
using WageFormula::ItemType;
using WageFormula::Row;
using WageFormula::Value;
using WageFormula::ValueType;

QString label(const Column& column) {
    switch (column.type) {
    case ItemType::Money:
        return QStringLiteral("金额项[%1]").arg(column.name);
    case ItemType::Number:
        return QStringLiteral("数值项[%1]").arg(column.name);
    case ItemType::Text:
        break;
    }
    return QStringLiteral("文字项[%1]").arg(column.name);
}

// The figure a money or number cell holds as stored (a double on SQLite,
// text on PostgreSQL): nothing when it reads as none.
std::optional<Decimal> storedFigure(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Decimal::fromInteger(stored.toLongLong());
    default:
        break;
    }
    if (const std::optional<Money> money = Money::fromVariant(stored))
        return Decimal::fromMoney(*money);
    return std::nullopt;
}

// A cell as the statements read it. A money or number cell that holds no
// figure (typed into SQLite by hand) reads as NULL and stays as it is
// unless a statement writes it.
Value storedValue(const QVariant& stored, ItemType type) {
    if (stored.isNull())
        return {};
    if (type == ItemType::Text)
        return Value::ofText(stored.toString());
    const std::optional<Decimal> figure = storedFigure(stored);
    if (!figure)
        return {};
    if (type == ItemType::Money)
        return Value::ofDecimal(*figure);
    const std::optional<Decimal> whole = figure->rounded(0);
    const std::optional<qint64> integer = whole ? whole->toInteger() : std::nullopt;
    return integer ? Value::ofInteger(*integer) : Value{};
}

// A computed value as the item's cell keeps it: money rounded to four
// places half away from zero, a number item rounded to a whole number, a
// number in a text item in the one text form. Nothing, with why, when the
// column cannot hold it on both backends.
std::optional<Value> cellValue(const Value& value, const Column& column, QString* why) {
    if (value.isNull())
        return value;
    if (column.type == ItemType::Text) {
        const QString text = WageFormula::textOf(value);
        const int width = WageFormula::textWidth(column.name);
        if (text.toUcs4().size() > width) {
            *why = label(column) + QStringLiteral("最多%1个字").arg(width);
            return std::nullopt;
        }
        return Value::ofText(text);
    }
    std::optional<Decimal> figure;
    if (value.type == ValueType::Integer)
        figure = Decimal::fromInteger(value.integer);
    else if (value.type == ValueType::Decimal)
        figure = value.decimal;
    else
        figure = Decimal::parse(value.text);
    if (!figure) {
        *why = QStringLiteral("文字'%1'不是数值，不能写入").arg(value.text) + label(column);
        return std::nullopt;
    }
    if (column.type == ItemType::Money) {
        const std::optional<Money> money = figure->toMoney();
        if (!money || !money->fitsStored()) {
            *why = label(column) + QStringLiteral("超出范围（%1）").arg(Money::storedLimit());
            return std::nullopt;
        }
        return Value::ofDecimal(Decimal::fromMoney(*money));
    }
    // A number item is an INTEGER column: 32 bits on PostgreSQL.
    const std::optional<Decimal> whole = figure->rounded(0);
    const std::optional<qint64> integer = whole ? whole->toInteger() : std::nullopt;
    if (!integer || *integer < std::numeric_limits<qint32>::min() ||
        *integer > std::numeric_limits<qint32>::max()) {
        *why = label(column) + QStringLiteral("超出范围");
        return std::nullopt;
    }
    return Value::ofInteger(*integer);
}

struct Sheet {
    QList<qint64> ids;
    QList<Row> rows;
};

std::optional<Sheet> readSheet(TdmPublic& dm, const QList<Column>& columns,
                               const QString& condition, const QVariantList& values) {
    QStringList fields{QStringLiteral("SalaryID")};
    for (const Column& column : columns)
        fields << WageFormula::quotedColumn(dm.acnDB, column.name);
    QString statement = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM TabSalary");
    if (!condition.isEmpty())
        statement += QStringLiteral(" WHERE ") + condition;
    // In one order on both backends, so the row whose failure is told is the same.
    statement += QStringLiteral(" ORDER BY SalaryID");
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return std::nullopt;
    Sheet sheet;
    for (; !query.eof(); query.next()) {
        sheet.ids << query.int64(0);
        Row row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << storedValue(query.value(i + 1), columns.at(i).type);
        sheet.rows << row;
    }
    return sheet;
}

QVariant bound(const Value& value, ItemType type) {
    if (value.isNull())
        return QVariant();
    if (type == ItemType::Money)
        return QVariant::fromValue(value.decimal.toMoney().value_or(Money()));
    if (type == ItemType::Number)
        return QVariant(value.integer);
    // The drivers bind a null QString as NULL: '' stays a text.
    return QVariant(value.text.isNull() ? QStringLiteral("") : value.text);
}

// How many values one write-back statement binds: below SQLite's limit of
// 32766 and PostgreSQL's of 65535.
constexpr qsizetype BoundLimit = 30000;

// One write-back statement. On SQLite its values go by position: through
// the driver each "?" becomes a named parameter, which SQLite places in
// time that grows with their number (30,000 took seconds).
bool execute(TdmPublic& dm, const QString& statement, const QVariantList& values) {
    if (dm.acnDB.backend() != Backend::SQLite)
        return dm.ExecSql(statement, values);
    if (SqlitePositional::execute(dm.acnDB, statement, values))
        return true;
    AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + statement);
    return false;
}

// The cells that differ from what was read, written once every statement
// ran: each changed row once, as many rows a statement as `BoundLimit`
// allows, one value per changed column (with a flag before it where only
// some of the statement's rows changed it), so a cell no statement changed
// keeps what it holds. Writing a column at a time instead made PostgreSQL
// write each row anew once per changed column.
bool writeBack(TdmPublic& dm, const QList<Column>& columns, const Sheet& read, const Sheet& now) {
    const qsizetype width = columns.size();
    QList<qsizetype> rows;     // the rows with a changed cell
    QList<bool> changed;       // per such row, per column
    QList<bool> anyRow(width); // per column: changed in some row
    for (qsizetype r = 0; r < now.rows.size(); ++r) {
        QList<bool> cells(width);
        bool any = false;
        for (qsizetype c = 0; c < width; ++c)
            if (!(now.rows.at(r).at(c) == read.rows.at(r).at(c)))
                any = cells[c] = anyRow[c] = true;
        if (any) {
            rows << r;
            changed << cells;
        }
    }
    const qsizetype touched = anyRow.count(true);
    if (rows.isEmpty())
        return true;
    QStringList types, fields;
    for (const Column& column : columns) {
        types << (column.type == ItemType::Money    ? QStringLiteral("NUMERIC(19,4)")
                  : column.type == ItemType::Number ? QStringLiteral("INTEGER")
                                                    : QStringLiteral("VARCHAR(255)"));
        fields << WageFormula::quotedColumn(dm.acnDB, column.name);
    }
    const qsizetype batch = qMax<qsizetype>(1, BoundLimit / (1 + 2 * touched));
    for (qsizetype from = 0; from < rows.size(); from += batch) {
        const qsizetype to = qMin(rows.size(), from + batch);
        // Per column: how many of these rows changed it.
        QList<qsizetype> count(width);
        for (qsizetype k = from; k < to; ++k)
            for (qsizetype c = 0; c < width; ++c)
                count[c] += changed.at(k * width + c) ? 1 : 0;
        QStringList sets;
        QList<qsizetype> written; // the columns bound, in order
        QList<bool> flagged;      // per bound column: a flag comes before its value
        int place = 2;            // v.column1 is the key
        for (qsizetype c = 0; c < width; ++c) {
            if (count.at(c) == 0)
                continue;
            const bool flag = count.at(c) < to - from;
            const QString value = QStringLiteral("CAST(v.column%1 AS %2)")
                                      .arg(place + (flag ? 1 : 0))
                                      .arg(types.at(c));
            sets << fields.at(c) + QStringLiteral(" = ") +
                        (flag ? QStringLiteral("CASE WHEN CAST(v.column%1 AS INTEGER) = 1 THEN "
                                               "%2 ELSE TabSalary.%3 END")
                                    .arg(place)
                                    .arg(value, fields.at(c))
                              : value);
            place += flag ? 2 : 1;
            written << c;
            flagged << flag;
        }
        const QString marks =
            QStringLiteral("(") +
            QStringList(place - 1, QStringLiteral("?")).join(QStringLiteral(", ")) +
            QStringLiteral(")");
        QVariantList values;
        values.reserve((to - from) * (place - 1));
        for (qsizetype k = from; k < to; ++k) {
            const qsizetype r = rows.at(k);
            values << read.ids.at(r);
            for (qsizetype i = 0; i < written.size(); ++i) {
                const qsizetype c = written.at(i);
                const bool cell = changed.at(k * width + c);
                if (flagged.at(i))
                    values << (cell ? 1 : 0);
                values << (cell ? bound(now.rows.at(r).at(c), columns.at(c).type) : QVariant());
            }
        }
        const QString statement =
            QStringLiteral("UPDATE TabSalary SET ") + sets.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM (VALUES ") +
            QStringList(to - from, marks).join(QStringLiteral(", ")) +
            QStringLiteral(") AS v WHERE TabSalary.SalaryID = CAST(v.column1 AS INTEGER)");
        if (!execute(dm, statement, values))
            return false;
    }
    return true;
}

// Ties the tree's item names to their places in a row; why not, when one
// is no item.
QString bind(WageFormula::Tree& tree, const QHash<QString, int>& places) {
    for (WageFormula::Node& node : tree.nodes)
        if (node.kind == WageFormula::Node::Item) {
            node.column = places.value(WageFormula::Scan::asciiLower(node.text), -1);
            if (node.column < 0)
                return QStringLiteral("“%1”不是工资项").arg(node.text);
        }
    for (WageFormula::Tree::Assignment& assignment : tree.assignments) {
        assignment.column = places.value(WageFormula::Scan::asciiLower(assignment.item), -1);
        if (assignment.column < 0)
            return QStringLiteral("“%1”不是工资项").arg(assignment.item);
    }
    return QString();
}

// A cell a statement computed, kept until it held for every row.
struct Pending {
    qsizetype row = 0;
    int column = 0;
    Value value;
};

// One statement over every row; the rows change only when it holds for
// all of them. Why it failed, or nothing. `pending` is the caller's, so its
// room serves every statement: the run spends its time on allocation
// otherwise, a copy of each changed row per statement.
QString runStatement(WageFormula::Tree& tree, const QList<Column>& columns, Sheet& sheet,
                     std::vector<Pending>& pending) {
    WageFormula::Evaluator evaluator(tree);
    pending.clear();
    QList<Value> values;
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const Row& row = sheet.rows.at(r);
        const std::optional<bool> picked = evaluator.picks(row);
        if (!picked)
            return evaluator.fault();
        if (!*picked)
            continue;
        // Each assignment reads the row as it was before the statement.
        values.clear();
        for (qsizetype k = 0; k < tree.assignments.size(); ++k) {
            std::optional<Value> value = evaluator.value(row, k);
            if (!value)
                return evaluator.fault();
            values << std::move(*value);
        }
        for (qsizetype k = 0; k < values.size(); ++k) {
            const int c = tree.assignments.at(k).column;
            QString why;
            std::optional<Value> cell = cellValue(values.at(k), columns.at(c), &why);
            if (!cell)
                return why;
            pending.push_back({r, c, std::move(*cell)});
        }
    }
    for (Pending& cell : pending)
        sheet.rows[cell.row][cell.column] = std::move(cell.value);
    return QString();
}

} // namespace

bool run(TdmPublic& dm, const QList<Column>& columns, const QStringList& statements,
         const QString& condition, const QVariantList& values,
         const std::function<bool(const QString&)>& allowed, const std::function<void()>& stepped,
         Outcome& outcome) {
    QStringList names;
    QHash<QString, int> places;
    WageFormula::ItemTypes types;
    for (int i = 0; i < columns.size(); ++i) {
        const QString key = WageFormula::Scan::asciiLower(columns.at(i).name);
        names << columns.at(i).name;
        places.insert(key, i);
        types.insert(key, columns.at(i).type);
    }
    const std::optional<Sheet> read = readSheet(dm, columns, condition, values);
    if (!read)
        return false;
    Sheet sheet = *read;
    std::vector<Pending> pending;
    for (const QString& statement : statements) {
        QString why;
        if (!allowed(statement)) {
            if (WageFormula::statementAllowed(statement, names, &why))
                why = QStringLiteral("语句未获准执行");
        } else {
            WageFormula::Tree tree = WageFormula::parse(statement);
            why = WageFormula::readTypes(tree, types).fault;
            if (why.isEmpty())
                why = bind(tree, places);
            if (why.isEmpty())
                why = runStatement(tree, columns, sheet, pending);
        }
        if (!why.isEmpty()) {
            outcome.failed << statement;
            outcome.reasons << why;
        }
        if (stepped)
            stepped();
    }
    return writeBack(dm, columns, *read, sheet);
}

} // namespace WageAlgorithm
