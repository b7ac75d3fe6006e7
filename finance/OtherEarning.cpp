#include "finance/OtherEarning.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/WindowRegistry.h"
#include "finance/EarningEdit.h"
#include "finance/FinancePrint.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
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

QString footerMoney(Money amount) {
    return DisplayFormat::format(S("￥,0.00"), amount);
}

// Chooses the entry whose key is `key`; the first entry when none has it.
void selectKey(QComboBox* box, const QString& key) {
    const int index = box->findData(key);
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

// Chooses the entry of that text; nothing when none has it.
void selectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

QString keyOf(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentData().toString() : QString();
}

} // namespace

TfrmOtherEarning::TfrmOtherEarning(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic, 1) {
    setWindowTitle(S("其他收入"));
    setObjectName(S("frmOtherEarning"));
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlEarning"));
    lineGrid()->setColumns({S("收支类别"), S("摘要"), S("金额")});
    connect(lineGrid(), &LineGrid::rowActivated, this, [this] { EditLine(); });

    DocumentController& c = controller();
    c.setSaveQuestion(OtherEarningText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? OtherEarningFind::Prior : OtherEarningFind::Next,
                        m_position);
    });
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(m_doc.deleteAction([this] { NewBill(); }));

    loadTypeNames();
    loadPickLists();
    NewBill();
}

void TfrmOtherEarning::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), QColor(255, 248, 226));
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);

    lblTital = new QLabel(S("其 他 收 入"));
    lblTital->setObjectName(S("lblTital"));
    QFont big = lblTital->font();
    big.setPointSize(16);
    big.setBold(true);
    lblTital->setFont(big);
    lblTital->setAlignment(Qt::AlignCenter);
    grid->addWidget(lblTital, 0, 0, 1, 6);

    auto combo = [this](const char* name, bool editable) {
        auto* box = new QComboBox;
        box->setObjectName(S(name));
        box->setEditable(editable);
        if (editable) {
            box->setInsertPolicy(QComboBox::NoInsert);
            box->lineEdit()->installEventFilter(this);
        }
        box->installEventFilter(this);
        return box;
    };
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
    CbbEarnMothed = combo("CbbEarnMothed", false);
    CbbEarnGoWhere = combo("CbbEarnGoWhere", false);
    pedtMan = combo("pedtMan", false);
    pedtClnt = combo("pedtClnt", false);
    pedtName = combo("pedtName", false);
    dxOpetType = combo("dxOpetType", true);
    dxOpetType->lineEdit()->setMaxLength(255);
    edtBillNo = edit("edtBillNo", 50);
    edtRemark = edit("edtRemark", 255);
    edtCurrency = edit("edtCurrency", 30);
    edtCurrency->setReadOnly(true);
    lblPayMode = new QLabel(S("收款方式："));
    lblDirect = new QLabel(S("收款去向："));

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("单    号："), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("日    期："), 1, 2);
    grid->addWidget(edtDate, 1, 3);
    grid->addWidget(label("金    额："), 1, 4);
    grid->addWidget(edtCurrency, 1, 5);
    grid->addWidget(lblPayMode, 2, 0);
    grid->addWidget(CbbEarnMothed, 2, 1);
    grid->addWidget(lblDirect, 2, 2);
    grid->addWidget(CbbEarnGoWhere, 2, 3);
    grid->addWidget(label("经 办 人："), 2, 4);
    grid->addWidget(pedtMan, 2, 5);
    grid->addWidget(label("选择商户:"), 3, 0);
    grid->addWidget(pedtClnt, 3, 1);
    grid->addWidget(label("相关部门："), 3, 2);
    grid->addWidget(pedtName, 3, 3);
    grid->addWidget(label("业务类型："), 3, 4);
    grid->addWidget(dxOpetType, 3, 5);
    grid->addWidget(label("票    号："), 4, 0);
    grid->addWidget(edtBillNo, 4, 1);
    grid->addWidget(label("备    注："), 4, 2);
    grid->addWidget(edtRemark, 4, 3, 1, 3);
}

void TfrmOtherEarning::buildCommands() {
    using U = CommandUse;
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    add("tbNewRecPrdtBill", "新建", "新建单据(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] {
            if (AskSaveChanges())
                NewBill();
        });
    add("tbOk", "保存", "保存单据(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbDeleteBill", "删除", "删除单据", QKeySequence(), U::Editing, [this] { DeleteBill(); });
    addSeparator();
    add("tbExpense", "收支分类", "查看收支费用分类", QKeySequence(S("Ctrl+Z")), U::Always,
        [this] { ShowTypes(); });
    add("tbAddNew", "新增子项", "新增子项", QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbMondify", "修改子项", "修改子项", QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除子项", "删除子项", QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
}

void TfrmOtherEarning::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    auto fill = [&query](QComboBox* box, const QString& sql, bool emptyFirst) {
        box->clear();
        if (emptyFirst)
            box->addItem(QString(), S("-1"));
        if (TdmPublic::ExecQuery(query, sql, {}, 1))
            for (; !query.eof(); query.next())
                box->addItem(query.text(1), query.text(0));
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    };
    fill(CbbEarnMothed,
         S("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY "
           "RecordID"),
         false);
    fill(CbbEarnGoWhere, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), false);
    fill(pedtMan, S("SELECT ManID, ManName FROM tabMan ORDER BY ManID"), false);
    fill(pedtClnt, S("SELECT ID, ClientName FROM tabClient ORDER BY ID"), true);
    fill(pedtName, S("SELECT OrgID, OrgName FROM tabOrg ORDER BY OrgID"), true);
    dxOpetType->clear();
    dxOpetType->addItem(QString());
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 9 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            dxOpetType->addItem(query.text(0));
}

void TfrmOtherEarning::loadTypeNames() {
    m_typeNames.clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, EarningName FROM tabEarningType"), {}, 1))
        for (; !query.eof(); query.next())
            m_typeNames.insert(query.text(0), query.text(1));
}

QString TfrmOtherEarning::typeName(const QString& code) const {
    return m_typeNames.value(code);
}

void TfrmOtherEarning::SetKind(int kind) {
    m_doc.setKind(kind == 1 ? 1 : 0);
    const bool income = m_doc.kind() == 1;
    setWindowTitle(income ? S("其他收入") : S("费用开支"));
    lblTital->setText(income ? S("其 他 收 入") : S("费 用 开 支"));
    lblPayMode->setText(income ? S("收款方式：") : S("付款方式："));
    lblDirect->setText(income ? S("收款去向：") : S("付款来源："));
    if (m_doc.isNew)
        showNewStatus();
    m_position = m_doc.firstPosition();
}

void TfrmOtherEarning::showNewStatus() {
    setStatusText(m_doc.kind() == 1 ? S("状态: 新建其它收入") : S("状态: 新建费用开支"));
}

void TfrmOtherEarning::NewBill() {
    readHeader();
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    edtNo->setText(m_doc.header.earningNo);
    edtNo->setReadOnly(false);
    edtDate->setDate(m_doc.header.eDate);
    edtBillNo->clear();
    edtRemark->clear();
    for (QComboBox* box : {pedtClnt, pedtMan, pedtName, dxOpetType})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    showNewStatus();
    ShowLines();
    controller().takeSnapshot();
}

bool TfrmOtherEarning::loadBill(OtherEarningFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        afterLoad();
    controller().takeSnapshot();
    return found;
}

bool TfrmOtherEarning::LoadBillByNo(const QString& number) {
    const bool found = loadBill(OtherEarningFind::ByNo, number);
    if (found)
        controller().setPaging(true, true);
    return found;
}

void TfrmOtherEarning::afterLoad() {
    controller().setState(DocumentState::Saved);
    m_position = m_doc.header.ID;
    showHeader();
    setStatusText(S("状态:查阅历史"));
    ShowLines();
    controller().takeSnapshot();
}

void TfrmOtherEarning::showHeader() {
    const OtherEarningHeader& h = m_doc.header;
    edtNo->setText(h.earningNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(h.eDate);
    selectKey(CbbEarnMothed, h.PayModeID);
    selectKey(CbbEarnGoWhere, h.goWhere);
    selectKey(pedtMan, h.ManID);
    selectKey(pedtClnt, h.CltId);
    selectText(pedtName, h.pedtName);
    dxOpetType->setCurrentIndex(dxOpetType->findText(h.dxOpetType, Qt::MatchFixedString));
    dxOpetType->setEditText(h.dxOpetType);
    edtBillNo->setText(h.ContractNo);
    edtRemark->setText(h.remark);
}

void TfrmOtherEarning::readHeader() {
    OtherEarningHeader& h = m_doc.header;
    h.earningNo = edtNo->text().trimmed();
    h.eDate = edtDate->date();
    h.PayModeID = keyOf(CbbEarnMothed);
    h.goWhere = keyOf(CbbEarnGoWhere);
    h.ManID = keyOf(pedtMan);
    h.CltId = pedtClnt->currentIndex() >= 0 ? keyOf(pedtClnt) : S("0");
    h.pedtName = pedtName->currentIndex() > 0 ? pedtName->currentText() : QString();
    h.dxOpetType = dxOpetType->currentText();
    h.ContractNo = edtBillNo->text();
    h.remark = edtRemark->text();
}

void TfrmOtherEarning::SetHeader(const HeadMsg& msg) {
    const int client = pedtClnt->findData(msg.ClientID);
    pedtClnt->setCurrentIndex(client >= 0 ? client : (pedtClnt->count() > 0 ? 0 : -1));
    dxOpetType->setEditText(msg.OpetType);
    edtBillNo->setText(msg.BillNo);
    selectText(CbbEarnMothed, msg.PayMode);
    if (!msg.GoWhere.isEmpty())
        selectText(CbbEarnGoWhere, msg.GoWhere);
    if (!msg.DeptName.isEmpty())
        selectText(pedtName, msg.DeptName);
    if (!msg.ManName.isEmpty())
        selectText(pedtMan, msg.ManName);
    edtRemark->setText(msg.SourceNo);
}

DocumentSnapshot TfrmOtherEarning::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(),
                edtDate->date().toString(Qt::ISODate),
                edtBillNo->text(),
                QString::number(CbbEarnMothed->currentIndex()),
                QString::number(CbbEarnGoWhere->currentIndex()),
                QString::number(pedtMan->currentIndex()),
                edtRemark->text(),
                dxOpetType->currentText(),
                QString::number(pedtName->currentIndex()),
                QString::number(pedtClnt->currentIndex()),
                m_doc.total().toString(2)};
    for (const EarnSub& line : m_doc.lines.rows())
        s.rows.append({line.eType, line.remark, line.CMoney.toString(4)});
    return s;
}

bool TfrmOtherEarning::HasChanged() const {
    return controller().hasChanged();
}

bool TfrmOtherEarning::AskSaveChanges() {
    return controller().askSaveChanges();
}

bool TfrmOtherEarning::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

bool TfrmOtherEarning::Save() {
    if (controller().save())
        return true;
    switch (m_doc.refusedField) {
    case OtherEarningDocument::Field::Number:
        edtNo->setFocus();
        break;
    case OtherEarningDocument::Field::PayMode:
        CbbEarnMothed->setFocus();
        break;
    case OtherEarningDocument::Field::Account:
        CbbEarnGoWhere->setFocus();
        break;
    case OtherEarningDocument::Field::Man:
        pedtMan->setFocus();
        break;
    default:
        break;
    }
    return false;
}

void TfrmOtherEarning::DeleteBill() {
    if (m_doc.isNew)
        return;
    if (!Prompt::askYesNo(m_doc.journalRemark()))
        return;
    controller().deleteDocument();
}

void TfrmOtherEarning::ShowTypes() {
    std::unique_ptr<QWidget> widget(WindowRegistry::create(S("TFrmEarningType"), this));
    auto* dialog = qobject_cast<QDialog*>(widget.get());
    if (!dialog)
        return;
    ChildWindows::invoke(dialog, S("HideEditButton"), {});
    ModalRunner::exec(*dialog);
    loadTypeNames();
    ShowLines();
}

void TfrmOtherEarning::openEditor(bool isNew, int index) {
    std::unique_ptr<QWidget> widget(WindowRegistry::create(S("TFrmEarningEdit"), this));
    if (!widget)
        widget = std::make_unique<TFrmEarningEdit>(this);
    auto* dialog = qobject_cast<QDialog*>(widget.get());
    auto* editor = dynamic_cast<EarningLineEditor*>(widget.get());
    if (!dialog || !editor)
        return;
    editor->SetOwner(this);
    editor->InitEdit(isNew, m_doc.kind(), index);
    if (!isNew) {
        const EarnSub& line = m_doc.lines.records().at(index);
        editor->SetLine(line.eType, typeName(line.eType), line.CMoney, line.remark);
    }
    ModalRunner::exec(*dialog);
}

void TfrmOtherEarning::NewLine() {
    openEditor(true, 0);
}

void TfrmOtherEarning::EditLine() {
    const qsizetype index = m_doc.lines.indexOfRow(lineGrid()->currentRowIndex());
    if (index < 0)
        return;
    openEditor(false, int(index));
}

void TfrmOtherEarning::DeleteFocusedLine() {
    const qsizetype index = m_doc.lines.indexOfRow(lineGrid()->currentRowIndex());
    if (index >= 0)
        DeleteLine(int(index));
}

void TfrmOtherEarning::AddLine(int state, const QString& typeId, Money amount,
                               const QString& remark) {
    EarnSub line;
    line.eType = typeId;
    line.CMoney = amount;
    line.remark = remark;
    line.EditState = state;
    m_doc.lines.records().append(line);
}

void TfrmOtherEarning::ChangeLine(int index, int state, Money amount, const QString& remark,
                                  const QString& typeId) {
    QList<EarnSub>& records = m_doc.lines.records();
    if (index < 0 || index >= records.size())
        return;
    EarnSub& line = records[index];
    line.eType = typeId;
    line.CMoney = amount;
    line.remark = remark;
    if (line.EditState != LineState::New)
        line.EditState = state;
}

void TfrmOtherEarning::DeleteLine(int index) {
    QList<EarnSub>& records = m_doc.lines.records();
    if (index < 0 || index >= records.size())
        return;
    LineList::deleteLine(records, index);
    ShowLines();
}

void TfrmOtherEarning::ShowLines() {
    QList<QStringList> rows;
    for (const EarnSub& line : m_doc.lines.rows())
        rows.append(
            {typeName(line.eType), line.remark, DisplayFormat::format(S("0.00"), line.CMoney)});
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts(
        {{ColType, S("合计: %1 项").arg(rows.size())}, {ColMoney, footerMoney(total)}});
    edtCurrency->setText(DisplayFormat::format(MoneyFormat, total));
}

void TfrmOtherEarning::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

TemplateData TfrmOtherEarning::printData() const {
    const bool income = m_doc.kind() == 1;
    const Money total = m_doc.total();
    FinancePrint::Values common{
        {S("EarningNo"), edtNo->text()},
        {S("EarnOR"), income ? S("其它收入") : S("费用开支")},
        {S("EarningTime"), edtDate->date().toString(S("yyyy-MM-dd"))},
        {S("NO"), edtBillNo->text()},
        {S("EarnMothed"), lblPayMode->text() + CbbEarnMothed->currentText()},
        {S("GoWhere"), lblDirect->text() + CbbEarnGoWhere->currentText()},
        {S("man"), pedtMan->currentText()},
        {S("TolMoney"), FinancePrint::moneyText(total)},
        {S("RMBMoney"), MoneyToCapitals(total)},
        {S("Remark"), edtRemark->text()}};
    QList<FinancePrint::Values> rows;
    for (const EarnSub& line : m_doc.lines.rows())
        rows.append({{S("earnType"), typeName(line.eType)},
                     {S("About"), line.remark},
                     {S("money"), FinancePrint::moneyText(line.CMoney)}});
    return FinancePrint::data(common, rows);
}

void TfrmOtherEarning::Print() {
    FinancePrint::preview(FinancePrint::OtherEarningTemplate, printData(), this);
}

bool TfrmOtherEarning::PrintToPdf(const QString& pdfPath) {
    return FinancePrint::toPdf(FinancePrint::OtherEarningTemplate, printData(), pdfPath);
}

bool TfrmOtherEarning::eventFilter(QObject* watched, QEvent* event) {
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
    }
    return DocumentWindow::eventFilter(watched, event);
}
