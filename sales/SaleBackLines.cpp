/*
 * Opens the sale-input editor modally for a new or focused line and turns each line it hands back
 * into a stock record through SaleBackDocument::returnLine. The grid is refreshed after every add,
 * change or delete. While the editor is open, m_editor lets ShowLine load a neighbouring row into
 * it. Printing fills its variables from the client's contact row and the header controls, and adds
 * one row per document line.
 */
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "sales/SaleBack.h"
#include "sales/SaleInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

// The sales return's lines: the line interface the editor calls, the line
// commands, and the values the printed return is filled with.

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

const QString AmountMask = QStringLiteral("￥,0.00;-￥,0.00");

} // namespace

void TfrmSaleBackBill::NewLine() {
    // A line needs a warehouse first; NewLine returns without a word here, while AddLine refuses
    // the same case with a warning.
    if (placeId().isEmpty())
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    // Sold lines of any warehouse may come back into this one.
    editor.InitNew(clientId(), QString(), 2);
    ModalRunner::exec(editor);
}

void TfrmSaleBackBill::EditLine() {
    const int row = lineGrid()->currentRowIndex();
    // row() gives null for a row the lines do not hold, so the editor opens only on an existing
    // line.
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    // The same setup as NewLine runs first, then the focused line is loaded into the editor for
    // change.
    editor.InitNew(clientId(), QString(), 2);
    editor.InitEdit(row, SaleLineOf(*record));
    ModalRunner::exec(editor);
}

void TfrmSaleBackBill::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    if (Prompt::askYesNo(S("是否确认删除从仓库 [") + dxpedtPlace->currentText() +
                         S("] 出货商品 [") + record->specs + S("] 的记录?")))
        DeleteLine(row);
}

bool TfrmSaleBackBill::AddLine(const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBackText::NoPlaceForLine);
        return false;
    }
    // returnLine keeps the editor's quantity, prices and money as given; only the warehouse comes
    // from this header.
    StoreDuctRecord record = SaleBackDocument::returnLine(line);
    record.PlaceId = placeId();
    m_doc.lines.append(record);
    RefreshLines();
    return true;
}

bool TfrmSaleBackBill::ChangeLine(int row, const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBackText::NoPlace);
        return false;
    }
    const StoreDuctRecord* current = m_doc.lines.row(row);
    if (!current)
        return false;
    StoreDuctRecord record = SaleBackDocument::returnLine(line);
    // The stored ID, warehouse and loaded quantity carry over from the current line, so the
    // changed line still maps to its stored row instead of becoming a new one.
    record.ID = current->ID;
    record.PlaceId = current->PlaceId;
    record.LoadedSnumber = current->LoadedSnumber;
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

void TfrmSaleBackBill::DeleteLine(int row) {
    m_doc.lines.remove(row);
    RefreshLines();
}

SaleLineOwner::Neighbours TfrmSaleBackBill::ShowLine(int row) {
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, SaleLineOf(*record));
    // Tells the editor whether a previous and a next row exist, e.g. row 0 of 3 lines gives
    // {false, true}.
    return {row > 0, row < LineCount() - 1};
}

int TfrmSaleBackBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

QHash<QString, QString> TfrmSaleBackBill::printVariables() const {
    QHash<QString, QString> v;
    DataQuery query(dmPublic->acnDB);
    // The client's contact variables stay unset when this lookup fails or finds no client.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT Phone, Fax, ManName, Mobile FROM tabClient WHERE ID = ?"),
                             {LedgerSupport::idValue(clientId())}, 1) &&
        !query.eof()) {
        v[S("Tel")] = query.text(0);
        v[S("Fax")] = query.text(1);
        v[S("Who")] = query.text(2);
        // Zip is filled from the client's Mobile column.
        v[S("Zip")] = query.text(3);
    }
    const Money amount = m_doc.total();
    v[S("Remain")] = cboxFinFlag->isChecked() ? S("√") : QString();
    v[S("Money1")] = amount.toString(2);
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("SaleBackNo")] = edtNo->text();
    v[S("PlaceName")] = dxpedtPlace->currentText();
    v[S("SaleTime")] = dateNo->text();
    v[S("PayFrmBank")] = pedtDirect->currentText();
    v[S("ContractNo")] = edtContractNo->text();
    v[S("PayMode")] = pedtMode->currentText();
    v[S("TolNum")] = quantityText(m_doc.totalQuantity());
    // AmountMask has a second section for negatives, so a negative total prints with a leading
    // minus; RMBMoney spells the same total out in capitals.
    v[S("TolMoney")] = DisplayFormat::format(AmountMask, amount);
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("Remark")] = edtRemark->text();
    v[S("Maker")] = CurAcct;
    v[S("ManName")] = dxpedtMan->currentText();
    return v;
}

// Builds one print row per document line; SaleNo carries the sold bill number the line was drawn
// from.
QList<QHash<QString, QString>> TfrmSaleBackBill::printRows() const {
    QList<QHash<QString, QString>> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        QHash<QString, QString> row;
        row[S("ProductNo")] = r.ProductNO;
        row[S("ProductName")] = r.ProductName;
        row[S("specs")] = r.specs;
        row[S("CUnit")] = r.CUnit;
        row[S("PNumber")] = quantityText(r.Snumber);
        // The printed price is the unit price after its rebate factor, not the raw unit price.
        row[S("Price")] = DisplayFormat::format(AmountMask, r.Uprice.times(r.Rebate));
        row[S("Taxbate")] = quantityText(r.TaxRate.toDouble());
        row[S("Money")] = DisplayFormat::format(AmountMask, r.TotMoney);
        row[S("SaleNo")] = r.PriorNo;
        rows.append(row);
    }
    return rows;
}
