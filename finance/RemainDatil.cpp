/*
 * Shows the ledger of customers' or suppliers' balances on account over a period. An opening row
 * comes first, built from monthly summaries plus the early-month movements; after it, each
 * tabRemain movement appears as income or expense with a running balance computed in SQL.
 * ShowClient and ChooseRange set the parties, names, kind and period and then call Reload. Reload
 * refreshes the condition panel, takes Opening and runs the statement built from it. The footers
 * come from a second, simpler query bound to the same filter. Locate opens the document named in a
 * row's remark by matching its words against a fixed table.
 */
#include "finance/RemainDatil.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/reports/ReportConditions.h"
#include "core/reports/ReportSql.h"
#include "core/schema/RemainMonths.h"
#include "core/shell/DocumentJump.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

using RL = QVariantList;

LedgerLayout remainLayout() {
    LedgerLayout layout;
    layout.caption = S("结余款明细账");
    layout.columns = {
        {"Seq", "序号", 50, LedgerColumn::Text, "序号"},
        {"RowDate", "时间", 90, LedgerColumn::Text, "时间"},
        {"ClientName", "客户名称", 150, LedgerColumn::Text, "客户名称"},
        {"Summary", "摘要", 220, LedgerColumn::Text, "摘要"},
        {"Income", "收入金额", 110, LedgerColumn::Money, "收入金额"},
        {"Expense", "支出金额", 110, LedgerColumn::Money, "支出金额"},
        {"Balance", "余额", 120, LedgerColumn::Money, "余额"},
        {"Amount", "Amount", 0, LedgerColumn::Hidden, {}},
        {"Counted", "Counted", 0, LedgerColumn::Hidden, {}},
        {"WholeNo", "WholeNo", 0, LedgerColumn::Hidden, {}},
        {"RowKey", "RowKey", 0, LedgerColumn::Hidden, {}},
    };
    // These indices count from zero in the column list above: 7 is the hidden Amount column and 8
    // is Counted. Inserting a column before them shifts both.
    layout.amountColumn = 7;
    layout.countedColumn = 8;
    // "余额" is red by its own figure; every other cell by the row's amount.
    layout.cellRuleFrom = 6;
    // The count sits under the sequence column, and the sums sit under columns 4 and 5, taken from
    // the footer query's Income and Expense fields.
    layout.footers = {
        {0, LedgerFooter::Count, {}, nullptr, nullptr},
        {4, LedgerFooter::Sum, QStringLiteral("￥,0.00"), "Income", nullptr},
        {5, LedgerFooter::Sum, QStringLiteral("￥,0.00;-￥,0.00"), "Expense", nullptr}};
    return layout;
}

// Where a remark leads: the words the remark contains, the open handler, the
// window, and how the number reaches it. The first six are the words a
// remark was meant to carry; the last three are what the bills write.
struct RemarkTarget {
    const char* word;
    const char* handler;
    const char* windowClass;
    DocumentLoad load;
    const char* idByNumber; // ShowBill: the statement turning the number into the bill's ID
};

// The table is searched in order and the first entry whose word the remark contains wins. An
// earlier, shorter word therefore hides later entries that contain it. ShowBill entries need the
// number turned into an ID; ByNo entries pass the number itself.
const RemarkTarget Targets[] = {
    {"预付款", "dxbtPayRemainClick", "TFrmpayRemain", DocumentLoad::ByNo, nullptr},
    {"预收款", "dxBarButton15Click", "TFrmRemain", DocumentLoad::ByNo, nullptr},
    {"采购付款", "ntPayClick", "TfrmPayWin", DocumentLoad::ShowBill,
     "SELECT ID FROM tabPay WHERE PayNo = ? AND ExchOrigin = 0"},
    {"销售收款", "ntAcceptClick", "TfrmReceive", DocumentLoad::ShowBill,
     "SELECT ID FROM tabReceive WHERE RecNo = ? AND ExchOrigin = 0"},
    {"采购退货", "tbComeInBackClick", "TfrmComeInBackBill", DocumentLoad::ByNo, nullptr},
    {"销售退货", "tbSaleBackClick", "TfrmSaleBackBill", DocumentLoad::ByNo, nullptr},
    {"收款单[", "ntAcceptClick", "TfrmReceive", DocumentLoad::ShowBill,
     "SELECT ID FROM tabReceive WHERE RecNo = ? AND ExchOrigin = 0"},
    {"付款单[", "ntPayClick", "TfrmPayWin", DocumentLoad::ShowBill,
     "SELECT ID FROM tabPay WHERE PayNo = ? AND ExchOrigin = 0"},
    {"结余款录入单[", "dxbtPayRemainClick", "TFrmpayRemain", DocumentLoad::ByNo, nullptr},
};

} // namespace

TfrmRemainDatil::TfrmRemainDatil(QWidget* parent) : LedgerWindow(remainLayout(), parent) {
    // Before any choice: the current month and a party list that names
    // nobody, so a refresh shows one opening row of 0.
    const ReportConditions start = ReportConditions::currentMonth();
    m_from = start.from;
    m_to = start.to;
    m_ids = {-1};
}

void TfrmRemainDatil::SetKind(int kind) {
    // Any value other than 1 becomes kind 0, the customers.
    m_kind = kind == 1 ? 1 : 0;
    setWindowTitle(m_kind == 1 ? S("预付款明细账") : S("预收款明细账"));
}

void TfrmRemainDatil::ShowClient(const QString& ids, const QString& name, const QString& from,
                                 const QString& to, int kind) {
    // An empty name gives an empty name list, so the panel shows the all-parties text even when
    // IDs were given. The opening row's name follows the IDs instead.
    ShowClient(ReportLists::ids(ids), name.isEmpty() ? QStringList() : QStringList{name},
               ReportLists::day(from), ReportLists::day(to), kind);
}

void TfrmRemainDatil::ShowClient(const QList<qint64>& ids, const QStringList& names,
                                 const QDate& from, const QDate& to, int kind) {
    m_ids = ids;
    m_names = names;
    m_kind = kind == 1 ? 1 : 0;
    ReportLists::takePeriod(m_from, m_to, from, to);
    Reload();
}

void TfrmRemainDatil::ChooseRange() {
    TfrmQryCont dialog(this);
    // Kind 1 (suppliers) opens the dialog in mode 0, and kind 0 in mode 1.
    dialog.SetMode(m_kind == 1 ? 0 : 1);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    const ReportConditions& chosen = dialog.conditions();
    const bool suppliers = m_kind == 1;
    QStringList names = suppliers ? chosen.supplierNames : chosen.clientNames;
    // Apostrophes are stripped from the chosen names before they reach the panel, the page headers
    // and the export name.
    names.replaceInStrings(QStringLiteral("'"), QString());
    ShowClient(suppliers ? chosen.supplierIds : chosen.clientIds, names, chosen.from, chosen.to,
               m_kind);
}

void TfrmRemainDatil::Reload() {
    const QString chosen = m_kind == 1 ? S("所选供应商：") : S("所选客户：");
    const QString all = m_kind == 1 ? S("(全部供应商)") : S("(全部客户)");
    panel()->setLines({chosen + (m_names.isEmpty() ? all : ReportLists::shown(m_names)),
                       S("所选时间范围：从 [") + fromText() + S("] 到 [") + toText() + S("]")});
    // When Opening fails it returns nullopt, and the statement is built without the opening row.
    RunLedger(Statement(Opening()));
}

std::optional<Money> TfrmRemainDatil::Opening() const {
    // The kept months before the start's month, then the movements of that
    // month before the start: a handful of rows per party however long the
    // history.
    const RL ids = ReportLists::bound(m_ids);
    // For a start on the 15th, this sums the kept months before that month and then the movements
    // from the 1st up to, but not including, the 15th.
    const QDate monthStart(m_from.year(), m_from.month(), 1);
    QVariantList values{m_kind, RemainMonths::monthOf(m_from)};
    QString sql = QStringLiteral("SELECT COALESCE(SUM(q.Amount), 0) FROM (SELECT m.SNumber AS "
                                 "Amount FROM tabRemainMonth m JOIN tabClient c ON c.ID = "
                                 "m.ClientID WHERE c.CSFlag = ? AND m.Month < ?");
    // andIn appends its placeholders and pushes their values in place. The values must therefore
    // follow the SQL order: kind, month, ids, then kind, the two days and the ids again.
    sql += ReportSql::andIn(QStringLiteral("m.ClientID"), ids, values);
    values << m_kind << ReportSql::dayStart(monthStart) << ReportSql::dayStart(m_from);
    sql += QStringLiteral(" UNION ALL SELECT r.SNumber FROM tabRemain r JOIN tabClient c ON c.ID "
                          "= r.ClientID WHERE c.CSFlag = ? AND r.RecDate >= ? AND r.RecDate < ?");
    sql += ReportSql::andIn(QStringLiteral("r.ClientID"), ids, values);
    sql += QStringLiteral(") q");
    DataQuery query(dmPublic->acnDB);
    // COALESCE turns a sum over no rows into 0, so only a refused query or a missing row gives
    // nullopt.
    if (!TdmPublic::ExecQuery(query, sql, values, 1) || query.eof())
        return std::nullopt;
    return query.money(0);
}

LedgerStatement TfrmRemainDatil::Statement(const std::optional<Money>& opening) const {
    LedgerStatement statement;
    QVariantList& values = statement.values;
    QString rows;
    // Sort 0 keeps the opening row first. The casts give the UNION's first branch the column types
    // the movement rows must match.
    if (opening) {
        const QString name = m_ids.isEmpty() ? (m_kind == 1 ? S("全部供应商") : S("全部客户"))
                                             : ReportLists::shown(m_names);
        values << fromText() << name << S("『起初余额』") << opening->toVariant();
        rows = QStringLiteral(
            "SELECT 0 AS Sort, CAST(? AS VARCHAR(10)) AS RowDate, CAST(? AS VARCHAR(4000)) AS "
            "ClientName, CAST(? AS VARCHAR(255)) AS Summary, CAST(? AS NUMERIC(19,4)) AS Amount, 0 "
            "AS WholeNo, 0 AS RowKey UNION ALL ");
    }
    // The period's movements of the kind's parties, found by their day
    // (IX_tabRemain_Day).
    auto movements = [this](QVariantList& bound) -> QString {
        // The end bound is the day after m_to compared with <, so movements late on the last day
        // are included.
        bound << m_kind << ReportSql::dayStart(m_from) << ReportSql::dayAfter(m_to);
        return QStringLiteral(" FROM tabRemain r JOIN tabClient c ON c.ID = r.ClientID WHERE "
                              "c.CSFlag = ? AND r.RecDate >= ? AND r.RecDate < ?") +
               ReportSql::andIn(QStringLiteral("r.ClientID"), ReportLists::bound(m_ids), bound);
    };
    // The movements take Sort 1, and a missing amount or WholeNo counts as 0.
    rows += QStringLiteral("SELECT 1, CAST(DateText(r.RecDate) AS VARCHAR(10)), CAST(c.ClientName "
                           "AS VARCHAR(4000)), CAST(r.Remark AS VARCHAR(255)), "
                           "COALESCE(r.SNumber, 0), COALESCE(r.WholeNo, 0), r.ID");
    rows += movements(values);
    // A movement goes by its sign: up under "收入金额", down under "支出金额"
    // without its sign; the opening row shows 0 in both and its amount as
    // the balance.
    const QString order = QStringLiteral("ORDER BY Sort, RowDate, WholeNo, RowKey");
    // The row number and the running sum share one order, so Seq and Balance follow the displayed
    // rows. The minus one makes the opening row Seq 0. Example: opening 100, then +50 and -30,
    // gives Income 50 and Expense 30, and Balances 100, 150 and 120.
    statement.sql =
        QStringLiteral("SELECT ROW_NUMBER() OVER (") + order +
        QStringLiteral(
            ") - 1 AS Seq, RowDate, ClientName, Summary, CASE WHEN Sort = 0 THEN 0 "
            "WHEN Amount > 0 THEN Amount END AS Income, CASE WHEN Sort = 0 THEN 0 "
            "WHEN Amount > 0 THEN NULL ELSE -Amount END AS Expense, SUM(Amount) OVER (") +
        order +
        QStringLiteral(" ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS Balance, Amount, 1 "
                       "AS Counted, WholeNo, RowKey FROM (") +
        rows + QStringLiteral(") r ") + order;
    // The footers count the rows and sum the two columns without the running
    // balance and its order: one pass that reads no remark.
    QVariantList& sums = statement.footerValues;
    const QString amount = QStringLiteral("COALESCE(r.SNumber, 0)");
    // The opening row adds one to the count and nothing to either sum. The movement filter is
    // bound a second time into footerValues.
    statement.footerSql =
        (opening ? QStringLiteral("SELECT 1 AS Counted, 0 AS Income, 0 AS Expense UNION ALL ")
                 : QString()) +
        QStringLiteral("SELECT 1 AS Counted, CASE WHEN ") + amount + QStringLiteral(" > 0 THEN ") +
        amount + QStringLiteral(" END AS Income, CASE WHEN ") + amount +
        QStringLiteral(" > 0 THEN NULL ELSE -") + amount + QStringLiteral(" END AS Expense");
    statement.footerSql += movements(sums);
    return statement;
}

QString TfrmRemainDatil::ExportName() const {
    // One name for both kinds, as the clerks know it.
    return ReportLists::shown(m_names) + S("预付款流水帐 ") + fromText() + S("到") + toText();
}

QString TfrmRemainDatil::ReportName() const {
    // The trailing space is part of the name.
    return (m_kind == 1 ? S("预付款明细账 ") : S("预收款明细账 "));
}

QStringList TfrmRemainDatil::TitleLines() const {
    return {S("起始日期: ") + fromText() + S(" 终止日期： ") + toText(), QString()};
}

void TfrmRemainDatil::Locate(int row) {
    const QString remark = cellText(row, "Summary");
    const int open = remark.indexOf(QLatin1Char('['));
    const int close = remark.indexOf(QLatin1Char(']'));
    // A remark without brackets, or with nothing between them, opens nothing.
    if (open < 0 || close <= open + 1)
        return;
    // Takes the text between the first '[' and the first ']': a remark ending "[X1]" gives X1.
    const QString number = remark.mid(open + 1, close - open - 1);
    for (const RemarkTarget& target : Targets) {
        if (!remark.contains(S(target.word)))
            continue;
        QString argument = number;
        if (target.idByNumber) {
            DataQuery query(dmPublic->acnDB);
            // A number that matches no row with ExchOrigin 0 ends the lookup without opening
            // anything or trying later targets.
            if (!TdmPublic::ExecQuery(query, QString::fromLatin1(target.idByNumber), {number}, 1) ||
                query.eof())
                return;
            argument = query.text(0);
        }
        DocumentJump::openDocument(QString::fromLatin1(target.handler), 0, target.windowClass,
                                   false, target.load, argument);
        return;
    }
}
