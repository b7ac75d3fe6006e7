#pragma once

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QToolButton;
class QAbstractSeries;
class QChart;
class QChartView;
class QGraphicsItem;
class QImage;
class QPagedPaintDevice;
class QScrollBar;

// How a chart draws its points.
enum class ChartKind {
    VerticalBars,
    HorizontalBars,
    Line,
    DiamondLine, // a line with a diamond on each point
    Band,        // the area from the lowest value up to each value
    Pie,         // one slice per point, its value written beside it
};

struct ChartPoint {
    QString label;
    double value = 0;
    QColor colour; // pies: the slice's colour; invalid takes chartColour(position)
};

// The colour of the slice at `position` (from 0): twenty well-apart colours,
// then round again. The same list draws the same colours on every load.
QColor chartColour(int position);

// A pie slice's value label as drawn: its text and its box in the chart's
// coordinates.
struct DrawnPieLabel {
    QString text;
    QRectF box;
};

// One row of labelled values; bars and lines take its colour when valid.
struct ChartSeriesData {
    QString name;
    QColor colour;
    QList<ChartPoint> points;
};

// A chart of one or more series of labelled values, drawn by Qt Charts in the
// kind chosen, legend at the bottom. It keeps the data it was given, so a
// change of kind redraws the same points, and tests read what it draws
// through seriesData() and chart().
//
// The 3D state (on/off, depth 1..100 %, rotation 0..360°) is kept and clamped
// for the controls that show it. Qt Charts draws flat: while 3D is on the
// chart gets a shadow and the rotation turns it (a pie about its centre,
// other charts swung in perspective about their upright middle line).
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setKind(ChartKind kind);
    ChartKind kind() const { return m_kind; }
    void setSeries(const QList<ChartSeriesData>& series);
    const QList<ChartSeriesData>& seriesData() const { return m_series; }
    void clear() { setSeries({}); }

    // "放大" 110 %, "缩小" 90 %, "还原": on the plot area of bars and lines,
    // on the pie's size for pies.
    void zoomIn();
    void zoomOut();
    void resetZoom();
    double zoomFactor() const { return m_zoom; }

    void set3D(bool on);
    bool is3D() const { return m_3d; }
    // Clamped to 1..100; answers the value kept.
    int setDepth(int percent);
    int depth() const { return m_depth; }
    int setRotation(int degrees);
    int rotation() const { return m_rotation; }
    // The view's perspective swing for a rotation over a view of `area`:
    // identity when the rotation leaves the chart square on.
    static QTransform swing(int rotation, const QSize& area);
    // The swing drawn now and the area it is fitted into (tests, checks).
    QTransform drawnSwing() const;
    QSize drawnArea() const;

    // The chart as shown, on white.
    QImage image() const;
    // Saves image() as a Windows bitmap; false when the file could not be written.
    bool saveBmp(const QString& path) const;
    // The save dialog (title "汇总图表另存为", "BMP图片格式|*.bmp") and the save;
    // ".BMP" is added to a name without an extension. A failure says why.
    // Answers the file written, empty when none.
    QString askAndSaveBmp();

    // One page per chart, each scaled into the printable area.
    static int paintPages(const QList<const ChartPanel*>& charts, QPagedPaintDevice& device);
    // Preview and print after PrinterReady; nothing when it says no.
    static void preview(const QList<const ChartPanel*>& charts, QWidget* parent,
                        const QString& documentName);
    static bool print(const QList<const ChartPanel*>& charts, const QString& documentName);
    static bool writePdf(const QList<const ChartPanel*>& charts, const QString& path);

    QChart* chart() const;
    QChartView* view() const { return m_view; }

    // What Qt Charts was handed, read back from its series (tests, checks):
    // the number of series drawn, the kind of the first ("bar",
    // "horizontal bar", "line", "area", "pie"; empty when none), the values of
    // series `index`, the lower edge of a band, the slice labels of a pie and
    // the category labels of bars and lines, and where the legend sits.
    int drawnSeriesCount() const;
    QString drawnKind() const;
    QList<double> drawnValues(int index = 0) const;
    QList<double> bandFloor() const;
    QStringList drawnLabels() const;
    bool pieLabelsVisible() const;
    // The value labels beside the pie's slices, largest slice first when
    // some had no room (those are named by the legend alone).
    QList<DrawnPieLabel> drawnPieLabels() const;
    // The value axis of lines and bands as drawn: its lowest and highest value
    // (both 0 when there is none).
    QPair<double, double> drawnValueRange() const;
    // Where the chart may draw: its plot area.
    QRectF plotArea() const;
    // The pie's radius as drawn, in the chart's pixels.
    double drawnPieRadius() const;
    // The x axis of lines and bands as drawn: its range in point positions
    // (point i stands at i), the positions of the labels shown, their slant
    // and font.
    struct PointAxis {
        double min = 0;
        double max = 0;
        QList<int> positions;
        int angle = 0;
        QFont font;
    };
    PointAxis drawnPointAxis() const;
    Qt::Alignment legendAlignment() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void applyZoom();
    void applyTurn();
    void addBars(bool horizontal);
    void addLines(bool diamonds);
    void addBand();
    void addPie();
    QStringList categories() const;
    // The x axis of lines and bands: the points sit at category centres and
    // as many labels show, evenly spread, as fit the plot's width; the first
    // and last always among them.
    void addPointAxis(QList<QAbstractSeries*> drawn);
    void thinPointLabels();
    // Sizes the pie to leave room for its labels beside it and lays the
    // labels out in two columns, arms from their slices.
    void placePieLabels();
    void levelBarLabels();
    void showLegend();
    void onPlotArea();

    QChartView* m_view;
    QList<ChartSeriesData> m_series;
    ChartKind m_kind = ChartKind::VerticalBars;
    double m_zoom = 1.0;
    bool m_3d = false;
    int m_depth = 15;
    int m_rotation = 345;
    QStringList m_pointLabels;        // every label of the point axis
    QList<int> m_shownPoints;         // positions of the labels shown
    QStringList m_barLabels;          // the labels of bars as given
    QList<QGraphicsItem*> m_pieMarks; // labels and arms drawn beside the pie
    QList<DrawnPieLabel> m_pieLabels;
    bool m_laying = false;
};

// The controls beside a chart: "放大", "缩小", "还原", the check box "3D:",
// the depth scroll bar and the rotation scroll bar ("旋转:"), enabled while
// 3D is on.
class ChartControls : public QWidget {
    Q_OBJECT
public:
    explicit ChartControls(ChartPanel& chart, QWidget* parent = nullptr);

    QCheckBox* threeD() const { return m_3d; }
    QScrollBar* depthBar() const { return m_depthBar; }
    QScrollBar* rotationBar() const { return m_rotationBar; }

private:
    ChartPanel& m_chart;
    QCheckBox* m_3d;
    QScrollBar* m_depthBar;
    QScrollBar* m_rotationBar;
};

// A tool-bar button of the report windows: its object name, text, hint,
// action and key (working anywhere in the window).
struct ReportButton {
    const char* name;
    const char* text;
    const char* hint;
    std::function<void()> run;
    QKeySequence keys = {};
};
// Adds the buttons to the bar in order; answers them in the same order.
QList<QToolButton*> addReportButtons(QWidget& window, QBoxLayout& bar,
                                     const QList<ReportButton>& buttons);
