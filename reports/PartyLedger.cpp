/*
 * Builds the shared parts of the payables and receivables ledger windows: a column layout made
 * from a party kind's words, and SQL that puts an opening-balance row before the period's rows and
 * adds a running balance. A PartyLedger keeps the chosen parties and period. ShowParty stores them
 * and calls LoadLedger, which writes the condition panel lines and runs the statement the
 * subclass's Statement() returns. ChooseRange passes the query dialog's supplier or client choice
 * into the same ShowParty path.
 */
#include "reports/PartyLedger.h"

#include "core/platform/Prompt.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

LedgerLayout partyLayout(const PartyLedger::Words& words) {
    LedgerLayout layout;
    layout.caption = S(words.caption);
    const QString party = S(words.party);
    const QString number = party + S("编号");
    const QString name = party + S("名称");
    layout.columns = {
        {"RowDate", "时间", 80, LedgerColumn::Text, "时间"},
        {"ClientNo", number, 70, LedgerColumn::Text, number},
        {"ClientName", name, 120, LedgerColumn::Text, name},
        {"Summary", "摘要", 120, LedgerColumn::Text, "摘要"},
        {"BillNo", "单据号", 120, LedgerColumn::Text, "单据号"},
        {"DebitAmount", S(words.debit), 120, LedgerColumn::Money, S(words.debit)},
        {"CreditAmount", S(words.credit), 120, LedgerColumn::Money, S(words.credit)},
        {"Balance", "期末结余", 120, LedgerColumn::Money, "期末结余"},
        {"Amount", "Amount", 0, LedgerColumn::Hidden, {}},
        {"Counted", "Counted", 0, LedgerColumn::Hidden, {}},
        {"WholeNo", "WholeNo", 0, LedgerColumn::Hidden, {}},
        {"Sort", "Sort", 0, LedgerColumn::Hidden, {}},
        {"Kind", "Kind", 0, LedgerColumn::Hidden, {}},
        {"RowKey", "RowKey", 0, LedgerColumn::Hidden, {}},
    };
    // These indices count from zero in the column list above and must stay in step with the SELECT
    // order of PartyLedgerStatement: 8 is the hidden Amount, 9 the hidden Counted and 7 the
    // Balance. The footers sit under columns 0, 5 (DebitAmount) and 6 (CreditAmount).
    layout.amountColumn = 8;
    layout.countedColumn = 9;
    layout.cellRuleFrom = 7;
    const QString yuan = QStringLiteral("￥,0.00");
    layout.footers = {{0, LedgerFooter::Count, {}, nullptr, nullptr},
                      {5, LedgerFooter::Sum, yuan, "DebitAmount", nullptr},
                      {6, LedgerFooter::Sum, yuan, "CreditAmount", nullptr}};
    return layout;
}

// A row's amount as debit or credit, by its Debit mark.
QString sideColumns() {
    // Debit 1 always shows as debit, Debit 0 always as credit, and Debit 2 goes by sign. Example:
    // Debit 2 with Amount -50 fails the test, so DebitAmount is NULL and CreditAmount is 50; with
    // Amount 30 the row gets DebitAmount 30.
    const QString debit = QStringLiteral("Debit = 1 OR (Debit = 2 AND Amount > 0)");
    return QStringLiteral("CASE WHEN ") + debit +
           QStringLiteral(" THEN Amount END AS DebitAmount, CASE WHEN ") + debit +
           QStringLiteral(" THEN NULL ELSE ABS(Amount) END AS CreditAmount");
}

} // namespace

LedgerStatement PartyLedgerStatement(const QString& openingName, const QDate& from,
                                     const QString& openingAmount,
                                     const QVariantList& openingValues, const QString& rows,
                                     const QVariantList& rowValues) {
    const QString sides = sideColumns();
    // The opening row takes its date, name and summary from the first three placeholders. It uses
    // Debit 2, so the sign of the opening amount picks its side. The FROM text is kept in one
    // string so the footer statement can reuse it with the same placeholder order.
    const QString listed =
        QStringLiteral(
            " FROM (SELECT 0 AS Sort, CAST(? AS VARCHAR(10)) AS RowDate, CAST('' AS "
            "VARCHAR(255)) AS ClientNo, CAST(? AS VARCHAR(4000)) AS ClientName, CAST(? AS "
            "VARCHAR(255)) AS Summary, CAST('' AS VARCHAR(255)) AS BillNo, ") +
        openingAmount +
        QStringLiteral(" AS Amount, 2 AS Debit, 0 AS WholeNo, 0 AS Kind, 0 AS RowKey UNION ALL ") +
        rows + QStringLiteral(") r");
    LedgerStatement statement;
    // Each Balance is the sum of Amount over every row up to and including the current one, in the
    // same order the result is sorted, so the opening amount is carried into every later balance.
    statement.sql = QStringLiteral("SELECT RowDate, ClientNo, ClientName, Summary, BillNo, ") +
                    sides +
                    QStringLiteral(", SUM(Amount) OVER (ORDER BY Sort, RowDate, WholeNo, Kind, "
                                   "RowKey ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS "
                                   "Balance, Amount, 1 AS Counted, WholeNo, Sort, Kind, RowKey") +
                    listed + QStringLiteral(" ORDER BY Sort, RowDate, WholeNo, Kind, RowKey");
    // Values follow the placeholders in text order: the three of the opening row, then those
    // inside openingAmount, then those of rows. sideColumns adds none.
    statement.values << from.toString(QStringLiteral("yyyy-MM-dd")) << openingName
                     << S("『期初金额』");
    statement.values += openingValues;
    statement.values += rowValues;
    // The footers count and sum the same rows, without the running balance
    // and its order over the whole period.
    statement.footerSql =
        QStringLiteral("SELECT ") + sideColumns() + QStringLiteral(", 1 AS Counted") + listed;
    // Both statements share the FROM text, so one list of values fits both.
    statement.footerValues = statement.values;
    return statement;
}

// Unlike PartyLedgerStatement, this adds no placeholders of its own; any values belong to
// openingAmount and then amounts, in that order.
QString PartyLedgerFooter(const QString& openingAmount, const QString& amounts) {
    return QStringLiteral("SELECT ") + sideColumns() +
           QStringLiteral(", 1 AS Counted FROM (SELECT ") + openingAmount +
           QStringLiteral(" AS Amount, 2 AS Debit UNION ALL ") + amounts + QStringLiteral(") r");
}

PartyLedger::PartyLedger(const Words& words, QWidget* parent)
    : LedgerWindow(partyLayout(words), parent), m_words(words) {
    // Before any choice: the current month and a list that names nobody, so
    // a refresh shows one opening row of 0.
    const ReportConditions start = ReportConditions::currentMonth();
    m_from = start.from;
    m_to = start.to;
    m_ids = {-1};
}

void PartyLedger::ShowParty(const QString& ids, const QString& name, const QString& from,
                            const QString& to) {
    // An empty name gives an empty name list, which LoadLedger shows as all parties.
    ShowParty(ReportLists::ids(ids), name.isEmpty() ? QStringList() : QStringList{name},
              ReportLists::day(from), ReportLists::day(to));
}

void PartyLedger::ShowParty(const QList<qint64>& ids, const QStringList& names, const QDate& from,
                            const QDate& to) {
    m_ids = ids;
    m_names = names;
    ReportLists::takePeriod(m_from, m_to, from, to);
    LoadLedger();
}

QString PartyLedger::openingName() const {
    // An empty ID list means all parties, so the opening row reads 全部 plus the party word instead
    // of any names.
    return m_ids.isEmpty() ? QString(S("全部") + S(m_words.party)) : ReportLists::shown(m_names);
}

void PartyLedger::LoadLedger() {
    const QString chosen = S("所选") + S(m_words.party) + S("：");
    panel()->setLines({m_names.isEmpty() ? QString(chosen + S("(全部") + S(m_words.party) + S(")"))
                                         : QString(chosen + ReportLists::shown(m_names)),
                       S("所选时间范围：从 [") + fromText() + S("] 到 [") + toText() + S("]")});
    RunLedger(Statement());
}

void PartyLedger::ChooseRange() {
    TfrmQryCont dialog(this);
    dialog.SetMode(m_words.filterMode);
    // Cancelling leaves the parties and period unchanged and loads nothing.
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    const ReportConditions& chosen = dialog.conditions();
    // Filter mode 0 takes the dialog's supplier lists; any other mode takes its client lists.
    const bool suppliers = m_words.filterMode == 0;
    ShowParty(suppliers ? chosen.supplierIds : chosen.clientIds,
              suppliers ? chosen.supplierNames : chosen.clientNames, chosen.from, chosen.to);
}

QStringList PartyLedger::TitleLines() const {
    return {S("起始日期: ") + fromText() + S(" 终止日期： ") + toText(), QString()};
}
