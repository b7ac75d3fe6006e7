/*
 * Builds the sales-return bill window on SalesBillFrame. saleBackDesign supplies the captions,
 * columns and the way a line opens its source sale. The constructor adds the check, sale-pick,
 * client and offset commands and starts the frame's save action with VerifyReturn as its check.
 * showHeader and readHeader move the header between the widgets and m_doc.header, and checks and
 * saves read only m_doc.header, so readHeader comes first. Save either saves plainly or, with
 * 退款冲应收 checked, goes through OffsetRefund, which writes a receipt inside the return's own save
 * through m_doc.offsetWrite.
 */
#include "sales/SaleBack.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/RefundOffset.h"
#include "core/ledger/LedgerSupport.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "sales/SaleBillRules.h"
#include "sales/SalesCreditPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

using namespace HeaderKit;

namespace {
// Every literal goes through S so the UTF-8 source text reaches Qt intact.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

SalesFrameDesign saleBackDesign() {
    SalesFrameDesign d;
    d.objectName = S("frmSaleBackBill");
    d.caption = S("销售退货");
    d.title = S("销 售 退 货");
    d.saveQuestion = SaleBackText::SaveQuestion;
    // Yes leaves the return on screen for the user to save with its own command.
    d.saveQuestionStopsOnYes = true;
    // The nine snapshot columns run from 商品编号 through 折扣. 税率, the amounts and 销售单号 are not
    // compared.
    d.columns = QStringList{S("商品编号"), S("品名"), S("规格"),     S("单位"),    S("批次"),
                            S("有效期"),   S("数量"), S("销售价"),   S("折扣"),    S("税率"),
                            S("商品金额"), S("税金"), S("退款金额"), S("销售单号")};
    d.returnedColumn = false;
    // The change snapshot compares the first nine columns of the grid.
    d.snapshotColumns = 9;
    d.payModeCodes = 2;
    // Sold lines of any warehouse may come back into this one.
    d.editorMode = 2;
    d.editorGetsPlace = false;
    d.editNeedsPlace = false;
    d.newHint = S("新建销售退货单(Ctrl+N)");
    d.saveHint = S("确认退款现金或转结余(Ctrl+S)");
    d.retryHint = S("销售退货单重置(Ctrl+Z)");
    d.deleteHint = S("删除销售退货单(DEL)");
    d.lineWord = S("退货");
    d.statusNew = S("状态: 新建销售退货单");
    d.deleteQuestion = S("是否确认删除销售退货单号为: %1 的记录?");
    d.sourcePrintKey = S("SaleNo");
    d.sourceRight = 406;
    // A cash sale opens in its own window, as the record browser opens it:
    // the sales bill's window would audit it and book its orders twice.
    // The sale is the one whose stock line the return line names: another
    // set's return names that set's sale, whose number one of this set's own
    // may carry. A line naming no stock line goes by the sale's number.
    d.openSource = [](const StoreDuctRecord& line, QString* id) -> QWidget* {
        if (!frmMain)
            return nullptr;
        bool cash = false;
        DataQuery query(dmPublic->acnDB);
        // The sale is found through the stock line that PriorSubID names, giving its SaleID and
        // its SaleFlag. A nonzero flag marks a cash sale.
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT h.SaleID, h.SaleFlag FROM TabStoreDuct d JOIN tabSales "
                                   "h ON h.WholeNo = d.WholeNo WHERE d.ID = ?"),
                                 {line.PriorSubID.toLongLong()}, 1) &&
            !query.eof()) {
            *id = query.text(0);
            cash = query.integer(1) != 0;
        } else if (!SaleRows::IsCashSale(*dmPublic, line.PriorNo, &cash)) {
            return nullptr;
        }
        query.close();
        if (!cash)
            return frmMain->tbSaleClick();
        // Credit sales open in the sales bill window. A cash sale needs right 418, and without it
        // the user is told and nothing opens.
        if (!frmMain->HasPower(418)) {
            Prompt::information(S("您没有被授权使用该功能！"));
            return nullptr;
        }
        return frmMain->tbCurSaleClick();
    };
    d.noSource = SaleBackText::NoSaleToShow;
    d.printTemplate = SaleBackTemplate;
    return d;
}

} // namespace

TfrmSaleBackBill::TfrmSaleBackBill(QWidget* parent)
    : SalesBillFrame(saleBackDesign(), std::make_unique<SaleBackDocument>(*dmPublic), parent),
      m_doc(static_cast<SaleBackDocument&>(salesDocument())) {
    buildHeader();
    using U = CommandUse;
    addMemberCommand("tbVertfiy", "检验", "销售退货单正确性检验", {}, U::Editing,
                     [this] { Verify(); });
    addMemberCommand("tbSelOrder", "选择销售单", "选择销售单...", {}, U::Editing,
                     [this] { SelectSale(); });
    addMemberCommand("tbQryClient", "客户资料", "查看客户资料...", {}, U::Editing,
                     [this] { ShowClientCard(); });
    addMemberCommand(
        "tbToRec", "冲应收", "冲销售单(Ctrl+Q)", QKeySequence(S("Ctrl+Q")), U::Editing,
        [this] {
            // OffsetRefund works from m_doc.header rather than from the widgets, so the header is
            // read first.
            readHeader();
            OffsetRefund();
        },
        "", false);
    // Every save made through the frame's action runs VerifyReturn(true) as its check.
    start(m_doc.saveAction(
        controller(), [this] { return VerifyReturn(true); }, [this] { afterLoad(); }));
}

TfrmSaleBackBill::~TfrmSaleBackBill() = default;

void TfrmSaleBackBill::buildHeader() {
    CurreyEdt->setReadOnly(true);
    lblDirect = new QLabel(SaleBackText::AccountLabel);
    pedtDirect = combo("pedtDirect", false);
    edtContractNo = edit("edtContractNo", 50);
    ChkToRec = check("ChkToRec", "退款冲应收");
    cboxFinFlag = check("cboxFinFlag", "退款转入结余款");
    connect(ChkToRec, &QCheckBox::toggled, this, [this] { ChkToRecChange(); });
    // The accounts come from tabBank in ID order, with BankName shown and ID as item data. A
    // failed query leaves the list empty.
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtDirect->addItem(query.text(1), query.text(0));

    place(edtNo, S("退货单号:"), 2, 3);
    place(dateNo, S("退货日期:"), 2, 5);
    place(dxpedtPlace, S("退入仓库:"), 2, 7);
    place(CurreyEdt, S("退款金额:"), 3, 1);
    place(pedtMode, S("付款方式:"), 3, 3);
    headerGrid()->addWidget(lblDirect, 3, 4);
    headerGrid()->addWidget(pedtDirect, 3, 5);
    place(edtContractNo, S("票号:"), 3, 7);
    place(dxpedtMan, S("业务员:"), 4, 1);
    place(pedtCltType, S("业务类型:"), 4, 3);
    place(edtRemark, S("备注:"), 4, 5, 3);
    headerGrid()->addWidget(ChkToRec, 5, 1);
    headerGrid()->addWidget(cboxFinFlag, 5, 3);
    headerGrid()->addWidget(ChkAudit, 5, 5);
}

QString TfrmSaleBackBill::accountId() const {
    // Returns an empty string when no account is chosen. showHeader maps an empty BankID back to
    // no selection.
    return pedtDirect->currentIndex() >= 0 ? pedtDirect->currentData().toString() : QString();
}

void TfrmSaleBackBill::clearHeader() {
    pedtDirect->setCurrentIndex(pedtDirect->count() > 0 ? 0 : -1);
    ChkToRec->setChecked(false);
    cboxFinFlag->setChecked(false);
    // Runs whether or not the box changed, so the three payment controls end up enabled.
    ChkToRecChange();
    edtContractNo->clear();
    ShowCreditState();
}

QString TfrmSaleBackBill::loadedStatus() const {
    return S("状态:查阅历史");
}

void TfrmSaleBackBill::showHeader() {
    const SaleBackHeader& h = m_doc.header;
    dateNo->setDate(h.SaleBackTime);
    // A stored PayModeID outside the list shows no mode, and findData misses also show no
    // selection.
    pedtMode->setCurrentIndex(h.PayModeID >= 0 && h.PayModeID < pedtMode->count() ? h.PayModeID
                                                                                  : -1);
    pedtDirect->setCurrentIndex(h.BankID.isEmpty() ? -1 : pedtDirect->findData(h.BankID));
    dxpedtPlace->setCurrentIndex(dxpedtPlace->findData(h.PlaceID));
    edtContractNo->setText(h.ContractNo);
    edtRemark->setText(h.Remark);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    pedtClnt->setCurrentIndex(pedtClnt->findData(h.ClientID));
    pedtCltType->setEditText(h.optType);
    ChkToRec->setChecked(h.ToReceivable);
    // ChkToRecChange runs before cboxFinFlag is set because it unchecks the balance box for an
    // offset return. The balance box is then checked only for a non-offset return that went to
    // balance.
    ChkToRecChange();
    cboxFinFlag->setChecked(h.ToBalance && !h.ToReceivable);
    if (h.ToReceivable) {
        // The offset return keeps what it stored, though the boxes show none.
        pedtMode->setCurrentIndex(-1);
        pedtDirect->setCurrentIndex(-1);
    }
}

void TfrmSaleBackBill::readHeader() {
    SaleBackHeader& h = m_doc.header;
    h.SaleBackNo = edtNo->text().trimmed();
    h.SaleBackTime = dateNo->date();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    // Index -1 is stored as 0, so an offset return, whose mode box is cleared, saves payment mode
    // 0.
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    h.PlaceID = placeId();
    h.PlaceName = dxpedtPlace->currentText();
    h.BankID = accountId();
    h.BankName = pedtDirect->currentText();
    h.ContractNo = edtContractNo->text();
    h.Remark = edtRemark->text();
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.optType = pedtCltType->currentText();
    h.ToReceivable = ChkToRec->isChecked();
    h.ToBalance = cboxFinFlag->isChecked();
    // RecNum takes the document's refund amount, not the text of the amount box.
    h.RecNum = m_doc.refund();
}

void TfrmSaleBackBill::ChkToRecChange() {
    // An offset against receivables excludes both a balance transfer and a payment, so all three
    // controls are cleared and disabled. Unchecking re-enables them but restores none of the
    // earlier selections.
    const bool offset = ChkToRec->isChecked();
    if (offset) {
        cboxFinFlag->setChecked(false);
        pedtMode->setCurrentIndex(-1);
        pedtDirect->setCurrentIndex(-1);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{cboxFinFlag, pedtMode, pedtDirect})
        control->setEnabled(!offset);
}

QStringList TfrmSaleBackBill::headerValues() const {
    // Combos are recorded by index, the date in ISO form and the boxes as 1 or 0. Any change to a
    // header field changes the list.
    return {QString::number(pedtClnt->currentIndex()),
            edtNo->text(),
            QString::number(dxpedtPlace->currentIndex()),
            QString::number(pedtMode->currentIndex()),
            QString::number(pedtDirect->currentIndex()),
            dateNo->date().toString(Qt::ISODate),
            QString::number(dxpedtMan->currentIndex()),
            edtContractNo->text(),
            edtRemark->text(),
            pedtCltType->currentText(),
            ChkToRec->isChecked() ? S("1") : S("0"),
            cboxFinFlag->isChecked() ? S("1") : S("0")};
}

void TfrmSaleBackBill::showTotal(Money total) {
    CurreyEdt->setText(amountText(total));
    // The total fills the amount box and the panel's third line, and the status text goes back to
    // m_statusBase.
    PanelShowRemain->setThirdLine(S("退货金额:") + moneyText(total) + S("  "));
    setStatusText(m_statusBase);
}

void TfrmSaleBackBill::ShowCreditState() {
    Money balance;
    DataQuery query(dmPublic->acnDB);
    // The balance is the client's AccountRec. When the lookup fails or finds no row, balance stays
    // default-constructed.
    if (TdmPublic::ExecQuery(query, S("SELECT AccountRec FROM tabClient WHERE ID = ?"),
                             {LedgerSupport::idValue(clientId())}, 1) &&
        !query.eof())
        balance = query.money(0);
    PanelShowRemain->setLines(pedtClnt->currentText(), S("结余款: ") + moneyText(balance) + S("  "),
                              S("退货金额:") + moneyText(m_doc.total()) + S("  "));
}

QString TfrmSaleBackBill::deleteLineQuestion(const StoreDuctRecord& record) const {
    return S("是否确认删除从仓库 [") + dxpedtPlace->currentText() + S("] 出货商品 [") +
           record.specs + S("] 的记录?");
}

bool TfrmSaleBackBill::HasOpenSales() const {
    return m_doc.HasOpenSales(clientId());
}

void TfrmSaleBackBill::focusRefused() {
    // Moves focus to the field that the document last refused. None leaves focus where it is.
    switch (m_doc.refusedField) {
    case SaleBackDocument::Field::Number:
        edtNo->setFocus();
        break;
    case SaleBackDocument::Field::Place:
        dxpedtPlace->setFocus();
        break;
    case SaleBackDocument::Field::Account:
        pedtDirect->setFocus();
        break;
    case SaleBackDocument::Field::None:
        break;
    }
}

bool TfrmSaleBackBill::VerifyReturn(bool saving) {
    readHeader();
    QString refusal;
    const QList<SaleBackCheckLine> found = m_doc.checkLines(&refusal);
    // A refusal from checkLines is reported against the account label and marks the account as the
    // refused field. An empty result passes. Otherwise every found line is listed, and the check
    // fails.
    if (!refusal.isEmpty()) {
        Prompt::warning(lblDirect->text() + SaleBackText::Empty);
        m_doc.refusedField = SaleBackDocument::Field::Account;
        return false;
    }
    if (found.isEmpty())
        return true;
    TfrmSalePrompt prompt(this);
    QStringList reasons;
    for (const SaleBackCheckLine& line : found) {
        prompt.AddLine(line.text, line.red ? QColor(Qt::red) : QColor(Qt::blue));
        // Red lines add the AboveReturnable reason only once, and each non-empty blue line adds
        // its own text and points focus at the account. For example, two red lines and a blue line
        // X give the reasons AboveReturnable and X, joined with ；.
        if (line.red && !reasons.contains(SaleBackText::AboveReturnable))
            reasons << SaleBackText::AboveReturnable;
        else if (!line.red && !line.text.isEmpty()) {
            reasons << line.text;
            m_doc.refusedField = SaleBackDocument::Field::Account;
        }
    }
    prompt.setTitle(SaleBackText::CheckTitle);
    ModalRunner::exec(prompt);
    // The check list's "确定" only closes it: a save it stopped says so.
    if (saving)
        Prompt::warning(reasons.join(QStringLiteral("；")) + SaleBackText::CheckStoppedSave);
    return false;
}

void TfrmSaleBackBill::Verify() {
    if (VerifyReturn(false))
        Prompt::information(SaleBackText::CheckPassed);
    else
        focusRefused();
}

bool TfrmSaleBackBill::Save() {
    // Both save paths and the ChkToRec choice depend on m_doc.header, so the widgets are read
    // first.
    readHeader();
    if (ChkToRec->isChecked())
        return OffsetRefund();
    return SaveReturn();
}

bool TfrmSaleBackBill::SaveReturn() {
    // Calls the frame's save directly, so OffsetRefund can save without going back through Save,
    // which with ChkToRec checked would call OffsetRefund again.
    return SalesBillFrame::Save();
}

bool TfrmSaleBackBill::OffsetRefund() {
    SaleBackHeader& h = m_doc.header;
    // Terminal holds the offset receipt's bill ID, and an empty value or "-1" means no receipt
    // exists yet. Once it is set, the command opens that receipt, which needs right 407.
    if (h.Terminal != S("-1") && !h.Terminal.isEmpty()) {
        // Set off already: the command shows the receipt instead of saving.
        if (!frmMain)
            return false;
        if (!frmMain->HasPower(407)) {
            Prompt::information(S("您没有被授权使用该功能！"));
            return false;
        }
        frmMain->ntAcceptClick();
        if (QWidget* receipt = frmMain->GetReceive())
            ChildWindows::invoke(receipt, S("LoadBill"), {h.Terminal});
        return false;
    }
    // The return's own checks come first: a refused return leaves no receipt behind.
    const QString refusal = m_doc.headerRefusal();
    if (!refusal.isEmpty()) {
        Prompt::warning(refusal);
        focusRefused();
        return false;
    }
    if (!VerifyReturn(true))
        return false;
    // The client must have open sales for the refund to be offset.
    if (!HasOpenSales()) {
        Prompt::warning(SaleBackText::NoOpenSales);
        return false;
    }
    if (!WindowRegistry::has(RefundOffsetReceiptClass)) {
        if (frmMain)
            frmMain->ShowNotProvided();
        return false;
    }
    // The window is owned here and deleted on every return path. It must be both a QDialog and a
    // RefundOffsetReceipt, or nothing happens.
    std::unique_ptr<QWidget> window(WindowRegistry::create(RefundOffsetReceiptClass, this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    auto* receipt = dynamic_cast<RefundOffsetReceipt*>(window.get());
    if (!dialog || !receipt)
        return false;
    // The remark reads, for example, 销售退货单[number]退款冲应收, and the amount is the document's refund.
    receipt->InitOffset(h.ClientID, h.ClientName,
                        S("销售退货单[") + h.SaleBackNo + S("]退款冲应收"), m_doc.refund(),
                        h.SaleBackTime);
    if (ModalRunner::exec(*dialog) != QDialog::Accepted) {
        // A cancelled receipt resets Terminal, so the next Ctrl+Q starts a new receipt.
        h.Terminal = S("-1");
        return false;
    }
    // The receipt is written by the return's own save, in its transaction.
    h.Terminal = receipt->GetBillID();
    // The lambda holds a raw pointer to a receipt that is deleted when this method returns, so
    // offsetWrite is set only around SaveReturn and cleared straight after. A later plain save
    // therefore writes no receipt.
    m_doc.offsetWrite = [receipt](QString* refusal) { return receipt->WriteOffset(refusal); };
    const bool saved = SaveReturn();
    m_doc.offsetWrite = nullptr;
    if (saved)
        receipt->ReportSaved();
    else
        m_doc.header.Terminal = S("-1");
    return saved;
}

void TfrmSaleBackBill::SelectSale() {
    TfrmSalePrompt prompt(this);
    // A failed listing, a cancel or an empty selection leaves the lines as they were. The grid
    // refreshes only when drawSale reports success.
    if (!prompt.ShowPickList(1, clientId()))
        return;
    if (ModalRunner::exec(prompt) != QDialog::Accepted || prompt.SelID.isEmpty())
        return;
    if (m_doc.drawSale(prompt.SelID, prompt.SelNo))
        RefreshLines();
}

bool TfrmSaleBackBill::AddLine(const tagSaleSub& line) {
    // A returned line needs a warehouse to go back into, and it takes the header's current one.
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBackText::NoPlaceForLine);
        return false;
    }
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
    // An out-of-range row changes nothing. The replacement keeps the old line's ID, warehouse and
    // LoadedSnumber, so it stays the same stored row in its first warehouse even if the header's
    // warehouse has since changed.
    if (!current)
        return false;
    StoreDuctRecord record = SaleBackDocument::returnLine(line);
    record.ID = current->ID;
    record.PlaceId = current->PlaceId;
    record.LoadedSnumber = current->LoadedSnumber;
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

DocumentPrint::Values TfrmSaleBackBill::printVariables() const {
    DocumentPrint::Values v = SalesBillFrame::printVariables();
    const Money amount = m_doc.total();
    // Remain prints √ only when the refund goes to balance, and Money1 is the document's total to
    // two decimals.
    v[S("Remain")] = cboxFinFlag->isChecked() ? S("√") : QString();
    v[S("Money1")] = amount.toString(2);
    v[S("SaleBackNo")] = edtNo->text();
    v[S("PayFrmBank")] = pedtDirect->currentText();
    v[S("ContractNo")] = edtContractNo->text();
    return v;
}
