#include "core/pickers/PickListQueries.h"

namespace PickList {

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// IDs are numbers in their tables; a text that is not one matches nothing.
QVariant idValue(const QString& text) {
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : -1;
}

// The bills goods can be returned against: ID, bill number, date, salesman,
// warehouse, the total and what was returned already (both summed), by date.
void returnableBills(ListLayout& s, const QString& id, const QString& number, const QString& date) {
    s.columns = {{id, 0},
                 {number, 98},
                 {date, 65, CellKind::Date},
                 {S("业务员"), 60},
                 {S("仓库"), 65},
                 {S("总金额"), 69, CellKind::Money},
                 {S("已退总额"), 69, CellKind::Money}};
    s.sumColumns = {5, 6};
    s.dateRange = true;
}

// The batch lists: the row's ID, batch number, kind of bill, expiry date, bill
// number and the date of the movement, then the list's own columns.
QList<Column> batchColumns(const QString& movedCaption, const QList<Column>& tail) {
    QList<Column> columns{{S("id"), 0},        {S("批号"), 80},
                          {S("单据类别"), 80}, {S("有效日期"), 80, CellKind::Date},
                          {S("单据号"), 80},   {movedCaption, 80, CellKind::Date}};
    columns.append(tail);
    return columns;
}

// A batch list ends in the price and the tax rate, and shows the expiry date.
void takesBatchPrice(ListLayout& s) {
    s.priceColumn = int(s.columns.size()) - 2;
    s.taxColumn = int(s.columns.size()) - 1;
    s.batchDateColumn = 3;
    s.dialogWidth = 600;
}

} // namespace

bool isKnown(int kind) {
    return kind == SalesOrder || kind == Sale || kind == Receipt || kind == PurchaseOrder ||
           kind == OpenBatch || kind == SoldBatch;
}

ListLayout listLayout(int kind) {
    ListLayout s;
    switch (kind) {
    case SalesOrder:
        s.title = S("       从下表中选择一张销售定单进行销售：");
        s.columns = {{S("OrderID"), 0},
                     {S("订单号"), 120},
                     {S("单据日期"), 85, CellKind::Date},
                     {S("总金额"), 110, CellKind::Money},
                     {S("收款期限"), 95, CellKind::Date}};
        s.sumColumns = {3};
        break;
    case Sale:
        s.title = S("       从下表中选择一张销售单进行销售：");
        returnableBills(s, S("SaleID"), S("销售单号"), S("开单时间"));
        break;
    case Receipt:
        s.title = S("       从下表中选择一张入库单进行退货：");
        returnableBills(s, S("ComeInID"), S("入库单号"), S("进货时间"));
        break;
    case PurchaseOrder:
        s.title = S("       从下表中选择一张进货定单进行进货：");
        s.columns = {{S("OrderID"), 0},
                     {S("订单号"), 100},
                     {S("单据日期"), 100, CellKind::Date},
                     {S("总金额"), 100, CellKind::Money},
                     {S("交货日期"), 100, CellKind::Date}};
        break;
    case OpenBatch:
        s.title = S("       从下表中选择一个批次的商品：");
        s.columns = batchColumns(S("入库日期"), {{S("可用数量"), 60, CellKind::Number},
                                                 {S("已出库数量"), 60, CellKind::Number},
                                                 {S("单价"), 60, CellKind::Money},
                                                 {S("TaxRate"), 0, CellKind::Number}});
        s.cancelWhenEmpty = false;
        takesBatchPrice(s);
        break;
    case SoldBatch:
        s.title = S("       从下表中选择一个已销售的商品批次：");
        s.columns = batchColumns(S("销售日期"), {{S("出库数量"), 60, CellKind::Number},
                                                 {S("单价"), 60, CellKind::Money},
                                                 {S("TaxRate"), 60, CellKind::Number}});
        s.dateRange = true;
        takesBatchPrice(s);
        break;
    default:
        return s;
    }
    s.kind = kind;
    return s;
}

bool statement(const Request& request, QString* sql, QVariantList* values) {
    QString text;
    QVariantList bound{idValue(request.argument)};
    switch (request.kind) {
    case SalesOrder:
        text = S("SELECT OrderID, OrderNO, OrderTime, RecNum, RecDate FROM TabOutOrder "
                 "WHERE ClientID = ? AND StrikeFlag = 0 AND FinFlag = 0 ORDER BY OrderID");
        break;
    case Sale:
        // A sale made in the program keeps its returned quantities on its
        // stock lines (BackNum, kept by the returns' audits); tabSaleSub holds
        // the lines of imported sales only. Both count.
        text =
            S("SELECT s.SaleID, s.SaleNO, s.SaleTime, m.ManName, p.PlaceName, s.RecNum, "
              "(SELECT COALESCE(SUM(d.UPrice * d.Rebate * d.BackNum * (1 + d.TaxRate)), 0) FROM "
              "TabStoreDuct d WHERE d.PID = s.SaleID AND d.WinFlag = 1) + "
              "(SELECT COALESCE(SUM(b.UPrice * b.Rebate * b.BackNum * (1 + b.TaxRate)), 0) FROM "
              "tabSaleSub b "
              "WHERE b.SaleID = s.SaleID) "
              "FROM tabSales s LEFT JOIN TabMan m ON m.ManID = s.ManID LEFT JOIN tabPlace p ON "
              "p.ID = s.PlaceID "
              "WHERE s.ClientID = ? AND s.StrikeFlag = 0 AND s.SaleTime >= ? AND s.SaleTime <= ? "
              "ORDER BY s.SaleID");
        bound << request.from << request.to;
        break;
    case Receipt:
        // PID is only unique within one header table: a sale may share the
        // receipt's ID, so only the kinds whose headers live in tabComeIn count.
        text = S(
            "SELECT c.ComeInID, c.ComeInNo, c.InDate, m.ManName, p.PlaceName, c.PayNum, "
            "(SELECT COALESCE(SUM(d.UPrice * d.BackNum * (1 + d.TaxRate)), 0) FROM TabStoreDuct d "
            "WHERE d.PID = c.ComeInID AND d.WinFlag IN (0, 4, 7, 8, 9, 11)) "
            "FROM tabComeIn c LEFT JOIN TabMan m ON m.ManID = c.ManID LEFT JOIN tabPlace p ON p.ID "
            "= c.PlaceID "
            "WHERE c.SupplyID = ? AND c.StrikeFlag = 0 AND c.InDate >= ? AND c.InDate <= ? "
            "ORDER BY c.ComeInID");
        bound << request.from << request.to;
        break;
    case PurchaseOrder:
        text = S("SELECT OrderID, OrderNO, OrderTime, RecNum, RecDate FROM TabInOrder "
                 "WHERE ClientID = ? AND StrikeFlag = 0 AND FinFlag = 0 ORDER BY OrderID");
        break;
    case OpenBatch:
        // Only batches: a return's row that gives its goods back to their
        // batch holds nothing of its own to draw on.
        text = S("SELECT ID, cBatch, Remark, BatDate, BillNo, RecDate, SNumber - batrefNum, "
                 "batrefNum, CostPrice, "
                 "TaxRate FROM TabStoreDuct WHERE DuctID = ? AND SNumber > batrefNum "
                 "AND COALESCE(batrefID, -1) = -1 AND COALESCE(StrikeFlag, 0) = 0");
        if (request.warehouse) {
            text += S(" AND PlaceID = ?");
            bound << *request.warehouse;
        }
        text += S(" ORDER BY BatDate, ID");
        break;
    case SoldBatch:
        text = S(
            "SELECT ID, cBatch, Remark, BatDate, BillNo, RecDate, ABS(SNumber), UPrice, TaxRate "
            "FROM TabStoreDuct WHERE DuctID = ? AND WinFlag = 1 AND RecDate >= ? AND RecDate <= ?");
        bound << request.from << request.to;
        if (request.warehouse) {
            text += S(" AND PlaceID = ?");
            bound << *request.warehouse;
        }
        text += S(" ORDER BY BatDate, ID");
        break;
    default:
        return false;
    }
    *sql = text;
    *values = bound;
    return true;
}

} // namespace PickList
