/*
 * Runs the sales receipt window: a header of client, number, date, amounts, balance and payment
 * fields above a tree of the client's bills and lines. Each tick, typed part or distribution is
 * passed to the document's ReceiptAllocation, and the tree is redrawn from it. m_filling is set
 * while code writes to widgets, so their change signals do not start a new bill, re-read the
 * amount or correct the type. NewBill and showLoaded fill the widgets from the document, take the
 * controller's snapshot and copy the header into m_shown, which Undo returns to. readHeader copies
 * the widgets back into the header before a check.
 */
#include "finance/Receive.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/SettlementLinks.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSeed.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "finance/OtherEarning.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

const QColor BoxColour(255, 248, 226);

QString yuan(Money value) {
    return HeaderKit::signedMoney(value);
}

} // namespace

// The seven strings are the tree's column titles, AcceptBill.frf the print form and tabReceive the
// document table. NewBill runs last, after the pick lists and clients are filled, so the first
// bill is built for the client LoadClients selected.
TfrmReceive::TfrmReceive(QWidget* parent)
    : SettlementBillWindow(ReceiptText::Caption, S("AcceptBill.frf"),
                           {S("销售单号"), S("销售日期"), S("总金额"), S("已收金额"), S("未收金额"),
                            S("本次收款"), S("收款")},
                           S("tabReceive"), parent),
      m_doc(*dmPublic) {
    setObjectName(S("TfrmReceive"));
    buildHeader();
    FinanceCommandNames names;
    names.newBill = S("tbNewBill");
    buildCommands(names);
    command(S("tbNewBill"))->setToolTip(S("新建(Ctrl+N)"));
    command(S("tbOk"))->setText(S("确认收款"));
    command(S("tbOk"))->setToolTip(S("确认收款(Ctrl+S)"));
    command(S("tbPrior"))->setToolTip(S("向前翻阅(F3)"));
    command(S("tbNext"))->setToolTip(S("向后翻阅(F4)"));
    bindSettlement(m_doc, ReceiptText::SaveQuestion, ReceiptText::Saved);
    // Each tabReceiveSub row of the receipt with its TabDuctReceive rows, ordered by row ID; the
    // left join keeps a part row that has no lines.
    setStoredLines(S("SELECT s.ID, s.SaleID, s.ReceiveIt, d.ID FROM tabReceiveSub s LEFT JOIN "
                     "TabDuctReceive d ON d.RecSubID = s.ID WHERE s.RecID = ? ORDER BY s.ID, "
                     "d.ID"));
    m_doc.isChanged = [this] { return IsChanged(); };

    lblClntName = panelLabel("lblClntName");
    lblRemain = panelLabel("lblRemain");
    lblTotMon = panelLabel("lblTotMon");
    lblPayIt = panelLabel("lblPayIt");

    SettlementTree* t = tree();
    // A line index below 0 marks a bill row. Every row is redrawn because a bill tick also changes
    // its lines and a line tick changes its bill.
    t->onTicked = [this](int bill, int line) {
        if (line < 0)
            m_doc.alloc.tickBill(bill);
        else
            m_doc.alloc.tickLine(bill, line);
        refreshParts();
    };
    // A refused text leaves the parts as they were, so the rows are redrawn only when the part was
    // taken.
    t->onPartTyped = [this](int bill, int line, const QString& text) {
        const bool taken = line < 0 ? m_doc.alloc.typeBillPart(bill, text)
                                    : m_doc.alloc.typeLinePart(bill, line, text);
        if (taken)
            refreshParts();
    };
    t->onNumberButton = [this](int bill) { OpenSale(bill); };

    loadPickLists();
    LoadClients();
    NewBill();
}

void TfrmReceive::buildHeader() {
    QGridLayout* grid = headerGrid(S("销 售 收 款 单"), 8);
    pedtClnt = headerCombo("pedtClnt", true, 255);
    edtNo = headerEdit("edtNo", 50);
    dateNo = headerDate("dateNo");
    edtRemark = headerEdit("edtRemark", 255);
    CurreyEdt = headerAmount("CurreyEdt", false);
    pedtMode = headerCombo("pedtMode", false);
    pedtType = headerCombo("pedtType", false);
    pedtDirect = headerCombo("pedtDirect", false);
    lblDirect = new QLabel(S("收款去向:"));
    edtBillNo = headerEdit("edtBillNo", 50);
    RemainEdt = headerAmount("RemainEdt");
    cboxFinFlag = new QCheckBox(S("使用结余款"));
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    cboxToRemain = new QCheckBox(S("收款余额归积为结余款"));
    cboxToRemain->setObjectName(S("cboxToRemain"));
    // Both boxes are drawn on BoxColour and pass their events through this window's event filter.
    for (QCheckBox* box : {cboxFinFlag, cboxToRemain}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, BoxColour);
        box->setPalette(palette);
        box->setAutoFillBackground(true);
        box->installEventFilter(this);
    }
    pedtCltType = headerCombo("pedtCltType", false);
    // PayType is stored and shown as the index into this list, so the order of the entries
    // matters.
    pedtType->addItems({S("预收款"), S("应收款"), S("现款已收"), S("销售退货冲应收")});

    using Field = ReceiptDocument::Field;
    grid->addWidget(new QLabel(S("选择客户:")), 1, 0);
    layFields(grid, 2, 8,
              {{S("名称:"), pedtClnt, 0, 3},
               {S("单号:"), edtNo, int(Field::Number)},
               {S("日期:"), dateNo},
               {S("收款金额:"), CurreyEdt, int(Field::Amount)},
               {S("收款方式:"), pedtMode},
               {S("收款类型:"), pedtType},
               {QString(), pedtDirect, int(Field::Account), 1, lblDirect},
               {S("票号:"), edtBillNo},
               {S("结余款:"), RemainEdt},
               {S("业务类型:"), pedtCltType},
               {S("备注:"), edtRemark, 0, 3}});
    grid->addWidget(cboxFinFlag, 5, 0, 1, 2);
    grid->addWidget(cboxToRemain, 5, 2, 1, 3);

    // Signals raised while m_filling is set come from code filling the box and do not start a new
    // bill.
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            clientChosen();
    });
    // Either amount field updates the allocation's amount and balance and the labels; amountEdited
    // itself skips edits made while filling.
    connect(CurreyEdt, &QLineEdit::textChanged, this, [this] { amountEdited(); });
    connect(RemainEdt, &QLineEdit::textChanged, this, [this] { amountEdited(); });
    // QCheckBox::clicked fires only on a user's click, so setChecked calls in showHeader do not
    // run these handlers.
    connect(cboxFinFlag, &QCheckBox::clicked, this, [this](bool on) { useBalanceToggled(on); });
    connect(cboxToRemain, &QCheckBox::clicked, this, [this](bool on) { toRemainToggled(on); });
    connect(pedtType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            typeChosen();
    });
}

void TfrmReceive::addEditCommands(const FinanceCommandNames&) {
    using U = CommandUse;
    addCommand(S("tbCancel"), S("取消收款"), S("取消收款(Ctrl+Z)"), QKeySequence(S("Ctrl+Z")),
               U::Editing, [this] { Undo(); });
    addCommand(S("tbDelete"), S("删除收款单"), S("删除收款单(DEL)"), QKeySequence(Qt::Key_Delete),
               U::Editing, [this] { DeleteReceipt(); });
    addCommand(S("tbVertfiy"), S("检验"), S("付款单正确性检验"), {}, U::Editing, [this] {
        readHeader();
        CheckReceipt();
    });
    // The button runs whichever distribution was last picked from its menu, by amount at first.
    QAction* payIt = addCommand(S("tbPayIt"), S("自动收款"), S("根据当前金额自动收款(F6)"), {},
                                U::Editing, [this] {
                                    if (mnBySale->isChecked())
                                        DistributeByOpen();
                                    else
                                        DistributeByAmount();
                                });
    auto* menu = new QMenu(this);
    menu->setObjectName(S("pmnAutoPayIt"));
    mnByRecive = menu->addAction(S("按收款金额自动分配金额"));
    mnByRecive->setObjectName(S("mnByRecive"));
    mnBySale = menu->addAction(S("按销售单未结款报收款金额"));
    mnBySale->setObjectName(S("mnBySale"));
    for (QAction* item : {mnByRecive, mnBySale})
        item->setCheckable(true);
    mnByRecive->setChecked(true);
    // Picking an entry makes it the checked one and runs it at once, so the two entries behave as
    // a pair of exclusive choices.
    connect(mnByRecive, &QAction::triggered, this, [this] {
        mnByRecive->setChecked(true);
        mnBySale->setChecked(false);
        DistributeByAmount();
    });
    connect(mnBySale, &QAction::triggered, this, [this] {
        mnBySale->setChecked(true);
        mnByRecive->setChecked(false);
        DistributeByOpen();
    });
    payIt->setMenu(menu);
    // The button face runs the command, and its arrow opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(toolBar()->widgetForAction(payIt)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    addCommand(S("tbqryClient"), S("查看客户"), S("查看客户(F7)"), {}, U::Always,
               [this] { ShowClientCard(); });
    addCommand(S("ToolButton3"), S("导入费用开支"), S("导入费用开支"), {}, U::Always,
               [this] { ImportToExpenses(); });
}

// Each account item carries its bank ID as data; showHeader finds a stored receipt's account by
// that data and readHeader reads it back with chosenKey.
void TfrmReceive::loadPickLists() {
    HeaderKit::fillCodes(pedtMode, 2, false);
    pedtDirect->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtDirect->addItem(query.text(1), query.text(0));
    HeaderKit::fillCodes(pedtCltType, 9, true);
}

// Lists clients with CSFlag 0 that have a sales bill with FinFlag 0, plus the default client
// whenever it has any sales bill. The client shown before is kept when still listed, else the
// first is taken, or none in an empty list; m_filling keeps the rebuild from starting new bills.
void TfrmReceive::LoadClients() {
    const QString kept = clientId();
    m_filling = true;
    pedtClnt->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query,
            S("SELECT c.ID, c.ClientName FROM tabClient c WHERE (c.CSFlag = 0 AND EXISTS (SELECT 1 "
              "FROM tabSales s WHERE s.ClientID = c.ID AND COALESCE(s.FinFlag, 0) = 0)) OR (c.ID "
              "= ? AND EXISTS (SELECT 1 FROM tabSales s WHERE s.ClientID = c.ID)) ORDER BY c.ID"),
            {AccountSetSeed::DefaultClientID}, 1))
        for (; !query.eof(); query.next())
            pedtClnt->addItem(query.text(1), query.text(0));
    const int index = pedtClnt->findData(kept);
    pedtClnt->setCurrentIndex(index >= 0 ? index : (pedtClnt->count() > 0 ? 0 : -1));
    m_filling = false;
}

// With no client chosen, the default client's ID is returned, so queries still get a key.
QString TfrmReceive::clientId() const {
    if (!pedtClnt || pedtClnt->currentIndex() < 0)
        return QString::number(AccountSetSeed::DefaultClientID);
    return pedtClnt->currentData().toString();
}

void TfrmReceive::clientChosen() {
    NewBill();
}

// The document starts empty for the chosen client and today's date, and the bill is marked unsaved
// with "-1". The snapshot and m_shown are taken only after the widgets are filled, so later
// comparisons and Undo start from this state.
void TfrmReceive::NewBill() {
    m_doc.startNew(clientId(), QDate::currentDate());
    setCurrentBill(S("-1"), S("-1"));
    controller().setState(DocumentState::New);
    showHeader(m_doc.header);
    edtNo->setReadOnly(false);
    setReadOnly(false);
    showBills();
    controller().takeSnapshot();
    m_shown = m_doc.header;
    refreshLabels();
    showNewState();
}

// The client is chosen under m_filling so clientChosen does not fire, and NewBill then runs just
// once.
void TfrmReceive::NewBillForClient(const QString& id) {
    LoadClients();
    const int index = pedtClnt->findData(id);
    m_filling = true;
    pedtClnt->setCurrentIndex(index >= 0 ? index : (pedtClnt->count() > 0 ? 0 : -1));
    m_filling = false;
    NewBill();
}

void TfrmReceive::LoadBill(const QString& receiptId) {
    if (!m_doc.load(receiptId))
        return;
    showLoaded();
}

bool TfrmReceive::LoadBillByNo(const QString& number) {
    if (!m_doc.loadByNo(number))
        return false;
    showLoaded();
    return true;
}

// A loaded receipt becomes read-only when its type is cash received or the controller reports it
// imported.
void TfrmReceive::showLoaded() {
    const ReceiptHeader& h = m_doc.header;
    setCurrentBill(h.ID, h.WholeNo);
    controller().setState(DocumentState::Saved);
    // A client no longer listed (all settled) is shown all the same.
    m_filling = true;
    pedtClnt->setCurrentIndex(listStoredParty(*pedtClnt, h.ClientID));
    m_filling = false;
    showHeader(h);
    edtNo->setReadOnly(true);
    showBills();
    refreshLabels();
    controller().takeSnapshot();
    m_shown = h;
    setReadOnly(h.PayType == int(ReceiptType::CashReceived) || controller().isImported());
    // A refund offset gives the return's amount to bills: only its parts,
    // date and texts change here; it names no account and no balance.
    if (m_doc.isOffset()) {
        for (QWidget* w : std::initializer_list<QWidget*>{pedtMode, pedtType, pedtDirect,
                                                          cboxFinFlag, cboxToRemain})
            w->setEnabled(false);
        CurreyEdt->setReadOnly(true);
    }
    showBrowseState();
}

// A pay mode or type index out of range shows no selection. A new receipt takes the first account,
// a stored one its bank ID, and the balance field is editable only when the receipt used the
// balance. The allocation's amount and balance are set at the end, because amountEdited skips the
// signals raised under m_filling.
void TfrmReceive::showHeader(const ReceiptHeader& h) {
    m_filling = true;
    edtNo->setText(h.RecNo);
    dateNo->setDate(h.RecDate.isValid() ? h.RecDate : QDate::currentDate());
    CurreyEdt->setText(h.TotReceiveIt.toEditText());
    pedtMode->setCurrentIndex(h.PayModeID >= 0 && h.PayModeID < pedtMode->count() ? h.PayModeID
                                                                                  : -1);
    pedtType->setCurrentIndex(h.PayType >= 0 && h.PayType < 4 ? h.PayType : -1);
    if (m_doc.isNew)
        pedtDirect->setCurrentIndex(pedtDirect->count() > 0 ? 0 : -1);
    else
        pedtDirect->setCurrentIndex(pedtDirect->findData(h.BankID));
    edtBillNo->setText(h.BillNo);
    edtRemark->setText(h.Remark);
    const int type = pedtCltType->findText(h.optType);
    pedtCltType->setCurrentIndex(type >= 0 ? type : 0);
    cboxFinFlag->setChecked(h.UsrFlag);
    cboxToRemain->setChecked(h.UserFlag);
    RemainEdt->setText(h.AccountRec.toEditText());
    RemainEdt->setReadOnly(!h.UsrFlag);
    RemainEdt->setStyleSheet(h.UsrFlag ? S("color: black") : S("color: gray"));
    m_filling = false;
    m_doc.alloc.amount = h.TotReceiveIt;
    m_doc.alloc.balance = h.UsrFlag ? h.AccountRec : Money();
}

// The balance used is 0 unless its box is checked, matching what amountEdited gives the
// allocation.
void TfrmReceive::readHeader() {
    ReceiptHeader& h = m_doc.header;
    h.RecNo = edtNo->text().trimmed();
    h.RecDate = dateNo->date();
    h.ClientID = clientId();
    h.TotReceiveIt = typedAmount(CurreyEdt);
    h.AccountRec = cboxFinFlag->isChecked() ? typedAmount(RemainEdt) : Money();
    h.PayModeID = pedtMode->currentIndex();
    h.PayType = pedtType->currentIndex();
    h.BankID = chosenKey(pedtDirect);
    h.UsrFlag = cboxFinFlag->isChecked();
    h.UserFlag = cboxToRemain->isChecked();
    h.BillNo = edtBillNo->text();
    h.Remark = edtRemark->text();
    h.optType = pedtCltType->currentText();
}

// A bill row holds number, date, total, received before, open and this receipt's part; a line row
// leaves the number empty and shows the product name.
SettlementTree::Row TfrmReceive::billRow(int bill) const {
    const tagRecDuctMon& b = m_doc.alloc.bills[bill];
    return {b.SaleNo, b.SaleDate, b.TotMoney, b.Received, b.open(), b.Part};
}

SettlementTree::Row TfrmReceive::lineRow(int bill, int line) const {
    const TPayDuctRec& l = m_doc.alloc.bills[bill].lines[line];
    return {QString(), l.ProductName, l.TotMoney, l.Received, l.open(), l.Part};
}

// Updates are off while the rows are rebuilt; refreshParts then writes every row's figures and the
// footer.
void TfrmReceive::showBills() {
    SettlementTree* t = tree();
    t->setUpdatesEnabled(false);
    t->clearRows();
    for (int b = 0; b < m_doc.alloc.bills.size(); ++b) {
        QTreeWidgetItem* item = t->addBill(billRow(b));
        for (int l = 0; l < m_doc.alloc.bills[b].lines.size(); ++l)
            t->addLine(item, lineRow(b, l));
    }
    t->setUpdatesEnabled(true);
    refreshParts();
}

// Rewrites the rows in place by bill and line index, so it relies on the rows showBills built for
// the same bills.
void TfrmReceive::refreshParts() {
    SettlementTree* t = tree();
    const ReceiptAllocation& a = m_doc.alloc;
    t->writing([&] {
        for (int b = 0; b < a.bills.size(); ++b) {
            t->setRow(t->billItem(b), billRow(b));
            for (int l = 0; l < a.bills[b].lines.size(); ++l)
                t->setRow(t->lineItem(b, l), lineRow(b, l));
        }
    });
    t->setFooter(a.totalSum(), a.receivedSum(), a.openSum(), a.partsSum());
    refreshLabels();
}

// Sums the client's tabRemain rows; a failed query or no row gives 0.
Money TfrmReceive::clientBalance() const {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"),
            {clientId().toLongLong()}, 1) ||
        query.eof())
        return {};
    return query.money(0);
}

// The labels read the typed fields, not the allocation: the total shown is the amount plus the
// balance used.
void TfrmReceive::refreshLabels() {
    const Money amount = typedAmount(CurreyEdt);
    const Money used = cboxFinFlag->isChecked() ? typedAmount(RemainEdt) : Money();
    lblClntName->setText(pedtClnt->currentText());
    lblRemain->setText(S("结余款: ") + yuan(clientBalance()));
    lblTotMon->setText(S("收款总金额: ") + yuan(amount + used));
    lblPayIt->setText(S("收款金额: ") + yuan(amount));
    balancePanel()->adjustSize();
}

// Skipped while code fills the fields; otherwise the allocation follows the fields, and the
// balance counts only while its box is checked.
void TfrmReceive::amountEdited() {
    if (m_filling)
        return;
    m_doc.alloc.amount = typedAmount(CurreyEdt);
    m_doc.alloc.balance = cboxFinFlag->isChecked() ? typedAmount(RemainEdt) : Money();
    refreshLabels();
}

// Turning the balance on fills the field with the client's whole balance and unchecks the box that
// sends the remainder to the balance, so the two are never checked together; turning it off writes
// 0. The field is written under m_filling, and amountEdited then runs once.
void TfrmReceive::useBalanceToggled(bool on) {
    m_filling = true;
    RemainEdt->setReadOnly(!on);
    RemainEdt->setText(on ? clientBalance().toEditText() : S("0"));
    RemainEdt->setStyleSheet(on ? S("color: black") : S("color: gray"));
    if (on)
        cboxToRemain->setChecked(false);
    m_filling = false;
    amountEdited();
}

// Checking this box while the balance is used unchecks the balance box and runs its off path,
// which already updates the amounts.
void TfrmReceive::toRemainToggled(bool on) {
    if (on && cboxFinFlag->isChecked()) {
        cboxFinFlag->setChecked(false);
        useBalanceToggled(false);
        return;
    }
    amountEdited();
}

void TfrmReceive::typeChosen() {
    // A new receipt is never one already received in cash.
    if (controller().isNew() && pedtType->currentIndex() == int(ReceiptType::CashReceived)) {
        m_filling = true;
        pedtType->setCurrentIndex(int(ReceiptType::Receivable));
        m_filling = false;
    }
}

// RemainEdt is only ever locked here; unlocking it is left to the balance box and showHeader.
void TfrmReceive::setReadOnly(bool readOnly) {
    for (QWidget* w : std::initializer_list<QWidget*>{pedtMode, pedtType, pedtDirect, pedtCltType,
                                                      dateNo, cboxFinFlag, cboxToRemain})
        w->setEnabled(!readOnly);
    for (QLineEdit* e : {edtRemark, CurreyEdt, edtBillNo})
        e->setReadOnly(readOnly);
    if (readOnly)
        RemainEdt->setReadOnly(true);
    tree()->setPartsEditable(!readOnly);
}

// The header is compared as text: amounts at three decimals, the balance 0 when unused, and the
// indexes of the pick lists, together with every tree row's text.
DocumentSnapshot TfrmReceive::snapshot() const {
    DocumentSnapshot s;
    s.header = {dateNo->date().toString(Qt::ISODate),
                typedAmount(CurreyEdt).toString(3),
                (cboxFinFlag->isChecked() ? typedAmount(RemainEdt) : Money()).toString(3),
                QString::number(pedtMode->currentIndex()),
                QString::number(pedtType->currentIndex()),
                QString::number(pedtDirect->currentIndex()),
                edtBillNo->text(),
                edtRemark->text(),
                cboxFinFlag->isChecked() ? S("1") : S("0"),
                cboxToRemain->isChecked() ? S("1") : S("0")};
    s.rows = tree()->rowTexts();
    return s;
}

// On refusal, focus moves to the field the document names, the account or the amount.
bool TfrmReceive::CheckReceipt() {
    const bool passed = m_doc.checkReceipt();
    if (!passed) {
        if (m_doc.refusedField == int(ReceiptDocument::Field::Account))
            pedtDirect->setFocus();
        else if (m_doc.refusedField == int(ReceiptDocument::Field::Amount))
            CurreyEdt->setFocus();
    }
    return passed;
}

// Restores the header shown at the last load or new bill and sets every part to 0; parts read from
// a stored receipt are not brought back.
void TfrmReceive::Undo() {
    ReceiptHeader h = m_shown;
    showHeader(h);
    m_doc.alloc.clearParts();
    refreshParts();
}

// A new receipt has nothing stored, so the window just starts over. After a deletion the client
// list is rebuilt, since which clients have open bills may have changed.
bool TfrmReceive::DeleteReceipt() {
    if (controller().isNew()) {
        NewBill();
        return false;
    }
    if (!Prompt::askYesNo(S("是否确认删除收款单号为: ") + m_doc.header.RecNo + S(" 的记录?")))
        return false;
    if (!deleteStored([this](QString* refusal) { return m_doc.removeStored(refusal); },
                      ReceiptText::DeleteFailed))
        return false;
    LoadClients();
    NewBill();
    return true;
}

// The fields are read into the allocation first, so the distribution uses the amount and balance
// as typed.
void TfrmReceive::DistributeByAmount() {
    amountEdited();
    m_doc.alloc.distributeByAmount();
    refreshParts();
}

// distributeByOpen may change the amount, so the amount is written back under m_filling to keep
// amountEdited from re-reading the field.
void TfrmReceive::DistributeByOpen() {
    amountEdited();
    m_doc.alloc.distributeByOpen();
    m_filling = true;
    CurreyEdt->setText(m_doc.alloc.amount.toEditText());
    m_filling = false;
    refreshParts();
}

void TfrmReceive::ShowClientCard() {
    TfrmSalePrompt card(this);
    if (card.ShowClientInfo(clientId(), TfrmSalePrompt::Client))
        ModalRunner::exec(card);
}

// Needs right 411 and a chosen client. The main window opens its other-income window, and when
// that window is active it receives this receipt's client, numbers, mode, account and business
// type.
void TfrmReceive::ImportToExpenses() {
    if (!SettlementLinks::CheckRight(411) || pedtClnt->currentIndex() < 0)
        return;
    HeadMsg msg;
    msg.ClientID = clientId();
    msg.SourceNo = edtNo->text();
    msg.BillNo = edtBillNo->text();
    msg.PayMode = pedtMode->currentText();
    msg.GoWhere = pedtDirect->currentText();
    msg.OpetType = pedtCltType->currentText();
    frmMain->nlOtherInComeClick(1);
    if (auto* bill = qobject_cast<TfrmOtherEarning*>(frmMain->GetActiveOtherEarning()))
        bill->SetHeader(msg);
}

// An index outside the bill list, a missing right or an empty ID opens nothing.
void TfrmReceive::OpenSale(int bill) {
    if (bill < 0 || bill >= m_doc.alloc.bills.size())
        return;
    if (!SettlementLinks::CheckRight(406))
        return;
    // By its ID: a receipt from another set settles that set's bills, whose
    // numbers may be this set's own too.
    const QString id = m_doc.alloc.bills[bill].SaleID;
    if (id.isEmpty())
        return;
    frmMain->tbSaleClick();
    if (QWidget* sale = frmMain->GetSaleBill())
        ChildWindows::invoke(sale, S("LoadBillByID"), {id});
}

bool TfrmReceive::FindClient() {
    if (!HeaderKit::searchList(pedtClnt))
        return false;
    edtNo->setFocus();
    return true;
}

// Enter in the client box or its line edit searches the client list instead of taking the default
// handling.
bool TfrmReceive::headerKey(QObject* watched, QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == pedtClnt || watched == pedtClnt->lineEdit())) {
        FindClient();
        return true;
    }
    return FinanceBillWindow::headerKey(watched, key);
}

// Returning true consumes the focus event, so the focus moves to the payment method instead.
bool TfrmReceive::eventFilter(QObject* watched, QEvent* event) {
    // The balance field takes input only while the balance is used; stepping
    // into it otherwise goes on to the payment method.
    if (watched == RemainEdt && event->type() == QEvent::FocusIn && !cboxFinFlag->isChecked()) {
        pedtMode->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return SettlementBillWindow::eventFilter(watched, event);
}

// Bill rows take their amounts from the texts the tree shows and their parts from the allocation.
// The client's contact fields stay empty when the client query fails or finds no row.
TemplateData TfrmReceive::printData() const {
    const ReceiptAllocation& a = m_doc.alloc;
    const Money amount = typedAmount(CurreyEdt);
    const Money used = cboxFinFlag->isChecked() ? typedAmount(RemainEdt) : Money();
    QString commerce, phone, accountNo, bank;
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT Commerce, Phone, AccountNo, ImpInfo FROM tabClient WHERE ID = ?"),
            {clientId().toLongLong()}, 1) &&
        !query.eof()) {
        commerce = query.text(0);
        phone = query.text(1);
        accountNo = query.text(2);
        bank = query.text(3);
    }
    PrintValues common{{S("UserRemain"), cboxFinFlag->isChecked() ? S("√") : QString()},
                       {S("ToRemain"), cboxToRemain->isChecked() ? S("√") : QString()},
                       {S("PayNo"), edtNo->text()},
                       {S("RemainMoney"), yuan(used)},
                       {S("PayTime"), dateNo->date().toString(S("yyyy-MM-dd"))},
                       {S("BillNo"), edtBillNo->text()},
                       {S("TotPayMon"), yuan(amount + used)},
                       {S("PayMoney"), yuan(amount)},
                       {S("PayType"), pedtType->currentText()},
                       {S("RemainMon"), yuan(clientBalance())},
                       {S("PayFrmBank"), pedtDirect->currentText()},
                       {S("PayMode"), pedtMode->currentText()},
                       {S("ClientName"), pedtClnt->currentText()},
                       {S("Tel"), commerce + S("(Tel: ") + phone + S(")")},
                       {S("AccountNo"), accountNo},
                       {S("BankName"), bank},
                       {S("TotSaleTotMon"), yuan(a.totalSum())},
                       {S("TotAlreadyPay"), yuan(a.receivedSum())},
                       {S("TotNoPay"), yuan(a.openSum())},
                       {S("TotPayIt"), yuan(a.partsSum())},
                       {S("Remark"), edtRemark->text()}};
    QList<PrintValues> rows;
    for (int b = 0; b < a.bills.size(); ++b) {
        const QTreeWidgetItem* item = tree()->billItem(b);
        rows << PrintValues{{S("SaleNo"), a.bills[b].SaleNo},
                            {S("LimitTime"), a.bills[b].SaleDate},
                            {S("SaleTotMon"), item->text(SettlementTree::Total)},
                            {S("AlreadyPay"), item->text(SettlementTree::Before)},
                            {S("NoPay"), item->text(SettlementTree::Open)},
                            {S("PayIt"), HeaderKit::amountText(a.bills[b].Part)}};
    }
    return printForm(common, rows);
}
