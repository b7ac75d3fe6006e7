// The chart kit under real Qt Charts widgets: what each kind draws, zoom,
// the kept 3D state, bitmaps and PDFs; the column chooser against
// tabVisiCol; the chart window's pages, depth field and save.

#include "ChartCase.h"

#include "reports/ChartKit.h"
#include "reports/SelColumn.h"
#include "reports/SelFengxi.h"
#include "reports/ShwColeChart.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>

// Each slot builds its own panels, choosers or chart windows, so no chart state carries from one
// slot to the next; only the tabVisiCol rows and the prompt records go through dm and prompt.
class TestChartKit : public ChartCase {
    Q_OBJECT

    static ChartSeriesData months() {
        // One series of three months whose lowest value, 10, sits in the middle, so the band floor
        // cannot come from the first point, and drawnValues must keep input order (40, 10, 25)
        // rather than sort.
        return {S("销售单"),
                {},
                {{S("2024年1月"), 40, {}}, {S("2024年2月"), 10, {}}, {S("2024年3月"), 25, {}}}};
    }

private slots:
    // Each ChartKind is paired with the name drawnKind reports; line and diamond line both report
    // "line", so this check does not tell their markers apart.
    void eachKindDrawsThePoints_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("drawnAs");
        QTest::newRow("vertical bars") << int(ChartKind::VerticalBars) << S("bar");
        QTest::newRow("horizontal bars") << int(ChartKind::HorizontalBars) << S("horizontal bar");
        QTest::newRow("line") << int(ChartKind::Line) << S("line");
        QTest::newRow("diamond line") << int(ChartKind::DiamondLine) << S("line");
        QTest::newRow("band") << int(ChartKind::Band) << S("area");
        QTest::newRow("pie") << int(ChartKind::Pie) << S("pie");
    }
    void eachKindDrawsThePoints() {
        QFETCH(int, kind);
        QFETCH(QString, drawnAs);
        ChartPanel panel;
        panel.resize(600, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Data is set before the kind, so each row checks that points already held are redrawn
        // when the kind changes.
        panel.setSeries({months()});
        panel.setKind(ChartKind(kind));
        QCOMPARE(panel.drawnSeriesCount(), 1);
        QCOMPARE(panel.drawnKind(), drawnAs);
        QCOMPARE(panel.drawnValues(), (QList<double>{40, 10, 25}));
        QCOMPARE(panel.legendAlignment(), Qt::AlignBottom);
        // The band's floor is the minimum of the series: min(40, 10, 25) = 10 at every point.
        if (ChartKind(kind) == ChartKind::Band) // from the lowest month up, not from zero
            QCOMPARE(panel.bandFloor(), (QList<double>{10, 10, 10}));
        if (ChartKind(kind) == ChartKind::Pie) {
            // Pie labels join the category and its value, "2024年1月" and 40 giving "2024年1月 40";
            // the other kinds show only the category.
            QCOMPARE(panel.drawnLabels().value(0), S("2024年1月 40"));
            // Label visibility is polled with QTRY because it can settle after the first layout.
            QTRY_VERIFY(panel.pieLabelsVisible());
        } else {
            QCOMPARE(panel.drawnLabels(),
                     (QStringList{S("2024年1月"), S("2024年2月"), S("2024年3月")}));
        }
        // No data draws nothing.
        panel.clear();
        // clear removes the series, so the count drops from 1 to 0.
        QCOMPARE(panel.drawnSeriesCount(), 0);
    }

    // Slices of every size, crowded or few, in small and large charts: each
    // value label lies whole inside the plot, clear of the pie and of the
    // other labels; where the plot is too short for all of them the largest
    // slices keep theirs.
    void pieLabelsStayWholeAndApart_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("allFit");
        // One slice of 1000 beside nine of 1 to 4 makes most slices thin slivers, which puts their
        // labels close together.
        const QList<double> crowded{1000, 1, 2, 1, 3, 2, 1, 4, 1, 2};
        // Quotes and parentheses in the name check that label widths are measured on the exact
        // text.
        QTest::newRow("small slices together")
            << crowded << S("螺丝 \"M3\" (钢)") << QSize(620, 300) << 0 << true;
        // Rotation 200 with 3D turns the pie, so the crowded labels fall at other angles.
        QTest::newRow("small slices turned")
            << crowded << S("垫片 O'Neil (大)") << QSize(620, 300) << 200 << true;
        QTest::newRow("long names, small chart")
            << QList<double>{40, 25, 5, 3} << S("非常长的商品名称规格型号说明") << QSize(460, 260)
            << 0 << true;
        QTest::newRow("maximised") << crowded << S("扳手 (12寸)") << QSize(1380, 760) << 0 << true;
        // Forty slices, 500 then 1 to 39, in a plot only 220 high cannot all be labelled, so this
        // row expects allFit false.
        QList<double> many;
        for (int i = 0; i < 40; ++i)
            many << (i == 0 ? 500 : i);
        QTest::newRow("more than the plot holds")
            << many << S("品") << QSize(700, 220) << 0 << false;
    }
    void pieLabelsStayWholeAndApart() {
        QFETCH(QList<double>, values);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, rotation);
        QFETCH(bool, allFit);
        ChartSeriesData data{S("销售合计"), {}, {}};
        // Each slice name gets its index, so every label is distinct and matched by text below.
        for (int i = 0; i < values.size(); ++i)
            data.points << ChartPoint{name + QString::number(i + 1), values[i], {}};
        ChartPanel panel;
        panel.setTitle(S("销售合计"));
        panel.resize(size);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setKind(ChartKind::Pie);
        panel.setSeries({data});
        // Rotation is only applied together with 3D, since with 3D off a rotation is only kept and
        // draws nothing different.
        if (rotation) {
            panel.setRotation(rotation);
            panel.set3D(true);
        }
        QTRY_VERIFY(!panel.drawnPieLabels().isEmpty());
        QTest::qWait(50); // the legend's layout settles the plot area

        const QRectF plot = panel.plotArea();
        const double radius = panel.drawnPieRadius();
        // A radius of at least 12 keeps the pie from collapsing, so the side check below cannot
        // pass on a near-zero pie.
        QVERIFY(radius >= 12);
        const QList<DrawnPieLabel> drawn = panel.drawnPieLabels();
        const QStringList sliceLabels = panel.drawnLabels();
        QCOMPARE(panel.pieLabelsVisible(), allFit);
        // When not all labels fit, at least four must still be drawn.
        if (allFit)
            QCOMPARE(drawn.size(), values.size());
        else
            QVERIFY(drawn.size() >= 4);
        // The largest slice is always labelled.
        QVERIFY(std::any_of(drawn.cbegin(), drawn.cend(), [&](const DrawnPieLabel& label) {
            // The largest slice comes first in every row's data (1000, 40 or 500), so the first
            // slice label must be among those drawn.
            return label.text == sliceLabels.constFirst();
        }));
        for (int i = 0; i < drawn.size(); ++i) {
            const QRectF box = drawn[i].box;
            QVERIFY2(sliceLabels.contains(drawn[i].text), qPrintable(drawn[i].text));
            // Half a pixel each way allows for rounding of the box edges.
            QVERIFY2(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box), qPrintable(drawn[i].text));
            // A label must lie wholly beside the pie: with centre x 310 and radius 100 its left
            // edge is at least 410 or its right edge at most 210.
            QVERIFY2(box.left() >= plot.center().x() + radius ||
                         box.right() <= plot.center().x() - radius,
                     qPrintable(drawn[i].text));
            // Only later labels are compared, so each pair is checked once: ten labels make 45
            // checks.
            for (int j = i + 1; j < drawn.size(); ++j)
                QVERIFY2(!box.intersects(drawn[j].box),
                         qPrintable(drawn[i].text + S(" / ") + drawn[j].text));
        }
        // Zoomed out and back the labels are laid out again in the same places.
        panel.zoomOut();
        panel.resetZoom();
        // Box positions are compared exactly, so the layout must give the same result for the same
        // plot.
        QCOMPARE(panel.drawnPieLabels().size(), drawn.size());
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(panel.drawnPieLabels()[i].box, drawn[i].box);
    }

    // Lines and bands put their points at the middle of their categories:
    // the first and last labels show, and when there are too many the
    // labels are thinned evenly, never so close they run into each other.
    void pointAxisShowsItsEnds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("days");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("everyLabel");
        QTest::newRow("line, a fortnight, wide")
            << int(ChartKind::DiamondLine) << 15 << QSize(1200, 500) << true;
        QTest::newRow("line, a fortnight")
            << int(ChartKind::DiamondLine) << 15 << QSize(600, 400) << true;
        QTest::newRow("line, a day") << int(ChartKind::Line) << 1 << QSize(600, 400) << true;
        // 366 labels in 900 pixels cannot all show, so this row expects thinning.
        QTest::newRow("line, a year") << int(ChartKind::Line) << 366 << QSize(900, 500) << false;
        QTest::newRow("band, two months") << int(ChartKind::Band) << 61 << QSize(640, 420) << false;
    }
    void pointAxisShowsItsEnds() {
        QFETCH(int, kind);
        QFETCH(int, days);
        QFETCH(QSize, size);
        QFETCH(bool, everyLabel);
        ChartSeriesData data{S("销售价"), {}, {}};
        // Dates start on 2024-12-01; ISO strings all have the same width, so the first one
        // measures any label.
        const QDate first(2024, 12, 1);
        QStringList all;
        for (int i = 0; i < days; ++i) {
            all << first.addDays(i).toString(Qt::ISODate);
            // Values cycle 0 to 6, so the series is not flat.
            data.points << ChartPoint{all.constLast(), double(i % 7), {}};
        }
        ChartPanel panel;
        panel.resize(size);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setKind(ChartKind(kind));
        panel.setSeries({data});
        QTest::qWait(50);

        const QStringList shown = panel.drawnLabels();
        // Both ends must show even when the labels in between are thinned.
        QCOMPARE(shown.constFirst(), all.constFirst());
        QCOMPARE(shown.constLast(), all.constLast());
        if (everyLabel)
            QCOMPARE(shown, all);
        else
            QVERIFY(shown.size() < all.size());
        const ChartPanel::PointAxis axis = panel.drawnPointAxis();
        // The ends stand half a step inside the plot.
        QCOMPARE(axis.min, -0.5);
        QCOMPARE(axis.max, days - 0.5);
        QCOMPARE(axis.positions.size(), shown.size());
        QList<double> at;
        for (int i = 0; i < shown.size(); ++i) {
            // Positions are indexes into all, so each shown label must be the date at its own
            // position.
            QCOMPARE(shown[i], all.value(axis.positions[i]));
            at << axis.positions[i];
        }
        // A single label has no gap to measure.
        if (at.size() < 2)
            return;
        // No gap can exceed the number of days, so that is the starting minimum.
        double narrowest = days;
        double widest = 0;
        for (int i = 1; i < at.size(); ++i) {
            narrowest = std::min(narrowest, at[i] - at[i - 1]);
            widest = std::max(widest, at[i] - at[i - 1]);
        }
        // Even thinning means gaps differ by at most one category, such as gaps of 3 and 4.
        QVERIFY(widest - narrowest <= 1);
        // Pixels per category times the narrowest gap: an 800-pixel plot over 366 days with a gap
        // of 20 gives about 43.7 pixels.
        const double pixels = panel.plotArea().width() / days * narrowest;
        const QFontMetricsF metrics(axis.font);
        // Every gap must be at least a text line high, so slanted labels do not collide.
        QVERIFY2(pixels >= metrics.height(), qPrintable(QString::number(pixels)));
        if (axis.angle == 0)
            QVERIFY(pixels >= metrics.horizontalAdvance(all.constFirst()));
    }

    // A curve's highest point stands below the plot's upper frame, also when
    // it is a round number the axis would otherwise end on.
    void curvesLeaveRoomAboveTheirHighestPoint_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("values");
        for (const int kind :
             {int(ChartKind::Line), int(ChartKind::DiamondLine), int(ChartKind::Band)}) {
            const QByteArray name = QByteArray::number(kind);
            // Row names use the kind's number; 100 and 10 are round values an axis could end on,
            // and {10, 10, 10} is a flat curve.
            QTest::newRow(QByteArray(name + ", ends on 100").constData())
                << kind << QList<double>{20, 100, 60};
            QTest::newRow(QByteArray(name + ", ends on 10").constData())
                << kind << QList<double>{10, 10, 10};
            QTest::newRow(QByteArray(name + ", 2.5").constData())
                << kind << QList<double>{1, 2.5, 2};
            // An all-negative curve also checks the room left below its lowest point.
            QTest::newRow(QByteArray(name + ", below zero").constData())
                << kind << QList<double>{-40, -10, -20};
        }
    }
    void curvesLeaveRoomAboveTheirHighestPoint() {
        QFETCH(int, kind);
        QFETCH(QList<double>, values);
        ChartSeriesData data{S("销售价"), {}, {}};
        for (int i = 0; i < values.size(); ++i)
            data.points << ChartPoint{QString::number(i), values[i], {}};
        ChartPanel panel;
        panel.setKind(ChartKind(kind));
        panel.setSeries({data});
        // The range is read without showing the panel, so it does not depend on layout.
        const auto [low, high] = panel.drawnValueRange();
        const double highest = *std::max_element(values.begin(), values.end());
        const double lowest = *std::min_element(values.begin(), values.end());
        // The top of the axis must lie strictly above the highest value, not on it.
        QVERIFY2(high > highest, qPrintable(QString::number(high)));
        QVERIFY(low <= lowest);
        // Below zero the lowest point needs room too, so the bottom must lie strictly below it.
        if (lowest < 0)
            QVERIFY(low < lowest);
    }

    // Names reach Qt Charts as text: "<", "&" and quotes show as typed in
    // the title and on the axes.
    void namesShowVerbatim_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("bars") << int(ChartKind::VerticalBars);
        QTest::newRow("line") << int(ChartKind::Line);
        QTest::newRow("band") << int(ChartKind::Band);
    }
    void namesShowVerbatim() {
        QFETCH(int, kind);
        // "<b>粗</b>" would turn bold if taken as rich text, and "&" would be lost as an entity
        // start, so an exact comparison shows plain text.
        const QStringList names{S("A<B>C"), S("O'Neil & \"钢\""), S("<b>粗</b>")};
        ChartSeriesData data{S("x<y"), {}, {}};
        for (const QString& name : names)
            data.points << ChartPoint{name, 3, {}};
        ChartPanel panel;
        panel.resize(900, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setTitle(S("销售 <合计> & 其它"));
        panel.setKind(ChartKind(kind));
        panel.setSeries({data});
        QTest::qWait(50);
        QCOMPARE(panel.title(), S("销售 <合计> & 其它"));
        QCOMPARE(panel.drawnLabels(), names);
    }

    // Labels under bars read level, on up to three lines, when they fit the
    // bars' width; else slanted on one line. Either way no text is lost.
    void barLabelsStayWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("level");
        // Short names on few bars stay level; the same long name on 4 bars stays level but on 21
        // bars slants.
        QTest::newRow("short, wide") << S("2024年1月") << 3 << QSize(900, 400) << true;
        QTest::newRow("long, few")
            << S("不锈钢内六角圆柱头螺钉 (M8x40)") << 4 << QSize(900, 300) << true;
        QTest::newRow("long, many")
            << S("不锈钢内六角圆柱头螺钉 (M8x40)") << 21 << QSize(880, 300) << false;
    }
    void barLabelsStayWhole() {
        QFETCH(QString, name);
        QFETCH(int, bars);
        QFETCH(QSize, size);
        QFETCH(bool, level);
        ChartSeriesData data{S("销售合计"), {}, {}};
        QStringList given;
        // Each bar name ends with its index, and its value is the index too.
        for (int i = 0; i < bars; ++i) {
            given << name + QString::number(i);
            data.points << ChartPoint{given.constLast(), double(i), {}};
        }
        ChartPanel panel;
        panel.resize(size);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setKind(ChartKind::VerticalBars);
        panel.setSeries({data});
        QTest::qWait(50);
        const ChartPanel::PointAxis axis = panel.drawnPointAxis();
        // An angle of 0 means level labels.
        QCOMPARE(axis.angle == 0, level);
        const QStringList shown = panel.drawnLabels();
        QCOMPARE(shown.size(), given.size());
        const QFontMetricsF metrics(axis.font);
        for (int i = 0; i < shown.size(); ++i) {
            // A break may take the place of a space.
            QCOMPARE(QString(shown[i]).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                     QString(given[i]).remove(QLatin1Char(' ')));
            // Level labels may wrap to at most three lines; slanted ones stay on a single line.
            const QStringList lines = shown[i].split(QLatin1Char('\n'));
            QVERIFY(lines.size() <= (level ? 3 : 1));
            // Every level line must fit one bar's share of the plot: 800 pixels over 4 bars leaves
            // 200 a line.
            if (level)
                for (const QString& line : lines)
                    QVERIFY(metrics.horizontalAdvance(line) <= panel.plotArea().width() / bars);
        }
    }

    void zoomAndThreeDStateAreKept() {
        ChartPanel panel;
        panel.setSeries({months()});
        // Zoom steps multiply: in gives 1.1, then out multiplies by 0.9 to give 0.99, compared
        // within a tolerance since 0.99 is not exact in binary.
        panel.zoomIn();
        QCOMPARE(panel.zoomFactor(), 1.1);
        panel.zoomOut();
        QVERIFY(qAbs(panel.zoomFactor() - 0.99) < 1e-9);
        panel.resetZoom();
        QCOMPARE(panel.zoomFactor(), 1.0);

        // The controls act on the panel; depth and rotation bars stay disabled until 3D is ticked.
        ChartControls controls(panel);
        QVERIFY(!controls.depthBar()->isEnabled());
        controls.threeD()->setChecked(true);
        QVERIFY(panel.is3D());
        QVERIFY(controls.depthBar()->isEnabled() && controls.rotationBar()->isEnabled());
        controls.depthBar()->setValue(40);
        QCOMPARE(panel.depth(), 40);
        // The setters answer the value they kept: depth 0 becomes 1, 250 becomes 100, and rotation
        // 400 becomes 360.
        QCOMPARE(panel.setDepth(0), 1);
        QCOMPARE(panel.setDepth(250), 100);
        QCOMPARE(panel.setRotation(400), 360);
    }

    // While 3D is on the rotation turns what is drawn: other charts swing in
    // perspective, whole inside the view, a pie turns about its centre; with
    // 3D off the rotation is only kept.
    void rotationTurnsTheChartWhile3D() {
        ChartPanel panel;
        panel.resize(640, 420);
        panel.setSeries({months()});
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Setting a rotation with 3D off leaves the drawing unswung.
        panel.setRotation(330);
        QVERIFY(panel.drawnSwing().isIdentity());
        panel.set3D(true);
        const QSize area = panel.drawnArea();
        const QTransform swung = panel.drawnSwing();
        QCOMPARE(swung.type(), QTransform::TxProject);
        // The swing is a static function of angle and area, so the transform in use can be
        // recomputed here.
        QCOMPARE(swung, ChartPanel::swing(330, area));
        const QRectF drawn = swung.mapRect(QRectF(QPointF(0, 0), QSizeF(area)));
        // The swung rectangle must stay within the drawn area, one pixel allowed for rounding.
        QVERIFY(drawn.width() <= area.width() + 1 && drawn.height() <= area.height() + 1);
        const QImage turned = panel.image();
        panel.setRotation(0);
        QVERIFY(panel.drawnSwing().isIdentity());
        // Back at 0 the picture differs from the turned one, so the swing reaches the pixels.
        QVERIFY(panel.image() != turned);
        // 360 is square on again; past 35° either way the swing stops.
        QVERIFY(ChartPanel::swing(360, area).isIdentity());
        // Swings stop at 35° either way: 90 gives the same as 35, and 200 the same as 325.
        QCOMPARE(ChartPanel::swing(90, area), ChartPanel::swing(35, area));
        QCOMPARE(ChartPanel::swing(200, area), ChartPanel::swing(325, area));

        // With 3D still on a pie gets no swing, yet turning it changes the picture.
        panel.setKind(ChartKind::Pie);
        QVERIFY(panel.drawnSwing().isIdentity());
        const QImage upright = panel.image();
        panel.setRotation(90);
        QVERIFY(panel.drawnSwing().isIdentity());
        QVERIFY(panel.image() != upright);
        // With 3D off the rotation is kept at 90 but changing it leaves the picture unchanged.
        panel.set3D(false);
        QCOMPARE(panel.rotation(), 90);
        const QImage flat = panel.image();
        panel.setRotation(0);
        QCOMPARE(panel.image(), flat);
    }

    void savedBitmapReadsBackAndPdfHoldsTheChart() {
        // The temporary folder and everything saved in it are removed when the slot ends.
        QTemporaryDir folder;
        ChartPanel panel;
        panel.resize(640, 420);
        panel.setTitle(S("O'Neil \"图表\""));
        panel.setSeries({months()});
        panel.show();

        // A name without an extension gets ".BMP"; the picture is the chart on white.
        QString offered;
        // The interceptor answers the file dialog with this path and records what the dialog
        // offered.
        ModalRunner::setInterceptor(chooseFileAs(folder.filePath(S("月份")), &offered));
        const QString saved = panel.askAndSaveBmp();
        ModalRunner::setInterceptor({});
        QCOMPARE(saved, folder.filePath(S("月份.BMP")));
        QImage image(saved);
        QVERIFY(!image.isNull());
        // The saved bitmap has the size of the panel's picture, and a corner pixel is white.
        QCOMPARE(image.size(), panel.image().size());
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::white));
        // A successful save raises no prompt.
        QVERIFY(prompt->requests().isEmpty());

        // An unwritable place says why and writes nothing.
        // (Root writes into any folder; the process table takes no new files.)
        const QString missing = S("/proc/chart.bmp");
        ModalRunner::setInterceptor(chooseFileAs(missing, &offered));
        // An empty return means the save failed.
        QVERIFY(panel.askAndSaveBmp().isEmpty());
        ModalRunner::setInterceptor({});
        // Exactly one prompt is raised, starting with the failure text and the path.
        QCOMPARE(prompt->requests().size(), 1);
        QVERIFY2(prompt->lastText().startsWith(S("图表保存失败：") + missing),
                 qPrintable(prompt->lastText()));
        QVERIFY(!QFile::exists(missing));

        const QString pdf = folder.filePath(S("chart.pdf"));
        ChartPanel second;
        second.setSeries({months()});
        second.setKind(ChartKind::Pie);
        second.setTitle(S("月份饼图"));
        // Both panels go into one PDF; the second is never shown.
        QVERIFY(ChartPanel::writePdf({&panel, &second}, pdf));
        const QString text = pdfText(pdf);
        // The expected text has no space between O'Neil and the quote, matching how the extracted
        // text reads back.
        QVERIFY2(text.contains(S("O'Neil\"图表\"")), qPrintable(text));
        QVERIFY2(text.contains(S("月份饼图")), qPrintable(text));
        // Each page break is a form feed, so two charts give two.
        QCOMPARE(text.count(QChar(0x0c)), 2); // one page per chart
    }

    void chooserStoresTheTickedPositions() {
        // Fields and positions are parallel lists, one position for each field.
        const QStringList fields{S("manName"), S("PlaceName"), S("CltName")};
        const QStringList positions{S("0"), S("1"), S("2")};
        TfrmSelColumn chooser;
        chooser.Init(50, fields, positions);
        // The stored key ends with the number given to Init.
        QCOMPARE(chooser.key(), S("SetCol_admin_50"));
        // The first use ticks everything, and OK makes the row.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chooser.list()->item(i)->checkState(), Qt::Checked);
        chooser.btnOkClick();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        // OK stores the ticked positions joined by commas, "0,1,2".
        QCOMPARE(TestRows::column(dm, S("SELECT VisiCol FROM tabVisiCol WHERE mankey = ?"),
                                  {chooser.key()}),
                 QStringList{S("0,1,2")});

        TfrmSelColumn second;
        second.Init(50, fields, positions);
        // Unticking position 1 and confirming stores the choice that the third chooser reads back.
        second.list()->item(1)->setCheckState(Qt::Unchecked);
        second.btnOkClick();
        TfrmSelColumn third;
        third.Init(50, fields, positions);
        QCOMPARE(third.list()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(third.list()->item(1)->checkState(), Qt::Unchecked);

        // None ticked stores an empty text, read as no choice: all ticked again.
        for (int i = 0; i < 3; ++i)
            third.list()->item(i)->setCheckState(Qt::Unchecked);
        third.btnOkClick();
        QCOMPARE(TestRows::column(dm, S("SELECT VisiCol FROM tabVisiCol WHERE mankey = ?"),
                                  {third.key()}),
                 QStringList{QString()});
        // After three saves under one key there is still a single row, so each save replaces the
        // row for its key.
        QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM tabVisiCol")), 1);
        TfrmSelColumn fourth;
        fourth.Init(50, fields, positions);
        // An empty stored text reads as no choice, so all items come back ticked.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fourth.list()->item(i)->checkState(), Qt::Checked);
    }

    void analysisChoiceAnswersItsIndexes() {
        TfrmSelFengxi choice;
        // Both indexes start at 0 and choose sets them together.
        QCOMPARE(choice.axis(), 0);
        QCOMPARE(choice.value(), 0);
        choice.choose(6, 4);
        QCOMPARE(choice.axis(), 6);
        QCOMPARE(choice.value(), 4);
    }

    void depthField_data() {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("kept");
        // The field keeps values from 1 to 100 and rounds fractions: 42.6 becomes 43.
        QTest::newRow("0 becomes 1") << 0.0 << 1;
        QTest::newRow("250 becomes 100") << 250.0 << 100;
        QTest::newRow("100") << 100.0 << 100;
        QTest::newRow("rounded") << 42.6 << 43;
    }
    void depthField() {
        QFETCH(double, typed);
        QFETCH(int, kept);
        TfrmShwColeChart chart;
        chart.ShowPage(TfrmShwColeChart::BarPage);
        // The depth field starts at 10 on the bar page.
        QCOMPARE(chart.depthField()->value(), 10);
        chart.ApplyDepth(typed);
        QCOMPARE(chart.ChartBar->depth(), kept);
        QCOMPARE(chart.depthField()->value(), kept);
        // ApplyDepth changes only the chart of the shown page; line and pie keep 1 and 30.
        QCOMPARE(chart.ChartLine->depth(), 1); // the other charts keep theirs
        QCOMPARE(chart.ChartPie->depth(), 30);
    }

    void chartWindowCyclesItsPagesWithTheSamePoints() {
        TfrmShwColeChart chart;
        chart.ShowPage(TfrmShwColeChart::LinePage);
        chart.SetTitles(S("销售月份--销售金额 图表分析图"));
        // The same points reach all three panels, as the loop below checks.
        chart.AddPoints({{S("2024-03 50.00%"), 10, {}}, {S("2024-04 50.00%"), 10, {}}});
        QCOMPARE(chart.current(), chart.ChartLine);
        // The 3D button starts ticked.
        QVERIFY(chart.threeDButton()->isChecked());
        for (ChartPanel* panel : {chart.ChartLine, chart.ChartBar, chart.ChartPie}) {
            QCOMPARE(panel->title(), S("销售月份--销售金额 图表分析图"));
            QCOMPARE(panel->drawnValues(), (QList<double>{10, 10}));
        }
        // NextPage goes from the line page to bar, then pie, then wraps back to line.
        const QList<int> pages{TfrmShwColeChart::BarPage, TfrmShwColeChart::PiePage,
                               TfrmShwColeChart::LinePage};
        for (int page : pages) {
            chart.NextPage();
            QCOMPARE(chart.page(), page);
        }
        // "是3D" off switches only the chart in front and disables the depth field.
        chart.threeDButton()->setChecked(false);
        QVERIFY(!chart.ChartLine->is3D());
        QVERIFY(chart.ChartBar->is3D());
        QVERIFY(!chart.depthField()->isEnabled());
    }
};

SALES_DB_TEST_MAIN(TestChartKit)
#include "tst_chartkit.moc"
