/*
 * A dialog that lists a client's price rules with their products, lets the user tick rows and type
 * quantities, and on OK adds the ticked rows as lines to another window. LoadClientPrices must run
 * first, because it fills the grid and stores the mode that tbOKClick reads. Modes 0 to 2 send
 * sale lines to a SaleLineOwner, modes 4 to 6 send purchase lines to a ComeInLineOwner, and mode 3
 * only closes as accepted. The target is m_target, else a `targetWindow` property, else a window
 * the main window remembers for the mode.
 */
#include "sales/SelDuctPrice.h"

#include "core/documents/ComeInLine.h"
#include "core/documents/SaleLine.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"

#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmSelDuctPrice::TfrmSelDuctPrice(TdmPublic& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_grid(new QTableWidget) {
    setWindowTitle(S("选择商品价格"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->addAction(S("确定"), this, &TfrmSelDuctPrice::tbOKClick);
    bar->addAction(S("取消"), this, &QDialog::reject);
    layout->addWidget(bar);
    m_grid->setColumnCount(10);
    m_grid->setHorizontalHeaderLabels({S("ID"), S("分类"), S("商品编号"), S("商品名称"),
                                       S("规格型号"), S("单位"), S("销售价"), S("成本价"),
                                       S("数量"), S("选择")});
    // The ID and cost columns are hidden but still hold what tbOKClick copies into each line.
    m_grid->setColumnHidden(ColId, true);
    m_grid->setColumnHidden(ColCost, true);
    layout->addWidget(m_grid, 1);
    // The tick column holds the text "1" or "0" with no check box widget, and a click on its cell
    // flips it.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == ColChecked)
            toggle(row);
    });
    resize(760, 360);
}

// The third parameter is ignored. A failed query returns false after the grid is already emptied,
// and a client with no rules returns true with an empty grid.
bool TfrmSelDuctPrice::LoadClientPrices(int mode, const QString& clientId, const QString&) {
    m_mode = mode;
    m_grid->setRowCount(0);
    DataQuery query(m_dm.acnDB);
    // Every rule of the client that names a product, whatever its kind and dates.
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT p.ID, (SELECT t.prdtName FROM tabPrdtType t WHERE CAST(t.PrdtTypeId AS TEXT) "
              "= p.TypeID), "
              "p.ProductNO, p.ProductName, p.specs, p.CUnit, r.SellPrice, p.CostPrice "
              "FROM tabRebate r JOIN tabProduct p ON r.ProductID = p.ID WHERE r.ClientID = ? "
              "ORDER BY r.ID"),
            {LedgerSupport::idValue(clientId)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // Prices are written with four decimals so that tbOKClick parses back what the rule held;
        // the quantity starts empty and the tick starts at "0".
        const QStringList texts{query.text(0),
                                query.text(1),
                                query.text(2),
                                query.text(3),
                                query.text(4),
                                query.text(5),
                                query.money(6).toString(4),
                                query.money(7).toString(4),
                                QString(),
                                S("0")};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts.at(column));
            if (column != ColQuantity)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, column, item);
        }
    }
    // Columns as wide as their texts: the quantity and the tick column stand
    // in view instead of past the dialog's right edge.
    m_grid->resizeColumnsToContents();
    // The quantity starts empty; leave room for the number the clerk types.
    m_grid->setColumnWidth(ColQuantity, qMax(m_grid->columnWidth(ColQuantity), 80));
    return true;
}

void TfrmSelDuctPrice::toggle(int row) {
    QTableWidgetItem* check = m_grid->item(row, ColChecked);
    check->setText(check->text() == S("1") ? S("0") : S("1"));
}

void TfrmSelDuctPrice::setQuantity(int row, const QString& quantity) {
    m_grid->item(row, ColQuantity)->setText(quantity);
}

ComeInLineOwner* TfrmSelDuctPrice::purchaseTargetOfMode() const {
    if (auto* window = property("targetWindow").value<QObject*>())
        return dynamic_cast<ComeInLineOwner*>(window);
    // m_target is not consulted here. Modes 4, 5 and 6 pick the three purchase windows in that
    // order, and other modes find none.
    if (!frmMain || m_mode < 4 || m_mode > 6)
        return nullptr;
    static const char* windows[] = {"TfrmInOrderBill", "TfrmComeInBill", "TfrmComeInBackBill"};
    return dynamic_cast<ComeInLineOwner*>(frmMain->remembered(windows[m_mode - 4]));
}

SaleLineOwner* TfrmSelDuctPrice::targetOfMode() const {
    if (m_target)
        return m_target;
    if (auto* window = property("targetWindow").value<QObject*>())
        return dynamic_cast<SaleLineOwner*>(window);
    if (!frmMain)
        return nullptr;
    static const char* windows[] = {"TfrmOutOrderBill", "TfrmSaleBill", "TfrmCurSaleBill"};
    // Modes 0, 1 and 2 index the three sale windows, and the cast yields null when the remembered
    // window is no sale-line owner.
    if (m_mode < 0 || m_mode > 2)
        return nullptr;
    return dynamic_cast<SaleLineOwner*>(frmMain->remembered(windows[m_mode]));
}

void TfrmSelDuctPrice::tbOKClick() {
    // Mode 3 sends no line and only closes the dialog as accepted.
    if (m_mode == 3) {
        accept();
        return;
    }
    // A quantity still in its cell editor counts: moving off the cell
    // commits it (the tool bar takes no focus, so nothing else would).
    m_grid->setCurrentIndex(QModelIndex());
    // Every ticked quantity is checked before any line goes, so a typing
    // error never leaves half the choice in the document.
    QList<int> chosen;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, ColChecked)->text() != S("1"))
            continue;
        QTableWidgetItem* quantity = m_grid->item(row, ColQuantity);
        // An empty quantity is written back as "0" in the cell itself and passes the check.
        if (quantity->text().trimmed().isEmpty())
            quantity->setText(S("0"));
        if (!IsNumberText(quantity->text(), true)) {
            // The dialog stays open with the bad cell current, and no line has been added yet.
            Prompt::warning(m_mode >= 4 ? S("无效的进货数量!") : S("无效的销售数量!"));
            m_grid->setCurrentItem(quantity);
            return;
        }
        chosen << row;
    }
    if (m_mode >= 4) {
        ComeInLineOwner* purchase = purchaseTargetOfMode();
        for (int row : chosen) {
            // Without a target no line is added, yet the dialog still closes as accepted.
            if (!purchase)
                break;
            tagComeInSub line;
            line.ProductID = m_grid->item(row, ColId)->text();
            line.ProductNO = m_grid->item(row, ColNo)->text();
            line.ProductName = m_grid->item(row, ColName)->text();
            line.specs = m_grid->item(row, ColSpecs)->text();
            line.CUnit = m_grid->item(row, ColUnit)->text();
            line.Price = Money::parse(m_grid->item(row, ColPrice)->text()).value_or(Money());
            line.Quantity = m_grid->item(row, ColQuantity)->text().toDouble();
            line.Money = ComeInLineAmount(line.Price, line.Quantity, 0);
            purchase->AddLine(line);
        }
        accept();
        return;
    }
    SaleLineOwner* target = targetOfMode();
    for (int row : chosen) {
        if (!target)
            break;
        tagSaleSub line;
        line.Ductid = m_grid->item(row, ColId)->text();
        line.ProductNO = m_grid->item(row, ColNo)->text();
        line.ProductName = m_grid->item(row, ColName)->text();
        line.specs = m_grid->item(row, ColSpecs)->text();
        line.CUnit = m_grid->item(row, ColUnit)->text();
        line.Uprice = Money::parse(m_grid->item(row, ColPrice)->text()).value_or(Money());
        line.CostPrice = Money::parse(m_grid->item(row, ColCost)->text()).value_or(Money());
        // Unlike the purchase branch, the quantity is parsed as Money here, and a text that fails
        // to parse becomes zero.
        line.Quantity = Money::parse(m_grid->item(row, ColQuantity)->text()).value_or(Money());
        line.Rebate = Money::fromInt(1);
        // The total is rounded to two decimals: a price of 12.3456 times 3 is 37.0368, stored as
        // 37.04.
        line.TotMoney = line.Uprice.times(line.Quantity).rounded(2);
        // This is filled once the line's other fields are set, because SaleLineCost is handed the
        // whole line.
        line.CostMoney = SaleLineCost(line);
        // The piece count starts equal to the quantity.
        line.Pieces = line.Quantity.toDouble();
        // The document may refuse a line (no warehouse); the others still go.
        target->AddLine(line);
    }
    accept();
}
