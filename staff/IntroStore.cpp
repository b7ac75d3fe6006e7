/*
 * Reads person names from tabMan and writes TabIntro rows. Each write opens a transaction, runs
 * one statement, adds an operation-log entry and commits, and returns failure before the commit
 * when any step fails.
 */
#include "staff/IntroStore.h"

#include "core/platform/PublicDBUnit.h"

namespace IntroStore {

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

std::optional<QString> PersonName(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    // An empty number returns nullopt without a query.
    if (code.isEmpty() ||
        !TdmPublic::ExecQuery(query, S("SELECT ManName FROM tabMan WHERE ManID = ?"), {code}, 1) ||
        query.eof())
        return std::nullopt;
    return query.text(0);
}

qint64 Insert(TdmPublic& dm, const IntroRow& row) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return 0;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("INSERT INTO TabIntro (IntroID, IntroedID, IntrTime, Remark) "
                                "VALUES (?, ?, ?, ?) RETURNING ID"),
                              {row.IntroID, row.IntroedID, row.IntrTime, row.Remark}, 1) ||
        query.eof())
        return 0;
    // The ID comes from the INSERT's RETURNING clause; a commit that fails turns the result into 0
    // as well.
    const qint64 id = query.int64(0);
    dm.LogOperation(S("增加"), EditorCaption, S("推荐人") + row.IntroName);
    return guard.commit() ? id : 0;
}

bool Update(TdmPublic& dm, const IntroRow& row) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // Exactly one affected row is required, so a row deleted in the meantime (0 rows) makes the
    // update fail.
    if (!dm.ExecSql(S("UPDATE TabIntro SET IntroID = ?, IntroedID = ?, IntrTime = ?, Remark = ? "
                      "WHERE ID = ?"),
                    {row.IntroID, row.IntroedID, row.IntrTime, row.Remark, row.ID}) ||
        dm.qryCom1.rowsAffected() != 1)
        return false;
    dm.LogOperation(S("修改"), EditorCaption, S("推荐人") + row.IntroName);
    return guard.commit();
}

bool Remove(TdmPublic& dm, qint64 id, const QString& introName) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // As in Update, a row that is already gone reports 0 rows and fails.
    if (!dm.ExecSql(S("DELETE FROM TabIntro WHERE ID = ?"), {id}) || dm.qryCom1.rowsAffected() != 1)
        return false;
    dm.LogOperation(S("删除"), EditorCaption, S("推荐人") + introName);
    return guard.commit();
}

} // namespace IntroStore
