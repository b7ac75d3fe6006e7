#include "staff/WageSheet.h"

#include "core/platform/DayBound.h"
#include "core/platform/PublicDBUnit.h"
#include "staff/WageFormula.h"
#include "staff/WageRange.h"
#include "staff/WageScan.h"
#include "staff/WageTypes.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString Number = S("人员编号");

// The number column as conditions read it: a row without a number belongs to
// no object (NOT over a NULL would leave it on both sides).
QString numberText(DbConnection& db) {
    return S("COALESCE(") + WageSheet::column(db, Number) + S(", '')");
}

// The fixed items the run writes by name.
const QStringList IdentityItems = {S("人员编号"), S("人员姓名"), S("所在组织"), S("工资级别"),
                                   S("月份")};

void stage(const WageSheet::Progress& progress, int maximum, const QString& caption) {
    if (progress.start)
        progress.start(maximum, caption);
}

void step(const WageSheet::Progress& progress, bool more) {
    if (progress.step)
        progress.step(more);
}

// Step 1: the object's rows afresh, one per employee with an organisation and
// a grade, and the money items of those rows at 0. Rows of other objects keep
// their figures.
bool initialise(TdmPublic& dm, const WageRange& range, const QList<WageSheet::Item>& items) {
    DbConnection& db = dm.acnDB;
    QVariantList values;
    const QString sheetRows = range.staffCondition(numberText(db), &values);
    if (!dm.ExecSql(S("DELETE FROM TabSalary WHERE ") + sheetRows, values))
        return false;
    // A person deleted since an earlier run belongs to no object any more:
    // an organisation's run takes his row away, or no run ever would.
    if (!range.exact &&
        !dm.ExecSql(S("DELETE FROM TabSalary WHERE ") + numberText(db) +
                    S(" <> '' AND NOT EXISTS (SELECT 1 FROM tabMan m WHERE m.ManID = ") +
                    numberText(db) + S(")")))
        return false;
    QVariantList insertValues{range.month()};
    const QString staff = range.staffCondition(S("m.ManID"), &insertValues);
    const QString insert =
        S("INSERT INTO TabSalary (%1, %2, %3, %4, %5) "
          "SELECT m.ManID, m.ManName, o.OrgName, r.MyCode, ? FROM tabMan m "
          "JOIN tabOrg o ON o.OrgID = m.OrgID JOIN TabRule r ON r.TypeID = m.TypeID WHERE ")
            .arg(WageSheet::column(db, IdentityItems[0]), WageSheet::column(db, IdentityItems[1]),
                 WageSheet::column(db, IdentityItems[2]), WageSheet::column(db, IdentityItems[3]),
                 WageSheet::column(db, IdentityItems[4])) +
        staff;
    if (!dm.ExecSql(insert, insertValues))
        return false;
    QStringList zeroes;
    for (const WageSheet::Item& item : items)
        if (item.money())
            zeroes << WageSheet::column(db, item.name) + S(" = 0");
    if (zeroes.isEmpty())
        return true;
    return dm.ExecSql(S("UPDATE TabSalary SET ") + zeroes.join(S(", ")) + S(" WHERE ") + sheetRows,
                      values);
}

// Step 2: each salesman's settled bills of the period, both ends whole days,
// summed into his row in one statement.
bool salesAmounts(TdmPublic& dm, const WageRange& range) {
    DbConnection& db = dm.acnDB;
    QVariantList values{QDateTime(range.start, QTime(0, 0)), DayBound::endText(range.end)};
    const QString salesmen = range.staffCondition(S("ManID"), &values);
    const QString sales = S("SELECT ManID, SUM(RecNum) AS Total FROM tabSales "
                            "WHERE FinFlag = 1 AND SaleTime >= ? AND SaleTime < ? AND ") +
                          salesmen + S(" GROUP BY ManID");
    const QString number = WageSheet::column(db, Number);
    return dm.ExecSql(
        S("UPDATE TabSalary SET %1 = s.Total FROM (%2) s WHERE TabSalary.%3 = s.ManID")
            .arg(WageSheet::column(db, S("销售金额")), sales, number),
        values);
}

// A cell an algorithm statement writes into a money or number item must hold
// a number the item can keep: money within what Money and NUMERIC(19,4) hold,
// a number item within INTEGER. SQLite would store 1e20, text or the empty
// cell of a division by zero where PostgreSQL refuses; both are refused here.
bool validFigure(const QVariant& value, bool money) {
    if (value.isNull())
        return false;
    if (money)
        return Money::fromVariant(value).has_value();
    bool whole = false;
    const qlonglong integer = value.toString().trimmed().toLongLong(&whole);
    if (whole)
        return integer >= std::numeric_limits<qint32>::min() &&
               integer <= std::numeric_limits<qint32>::max();
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) &&
           std::round(number) >= std::numeric_limits<qint32>::min() &&
           std::round(number) <= std::numeric_limits<qint32>::max();
}

// The money and number items of the sheet's rows by SalaryID.
using Figures = QHash<qint64, QVariantList>;

std::optional<Figures> readFigures(TdmPublic& dm, const QList<WageSheet::Item>& numeric) {
    QStringList columns{S("SalaryID")};
    for (const WageSheet::Item& item : numeric)
        columns << WageSheet::column(dm.acnDB, item.name);
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT ") + columns.join(S(", ")) + S(" FROM TabSalary"),
                              {}, 1))
        return std::nullopt;
    Figures figures;
    for (; !query.eof(); query.next()) {
        QVariantList row;
        for (int i = 0; i < numeric.size(); ++i)
            row << query.value(i + 1);
        figures.insert(query.int64(0), row);
    }
    return figures;
}

// The first item a statement wrote a value into that is no figure, empty
// when every written cell holds one; `written` gets the positions changed.
QString badFigure(const Figures& before, const Figures& after,
                  const QList<WageSheet::Item>& numeric, QList<int>* written) {
    QString bad;
    for (auto row = after.cbegin(); row != after.cend(); ++row) {
        const QVariantList old = before.value(row.key());
        for (int i = 0; i < numeric.size(); ++i) {
            const QVariant& now = row.value().at(i);
            const QVariant was = i < old.size() ? old.at(i) : QVariant();
            if (now.isNull() == was.isNull() && (now.isNull() || now == was))
                continue;
            if (!written->contains(i))
                written->append(i);
            if (bad.isEmpty() && !validFigure(now, numeric.at(i).money()))
                bad = numeric.at(i).name;
        }
    }
    return bad;
}

// PostgreSQL refuses a value it cannot keep (division by zero, overflow, a
// text that is no number, ...) with an SQLSTATE of class 22, which the
// driver appends to its message as "(22xxx)".
bool refusedValue(const QString& error) {
    static const QRegularExpression code(S("\\(22[0-9A-Z]{3}\\)"));
    return code.match(error).hasMatch();
}

// The rows a statement's condition picks, read before it runs (an update's
// condition sees the rows as they were); nothing when it cannot be read.
std::optional<QList<qint64>> pickedRows(TdmPublic& dm, const QString& statement,
                                        qsizetype conditionAt) {
    const QString condition =
        conditionAt < 0 ? QString() : S(" WHERE ") + statement.mid(conditionAt);
    SavepointScope scope(dm.acnDB);
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT SalaryID FROM TabSalary") + condition, {}, 1))
        return std::nullopt;
    QList<qint64> rows;
    for (; !query.eof(); query.next())
        rows << query.int64(0);
    return rows;
}

// A number put into a text item reaches it as each backend writes numbers
// (SQLite "1.5", "150.0"; PostgreSQL "1.50", "150.0000"): the picked rows'
// cells are written again in one form.
bool writeNumbersAsText(TdmPublic& dm, const QStringList& items, const QList<qint64>& rows) {
    const QSet<qint64> picked(rows.cbegin(), rows.cend());
    for (const QString& item : items) {
        const QString field = WageSheet::column(dm.acnDB, item);
        QList<std::pair<qint64, QString>> rewritten;
        {
            DataQuery query(dm.acnDB);
            if (!TdmPublic::ExecQuery(query, S("SELECT SalaryID, ") + field + S(" FROM TabSalary"),
                                      {}, 1))
                return false;
            for (; !query.eof(); query.next()) {
                if (!picked.contains(query.int64(0)) || query.value(1).isNull())
                    continue;
                const QString stored = query.text(1);
                const QString written = WageFormula::numberText(stored);
                if (written != stored)
                    rewritten.append({query.int64(0), written});
            }
        }
        // A few hundred rows per update: one round trip each, not one per row.
        constexpr qsizetype Batch = 400;
        for (qsizetype from = 0; from < rewritten.size(); from += Batch) {
            QStringList rowsText;
            QVariantList values;
            for (qsizetype k = from; k < qMin(from + Batch, rewritten.size()); ++k) {
                rowsText << S("(?, ?)");
                values << rewritten.at(k).first << rewritten.at(k).second;
            }
            if (!dm.ExecSql(S("UPDATE TabSalary SET ") + field +
                                S(" = CAST(v.column2 AS VARCHAR(255)) FROM (VALUES ") +
                                rowsText.join(S(", ")) +
                                S(") AS v WHERE TabSalary.SalaryID = CAST(v.column1 AS INTEGER)"),
                            values))
                return false;
        }
    }
    return true;
}

// Runs the algorithm's statements on the sheet, which holds the object's rows
// only. A statement refused before it runs (by the word check or the type
// reading, with why) or by the database is undone alone and told in
// `failed`; one whose result is no figure stops the run, naming its item.
// Money is kept to four decimals and numbers whole, on both backends alike,
// after every statement, so the next reads what PostgreSQL's columns would
// hold.
bool runAlgorithm(TdmPublic& dm, const QStringList& statements, const QList<WageSheet::Item>& list,
                  const std::function<bool(const QString&)>& allowed,
                  const WageSheet::Progress& progress, WageSheet::RunResult& result) {
    QStringList names;
    WageFormula::ItemTypes types;
    QList<WageSheet::Item> numeric;
    for (const WageSheet::Item& item : list) {
        names << item.name;
        types.insert(WageFormula::Scan::asciiLower(item.name),
                     WageFormula::ItemType(qBound(0, item.type, 2)));
        if (item.type == 0 || item.type == 1)
            numeric << item;
    }
    std::optional<Figures> before = readFigures(dm, numeric);
    if (!before)
        return false;
    for (const QString& statement : statements) {
        QString why;
        WageFormula::TypeReading reading;
        if (allowed(statement))
            reading = WageFormula::readTypes(statement, types);
        else if (WageFormula::statementAllowed(statement, names, &why))
            why = S("语句未获准执行");
        if (!why.isEmpty() || !reading.fault.isEmpty()) {
            result.failed << statement;
            result.reasons << (why.isEmpty() ? reading.fault : why);
            step(progress, true);
            continue;
        }
        std::optional<QList<qint64>> picked;
        if (!reading.numbersIntoText.isEmpty())
            picked = pickedRows(dm, statement, reading.conditionAt);
        bool ran = false;
        {
            SavepointScope scope(dm.acnDB);
            ran = dm.ExecSql(statement);
        }
        if (ran && !reading.numbersIntoText.isEmpty() &&
            (!picked || !writeNumbersAsText(dm, reading.numbersIntoText, *picked)))
            return false;
        if (!ran) {
            if (refusedValue(dm.qryCom1.lastErrorText())) {
                const QStringList items = WageFormula::assignedItems(statement, names);
                result.badItem = items.isEmpty() ? statement : items.join(S("、"));
                return false;
            }
            result.failed << statement;
            result.reasons << QString();
            step(progress, true);
            continue;
        }
        const std::optional<Figures> after = readFigures(dm, numeric);
        if (!after)
            return false;
        QList<int> written;
        result.badItem = badFigure(*before, *after, numeric, &written);
        if (!result.badItem.isEmpty())
            return false;
        if (!written.isEmpty()) {
            QStringList rounding;
            for (int i : written) {
                const QString field = WageSheet::column(dm.acnDB, numeric.at(i).name);
                rounding << field + S(" = ROUND(") + field +
                                (numeric.at(i).money() ? S(", 4)") : S(", 0)"));
            }
            if (!dm.ExecSql(S("UPDATE TabSalary SET ") + rounding.join(S(", "))))
                return false;
            before = readFigures(dm, numeric);
            if (!before)
                return false;
        }
        step(progress, true);
    }
    return true;
}

} // namespace

namespace WageSheet {

QList<Item> items(TdmPublic& dm) {
    QList<Item> list;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT fldName, fldType, IsVisiable FROM TabSalDefine ORDER BY ID"), {}, 1))
        return list;
    for (; !query.eof(); query.next())
        list.append({query.text(0), query.integer(1), query.integer(2) != 0});
    return list;
}

QString column(DbConnection& connection, const QString& name) {
    return WageFormula::quotedColumn(connection, name);
}

bool isIdentity(const QString& name) {
    return IdentityItems.contains(name);
}

RunResult run(TdmPublic& dm, const WageRange& range, const Progress& progress,
              const std::function<bool(const QString&)>& statementAllowed) {
    RunResult result;
    const QList<Item> list = items(dm);
    QStringList statements;
    if (range.algorithm && !range.algorithmId.isEmpty()) {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query, S("SELECT Remark FROM TabSalCount WHERE SalCntID = ? ORDER BY ID"),
                {range.algorithmId.toLongLong()}, 1))
            return result;
        for (; !query.eof(); query.next())
            statements << WageFormula::decodeQuotes(query.text(0));
    }
    // Stored text is checked again before it runs: only one update of the
    // sheet naming its items may reach the database.
    QStringList names;
    for (const Item& item : list)
        names << item.name;
    std::function<bool(const QString&)> allowed = statementAllowed;
    if (!allowed)
        allowed = [&names](const QString& statement) {
            return WageFormula::statementAllowed(statement, names);
        };
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return result;
    if (range.initialise) {
        stage(progress, 1, S("1、初始化员工工资表"));
        if (!initialise(dm, range, list))
            return result;
        step(progress, false);
    }
    if (range.salesAmount) {
        stage(progress, 1, S("2、计算销售金额"));
        if (!salesAmounts(dm, range))
            return result;
        step(progress, false);
    }
    if (range.algorithm) {
        stage(progress, int(statements.size()), S("1、执行自定义工资算法"));
        // The user's statements update the whole sheet; other objects' rows
        // wait aside meanwhile, so a run changes its own object's figures only.
        QVariantList values;
        const QString others =
            S("NOT (") + range.staffCondition(numberText(dm.acnDB), &values) + S(")");
        if (!dm.ExecSql(S("DROP TABLE IF EXISTS wage_kept")) ||
            !dm.ExecSql(S("CREATE TEMP TABLE wage_kept AS SELECT * FROM TabSalary WHERE 1 = 0")) ||
            !dm.ExecSql(S("INSERT INTO wage_kept SELECT * FROM TabSalary WHERE ") + others,
                        values) ||
            !dm.ExecSql(S("DELETE FROM TabSalary WHERE ") + others, values))
            return result;
        if (!runAlgorithm(dm, statements, list, allowed, progress, result))
            return result;
        if (!dm.ExecSql(S("INSERT INTO TabSalary SELECT * FROM wage_kept")) ||
            !dm.ExecSql(S("DROP TABLE wage_kept")))
            return result;
        step(progress, false);
    }
    result.ok = guard.commit();
    return result;
}

qint64 createReport(TdmPublic& dm, const QString& name, const QDate& created) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("INSERT INTO tabSaleRpt (RptName, CreateDate) VALUES (?, ?) RETURNING RptID"),
            {name, QDateTime(created, QTime(0, 0))}, 1) ||
        query.eof())
        return 0;
    return query.int64(0);
}

bool saveReport(TdmPublic& dm, qint64 reportId, const WageRange& range) {
    DbConnection& db = dm.acnDB;
    QStringList columns;
    for (const Item& item : items(dm))
        columns << column(db, item.name);
    if (columns.isEmpty())
        return false;
    QVariantList values{reportId};
    const QString rows = range.staffCondition(numberText(db), &values);
    const QString list = columns.join(S(", "));
    TransactionGuard guard(db);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(S("INSERT INTO tabSaleRptSub (RptID, %1) SELECT ?, %1 FROM TabSalary WHERE ")
                            .arg(list) +
                        rows + S(" ORDER BY SalaryID"),
                    values))
        return false;
    return guard.commit();
}

bool deleteReports(TdmPublic& dm, const QList<qint64>& reportIds) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (qint64 id : reportIds) {
        if (!dm.ExecSql(S("DELETE FROM tabSaleRptSub WHERE RptID = ?"), {id}) ||
            !dm.ExecSql(S("DELETE FROM tabSaleRpt WHERE RptID = ?"), {id}))
            return false;
    }
    return guard.commit();
}

Statement calculationView(DbConnection& connection, const QList<Item>& items,
                          const WageRange* scope) {
    Statement statement;
    QStringList columns{S("SalaryID")};
    for (const Item& item : items)
        columns << column(connection, item.name);
    statement.text = S("SELECT ") + columns.join(S(", ")) + S(" FROM TabSalary");
    if (scope)
        statement.text +=
            S(" WHERE ") + scope->staffCondition(column(connection, Number), &statement.values);
    return statement;
}

Statement reportView(DbConnection& connection, const QList<Item>& items,
                     const QList<qint64>& reportIds, const WageRange* scope) {
    Statement statement;
    QStringList columns{S("r.RptName"), S("s.ID"), S("s.RptID")};
    for (const Item& item : items)
        columns << S("s.") + column(connection, item.name);
    QStringList markers;
    for (qint64 id : reportIds) {
        markers << S("?");
        statement.values << id;
    }
    if (markers.isEmpty()) {
        markers << S("?");
        statement.values << -1; // no report ticked: no rows
    }
    statement.text = S("SELECT ") + columns.join(S(", ")) +
                     S(" FROM tabSaleRptSub s JOIN tabSaleRpt r ON r.RptID = s.RptID "
                       "WHERE s.RptID IN (") +
                     markers.join(S(", ")) + S(")");
    if (scope)
        statement.text += S(" AND ") + scope->staffCondition(S("s.") + column(connection, Number),
                                                             &statement.values);
    return statement;
}

bool writeCell(TdmPublic& dm, qint64 salaryId, const Item& item, const QVariant& value) {
    if (isIdentity(item.name))
        return false;
    return dm.ExecSql(S("UPDATE TabSalary SET ") + column(dm.acnDB, item.name) +
                          S(" = ? WHERE SalaryID = ?"),
                      {value, salaryId});
}

} // namespace WageSheet
