/*
 * Builds the purchase-return window on the shared stock bill frame and turns the window's return
 * into print data. Design() gives the frame its labels, hints, hidden fields and a factory for
 * ComeInBackDocument. The constructor then fills the payment-mode and refund-account lists, places
 * the account combo in the header grid, renames the order-number column and adds the window's own
 * commands. The document calls back through readControls and shown: one pulls the account,
 * warehouse name and warehouse from the widgets, the other shows the account after a clear or a
 * load. Print data is read from the widgets and the document's lines into a TemplateData, which is
 * previewed or written to a PDF.
 */
#include "stock/ComeInBackBill.h"

#include "core/documents/LineGrid.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/TemplateRenderer.h"
#include "stock/ComeInBackRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <memory>

namespace {

// Decodes a UTF-8 literal, so the Chinese texts of this file reach QString intact.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The part before the semicolon formats positive amounts and the part after formats negative ones,
// so a negative amount shows a minus before the currency sign.
const QString AmountMask = QStringLiteral("￥,0.00;-￥,0.00");

QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

} // namespace

// Everything the shared frame needs to know about this member. The frame builds its widgets from
// it before the constructor body runs, which is why pedtMode, edtContract and the PaintBox grid
// already exist there.
StockFrameDesign TfrmComeInBackBill::Design() {
    StockFrameDesign design;
    design.kind = &ComeInBackKind();
    // The frame owns the document through the base type. backDocument's static_cast is valid only
    // because this factory always makes a ComeInBackDocument.
    design.makeDocument = [](TdmPublic& dm) -> std::unique_ptr<StockBillDocument> {
        return std::make_unique<ComeInBackDocument>(dm);
    };
    design.objectName = S("frmComeInBackBill");
    design.caption = S("进货退货");
    design.title = S("进 货 退 货");
    // Each pair is a widget's object name and the caption it gets.
    design.labels = {{S("lblSupply"), S("选择供应商:")}, {S("pedtSupply"), S("名称:")},
                     {S("edtNo"), S("退货单号:")},       {S("pedtPlace"), S("退出仓库:")},
                     {S("CurreyEdt"), S("收款金额:")},   {S("pedtMode"), S("收款方式:")},
                     {S("dateNo"), S("退货日期:")},      {S("edtContract"), S("票号:")}};
    design.hiddenFields = {S("edRecDate")};
    design.hiddenColumns = {ColReturned};
    design.editorMode = 3;
    design.placeOnNewLine = true;
    design.statusNew = S("状态: 新建进货退货单");
    design.newHint = S("新建进货退货单(Ctrl+N)");
    design.saveHint = S("确认进货退货单(Ctrl+S)");
    design.retryHint = S("进货退货单重置(Ctrl+Z)");
    design.deleteHint = S("进货退货单删除 (DEL)");
    design.lineWord = S("退货明细记录");
    design.deleteQuestion = S("是否确认删除进货退货单号为: %1 的记录?");
    design.deleteLineQuestion = S("是否确认删除从仓库 [%1] 退货商品 [%2] 的记录?");
    design.deleteLineNamesSpecs = true;
    return design;
}

// NewBill runs last, after the account list, the callbacks and the commands exist, so showAccount
// can select the first account for the new bill.
TfrmComeInBackBill::TfrmComeInBackBill(QWidget* parent) : StockBillFrame(Design(), parent) {
    cboxFinFlag->setText(S("退款转入结余款"));
    // The ticket number's column holds 50 characters.
    edtContract->setMaxLength(50);
    DataQuery query(dmPublic->acnDB);
    pedtMode->clear();
    // Payment modes are the MyCode texts of tabGramCode rows with TypeID 2, in RecordID order. A
    // failed read leaves the list empty and the window still opens.
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMode->addItem(query.text(0));
    lblDirect = new QLabel(ComeInBackText::AccountLabel);
    pedtDirect = new QComboBox;
    pedtDirect->setObjectName(S("pedtDirect"));
    // Accounts are shown by bank name and carry their ID as item data. readControls and
    // showAccount work through that data, so an account is identified by its ID, not by its row.
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtDirect->addItem(query.text(1), query.text(0));
    // The account takes the place of the due date, which a return has not.
    if (auto* paint = findChild<QWidget*>(S("PaintBox")))
        if (auto* grid = qobject_cast<QGridLayout*>(paint->layout())) {
            // Row 3, columns 6 and 7 of the PaintBox grid. Without a PaintBox widget or a grid
            // layout, the label and combo are created but not placed.
            grid->addWidget(lblDirect, 3, 6);
            grid->addWidget(pedtDirect, 3, 7);
        }
    // The captions are copied from the model's current headers so that only the order-number
    // column changes its title, because setColumns takes the whole list.
    QStringList captions;
    for (int column = 0; column < StockFrameColumnCount; ++column)
        captions << lineGrid()
                        ->lineModel()
                        ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                        .toString();
    captions[ColOrderNo] = S("入库单号");
    lineGrid()->setColumns(captions);
    lineGrid()->setColumnHidden(ColItem, false);

    ComeInBackDocument& doc = backDocument();
    // The document has no widgets of its own. These hooks let it read the chosen account and
    // warehouse before a check or save, and reset the account combo whenever it clears or loads.
    doc.readControls = [this] { readControls(); };
    doc.shown = [this] { showAccount(); };

    addMemberCommand(S("tbCheck"), S("检验"), S("进货退货单正确性检验"), CommandUse::Editing,
                     [this] {
                         // Only a pass is reported here. A failed check has already shown the
                         // document's warning or its list of shortages.
                         if (CheckStock())
                             Prompt::information(ComeInBackText::CheckPassed);
                     });
    addMemberCommand(S("tbSelComeIn"), S("选择入库单"), S("选择入库单..."), CommandUse::Editing,
                     [this] { SelectReceipt(); });
    addMemberCommand(S("tbQryClient"), S("供应商资料"), S("查看供应商资料..."), CommandUse::Editing,
                     [this] { ShowSupplierCard(); });
    addMemberCommand(S("ToolButton6"), S("特价商品"), S("供应商特价商品"), CommandUse::Editing,
                     [this] { SelectSpecialPrices(); });
    updateCommands();
    NewBill();
}

ComeInBackDocument& TfrmComeInBackBill::backDocument() {
    // Valid because Design's factory always creates a ComeInBackDocument.
    return static_cast<ComeInBackDocument&>(document());
}

void TfrmComeInBackBill::readControls() {
    ComeInBackDocument& doc = backDocument();
    // With no account selected (index -1) BankID is empty, and headerRefusal then refuses the
    // save.
    doc.BankID = pedtDirect->currentIndex() >= 0 ? pedtDirect->currentData().toString() : QString();
    doc.PlaceName = pedtPlace->currentText();
    doc.header.PlaceID = PlaceID();
}

QStringList TfrmComeInBackBill::memberSnapshot() const {
    // The account's row index, as text, joins the frame's change test. Before pedtDirect exists it
    // contributes an empty string.
    return {pedtDirect ? QString::number(pedtDirect->currentIndex()) : QString()};
}

Money TfrmComeInBackBill::shownAmount() const {
    return static_cast<const ComeInBackDocument&>(document()).storedAmount();
}

// A new bill selects the first account, or none when the list is empty. A loaded bill selects its
// stored account. An empty BankID, or one that is not in the list, gives index -1 because findData
// returns -1.
void TfrmComeInBackBill::showAccount() {
    if (!pedtDirect)
        return;
    const ComeInBackDocument& doc = backDocument();
    if (doc.isNew)
        pedtDirect->setCurrentIndex(pedtDirect->count() > 0 ? 0 : -1);
    else
        pedtDirect->setCurrentIndex(doc.BankID.isEmpty() ? -1 : pedtDirect->findData(doc.BankID));
}

bool TfrmComeInBackBill::CheckStock() {
    // Reads the widgets first, so the check uses the warehouse chosen now and not the one from the
    // last load or save.
    readControls();
    return backDocument().CheckStock();
}

void TfrmComeInBackBill::SelectReceipt() {
    TfrmSalePrompt prompt(this);
    // Lists the supplier's receipts. When the list cannot be filled, no picker is shown.
    if (!prompt.ShowPickList(2, SupplierID()))
        return;
    if (ModalRunner::exec(prompt) != QDialog::Accepted || prompt.SelID.isEmpty())
        return;
    // An empty place means nothing was drawn: the receipt was already drawn, could not be read, or
    // its lines failed to come over.
    const QString place = backDocument().drawReceipt(prompt.SelID, prompt.SelNo);
    if (place.isEmpty())
        return;
    // The goods leave from where the receipt put them.
    pedtPlace->setCurrentIndex(pedtPlace->findData(place));
    // The header takes the warehouse directly, so RefreshLines and the later checks use it even
    // before readControls runs again.
    backDocument().header.PlaceID = place;
    RefreshLines();
}

void TfrmComeInBackBill::SelectSpecialPrices() {
    const QString picker = S("TfrmSelDuctPrice");
    // The picker is looked up by class name. Without it, the main window (when there is one)
    // reports the feature as not provided.
    if (!WindowRegistry::has(picker)) {
        if (frmMain)
            frmMain->ShowNotProvided();
        return;
    }
    // The unique_ptr owns the picker, so the picker is destroyed when this method returns.
    std::unique_ptr<QWidget> window(WindowRegistry::create(picker, this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog)
        return;
    // Chosen rows come back through AddLine, each placed on a batch.
    ChildWindows::invoke(dialog, S("LoadClientPrices"),
                         {6, SupplierID(), pedtSupply->currentText()});
    ModalRunner::exec(*dialog);
}

void TfrmComeInBackBill::ShowSupplierCard() {
    TfrmSalePrompt prompt(this);
    // The card is opened in mode 1 for the chosen supplier.
    prompt.ShowClientInfo(SupplierID(), 1);
    ModalRunner::exec(prompt);
}

QHash<QString, QString> TfrmComeInBackBill::backPrintVariables() const {
    QHash<QString, QString> v;
    // Only a four-entry contact list (phone, fax, contact, zip) is used; any other size prints
    // four empty fields. This keeps the indexes 0 to 3 below in range.
    const QStringList contact = supplierContact().size() == 4
                                    ? supplierContact()
                                    : QStringList{QString(), QString(), QString(), QString()};
    const auto& doc = static_cast<const ComeInBackDocument&>(document());
    // The stored refund carries a negative sign, so abs prints it as a positive sum. The
    // capital-letter amount uses the same value.
    const Money amount = doc.storedAmount().abs();
    v[S("ClientName")] = pedtSupply->currentText();
    v[S("Tel")] = contact[0];
    v[S("Fax")] = contact[1];
    v[S("Who")] = contact[2];
    v[S("Zip")] = contact[3];
    v[S("ComeInBackNo")] = edtNo->text();
    v[S("PayMode")] = pedtMode->currentText();
    v[S("PlaceName")] = pedtPlace->currentText();
    v[S("SaleTime")] = dateNo->text();
    v[S("ContractNo")] = edtContract->text();
    v[S("Direct")] = pedtDirect->currentText();
    v[S("TolMoney")] = DisplayFormat::format(AmountMask, amount);
    v[S("TolNum")] = quantityText(doc.totalQuantity());
    v[S("Maker")] = CurAcct;
    v[S("Remark")] = edtRemark->text();
    v[S("ManName")] = dxpedtMan->currentText();
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    return v;
}

// Produces one print row per line of lines.rows(), in grid order. Return lines hold negative
// quantities and money, so fabs and abs print them positive.
QList<QHash<QString, QString>> TfrmComeInBackBill::backPrintRows() const {
    QList<QHash<QString, QString>> rows;
    for (const StoreDuctRecord& r : document().lines.rows()) {
        QHash<QString, QString> row;
        row[S("ProductNo")] = r.ProductNO;
        row[S("ProductName")] = r.ProductName;
        row[S("specs")] = r.specs;
        row[S("CUnit")] = r.CUnit;
        row[S("PNumber")] = quantityText(std::fabs(r.Snumber));
        row[S("OrDerNO")] = r.PriorNo;
        row[S("Price")] = DisplayFormat::format(AmountMask, r.Uprice);
        // The tax rate prints in the quantity format.
        row[S("Taxbate")] = quantityText(r.TaxRate.toDouble());
        row[S("Money")] = DisplayFormat::format(AmountMask, r.TotMoney.abs());
        rows.append(row);
    }
    return rows;
}

TemplateData ComeInBackPrintData(TfrmComeInBackBill& bill) {
    // The supplier's phone, fax and contact as they are now.
    bill.LoadSupplierContact();
    TemplateData data;
    const QHash<QString, QString> common = bill.backPrintVariables();
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        data.common.set(it.key(), it.value());
    for (const QHash<QString, QString>& row : bill.backPrintRows()) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        data.records.append(record);
    }
    return data;
}

bool ComeInBackToPdf(TfrmComeInBackBill& bill, const QString& pdfPath) {
    // Gives writePdf's result: false when the PDF could not be written.
    return TemplatePrint::writePdf(TemplatePrint::templatePath(ComeInBackTemplate),
                                   ComeInBackPrintData(bill), pdfPath);
}

void TfrmComeInBackBill::Print() {
    // Nothing is built or previewed while no printer is ready.
    if (!PrinterReady())
        return;
    TemplatePrint::preview(TemplatePrint::templatePath(ComeInBackTemplate),
                           ComeInBackPrintData(*this), this);
}
