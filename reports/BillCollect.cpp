/*
 * Sums one kind of bill per calendar month over a chosen date range and shows the months both in a
 * two-column grid, whose footer carries the running total, and in a ChartPanel. Choosing a bill or
 * changing either date calls LoadMonths, which rebuilds m_months from one grouped statement and
 * then refreshes the grid, the footer and the chart from that list; drawChart and totalText read
 * only m_months. m_started keeps the date changes made while the window is built, or while
 * SetPeriod sets both ends, from starting a load early. ChooseChart switches the chart kind and
 * refuses the curve kinds until there are two months to join.
 */
#include "reports/BillCollect.h"

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"
#include "reports/ChartKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>

namespace {

// Turns the UTF-8 literals used for captions and messages into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Each kind: its table, date, summed amount (over alias b) and the rows that
// count. A reversed document is no business of the month. A purchase return
// keeps its total negative; the chart shows what was returned, positive.
const struct {
    const char* caption;
    const char* table;
    const char* date;
    // An SQL expression that LoadMonths wraps in COALESCE(..., 0), so a row without an amount adds
    // zero.
    const char* amount;
    // Pasted after AND into the WHERE clause, so it must be a whole condition over alias b.
    const char* counted;
} Bills[] = {
    {"采购单", "tabComeIn", "InDate", "b.PayNum", "COALESCE(b.StrikeFlag, 0) NOT IN (1, 2)"},
    {"采购退货单", "tabComeInBack", "ComeInBackTime", "-b.RecNum",
     "COALESCE(b.StrikeFlag, 0) <> 1"},
    {"销售单", "tabSales", "SaleTime", "b.RecNum", "COALESCE(b.StrikeFlag, 0) <> 1"},
    {"销售退货单", "tabSaleBack", "SaleBackTime", "b.RecNum",
     // StrikeFlag 1 may only record a refund set off against receivables.
     // A reversal row names the set's own return, not another set's of that number.
     "NOT EXISTS (SELECT 1 FROM TabStrike k WHERE k.BillNo = b.SaleBackNo AND b.ExchOrigin = 0)"},
};

// needsTwo marks the curve kinds, which ChooseChart refuses while fewer than two months are
// loaded.
const struct {
    const char* caption;
    ChartKind kind;
    bool needsTwo;
} Charts[] = {
    {"柱形图", ChartKind::VerticalBars, false}, {"条形图", ChartKind::HorizontalBars, false},
    {"带形折线图", ChartKind::Band, true},      {"线形折线图", ChartKind::Line, true},
    {"饼状图", ChartKind::Pie, false},
};

} // namespace

TFrmBillCollect::TFrmBillCollect(QWidget* parent)
    : QWidget(parent), cbBill(new QComboBox), m_kindBox(new QComboBox), m_from(new DateInput),
      m_to(new DateInput), m_rows(new QStandardItemModel(this)), dxDBGrid1(new FooterGrid),
      m_chart(new ChartPanel) {
    setWindowTitle(S("帐单汇总图表分析"));
    setObjectName(QStringLiteral("FrmBillCollect"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    addReportButtons(
        *this, *bar,
        {{"tbRefresh", "刷新", "刷新 F5", [this] { LoadMonths(); }, Qt::Key_F5},
         {"tbCount", "保存", "保存为bmp格式 Ctrl+B", [this] { tbCountClick(); },
          Qt::CTRL | Qt::Key_B},
         {"tbGrade", "预览", "打印预览 Alt+P", [this] { tbGradeClick(); }, Qt::ALT | Qt::Key_P},
         {"tbPrint", "打印", "打印 Ctrl+P", [this] { tbPrintClick(); }, Qt::CTRL | Qt::Key_P}});
    bar->addWidget(new QLabel(S("选择帐单")));
    cbBill->setObjectName(QStringLiteral("cbBill"));
    cbBill->setToolTip(S("选择帐单"));
    for (const auto& bill : Bills)
        cbBill->addItem(S(bill.caption));
    // No bill is chosen at start, so nothing loads until the user or ChooseBill picks one; this
    // runs before the signal is connected, so it starts no load either.
    cbBill->setCurrentIndex(-1);
    bar->addWidget(cbBill);
    bar->addWidget(new QLabel(S("　时间从：")));
    const QDate today = QDate::currentDate();
    // The period opens as this year so far, from 1 January to today.
    m_from->setDate(QDate(today.year(), 1, 1));
    m_to->setDate(today);
    for (QDateEdit* date : {m_from, m_to})
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(S("　到")));
    bar->addWidget(m_to);
    bar->addWidget(new QLabel(S("图表类型")));
    m_kindBox->setToolTip(S("选择图表类型"));
    for (const auto& chart : Charts)
        m_kindBox->addItem(S(chart.caption));
    bar->addWidget(m_kindBox);
    bar->addStretch(1);
    outer->addLayout(bar);

    m_rows->setHorizontalHeaderLabels({S("帐单日期"), S("合计")});
    dxDBGrid1->setModel(m_rows);
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid1->verticalHeader()->hide();
    dxDBGrid1->setColumnWidth(0, 110);
    dxDBGrid1->setColumnWidth(1, 130);
    // The footer is set before any month is loaded and is renewed after each load.
    dxDBGrid1->setSummary(1, ColumnSummary::fixed(S("累计：￥") + totalText()));
    auto* chartSide = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartSide);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(new ChartControls(*m_chart));
    chartLayout->addWidget(m_chart, 1);
    auto* split = new QSplitter;
    split->addWidget(dxDBGrid1);
    split->addWidget(chartSide);
    split->setStretchFactor(1, 1);
    split->setSizes({270, 630});
    outer->addWidget(split, 1);

    // Any bill choice reloads, -1 included; LoadMonths itself ignores -1.
    connect(cbBill, &QComboBox::currentIndexChanged, this, [this] { LoadMonths(); });
    for (QDateEdit* date : {m_from, m_to})
        connect(date, &QDateEdit::dateChanged, this, [this] {
            // Date edits made before the constructor ends, or inside SetPeriod, leave the loading
            // to whoever made them.
            if (m_started)
                LoadMonths();
        });
    connect(m_kindBox, &QComboBox::activated, this, &TFrmBillCollect::ChooseChart);
    m_chart->setKind(ChartKind::VerticalBars);
    resize(900, 520);
    // Set last, so the dates set above did not each start a load.
    m_started = true;
}

void TFrmBillCollect::ChooseBill(int kind) {
    cbBill->setCurrentIndex(kind);
}

void TFrmBillCollect::SetPeriod(const QDate& from, const QDate& to) {
    // Both dates change with loads held off, then one load runs over the whole new period, rather
    // than one load over a half-changed range after each date.
    const bool started = m_started;
    m_started = false;
    m_from->setDate(from);
    m_to->setDate(to);
    m_started = started;
    LoadMonths();
}

QString TFrmBillCollect::totalText() const {
    Money total;
    for (const Month& month : m_months)
        total += month.total;
    return DisplayFormat::format(QStringLiteral("#,##0.00"), total);
}

bool TFrmBillCollect::LoadMonths() {
    const int kind = cbBill->currentIndex();
    // Out of range also covers -1 (no bill): nothing is queried, and the previous list and chart
    // stay as they were.
    if (kind < 0 || kind >= int(std::size(Bills)))
        return true;
    const auto& bill = Bills[kind];
    const QString date = QStringLiteral("b.") + QString::fromLatin1(bill.date);
    // For 销售单 the rows are grouped by YearOf(b.SaleTime) and MonthOf(b.SaleTime) and sum
    // COALESCE(b.RecNum, 0), ordered by year then month so the list and chart run in time order.
    const QString sql = QStringLiteral("SELECT YearOf(") + date + QStringLiteral("), MonthOf(") +
                        date + QStringLiteral("), SUM(COALESCE(") +
                        QString::fromLatin1(bill.amount) + QStringLiteral(", 0)) FROM ") +
                        QString::fromLatin1(bill.table) + QStringLiteral(" b WHERE ") + date +
                        QStringLiteral(" >= ? AND ") + date + QStringLiteral(" < ? AND ") +
                        QString::fromLatin1(bill.counted) + QStringLiteral(" GROUP BY YearOf(") +
                        date + QStringLiteral("), MonthOf(") + date +
                        QStringLiteral(") ORDER BY 1, 2");
    // Cleared before the query, so a failed statement leaves no months and the grid, footer and
    // chart all come out empty.
    m_months.clear();
    // Half-open bounds: from the start of the first day up to, but not including, the start of the
    // day after the last, so bills late on the last day still count.
    const bool ok = dmPublic->ExecSql(
        sql, {ReportSql::dayStart(m_from->date()), ReportSql::dayAfter(m_to->date())}, 1);
    if (ok) {
        // Rows come back through dmPublic->qryCom1; each becomes a label such as 2024年3月 with its
        // money total.
        for (; !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next())
            m_months << Month{QString::number(dmPublic->qryCom1.integer(0)) + S("年") +
                                  QString::number(dmPublic->qryCom1.integer(1)) + S("月"),
                              dmPublic->qryCom1.money(2)};
        dmPublic->qryCom1.close();
    }
    m_rows->removeRows(0, m_rows->rowCount());
    for (const Month& month : m_months) {
        auto* total = new QStandardItem(DisplayFormat::format(MoneyFormat, month.total));
        total->setData(month.total.toVariant(), Qt::EditRole);
        total->setData(DisplayFormat::format(MoneyFormat, month.total), Qt::DisplayRole);
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rows->appendRow({new QStandardItem(month.label), total});
    }
    // Re-summed from the months just loaded.
    dxDBGrid1->setSummary(1, ColumnSummary::fixed(S("累计：￥") + totalText()));
    drawChart();
    return ok;
}

void TFrmBillCollect::drawChart() {
    ChartSeriesData series;
    series.name = cbBill->currentText();
    for (const Month& month : m_months)
        series.points << ChartPoint{month.label, month.total.toDouble(), {}};
    m_chart->setSeries({series});
}

void TFrmBillCollect::ChooseChart(int kind) {
    if (kind < 0 || kind >= int(std::size(Charts)))
        return;
    // Choosing 带形折线图 with one month loaded shows 只有1条数据，无法绘制带形折线图 and puts the box back on the
    // kind still drawn.
    if (Charts[kind].needsTwo && m_months.size() < 2) {
        Prompt::information(S("只有") + QString::number(m_months.size()) + S("条数据，无法绘制") +
                                S(Charts[kind].caption),
                            S("提示"));
        // Signals are blocked, so putting the box back does not reach ChooseChart again.
        const QSignalBlocker quiet(m_kindBox);
        m_kindBox->setCurrentIndex(m_chartKind);
        return;
    }
    m_chartKind = kind;
    {
        const QSignalBlocker quiet(m_kindBox);
        // Also brings the box in line when ChooseChart is called from code rather than from the
        // box.
        m_kindBox->setCurrentIndex(kind);
    }
    m_chart->setKind(Charts[kind].kind);
}

void TFrmBillCollect::tbCountClick() {
    m_chart->askAndSaveBmp();
}

void TFrmBillCollect::tbGradeClick() {
    ChartPanel::preview({m_chart}, this, windowTitle());
}

void TFrmBillCollect::tbPrintClick() {
    ChartPanel::print({m_chart}, windowTitle());
}
