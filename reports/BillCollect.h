#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QWidget>

class ChartPanel;
class FooterGrid;
class QComboBox;
class QDateEdit;
class QStandardItemModel;

// "帐单汇总图表分析": the monthly totals of one kind of document over a
// period, as a list and as a bar, band, line or pie chart.
class TFrmBillCollect : public QWidget {
    Q_OBJECT
public:
    explicit TFrmBillCollect(QWidget* parent = nullptr);

    // 0 采购单, 1 采购退货单, 2 销售单, 3 销售退货单; -1 none (nothing loads).
    void ChooseBill(int kind);
    void SetPeriod(const QDate& from, const QDate& to);
    // Reloads the months; false when the statement failed (list and chart empty).
    bool LoadMonths();
    // 0 柱形图, 1 条形图, 2 带形折线图, 3 线形折线图, 4 饼状图. A line kind over
    // fewer than two months says so and keeps the chart as it was.
    void ChooseChart(int kind);

    void tbCountClick();
    void tbGradeClick();
    void tbPrintClick();

    struct Month {
        QString label; // "2024年3月"
        Money total;
    };
    const QList<Month>& months() const { return m_months; }
    QString totalText() const;
    ChartPanel* chart() const { return m_chart; }
    FooterGrid* grid() const { return dxDBGrid1; }
    QComboBox* billBox() const { return cbBill; }
    QComboBox* chartBox() const { return m_kindBox; }

private:
    void drawChart();

    bool m_started = false;
    int m_chartKind = 0;
    QList<Month> m_months;
    QComboBox* cbBill;
    QComboBox* m_kindBox;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QStandardItemModel* m_rows;
    FooterGrid* dxDBGrid1;
    ChartPanel* m_chart;
};
