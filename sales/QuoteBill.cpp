#include "sales/QuoteBill.h"

#include "core/documents/ComeInInput.h"
#include "core/documents/DocumentHeader.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>

#include <cmath>

using namespace HeaderKit;

namespace {
enum Column { ColNo, ColName, ColSpecs, ColUnit, ColQty, ColPrice, ColTax, ColMoney, ColRemark };
} // namespace

TfrmQuoteBill::TfrmQuoteBill(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("报价单"));
    setObjectName(S("frmQuoteBill"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns({S("商品编号"), S("商品名称"), S("规格"), S("单位"), S("数量"),
                            S("价格"), S("税率"), S("金额"), S("备注")});
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });
    DocumentController& c = controller();
    c.setSaveQuestion(QuoteText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? QuoteFind::Prior : QuoteFind::Next, m_currentId);
    });
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(m_doc.deleteAction({}, [this] { NewBill(); }));

    fillParties(pedtClnt, 0);
    fillCodes(pedtPayMode, 2, false);
    fillCodes(pedtCltType, 9, true);
    fillMen(dxpedtMan);
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(ID) FROM tabQuote"), {}, 1) && !query.eof() &&
        !query.isNull(0))
        m_currentId = QString::number(query.int64(0) + 1);
    NewBill();
}

TfrmQuoteBill::~TfrmQuoteBill() = default;

void TfrmQuoteBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea());
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(title("报 价 单"), 0, 0, 1, 8);
    pedtClnt = combo(this, "pedtClnt", true, 255);
    pedtCltType = combo(this, "pedtCltType", true);
    edtNo = edit(this, "edtNo", 50);
    dateNo = date(this, "dateNo");
    edGiveDate = date(this, "edGiveDate");
    dxpedtMan = combo(this, "dxpedtMan", true);
    edtRemark = edit(this, "edtRemark", 50);
    pedtPayMode = combo(this, "pedtPayMode", false);
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("选择客户:"), 1, 0);
    grid->addWidget(label("名称:"), 2, 0);
    grid->addWidget(pedtClnt, 2, 1);
    grid->addWidget(label("业务类型:"), 2, 2);
    grid->addWidget(pedtCltType, 2, 3);
    grid->addWidget(label("报价单号:"), 2, 4);
    grid->addWidget(edtNo, 2, 5);
    grid->addWidget(label("付款方式:"), 2, 6);
    grid->addWidget(pedtPayMode, 2, 7);
    grid->addWidget(label("报价日期:"), 3, 0);
    grid->addWidget(dateNo, 3, 1);
    grid->addWidget(label("交货日期:"), 3, 2);
    grid->addWidget(edGiveDate, 3, 3);
    grid->addWidget(label("报 价 员:"), 3, 4);
    grid->addWidget(dxpedtMan, 3, 5);
    grid->addWidget(label("备    注:"), 4, 0);
    grid->addWidget(edtRemark, 4, 1, 1, 7);
}

void TfrmQuoteBill::buildCommands() {
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    using U = CommandUse;
    add("tbNewInOrderBill", "新建", "新建进货开单(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] {
            readHeader();
            if (controller().askSaveChanges())
                NewBill();
        });
    add("tbOk", "确认", "确认进货开单(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbRetry", "重置", "进货开单重置(Ctrl+Z)", QKeySequence(S("Ctrl+Z")), U::Editing,
        [this] { Retry(); });
    add("tbCancel", "删除", "删除报价单(DEL)", QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbQryClient", "客户资料", "查看客户资料...", QKeySequence(), U::Always,
        [this] { ShowClientCard(); });
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbNew", "新增明细", "新建进货明细记录(Alt+A)", QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbUpdate", "修改明细", "修改进货明细记录(Alt+E)", QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除明细", "删除进货明细记录(Alt+D)", QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
}

QString TfrmQuoteBill::clientId() const {
    return itemId(pedtClnt, S("2"));
}

void TfrmQuoteBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    dateNo->setDate(m_doc.header.QuoteDate);
    edGiveDate->setDate(m_doc.header.GiveDate);
    edtNo->setText(m_doc.number);
    edtNo->setReadOnly(false);
    edtRemark->clear();
    for (QComboBox* box : {pedtPayMode, dxpedtMan, pedtClnt})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    RefreshLines();
    setStatusText(S("状态: 新建报价单"));
    controller().takeSnapshot();
}

bool TfrmQuoteBill::loadBill(QuoteFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    controller().takeSnapshot();
    return found;
}

bool TfrmQuoteBill::LoadBillByID(const QString& id) {
    return loadBill(QuoteFind::ById, id);
}

void TfrmQuoteBill::afterLoad() {
    const QuoteHeader& h = m_doc.header;
    m_currentId = m_doc.id;
    edtNo->setText(m_doc.number);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.QuoteDate);
    edGiveDate->setDate(h.GiveDate);
    edtRemark->setText(h.Remark);
    // A payment mode beyond the list shows none.
    pedtPayMode->setCurrentIndex(h.PayMode >= 0 && h.PayMode < pedtPayMode->count() ? h.PayMode
                                                                                    : -1);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    const int client = pedtClnt->findData(h.ClientID);
    if (client >= 0)
        pedtClnt->setCurrentIndex(client);
    pedtCltType->setEditText(h.optType);
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    RefreshLines();
    setStatusText(S("状态:查阅历史"));
    controller().takeSnapshot();
}

void TfrmQuoteBill::readHeader() {
    QuoteHeader& h = m_doc.header;
    m_doc.number = edtNo->text().trimmed();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    h.optType = pedtCltType->currentText();
    h.QuoteDate = dateNo->date();
    h.GiveDate = edGiveDate->date();
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.Remark = edtRemark->text();
    h.PayMode = std::max(0, pedtPayMode->currentIndex());
}

DocumentSnapshot TfrmQuoteBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {
        QString::number(pedtClnt->currentIndex()),    edtNo->text(),
        dateNo->date().toString(Qt::ISODate),         edGiveDate->date().toString(Qt::ISODate),
        QString::number(dxpedtMan->currentIndex()),   edtRemark->text(),
        QString::number(pedtPayMode->currentIndex()), pedtCltType->currentText()};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

bool TfrmQuoteBill::ShowPriorNext(int direction) {
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmQuoteBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

void TfrmQuoteBill::RefreshLines() {
    QList<QStringList> rows;
    for (const tagComeInSub& l : m_doc.lines.rows())
        rows.append({l.ProductNO, l.ProductName, l.specs, l.CUnit, quantityText(l.Quantity),
                     priceText(l.Price), QString::number(std::lround(l.TaxRate * 100)),
                     amountText(l.Money), l.Remark});
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, DisplayFormat::format(S("0.00"), m_doc.totalQuantity())},
                                {ColMoney, moneyText(m_doc.total())}});
}

bool TfrmQuoteBill::Save() {
    readHeader();
    if (controller().save())
        return true;
    if (m_doc.refusedField == QuoteDocument::Field::Number)
        edtNo->setFocus();
    return false;
}

void TfrmQuoteBill::Retry() {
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

void TfrmQuoteBill::DeleteBill() {
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    if (Prompt::askYesNo(S("是否确认删除报价单号为: ") + edtNo->text() + S(" 的记录?")))
        controller().deleteDocument();
}

void TfrmQuoteBill::openEditor(int row) {
    TfrmComeInInput editor(*dmPublic, this, this);
    m_editor = &editor;
    // Arranged as for the purchase order: tax shown, no batch, no warehouse;
    // the item field takes the line's remark.
    editor.InitNew(QString(), 1);
    // The remark takes the place of the valid date, which this mode hides.
    if (auto* grid = qobject_cast<QGridLayout*>(editor.layout())) {
        auto* label = new QLabel(S("备注："));
        label->setObjectName(S("lblItemNo"));
        grid->addWidget(label, 7, 0);
        grid->addWidget(editor.edtItemNo, 7, 1, 1, 3);
    }
    editor.edtItemNo->setObjectName(S("edtItemNo"));
    editor.edtItemNo->setMaxLength(200);
    editor.edtItemNo->setVisible(true);
    if (row >= 0)
        editor.InitEdit(row, LineOfRow(row));
    ModalRunner::exec(editor);
}

void TfrmQuoteBill::NewLine() {
    openEditor(-1);
}

void TfrmQuoteBill::EditLine() {
    const int row = lineGrid()->currentRowIndex();
    if (m_doc.lines.row(row))
        openEditor(row);
}

void TfrmQuoteBill::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const tagComeInSub* line = m_doc.lines.row(row);
    if (line && Prompt::askYesNo(S("是否确认删除商品 [") + line->ProductName + S("] 的记录?")))
        DeleteLine(row);
}

namespace {
// The editor hands the remark in its item field.
tagComeInSub withRemark(tagComeInSub line) {
    line.Remark = line.itemNo;
    line.itemNo.clear();
    return line;
}
} // namespace

bool TfrmQuoteBill::AddLine(const tagComeInSub& line) {
    tagComeInSub record = withRemark(line);
    record.ID.clear();
    m_doc.lines.append(record);
    RefreshLines();
    return true;
}

bool TfrmQuoteBill::ChangeLine(int row, const tagComeInSub& line) {
    const tagComeInSub* current = m_doc.lines.row(row);
    if (!current)
        return false;
    tagComeInSub record = withRemark(line);
    record.ID = current->ID;
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

void TfrmQuoteBill::DeleteLine(int row) {
    m_doc.lines.remove(row);
    RefreshLines();
}

ComeInLineOwner::Neighbours TfrmQuoteBill::ShowLine(int row) {
    if (!m_doc.lines.row(row))
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, LineOfRow(row));
    return {row > 0, row < LineCount() - 1};
}

tagComeInSub TfrmQuoteBill::LineOfRow(int row) const {
    const tagComeInSub* line = m_doc.lines.row(row);
    if (!line)
        return {};
    tagComeInSub copy = *line;
    copy.itemNo = copy.Remark;
    return copy;
}

int TfrmQuoteBill::FindProduct(const QString& productId) const {
    const QList<tagComeInSub> rows = m_doc.lines.rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].ProductID == productId)
            return row;
    }
    return -1;
}

int TfrmQuoteBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

void TfrmQuoteBill::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 0);
    ModalRunner::exec(prompt);
}

TemplateData TfrmQuoteBill::printData() const {
    QHash<QString, QString> v = partyContacts(clientId());
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("OrderNo")] = edtNo->text();
    v[S("SendTime")] = edGiveDate->text();
    v[S("OrderTime")] = dateNo->text();
    v[S("Remark")] = edtRemark->text();
    v[S("ManName")] = dxpedtMan->currentText();
    TemplateData data;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        data.common.set(it.key(), it.value());
    for (const tagComeInSub& l : m_doc.lines.rows()) {
        TemplateValues row;
        row.set(S("ProductNo"), l.ProductNO);
        row.set(S("ProductName"), l.ProductName);
        row.set(S("specs"), l.specs);
        row.set(S("CUnit"), l.CUnit);
        row.set(S("PNumber"), quantityText(l.Quantity));
        row.set(S("Price"), signedMoney(l.Price));
        row.set(S("Taxbate"), quantityText(l.TaxRate));
        row.set(S("Money"), signedMoney(l.Money));
        row.set(S("SubRemark"), l.Remark);
        data.records.append(row);
    }
    return data;
}

void TfrmQuoteBill::Print() {
    readHeader();
    if (!PrinterReady())
        return;
    TemplatePrint::preview(TemplatePrint::templatePath(S("报价单.frf")), printData(), this);
}

bool TfrmQuoteBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == pedtClnt->lineEdit()) {
                if (searchList(pedtClnt))
                    edtNo->setFocus();
                return true;
            }
            if (watched == dxpedtMan->lineEdit() || watched == pedtPayMode) {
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
