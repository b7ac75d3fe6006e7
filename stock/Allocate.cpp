#include "stock/Allocate.h"

#include "stock/AllocateProductPicker.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <memory>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

enum Column { ColType, ColRemark, ColMoney };

const QString SaveQuestion = S("其他收支单发生变化，是否保存？");
const QString TemplateName = S("AllocateBill.frf");

QString yuan(Money amount) {
    return DisplayFormat::format(S("￥,0.00;-￥,0.00"), amount);
}

// An editor for the numeric texts: digits, the point and Backspace only.
bool refusedNumericKey(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return true;
    return false;
}

} // namespace

TfrmAllocate::TfrmAllocate(QWidget* parent) : DocumentWindow(*dmPublic, parent) {
    setWindowTitle(S("费用分摊"));
    setObjectName(S("frmAllocate"));
    buildHeader();
    buildCommands();
    lineGrid()->setColumns({S("收支类别"), S("摘要"), S("金额")});
    connect(lineGrid(), &LineGrid::rowActivated, this, [this] { EditLine(); });

    DocumentController& c = controller();
    c.setSaveQuestion(SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) { return loadPage(direction); });
    DocumentAction save;
    save.check = [this] { return checkSave(); };
    save.prepare = [this] {
        return !controller().isNew() || AllocateStore::DrawCounters(*dmPublic, m_header);
    };
    save.write = [this] {
        const auto result =
            AllocateStore::Write(*dmPublic, m_header, controller().isNew(), m_lines.records());
        if (result == AllocateStore::SaveResult::NumberTaken)
            controller().setFailureText(S("已有相同单号, 请重新输入单号。"));
        return result == AllocateStore::SaveResult::Saved;
    };
    save.done = [this] { LoadBillByNo(m_header.allNo); };
    save.successText = S("数据保存完毕!");
    c.setSaveAction(save);
    DocumentAction remove;
    remove.check = [this] {
        return Prompt::askYesNo(S("是否确认删除费用分摊单号为: ") + m_header.allNo + S(" 的记录?"));
    };
    remove.write = [this] { return AllocateStore::Delete(*dmPublic, m_header.allNo); };
    remove.done = [this] { NewBill(); };
    c.setDeleteAction(remove);

    loadTypeNames();
    loadPickLists();
    // Paging starts above the newest bill, so "向前" first reaches it.
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(ID) FROM TabAllocate"), {}, 1) && !query.eof())
        m_position = query.int64(0) + 1;
    NewBill();
}

void TfrmAllocate::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), QColor(255, 248, 226));
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);

    auto* title = new QLabel(S("费 用 分 摊"));
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 6);

    auto edit = [this](const char* name, int maxLength) {
        auto* line = new QLineEdit;
        line->setObjectName(S(name));
        line->setMaxLength(maxLength);
        line->installEventFilter(this);
        return line;
    };
    edtNo = edit("edtNo", 50);
    edtDate = new QDateEdit;
    edtDate->setObjectName(S("edtDate"));
    edtDate->setCalendarPopup(true);
    edtDate->setDisplayFormat(S("yyyy-MM-dd"));
    edtDate->installEventFilter(this);
    cbbPlace = new QComboBox;
    cbbPlace->setObjectName(S("cbbPlace"));
    cbbPlace->installEventFilter(this);
    pedtProduct = new DropDownEdit;
    pedtProduct->setObjectName(S("pedtProduct"));
    pedtProduct->setTypeAhead(false);
    pedtProduct->lineEdit()->setReadOnly(true);
    pedtProduct->lineEdit()->installEventFilter(this);
    products = new AllocateProductPicker(pedtProduct);
    pedtProduct->setPicker(products);
    pedtProduct->setPopupSize(QSize(460, 260));
    edtTotal = edit("edtTotal", 30);
    edtTotal->setReadOnly(true);
    pedtMan = new QComboBox;
    pedtMan->setObjectName(S("pedtMan"));
    pedtMan->setEditable(true);
    pedtMan->setInsertPolicy(QComboBox::NoInsert);
    pedtMan->lineEdit()->setMaxLength(255);
    pedtMan->lineEdit()->installEventFilter(this);
    edtRemark = edit("edtRemark", 255);

    connect(cbbPlace, &QComboBox::currentIndexChanged, this,
            [this] { products->SetPlace(cbbPlace->currentData().toLongLong()); });
    connect(pedtProduct, &DropDownEdit::popupOpening, this, [this] { products->Load(); });
    connect(pedtProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (!accepted || products->ProductID <= 0)
            return;
        m_header.productId = products->ProductID;
        pedtProduct->setText(products->ProductName);
    });

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("单号："), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("日期："), 1, 2);
    grid->addWidget(edtDate, 1, 3);
    grid->addWidget(label("仓库："), 1, 4);
    grid->addWidget(cbbPlace, 1, 5);
    grid->addWidget(label("商品名称："), 2, 0);
    grid->addWidget(pedtProduct, 2, 1);
    grid->addWidget(label("合计金额："), 2, 2);
    grid->addWidget(edtTotal, 2, 3);
    grid->addWidget(label("经办人："), 2, 4);
    grid->addWidget(pedtMan, 2, 5);
    grid->addWidget(label("备注："), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 5);
}

void TfrmAllocate::buildCommands() {
    using U = CommandUse;
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    add("tbNew", "新建", "新建单据(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always, [this] {
        if (controller().askSaveChanges())
            NewBill();
    });
    add("tbSave", "保存", "保存单据(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbDeleteBill", "删除", "删除单据", QKeySequence(), U::Editing, [this] { DeleteBill(); });
    addSeparator();
    add("tbExpense", "收支分类", "查看收支费用分类", QKeySequence(), U::Always,
        [this] { ShowTypes(); });
    add("tbAddNew", "新增子项", "新增子项", QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbModify", "修改子项", "修改子项", QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除子项", "删除子项", QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbPrint", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
}

void TfrmAllocate::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    cbbPlace->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            cbbPlace->addItem(query.text(1), query.int64(0));
    cbbPlace->setCurrentIndex(cbbPlace->count() > 0 ? 0 : -1);
    products->SetPlace(cbbPlace->currentData().toLongLong());
    pedtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMan->addItem(query.text(0));
    pedtMan->setCurrentIndex(-1);
}

void TfrmAllocate::loadTypeNames() {
    m_typeNames.clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, EarningName FROM tabEarningType"), {}, 1))
        for (; !query.eof(); query.next())
            m_typeNames.insert(query.text(0).trimmed(), query.text(1));
}

void TfrmAllocate::NewBill() {
    controller().setState(DocumentState::New);
    const QDate today = QDate::currentDate();
    m_header.id = 0;
    m_header.wholeNo.clear();
    m_header.loadedProductId = 0;
    edtNo->setText(ProposeBillNo(*dmPublic, AllocateStore::NumberCounter, S("FT"), today));
    edtNo->setReadOnly(false);
    edtDate->setDate(today);
    edtRemark->clear();
    m_lines.clear();
    setStatusText(S("状态: 新建费用分摊"));
    ShowLines();
    controller().takeSnapshot();
}

bool TfrmAllocate::LoadBillByNo(const QString& number) {
    const std::optional<AllocateStore::LoadedAllocation> bill =
        AllocateStore::Load(*dmPublic, number);
    if (bill) {
        showBill(*bill);
        controller().setPaging(true, true);
        updateCommands();
    }
    controller().takeSnapshot();
    return bill.has_value();
}

void TfrmAllocate::showBill(const AllocateStore::LoadedAllocation& bill) {
    controller().setState(DocumentState::Saved);
    m_header = bill.header;
    m_position = bill.header.id;
    edtNo->setText(bill.header.allNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(bill.header.date);
    const int place = cbbPlace->findText(bill.placeName, Qt::MatchFixedString);
    cbbPlace->setCurrentIndex(place);
    pedtProduct->setText(bill.productName);
    pedtMan->setEditText(bill.header.manId);
    edtRemark->setText(bill.header.remark);
    QList<EarnSub> lines;
    for (const AllocateLine& stored : bill.lines)
        lines.append(stored);
    m_lines.assign(lines);
    setStatusText(S("状态:查阅历史"));
    ShowLines();
}

bool TfrmAllocate::loadPage(int direction) {
    DataQuery query(dmPublic->acnDB);
    const QString sql =
        direction < 0 ? S("SELECT AllNo FROM TabAllocate WHERE ID < ? ORDER BY ID DESC LIMIT 1")
                      : S("SELECT AllNo FROM TabAllocate WHERE ID > ? ORDER BY ID LIMIT 1");
    if (!TdmPublic::ExecQuery(query, sql, {m_position}, 1) || query.eof())
        return false;
    const QString number = query.text(0);
    const auto bill = AllocateStore::Load(*dmPublic, number);
    if (!bill)
        return false;
    showBill(*bill);
    controller().takeSnapshot();
    return true;
}

void TfrmAllocate::readHeader() {
    m_header.allNo = edtNo->text().trimmed();
    m_header.date = edtDate->date();
    m_header.placeId = cbbPlace->currentIndex() >= 0 ? cbbPlace->currentData().toLongLong() : 0;
    if (pedtProduct->text().isEmpty())
        m_header.productId = 0;
    m_header.manId = pedtMan->currentText();
    m_header.remark = edtRemark->text();
}

bool TfrmAllocate::checkSave() {
    readHeader();
    switch (AllocateStore::Validate(*dmPublic, m_header, controller().isNew())) {
    case AllocateStore::SaveResult::EmptyNumber:
        Prompt::warning(S("单号不能为空!"));
        edtNo->setFocus();
        return false;
    case AllocateStore::SaveResult::NumberTaken:
        Prompt::warning(S("已有相同单号, 请重新输入单号。"));
        edtNo->setFocus();
        return false;
    case AllocateStore::SaveResult::NoPlace:
        Prompt::warning(S("仓库名称不能为空!"));
        cbbPlace->setFocus();
        return false;
    case AllocateStore::SaveResult::NoProduct:
        Prompt::warning(S("请选择商品名称!"));
        pedtProduct->lineEdit()->setFocus();
        return false;
    default:
        return true;
    }
}

bool TfrmAllocate::Save() {
    return controller().save();
}

void TfrmAllocate::DeleteBill() {
    if (controller().isNew()) {
        NewBill();
        return;
    }
    LoadBillByNo(m_header.allNo);
    controller().deleteDocument();
}

bool TfrmAllocate::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmAllocate::ShowTypes() {
    std::unique_ptr<QWidget> widget(WindowRegistry::create(S("TFrmEarningType"), this));
    auto* dialog = qobject_cast<QDialog*>(widget.get());
    if (!dialog)
        return;
    ChildWindows::invoke(dialog, S("HideEditButton"), {});
    ModalRunner::exec(*dialog);
    loadTypeNames();
    ShowLines();
}

void TfrmAllocate::openEditor(bool isNew, int index) {
    std::unique_ptr<QWidget> widget(WindowRegistry::create(S("TFrmEarningEdit"), this));
    auto* dialog = qobject_cast<QDialog*>(widget.get());
    auto* editor = dynamic_cast<EarningLineEditor*>(widget.get());
    if (!dialog || !editor)
        return;
    dialog->setProperty("Tag", 10); // the editor's mark for this window
    editor->SetOwner(this);
    editor->InitEdit(isNew, 0, index);
    if (!isNew) {
        const EarnSub& line = m_lines.records().at(index);
        editor->SetLine(line.eType, typeName(line.eType), line.CMoney, line.remark);
    }
    ModalRunner::exec(*dialog);
}

void TfrmAllocate::NewLine() {
    openEditor(true, 0);
}

void TfrmAllocate::EditLine() {
    const qsizetype index = m_lines.indexOfRow(lineGrid()->currentRowIndex());
    if (index >= 0)
        openEditor(false, int(index));
}

void TfrmAllocate::DeleteFocusedLine() {
    const qsizetype index = m_lines.indexOfRow(lineGrid()->currentRowIndex());
    if (index >= 0)
        DeleteLine(int(index));
}

void TfrmAllocate::AddLine(int state, const QString& typeId, Money amount, const QString& remark) {
    EarnSub line;
    line.eType = typeId;
    line.CMoney = amount;
    line.remark = remark;
    line.EditState = state;
    m_lines.records().append(line);
}

void TfrmAllocate::ChangeLine(int index, int state, Money amount, const QString& remark,
                              const QString& typeId) {
    QList<EarnSub>& records = m_lines.records();
    if (index < 0 || index >= records.size())
        return;
    EarnSub& line = records[index];
    line.eType = typeId;
    line.CMoney = amount;
    line.remark = remark;
    if (line.EditState != LineState::New)
        line.EditState = state;
}

void TfrmAllocate::DeleteLine(int index) {
    QList<EarnSub>& records = m_lines.records();
    if (index < 0 || index >= records.size())
        return;
    LineList::deleteLine(records, index);
    ShowLines();
}

Money TfrmAllocate::Total() const {
    return AllocateStore::Total(m_lines.records());
}

void TfrmAllocate::ShowLines() {
    QList<QStringList> rows;
    for (const EarnSub& line : m_lines.rows())
        rows.append(
            {typeName(line.eType), line.remark, DisplayFormat::format(S("0.00"), line.CMoney)});
    lineGrid()->setRows(rows);
    const Money total = Total();
    lineGrid()->setFooterTexts({{ColType, S("合计: %1 项").arg(rows.size())},
                                {ColMoney, DisplayFormat::format(S("￥,0.00"), total)}});
    edtTotal->setText(DisplayFormat::format(MoneyFormat, total));
}

bool TfrmAllocate::ChooseProduct(qint64 productId) {
    products->SetPlace(cbbPlace->currentData().toLongLong());
    if (!products->Load())
        return false;
    products->model()->fetchAll();
    for (int row = 0; row < products->model()->rowCount(); ++row) {
        if (products->model()->cell(row, 0).toLongLong() == productId && products->choose(row)) {
            m_header.productId = productId;
            pedtProduct->setText(products->ProductName);
            return true;
        }
    }
    return false;
}

DocumentSnapshot TfrmAllocate::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(),           edtDate->date().toString(Qt::ISODate),
                cbbPlace->currentText(), QString::number(m_header.productId),
                pedtProduct->text(),     Total().rounded(2).toString(2),
                pedtMan->currentText(),  edtRemark->text()};
    for (const EarnSub& line : m_lines.rows())
        s.rows.append({line.eType, line.remark, line.CMoney.toString(4)});
    return s;
}

void TfrmAllocate::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

TemplateData TfrmAllocate::printData() const {
    const Money total = Total();
    TemplateData data;
    data.common.set(S("EarningNo"), edtNo->text());
    data.common.set(S("EarningTime"), edtDate->date().toString(S("yyyy-MM-dd")));
    data.common.set(S("EarnMothed"), cbbPlace->currentText());
    data.common.set(S("GoWhere"), pedtProduct->text());
    data.common.set(S("man"), pedtMan->currentText());
    data.common.set(S("TolMoney"), yuan(total));
    data.common.set(S("RMBMoney"), MoneyToCapitals(total));
    data.common.set(S("Remark"), edtRemark->text());
    for (const EarnSub& line : m_lines.rows()) {
        TemplateValues record;
        record.set(S("earnType"), typeName(line.eType));
        record.set(S("About"), line.remark);
        record.set(S("money"), yuan(line.CMoney));
        data.records.append(record);
    }
    return data;
}

void TfrmAllocate::Print() {
    if (PrinterReady())
        TemplatePrint::preview(TemplatePrint::templatePath(TemplateName), printData(), this);
}

bool TfrmAllocate::PrintToPdf(const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(TemplateName), printData(), pdfPath);
}

bool TfrmAllocate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        if (key->key() == Qt::Key_Plus) {
            focusNextPrevChild(false);
            return true;
        }
        if (watched == edtTotal && refusedNumericKey(key))
            return true;
    }
    return DocumentWindow::eventFilter(watched, event);
}
