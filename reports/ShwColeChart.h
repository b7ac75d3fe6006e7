#pragma once

#include <QDialog>

class ChartPanel;
struct ChartPoint;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// "显示分布图": one series of labelled values as a line chart (diamond
// marks), a bar chart or a pie chart, one page each; 3D depth kept per chart.
class TfrmShwColeChart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShwColeChart(QWidget* parent = nullptr);

    enum Page { LinePage = 0, BarPage = 1, PiePage = 2 };
    void ShowPage(int page);
    int page() const;
    void SetTitles(const QString& title);
    // Adds the point to the series of all three charts.
    void AddPoint(double value, const QString& label);
    // The same for many points at once (one redraw).
    void AddPoints(const QList<ChartPoint>& points);

    // "3D效果 ": below 1 becomes 1, 100 or more becomes 100; the current
    // chart takes the rounded value.
    void ApplyDepth(double typed);
    // "是3D", "保存", "新建", "切换图形".
    void Toggle3D(bool on);
    QString SaveChart();
    void PrintChart();
    void NextPage();

    ChartPanel* ChartLine = nullptr;
    ChartPanel* ChartBar = nullptr;
    ChartPanel* ChartPie = nullptr;
    ChartPanel* current() const;
    QSpinBox* depthField() const { return m_depth; }
    QToolButton* threeDButton() const { return m_3d; }

private:
    void showDepth();

    QStackedWidget* m_pages;
    QToolButton* m_3d;
    QSpinBox* m_depth;
};
