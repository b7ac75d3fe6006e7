/*
 * Shows the average cost and sale price of the stock lines with WinFlag 1 over a date range, as a
 * table and a two-curve chart. Analyse checks the range and the number of points. readDays then
 * fills m_days with one entry per day, with entry 0 also carrying every earlier line. Walk turns
 * the days into points of running averages, and showPoints refills both the table model and the
 * chart from m_points, so the two always show the same points.
 */
#include "reports/DuctPrice.h"

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"
#include "reports/AlyPrice.h"
#include "reports/ChartKit.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The average as the table shows it: four places, a zero quantity keeps the old one.
std::optional<Money> average(const Money& sum, const Money& quantity) {
    if (quantity.isZero())
        return std::nullopt;
    const std::optional<Money> value = sum.dividedBy(quantity);
    return value ? std::optional<Money>(value->rounded(4)) : std::nullopt;
}

} // namespace

TfrmDuctPrice::TfrmDuctPrice(QWidget* parent)
    : QWidget(parent), m_rows(new QStandardItemModel(this)), tlPriceItem(new QTableView),
      Chart1(new ChartPanel) {
    setWindowTitle(S("商品平均价格曲线"));
    setObjectName(QStringLiteral("frmDuctPrice"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    addReportButtons(*this, *bar,
                     {{"tbSaveBmp", "保存", "保存", [this] { tbSaveBmpClick(); }},
                      {"tbPreview", "预览", "预览", [this] { tbPreviewClick(); }},
                      {"tbPrint", "打印", "打印", [this] { tbPrintClick(); }},
                      {"tbAnalyze", "分析条件", "分析条件", [this] { tbAnalyzeClick(); }}});
    bar->addStretch(1);
    outer->addLayout(bar);

    m_rows->setHorizontalHeaderLabels({S("日期"), S("成本价"), S("销售价")});
    tlPriceItem->setObjectName(QStringLiteral("tlPriceItem"));
    tlPriceItem->setModel(m_rows);
    tlPriceItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlPriceItem->verticalHeader()->hide();
    tlPriceItem->setColumnWidth(0, 90);
    tlPriceItem->setColumnWidth(1, 75);
    tlPriceItem->setColumnWidth(2, 75);
    tlPriceItem->verticalHeader()->setDefaultSectionSize(22);
    auto* list = new QGroupBox(S("商品价格列表"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(tlPriceItem);

    Chart1->setTitle(S("商品价格曲线图　（单位：元）"));
    Chart1->setKind(ChartKind::DiamondLine);
    auto* split = new QSplitter;
    split->addWidget(list);
    split->addWidget(Chart1);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 620});
    outer->addWidget(split, 1);
    showPoints();
    resize(900, 520);
}

void TfrmDuctPrice::tbAnalyzeClick() {
    TfrmAlyPrice dialog(this);
    if (ModalRunner::exec(dialog) == QDialog::Accepted)
        Analyse(dialog.productId(), dialog.typeCode(), dialog.period(), dialog.fromDate(),
                dialog.toDate());
}

void TfrmDuctPrice::Analyse(qint64 productId, const QString& typeCode, int period,
                            const QDate& from, const QDate& to) {
    // Invalid dates, a reversed range or a period below 1 return without a message.
    if (!from.isValid() || !to.isValid() || to < from || period < 1)
        return;
    // A point every period and one for the last day: a range to the end of
    // the calendar would be millions of days and hundreds of thousands of
    // points, more than a curve or a list can show.
    const qint64 last = from.daysTo(to);
    // This count must match Walk's. From the 1st to the 10th, last is 9. With period 3 the points
    // fall on days 0, 3, 6 and 9, four in all, and 9 % 3 = 0 adds none. With period 4 they fall on
    // days 0, 4 and 8, plus one for day 9, again four.
    const qint64 points = last / period + 1 + (last / period > 0 && last % period != 0 ? 1 : 0);
    if (points > MostPoints) {
        Prompt::warning(
            S("分析的时间范围过长：每 %1 天一个点，最多 %2 个点。请缩短分析时间或加大分析周期。")
                .arg(period)
                .arg(MostPoints));
        return;
    }
    // The result of readDays is not checked here.
    readDays(productId, typeCode, from, to);
    m_points = Walk(m_days, period);
    showPoints();
}

bool TfrmDuctPrice::readDays(qint64 productId, const QString& typeCode, const QDate& from,
                             const QDate& to) {
    m_days.clear();
    // One entry per day, both ends included, so an entry's index equals its days since from.
    for (QDate day = from; day <= to; day = day.addDays(1))
        m_days << Day{day, {}, {}, {}};
    QString where =
        QStringLiteral(" WHERE d.WinFlag = 1 AND ") + ReportSql::counted(QStringLiteral("d"));
    QVariantList chosen;
    // A positive product id wins over a type code. The type is compared trimmed on both sides.
    if (productId > 0) {
        where += QStringLiteral(" AND d.DuctID = ?");
        chosen << productId;
    } else if (!typeCode.isEmpty()) {
        where += QStringLiteral(" AND d.DuctID IN (SELECT p.ID FROM tabProduct p WHERE "
                                "TRIM(p.TypeID) = ?)");
        chosen << typeCode.trimmed();
    }
    // Entry 0 takes every line up to the from date as one plain sum; the
    // period's lines are summed by their stored time first, in the order of
    // the date index, and those few rows then by day. The days are filled in
    // here, not by a statement each.
    const QString sums = QStringLiteral(
        "SUM(ABS(COALESCE(d.SNumber, 0))) AS Quantity, SUM(ABS(COALESCE(d.CostMoney, 0))) AS "
        "Cost, SUM(ABS(COALESCE(d.TotMoney, 0))) AS Sales FROM TabStoreDuct d");
    const QVariant fromAfter = ReportSql::dayAfter(from);
    QVariantList values = chosen;
    // Values follow the placeholders: the filter and bound of the first SELECT, then the filter
    // and bounds of the second. The first part reads everything before the day after from, so the
    // from day itself lands in entry 0. The period part starts the day after, which is why dated
    // rows below index 1 are skipped.
    values << fromAfter << chosen << fromAfter << ReportSql::dayAfter(to);
    if (!dmPublic->ExecSql(
            QStringLiteral("SELECT '', ") + sums + where +
                QStringLiteral(" AND d.RecDate < ? UNION ALL SELECT DateText(t.RecDate), "
                               "SUM(t.Quantity), SUM(t.Cost), SUM(t.Sales) FROM (SELECT "
                               "d.RecDate, ") +
                sums + where +
                QStringLiteral(" AND d.RecDate >= ? AND d.RecDate < ? GROUP BY d.RecDate) t GROUP "
                               "BY DateText(t.RecDate)"),
            values, 1))
        return false;
    for (; !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next()) {
        const QString text = dmPublic->qryCom1.text(0);
        qint64 index = 0;
        // The undated row goes to entry 0. A dated row goes to its day's index, and one outside 1
        // to size - 1 is ignored.
        if (!text.isEmpty()) {
            index = from.daysTo(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
            if (index < 1 || index >= m_days.size())
                continue;
        }
        Day& entry = m_days[int(index)];
        entry.quantity += dmPublic->qryCom1.money(1);
        entry.cost += dmPublic->qryCom1.money(2);
        entry.sales += dmPublic->qryCom1.money(3);
    }
    dmPublic->qryCom1.close();
    return true;
}

QList<TfrmDuctPrice::Point> TfrmDuctPrice::Walk(const QList<Day>& days, int period) {
    QList<Point> points;
    if (days.isEmpty() || period < 1)
        return points;
    // The sums collect lines since the last point and reset when a point is taken. The averages
    // persist, so a step without sales repeats the previous price.
    Money quantity, cost, sales, averageCost, averageSale;
    auto pointOf = [&](const Day& day) {
        return Point{day.date.toString(QStringLiteral("yyyy-MM-dd")), averageCost, averageSale};
    };
    for (int i = 0; i < days.size(); ++i) {
        quantity += days[i].quantity;
        cost += days[i].cost;
        sales += days[i].sales;
        if (const auto a = average(cost, quantity))
            averageCost = *a;
        if (const auto a = average(sales, quantity))
            averageSale = *a;
        // With period 2, quantities 4, 0, 2 and costs 40, 0, 30: day 0 gives 10 and a point; day 1
        // keeps 10 with no point; day 2 gives 30 / 2 = 15 and a point.
        if (i % period == 0) {
            points << pointOf(days[i]);
            quantity = cost = sales = Money();
        }
    }
    const int last = int(days.size()) - 1;
    // A last day off the step gets its own point. When the range is shorter than one period, such
    // as 3 days with period 5, only day 0 becomes a point.
    if (last / period > 0 && last % period != 0)
        points << pointOf(days[last]);
    return points;
}

void TfrmDuctPrice::showPoints() {
    m_rows->removeRows(0, m_rows->rowCount());
    ChartSeriesData cost{S("成本价"), QColor(Qt::blue), {}};
    ChartSeriesData sale{S("销售价"), QColor(Qt::red), {}};
    for (const Point& point : m_points) {
        QList<QStandardItem*> row{new QStandardItem(point.date)};
        for (const Money& price : {point.cost, point.sale}) {
            auto* item = new QStandardItem(DisplayFormat::format(PriceFormat, price));
            // The unformatted value is kept under Qt::UserRole beside the formatted text.
            item->setData(price.toVariant(), Qt::UserRole);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row << item;
        }
        m_rows->appendRow(row);
        cost.points << ChartPoint{point.date, point.cost.toDouble(), {}};
        sale.points << ChartPoint{point.date, point.sale.toDouble(), {}};
    }
    Chart1->setSeries({cost, sale});
}

void TfrmDuctPrice::tbSaveBmpClick() {
    Chart1->askAndSaveBmp();
}

void TfrmDuctPrice::tbPreviewClick() {
    ChartPanel::preview({Chart1}, this, windowTitle());
}

void TfrmDuctPrice::tbPrintClick() {
    ChartPanel::print({Chart1}, windowTitle());
}
