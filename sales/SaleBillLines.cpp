/*
 * Handles the sales bill's lines: the editor dialog opens on a new or chosen row, and AddLine,
 * ChangeLine, DeleteLine and ShowLine change m_doc.lines or move through it, refreshing the grid.
 * AddLine turns an edited line into an outgoing stock line with its cost, and gives it a batch
 * when it has none, splitting it through the batch dialog when no single batch serves.
 * printVariables and printRows turn the header and lines into the named values of the printed
 * bill.
 */
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "sales/Bater.h"
#include "sales/SaleBill.h"
#include "sales/SaleInput.h"
#include "sales/SelDuctPrice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <cmath>

// The sales bill's lines: the line interface the editor and the pickers call,
// the line commands, and the values the printed bill is filled with.

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Formats a quantity with the program's quantity display format.
QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

} // namespace

// With no warehouse chosen no editor opens; m_editor lets ShowLine refill this editor while it
// runs.
void TfrmSaleBill::NewLine() {
    if (placeId().isEmpty())
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(clientId(), placeId(), 1);
    ModalRunner::exec(editor);
}

// The editor is first set up as for a new line with the client and warehouse, then loaded with the
// row; a row outside the lines gives no record and nothing opens.
void TfrmSaleBill::EditLine() {
    if (placeId().isEmpty())
        return;
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(clientId(), placeId(), 1);
    editor.InitEdit(row, SaleLineOf(*record));
    ModalRunner::exec(editor);
}

void TfrmSaleBill::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    // Asks with the client and product named before the row is removed.
    if (Prompt::askYesNo(S("是否确认删除向客户[") + pedtClnt->currentText() + S("销售商品 [") +
                         record->ProductName + S("] 的记录?")))
        DeleteLine(row);
}

// Unlike NewLine, a missing warehouse is refused here with a warning, and false tells the caller
// nothing was added.
bool TfrmSaleBill::AddLine(const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBillText::NoPlace);
        return false;
    }
    StoreDuctRecord record = OutgoingStockLine(line);
    record.PriorNo = m_drawnOrderNo;
    record.PlaceId = placeId();
    record.costMoney = -line.CostPrice.times(line.Quantity);
    // Every outgoing line issues from a batch; a line that arrives without
    // one takes the oldest batch that can serve it, or is split by the user.
    if (record.batrefID == S("-1")) {
        // The batch is sought for the line's size whatever its sign: a Snumber of -6 asks for 6.
        const OpenBatch batch =
            FindOpenBatch(*dmPublic, record.Ductid, record.PlaceId, std::fabs(record.Snumber));
        if (batch.found()) {
            record.batrefID = batch.id;
            record.cBatch = batch.code;
            record.BatDate = batch.date;
        } else {
            // When no single batch can serve the line, the user splits it; a cancel or an empty
            // choice adds nothing, and the chosen parts are appended instead of the record.
            TfrmBater bater(*dmPublic, this);
            bater.LoadBatches(record, record.PlaceId);
            if (ModalRunner::exec(bater) != QDialog::Accepted)
                return false;
            StoreDuctRecordList chosen;
            bater.GetChosen(chosen);
            if (chosen.isEmpty())
                return false;
            for (const StoreDuctRecord& part : chosen)
                m_doc.lines.append(part);
            RefreshLines();
            return true;
        }
    }
    m_doc.lines.append(record);
    RefreshLines();
    return true;
}

bool TfrmSaleBill::ChangeLine(int row, const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBillText::NoPlace);
        return false;
    }
    const StoreDuctRecord* current = m_doc.lines.row(row);
    if (!current)
        return false;
    // The stored record keeps its other fields (ids, batch, warehouse) and only the edited values
    // are laid over it.
    StoreDuctRecord record = *current;
    ApplySaleLine(record, line);
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

void TfrmSaleBill::DeleteLine(int row) {
    m_doc.lines.remove(row);
    RefreshLines();
}

// Moves the grid and the open editor to the row and says whether a previous and a next row exist:
// row 0 of 3 gives {false, true}.
SaleLineOwner::Neighbours TfrmSaleBill::ShowLine(int row) {
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, SaleLineOf(*record));
    return {row > 0, row < LineCount() - 1};
}

int TfrmSaleBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

void TfrmSaleBill::SelectClientPrices() {
    TfrmSelDuctPrice picker(*dmPublic, this);
    picker.setTarget(this);
    picker.LoadClientPrices(1, clientId(), pedtClnt->currentText());
    ModalRunner::exec(picker);
}

QHash<QString, QString> TfrmSaleBill::printVariables() const {
    QHash<QString, QString> v;
    DataQuery query(dmPublic->acnDB);
    // When the query fails or finds no client, the four contact values are simply absent from the
    // hash.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT Phone, Fax, ManName, Mobile FROM tabClient WHERE ID = ?"),
                             {LedgerSupport::idValue(clientId())}, 1) &&
        !query.eof()) {
        v[S("Tel")] = query.text(0);
        v[S("Fax")] = query.text(1);
        v[S("Who")] = query.text(2);
        v[S("Zip")] = query.text(3);
    }
    const Money amount = Money::parse(CurreyEdt->text()).value_or(Money());
    const QString amountMask = S("￥,0.00;-￥,0.00");
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("SaleNo")] = edtNo->text();
    v[S("PlaceName")] = dxpedtPlace->currentText();
    v[S("LimitTime")] = edRecDate->text();
    v[S("SaleTime")] = dateNo->text();
    v[S("PayMode")] = pedtMode->currentText();
    v[S("Remark")] = edtRemark->text();
    v[S("GoWhere")] = edtGoWhere->text();
    // The same amount prints with the currency mask and in capitals as RMBMoney.
    v[S("Money1")] = DisplayFormat::format(amountMask, amount);
    v[S("TolMoney")] = v[S("Money1")];
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("TolNum")] = quantityText(m_doc.totalQuantity());
    v[S("Maker")] = CurAcct;
    v[S("ManName")] = dxpedtMan->currentText();
    return v;
}

// One record per line; quantity and amount print unsigned, and the price is the unit price times
// the rebate, so 10.00 at 0.9 prints ￥9.00.
QList<QHash<QString, QString>> TfrmSaleBill::printRows() const {
    const QString amountMask = S("￥,0.00;-￥,0.00");
    QList<QHash<QString, QString>> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        QHash<QString, QString> row;
        row[S("ProductNo")] = r.ProductNO;
        row[S("ProductName")] = r.ProductName;
        row[S("specs")] = r.specs;
        row[S("CUnit")] = r.CUnit;
        row[S("PNumber")] = quantityText(std::fabs(r.Snumber));
        row[S("Price")] = DisplayFormat::format(amountMask, r.Uprice.times(r.Rebate));
        row[S("Taxbate")] = quantityText(r.TaxRate.toDouble());
        row[S("Money")] = DisplayFormat::format(amountMask, r.TotMoney.abs());
        row[S("OrderNo")] = r.PriorNo;
        rows.append(row);
    }
    return rows;
}
