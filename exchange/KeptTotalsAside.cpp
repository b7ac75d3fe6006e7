/*
 * Keeps the product-value and monthly-quantity totals right during an import by doing the
 * triggers' work by set. keptTotalsStepAside fills two temporary tables, ExchangeSerials with
 * serials and ExchangeDocuments with source-tagged document IDs, and only then sets the triggers
 * aside. changeKeptTotals runs both totals' statements over those tables: with -1 before the old
 * copies go and with +1 after the file's rows are written. keptTotalsStepBack brings the triggers
 * back and drops both tables.
 */
#include "exchange/KeptTotalsAside.h"

#include "core/platform/PublicDBUnit.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/schema/ProductValueTotals.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportLinks.h"
#include "exchange/ImportTables.h"
#include "exchange/RunStatement.h"

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

bool keptTotalsStepAside(TdmPublic& dm, const QList<ExchangeSteps::DocumentKind>& kinds,
                         const QList<KindInFile>& found, const QList<qint64>& localSerials,
                         QString* why) {
    // IF NOT EXISTS followed by DELETE lets a table left over from an earlier import on this
    // connection start out empty. The local serials go in first, and the file's serials are added
    // to them below.
    if (!RunStatement(dm.acnDB,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + SerialsTable + S(" (WholeNo BIGINT)"),
                      {}, why) ||
        !RunStatement(dm.acnDB,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + DocumentsTable +
                          S(" (Source INTEGER, ID BIGINT)"),
                      {}, why) ||
        !RunStatement(dm.acnDB, S("DELETE FROM ") + SerialsTable, {}, why) ||
        !RunStatement(dm.acnDB, S("DELETE FROM ") + DocumentsTable, {}, why) ||
        !WriteWholeRows(dm.acnDB, SerialsTable, {S("WholeNo")}, localSerials, why))
        return false;
    // Kind k is both the index into `found` and the Kind value of FileDocumentsTable. Only
    // tabSales and tabComeIn get a source, and every other kind has source 0 and adds no
    // documents.
    for (int k = 0; k < kinds.size(); ++k) {
        const int source = kinds[k].header == QLatin1String("tabSales") ? MonthlyQuantities::Sales
                           : kinds[k].header == QLatin1String("tabComeIn")
                               ? MonthlyQuantities::Purchases
                               : 0;
        // Only the kinds whose documents carry stock lines add serials.
        if (found[k].stock &&
            !RunStatement(dm.acnDB,
                          S("INSERT INTO ") + SerialsTable + S(" (WholeNo) SELECT WholeNo FROM ") +
                              FileDocumentsTable + S(" WHERE Kind = ?"),
                          {k}, why))
            return false;
        if (source != 0 && found[k].header &&
            !RunStatement(dm.acnDB,
                          S("INSERT INTO ") + DocumentsTable +
                              S(" (Source, ID) SELECT ?, ID FROM ") + FileDocumentsTable +
                              S(" WHERE Kind = ?"),
                          {source, k}, why))
            return false;
    }
    // On PostgreSQL the freshly filled tables are counted, so the planner does not plan the joins
    // as if they were empty.
    if (dm.acnDB.backend() == Backend::PostgreSQL &&
        (!RunStatement(dm.acnDB, S("ANALYZE ") + SerialsTable, {}, why) ||
         !RunStatement(dm.acnDB, S("ANALYZE ") + DocumentsTable, {}, why)))
        return false;
    // The triggers are set aside only after both tables are filled, and the short-circuit stops at
    // the first failure.
    return ProductValueTotals::stepAside(dm.acnDB, why) &&
           MonthlyQuantities::stepAside(dm.acnDB, why);
}

bool changeKeptTotals(TdmPublic& dm, int sign, QString* why) {
    // No ANALYZE first: a mass import built the tables' indexes again, which
    // counted their rows for the planner, and a smaller one leaves the
    // counts about as they were.
    QStringList statements{ProductValueTotals::changeBy(
        S("d.WholeNo IN (SELECT WholeNo FROM ") + SerialsTable + S(")"), sign)};
    // The two document lists pick the sources by the literal values 1 and 2, so these must match
    // the values stepAside writes into Source.
    statements << MonthlyQuantities::changeBy(
        dm.acnDB.backend(), S("l.WholeNo IN (SELECT WholeNo FROM ") + SerialsTable + S(")"),
        S("SELECT ID FROM ") + DocumentsTable + S(" WHERE Source = 1"),
        S("SELECT ID FROM ") + DocumentsTable + S(" WHERE Source = 2"), sign);
    for (const QString& statement : statements)
        if (!RunStatement(dm.acnDB, statement, {}, why))
            return false;
    return true;
}

// DROP TABLE has no IF EXISTS here, so this fails unless keptTotalsStepAside created both tables.
bool keptTotalsStepBack(TdmPublic& dm, QString* why) {
    return ProductValueTotals::stepBack(dm.acnDB, why) &&
           MonthlyQuantities::stepBack(dm.acnDB, why) &&
           RunStatement(dm.acnDB, S("DROP TABLE ") + SerialsTable, {}, why) &&
           RunStatement(dm.acnDB, S("DROP TABLE ") + DocumentsTable, {}, why);
}

} // namespace CopyEngine
