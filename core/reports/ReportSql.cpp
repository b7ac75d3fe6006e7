/*
 * Builds SQL fragments for reports and turns the text callers hand in into typed condition lists.
 * A long ID or code list in an IN condition is written once into a per-connection temporary table
 * under a key digested from its distinct items, and the condition then reads that table with the
 * key as its only bound value. Short lists, columns PickerFilter does not take as plain, a null
 * dmPublic, or any refused statement fall back to PickerFilter::andIn. The sale-line builders join
 * stored-duct lines (WinFlag 1, quantity and amount negated) with tabSaleSub lines of sales that
 * have no such lines, so each sale is counted from one source.
 */
#include "core/reports/ReportSql.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DayBound.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportConditions.h"
#include "core/widgets/PrintText.h"

#include <QCryptographicHash>
#include <QSet>
#include <utility>

namespace {

// The chosen lists of the connection's reports, each under a key drawn from
// its items: a list written once serves every statement and page after it.
const QString ChosenTable = QStringLiteral("ReportChosen");

// Both statements must succeed; IF NOT EXISTS makes every call after the first a no-op, so each
// andIn can call it freely.
bool ensureChosenTable(TdmPublic& dm) {
    return dm.ExecSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + ChosenTable +
                      QStringLiteral(" (ListKey BIGINT, ItemID BIGINT, ItemCode VARCHAR(255))")) &&
           dm.ExecSql(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + ChosenTable +
                      QStringLiteral("_Items ON ") + ChosenTable +
                      QStringLiteral(" (ListKey, ItemID, ItemCode)"));
}

// The list's key: the first 63 bits of a digest of its distinct items.
qint64 listKey(const QList<QVariant>& items, bool codes) {
    // The "codes"/"ids" prefix keeps an ID list and a code list with the same texts apart, and the
    // newline after each item keeps "1","23" apart from "12","3".
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(codes ? QByteArrayView("codes") : QByteArrayView("ids"));
    for (const QVariant& item : items) {
        digest.addData(item.toString().toUtf8());
        digest.addData(QByteArrayView("\n"));
    }
    // The first eight digest bytes are read big-endian, and the sign bit is masked so the key is
    // never negative: a first byte of 0xFF ends up as 0x7F.
    const QByteArray bytes = digest.result();
    qint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | quint8(bytes[i]);
    return key & std::numeric_limits<qint64>::max();
}

// Writes the list under its key unless it is there whole already; false when
// the connection refused (the caller then binds the items one by one).
bool storeList(TdmPublic& dm, qint64 key, const QList<QVariant>& items, bool codes) {
    if (!ensureChosenTable(dm))
        return false;
    // Items are distinct, so a row count equal to the item count is taken as the whole list being
    // there already; any other count means a partial or different list, which is deleted and
    // written again.
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT COUNT(*) FROM ") + ChosenTable +
                                  QStringLiteral(" WHERE ListKey = ?"),
                              {key}, 1) ||
        query.eof())
        return false;
    if (query.int64(0) == items.size())
        return true;
    if (!dm.ExecSql(QStringLiteral("DELETE FROM ") + ChosenTable +
                        QStringLiteral(" WHERE ListKey = ?"),
                    {key}))
        return false;
    // Batches keep each INSERT at 900 placeholders at most: 700 items go in as 300, 300 and 100
    // rows.
    constexpr int RowsPerInsert = 300;
    for (qsizetype at = 0; at < items.size(); at += RowsPerInsert) {
        const qsizetype rows = std::min<qsizetype>(RowsPerInsert, items.size() - at);
        QString sql = QStringLiteral("INSERT INTO ") + ChosenTable +
                      QStringLiteral(" (ListKey, ItemID, ItemCode) VALUES ");
        QVariantList values;
        for (qsizetype i = 0; i < rows; ++i) {
            sql += i == 0 ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
            const QVariant& item = items[at + i];
            // An ID fills ItemID with a typed null ItemCode, and a code fills ItemCode with a
            // typed null ItemID, so the IN subquery reads only the column of its own kind.
            values << key << (codes ? QVariant(QMetaType(QMetaType::LongLong)) : item)
                   << (codes ? item : QVariant(QMetaType(QMetaType::QString)));
        }
        if (!dm.ExecSql(sql, values))
            return false;
    }
    // PostgreSQL plans a temporary table it has never counted as a small one.
    if (dm.acnDB.backend() == Backend::PostgreSQL)
        dm.ExecSql(QStringLiteral("ANALYZE ") + ChosenTable);
    // The ANALYZE result is not checked, so the list counts as stored even if the statistics
    // refresh fails.
    return true;
}

} // namespace

namespace ReportSql {

// Appends the key (or, on fallback, whatever PickerFilter::andIn binds) to values, so the caller
// must add this fragment's values at the point where it sits in the statement.
QString andIn(const QString& column, const QVariantList& list, QVariantList& values) {
    if (list.size() <= BoundListItems || !dmPublic || !PickerFilter::isPlainColumn(column))
        return PickerFilter::andIn(column, list, values);
    // The kind comes from the first item only: a string there makes the whole list codes.
    const bool codes = list.constFirst().typeId() == QMetaType::QString;
    QList<QVariant> items;
    QSet<QString> seen;
    // Duplicates are dropped by their text with the first occurrence kept in place, so the key
    // still depends on order: "3,7" and "7,3" are stored under different keys.
    for (const QVariant& item : list)
        if (!seen.contains(item.toString())) {
            seen.insert(item.toString());
            items << item;
        }
    const qint64 key = listKey(items, codes);
    if (!storeList(*dmPublic, key, items, codes))
        return PickerFilter::andIn(column, list, values);
    values << key;
    return QStringLiteral(" AND ") + column + QStringLiteral(" IN (SELECT ") +
           (codes ? QStringLiteral("ItemCode") : QStringLiteral("ItemID")) +
           QStringLiteral(" FROM ") + ChosenTable + QStringLiteral(" WHERE ListKey = ?)");
}

QVariant dayStart(const QDate& day) {
    return day;
}

QVariant dayAfter(const QDate& day) {
    // Passes the day to DayBound::endText, whose value is bound as the period's end.
    return DayBound::endText(day);
}

QVariant dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString counted(const QString& alias) {
    // Not "COALESCE(flag, 0) = 0": PostgreSQL estimates a condition on the
    // bare column from its statistics, but guesses one row in two hundred for
    // one on an expression, and then joins a month of lines as if they were
    // a handful (nested loops, a lookup list read whole for every line).
    const QString flag = alias + QStringLiteral(".StrikeFlag");
    return QLatin1Char('(') + flag + QStringLiteral(" = 0 OR ") + flag +
           QStringLiteral(" IS NULL)");
}

// Any non-zero SaleFlag counts as paid when made; onCredit below takes zero or NULL, so the two
// split every row between them.
QString paidWhenMade(const QString& alias) {
    return QLatin1Char('(') + alias + QStringLiteral(".SaleFlag <> 0)");
}

QString onCredit(const QString& alias) {
    const QString flag = alias + QStringLiteral(".SaleFlag");
    return QLatin1Char('(') + flag + QStringLiteral(" = 0 OR ") + flag +
           QStringLiteral(" IS NULL)");
}

// A return counts only while no TabStrike row carries its SaleBackNo as BillNo.
QString returnCounted(const QString& alias) {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM TabStrike k WHERE k.BillNo = ") + alias +
           QStringLiteral(".SaleBackNo)");
}

// The kind is written into the text as a number, not bound, so no value is added for it.
QString documentLines(const QString& lineAlias, const QString& documentKey, int kind) {
    return lineAlias + QStringLiteral(".PID = ") + documentKey + QStringLiteral(" AND ") +
           lineAlias + QStringLiteral(".WinFlag = ") + QString::number(kind) +
           QStringLiteral(" AND ") + counted(lineAlias);
}

// Duct lines are negated so they add up with the same sign as tabSaleSub lines; a sale's
// tabSaleSub lines are used only when it has no WinFlag 1 duct line.
QString saleLines() {
    return QStringLiteral("SELECT d.PID AS SaleID, d.DuctID AS ProductID, -d.SNumber AS Quantity, "
                          "-d.TotMoney AS Amount FROM TabStoreDuct d WHERE d.WinFlag = 1 AND ") +
           counted(QStringLiteral("d")) +
           QStringLiteral(
               " UNION ALL SELECT b.SaleID, b.ProductID, b.CurNumber, b.TolMoney FROM tabSaleSub "
               "b WHERE NOT EXISTS (SELECT 1 FROM TabStoreDuct e WHERE e.PID = b.SaleID AND "
               "e.WinFlag = 1)");
}

QString saleLinesOfBills(const QString& billCondition, const QVariantList& conditionValues,
                         QVariantList& values) {
    const QString where = QStringLiteral(" WHERE ") + counted(QStringLiteral("s")) +
                          QStringLiteral(" AND ") + billCondition;
    // billCondition occurs once in each branch of the union, so its values are added twice: a
    // condition "s.SaleTime >= ?" with one value leaves two values, one per placeholder, in order.
    values << conditionValues << conditionValues;
    return QStringLiteral("SELECT s.SaleID, d.DuctID AS ProductID, -d.SNumber AS Quantity, "
                          "-d.TotMoney AS Amount, s.SaleTime FROM tabSales s JOIN TabStoreDuct d "
                          "ON d.PID = s.SaleID AND d.WinFlag = 1 AND ") +
           counted(QStringLiteral("d")) + where +
           QStringLiteral(" UNION ALL SELECT s.SaleID, b.ProductID, b.CurNumber, b.TolMoney, "
                          "s.SaleTime FROM tabSaleSub b JOIN tabSales s ON s.SaleID = b.SaleID") +
           where +
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM TabStoreDuct e WHERE e.PID = s.SaleID "
                          "AND e.WinFlag = 1)");
}

QString saleLinesOfBillRows(const QString& billRows, const QVariantList& billValues,
                            const QStringList& carried, QVariantList& values) {
    // The carried columns of b follow Amount in both branches, so the two SELECTs of the union
    // line up column by column.
    QString columns;
    for (const QString& column : carried)
        columns += QStringLiteral(", b.") + column;
    const QString bills = QStringLiteral(" FROM (") + billRows + QStringLiteral(") b");
    // billRows is placed in both branches, so its values are bound once for each.
    values << billValues << billValues;
    return QStringLiteral("SELECT d.DuctID AS ProductID, -d.SNumber AS Quantity, -d.TotMoney AS "
                          "Amount") +
           columns + bills +
           QStringLiteral(" JOIN TabStoreDuct d ON d.PID = b.SaleID AND d.WinFlag = 1 AND ") +
           counted(QStringLiteral("d")) +
           QStringLiteral(" UNION ALL SELECT u.ProductID, u.CurNumber, u.TolMoney") + columns +
           bills +
           QStringLiteral(" JOIN tabSaleSub u ON u.SaleID = b.SaleID WHERE NOT EXISTS (SELECT 1 "
                          "FROM TabStoreDuct e WHERE e.PID = u.SaleID AND e.WinFlag = 1)");
}

} // namespace ReportSql

namespace ReportLists {

QList<qint64> ids(const QString& text) {
    QList<qint64> out;
    // Parts are trimmed before parsing: "3, x,7" gives 3 and 7.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            out << id;
    }
    return out;
}

// Codes keep their text apart from surrounding blanks; quotes are not removed.
QStringList codes(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

// Each ID becomes a LongLong QVariant, and each code below a QString one; andIn reads this type to
// choose between ItemID and ItemCode.
QVariantList bound(const QList<qint64>& ids) {
    QVariantList out;
    out.reserve(ids.size());
    for (qint64 id : ids)
        out << id;
    return out;
}

QVariantList bound(const QStringList& codes) {
    QVariantList out;
    out.reserve(codes.size());
    for (const QString& code : codes)
        out << code;
    return out;
}

QString plainNames(const QString& quotedNames) {
    QString out = quotedNames;
    // Removes every single quote, including any inside a name.
    return out.remove(QLatin1Char('\''));
}

QString shown(const QStringList& names) {
    return PrintText::Listing{QString(), names, QString()}.text();
}

QDate day(const QString& text) {
    // Only the first ten characters are read, so a time after the day is ignored; a text in
    // another form gives an invalid date.
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

void takePeriod(QDate& from, QDate& to, const QDate& newFrom, const QDate& newTo) {
    if (newFrom.isValid())
        from = newFrom;
    if (newTo.isValid())
        to = newTo;
    // Runs after both bounds are taken: a new end earlier than the kept start swaps the two, so
    // the range always ends up ascending.
    if (to < from)
        std::swap(from, to);
}

} // namespace ReportLists
