#include "core/reports/ReportSql.h"

#include "core/platform/DayBound.h"
#include "core/reports/ReportConditions.h"

#include <utility>

namespace ReportSql {

QVariant dayStart(const QDate& day) {
    return day;
}

QVariant dayAfter(const QDate& day) {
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

QString paidWhenMade(const QString& alias) {
    return QLatin1Char('(') + alias + QStringLiteral(".SaleFlag <> 0)");
}

QString onCredit(const QString& alias) {
    const QString flag = alias + QStringLiteral(".SaleFlag");
    return QLatin1Char('(') + flag + QStringLiteral(" = 0 OR ") + flag +
           QStringLiteral(" IS NULL)");
}

QString returnCounted(const QString& alias) {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM TabStrike k WHERE k.BillNo = ") + alias +
           QStringLiteral(".SaleBackNo)");
}

QString documentLines(const QString& lineAlias, const QString& documentKey, int kind) {
    return lineAlias + QStringLiteral(".PID = ") + documentKey + QStringLiteral(" AND ") +
           lineAlias + QStringLiteral(".WinFlag = ") + QString::number(kind) +
           QStringLiteral(" AND ") + counted(lineAlias);
}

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
    QString columns;
    for (const QString& column : carried)
        columns += QStringLiteral(", b.") + column;
    const QString bills = QStringLiteral(" FROM (") + billRows + QStringLiteral(") b");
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
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            out << id;
    }
    return out;
}

QStringList codes(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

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
    return out.remove(QLatin1Char('\''));
}

QDate day(const QString& text) {
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

void takePeriod(QDate& from, QDate& to, const QDate& newFrom, const QDate& newTo) {
    if (newFrom.isValid())
        from = newFrom;
    if (newTo.isValid())
        to = newTo;
    if (to < from)
        std::swap(from, to);
}

} // namespace ReportLists
