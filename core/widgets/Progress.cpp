/*
 * Shows one progress bar with no text in a small tool window. StartProgress sets the bar's range,
 * resets the count and sets the caption prefix. Each StepProgress(true) then moves the bar one
 * step and puts the percentage in the title, and StepProgress(false) fills the bar.
 */
#include "core/widgets/Progress.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

TfrmProgress::TfrmProgress(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    resize(360, 56);
}

void TfrmProgress::StartProgress(int maximum, const QString& text) {
    m_maximum = maximum;
    m_count = 0;
    m_prefix = text + QStringLiteral("进行到: ");
    // A negative maximum gives the range 0 to 0.
    m_bar->setRange(0, qMax(maximum, 0));
    m_bar->setValue(0);
    setWindowTitle(m_prefix);
}

void TfrmProgress::StepProgress(bool step) {
    if (!step || m_maximum <= 0) {
        // Nothing to count (or done): the bar is full.
        m_bar->setValue(m_bar->maximum());
        setWindowTitle(m_prefix + QStringLiteral("100%"));
        return;
    }
    ++m_count;
    // The bar's value stays within its range even when more steps come than the maximum.
    m_bar->setValue(qMin(m_count, m_maximum));
    // Halves round to the even neighbour.
    const double percent = std::nearbyint(double(m_count) * 100.0 / double(m_maximum));
    setWindowTitle(m_prefix + QString::number(qint64(percent)) + QLatin1Char('%'));
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
}
