/*
 * Runs the header-only window shared by the customer advance and the supplier prepayment bills,
 * passing values between its widgets and the RemainDocument it holds. The constructor lays out the
 * fields, hands the document to the base window with the save question, fills the pick lists and
 * starts a new bill. A new bill clears the document for today and leaves the number editable; a
 * loaded bill is shown with its number read-only. readHeader copies the widgets into the
 * document's header, and snapshot gives the field texts that the change test compares. The
 * document's RemainKind decides which party filter, which type list and which Enter behaviour
 * apply.
 */
#include "finance/RemainBill.h"

#include "core/documents/HeaderKit.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// A kind counts as the customer one only when its iflag equals AdvanceReceiptKind's. Every other
// kind, the prepayment included, takes the supplier branches.
bool isCustomerKind(const RemainKind& kind) {
    return kind.iflag == AdvanceReceiptKind().iflag;
}

} // namespace

TFrmRemain::TFrmRemain(QWidget* parent)
    : TfrmRemainBill(AdvanceReceiptKind(), S("预收款录入单"), S("预 收 款 录 入 单"),
                     S("选择客户:"), parent) {}

TFrmpayRemain::TFrmpayRemain(QWidget* parent)
    : TfrmRemainBill(PrepaymentKind(), S("预 付 款 录 入 单"), S("预 付 款 录 入 单"),
                     S("选择供应商:"), parent) {}

TfrmRemainBill::TfrmRemainBill(RemainKind kind, const QString& caption, const QString& heading,
                               const QString& partyLabel, QWidget* parent)
    : FinanceBillWindow(caption, S("RemainBill.frf"), parent), m_doc(*dmPublic, kind) {
    buildHeader(heading, partyLabel);
    standAsHeaderBill(m_doc, RemainText::SaveQuestion);
    loadPickLists();
    NewBill();
}

void TfrmRemainBill::buildHeader(const QString& heading, const QString& partyLabel) {
    QGridLayout* grid = headerGrid(heading, 4);
    edtNo = headerEdit("edtNo", 50);
    edtDate = headerDate("edtDate");
    edtCName = headerCombo("edtCName", true, 255);
    edtCType = headerCombo("edtCType", false);
    edtPayType = headerCombo("edtPayType", false);
    edtCurrency = headerAmount("edtCurrency");
    edtMan = headerCombo("edtMan", false);
    edtBillNo = headerEdit("edtBillNo", 50);
    edtRemark = headerEdit("edtRemark", 255);
    // Refills the party list whenever the party type changes. While loadPickLists rebuilds the
    // type list, this signal is blocked.
    connect(edtCType, &QComboBox::currentIndexChanged, this, [this] { LoadParties(); });

    grid->addWidget(new QLabel(partyLabel), 1, 0, 1, 4);
    using Field = RemainDocument::Field;
    layFields(grid, 2, 4,
              {{S("名称:"), edtCName, int(Field::Party)},
               {S("商户类型:"), edtCType, int(Field::PartyType)},
               {S("单号："), edtNo, int(Field::Number)},
               {S("日期："), edtDate},
               {S("付款方式："), edtPayType, int(Field::PayMode)},
               {S("金额："), edtCurrency, int(Field::Amount)},
               {S("业务员："), edtMan, int(Field::Man)},
               {S("票号："), edtBillNo},
               {S("备注："), edtRemark, 0, 3}});
}

void TfrmRemainBill::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    // Blocks currentIndexChanged so that adding each type does not run LoadParties once per item;
    // NewBill refills the parties once afterwards.
    const QSignalBlocker block(edtCType);
    edtCType->clear();
    if (isCustomerKind(m_doc.kind())) {
        if (TdmPublic::ExecQuery(query, S("SELECT id, CltName FROM tabCltType ORDER BY id"), {}, 1))
            for (; !query.eof(); query.next())
                edtCType->addItem(query.text(1), query.text(0));
    } else {
        // Only the supplier list gets this leading all-types entry, with data "-1". For customers,
        // index 0 is the first tabCltType row.
        edtCType->addItem(S("全部类型"), S("-1"));
        if (TdmPublic::ExecQuery(
                query,
                S("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 1 ORDER BY "
                  "RecordID"),
                {}, 1))
            for (; !query.eof(); query.next())
                edtCType->addItem(query.text(1), query.text(0));
    }
    edtPayType->clear();
    if (TdmPublic::ExecQuery(
            query, S("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY RecordID"),
            {}, 1))
        for (; !query.eof(); query.next())
            edtPayType->addItem(query.text(1), query.text(0));
    edtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManID, ManName FROM tabMan ORDER BY ManName"), {}, 1))
        for (; !query.eof(); query.next())
            edtMan->addItem(query.text(1), query.text(0));
}

void TfrmRemainBill::LoadParties() {
    const RemainKind& kind = m_doc.kind();
    const int type = edtCType->currentIndex();
    QString sql = S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = ?");
    QVariantList values{kind.csFlag};
    // The first entry lists every party of the kind; any other entry its own type and the
    // default party.
    if (type > 0) {
        if (isCustomerKind(kind)) {
            sql += S(" AND (classID = ? OR ID = ?)");
            // For customers the filter uses the chosen item's data, the tabCltType id. The default
            // party is always kept in the list through the OR.
            values << LedgerSupport::idValue(edtCType->currentData().toString())
                   << kind.defaultParty;
        } else {
            sql += S(" AND (TypeID = ? OR ID = ?)");
            // For suppliers the filter uses the position minus one, not the item's data: index 2
            // filters on TypeID = 1.
            values << type - 1 << kind.defaultParty;
        }
    }
    sql += S(" ORDER BY ID");
    edtCName->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, sql, values, 1))
        for (; !query.eof(); query.next())
            edtCName->addItem(query.text(1), query.text(0));
    // Selects the first party, or nothing when the query returned no rows.
    edtCName->setCurrentIndex(edtCName->count() > 0 ? 0 : -1);
}

QString TfrmRemainBill::partyId() const {
    // The typed text must match a listed name exactly. Text that names no listed party gives an
    // empty ID rather than the current item's ID.
    const int index = edtCName->findText(edtCName->currentText(), Qt::MatchExactly);
    return index >= 0 ? edtCName->itemData(index).toString() : QString();
}

bool TfrmRemainBill::FindParty() {
    // When the search finds no party, focus stays in the party field and the result is false.
    if (!HeaderKit::searchList(edtCName))
        return false;
    edtNo->setFocus();
    return true;
}

void TfrmRemainBill::NewBill() {
    for (QComboBox* box : {edtCType, edtPayType, edtMan})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    LoadParties();
    // clear() proposes the number and the date that the next lines put on screen.
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    edtNo->setText(m_doc.header.RemainNo);
    edtNo->setReadOnly(false);
    edtDate->setDate(m_doc.header.RemTime);
    edtCurrency->setText(S("0"));
    edtBillNo->clear();
    edtRemark->clear();
    setStatusText(S("状态: 新建结余款录入单"));
    // The snapshot is taken last, so the values just filled in do not count as a change.
    controller().takeSnapshot();
}

void TfrmRemainBill::showLoaded() {
    controller().setState(DocumentState::Saved);
    placeSerial(m_doc.header.WholeNo);
    showHeader();
    // Taken after showHeader, so a freshly loaded bill compares as unchanged.
    controller().takeSnapshot();
}

void TfrmRemainBill::showHeader() {
    const RemainHeader& h = m_doc.header;
    edtNo->setText(h.RemainNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(h.RemTime);
    // A party the type filter hides brings back the list of every party.
    if (edtCName->findData(h.ClientID) < 0 && edtCType->count() > 0)
        edtCType->setCurrentIndex(0);
    // Checked again because resetting the type may already have refilled the list through the
    // signal. When the index was already 0, no signal came and the refill happens here.
    if (edtCName->findData(h.ClientID) < 0)
        LoadParties();
    chooseKey(edtCName, h.ClientID);
    chooseKey(edtPayType, h.PayModeID);
    chooseKey(edtMan, h.ManID);
    edtCurrency->setText(h.RecNum.toEditText());
    edtBillNo->setText(h.BillNo);
    edtRemark->setText(h.Remark);
}

void TfrmRemainBill::readHeader() {
    RemainHeader& h = m_doc.header;
    h.RemainNo = edtNo->text().trimmed();
    h.RemTime = edtDate->date();
    h.ClientID = partyId();
    h.PayModeID = chosenKey(edtPayType);
    h.RecNum = typedAmount(edtCurrency);
    h.ManID = chosenKey(edtMan);
    h.BillNo = edtBillNo->text();
    h.Remark = edtRemark->text();
    // False only when the type list is empty (index -1).
    m_doc.partyTypeChosen = edtCType->currentIndex() >= 0;
}

DocumentSnapshot TfrmRemainBill::snapshot() const {
    DocumentSnapshot s;
    // The amount is stored as a parsed value with four decimals, so "10" and "10.00" compare
    // equal. Party, pay mode and salesman are compared by text or index, not by ID.
    s.header = {edtNo->text(),
                edtDate->date().toString(Qt::ISODate),
                typedAmount(edtCurrency).toString(4),
                edtBillNo->text(),
                edtCName->currentText(),
                QString::number(edtPayType->currentIndex()),
                QString::number(edtMan->currentIndex()),
                edtRemark->text()};
    return s;
}

TemplateData TfrmRemainBill::printData() const {
    // The printed sum is rounded to two decimals and the date uses the yyyy-MM-dd form.
    return printForm({{S("Man"), edtMan->currentText()},
                      {S("mDate"), edtDate->date().toString(S("yyyy-MM-dd"))},
                      {S("RemainNo"), edtNo->text()},
                      {S("payMode"), edtPayType->currentText()},
                      {S("ClientName"), edtCName->currentText()},
                      {S("cType"), edtCType->currentText()},
                      {S("Remark"), edtRemark->text()},
                      {S("BillNo"), edtBillNo->text()},
                      {S("mSum"), typedAmount(edtCurrency).toString(2)}});
}

bool TfrmRemainBill::headerKey(QObject* watched, QKeyEvent* key) {
    // Covers both the combo and its line edit, because the editable combo's line edit receives the
    // keystrokes.
    const bool inParty = watched == edtCName || watched == edtCName->lineEdit();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The advance receipt looks the party up from every field; the prepayment moves on.
        if (inParty || isCustomerKind(m_doc.kind()))
            FindParty();
        else
            focusNextPrevChild(true);
        // Enter and Return are always consumed. Other keys reach the base handler only on the
        // prepayment.
        return true;
    }
    // "+" steps back on the prepayment only.
    return !isCustomerKind(m_doc.kind()) && FinanceBillWindow::headerKey(watched, key);
}
