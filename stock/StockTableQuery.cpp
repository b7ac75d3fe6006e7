#include "stock/StockTableQuery.h"

#include "core/platform/SqlDialect.h"

const GridDesign& StockTableDesign() {
    static const GridDesign design = [] {
        GridDesign d;
        d.columns = {
            Column("d.ID", "ID", "ID").hide(),
            Column("p.PlaceNo", "PlaceNo", "仓库编号").widthOf(70),
            Column("p.PlaceName", "PlaceName", "仓库名称").widthOf(90),
            Column("t.ProductNO", "ProductNO", "商品编号").widthOf(70),
            Column("t.ProductName", "ProductName", "商品名称").widthOf(100),
            Column("t.specs", "specs", "规格").widthOf(80),
            Column("d.CostPrice", "CostPrice", "成本价").widthOf(70).as(NumberKind::Price),
            Column("t.CUnit", "CUnit", "主单位").widthOf(70),
            Column("d.cBatch", "cBatch", "批次").widthOf(80),
            Column("d.BatDate", "BatDate", "有效期").widthOf(80),
            Column("d.SNumber - d.batrefNum", "FreeNum", "主单位库存数")
                .widthOf(100)
                .as(NumberKind::Quantity)
                .total(),
            // The value of what is still in stock: the product's cost price
            // times the free quantity, so goods that left count nothing.
            Column("t.CostPrice * (d.SNumber - d.batrefNum)", "StockMoney", "库存金额")
                .widthOf(100)
                .as(NumberKind::Money)
                .total(YuanMask),
            Column("t.Unit1", "Unit1", "单位1").widthOf(65),
            Column("(d.SNumber - d.batrefNum) * COALESCE(t.Rate1, 0)", "Num1", "库存数1")
                .widthOf(80)
                .as(NumberKind::Quantity)
                .total(),
            Column("t.Unit2", "Unit2", "单位2").widthOf(65),
            Column("(d.SNumber - d.batrefNum) * COALESCE(t.Rate2, 0)", "Num2", "库存数2")
                .widthOf(80)
                .as(NumberKind::Quantity)
                .total(),
        };
        d.countColumn = 1;
        return d;
    }();
    return design;
}

StockStatement StockTableStatement(const StockFilter& filter) {
    StockStatement s;
    // The two conditions on the ledger row are written as the partial index
    // of open rows has them, so both backends read only those rows.
    s.statement = QStringLiteral("SELECT ") + StockTableDesign().selectList() +
                  QStringLiteral(" FROM TabStoreDuct d "
                                 "INNER JOIN tabProduct t ON d.DuctID = t.ID "
                                 "INNER JOIN tabPlace p ON d.PlaceID = p.ID "
                                 "WHERE d.SNumber > d.batrefNum AND COALESCE(d.StrikeFlag, 0) = 0");
    switch (filter.kind) {
    case StockFilter::Kind::Product:
        s.statement += QStringLiteral(" AND d.DuctID = ?");
        s.values << filter.productId;
        break;
    case StockFilter::Kind::Type:
        // A type holds its sub-types: their codes begin with its own.
        s.statement += QStringLiteral(" AND t.TypeID LIKE ? ESCAPE '\\'");
        s.values << SqlDialect::startsWithPattern(filter.typeCode);
        break;
    case StockFilter::Kind::None:
        break;
    }
    if (filter.placeId) {
        s.statement += QStringLiteral(" AND d.PlaceID = ?");
        s.values << *filter.placeId;
    }
    s.statement += QStringLiteral(" ORDER BY d.ID");
    return s;
}
