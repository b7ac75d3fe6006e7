#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QWidget>

class ChartPanel;
class QStandardItemModel;
class QTableView;

// "商品平均价格曲线": the average cost and sale price of the sales of one
// product, one product type or all products, over a period in steps of N
// days, as two curves and a table of the same points.
class TfrmDuctPrice : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDuctPrice(QWidget* parent = nullptr);

    // One entry of the day table: the sums of the sales lines of its day
    // (entry 0: of every line up to the from date).
    struct Day {
        QDate date;
        Money quantity;
        Money cost;
        Money sales;
    };
    struct Point {
        QString date; // yyyy-mm-dd
        Money cost;
        Money sale;
    };

    // "分析条件": the conditions dialog, then the analysis.
    void tbAnalyzeClick();
    // Product 0 and an empty type: every product. Nothing happens when `to`
    // is before `from`; a range of more than MostPoints points is refused
    // with a message before anything is read (the last curve stays).
    static constexpr qint64 MostPoints = 10000;
    void Analyse(qint64 productId, const QString& typeCode, int period, const QDate& from,
                 const QDate& to);
    // The walk over the day table with period N (pure: tests feed it days).
    static QList<Point> Walk(const QList<Day>& days, int period);

    void tbSaveBmpClick();
    void tbPreviewClick();
    void tbPrintClick();

    const QList<Day>& days() const { return m_days; }
    const QList<Point>& points() const { return m_points; }
    ChartPanel* chart() const { return Chart1; }
    QTableView* table() const { return tlPriceItem; }

private:
    bool readDays(qint64 productId, const QString& typeCode, const QDate& from, const QDate& to);
    void showPoints();

    QList<Day> m_days;
    QList<Point> m_points;
    QStandardItemModel* m_rows;
    QTableView* tlPriceItem;
    ChartPanel* Chart1;
};
