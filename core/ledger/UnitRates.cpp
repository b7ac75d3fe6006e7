/*
 * Three ways of turning a unit into base units, each answering 1 when nothing can be read.
 * GetConvert runs its own query on the given connection, GetProductRate uses qryCom2 and closes it
 * after reading, and GetUnitRate ignores its arguments.
 */
#include "core/ledger/UnitRates.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

double GetConvert(DbConnection& connection, int productId, const QString& unitName) {
    DataQuery query(connection);
    // A failed query, no matching unit or a null conversion all give 1; ORDER BY id picks the
    // lowest-id row when a unit name repeats.
    if (!query.run(
            QStringLiteral("SELECT conversion FROM tabUnitSub WHERE masterID = ? AND unitName = ? "
                           "ORDER BY id LIMIT 1"),
            {productId, unitName}, 1) ||
        query.eof() || query.isNull(0))
        return 1.0;
    return query.number(0);
}

double GetProductRate(TdmPublic& dm, const QString& productId) {
    if (!dm.ExecSql2(
            QStringLiteral("SELECT Rate1 FROM tabProduct WHERE ID = ? ORDER BY ID LIMIT 1"),
            {idValue(productId)}, 1))
        return 1.0;
    // An ID with no product row leaves the query at eof, so the rate stays 1.
    const double rate = dm.qryCom2.eof() ? 1.0 : dm.qryCom2.number(0);
    dm.qryCom2.close();
    return rate;
}

double GetUnitRate(const QString& productId, const QString& unitName) {
    Q_UNUSED(productId)
    Q_UNUSED(unitName)
    return 1.0;
}
