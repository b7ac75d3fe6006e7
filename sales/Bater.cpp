/*
 * Fills a batch-choice dialog with the open batches of one stock line's product in its warehouse
 * and lets the user spread the line's quantity over them. LoadBatches must run first: it sets the
 * quantity needed and fills the grid, where only the issue column can be edited. Ticking a row or
 * editing its issue cell leads to recount, which keeps m_toPlace equal to the needed quantity
 * minus everything issued. m_filling stops the cellChanged handler from recounting while code
 * writes cells. confirm checks the rows before accepting, and GetChosen then turns each row with a
 * positive issue into a new outgoing line.
 */
#include "sales/Bater.h"

#include "core/ledger/LedgerSupport.h"
#include "core/ledger/UnitRates.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmBater::TfrmBater(TdmPublic& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_grid(new QTableWidget), m_header(new QLabel) {
    setWindowTitle(S("选择批次"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    m_grid->setColumnCount(10);
    m_grid->setHorizontalHeaderLabels({S("ID"), S("批次"), S("单据类别"), S("有效期"), S("单号"),
                                       S("入库时间"), S("库存数量"), S("出库数量"), S("选择"),
                                       S("成本价")});
    // The id and cost columns are hidden but still read by GetChosen.
    m_grid->setColumnHidden(ColId, true);
    m_grid->setColumnHidden(ColCost, true);
    layout->addWidget(m_grid, 1);
    auto* ok = new QPushButton(S("确定"));
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &TfrmBater::confirm);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == ColChecked)
            toggle(row);
    });
    // Only edits to the issue column recount, and only when the user makes them, not while code is
    // writing cells.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int, int column) {
        if (!m_filling && column == ColIssue)
            recount();
    });
    resize(760, 360);
}

bool TfrmBater::LoadBatches(const StoreDuctRecord& line, const QString& placeId) {
    m_line = line;
    // The need is the line's magnitude, so a line of -5 needs 5; GetChosen writes the issued
    // quantities back as negatives.
    m_needed = std::fabs(line.Snumber);
    m_toPlace = m_needed;
    DataQuery query(m_dm.acnDB);
    const bool ok = TdmPublic::ExecQuery(
        query,
        // Only batches: a return's row that gives its goods back to their
        // batch holds nothing of its own to draw on.
        S("SELECT ID, cBatch, Remark, BatDate, BillNo, RecDate, SNumber - batrefNum, CostPrice "
          "FROM TabStoreDuct WHERE DuctID = ? AND SNumber > batrefNum AND PlaceID = ? "
          "AND COALESCE(batrefID, -1) = -1 AND StrikeFlag = 0 ORDER BY BatDate, ID"),
        {LedgerSupport::idValue(line.Ductid), LedgerSupport::idValue(placeId)}, 1);
    // Without this flag, each item inserted below would fire cellChanged and recount a half-filled
    // grid.
    m_filling = true;
    m_grid->setRowCount(0);
    // When the query fails, the grid stays empty and LoadBatches returns false.
    for (; ok && !query.eof(); query.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // Values follow the Column enum order: the free column holds SNumber - batrefNum, the
        // issue starts at 0, the tick is the text "False", and the cost has 4 decimals.
        const QStringList texts{query.text(0),
                                query.text(1),
                                query.text(2),
                                LedgerSupport::dateText(query.value(3)),
                                query.text(4),
                                LedgerSupport::dateText(query.value(5)),
                                QString::number(query.money(6).toDouble()),
                                S("0"),
                                S("False"),
                                query.money(7).toString(4)};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts.at(column));
            if (column != ColIssue)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, column, item);
        }
    }
    m_filling = false;
    m_header->setText(S("商品编号：%1   商品名称：%2   数量：%3")
                          .arg(line.ProductNO, line.ProductName, QString::number(m_needed)));
    return ok;
}

int TfrmBater::rowCount() const {
    return m_grid->rowCount();
}

double TfrmBater::freeOf(int row) const {
    return m_grid->item(row, ColFree)->text().toDouble();
}

std::optional<Money> TfrmBater::typedIssue(int row) const {
    const QString text = m_grid->item(row, ColIssue)->text();
    // An emptied cell issues nothing from its batch.
    if (text.trimmed().isEmpty())
        return Money();
    // Text that does not parse yields no value, which confirm refuses.
    return NumberInput::parseNumber(text);
}

double TfrmBater::issueOf(int row) const {
    // An unreadable entry counts as 0, so recount and GetChosen skip it.
    return typedIssue(row).value_or(Money()).toDouble();
}

void TfrmBater::setIssue(int row, double quantity) {
    m_grid->item(row, ColIssue)->setText(QString::number(quantity));
    recount();
}

void TfrmBater::toggle(int row) {
    QTableWidgetItem* check = m_grid->item(row, ColChecked);
    // The new state is the opposite of the current text, so any text other than "True" becomes
    // ticked.
    const bool ticked = check->text() != S("True");
    m_filling = true;
    check->setText(ticked ? S("True") : S("False"));
    m_grid->item(row, ColIssue)
        ->setText(QString::number(ticked ? std::max(0.0, std::min(freeOf(row), m_toPlace)) : 0.0));
    m_filling = false;
    recount();
}

void TfrmBater::recount() {
    double issued = 0;
    for (int row = 0; row < rowCount(); ++row)
        issued += issueOf(row);
    m_toPlace = m_needed - issued;
}

// Rows are checked in order, and the first fault stops the check without accepting.
void TfrmBater::confirm() {
    for (int row = 0; row < rowCount(); ++row) {
        // A typed quantity that is no number would drop the batch unseen.
        if (!typedIssue(row)) {
            Prompt::warning(S("出库数量为非法数值！"));
            m_grid->setCurrentCell(row, ColIssue);
            m_grid->setFocus();
            return;
        }
        // A row holding 4 with 6 typed to issue is refused.
        if (issueOf(row) > freeOf(row)) {
            Prompt::warning(S("出库数量不能大于库存数量"));
            return;
        }
    }
    accept();
}

void TfrmBater::GetChosen(StoreDuctRecordList& list) const {
    // The product's unit rate, used to fill Number1 for each new line.
    const double rate = GetProductRate(m_dm, m_line.Ductid);
    for (int row = 0; row < rowCount(); ++row) {
        const double q = issueOf(row);
        if (q <= 0)
            continue;
        // Each new line copies the source line, then takes the batch's id, name, date and cost,
        // with a negative quantity.
        StoreDuctRecord r = m_line;
        r.Snumber = -q;
        r.batrefID = m_grid->item(row, ColId)->text();
        r.cBatch = m_grid->item(row, ColBatch)->text();
        r.BatDate = m_grid->item(row, ColDate)->text();
        r.CostPrice = Money::parse(m_grid->item(row, ColCost)->text()).value_or(Money());
        r.costMoney = r.CostPrice.times(r.Snumber);
        // Issue 3 at price 10, tax 0.13 and rebate 1 gives Snumber -3 and TotMoney 1.13 × 10 × 1 ×
        // -3 = -33.90; costMoney at cost 2.5 is -7.5.
        r.TotMoney = Money::fromDouble((1.0 + r.TaxRate.toDouble()) * r.Uprice.toDouble() *
                                       r.Rebate.toDouble() * r.Snumber)
                         .rounded(2);
        r.Number1 = Money::fromDouble(rate * r.Snumber);
        list.append(r);
    }
}
