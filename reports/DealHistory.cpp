/*
 * Lists documents from a history table over a date range and an optional document type, on
 * LedgerWindow's columns and footers. The constructor hides unused buttons and the condition
 * panel, adds a row with date pickers and a type combo, then loads once. LoadHistory copies the
 * pickers into m_from and m_to and runs a row-capped statement. ExportName and TitleLines read
 * those copies rather than the pickers. Locate opens the document behind a row: sales by their
 * flag, other types through the Openers table.
 */
#include "reports/DealHistory.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/ReportSql.h"
#include "core/shell/DocumentJump.h"
#include "core/widgets/DateInput.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Decodes the source's UTF-8 literals, which hold the non-ASCII captions and type names.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

LedgerLayout historyLayout() {
    LedgerLayout layout;
    layout.caption = S("经营历程");
    layout.columns = {
        {"RowDate", S("日期"), 90, LedgerColumn::Text, S("日期")},
        {"BillNo", S("单据编号"), 130, LedgerColumn::Text, S("单据编号")},
        {"BillType", S("单据类型"), 100, LedgerColumn::Text, S("单据类型")},
        {"Remark", S("摘要"), 160, LedgerColumn::Text, S("摘要")},
        {"Man", S("经手人"), 80, LedgerColumn::Text, S("经手人")},
        {"Amount", S("金额"), 110, LedgerColumn::Money, S("金额")},
        {"Mark", S("已冲"), 40, LedgerColumn::Text, {}},
        {"Counted", QStringLiteral("Counted"), 0, LedgerColumn::Hidden, {}},
        {"WholeNo", QStringLiteral("WholeNo"), 0, LedgerColumn::Hidden, {}},
        {"DocID", QStringLiteral("DocID"), 0, LedgerColumn::Hidden, {}},
    };
    // These indices follow the column list: 6 is Mark and 7 is Counted, so reordering the columns
    // means changing them too. The hidden columns carry fields that the ledger and Locate read by
    // name.
    layout.markColumn = 6;
    layout.countedColumn = 7;
    // Column 0 counts the rows, and column 5 sums Amount in a money format with a separate
    // negative section.
    layout.footers = {{0, LedgerFooter::Count, {}, nullptr, nullptr, "记录数：%1"},
                      {5, LedgerFooter::Sum, S("￥,0.00;-￥,0.00"), "Amount", nullptr}};
    return layout;
}

// The types the history lists, in the order of its view.
const char* const Types[] = {"进货订单", "进货开单", "付款开单", "进货退货开单", "销售订单",
                             "销售开单", "收款开单", "生产开单", "销售退货开单"};

// How each type's document is found and opened. A lookup turns the number
// into what the window loads by; none: the window loads by number. A kind
// an import fills goes by the row's ID (`byRowId`; the lookup takes the ID
// and says whether the document is still there): another set's document
// may carry the number of one of this set's own.
struct Opener {
    const char* type;
    int right;
    const char* handler;
    const char* windowClass;
    DocumentLoad load;
    // A statement with one placeholder; null passes the number on unchanged.
    const char* lookup;
    bool activeGetter; // the window is the active child of its class
    // Defaults to false, so entries with seven initializers go by number.
    bool byRowId = false;
};
// Ordinary sales are absent because Locate handles them before this table. The production entry
// looks up by number and loads by the WorkId the lookup returns.
const Opener Openers[] = {
    {"进货订单", 401, "tbInOrderClick", "TfrmInOrderBill", DocumentLoad::ByNo, nullptr, false},
    {"进货开单", 402, "tbComeInClick", "TfrmComeInBill", DocumentLoad::ById,
     "SELECT ComeInID FROM tabComeIn WHERE ComeInID = ?", false, true},
    {"付款开单", 403, "ntPayClick", "TfrmPayWin", DocumentLoad::ShowBill,
     "SELECT ID FROM tabPay WHERE ID = ?", false, true},
    {"进货退货开单", 404, "tbComeInBackClick", "TfrmComeInBackBill", DocumentLoad::ById,
     "SELECT ComeInBackID FROM tabComeInBack WHERE ComeInBackID = ?", false, true},
    {"销售订单", 405, "ntOrderClick", "TfrmOutOrderBill", DocumentLoad::ByNo, nullptr, false},
    {"收款开单", 407, "ntAcceptClick", "TfrmReceive", DocumentLoad::ShowBill,
     "SELECT ID FROM tabReceive WHERE ID = ?", false, true},
    {"销售退货开单", 408, "tbSaleBackClick", "TfrmSaleBackBill", DocumentLoad::ById,
     "SELECT SaleBackID FROM tabSaleBack WHERE SaleBackID = ?", false, true},
    {"生产开单", 801, "dxProductionClick", "TFrmProduce", DocumentLoad::ById,
     "SELECT WorkId FROM TabWork WHERE WorkNo = ?", true},
};
// A cash sale must pass both rights, SaleRight first.
const int SaleRight = 406;
const int CashSaleRight = 418;

// The first value the lookup finds for the number; empty when none.
QString lookUp(const char* statement, const QVariant& key) {
    // A failed query and a missing row both yield empty, which every caller treats as "stop".
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, S(statement), {key}, 1) || query.eof())
        return {};
    return query.text(0);
}

} // namespace

TFrmDealHistory::TFrmDealHistory(QWidget* parent) : LedgerWindow(historyLayout(), parent) {
    setObjectName(S("FrmDealHistory"));
    hideButton(QStringLiteral("tbQuery"));
    hideButton(QStringLiteral("tbSaveToXls"));
    panel()->hide();
    button(QStringLiteral("tbLocate"))->setText(S("定位到开单"));
    button(QStringLiteral("tbLocate"))->setToolTip(S("定位到开单"));

    auto* range = new QHBoxLayout;
    range->setContentsMargins(4, 2, 4, 2);
    const QDate today = QDate::currentDate();
    auto dateField = [&](const char* caption, const char* name, const QDate& day) {
        auto* edit = new DateInput(day, this);
        edit->setObjectName(S(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        range->addWidget(new QLabel(S(caption), this));
        range->addWidget(edit);
        return edit;
    };
    // The range defaults to the first of the current month through today.
    dtpFrom = dateField("　时间从：", "dtpFrom", QDate(today.year(), today.month(), 1));
    dtpTo = dateField("　到", "dtpTo", today);
    range->addSpacing(12);
    range->addWidget(new QLabel(S("单据类型："), this));
    pedtType = new QComboBox(this);
    pedtType->setObjectName(S("pedtType"));
    pedtType->addItem(S("所有类型"));
    for (const char* type : Types)
        pedtType->addItem(S(type));
    range->addWidget(pedtType);
    range->addStretch(1);
    // Index 1 places the row right after the layout's first item.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, range);
    LoadHistory();
}

void TFrmDealHistory::LoadHistory() {
    // Kept so that the export name and the title describe the rows shown, even after the pickers
    // change.
    m_from = dtpFrom->date();
    m_to = dtpTo->date();
    LedgerStatement statement;
    // Values are bound in placeholder order: range, type, limit. The range runs from the start of
    // the first day to the start of the day after the last, so a range from the 1st to the 15th
    // takes mDate >= the 1st and < the 16th, which covers the whole last day.
    statement.values << ReportSql::dayStart(m_from) << ReportSql::dayAfter(m_to);
    QString typeCondition;
    // Index 0 means all types. Any other entry's text is bound as mType, so combo entries must
    // match the stored type names.
    if (pedtType->currentIndex() > 0) {
        typeCondition = QStringLiteral(" AND mType = ?");
        statement.values << pedtType->currentText();
    }
    // The cap applies to the inner select: the newest rows by WholeNo, which the outer query then
    // reorders.
    statement.values << MostRows;
    // The newest documents of the period and type, listed oldest first: a
    // period long past lists its own, however many came after it. A document
    // saved without a person keeps "-1" there, which names nobody.
    statement.sql =
        S("SELECT CAST(DateText(h.mDate) AS VARCHAR(10)) AS RowDate, h.mNo AS BillNo, h.mType AS "
          "BillType, h.remark AS Remark, NULLIF(h.mMan, '-1') AS Man, h.mMoney AS Amount, CASE "
          "WHEN "
          "h.strikeFlag = 1 THEN '★' ELSE '' END AS Mark, CASE WHEN h.strikeFlag = 1 THEN 0 "
          "ELSE 1 END AS Counted, h.WholeNo AS WholeNo, h.mID AS DocID FROM (SELECT mID, mDate, "
          "mNo, mType, remark, mMan, mMoney, strikeFlag, WholeNo FROM DealHistory WHERE mDate >= ? "
          "AND mDate < ?") +
        typeCondition + S(" ORDER BY WholeNo DESC LIMIT ?) h ORDER BY h.WholeNo, h.mType, h.mNo");
    RunLedger(statement);
}

QString TFrmDealHistory::ExportName() const {
    return S("经营历程") + m_from.toString(QStringLiteral("yyyy-MM-dd")) + S("到") +
           m_to.toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList TFrmDealHistory::TitleLines() const {
    return {S("起始日期: ") + m_from.toString(QStringLiteral("yyyy-MM-dd")) + S(" 终止日期： ") +
                m_to.toString(QStringLiteral("yyyy-MM-dd")),
            QString()};
}

void TFrmDealHistory::Locate(int row) {
    const QString type = cellText(row, "BillType");
    const QString number = cellText(row, "BillNo");
    const QString rowId = cellText(row, "DocID");
    // The row ID is looked up as SaleID. An empty flag stops, and a nonzero flag picks the
    // cash-sale window.
    if (type == S("销售开单")) {
        if (!DocumentJump::checkRight(SaleRight))
            return;
        const QString flag =
            lookUp("SELECT SaleFlag FROM tabSales WHERE SaleID = ?", rowId.toLongLong());
        if (flag.isEmpty())
            return;
        const bool cash = flag.toInt() != 0;
        if (cash && !DocumentJump::checkRight(CashSaleRight))
            return;
        DocumentJump::openDocument(cash ? S("tbCurSaleClick") : S("tbSaleClick"), 0,
                                   cash ? "TfrmCurSaleBill" : "TfrmSaleBill", false,
                                   DocumentLoad::ById, rowId);
        return;
    }
    // A row whose type is neither a sale nor in Openers does nothing.
    for (const Opener& opener : Openers) {
        if (type != S(opener.type))
            continue;
        if (!DocumentJump::checkRight(opener.right))
            return;
        // Document kinds that go by row ID send it to the lookup as an integer, and an empty
        // answer means the document is gone. Orders have no lookup and load by their number
        // directly.
        QString argument = opener.byRowId ? rowId : number;
        if (opener.lookup) {
            argument = lookUp(opener.lookup,
                              opener.byRowId ? QVariant(rowId.toLongLong()) : QVariant(number));
            if (argument.isEmpty())
                return;
        }
        DocumentJump::openDocument(S(opener.handler), 0, opener.windowClass, opener.activeGetter,
                                   opener.load, argument);
        return;
    }
}
