/*
 * Carries out the client window's database rules through TdmPublic: loading and numbering
 * categories, deleting categories or clients, moving clients and importing them from Excel rows.
 * Deletes ask a caller-supplied DeleteCheck per client before anything is written. Category
 * deletes, moves and imports run their statements inside a TransactionGuard and commit only when
 * every statement succeeded. Messages to the user go through Prompt.
 */
#include "masterdata/ClientStore.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Money.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/ExcelSheetReader.h"

#include <limits>

namespace {

const QString ImportFailed = QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");

// Runs a statement on its own query; false when refused.
bool exec(TdmPublic& dm, const QString& statement, const QVariantList& values) {
    return dm.ExecSql2(statement, values);
}

// Turns one template row into the 16 values of the import INSERT, in its column order. Cells are
// 1-based here, so cell(2) is cells[0 + 1]; a missing cell reads as empty. An empty client number
// takes RunningNumberText(running). A rebate of "abc" or "-0.5" becomes 1.
QVariantList clientValues(const QStringList& cells, qint64 id, qint64 running) {
    const auto cell = [&cells](int column) { return cells.value(column - 1); };
    QString number = cell(1);
    if (number.isEmpty())
        number = RunningNumberText(running);
    // A credit limit that is no number is none; a discount that is none or negative is full price.
    const Money credit =
        IsNumberText(cell(10)) ? Money::parse(cell(10)).value_or(Money()) : Money();
    bool ok = false;
    double rebate = cell(11).trimmed().toDouble(&ok);
    if (!ok || rebate < 0)
        rebate = 1;
    return {id,
            number,
            cell(2),
            cell(3),
            cell(4),
            cell(5),
            cell(6),
            cell(7),
            cell(8),
            cell(9),
            QVariant::fromValue(credit),
            rebate,
            cell(12),
            cell(13),
            cell(14),
            cell(15)};
}

} // namespace

namespace ClientStore {

// On a refused query the list is empty, the same as for a table with no rows.
QList<cltType> LoadCategories(TdmPublic& dm) {
    QList<cltType> list;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT id, pCltType, CltName FROM tabCltType "
                                             "ORDER BY CASE WHEN id = 0 THEN 0 ELSE 1 END, id"),
                              {}, 1))
        return list;
    while (!query.eof()) {
        list << cltType{query.text(0), query.text(1), query.text(2)};
        query.next();
    }
    return list;
}

// Worked ids: under parent 12 with no children the first id is 12001; with 12005 as the largest
// child the next is 12006. When the largest child is 12999, the parent has no room left.
std::optional<qint64> NewCategoryId(TdmPublic& dm, const QString& parentId) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT MAX(id) FROM tabCltType WHERE pCltType = ?"),
                              {parentId.toLongLong()}, 1))
        return std::nullopt;
    const bool none = query.eof() || query.isNull(0);
    const qint64 largest = none ? 0 : query.int64(0);
    query.close();
    // The id is computed before the checks so the range test below can use it.
    const qint64 parent = parentId.toLongLong();
    const qint64 id = none ? parent * 1000 + 1 : largest + 1;
    if (!none && largest % 1000 == 999) {
        Prompt::information(QStringLiteral("该分类的下级分类已满，不能再增加！"));
        return std::nullopt;
    }
    // The test keeps ids within the int column. For example, a child of 12001001 would be
    // 12001001001, which is above 2147483647.
    if (id > std::numeric_limits<qint32>::max()) {
        Prompt::information(QStringLiteral("分类级数太多，不能再增加下级分类！"));
        return std::nullopt;
    }
    return id;
}

// A row listed as its own parent is skipped so the recursion ends. Ids come out depth first, each
// parent before its children.
QStringList CategoryWithDescendants(const QList<cltType>& categories, const QString& id) {
    QStringList ids{id};
    for (const cltType& category : categories)
        if (category.parentId == id && category.id != id)
            ids << CategoryWithDescendants(categories, category.id);
    return ids;
}

bool DeleteCategory(TdmPublic& dm, const QList<cltType>& categories, const QString& id,
                    const QString& categoryName, const QString& caption, const DeleteCheck& check) {
    // One "?" per id builds the IN list, so the ids are bound rather than pasted. For ids 12,
    // 12001 and 12002 the list is "(?,?,?)".
    const QStringList ids = CategoryWithDescendants(categories, id);
    QVariantList numbers;
    QStringList markers;
    for (const QString& each : ids) {
        numbers << each.toLongLong();
        markers << QStringLiteral("?");
    }
    const QString inList = QStringLiteral("(") + markers.join(QLatin1Char(',')) + QLatin1Char(')');
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT ID FROM tabClient WHERE CSFlag = 0 AND "
                                             "classID IN ") +
                                  inList + QStringLiteral(" ORDER BY ID"),
                              numbers, 1))
        return false;
    QStringList clients;
    for (; !query.eof(); query.next())
        clients << query.text(0);
    query.close();
    // Every client is asked first: a category delete never leaves half its clients behind.
    for (const QString& client : clients)
        if (client != DefaultClientId && !check(client))
            return false;

    // The log entry is written before the transaction starts. A failed delete still leaves it in
    // place.
    dm.LogOperation(QStringLiteral("删除"), caption, QStringLiteral("删除分类") + categoryName);
    TransactionGuard guard(dm.acnDB);
    const bool ok =
        guard.begun() &&
        exec(dm,
             QStringLiteral("UPDATE tabClient SET classID = 0 WHERE ID = ? AND classID IN ") +
                 inList,
             QVariantList{DefaultClientId.toLongLong()} + numbers) &&
        exec(dm,
             QStringLiteral("DELETE FROM tabClient WHERE CSFlag = 0 AND ID <> ? AND classID IN ") +
                 inList,
             QVariantList{DefaultClientId.toLongLong()} + numbers) &&
        exec(dm, QStringLiteral("DELETE FROM tabCltType WHERE id IN ") + inList, numbers) &&
        guard.commit();
    if (!ok)
        Prompt::warning(QStringLiteral("删除失败！"));
    return ok;
}

// The check runs even for the default client, so its refusal also ends the run. A delete the
// database refuses is not counted, but the loop goes on.
int DeleteClients(TdmPublic& dm, const QStringList& ids, const DeleteCheck& check) {
    int deleted = 0;
    for (const QString& id : ids) {
        if (!check(id))
            break;
        if (id == DefaultClientId)
            continue;
        if (exec(dm, QStringLiteral("DELETE FROM tabClient WHERE ID = ?"), {id.toLongLong()}))
            ++deleted;
    }
    return deleted;
}

bool MoveClients(TdmPublic& dm, const QStringList& ids, const QString& categoryId) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // A failed update returns before the commit, so no move is committed.
    for (const QString& id : ids)
        if (!exec(dm, QStringLiteral("UPDATE tabClient SET classID = ? WHERE ID = ?"),
                  {categoryId.toLongLong(), id.toLongLong()}))
            return false;
    return guard.commit();
}

bool ImportClientRows(TdmPublic& dm, const QList<QStringList>& rows) {
    QList<QStringList> clients;
    // The name column (cell 2, index 1) decides the end: rows after the first nameless row are
    // ignored, even when they hold data.
    for (const QStringList& row : rows) {
        if (row.value(1).isEmpty())
            break;
        clients << row;
    }
    // Running client numbers continue from MAX(ID). With MAX(ID) 57, the third row (i = 2) without
    // a number gets RunningNumberText(60). Without a readable maximum they start from 2.
    qint64 running = 1;
    {
        DataQuery query(dm.acnDB);
        if (TdmPublic::ExecQuery(query, QStringLiteral("SELECT MAX(ID) FROM tabClient"), {}, 1) &&
            !query.eof() && !query.isNull(0))
            running = query.int64(0);
    }
    // Ids are reserved before the transaction begins. An empty list reserves nothing and uses 0,
    // which still counts as success. A negative answer fails the import.
    const qint64 firstId =
        clients.isEmpty() ? 0 : ReserveAuthorNums(dm, ClientIdCounter, int(clients.size()));
    bool ok = firstId >= 0;
    if (ok) {
        TransactionGuard guard(dm.acnDB);
        ok = guard.begun();
        const QString insert = QStringLiteral(
            "INSERT INTO tabClient (ID, ClientNO, ClientName, ManName, Mobile, Phone, Fax, "
            "Commerce, Address, ClGrdID, CreditDegree, Rebate, ImpInfo, AccountNo, DutiesNo, "
            "Remark, CSFlag, classID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
            "0)");
        for (qsizetype i = 0; ok && i < clients.size(); ++i)
            ok = exec(dm, insert, clientValues(clients[i], firstId + i, running + 1 + i));
        ok = ok && guard.commit();
    }
    // A large import leaves the planner's figures behind until the server
    // gathers them again; the pickers' searches would scan meanwhile.
    if (ok)
        dm.ExecSql(QStringLiteral("ANALYZE tabClient"));
    if (ok)
        Prompt::information(QStringLiteral("客户数据成功导入！"));
    else
        Prompt::information(ImportFailed);
    return ok;
}

bool ImportClients(TdmPublic& dm, const QString& xlsPath) {
    // A sheet that cannot be read is reported with the same failure text as a failed insert.
    const auto rows = ExcelSheetReader::readFirstSheet(xlsPath, 1);
    if (!rows) {
        Prompt::information(ImportFailed);
        return false;
    }
    return ImportClientRows(dm, *rows);
}

QString SpreadText(const QString& text, int blanks) {
    QString out;
    // A negative count of blanks is treated as 0, so the text comes back unchanged.
    const QString gap(std::max(0, blanks), QLatin1Char(' '));
    for (const QChar c : text)
        out += c + gap;
    return out;
}

} // namespace ClientStore
