/*
 * Builds a frame that starts hidden and holds a title, a close button and a three-column grid over
 * a QStandardItemModel. showRows stores the rows and resets the sort direction. sortByAmount
 * reorders the stored rows. Both then call fill, so m_rows is the only source the model is rebuilt
 * from. fill recomputes the total each time, rebuilds every model row and writes the row count and
 * the total into the grid's footer.
 */
#include "finance/ExpenseSummaryPanel.h"

#include "core/platform/DisplayFormats.h"
#include "core/widgets/FooterGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Whole cents, so amounts that differ past the cent sort as equal.
qint64 cents(const Money& amount) {
    // Rounding to two places and then dividing the units by 100 drops everything below the cent.
    // Amounts that round to the same cent therefore compare equal, and stable_sort keeps their
    // current order.
    return amount.rounded(2).units() / 100;
}

} // namespace

ExpenseSummaryPanel::ExpenseSummaryPanel(const QString& amountCaption, const QString& totalMask,
                                         QWidget* parent)
    : QFrame(parent), m_totalMask(totalMask) {
    setObjectName(S("pnlGather"));
    setFrameShape(QFrame::StyledPanel);
    auto* title = new QLabel(S("费用统计表"));
    auto* close = new QPushButton(S("关闭"));
    close->setObjectName(S("btnCloseGather"));
    // Closing only hides the panel; the stored rows stay until the next showRows.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(close);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({S("汇总信息"), amountCaption, S("比率")});
    m_grid = new FooterGrid;
    m_grid->setObjectName(S("grdGather"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 160);
    // A click on the key column does nothing. The share column sorts by amount as well, because
    // each share is that row's amount over one common total.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 1 || section == 2)
            sortByAmount();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    setMinimumWidth(360);
    // The panel is shown only by showRows.
    hide();
}

void ExpenseSummaryPanel::showRows(const QList<SummaryRow>& rows) {
    m_rows = rows;
    // Each new set of rows starts so that the first header click sorts ascending.
    m_descending = false;
    fill();
    show();
}

void ExpenseSummaryPanel::sortByAmount() {
    // The direction is captured before it is flipped: the first click sorts ascending, the second
    // descending, and so on.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [descending = m_descending](const SummaryRow& a, const SummaryRow& b) {
                         return descending ? cents(a.amount) > cents(b.amount)
                                           : cents(a.amount) < cents(b.amount);
                     });
    m_descending = !m_descending;
    fill();
}

void ExpenseSummaryPanel::fill() {
    Money total;
    for (const SummaryRow& row : m_rows)
        total += row.amount;
    // The model is emptied and rebuilt in the current m_rows order, so a sort is visible only
    // after this refill.
    m_model->removeRows(0, m_model->rowCount());
    for (const SummaryRow& row : m_rows) {
        // A zero total gives every row a 0.00% share instead of dividing by zero. For example,
        // amounts 30 and 70 give 30.00% and 70.00%.
        const double share = total.isZero() ? 0.0 : row.amount.toDouble() / total.toDouble();
        QList<QStandardItem*> items{
            new QStandardItem(row.key),
            new QStandardItem(DisplayFormat::format(MoneyFormat, row.amount)),
            new QStandardItem(QString::number(share * 100, 'f', 2) + QLatin1Char('%'))};
        items[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
    // The footer shows the row count under the key column and the total, formatted with
    // m_totalMask, under the amount column; the share column gets no footer.
    m_grid->clearSummaries();
    m_grid->setSummary(0, ColumnSummary::fixed(S("共") + QString::number(m_rows.size()) + S("条")));
    m_grid->setSummary(
        1, ColumnSummary::fixed(S("合计：") + DisplayFormat::format(m_totalMask, total)));
    m_grid->refreshFooter();
}

// Reads the texts the model displays, not m_rows. A row index outside the model yields invalid
// indexes, whose data converts to empty strings.
QStringList ExpenseSummaryPanel::rowTexts(int row) const {
    QStringList texts;
    for (int column = 0; column < 3; ++column)
        texts << m_model->index(row, column).data().toString();
    return texts;
}
