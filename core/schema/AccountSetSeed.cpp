/*
 * Fills a newly built account set with its starting rows through one StatementBatch: counters, a
 * main and a second warehouse, the cash account, the default supplier and client, the earning-type
 * tree, the code lists, the numbered settings, the tree roots, the administrator and the example
 * wage rules. InitData calls the helpers in a fixed order under a TransactionGuard and commits
 * only if every statement succeeded. The exported helpers take the caller's batch, so they run in
 * whatever transaction that batch belongs to. Several rows refer to each other by fixed IDs, such
 * as algorithm 598 and the default party IDs from the header.
 */
#include "core/schema/AccountSetSeed.h"

#include "core/platform/DbConnection.h"
#include "core/platform/StatementBatch.h"

#include <QStringList>

namespace AccountSetSeed {

namespace {

// Every setting is a row keyed by its position in the list that insertSettings builds, so the IDs
// are implicit.
const QString insertNetMsg = QStringLiteral("INSERT INTO tabNetMsg (ID, NetMsg) VALUES (?, ?)");

// Seven formats with 0 to 6 decimals around a number pattern.
QStringList formatChoices(const QString& sign) {
    // Each entry is a positive and a negative pattern separated by ';', with the sign repeated in
    // both. For example, sign "￥" with 2 decimals gives the number part ",0.00" and the entry
    // "￥,0.00;-￥,0.00", while 0 decimals drops the point and gives ",0".
    QStringList formats;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        const QString number = decimals == 0
                                   ? QStringLiteral(",0")
                                   : QStringLiteral(",0.") + QString(decimals, QLatin1Char('0'));
        formats << sign + number + QStringLiteral(";-") + sign + number;
    }
    return formats;
}

void insertSettings(StatementBatch& batch) {
    // Ten age limits, written once for each of the two ledgers below; their order here is the
    // order of the settings rows.
    const QString ageLimits[] = {
        QStringLiteral("15"),  QStringLiteral("30"),  QStringLiteral("45"),  QStringLiteral("60"),
        QStringLiteral("90"),  QStringLiteral("180"), QStringLiteral("270"), QStringLiteral("365"),
        QStringLiteral("730"), QStringLiteral("-1")};
    const QStringList priceFormats = formatChoices(QStringLiteral("￥"));
    const QStringList quantityFormats = formatChoices(QString());
    // Rows 0-19 are fixed values, and the list index becomes the row ID, so adding or removing a
    // value anywhere shifts the ID of every later setting. Row 13 holds 598, the ID of the example
    // algorithm that insertWageSeed writes.
    QStringList values = {
        QStringLiteral("0"), QStringLiteral("4446"), QStringLiteral("2002"), QStringLiteral("1"),
        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
        QStringLiteral("0"), QStringLiteral("计算时间为：从2002-07-05到2002-07-05"),
        // 10-19: the wage run's last range
        QStringLiteral("1"), QStringLiteral("总公司"), QStringLiteral("0"), QStringLiteral("598"),
        QStringLiteral("对象: 总公司,  算法: 算法1, 时间: 从 2002-09-01 到 2002-10-10"),
        QStringLiteral("2002-09-01"), QStringLiteral("2002-10-10"), QStringLiteral("0"),
        QStringLiteral("1"), QStringLiteral("1")};
    for (int ledger = 0; ledger < 2; ++ledger) // 20-29 payables, 30-39 receivables
        for (const QString& limit : ageLimits)
            values << limit;
    // Row 40 sits between the second ledger's limits, which end at row 39, and the company
    // details.
    values << QStringLiteral("0");
    // 41-45: the company's name, telephone, fax, address and postcode
    const QString empty = QStringLiteral(""); // an empty text, not NULL
    values << empty << empty << empty << QStringLiteral("Address") << empty;
    // Rows 46-50 are empty texts as well, which keeps the format rows at 51 and above.
    for (int i = 46; i <= 50; ++i)
        values << empty;
    // A new set shows prices and amounts with their cents, and quantities with
    // two places, so a discount of 0.9 (shown in the quantity format) reads
    // as stored; "设置小数位..." changes them.
    values << priceFormats[2] << quantityFormats[2] << priceFormats[2];
    // Appending a QStringList adds its items one by one. After the chosen formats at rows 51-53
    // come the seven price choices at 54-60, the quantity choices at 61-67 and the price choices
    // again at 68-74, for 75 rows in all.
    values << priceFormats << quantityFormats << priceFormats;
    // IDs run from 0 with no gaps, one INSERT per value.
    for (int id = 0; id < values.size(); ++id)
        batch.run(insertNetMsg, {id, values[id]});
}

void insertCodeLists(StatementBatch& batch) {
    // The codes of each list become consecutive RecordIDs under its TypeID, starting at
    // firstRecord. Type 5 numbers its four codes 1 to 4, every other list starts from 0, and no
    // list of type 6 is written.
    struct CodeList {
        int typeId;
        int firstRecord;
        QStringList codes;
    };
    const CodeList lists[] = {
        {0,
         0,
         {QStringLiteral("教育界"), QStringLiteral("银行业"), QStringLiteral("电信业"),
          QStringLiteral("保险业"), QStringLiteral("商业"), QStringLiteral("工业"),
          QStringLiteral("服务业")}},
        {1,
         0,
         {QStringLiteral("10万元， 10人"), QStringLiteral("50万元， 20人"),
          QStringLiteral("30万元，30人"), QStringLiteral("100万元， 100人")}},
        {2,
         0,
         {QStringLiteral("现金"), QStringLiteral("转帐支票"), QStringLiteral("承兑汇票"),
          QStringLiteral("电汇"), QStringLiteral("赊账"), QStringLiteral("赠送")}},
        {3, 0, {QStringLiteral("押金"), QStringLiteral("保险"), QStringLiteral("标志费")}},
        {4,
         0,
         {QStringLiteral("服装"), QStringLiteral("食品"), QStringLiteral("水果"),
          QStringLiteral("家电"), QStringLiteral("文具"), QStringLiteral("音像制品"),
          QStringLiteral("电子产品")}},
        {5,
         1,
         {QStringLiteral("活动费"), QStringLiteral("运输费"), QStringLiteral("销售费"),
          QStringLiteral("电费")}},
        {7, 0, {QStringLiteral("结1"), QStringLiteral("结2"), QStringLiteral("结3")}},
        {8, 0, {QStringLiteral("收据"), QStringLiteral("一般发票"), QStringLiteral("增值税票")}},
        {9, 0, {QStringLiteral("成品"), QStringLiteral("半成品"), QStringLiteral("原材料")}},
    };
    for (const CodeList& list : lists) {
        for (int i = 0; i < list.codes.size(); ++i)
            batch.run(QStringLiteral(
                          "INSERT INTO tabGramCode (TypeID, RecordID, MyCode) VALUES (?, ?, ?)"),
                      {list.typeId, list.firstRecord + i, list.codes[i]});
    }
}

void insertWageSeed(StatementBatch& batch) {
    const struct {
        const char* name;
        int flag;
    } grades[] = {{"个人销售", 0}, {"事业部经理", 1}, {"销售部经理", 1}, {"分部经理", 1},
                  {"组长", 1},     {"老队员", 0},     {"新队员", 0}};
    // TypeID is the grade's position in the array, 0 to 6, so reordering the array renumbers the
    // grades.
    int typeId = 0;
    for (const auto& grade : grades)
        batch.run(QStringLiteral("INSERT INTO TabRule (TypeID, MyCode, RuleFlg) VALUES (?, ?, ?)"),
                  {typeId++, QString::fromUtf8(grade.name), grade.flag});

    // The example algorithm 598: its text as the editor keeps it, and each
    // statement as the wage run executes it.
    const QStringList lines = {QStringLiteral("set 销售提成 = 销售金额 * 0.05;"),
                               QStringLiteral("set 应发工资 = 基本工资 + 销售提成;"),
                               QStringLiteral("set 实发工资 = 应发工资 - 预扣待发;")};
    // Each statement gets one TabSalCount row, all under 598. chopped(1) drops the closing ';' and
    // the line is prefixed with an UPDATE of TabSalary, so "set 应发工资 = 基本工资 + 销售提成;" becomes
    // "UPDATE TabSalary  set 应发工资 = 基本工资 + 销售提成".
    for (const QString& line : lines)
        batch.run(QStringLiteral("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (?, ?)"),
                  {598, QString(QStringLiteral("UPDATE TabSalary  ") + line.chopped(1))});
    // The editor's copy keeps the semicolons and joins the three lines with CRLF.
    batch.run(
        QStringLiteral("INSERT INTO TabSomeOne (ID, MyCode, Remark, ChkFlg) VALUES (?, ?, ?, ?)"),
        {598, QStringLiteral("算法1"), lines.join(QStringLiteral("\r\n")), 1});

    const struct {
        const char* name;
        int type;
        int mayModify;
        int visible;
    } columns[] = {{"人员编号", 2, 0, 1}, {"人员姓名", 2, 0, 1}, {"所在组织", 2, 0, 1},
                   {"工资级别", 2, 0, 1}, {"月份", 1, 0, 1},     {"销售金额", 0, 0, 1},
                   {"基本工资", 0, 1, 1}, {"销售提成", 0, 1, 1}, {"应发工资", 0, 1, 1},
                   {"预扣待发", 0, 1, 1}, {"实发工资", 0, 1, 1}, {"签名", 2, 1, 1}};
    // Every money field that the algorithm's statements set or read (销售金额, 基本工资, 销售提成, 应发工资, 预扣待发,
    // 实发工资) is defined here with type 0.
    for (const auto& column : columns)
        batch.run(
            QStringLiteral("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                           "VALUES (?, ?, ?, ?)"),
            {QString::fromUtf8(column.name), column.type, column.mayModify, column.visible});
}

} // namespace

// CSFlag tells the two parties apart: 1 on the supplier, 0 on the client.
void insertDefaultParties(StatementBatch& batch) {
    const QString insert = QStringLiteral(
        "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (?, ?, ?, ?)");
    batch.run(insert,
              {DefaultSupplierID, QStringLiteral("00000"), QStringLiteral("1普通供应商"), 1});
    batch.run(insert, {DefaultClientID, QStringLiteral("00001"), QStringLiteral("1普通客户"), 0});
}

void insertWarehouse(StatementBatch& batch, int id) {
    // The main warehouse gets number 00000, a remark and PosUseFlag 0. Any other ID gets number
    // 001, the name 1号仓库, PosUseFlag 1 and PlaceFlag 0, whatever the ID is.
    if (id == MainWarehouseID)
        batch.run(
            QStringLiteral("INSERT INTO tabPlace (ID, PlaceNo, PlaceName, Remark, PosUseFlag) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {id, QStringLiteral("00000"), QStringLiteral("主仓库"), QStringLiteral("主仓库"), 0});
    else
        batch.run(
            QStringLiteral("INSERT INTO tabPlace (ID, PlaceNo, PlaceName, PosUseFlag, PlaceFlag) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {id, QStringLiteral("001"), QStringLiteral("1号仓库"), 1, 0});
}

void insertCashAccount(StatementBatch& batch) {
    batch.run(QStringLiteral("INSERT INTO tabBank (BankName, TypeID) VALUES (?, ?)"),
              {QStringLiteral("现金"), QStringLiteral("1")});
}

void insertTreeRoots(StatementBatch& batch) {
    // Each root carries parent -1. It is given as text for tabOrg, whose root is "0", and as a
    // number for the product-type root (ID 1) and the client-type root (ID 0).
    batch.run(
        QStringLiteral(
            "INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("0"), QStringLiteral("-1"), 0, QStringLiteral("总公司"), 0});
    batch.run(QStringLiteral("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) "
                             "VALUES (?, ?, ?, ?)"),
              {1, -1, QStringLiteral("总分类"), QStringLiteral("")});
    batch.run(QStringLiteral(
                  "INSERT INTO tabCltType (id, pCltType, CltName, remark) VALUES (?, ?, ?, ?)"),
              {0, -1, QStringLiteral("总分类"), QStringLiteral("")});
}

} // namespace AccountSetSeed

bool InitData(DbConnection& connection, QString* error) {
    using namespace AccountSetSeed;
    // The guard is created before the batch. When it could not begin, the failure is recorded in
    // the batch, so ok() stays false and no commit is attempted.
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    // Fifty tabAuthor rows, IDs 0 to 49, each with AuthorNum 2.
    for (int id = 0; id < 50; ++id)
        batch.run(QStringLiteral("INSERT INTO tabAuthor (ID, AuthorNum) VALUES (?, ?)"), {id, 2});
    insertWarehouse(batch, MainWarehouseID);
    // The second warehouse is ID 2 (MainWarehouseID + 1) and takes the non-main branch of
    // insertWarehouse.
    insertWarehouse(batch, MainWarehouseID + 1);
    insertCashAccount(batch);
    insertDefaultParties(batch);
    const QString earningType = QStringLiteral(
        "INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) VALUES (?, ?, ?, ?, ?)");
    // The earning-type root "0" has ChdNum 2 for its two children "001" and "002", whose pID is
    // "0".
    batch.run(earningType,
              {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("总分类"), 2, 2});
    batch.run(earningType,
              {QStringLiteral("001"), QStringLiteral("0"), QStringLiteral("收入"), 1, 0});
    batch.run(earningType,
              {QStringLiteral("002"), QStringLiteral("0"), QStringLiteral("支出"), 0, 0});
    insertCodeLists(batch);
    insertSettings(batch);
    insertTreeRoots(batch);
    batch.run(QStringLiteral("INSERT INTO tabPower (Acct, Pwd, Qx, ComType) VALUES (?, ?, ?, ?)"),
              {QStringLiteral("admin"), QStringLiteral(""), QStringLiteral("110,"), 1});
    insertWageSeed(batch);
    // The commit is tried only when every statement succeeded. A failed commit becomes the batch's
    // error, so the single error path below reports it.
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok() && error)
        *error = batch.error();
    return batch.ok();
}
