/*
 * Reads and writes the income and expense type rows of tabEarningType and maps them to and from
 * tree nodes. Codes are hierarchical: below the first level a child's code begins with its
 * parent's, three characters per level, and rows whose parent code is "-1" are top-level. Each
 * write runs in its own transaction and rolls back when a statement fails. A node keeps its row in
 * item data under the roles SetRow fills, so RowOf gives it back without a query.
 */
#include "finance/EarningTypes.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QTreeWidget>

namespace EarningTypes {

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Rows flagged RootFlag get a home icon, income rows a down arrow, all others an up arrow.
QIcon iconOf(int flag) {
    QStyle* style = QApplication::style();
    if (flag == RootFlag)
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    return style->standardIcon(flag == IncomeFlag ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp);
}

} // namespace

// Levels out of range give -1. Level 0 has 1 character and any other level 3 per level, so level 2
// gives 6, as in "001002".
int TypeCodeLen(int level) {
    if (level < 0 || level > MaxLevel)
        return -1;
    return level == 0 ? 1 : 3 * level;
}

QList<EarningTypeRow> LoadTypes(TdmPublic& dm, int kind) {
    QString sql = S("SELECT ID, pID, EarningName, mFlag, remark, ChdNum FROM tabEarningType");
    QVariantList values;
    // With an income or expense kind only the root rows and that kind are read; any other value
    // reads all. Ordered by code, a parent whose code begins its children's comes before them, as
    // FillTree needs. A failed query gives an empty list.
    if (kind == IncomeFlag || kind == ExpenseFlag) {
        sql += S(" WHERE mFlag = ? OR mFlag = ?");
        values << RootFlag << kind;
    }
    sql += S(" ORDER BY ID");
    QList<EarningTypeRow> rows;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, sql, values, 1))
        return rows;
    for (; !query.eof(); query.next())
        rows.append({query.text(0), query.text(1), query.text(2), query.integer(3), query.text(4),
                     query.integer(5)});
    return rows;
}

// Top-level rows show their name alone; others show code, name and kind, as in "(001) Rent【支出】".
QString NodeText(const EarningTypeRow& row) {
    if (row.pID.trimmed() == S("-1"))
        return row.EarningName;
    return S("(") + row.ID + S(") ") + row.EarningName +
           (row.mFlag == IncomeFlag ? S("【收入】") : S("【支出】"));
}

// The child number is the parent's ChdNum padded to three digits. Under a top-level row it stands
// alone; deeper it follows the parent's code, so parent "001" with ChdNum 3 gives "001003".
QString NextChildCode(const EarningTypeRow& parent) {
    const QString number = ZeroPad(QString::number(parent.ChdNum), 3);
    return parent.pID.trimmed() == S("-1") ? number : parent.ID + number;
}

// Looks for any line whose type begins with code, so use by a child type counts too; a failed
// query counts as used, which refuses the change.
bool TypeUnused(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT 1 FROM tabEarningOtherSub WHERE eType LIKE ? ESCAPE '\\' "
                                "LIMIT 1"),
                              {SqlDialect::startsWithPattern(code)}, 1))
        return false;
    return query.eof();
}

// A failed query counts as taken, so a code that could not be checked is not accepted.
bool CodeTaken(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT 1 FROM tabEarningType WHERE ID = ? LIMIT 1"), {code},
                              1))
        return true;
    return !query.eof();
}

// Checks run in order and the first failure returns its message and the field to focus; an empty
// refusal means all passed. Example: level 2, parent "001", code "001002" passes the length 6 and
// prefix checks, and must then not exist unless it is the type's own unchanged code.
EditCheck CheckTypeEdit(TdmPublic& dm, int level, const QString& parentCode, const QString& code,
                        const QString& name, bool adding, const QString& ownCode) {
    if (code.trimmed().isEmpty())
        return {S("类别代码不能为空"), EditField::Code};
    if (name.trimmed().isEmpty())
        return {S("类别名称不能为空"), EditField::Name};
    if (level > MaxLevel)
        return {S("类别代码超长！"), EditField::Code};
    if (code.size() != TypeCodeLen(level))
        return {S("类别代码长度不对！"), EditField::Code};
    if (!code.startsWith(parentCode))
        return {S("新的类别代码必须包括直接上级代码！"), EditField::Code};
    if ((adding || code != ownCode) && CodeTaken(dm, code))
        return {S("新的类别代码必须唯一！"), EditField::Code};
    return {};
}

// The new row and its parent's ChdNum increment are stored together or not at all; COALESCE counts
// a null ChdNum as 0. The row's ChdNum is written as 1 whatever the row holds.
bool InsertType(TdmPublic& dm, const EarningTypeRow& row) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    const bool ok =
        dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, remark, ChdNum) "
                     "VALUES (?, ?, ?, ?, ?, 1)"),
                   {row.ID, row.pID, row.EarningName, row.mFlag, row.remark}) &&
        dm.ExecSql(S("UPDATE tabEarningType SET ChdNum = COALESCE(ChdNum, 0) + 1 WHERE ID = ?"),
                   {row.pID});
    if (!ok) {
        guard.rollback();
        return false;
    }
    return guard.commit();
}

bool UpdateType(TdmPublic& dm, const QString& oldCode, const QString& newCode, const QString& name,
                const QString& remark) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // The parent code and kind are untouched and child rows keep their parent code, so ModifyType
    // offers a new code only on a leaf.
    if (!dm.ExecSql(S("UPDATE tabEarningType SET ID = ?, EarningName = ?, remark = ? WHERE ID = ?"),
                    {newCode, name, remark, oldCode})) {
        guard.rollback();
        return false;
    }
    return guard.commit();
}

bool DeleteTypes(TdmPublic& dm, const QString& code) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // Removes the row and every row whose code starts with it.
    if (!dm.ExecSql(S("DELETE FROM tabEarningType WHERE ID LIKE ? ESCAPE '\\'"),
                    {SqlDialect::startsWithPattern(code)})) {
        guard.rollback();
        return false;
    }
    return guard.commit();
}

EarningTypeRow RowOf(const QTreeWidgetItem* item) {
    EarningTypeRow row;
    // A null item gives a default row.
    if (!item)
        return row;
    row.ID = item->data(0, CodeRole).toString();
    row.pID = item->data(0, ParentRole).toString();
    row.EarningName = item->data(0, NameRole).toString();
    row.remark = item->data(0, RemarkRole).toString();
    row.mFlag = item->data(0, FlagRole).toInt();
    row.ChdNum = item->data(0, ChildCountRole).toInt();
    return row;
}

void SetRow(QTreeWidgetItem* item, const EarningTypeRow& row) {
    item->setData(0, CodeRole, row.ID);
    item->setData(0, ParentRole, row.pID);
    item->setData(0, NameRole, row.EarningName);
    item->setData(0, RemarkRole, row.remark);
    item->setData(0, FlagRole, row.mFlag);
    item->setData(0, ChildCountRole, row.ChdNum);
    // Text and icon are rebuilt from the row, so a changed name or code shows at once.
    item->setText(0, NodeText(row));
    item->setIcon(0, iconOf(row.mFlag));
}

// A row whose parent has not been placed yet is skipped, and so are the rows below it. For
// duplicate codes the first node stays the parent for later rows.
void FillTree(QTreeWidget* tree, const QList<EarningTypeRow>& rows) {
    tree->clear();
    QHash<QString, QTreeWidgetItem*> byCode;
    for (const EarningTypeRow& row : rows) {
        const QString parent = row.pID.trimmed();
        QTreeWidgetItem* item = nullptr;
        if (parent == S("-1")) {
            item = new QTreeWidgetItem(tree);
        } else {
            QTreeWidgetItem* under = byCode.value(parent);
            if (!under)
                continue;
            item = new QTreeWidgetItem(under);
        }
        SetRow(item, row);
        const QString code = row.ID.trimmed();
        if (!byCode.contains(code))
            byCode.insert(code, item);
    }
}

// Only nodes below the top level match, so a root code is never found; an empty code finds
// nothing.
QTreeWidgetItem* FindType(QTreeWidget* tree, const QString& code) {
    if (code.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->parent() && (*it)->data(0, CodeRole).toString() == code)
            return *it;
    }
    return nullptr;
}

} // namespace EarningTypes
