/*
 * Draws a list of named series as upright or level bars, lines with or without diamond marks, a
 * band or a pie in a QChart, and puts the picture out as a BMP, a preview, a printout or a PDF.
 * setKind and setSeries only store their input and call rebuild, which empties the chart, builds
 * it again for the stored kind, and then reapplies the legend, shadow, zoom and turn. Each time
 * layout moves the plot area, onPlotArea refits the bar labels, thins the point labels and places
 * the pie labels, which this code draws itself as scene items beside the slices. ChartControls
 * drives one panel's zoom and 3D settings, the drawn… readers report what the chart holds, and
 * addReportButtons builds a report window's toolbar.
 */
#include "reports/ChartKit.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/widgets/PagedOutput.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Turns the UTF-8 literals used for captions and messages into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// zoomIn multiplies the zoom by this, so two presses give 1.21; applyZoom applies the total once
// rather than step on step.
constexpr double ZoomStep = 1.1;
// The pie's diameter over the plot's shorter side when its labels leave room.
constexpr double PieSize = 0.7;
// A pie label's arm: out from the rim, then across to the label's column.
constexpr double PieArmOut = 10;
constexpr double PieArmAcross = 12;
constexpr double PieLabelGap = 3;
constexpr double SmallestPieRadius = 12;

// A diamond the size of a line's point marks, in the line's colour.
QImage diamond(const QColor& colour) {
    // 12 by 12, to match the marker size addLines sets.
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(6, 0);
    path.lineTo(12, 6);
    path.lineTo(6, 12);
    path.lineTo(0, 6);
    path.closeSubpath();
    // A colour not yet set falls back to dark blue rather than leaving the mark without a fill.
    painter.fillPath(path, colour.isValid() ? colour : QColor(Qt::darkBlue));
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawPath(path);
    return image;
}

// One page layout, A4 landscape with 10 mm margins, shared by preview, print and PDF.
QPageLayout chartPage() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QString valueText(double value) {
    // Whole values show no decimals and others show two: 12 gives 12 and 12.5 gives 12.50.
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 2);
}

// Category labels that would not fit side by side are drawn slanted, so
// they show whole instead of cut to "…".
void fitLabels(QBarCategoryAxis* axis, bool horizontal) {
    axis->setTruncateLabels(false);
    if (horizontal)
        return;
    int longest = 0;
    for (const QString& label : axis->categories())
        longest = std::max(longest, int(label.size()));
    // Counts characters, not pixels: 12 labels of up to 4 characters give 12 × 6 = 72 > 60 and are
    // slanted, while 10 labels of 3 characters give 50 and stay level.
    if (axis->count() * (longest + 2) > 60)
        axis->setLabelsAngle(-45);
}

// Round axis steps; all-equal values (all zero) still get a span to round.
// A short chart keeps its numbers whole rather than cut to "…".
void niceRange(QValueAxis* axis) {
    if (!(axis->max() > axis->min()))
        axis->setRange(axis->min(), axis->min() + 1);
    axis->applyNiceNumbers();
    axis->setTruncateLabels(false);
}

// A curve's axis over its values with room above the highest point (and below
// a negative lowest): a point on the plot's frame reads as cut off.
void curveRange(QValueAxis* axis, double low, double high) {
    // Low 0 and high 200 give room 16 and a range of 0 to 216; low -50 and high 150 give -66 to
    // 166. A low of zero or above stays the axis floor. When every value is 80, the span is 80,
    // the room 6.4, and the range 80 to 86.4.
    const double span = high > low ? high - low : std::max(std::abs(high), 1.0);
    const double room = span * 0.08;
    axis->setRange(low < 0 ? low - room : low, high + room);
    niceRange(axis);
}

// One slice's label while the pie's labels are laid out.
struct PieLabelSpot {
    int slice = 0;
    double value = 0;
    QPointF rim;     // where the arm leaves the slice
    QPointF out;     // the arm's bend
    double want = 0; // the label's middle, level with the bend
    double top = 0;  // the label's top as placed
    QString lines;   // the text, broken into lines that fit the column
    QSizeF size;
};

// Breaks a label into lines no wider than `width`, at the last space that
// fits (names, sizes and values), else anywhere (Chinese runs on unbroken).
QString wrapChartLabel(const QString& text, const QFontMetricsF& metrics, double width) {
    QStringList lines;
    QString rest = text;
    // Each pass cuts off one line. fits counts how many leading characters fit, at least one, so
    // every pass shortens the rest and the loop ends.
    while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
        int fits = 1;
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        // With "ab cd ef" and room for five characters, fits is 5 and the space at 5 is found, so
        // the line is "ab cd" and "ef" is left. A space only at index 0 is passed over, because
        // cutting there would give an empty line.
        const int space = int(rest.lastIndexOf(QLatin1Char(' '), fits));
        const int cut = space > 0 ? space : fits;
        lines << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    lines << rest;
    return lines.join(QLatin1Char('\n'));
}

// Qt Charts reads titles, legend names and axis labels as HTML: a name
// holding "<" or "&" would lose text. These hand it text as text, line
// breaks as breaks.
QString chartHtml(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// What a reader sees of a text handed to Qt Charts, lines split by "\n".
QString shownText(const QString& html) {
    QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return plain;
}

QSizeF pieLabelSize(const QString& lines, const QFontMetricsF& metrics) {
    double width = 0;
    const QStringList each = lines.split(QLatin1Char('\n'));
    for (const QString& line : each)
        width = std::max(width, metrics.horizontalAdvance(line));
    // The width of the widest line, and one line's height for each line.
    return {width, metrics.height() * each.size()};
}

// Places one side's labels top to bottom, each clear of the last by `gap`,
// all between top and bottom, each as near its bend as that allows. When
// the side cannot hold them all, the smallest slices' labels give way.
// Answers those kept.
QList<PieLabelSpot> stackPieSide(QList<PieLabelSpot> side, double top, double bottom, double gap) {
    // The total height of the labels stacked with one gap between each pair.
    auto height = [gap](const QList<PieLabelSpot>& spots) {
        double sum = 0;
        for (const PieLabelSpot& spot : spots)
            sum += spot.size.height() + gap;
        return sum - gap;
    };
    if (height(side) > bottom - top) {
        // Sorted by value, largest first, then trimmed from the end until what remains fits; equal
        // values keep their earlier order.
        std::stable_sort(
            side.begin(), side.end(),
            [](const PieLabelSpot& a, const PieLabelSpot& b) { return a.value > b.value; });
        while (!side.isEmpty() && height(side) > bottom - top)
            side.removeLast();
    }
    // Then put back in order of height on the side, top to bottom.
    std::sort(side.begin(), side.end(),
              [](const PieLabelSpot& a, const PieLabelSpot& b) { return a.want < b.want; });
    // Down pass: each label sits as close to its bend as it can, but never above the side's top or
    // closer than gap below the label over it.
    for (int i = 0; i < side.size(); ++i) {
        const double wanted = side[i].want - side[i].size.height() / 2;
        side[i].top =
            std::max(wanted, i == 0 ? top : side[i - 1].top + side[i - 1].size.height() + gap);
    }
    // Up pass: labels pushed past the bottom move up, and those above give way in turn. Two labels
    // 10 high that want centres 50 and 52, with gap 1, between 0 and 100: the first sits at 45,
    // the second is pushed to 56, and the up pass leaves both there.
    for (qsizetype i = side.size() - 1; i >= 0; --i)
        side[i].top = std::min(side[i].top, i == side.size() - 1
                                                ? bottom - side[i].size.height()
                                                : side[i + 1].top - gap - side[i].size.height());
    return side;
}

} // namespace

// Wraps any position into the table, negative ones too: -1 gives the last colour and 20 gives the
// first.
QColor chartColour(int position) {
    // Twenty hues told apart at a glance, none near the grey of "其它".
    static const QRgb colours[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                   0x8c564b, 0xe377c2, 0xbcbd22, 0x17becf, 0x393b79,
                                   0xaec7e8, 0xffbb78, 0x98df8a, 0xff9896, 0xc5b0d5,
                                   0xc49c94, 0xf7b6d2, 0xdbdb8d, 0x9edae5, 0x637939};
    constexpr int count = int(sizeof colours / sizeof colours[0]);
    return QColor(colours[((position % count) + count) % count]);
}

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent), m_view(new QChartView(new QChart)) {
    m_view->setRenderHint(QPainter::Antialiasing);
    // White from edge to edge: saved pictures and printed pages show no window grey.
    m_view->setBackgroundBrush(Qt::white);
    m_view->setFrameShape(QFrame::NoFrame);
    // The view's resizes are watched so that a 3D swing is refitted to the new size.
    m_view->installEventFilter(this);
    chart()->setBackgroundRoundness(0);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = chart()->legend()->font();
    legendFont.setPointSizeF(8);
    chart()->legend()->setFont(legendFont);
    chart()->setBackgroundBrush(Qt::white);
    // Runs onPlotArea after every layout; that is where the labels that depend on the plot's size
    // are fitted.
    connect(chart(), &QChart::plotAreaChanged, this, &ChartPanel::onPlotArea);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

QChart* ChartPanel::chart() const {
    return m_view->chart();
}

void ChartPanel::setTitle(const QString& title) {
    chart()->setTitle(chartHtml(title));
    showLegend();
}

void ChartPanel::showLegend() {
    // A pie's legend names its slices; other charts name their series, and
    // one without a name, or one series named as the title says, needs none.
    const bool named = std::any_of(m_series.cbegin(), m_series.cend(),
                                   [](const ChartSeriesData& s) { return !s.name.isEmpty(); });
    // A single series named 销售单 under an empty title shows the legend; the same series under the
    // title 销售单 hides it.
    const bool saidByTitle = m_series.size() == 1 && m_series.constFirst().name == title();
    chart()->legend()->setVisible(m_kind == ChartKind::Pie || (named && !saidByTitle));
}

QString ChartPanel::title() const {
    // The title is stored as HTML; this gives back the text as it is shown.
    return shownText(chart()->title());
}

void ChartPanel::setKind(ChartKind kind) {
    m_kind = kind;
    rebuild();
}

void ChartPanel::setSeries(const QList<ChartSeriesData>& series) {
    m_series = series;
    rebuild();
}

QStringList ChartPanel::categories() const {
    // A category axis keeps one entry per text: equal labels (two products of
    // one name) get invisible marks to stay apart.
    QStringList labels;
    // With no series there are no categories; only the first series' points name them.
    if (m_series.isEmpty())
        return labels;
    // Looked up in a set: a long curve has thousands of points.
    QSet<QString> taken;
    for (const ChartPoint& point : m_series.constFirst().points) {
        QString label = point.label;
        // Tea, Tea, Tea become Tea, Tea with one mark, and Tea with two marks.
        while (taken.contains(label))
            label += QChar(0x200B);
        taken.insert(label);
        labels << label;
    }
    return labels;
}

void ChartPanel::rebuild() {
    QChart* c = chart();
    // The pie's arms and labels are scene items held here; they go first, before the series they
    // were placed for.
    qDeleteAll(m_pieMarks);
    m_pieMarks.clear();
    m_pieLabels.clear();
    m_pointLabels.clear();
    m_shownPoints.clear();
    m_barLabels.clear();
    c->removeAllSeries();
    // removeAxis hands the axis back to the caller, so it is deleted here.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    const bool anyPoint = std::any_of(m_series.cbegin(), m_series.cend(),
                                      [](const ChartSeriesData& s) { return !s.points.isEmpty(); });
    // With no point in any series the chart stays empty, but the legend, shadow, zoom and turn
    // below still follow the current settings. This check also keeps addBand and addPie from
    // reading a first series that does not exist.
    if (anyPoint) {
        switch (m_kind) {
        case ChartKind::VerticalBars:
            addBars(false);
            break;
        case ChartKind::HorizontalBars:
            addBars(true);
            break;
        case ChartKind::Line:
            addLines(false);
            break;
        case ChartKind::DiamondLine:
            addLines(true);
            break;
        case ChartKind::Band:
            addBand();
            break;
        case ChartKind::Pie:
            addPie();
            break;
        }
    }
    showLegend();
    // The drop shadow follows the 3D switch on every rebuild.
    c->setDropShadowEnabled(m_3d);
    applyZoom();
    applyTurn();
}

void ChartPanel::addBars(bool horizontal) {
    QAbstractBarSeries* bars = horizontal
                                   ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                   : static_cast<QAbstractBarSeries*>(new QBarSeries);
    for (const ChartSeriesData& data : m_series) {
        // One bar set per series; each category holds that series' value at the same position.
        auto* set = new QBarSet(chartHtml(data.name));
        for (const ChartPoint& point : data.points)
            set->append(point.value);
        if (data.colour.isValid())
            set->setColor(data.colour);
        // Values stand beside their bars, on the chart's white.
        set->setLabelColor(Qt::black);
        bars->append(set);
    }
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart()->addSeries(bars);
    auto* labels = new QBarCategoryAxis;
    // Kept plain so that levelBarLabels can refit them after layout; the axis gets the escaped
    // form.
    m_barLabels = categories();
    for (const QString& label : m_barLabels)
        labels->append(chartHtml(label));
    fitLabels(labels, horizontal);
    auto* values = new QValueAxis;
    chart()->addAxis(labels, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart()->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    bars->attachAxis(labels);
    bars->attachAxis(values);
    niceRange(values);
}

void ChartPanel::addLines(bool diamonds) {
    auto* values = new QValueAxis;
    chart()->addAxis(values, Qt::AlignLeft);
    QList<QAbstractSeries*> drawn;
    // Both start at 0, so the value axis always takes in zero: values 100 to 300 give 0 to 300
    // before curveRange adds room.
    double low = 0;
    double high = 0;
    for (const ChartSeriesData& data : m_series) {
        auto* line = new QLineSeries;
        line->setName(chartHtml(data.name));
        for (int i = 0; i < data.points.size(); ++i) {
            // x is the point's position, which the category axis from addPointAxis labels.
            line->append(i, data.points[i].value);
            low = std::min(low, data.points[i].value);
            high = std::max(high, data.points[i].value);
        }
        if (data.colour.isValid())
            line->setColor(data.colour);
        chart()->addSeries(line);
        line->attachAxis(values);
        drawn << line;
        if (diamonds) {
            line->setMarkerSize(12);
            // Read after the series joins the chart, so the marks take the colour the line is
            // drawn in.
            line->setLightMarker(diamond(line->color()));
        }
    }
    addPointAxis(drawn);
    curveRange(values, low, high);
}

void ChartPanel::addPointAxis(QList<QAbstractSeries*> drawn) {
    // A category axis of bars would put the first and last points on the
    // plot's edges and drop their labels: these labels stand on the points,
    // half a step in from either edge.
    auto* labels = new QCategoryAxis;
    labels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    labels->setTruncateLabels(false);
    m_pointLabels = categories();
    chart()->addAxis(labels, Qt::AlignBottom);
    for (QAbstractSeries* series : drawn)
        series->attachAxis(labels);
    // With three points the axis runs from -0.5 to 2.5, and each point sits in the middle of its
    // slot.
    labels->setStartValue(-0.5);
    labels->setRange(-0.5, m_pointLabels.size() - 0.5);
    thinPointLabels();
}

void ChartPanel::thinPointLabels() {
    QCategoryAxis* axis = nullptr;
    for (QAbstractAxis* each : chart()->axes(Qt::Horizontal))
        if ((axis = qobject_cast<QCategoryAxis*>(each)))
            break;
    if (!axis || m_pointLabels.isEmpty())
        return;
    const int count = int(m_pointLabels.size());
    const QFontMetricsF metrics(axis->labelsFont());
    double widest = 0;
    for (const QString& label : m_pointLabels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Labels read level when they fit side by side, else slanted; either way
    // as many as keep apart, spread evenly from the first to the last. Before
    // the chart is laid out every label is shown.
    const double width = chart()->plotArea().width();
    // fitting gives how many labels of width each fit across the plot, at least two and at most
    // all. A plot 600 wide with 24 points and labels 50 wide gives 25 per point and floor(25 × 23
    // / 50) + 1 = 12.
    auto fitting = [&](double each) {
        if (width <= 0 || count < 2)
            return count;
        const double perPoint = width / count;
        return std::clamp(int(std::floor(perPoint * (count - 1) / each)) + 1, 2, count);
    };
    // Level labels need their own width plus a line's height between them; slanted ones need only
    // about one and a half line heights.
    int shown = fitting(widest + metrics.height());
    const bool slanted = shown < count;
    if (slanted)
        shown = fitting(metrics.height() * 1.6);
    QList<int> positions;
    // Spread over the whole range with both ends included: 12 labels out of 24 stand at positions
    // 0, 2, 4, 6, 8, 10, 13, 15, 17, 19, 21 and 23.
    for (int i = 0; i < shown; ++i)
        positions << (shown == 1 ? 0 : int(std::lround(double(i) * (count - 1) / (shown - 1))));
    const int angle = slanted ? -45 : 0;
    // Nothing changes when the same labels are already shown at the same angle, so the layout that
    // a change would start again can settle.
    if (positions == m_shownPoints && axis->labelsAngle() == angle)
        return;
    m_shownPoints = positions;
    // All labels are taken off, and the chosen ones are put back at their positions.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    for (int position : positions)
        axis->append(chartHtml(m_pointLabels[position]), position);
    axis->setLabelsAngle(angle);
}

void ChartPanel::levelBarLabels() {
    // Labels under upright bars read level when each fits its bar's width,
    // on up to three lines; otherwise slanted, on one line (Qt Charts cuts
    // the second line of a slanted label at the chart's edge).
    if (m_kind != ChartKind::VerticalBars || m_barLabels.isEmpty())
        return;
    QBarCategoryAxis* axis = nullptr;
    for (QAbstractAxis* each : chart()->axes(Qt::Horizontal))
        if ((axis = qobject_cast<QBarCategoryAxis*>(each)))
            break;
    const double width = chart()->plotArea().width();
    if (!axis || axis->count() != m_barLabels.size() || width <= 0)
        return;
    const QFontMetricsF metrics(axis->labelsFont());
    const double room = width / axis->count() - metrics.height();
    double widest = 0;
    for (const QString& label : m_barLabels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    auto wrapped = [&](double lineWidth, int* most) {
        QStringList lines;
        for (const QString& label : m_barLabels) {
            lines << wrapChartLabel(label, metrics, lineWidth);
            *most = std::max(*most, int(lines.constLast().count(QLatin1Char('\n'))) + 1);
        }
        return lines;
    };
    int most = 1;
    QStringList shown = m_barLabels;
    int angle = 0;
    if (widest > room) {
        // Wrapped to at least one line height, so a crowded chart still wraps rather than being
        // given a width near or below zero.
        shown = wrapped(std::max(room, metrics.height()), &most);
        // More than three lines reads worse than a slant, so the plain labels go back, slanted.
        if (most > 3) {
            shown = m_barLabels;
            angle = -45;
        }
    }
    QStringList html;
    for (const QString& label : shown)
        html << chartHtml(label);
    if (axis->categories() == html && axis->labelsAngle() == angle)
        return;
    // Changed labels are replaced in place one at a time, which keeps each category where its bars
    // are.
    for (int i = 0; i < html.size(); ++i)
        if (axis->categories().at(i) != html[i])
            axis->replace(axis->categories().at(i), html[i]);
    axis->setLabelsAngle(angle);
}

void ChartPanel::onPlotArea() {
    // Laying out moves the plot area again; the second call finds nothing to do.
    if (m_laying)
        return;
    m_laying = true;
    levelBarLabels();
    thinPointLabels();
    placePieLabels();
    m_laying = false;
}

void ChartPanel::addBand() {
    const ChartSeriesData& data = m_series.constFirst();
    double lowest = 0;
    for (int i = 0; i < data.points.size(); ++i)
        lowest = i == 0 ? data.points[i].value : std::min(lowest, data.points[i].value);
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    for (int i = 0; i < data.points.size(); ++i) {
        upper->append(i, data.points[i].value);
        // The lower line runs flat at that lowest value: values 5, 8 and 3 fill the band down to
        // 3.
        lower->append(i, lowest);
    }
    auto* band = new QAreaSeries(upper, lower);
    band->setName(chartHtml(data.name));
    if (data.colour.isValid())
        band->setColor(data.colour);
    chart()->addSeries(band);
    auto* values = new QValueAxis;
    chart()->addAxis(values, Qt::AlignLeft);
    band->attachAxis(values);
    addPointAxis({band});
    double highest = lowest;
    for (const ChartPoint& point : data.points)
        highest = std::max(highest, point.value);
    // The highest and lowest points set the range, with room added as for lines.
    curveRange(values, std::min(values->min(), lowest), highest);
}

void ChartPanel::addPie() {
    auto* pie = new QPieSeries;
    const ChartSeriesData& data = m_series.constFirst();
    pie->setName(data.name);
    for (int i = 0; i < data.points.size(); ++i) {
        const ChartPoint& point = data.points[i];
        QPieSlice* slice = pie->append(point.label, point.value);
        // The slice's text joins its name and its value, as in Tea 12.50; placePieLabels draws it.
        slice->setLabel(point.label + QLatin1Char(' ') + valueText(point.value));
        // The labels are laid out here (placePieLabels), in columns that keep
        // them apart and inside the chart.
        slice->setLabelVisible(false);
        // Slices without their own colour take the palette in order.
        slice->setColor(point.colour.isValid() ? point.colour : chartColour(i));
    }
    chart()->addSeries(pie);
    // The legend names the slices; their values stand beside them already.
    const QList<QLegendMarker*> markers = chart()->legend()->markers(pie);
    for (int i = 0; i < markers.size() && i < data.points.size(); ++i)
        markers[i]->setLabel(chartHtml(data.points[i].label));
}

void ChartPanel::placePieLabels() {
    // Each call starts over: the items drawn last time are removed before any new ones are made.
    qDeleteAll(m_pieMarks);
    m_pieMarks.clear();
    m_pieLabels.clear();
    QPieSeries* pie = nullptr;
    for (QAbstractSeries* series : chart()->series())
        if ((pie = qobject_cast<QPieSeries*>(series)))
            break;
    const QRectF plot = chart()->plotArea();
    // With no pie, no slices, or a plot not yet laid out, nothing is drawn.
    if (!pie || pie->slices().isEmpty() || plot.isEmpty())
        return;
    const QList<QPieSlice*> slices = pie->slices();
    const QFont font = slices.constFirst()->labelFont();
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QPieSlice* slice : slices)
        widest = std::max(widest, metrics.horizontalAdvance(slice->label()));
    // The radius leaves the widest label and its arm on either side; zoom
    // grows or shrinks the pie within that. Where even a small pie leaves
    // too little room, the labels break into lines as wide as the room.
    const double shorter = std::min(plot.width(), plot.height());
    const double arms = PieArmOut + PieArmAcross + PieLabelGap;
    const double smallest = std::max(SmallestPieRadius, shorter / 5);
    // For a plot 600 by 400 whose widest label is 80: arms are 25 and smallest is 80. 300 - 25 -
    // 80 = 195 is capped by 0.7 × 400 / 2 = 140 at zoom 1, so the radius is 140, the label column
    // is 300 - 25 - 140 = 135, and the pie size is 280 / 400 = 0.7.
    double radius = std::min(plot.width() / 2 - arms - widest, plot.height() / 2 - 2);
    radius = std::min(radius, PieSize * shorter / 2 * m_zoom);
    radius = std::max(radius, std::min(smallest, plot.height() / 2 - 2));
    // Never below 1, so a tiny plot does not give a zero or negative radius.
    radius = std::max(radius, 1.0);
    // The label column is at least one line height wide, so wrapChartLabel is never asked for a
    // width near zero.
    const double column = std::max(metrics.height(), plot.width() / 2 - arms - radius);
    // setPieSize takes a share of the shorter side, so the radius is turned back into that share,
    // at most the whole.
    pie->setPieSize(std::min(1.0, 2 * radius / shorter));
    const QPointF centre = plot.center();

    // Slices run clockwise from the start angle, 0° at twelve o'clock.
    double sum = 0;
    for (const QPieSlice* slice : slices)
        sum += std::max(0.0, slice->value());
    // When every value is zero or below, no slice has an angle to place a label at.
    if (sum <= 0)
        return;
    QList<PieLabelSpot> left;
    QList<PieLabelSpot> right;
    double angle = pie->pieStartAngle();
    const double span = pie->pieEndAngle() - pie->pieStartAngle();
    for (int i = 0; i < slices.size(); ++i) {
        const double share = std::max(0.0, slices[i]->value()) / sum * span;
        const double middle = qDegreesToRadians(angle + share / 2);
        angle += share;
        // 0° points straight up and angles grow clockwise, because y grows downwards: 90° gives
        // (1, 0), to the right.
        const QPointF way(std::sin(middle), -std::cos(middle));
        PieLabelSpot spot;
        spot.slice = i;
        spot.value = slices[i]->value();
        // The arm starts on the rim and bends PieArmOut further out; the label wants to sit level
        // with the bend.
        spot.rim = centre + way * radius;
        spot.out = centre + way * (radius + PieArmOut);
        spot.want = spot.out.y();
        spot.lines = wrapChartLabel(slices[i]->label(), metrics, column);
        spot.size = pieLabelSize(spot.lines, metrics);
        (way.x() >= 0 ? right : left) << spot;
    }
    // How far from the centre the arm ends and the label column begins, the same on both sides.
    const double across = radius + PieArmOut + PieArmAcross;
    const QPen armPen(QColor(0x60, 0x60, 0x60), 1);
    for (const bool onRight : {false, true}) {
        // Labels that a side cannot hold are left out, and pieLabelsVisible then answers false.
        for (const PieLabelSpot& spot :
             stackPieSide(onRight ? right : left, plot.top(), plot.bottom(), 1)) {
            const double end = centre.x() + (onRight ? across : -across);
            const double middle = spot.top + spot.size.height() / 2;
            QPainterPath arm(spot.rim);
            arm.lineTo(spot.out);
            arm.lineTo(end, middle);
            // Parented to the chart so they move with it; their z values draw them above the
            // slices.
            auto* armItem = new QGraphicsPathItem(arm, chart());
            armItem->setPen(armPen);
            armItem->setZValue(10);
            auto* label = new QGraphicsSimpleTextItem(spot.lines, chart());
            label->setFont(font);
            label->setZValue(11);
            // Right-hand labels start just past the arm's end; left-hand ones end just before it.
            const double x = onRight ? end + PieLabelGap : end - PieLabelGap - spot.size.width();
            label->setPos(x, spot.top);
            m_pieMarks << armItem << label;
            // Kept with their drawn rectangles for drawnPieLabels.
            m_pieLabels << DrawnPieLabel{slices[spot.slice]->label(),
                                         QRectF(QPointF(x, spot.top), spot.size)};
        }
    }
}

void ChartPanel::applyZoom() {
    QChart* c = chart();
    // Pies take zoom through their radius in placePieLabels, so they are laid out again rather
    // than zoomed.
    placePieLabels();
    // Reset first, so m_zoom is applied once to the unzoomed chart rather than on top of the last
    // zoom.
    c->zoomReset();
    if (m_kind != ChartKind::Pie && m_zoom != 1.0)
        c->zoom(m_zoom);
}

void ChartPanel::applyTurn() {
    // Pies turn about their centre; other charts swing about their upright
    // middle line in perspective, scaled to stay whole in the view. Flat
    // again while 3D is off.
    const int start = m_3d ? m_rotation : 0;
    for (QAbstractSeries* series : chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            pie->setPieStartAngle(start);
            // Always a full circle from the start angle.
            pie->setPieEndAngle(start + 360);
            placePieLabels();
        }
    // Pies stay flat; other kinds get the swing while 3D is on and lose it when 3D is off.
    m_view->setTransform(m_3d && m_kind != ChartKind::Pie
                             ? swing(m_rotation, m_view->viewport()->size())
                             : QTransform());
}

QTransform ChartPanel::swing(int rotation, const QSize& area) {
    // 345 (the usual start) leans the chart 15° one way, 15 the other;
    // beyond 35° either way a wide chart shrinks past reading.
    const int angle = std::clamp(rotation <= 180 ? rotation : rotation - 360, -35, 35);
    if (angle == 0 || area.isEmpty())
        return {};
    const QRectF whole(QPointF(0, 0), QSizeF(area));
    QTransform turn;
    // Turned about the middle of the area, then scaled by the tighter of the two ratios so the
    // turned picture fits the area.
    turn.translate(whole.center().x(), whole.center().y());
    turn.rotate(angle, Qt::YAxis);
    turn.translate(-whole.center().x(), -whole.center().y());
    const QRectF drawn = turn.mapRect(whole);
    const double fit = std::min(whole.width() / drawn.width(), whole.height() / drawn.height());
    return turn * QTransform::fromScale(fit, fit);
}

QTransform ChartPanel::drawnSwing() const {
    return m_view->transform();
}

QSize ChartPanel::drawnArea() const {
    return m_view->viewport()->size();
}

bool ChartPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize && m_3d && m_kind != ChartKind::Pie)
        m_view->setTransform(swing(m_rotation, static_cast<QResizeEvent*>(event)->size()));
    return QWidget::eventFilter(watched, event);
}

void ChartPanel::zoomIn() {
    m_zoom *= ZoomStep;
    applyZoom();
}

void ChartPanel::zoomOut() {
    m_zoom *= 0.9;
    applyZoom();
}

void ChartPanel::resetZoom() {
    m_zoom = 1.0;
    applyZoom();
}

void ChartPanel::set3D(bool on) {
    m_3d = on;
    chart()->setDropShadowEnabled(on);
    applyTurn();
}

int ChartPanel::setDepth(int percent) {
    // Held to 1–100, and the held value is returned.
    m_depth = std::clamp(percent, 1, 100);
    return m_depth;
}

int ChartPanel::setRotation(int degrees) {
    // Held to 0–360 and applied at once; it only shows while 3D is on.
    m_rotation = std::clamp(degrees, 0, 360);
    applyTurn();
    return m_rotation;
}

QImage ChartPanel::image() const {
    // A chart never laid out (a window not yet shown) still saves at a size
    // that holds its labels.
    if (m_view->width() < 320 || m_view->height() < 200)
        m_view->resize(std::max(m_view->width(), 800), std::max(m_view->height(), 500));
    const QImage shown = m_view->grab().toImage();
    // Drawn onto white so that transparent pixels come out white in the BMP.
    QImage flat(shown.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, shown);
    return flat;
}

bool ChartPanel::saveBmp(const QString& path) const {
    return image().save(path, "BMP");
}

QString ChartPanel::askAndSaveBmp() {
    QFileDialog dialog(this, S("汇总图表另存为"), AppFolder(), S("BMP图片格式 (*.bmp)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    // A name typed without an extension gets .BMP; a name with any extension is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".BMP");
    QFile file(path);
    // The file is opened here so that a failure to write can be reported with its reason.
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::warning(S("图表保存失败：") + path + QLatin1Char('\n') + file.errorString());
        return {};
    }
    if (!image().save(&file, "BMP")) {
        // A half-written file is removed when the picture could not be written.
        file.remove();
        Prompt::warning(S("图表保存失败：") + path);
        return {};
    }
    // Returns the saved path; an empty string means nothing was saved.
    return path;
}

int ChartPanel::drawnSeriesCount() const {
    return int(chart()->series().size());
}

QString ChartPanel::drawnKind() const {
    const QList<QAbstractSeries*> all = chart()->series();
    if (all.isEmpty())
        return {};
    switch (all.constFirst()->type()) {
    case QAbstractSeries::SeriesTypeBar:
        return QStringLiteral("bar");
    case QAbstractSeries::SeriesTypeHorizontalBar:
        return QStringLiteral("horizontal bar");
    case QAbstractSeries::SeriesTypeLine:
        return QStringLiteral("line");
    case QAbstractSeries::SeriesTypeArea:
        return QStringLiteral("area");
    case QAbstractSeries::SeriesTypePie:
        return QStringLiteral("pie");
    default:
        return QStringLiteral("other");
    }
}

QList<double> ChartPanel::drawnValues(int index) const {
    QList<double> values;
    const QList<QAbstractSeries*> all = chart()->series();
    if (all.isEmpty())
        return values;
    // For bars, index picks a bar set within the one bar series; for other kinds it picks a
    // series.
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(all.constFirst())) {
        if (index < bars->barSets().size())
            for (int i = 0; i < bars->barSets().at(index)->count(); ++i)
                values << bars->barSets().at(index)->at(i);
        return values;
    }
    if (index >= all.size())
        return values;
    QAbstractSeries* series = all.at(index);
    if (auto* area = qobject_cast<QAreaSeries*>(series)) {
        // A band gives its curve, not its floor; bandFloor gives the floor.
        for (const QPointF& point : area->upperSeries()->points())
            values << point.y();
    } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
        for (const QPointF& point : line->points())
            values << point.y();
    } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
        for (const QPieSlice* slice : pie->slices())
            values << slice->value();
    }
    return values;
}

QList<double> ChartPanel::bandFloor() const {
    QList<double> values;
    for (QAbstractSeries* series : chart()->series())
        if (auto* area = qobject_cast<QAreaSeries*>(series); area && area->lowerSeries())
            for (const QPointF& point : area->lowerSeries()->points())
                values << point.y();
    return values;
}

QStringList ChartPanel::drawnLabels() const {
    QStringList labels;
    for (QAbstractSeries* series : chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (const QPieSlice* slice : pie->slices())
                labels << slice->label();
            return labels;
        }
    for (QAbstractAxis* axis : chart()->axes()) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
            for (const QString& label : categories->categories())
                labels << shownText(label);
            return labels;
        }
        if (auto* points = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : points->categoriesLabels())
                labels << shownText(label);
            return labels;
        }
    }
    return labels;
}

bool ChartPanel::pieLabelsVisible() const {
    for (QAbstractSeries* series : chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            return !m_pieLabels.isEmpty() && m_pieLabels.size() == pie->slices().size();
    return false;
}

QList<DrawnPieLabel> ChartPanel::drawnPieLabels() const {
    return m_pieLabels;
}

QRectF ChartPanel::plotArea() const {
    return chart()->plotArea();
}

double ChartPanel::drawnPieRadius() const {
    const QRectF plot = chart()->plotArea();
    for (QAbstractSeries* series : chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            return pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
    return 0;
}

QPair<double, double> ChartPanel::drawnValueRange() const {
    for (QAbstractAxis* each : chart()->axes(Qt::Vertical))
        if (auto* axis = qobject_cast<QValueAxis*>(each))
            return {axis->min(), axis->max()};
    return {0, 0};
}

ChartPanel::PointAxis ChartPanel::drawnPointAxis() const {
    PointAxis drawn;
    // The loop does not stop at a match, so the last category axis of either kind fills the
    // result.
    for (QAbstractAxis* each : chart()->axes(Qt::Horizontal))
        if (auto* axis = qobject_cast<QCategoryAxis*>(each)) {
            drawn.min = axis->min();
            drawn.max = axis->max();
            for (const QString& label : axis->categoriesLabels())
                drawn.positions << int(std::lround(axis->endValue(label)));
            drawn.angle = axis->labelsAngle();
            drawn.font = axis->labelsFont();
        } else if (auto* bars = qobject_cast<QBarCategoryAxis*>(each)) {
            // A bar category axis labels every category, in slots centred on whole numbers
            // starting from -0.5.
            drawn.min = -0.5;
            drawn.max = bars->count() - 0.5;
            for (int i = 0; i < bars->count(); ++i)
                drawn.positions << i;
            drawn.angle = bars->labelsAngle();
            drawn.font = bars->labelsFont();
        }
    return drawn;
}

Qt::Alignment ChartPanel::legendAlignment() const {
    return chart()->legend()->alignment();
}

int ChartPanel::paintPages(const QList<const ChartPanel*>& charts, QPagedPaintDevice& device) {
    QPainter painter;
    if (charts.isEmpty() || !painter.begin(&device))
        return 0;
    int pages = 0;
    for (const ChartPanel* panel : charts) {
        // One chart to a page; a page that cannot be started ends the output early, and the count
        // says how many were painted.
        if (pages > 0 && !device.newPage())
            break;
        // image() also grows a view that was never laid out to a usable size before it is
        // rendered.
        const QImage picture = panel->image();
        const QRect page = painter.viewport();
        // Scaled until the page's width or height binds, keeping the picture's shape.
        const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        panel->m_view->render(&painter, QRectF(page.x(), page.y(), size.width(), size.height()),
                              panel->m_view->viewport()->rect(), Qt::KeepAspectRatio);
        ++pages;
    }
    return pages;
}

void ChartPanel::preview(const QList<const ChartPanel*>& charts, QWidget* parent,
                         const QString& documentName) {
    if (!PrinterReady())
        return;
    PagedOutput::preview(
        chartPage(), [charts](QPagedPaintDevice& device) { return paintPages(charts, device); },
        parent, documentName);
}

bool ChartPanel::print(const QList<const ChartPanel*>& charts, const QString& documentName) {
    if (!PrinterReady())
        return false;
    return PagedOutput::print(
        chartPage(), [charts](QPagedPaintDevice& device) { return paintPages(charts, device); },
        documentName);
}

// No PrinterReady check here, unlike preview and print.
bool ChartPanel::writePdf(const QList<const ChartPanel*>& charts, const QString& path) {
    return PagedOutput::writePdf(path, chartPage(), [charts](QPagedPaintDevice& device) {
        return paintPages(charts, device);
    });
}

ChartControls::ChartControls(ChartPanel& chart, QWidget* parent)
    : QWidget(parent), m_chart(chart), m_3d(new QCheckBox(S("3D:"))),
      m_depthBar(new QScrollBar(Qt::Horizontal)), m_rotationBar(new QScrollBar(Qt::Horizontal)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    const struct {
        const char* caption;
        void (ChartPanel::*act)();
    } buttons[] = {{"放大", &ChartPanel::zoomIn},
                   {"缩小", &ChartPanel::zoomOut},
                   {"还原", &ChartPanel::resetZoom}};
    for (const auto& button : buttons) {
        auto* push = new QPushButton(S(button.caption));
        // Each button calls its ChartPanel member on the panel this bar controls.
        connect(push, &QPushButton::clicked, this, [this, act = button.act] { (m_chart.*act)(); });
        layout->addWidget(push);
    }
    layout->addSpacing(12);
    layout->addWidget(m_3d);
    m_depthBar->setRange(1, 100);
    // Set before the connections below, so starting the bars at the panel's values calls nothing.
    m_depthBar->setValue(m_chart.depth());
    m_depthBar->setMinimumWidth(90);
    layout->addWidget(m_depthBar);
    layout->addWidget(new QLabel(S("旋转:")));
    m_rotationBar->setRange(0, 360);
    m_rotationBar->setValue(m_chart.rotation());
    m_rotationBar->setMinimumWidth(90);
    layout->addWidget(m_rotationBar);
    layout->addStretch();
    auto enable = [this](bool on) {
        m_chart.set3D(on);
        m_depthBar->setEnabled(on);
        m_rotationBar->setEnabled(on);
    };
    connect(m_3d, &QCheckBox::toggled, this, enable);
    connect(m_depthBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_chart.setDepth(value); });
    connect(m_rotationBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_chart.setRotation(value); });
    // Starts with 3D off and both bars disabled; it is called directly because the unchecked box
    // never emits toggled for its starting state.
    enable(false);
}

QList<QToolButton*> addReportButtons(QWidget& window, QBoxLayout& bar,
                                     const QList<ReportButton>& buttons) {
    QList<QToolButton*> made;
    for (const ReportButton& b : buttons) {
        auto* button = new QToolButton(&window);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(S(b.text));
        button->setToolTip(S(b.hint));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar.addWidget(button);
        made << button;
        // A button without a run is still shown and returned, for the caller to give it a menu or
        // a handler.
        if (!b.run)
            continue;
        QObject::connect(button, &QToolButton::clicked, &window, b.run);
        // The shortcut sits beside the click and fires only while focus is in this window.
        if (!b.keys.isEmpty()) {
            auto* action = new QAction(S(b.hint), &window);
            action->setShortcut(b.keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(action, &QAction::triggered, &window, b.run);
            window.addAction(action);
        }
    }
    // Returned in the order given, so callers can pick a button by position.
    return made;
}
