#include "sales/OutOrderBill.h"
#include "core/documents/ClientEditorCall.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "sales/SaleBillRules.h"
#include "sales/SaleInput.h"
#include "sales/SalesCreditPanel.h"
#include "sales/SelDuctPrice.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

using namespace HeaderKit;

namespace {

const QColor Teal(0, 128, 128);

enum Column {
    ColNo,
    ColName,
    ColSpecs,
    ColUnit,
    ColQty,
    ColPrice,
    ColRebate,
    ColTax,
    ColTotal,
    ColFetched
};

} // namespace

TfrmOutOrderBill::TfrmOutOrderBill(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("销售订单"));
    setObjectName(S("frmOutOrderBill"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns({S("商品编号"), S("品名"), S("规格"), S("单位"), S("数量"), S("销售价"),
                            S("折扣"), S("税率"), S("收款金额"), S("已发数量")});
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });

    DocumentController& c = controller();
    c.setSaveQuestion(OutOrderText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? OrderFind::Prior : OrderFind::Next, m_currentId);
    });
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(
        m_doc.deleteAction([this] { return m_doc.deleteRefusal(); }, [this] { NewBill(); }));
    // The credit question of the sales frame: the client's open debt above its limit.
    m_doc.creditCheck = [this] {
        SaleBillDocument debt(*dmPublic);
        debt.header.ClientID = m_doc.header.ClientID;
        debt.readCreditLimit();
        if (debt.clientDebt(m_doc.header.ClientID) <= debt.creditLimit)
            return true;
        return Prompt::askOkCancel(SaleBillText::CreditQuestion, S("警告"));
    };

    loadPickLists();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(OrderID) FROM TabOutOrder"), {}, 1) &&
        !query.eof() && !query.isNull(0))
        m_currentId = QString::number(query.int64(0) + 1);
    NewBill();
}

TfrmOutOrderBill::~TfrmOutOrderBill() = default;

void TfrmOutOrderBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea());
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(title("销 售 订 单"), 0, 0, 1, 8);

    pedtClnt = combo(this, "pedtClnt", true, 255);
    pedtCltType = combo(this, "pedtCltType", true);
    edtNo = edit(this, "edtNo", 50);
    CurreyEdt = edit(this, "CurreyEdt", 30);
    CurreyEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), CurreyEdt));
    dateNo = date(this, "dateNo");
    edRecDate = date(this, "edRecDate");
    dxpedtMan = combo(this, "dxpedtMan", true);
    dxcontract = edit(this, "dxcontract", 50);
    dxPingz = combo(this, "dxPingz", true, 255);
    edtGoWhere = edit(this, "edtGoWhere", 255);
    edtRemark = combo(this, "edtRemark", true, 255);
    cboxFinFlag = new QCheckBox(S("已发货结清"));
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    connect(cboxFinFlag, &QCheckBox::toggled, this, [this](bool on) {
        QPalette palette = cboxFinFlag->palette();
        palette.setColor(QPalette::WindowText, on ? Teal : Qt::black);
        cboxFinFlag->setPalette(palette);
    });

    auto label = [](const char* text) { return new QLabel(S(text)); };
    auto* lblClient = label("选择客户:");
    grid->addWidget(lblClient, 1, 0);
    PanelShowRemain = new SalesCreditPanel(this);
    PanelShowRemain->followClients(pedtClnt, lblClient);
    grid->addWidget(label("名称:"), 2, 0);
    grid->addWidget(pedtClnt, 2, 1);
    grid->addWidget(label("业务类型:"), 2, 2);
    grid->addWidget(pedtCltType, 2, 3);
    grid->addWidget(label("订单单号:"), 2, 4);
    grid->addWidget(edtNo, 2, 5);
    grid->addWidget(label("总金额:"), 2, 6);
    grid->addWidget(CurreyEdt, 2, 7);
    grid->addWidget(label("订货日期:"), 3, 0);
    grid->addWidget(dateNo, 3, 1);
    grid->addWidget(label("收款期限:"), 3, 2);
    grid->addWidget(edRecDate, 3, 3);
    grid->addWidget(label("业务员:"), 3, 4);
    grid->addWidget(dxpedtMan, 3, 5);
    grid->addWidget(label("合 同 号:"), 3, 6);
    grid->addWidget(dxcontract, 3, 7);
    grid->addWidget(label("运输方式:"), 4, 0);
    grid->addWidget(dxPingz, 4, 1);
    grid->addWidget(label("交货地点:"), 4, 2);
    grid->addWidget(edtGoWhere, 4, 3);
    grid->addWidget(label("付款条件:"), 4, 4);
    grid->addWidget(edtRemark, 4, 5);
    grid->addWidget(cboxFinFlag, 4, 7);
}

void TfrmOutOrderBill::buildCommands() {
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    using U = CommandUse;
    add("tbNewSallBill", "新建", "新建销售定单(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] {
            readHeader();
            if (controller().askSaveChanges())
                NewBill();
        });
    add("tbOk", "确认", "确认销售订单(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbRetry", "重置", "销售开单重置(Ctrl+Z)", QKeySequence(S("Ctrl+Z")), U::Editing,
        [this] { Retry(); });
    add("tbCancle", "删除", "删除销售订单(DEL)", QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbAddClnt", "新加客户", "新加客户资料...", QKeySequence(), U::Editing,
        [this] { AddClient(); });
    add("tbQryClient", "客户资料", "查看客户资料...", QKeySequence(), U::Always,
        [this] { ShowClientCard(); });
    add("ToolButton8", "导出到运输单", "导出到运输单", QKeySequence(), U::Always,
        [this] { ToTransport(); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("ToolButton5", "选择商品", "选择商品", QKeySequence(), U::Editing,
        [this] { SelectClientPrices(); });
    add("tbNew", "新增明细", "新建销售明细记录(Alt+A)", QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbUpdate", "修改明细", "修改销售明细记录(Alt+E)", QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除明细", "删除销售明细记录(Alt+D)", QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
    add("tbPrint", "打印合同", "打印合同", QKeySequence(), U::Always, [this] { PrintContract(); });
    add("ToolButton7", "修改合同报表", "修改合同报表", QKeySequence(), U::Always,
        [this] { DesignContract(); });
}

void TfrmOutOrderBill::loadPickLists() {
    fillParties(pedtClnt, 0);
    fillCodes(pedtCltType, 9, true);
    fillCodes(edtRemark, 10, false);
    fillCodes(dxPingz, 3, false);
    fillMen(dxpedtMan);
}

QString TfrmOutOrderBill::clientId() const {
    return itemId(pedtClnt, S("2"));
}

void TfrmOutOrderBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    dateNo->setDate(m_doc.header.OrderTime);
    edRecDate->setDate(m_doc.header.RecDate);
    edtNo->setText(m_doc.number);
    edtNo->setReadOnly(false);
    edtGoWhere->clear();
    edtRemark->setCurrentIndex(edtRemark->count() > 0 ? 0 : -1);
    edtRemark->setEditText(QString());
    dxPingz->setCurrentIndex(dxPingz->count() > 0 ? 0 : -1);
    dxPingz->setEditText(QString());
    dxcontract->setText(m_doc.header.contract);
    CurreyEdt->setText(S("0"));
    if (dxpedtMan->count() > 0)
        dxpedtMan->setCurrentIndex(0);
    cboxFinFlag->setChecked(false);
    if (pedtClnt->count() > 0)
        pedtClnt->setCurrentIndex(0);
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    RefreshLines();
    setStatusText(S("状态: 新建销售订单"));
    controller().takeSnapshot();
}

bool TfrmOutOrderBill::loadBill(OrderFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    PanelShowRemain->ShowCreditState();
    controller().takeSnapshot();
    return found;
}

bool TfrmOutOrderBill::LoadBillByID(const QString& id) {
    return loadBill(OrderFind::ById, id);
}

bool TfrmOutOrderBill::LoadBillByNo(const QString& number) {
    return loadBill(OrderFind::ByNo, number);
}

void TfrmOutOrderBill::afterLoad() {
    m_currentId = m_doc.id;
    showHeader();
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    RefreshLines();
    controller().takeSnapshot();
}

void TfrmOutOrderBill::showHeader() {
    const OutOrderHeader& h = m_doc.header;
    edtNo->setText(m_doc.number);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.OrderTime);
    edRecDate->setDate(h.RecDate);
    edtRemark->setEditText(h.Remark);
    edtGoWhere->setText(h.GoWhere);
    cboxFinFlag->setChecked(h.FinFlag);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    const int client = pedtClnt->findData(h.ClientID);
    if (client >= 0)
        pedtClnt->setCurrentIndex(client);
    else
        pedtClnt->setEditText(h.ClientName);
    pedtCltType->setEditText(h.optType);
    dxcontract->setText(h.contract);
    dxPingz->setEditText(h.pingzhi);
}

void TfrmOutOrderBill::readHeader() {
    OutOrderHeader& h = m_doc.header;
    m_doc.number = edtNo->text().trimmed();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    h.optType = pedtCltType->currentText();
    h.OrderTime = dateNo->date();
    h.RecDate = edRecDate->date();
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.contract = dxcontract->text();
    h.pingzhi = dxPingz->currentText();
    h.GoWhere = edtGoWhere->text();
    h.Remark = edtRemark->currentText();
    h.FinFlag = cboxFinFlag->isChecked();
    h.RecNum = Money::parse(CurreyEdt->text()).value_or(Money());
}

DocumentSnapshot TfrmOutOrderBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {QString::number(pedtClnt->currentIndex()),
                edtNo->text(),
                dateNo->date().toString(Qt::ISODate),
                edRecDate->date().toString(Qt::ISODate),
                QString::number(dxpedtMan->currentIndex()),
                edtRemark->currentText(),
                edtGoWhere->text(),
                cboxFinFlag->isChecked() ? S("1") : S("0"),
                pedtCltType->currentText()};
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(row.mid(0, 9));
    return s;
}

bool TfrmOutOrderBill::ShowPriorNext(int direction) {
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmOutOrderBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

void TfrmOutOrderBill::RefreshLines() {
    QList<QStringList> rows;
    for (const tagSaleSub& l : m_doc.lines.rows())
        rows.append({l.ProductNO, l.ProductName, l.specs, l.CUnit,
                     quantityText(l.Quantity.toDouble()), priceText(l.Uprice),
                     quantityText(l.Rebate.toDouble()),
                     QString::number(std::lround(l.TaxRate.toDouble() * 100)),
                     amountText(l.TotMoney), quantityText(l.FetchNum.toDouble())});
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, quantityText(m_doc.totalQuantity().toDouble())},
                                {ColFetched, quantityText(m_doc.totalFetched().toDouble())},
                                {ColTotal, DisplayFormat::format(S("￥,0.00;-￥,0.00"), total)}});
    CurreyEdt->setText(total.toString(2));
    if (!m_doc.isNew)
        setStatusText(S("查阅历史; 未收金额:") + amountText(total));
}

bool TfrmOutOrderBill::Save() {
    readHeader();
    if (controller().save())
        return true;
    if (m_doc.refusedField == OutOrderDocument::Field::Number)
        edtNo->setFocus();
    return false;
}

void TfrmOutOrderBill::Retry() {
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
    LoadBillByID(m_doc.id);
}

void TfrmOutOrderBill::DeleteBill() {
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    if (!Prompt::askYesNo(S("是否确认删除销售订单号为: ") + edtNo->text() + S(" 的记录?")))
        return;
    controller().deleteDocument();
}

void TfrmOutOrderBill::NewLine() {
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(clientId(), QString(), 0);
    ModalRunner::exec(editor);
}

void TfrmOutOrderBill::EditLine() {
    const int row = lineGrid()->currentRowIndex();
    const tagSaleSub* line = m_doc.lines.row(row);
    if (!line)
        return;
    TfrmSaleInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(clientId(), QString(), 0);
    editor.InitEdit(row, *line);
    ModalRunner::exec(editor);
}

void TfrmOutOrderBill::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const tagSaleSub* line = m_doc.lines.row(row);
    if (line && Prompt::askYesNo(S("是否确认删除商品 [") + line->ProductName + S("] 的记录?")))
        DeleteLine(row);
}

bool TfrmOutOrderBill::AddLine(const tagSaleSub& line) {
    tagSaleSub record = line;
    record.ID.clear();
    record.FetchNum = Money();
    record.PriorNo.clear();
    m_doc.lines.append(record);
    RefreshLines();
    return true;
}

bool TfrmOutOrderBill::ChangeLine(int row, const tagSaleSub& line) {
    const tagSaleSub* current = m_doc.lines.row(row);
    if (!current)
        return false;
    tagSaleSub record = *current;
    record.Ductid = line.Ductid;
    record.ProductNO = line.ProductNO;
    record.ProductName = line.ProductName;
    record.CUnit = line.CUnit;
    record.specs = line.specs;
    record.Uprice = line.Uprice;
    record.TaxRate = line.TaxRate;
    record.CostPrice = line.CostPrice;
    record.Rebate = line.Rebate;
    record.Quantity = line.Quantity;
    record.TotMoney = line.TotMoney;
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

void TfrmOutOrderBill::DeleteLine(int row) {
    m_doc.lines.remove(row);
    RefreshLines();
}

SaleLineOwner::Neighbours TfrmOutOrderBill::ShowLine(int row) {
    const tagSaleSub* line = m_doc.lines.row(row);
    if (!line)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, *line);
    return {row > 0, row < LineCount() - 1};
}

int TfrmOutOrderBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

int TfrmOutOrderBill::FindProduct(const QString& productId) const {
    const QList<tagSaleSub> rows = m_doc.lines.rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].Ductid == productId)
            return row;
    }
    return -1;
}

void TfrmOutOrderBill::SelectClientPrices() {
    TfrmSelDuctPrice picker(*dmPublic, this);
    picker.setTarget(this);
    picker.LoadClientPrices(0, clientId(), pedtClnt->currentText());
    ModalRunner::exec(picker);
}

void TfrmOutOrderBill::AddClient() {
    if (!AddClientThroughEditor())
        return;
    fillParties(pedtClnt, 0);
    pedtClnt->setCurrentIndex(pedtClnt->count() - 1);
}

void TfrmOutOrderBill::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 0);
    ModalRunner::exec(prompt);
}

bool TfrmOutOrderBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == pedtClnt->lineEdit()) {
                if (searchList(pedtClnt))
                    edtNo->setFocus();
                return true;
            }
            // The salesman is looked up from his own box and from the terms box alike.
            if (watched == dxpedtMan->lineEdit() || watched == edtRemark->lineEdit()) {
                searchList(dxpedtMan);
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
