/*
 * Holds the fixed step tables of the copy engines as function-local statics that are built once on
 * first use. Column lists are written as compact "Name Kind" strings, which cols parses into
 * Column values. baseTables reuses the product columns of businessMasters, so its first use also
 * builds the business masters.
 */
#include "exchange/ExchangeSteps.h"

namespace ExchangeSteps {
namespace {

// "SaleID N, SaleNO T, ..." as columns.
QList<Column> cols(const char* list) {
    // Entries are split on commas, skipping empty pieces; simplified collapses the spacing around
    // each entry. The first word is the name and the second selects the kind: N, T0 or D, while
    // any other or missing kind word gives T. For example, "ClientID T0" gives {ClientID, T0} and
    // "Remark" alone gives {Remark, T}.
    QList<Column> out;
    for (const QString& item :
         QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.simplified().split(QLatin1Char(' '));
        Column column{parts.value(0), Kind::T};
        const QString kind = parts.value(1);
        if (kind == QLatin1String("N"))
            column.kind = Kind::N;
        else if (kind == QLatin1String("T0"))
            column.kind = Kind::T0;
        else if (kind == QLatin1String("D"))
            column.kind = Kind::D;
        out.append(column);
    }
    return out;
}

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Column names in the same order as the columns, for building column lists.
QStringList names(const QList<Column>& columns) {
    QStringList out;
    for (const Column& column : columns)
        out.append(column.name);
    return out;
}

// Four masters, all written one row per key. tabProduct, tabClient and tabPlace use TabAuthor
// counters 41, 42 and 43, and tabMan has no counter.
const QList<BaseTable>& businessMasters() {
    static const QList<BaseTable> tables{
        {S(" 正在进行—0、复制商品资料表"), S("tabProduct"),
         cols(
             "ID N, ProductNO T, ProductName T, BarCode T, Factered T, TypeID N, CUnit T, specs T, "
             "CostPrice N, SellPrice N, Rebate N, UpLimit N, LowLimit N, Remark T"),
         true, 41},
        {S(" 正在进行—0、复制客户资料表"), S("tabClient"),
         cols("ID N, ClientNO T, ClientName T, ClGrdID T, CSFlag N, CreditDegree N"), true, 42},
        {S(" 正在进行—0、复制业务员资料表"), S("tabMan"), cols("ManID T, OrgID T, ManName T"), true,
         -1},
        {S(" 正在进行—0、复制仓库资料表"), S("tabPlace"), cols("ID N, PlaceNo T, PlaceName T"),
         true, 43},
    };
    return tables;
}

// Seven kinds in engine order. The purchase receipt and purchase return have no sub-table, so
// their sub-table fields are empty. Stock kinds are "1", the header's own WinFlag, "3", "2", none
// for the receipt and payment, and "5, -5" for checks; linesQuery filters with the first four of
// these values. Column-name spelling varies (SaleBackID, SaleBackId), and both match because names
// are compared without regard to case.
const QList<DocumentKind>& documentKinds() {
    static const QList<DocumentKind> kinds{
        {S("销售出库单"), S(" 正在进行—2、复制销售出库主表记录"),
         S(" 正在进行—2、复制销售出库从表记录"), S("tabSales"), S("SaleID"), S("SaleNO"),
         S("SaleTime"),
         cols("SaleID N, SaleNO T, SaleTime T, ClientID N, PayModeID N, Rebate N, RecNum N, ManID "
              "T, "
              "Remark T, RecDate D, FinFlag N, SndFlag N, Terminal N, GoWhere T, PlaceID N, "
              "SaleFlag N, RecMonMode N, BankID N, BillNo T, Expense N, WholeNo N, StrikeFlag N, "
              "AuditFlag N, CurOutFlag N"),
         S("tabSaleSub"), S("SaleID"),
         cols("SaleID N, ProductID N, CUnit T, CurNumber N, CostPrice N, UPrice N, Rebate N, "
              "TaxRate N, TolMoney N, Expense N, OrderSubID N, OrderNo T, BackNum N, "
              "MasterNumber N, MasterBackNum N, WholeNo N, FetchNum N"),
         S("1")},
        {S("采购入库单"),
         S("正在进行—3、复制采购入库主表记录"),
         QString(),
         S("tabComeIn"),
         S("ComeInID"),
         S("ComeInNo"),
         S("InDate"),
         cols("ComeInID N, ComeInNo T, InDate T, SupplyID N, PayModeID N, PayNum N, PayDate D, "
              "FinFlag N, ManID T, Remark T, Contract T, CreditNo T, PlaceID N, WholeNo N, "
              "StrikeFlag N, AuditFlag N, WinFlag N"),
         QString(),
         QString(),
         {},
         S("h.WinFlag")},
        {S("销售退货单"), S(" 正在进行—4、复制销售退货主表记录"),
         S(" 正在进行— 4、复制销售退货明细表记录"), S("tabSaleBack"), S("SaleBackID"),
         S("SaleBackNo"), S("SaleBackTime"),
         // The salesman is a staff code, text as in every other header: read
         // as a number, "0001" (codes start with the top organisation's "0")
         // would travel as "1" and name nobody.
         cols("SaleBackID N, SaleBackNo T, SaleBackTime D, ClientID T0, PayModeID N, RecNum N, "
              "ManID T, Remark T, SndFlag N, Terminal T, ConTractNo T, PlaceId N, BankID N, "
              "WholeNo N, StrikeFlag N, AuditFlag N"),
         S("tabSaleBackSub"), S("SaleBackId"),
         cols("SaleBackId N, ProductID N, Cunit T, CurNumber N, Uprice N, ReBate N, TaxRate N, "
              "TolMoney N, SalesubID N, SaleNO T, MasterNumber N"),
         S("3")},
        {S("采购退货单"),
         S(" 正在进行—5、复制采购退货主表记录"),
         QString(),
         S("tabComeInBack"),
         S("ComeInBackID"),
         S("ComeInBackNo"),
         S("ComeInBackTime"),
         cols("ComeInBackID N, ComeInBackNO T, ComeInBackTime D, ClientID N, RecModeID N, "
              "RecNum N, ManID T, Remark T, SndFlag N, Terminal T, ContractNo T, PlaceID T, "
              "BankID N, WholeNo N, StrikeFlag N, AuditFlag N"),
         QString(),
         QString(),
         {},
         S("2")},
        {S("收款单"), S(" 正在进行—6、复制收款主表记录"), S(" 正在进行—6、复制收款明细表记录"),
         S("tabReceive"), S("ID"), S("RecNo"), S("RecDate"),
         cols("Id N, RecNo T, clientId N, RecDate D, TotReceiveIt N, PayModeId N, PayType N, "
              "BankId N, RemainMon N, UsrFlag N, AccountRec N, ManId T, BillNo T, ReMark T, "
              "WholeNo N, SaleId N, ReceiveIt N, UserFlag N, TypeFlag N"),
         S("tabReceiveSub"), S("RecID"), cols("RecID N, ReceiveIt N, SaleID N, WholeNo N"),
         QString()},
        {S("付款单"), S(" 正在进行—7、复制付款主表记录"), S(" 正在进行—7、复制付款明细表记录"),
         S("tabPay"), S("ID"), S("PayNo"), S("PayDate"),
         cols("Id N, PayNo T, PayDate D, SupplyID N, TotPayIt N, PayModeID N, PayType N, BankID N, "
              "RemainMon N, UsrFlag N, AccountRec N, ManID T, BillNo T, Remark T, WholeNo N, "
              "ComeInID N, PayIt N, AuditFlag N"),
         S("tabPaySub"), S("PayID"), cols("PayId N, ComeinId N, PayIt N"), QString()},
        {S("盘点单"), S(" 正在进行—8、复制盘点主表记录"), S(" 正在进行—8、复制盘点明细表记录"),
         S("tabCheck"), S("ID"), S("ChkNo"), S("ChkDate"),
         cols("Id N, ChkNo T, ChkDate D, PlaceId N, productId N, Cnumber N, CostPrice N, "
              "TolMoney N, Remark T, WholeNo N, StrikeFlag N, Punit T, masterNumber N, "
              "TolstoreNum N, TolnowNum N, TolWinOrNot N, auditFlag N"),
         S("tabSubCheck"), S("CheckID"),
         cols("CheckID N, ProductID N, Cunit T, CostPrice N, CstoreNumber N, CnewstoreNumber N, "
              "WinOrNot N, winMoney N, wholeNo T, Proflag N"),
         S("5, -5")},
    };
    return kinds;
}

// Seven tables. The product row copies businessMasters().at(0).columns, so a change there changes
// both engines. tabMan's key here is T0, so an empty key becomes "0", whereas the business masters
// read it as T. The price table uses counter 44 and, like the two type tables, keeps every row of
// a key.
const QList<BaseTable>& baseTables() {
    static const QList<BaseTable> tables{
        {S("正在进行—3、复制商品类别记录"), S("tabPrdtType"),
         cols("PrdtTypeID T, pPrdtType N, PrdtName T, Remark T"), false, -1},
        {S(" 正在进行—0、复制商品资料表"), S("tabProduct"), businessMasters().at(0).columns, true,
         41},
        {S("正在进行—3、复制客户类别记录"), S("tabCltType"),
         cols("ID N, pCltType N, CltName T, Remark T"), false, -1},
        {S(" 正在进行—0、复制客户资料表"), S("tabClient"),
         cols("ID N, ClientNo T, ClientName T, ClGrdID T, typeId N, ManName T, Phone T, fax T, "
              "mobile T, impinfo T, AccountnO T, DutiesNo T, Address T, Commerce T, AccountRec N, "
              "Remark T, CsFlag N, rebate N, CreditDegree N, ClassID N, SaleMin N"),
         true, 42},
        {S(" 正在进行—0、复制业务员资料表"), S("tabMan"),
         cols("manId T0, orgID T, manName T, age T, Sex T, learn T, CardNO T, Address T, ZiP T, "
              "Tel T, Remark T, TypeID N"),
         true, -1},
        {S(" 正在进行—3、复制仓库资料表"), S("tabPlace"),
         cols("ID N, placeNo T, PlaceName T, Remark T, ManName T, tel T, posUseflag N"), true, 43},
        {S(" 正在进行—0、复制价格资料表"), S("tabReBate"),
         cols("ID N, rType N, ProductID N, CltGrade T, clientID N, SDate T, EDate T, Rebate N, "
              "SellPrice N, Remark T, ExecFlag N"),
         false, 44},
    };
    return tables;
}

// WinFlag and WholeNo are among these columns; they are what the stock lines are joined on and
// filtered by when a document's lines are listed.
const QList<Column>& stockColumns() {
    static const QList<Column> columns =
        cols("ID N, PID N, PlaceID N, DuctID N, itemNo T, RecDate T, Remark T, CUnit T, SNumber N, "
             "UPrice N, Rebate N, TaxRate N, CostPrice N, CostMoney N, TotMoney N, cDefine T, "
             "PriorSubID N, PriorNo T, BackNum N, WinFlag N, WholeNo N, BillNo T, hasOutNo N, "
             "isFinish N, unit1 T, Number1 N, unit2 T, Number2 N, unit3 T, Number3 N, cBatch T, "
             "BatDate T, batrefID N, batrefNum N, StrikeFlag N");
    return columns;
}

} // namespace ExchangeSteps
