#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QWidget>

class ChartPanel;
class FooterGrid;
class PrdtInOutRows;
class QComboBox;
class QDateEdit;
class QStackedWidget;

// "商品出入库频度分析": for one warehouse and a period, what each product
// stocked there received and sold, as a list and as two bar or two pie charts.
class TFrmPrdtInOut : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPrdtInOut(QWidget* parent = nullptr);

    struct mPlace {
        qint64 id = 0;
        QString name;
    };
    struct prdt {
        qint64 id = 0;
        QString number;
        QString nameSpec; // name + " (" + size + ")"
        Money received;
        Money sold;
        QString unit;
    };

    void ChoosePlace(int index);
    void SetPeriod(const QDate& from, const QDate& to);
    // Products of the warehouse and their sums; false when a statement failed
    // (the list and charts then stay empty).
    bool LoadProducts();
    // The charts draw at most this many products, the others folded into
    // one "其它" bar and slice; the list keeps every product.
    static constexpr int ChartedProducts = 20;
    // 0 柱形图 (received above, sold below), 1 饼状图.
    void ChooseChart(int kind);

    void tbCountClick();
    void tbGradeClick();
    void tbPrintClick();

    const QList<mPlace>& places() const { return m_places; }
    const QList<prdt>& products() const { return m_products; }
    ChartPanel* receivedBars() const { return m_inBars; }
    ChartPanel* soldBars() const { return m_outBars; }
    ChartPanel* receivedPie() const { return m_inPie; }
    ChartPanel* soldPie() const { return m_outPie; }
    FooterGrid* grid() const { return dxTreeList1; }
    QComboBox* placeBox() const { return cbBill; }
    // The two charts the chart kind shows, upper first.
    QList<const ChartPanel*> shownCharts() const;

private:
    void fillPlaces();
    // The warehouse's stocked products, then what each received and sold
    // over the period; false when the statement failed.
    bool readProducts(qint64 place);
    bool readSums(qint64 place);
    void fillList();
    void fillCharts();
    // Positions in products() of the charted products, in chart order.
    QList<int> chartedProducts() const;

    bool m_started = false;
    QList<mPlace> m_places;
    QList<prdt> m_products;
    QComboBox* cbBill;
    QComboBox* m_kindBox;
    QDateEdit* m_from;
    QDateEdit* m_to;
    PrdtInOutRows* m_rows;
    FooterGrid* dxTreeList1;
    QStackedWidget* m_pages;
    ChartPanel* m_inBars;
    ChartPanel* m_outBars;
    ChartPanel* m_inPie;
    ChartPanel* m_outPie;
};
