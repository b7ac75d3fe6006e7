/*
 * Cash and bank journal: an opening-balance row for the chosen accounts, then each money line of
 * the period, with income and expense split out and a running balance. Both ShowAccount overloads
 * store the accounts, names and period, then call LoadJournal. LoadJournal writes the condition
 * panel and runs Statement through RunLedger. The layout's hidden Amount, Counted and RowKey
 * columns receive the statement's last three fields.
 */
#include "reports/MoneyJournal.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/Prompt.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/reports/ReportSql.h"

#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

LedgerLayout journalLayout() {
    LedgerLayout layout;
    layout.caption = S("现金银行明细账");
    layout.columns = {
        {"Seq", "序号", 50, LedgerColumn::Text, "序号"},
        {"RowDate", "时间", 90, LedgerColumn::Text, "时间"},
        {"Summary", "摘要", 200, LedgerColumn::Text, "摘要"},
        {"BankName", "帐户名称", 120, LedgerColumn::Text, {}},
        {"Income", "收入金额", 110, LedgerColumn::Money, "收入金额"},
        {"Expense", "支出金额", 110, LedgerColumn::Money, "支出金额"},
        {"Balance", "余额", 120, LedgerColumn::Money, "余额"},
        {"Amount", "Amount", 0, LedgerColumn::Hidden, {}},
        {"Counted", "Counted", 0, LedgerColumn::Hidden, {}},
        {"RowKey", "RowKey", 0, LedgerColumn::Hidden, {}},
    };
    // These are the indexes of the hidden Amount and Counted columns.
    layout.amountColumn = 7;
    layout.countedColumn = 8;
    layout.cellRuleFrom = 6;
    const QString yuan = QStringLiteral("￥,0.00");
    // The footers show a row count under column 0 and sums of income and expense. Under column 6
    // they show Income minus Expense, and the second format section puts the minus sign before ￥
    // for a negative result.
    layout.footers = {
        {0, LedgerFooter::Count, {}, nullptr, nullptr},
        {4, LedgerFooter::Sum, yuan, "Income", nullptr},
        {5, LedgerFooter::Sum, yuan, "Expense", nullptr},
        {6, LedgerFooter::Difference, QStringLiteral("￥,0.00;-￥,0.00"), "Income", "Expense"}};
    return layout;
}

} // namespace

TfrmMoney::TfrmMoney(QWidget* parent) : LedgerWindow(journalLayout(), parent) {
    const ReportConditions start = ReportConditions::currentMonth();
    m_from = start.from;
    m_to = start.to;
    m_ids = {-1};
    // The filter button is the journal's only way in; no refresh, no drill-down.
    hideButton(QStringLiteral("tbRefresh"));
    hideButton(QStringLiteral("tbLocate"));
}

void TfrmMoney::ShowAccount(const QString& ids, const QString& name, const QString& from,
                            const QString& to) {
    // An empty name gives an empty name list, which the panel shows as all accounts.
    ShowAccount(ReportLists::ids(ids), name.isEmpty() ? QStringList() : QStringList{name},
                ReportLists::day(from), ReportLists::day(to));
}

void TfrmMoney::ShowAccount(const QList<qint64>& ids, const QStringList& names, const QDate& from,
                            const QDate& to) {
    m_ids = ids;
    m_names = names;
    ReportLists::takePeriod(m_from, m_to, from, to);
    LoadJournal();
}

void TfrmMoney::ChooseRange() {
    TfrmQryCont dialog(this);
    dialog.SetMode(3);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    const ReportConditions& chosen = dialog.conditions();
    ShowAccount(chosen.accountIds, chosen.accountNames, chosen.from, chosen.to);
}

void TfrmMoney::LoadJournal() {
    const QString fromText = m_from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString toText = m_to.toString(QStringLiteral("yyyy-MM-dd"));
    panel()->setLines({m_names.isEmpty() ? S("所选帐户：(全部帐户)")
                                         : QString(S("所选帐户：") + ReportLists::shown(m_names)),
                       S("所选时间范围：从 [") + fromText + S("] 到 [") + toText + S("]")});
    RunLedger(Statement());
}

LedgerStatement TfrmMoney::Statement() const {
    const QVariantList ids = ReportLists::bound(m_ids);
    LedgerStatement statement;
    QVariantList& values = statement.values;
    // Values follow the placeholders: the opening row's date, summary and account names first,
    // then the opening subquery's date and ids, then the period bounds and ids. With more than one
    // name, the summary switches to the total wording.
    values << m_from.toString(QStringLiteral("yyyy-MM-dd"))
           << (m_names.size() > 1 ? S("『期初余额总计』") : S("『期初余额』"))
           << ReportLists::shown(m_names) << ReportSql::dayStart(m_from);
    // This sums every line before the from day for the chosen accounts. COALESCE makes it 0 when
    // there are none.
    QString opening =
        QStringLiteral("(SELECT COALESCE(SUM(m.SNumber), 0) FROM TabMoney m WHERE m.RecDate < ?") +
        ReportSql::andIn(QStringLiteral("m.BankID"), ids, values) + QLatin1Char(')');
    values << ReportSql::dayStart(m_from) << ReportSql::dayAfter(m_to);
    const QString rows =
        QStringLiteral(
            "SELECT 1, CAST(DateText(m.RecDate) AS VARCHAR(10)), CAST(m.Remark AS VARCHAR(255)), "
            "CAST(b.BankName AS VARCHAR(4000)), COALESCE(m.SNumber, 0), m.WholeNo, m.ID FROM "
            "TabMoney m LEFT JOIN tabBank b ON b.ID = m.BankID WHERE m.RecDate >= ? AND "
            "m.RecDate < ?") +
        ReportSql::andIn(QStringLiteral("m.BankID"), ids, values);
    // Sort 0 puts the opening row first, and the row number minus 1 gives it Seq 0. The window SUM
    // uses the same order as the final ORDER BY, so Balance runs down the shown rows. An opening
    // of 100 followed by +50 and -30 gives 100, 150 and 120, with -30 shown as an expense of 30.
    // An amount of zero falls into Expense as 0.
    statement.sql =
        QStringLiteral(
            "SELECT ROW_NUMBER() OVER (ORDER BY Sort, RowDate, WholeNo, RowKey) - 1 AS Seq, "
            "RowDate, Summary, BankName, CASE WHEN Amount > 0 THEN Amount END AS Income, CASE "
            "WHEN Amount > 0 THEN NULL ELSE ABS(Amount) END AS Expense, SUM(Amount) OVER (ORDER "
            "BY Sort, RowDate, WholeNo, RowKey ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
            "AS Balance, Amount, 1 AS Counted, RowKey FROM (SELECT 0 AS Sort, CAST(? AS "
            "VARCHAR(10)) AS RowDate, CAST(? AS VARCHAR(255)) AS Summary, CAST(? AS "
            "VARCHAR(4000)) AS BankName, ") +
        opening + QStringLiteral(" AS Amount, 0 AS WholeNo, 0 AS RowKey UNION ALL ") + rows +
        QStringLiteral(") r ORDER BY Sort, RowDate, WholeNo, RowKey");
    return statement;
}

QString TfrmMoney::ExportName() const {
    return ReportLists::shown(m_names) + S("现金银行流水帐 ") +
           m_from.toString(QStringLiteral("yyyy-MM-dd")) + S("到") +
           m_to.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TfrmMoney::ReportName() const {
    return S("流水帐 ");
}
