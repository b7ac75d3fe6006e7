/*
 * The bill-of-materials window: a paged header of number, name, finished product and remark over a
 * grid of material lines, kept in TabGroupMaterial and paged by WholeNo. TfrmPM shows and edits;
 * its PMBillDocument holds the header and lines and supplies the save and delete actions, while
 * the frame's controller tracks the state and the snapshots. Line edits go through a modal
 * TfrmMaterialInput, which calls back AddLine or ChangeLine, and each of those redraws the grid
 * through ShowLines. NewBill and showStored each end with takeSnapshot, so the controller's
 * baseline matches what is on screen.
 */
#include "production/PMBill.h"

#include "core/documents/LineGrid.h"
#include "core/pickers/ProductPickers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Turns UTF-8 literals into QString so the Chinese captions keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Column positions follow the setColumns order; ColIndex holds each line's position in the
// document's records and is hidden.
enum Column { ColNo, ColName, ColUnit, ColIndex, ColQty };

} // namespace

// dmPublic is dereferenced here and for m_doc, so it must be set before this window is built.
TfrmPM::TfrmPM(QWidget* parent)
    : SerialPagedBill(*dmPublic, PagingSource{S("TabGroupMaterial"), S("WholeNo"), false},
                      Frame{S("Lib_PMBill.frf"), PMBillText::DeleteQuestion}, parent),
      m_doc(*dmPublic) {
    setWindowTitle(S("商品物料定义"));
    setObjectName(S("frmPM"));
    titleLabel()->setText(S("生产物料定义"));

    dectName = new QLineEdit;
    dectName->setObjectName(S("dectName"));
    dectName->setMaxLength(50);
    dectName->installEventFilter(this);
    edtRemark->setMaxLength(50);
    edtNo->setMaxLength(50);
    CbxProduct = new DropDownEdit;
    CbxProduct->setObjectName(S("CbxProduct"));
    m_products = new TFrmPmAdd(this);
    CbxProduct->setPicker(m_products);
    // The product list is reloaded on every opening, so products added meanwhile appear.
    connect(CbxProduct, &DropDownEdit::popupOpening, this, [this] { m_products->LoadProducts(); });
    connect(CbxProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted && !m_products->ID.isEmpty())
            TakeProduct(m_products->ProductNO, m_products->ProductName, m_products->Specs);
    });
    QGridLayout* grid = headerGrid();
    grid->addWidget(new QLabel(S("编    号：")), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(new QLabel(S("名    称：")), 1, 2);
    grid->addWidget(dectName, 1, 3);
    grid->addWidget(new QLabel(S("组装商品：")), 2, 0);
    grid->addWidget(CbxProduct, 2, 1);
    grid->addWidget(new QLabel(S("备    注：")), 2, 2);
    grid->addWidget(edtRemark, 2, 3);
    // The bill has no date or warehouse: the frame's fields stay unused.
    for (QWidget* unused : {static_cast<QWidget*>(dateNo), static_cast<QWidget*>(dxpedtPlace)}) {
        unused->setParent(this);
        unused->hide();
    }

    using U = CommandUse;
    addBillCommands(S("重置单据(Ctrl+Z)"), S("删除单据(Del)"), QKeySequence(Qt::Key_Delete));
    addSeparator();
    addPagingCommands();
    addSeparator();
    addCommand(S("tbAdd"), S("新增明细"), S("新建明细记录(Alt+A)"), QKeySequence(S("Alt+A")),
               U::Editing, [this] { tbAddClick(); });
    addCommand(S("tbMod"), S("修改明细"), S("修改明细记录(Alt+E)"), QKeySequence(S("Alt+E")),
               U::Editing, [this] { tbModClick(); });
    addCommand(S("tbDelete"), S("删除明细"), S("删除明细记录(Alt+D)"), QKeySequence(S("Alt+D")),
               U::Editing, [this] { tbDeleteClick(); });
    addSeparator();
    addPrintCommand();
    // The bill of materials is reset by paging or a new bill.
    if (QAction* retry = command(S("tbRetry")))
        retry->setVisible(false);

    LineGrid* lines = lineGrid();
    lines->setObjectName(S("dtlMaterial"));
    lines->setColumns({S("原料编号"), S("原料名称（规格）"), S("单位"), S("序号"), S("数量")});
    lines->setColumnHidden(ColIndex, true);
    connect(lines, &LineGrid::rowActivated, this, [this] { tbModClick(); });

    // A new bill yields an empty key; a stored one names its MaterialID, whose material lines are
    // read by MaterielGroupId in Id order.
    controller().setStoredRow([this] {
        return DocumentHeaderRow{
            S("TabGroupMaterial"), S("MaterialID"),
            m_doc.isNew ? QString() : m_doc.header.MaterialID,
            S("SELECT * FROM TabGroupMaterielGroup WHERE MaterielGroupId = ? ORDER BY Id")};
    });
    // After a save the stored bill is shown again; after a delete a fresh bill takes its place.
    installActions(PMBillText::SaveQuestion,
                   m_doc.saveAction(controller(), [this] { showStored(); }),
                   m_doc.deleteAction([this] { NewBill(); }));
    NewBill();
}

TfrmPM::~TfrmPM() = default;

void TfrmPM::NewBill() {
    m_doc.clear(QDate::currentDate());
    edtNo->setText(m_doc.header.MaterialNo);
    // The number can be typed only on a new bill; showStored makes it read-only.
    edtNo->setReadOnly(false);
    dectName->clear();
    edtRemark->clear();
    CbxProduct->setText(QString());
    controller().setState(DocumentState::New);
    setStatusText(PMBillText::NewStatus);
    ShowLines();
    controller().takeSnapshot();
}

void TfrmPM::showStored() {
    const PMBillHeader& h = m_doc.header;
    // Places the pager on this bill's WholeNo; a non-numeric WholeNo converts to 0.
    pager().placeAt(h.WholeNo.toLongLong());
    edtNo->setText(h.MaterialNo);
    edtNo->setReadOnly(true);
    dectName->setText(h.MaterialGroup);
    edtRemark->setText(h.Remark);
    CbxProduct->setText(h.ProductText);
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    setStatusText(BrowsingStatus);
    ShowLines();
    controller().takeSnapshot();
}

void TfrmPM::TakeProduct(const QString& number, const QString& name, const QString& specs) {
    m_doc.header.ProductNo = number;
    // Only the product number and display text go into the header; readControls never reads
    // CbxProduct, so a product is set only through this method.
    m_doc.header.ProductText = PMBillDocument::productText(name, specs);
    CbxProduct->setText(m_doc.header.ProductText);
}

void TfrmPM::readControls() {
    PMBillHeader& h = m_doc.header;
    h.MaterialNo = edtNo->text().trimmed();
    h.MaterialGroup = dectName->text();
    h.Remark = edtRemark->text();
}

void TfrmPM::ShowLines() {
    QList<QStringList> rows;
    Money quantity;
    const QList<tagRecPrdt>& records = m_doc.lines.records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const tagRecPrdt& l = records[i];
        // Lines marked deleted stay in the records but are neither shown nor summed.
        if (l.EditState >= LineState::Deleted)
            continue;
        // The total is accumulated in Money, then converted back to double for the footer.
        quantity += Money::fromDouble(l.Quantity);
        rows.append({l.ProductNO, PMBillDocument::productText(l.ProductName, l.specs), l.CUnit,
                     QString::number(i), FormatValue(NumberKind::Quantity, l.Quantity)});
    }
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts(
        {{ColNo, S("记录数为：") + QString::number(m_doc.lines.recordCount())},
         {ColQty, S("数量共：") + FormatValue(NumberKind::Quantity, quantity.toDouble())}});
    paintFooter();
}

// The snapshot holds the displayed header texts and grid rows, so the controller compares what is
// shown rather than the document fields.
DocumentSnapshot TfrmPM::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(), dectName->text(), edtRemark->text(), CbxProduct->text()};
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(row);
    return s;
}

void TfrmPM::runEditor(int row) {
    // The editor lives on the stack for the modal run; m_editor exposes it through editor() only
    // during that run and is cleared afterwards.
    TfrmMaterialInput editor(*dmPublic, this, this);
    m_editor = &editor;
    if (row >= 0) {
        // Callers pass a row that m_doc.lines.row() accepts, so dereferencing it here is covered
        // by their checks.
        editor.InitEdit(row, *m_doc.lines.row(row));
        lineGrid()->setCurrentRowIndex(row);
    }
    ModalRunner::exec(editor);
    m_editor = nullptr;
}

void TfrmPM::tbAddClick() {
    runEditor(-1);
}

void TfrmPM::tbModClick() {
    const int row = lineGrid()->currentRowIndex();
    // With no valid current row the command does nothing.
    if (m_doc.lines.row(row))
        runEditor(row);
}

void TfrmPM::tbDeleteClick() {
    const int row = lineGrid()->currentRowIndex();
    if (!m_doc.lines.row(row))
        return;
    if (Prompt::askYesNo(S("是否确认删除此原料的记录?")))
        DeleteLine(row);
}

bool TfrmPM::AddLine(const tagRecPrdt& line) {
    m_doc.lines.append(line);
    ShowLines();
    return true;
}

bool TfrmPM::ChangeLine(int row, const tagRecPrdt& line) {
    const tagRecPrdt* old = m_doc.lines.row(row);
    if (!old)
        return false;
    // Starting from the stored line keeps every field the dialog does not edit, such as EditState;
    // only the product fields and the quantity are replaced.
    tagRecPrdt changed = *old;
    changed.ProductID = line.ProductID;
    changed.ProductNO = line.ProductNO;
    changed.ProductName = line.ProductName;
    changed.CUnit = line.CUnit;
    changed.specs = line.specs;
    changed.Quantity = line.Quantity;
    const bool ok = m_doc.lines.change(row, changed);
    ShowLines();
    return ok;
}

void TfrmPM::DeleteLine(int row) {
    m_doc.lines.remove(row);
    ShowLines();
}

LineRows::Neighbours TfrmPM::ShowLine(int row) {
    if (!m_doc.lines.row(row))
        return {};
    lineGrid()->setCurrentRowIndex(row);
    // Reports whether a previous and a next line exist: with 3 lines, row 2 gives {true, false}.
    return {row > 0, row < LineCount() - 1};
}

int TfrmPM::LineCount() const {
    return int(m_doc.lines.rowCount());
}

QHash<QString, QString> TfrmPM::printVariables() const {
    // The printed total is the sum of the quantities over rows().
    const double sum = m_doc.lines.sum<double>([](const tagRecPrdt& l) { return l.Quantity; });
    return {{S("LibInNo"), edtNo->text()},
            {S("LibInDate"), dectName->text()},
            {S("mPrdt"), CbxProduct->text()},
            {S("RMBMoney"), FormatValue(NumberKind::Quantity, sum)},
            {S("remark"), edtRemark->text()}};
}

QList<QHash<QString, QString>> TfrmPM::printRows() const {
    QList<QHash<QString, QString>> rows;
    for (const tagRecPrdt& l : m_doc.lines.rows())
        rows.append({{S("ProductNo"), l.ProductNO},
                     {S("ProductName"), PMBillDocument::productText(l.ProductName, l.specs)},
                     {S("CUnit"), l.CUnit},
                     {S("pNumber"), FormatValue(NumberKind::Quantity, l.Quantity)}});
    return rows;
}
