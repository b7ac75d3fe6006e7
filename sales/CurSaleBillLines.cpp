/*
 * Keeps the cash sale's line list in step with the line editor and the pickers, and places each
 * outgoing line on a stock batch before it enters the document. An added line takes the header's
 * warehouse and gets its batch in one of three ways: from the record itself, from the open batch
 * FindOpenBatch returns for its quantity, or from the parts the user picks in the batch dialog. A
 * changed line keeps its stored record and takes only the editor's values. Every change to
 * m_doc.lines ends in RefreshLines, so the grid follows the document. The receipt and print
 * commands read the header widgets together with the document's totals.
 */
#include "core/documents/ClientEditorCall.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/Bater.h"
#include "sales/CurSaleBill.h"
#include "sales/OrderDrawing.h"
#include "sales/SaleBillPrint.h"
#include "sales/SaleBillRules.h"
#include "sales/SaleInput.h"
#include "sales/SelDuctPrice.h"

#include <QCheckBox>
#include <QDialog>

#include <cmath>

// The cash sale's lines (the interface of the editor and the pickers), the
// order drawing, the links to other windows and the printed bill.

using namespace HeaderKit;

// A record that already names a batch (batrefID neither "-1" nor empty) goes in unchanged.
// Otherwise the open batch found for the quantity is used. If there is none, the batch dialog lets
// the user split the line, and each chosen part becomes its own row. Returns false on Cancel or an
// empty choice, and then no row is added. The record is taken by value, so the batch fields set
// here never reach the caller's copy.
bool TfrmCurSaleBill::placeOnBatches(StoreDuctRecord record) {
    if (record.batrefID != S("-1") && !record.batrefID.isEmpty()) {
        m_doc.lines.append(record);
        return true;
    }
    // std::fabs gives the search a positive amount whatever sign Snumber carries.
    const OpenBatch batch =
        FindOpenBatch(*dmPublic, record.Ductid, record.PlaceId, std::fabs(record.Snumber));
    if (batch.found()) {
        record.batrefID = batch.id;
        record.cBatch = batch.code;
        record.BatDate = batch.date;
        m_doc.lines.append(record);
        return true;
    }
    TfrmBater bater(*dmPublic, this);
    bater.LoadBatches(record, record.PlaceId);
    if (ModalRunner::exec(bater) != QDialog::Accepted)
        return false;
    StoreDuctRecordList chosen;
    bater.GetChosen(chosen);
    for (const StoreDuctRecord& part : chosen)
        m_doc.lines.append(part);
    return !chosen.isEmpty();
}

bool TfrmCurSaleBill::AddLine(const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBillText::NoPlace);
        return false;
    }
    // LoadedSnumber is zeroed because a new line has no stored quantity; FetchChange then books
    // its whole quantity at save.
    StoreDuctRecord record = OutgoingStockLine(line);
    record.PlaceId = placeId();
    record.ReturnedNum = line.BackNum.toDouble();
    record.LoadedSnumber = 0;
    // RefreshLines runs even when placement failed, so the grid matches the list either way.
    const bool added = placeOnBatches(record);
    RefreshLines();
    return added;
}

bool TfrmCurSaleBill::ChangeLine(int row, const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBillText::NoPlace);
        return false;
    }
    // row() yields null for a row outside the list, and the edit is then dropped without a
    // warning.
    const StoreDuctRecord* current = m_doc.lines.row(row);
    if (!current)
        return false;
    // The order line the record delivers against stays its own: the editor's
    // batch choice must not turn it into another order line.
    StoreDuctRecord record = *current;
    ApplySaleLine(record, line);
    record.ReturnedNum = line.BackNum.toDouble();
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

void TfrmCurSaleBill::DeleteLine(int row) {
    m_doc.lines.remove(row);
    RefreshLines();
}

// Returns whether a previous and a next row exist, for the editor's navigation. With three lines,
// row 0 gives {false, true} and row 2 gives {true, false}. A row that does not exist gives a
// default Neighbours and leaves the grid and editor alone.
SaleLineOwner::Neighbours TfrmCurSaleBill::ShowLine(int row) {
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, SaleLineOf(*record));
    return {row > 0, row < LineCount() - 1};
}

int TfrmCurSaleBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

void TfrmCurSaleBill::tbNewClick() {
    if (placeId().isEmpty())
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    // m_editor lets ShowLine reload the open editor when the user steps to another row.
    m_editor = &editor;
    editor.InitNew(clientId(), placeId(), 3);
    ModalRunner::exec(editor);
}

void TfrmCurSaleBill::tbUpdateClick() {
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(clientId(), placeId(), 3);
    // InitNew first sets up the editor for the client and warehouse; InitEdit then loads the
    // focused row into it.
    editor.InitEdit(row, SaleLineOf(*record));
    ModalRunner::exec(editor);
}

void TfrmCurSaleBill::tbDeleteClick() {
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    if (Prompt::askYesNo(S("是否确认删除向客户[") + pedtClnt->currentText() + S("销售商品 [") +
                         record->ProductName + S("] 的记录?")))
        DeleteLine(row);
}

void TfrmCurSaleBill::tbSelClntPrtClick() {
    TfrmSelDuctPrice picker(*dmPublic, this);
    picker.setTarget(this);
    picker.LoadClientPrices(2, clientId(), pedtClnt->currentText());
    ModalRunner::exec(picker);
}

void TfrmCurSaleBill::tbSelOrderClick() {
    const std::optional<OrderDrawing::PickedOrder> order =
        OrderDrawing::PickSalesOrder(this, clientId());
    if (!order)
        return;
    // An order whose number already appears in a line's PriorNo is not drawn again, so its open
    // remainder cannot be added twice.
    for (const StoreDuctRecord& line : m_doc.lines.rows()) {
        if (line.PriorNo == order->number)
            return;
    }
    DrawOrderLines(order->id, order->number);
}

// Lines the user declined to place on a batch are absent from drawn and never appear. A failed
// read leaves drawn empty, so only the grid refresh happens.
void TfrmCurSaleBill::DrawOrderLines(const QString& orderId, const QString& orderNo) {
    StoreDuctRecordList drawn;
    OrderDrawing::DrawSalesOrderLines(*dmPublic, this, {orderId, orderNo, {}}, placeId(), drawn);
    for (const StoreDuctRecord& line : drawn)
        m_doc.lines.append(line);
    RefreshLines();
}

void TfrmCurSaleBill::tbQryClientClick() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 0);
    ModalRunner::exec(prompt);
}

void TfrmCurSaleBill::tbReceiveClick() {
    // Only a stored bill has a receipt history to show.
    if (m_doc.isNew)
        return;
    TPayProcess record;
    record.BillID = m_doc.header.SaleID;
    record.BillNo = m_doc.header.SaleNO;
    record.ClientName = pedtClnt->currentText();
    record.BillDate = dateNo->date().toString(Qt::ISODate);
    record.TotalMoney = m_doc.total();
    // ReturnedMoney values the returned quantity at the tax-inclusive discounted price. For
    // example, UPrice 10, Rebate 0.9, TaxRate 0.13 and BackNum 2 give 10×0.9×1.13×2 = 20.34. It
    // stays at its default when the query fails or yields no row.
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query,
                             S("SELECT SUM(UPrice * Rebate * (1 + TaxRate) * BackNum) "
                               "FROM TabStoreDuct WHERE PID = ? AND WinFlag = 1"),
                             {LedgerSupport::idValue(m_doc.header.SaleID)}, 1) &&
        !query.eof())
        record.ReturnedMoney = query.money(0);
    TfrmSalePrompt prompt(this);
    prompt.ShowPayProcess(record, 0);
    ModalRunner::exec(prompt);
}

void TfrmCurSaleBill::tbAddClntClick() {
    if (AddClientThroughEditor()) {
        fillParties(pedtClnt, 0);
        // The last entry of the refilled list is selected as the client just added.
        pedtClnt->setCurrentIndex(pedtClnt->count() - 1);
        ShowCreditState();
    }
}

void TfrmCurSaleBill::tcOrderNoButtonClick() {
    if (!frmMain)
        return;
    if (!frmMain->HasPower(405)) {
        Prompt::information(S("您没有被授权使用该功能！"));
        return;
    }
    // The focused row must carry an order number; a line typed in by hand has none.
    const StoreDuctRecord* record = m_doc.lines.row(lineGrid()->currentRowIndex());
    if (!record || record->PriorNo.isEmpty()) {
        Prompt::information(S("没要定位的销售订单."));
        return;
    }
    // When frmMain yields an order window, LoadBillByNo is invoked on it by name with the line's
    // order number.
    if (QWidget* order = frmMain->ntOrderClick())
        ChildWindows::invoke(order, S("LoadBillByNo"), {record->PriorNo});
}

// Header values go into the template's common fields, and each line becomes one record. Quantities
// and amounts are printed as absolute values, so the sign of the stored quantity does not show.
// Price is the unit price times the rebate: 20 at rebate 0.95 prints 19.
TemplateData TfrmCurSaleBill::printData() const {
    QHash<QString, QString> v = partyContacts(clientId());
    const Money amount = m_doc.total();
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("SaleNo")] = edtNo->text();
    v[S("PlaceName")] = dxpedtPlace->currentText();
    v[S("Manner")] = pedtRecMode->currentText();
    v[S("Way")] = pedtBank->currentText();
    v[S("How")] = edtBillNo->text();
    v[S("Type")] = pedtMode->currentText();
    v[S("PayMode")] = pedtMode->currentText();
    v[S("SaleTime")] = dateNo->text();
    v[S("GoWhere")] = edtGoWhere->text();
    v[S("TolNum")] = quantityText(m_doc.totalQuantity());
    v[S("TolMoney")] = signedMoney(amount);
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("Maker")] = CurAcct;
    v[S("Remark")] = edtRemark->text();
    v[S("ManName")] = dxpedtMan->currentText();
    // The shared template's fields a cash sale has no value for.
    v[S("LimitTime")] = QString();
    TemplateData data;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        data.common.set(it.key(), it.value());
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        TemplateValues row;
        row.set(S("ProductNo"), r.ProductNO);
        row.set(S("ProductName"), r.ProductName);
        row.set(S("specs"), r.specs);
        row.set(S("CUnit"), r.CUnit);
        row.set(S("PNumber"), quantityText(std::fabs(r.Snumber)));
        row.set(S("Price"), signedMoney(r.Uprice.times(r.Rebate)));
        row.set(S("Taxbate"), quantityText(r.TaxRate.toDouble()));
        row.set(S("Money"), signedMoney(r.TotMoney.abs()));
        row.set(S("OrderNo"), r.PriorNo);
        data.records.append(row);
    }
    return data;
}

void TfrmCurSaleBill::tbPreviewClick() {
    // readHeader runs first, so the document holds the header as now shown before printData reads
    // it.
    readHeader();
    if (!PrinterReady())
        return;
    TemplatePrint::preview(TemplatePrint::templatePath(SaleBillTemplate), printData(), this);
}
