/*
 * This file builds and runs the bank transfer window, which reads and writes a transfer bill. It
 * lays out eight header fields and fills the account and handler pick lists from tabBank and
 * tabMan. It then moves values between those widgets and m_doc. NewBill clears the document and
 * shows its proposed number as editable. showLoaded shows a stored bill with a read-only number.
 * readHeader copies the widgets into the header. snapshot and printData read the widgets directly,
 * so they reflect unsaved edits.
 */
#include "finance/InOutBank.h"

#include "core/documents/HeaderKit.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmInOutBank::TfrmInOutBank(QWidget* parent)
    : FinanceBillWindow(S("银行存取款"), S("银行存取款.frf"), parent), m_doc(*dmPublic) {
    setObjectName(S("frmInOutBank"));
    buildHeader();
    // A transfer has no lines: the header stands at the top.
    standAsHeaderBill(m_doc, InOutBankText::SaveQuestion);
    loadPickLists();
    NewBill();
}

void TfrmInOutBank::buildHeader() {
    QGridLayout* grid = headerGrid(S("银 行 存 取 款 单"), 4);
    edtNo = headerEdit("edtNo", 50);
    edtDate = headerDate("edtDate");
    edtCurrency = headerAmount("edtCurrency");
    edtBillNo = headerEdit("edtBillNo", 50);
    pedtOutBank = headerCombo("pedtOutBank", false);
    pedtInBank = headerCombo("pedtInBank", false);
    pedtMan = headerCombo("pedtMan", true);
    edtRemark = headerEdit("edtRemark", 50);

    using Field = InOutBankDocument::Field;
    // Fields given a third value are tied to a document Field, the one a refusal can point at.
    // Date, ticket number, handler and remark have none.
    layFields(grid, 1, 4,
              {{S("单号："), edtNo, int(Field::Number)},
               {S("日期："), edtDate},
               {S("金额："), edtCurrency, int(Field::Amount)},
               {S("票号："), edtBillNo},
               {S("转出账户："), pedtOutBank, int(Field::OutBank)},
               {S("转入账户："), pedtInBank, int(Field::InBank)},
               {S("经办人："), pedtMan},
               {S("备注："), edtRemark}});
}

void TfrmInOutBank::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    pedtOutBank->clear();
    pedtInBank->clear();
    // Each bank goes into both combos with its name shown and its ID as item data, so chosenKey
    // and findData work on IDs. Both lists share one order.
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next()) {
            pedtOutBank->addItem(query.text(1), query.text(0));
            pedtInBank->addItem(query.text(1), query.text(0));
        }
    pedtMan->clear();
    // The handler list holds names only; the header stores the chosen text as ManID.
    if (TdmPublic::ExecQuery(query, S("SELECT ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMan->addItem(query.text(0));
    // None of the three is chosen when the window opens.
    pedtOutBank->setCurrentIndex(-1);
    pedtInBank->setCurrentIndex(-1);
    pedtMan->setCurrentIndex(-1);
    // Clearing the index alone can leave text in the editable handler box, so the text is emptied
    // as well.
    pedtMan->setEditText(QString());
}

void TfrmInOutBank::NewBill() {
    // clear carries the last chosen accounts and handler into the new bill. The combos are not
    // touched here, so they keep showing those choices.
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    // Only a new bill's number is editable; showHeader locks it.
    edtNo->setText(m_doc.header.InOutNo);
    edtNo->setReadOnly(false);
    edtDate->setDate(m_doc.header.InOutDate);
    edtCurrency->setText(S("0"));
    edtBillNo->clear();
    edtRemark->clear();
    setStatusText(S("状态: 新建银行存取款单"));
    // The snapshot is taken after every field is set, so a fresh bill starts out unchanged.
    controller().takeSnapshot();
}

void TfrmInOutBank::showLoaded() {
    controller().setState(DocumentState::Saved);
    placeSerial(m_doc.header.WholeNo);
    showHeader();
    controller().takeSnapshot();
}

void TfrmInOutBank::showHeader() {
    const InOutBankHeader& h = m_doc.header;
    edtNo->setText(h.InOutNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(h.InOutDate);
    edtCurrency->setText(h.InOutSum.toEditText());
    edtBillNo->setText(h.BillNo);
    // findData returns -1 for an account ID no longer in tabBank, which leaves that combo with no
    // choice.
    pedtOutBank->setCurrentIndex(pedtOutBank->findData(h.OutBankID));
    pedtInBank->setCurrentIndex(pedtInBank->findData(h.InBankID));
    // The stored handler name is shown as text even when it is not in the list.
    pedtMan->setEditText(h.ManID);
    edtRemark->setText(h.Remark);
}

void TfrmInOutBank::readHeader() {
    InOutBankHeader& h = m_doc.header;
    h.InOutNo = edtNo->text().trimmed();
    h.InOutDate = edtDate->date();
    h.InOutSum = typedAmount(edtCurrency);
    h.BillNo = edtBillNo->text();
    h.OutBankID = chosenKey(pedtOutBank);
    h.InBankID = chosenKey(pedtInBank);
    h.ManID = pedtMan->currentText();
    h.Remark = edtRemark->text();
}

DocumentSnapshot TfrmInOutBank::snapshot() const {
    DocumentSnapshot s;
    // The snapshot records what the user sees: accounts as combo indexes, the date as ISO text,
    // the other fields as text. A widget not listed here does not enter the snapshot.
    s.header = {edtNo->text(),
                edtDate->date().toString(Qt::ISODate),
                edtCurrency->text(),
                edtBillNo->text(),
                QString::number(pedtOutBank->currentIndex()),
                QString::number(pedtInBank->currentIndex()),
                pedtMan->currentText(),
                edtRemark->text()};
    return s;
}

TemplateData TfrmInOutBank::printData() const {
    // printData reads the widgets, not m_doc, so a preview prints edits that are not yet saved.
    // The maker is the current account CurAcct.
    return printForm({{S("Man"), pedtMan->currentText()},
                      {S("InOutDate"), edtDate->date().toString(S("yyyy-MM-dd"))},
                      {S("InOutNo"), edtNo->text()},
                      {S("Remark"), edtRemark->text()},
                      {S("OutBank"), pedtOutBank->currentText()},
                      {S("InBank"), pedtInBank->currentText()},
                      {S("Maker"), CurAcct},
                      {S("BillNo"), edtBillNo->text()},
                      {S("InOutSum"), HeaderKit::signedMoney(typedAmount(edtCurrency))}});
}
