/*
 * Adds, changes and deletes wage items and keeps each sheet table's columns in step with
 * TabSalDefine, then rebuilds TabSalaryEx and logs inside the same transaction. It also loads and
 * stores grades, commissions and algorithms. Name checks come first (`validItemName`, `nameInUse`,
 * `indistinctFrom`). Column changes then find an item's column through `WageFormula::ownColumn`
 * rather than its name alone, so items left out when read back are handled too. Each writing
 * operation opens a `TransactionGuard` and returns before `commit` on the first failed step.
 * `finish` is the shared tail of the item operations.
 */
#include "staff/WageItems.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

namespace WageItems {

using WageFormula::ItemType;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese texts and SQL below are read as UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool alterSheet(TdmPublic& dm, const QString& table, const QString& action) {
    return dm.ExecSql2(S("ALTER TABLE ") + table + S(" ") + action);
}

// The column is written as `quotedColumn` gives it (lower case, double-quoted) and typed by
// `columnType`, which adds " NULL", on the backend of `dm.acnDB`.
bool addColumn(TdmPublic& dm, const QString& table, const QString& name, ItemType type) {
    return alterSheet(dm, table,
                      S("ADD COLUMN ") + WageFormula::quotedColumn(dm.acnDB, name) +
                          WageFormula::columnType(type, dm.acnDB));
}

// Adds the column to each of `sheetTables` in turn and stops at the first table that fails; tables
// already altered are left to the caller's transaction.
bool addColumns(TdmPublic& dm, const QString& name, ItemType type) {
    for (const QString& table : WageFormula::sheetTables())
        if (!addColumn(dm, table, name, type))
            return false;
    return true;
}

// An out-of-range fldType is clamped into 0..2 before indexing, so a stored 7 reads as the text
// word and -1 as the money word.
QString typeWord(int type) {
    static const char* const words[] = {"货币型", "数字型", "字符型"};
    return S(words[qBound(0, type, 2)]);
}

// Only id, name and type are filled; `visible` and `fault` keep their defaults, which is all
// `ownColumn` is given here.
WageFormula::StoredItem stored(const TSalaryDef& item) {
    WageFormula::StoredItem read;
    read.id = item.ID.toInt();
    read.name = item.fldName;
    read.type = item.fldType;
    return read;
}

// Drops the item's own column of each sheet table; a table where it has none
// is left as it is.
bool dropOwnColumns(TdmPublic& dm, const TSalaryDef& item) {
    for (const QString& table : WageFormula::sheetTables()) {
        QString column;
        if (!WageFormula::ownColumn(dm, table, stored(item), column))
            return false;
        if (!column.isEmpty() &&
            !alterSheet(dm, table, S("DROP COLUMN ") + WageFormula::quotedColumn(dm.acnDB, column)))
            return false;
    }
    return true;
}

// A retyped column starts from the zero of its type, as a converted reset
// value would have.
bool zeroColumns(TdmPublic& dm, const QString& name, ItemType type) {
    // Text columns get the string "0", money and number columns the integer 0; every row of each
    // sheet table is overwritten.
    const QVariant zero = type == ItemType::Text ? QVariant(S("0")) : QVariant(0);
    for (const QString& table : WageFormula::sheetTables())
        if (!dm.ExecSql2(S("UPDATE ") + table + S(" SET ") +
                             WageFormula::quotedColumn(dm.acnDB, name) + S(" = ?"),
                         {zero}))
            return false;
    return true;
}

// The item's own column takes the new name; where it has none (an item left
// out when read back) the new name gets a column of the item's type.
bool renameColumns(TdmPublic& dm, const TSalaryDef& item, const QString& name, ItemType type) {
    for (const QString& table : WageFormula::sheetTables()) {
        QString column;
        if (!WageFormula::ownColumn(dm, table, stored(item), column))
            return false;
        // With no own column the new name gets a fresh column of `type`, so after this loop every
        // sheet table has a column under the new name.
        const bool done =
            column.isEmpty()
                ? addColumn(dm, table, name, type)
                : alterSheet(dm, table,
                             S("RENAME COLUMN ") + WageFormula::quotedColumn(dm.acnDB, column) +
                                 S(" TO ") + WageFormula::quotedColumn(dm.acnDB, name));
        if (!done)
            return false;
    }
    return true;
}

// TabSalaryEx is rebuilt before the log and commit so its columns match the items just changed; a
// failed rebuild returns without commit.
bool finish(TdmPublic& dm, TransactionGuard& guard, const QString& kind, const QString& caption,
            const QString& remark) {
    if (!WageFormula::rebuildSalaryEx(dm))
        return false;
    dm.LogOperation(kind, caption, remark);
    return guard.commit();
}

} // namespace

// Rows come in ID order and fill TSalaryDef in field order: ID, name, type, remark, MayModify, and
// visible when IsVisiable is nonzero. A failed query gives an empty list.
QList<TSalaryDef> LoadSalaryItems(TdmPublic& dm) {
    QList<TSalaryDef> items;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, fldName, fldType, Remark, MayModify, IsVisiable "
                                "FROM TabSalDefine ORDER BY ID"),
                              {}, 1))
        return items;
    for (; !query.eof(); query.next())
        items.append({query.text(0), query.text(1), query.integer(2), query.text(3),
                      query.integer(4), query.integer(5) != 0});
    return items;
}

// True when tabSaleRptSub holds any row or cannot be read.
bool reportsSaved(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    // When the question cannot be answered the shape stays locked.
    return !TdmPublic::ExecQuery(query, S("SELECT ID FROM tabSaleRptSub LIMIT 1"), {}, 1) ||
           !query.eof();
}

// A failed query counts as the name being in use, so `addItem` and `changeItem` report Duplicate
// rather than go on.
bool nameInUse(TdmPublic& dm, const QString& name) {
    DataQuery query(dm.acnDB);
    return !TdmPublic::ExecQuery(query, S("SELECT ID FROM TabSalDefine WHERE fldName = ?"), {name},
                                 1) ||
           !query.eof();
}

// Returns the first sheet column or other item whose `columnKey` equals that of `name`, or empty
// when none does. The item with `ownId` is skipped, so renaming an item never clashes with itself.
QString indistinctFrom(TdmPublic& dm, const QString& name, const QString& ownId) {
    const QString key = columnKey(name);
    // The sheet's and the report lines' own columns stand beside the items.
    for (const QString& column : WageFormula::sheetColumns())
        if (columnKey(column) == key)
            return column;
    for (const TSalaryDef& item : LoadSalaryItems(dm))
        if (item.ID != ownId && columnKey(item.fldName) == key)
            return item.fldName;
    return {};
}

// Gives the first reason the editor refuses a name, in this order: empty, too long, broken
// surrogate, leading digit, a character that is no letter, digit or "_", a non-ASCII upper-case
// letter, a system column. Whatever `validItemName` still refuses after these is reported as a
// word statements use. An empty string means the name passes.
QString nameFault(const QString& name) {
    if (name.isEmpty())
        return S("字段名称不能为空。");
    // The length is counted in UTF-16 units, so a character outside the BMP counts 2: 26 such
    // characters make 52 and fail the limit of 50.
    if (name.size() > WageFormula::ItemNameLimit)
        return S("字段名称最长 ") + QString::number(WageFormula::ItemNameLimit) +
               S(" 个字符（扩展区的汉字每个算 2 个），现有 ") + QString::number(name.size()) +
               S(" 个。");
    // A high surrogate followed by a low one is a whole character and both are skipped; any other
    // surrogate is reported with its 1-based position.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return S("字段名称在第 ") + QString::number(i + 1) +
                   S(" 个字符处有一个不完整的字（只有半个），请重新输入。");
    }
    // Safe to take `first` because the empty name returned above; from here characters are whole
    // code points, so "2工资" fails on its leading digit.
    const QList<uint> codes = name.toUcs4();
    if (QChar::isDigit(char32_t(codes.first())))
        return S("字段名称不能以数字开头。");
    for (const uint code : codes) {
        const auto character = char32_t(code);
        const QString shown = QString::fromUcs4(&character, 1);
        if (!QChar::isLetter(character) && !QChar::isDigit(character) && character != U'_')
            return S("字段名称只能由文字、数字和下划线组成，不能含有“") + shown + S("”。");
        // Only characters from U+0080 up are checked for case: "Ä" is refused and named, while
        // ASCII upper case passes this step.
        if (character >= 0x80 && QChar::toLower(character) != character)
            return S("字段名称不能含有大写字母“") + shown + S("”，请用小写。");
    }
    if (WageFormula::systemColumn(name))
        return S("“") + name + S("”是数据库的系统列名，不能作字段名称。");
    if (WageFormula::validItemName(name))
        return {};
    return S("“") + name + S("”是语句所用的词，不能作字段名称。");
}

// The message is the item's name, then the reason its fault stands for, then how to delete the
// item on the items page; `other` supplies the table or the earlier item the reason names.
QString storedItemFault(const WageFormula::StoredItem& item) {
    using WageFormula::StoredFault;
    const QString named = S("工资项“") + item.name + S("”");
    QString why;
    switch (item.fault) {
    case StoredFault::None:
        return {};
    case StoredFault::Shape:
        why = S("的名称不合法：") + nameFault(item.name);
        break;
    case StoredFault::SheetColumn:
        why = S("与工资表自身的列“") + item.other + S("”在数据库中无法区分。");
        break;
    case StoredFault::Alike:
        why = S("与前面的工资项“") + item.other + S("”在数据库中无法区分（数据库只取名称的前 ") +
              QString::number(ColumnNameBytes) + S(" 个字节，且不分英文大小写）。");
        break;
    case StoredFault::NoColumn:
        why = S("在表 ") + item.other + S(" 中没有列。");
        break;
    case StoredFault::ColumnType:
        why = S("在表 ") + item.other + S(" 中的列不是") + typeWord(item.type) + S("。");
        break;
    }
    return named + why + S("工资计算和查看都不用此项。如不再需要，请在“工资定义...”的“") +
           ItemsCaption + S("”页选中此项，按“删除”。");
}

// Checks run outside the transaction. Then the columns are added to every sheet table before the
// definition row is inserted, so a failure at any step returns Failed without commit.
Outcome addItem(TdmPublic& dm, const QString& name, ItemType type, const QString& remark,
                bool visible) {
    if (!WageFormula::validItemName(name))
        return Outcome::InvalidName;
    if (nameInUse(dm, name))
        return Outcome::Duplicate;
    if (!indistinctFrom(dm, name).isEmpty())
        return Outcome::Indistinct;
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() || !addColumns(dm, name, type) ||
        !dm.ExecSql2(S("INSERT INTO TabSalDefine (fldName, fldType, Remark, MayModify, IsVisiable) "
                       "VALUES (?, ?, ?, 1, ?)"),
                     {name, int(type), remark, visible ? 1 : 0}) ||
        !finish(dm, guard, S("新增"), ItemsCaption, S("新增工资项 [") + name + S("]")))
        return Outcome::Failed;
    return Outcome::Done;
}

Outcome changeItem(TdmPublic& dm, const TSalaryDef& item, const QString& name, ItemType type,
                   const QString& remark, bool visible) {
    // Every name check applies only when the name changes; with the same name only type, remark
    // and visibility are updated.
    const bool renamed = name != item.fldName;
    if (renamed && !WageFormula::validItemName(name))
        return Outcome::InvalidName;
    // A different case of the same name is the same column on both backends.
    if (renamed && name.toLower() != item.fldName.toLower() && nameInUse(dm, name))
        return Outcome::Duplicate;
    if (renamed && !indistinctFrom(dm, name, item.ID).isEmpty())
        return Outcome::Indistinct;
    // Renaming a column to the name it already has fails on PostgreSQL: there
    // the new name may agree with the old in the first 63 bytes.
    const bool newColumnName = dm.acnDB.backend() == Backend::PostgreSQL
                                   ? columnKey(name) != columnKey(item.fldName)
                                   : name.toLower() != item.fldName.toLower();
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return Outcome::Failed;
    // Renaming comes before the type change so that `dropOwnColumns` below finds the column under
    // the new name.
    if (renamed && newColumnName && !renameColumns(dm, item, name, type))
        return Outcome::Failed;
    // A type change drops the item's own columns, adds fresh ones of the new type under the new
    // name and sets them to that type's zero; the old values are not kept.
    if (int(type) != item.fldType) {
        TSalaryDef renamedItem = item;
        renamedItem.fldName = name;
        if (!dropOwnColumns(dm, renamedItem) || !addColumns(dm, name, type) ||
            !zeroColumns(dm, name, type))
            return Outcome::Failed;
    }
    if (!dm.ExecSql2(S("UPDATE TabSalDefine SET fldName = ?, fldType = ?, Remark = ?, "
                       "IsVisiable = ? WHERE ID = ?"),
                     {name, int(type), remark, visible ? 1 : 0, item.ID.toInt()}))
        return Outcome::Failed;
    const QString remarkText =
        renamed ? QString(S("修改工资项[") + item.fldName + S("] 改为 [") + name + S("]"))
                : QString(S("修改工资项[") + name + S("]"));
    return finish(dm, guard, S("修改"), ItemsCaption, remarkText) ? Outcome::Done : Outcome::Failed;
}

// Columns go first, then the definition row, then TabSalaryEx is rebuilt; a table where the item
// has no own column keeps its columns.
bool deleteItem(TdmPublic& dm, const TSalaryDef& item) {
    TransactionGuard guard(dm.acnDB);
    return guard.begun() && dropOwnColumns(dm, item) &&
           dm.ExecSql2(S("DELETE FROM TabSalDefine WHERE ID = ?"), {item.ID.toInt()}) &&
           finish(dm, guard, S("删除"), ItemsCaption, S("删除工资项[") + item.fldName + S("]"));
}

// A single update, with no transaction and no log entry, unlike the other item changes.
bool setVisible(TdmPublic& dm, const QString& id, bool visible) {
    return dm.ExecSql2(S("UPDATE TabSalDefine SET IsVisiable = ? WHERE ID = ?"),
                       {visible ? 1 : 0, id.toInt()});
}

// Only rows with TypeID above 0 are grades, in TypeID order; RuleFlg 1 marks a grade that takes
// commission.
QList<Grade> loadGrades(TdmPublic& dm) {
    QList<Grade> grades;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT MyCode, RuleFlg, Remark FROM TabRule WHERE TypeID > 0 ORDER BY TypeID"), {},
            1))
        return grades;
    for (; !query.eof(); query.next())
        grades.append({query.text(0), query.text(2), query.integer(1) == 1});
    return grades;
}

// The grades are replaced as a whole and renumbered from 1 in list order, so a moved grade gets a
// new TypeID. The TypeID 0 row is never touched.
bool storeGrades(TdmPublic& dm, const QList<Grade>& grades, const QString& logKind,
                 const QString& logRemark) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() || !dm.ExecSql2(S("DELETE FROM TabRule WHERE TypeID > 0")))
        return false;
    for (int i = 0; i < grades.size(); ++i)
        if (!dm.ExecSql2(
                S("INSERT INTO TabRule (TypeID, MyCode, RuleFlg, Remark) VALUES (?, ?, ?, ?)"),
                {i + 1, grades[i].name, grades[i].commission ? 1 : 0, grades[i].remark}))
            return false;
    dm.LogOperation(logKind, GradesCaption, logRemark);
    return guard.commit();
}

namespace {
// Expects the statement to return an integer key in its first column and a caption in its second;
// a failed query gives an empty list.
QList<Column> columnsOf(TdmPublic& dm, const QString& statement) {
    QList<Column> columns;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, {}, 1))
        return columns;
    for (; !query.eof(); query.next())
        columns.append({query.integer(0), query.text(1)});
    return columns;
}
} // namespace

// The TypeID 0 row always appears first, followed by every grade that takes commission.
QList<Column> commissionColumns(TdmPublic& dm) {
    return columnsOf(dm, S("SELECT TypeID, MyCode FROM TabRule WHERE RuleFlg = 1 OR TypeID = 0 "
                           "ORDER BY TypeID"));
}

QList<Column> products(TdmPublic& dm) {
    return columnsOf(dm, S("SELECT ID, ProductName FROM tabProduct ORDER BY ID"));
}

// Amounts are keyed by (product ID, grade TypeID), the same pair `storeCommissions` writes back.
Commissions loadCommissions(TdmPublic& dm) {
    Commissions amounts;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT ProductID, TypeID, Wages FROM TabCount"), {}, 1))
        return amounts;
    for (; !query.eof(); query.next())
        amounts.insert({query.integer(0), query.integer(1)}, query.money(2));
    return amounts;
}

// The whole table is deleted and written anew from `amounts` in one transaction, so a pair missing
// from `amounts` is removed.
bool storeCommissions(TdmPublic& dm, const Commissions& amounts) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() || !dm.ExecSql2(S("DELETE FROM TabCount")))
        return false;
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        if (!dm.ExecSql2(S("INSERT INTO TabCount (ProductID, TypeID, Wages) VALUES (?, ?, ?)"),
                         {it.key().first, it.key().second, QVariant::fromValue(it.value())}))
            return false;
    dm.LogOperation(S("修改"), CommissionCaption, S("修改了销售提成表"));
    return guard.commit();
}

QList<Algorithm> loadAlgorithms(TdmPublic& dm) {
    QList<Algorithm> algorithms;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT ID, MyCode, Remark, ChkFlg FROM TabSomeOne ORDER BY ID"), {}, 1))
        return algorithms;
    for (; !query.eof(); query.next())
        algorithms.append({query.integer(0), query.text(1),
                           WageFormula::decodeQuotes(query.text(2)), query.integer(3)});
    return algorithms;
}

AlgorithmSave saveAlgorithm(TdmPublic& dm, int id, const QString& oldName, const QString& name,
                            const QString& text) {
    // The check runs before the length test, so the caller gets the lines to mark red even for a
    // text that is too long.
    AlgorithmSave result;
    result.check = WageFormula::check(dm, text);
    // The limit applies to the text as written; `encodeQuotes` turns each quote into one
    // character, so the stored length is the same.
    if (text.size() > WageFormula::TextLimit) {
        result.tooLong = true;
        return result;
    }
    if (!result.check.passed)
        return result;
    // An id of 0 means a new algorithm, whose number is drawn from `AlgorithmCounter`; an empty
    // draw returns with `stored` still false.
    const bool created = id == 0;
    if (created) {
        const QString drawn = GetAuthorNum(dm, AlgorithmCounter);
        if (drawn.isEmpty())
            return result;
        id = drawn.toInt();
    }
    TransactionGuard guard(dm.acnDB);
    // The statements are stored under the id before the algorithm row is written, both in this
    // transaction.
    if (!guard.begun() || !WageFormula::storeStatements(dm, id, result.check.statements))
        return result;
    const QString stored = WageFormula::encodeQuotes(text);
    const bool written =
        created ? dm.ExecSql2(S("INSERT INTO TabSomeOne (ID, MyCode, Remark, ChkFlg) "
                                "VALUES (?, ?, ?, 1)"),
                              {id, name, stored})
                : dm.ExecSql2(S("UPDATE TabSomeOne SET MyCode = ?, Remark = ?, ChkFlg = 1 "
                                "WHERE ID = ?"),
                              {name, stored, id});
    if (!written)
        return result;
    if (created)
        dm.LogOperation(S("新增"), AlgorithmsCaption, S("新增工资算法 [") + name + S("]"));
    else if (oldName == name)
        dm.LogOperation(S("修改"), AlgorithmsCaption, S("修改工资算法 [") + name + S("]"));
    else
        dm.LogOperation(S("修改"), AlgorithmsCaption,
                        S("修改工资算法 [") + oldName + S("] 改为 [") + name + S("]"));
    // `id` is returned even if the commit fails; `stored` tells whether anything was kept.
    result.stored = guard.commit();
    result.id = id;
    return result;
}

// The algorithm's statements in TabSalCount are deleted before its TabSomeOne row, in one
// transaction with the log entry.
bool deleteAlgorithm(TdmPublic& dm, const Algorithm& algorithm) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() ||
        !dm.ExecSql2(S("DELETE FROM TabSalCount WHERE SalCntID = ?"), {algorithm.id}) ||
        !dm.ExecSql2(S("DELETE FROM TabSomeOne WHERE ID = ?"), {algorithm.id}))
        return false;
    dm.LogOperation(S("删除"), AlgorithmsCaption, S("删除工资算法 [") + algorithm.name + S("]"));
    return guard.commit();
}

} // namespace WageItems
