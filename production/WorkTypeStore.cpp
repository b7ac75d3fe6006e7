/*
 * Reads and writes the piece-work trade table, matching trades by serial for change and remove.
 * add draws a serial with GetWholeNo before its transaction and gets the new ID back from the
 * insert. remove counts the steps that name the trade inside the same transaction and deletes only
 * when there are none. Each write commits only after all of its statements succeed.
 */
#include "production/WorkTypeStore.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/PublicDBUnit.h"

namespace {

// Serials travel as strings in the rows but reach the database as numbers; a non-numeric string
// gives 0.
QVariant serial(const QString& wholeNo) {
    return wholeNo.toLongLong();
}

} // namespace

std::optional<QList<WorkTypeRow>> WorkTypeStore::load() const {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT WorkTypeId, WorkTypeName, Remark, WholeNo "
                                             "FROM TabWorkType ORDER BY WorkTypeId"),
                              {}, 1))
        return std::nullopt;
    QList<WorkTypeRow> rows;
    for (; !query.eof(); query.next())
        rows.append({query.text(0), query.text(1), query.text(2), query.text(3)});
    return rows;
}

std::optional<WorkTypeRow> WorkTypeStore::add(const QString& name, const QString& remark) {
    const QString wholeNo = GetWholeNo(m_dm);
    // An empty serial means none could be drawn, so nothing is written.
    if (wholeNo.isEmpty())
        return std::nullopt;
    TransactionGuard guard(m_dm.acnDB);
    if (!guard.begun())
        return std::nullopt;
    // RETURNING puts the new ID into qryCom1; no row there counts as a failed insert.
    if (!m_dm.ExecSql(QStringLiteral("INSERT INTO TabWorkType (WorkTypeName, Remark, WholeNo) "
                                     "VALUES (?, ?, ?) RETURNING WorkTypeId"),
                      {name, remark, serial(wholeNo)}, 1) ||
        m_dm.qryCom1.eof())
        return std::nullopt;
    const QString id = m_dm.qryCom1.text(0);
    m_dm.qryCom1.close();
    if (!guard.commit())
        return std::nullopt;
    return WorkTypeRow{id, name, remark, wholeNo};
}

bool WorkTypeStore::change(const WorkTypeRow& row) {
    TransactionGuard guard(m_dm.acnDB);
    // The && chain commits only when the transaction began and the update succeeded.
    return guard.begun() &&
           m_dm.ExecSql(QStringLiteral("UPDATE TabWorkType SET WorkTypeName = ?, Remark = ? "
                                       "WHERE WholeNo = ?"),
                        {row.name, row.remark, serial(row.wholeNo)}) &&
           guard.commit();
}

WorkTypeStore::Removal WorkTypeStore::remove(const QString& wholeNo) {
    TransactionGuard guard(m_dm.acnDB);
    if (!guard.begun())
        return Removal::Failed;
    if (!m_dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM TabWorkProcedure WHERE WorkTypeId IN "
                                     "(SELECT WorkTypeId FROM TabWorkType WHERE WholeNo = ?)"),
                      {serial(wholeNo)}, 1) ||
        m_dm.qryCom1.eof())
        return Removal::Failed;
    const bool used = m_dm.qryCom1.int64(0) > 0;
    m_dm.qryCom1.close();
    // A trade still in use returns before the delete and without committing.
    if (used)
        return Removal::UsedBySteps;
    if (!m_dm.ExecSql(QStringLiteral("DELETE FROM TabWorkType WHERE WholeNo = ?"),
                      {serial(wholeNo)}) ||
        !guard.commit())
        return Removal::Failed;
    return Removal::Removed;
}
