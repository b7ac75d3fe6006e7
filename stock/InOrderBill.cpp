#include "stock/InOrderBill.h"

#include "core/documents/ComeInInput.h"
#include "core/documents/DocumentHeader.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/documents/PricePickerLink.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <cmath>

using namespace HeaderKit;

namespace {
enum Column { ColNo, ColName, ColUnit, ColQty, ColPrice, ColTax, ColMoney, ColReceived };
const QColor Teal(0, 128, 128);

QString nameAndSpecs(const tagComeInSub& line) {
    return line.specs.isEmpty() ? line.ProductName
                                : line.ProductName + S("  (") + line.specs + S(")");
}
} // namespace

TfrmInOrderBill::TfrmInOrderBill(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("进货订单"));
    setObjectName(S("frmInOrderBill"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns({S("商品编号"), S("品名规格"), S("单位"), S("数量"), S("价格"),
                            S("税率"), S("付款金额"), S("已收数量")});
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });
    DocumentController& c = controller();
    c.setSaveQuestion(InOrderText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? InOrderFind::Prior : InOrderFind::Next, m_currentId);
    });
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(
        m_doc.deleteAction([this] { return m_doc.deleteRefusal(); }, [this] { NewBill(); }));

    fillParties(pedtClnt, 1);
    fillCodes(pedtCltType, 9, true);
    fillMen(dxpedtMan);
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(OrderID) FROM TabInOrder"), {}, 1) &&
        !query.eof() && !query.isNull(0))
        m_currentId = QString::number(query.int64(0) + 1);
    NewBill();
}

TfrmInOrderBill::~TfrmInOrderBill() = default;

void TfrmInOrderBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea());
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(title("进 货 订 单"), 0, 0, 1, 8);
    pedtClnt = combo(this, "pedtClnt", true, 255);
    pedtCltType = combo(this, "pedtCltType", true);
    edtNo = edit(this, "edtNo", 50);
    dateNo = date(this, "dateNo");
    edRecDate = date(this, "edRecDate");
    CurreyEdt = edit(this, "CurreyEdt", 30);
    CurreyEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), CurreyEdt));
    dxpedtMan = combo(this, "dxpedtMan", true);
    edtRemark = edit(this, "edtRemark", 255);
    edtGoWhere = edit(this, "edtGoWhere", 255);
    cboxFinFlag = new QCheckBox(S("已发货结清"));
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    connect(cboxFinFlag, &QCheckBox::toggled, this, [this](bool on) {
        QPalette palette = cboxFinFlag->palette();
        palette.setColor(QPalette::WindowText, on ? Teal : Qt::black);
        cboxFinFlag->setPalette(palette);
    });
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("选择供应商:"), 1, 0);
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
    grid->addWidget(label("交货日期:"), 3, 2);
    grid->addWidget(edRecDate, 3, 3);
    grid->addWidget(label("业务员:"), 3, 4);
    grid->addWidget(dxpedtMan, 3, 5);
    grid->addWidget(cboxFinFlag, 3, 7);
    grid->addWidget(label("备注:"), 4, 0);
    grid->addWidget(edtRemark, 4, 1, 1, 3);
    grid->addWidget(label("交货地点:"), 4, 4);
    grid->addWidget(edtGoWhere, 4, 5, 1, 3);
}

void TfrmInOrderBill::buildCommands() {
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
    add("tbCancel", "删除", "删除进货订单(DEL)", QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbQryClient", "供应商资料", "查看供应商资料...", QKeySequence(), U::Always,
        [this] { ShowClientCard(); });
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("ToolButton6", "选择商品", "选择商品", QKeySequence(), U::Editing,
        [this] { SelectSupplierPrices(); });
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

QString TfrmInOrderBill::clientId() const {
    // A supplier text that names no supplier orders from the default supplier.
    return itemId(pedtClnt, S("1"));
}

void TfrmInOrderBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    dateNo->setDate(m_doc.header.OrderTime);
    edRecDate->setDate(m_doc.header.RecDate);
    edtNo->setText(m_doc.number);
    edtNo->setReadOnly(false);
    edtRemark->clear();
    edtGoWhere->clear();
    CurreyEdt->setText(S("0"));
    cboxFinFlag->setChecked(false);
    for (QComboBox* box : {dxpedtMan, pedtClnt})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    RefreshLines();
    setStatusText(S("状态: 新建进货订单"));
    controller().takeSnapshot();
}

bool TfrmInOrderBill::loadBill(InOrderFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    controller().takeSnapshot();
    return found;
}

bool TfrmInOrderBill::LoadBillByID(const QString& id) {
    return loadBill(InOrderFind::ById, id);
}

bool TfrmInOrderBill::LoadBillByNo(const QString& number) {
    return loadBill(InOrderFind::ByNo, number);
}

void TfrmInOrderBill::afterLoad() {
    const InOrderHeader& h = m_doc.header;
    m_currentId = m_doc.id;
    edtNo->setText(m_doc.number);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.OrderTime);
    edRecDate->setDate(h.RecDate);
    edtRemark->setText(h.Remark);
    edtGoWhere->setText(h.GoWhere);
    cboxFinFlag->setChecked(h.FinFlag);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    const int supplier = pedtClnt->findData(h.ClientID);
    if (supplier >= 0)
        pedtClnt->setCurrentIndex(supplier);
    pedtCltType->setEditText(h.OptType);
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    RefreshLines();
    setStatusText(S("状态:查阅历史"));
    controller().takeSnapshot();
}

void TfrmInOrderBill::readHeader() {
    InOrderHeader& h = m_doc.header;
    m_doc.number = edtNo->text().trimmed();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    h.OptType = pedtCltType->currentText();
    h.OrderTime = dateNo->date();
    h.RecDate = edRecDate->date();
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.Remark = edtRemark->text();
    h.GoWhere = edtGoWhere->text();
    h.FinFlag = cboxFinFlag->isChecked();
    h.RecNum = Money::parse(CurreyEdt->text()).value_or(Money());
}

DocumentSnapshot TfrmInOrderBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {QString::number(pedtClnt->currentIndex()),
                edtNo->text(),
                dateNo->date().toString(Qt::ISODate),
                edRecDate->date().toString(Qt::ISODate),
                QString::number(dxpedtMan->currentIndex()),
                edtRemark->text(),
                edtGoWhere->text(),
                cboxFinFlag->isChecked() ? S("1") : S("0"),
                pedtCltType->currentText()};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

bool TfrmInOrderBill::ShowPriorNext(int direction) {
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmInOrderBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

void TfrmInOrderBill::RefreshLines() {
    QList<QStringList> rows;
    for (const tagComeInSub& l : m_doc.lines.rows())
        rows.append({l.ProductNO, nameAndSpecs(l), l.CUnit, quantityText(l.Quantity),
                     priceText(l.Price), QString::number(std::lround(l.TaxRate * 100)),
                     amountText(l.Money), quantityText(l.FetchNum.toDouble())});
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts(
        {{ColNo, S("合计: %1 项").arg(rows.size())},
         {ColQty, DisplayFormat::format(S("0.00"), m_doc.totalQuantity())},
         {ColMoney, moneyText(total)},
         {ColReceived, DisplayFormat::format(S("0.00"), m_doc.totalReceived())}});
    CurreyEdt->setText(total.toString(2));
}

bool TfrmInOrderBill::Save() {
    readHeader();
    if (controller().save())
        return true;
    if (m_doc.refusedField == InOrderDocument::Field::Number)
        edtNo->setFocus();
    return false;
}

void TfrmInOrderBill::Retry() {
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

void TfrmInOrderBill::DeleteBill() {
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    if (Prompt::askYesNo(S("是否确认删除进货定单号为: ") + edtNo->text() + S(" 的记录?")))
        controller().deleteDocument();
}

void TfrmInOrderBill::openEditor(int row) {
    TfrmComeInInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(QString(), 1);
    if (row >= 0)
        editor.InitEdit(row, LineOfRow(row));
    ModalRunner::exec(editor);
}

void TfrmInOrderBill::NewLine() {
    openEditor(-1);
}

void TfrmInOrderBill::EditLine() {
    const int row = lineGrid()->currentRowIndex();
    if (m_doc.lines.row(row))
        openEditor(row);
}

void TfrmInOrderBill::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const tagComeInSub* line = m_doc.lines.row(row);
    if (line && Prompt::askYesNo(S("是否确认删除商品 [") + nameAndSpecs(*line) + S("] 的记录?")))
        DeleteLine(row);
}

bool TfrmInOrderBill::AddLine(const tagComeInSub& line) {
    tagComeInSub record = line;
    record.ID.clear();
    record.FetchNum = Money();
    m_doc.lines.append(record);
    RefreshLines();
    return true;
}

bool TfrmInOrderBill::ChangeLine(int row, const tagComeInSub& line) {
    const tagComeInSub* current = m_doc.lines.row(row);
    if (!current)
        return false;
    tagComeInSub record = *current;
    record.ProductID = line.ProductID;
    record.ProductNO = line.ProductNO;
    record.ProductName = line.ProductName;
    record.CUnit = line.CUnit;
    record.specs = line.specs;
    record.Quantity = line.Quantity;
    record.Price = line.Price;
    record.TaxRate = line.TaxRate;
    record.Money = line.Money;
    m_doc.lines.change(row, record);
    RefreshLines();
    return true;
}

void TfrmInOrderBill::DeleteLine(int row) {
    m_doc.lines.remove(row);
    RefreshLines();
}

ComeInLineOwner::Neighbours TfrmInOrderBill::ShowLine(int row) {
    if (!m_doc.lines.row(row))
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, LineOfRow(row));
    return {row > 0, row < LineCount() - 1};
}

tagComeInSub TfrmInOrderBill::LineOfRow(int row) const {
    const tagComeInSub* line = m_doc.lines.row(row);
    return line ? *line : tagComeInSub{};
}

int TfrmInOrderBill::FindProduct(const QString& productId) const {
    const QList<tagComeInSub> rows = m_doc.lines.rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].ProductID == productId)
            return row;
    }
    return -1;
}

int TfrmInOrderBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

void TfrmInOrderBill::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 1);
    ModalRunner::exec(prompt);
}

void TfrmInOrderBill::SelectSupplierPrices() {
    if (pedtClnt->currentIndex() < 0)
        return;
    OpenSpecialPrices(this, 4, clientId(), pedtClnt->currentText());
}

TemplateData TfrmInOrderBill::printData() const {
    QHash<QString, QString> v = partyContacts(clientId());
    const Money amount = m_doc.total();
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("OrderNo")] = edtNo->text();
    v[S("SendTime")] = edRecDate->text();
    v[S("OrderTime")] = dateNo->text();
    v[S("GoWhere")] = edtGoWhere->text();
    v[S("TolMoney")] = signedMoney(amount);
    v[S("TolNum")] = quantityText(m_doc.totalQuantity());
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("Maker")] = CurAcct;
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
        row.set(S("SendNumber"), quantityText(l.FetchNum.toDouble()));
        data.records.append(row);
    }
    return data;
}

void TfrmInOrderBill::Print() {
    readHeader();
    if (!PrinterReady())
        return;
    TemplatePrint::preview(TemplatePrint::templatePath(S("采购订单.frf")), printData(), this);
}

bool TfrmInOrderBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == pedtClnt->lineEdit()) {
                if (searchList(pedtClnt))
                    edtNo->setFocus();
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
