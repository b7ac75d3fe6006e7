#include "sales/SaleBill.h"
#include "core/documents/ClientEditorCall.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "sales/Bater.h"
#include "sales/SaleBillPrint.h"
#include "sales/SaleInput.h"
#include "sales/SelDuctPrice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolBar>

#include <cmath>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor HeaderColour(255, 248, 226);
const QColor Teal(0, 128, 128);

enum Column {
    ColNo,
    ColName,
    ColSpecs,
    ColUnit,
    ColBatch,
    ColBatDate,
    ColQty,
    ColPieces,
    ColPrice,
    ColRebate,
    ColTax,
    ColGoods,
    ColTaxMoney,
    ColTotal,
    ColOrderNo,
    ColReturned
};

QString moneyText(Money amount) {
    return S("￥") + FooterGrid::groupedText(amount, 2);
}

QString priceText(Money value) {
    return FormatValue(NumberKind::Price, QVariant::fromValue(value));
}

QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

QString amountText(Money value) {
    return FormatValue(NumberKind::Money, QVariant::fromValue(value));
}

} // namespace

TfrmSaleBill::TfrmSaleBill(QWidget* parent) : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("销售开单"));
    setObjectName(S("frmSaleBill"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns({S("商品编号"), S("品名"), S("规格"), S("单位"), S("批号"), S("有效期"),
                            S("数量"), S("件数"), S("销售价"), S("折扣"), S("税率"), S("商品金额"),
                            S("税金"), S("税价合计"), S("订单号"), S("退货数量")});
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] { ShowCreditState(); });
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });
    // The order-number cell opens the order the line was drawn from.
    connect(lineGrid(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == ColOrderNo)
            OpenOrderOfLine();
    });

    DocumentController& c = controller();
    c.setSaveQuestion(SaleBillText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? SaleBillFind::Prior : SaleBillFind::Next, m_currentId);
    });
    // Whichever way a save starts (button, key, the save question), it takes
    // what the controls hold.
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(m_doc.deleteAction([this] { NewBill(); }));

    loadPickLists();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(SaleID) FROM tabSales"), {}, 1) && !query.eof() &&
        !query.isNull(0))
        m_currentId = QString::number(query.int64(0) + 1);
    NewBill();
}

TfrmSaleBill::~TfrmSaleBill() = default;

void TfrmSaleBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), HeaderColour);
    m_headerPaint = paint;
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);

    auto* title = new QLabel(S("销 售 开 单"));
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
    auto date = [this](const char* name) {
        auto* d = new QDateEdit;
        d->setObjectName(S(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->installEventFilter(this);
        return d;
    };

    lblClient = new QLabel(S("选择客户:"));
    pedtClnt = combo("pedtClnt", true);
    pedtCltType = combo("pedtCltType", true);
    pedtCltType->lineEdit()->setMaxLength(50);
    edtNo = edit("edtNo", 50);
    dxpedtPlace = combo("dxpedtPlace", false);
    CurreyEdt = edit("CurreyEdt", 30);
    CurreyEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), CurreyEdt));
    pedtMode = combo("pedtMode", false);
    dateNo = date("dateNo");
    edRecDate = date("edRecDate");
    dxpedtMan = combo("dxpedtMan", true);
    edtRemark = edit("edtRemark", 255);
    edtGoWhere = edit("edtGoWhere", 50);
    giveDate = date("giveDate");
    cboxFinFlag = new QCheckBox(S("款项已结清"));
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    connect(cboxFinFlag, &QCheckBox::toggled, this, [this] { colourSettled(); });
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(lblClient, 1, 0);
    grid->addWidget(label("名称:"), 2, 0);
    grid->addWidget(pedtClnt, 2, 1);
    grid->addWidget(label("业务类型:"), 2, 2);
    grid->addWidget(pedtCltType, 2, 3);
    grid->addWidget(label("销售单号:"), 2, 4);
    grid->addWidget(edtNo, 2, 5);
    grid->addWidget(label("出货仓库:"), 2, 6);
    grid->addWidget(dxpedtPlace, 2, 7);
    grid->addWidget(label("收款金额:"), 3, 0);
    grid->addWidget(CurreyEdt, 3, 1);
    grid->addWidget(label("发票类型:"), 3, 2);
    grid->addWidget(pedtMode, 3, 3);
    grid->addWidget(label("销售日期:"), 3, 4);
    grid->addWidget(dateNo, 3, 5);
    grid->addWidget(label("收款期限:"), 3, 6);
    grid->addWidget(edRecDate, 3, 7);
    grid->addWidget(label("业务员:"), 4, 0);
    grid->addWidget(dxpedtMan, 4, 1);
    grid->addWidget(label("车号:"), 4, 2);
    grid->addWidget(edtRemark, 4, 3);
    grid->addWidget(label("提货人:"), 4, 4);
    grid->addWidget(edtGoWhere, 4, 5);
    grid->addWidget(label("交货日期:"), 4, 6);
    grid->addWidget(giveDate, 4, 7);
    grid->addWidget(cboxFinFlag, 5, 1);
    grid->addWidget(ChkAudit, 5, 3);

    // The credit panel floats over the window; the user drags it where it does not hide anything.
    PanelShowRemain = new QFrame(this);
    PanelShowRemain->setObjectName(S("PanelShowRemain"));
    PanelShowRemain->setFrameShape(QFrame::Panel);
    PanelShowRemain->setFrameShadow(QFrame::Raised);
    PanelShowRemain->setAutoFillBackground(true);
    auto* remain = new QVBoxLayout(PanelShowRemain);
    m_remainName = new QLabel;
    m_remainLimit = new QLabel;
    m_remainLeft = new QLabel;
    remain->addWidget(m_remainName);
    remain->addWidget(m_remainLimit);
    remain->addWidget(m_remainLeft);
    PanelShowRemain->installEventFilter(this);
    PanelShowRemain->resize(200, 70);
    PanelShowRemain->move(700, 40);
    PanelShowRemain->raise();
}

void TfrmSaleBill::buildCommands() {
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    using U = CommandUse;
    add("tbNewSallBill", "新建", "新建销售开单(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] {
            if (AskSaveChanges())
                NewBill();
        });
    add("tbOk", "确认", "确认销售开单(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbRetry", "重置", "销售开单重置(Ctrl+Z)", QKeySequence(S("Ctrl+Z")), U::Editing,
        [this] { Retry(); });
    add("tbCancel", "删除", "删除销售开单(DEL)", QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbAddClnt", "新加客户", "新加客户资料...", QKeySequence(), U::Editing,
        [this] { AddClient(); });
    add("tbSelOrder", "选择定单", "选择定单...", QKeySequence(), U::Editing,
        [this] { SelectOrder(); });
    add("tbQryClient", "客户资料", "查看客户资料...", QKeySequence(), U::Editing,
        [this] { ShowClientCard(); });
    add("tbReceive", "收款过程", "查看收款过程...", QKeySequence(), U::Editing,
        [this] { ShowReceipts(); });
    add("tbToReceive", "导入收款单", "导入收款单...", QKeySequence(), U::Editing,
        [this] { ToReceive(); });
    add("tbAudit", "审核", "审核", QKeySequence(), U::Always, [this] { Audit(); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbSelClntPrt", "选择商品", "选择商品", QKeySequence(), U::Editing,
        [this] { SelectClientPrices(); });
    add("tbNew", "新增明细", "新建销售明细记录(Alt+A)", QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbUpdate", "修改明细", "修改销售明细记录(Alt+E)", QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除明细", "删除销售明细记录(Alt+D)", QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    addCommand(
        S("tbPreview"), S("打印"), S("打印(Ctrl+P)"), QKeySequence(S("Ctrl+P")), CommandUse::Always,
        [this] { Print(); }, false);
    add("tbPrint", "套打", "打印(套打)", QKeySequence(), U::Always, [this] { Overprint(); });
}

void TfrmSaleBill::loadPickLists() {
    LoadClients();
    DataQuery query(dmPublic->acnDB);
    pedtMode->clear();
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 8 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMode->addItem(query.text(0));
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

void TfrmSaleBill::LoadClients() {
    pedtClnt->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query,
                             S("SELECT ID, ClientName, CreditDegree, Rebate FROM tabClient "
                               "WHERE CSFlag = 0 ORDER BY ID"),
                             {}, 1))
        for (; !query.eof(); query.next()) {
            pedtClnt->addItem(query.text(1), query.text(0));
            pedtClnt->setItemData(pedtClnt->count() - 1, QVariant::fromValue(query.money(2)),
                                  Qt::UserRole + 1);
        }
    if (pedtClnt->count() > 0)
        pedtClnt->setCurrentIndex(0);
    ShowCreditState();
}

QString TfrmSaleBill::clientId() const {
    const int index = pedtClnt->findText(pedtClnt->currentText(), Qt::MatchFixedString);
    // A client text that names no client sells to the default client.
    return index >= 0 ? pedtClnt->itemData(index).toString() : S("2");
}

QString TfrmSaleBill::placeId() const {
    return dxpedtPlace->currentIndex() >= 0 ? dxpedtPlace->currentData().toString() : QString();
}

QString TfrmSaleBill::NextBillNumber() const {
    return m_doc.proposeNumber();
}

void TfrmSaleBill::NewBill() {
    m_doc.header.PlaceID.clear();
    m_doc.clear(QDate::currentDate());
    m_drawnOrderNo.clear();
    setAuditedView(false);
    controller().setState(DocumentState::New);
    if (pedtMode->count() > 0)
        pedtMode->setCurrentIndex(0);
    dateNo->setDate(QDate::currentDate());
    edRecDate->setDate(QDate::currentDate());
    giveDate->setDate(QDate::currentDate());
    dxpedtPlace->setEnabled(true);
    edtNo->setText(m_doc.header.SaleNO);
    edtNo->setReadOnly(false);
    CurreyEdt->setText(S("0"));
    if (dxpedtMan->count() > 0)
        dxpedtMan->setCurrentIndex(0);
    if (dxpedtPlace->count() > 0)
        dxpedtPlace->setCurrentIndex(0);
    if (pedtClnt->count() > 0)
        pedtClnt->setCurrentIndex(0);
    cboxFinFlag->setChecked(false);
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    edtRemark->clear();
    edtGoWhere->clear();
    m_statusBase = S("状态: 新建销售单");
    RefreshLines();
    controller().takeSnapshot();
}

bool TfrmSaleBill::loadBill(SaleBillFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    ShowCreditState();
    controller().takeSnapshot();
    return found;
}

bool TfrmSaleBill::LoadBillByID(const QString& id) {
    return loadBill(SaleBillFind::ById, id);
}

bool TfrmSaleBill::LoadBillByNo(const QString& number) {
    return loadBill(SaleBillFind::ByNo, number);
}

void TfrmSaleBill::afterLoad() {
    m_currentId = m_doc.header.SaleID;
    showHeader();
    setAuditedView(m_doc.header.Audited);
    controller().setPaging(true, true);
    m_statusBase = S("状态:查阅历史; 已收金额:") + amountText(m_doc.received);
    RefreshLines();
    ShowCreditState();
    controller().takeSnapshot();
}

void TfrmSaleBill::showHeader() {
    const SaleBillHeader& h = m_doc.header;
    edtNo->setText(h.SaleNO);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.SaleTime);
    if (h.PayModeID >= 0 && h.PayModeID < pedtMode->count())
        pedtMode->setCurrentIndex(h.PayModeID);
    CurreyEdt->setText(h.RecNum.toString(2));
    const int place = dxpedtPlace->findData(h.PlaceID);
    if (place >= 0)
        dxpedtPlace->setCurrentIndex(place);
    dxpedtPlace->setEnabled(false);
    edtRemark->setText(h.Remark);
    edRecDate->setDate(h.RecDate);
    cboxFinFlag->setChecked(h.FinFlag);
    if (dxpedtMan->count() > 0) {
        const int man = dxpedtMan->findText(h.ManName);
        dxpedtMan->setCurrentIndex(man);
    }
    if (pedtClnt->count() > 0) {
        const int client = pedtClnt->findData(h.ClientID);
        pedtClnt->setCurrentIndex(client);
    }
    edtGoWhere->setText(h.GoWhere);
    pedtCltType->setEditText(h.optType);
    giveDate->setDate(h.Givedate);
}

void TfrmSaleBill::readHeader() {
    SaleBillHeader& h = m_doc.header;
    h.SaleNO = edtNo->text().trimmed();
    h.SaleTime = dateNo->date();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    h.RecNum = Money::parse(CurreyEdt->text()).value_or(Money());
    h.PlaceID = placeId();
    h.PlaceName = dxpedtPlace->currentText();
    h.Remark = edtRemark->text();
    h.RecDate = edRecDate->date();
    h.FinFlag = cboxFinFlag->isChecked();
    const int man = dxpedtMan->findText(dxpedtMan->currentText());
    h.ManID = man >= 0 ? dxpedtMan->itemData(man).toString() : S("-1");
    h.ManName = dxpedtMan->currentText();
    h.GoWhere = edtGoWhere->text();
    h.optType = pedtCltType->currentText();
    h.Givedate = giveDate->date();
}

void TfrmSaleBill::setAuditedView(bool audited) {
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

void TfrmSaleBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

void TfrmSaleBill::colourSettled() {
    QPalette palette = cboxFinFlag->palette();
    palette.setColor(QPalette::WindowText, cboxFinFlag->isChecked() ? Teal : Qt::black);
    cboxFinFlag->setPalette(palette);
}

DocumentSnapshot TfrmSaleBill::snapshot() const {
    DocumentSnapshot s;
    const Money amount = Money::parse(CurreyEdt->text()).value_or(Money());
    s.header = {QString::number(pedtClnt->currentIndex()),
                edtNo->text(),
                QString::number(dxpedtPlace->currentIndex()),
                amount.toString(2),
                QString::number(pedtMode->currentIndex()),
                dateNo->date().toString(Qt::ISODate),
                edRecDate->date().toString(Qt::ISODate),
                QString::number(dxpedtMan->currentIndex()),
                edtGoWhere->text(),
                edtRemark->text(),
                cboxFinFlag->isChecked() ? S("1") : S("0"),
                pedtCltType->currentText()};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

bool TfrmSaleBill::HasChanged() const {
    return controller().hasChanged();
}

bool TfrmSaleBill::AskSaveChanges() {
    readHeader();
    return controller().askSaveChanges();
}

bool TfrmSaleBill::ShowPriorNext(int direction) {
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmSaleBill::RefreshLines() {
    QList<QStringList> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        const Money quantity = Money::fromDouble(std::fabs(r.Snumber));
        const Money goods = SaleGoodsAmount(quantity, r.Uprice, r.Rebate);
        rows.append({r.ProductNO, r.ProductName, r.specs, r.CUnit, r.cBatch, r.BatDate,
                     quantityText(std::fabs(r.Snumber)), quantityText(r.Number1.abs().toDouble()),
                     priceText(r.Uprice), quantityText(r.Rebate.toDouble()),
                     QString::number(std::lround(r.TaxRate.toDouble() * 100)), amountText(goods),
                     amountText(goods.times(r.TaxRate)), amountText(r.TotMoney.abs()), r.PriorNo,
                     quantityText(r.ReturnedNum)});
    }
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, DisplayFormat::format(S("0.00"), m_doc.totalQuantity())},
                                {ColTotal, moneyText(total)}});
    CurreyEdt->setText(total.toString(2));
    setStatusText(m_statusBase + S("; 未收金额:") + amountText(total - m_doc.received));
}

void TfrmSaleBill::ShowCreditState() {
    if (pedtClnt->currentIndex() < 0 && pedtClnt->count() > 0)
        pedtClnt->setCurrentIndex(0);
    const int index = pedtClnt->currentIndex();
    const Money limit =
        index >= 0 ? pedtClnt->itemData(index, Qt::UserRole + 1).value<Money>() : Money();
    const Money left = limit - m_doc.clientDebt(clientId());
    m_remainName->setText(pedtClnt->currentText());
    m_remainLimit->setText(S("信誉额度: ") + moneyText(limit));
    m_remainLeft->setText(S("所剩额度: ") + moneyText(left));
    QPalette palette = lblClient->palette();
    palette.setColor(QPalette::WindowText, left < Money() ? Qt::red : Qt::black);
    lblClient->setPalette(palette);
}

bool TfrmSaleBill::Save() {
    readHeader();
    if (controller().save())
        return true;
    if (m_doc.refusedField == SaleBillDocument::Field::Number)
        edtNo->setFocus();
    else if (m_doc.refusedField == SaleBillDocument::Field::Place)
        dxpedtPlace->setFocus();
    return false;
}

void TfrmSaleBill::Retry() {
    if (m_doc.isNew) {
        const QString number = edtNo->text();
        if (!AskSaveChanges())
            return;
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    LoadBillByID(m_doc.header.SaleID);
}

void TfrmSaleBill::DeleteBill() {
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    const QString number = edtNo->text();
    if (!Prompt::askYesNo(S("是否确认删除销售开单号为: ") + number + S(" 的记录?")))
        return;
    // The delete acts on the stored bill, not on what the screen holds.
    if (!LoadBillByNo(number))
        return;
    controller().deleteDocument();
}

void TfrmSaleBill::Audit() {
    const bool audited = ChkAudit->isChecked();
    if (!audited && !AskSaveChanges())
        return;
    controller().run(
        m_doc.auditAction(!audited, [this]() { setAuditedView(m_doc.header.Audited); }));
}

void TfrmSaleBill::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 0);
    ModalRunner::exec(prompt);
}

void TfrmSaleBill::ShowReceipts() {
    if (m_doc.isNew)
        return;
    TPayProcess record;
    record.BillID = m_doc.header.SaleID;
    record.BillNo = m_doc.header.SaleNO;
    record.ClientName = pedtClnt->currentText();
    record.BillDate = dateNo->date().toString(Qt::ISODate);
    record.TotalMoney = Money::parse(CurreyEdt->text()).value_or(Money());
    // What was taken back, at the price the client paid.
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

void TfrmSaleBill::ToReceive() {
    if (!frmMain)
        return;
    if (!frmMain->HasPower(407)) {
        Prompt::information(S("您没有被授权使用该功能！"));
        return;
    }
    QWidget* receipt = frmMain->ntAcceptClick();
    if (receipt)
        ChildWindows::invoke(receipt, S("NewBillForClient"), {clientId()});
}

void TfrmSaleBill::AddClient() {
    if (AddClientThroughEditor()) {
        LoadClients();
        pedtClnt->setCurrentIndex(pedtClnt->count() - 1);
        ShowCreditState();
    }
}

void TfrmSaleBill::OpenOrderOfLine() {
    if (!frmMain)
        return;
    if (!frmMain->HasPower(405)) {
        Prompt::information(S("您没有被授权使用该功能！"));
        return;
    }
    const StoreDuctRecord* record = m_doc.lines.row(lineGrid()->currentRowIndex());
    if (!record || record->PriorNo.isEmpty()) {
        Prompt::information(S("没要定位的销售订单."));
        return;
    }
    if (QWidget* order = frmMain->ntOrderClick())
        ChildWindows::invoke(order, S("LoadBillByNo"), {record->PriorNo});
}

void TfrmSaleBill::Print() {
    readHeader();
    PrintSaleBill(*this);
}

bool TfrmSaleBill::searchList(QComboBox* box, QWidget* next) {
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

bool TfrmSaleBill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PanelShowRemain && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        PanelShowRemain->setProperty("dragFrom",
                                     mouse->globalPosition().toPoint() - PanelShowRemain->pos());
        return true;
    }
    if (watched == PanelShowRemain && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton)
            PanelShowRemain->move(mouse->globalPosition().toPoint() -
                                  PanelShowRemain->property("dragFrom").toPoint());
        return true;
    }
    if (event->type() == QEvent::FocusOut &&
        (watched == pedtClnt || watched == pedtClnt->lineEdit()))
        ShowCreditState();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == pedtClnt->lineEdit() && searchList(pedtClnt, edtNo)) {
                ShowCreditState();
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
