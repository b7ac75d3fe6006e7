/*
 * The window for other-income and expense bills, built on EarningBillWindow around an
 * OtherEarningDocument. It builds the header widgets, fills the combo boxes from their tables, and
 * moves values between the widgets and `m_doc.header`: readHeader copies widgets into the header,
 * and showHeader does the reverse after a load. `m_position` holds the bill that paging steps
 * from; a load sets it to the loaded ID, and SetKind resets it. Each new or loaded bill ends with
 * takeSnapshot, so that later edits can be told apart from the shown state.
 */
#include "finance/OtherEarning.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "finance/EarningEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Turns a UTF-8 literal into a QString for the Chinese texts and SQL.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Chooses the entry of that text; nothing when none has it.
void selectText(QComboBox* box, const QString& text) {
    // MatchFixedString compares case-insensitively; a miss yields -1, which clears the selection.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

} // namespace

// The pick lists are filled before NewBill, so that its index resets find entries. A negative
// paging direction loads the prior bill and any other value loads the next, both from
// `m_position`. A finished delete starts a new bill.
TfrmOtherEarning::TfrmOtherEarning(QWidget* parent)
    : EarningBillWindow(S("其他收入"), S("其它收支.frf"), parent), m_doc(*dmPublic, 1) {
    setObjectName(S("frmOtherEarning"));
    buildHeader();
    FinanceCommandNames names;
    names.typesKey = QKeySequence(S("Ctrl+Z"));
    buildCommands(names);
    lineGrid()->setObjectName(S("tlEarning"));
    setTotalField(edtCurrency);

    bindSave(m_doc, OtherEarningText::SaveQuestion);
    controller().setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? OtherEarningFind::Prior : OtherEarningFind::Next,
                        m_position);
    });
    controller().setDeleteAction(m_doc.deleteAction([this] { NewBill(); }));

    loadTypeNames();
    loadPickLists();
    NewBill();
}

// The base class's editor is used when it has one; otherwise a TFrmEarningEdit is made.
QWidget* TfrmOtherEarning::createLineEditor() {
    if (QWidget* editor = EarningBillWindow::createLineEditor())
        return editor;
    return new TFrmEarningEdit(this);
}

void TfrmOtherEarning::buildHeader() {
    QGridLayout* grid = headerGrid(S("其 他 收 入"), 6);
    headingLabel()->setObjectName(S("lblTital"));

    edtNo = headerEdit("edtNo", 50);
    edtDate = headerDate("edtDate");
    CbbEarnMothed = headerCombo("CbbEarnMothed", false);
    CbbEarnGoWhere = headerCombo("CbbEarnGoWhere", false);
    pedtMan = headerCombo("pedtMan", false);
    pedtClnt = headerCombo("pedtClnt", false);
    pedtName = headerCombo("pedtName", false);
    dxOpetType = headerCombo("dxOpetType", true, 255);
    edtBillNo = headerEdit("edtBillNo", 50);
    edtRemark = headerEdit("edtRemark", 255);
    edtCurrency = headerEdit("edtCurrency", 30);
    // Read-only because it is the total field, showing the lines' sum.
    edtCurrency->setReadOnly(true);
    lblPayMode = new QLabel(S("收款方式："));
    lblDirect = new QLabel(S("收款去向："));

    using Field = OtherEarningDocument::Field;
    // Payment mode and account use their own labels, so SetKind can switch them between the income
    // and expense wording.
    layFields(grid, 1, 6,
              {{S("单    号："), edtNo, int(Field::Number)},
               {S("日    期："), edtDate},
               {S("金    额："), edtCurrency},
               {QString(), CbbEarnMothed, int(Field::PayMode), 1, lblPayMode},
               {QString(), CbbEarnGoWhere, int(Field::Account), 1, lblDirect},
               {S("经 办 人："), pedtMan, int(Field::Man)},
               {S("选择商户:"), pedtClnt},
               {S("相关部门："), pedtName},
               {S("业务类型："), dxOpetType},
               {S("票    号："), edtBillNo},
               {S("备    注："), edtRemark, 0, 3}});
}

void TfrmOtherEarning::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    // Each item shows column 1 and carries column 0 as its key. A leading blank item carries "-1".
    // When the query fails, only that blank item remains. The first item is chosen, or none when
    // the box is empty. A single query object is reused for every list.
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
    HeaderKit::fillCodes(dxOpetType, 9, true);
}

// Any kind other than 1 becomes 0, the expense kind; for example, 2 opens an expense. The title,
// heading and both labels follow the kind.
void TfrmOtherEarning::SetKind(int kind) {
    m_doc.setKind(kind == 1 ? 1 : 0);
    const bool income = m_doc.kind() == 1;
    setWindowTitle(income ? S("其他收入") : S("费用开支"));
    headingLabel()->setText(income ? S("其 他 收 入") : S("费 用 开 支"));
    lblPayMode->setText(income ? S("收款方式：") : S("付款方式："));
    lblDirect->setText(income ? S("收款去向：") : S("付款来源："));
    if (m_doc.isNew)
        showNewStatus();
    m_position = m_doc.firstPosition();
}

void TfrmOtherEarning::showNewStatus() {
    setStatusText(m_doc.kind() == 1 ? S("状态: 新建其它收入") : S("状态: 新建费用开支"));
}

// The document is cleared with today's date, and the widgets then take its proposed number and
// date. Payment mode and account keep their choice; the other four boxes return to their first
// item, which is blank for client and department.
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
    // The snapshot comes last, so that the fresh bill counts as unchanged.
    controller().takeSnapshot();
}

bool TfrmOtherEarning::loadBill(OtherEarningFind find, const QString& key) {
    const bool found = m_doc.load(find, key);
    if (found)
        showLoaded();
    // A snapshot is taken even when nothing was found; on a hit showLoaded has already taken one.
    controller().takeSnapshot();
    return found;
}

bool TfrmOtherEarning::LoadBillByNo(const QString& number) {
    const bool found = EarningBillWindow::LoadBillByNo(number);
    // After a lookup by number, paging is enabled in both directions.
    if (found)
        controller().setPaging(true, true);
    return found;
}

void TfrmOtherEarning::showLoaded() {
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
    // A stored bill's number cannot be edited.
    edtNo->setReadOnly(true);
    edtDate->setDate(h.eDate);
    chooseKey(CbbEarnMothed, h.PayModeID);
    chooseKey(CbbEarnGoWhere, h.goWhere);
    chooseKey(pedtMan, h.ManID);
    chooseKey(pedtClnt, h.CltId);
    selectText(pedtName, h.pedtName);
    // The type is looked up by text and then also set as edit text, so a type missing from the
    // list still shows.
    dxOpetType->setCurrentIndex(dxOpetType->findText(h.dxOpetType, Qt::MatchFixedString));
    dxOpetType->setEditText(h.dxOpetType);
    edtBillNo->setText(h.ContractNo);
    edtRemark->setText(h.remark);
}

void TfrmOtherEarning::readHeader() {
    OtherEarningHeader& h = m_doc.header;
    h.earningNo = edtNo->text().trimmed();
    h.eDate = edtDate->date();
    h.PayModeID = chosenKey(CbbEarnMothed);
    h.goWhere = chosenKey(CbbEarnGoWhere);
    h.ManID = chosenKey(pedtMan);
    // With no selection the client is "0"; choosing the blank first item gives its key, "-1".
    h.CltId = pedtClnt->currentIndex() >= 0 ? chosenKey(pedtClnt) : S("0");
    // Index 0 is the blank entry, so it stores an empty department.
    h.pedtName = pedtName->currentIndex() > 0 ? pedtName->currentText() : QString();
    h.dxOpetType = dxOpetType->currentText();
    h.ContractNo = edtBillNo->text();
    h.remark = edtRemark->text();
}

void TfrmOtherEarning::SetHeader(const HeadMsg& msg) {
    const int client = pedtClnt->findData(msg.ClientID);
    // An unknown client falls back to the first entry.
    pedtClnt->setCurrentIndex(client >= 0 ? client : (pedtClnt->count() > 0 ? 0 : -1));
    dxOpetType->setEditText(msg.OpetType);
    edtBillNo->setText(msg.BillNo);
    selectText(CbbEarnMothed, msg.PayMode);
    // Empty values leave the account, department and handler as they are.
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
    // Combo boxes enter by index, the editable type by its text, and the total as a two-decimal
    // string.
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
    s.rows = lineSnapshot();
    return s;
}

void TfrmOtherEarning::DeleteBill() {
    // An unsaved bill has nothing stored, so it is neither asked about nor deleted.
    if (m_doc.isNew)
        return;
    if (!Prompt::askYesNo(m_doc.journalRemark()))
        return;
    controller().deleteDocument();
}

TemplateData TfrmOtherEarning::printData() const {
    const bool income = m_doc.kind() == 1;
    const Money total = m_doc.total();
    // Payment mode and direction are printed after their current labels, so the printed wording
    // follows the kind.
    return printForm({{S("EarningNo"), edtNo->text()},
                      {S("EarnOR"), income ? S("其它收入") : S("费用开支")},
                      {S("EarningTime"), edtDate->date().toString(S("yyyy-MM-dd"))},
                      {S("NO"), edtBillNo->text()},
                      {S("EarnMothed"), lblPayMode->text() + CbbEarnMothed->currentText()},
                      {S("GoWhere"), lblDirect->text() + CbbEarnGoWhere->currentText()},
                      {S("man"), pedtMan->currentText()},
                      {S("TolMoney"), HeaderKit::signedMoney(total)},
                      {S("RMBMoney"), MoneyToCapitals(total)},
                      {S("Remark"), edtRemark->text()}},
                     linePrintRows());
}

bool TfrmOtherEarning::AddClaimLine(qint64 claimId, const QString& typeId, Money amount,
                                    const QString& remark) {
    const QString claim = QString::number(claimId);
    // A claim already on a live line is refused; one on a deleted line may be added again. For
    // example, claim 42 on a new line returns false.
    for (const EarnSub& line : m_doc.lines.records()) {
        if (line.ClaimID == claim && line.EditState != LineState::Deleted)
            return false;
    }
    AddLine(LineState::New, typeId, amount, remark);
    // AddLine appends, so the last record is the new line, and it gets the claim.
    m_doc.lines.records().last().ClaimID = claim;
    return true;
}
