#include "sales/SaleBack.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/documents/RefundOffset.h"
#include "core/ledger/LedgerSupport.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "sales/SaleBackPrint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <memory>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor HeaderColour(255, 248, 226);

enum Column {
    ColNo,
    ColName,
    ColSpecs,
    ColUnit,
    ColBatch,
    ColBatDate,
    ColQty,
    ColPrice,
    ColRebate,
    ColTax,
    ColGoods,
    ColTaxMoney,
    ColTotal,
    ColSaleNo
};
// The change snapshot compares the first nine columns of the grid.
constexpr int SnapshotColumns = 9;

QString moneyText(Money amount) {
    return S("￥") + FooterGrid::groupedText(amount, 2);
}

QString amountText(Money value) {
    return FormatValue(NumberKind::Money, QVariant::fromValue(value));
}

QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

} // namespace

TfrmSaleBackBill::TfrmSaleBackBill(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("销售退货"));
    setObjectName(S("frmSaleBackBill"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns({S("商品编号"), S("品名"), S("规格"), S("单位"), S("批次"), S("有效期"),
                            S("数量"), S("销售价"), S("折扣"), S("税率"), S("商品金额"), S("税金"),
                            S("退款金额"), S("销售单号")});
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] { ShowClientState(); });
    connect(ChkToRec, &QCheckBox::toggled, this, [this] { ChkToRecChange(); });
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });
    // The sale-number cell opens the sale the line came from.
    connect(lineGrid(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == ColSaleNo)
            OpenSaleOfLine();
    });

    DocumentController& c = controller();
    c.setSaveQuestion(SaleBackText::SaveQuestion);
    // Yes leaves the return on screen for the user to save with its own command.
    c.setSaveQuestionStopsOnYes(true);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? SaleBackFind::Prior : SaleBackFind::Next, m_currentId);
    });
    DocumentAction save = m_doc.saveAction(
        c, [this] { return VerifyReturn(); }, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(m_doc.deleteAction([this] { NewBill(); }));

    loadPickLists();
    m_currentId = m_doc.largestId();
    NewBill();
}

TfrmSaleBackBill::~TfrmSaleBackBill() = default;

void TfrmSaleBackBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), HeaderColour);
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);

    auto* title = new QLabel(S("销 售 退 货"));
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 8);

    auto combo = [this](const char* name, bool editable) {
        auto* box = new QComboBox;
        box->setObjectName(S(name));
        box->setEditable(editable);
        if (editable)
            box->setInsertPolicy(QComboBox::NoInsert);
        box->installEventFilter(this);
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
        return box;
    };
    auto edit = [this](const char* name, int maxLength) {
        auto* line = new QLineEdit;
        line->setObjectName(S(name));
        line->setMaxLength(maxLength);
        line->installEventFilter(this);
        return line;
    };
    auto check = [](const char* name, const char* text) {
        auto* box = new QCheckBox(S(text));
        box->setObjectName(S(name));
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, HeaderColour);
        box->setPalette(palette);
        return box;
    };

    pedtClnt = combo("pedtClnt", true);
    edtNo = edit("edtNo", 50);
    dateNo = new QDateEdit;
    dateNo->setObjectName(S("dateNo"));
    dateNo->setCalendarPopup(true);
    dateNo->setDisplayFormat(S("yyyy-MM-dd"));
    dateNo->installEventFilter(this);
    CurreyEdt = edit("CurreyEdt", 30);
    CurreyEdt->setReadOnly(true);
    pedtMode = combo("pedtMode", false);
    lblDirect = new QLabel(SaleBackText::AccountLabel);
    pedtDirect = combo("pedtDirect", false);
    edtContractNo = edit("edtContractNo", 50);
    dxpedtMan = combo("dxpedtMan", true);
    pedtCltType = combo("pedtCltType", true);
    pedtCltType->lineEdit()->setMaxLength(50);
    dxpedtPlace = combo("dxpedtPlace", false);
    edtRemark = edit("edtRemark", 255);
    ChkToRec = check("ChkToRec", "退款冲应收");
    cboxFinFlag = check("cboxFinFlag", "退款转入结余款");
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("选择客户:"), 1, 0);
    grid->addWidget(label("名称:"), 2, 0);
    grid->addWidget(pedtClnt, 2, 1);
    grid->addWidget(label("退货单号:"), 2, 2);
    grid->addWidget(edtNo, 2, 3);
    grid->addWidget(label("退货日期:"), 2, 4);
    grid->addWidget(dateNo, 2, 5);
    grid->addWidget(label("退入仓库:"), 2, 6);
    grid->addWidget(dxpedtPlace, 2, 7);
    grid->addWidget(label("退款金额:"), 3, 0);
    grid->addWidget(CurreyEdt, 3, 1);
    grid->addWidget(label("付款方式:"), 3, 2);
    grid->addWidget(pedtMode, 3, 3);
    grid->addWidget(lblDirect, 3, 4);
    grid->addWidget(pedtDirect, 3, 5);
    grid->addWidget(label("票号:"), 3, 6);
    grid->addWidget(edtContractNo, 3, 7);
    grid->addWidget(label("业务员:"), 4, 0);
    grid->addWidget(dxpedtMan, 4, 1);
    grid->addWidget(label("业务类型:"), 4, 2);
    grid->addWidget(pedtCltType, 4, 3);
    grid->addWidget(label("备注:"), 4, 4);
    grid->addWidget(edtRemark, 4, 5, 1, 3);
    grid->addWidget(ChkToRec, 5, 1);
    grid->addWidget(cboxFinFlag, 5, 3);
    grid->addWidget(ChkAudit, 5, 5);

    // The client panel floats over the window.
    PanelShowRemain = new QFrame(this);
    PanelShowRemain->setObjectName(S("PanelShowRemain"));
    PanelShowRemain->setFrameShape(QFrame::Panel);
    PanelShowRemain->setFrameShadow(QFrame::Raised);
    PanelShowRemain->setAutoFillBackground(true);
    auto* remain = new QVBoxLayout(PanelShowRemain);
    m_clientName = new QLabel;
    m_clientBalance = new QLabel;
    m_returnAmount = new QLabel;
    remain->addWidget(m_clientName);
    remain->addWidget(m_clientBalance);
    remain->addWidget(m_returnAmount);
    PanelShowRemain->resize(200, 70);
    PanelShowRemain->move(700, 40);
    PanelShowRemain->raise();
}

void TfrmSaleBackBill::buildCommands() {
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    using U = CommandUse;
    add("tbNewSallBill", "新建", "新建销售退货单(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] {
            if (AskSaveChanges())
                NewBill();
        });
    add("tbOk", "确认", "确认退款现金或转结余(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbRetry", "重置", "销售退货单重置(Ctrl+Z)", QKeySequence(S("Ctrl+Z")), U::Editing,
        [this] { Retry(); });
    add("tbCancel", "删除", "删除销售退货单(DEL)", QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbVertfiy", "检验", "销售退货单正确性检验", QKeySequence(), U::Editing,
        [this] { Verify(); });
    add("tbSelOrder", "选择销售单", "选择销售单...", QKeySequence(), U::Editing,
        [this] { SelectSale(); });
    add("tbQryClient", "客户资料", "查看客户资料...", QKeySequence(), U::Editing,
        [this] { ShowClientCard(); });
    addCommand(
        S("tbToRec"), S("冲应收"), S("冲销售单(Ctrl+Q)"), QKeySequence(S("Ctrl+Q")),
        CommandUse::Editing,
        [this] {
            readHeader();
            OffsetRefund();
        },
        false);
    add("tbAudit", "审核", "审核", QKeySequence(), U::Always, [this] { Audit(); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbNew", "新增明细", "新建退货明细记录(Alt+A)", QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbUpdate", "修改明细", "修改退货明细记录(Alt+E)", QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除明细", "删除退货明细记录(Alt+D)", QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
}

void TfrmSaleBackBill::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    pedtClnt->clear();
    if (TdmPublic::ExecQuery(
            query, S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = 0 ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtClnt->addItem(query.text(1), query.text(0));
    pedtMode->clear();
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMode->addItem(query.text(0));
    pedtDirect->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtDirect->addItem(query.text(1), query.text(0));
    pedtCltType->clear();
    pedtCltType->addItem(QString());
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 9 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtCltType->addItem(query.text(0));
    dxpedtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManID, ManName FROM tabMan ORDER BY ManName"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtMan->addItem(query.text(1), query.text(0));
    dxpedtPlace->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtPlace->addItem(query.text(1), query.text(0));
}

QString TfrmSaleBackBill::clientId() const {
    const int index = pedtClnt->findText(pedtClnt->currentText(), Qt::MatchFixedString);
    // A client text that names no client returns to the default client.
    return index >= 0 ? pedtClnt->itemData(index).toString() : S("2");
}

QString TfrmSaleBackBill::placeId() const {
    return dxpedtPlace->currentIndex() >= 0 ? dxpedtPlace->currentData().toString() : QString();
}

QString TfrmSaleBackBill::accountId() const {
    return pedtDirect->currentIndex() >= 0 ? pedtDirect->currentData().toString() : QString();
}

void TfrmSaleBackBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    setAuditedView(false);
    controller().setState(DocumentState::New);
    for (QComboBox* box : {pedtMode, pedtDirect, dxpedtMan, dxpedtPlace, pedtClnt})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    dateNo->setDate(QDate::currentDate());
    dxpedtPlace->setEnabled(true);
    edtNo->setText(m_doc.header.SaleBackNo);
    edtNo->setReadOnly(false);
    CurreyEdt->setText(S("0"));
    ChkToRec->setChecked(false);
    cboxFinFlag->setChecked(false);
    ChkToRecChange();
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    edtContractNo->clear();
    edtRemark->clear();
    m_statusBase = S("状态: 新建销售退货单");
    setStatusText(m_statusBase);
    RefreshLines();
    ShowClientState();
    controller().takeSnapshot();
}

bool TfrmSaleBackBill::loadBill(SaleBackFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    return found;
}

bool TfrmSaleBackBill::LoadBillByID(const QString& id) {
    return loadBill(SaleBackFind::ById, id);
}

bool TfrmSaleBackBill::LoadBillByNo(const QString& number) {
    return loadBill(SaleBackFind::ByNo, number);
}

void TfrmSaleBackBill::afterLoad() {
    m_currentId = m_doc.header.SaleBackID;
    showHeader();
    setAuditedView(m_doc.header.Audited);
    controller().setPaging(true, true);
    m_statusBase = S("状态:查阅历史");
    setStatusText(m_statusBase);
    RefreshLines();
    ShowClientState();
    controller().takeSnapshot();
}

void TfrmSaleBackBill::showHeader() {
    const SaleBackHeader& h = m_doc.header;
    edtNo->setText(h.SaleBackNo);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.SaleBackTime);
    pedtMode->setCurrentIndex(h.PayModeID >= 0 && h.PayModeID < pedtMode->count() ? h.PayModeID
                                                                                  : -1);
    pedtDirect->setCurrentIndex(h.BankID.isEmpty() ? -1 : pedtDirect->findData(h.BankID));
    dxpedtPlace->setCurrentIndex(dxpedtPlace->findData(h.PlaceID));
    dxpedtPlace->setEnabled(false);
    edtContractNo->setText(h.ContractNo);
    edtRemark->setText(h.Remark);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    pedtClnt->setCurrentIndex(pedtClnt->findData(h.ClientID));
    pedtCltType->setEditText(h.optType);
    ChkToRec->setChecked(h.ToReceivable);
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
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    h.PlaceID = placeId();
    h.PlaceName = dxpedtPlace->currentText();
    h.BankID = accountId();
    h.BankName = pedtDirect->currentText();
    h.ContractNo = edtContractNo->text();
    h.Remark = edtRemark->text();
    const int man = dxpedtMan->findText(dxpedtMan->currentText());
    h.ManID = man >= 0 ? dxpedtMan->itemData(man).toString() : S("-1");
    h.ManName = dxpedtMan->currentText();
    h.optType = pedtCltType->currentText();
    h.ToReceivable = ChkToRec->isChecked();
    h.ToBalance = cboxFinFlag->isChecked();
    h.RecNum = m_doc.total();
}

void TfrmSaleBackBill::ChkToRecChange() {
    const bool offset = ChkToRec->isChecked();
    if (offset) {
        cboxFinFlag->setChecked(false);
        pedtMode->setCurrentIndex(-1);
        pedtDirect->setCurrentIndex(-1);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{cboxFinFlag, pedtMode, pedtDirect})
        control->setEnabled(!offset);
}

void TfrmSaleBackBill::setAuditedView(bool audited) {
    ChkAudit->setChecked(audited);
    if (audited)
        controller().setState(DocumentState::Audited);
    else
        controller().setState(m_doc.isNew ? DocumentState::New : DocumentState::Saved);
    if (QAction* audit = command(S("tbAudit"))) {
        audit->setText(audited ? S("销审") : S("审核"));
        audit->setToolTip(audit->text());
    }
    updateCommands();
}

void TfrmSaleBackBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

DocumentSnapshot TfrmSaleBackBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {QString::number(pedtClnt->currentIndex()),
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
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(row.mid(0, SnapshotColumns));
    return s;
}

bool TfrmSaleBackBill::HasChanged() const {
    return controller().hasChanged();
}

bool TfrmSaleBackBill::AskSaveChanges() {
    return controller().askSaveChanges();
}

bool TfrmSaleBackBill::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmSaleBackBill::RefreshLines() {
    QList<QStringList> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        const Money quantity = Money::fromDouble(std::fabs(r.Snumber));
        const Money goods = SaleGoodsAmount(quantity, r.Uprice, r.Rebate);
        rows.append({r.ProductNO, r.ProductName, r.specs, r.CUnit, r.cBatch, r.BatDate,
                     quantityText(r.Snumber),
                     FormatValue(NumberKind::Price, QVariant::fromValue(r.Uprice)),
                     quantityText(r.Rebate.toDouble()),
                     QString::number(std::lround(r.TaxRate.toDouble() * 100)), amountText(goods),
                     amountText(goods.times(r.TaxRate)), amountText(r.TotMoney), r.PriorNo});
    }
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, DisplayFormat::format(S("0.00"), m_doc.totalQuantity())},
                                {ColTotal, moneyText(total)}});
    CurreyEdt->setText(amountText(total));
    m_returnAmount->setText(S("退货金额:") + moneyText(total) + S("  "));
}

void TfrmSaleBackBill::ShowClientState() {
    Money balance;
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT AccountRec FROM tabClient WHERE ID = ?"),
                             {LedgerSupport::idValue(clientId())}, 1) &&
        !query.eof())
        balance = query.money(0);
    m_clientName->setText(pedtClnt->currentText());
    m_clientBalance->setText(S("结余款: ") + moneyText(balance) + S("  "));
    m_returnAmount->setText(S("退货金额:") + moneyText(m_doc.total()) + S("  "));
}

bool TfrmSaleBackBill::HasOpenSales() const {
    return m_doc.HasOpenSales(clientId());
}

void TfrmSaleBackBill::focusRefused() {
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

bool TfrmSaleBackBill::VerifyReturn() {
    readHeader();
    QString refusal;
    const QList<SaleBackCheckLine> found = m_doc.checkLines(&refusal);
    if (!refusal.isEmpty()) {
        Prompt::warning(lblDirect->text() + SaleBackText::Empty);
        m_doc.refusedField = SaleBackDocument::Field::Account;
        return false;
    }
    if (found.isEmpty())
        return true;
    TfrmSalePrompt prompt(this);
    for (const SaleBackCheckLine& line : found)
        prompt.AddLine(line.text, line.red ? QColor(Qt::red) : QColor(Qt::blue));
    prompt.setTitle(SaleBackText::CheckTitle);
    ModalRunner::exec(prompt);
    return false;
}

void TfrmSaleBackBill::Verify() {
    if (VerifyReturn())
        Prompt::information(SaleBackText::CheckPassed);
    else
        focusRefused();
}

bool TfrmSaleBackBill::Save() {
    readHeader();
    if (ChkToRec->isChecked())
        return OffsetRefund();
    return SaveReturn();
}

bool TfrmSaleBackBill::SaveReturn() {
    readHeader();
    if (controller().save())
        return true;
    focusRefused();
    return false;
}

bool TfrmSaleBackBill::OffsetRefund() {
    SaleBackHeader& h = m_doc.header;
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
    if (!VerifyReturn())
        return false;
    if (!HasOpenSales()) {
        Prompt::warning(SaleBackText::NoOpenSales);
        return false;
    }
    if (!WindowRegistry::has(RefundOffsetReceiptClass)) {
        if (frmMain)
            frmMain->ShowNotProvided();
        return false;
    }
    std::unique_ptr<QWidget> window(WindowRegistry::create(RefundOffsetReceiptClass, this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    auto* receipt = dynamic_cast<RefundOffsetReceipt*>(window.get());
    if (!dialog || !receipt)
        return false;
    receipt->InitOffset(h.ClientID, h.ClientName,
                        S("销售退货单[") + h.SaleBackNo + S("]退款冲应收"), m_doc.total());
    const bool accepted = ModalRunner::exec(*dialog) == QDialog::Accepted;
    const QString receiptId = accepted ? receipt->GetBillID() : QString();
    window.reset();
    if (receiptId.isEmpty()) {
        h.Terminal = S("-1");
        return false;
    }
    h.Terminal = receiptId;
    return SaveReturn();
}

void TfrmSaleBackBill::Retry() {
    if (m_doc.isNew) {
        const QString number = edtNo->text();
        if (!AskSaveChanges())
            return;
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    LoadBillByID(m_doc.header.SaleBackID);
}

void TfrmSaleBackBill::DeleteBill() {
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    const QString number = edtNo->text();
    if (!Prompt::askYesNo(S("是否确认删除销售退货单号为: ") + number + S(" 的记录?")))
        return;
    // The delete acts on the stored return, not on what the screen holds.
    if (!LoadBillByNo(number))
        return;
    controller().deleteDocument();
}

void TfrmSaleBackBill::Audit() {
    const bool audited = ChkAudit->isChecked();
    if (!audited && !AskSaveChanges())
        return;
    controller().run(
        m_doc.auditAction(!audited, [this]() { setAuditedView(m_doc.header.Audited); }));
}

void TfrmSaleBackBill::SelectSale() {
    TfrmSalePrompt prompt(this);
    if (!prompt.ShowPickList(1, clientId()))
        return;
    if (ModalRunner::exec(prompt) != QDialog::Accepted || prompt.SelID.isEmpty())
        return;
    if (m_doc.drawSale(prompt.SelID, prompt.SelNo))
        RefreshLines();
}

void TfrmSaleBackBill::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 0);
    ModalRunner::exec(prompt);
}

void TfrmSaleBackBill::OpenSaleOfLine() {
    if (!frmMain)
        return;
    if (!frmMain->HasPower(406)) {
        Prompt::information(S("您没有被授权使用该功能！"));
        return;
    }
    const StoreDuctRecord* record = m_doc.lines.row(lineGrid()->currentRowIndex());
    if (!record || record->PriorNo.isEmpty()) {
        Prompt::information(SaleBackText::NoSaleToShow);
        return;
    }
    if (QWidget* sale = frmMain->tbSaleClick())
        ChildWindows::invoke(sale, S("LoadBillByNo"), {record->PriorNo});
}

void TfrmSaleBackBill::Print() {
    readHeader();
    PrintSaleBack(*this);
}

bool TfrmSaleBackBill::searchList(QComboBox* box, QWidget* next) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    const QString typed = box->currentText();
    int index = FindListItem(items, typed, false);
    if (index < 0)
        index = FindListItem(items, typed, true);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    next->setFocus();
    return true;
}

bool TfrmSaleBackBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        (watched == pedtClnt || watched == pedtClnt->lineEdit()))
        ShowClientState();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == pedtClnt->lineEdit() && searchList(pedtClnt, edtNo)) {
                ShowClientState();
                return true;
            }
            if (watched == dxpedtMan->lineEdit() && searchList(dxpedtMan, edtRemark))
                return true;
            if (qobject_cast<QWidget*>(watched)) {
                focusNextPrevChild(true);
                return true;
            }
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
