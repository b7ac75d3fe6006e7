#include "core/schema/MonthlyQuantities.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"
#include "core/schema/KeptTotals.h"

namespace MonthlyQuantities {

namespace {

// A document table whose lines are summed per month of its date.
struct Document {
    Source source;
    const char* table;
    const char* key;
    const char* date;
    // The header columns a change of which moves the document's lines.
    QStringList watched;
    // Whether a header row (%1), or a line row (%1), counts: empty for always.
    const char* headerCounted;
    const char* lineCounted;
    const char* suffix; // of trigger and function names
};

const QList<Document>& documents() {
    static const QList<Document> all{
        {Sales,
         "tabSales",
         "SaleID",
         "SaleTime",
         {QStringLiteral("SaleID"), QStringLiteral("SaleTime"), QStringLiteral("StrikeFlag")},
         "COALESCE(%1.StrikeFlag, 0) = 0",
         "",
         "Sales"},
        {Purchases,
         "tabComeIn",
         "ComeInID",
         "InDate",
         {QStringLiteral("ComeInID"), QStringLiteral("InDate")},
         "",
         "COALESCE(%1.StrikeFlag, 0) <> 1",
         "ComeIn"}};
    return all;
}

// The line columns a change of which moves a line.
const QStringList LineColumns{QStringLiteral("PID"), QStringLiteral("DuctID"),
                              QStringLiteral("SNumber"), QStringLiteral("StrikeFlag")};

QString L(const char* text) {
    return QString::fromLatin1(text);
}

QStringList triggerNames() {
    QStringList names;
    for (const char* op : {"Ins", "Del", "Upd"})
        names << QStringLiteral("TR_TabStoreDuct_Month") + L(op);
    for (const Document& doc : documents())
        for (const char* op : {"Ins", "Del", "Upd"})
            names << QStringLiteral("TR_%1_Month%2").arg(L(doc.table), L(op));
    return names;
}

QString monthOf(Backend backend, const QString& date) {
    return backend == Backend::PostgreSQL
               ? QStringLiteral("CAST(EXTRACT(YEAR FROM %1) * 100 + EXTRACT(MONTH FROM %1) AS "
                                "INTEGER)")
                     .arg(date)
               : QStringLiteral("CAST(strftime('%Y%m', %1) AS INTEGER)").arg(date);
}

// The conditions shared by every way of counting: a line of a product, both
// the line and its document counted.
QString counted(const Document& doc, const QString& header, const QString& line) {
    QString where = line + QStringLiteral(".DuctID IS NOT NULL");
    if (*doc.headerCounted)
        where += QStringLiteral(" AND ") + L(doc.headerCounted).arg(header);
    if (*doc.lineCounted)
        where += QStringLiteral(" AND ") + L(doc.lineCounted).arg(line);
    return where;
}

QString monthColumns() {
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << QStringLiteral("M%1").arg(month);
    return months.join(QStringLiteral(", "));
}

const QString InsertColumns = QStringLiteral("INSERT INTO tabMonthQuantity (Source, Year, "
                                             "ProductID, ") +
                              monthColumns() + QStringLiteral(", LineCount) ");

// Adds an inserted row to the kept row of its source, year and product.
QString accumulate() {
    QString update = QStringLiteral(" ON CONFLICT (Source, Year, ProductID) DO UPDATE SET ");
    for (int month = 1; month <= 12; ++month)
        update += QStringLiteral("M%1 = tabMonthQuantity.M%1 + excluded.M%1, ").arg(month);
    return update + QStringLiteral("LineCount = tabMonthQuantity.LineCount + excluded.LineCount");
}

const QString Accumulate = accumulate();

// Lines (a statement with columns ym, DuctID, q: the line's month as
// year * 100 + month, product and quantity) summed per product and year,
// each quantity in its month's column; `sign` is put before every sum.
QString summed(const Document& doc, const QString& lines, const QString& sign) {
    QString select = QStringLiteral("SELECT %1 AS Source, x.ym / 100 AS Year, x.DuctID AS "
                                    "ProductID, ")
                         .arg(QString::number(doc.source));
    for (int month = 1; month <= 12; ++month)
        select += QStringLiteral("%1SUM(CASE WHEN x.ym % 100 = %2 THEN x.q ELSE 0 END) AS M%2, ")
                      .arg(sign)
                      .arg(month);
    // The lines summed by month first: the twelve month columns are then
    // spread over one row per product and month instead of over every line.
    return select + sign +
           QStringLiteral("SUM(x.n) AS LineCount FROM (SELECT m.ym AS ym, "
                          "m.DuctID AS DuctID, SUM(m.q) AS q, COUNT(*) AS n "
                          "FROM (") +
           lines +
           QStringLiteral(") m WHERE m.ym IS NOT NULL GROUP BY m.ym, m.DuctID) x GROUP BY x.ym / "
                          "100, x.DuctID");
}

// The same added to the kept rows, in (year, product) order, which is also
// the order in which PostgreSQL takes their locks.
QString addLines(const Document& doc, const QString& lines, const QString& sign) {
    return InsertColumns + summed(doc, lines, sign) + QStringLiteral(" ORDER BY 2, 3") + Accumulate;
}

// One line (a statement of at most one row, columns as above) added to its
// product's row of the year, with `sign`: without the grouping, which a row
// trigger would pay for on every line of a saved document.
QString addLine(const Document& doc, const QString& line, const QString& sign) {
    QString select =
        QStringLiteral("SELECT %1, x.ym / 100, x.DuctID, ").arg(QString::number(doc.source));
    for (int month = 1; month <= 12; ++month)
        select += QStringLiteral("CASE WHEN x.ym % 100 = %1 THEN ").arg(month) + sign +
                  QStringLiteral("x.q ELSE 0 END, ");
    return InsertColumns + select + sign + QStringLiteral("1 FROM (") + line +
           QStringLiteral(") x WHERE x.ym IS NOT NULL") + Accumulate;
}

// The line row `row` (NEW or OLD) with its document's month.
QString lineRow(Backend backend, const Document& doc, const QString& row) {
    return QStringLiteral("SELECT %1 AS ym, %2.DuctID AS DuctID, COALESCE(%2.SNumber, 0) AS q "
                          "FROM %3 h WHERE h.%4 = %2.PID AND ")
               .arg(monthOf(backend, QStringLiteral("h.") + L(doc.date)), row, L(doc.table),
                    L(doc.key)) +
           counted(doc, QStringLiteral("h"), row);
}

// The lines of the document row `row` (NEW or OLD) with its month.
QString documentLines(Backend backend, const Document& doc, const QString& row) {
    return QStringLiteral("SELECT %1 AS ym, l.DuctID AS DuctID, COALESCE(l.SNumber, 0) AS q "
                          "FROM TabStoreDuct l WHERE l.PID = %2.%3 AND ")
               .arg(monthOf(backend, row + QLatin1Char('.') + L(doc.date)), row, L(doc.key)) +
           counted(doc, row, QStringLiteral("l"));
}

// Lines of `lines` (a table or transition table, as l) joined to their documents.
QString joinedLines(Backend backend, const Document& doc, const QString& lines) {
    return QStringLiteral("SELECT %1 AS ym, l.DuctID AS DuctID, COALESCE(l.SNumber, 0) AS q "
                          "FROM %2 l JOIN %3 h ON h.%4 = l.PID WHERE ")
               .arg(monthOf(backend, QStringLiteral("h.") + L(doc.date)), lines, L(doc.table),
                    L(doc.key)) +
           counted(doc, QStringLiteral("h"), QStringLiteral("l"));
}

// OLD.a IS DISTINCT FROM NEW.a OR ... in the backend's words.
QString anyChanged(Backend backend, const QStringList& columns) {
    const QString differs = backend == Backend::PostgreSQL ? QStringLiteral(" IS DISTINCT FROM ")
                                                           : QStringLiteral(" IS NOT ");
    QStringList changed;
    for (const QString& column : columns)
        changed << QStringLiteral("OLD.") + column + differs + QStringLiteral("NEW.") + column;
    return changed.join(QStringLiteral(" OR "));
}

QString createTable(Backend backend) {
    QString months;
    for (int month = 1; month <= 12; ++month)
        months += QStringLiteral("M%1 {money} NOT NULL DEFAULT 0, ").arg(month);
    return SqlDialect::translateSchema(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tabMonthQuantity (Source INTEGER NOT NULL, "
                       "Year INTEGER NOT NULL, ProductID INTEGER NOT NULL, ") +
            months +
            QStringLiteral("LineCount INTEGER NOT NULL DEFAULT 0, "
                           "PRIMARY KEY (Source, Year, ProductID))"),
        backend);
}

QStringList sqliteTriggers() {
    // Row triggers: SQLite runs one writer at a time.
    const Backend b = Backend::SQLite;
    QString ins, del, upd;
    for (const Document& doc : documents()) {
        const QString added = addLine(doc, lineRow(b, doc, QStringLiteral("NEW")), {});
        const QString taken =
            addLine(doc, lineRow(b, doc, QStringLiteral("OLD")), QStringLiteral("-"));
        ins += added + QStringLiteral("; ");
        del += taken + QStringLiteral("; ");
        upd += taken + QStringLiteral("; ") + added + QStringLiteral("; ");
    }
    QStringList all{
        QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_MonthIns AFTER INSERT ON TabStoreDuct "
                       "FOR EACH ROW BEGIN ") +
            ins + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_MonthDel AFTER DELETE ON TabStoreDuct "
                       "FOR EACH ROW BEGIN ") +
            del + QStringLiteral("END"),
        QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_MonthUpd AFTER UPDATE OF %1 ON "
                       "TabStoreDuct FOR EACH ROW WHEN %2 BEGIN ")
                .arg(LineColumns.join(QStringLiteral(", ")), anyChanged(b, LineColumns)) +
            upd + QStringLiteral("END")};
    for (const Document& doc : documents()) {
        const QString table = L(doc.table);
        const QString added = addLines(doc, documentLines(b, doc, QStringLiteral("NEW")), {});
        const QString taken =
            addLines(doc, documentLines(b, doc, QStringLiteral("OLD")), QStringLiteral("-"));
        all << QStringLiteral("CREATE TRIGGER TR_%1_MonthIns AFTER INSERT ON %1 FOR EACH ROW "
                              "BEGIN %2; END")
                   .arg(table, added)
            << QStringLiteral("CREATE TRIGGER TR_%1_MonthDel AFTER DELETE ON %1 FOR EACH ROW "
                              "BEGIN %2; END")
                   .arg(table, taken)
            << QStringLiteral("CREATE TRIGGER TR_%1_MonthUpd AFTER UPDATE OF %2 ON %1 FOR EACH "
                              "ROW WHEN %3 BEGIN %4; %5; END")
                   .arg(table, doc.watched.join(QStringLiteral(", ")), anyChanged(b, doc.watched),
                        taken, added);
    }
    return all;
}

QString plpgsql(const QString& name, const QString& body) {
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$ BEGIN %2 "
                          "RETURN NULL; END $$ LANGUAGE plpgsql")
        .arg(name, body);
}

QStringList postgresTriggers() {
    // Line inserts and deletes: summed per statement from the transition
    // table, added in (month, product) order so two clerks saving over the
    // same products take their row locks in one order. Line updates and
    // documents: per row, and only when a column the months depend on changed.
    const Backend b = Backend::PostgreSQL;
    QString perStatement, perRow;
    for (const Document& doc : documents()) {
        perStatement +=
            addLines(doc, joinedLines(b, doc, QStringLiteral("month_rows")),
                     QStringLiteral("(CASE TG_OP WHEN 'DELETE' THEN -1 ELSE 1 END) * ")) +
            QStringLiteral("; ");
        perRow += addLine(doc, lineRow(b, doc, QStringLiteral("OLD")), QStringLiteral("-")) +
                  QStringLiteral("; ") + addLine(doc, lineRow(b, doc, QStringLiteral("NEW")), {}) +
                  QStringLiteral("; ");
    }
    QStringList all{
        plpgsql(QStringLiteral("tabmonthquantity_lines"), perStatement),
        plpgsql(QStringLiteral("tabmonthquantity_line"), perRow),
        QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_MonthIns AFTER INSERT ON TabStoreDuct "
                       "REFERENCING NEW TABLE AS month_rows FOR EACH STATEMENT "
                       "EXECUTE FUNCTION tabmonthquantity_lines()"),
        QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_MonthDel AFTER DELETE ON TabStoreDuct "
                       "REFERENCING OLD TABLE AS month_rows FOR EACH STATEMENT "
                       "EXECUTE FUNCTION tabmonthquantity_lines()"),
        QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_MonthUpd AFTER UPDATE OF %1 ON "
                       "TabStoreDuct FOR EACH ROW WHEN (%2) EXECUTE FUNCTION "
                       "tabmonthquantity_line()")
            .arg(LineColumns.join(QStringLiteral(", ")), anyChanged(b, LineColumns))};
    for (const Document& doc : documents()) {
        const QString table = L(doc.table);
        const QString function = QStringLiteral("tabmonthquantity_") + L(doc.suffix).toLower();
        all << plpgsql(function,
                       QStringLiteral("IF TG_OP <> 'INSERT' THEN %1; END IF; "
                                      "IF TG_OP <> 'DELETE' THEN %2; END IF;")
                           .arg(addLines(doc, documentLines(b, doc, QStringLiteral("OLD")),
                                         QStringLiteral("-")),
                                addLines(doc, documentLines(b, doc, QStringLiteral("NEW")), {})))
            << QStringLiteral("CREATE TRIGGER TR_%1_MonthIns AFTER INSERT ON %1 FOR EACH ROW "
                              "EXECUTE FUNCTION %2()")
                   .arg(table, function)
            << QStringLiteral("CREATE TRIGGER TR_%1_MonthDel AFTER DELETE ON %1 FOR EACH ROW "
                              "EXECUTE FUNCTION %2()")
                   .arg(table, function)
            << QStringLiteral("CREATE TRIGGER TR_%1_MonthUpd AFTER UPDATE OF %2 ON %1 FOR EACH "
                              "ROW WHEN (%3) EXECUTE FUNCTION %4()")
                   .arg(table, doc.watched.join(QStringLiteral(", ")), anyChanged(b, doc.watched),
                        function);
    }
    return all;
}

} // namespace

QStringList statements(Backend backend) {
    QStringList all{createTable(backend)};
    all << (backend == Backend::PostgreSQL ? postgresTriggers() : sqliteTriggers());
    return all;
}

QString freshRows(Backend backend) {
    QStringList parts;
    for (const Document& doc : documents())
        parts << summed(doc, joinedLines(backend, doc, QStringLiteral("TabStoreDuct")), {});
    return parts.join(QStringLiteral(" UNION ALL "));
}

namespace {

KeptTotals::KeptTable kept(Backend backend) {
    return {QStringLiteral("tabMonthQuantity"), triggerNames(),
            QStringLiteral("TabStoreDuct, tabSales, tabComeIn"), statements(backend),
            InsertColumns + freshRows(backend)};
}

} // namespace

bool present(DbConnection& connection) {
    return KeptTotals::present(connection, kept(connection.backend()));
}

bool ensure(DbConnection& connection, QString* error) {
    return KeptTotals::ensure(connection, kept(connection.backend()), error);
}

bool mayStepAside(DbConnection& connection) {
    return KeptTotals::mayStepAside(connection, kept(connection.backend()));
}

bool stepAside(DbConnection& connection, QString* error) {
    return KeptTotals::stepAside(connection, kept(connection.backend()), error);
}

bool stepBack(DbConnection& connection, QString* error) {
    return KeptTotals::stepBack(connection, kept(connection.backend()), error);
}

QStringList changeBy(Backend backend, const QString& lines, const QString& salesBills,
                     const QString& receipts, int sign) {
    QStringList out;
    for (const Document& doc : documents()) {
        // Each line once, whether it came itself or with its document.
        const QString chosen =
            QStringLiteral("(SELECT * FROM TabStoreDuct l WHERE (%1) OR l.PID IN "
                           "(%2))")
                .arg(lines, doc.source == Sales ? salesBills : receipts);
        out << addLines(doc, joinedLines(backend, doc, chosen),
                        sign < 0 ? QStringLiteral("-") : QString());
    }
    return out;
}

} // namespace MonthlyQuantities
