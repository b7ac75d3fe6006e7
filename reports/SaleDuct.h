#pragma once

#include "core/reports/ReportConditions.h"

#include <QStringList>
#include <QWidget>

class ConditionPanel;
class FooterGrid;
class GroupBands;
class PagedQueryModel;
class QComboBox;
class TfrmShwColeChart;

// "商品销售明细帐": every counted sales stock line of a period with its
// salesman, warehouse, client, product, quantities, cost, price and profit,
// gathered once per query into the connection's temporary table tablxc; the
// grid and every analysis chart read that table.
class TfrmSaleDuct : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSaleDuct(QWidget* parent = nullptr);
    ~TfrmSaleDuct() override;

    // Opening: the filter dialog once.
    Q_INVOKABLE void FormCreate();

    void tbQueryClick();
    void tbRefreshClick();
    void tbVisibleClick();
    void tbLocateClick();
    void tbSaveToXlsClick();
    void tbPreviewClick();
    void tbPrintClick();

    // Makes tablxc for the conditions and shows it; false when a statement failed
    // (the grid then stays empty).
    bool RunQuery(const ReportConditions& conditions);
    // Shows or hides columns as the stored choice says (none stored: all shown).
    void ApplyColumnChoice();
    // Groups the lines by a text column (-1: no grouping): each group opens
    // with a band naming it, its line count and its sums. False for a column
    // that cannot group (dates, figures) or a failed read.
    bool GroupBy(int column);
    int groupColumn() const { return m_groupColumn; }
    static bool CanGroupBy(int column);

    // The analysis points of axis h (0..7) and value v (0..5), in axis order:
    // the whole-number value labelled with the axis text and its share.
    struct AnalysisPoint {
        QString axis;
        qint64 value = 0;
    };
    bool Analyse(int axis, int value, QList<AnalysisPoint>* points) const;
    static QString AnalysisTitle(int axis, int value);
    // Fills a chart window with the points of an analysis.
    static void FillChart(TfrmShwColeChart& chart, const QString& title,
                          const QList<AnalysisPoint>& points);

    FooterGrid* grid() const { return tlMoneyItem; }
    GroupBands* bands() const { return m_bands; }
    PagedQueryModel* model() const { return m_model; }
    ConditionPanel* panel() const { return m_panel; }
    const ReportConditions& conditions() const { return m_c; }
    QString columnKey() const { return m_key; }
    // Column of a result field of tablxc (-1 when none).
    int columnOf(const QString& field) const;
    static constexpr int WindowNumber = 50;

private:
    void rebuildGrid();
    void loadFooters();
    bool showLines();
    void loadGroupFigures();
    void showPanel();
    bool dropTable();

    ReportConditions m_c;
    bool m_made = false;
    int m_groupColumn = -1;
    QString m_key;
    QStringList m_fields;
    QStringList m_positions;
    ConditionPanel* m_panel;
    FooterGrid* tlMoneyItem;
    PagedQueryModel* m_model;
    GroupBands* m_bands;
};
