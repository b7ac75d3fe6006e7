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

// The conditions shared by every way of counting: a line of a product, of a
// dated document, both counted.
QString counted(Backend backend, const Document& doc, const QString& header, const QString& line) {
    QString where = QStringLiteral("%1.DuctID IS NOT NULL AND %2 IS NOT NULL")
                        .arg(line, monthOf(backend, header + QLatin1Char('.') + L(doc.date)));
    if (*doc.headerCounted)
        where += QStringLiteral(" AND ") + L(doc.headerCounted).arg(header);
    if (*doc.lineCounted)
        where += QStringLiteral(" AND ") + L(doc.lineCounted).arg(line);
    return where;
}

const QString Columns = QStringLiteral(
    "INSERT INTO tabMonthQuantity (Source, YearMonth, ProductID, SNumber, LineCount) ");
const QString AddToMonth =
    QStringLiteral(" ON CONFLICT (Source, YearMonth, ProductID) DO UPDATE SET "
                   "SNumber = tabMonthQuantity.SNumber + excluded.SNumber, "
                   "LineCount = tabMonthQuantity.LineCount + excluded.LineCount");

// One line row (NEW or OLD), with `sign`, added to its document's month.
QString addLine(Backend backend, const Document& doc, const QString& row, const char* sign) {
    return Columns +
           QStringLiteral("SELECT %1, %2, %3.DuctID, %4COALESCE(%3.SNumber, 0), %4(1) FROM %5 h "
                          "WHERE h.%6 = %3.PID AND ")
               .arg(QString::number(doc.source),
                    monthOf(backend, QStringLiteral("h.") + L(doc.date)), row, L(sign),
                    L(doc.table), L(doc.key)) +
           counted(backend, doc, QStringLiteral("h"), row) + AddToMonth;
}

// Every line of a document row (NEW or OLD), with `sign`, added to its month.
QString addDocument(Backend backend, const Document& doc, const QString& row, const char* sign) {
    return Columns +
           QStringLiteral("SELECT %1, %2, l.DuctID, %3SUM(COALESCE(l.SNumber, 0)), %3COUNT(*) "
                          "FROM TabStoreDuct l WHERE l.PID = %4.%5 AND ")
               .arg(QString::number(doc.source),
                    monthOf(backend, row + QLatin1Char('.') + L(doc.date)), L(sign), row,
                    L(doc.key)) +
           counted(backend, doc, row, QStringLiteral("l")) +
           QStringLiteral(" GROUP BY l.DuctID ORDER BY l.DuctID") + AddToMonth;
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
    return SqlDialect::translateSchema(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tabMonthQuantity (Source INTEGER NOT NULL, "
                       "YearMonth INTEGER NOT NULL, ProductID INTEGER NOT NULL, SNumber {money} "
                       "NOT NULL DEFAULT 0, LineCount INTEGER NOT NULL DEFAULT 0, "
                       "PRIMARY KEY (Source, YearMonth, ProductID))"),
        backend);
}

QStringList sqliteTriggers() {
    // Row triggers: SQLite runs one writer at a time.
    const Backend b = Backend::SQLite;
    QString ins, del, upd;
    for (const Document& doc : documents()) {
        ins += addLine(b, doc, QStringLiteral("NEW"), "") + QStringLiteral("; ");
        del += addLine(b, doc, QStringLiteral("OLD"), "-") + QStringLiteral("; ");
        upd += addLine(b, doc, QStringLiteral("OLD"), "-") + QStringLiteral("; ") +
               addLine(b, doc, QStringLiteral("NEW"), "") + QStringLiteral("; ");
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
        const QString added = addDocument(b, doc, QStringLiteral("NEW"), "");
        const QString taken = addDocument(b, doc, QStringLiteral("OLD"), "-");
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
            Columns +
            QStringLiteral("SELECT %1, %2, r.DuctID, (CASE TG_OP WHEN 'DELETE' THEN -1 ELSE 1 "
                           "END) * SUM(COALESCE(r.SNumber, 0)), (CASE TG_OP WHEN 'DELETE' THEN "
                           "-1 ELSE 1 END) * COUNT(*) FROM month_rows r JOIN %3 h ON h.%4 = "
                           "r.PID WHERE ")
                .arg(QString::number(doc.source), monthOf(b, QStringLiteral("h.") + L(doc.date)),
                     L(doc.table), L(doc.key)) +
            counted(b, doc, QStringLiteral("h"), QStringLiteral("r")) +
            QStringLiteral(" GROUP BY 2, 3 ORDER BY 2, 3") + AddToMonth + QStringLiteral("; ");
        perRow += addLine(b, doc, QStringLiteral("OLD"), "-") + QStringLiteral("; ") +
                  addLine(b, doc, QStringLiteral("NEW"), "") + QStringLiteral("; ");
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
        all << plpgsql(function, QStringLiteral("IF TG_OP <> 'INSERT' THEN %1; END IF; "
                                                "IF TG_OP <> 'DELETE' THEN %2; END IF;")
                                     .arg(addDocument(b, doc, QStringLiteral("OLD"), "-"),
                                          addDocument(b, doc, QStringLiteral("NEW"), "")))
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
    for (const Document& doc : documents()) {
        parts << QStringLiteral("SELECT %1 AS Source, %2 AS YearMonth, l.DuctID AS ProductID, "
                                "SUM(COALESCE(l.SNumber, 0)) AS SNumber, COUNT(*) AS LineCount "
                                "FROM TabStoreDuct l JOIN %3 h ON h.%4 = l.PID WHERE ")
                         .arg(QString::number(doc.source),
                              monthOf(backend, QStringLiteral("h.") + L(doc.date)), L(doc.table),
                              L(doc.key)) +
                     counted(backend, doc, QStringLiteral("h"), QStringLiteral("l")) +
                     QStringLiteral(" GROUP BY 2, 3");
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

namespace {

KeptTotals::KeptTable kept(Backend backend) {
    return {QStringLiteral("tabMonthQuantity"), triggerNames(),
            QStringLiteral("TabStoreDuct, tabSales, tabComeIn"), statements(backend),
            QStringLiteral("INSERT INTO tabMonthQuantity (Source, YearMonth, ProductID, SNumber, "
                           "LineCount) ") +
                freshRows(backend)};
}

} // namespace

bool present(DbConnection& connection) {
    return KeptTotals::present(connection, kept(connection.backend()));
}

bool ensure(DbConnection& connection, QString* error) {
    return KeptTotals::ensure(connection, kept(connection.backend()), error);
}

} // namespace MonthlyQuantities
