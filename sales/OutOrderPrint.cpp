/*
 * Builds the name-to-text tables that fill the order and contract templates, taking header values
 * from the window's controls and line values from the document's rows. Print and PrintContract
 * give printForm a callback rather than ready data, so the tables are gathered from the current
 * state when the form is rendered. The contract template is edited in place through a modal text
 * dialog. ToTransport first pulls the header controls into the document, then fills a transport
 * record from them and from the client's row before opening the transport editor.
 */
#include "sales/OutOrderBill.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/SettlementLinks.h"
#include "core/widgets/TemplateRenderer.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>

// The sales order's printed forms (the order and the contract), the plain
// editor of the contract template, and the hand-over to a transport record.

using namespace HeaderKit;

namespace {
// Turns a UTF-8 literal into a QString; every key, caption and query below goes through it so the
// Chinese literals keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// File names given to printForm and, for the contract, to TemplatePrint::templatePath; renaming
// either changes which template file is opened.
const QString OrderTemplate = QStringLiteral("销售订单.frf");
const QString ContractTemplate = QStringLiteral("合同.frf");

} // namespace

// Starts from the window's common print variables and lets OrderControls add its own from the
// order total and total quantity. It then emits one row per line. The printed price is the unit
// price times the rebate: Uprice 10.00 with Rebate 0.9 prints 9.00. Money prints the stored
// TotMoney as it is, so the two columns are not recomputed against each other.
TemplateData TfrmOutOrderBill::orderPrintData() const {
    QHash<QString, QString> v = printVariables();
    m_order.addPrintVariables(v, m_doc.total(), m_doc.totalQuantity().toDouble());
    v[S("Remark")] = edtRemark->currentText();
    QList<QHash<QString, QString>> rows;
    for (const tagSaleSub& l : m_doc.lines.rows()) {
        QHash<QString, QString> row;
        row[S("ProductNo")] = l.ProductNO;
        row[S("ProductName")] = l.ProductName;
        row[S("specs")] = l.specs;
        row[S("CUnit")] = l.CUnit;
        row[S("PNumber")] = quantityText(l.Quantity.toDouble());
        row[S("ReCate")] = quantityText(l.Rebate.toDouble());
        row[S("Price")] = signedMoney(l.Uprice.times(l.Rebate));
        row[S("Taxbate")] = quantityText(l.TaxRate.toDouble());
        row[S("Money")] = signedMoney(l.TotMoney);
        row[S("HasSent")] = quantityText(l.FetchNum.toDouble());
        rows.append(row);
    }
    return MakeTemplateData(v, rows);
}

TemplateData TfrmOutOrderBill::contractPrintData() const {
    // The products' own remarks, in line order, make the contract's terms of quality.
    QString remarks;
    // One query object serves every line. A line whose product lookup fails or finds no row adds
    // nothing. Remarks are joined with no separator, so the remarks "A" and "B" print as "AB".
    DataQuery query(dmPublic->acnDB);
    for (const tagSaleSub& l : m_doc.lines.records()) {
        if (TdmPublic::ExecQuery(query, S("SELECT Remark FROM tabProduct WHERE ID = ?"),
                                 {l.Ductid.toLongLong()}, 1) &&
            !query.eof())
            remarks += query.text(0);
    }
    const QHash<QString, QString> contacts = partyContacts(clientId());
    QHash<QString, QString> v;
    const Money amount = m_doc.total();
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("hetong")] = dxcontract->text();
    // Transport mode and destination share one field, joined by a space; an empty mode still
    // leaves the leading space.
    v[S("yunshu")] = dxPingz->currentText() + S(" ") + m_order.edtGoWhere->text();
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("fktj")] = edtRemark->currentText();
    v[S("now")] = QDate::currentDate().toString(S("yyyy-MM-dd"));
    // Each contact is copied under its own key; a key missing from the client's contacts prints
    // empty, because QHash::value returns a default QString.
    for (const char* key : {"Tel", "Fax", "Bank", "BankNo", "ClientAdd"})
        v[S(key)] = contacts.value(S(key));
    v[S("pingzhi")] = remarks;
    QList<QHash<QString, QString>> rows;
    for (const tagSaleSub& l : m_doc.lines.rows()) {
        QHash<QString, QString> row;
        row[S("ductName")] = l.ProductName;
        row[S("Number")] = quantityText(l.Quantity.toDouble());
        row[S("Price")] = signedMoney(l.Uprice.times(l.Rebate));
        row[S("totMoney")] = signedMoney(l.TotMoney);
        rows.append(row);
    }
    return MakeTemplateData(v, rows);
}

void TfrmOutOrderBill::Print() {
    printForm(OrderTemplate, [this] { return orderPrintData(); });
}

void TfrmOutOrderBill::PrintContract() {
    printForm(ContractTemplate, [this] { return contractPrintData(); });
}

void TfrmOutOrderBill::DesignContract() {
    // Our templates are text files: the designer is a plain editor that saves
    // the file whole (a half-written template would break every later print).
    const QString path = TemplatePrint::templatePath(ContractTemplate);
    QFile file(path);
    // A missing or unopenable template returns silently, without showing the dialog.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QDialog dialog(this);
    dialog.setObjectName(S("frmContractDesign"));
    dialog.setWindowTitle(S("修改合同报表"));
    dialog.resize(760, 560);
    auto* layout = new QVBoxLayout(&dialog);
    // The whole file is read as UTF-8 and closed before the dialog runs, so the file is not held
    // open during editing.
    auto* text = new QPlainTextEdit(QString::fromUtf8(file.readAll()));
    text->setObjectName(S("templateText"));
    file.close();
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    // QSaveFile writes to a temporary file and replaces the template only on commit. A failure in
    // open, write or commit shows one warning and leaves the previous file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text->toPlainText().toUtf8()) < 0 ||
        !out.commit())
        Prompt::warning(S("报表模板文件保存失败!"));
}

void TfrmOutOrderBill::ToTransport() {
    // Stops silently when SettlementLinks::CheckRight(308) refuses; an order with no lines shows a
    // message instead.
    if (!SettlementLinks::CheckRight(308))
        return;
    if (m_doc.lines.rowCount() == 0) {
        Prompt::information(OutOrderText::NoRows);
        return;
    }
    // readHeader brings the controls into the document first, so the date, client and destination
    // used below are the ones on screen.
    readHeader();
    TranBillRec record;
    record.StoreID = S("0");
    record.RecDate = QDateTime(dateNo->date(), QTime());
    record.AcceptMan = pedtClnt->currentText();
    record.GoWhere = m_order.edtGoWhere->text();
    DataQuery query(dmPublic->acnDB);
    // Contact person and phone are taken only from a client row with CSFlag = 0; otherwise TranMan
    // and Tel stay empty.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT ManName, Phone FROM tabClient WHERE ID = ? AND CSFlag = 0"),
                             {clientId().toLongLong()}, 1) &&
        !query.eof()) {
        record.TranMan = query.text(0);
        record.Tel = query.text(1);
    }
    // The total quantity is written with two decimals, both into the record and as the editor's
    // separate count argument; lines of 3 and 2.5 give "5.50".
    const QString count = m_doc.totalQuantity().toString(2);
    record.GoodNum = count;
    SettlementLinks::OpenTransportEditor(record, count);
}
