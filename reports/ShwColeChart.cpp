/*
 * Holds three chart panels on stacked pages, each given the same single series. Added points go to
 * all three charts, while the toolbar's 3D switch, depth field, save and print act on the page
 * shown. showDepth copies the current chart's depth and 3D state into the field with its signals
 * blocked, so syncing never writes back to a chart.
 */
#include "reports/ShwColeChart.h"

#include "reports/ChartKit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmShwColeChart::TfrmShwColeChart(QWidget* parent)
    : QDialog(parent), m_pages(new QStackedWidget), m_3d(new QToolButton), m_depth(new QSpinBox) {
    setWindowTitle(S("显示分布图"));
    setObjectName(QStringLiteral("frmShwColeChart"));
    // Starting depths differ per chart: 1 for the line, 10 for the bars and 30 for the pie, all in
    // 3D.
    const struct {
        ChartPanel** panel;
        ChartKind kind;
        int depth;
    } charts[] = {{&ChartLine, ChartKind::DiamondLine, 1},
                  {&ChartBar, ChartKind::VerticalBars, 10},
                  {&ChartPie, ChartKind::Pie, 30}};
    for (const auto& chart : charts) {
        *chart.panel = new ChartPanel;
        (*chart.panel)->setKind(chart.kind);
        (*chart.panel)->setDepth(chart.depth);
        (*chart.panel)->set3D(true);
        (*chart.panel)->setSeries({ChartSeriesData{}});
        m_pages->addWidget(*chart.panel);
    }

    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_3d->setText(S("是3D"));
    m_3d->setCheckable(true);
    m_3d->setChecked(true);
    bar->addWidget(m_3d);
    bar->addAction(S("保存"), this, [this] { SaveChart(); });
    // The "新建" action prints the current chart.
    bar->addAction(S("新建"), this, [this] { PrintChart(); });
    bar->addWidget(new QLabel(S("3D效果 ")));
    // The field takes any typed number; ApplyDepth brings it into 1..100.
    m_depth->setRange(-100000, 100000);
    bar->addWidget(m_depth);
    bar->addAction(S("切换图形"), this, [this] { NextPage(); });
    bar->addAction(S("退出"), this, &QDialog::reject);
    connect(m_3d, &QToolButton::toggled, this, &TfrmShwColeChart::Toggle3D);
    connect(m_depth, &QSpinBox::editingFinished, this, [this] { ApplyDepth(m_depth->value()); });
    // While the user types, a value in 1..100 reaches the chart at once; anything else waits for
    // editingFinished, where ApplyDepth clamps it.
    connect(m_depth, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_depth->hasFocus())
            return;
        if (value >= 1 && value <= 100)
            current()->setDepth(value);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);
    resize(760, 520);
    showDepth();
}

ChartPanel* TfrmShwColeChart::current() const {
    return static_cast<ChartPanel*>(m_pages->currentWidget());
}

int TfrmShwColeChart::page() const {
    return m_pages->currentIndex();
}

void TfrmShwColeChart::ShowPage(int page) {
    if (page < 0 || page >= m_pages->count())
        return;
    m_pages->setCurrentIndex(page);
    // Setting the button emits toggled, so Toggle3D reapplies the page's own state and enables the
    // depth field to match.
    m_3d->setChecked(current()->is3D());
    showDepth();
}

void TfrmShwColeChart::SetTitles(const QString& title) {
    for (ChartPanel* chart : {ChartLine, ChartBar, ChartPie})
        chart->setTitle(title);
}

void TfrmShwColeChart::AddPoint(double value, const QString& label) {
    AddPoints({ChartPoint{label, value, {}}});
}

void TfrmShwColeChart::AddPoints(const QList<ChartPoint>& points) {
    for (ChartPanel* chart : {ChartLine, ChartBar, ChartPie}) {
        QList<ChartSeriesData> series = chart->seriesData();
        series.first().points += points;
        chart->setSeries(series);
    }
}

void TfrmShwColeChart::ApplyDepth(double typed) {
    // Typed 0 becomes 1, 150 becomes 100, and 42.6 rounds to 43.
    const double kept = typed < 1 ? 1 : typed >= 100 ? 100 : typed;
    current()->setDepth(int(std::lround(kept)));
    showDepth();
}

void TfrmShwColeChart::Toggle3D(bool on) {
    current()->set3D(on);
    m_depth->setEnabled(on);
}

QString TfrmShwColeChart::SaveChart() {
    return current()->askAndSaveBmp();
}

void TfrmShwColeChart::PrintChart() {
    ChartPanel::print({current()}, windowTitle());
}

void TfrmShwColeChart::NextPage() {
    // From the pie page it wraps back to the line page.
    ShowPage((page() + 1) % m_pages->count());
}

void TfrmShwColeChart::showDepth() {
    // The blocker keeps this setValue from firing valueChanged.
    const QSignalBlocker quiet(m_depth);
    m_depth->setValue(current()->depth());
    m_depth->setEnabled(current()->is3D());
}
