/*
 * The purchase-payment window: it builds the header widgets over a settlement tree, fills the pick
 * lists and the supplier list, and starts a new payment. Widget edits reach the document through
 * readHeader, which copies every header field into m_doc.header and makes the allocation engine
 * follow. Ticks, typed parts and the distribution commands change the engine's bills, after which
 * showBills redraws the rows, footer and balance labels. m_filling marks the spans where code
 * itself writes the widgets, so that readHeader and the supplier-change handlers stay quiet then.
 */
#include "finance/PayWin.h"

#include "core/documents/DocumentController.h"
#include "core/documents/HeaderKit.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/DocumentJump.h"
#include "core/shell/Main.h"
#include "finance/OtherEarning.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
// Reads a UTF-8 literal into a QString; every caption, name and SQL text here goes through it.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Tree column captions; the first six follow the order of the six values showBills gives each
// bill: number, date, total, paid, open, this payment's part.
const QStringList TreeCaptions{S("采购单号"), S("收货日期"), S("总金额"), S("已付金额"),
                               S("未付金额"), S("本次付款"), S("付款")};

} // namespace

// The order matters: NewBill at the end reads and writes the header widgets and the pick lists, so
// buildHeader, loadPickLists and loadSuppliers must run first.
TfrmPayWin::TfrmPayWin(QWidget* parent)
    : SettlementBillWindow(PayText::Caption, S("付款单.frf"), TreeCaptions, S("tabPay"), parent),
      m_doc(*dmPublic) {
    buildHeader();
    FinanceCommandNames names;
    names.newBill = S("tbNewBill");
    buildCommands(names);
    bindSettlement(m_doc, PayText::LeaveQuestion, PayText::Saved);
    // The stored lines of a payment are its tabPaySub rows in ID order.
    setStoredLines(S("SELECT ID, ComeInID, PayIt FROM tabPaySub WHERE PayID = ? ORDER BY ID"));
    lblClntName = panelLabel("lblClntName");
    lblTotMon = panelLabel("lblTotMon");
    lblPayIt = panelLabel("lblPayIt");
    lbRemain = panelLabel("lbRemain");
    lblRemain = panelLabel("lblRemain");

    // Each tree callback reads the header first, so the engine works with the amount and balance
    // on screen. It then redraws every row and label.
    tree()->onTicked = [this](int bill, int) {
        readHeader();
        m_doc.tick(bill);
        showBills();
    };
    tree()->onPartTyped = [this](int bill, int, const QString& text) {
        readHeader();
        m_doc.typePart(bill, text);
        showBills();
    };
    tree()->onNumberButton = [this](int bill) { tcInComeNoButtonClick(bill); };

    loadPickLists();
    loadSuppliers();
    NewBill();
}

void TfrmPayWin::buildHeader() {
    // The eleven fields are laid out from row 1 over six columns. The two check boxes share row 5,
    // two columns each. The Field tags mark the widgets the checks can refuse.
    QGridLayout* grid = headerGrid(S("采 购 付 款 单"), 6);
    pedtClnt = headerCombo("pedtClnt", true, 255);
    edtNo = headerEdit("edtNo", 50);
    dateNo = headerDate("dateNo");
    edtRemark = headerEdit("edtRemark", 255);
    CurreyEdt = headerAmount("CurreyEdt", false);
    pedtMode = headerCombo("pedtMode", false);
    pedtType = headerCombo("pedtType", false);
    pedtDirect = headerCombo("pedtDirect", false);
    edtBillNo = headerEdit("edtBillNo", 50);
    RemainEdt = headerAmount("RemainEdt");
    pedtClntType = headerCombo("pedtClntType", false);
    cboxFinFlag = new QCheckBox(S("使用预付款"), this);
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    cboxToRemain = new QCheckBox(S("付款余额归集为预付款"), this);
    cboxToRemain->setObjectName(S("cboxToRemain"));
    // The prepayment amount stays read-only until the use-prepayment box is ticked (see
    // useBalanceToggled).
    RemainEdt->setReadOnly(true);

    using Field = PayDocument::Field;
    layFields(grid, 1, 6,
              {{S("选择供应商:"), pedtClnt},
               {S("单号:"), edtNo, int(Field::Number)},
               {S("日期:"), dateNo},
               {S("付款金额:"), CurreyEdt, int(Field::Amount)},
               {S("付款方式:"), pedtMode},
               {S("付款类型:"), pedtType},
               {S("付款帐户:"), pedtDirect, int(Field::Account)},
               {S("票号:"), edtBillNo},
               {S("结余款:"), RemainEdt},
               {S("业务类型:"), pedtClntType},
               {S("备注:"), edtRemark, 0, 3}});
    grid->addWidget(cboxFinFlag, 5, 0, 1, 2);
    grid->addWidget(cboxToRemain, 5, 2, 1, 2);

    // Without the m_filling guard, loadSuppliers and showHeader, which set this combo from code,
    // would each start a new payment and throw away the one being shown.
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            supplierChosen();
    });
    // A change of business type also starts a new payment for the supplier.
    connect(pedtClntType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            supplierChosen();
    });
    // textEdited fires only on typing, not on setText, so showHeader's writes do not loop back
    // into the document.
    connect(CurreyEdt, &QLineEdit::textEdited, this, [this] { amountEdited(); });
    connect(RemainEdt, &QLineEdit::textEdited, this, [this] { amountEdited(); });
    // clicked fires only on a user click, not on setChecked, so showHeader and toBalanceToggled
    // can set the boxes without side effects.
    connect(cboxFinFlag, &QCheckBox::clicked, this, [this](bool on) { useBalanceToggled(on); });
    connect(cboxToRemain, &QCheckBox::clicked, this, [this](bool on) { toBalanceToggled(on); });
}

void TfrmPayWin::addEditCommands(const FinanceCommandNames&) {
    addCommand(S("tbCancel"), S("取消"), S("取消付款(Ctrl+Z)"), QKeySequence(S("Ctrl+Z")),
               CommandUse::Editing, [this] { tbCancelClick(); });
    addCommand(S("tbCancle"), S("删除"), S("删除付款单 (Shift+Del)"),
               QKeySequence(Qt::SHIFT | Qt::Key_Delete), CommandUse::Editing,
               [this] { tbCancleClick(); });
    // Always available: it reads the header, runs the checks and focuses the refused field.
    addCommand(S("tbVertfiy"), S("检验"), S("付款单正确性检验"), {}, CommandUse::Always, [this] {
        readHeader();
        CheckPayment();
    });
    QAction* payIt =
        addCommand(S("tbPayIt"), S("自动付款"), S("根据当前金额自动付款(F6)"),
                   QKeySequence(Qt::Key_F6), CommandUse::Editing, [this] { tbPayItClick(); });
    // The two menu items act as radio buttons. Triggering one checks it alone and runs the
    // distribution at once. The amount-based one is checked by default.
    auto* menu = new QMenu(this);
    mnByRecive = menu->addAction(S("按付款金额自动分配金额"));
    mnBySale = menu->addAction(S("按进货单未结款报收款金额"));
    for (QAction* item : {mnByRecive, mnBySale}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] {
            mnByRecive->setChecked(item == mnByRecive);
            mnBySale->setChecked(item == mnBySale);
            tbPayItClick();
        });
    }
    mnByRecive->setChecked(true);
    payIt->setMenu(menu);
    addCommand(S("tbqryClient"), S("供应商"), S("查看供应商(F7)"), QKeySequence(Qt::Key_F7),
               CommandUse::Always, [this] { actDataFindExecute(); });
    addCommand(S("ToolButton3"), S("导入其它支入"), S("导入其它支入"), {}, CommandUse::Always,
               [this] { ToolButton3Click(); });
}

// pedtType's items sit at the indexes PayType uses (0, 1, 2). Each bank item carries its ID as
// data, which chosenKey reads. An empty list leaves index -1.
void TfrmPayWin::loadPickLists() {
    HeaderKit::fillCodes(pedtMode, 2, false);
    HeaderKit::fillCodes(pedtClntType, 9, true);
    pedtType->clear();
    pedtType->addItems({S("预付款"), S("应付款"), S("现款已付")});
    pedtDirect->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtDirect->addItem(query.text(1), query.text(0));
    pedtMode->setCurrentIndex(pedtMode->count() > 0 ? 0 : -1);
    pedtDirect->setCurrentIndex(pedtDirect->count() > 0 ? 0 : -1);
}

void TfrmPayWin::loadSuppliers() {
    // The list is cleared and refilled under m_filling, so each index change along the way does
    // not start a new payment.
    m_filling = true;
    pedtClnt->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = 1 ORDER BY ClientName"),
            {}, 1))
        for (; !query.eof(); query.next())
            pedtClnt->addItem(query.text(1), query.text(0));
    pedtClnt->setCurrentIndex(pedtClnt->count() > 0 ? 0 : -1);
    m_filling = false;
}

// Falls back to "1" when no supplier is chosen or the chosen item has no ID.
QString TfrmPayWin::supplierId() const {
    const QString id = HeaderKit::itemId(pedtClnt, QString());
    return id.isEmpty() ? S("1") : id;
}

void TfrmPayWin::supplierChosen() {
    NewBill();
}

// The header is read from the widgets first. The bank, method, type and supplier name are then set
// from the combos, and startNew builds the open bills. Both snapshots are taken last, so the fresh
// payment compares as unchanged. PayModeID is the combo index, not a code.
void TfrmPayWin::NewBill() {
    // A new payment starts on the first method and account; the business
    // type stays as chosen.
    pedtMode->setCurrentIndex(pedtMode->count() > 0 ? 0 : -1);
    pedtDirect->setCurrentIndex(pedtDirect->count() > 0 ? 0 : -1);
    readHeader();
    m_doc.header.BankID = chosenKey(pedtDirect);
    m_doc.header.PayModeID = pedtMode->currentIndex();
    m_doc.header.optType = pedtClntType->currentText();
    m_doc.supplierName = pedtClnt->currentText();
    m_doc.startNew(supplierId(), QDate::currentDate());
    controller().setState(DocumentState::New);
    setCurrentBill(S("-1"), S("-1"));
    showHeader();
    showBills();
    showNewState();
    controller().takeSnapshot();
    m_doc.takeSnapshot();
}

// The supplier is selected under m_filling, so the selection alone does not start a payment; the
// explicit NewBill does that once. An unlisted ID leaves the current selection.
void TfrmPayWin::NewBillForClient(const QString& partyId) {
    loadSuppliers();
    const int index = pedtClnt->findData(partyId);
    if (index >= 0) {
        m_filling = true;
        pedtClnt->setCurrentIndex(index);
        m_filling = false;
    }
    NewBill();
}

// A failed load leaves the window as it was.
void TfrmPayWin::LoadBill(const QString& billId) {
    if (!m_doc.loadPayment(billId))
        return;
    showLoaded();
    showBrowseState();
}

bool TfrmPayWin::LoadBillByNo(const QString& number) {
    if (!m_doc.loadByNo(number))
        return false;
    showLoaded();
    showBrowseState();
    return true;
}

// Widgets are filled before the controller's snapshot, so a freshly loaded payment compares as
// unchanged.
void TfrmPayWin::showLoaded() {
    showBrowseState();
    controller().setState(DocumentState::Saved);
    setCurrentBill(m_doc.header.ID, m_doc.header.WholeNo);
    showHeader();
    showBills();
    controller().takeSnapshot();
}

// All widgets are written under m_filling. A method or type index outside its combo, or a bank ID
// not in the list, clears that combo (-1). An unknown business type falls back to the first one.
// The supplier name is read after filling, so the log gets the stored supplier.
void TfrmPayWin::showHeader() {
    const PayHeader& h = m_doc.header;
    m_filling = true;
    if (const int row = listStoredParty(*pedtClnt, h.SupplyID); row >= 0)
        pedtClnt->setCurrentIndex(row);
    edtNo->setText(h.PayNo);
    edtNo->setReadOnly(!m_doc.isNew);
    dateNo->setDate(h.PayDate);
    CurreyEdt->setText(h.amount.toEditText());
    pedtMode->setCurrentIndex(h.PayModeID >= 0 && h.PayModeID < pedtMode->count() ? h.PayModeID
                                                                                  : -1);
    pedtType->setCurrentIndex(h.PayType >= 0 && h.PayType < pedtType->count() ? h.PayType : -1);
    pedtDirect->setCurrentIndex(pedtDirect->findData(h.BankID));
    edtBillNo->setText(h.BillNo);
    edtRemark->setText(h.Remark);
    const int type = pedtClntType->findText(h.optType);
    pedtClntType->setCurrentIndex(type >= 0 ? type : 0);
    cboxFinFlag->setChecked(h.useBalance);
    cboxToRemain->setChecked(h.toBalance);
    RemainEdt->setText(h.balanceUsed.toEditText());
    RemainEdt->setReadOnly(!h.useBalance);
    m_filling = false;
    m_doc.supplierName = pedtClnt->currentText();
}

// Rows are rebuilt only when the bill count differs. Otherwise each existing item is updated in
// place in bill order.
void TfrmPayWin::showBills() {
    SettlementTree* list = tree();
    list->writing([&] {
        const QList<tagRecDuctMon>& bills = m_doc.bills.bills;
        if (list->topLevelItemCount() != bills.size()) {
            list->clearRows();
            for (const tagRecDuctMon& b : bills)
                list->addBill({b.SaleNo, b.SaleDate, b.TotMoney, b.Received, b.open(), b.Part});
        } else {
            for (int i = 0; i < bills.size(); ++i) {
                const tagRecDuctMon& b = bills[i];
                list->setRow(list->billItem(i),
                             {b.SaleNo, b.SaleDate, b.TotMoney, b.Received, b.open(), b.Part});
            }
        }
    });
    list->setFooter(m_doc.bills.totalSum(), m_doc.bills.receivedSum(), m_doc.bills.openSum(),
                    m_doc.partsSum());
    refreshLabels();
}

// The prepayment used counts only while its box is ticked. The remainder is amount + used − parts:
// a 1000 payment with 200 of prepayment and 900 given out leaves 300.
void TfrmPayWin::refreshLabels() {
    const PayHeader& h = m_doc.header;
    const Money used = h.useBalance ? h.balanceUsed : Money();
    lblClntName->setText(pedtClnt->currentText());
    lblTotMon->setText(S("预  付  款: ") + HeaderKit::signedMoney(m_doc.supplierBalance()));
    lblPayIt->setText(S("付款总金额: ") + HeaderKit::signedMoney(m_doc.partsSum()));
    lbRemain->setText(S("使用预付款: ") + HeaderKit::signedMoney(used));
    lblRemain->setText(S("付款后余款: ") +
                       HeaderKit::signedMoney(h.amount + used - m_doc.partsSum()));
    balancePanel()->adjustSize();
}

// Typing in either amount field copies the header into the document and updates the labels; the
// rows keep their parts.
void TfrmPayWin::amountEdited() {
    readHeader();
    m_doc.syncAmounts();
    refreshLabels();
}

// Ticking fills the field with the supplier's whole balance; unticking sets 0 and greys the text.
// amountEdited then reads the header, so balanceUsed follows the box.
void TfrmPayWin::useBalanceToggled(bool ticked) {
    RemainEdt->setReadOnly(!ticked);
    RemainEdt->setText(ticked ? m_doc.supplierBalance().toEditText() : S("0"));
    QPalette text = RemainEdt->palette();
    text.setColor(QPalette::Text, ticked ? Qt::black : Qt::gray);
    RemainEdt->setPalette(text);
    amountEdited();
}

// Booking the surplus as prepayment unticks the use of prepayment. Only this direction is
// enforced: ticking the use box leaves this one as it is.
void TfrmPayWin::toBalanceToggled(bool ticked) {
    if (ticked && cboxFinFlag->isChecked()) {
        cboxFinFlag->setChecked(false);
        useBalanceToggled(false);
    }
    amountEdited();
}

void TfrmPayWin::readHeader() {
    // Skipped while code fills the widgets, so a half-written header is never copied back.
    if (m_filling)
        return;
    PayHeader& h = m_doc.header;
    h.PayNo = edtNo->text().trimmed();
    h.PayDate = dateNo->date();
    h.amount = typedAmount(CurreyEdt);
    h.PayModeID = pedtMode->currentIndex();
    h.PayType = pedtType->currentIndex();
    h.BankID = chosenKey(pedtDirect);
    h.BillNo = edtBillNo->text();
    h.Remark = edtRemark->text();
    h.optType = pedtClntType->currentText();
    h.useBalance = cboxFinFlag->isChecked();
    h.toBalance = cboxToRemain->isChecked();
    // Zero unless the use-prepayment box is ticked, whatever RemainEdt shows.
    h.balanceUsed = h.useBalance ? typedAmount(RemainEdt) : Money();
    m_doc.syncAmounts();
}

// The rows are the parts as text, one per bill. For a stored payment the header compares the date,
// amount, combo indexes, ticket number, remark, use-prepayment box and business type; the supplier
// and the number are not compared.
DocumentSnapshot TfrmPayWin::snapshot() const {
    DocumentSnapshot s;
    QStringList parts;
    for (const tagRecDuctMon& bill : m_doc.bills.bills)
        parts << bill.Part.toString(4);
    s.rows = {parts};
    // A new payment counts as changed by its parts alone.
    if (!m_doc.isNew)
        s.header = {dateNo->date().toString(Qt::ISODate),
                    typedAmount(CurreyEdt).toString(3),
                    QString::number(pedtMode->currentIndex()),
                    QString::number(pedtType->currentIndex()),
                    QString::number(pedtDirect->currentIndex()),
                    edtBillNo->text(),
                    edtRemark->text(),
                    cboxFinFlag->isChecked() ? S("1") : S("0"),
                    pedtClntType->currentText()};
    return s;
}

// The document's checks report the refused field. Only the account and amount fields get focus
// here.
bool TfrmPayWin::CheckPayment() {
    const bool ok = m_doc.CheckPayment();
    if (!ok && m_doc.refusedField == int(PayDocument::Field::Account))
        pedtDirect->setFocus();
    else if (!ok && m_doc.refusedField == int(PayDocument::Field::Amount))
        CurreyEdt->setFocus();
    return ok;
}

bool TfrmPayWin::IsChanged() const {
    return m_doc.IsChanged();
}

// Header and parts go back to the document's snapshot, then every widget is redrawn from it.
void TfrmPayWin::tbCancelClick() {
    m_doc.undo();
    showHeader();
    showBills();
}

bool TfrmPayWin::tbCancleClick() {
    // A payment that was never stored has nothing to delete: the window just starts a fresh one
    // and reports success.
    if (m_doc.isNew) {
        NewBill();
        return true;
    }
    if (!Prompt::askYesNo(S("是否确认删除付款单号为: ") + m_doc.header.PayNo + S(" 的记录?")))
        return false;
    // The supplier name is set again because the delete writes it to the log.
    m_doc.supplierName = pedtClnt->currentText();
    if (!deleteStored([this](QString* refusal) { return m_doc.deletePayment(refusal); },
                      PayText::DeleteFailed))
        return false;
    // After a stored payment is deleted, the window moves to a new payment for the same supplier.
    NewBill();
    return true;
}

void TfrmPayWin::tbPayItClick() {
    // The header is read first, so the amount-based spread uses the amount on screen.
    readHeader();
    if (mnBySale->isChecked()) {
        m_doc.distributeByOpen();
        // By open amounts the payment's amount follows the parts, so the amount field is rewritten
        // from the header.
        CurreyEdt->setText(m_doc.header.amount.toEditText());
    } else {
        m_doc.distributeByAmount();
    }
    showBills();
}

// Shows the supplier's card; it opens only when ShowClientInfo succeeds.
void TfrmPayWin::actDataFindExecute() {
    TfrmSalePrompt card(this);
    if (card.ShowClientInfo(supplierId(), TfrmSalePrompt::Supplier))
        ModalRunner::exec(card);
}

void TfrmPayWin::ToolButton3Click() {
    // Needs right 410, a chosen supplier and the main window. The header goes to the other-income
    // bill only if the active one is a TfrmOtherEarning after the main window opens it.
    if (!DocumentJump::checkRight(410) || pedtClnt->currentIndex() < 0 || !frmMain)
        return;
    HeadMsg msg;
    msg.ClientID = supplierId();
    msg.SourceNo = edtNo->text();
    msg.BillNo = edtBillNo->text();
    msg.PayMode = pedtMode->currentText();
    msg.GoWhere = pedtDirect->currentText();
    msg.OpetType = pedtClntType->currentText();
    frmMain->nlOtherInComeClick(0);
    if (auto* bill = qobject_cast<TfrmOtherEarning*>(frmMain->GetActiveOtherEarning()))
        bill->SetHeader(msg);
}

void TfrmPayWin::tcInComeNoButtonClick(int bill) {
    // Row indexes outside the engine's bills are ignored.
    if (bill < 0 || bill >= m_doc.bills.bills.size())
        return;
    // The receipt the payment settles, by its ID: another set's payment
    // settles that set's receipts, whose numbers may be this set's own too.
    const QString id = m_doc.bills.bills[bill].SaleID;
    if (id.isEmpty())
        return;
    // Opens the goods receipt by its ID.
    DocumentJump::openDocument(S("tbComeInClick"), 0, "TfrmComeInBill", false, DocumentLoad::ById,
                               id);
}

TemplateData TfrmPayWin::printData() const {
    QHash<QString, QString> contact;
    DataQuery query(dmPublic->acnDB);
    // When the supplier row is missing or the query fails, the contact values stay empty in print.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT Commerce, Phone, AccountNo, ImpInfo, AccountRec FROM "
                               "tabClient WHERE ID = ?"),
                             {supplierId().toLongLong()}, 1) &&
        !query.eof()) {
        contact[S("Tel")] = query.text(0) + S("(Tel: ") + query.text(1) + S(")");
        contact[S("AccountNo")] = query.text(2);
        contact[S("BankName")] = query.text(3);
        // The printed prepayment total is the supplier's AccountRec column, not the sum of
        // supplierBalance.
        contact[S("TotPayMon")] = HeaderKit::signedMoney(query.money(4));
    }
    const PayHeader& h = m_doc.header;
    const Money used = h.useBalance ? h.balanceUsed : Money();
    const ReceiptAllocation& b = m_doc.bills;
    PrintValues common{{S("PayNo"), edtNo->text()},
                       {S("PayTime"), dateNo->date().toString(S("yyyy-MM-dd"))},
                       {S("BillNo"), edtBillNo->text()},
                       {S("TotPayMon"), contact.value(S("TotPayMon"))},
                       {S("PayMoney"), HeaderKit::signedMoney(b.partsSum())},
                       {S("UsrRemain"), pedtType->currentText()},
                       {S("RemainMon"), HeaderKit::signedMoney(h.amount + used - b.partsSum())},
                       {S("PayFrmBank"), pedtDirect->currentText()},
                       {S("PayMode"), pedtMode->currentText()},
                       {S("ClientName"), pedtClnt->currentText()},
                       {S("Tel"), contact.value(S("Tel"))},
                       {S("AccountNo"), contact.value(S("AccountNo"))},
                       {S("BankName"), contact.value(S("BankName"))},
                       {S("TotSaleTotMon"), HeaderKit::signedMoney(b.totalSum())},
                       {S("TotAlreadyPay"), HeaderKit::signedMoney(b.receivedSum())},
                       {S("TotNoPay"), HeaderKit::signedMoney(b.openSum())},
                       {S("TotPayIt"), HeaderKit::signedMoney(b.partsSum())},
                       {S("Maker"), CurAcct},
                       {S("Remark"), edtRemark->text()}};
    QList<PrintValues> rows;
    for (const tagRecDuctMon& bill : b.bills)
        rows.append({{S("SaleNo"), bill.SaleNo},
                     {S("LimitTime"), bill.SaleDate},
                     {S("SaleTotMon"), HeaderKit::amountText(bill.TotMoney)},
                     {S("AlreadyPay"), HeaderKit::signedMoney(bill.Received)},
                     {S("NoPay"), HeaderKit::signedMoney(bill.open())},
                     {S("PayIt"), HeaderKit::signedMoney(bill.Part)}});
    return printForm(common, rows);
}
