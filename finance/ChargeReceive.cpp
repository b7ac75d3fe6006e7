/*
 * Builds a return offset receipt that spreads a returned amount over a client's open sale bills
 * and their lines. InitOffset fills the header and lists the open bills. The tree's callbacks feed
 * ticks and typed parts into m_alloc, and refreshParts redraws the rows and footer from it. Save
 * only validates, draws the receipt's serial, number, ID and sub-row keys, and accepts the dialog.
 * WriteOffset, called afterwards, writes the receipt and reports any refusal; GetBillID gives "0"
 * until Save succeeds.
 */
#include "finance/ChargeReceive.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/SettlementLinks.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/TextInput.h"
#include "finance/SettlementTree.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Tolerance of Save's balance check.
const Money Tenth = Money::fromUnits(10); // 0.001

} // namespace

TfrmChargeReceive::TfrmChargeReceive(QWidget* parent) : QDialog(parent) {
    setObjectName(S("TfrmChargeReceive"));
    setWindowTitle(S("退款冲收单"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is both a dialog action and a toolbar button; WidgetWithChildrenShortcut lets
    // its key work while focus is on any child of the dialog.
    auto command = [&](const char* name, const char* text, const char* hint,
                       const QKeySequence& key, std::function<void()> run) {
        auto* action = new QAction(S(text), this);
        action->setObjectName(S(name));
        action->setToolTip(S(hint));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
        bar->addAction(action);
    };
    command("tbOk", "确认收款", "确认收款(Ctrl+S)", QKeySequence(S("Ctrl+S")), [this] { Save(); });
    // Deleting only rejects the dialog: nothing is written before Save and WriteOffset, so there
    // is nothing to remove.
    command("tbDelete", "删除收款单", "删除收款单(DEL)", QKeySequence(Qt::Key_Delete),
            [this] { reject(); });
    // Ctrl+Z is added to the dialog only and has no toolbar button.
    auto* undo = new QAction(this);
    undo->setObjectName(S("tbCancel"));
    undo->setShortcut(QKeySequence(S("Ctrl+Z")));
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QAction::triggered, this, [this] { Undo(); });
    addAction(undo);
    column->addWidget(bar);

    auto* heading = HeaderKit::title("退 款 冲 收 单");
    column->addWidget(heading);
    auto* grid = new QGridLayout;
    edtNo = HeaderKit::edit(this, "edtNo", 50);
    edtRemark = HeaderKit::edit(this, "edtRemark", 255);
    // The amount text is kept in this hidden, disabled edit, so it is never typed; Undo resets it
    // from the header.
    CurreyEdt = HeaderKit::edit(this, "CurreyEdt", 20);
    CurreyEdt->hide();
    CurreyEdt->setEnabled(false);
    lblMoney = new QLabel(S("退款金额为:  "));
    lblMoney->setObjectName(S("lblMoney"));
    grid->addWidget(new QLabel(S("单号:")), 0, 0);
    grid->addWidget(edtNo, 0, 1);
    grid->addWidget(lblMoney, 0, 2);
    grid->addWidget(new QLabel(S("备注:")), 1, 0);
    grid->addWidget(edtRemark, 1, 1, 1, 2);
    column->addLayout(grid);

    m_tree = new SettlementTree({S("销售单号"), S("销售日期"), S("总金额"), S("已收金额"),
                                 S("未收金额"), S("本次收款"), S("收款")},
                                this);
    column->addWidget(m_tree, 1);
    plState = new QLabel;
    plState->setObjectName(S("plState"));
    column->addWidget(plState);
    // A negative line index means the bill row itself was ticked.
    m_tree->onTicked = [this](int bill, int line) {
        if (line < 0)
            m_alloc.tickBill(bill);
        else
            m_alloc.tickLine(bill, line);
        refreshParts();
    };
    // The rows are redrawn only when the allocation accepts the typed text.
    m_tree->onPartTyped = [this](int bill, int line, const QString& text) {
        if (line < 0 ? m_alloc.typeBillPart(bill, text) : m_alloc.typeLinePart(bill, line, text))
            refreshParts();
    };
    // Opens the sale bill window on that bill's SaleID, and only when right 406 is granted and the
    // main window exists.
    m_tree->onNumberButton = [this](int bill) {
        if (!SettlementLinks::CheckRight(406) || !frmMain)
            return;
        frmMain->tbSaleClick();
        if (QWidget* sale = frmMain->GetSaleBill())
            ChildWindows::invoke(sale, S("LoadBillByID"), {m_alloc.bills[bill].SaleID});
    };
    setFixedSize(820, 480);
}

void TfrmChargeReceive::InitOffset(const QString& clientId, const QString& clientName,
                                   const QString& remark, Money amount, const QDate& day) {
    // Each call starts from an empty header, so nothing of an earlier receipt carries over.
    m_header = ReceiptHeader{};
    m_header.ClientID = clientId;
    m_header.TotReceiveIt = amount;
    m_header.RecDate = day;
    m_header.PayModeID = -1;
    m_header.PayType = int(ReceiptType::ReturnOffset);
    m_header.TypeFlag = 1;
    m_initialRemark = remark;
    // "0" marks the receipt as unsaved, and WriteOffset refuses to write while it stands.
    m_billId = S("0");
    plState->setText(S(" 客户名称：") + clientName);
    CurreyEdt->setText(amount.toEditText());
    lblMoney->setText(S("退款金额为:  ") + HeaderKit::amountText(amount));
    edtRemark->setText(remark);
    // The proposed number, from the prefix "CYS-" and the receipt date, can still be edited; Save
    // checks that it is free.
    edtNo->setText(ReceiptRows::ProposeNumber(*dmPublic, S("CYS-"), m_header.RecDate));
    m_alloc.amount = amount;
    // The whole amount is to be spread, with no balance left over, before the client's open bills
    // are listed.
    m_alloc.balance = Money();
    m_alloc.listOpenBills(*dmPublic, clientId);
    showBills();
}

QString TfrmChargeReceive::GetBillID() const {
    return m_billId;
}

QString TfrmChargeReceive::statusText() const {
    return plState->text();
}

// Return and Enter in these three edits move focus to the next field and Plus moves it to the
// previous one; the key is consumed, so it is neither typed nor passed to the dialog.
bool TfrmChargeReceive::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == edtNo || watched == edtRemark || watched == CurreyEdt)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Plus) {
            focusNextPrevChild(key != Qt::Key_Plus);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmChargeReceive::ReportSaved() {
    Prompt::information(ReceiptText::Saved);
}

// Each bill row holds number, date, totals and part; its line rows leave the number empty and show
// the product name in the date column.
void TfrmChargeReceive::showBills() {
    m_tree->clearRows();
    for (int b = 0; b < m_alloc.bills.size(); ++b) {
        const tagRecDuctMon& bill = m_alloc.bills[b];
        QTreeWidgetItem* item = m_tree->addBill(
            {bill.SaleNo, bill.SaleDate, bill.TotMoney, bill.Received, bill.open(), bill.Part});
        for (const TPayDuctRec& line : bill.lines)
            m_tree->addLine(item, {QString(), line.ProductName, line.TotMoney, line.Received,
                                   line.open(), line.Part});
    }
    refreshParts();
}

// Items are found by bill and line index, so the tree must still hold the rows showBills built for
// the current bills.
void TfrmChargeReceive::refreshParts() {
    m_tree->writing([&] {
        for (int b = 0; b < m_alloc.bills.size(); ++b) {
            const tagRecDuctMon& bill = m_alloc.bills[b];
            m_tree->setRow(m_tree->billItem(b), {bill.SaleNo, bill.SaleDate, bill.TotMoney,
                                                 bill.Received, bill.open(), bill.Part});
            for (int l = 0; l < bill.lines.size(); ++l) {
                const TPayDuctRec& line = bill.lines[l];
                m_tree->setRow(m_tree->lineItem(b, l), {QString(), line.ProductName, line.TotMoney,
                                                        line.Received, line.open(), line.Part});
            }
        }
    });
    // Footer totals are taken over all bills: total, received, open, and the parts entered now.
    m_tree->setFooter(m_alloc.totalSum(), m_alloc.receivedSum(), m_alloc.openSum(),
                      m_alloc.partsSum());
}

// The number and the listed bills stay; only the remark, the amount text and the parts return to
// what InitOffset set.
void TfrmChargeReceive::Undo() {
    edtRemark->setText(m_initialRemark);
    CurreyEdt->setText(m_header.TotReceiveIt.toEditText());
    m_alloc.clearParts();
    refreshParts();
}

bool TfrmChargeReceive::Save() {
    if (!TextInput::checkFields(this))
        return false;
    // Without open bills there is nothing to offset, and no message is shown.
    if (m_alloc.bills.isEmpty())
        return false;
    const QString number = edtNo->text().trimmed();
    if (number.isEmpty()) {
        Prompt::warning(ReceiptText::NoNumber);
        edtNo->setFocus();
        return false;
    }
    TdmPublic& dm = *dmPublic;
    if (!ReceiptRows::NumberFree(dm, number)) {
        Prompt::warning(ReceiptText::Duplicate);
        return false;
    }
    const Money parts = m_alloc.partsSum();
    // Parts above the amount are refused first: an amount of 100.00 with parts of 100.01 stops
    // here.
    if (parts > m_header.TotReceiveIt) {
        Prompt::warning(ReceiptText::AboveAvailable);
        return false;
    }
    // Parts must also match the amount within Tenth: for 100.00, parts of 99.9995 pass and parts
    // of 99.99 are refused.
    if ((m_header.TotReceiveIt - parts).abs() > Tenth) {
        Prompt::warning(ReceiptText::OffsetNotEqual);
        return false;
    }
    // Serial, number row, ID and the part rows' keys are drawn now; the
    // receipt is written with the return.
    const QList<qint64> drawn =
        AdvanceCounters(dm, {WholeNoCounter, ReceiptNumberCounter, ReceiptIdCounter});
    // One key is reserved for each new sub row; m_firstKey is the first of that block, or 0 when
    // none is needed, and a negative value means the reservation failed.
    const int keys = m_alloc.newSubRows();
    m_firstKey = keys > 0 ? ReserveAuthorNums(dm, ReceiptSubKeyCounter, keys) : 0;
    if (drawn.size() != 3 || m_firstKey < 0) {
        Prompt::warning(FinanceBillText::SaveFailed);
        return false;
    }
    m_header.RecNo = number;
    m_header.Remark = edtRemark->text();
    // The serial becomes WholeNo, and the drawn ID becomes both the header's ID and the bill ID
    // that GetBillID reports.
    m_header.WholeNo = QString::number(drawn[0]);
    m_header.ID = QString::number(drawn[2]);
    m_billId = m_header.ID;
    // Accepting hands the ready header and allocation to the caller, which writes them with
    // WriteOffset.
    accept();
    return true;
}

bool TfrmChargeReceive::WriteOffset(QString* refusal) {
    // Nothing is written until Save has set a bill ID.
    if (m_billId == S("0"))
        return false;
    TdmPublic& dm = *dmPublic;
    bool duplicate = false;
    QString refused;
    if (!ReceiptRows::Insert(dm, m_header, m_alloc, m_firstKey, &duplicate, &refused)) {
        m_alloc.dropWritten();
        // A duplicate number is reported with the standard duplicate text, and any other refusal
        // with Insert's own reason; a null refusal pointer gets neither.
        if (refusal)
            *refusal = duplicate ? ReceiptText::Duplicate : refused;
        return false;
    }
    // Logged only after a successful insert, under the dialog title and with the receipt number.
    dm.LogOperation(S("新增"), windowTitle(), S("新增收款单[") + m_header.RecNo + S("]"));
    return true;
}
