#include "sales/CurSaleBill.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/documents/SettlementLinks.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "sales/SaleBillRules.h"
#include "core/documents/HeaderKit.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

using namespace HeaderKit;

namespace {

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
    ColOrderNo,
    ColReturned
};

} // namespace

TfrmCurSaleBill::TfrmCurSaleBill(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("销售开单"));
    setObjectName(S("frmCurSaleBill"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns({S("商品编号"), S("品名"), S("规格"), S("单位"), S("批号"), S("有效期"),
                            S("数量"), S("销售价"), S("折扣"), S("税率"), S("商品金额"), S("税金"),
                            S("税价合计"), S("订单号"), S("退货数量")});
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });
    connect(lineGrid(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == ColOrderNo)
            tcOrderNoButtonClick();
    });
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] { ShowCreditState(); });

    DocumentController& c = controller();
    c.setSaveQuestion(SaleBillText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? CurSaleFind::Prior : CurSaleFind::Next, m_currentId);
    });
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
    ShowCreditState();
}

TfrmCurSaleBill::~TfrmCurSaleBill() = default;

void TfrmCurSaleBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea());
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(title("现 款 销 售"), 0, 0, 1, 8);

    lblClient = new QLabel(S("选择客户:"));
    pedtClnt = combo(this, "pedtClnt", true, 255);
    edtNo = edit(this, "edtNo", 50);
    dateNo = date(this, "dateNo");
    CurreyEdt = edit(this, "CurreyEdt", 30);
    CurreyEdt->setReadOnly(true);
    pedtRecMode = combo(this, "pedtRecMode", false);
    pedtBank = combo(this, "pedtBank", false);
    edtBillNo = edit(this, "edtBillNo", 50);
    pedtMode = combo(this, "pedtMode", false);
    pedtCltType = combo(this, "pedtCltType", true);
    dxpedtPlace = combo(this, "dxpedtPlace", false);
    dxpedtMan = combo(this, "dxpedtMan", true);
    edtRemark = edit(this, "edtRemark", 255);
    edtGoWhere = edit(this, "edtGoWhere", 50);
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(lblClient, 1, 0);
    grid->addWidget(label("名称:"), 2, 0);
    grid->addWidget(pedtClnt, 2, 1);
    grid->addWidget(label("单号:"), 2, 2);
    grid->addWidget(edtNo, 2, 3);
    grid->addWidget(label("销售日期:"), 2, 4);
    grid->addWidget(dateNo, 2, 5);
    grid->addWidget(label("收款金额:"), 2, 6);
    grid->addWidget(CurreyEdt, 2, 7);
    grid->addWidget(label("收款方式:"), 3, 0);
    grid->addWidget(pedtRecMode, 3, 1);
    grid->addWidget(label("收款去向:"), 3, 2);
    grid->addWidget(pedtBank, 3, 3);
    grid->addWidget(label("票     号:"), 3, 4);
    grid->addWidget(edtBillNo, 3, 5);
    grid->addWidget(label("发票类型:"), 3, 6);
    grid->addWidget(pedtMode, 3, 7);
    grid->addWidget(label("业务类型:"), 4, 0);
    grid->addWidget(pedtCltType, 4, 1);
    grid->addWidget(label("出货仓库:"), 4, 2);
    grid->addWidget(dxpedtPlace, 4, 3);
    grid->addWidget(label("业 务 员:"), 4, 4);
    grid->addWidget(dxpedtMan, 4, 5);
    grid->addWidget(ChkAudit, 4, 7);
    grid->addWidget(label("备    注:"), 5, 0);
    grid->addWidget(edtRemark, 5, 1, 1, 3);
    grid->addWidget(label("送货地址:"), 5, 4);
    grid->addWidget(edtGoWhere, 5, 5, 1, 3);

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

void TfrmCurSaleBill::buildCommands() {
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    using U = CommandUse;
    add("tbNewSallBill", "新建", "新建销售开单(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] { tbNewSallBillClick(); });
    add("tbOk", "确认", "确认销售开单(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { tbOkClick(); });
    add("tbRetry", "重置", "销售开单重置(Ctrl+Z)", QKeySequence(S("Ctrl+Z")), U::Editing,
        [this] { tbRetryClick(); });
    add("tbCancel", "删除", "删除销售开单(DEL)", QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { tbCancelClick(); });
    addSeparator();
    add("tbAddClnt", "新加客户", "新加客户资料...", QKeySequence(), U::Editing,
        [this] { tbAddClntClick(); });
    add("tbSelOrder", "选择定单", "选择定单...", QKeySequence(), U::Editing,
        [this] { tbSelOrderClick(); });
    add("tbQryClient", "客户资料", "查看客户资料...", QKeySequence(), U::Editing,
        [this] { tbQryClientClick(); });
    add("tbReceive", "收款过程", "查看收款过程...", QKeySequence(), U::Editing,
        [this] { tbReceiveClick(); });
    add("tbToReceive", "导入收款单", "导入收款单...", QKeySequence(), U::Editing,
        [this] { tbToReceiveClick(); });
    add("tbToTrans", "导入运输单", "导入运输单...", QKeySequence(), U::Editing,
        [this] { tbToTransClick(); });
    add("tbAudit", "审核", "审核", QKeySequence(), U::Always,
        [this] { audit(!ChkAudit->isChecked()); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { tbPriorClick(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { tbPriorClick(1); });
    addSeparator();
    add("tbSelClntPrt", "选择商品", "选择商品", QKeySequence(), U::Editing,
        [this] { tbSelClntPrtClick(); });
    add("tbNew", "新增明细", "新建销售明细记录(Alt+A)", QKeySequence(S("Alt+A")), U::Editing,
        [this] { tbNewClick(); });
    add("tbUpdate", "修改明细", "修改销售明细记录(Alt+E)", QKeySequence(S("Alt+E")), U::Editing,
        [this] { tbUpdateClick(); });
    add("tbDelete", "删除明细", "删除销售明细记录(Alt+D)", QKeySequence(S("Alt+D")), U::Editing,
        [this] { tbDeleteClick(); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { tbPreviewClick(); });
}

void TfrmCurSaleBill::loadPickLists() {
    fillParties(pedtClnt, 0);
    fillCodes(pedtMode, 8, false);
    fillCodes(pedtRecMode, 2, false);
    fillCodes(pedtCltType, 9, true);
    fillMen(dxpedtMan);
    DataQuery query(dmPublic->acnDB);
    pedtBank->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtBank->addItem(query.text(1), query.text(0));
    dxpedtPlace->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtPlace->addItem(query.text(1), query.text(0));
}

QString TfrmCurSaleBill::clientId() const {
    return itemId(pedtClnt, S("2"));
}

QString TfrmCurSaleBill::placeId() const {
    return dxpedtPlace->currentIndex() >= 0 ? dxpedtPlace->currentData().toString() : QString();
}

void TfrmCurSaleBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    setAuditedView(false);
    controller().setState(DocumentState::New);
    for (QComboBox* box : {pedtMode, dxpedtMan, dxpedtPlace, pedtRecMode, pedtBank, pedtClnt})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    dateNo->setDate(QDate::currentDate());
    dxpedtPlace->setEnabled(true);
    edtNo->setText(m_doc.header.SaleNO);
    edtNo->setReadOnly(false);
    CurreyEdt->setText(S("0"));
    edtBillNo->clear();
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    edtRemark->clear();
    edtGoWhere->clear();
    m_statusBase = S("状态: 新建现款销售单");
    RefreshLines();
    controller().takeSnapshot();
}

bool TfrmCurSaleBill::loadBill(CurSaleFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    ShowCreditState();
    controller().takeSnapshot();
    return found;
}

bool TfrmCurSaleBill::LoadBillByID(const QString& id) {
    return loadBill(CurSaleFind::ById, id);
}

bool TfrmCurSaleBill::LoadBillByNo(const QString& number) {
    return loadBill(CurSaleFind::ByNo, number);
}

void TfrmCurSaleBill::afterLoad() {
    m_currentId = m_doc.header.SaleID;
    showHeader();
    setAuditedView(m_doc.header.Audited);
    controller().setPaging(true, true);
    m_statusBase = S("状态:查阅历史; 已收金额:") + amountText(m_doc.received);
    RefreshLines();
    ShowCreditState();
    controller().takeSnapshot();
}

void TfrmCurSaleBill::showHeader() {
    const CurSaleHeader& h = m_doc.header;
    edtNo->setText(h.SaleNO);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.SaleTime);
    if (h.PayModeID >= 0 && h.PayModeID < pedtMode->count())
        pedtMode->setCurrentIndex(h.PayModeID);
    if (h.RecMonMode >= 0 && h.RecMonMode < pedtRecMode->count())
        pedtRecMode->setCurrentIndex(h.RecMonMode);
    pedtBank->setCurrentIndex(pedtBank->findData(h.BankID));
    const int place = dxpedtPlace->findData(h.PlaceID);
    if (place >= 0)
        dxpedtPlace->setCurrentIndex(place);
    dxpedtPlace->setEnabled(false);
    edtRemark->setText(h.Remark);
    edtGoWhere->setText(h.GoWhere);
    edtBillNo->setText(h.BillNo);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    const int client = pedtClnt->findData(h.ClientID);
    if (client >= 0)
        pedtClnt->setCurrentIndex(client);
    pedtCltType->setEditText(h.optType);
}

void TfrmCurSaleBill::readHeader() {
    CurSaleHeader& h = m_doc.header;
    h.SaleNO = edtNo->text().trimmed();
    h.SaleTime = dateNo->date();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    h.RecMonMode = std::max(0, pedtRecMode->currentIndex());
    h.BankID = pedtBank->currentIndex() >= 0 ? pedtBank->currentData().toString() : QString();
    h.PlaceID = placeId();
    h.PlaceName = dxpedtPlace->currentText();
    h.Remark = edtRemark->text();
    h.GoWhere = edtGoWhere->text();
    h.BillNo = edtBillNo->text();
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.optType = pedtCltType->currentText();
}

void TfrmCurSaleBill::setAuditedView(bool audited) {
    ChkAudit->setChecked(audited);
    controller().setState(audited       ? DocumentState::Audited
                          : m_doc.isNew ? DocumentState::New
                                        : DocumentState::Saved);
    if (QAction* action = command(S("tbAudit"))) {
        action->setText(audited ? S("销审") : S("审核"));
        action->setToolTip(action->text());
    }
    updateCommands();
}

void TfrmCurSaleBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

DocumentSnapshot TfrmCurSaleBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {QString::number(pedtClnt->currentIndex()),
                edtNo->text(),
                QString::number(dxpedtPlace->currentIndex()),
                QString::number(pedtMode->currentIndex()),
                QString::number(pedtRecMode->currentIndex()),
                QString::number(pedtBank->currentIndex()),
                edtBillNo->text(),
                dateNo->date().toString(Qt::ISODate),
                QString::number(dxpedtMan->currentIndex()),
                edtGoWhere->text(),
                edtRemark->text(),
                pedtCltType->currentText()};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

void TfrmCurSaleBill::RefreshLines() {
    QList<QStringList> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        const Money quantity = Money::fromDouble(std::fabs(r.Snumber));
        const Money goods = SaleGoodsAmount(quantity, r.Uprice, r.Rebate);
        rows.append({r.ProductNO, r.ProductName, r.specs, r.CUnit, r.cBatch, r.BatDate,
                     quantityText(std::fabs(r.Snumber)), priceText(r.Uprice),
                     quantityText(r.Rebate.toDouble()),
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

void TfrmCurSaleBill::ShowCreditState() {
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

void TfrmCurSaleBill::tbNewSallBillClick() {
    readHeader();
    if (controller().askSaveChanges())
        NewBill();
}

bool TfrmCurSaleBill::tbOkClick() {
    readHeader();
    if (controller().save())
        return true;
    if (m_doc.refusedField == CurSaleDocument::Field::Number)
        edtNo->setFocus();
    else if (m_doc.refusedField == CurSaleDocument::Field::Account)
        pedtBank->setFocus();
    else if (m_doc.refusedField == CurSaleDocument::Field::Place)
        dxpedtPlace->setFocus();
    return false;
}

void TfrmCurSaleBill::tbRetryClick() {
    if (m_doc.isNew) {
        const QString number = edtNo->text();
        readHeader();
        if (!controller().askSaveChanges())
            return;
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    LoadBillByID(m_doc.header.SaleID);
}

void TfrmCurSaleBill::tbCancelClick() {
    if (!controller().canEdit())
        return;
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    const QString number = edtNo->text();
    if (!Prompt::askYesNo(S("是否确认删除销售开单号为: ") + number + S(" 的记录?")))
        return;
    if (!LoadBillByNo(number))
        return;
    controller().deleteDocument();
}

bool TfrmCurSaleBill::tbPriorClick(int direction) {
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmCurSaleBill::audit(bool on) {
    if (on) {
        readHeader();
        if (!controller().askSaveChanges())
            return;
    }
    controller().run(m_doc.auditAction(on, [this] { setAuditedView(m_doc.header.Audited); }));
}

void TfrmCurSaleBill::MauditClick() {
    audit(true);
}

void TfrmCurSaleBill::N4Click() {
    audit(false);
}

void TfrmCurSaleBill::tbToReceiveClick() {
    SettlementLinks::NewReceiptForClient(clientId());
}

void TfrmCurSaleBill::tbToTransClick() {
    if (!SettlementLinks::CheckRight(308))
        return;
    if (m_doc.lines.rowCount() == 0) {
        Prompt::information(CurSaleText::NoRows);
        return;
    }
    readHeader();
    TranBillRec record;
    record.StoreID = placeId();
    record.GoWhere = edtGoWhere->text();
    record.AcceptMan = pedtClnt->currentText();
    record.RecDate = QDateTime(dateNo->date(), QTime());
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query,
                             S("SELECT ManName, Phone FROM tabClient WHERE ID = ? AND CSFlag = 0"),
                             {clientId().toLongLong()}, 1) &&
        !query.eof()) {
        record.TranMan = query.text(0);
        record.Tel = query.text(1);
    }
    // Goods are counted in whole pieces on a transport record.
    qint64 count = 0;
    for (const StoreDuctRecord& line : m_doc.lines.rows())
        count += qint64(std::llround(std::fabs(line.Snumber)));
    record.GoodNum = QString::number(count);
    SettlementLinks::OpenTransportEditor(record, record.GoodNum);
}

bool TfrmCurSaleBill::eventFilter(QObject* watched, QEvent* event) {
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
        pedtClntExit();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == pedtClnt->lineEdit()) {
                if (searchList(pedtClnt)) {
                    ShowCreditState();
                    edtNo->setFocus();
                }
                return true;
            }
            if (watched == dxpedtMan->lineEdit()) {
                if (searchList(dxpedtMan))
                    edtRemark->setFocus();
                return true;
            }
            if (qobject_cast<QWidget*>(watched)) {
                focusNextPrevChild(true);
                return true;
            }
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
