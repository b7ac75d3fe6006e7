/*
 * Fills and reads the wage sheet TabSalary and its saved reports. `run` first reads the
 * algorithm's stored statements and sets up the statement check, then opens one TransactionGuard
 * and runs the ticked steps in a fixed order: initialise the object's rows, sum sales into them,
 * then evaluate the algorithm through WageAlgorithm. If any step fails, `run` returns before the
 * commit, so `ok` stays false. The report functions copy or delete rows in their own transactions.
 * The two view builders return SELECT text together with its bound values, in placeholder order,
 * and `writeCell` updates a single cell.
 */
#include "staff/WageSheet.h"

#include "core/platform/DayBound.h"
#include "core/platform/PublicDBUnit.h"
#include "staff/WageAlgorithmRun.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageRange.h"

#include <QDateTime>

namespace {

// Every literal goes through UTF-8 so the Chinese item names and captions keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString Number = S("人员编号");

// The number column as conditions read it: a row without a number belongs to
// no object (NOT over a NULL would leave it on both sides).
QString numberText(DbConnection& db) {
    return S("COALESCE(") + WageSheet::column(db, Number) + S(", '')");
}

// A Progress with no `start` callback makes this a no-op, so `run` works with a default Progress.
void stage(const WageSheet::Progress& progress, int maximum, const QString& caption) {
    if (progress.start)
        progress.start(maximum, caption);
}

// As with `stage`, a missing `step` callback is skipped.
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
    // `sheetRows` is used by both the DELETE and the final UPDATE, and `values` holds its bound
    // values for both.
    const QString sheetRows = range.staffCondition(numberText(db), &values);
    // The object's old rows are deleted before the insert, so running again never doubles an
    // employee's row.
    if (!dm.ExecSql(S("DELETE FROM TabSalary WHERE ") + sheetRows, values))
        return false;
    // A person deleted since an earlier run belongs to no object any more:
    // an organisation's run takes his row away, or no run ever would.
    if (!range.exact &&
        !dm.ExecSql(S("DELETE FROM TabSalary WHERE ") + numberText(db) +
                    S(" <> '' AND NOT EXISTS (SELECT 1 FROM tabMan m WHERE m.ManID = ") +
                    numberText(db) + S(")")))
        return false;
    // The month goes first because its "?" in the SELECT list comes before the placeholders that
    // staffCondition appends for the WHERE.
    QVariantList insertValues{range.month()};
    const QString staff = range.staffCondition(S("m.ManID"), &insertValues);
    // The first five identity items receive, in order, the number, name, organisation name, grade
    // code and month; the inner JOINs leave out any employee whose OrgID or TypeID has no matching
    // row.
    const QStringList& identity = WageFormula::identityItems();
    const QString insert =
        S("INSERT INTO TabSalary (%1, %2, %3, %4, %5) "
          "SELECT m.ManID, m.ManName, o.OrgName, r.MyCode, ? FROM tabMan m "
          "JOIN tabOrg o ON o.OrgID = m.OrgID JOIN TabRule r ON r.TypeID = m.TypeID WHERE ")
            .arg(WageSheet::column(db, identity[0]), WageSheet::column(db, identity[1]),
                 WageSheet::column(db, identity[2]), WageSheet::column(db, identity[3]),
                 WageSheet::column(db, identity[4])) +
        staff + S(" ORDER BY m.ManID"); // the rows' keys in one order on both backends
    if (!dm.ExecSql(insert, insertValues))
        return false;
    // Only money items are reset to 0 here; number and text items of the fresh rows keep whatever
    // the insert gave them.
    QStringList zeroes;
    for (const WageSheet::Item& item : items)
        if (item.money())
            zeroes << WageSheet::column(db, item.name) + S(" = 0");
    // With no money item there is nothing to SET, and an empty SET list would make the UPDATE
    // invalid.
    if (zeroes.isEmpty())
        return true;
    return dm.ExecSql(S("UPDATE TabSalary SET ") + zeroes.join(S(", ")) + S(" WHERE ") + sheetRows,
                      values);
}

// Step 2: each salesman's settled bills of the period, both ends whole days,
// summed into his row in one statement.
bool salesAmounts(TdmPublic& dm, const WageRange& range) {
    DbConnection& db = dm.acnDB;
    // The start is midnight of the first day and the end is DayBound's bound for the last day,
    // used with "<". The staff condition's values follow these two in placeholder order.
    QVariantList values{QDateTime(range.start, QTime(0, 0)), DayBound::endText(range.end)};
    const QString salesmen = range.staffCondition(S("ManID"), &values);
    const QString sales = S("SELECT ManID, SUM(RecNum) AS Total FROM tabSales "
                            "WHERE FinFlag = 1 AND SaleTime >= ? AND SaleTime < ? AND ") +
                          salesmen + S(" GROUP BY ManID");
    const QString number = WageSheet::column(db, Number);
    // UPDATE … FROM matches the grouped totals by number, so a row with no settled bill in the
    // period is not touched.
    return dm.ExecSql(
        S("UPDATE TabSalary SET %1 = s.Total FROM (%2) s WHERE TabSalary.%3 = s.ManID")
            .arg(WageSheet::column(db, S("销售金额")), sales, number),
        values);
}

// Step 3: the algorithm's statements over the object's rows, evaluated by
// the program (WageAlgorithm); rows of other objects are never read.
bool runAlgorithm(TdmPublic& dm, const WageRange& range, const QStringList& statements,
                  const QList<WageSheet::Item>& list,
                  const std::function<bool(const QString&)>& allowed,
                  const WageSheet::Progress& progress, WageSheet::RunResult& result) {
    // The stored type is clamped to 0..2 before the cast: a type of 5 reads as 2 (text) and -1 as
    // 0 (money).
    QList<WageAlgorithm::Column> columns;
    for (const WageSheet::Item& item : list)
        columns.append({item.name, WageFormula::ItemType(qBound(0, item.type, 2))});
    QVariantList values;
    // WageAlgorithm gets this condition and its values, which limit the rows it reads and writes
    // to the range's object.
    const QString rows = range.staffCondition(numberText(dm.acnDB), &values);
    WageAlgorithm::Outcome outcome;
    const bool ran = WageAlgorithm::run(
        dm, columns, statements, rows, values, allowed, [&progress] { step(progress, true); },
        outcome);
    // The failed statements and their reasons are copied whether or not the run as a whole
    // succeeded.
    result.failed = outcome.failed;
    result.reasons = outcome.reasons;
    return ran;
}

} // namespace

namespace WageSheet {

// A failed read of the stored items gives an empty list, which looks the same as having no items.
// Faulty items are skipped, and their reasons are added only when `refused` is given.
QList<Item> items(TdmPublic& dm, QStringList* refused) {
    QList<Item> list;
    QList<WageFormula::StoredItem> stored;
    if (!WageFormula::storedItems(dm, stored))
        return list;
    for (const WageFormula::StoredItem& item : stored) {
        if (item.fault != WageFormula::StoredFault::None) {
            if (refused)
                *refused << WageItems::storedItemFault(item);
            continue;
        }
        list.append({item.name, item.type, item.visible});
    }
    return list;
}

QString column(DbConnection& connection, const QString& name) {
    return WageFormula::quotedColumn(connection, name);
}

bool isIdentity(const QString& name) {
    return WageFormula::isIdentityItem(name);
}

RunResult run(TdmPublic& dm, const WageRange& range, const Progress& progress,
              const std::function<bool(const QString&)>& statementAllowed) {
    RunResult result;
    // The item list is read even when no algorithm is ticked, because `initialise` needs it to
    // zero the money items.
    const QList<Item> list = items(dm);
    QStringList statements;
    // Each Remark row is one statement, read in ID order. This read happens before the
    // transaction, so a failure here writes nothing.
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
    // The default check captures `names` by reference; both live only for this call.
    std::function<bool(const QString&)> allowed = statementAllowed;
    if (!allowed)
        allowed = [&names](const QString& statement) {
            return WageFormula::statementAllowed(statement, names);
        };
    // Each early return below leaves the guard without a commit, so no step of the run is
    // committed.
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
        // The stage maximum is the statement count, and WageAlgorithm's callback advances it.
        stage(progress, int(statements.size()), S("1、执行自定义工资算法"));
        // A statement that fails on its own comes back in `result.failed` and does not make this
        // false.
        if (!runAlgorithm(dm, range, statements, list, allowed, progress, result))
            return result;
        step(progress, false);
    }
    // `ok` is true only when the commit succeeds.
    result.ok = guard.commit();
    return result;
}

// RETURNING gives the new RptID. The created date is stored at midnight, and a failed insert or an
// empty result gives 0.
qint64 createReport(TdmPublic& dm, const QString& name, const QDate& created) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("INSERT INTO tabSaleRpt (RptName, CreateDate) VALUES (?, ?) RETURNING RptID"),
            {name, QDateTime(created, QTime(0, 0))}, 1) ||
        query.eof())
        return 0;
    return query.int64(0);
}

// The items are read again so the copied columns match the current item set. The same column list
// fills both the INSERT and the SELECT, so each value lands in the column of the same name.
bool saveReport(TdmPublic& dm, qint64 reportId, const WageRange& range) {
    DbConnection& db = dm.acnDB;
    QStringList columns;
    for (const Item& item : items(dm))
        columns << column(db, item.name);
    if (columns.isEmpty())
        return false;
    // reportId goes first because its "?" in the SELECT list comes before the condition's
    // placeholders; ORDER BY SalaryID keeps the lines in sheet order.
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

// A report's lines are deleted before its header row, and a failure on any id leaves every
// deletion uncommitted.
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
    // SalaryID comes first because WageSheetModel reads a row's key from column 0. A null `scope`
    // adds no WHERE, so every row is selected.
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
    // Three fixed columns come before the items, so item columns start at index 3 here.
    QStringList columns{S("r.RptName"), S("s.ID"), S("s.RptID")};
    for (const Item& item : items)
        columns << S("s.") + column(connection, item.name);
    QStringList markers;
    for (qint64 id : reportIds) {
        markers << S("?");
        statement.values << id;
    }
    // "IN ()" is invalid SQL, so a single -1 placeholder stands in and matches no report.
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

// Identity items are refused here too, whatever the caller allows. The value is bound as a
// parameter, not spliced into the text.
bool writeCell(TdmPublic& dm, qint64 salaryId, const Item& item, const QVariant& value) {
    if (isIdentity(item.name))
        return false;
    return dm.ExecSql(S("UPDATE TabSalary SET ") + column(dm.acnDB, item.name) +
                          S(" = ? WHERE SalaryID = ?"),
                      {value, salaryId});
}

} // namespace WageSheet
