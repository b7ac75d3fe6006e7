/*
 * Database work behind the product window: the tabPrdtType categories (loading, next child code,
 * deletion), product deletion guarded by reference checks, moving products between categories,
 * Excel import, and the SQL for the grid and its footer. NextChildCode forms a child code as the
 * parent's code plus a three-digit suffix. Most functions show their own Prompt messages, so
 * callers mostly just reload on the result. Each write sequence runs inside a TransactionGuard
 * that commits only when every step succeeded.
 */
#include "masterdata/ProductStore.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Money.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/ExcelSheetReader.h"
#include "masterdata/ReferenceCheck.h"

#include <limits>

namespace {

// Shown both when the sheet cannot be read and when a database step fails.
const QString ImportFailed = QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");

bool exec(TdmPublic& dm, const QString& statement, const QVariantList& values) {
    return dm.ExecSql2(statement, values);
}

// The mnemonic as stored: characters without a letter are dropped, not kept as NULs.
QString mnemonic(const QString& name) {
    QString code = PinyinCode(name);
    // Every NUL is removed, so the code can be shorter than the name.
    code.remove(QChar(0));
    return code;
}

} // namespace

namespace ProductStore {

QList<prdtType> LoadTypes(TdmPublic& dm) {
    QList<prdtType> list;
    DataQuery query(dm.acnDB);
    // Roots (pPrdtType -1) come first, then the rest by id. Because a child's code is its parent's
    // code with three more digits, a parent always sorts before its children, as 1001 does before
    // 1001001. A failed query gives an empty list.
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT PrdtTypeId, pPrdtType, prdtName FROM tabPrdtType "
                           "ORDER BY CASE WHEN pPrdtType = -1 THEN 0 ELSE 1 END, PrdtTypeId"),
            {}, 1))
        return list;
    for (; !query.eof(); query.next())
        list << prdtType{query.text(0), query.text(1), query.text(2)};
    return list;
}

std::optional<QString> NextChildCode(TdmPublic& dm, const QString& parentCode) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT MAX(PrdtTypeId) FROM tabPrdtType WHERE pPrdtType = ?"),
            {parentCode.toLongLong()}, 1))
        return std::nullopt;
    // The query is closed before any prompt is shown or the result is returned.
    const bool none = query.eof() || query.isNull(0);
    const QString largest = none ? QString() : query.text(0);
    query.close();
    QString code;
    // With no children yet, the code is the parent's code plus "001", so parent "1002" gives
    // "1002001". Otherwise the largest child's last three digits are raised by one, so "1002007"
    // gives "1002008", and 999 is full.
    if (none) {
        code = parentCode + QStringLiteral("001");
    } else {
        const int last = largest.right(3).toInt();
        if (last >= 999) {
            Prompt::information(QStringLiteral("该分类的下级分类已满，不能再增加！"));
            return std::nullopt;
        }
        code = largest.left(largest.size() - 3) +
               QStringLiteral("%1").arg(last + 1, 3, 10, QLatin1Char('0'));
    }
    // The code must still fit in a qint32. "1002001001" (10 characters, 1,002,001,001) passes, but
    // one more level (13 characters) is refused, as is "3002001001", which is above 2,147,483,647.
    if (code.size() > 10 || code.toLongLong() > std::numeric_limits<qint32>::max()) {
        Prompt::information(QStringLiteral("分类级数太多，不能再增加下级分类！"));
        return std::nullopt;
    }
    return code;
}

bool HasStockLines(TdmPublic& dm, const QString& productId) {
    DataQuery query(dm.acnDB);
    // A failed check answers "has lines": a product is never removed on a guess.
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT 1 FROM TabStoreDuct WHERE DuctID = ? LIMIT 1"),
                              {productId.toLongLong()}, 1))
        return true;
    // LIMIT 1 only tests whether a row exists; no count is taken.
    return !query.eof();
}

namespace {

// What still uses a product: its stock lines, and the order and quotation
// lines, which hold no stock yet lose their goods with the product.
const ReferenceCheck ProductReferences[] = {
    {"TabStoreDuct", "DuctID", "该商品在商品明细中有记录，不能删除！"},
    {"TabOutOrderSub", "ProductID", "销售订单中有该商品的记录，不能删除！"},
    {"TabInOrderSub", "ProductID", "采购订单中有该商品的记录，不能删除！"},
    {"tabQuoteSub", "ProductID", "报价单中有该商品的记录，不能删除！"},
};

// The same checks over every product of a category, one query each.
QString TypeDeleteRefusal(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    for (const ReferenceCheck& check : ProductReferences) {
        // For example, SELECT 1 FROM TabOutOrderSub WHERE ProductID IN (SELECT ID FROM tabProduct
        // WHERE TypeID = ?) LIMIT 1. TypeID is compared with the code as text, and only products
        // directly in this category are checked; DeleteType refuses categories with subcategories
        // before this runs.
        const QString statement =
            QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(check.table) +
            QStringLiteral(" WHERE ") + QString::fromLatin1(check.column) +
            QStringLiteral(" IN (SELECT ID FROM tabProduct WHERE TypeID = ?) LIMIT 1");
        // A failed query returns a non-empty text, so deletion stops. The checks run in table
        // order, and the first one that hits gives the refusal.
        if (!TdmPublic::ExecQuery(query, statement, {code}, 1))
            return ReferenceCheckFailedText();
        if (!query.eof())
            return QString::fromUtf8(check.refusal);
    }
    return {};
}

} // namespace

QString DeleteRefusal(TdmPublic& dm, const QString& productId) {
    // Empty when nothing refers to the product; otherwise the refusal text for the first table
    // that does.
    return FirstReference(dm, productId, ProductReferences);
}

bool DeleteType(TdmPublic& dm, const QString& code, const QString& name, const QString& caption) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT COUNT(*) FROM tabPrdtType WHERE pPrdtType = ?"),
            {code.toLongLong()}, 1))
        return false;
    // Three gates run in order: no subcategories, no references, then the delete transaction. The
    // query is closed before the connection is reused.
    if (query.int64(0) > 0) {
        Prompt::information(QStringLiteral("该分类还有下级分类，不能删除!"));
        return false;
    }
    query.close();
    if (const QString refusal = TypeDeleteRefusal(dm, code); !refusal.isEmpty()) {
        Prompt::warning(refusal);
        return false;
    }
    // The log entry is written before the transaction begins.
    dm.LogOperation(QStringLiteral("删除"), caption, QStringLiteral("删除分类") + name);
    TransactionGuard guard(dm.acnDB);
    // Units are deleted first because their subquery finds them through the category's products;
    // once the products are deleted, that subquery would match nothing.
    const bool ok = guard.begun() &&
                    exec(dm,
                         QStringLiteral("DELETE FROM tabUnitSub WHERE masterID IN "
                                        "(SELECT ID FROM tabProduct WHERE TypeID = ?)"),
                         {code}) &&
                    exec(dm, QStringLiteral("DELETE FROM tabProduct WHERE TypeID = ?"), {code}) &&
                    exec(dm, QStringLiteral("DELETE FROM tabPrdtType WHERE PrdtTypeId = ?"),
                         {code.toLongLong()}) &&
                    guard.commit();
    if (!ok)
        Prompt::warning(QStringLiteral("删除失败！"));
    return ok;
}

// Each product gets its own transaction, and the loop stops at the first refusal or failure while
// earlier deletions stay. For example, with ids A, B, C where B is referenced, A is deleted, B's
// refusal is shown, C is untouched and 1 is returned.
int DeleteProducts(TdmPublic& dm, const QStringList& ids) {
    int deleted = 0;
    for (const QString& id : ids) {
        const QString refusal = DeleteRefusal(dm, id);
        if (!refusal.isEmpty()) {
            Prompt::warning(refusal);
            break;
        }
        TransactionGuard guard(dm.acnDB);
        const bool ok =
            guard.begun() &&
            exec(dm, QStringLiteral("DELETE FROM tabUnitSub WHERE masterID = ?"),
                 {id.toLongLong()}) &&
            exec(dm, QStringLiteral("DELETE FROM tabProduct WHERE ID = ?"), {id.toLongLong()}) &&
            guard.commit();
        if (!ok) {
            Prompt::warning(QStringLiteral("删除失败！"));
            break;
        }
        ++deleted;
    }
    return deleted;
}

// All moves or none: returning before commit leaves the guard uncommitted. An empty list commits
// nothing and returns true. No prompt is shown here.
bool MoveProducts(TdmPublic& dm, const QStringList& ids, const QString& code) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (const QString& id : ids)
        if (!exec(dm, QStringLiteral("UPDATE tabProduct SET TypeID = ? WHERE ID = ?"),
                  {code, id.toLongLong()}))
            return false;
    return guard.commit();
}

// A free number is returned unchanged. Otherwise the last five digits of the tick are tried, so
// tick 1712345678901 gives "78901". The result is not added to inUse; the caller does that.
QString UniqueImportNo(const QString& number, const QSet<QString>& inUse, const TickSource& tick) {
    QString candidate = number;
    // A tick that never moves on would loop for ever; give up after a fair number of tries.
    for (int tries = 0; inUse.contains(candidate); ++tries) {
        if (tries >= 100000)
            return QString();
        candidate = QStringLiteral("%1").arg(tick() % 100000, 5, 10, QLatin1Char('0'));
    }
    return candidate;
}

bool ImportProductRows(TdmPublic& dm, const QList<QStringList>& rows, const QString& code,
                       const TickSource& tick) {
    QList<QStringList> products;
    // Rows end at the first one with an empty name in column 0. Columns 1 to 5 are number, specs,
    // unit, price and remark.
    for (const QStringList& row : rows) {
        if (row.value(0).isEmpty())
            break;
        products << row;
    }
    // Holds every existing product number, and each imported number is added to it, so duplicates
    // inside the sheet also get new numbers.
    QSet<QString> inUse;
    {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ProductNO FROM tabProduct"), {},
                                  1)) {
            Prompt::information(ImportFailed);
            return false;
        }
        for (; !query.eof(); query.next())
            inUse.insert(query.text(0));
    }
    // IDs are reserved as one block. Three rows with firstId 500 get IDs 500, 501 and 502. A
    // negative value means the reservation failed. With no rows, nothing is inserted and success
    // is still reported.
    const qint64 firstId =
        products.isEmpty() ? 0 : ReserveAuthorNums(dm, ProductIdCounter, int(products.size()));
    bool ok = firstId >= 0;
    if (ok) {
        TransactionGuard guard(dm.acnDB);
        ok = guard.begun();
        const QString insert = QStringLiteral(
            "INSERT INTO tabProduct (ID, TypeID, ProductName, ProductNO, specs, CUnit, SellPrice, "
            "Remark, BarCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (qsizetype i = 0; ok && i < products.size(); ++i) {
            const QStringList& row = products[i];
            QString number = row.value(1);
            if (number.isEmpty())
                number = RunningNumberText(i + 1);
            number = UniqueImportNo(number, inUse, tick);
            const QString priceText = row.value(4).trimmed();
            // An empty price is stored as zero. A price that cannot be parsed fails the whole
            // import, and the transaction is never committed.
            const std::optional<Money> price =
                priceText.isEmpty() ? std::optional<Money>(Money()) : Money::parse(priceText);
            ok = !number.isEmpty() && price.has_value() &&
                 exec(dm, insert,
                      {firstId + i, code, row.value(0), number, row.value(2), row.value(3),
                       QVariant::fromValue(*price), row.value(5), mnemonic(row.value(0))});
            inUse.insert(number);
        }
        ok = ok && guard.commit();
    }
    // A large import leaves the planner's figures behind until the server
    // gathers them again; the pickers' searches would scan meanwhile.
    if (ok)
        dm.ExecSql(QStringLiteral("ANALYZE tabProduct"));
    Prompt::information(ok ? QStringLiteral("客户数据成功导入！") : ImportFailed);
    return ok;
}

bool ImportProducts(TdmPublic& dm, const QString& xlsPath, const QString& code,
                    const TickSource& tick) {
    // Returns nullopt when the sheet cannot be read, and the failure prompt is shown here.
    const auto rows = ExcelSheetReader::readFirstSheet(xlsPath, 1);
    if (!rows) {
        Prompt::information(ImportFailed);
        return false;
    }
    return ImportProductRows(dm, *rows, code, tick);
}

QString ProductListStatement(const QString& code, QVariantList* values) {
    static const QStringList sources{
        QStringLiteral("p.ID"), QStringLiteral("p.ProductNO"), QStringLiteral("p.ProductName"),
        QStringLiteral("p.BarCode"), QStringLiteral("t.prdtName"), QStringLiteral("p.specs"),
        QStringLiteral("p.CUnit"), QStringLiteral("p.Factered"), QStringLiteral("p.CostPrice"),
        QStringLiteral("p.SellPrice"), QStringLiteral("p.MaxInPrice"),
        QStringLiteral("p.MinOutPrice"), QStringLiteral("p.UpLimit"), QStringLiteral("p.LowLimit"),
        QStringLiteral("p.SafeNum"),
        // The product's kept running quantity (reversed lines are no stock),
        // not a sum over its ledger.
        QStringLiteral("COALESCE((SELECT v.SNumber FROM tabDuctValue v WHERE v.ProductID = p.ID), "
                       "0)"),
        QStringLiteral("p.PriDay"), QStringLiteral("p.SafDay"), QStringLiteral("p.SimBatNum"),
        QStringLiteral("p.Unit1"), QStringLiteral("p.Rate1"), QStringLiteral("p.Unit2"),
        QStringLiteral("p.Rate2"), QStringLiteral("p.Remark"),
        // The picture itself is read when it is shown, not for every row of the list.
        QStringLiteral("CASE WHEN p.PImage IS NULL THEN 0 ELSE 1 END"),
        QStringLiteral("p.PImageExt"),
        QStringLiteral(
            "CASE p.DuctClass WHEN 0 THEN '成品' WHEN 1 THEN '半成品' ELSE '原材料' END")};
    QStringList select;
    // Each source is aliased f0..f26 in grid column order, so the stock subquery is f15, the 当前数量
    // column.
    for (int i = 0; i < sources.size(); ++i)
        select << sources[i] + QStringLiteral(" AS f%1").arg(i);
    // PrdtTypeId is cast to text because p.TypeID holds the code as text.
    QString statement = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM tabProduct p LEFT JOIN tabPrdtType t ON "
                                       "CAST(t.PrdtTypeId AS VARCHAR(20)) = p.TypeID");
    // The list is cleared first, so it holds only this statement's parameter: none for code "0",
    // otherwise the code once.
    values->clear();
    if (code != QLatin1String("0")) {
        statement += QStringLiteral(" WHERE p.TypeID = ?");
        *values << code;
    }
    // In the order products were entered: the ID index gives the first page
    // without reading (and summing the stock of) every product first.
    return statement + QStringLiteral(" ORDER BY p.ID");
}

QString ProductFooterStatement(const QString& code, QVariantList* values) {
    values->clear();
    const bool all = code == QLatin1String("0");
    // A single category's code is bound twice: once in the stock subquery, which comes first in
    // the text, and once in the outer WHERE.
    const QString products = all ? QString() : QStringLiteral(" WHERE p.TypeID = ?");
    // The kept totals, one row per product, not the whole ledger.
    QString stock = QStringLiteral("SELECT COALESCE(SUM(v.SNumber), 0) FROM tabDuctValue v "
                                   "WHERE v.ProductID IN (SELECT p.ID FROM tabProduct p") +
                    products + QStringLiteral(")");
    if (!all)
        *values << code << code;
    // The nine values match the footer columns: COUNT for 编号, then the sums for the eight summed
    // columns, with stock last. A SUM over no rows is NULL, and only the stock total is wrapped in
    // COALESCE.
    return QStringLiteral("SELECT COUNT(*), SUM(p.CostPrice), SUM(p.SellPrice), "
                          "SUM(p.MaxInPrice), SUM(p.MinOutPrice), SUM(p.UpLimit), "
                          "SUM(p.LowLimit), SUM(p.SafeNum), (") +
           stock + QStringLiteral(") FROM tabProduct p") + products;
}

} // namespace ProductStore
