/*
 * Builds an aging table of open receivables or payables for each chosen client or supplier.
 * ShowAnalysis resets the window, lays out headers, rows and the column menu and sizes m_matrix;
 * Compute then fills it from two grouped queries, adding open document amounts and subtracting
 * their settlement lines by age group and party. FillGrid writes the party rows and per-party
 * totals, and ShowTotalsFor fills the total and percentage rows for all parties or for the one
 * picked in the scope combo. Preview, print and PDF hand the grid and the memo lines to
 * GridPrinter.
 */
#include "reports/ShwBillAnaly.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportConditions.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/GridPrinter.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Ten age groups: 0 is not yet due, 1..8 lie between limits and 9 is beyond the last limit; row 10
// of m_matrix holds each party's total.
constexpr int Buckets = 10;
constexpr int TotalRow = 10;
const QColor OddRow(206, 250, 245);

// The age group of an open amount from its due date, grouped by party and
// group in the database: one statement per source however many parties
// are chosen. An age of at most L days before the cut-off is a due date on
// or after the cut-off day less L days, so each group is one comparison
// with a bound day.
QString bucketed(const QString& rows, const QDate& cutOff, const QList<int>& limits,
                 QVariantList& values, const QVariantList& rowValues) {
    // The WHENs are tested in order and the first one met wins. With cut-off day D and limits 0,
    // 30, 60, a due date of D-45 fails D and D-30, meets D-60 and lands in group 2; a date before
    // every bound falls to ELSE 9.
    QString cases = QStringLiteral("CASE");
    for (int i = 0; i < Buckets; ++i) {
        cases += QStringLiteral(" WHEN Due >= ? THEN ") + QString::number(i);
        // A missing limit counts as 0, so its bound is the cut-off day itself.
        values << ReportSql::dayStart(cutOff.addDays(-limits.value(i)));
    }
    // The bound days come first because their placeholders precede those of the inner row query in
    // the statement text.
    values += rowValues;
    return QStringLiteral("SELECT K, B, SUM(Amount) FROM (SELECT K, ") + cases +
           QStringLiteral(" ELSE 9 END AS B, Amount FROM (") + rows +
           QStringLiteral(") a) q GROUP BY K, B");
}

} // namespace

TfrmBillAnaly::TfrmBillAnaly(QWidget* parent) : QWidget(parent) {
    // The window frees itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    m_columnMenu = new QMenu(this);
    struct Button {
        const char* name;
        const char* text;
        std::function<void()> run;
    };
    // The column button has no click action; its menu pops up at once instead.
    const Button buttons[] = {{"tbVisible", "列可视选择", nullptr},
                              {"tbPreview", "打印预览", [this] { tbPreviewClick(); }},
                              {"tbPrint", "打印", [this] { tbPrintClick(); }}};
    for (const Button& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(S(b.text));
        button->setToolTip(S(b.text));
        button->setAutoRaise(true);
        if (b.run)
            connect(button, &QToolButton::clicked, this, b.run);
        bar->addWidget(button);
        m_buttons << button;
    }
    this->button(QStringLiteral("tbVisible"))->setMenu(m_columnMenu);
    this->button(QStringLiteral("tbVisible"))->setPopupMode(QToolButton::InstantPopup);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("cbScope"));
    m_scope->setMinimumWidth(160);
    bar->addWidget(m_scope);
    bar->addStretch(1);
    outer->addLayout(bar);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("moRemark"));
    m_memo->setReadOnly(true);
    m_memo->setFixedHeight(48);
    outer->addWidget(m_memo);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("sgBillAnaly"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click on the grid opens the same column menu.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_columnMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
    outer->addWidget(m_grid, 1);

    // Clearing and refilling the combo in ShowAnalysis emits index changes; m_scopeLive keeps them
    // from hiding rows or reading totals before the matrix is built.
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_scopeLive)
            cbScopeChange(index);
    });
    resize(900, 420);
}

QToolButton* TfrmBillAnaly::button(const QString& name) const {
    for (QToolButton* b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// With limits 0, 30, 60, ..., group 1 reads "1至30天", group 2 reads "31至60天", and group 9 reads
// from the ninth limit plus one.
QString TfrmBillAnaly::BucketCaption(int bucket, const QList<int>& limits) {
    if (bucket == 0)
        return S("未过期");
    if (bucket == 9)
        return S("%1天以上").arg(limits.value(8) + 1);
    // The first group past the due date reads from day 1, whatever the
    // first limit is.
    const int low = bucket == 1 ? 1 : limits.value(bucket - 1) + 1;
    return S("%1至%2天").arg(low).arg(limits.value(bucket));
}

void TfrmBillAnaly::ShowAnalysis(bool payable, const QList<qint64>& ids, const QStringList& ranges,
                                 const QStringList& limits, const QStringList& names,
                                 const QDateTime& cutOff) {
    m_payable = payable;
    m_cutOff = cutOff;
    m_ids = ids;
    // Turned off before the combo is cleared and turned back on only after the table is complete.
    m_scopeLive = false;
    m_scope->clear();
    const QString caption = payable ? S("应付帐款帐龄分析") : S("应收帐款帐龄分析");
    setWindowTitle(caption);
    m_memo->setPlainText(caption + QLatin1Char('\n') + S("截止日期: ") +
                         cutOff.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_memo->moveCursor(QTextCursor::Start);
    m_limits.clear();
    for (const QString& text : limits)
        m_limits << text.trimmed().toInt();

    const int parties = int(ids.size());
    m_grid->clear();
    m_grid->setColumnCount(int(ranges.size()) + 2);
    // Below the party rows sit the total row (index parties) and the percentage row (index parties
    // + 1).
    m_grid->setRowCount(parties + 2);
    auto cell = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        m_grid->setItem(row, column, item);
        return item;
    };
    auto head = [this](int column, const QString& text) {
        m_grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    };
    head(0, payable ? S("供应商名称") : S("客户名称"));
    m_scope->addItem(S("全部"));
    // Combo entry j + 1 stands for party j; entry 0 means all parties.
    for (int j = 0; j < parties; ++j) {
        cell(j, 0, names.value(j));
        m_scope->addItem(names.value(j));
    }
    cell(parties, 0, S("合计"));
    cell(parties + 1, 0, S("比率%"));
    m_columnMenu->clear();
    for (int i = 0; i < Buckets; ++i) {
        const QString text = BucketCaption(i, m_limits);
        head(i + 1, text);
        QAction* item = m_columnMenu->addAction(text);
        item->setCheckable(true);
        item->setChecked(true);
        // Hiding a group sets its column width to 0; showing it again gives width 68, not the 90
        // set below.
        connect(item, &QAction::toggled, this,
                [this, i](bool shown) { m_grid->setColumnWidth(i + 1, shown ? 68 : 0); });
    }
    head(Buckets + 1, S("合计"));
    m_grid->setColumnWidth(0, 150);
    for (int column = 1; column < m_grid->columnCount(); ++column)
        m_grid->setColumnWidth(column, 90);
    for (int row = 0; row < parties; ++row)
        m_grid->setRowHeight(row, 20);

    // Eleven rows (ten groups plus the total) by parties + 1 columns, the last of which sums all
    // parties; amount() reads the matrix the same way.
    m_matrix = QVector<QVector<Money>>(11, QVector<Money>(parties + 1));
    if (Compute()) {
        FillGrid();
    } else {
        // No party rows: a table of zeros would read as "nothing owed".
        m_grid->setRowCount(0);
    }
    // The name column on the button face; data rows alternate.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            // Cells never written get an empty item here, so every cell takes the styling below.
            QTableWidgetItem* item = m_grid->item(row, column);
            if (!item)
                item = cell(row, column, QString());
            if (column == 0) {
                item->setBackground(palette().button());
                item->setForeground(QColor(Qt::darkBlue));
            } else {
                // Even rows stay white and odd rows take the tint.
                item->setBackground(row % 2 ? OddRow : QColor(Qt::white));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    m_scopeLive = true;
    m_scope->setCurrentIndex(0);
}

// Runs one grouped statement and adds each sum into m_matrix when sign > 0, or subtracts it
// otherwise. A failed read logs the statement and clears *ok; rows for a party that was not
// chosen, or for a group outside 0..9, are skipped.
void TfrmBillAnaly::addAmounts(const QString& statement, const QVariantList& values, int sign,
                               bool* ok) {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1)) {
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + statement);
        *ok = false;
        return;
    }
    for (; !query.eof(); query.next()) {
        const int party = m_partyIndex.value(query.int64(0), -1);
        const int bucket = query.integer(1);
        if (party < 0 || bucket < 0 || bucket >= Buckets)
            continue;
        const Money amount = query.money(2);
        m_matrix[bucket][party] += sign > 0 ? amount : -amount;
    }
}

bool TfrmBillAnaly::Compute() {
    // Open documents (not settled, not reversed) dated up to the cut-off day,
    // less every settlement line of them whatever its own date.
    const QVariant after = ReportSql::dayAfter(m_cutOff.date());
    const QVariantList ids = ReportLists::bound(m_ids);
    QString documents;
    QString settled;
    QVariantList documentValues{after};
    QVariantList settledValues{after};
    if (m_payable) {
        documents = QStringLiteral("SELECT c.SupplyID AS K, c.PayDate AS Due, "
                                   "c.PayNum AS Amount FROM tabComeIn c WHERE c.InDate < ? AND "
                                   "c.FinFlag = 0 AND ") +
                    ReportSql::counted(QStringLiteral("c")) +
                    ReportSql::andIn(QStringLiteral("c.SupplyID"), ids, documentValues);
        settled = QStringLiteral("SELECT p.SupplyID AS K, c.PayDate AS Due, "
                                 "b.PayIt AS Amount FROM tabPaySub b JOIN tabPay p ON p.ID = "
                                 "b.PayID JOIN tabComeIn c ON c.ComeInID = b.ComeInID WHERE "
                                 "c.InDate < ? AND c.FinFlag = 0 AND ") +
                  ReportSql::counted(QStringLiteral("c")) +
                  ReportSql::andIn(QStringLiteral("p.SupplyID"), ids, settledValues);
    } else {
        documents = QStringLiteral("SELECT s.ClientID AS K, s.RecDate AS Due, "
                                   "s.RecNum AS Amount FROM tabSales s WHERE s.SaleTime < ? AND "
                                   "s.FinFlag = 0 AND ") +
                    ReportSql::counted(QStringLiteral("s")) +
                    ReportSql::andIn(QStringLiteral("s.ClientID"), ids, documentValues);
        settled = QStringLiteral("SELECT r.ClientID AS K, s.RecDate AS Due, "
                                 "b.ReceiveIt AS Amount FROM tabReceiveSub b JOIN tabReceive r ON "
                                 "r.ID = b.RecID JOIN tabSales s ON s.SaleID = b.SaleID WHERE "
                                 "s.SaleTime < ? AND s.FinFlag = 0 AND ") +
                  ReportSql::counted(QStringLiteral("s")) +
                  ReportSql::andIn(QStringLiteral("r.ClientID"), ids, settledValues);
    }
    // Maps each chosen ID to its column; with a repeated ID the later index wins.
    m_partyIndex.clear();
    for (int j = 0; j < m_ids.size(); ++j)
        m_partyIndex.insert(m_ids[j], j);
    bool ok = true;
    QVariantList values;
    const QString first = bucketed(documents, m_cutOff.date(), m_limits, values, documentValues);
    addAmounts(first, values, +1, &ok);
    // bucketed appends to values, so the list is emptied before the second statement.
    values.clear();
    const QString second = bucketed(settled, m_cutOff.date(), m_limits, values, settledValues);
    // Settlements are read only when the documents were, so ok ends false on the first failure.
    if (ok)
        addAmounts(second, values, -1, &ok);
    return ok;
}

QString TfrmBillAnaly::cellFigure(Money value) const {
    // Width 10 with two decimals: 1234.5 becomes "   1234.50".
    return QString::asprintf("%10.2f", value.toDouble());
}

QString TfrmBillAnaly::ratio(Money part, Money whole) const {
    // A zero whole shows "      0.00%" instead of dividing; otherwise a part of 250 in a whole of
    // 1000 gives "     25.00%".
    if (whole == Money())
        return QString::asprintf("%10.2f", 0.0) + QLatin1Char('%');
    return QString::asprintf("%10.2f", part.toDouble() * 100.0 / whole.toDouble()) +
           QLatin1Char('%');
}

void TfrmBillAnaly::FillGrid() {
    const int parties = int(m_ids.size());
    auto put = [this](int row, int column, const QString& text) {
        if (QTableWidgetItem* item = m_grid->item(row, column))
            item->setText(text);
        else
            m_grid->setItem(row, column, new QTableWidgetItem(text));
    };
    // The total row, including the all-parties column, is reset first so a repeated fill does not
    // add onto old totals.
    for (int j = 0; j <= parties; ++j)
        m_matrix[TotalRow][j] = Money();
    for (int j = 0; j < parties; ++j) {
        for (int i = 0; i < Buckets; ++i) {
            m_matrix[TotalRow][j] += m_matrix[i][j];
            put(j, i + 1, cellFigure(m_matrix[i][j]));
        }
        put(j, Buckets + 1, cellFigure(m_matrix[TotalRow][j]));
    }
    // The last column sums each group and the total over all parties, giving what the "全部" scope
    // shows.
    for (int k = 0; k <= TotalRow; ++k) {
        Money all;
        for (int j = 0; j < parties; ++j)
            all += m_matrix[k][j];
        m_matrix[k][parties] = all;
    }
    ShowTotalsFor(-1);
}

// Fills the total and percentage rows from one matrix column, where -1 takes the all-parties
// column. Group k goes to grid column k + 1, so the overall total lands in the last column, with a
// percentage of 100.00% unless the total is zero.
void TfrmBillAnaly::ShowTotalsFor(int party) {
    const int parties = int(m_ids.size());
    const int column = party < 0 ? parties : party;
    const Money whole = m_matrix[TotalRow][column];
    auto put = [this](int row, int c, const QString& text) {
        if (QTableWidgetItem* item = m_grid->item(row, c))
            item->setText(text);
        else
            m_grid->setItem(row, c, new QTableWidgetItem(text));
    };
    for (int k = 0; k <= TotalRow; ++k) {
        put(parties, k + 1, cellFigure(m_matrix[k][column]));
        put(parties + 1, k + 1, ratio(m_matrix[k][column], whole));
    }
}

void TfrmBillAnaly::cbScopeChange(int index) {
    const int parties = int(m_ids.size());
    for (int j = 0; j < parties; ++j) {
        // Index 0 (all) or -1 (empty combo) shows every party; otherwise only row index - 1 is
        // shown.
        const bool shown = index <= 0 || j == index - 1;
        m_grid->setRowHidden(j, !shown);
        if (shown)
            m_grid->setRowHeight(j, 20);
    }
    ShowTotalsFor(index <= 0 ? -1 : index - 1);
}

QStringList TfrmBillAnaly::titleLines() const {
    // The memo's lines, followed by a blank line, head the printout.
    return m_memo->toPlainText().split(QLatin1Char('\n')) << QString();
}

void TfrmBillAnaly::tbPreviewClick() {
    if (!PrinterReady())
        return;
    // Preview and PDF switch back to all parties first; printing takes the grid as it stands, with
    // the current scope.
    m_scope->setCurrentIndex(0);
    cbScopeChange(0);
    GridPrinter job(*m_grid, titleLines());
    job.setPageHeader(windowTitle());
    job.showPreview(windowTitle(), this);
}

void TfrmBillAnaly::tbPrintClick() {
    if (!PrinterReady())
        return;
    GridPrinter job(*m_grid, titleLines());
    job.setPageHeader(windowTitle());
    job.printToDefault(windowTitle());
}

bool TfrmBillAnaly::SavePdf(const QString& path) {
    m_scope->setCurrentIndex(0);
    cbScopeChange(0);
    GridPrinter job(*m_grid, titleLines());
    job.setPageHeader(windowTitle());
    return job.writePdf(path, windowTitle());
}
