/*
 * Checks that a newly created account set has the expected tables, columns, column kinds and
 * defaults, views, ledger tables and seeded rows, and that text, money, dates and identities
 * behave the same on SQLite and PostgreSQL. A single `TestSchema` fixture opens one database in
 * `initTestCase`, and every later slot works through the shared `dm` connection and its `qryCom1`
 * query. The data-driven slots turn the static tables below into rows. For kinds, `catalogueKinds`
 * reads the live catalogue of either backend into the same "k=v" notation that `columnKinds` uses,
 * so the two maps can be compared entry by entry. Slots that write rows delete them again, because
 * later slots such as `creatingOverAnAccountSetIsRefused` count seeded rows and expect the seed
 * counts.
 */
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/schema/AccountSetSchema.h"
#include "core/schema/AccountSetSeed.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Every table of an account set with the columns the windows rely on, kept
// here independently of the script so that a dropped or renamed column shows.
const struct {
    // Table name exactly as the SQL in `everyTableHasItsColumns` spells it.
    const char* table;
    // Space-separated column names. `columnList` turns them into a comma-separated select list, so
    // a space inside a name is not possible here.
    const char* columns;
} accountSetTables[] = {
    {"tabAuthor", "ID AuthorNum"},
    {"tabNetMsg", "ID NetMsg"},
    {"tabExchangeOrigin", "ID Identity SetCode SetName"},
    {"tabExchangeDoc", "DocTable DocID Origin OriginID OriginNo"},
    {"tabExchangeLine", "Origin OriginID LineID"},
    {"tabPower", "ID Acct Pwd Qx Remark ComType"},
    {"TabOperRecord", "ID ManID OperDate IpAddress OperType WinFlag Remark"},
    {"tabVisiCol", "id mankey VisiCol"},
    {"tabvisible", "id Winflag Colflag remark"},
    {"tabProduct", "ID ProductNO ProductName BarCode Factered TypeID CUnit specs CostPrice "
                   "SellPrice MaxInPrice MinOutPrice UpLimit LowLimit SafeNum StorFlag "
                   "BatFlag PriDay SafDay SimBatNum DuctClass Unit1 Rate1 Unit2 Rate2 "
                   "Rebate Remark PImage PImageExt"},
    {"tabPrdtType", "PrdtTypeId pPrdtType prdtName remark"},
    {"tabUnitSub", "id masterID unitName conversion"},
    {"tabPlaceLow", "id Placeid LowLimit DuctID"},
    {"tabPrdtTract", "ID PrdtID SupplyID NoteDate PNumber QsType QsDes SAnswer SAnswerDegree "
                     "FinFlag"},
    {"tabAskPrice", "ID SupplyID DuctID SDate Uprice Remark ManID WholeNo"},
    {"tabRebate", "ID RType ProductID CltGrade ClientID SDate EDate Rebate SellPrice "
                  "Remark ExecFlag iFlag"},
    {"tabClient", "ID ClientNO ClientName ClGrdID TypeID ManName Phone Fax Mobile ImpInfo "
                  "AccountNo DutiesNo Address Commerce AccountRec Remark CSFlag Rebate "
                  "CreditDegree classID SaleMin"},
    {"tabCltType", "id pCltType CltName remark"},
    {"tabPlace", "ID PlaceNo PlaceName Remark ManName Tel Fax PosUseFlag StoreCost "
                 "PlaceType PlaceFlag IsMaster"},
    {"tabBank", "ID BankName TypeID ImpInfo AccountNo Tel Balance ccode"},
    {"tabMan", "ManID OrgID ManName Age Sex Learn CardNo Address ZIP Tel Remark TypeID"},
    {"tabOrg", "OrgID POrgID GradeNo OrgName MangerID State Remark ChdNum"},
    {"tabGramCode", "TypeID RecordID MyCode Remark"},
    {"tabTranUnit", "ID UnitNo UnitName UnitMan TEL ZIP Address Remark"},
    {"tabEarningType", "ID pID EarningName mFlag remark ChdNum"},
    {"TabPosSys", "SysID HostIP LocalIP WorkMan IsWork WorkMoney InitMoney WorkTime "
                  "WorkCount WorkBackMoney WorkOutMoney"},
    {"tabQuote", "ID QuoteNo QuoteDate ClientID PayMode GiveDate ManID Remark optType"},
    {"tabQuoteSub", "ID PID ProductID SNumber Price TaxRate Money Remark"},
    {"TabOutOrder", "OrderID OrderNO OrderTime ClientID RecNum ManID RecDate GoWhere Remark "
                    "FinFlag SndFlag WholeNo StrikeFlag AuditFlag optType contract pingzhi"},
    {"TabOutOrderSub", "ID OrderID ProductID UPrice CurNumber Rebate TolMoney TaxRate FetchNum "
                       "CUnit ClntAsk PreNum Remark PianNo PlanManId"},
    {"tabSales", "SaleID SaleNO SaleTime ClientID PayModeID Rebate RecNum ManID Remark "
                 "RecDate FinFlag SndFlag Terminal GoWhere PlaceID SaleFlag RecMonMode "
                 "BankID BillNo Expense WholeNo StrikeFlag AuditMan AuditFlag CurOutFlag "
                 "iPeriod isignseq ino_id AccFlag SelFlag InvoiceFinFlag optType WinFlag "
                 "Givedate ExchOrigin"},
    {"tabSaleSub", "ID SaleID ProductID CUnit CurNumber CostPrice UPrice Rebate TaxRate "
                   "TolMoney Expense OrderSubID OrderNo BackNum MasterNumber MasterBackNum "
                   "WholeNo FetchNum"},
    {"tabSaleBack", "SaleBackID SaleBackNo SaleBackTime ClientID PayModeID RecNum ManID "
                    "Remark SndFlag Terminal ContractNo PlaceID BankID WholeNo StrikeFlag "
                    "AuditFlag CurOutFlag iPeriod isignseq ino_id AccFlag InvoiceFinFlag "
                    "BillNo optType AuditMan ExchOrigin"},
    {"tabSaleBackSub", "ID SaleBackId ProductID Cunit CurNumber Uprice ReBate TaxRate TolMoney "
                       "SalesubID SaleNO MasterNumber"},
    {"TabInOrder", "OrderID OrderNO OrderTime ClientID RecNum ManID RecDate GoWhere Remark "
                   "FinFlag SndFlag WholeNo StrikeFlag AuditFlag OptType"},
    {"TabInOrderSub", "ID OrderID ProductID UPrice CurNumber TolMoney TaxRate FetchNum CUnit"},
    {"tabComeIn", "ComeInID ComeInNo InDate SupplyID PayModeID PayNum PayDate FinFlag "
                  "ManID Remark Contract CreditNo PlaceID WholeNo StrikeFlag AuditFlag "
                  "AuditMan CurOutFlag iPeriod isignseq ino_id AccFlag InvoiceFinFlag "
                  "WastDuctID OptType WinFlag ExchOrigin"},
    {"tabComeInBack", "ComeInBackID ComeInBackNo ComeInBackTime ClientID RecModeID RecNum "
                      "ManID Remark SndFlag Terminal ContractNo PlaceID BankID WholeNo "
                      "StrikeFlag AuditMan AuditFlag CurOutFlag iPeriod isignseq ino_id "
                      "AccFlag InvoiceFinFlag FinFlag optType WinFlag ExchOrigin"},
    {"TabComeInBackSub", "ID ComeInNo"},
    {"TabStoreDuct", "ID PID PlaceID DuctID itemNo RecDate Remark CUnit SNumber UPrice "
                     "Rebate TaxRate CostPrice CostMoney TotMoney cDefine PriorSubID PriorNo "
                     "BackNum WinFlag WholeNo BillNo hasOutNo isFinish unit1 Number1 unit2 "
                     "Number2 unit3 Number3 cBatch BatDate batrefID batrefNum StrikeFlag"},
    {"tabStorage", "ID PlaceID ProductID SNumber Remark"},
    {"tabCheck", "ID ChkNo ChkDate PlaceID ProductID CNumber CostPrice TolMoney Remark "
                 "WholeNo StrikeFlag PUnit MasterNumber TolStoreNum TolNowNum "
                 "TolWinOrNot AuditFlag AuditMan ExchOrigin"},
    {"TabSubCheck", "ID CheckID ProductID CUnit CostPrice CStoreNumber CNewStoreNumber "
                    "WinOrNot WinMoney WholeNo ProFlag batrefID cBatch BatDate"},
    {"tabAssemble", "ID AssembleNo AssembleDate AssPlaceID AssProductID AssCostPrice "
                    "AssNumber ProductID ANumber ACostPrice ZZFlag Remark WholeNo "
                    "StrikeFlag PUnit MasterNumber HeadRow"},
    {"TabAllocate", "ID AllNo AllDate PlaceID DuctID TotMoney ManID Remark WholeNo "
                    "AuditFlag"},
    {"TabAllocateSub", "ID AllID eType CMoney Remark"},
    {"tabRecProduct", "ID RecNo RecDate BatchNo PlaceID ProductID RNumber CostPrice TolMoney "
                      "Remark WholeNo StrikeFlag PUnit MasterNumber AuditFlag"},
    {"tabSendBack", "ID BackNo BackDate PlaceID BackManID ProductID SNumber CostPrice "
                    "TolMoney Remark WholeNo StrikeFlag PUnit MasterNumber AuditFlag "
                    "AuditMan Winflag"},
    {"TabReject", "ID RejectRecNO RejectDate PlaceID ManID OrgID RejectMatter Remark "
                  "WholeNO StrikeFlag AuditFlag"},
    {"TabSubReject", "ID RejectID PlaceID ProductID CUnit CostPrice RejectNum RejectMoney "
                     "OrgID Rejectmatter MasterNumber WholeNo"},
    {"TabMove", "ID MoveNo MoveDate OutPlaceID InPlaceID ProductID MNumber pUnit "
                "CostPrice TolMoney Remark StrikeFlag"},
    {"TabDraw", "ID DrawNo DrawDate PlaceID DrawManID ProductID DNumber pUnit CostPrice "
                "TolMoney Remark StrikeFlag"},
    {"tabPriceControl", "ID PrcNo PrcDate ProductID ProductNum CurCost SellPrice ControlCost "
                        "ManID Remark WholeNo"},
    {"TabStoreCost", "ID SelMonth SelDate StoreID OldNum InNum OutNum NewNum StoreFree"},
    {"tabComeOut", "ComeOutID ComeOutNo SaleID SendDate RecNum PlaceID PayModeID ManID "
                   "CarNo Remark StrikeFlag"},
    {"tabComeOutSub", "ComeOutSubID ComeOutID ProductID Quantity Piece PayMoney"},
    {"TabMoney", "ID BankID RecDate Remark SNumber WinFlag WholeNo"},
    {"tabRemain", "ID ClientID RecDate Remark SNumber WinFlag WholeNo"},
    {"tabReceive", "ID RecNo ClientID RecDate TotReceiveIt PayModeID PayType BankID "
                   "RemainMon UsrFlag AccountRec ManID BillNo Remark WholeNo SaleID "
                   "ReceiveIt AuditFlag TypeFlag UserFlag optType ExchOrigin"},
    {"tabReceiveSub", "ID RecID ReceiveIt SaleID WholeNo"},
    {"TabDuctReceive", "ID RecSubID SaleSubID ReceiveIt"},
    {"tabPay", "ID PayNo PayDate SupplyID TotPayIt PayModeID PayType BankID RemainMon "
               "UsrFlag AccountRec ManID BillNo Remark WholeNo ComeInID PayIt "
               "AuditFlag Userflag optType ExchOrigin"},
    {"tabPaySub", "ID PayID ComeInID PayIt"},
    {"tabUsrRemain", "ID RemainNo RemTime ClientID PayModeID RecNum ManID BillNo Remark "
                     "WholeNo iflag"},
    {"tabInOutBank", "ID InOutNo InOutDate InOutSum OutBankID InBankID BillNo Remark ManID "
                     "WholeNo"},
    {"tabEarningOther", "ID earningNo eDate tolMoney PayModeID ManID goWhere ContractNo "
                        "dxOpetType pedtName remark ExFlag WholeNo CltId AuditFlag"},
    {"tabEarningOtherSub", "ID EarningID eType CMoney remark"},
    {"tabInvoice", "ID RecNo ClientID RecDate TotReceiveIt RemainMon AccountRec ManID "
                   "BillNo Remark WholeNo SaleID ReceiveIt AuditFlag CurOutFlag iPeriod "
                   "isignseq ino_id AccFlag AlPayNum CurPayNum invoicetype mailtype "
                   "MailDate Mailcode"},
    {"tabInvoiceSub", "ID RecID ReceiveIt SaleID WholeNo AlPayNum CurPayNum CTFlag"},
    {"TabInvoiceDuct", "ID RecSubID SaleSubID ReceiveIt AlPayNum CurPayNum"},
    {"tabComeInvoice", "ID RecNo ClientID RecDate TotReceiveIt RemainMon AccountRec ManID "
                       "BillNo Remark WholeNo SaleID ReceiveIt AuditFlag CurOutFlag iPeriod "
                       "isignseq ino_id AccFlag"},
    {"tabComeInvoiceSub", "ID RecID ReceiveIt SaleID WholeNo AlPayNum CTFlag"},
    {"TabComeInvoiceDuct", "ID RecSubID SaleSubID ReceiveIt"},
    {"TabInvoiceManage", "ID BillNo iDate iClient iProduct iMoney InvoiceMoney remark wholeNo "
                         "formFlag StrikeFlag"},
    {"tabTranPay", "ID TranNo TranUnitID StoreID RecDate TranType AcceptMan GoWhere "
                   "TranMan Tel GoodNum PayType PayMoney GoodDesc Remark FinFlag isto "
                   "todate"},
    {"tabTransport", "ID TranBillNo ExpType ExpFlag TranUnit RecDate ManName GoodDesc "
                     "TranFee FinFlag Leader Remark"},
    {"TabStrike", "ID BillType BillNo strikeDate strikeMan Remark WholeNo"},
    {"TabWork", "WorkId WorkNo WrokData WorkProduceId ProductId ColorStr SizeId WNumber "
                "ManId WorkPay PlaceId OutPlaceId Remark WholeNo IsWork StrikeFlag "
                "AuditFlag"},
    {"TabWorkType", "WorkTypeId WorkTypeName Remark WholeNo"},
    {"TabWorkProcedure", "Id WorkName WorkTypeId WorkPiece ProductGroupId Remark WholeNo"},
    {"TabProductGroup", "ProductGroupID ProductGroup Remark WholeNo"},
    {"TabWorkGroupWork", "Id ProductGroupId ProductId MaterielGroupId IsFinishedProduct Remark "
                         "WholeNo"},
    {"TabGroupMaterial", "MaterialID MaterialNo MaterialGroup Remark WholeNo ProductId"},
    {"TabGroupMaterielGroup", "Id MaterielGroupId MaterielId ColorId SizeId MaterielNumber Remark "
                              "WholeFlag WholeNo"},
    {"TabCount", "ProductID TypeID Wages"},
    {"TabWorkProduct", "ID ProductNO ProductName CUnit specs CostPrice Rebate MaterielGroupId "
                       "Is_finished_product WorkName"},
    {"TabRule", "TypeID MyCode RuleFlg Remark"},
    {"TabSalDefine", "ID fldName fldType Remark MayModify IsVisiable"},
    {"TabSalary", "SalaryID 人员编号 人员姓名 所在组织 工资级别 月份 销售金额 基本工资 销售提成 "
                  "应发工资 预扣待发 实发工资 签名"},
    {"TabSalCount", "ID SalCntID Remark"},
    {"TabSomeOne", "ID MyCode Remark ChkFlg"},
    {"tabSaleRpt", "RptID RptName OrgID CreateDate Calculated AreaID"},
    {"tabSaleRptSub", "ID RptID 人员编号 人员姓名 所在组织 工资级别 月份 销售金额 基本工资 "
                      "销售提成 应发工资 预扣待发 实发工资 签名"},
    {"TabIntro", "ID IntroID IntroedID IntrTime Remark"},
    {"TabBillAudit", "Id WinId ManId WholeNo AuditTime AuditFlag"},
    {"TabContract", "ID ClientID ContractNo FileName"},
    {"TabCounterMoney", "Id CounterId LastMoney"},
    {"TabCurrency", "Id currencyTypeName Remark exchangeRate"},
    {"TabDefAudit", "Id WinId ManId AccFlag"},
    {"TabHungSale", "SaleID SaleNo SaleTime ClientID PayModeID Rebate RecNum ManID Remark "
                    "RecDate FinFlag SndFlag Terminal GoWhere PlaceID SaleFlag RecMonMode "
                    "BankID BillNo Expense WholeNo StrikeFlag"},
    {"TabHungSaleSub", "ID SaleID ProductID CUnit CurNumber CostPrice UPrice Rebate TaxRate "
                       "TolMoney Expense OrderSubID OrderNo BackNum MasterNumber MasterBackNum "
                       "WholeNo"},
    {"TabInOrderSubDetail", "Id IOSubId ColorId SizeId IONumberDatil FetchNum"},
    {"TabItem", "Id ItemName Remark"},
    {"TabMaterie", "Id MaterielNo MaterielName BarCode Factered TypeID ColorId CUnit "
                   "CostPrice Specs Rebate UpLimit LowLimit Remark WholeNo "
                   "Is_finished_Product"},
    {"TabMoneyType", "id cCode cName fRate iFashion canRound"},
    {"TabMoneyTypeDetail", "id MoneyTypeID iCourse fFirstRate fLastRate"},
    {"TabOutOrderSubDetail", "Id OOSubId ColorId SizeId OONumberDetail FetchNum"},
    {"TabPlaceType", "Id PlaceName"},
    {"TabProduceNotify", "Id ProduceNotifyNo DeptId PNTime DeliveryTime ManId Remark Ask "
                         "ComeInNo ClientId"},
    {"TabProduceNotifySub", "Id PNId ProductNO PNumber AskRemark"},
    {"TabProductType1", "ProductTypeId ProductTypeName"},
    {"TabSalaryEx", "工资级别 基本工资 签名 人员编号 人员姓名 实发工资 所在组织 销售金额 销售提成 "
                    "应发工资 预扣待发 月份"},
    {"TabSubjectType", "Id SubjectTypeName Remark"},
    {"TabTempSaleSub", "ID SaleID ProductID CurUnit CurMoney CostPrice UPrice Rebate TaxRebate "
                       "TolMoney Expense OrderSubID OrderNo BackNum MasterNumber MasterBackNum "
                       "WholeNo"},
    {"TabWinName", "Id WinName"},
    {"tabClient1", "ID ClientNO ClientName ClGrdID TypeID ManName Phone Fax Mobile ImpInfo "
                   "AccountNo DutiesNo Address Commerce AccountRec Remark CSFlag Rebate "
                   "CreditDegree classID SaleMin"},
    {"tabCltAgio", "GrdID Agio"},
    {"tabCltType1", "id pCltType CltName remark"},
    {"tabOutSaleSub", "ID SaleID ProductID CUnit CurNumber CostPrice UPrice Rebate TaxRate "
                      "TolMoney Expense OrderSubID OrderNo BackNum MasterNumber MasterBackNum "
                      "WholeNo Remark"},
    {"tabOutSales", "SaleID SaleNO SaleTime ClientID PayModeID Rebate RecNum ManID Remark "
                    "RecDate FinFlag SndFlag Terminal GoWhere PlaceID SaleFlag RecMonMode "
                    "BankID BillNo Expense WholeNo StrikeFlag AuditFlag"},
    {"tabPrdtType1", "PrdtTypeId pPrdtType prdtName remark"},
    {"tabProduct1", "ID ProductNO ProductName BarCode Factered TypeID CUnit specs CostPrice "
                    "SellPrice MaxInPrice MinOutPrice UpLimit LowLimit SafeNum StorFlag "
                    "BatFlag PriDay SafDay SimBatNum DuctClass Unit1 Rate1 Unit2 Rate2 "
                    "Rebate Remark PImage PImageExt"},
    {"tabSalAgio", "ProductID TypeID Agio"},
    {"tabSummary", "id cCode cName cAbout"},
    {"TabPlan", "ID PlanNo StrikeFlag"},
    {"tabComeInSub", "ID ComeInID ProductID CurNumber UPrice TolMoney WholeNo"},
};

// The columns whose kind is not a plain whole number or text, and every
// default: "Name:k" with k m money, f float, d date-time, b image, n
// NUMERIC(18,0); "=v" the default. A column not named here must be a plain
// whole number or text without a default. A money column turned float, or a
// lost "StrikeFlag = 0" default, would change figures and filters silently.
const struct {
    const char* table;
    // Space-separated "Name:k", "Name=v" or "Name:k=v" tokens. An empty string means every column
    // of the table must read as plain, with no default.
    const char* columns;
} columnKinds[] = {
    {"tabAuthor", "AuthorNum=0"},
    {"tabNetMsg", ""},
    {"tabPower", "ComType=0"},
    {"TabOperRecord", ""},
    {"tabVisiCol", ""},
    {"tabvisible", ""},
    {"tabProduct", "CostPrice:m SellPrice:m MaxInPrice:m MinOutPrice:m UpLimit:f "
                   "LowLimit:f SafeNum:f SimBatNum:m Rate1:f Rate2:f Rebate:f PImage:b"},
    {"tabPrdtType", ""},
    {"tabUnitSub", "conversion:f=0"},
    {"tabPlaceLow", ""},
    {"tabPrdtTract", "NoteDate:d PNumber:m"},
    {"tabAskPrice", "SupplyID=0 DuctID=0 SDate:d Uprice:m=0 WholeNo=0"},
    {"tabRebate", "RType=0 ProductID=0 SDate:d EDate:d Rebate:f=0 SellPrice:m=0 "
                  "ExecFlag=0 iFlag=0"},
    {"tabClient", "AccountRec:m Rebate:f CreditDegree:m SaleMin:m=0"},
    {"tabCltType", ""},
    {"tabPlace", "PosUseFlag=0 StoreCost:m"},
    {"tabBank", "Balance:m=0"},
    {"tabMan", "Learn=0"},
    {"tabOrg", ""},
    {"tabGramCode", "TypeID=0 RecordID=0"},
    {"tabTranUnit", ""},
    {"tabEarningType", "mFlag=0"},
    {"TabPosSys", "WorkMoney:m InitMoney:m WorkTime:d WorkBackMoney:m WorkOutMoney:m"},
    {"tabQuote", "QuoteDate:d GiveDate:d"},
    {"tabQuoteSub", "SNumber:f Price:f TaxRate:f Money:f"},
    {"TabOutOrder", "OrderTime:d RecNum:m RecDate:d FinFlag=0 SndFlag=0 StrikeFlag=0"},
    {"TabOutOrderSub", "UPrice:m CurNumber:m Rebate:f TolMoney:m TaxRate:m FetchNum:m "
                       "PreNum:m=0"},
    {"tabSales", "SaleTime:d Rebate:f RecNum:m RecDate:d FinFlag=0 SndFlag=0 "
                 "Terminal=0 SaleFlag=0 RecMonMode=0 Expense:m WholeNo=0 "
                 "StrikeFlag=0 AccFlag=0 SelFlag=0 InvoiceFinFlag=0 Givedate:d ExchOrigin=0"},
    {"tabSaleSub", "CurNumber:m CostPrice:m UPrice:m Rebate:m TaxRate:m TolMoney:m "
                   "Expense:m BackNum:m MasterNumber:m FetchNum:m"},
    {"tabSaleBack", "SaleBackTime:d PayModeID=0 RecNum:m SndFlag=0 StrikeFlag=0 "
                    "AuditFlag=0 CurOutFlag=0 isignseq=0 ino_id=0 InvoiceFinFlag=0 ExchOrigin=0"},
    {"tabSaleBackSub", "CurNumber:m Uprice:m ReBate:m TaxRate:m TolMoney:m MasterNumber:m"},
    {"TabInOrder", "OrderTime:d RecNum:m RecDate:d FinFlag=0 SndFlag=0 WholeNo=0 "
                   "StrikeFlag=0"},
    {"TabInOrderSub", "UPrice:m CurNumber:m TolMoney:m TaxRate:m FetchNum:m"},
    {"tabComeIn", "InDate:d PayNum:m PayDate:d FinFlag=0 WholeNo=0 StrikeFlag=0 "
                  "AuditFlag=0 CurOutFlag=0 AccFlag=0 InvoiceFinFlag=0 WastDuctID=0 "
                  "WinFlag=-1 ExchOrigin=0"},
    {"tabComeInBack", "ComeInBackTime:d RecModeID=0 RecNum:m SndFlag=0 WholeNo=0 "
                      "StrikeFlag=0 WinFlag=-1 ExchOrigin=0"},
    {"TabComeInBackSub", ""},
    {"TabStoreDuct", "RecDate:d SNumber:m=0 UPrice:m Rebate:m TaxRate:m CostPrice:m "
                     "CostMoney:m TotMoney:m BackNum:m WinFlag=0 hasOutNo:m=0 Number1:m "
                     "Number2:m Number3:m BatDate:d batrefNum:m StrikeFlag=0"},
    {"tabStorage", "SNumber:m"},
    {"tabCheck", "ChkDate:d PlaceID=0 ProductID=0 CNumber:m=0 CostPrice:m=0 "
                 "TolMoney:m=0 WholeNo=0 StrikeFlag=0 MasterNumber:m=0 "
                 "TolStoreNum:m=0 TolNowNum:m=0 TolWinOrNot:m=0 ExchOrigin=0"},
    {"TabSubCheck", "CostPrice:m CStoreNumber:m CNewStoreNumber:m WinOrNot:m WinMoney:m "
                    "BatDate:d"},
    {"tabAssemble", "AssembleDate:d AssPlaceID=0 AssProductID=0 AssCostPrice:m=0 "
                    "AssNumber:m=0 ProductID=0 ANumber:m=0 ACostPrice:m=0 ZZFlag=0 "
                    "WholeNo=0 StrikeFlag=0 MasterNumber:m=0 HeadRow=0"},
    {"TabAllocate", "AllDate:d PlaceID=0 DuctID=0 TotMoney:m=0 WholeNo=0"},
    {"TabAllocateSub", "CMoney:m=0"},
    {"tabRecProduct", "RecDate:d RNumber:m CostPrice:m TolMoney:m StrikeFlag=0 "
                      "MasterNumber:m"},
    {"tabSendBack", "BackDate:d SNumber:m CostPrice:m TolMoney:m MasterNumber:m "
                    "AuditFlag=0 Winflag=-1"},
    {"TabReject", "RejectDate:d StrikeFlag=0"},
    {"TabSubReject", "CostPrice:m RejectNum:n RejectMoney:m MasterNumber:n"},
    {"TabMove", "MoveDate:d MNumber:m CostPrice:m TolMoney:m StrikeFlag=0"},
    {"TabDraw", "DrawDate:d DNumber:m CostPrice:m TolMoney:m StrikeFlag=0"},
    {"tabPriceControl", "PrcDate:d ProductNum:m CurCost:m SellPrice:m ControlCost:m"},
    {"TabStoreCost", "OldNum:f InNum:f OutNum:f NewNum:f StoreFree:m"},
    {"tabComeOut", "SendDate:d RecNum:m PayModeID=0"},
    {"tabComeOutSub", "Quantity:m PayMoney:m=0"},
    {"TabMoney", "RecDate:d SNumber:m=0 WinFlag=0"},
    {"tabRemain", "RecDate:d SNumber:m=0 WinFlag=0"},
    {"tabReceive", "TotReceiveIt:m PayModeID=0 PayType=0 RemainMon:m UsrFlag=0 "
                   "AccountRec:m ReceiveIt:m ExchOrigin=0"},
    {"tabReceiveSub", "ReceiveIt:m"},
    {"TabDuctReceive", "ReceiveIt:m=0"},
    {"tabPay", "PayDate:d TotPayIt:m PayModeID=0 PayType=0 RemainMon:m UsrFlag=0 "
               "AccountRec:m PayIt:m ExchOrigin=0"},
    {"tabPaySub", "PayIt:m"},
    {"tabUsrRemain", "RemTime:d PayModeID=0 RecNum:m WholeNo=0"},
    {"tabInOutBank", "InOutDate:d InOutSum:m"},
    {"tabEarningOther", "eDate:d tolMoney:m ExFlag=0 WholeNo=0"},
    {"tabEarningOtherSub", "CMoney:m"},
    {"tabInvoice", "RecDate:d TotReceiveIt:m RemainMon:m AccountRec:m ReceiveIt:m "
                   "AlPayNum:m CurPayNum:m MailDate:d"},
    {"tabInvoiceSub", "ReceiveIt:m AlPayNum:m CurPayNum:m"},
    {"TabInvoiceDuct", "ReceiveIt:m=0 AlPayNum:m CurPayNum:m"},
    {"tabComeInvoice", "RecDate:d TotReceiveIt:m RemainMon:m AccountRec:m ReceiveIt:m"},
    {"tabComeInvoiceSub", "ReceiveIt:m AlPayNum:m"},
    {"TabComeInvoiceDuct", "ReceiveIt:m=0"},
    {"TabInvoiceManage", "iDate:d iMoney:m InvoiceMoney:m=0 formFlag=0 StrikeFlag=0"},
    {"tabTranPay", "RecDate:d GoodNum:m PayMoney:m FinFlag=0 isto=0 todate:d"},
    {"tabTransport", "ExpFlag=0 RecDate:d TranFee:m FinFlag=0"},
    {"TabStrike", "strikeDate:d"},
    {"TabWork", "WrokData:d WorkPay:m StrikeFlag=0"},
    {"TabWorkType", ""},
    {"TabWorkProcedure", "WorkPiece:m"},
    {"TabProductGroup", ""},
    {"TabWorkGroupWork", ""},
    {"TabGroupMaterial", ""},
    {"TabGroupMaterielGroup", ""},
    {"TabCount", "Wages:m=0"},
    {"TabWorkProduct", "CostPrice:m Rebate:f"},
    {"TabRule", ""},
    {"TabSalDefine", "fldType=0 MayModify=0 IsVisiable=0"},
    {"TabSalary", "销售金额:m 基本工资:m 销售提成:m 应发工资:m 预扣待发:m 实发工资:m"},
    {"TabSalCount", ""},
    {"TabSomeOne", ""},
    {"tabSaleRpt", "CreateDate:d"},
    {"tabSaleRptSub", "销售金额:m 基本工资:m 销售提成:m 应发工资:m 预扣待发:m 实发工资:m"},
    {"TabIntro", "IntrTime:d"},
    {"TabBillAudit", "AuditTime:d"},
    {"TabContract", ""},
    {"TabCounterMoney", "LastMoney:m"},
    {"TabCurrency", "exchangeRate:f"},
    {"TabDefAudit", ""},
    {"TabHungSale", "SaleTime:d Rebate:f RecNum:m RecDate:d Expense:m"},
    {"TabHungSaleSub", "CurNumber:m CostPrice:m UPrice:m Rebate:m TaxRate:m TolMoney:m "
                       "Expense:m BackNum:m MasterNumber:m"},
    {"TabInOrderSubDetail", ""},
    {"TabItem", ""},
    {"TabMaterie", "CostPrice:m"},
    {"TabMoneyType", "fRate:f=1 iFashion=0 canRound=0"},
    {"TabMoneyTypeDetail", "fFirstRate:f fLastRate:f"},
    {"TabOutOrderSubDetail", ""},
    {"TabPlaceType", ""},
    {"TabProduceNotify", "PNTime:d DeliveryTime:d"},
    {"TabProduceNotifySub", "PNumber:m"},
    {"TabProductType1", ""},
    {"TabSalaryEx", "基本工资:m 实发工资:m 销售金额:m 销售提成:m 应发工资:m 预扣待发:m"},
    {"TabSubjectType", ""},
    {"TabTempSaleSub", "CurMoney:m CostPrice:m UPrice:m Rebate:m TaxRebate:m TolMoney:m "
                       "Expense:m BackNum:m MasterNumber:m MasterBackNum:m"},
    {"TabWinName", ""},
    {"tabClient1", "TypeID=0 AccountRec:m CSFlag=0 Rebate:f CreditDegree:m classID=0 "
                   "SaleMin:m=0"},
    {"tabCltAgio", "Agio:f=0"},
    {"tabCltType1", ""},
    {"tabOutSaleSub", "CurNumber:m CostPrice:m UPrice:m Rebate:m TaxRate:m TolMoney:m "
                      "Expense:m BackNum:m MasterNumber:m"},
    {"tabOutSales", "SaleTime:d Rebate:f RecNum:m RecDate:d FinFlag=0 SndFlag=0 "
                    "Terminal=0 SaleFlag=0 RecMonMode=0 Expense:m WholeNo=0 "
                    "StrikeFlag=0"},
    {"tabPrdtType1", ""},
    {"tabProduct1", "CostPrice:m=0 SellPrice:m=0 MaxInPrice:m MinOutPrice:m UpLimit:f=1 "
                    "LowLimit:f=0 SafeNum:f SimBatNum:m Rate1:f Rate2:f Rebate:f=1 "
                    "PImage:b"},
    {"tabSalAgio", "Agio:m=0"},
    {"tabSummary", "cCode=-1"},
    {"TabPlan", "PlanDate:d WholeNo=0 StrikeFlag=0"},
    {"tabComeInSub", "CurNumber:m UPrice:m TaxRate:m TolMoney:m BackNum:m MasterNumber:m"},
};

// Views that only have to answer a `SELECT * ... LIMIT 1`; their rows and columns are not checked.
const char* const accountSetViews[] = {"AllInOut",          "DealHistory",     "MangerOrgView",
                                       "TabProductMaterie", "WorkHuiZongView", "WorkPorduceView",
                                       "DefAuditView",      "OutOrderSub",     "PlanProductView",
                                       "SaleCollect",       "TabAskView"};

// Tables outside the account-set column list. `viewsAndLedgerTablesExist` only checks that each
// one can be selected from, not what columns it has.
const char* const ledgerTables[] = {
    "Code",           "Customer",     "CustomerClass", "Department",     "DistrictClass",
    "GL_accass",      "GL_accsum",    "GL_accvouch",   "GL_bautotran",   "GL_bdigest",
    "GL_bmulti",      "GL_mcodeauth", "Inventory",     "InventoryClass", "Person",
    "RP_bankrecp",    "RP_cheque",    "SettleStyle",   "Vendor",         "VendorClass",
    "Warehouse",      "dsign",        "dsigns",        "fitem",          "fitemgrademode",
    "fitemstructure", "fitemstrumode"};

// Turns a fixed decimal literal into the variant that a `Money` parameter binds as. The literal
// must parse, because the result of `parse` is unwrapped with `value()` without a fallback.
QVariant schemaMoney(const char* text) {
    // Used for bound inserts, so the stored figure comes from `Money`'s own conversion rather than
    // a floating-point literal.
    return Money::parse(QString::fromLatin1(text)).value().toVariant();
}

// "k" or "k=v" for every column of the table as the live catalogue holds it,
// keyed by the lower-case column name; plain whole numbers and text give "".
QMap<QString, QString> catalogueKinds(DbConnection& connection, const QString& table) {
    // Stays empty when the query fails or the table has no columns; the caller treats empty as a
    // failure.
    QMap<QString, QString> kinds;
    DataQuery query(connection);
    // The two catalogues differ, so the backend decides which query runs. Both queries yield the
    // same four columns: name, upper-cased type, default text and precision text.
    const bool sqlite = connection.backend() == Backend::SQLite;
    // SQLite's declared type keeps its precision inside the type text (for example
    // "NUMERIC(18,0)"), so its fourth column is ''. PostgreSQL's `data_type` is just "numeric", so
    // `numeric_precision` supplies the "18" instead. PostgreSQL folds unquoted table names to
    // lower case, hence `lower(?)`, limited to the current schema so that other schemas' tables do
    // not add columns.
    const bool ran =
        sqlite ? query.run(QStringLiteral("SELECT name, upper(type), dflt_value, '' "
                                          "FROM pragma_table_info(?)"),
                           {table}, 1)
               : query.run(QStringLiteral("SELECT column_name, upper(data_type), column_default, "
                                          "CAST(numeric_precision AS TEXT) "
                                          "FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() "
                                          "AND table_name = lower(?)"),
                           {table}, 1);
    // The caller's `QVERIFY2(!found.isEmpty())` turns this into a failure that names the table.
    if (!ran)
        return kinds;
    // Each catalogue row becomes one map entry.
    for (; !query.eof(); query.next()) {
        // Upper-cased in SQL, so the prefix tests below need only one spelling.
        const QString type = query.text(1);
        // Left empty for whole numbers, text and any type not matched below, which is what
        // `columnKinds` expects for an unnamed column.
        QString kind;
        // Numeric columns split by precision: "n" when the declared type contains "18" (SQLite) or
        // the precision reads "18" (PostgreSQL), otherwise "m". For example, SQLite
        // "NUMERIC(18,0)" gives "n", and any other NUMERIC becomes money. "DOUBLE" covers "DOUBLE
        // PRECISION". "DATETIME" is SQLite's declared type and "TIMESTAMP" is PostgreSQL's
        // "TIMESTAMP WITHOUT TIME ZONE". BLOB and BYTEA are the two backends' binary types.
        if (type.startsWith(QLatin1String("NUMERIC")))
            kind = type.contains(QLatin1String("18")) || query.text(3) == QLatin1String("18")
                       ? QStringLiteral("n")
                       : QStringLiteral("m");
        else if (type.startsWith(QLatin1String("DOUBLE")))
            kind = QStringLiteral("f");
        else if (type.startsWith(QLatin1String("DATETIME")) ||
                 type.startsWith(QLatin1String("TIMESTAMP")))
            kind = QStringLiteral("d");
        else if (type == QLatin1String("BLOB") || type == QLatin1String("BYTEA"))
            kind = QStringLiteral("b");
        // An identity's generator is no default of the table's own.
        QString fallback = query.text(2);
        // A PostgreSQL identity or serial column reports a `nextval(...)` default. Clearing it
        // keeps identity columns matching `columnKinds` entries that name no default.
        if (fallback.startsWith(QLatin1String("nextval(")))
            fallback.clear();
        // PostgreSQL writes "'-1'::citext" or "(-1)" where SQLite keeps "'-1'" or "-1".
        fallback = fallback.section(QStringLiteral("::"), 0, 0);
        // Traced on the two spellings: "'-1'::citext" is cut to "'-1'" and then loses its quotes
        // to become "-1", while "(-1)" loses its brackets to become "-1". A text default of ''
        // ends up empty and is therefore not recorded.
        fallback.remove(QLatin1Char('\'')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        // A column without a default has a NULL default, and an empty default after stripping adds
        // nothing. For example, `tabRemain.SNumber` reads as money with default 0 and becomes
        // "m=0", the same text that "SNumber:m=0" parses to.
        if (!query.isNull(2) && !fallback.isEmpty())
            kind += QLatin1Char('=') + fallback;
        // Keys are lower-cased on both sides. SQLite reports the declared spelling and PostgreSQL
        // the folded one, so "Uprice" and "uprice" meet as one key.
        kinds.insert(query.text(0).toLower(), kind);
    }
    return kinds;
}

// Builds a select list, for example "ID AuthorNum" becomes "ID, AuthorNum". `SkipEmptyParts` drops
// the empty pieces that repeated spaces would leave.
QString columnList(const char* columns) {
    // Read as UTF-8, so the Chinese column names in the table survive into the SQL text.
    return QString::fromUtf8(columns)
        .split(QLatin1Char(' '), Qt::SkipEmptyParts)
        .join(QStringLiteral(", "));
}

} // namespace

// Each slot is a separate QtTest case run in declaration order against the one database that
// `initTestCase` opens. State left by one slot is seen by the next.
class TestSchema : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Supplies `params()` for the creation tests and `postgresServer()` for dropping a created
    // PostgreSQL database.
    TestDatabase db;

    // Runs a query and returns the first column of its first row, read from `dm.qryCom1`. The next
    // `ExecSql` that fills that query replaces the row, so the value is taken right away.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        // A failed query and an empty result both give an invalid `QVariant`, which reads as 0
        // through `toInt()` and as "" through `toString()`.
        if (!dm.ExecSql(sql, values, 1) || dm.qryCom1.eof())
            return {};
        return dm.qryCom1.value(0);
    }
    // Because of that, a failed query also yields 0. A comparison with 0 therefore passes whether
    // the rows are absent or the query did not run.
    int count(const QString& sql, const QVariantList& values = {}) {
        return scalar(sql, values).toInt();
    }

private slots:
    // If opening fails, QtTest runs none of the other slots, so every later slot can assume the
    // schema exists and is seeded.
    void initTestCase() {
        QString error;
        // The open's own error text is printed with the failure.
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }

    // One row per table, tagged with the table name, so a failure names the table at fault.
    void everyTableHasItsColumns_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        // Both arrays are walked in declaration order; the row tags come from the table names.
        for (const auto& entry : accountSetTables)
            QTest::newRow(entry.table)
                << QString::fromLatin1(entry.table) << columnList(entry.columns);
    }
    // `WHERE 1 = 0` returns no rows but still makes the backend resolve every named column. A
    // missing table or column therefore fails the statement, and that failure is the only thing
    // checked.
    void everyTableHasItsColumns() {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // On failure, the backend's message from `qryCom1` names the unknown column or table.
        QVERIFY2(dm.ExecSql(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table +
                                QStringLiteral(" WHERE 1 = 0"),
                            {}, 1),
                 qPrintable(dm.qryCom1.lastErrorText()));
    }

    // Rows are tagged with the table name. An empty kinds string stays in the data so that such a
    // table is still compared column by column.
    void everyColumnHasItsKindAndDefault_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kinds");
        for (const auto& entry : columnKinds)
            QTest::newRow(entry.table)
                << QString::fromLatin1(entry.table) << QString::fromUtf8(entry.columns);
    }
    // Parses the expected tokens into a map with the same keys and values that `catalogueKinds`
    // produces.
    void everyColumnHasItsKindAndDefault() {
        QFETCH(QString, table);
        QFETCH(QString, kinds);
        QMap<QString, QString> wanted;
        for (const QString& token : kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Cuts at the first ':' or '=' to split the name from the kind.
            const qsizetype cut = token.indexOf(QRegularExpression(QStringLiteral("[:=]")));
            // Traced on three tokens: "Uprice:m=0" gives kind ":m=0" and then "m=0"; "AuthorNum=0"
            // keeps "=0" with its '=', matching an empty kind plus "=0" from the catalogue;
            // "PImage:b" gives "b".
            QString kind = token.mid(cut);
            if (kind.startsWith(QLatin1Char(':')))
                kind.remove(0, 1);
            // Lower-cased to match the catalogue keys.
            wanted.insert(token.left(cut).toLower(), kind);
        }
        // Live column kinds and defaults for the same table, in the same notation.
        const QMap<QString, QString> found = catalogueKinds(dm.acnDB, table);
        // Empty means the table is missing or the catalogue query failed.
        QVERIFY2(!found.isEmpty(), qPrintable(table));
        // Every named column must exist. The loop below walks only the columns that were found, so
        // without this loop a misspelt name in `columnKinds` would go unnoticed.
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            QVERIFY2(found.contains(it.key()), qPrintable(table + QLatin1Char('.') + it.key()));
        // Every live column is compared with its expected entry. A column not named in
        // `columnKinds` looks up as "" through `QMap::value`, so it must be plain and have no
        // default. Both sides carry "table.column", so a mismatch message shows which column
        // differs along with both kinds.
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            QCOMPARE(table + QLatin1Char('.') + it.key() + QLatin1Char(' ') + it.value(),
                     table + QLatin1Char('.') + it.key() + QLatin1Char(' ') +
                         wanted.value(it.key()));
    }

    // Only existence is checked: each name must answer a one-row select. Views are selected from,
    // so a view whose definition no longer resolves fails as well.
    void viewsAndLedgerTablesExist() {
        // The name alone is the failure message.
        for (const char* name : accountSetViews)
            QVERIFY2(dm.ExecSql(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(name) +
                                    QStringLiteral(" LIMIT 1"),
                                {}, 1),
                     name);
        // Same check for the ledger tables.
        for (const char* name : ledgerTables)
            QVERIFY2(dm.ExecSql(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(name) +
                                    QStringLiteral(" LIMIT 1"),
                                {}, 1),
                     name);
    }

    // Seed counts. `tabAuthor` must hold exactly 50 rows, all in IDs 0 to 49 and all with
    // `AuthorNum` 2.
    void seedCountersAndSettings() {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabAuthor")), 50);
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM tabAuthor WHERE AuthorNum = 2 AND ID BETWEEN 0 AND 49")),
                 50);
        // Count, minimum and maximum together pin the settings table to 75 rows between IDs 0 and
        // 74.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabNetMsg")), 75);
        QCOMPARE(count(QStringLiteral("SELECT MIN(ID) FROM tabNetMsg")), 0);
        QCOMPARE(count(QStringLiteral("SELECT MAX(ID) FROM tabNetMsg")), 74);
        // Empty settings are empty texts, not NULL.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabNetMsg WHERE NetMsg IS NULL")), 0);
    }

    // Expected seed text for every settings ID from 0 to 74, one data row each, tagged with the
    // ID.
    void seedSettingValues_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("value");
        const struct {
            int id;
            // UTF-8 text, converted with `fromUtf8` below so that the full-width symbols and
            // Chinese text compare as characters.
            const char* value;
        } rows[] = {{0, "0"},
                    {1, "4446"},
                    {2, "2002"},
                    {3, "1"},
                    {4, "0"},
                    {5, "0"},
                    {6, "1"},
                    {7, "0"},
                    {8, "0"},
                    {9, "计算时间为：从2002-07-05到2002-07-05"},
                    {10, "1"},
                    {11, "总公司"},
                    {12, "0"},
                    {13, "598"},
                    {14, "对象: 总公司,  算法: 算法1, 时间: 从 2002-09-01 到 2002-10-10"},
                    {15, "2002-09-01"},
                    {16, "2002-10-10"},
                    {17, "0"},
                    {18, "1"},
                    {19, "1"},
                    {20, "15"},
                    {21, "30"},
                    {22, "45"},
                    {23, "60"},
                    {24, "90"},
                    {25, "180"},
                    {26, "270"},
                    {27, "365"},
                    {28, "730"},
                    {29, "-1"},
                    {30, "15"},
                    {31, "30"},
                    {32, "45"},
                    {33, "60"},
                    {34, "90"},
                    {35, "180"},
                    {36, "270"},
                    {37, "365"},
                    {38, "730"},
                    {39, "-1"},
                    {40, "0"},
                    {41, ""},
                    {42, ""},
                    {43, ""},
                    {44, "Address"},
                    {45, ""},
                    {46, ""},
                    {47, ""},
                    {48, ""},
                    {49, ""},
                    {50, ""},
                    {51, "￥,0.00;-￥,0.00"},
                    {52, ",0.00;-,0.00"},
                    {53, "￥,0.00;-￥,0.00"},
                    {54, "￥,0;-￥,0"},
                    {55, "￥,0.0;-￥,0.0"},
                    {56, "￥,0.00;-￥,0.00"},
                    {57, "￥,0.000;-￥,0.000"},
                    {58, "￥,0.0000;-￥,0.0000"},
                    {59, "￥,0.00000;-￥,0.00000"},
                    {60, "￥,0.000000;-￥,0.000000"},
                    {61, ",0;-,0"},
                    {62, ",0.0;-,0.0"},
                    {63, ",0.00;-,0.00"},
                    {64, ",0.000;-,0.000"},
                    {65, ",0.0000;-,0.0000"},
                    {66, ",0.00000;-,0.00000"},
                    {67, ",0.000000;-,0.000000"},
                    {68, "￥,0;-￥,0"},
                    {69, "￥,0.0;-￥,0.0"},
                    {70, "￥,0.00;-￥,0.00"},
                    {71, "￥,0.000;-￥,0.000"},
                    {72, "￥,0.0000;-￥,0.0000"},
                    {73, "￥,0.00000;-￥,0.00000"},
                    {74, "￥,0.000000;-￥,0.000000"}};
        // The tag is the ID in decimal, so a failing row reports which setting differs.
        for (const auto& row : rows)
            QTest::newRow(qPrintable(QString::number(row.id)))
                << row.id << QString::fromUtf8(row.value);
    }
    // `toString()` renders both NULL and a missing row as "". The rows that expect "" therefore
    // cannot tell those cases apart; the NULL count and the 75-row count in
    // `seedCountersAndSettings` cover that.
    void seedSettingValues() {
        QFETCH(int, id);
        QFETCH(QString, value);
        // Compared as whole strings, so the settings must match the expected text exactly,
        // including trailing or inner spaces.
        QCOMPARE(
            scalar(QStringLiteral("SELECT NetMsg FROM tabNetMsg WHERE ID = ?"), {id}).toString(),
            value);
    }

    // Each seeded table is read in ID order and rendered one row per string, so a single
    // comparison covers both the values and the row count.
    void seedDefaultRecords() {
        // Two parties are expected, identified by `ClientNO` and `CSFlag`.
        QVERIFY(dm.ExecSql(
            QStringLiteral("SELECT ID, ClientNO, ClientName, CSFlag FROM tabClient ORDER BY ID"),
            {}, 1));
        QStringList parties;
        // Stops at `eof()`, so any extra row makes the list longer and the comparison fails.
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            parties << QStringLiteral("%1 %2 %3 %4")
                           .arg(dm.qryCom1.text(0), dm.qryCom1.text(1), dm.qryCom1.text(2),
                                dm.qryCom1.text(3));
        // Rendered as "ID ClientNO ClientName CSFlag".
        QCOMPARE(parties, QStringList({QStringLiteral("1 00000 1普通供应商 1"),
                                       QStringLiteral("2 00001 1普通客户 0")}));

        // Rendered with six fields. A field that reads as empty text leaves a trailing space or
        // two adjacent spaces in the rendered string.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT ID, PlaceNo, PlaceName, Remark, PosUseFlag, PlaceFlag FROM tabPlace "
                "ORDER BY ID"),
            {}, 1));
        QStringList places;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            places << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(dm.qryCom1.text(0), dm.qryCom1.text(1), dm.qryCom1.text(2),
                               dm.qryCom1.text(3), dm.qryCom1.text(4), dm.qryCom1.text(5));
        // The first place ends in "0 " because its `PlaceFlag` reads empty. The second has two
        // spaces where its `Remark` reads empty.
        QCOMPARE(places, QStringList({QStringLiteral("1 00000 主仓库 主仓库 0 "),
                                      QStringLiteral("2 001 1号仓库  1 0")}));

        // Exactly one bank row is expected; the `!next()` below rules out a second one.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT BankName, TypeID FROM tabBank"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("现金"));
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("1"));
        QVERIFY(!dm.qryCom1.next());

        // A single administrator account is expected.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT Acct, Pwd, Qx, ComType FROM tabPower"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("admin"));
        // A null `QString` compares equal to an empty one, so this asserts that the password reads
        // as empty.
        QCOMPARE(dm.qryCom1.text(1), QString());
        QCOMPARE(dm.qryCom1.text(2), QStringLiteral("110,"));
        // Read as an integer, so the comparison is numeric rather than textual.
        QCOMPARE(dm.qryCom1.integer(3), 1);
        QVERIFY(!dm.qryCom1.next());

        // IDs such as "001" keep their leading zeros, so `ID` is compared as text. As text, "0"
        // sorts before "001" and "002".
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT ID, pID, EarningName, mFlag, ChdNum FROM tabEarningType ORDER BY ID"),
            {}, 1));
        QStringList types;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            types << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(dm.qryCom1.text(0), dm.qryCom1.text(1), dm.qryCom1.text(2),
                              dm.qryCom1.text(3), dm.qryCom1.text(4));
        // Rendered as "ID pID EarningName mFlag ChdNum".
        QCOMPARE(types,
                 QStringList({QStringLiteral("0 -1 总分类 2 2"), QStringLiteral("001 0 收入 1 0"),
                              QStringLiteral("002 0 支出 0 0")}));

        // The root organisation is pinned by key, parent "-1" and grade 0 together. If no row
        // matches, `scalar` yields "" and the comparison fails.
        QCOMPARE(scalar(QStringLiteral("SELECT OrgName FROM tabOrg WHERE OrgID = '0' AND POrgID = "
                                       "'-1' AND GradeNo = 0"))
                     .toString(),
                 QStringLiteral("总公司"));
        // Root product type.
        QCOMPARE(
            scalar(QStringLiteral(
                       "SELECT prdtName FROM tabPrdtType WHERE PrdtTypeId = 1 AND pPrdtType = -1"))
                .toString(),
            QStringLiteral("总分类"));
        // Root party type.
        QCOMPARE(
            scalar(QStringLiteral("SELECT CltName FROM tabCltType WHERE id = 0 AND pCltType = -1"))
                .toString(),
            QStringLiteral("总分类"));
    }

    // Columns are the code list's `TypeID`, the `RecordID` its first entry must carry, and the
    // expected codes joined with ASCII commas.
    void seedCodeListsInOrder_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("firstRecord");
        QTest::addColumn<QString>("codes");
        QTest::newRow("0 trades") << 0 << 0
                                  << QStringLiteral("教育界,银行业,电信业,保险业,商业,工业,服务业");
        // Full-width commas inside this text belong to the codes themselves; only the ASCII commas
        // separate entries.
        QTest::newRow("1 sizes") << 1 << 0
                                 << QStringLiteral(
                                        "10万元， 10人,50万元， 20人,30万元，30人,100万元， 100人");
        QTest::newRow("2 payment")
            << 2 << 0 << QStringLiteral("现金,转帐支票,承兑汇票,电汇,赊账,赠送");
        QTest::newRow("3") << 3 << 0 << QStringLiteral("押金,保险,标志费");
        QTest::newRow("4") << 4 << 0
                           << QStringLiteral("服装,食品,水果,家电,文具,音像制品,电子产品");
        // This list starts at `RecordID` 1 rather than 0.
        QTest::newRow("5 from 1") << 5 << 1 << QStringLiteral("活动费,运输费,销售费,电费");
        // Type 6 is skipped; `seedCodeListsOnlyThese` asserts that it has no rows.
        QTest::newRow("7") << 7 << 0 << QStringLiteral("结1,结2,结3");
        QTest::newRow("8") << 8 << 0 << QStringLiteral("收据,一般发票,增值税票");
        QTest::newRow("9") << 9 << 0 << QStringLiteral("成品,半成品,原材料");
    }
    // `RecordID`s must run without gaps from `firstRecord` in order. For example, type 5 must read
    // 1, 2, 3, 4, and a gap or duplicate fails at the first row that breaks the run.
    void seedCodeListsInOrder() {
        QFETCH(int, typeId);
        QFETCH(int, firstRecord);
        QFETCH(QString, codes);
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = ? ORDER BY RecordID"),
            {typeId}, 1));
        QStringList found;
        int expectedRecord = firstRecord;
        // Each row both checks its `RecordID` and adds its code to the joined list.
        for (; !dm.qryCom1.eof(); dm.qryCom1.next()) {
            QCOMPARE(dm.qryCom1.integer(0), expectedRecord++);
            found << dm.qryCom1.text(1);
        }
        // The joined codes must match exactly, so a missing, extra or reordered code fails.
        QCOMPARE(found.join(QLatin1Char(',')), codes);
    }

    // With types 0 to 5 and 7 to 9 in the data above, nine distinct types means the seed holds no
    // other code list.
    void seedCodeListsOnlyThese() {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT TypeID) FROM tabGramCode")), 9);
        // A count of 0 also results if the query fails.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabGramCode WHERE TypeID = 6")), 0);
    }

    // Wage grades are rendered as "TypeID MyCode RuleFlg" in `TypeID` order and compared as a
    // whole list.
    void seedWageDefinitions() {
        QVERIFY(dm.ExecSql(
            QStringLiteral("SELECT TypeID, MyCode, RuleFlg FROM TabRule ORDER BY TypeID"), {}, 1));
        QStringList grades;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            grades << dm.qryCom1.text(0) + QLatin1Char(' ') + dm.qryCom1.text(1) +
                          QLatin1Char(' ') + dm.qryCom1.text(2);
        QCOMPARE(grades,
                 QStringList({QStringLiteral("0 个人销售 0"), QStringLiteral("1 事业部经理 1"),
                              QStringLiteral("2 销售部经理 1"), QStringLiteral("3 分部经理 1"),
                              QStringLiteral("4 组长 1"), QStringLiteral("5 老队员 0"),
                              QStringLiteral("6 新队员 0")}));

        // Wage field definitions in ID order. Their names are the Chinese column names of
        // `TabSalary`, and the three numbers are `fldType`, `MayModify` and `IsVisiable`.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT fldName, fldType, MayModify, IsVisiable FROM TabSalDefine ORDER BY ID"),
            {}, 1));
        QStringList items;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            items << QStringLiteral("%1 %2 %3 %4")
                         .arg(dm.qryCom1.text(0), dm.qryCom1.text(1), dm.qryCom1.text(2),
                              dm.qryCom1.text(3));
        QCOMPARE(items,
                 QStringList({QStringLiteral("人员编号 2 0 1"), QStringLiteral("人员姓名 2 0 1"),
                              QStringLiteral("所在组织 2 0 1"), QStringLiteral("工资级别 2 0 1"),
                              QStringLiteral("月份 1 0 1"), QStringLiteral("销售金额 0 0 1"),
                              QStringLiteral("基本工资 0 1 1"), QStringLiteral("销售提成 0 1 1"),
                              QStringLiteral("应发工资 0 1 1"), QStringLiteral("预扣待发 0 1 1"),
                              QStringLiteral("实发工资 0 1 1"), QStringLiteral("签名 2 1 1")}));

        // ID 598 ties the algorithm row in `TabSomeOne` to its statements in `TabSalCount`.
        QCOMPARE(
            scalar(QStringLiteral("SELECT MyCode FROM TabSomeOne WHERE ID = 598 AND ChkFlg = 1"))
                .toString(),
            QStringLiteral("算法1"));
        // Three statements belong to that algorithm; `seededAlgorithmRunsOnWageSheet` runs them.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TabSalCount WHERE SalCntID = 598")), 3);
    }

    // The seeded algorithm runs on the wage sheet: Chinese column names work
    // unquoted on both backends.
    void seededAlgorithmRunsOnWageSheet() {
        // The sheet is emptied so the statements act on the one inserted row only.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabSalary")));
        // The Chinese columns are unquoted. Sales, base and withheld amounts are bound as `Money`
        // variants.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO TabSalary (人员编号, 人员姓名, 月份, 销售金额, 基本工资, 预扣待发) "
                "VALUES (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("00101"), QStringLiteral("张三"), 9, schemaMoney("10000"),
             schemaMoney("1500.5"), schemaMoney("100")}));
        // A separate query holds the statement list, so walking it does not depend on
        // `dm.qryCom1`, which result-reading `ExecSql` calls fill.
        DataQuery statements(dm.acnDB);
        // Statements run in ID order, the order in which they were seeded.
        QVERIFY(statements.run(
            QStringLiteral("SELECT Remark FROM TabSalCount WHERE SalCntID = 598 ORDER BY ID"), {},
            1));
        // Each stored text is executed as SQL. A failing statement prints its own text.
        for (; !statements.eof(); statements.next())
            QVERIFY2(dm.ExecSql(statements.text(0)), qPrintable(statements.text(0)));
        QVERIFY(dm.ExecSql(
            QStringLiteral("SELECT 销售提成, 应发工资, 实发工资 FROM TabSalary WHERE 人员编号 = ?"),
            {QStringLiteral("00101")}, 1));
        // The results are consistent with a commission of 500, gross pay of 1500.5 + 500 = 2000.5
        // and net pay of 2000.5 − 100 = 1900.5. `Money::toString` shows four decimals.
        QCOMPARE(dm.qryCom1.money(0).toString(), QStringLiteral("500.0000"));
        QCOMPARE(dm.qryCom1.money(1).toString(), QStringLiteral("2000.5000"));
        QCOMPARE(dm.qryCom1.money(2).toString(), QStringLiteral("1900.5000"));
        // Leaves the sheet empty for later slots.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabSalary")));
    }
    // An explicit ID is accepted even though `ID` is generated.
    void identityTakesExplicitValuesAndGoesOn() {
        QVERIFY(dm.ExecSql(
            QStringLiteral("INSERT INTO TabSomeOne (ID, MyCode, ChkFlg) VALUES (?, ?, ?)"),
            {900, QStringLiteral("算法2"), 1}));
        // A second row with the same explicit ID must be refused.
        QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO TabSomeOne (ID, MyCode) VALUES (?, ?)"),
                            {900, QStringLiteral("again")}));
        QString error;
        // `syncIdentities` moves the generator past the highest stored ID, so the next generated
        // value follows 900 instead of colliding with it.
        QVERIFY2(AccountSetSchema::syncIdentities(dm.acnDB, &error), qPrintable(error));
        // `RETURNING ID` reads back the generated key on both backends.
        QVERIFY(
            dm.ExecSql(QStringLiteral("INSERT INTO TabSomeOne (MyCode) VALUES (?) RETURNING ID"),
                       {QStringLiteral("算法3")}, 1));
        // Traced: after 900 is inserted and the generator is synced, the next generated value is
        // 901.
        QCOMPARE(dm.qryCom1.integer(0), 901);
        // A counter never moves back after deletions.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabSomeOne WHERE ID >= 900")));
        // Syncing again after deleting the IDs from 900 up must not lower the generator, even
        // though the highest ID is now below 900.
        QVERIFY(AccountSetSchema::syncIdentities(dm.acnDB, &error));
        QVERIFY(
            dm.ExecSql(QStringLiteral("INSERT INTO TabSomeOne (MyCode) VALUES (?) RETURNING ID"),
                       {QStringLiteral("算法4")}, 1));
        // The value after 901, not something reused below 900.
        QCOMPARE(dm.qryCom1.integer(0), 902);
        // Removes the test rows; the seeded row with ID 598 stays.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabSomeOne WHERE ID >= 900")));
    }

    // Text equality, `LIKE` and `IN` must all ignore case on both backends.
    void textComparesWithoutCase() {
        // ID 501 marks the row so it can be deleted afterwards.
        QVERIFY(dm.ExecSql(
            QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID) "
                           "VALUES (?, ?, ?, ?)"),
            {501, QStringLiteral("AB01"), QStringLiteral("Widget"), QStringLiteral("1")}));
        // Lower-case input finds the upper-case stored number.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabProduct WHERE ProductNO = ?"),
                       {QStringLiteral("ab01")}),
                 1);
        // The C++ literal doubles the backslash, so the SQL reads `ESCAPE '\'`. "IDG" must match
        // inside "Widget" despite the case difference.
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM tabProduct WHERE ProductName LIKE ? ESCAPE '\\'"),
                       {SqlDialect::containsPattern(QStringLiteral("IDG"))}),
                 1);
        // Case is ignored inside an `IN` list as well; "zz" matches nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabProduct WHERE ProductNO IN (?, ?)"),
                       {QStringLiteral("aB01"), QStringLiteral("zz")}),
                 1);
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabProduct WHERE ID = 501")));
        // A text key refuses a second row that differs only in case.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabMan (ManID, ManName) VALUES (?, ?)"),
                           {QStringLiteral("abc"), QStringLiteral("x")}));
        // "ABC" collides with "abc" under the case-insensitive key, so the insert fails.
        QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO tabMan (ManID, ManName) VALUES (?, ?)"),
                            {QStringLiteral("ABC"), QStringLiteral("y")}));
        // Empties `tabMan`, which the seed left with no rows that other slots read.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabMan")));
        // The administrator is found whatever case the user types.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabPower WHERE Acct = ?"),
                       {QStringLiteral("ADMIN")}),
                 1);
    }

    // Each amount is written with exactly four decimals, because the readback is compared as text
    // with `Money::toString`. For example, "19.9900", not "19.99".
    void moneyKeepsFourDecimals_data() {
        QTest::addColumn<QString>("amount");
        QTest::newRow("small") << QStringLiteral("0.0001");
        QTest::newRow("negative") << QStringLiteral("-0.0001");
        QTest::newRow("cents") << QStringLiteral("19.9900");
        QTest::newRow("large") << QStringLiteral("123456789012.3456");
        QTest::newRow("large negative") << QStringLiteral("-98765432101.2345");
        QTest::newRow("zero") << QStringLiteral("0.0000");
    }
    void moneyKeepsFourDecimals() {
        QFETCH(QString, amount);
        // The rows are fixed literals that parse, so `value()` is not reached on a failed parse.
        const Money value = Money::parse(amount).value();
        // An amount past what a save may bind (sixteen digits) is one a set
        // stored before: it is written as a literal and still reads back.
        const auto insert = [&] {
            // Bound as a variant when `fitsStored` allows it. Otherwise the literal text from the
            // data row is spliced into the statement.
            return value.fitsStored()
                       ? dm.ExecSql(QStringLiteral("INSERT INTO TabMoney (BankID, SNumber, "
                                                   "WholeNo) VALUES (?, ?, ?)"),
                                    {1, value.toVariant(), 7001})
                       : dm.ExecSql(QStringLiteral("INSERT INTO TabMoney (BankID, SNumber, "
                                                   "WholeNo) VALUES (1, %1, 7001)")
                                        .arg(amount));
        };
        // `WholeNo` 7001 tags both test rows for the sum and the cleanup.
        QVERIFY(insert());
        QVERIFY(
            dm.ExecSql(QStringLiteral("SELECT SNumber FROM TabMoney WHERE WholeNo = 7001"), {}, 1));
        // Reading one row back must reproduce the input text exactly, sign and decimals included.
        QCOMPARE(dm.qryCom1.money(0).toString(), amount);
        // Sums stay exact too.
        QVERIFY(insert());
        // After the second insert, both rows are summed by the database.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT SUM(SNumber) FROM TabMoney WHERE WholeNo = 7001"),
                           {}, 1));
        // The units of the sum must be exactly twice those of one amount. For example, 0.0001
        // twice gives units equal to 2 × 1, with no rounding loss.
        QCOMPARE(dm.qryCom1.money(0).units(), 2 * value.units());
        // Removes both rows so later slots see only seeded bank movements.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabMoney WHERE WholeNo = 7001")));
    }

    // `fits` says whether the insert must succeed. Quotes, a semicolon and `--` are bound as a
    // parameter and must come back unchanged.
    void textIsKeptAsTypedAndTooLongIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"大\" 公司; --") << true;
        // Both 255 and 256 are tried with a multi-byte character too. Since 255 Chinese characters
        // must fit, the limit counts characters, not UTF-8 bytes.
        QTest::newRow("chinese 255") << QString(255, QChar(0x4E2D)) << true;
        QTest::newRow("ascii 255") << QString(255, QLatin1Char('x')) << true;
        // Trailing blanks must survive; the readback comparison is exact.
        QTest::newRow("trailing blanks") << QStringLiteral("abc  ") << true;
        QTest::newRow("ascii 256") << QString(256, QLatin1Char('x')) << false;
        QTest::newRow("chinese 256") << QString(256, QChar(0x4E2D)) << false;
    }
    void textIsKeptAsTypedAndTooLongIsRefused() {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        // The client name is bound. ID 801 marks the row to delete afterwards.
        const bool stored = dm.ExecSql(
            QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName) VALUES (?, ?, ?)"),
            {801, QStringLiteral("T801"), text});
        // A refused insert must fail the statement rather than cut the text.
        QCOMPARE(stored, fits);
        if (fits) {
            QCOMPARE(scalar(QStringLiteral("SELECT ClientName FROM tabClient WHERE ID = 801"))
                         .toString(),
                     text);
            // Cleanup happens only when the row was stored.
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabClient WHERE ID = 801")));
        } else {
            // A refused text must leave no row behind.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ID = 801")), 0);
        }
    }

    // One row is stored from a bare date and one at 23:59:01 on the next day, both tagged with
    // `WholeNo` 7002.
    void datesCompareWithBoundDates() {
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO TabMoney (BankID, RecDate, SNumber, WholeNo) VALUES (?, ?, ?, ?)"),
            {1, QDate(2024, 3, 5), schemaMoney("1"), 7002}));
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO TabMoney (BankID, RecDate, SNumber, WholeNo) VALUES (?, ?, ?, ?)"),
            {1, QDateTime(QDate(2024, 3, 6), QTime(23, 59, 1)), schemaMoney("1"), 7002}));
        // The half-open range from 5 March up to but not including 7 March takes both rows, so the
        // count is 2.
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM TabMoney WHERE RecDate >= ? AND RecDate < ?"),
                       {QDate(2024, 3, 5), QDate(2024, 3, 7)}),
                 2);
        // A bound `QDate` compares as midnight of 6 March. Only 23:59:01 on 6 March is later than
        // it; 5 March is not.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TabMoney WHERE RecDate > ?"),
                       {QDate(2024, 3, 6)}),
                 1);
        // Descending order puts the timed row first.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT RecDate FROM TabMoney WHERE WholeNo = 7002 ORDER BY RecDate DESC"),
            {}, 1));
        // The full time, seconds included, must survive the round trip.
        QCOMPARE(dm.qryCom1.dateTime(0), QDateTime(QDate(2024, 3, 6), QTime(23, 59, 1)));
        // Removes both test rows.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabMoney WHERE WholeNo = 7002")));
    }

    // Both creation paths must refuse a database that already holds an account set, and each must
    // explain why.
    void creatingOverAnAccountSetIsRefused() {
        QString error;
        // Uses the same parameters as the open test database.
        QVERIFY(!AccountSetSchema::createDatabase(db.params(), &error));
        QVERIFY(!error.isEmpty());
        // Checks the path that creates the schema inside an already-open connection.
        QVERIFY(!AccountSetSchema::createIn(dm.acnDB, &error));
        QVERIFY(!error.isEmpty());
        // The account set is untouched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabAuthor")), 50);
        // Counts from the seed show nothing was re-seeded or added; the administrator is still the
        // only account.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabPower")), 1);
    }

    // Creates a database under a new name, checks that a second creation is refused and that the
    // seed is there, then removes it.
    void createsAFreshDatabaseOnce() {
        ConnectionParams params = db.params();
        // `Id128` gives hex digits without braces or dashes. The first 12 keep the name short, and
        // the name is made only of the prefix and hex digits, so it needs no quoting in the drop
        // statement.
        const QString name =
            QStringLiteral("sales_t_new_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // For SQLite the name becomes a file beside the test database. For PostgreSQL it is a
        // database name on the same server.
        params.database = params.backend == Backend::SQLite
                              ? QDir(QFileInfo(db.params().database).absolutePath())
                                    .filePath(name + QStringLiteral(".db"))
                              : name;
        QString error;
        QVERIFY2(AccountSetSchema::createDatabase(params, &error), qPrintable(error));
        // A second creation with the same parameters must fail now that the set exists.
        QVERIFY(!AccountSetSchema::createDatabase(params, &error));
        {
            // The check connection lives in this inner block, so it is closed before the file is
            // removed or the database is dropped.
            DbConnection check(QStringLiteral("schema_check"));
            QVERIFY(check.open(params));
            DataQuery query(check);
            QVERIFY(query.run(QStringLiteral("SELECT COUNT(*) FROM tabAuthor"), {}, 1));
            // The new set carries the 50 seeded author rows.
            QCOMPARE(query.integer(0), 50);
        }
        // SQLite may leave write-ahead log and shared-memory files next to the database, so all
        // three names are removed.
        if (params.backend == Backend::SQLite) {
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(params.database + QString::fromLatin1(suffix));
        } else {
            // A database cannot be dropped from a connection to itself, so the drop goes through a
            // server connection.
            DbConnection server(QStringLiteral("schema_server_check"));
            QVERIFY(server.open(TestDatabase::postgresServer()));
            DataQuery drop(server);
            // `WITH (FORCE)` ends any sessions still attached so that the drop can proceed. No
            // result rows are read, so the row argument is 0.
            QVERIFY(drop.run(
                QStringLiteral("DROP DATABASE ") + name + QStringLiteral(" WITH (FORCE)"), {}, 0));
        }
    }
};

// The class is declared with `Q_OBJECT` in this .cpp file, so its moc output is included right
// after this line.
SALES_DB_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
