/*
 * Provides a configurable window for one stock bill, shaped by a StockFrameDesign: its captions,
 * hints, questions, hidden columns and fields, and reload flags. The window edits one
 * StockBillDocument: showHeader copies its header into the controls, and readHeader copies the
 * controls back before every save check. The DocumentController receives the snapshot, the stored
 * row and the save and delete actions; it tells changes by comparing snapshots taken at the end of
 * NewBill and afterLoad. Lines are edited in a modal TfrmComeInInput that uses this window as its
 * line owner. AddLine, ChangeLine and DeleteLine update m_doc and then RefreshLines rebuilds the
 * grid, the footers and the amount field.
 */
#include "stock/StockBillFrame.h"

#include "core/documents/ComeInInput.h"
#include "core/documents/DocumentHeader.h"
#include "core/documents/LineEditorDialog.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/DateInput.h"
#include "stock/StockBillPrint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>

#include <cmath>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The header background colour; the settled checkbox is filled with it too, so it blends into the
// header.
const QColor HeaderColour(255, 248, 226);
const QColor Teal(0, 128, 128);

// Footer sums as currency with thousands separators and two decimals.
QString sumText(Money amount) {
    return DisplayFormat::format(S("￥,0.00"), amount);
}

QString priceText(Money value) {
    return FormatValue(NumberKind::Price, QVariant::fromValue(value));
}

QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

QString amountText(Money value) {
    return FormatValue(NumberKind::Money, QVariant::fromValue(value));
}

// The rate is stored as a fraction and shown as a percentage: 0.13 becomes 13.
QString rateText(Money rate) {
    return LineEditorDialog::plainText(rate.times(100.0));
}

// The figure of a numeric column for one line, unsigned as the grid shows it.
Money columnValue(const StoreDuctRecord& r, int column) {
    switch (column) {
    case ColPrice:
        return r.Uprice;
    case ColTaxRate:
        return r.TaxRate.times(100.0);
    case ColQuantity:
        return Money::fromDouble(std::fabs(r.Snumber));
    case ColTax:
        return ComeInLineTax(r);
    case ColGoods:
        return ComeInLineGoods(r);
    case ColTotal:
        return r.TotMoney.abs();
    case ColReturned:
        return Money::fromDouble(r.ReturnedNum);
    default:
        return {};
    }
}

} // namespace

// The document comes from the design's factory when it has one; otherwise it is a
// StockBillDocument of the design's kind, or of ComeInBillKind when the design names none.
StockBillFrame::StockBillFrame(const StockFrameDesign& design, QWidget* parent)
    : PagedBillWindow(*dmPublic, parent), m_design(design),
      m_ownDoc(design.makeDocument ? design.makeDocument(*dmPublic)
                                   : std::make_unique<StockBillDocument>(
                                         *dmPublic, design.kind ? *design.kind : ComeInBillKind())),
      m_doc(*m_ownDoc) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlComeInItem"));
    lineGrid()->setToolTip(S("双击一行编辑"));
    lineGrid()->setColumns({S("商品编号"), S("品名"), S("规格"), S("批次"), S("有效期"), S("单位"),
                            S("单价"), S("税率"), S("数量"), S("税金"), S("商品金额"),
                            S("价税合计"), S("定单号"), S("项目"), S("退货数量")});
    // The item column is hidden but kept; snapshot still compares the columns up to and including
    // it.
    lineGrid()->setColumnHidden(ColItem, true);
    QPalette footer = lineGrid()->footer()->palette();
    footer.setColor(QPalette::ButtonText, Qt::blue);
    footer.setColor(QPalette::WindowText, Qt::blue);
    lineGrid()->footer()->setPalette(footer);
    for (int column : design.hiddenColumns)
        lineGrid()->setColumnHidden(column, true);
    // Activating a row triggers the same action as the edit command, so both open the line editor
    // the same way.
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });

    DocumentController& c = controller();
    c.setSaveQuestion(m_doc.kind().saveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setStoredRow([this] { return m_doc.storedRow(); });
    pageFromCurrent();
    // Whichever way a save starts (button, key, the save question), it takes
    // what the controls hold.
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    // The document's own check is captured by value and still decides; readHeader only runs before
    // it.
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    DocumentAction remove = m_doc.deleteAction([this] { NewBill(); });
    // The delete check shows the document's reason when it refuses.
    remove.check = [this] { return CanDeleteBill(); };
    c.setDeleteAction(remove);

    // The pick lists must be filled before NewBill, which chooses the first entry in several of
    // them.
    loadPickLists();
    NewBill();
}

StockBillFrame::~StockBillFrame() = default;

// The design can rename a label by its control's objectName. Each label is recorded against its
// control, so hiding a field also hides its label.
QLabel* StockBillFrame::labelled(QWidget* control, const char* defaultLabel) {
    auto* label = new QLabel(m_design.labels.value(control->objectName(), S(defaultLabel)));
    m_labels.insert(control, label);
    return label;
}

void StockBillFrame::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), HeaderColour);
    paint->setObjectName(S("PaintBox"));
    m_headerPaint = paint;
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);

    lblTitle = new QLabel(m_design.title);
    lblTitle->setObjectName(S("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSize(16);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setAlignment(Qt::AlignCenter);
    grid->addWidget(lblTitle, 0, 0, 1, 8);

    auto combo = [this](const char* name, bool editable) {
        auto* box = new QComboBox;
        box->setObjectName(S(name));
        box->setEditable(editable);
        if (editable)
            box->setInsertPolicy(QComboBox::NoInsert);
        box->installEventFilter(this);
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
        return box;
    };
    auto edit = [this](const char* name, int maxLength) {
        auto* line = new QLineEdit;
        line->setObjectName(S(name));
        line->setMaxLength(maxLength);
        line->installEventFilter(this);
        return line;
    };
    auto date = [this](const char* name) {
        auto* d = new DateInput;
        d->setObjectName(S(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->installEventFilter(this);
        return d;
    };

    pedtSupply = combo("pedtSupply", true);
    pedtCltType = combo("pedtCltType", true);
    pedtCltType->lineEdit()->setMaxLength(20);
    edtNo = edit("edtNo", 50);
    pedtPlace = combo("pedtPlace", false);
    CurreyEdt = edit("CurreyEdt", 30);
    CurreyEdt->setReadOnly(true);
    CurreyEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), CurreyEdt));
    pedtMode = combo("pedtMode", false);
    dateNo = date("dateNo");
    edRecDate = date("edRecDate");
    dxpedtMan = combo("dxpedtMan", true);
    edtContract = edit("edtContract", 255);
    edtRemark = edit("edtRemark", 255);
    cboxFinFlag = new QCheckBox(S("款项已结清"));
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    cboxFinFlag->setAutoFillBackground(true);
    QPalette back = cboxFinFlag->palette();
    back.setColor(QPalette::Window, HeaderColour);
    cboxFinFlag->setPalette(back);
    connect(cboxFinFlag, &QCheckBox::toggled, this, [this] { colourSettled(); });
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);

    auto* supplyCaption = new QLabel(m_design.labels.value(S("lblSupply"), S("选择供应商:")));
    // The supplier caption is recorded under a null key, so the hiding loop below skips it; it is
    // hidden separately.
    m_labels.insert(nullptr, supplyCaption);
    grid->addWidget(supplyCaption, 1, 0);
    struct Field {
        QWidget* control;
        const char* label;
    };
    // In the goods receipt's order; unpacked, each has its fixed cell, four
    // label-control pairs to a row from row 2, the remark spanning to the end.
    const Field fields[] = {
        {pedtSupply, "名称:"},    {pedtCltType, "业务类型:"}, {edtNo, "入库单号:"},
        {pedtPlace, "入库仓库:"}, {CurreyEdt, "付款金额:"},   {pedtMode, "发票类型:"},
        {dateNo, "入库日期:"},    {edRecDate, "付款期限:"},   {dxpedtMan, "业务员:"},
        {edtContract, "合同号:"}, {edtRemark, "备注:"}};
    // Each field takes a slot, and the slot gives the cell. For slot s, the row is 2 + s / 4 and
    // the column is 2 × (s mod 4): slots 0 to 3 fill row 2 at columns 0, 2, 4 and 6. Unpacked, the
    // remark is slot 10, so it goes to row 4, column 4, and spans 7 - 4 = 3 columns; the slot then
    // jumps to 12, the start of the next row.
    int slot = 0;
    for (const Field& field : fields) {
        QLabel* label = labelled(field.control, field.label);
        // A packed design gives a hidden field no slot, so the fields after it move up. The
        // widgets are still parented to the header so that they exist and can be read.
        if (m_design.packHeader && m_design.hiddenFields.contains(field.control->objectName())) {
            label->setParent(paint);
            field.control->setParent(paint);
            continue;
        }
        const int row = 2 + slot / 4;
        const int column = 2 * (slot % 4);
        grid->addWidget(label, row, column);
        const bool remark = field.control == edtRemark;
        grid->addWidget(field.control, row, column + 1, 1, remark ? 7 - column : 1);
        slot = remark ? (slot / 4 + 1) * 4 : slot + 1;
    }
    // Rounds up to the row after the last used one: with slot 12 the checkboxes go to row 2 + 15 /
    // 4 = 5.
    const int checkRow = 2 + (slot + 3) / 4;
    grid->addWidget(cboxFinFlag, checkRow, 1);
    grid->addWidget(ChkAudit, checkRow, 3);

    // Both a hidden control and its label are made invisible; the null key of the supplier caption
    // is skipped.
    for (QWidget* control : m_labels.keys()) {
        if (!control || !m_design.hiddenFields.contains(control->objectName()))
            continue;
        control->setVisible(false);
        m_labels.value(control)->setVisible(false);
    }
    if (m_design.hiddenFields.contains(S("pedtSupply")))
        supplyCaption->setVisible(false);
    cboxFinFlag->setVisible(!m_design.hiddenFields.contains(S("cboxFinFlag")));
}

void StockBillFrame::PaintBoxPaint() {
    m_headerPaint->update();
}

QAction* StockBillFrame::addMemberCommand(const QString& name, const QString& text,
                                          const QString& hint, CommandUse use,
                                          std::function<void()> run) {
    // Commands added this way are placed just before the audit command on the toolbar.
    QAction* action = addCommand(name, text, hint, QKeySequence(), use, std::move(run), false);
    toolBar()->insertAction(command(S("tbAudit")), action);
    return action;
}

void StockBillFrame::buildCommands() {
    auto add = [this](const char* name, const QString& text, const QString& hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), text, hint, key, use, run); };
    using U = CommandUse;
    // Starts a new bill only when the unsaved-changes question allows it.
    add("tbNewSallBill", S("新建"), m_design.newHint, QKeySequence(S("Ctrl+N")), U::Always, [this] {
        if (AskSaveChanges())
            NewBill();
    });
    add("tbOk", S("确认"), m_design.saveHint, QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    add("tbRetry", S("重置"), m_design.retryHint, QKeySequence(S("Ctrl+Z")), U::Editing,
        [this] { Retry(); });
    add("tbCancle", S("删除"), m_design.deleteHint, QKeySequence(S("Shift+Del")), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbAudit", S("审核"), S("审核"), QKeySequence(), U::Always, [this] { Audit(); });
    addSeparator();
    add("tbPrior", S("向前"), S("向前(F3)"), QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", S("向后"), S("向后(F4)"), QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbNew", S("新增明细"), S("新建") + m_design.lineWord + S("(Alt+A)"),
        QKeySequence(S("Alt+A")), U::Editing, [this] { NewLine(); });
    add("tbUpdate", S("修改明细"), S("修改") + m_design.lineWord + S("(Alt+E)"),
        QKeySequence(S("Alt+E")), U::Editing, [this] { EditLine(); });
    add("tbDelete", S("删除明细"), S("删除") + m_design.lineWord + S("(Alt+D)"),
        QKeySequence(S("Alt+D")), U::Editing, [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPreview", S("打印"), S("打印(Ctrl+P)"), QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
}

void StockBillFrame::loadPickLists() {
    LoadSuppliers();
    DataQuery query(dmPublic->acnDB);
    pedtMode->clear();
    // A single query object is reused for each of the pick-list selects.
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 8 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMode->addItem(query.text(0));
    pedtPlace->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtPlace->addItem(query.text(1), query.text(0));
    pedtCltType->clear();
    // The empty first entry is what NewBill selects as the blank business type.
    pedtCltType->addItem(QString());
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 9 ORDER BY RecordID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtCltType->addItem(query.text(0));
    LoadStaff();
}

void StockBillFrame::LoadSuppliers() {
    pedtSupply->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = 1 ORDER BY ClientName"),
            {}, 1))
        for (; !query.eof(); query.next())
            pedtSupply->addItem(query.text(1), query.text(0));
    if (pedtSupply->count() > 0)
        pedtSupply->setCurrentIndex(0);
}

void StockBillFrame::LoadStaff() {
    dxpedtMan->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT DISTINCT ManID, ManName FROM tabMan ORDER BY ManName"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtMan->addItem(query.text(1), query.text(0));
}

QString StockBillFrame::SupplierID() const {
    // The typed text is matched against the list without regard to case; text that matches no
    // supplier gives the fixed ID "1".
    const int index = pedtSupply->findText(pedtSupply->currentText(), Qt::MatchFixedString);
    return index >= 0 ? pedtSupply->itemData(index).toString() : S("1");
}

QString StockBillFrame::PlaceID() const {
    // With no warehouse chosen the result is an empty ID.
    return pedtPlace->currentIndex() >= 0 ? pedtPlace->currentData().toString() : QString();
}

QString StockBillFrame::NextBillNumber() const {
    return m_doc.proposeNumber();
}

void StockBillFrame::NewBill() {
    // A new bill stands after every saved one: paging back starts at the newest.
    m_currentId = m_doc.largestId();
    controller().setPaging(true, true);
    m_doc.header.PlaceID.clear();
    m_doc.clear(QDate::currentDate());
    if (pedtMode->count() > 0)
        pedtMode->setCurrentIndex(0);
    dateNo->setDate(QDate::currentDate());
    edRecDate->setDate(QDate::currentDate());
    pedtPlace->setEnabled(true);
    pedtCltType->setEnabled(true);
    // Shows whatever number m_doc.clear left in the header, and lets the user change it until the
    // bill is stored.
    edtNo->setText(m_doc.header.ComeInNo);
    edtNo->setReadOnly(false);
    CurreyEdt->setText(S("0"));
    if (pedtPlace->count() > 0)
        pedtPlace->setCurrentIndex(0);
    if (dxpedtMan->count() > 0)
        dxpedtMan->setCurrentIndex(0);
    edtRemark->clear();
    edtContract->clear();
    cboxFinFlag->setChecked(false);
    colourSettled();
    if (pedtSupply->count() > 0)
        pedtSupply->setCurrentIndex(0);
    // The blank first entry together with an empty edit text leaves the business type unset.
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    setStatusText(m_design.statusNew);
    setAuditedView(false);
    controller().setState(DocumentState::New);
    RefreshLines();
    // The snapshot is taken last, after every control is set, so a fresh bill counts as unchanged.
    controller().takeSnapshot();
}

bool StockBillFrame::loadDocument(BillFind find, const QString& key) {
    return m_doc.load(find, key);
}

void StockBillFrame::afterLoad() {
    // afterLoad follows the same order as NewBill: controls first, then the snapshot, so a loaded
    // bill starts unchanged.
    m_currentId = m_doc.header.ComeInID;
    showHeader();
    setAuditedView(m_doc.header.Audited);
    controller().setPaging(true, true);
    setStatusText(m_design.statusLoaded);
    RefreshLines();
    controller().takeSnapshot();
}

void StockBillFrame::showHeader() {
    const StockBillHeader& h = m_doc.header;
    edtNo->setText(h.ComeInNo);
    edtNo->setReadOnly(true);
    dateNo->setDate(h.InDate);
    // A supplier that is not in the list gives -1, and no supplier is shown.
    pedtSupply->setCurrentIndex(pedtSupply->findData(h.SupplyID));
    // PayModeID is the position in the invoice-type list; an out-of-range value leaves the current
    // choice. readHeader stores the position back the same way.
    if (h.PayModeID >= 0 && h.PayModeID < pedtMode->count())
        pedtMode->setCurrentIndex(h.PayModeID);
    CurreyEdt->setText(h.PayNum.toString(2));
    edtRemark->setText(h.Remark);
    // A bill without a valid payment date shows its receipt date instead.
    edRecDate->setDate(h.PayDate.isValid() ? h.PayDate : h.InDate);
    cboxFinFlag->setChecked(h.FinFlag);
    colourSettled();
    if (dxpedtMan->count() > 0)
        dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    edtContract->setText(h.Contract);
    const int place = pedtPlace->findData(h.PlaceID);
    if (place >= 0)
        pedtPlace->setCurrentIndex(place);
    // A stored bill keeps the warehouse its goods went into: for a transfer
    // that is the target, its source may still be changed.
    const bool transfer = m_design.kind && m_design.kind->transfer;
    pedtPlace->setEnabled(transfer);
    pedtCltType->setEnabled(!transfer);
    // A stored type that is not in the list is still shown as the edit text.
    const int type = pedtCltType->findText(h.OptType);
    if (type >= 0)
        pedtCltType->setCurrentIndex(type);
    pedtCltType->setEditText(h.OptType);
}

// Combos with an edit are read through their text. A staff name that is not in the list gets the
// ID "-1", but its typed name is still kept.
void StockBillFrame::readHeader() {
    StockBillHeader& h = m_doc.header;
    h.ComeInNo = edtNo->text().trimmed();
    h.InDate = dateNo->date();
    h.SupplyID = SupplierID();
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    h.PlaceID = PlaceID();
    h.Remark = edtRemark->text();
    h.PayDate = edRecDate->date();
    h.FinFlag = cboxFinFlag->isChecked();
    const int man = dxpedtMan->findText(dxpedtMan->currentText());
    h.ManID = man >= 0 ? dxpedtMan->itemData(man).toString() : S("-1");
    h.ManName = dxpedtMan->currentText();
    h.Contract = edtContract->text();
    h.OptType = pedtCltType->currentText();
}

// The audit checkbox shows the opposite of editable. A stored or new bill goes back to Saved or
// New, and the audit command's caption toggles between audit and un-audit.
void StockBillFrame::SetEditable(bool editable) {
    ChkAudit->setChecked(!editable);
    if (!editable)
        controller().setState(DocumentState::Audited);
    else
        controller().setState(m_doc.isNew ? DocumentState::New : DocumentState::Saved);
    if (QAction* audit = command(S("tbAudit"))) {
        audit->setText(editable ? S("审核") : S("销审"));
        audit->setToolTip(audit->text());
    }
    updateCommands();
}

void StockBillFrame::setAuditedView(bool audited) {
    SetEditable(!audited);
}

void StockBillFrame::updateCommands() {
    DocumentWindow::updateCommands();
    // Prior and next are enabled by the controller's paging state after the base has updated the
    // other commands.
    if (QAction* prior = command(S("tbPrior")))
        prior->setEnabled(controller().canPrior());
    if (QAction* next = command(S("tbNext")))
        next->setEnabled(controller().canNext());
}

void StockBillFrame::colourSettled() {
    QPalette palette = cboxFinFlag->palette();
    palette.setColor(QPalette::WindowText, cboxFinFlag->isChecked() ? Teal : Qt::black);
    cboxFinFlag->setPalette(palette);
}

DocumentSnapshot StockBillFrame::snapshot() const {
    DocumentSnapshot s;
    // The amount is normalised to two decimals; text that does not parse counts as zero, so only
    // real value changes are noticed.
    const Money amount = Money::parse(CurreyEdt->text()).value_or(Money());
    // Combos are recorded by position, the dates in ISO form, and the rest as the text shown.
    s.header = {QString::number(pedtSupply->currentIndex()),
                edtNo->text(),
                dateNo->date().toString(Qt::ISODate),
                QString::number(pedtPlace->currentIndex()),
                amount.toString(2),
                QString::number(pedtMode->currentIndex()),
                edRecDate->date().toString(Qt::ISODate),
                dxpedtMan->currentText(),
                edtContract->text(),
                edtRemark->text(),
                cboxFinFlag->isChecked() ? S("1") : S("0"),
                pedtCltType->currentText()};
    s.header << memberSnapshot();
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(row.mid(0, ColItem + 1));
    return s;
}

bool StockBillFrame::HasChanged() const {
    return controller().hasChanged();
}

bool StockBillFrame::AskSaveChanges() {
    return controller().askSaveChanges();
}

bool StockBillFrame::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

// The grid shows quantities and totals without their sign. The quantity footer comes from the
// document's own total, while the other footers come from ColumnSum. The amount field is rewritten
// after every change of the lines.
void StockBillFrame::RefreshLines() {
    QList<QStringList> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        rows.append({r.ProductNO, r.ProductName, r.specs, r.cBatch, r.BatDate.left(10), r.CUnit,
                     priceText(r.Uprice), rateText(r.TaxRate), quantityText(std::fabs(r.Snumber)),
                     amountText(ComeInLineTax(r)), amountText(ComeInLineGoods(r)),
                     amountText(r.TotMoney.abs()), r.PriorNo, r.itemNo,
                     quantityText(r.ReturnedNum)});
    }
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts({{ColProductNo, S("合计: %1 项").arg(rows.size())},
                                {ColPrice, sumText(ColumnSum(ColPrice))},
                                {ColTaxRate, sumText(ColumnSum(ColTaxRate))},
                                {ColQuantity, quantityText(m_doc.totalQuantity())},
                                {ColTax, sumText(ColumnSum(ColTax))},
                                {ColGoods, sumText(ColumnSum(ColGoods))}});
    CurreyEdt->setText(amountText(shownAmount()));
}

// Adds up the column values that columnValue gives: two lines with totals -30 and 20 sum to 50.
Money StockBillFrame::ColumnSum(int column) const {
    Money sum;
    for (const StoreDuctRecord& r : m_doc.lines.rows())
        sum += columnValue(r, column);
    return sum;
}

bool StockBillFrame::NumberExists(const QString& number) const {
    return m_doc.numberExists(number);
}

bool StockBillFrame::CanDeleteBill() {
    const QString refusal = m_doc.deleteRefusal();
    if (refusal.isEmpty())
        return true;
    Prompt::warning(refusal);
    return false;
}

// An audited or otherwise locked bill is not saved. When the save is refused for its number, focus
// goes to the number field.
bool StockBillFrame::Save() {
    if (!controller().canEdit())
        return false;
    if (controller().save())
        return true;
    if (m_doc.refusedField == StockBillDocument::Field::Number)
        edtNo->setFocus();
    return false;
}

// For a new bill the typed number survives the reset. The second snapshot makes the restored
// number count as unchanged. A stored bill is simply reloaded.
void StockBillFrame::Retry() {
    if (m_doc.isNew) {
        const QString number = edtNo->text();
        if (!AskSaveChanges())
            return;
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    LoadBillByID(m_doc.header.ComeInID);
}

void StockBillFrame::DeleteBill() {
    // The number is read before any reload, because a reload rewrites the number field.
    const QString number = edtNo->text().trimmed();
    if (!m_doc.isNew && !controller().mayEdit())
        return;
    // The delete acts on the stored document, not on what the screen holds
    // (a stored one by its ID: another set's document may carry the number).
    if (m_design.reloadBeforeDelete) {
        if (m_doc.isNew)
            LoadBillByNo(number);
        else
            LoadBillByID(m_doc.header.ComeInID);
    }
    // An unsaved bill, including a number that loaded nothing, only resets the window.
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    if (!controller().canEdit()) {
        controller().refuseAuditedSince();
        return;
    }
    if (!Prompt::askYesNo(m_design.deleteQuestion.arg(m_doc.header.ComeInNo)))
        return;
    controller().deleteDocument();
}

void StockBillFrame::Audit() {
    // The press does what its caption said: the reload may show the audit
    // another clerk made meanwhile, and the audit then says so.
    const bool audit = !ChkAudit->isChecked();
    if (m_design.reloadBeforeAudit && !m_doc.isNew)
        LoadBillByID(m_doc.header.ComeInID);
    controller().run(m_doc.auditAction(audit, [this] { setAuditedView(m_doc.header.Audited); }));
}

// The editor lives on the stack; m_editor points to it only while it runs. An edit, or a design
// with placeOnNewLine, passes the chosen warehouse; otherwise an empty one is passed. InitEdit
// follows InitNew for an existing row.
void StockBillFrame::runEditor(int row) {
    TfrmComeInInput editor(*dmPublic, this, this);
    m_editor = &editor;
    const bool withPlace = row >= 0 || m_design.placeOnNewLine;
    editor.InitNew(withPlace ? PlaceID() : QString(), m_design.editorMode);
    if (row >= 0)
        editor.InitEdit(row, ComeInLineOf(*m_doc.lines.row(row)));
    ModalRunner::exec(editor);
    m_editor = nullptr;
}

void StockBillFrame::NewLine() {
    runEditor(-1);
}

void StockBillFrame::EditLine() {
    const int row = lineGrid()->currentRowIndex();
    // A row that holds no line does nothing.
    if (!m_doc.lines.row(row))
        return;
    runEditor(row);
}

void StockBillFrame::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return;
    // The question names the chosen warehouse and, depending on the design, the line's specs or
    // its product name.
    if (Prompt::askYesNo(m_design.deleteLineQuestion.arg(
            pedtPlace->currentText(),
            m_design.deleteLineNamesSpecs ? record->specs : record->ProductName)))
        DeleteLine(row);
}

int StockBillFrame::RowToIndex(int row) const {
    return int(m_doc.lines.indexOfRow(row));
}

bool StockBillFrame::AddLine(const tagComeInSub& line) {
    // The header takes the warehouse now chosen before the document checks or stores the line.
    m_doc.header.PlaceID = PlaceID();
    if (!m_doc.addLine(line))
        return false;
    RefreshLines();
    return true;
}

bool StockBillFrame::ChangeLine(int row, const tagComeInSub& line) {
    m_doc.header.PlaceID = PlaceID();
    if (!m_doc.changeLine(row, line))
        return false;
    RefreshLines();
    return true;
}

void StockBillFrame::DeleteLine(int row) {
    m_doc.deleteLine(row);
    RefreshLines();
}

// Selects the row in the grid and reports whether there are lines before and after it: with 3
// lines, row 0 gives {false, true} and row 2 gives {true, false}. A row without a line gives the
// default Neighbours.
ComeInLineOwner::Neighbours StockBillFrame::ShowLine(int row) {
    const StoreDuctRecord* record = m_doc.lines.row(row);
    if (!record)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    return {row > 0, row < LineCount() - 1};
}

tagComeInSub StockBillFrame::LineOfRow(int row) const {
    return m_doc.lineOfRow(row);
}

int StockBillFrame::FindProduct(const QString& productId) const {
    return m_doc.findProduct(productId);
}

int StockBillFrame::LineCount() const {
    return int(m_doc.lines.rowCount());
}

void StockBillFrame::LoadSupplierContact() {
    DataQuery query(dmPublic->acnDB);
    // The contact is replaced only when the supplier row is found; otherwise the previous contact
    // stays.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT Phone, Fax, ManName, Mobile FROM tabClient WHERE ID = ?"),
                             {LedgerSupport::idValue(SupplierID())}, 1) &&
        !query.eof())
        m_contact = {query.text(0), query.text(1), query.text(2), query.text(3)};
}

void StockBillFrame::Print() {
    PrintStockBill(*this);
}

QHash<QString, QString> StockBillFrame::printVariables() const {
    QHash<QString, QString> v;
    const QString mask = S("￥,0.00;-￥,0.00");
    const Money total = ColumnSum(ColTotal);
    // When the contact has not been loaded as four values, the print uses four blanks.
    const QStringList contact =
        m_contact.size() == 4 ? m_contact : QStringList{QString(), QString(), QString(), QString()};
    v[S("supplyName")] = pedtSupply->currentText();
    v[S("Tel")] = contact[0];
    v[S("Fax")] = contact[1];
    v[S("Who")] = contact[2];
    v[S("Zip")] = contact[3];
    v[S("ComeInNo")] = edtNo->text();
    v[S("PlaceName")] = pedtPlace->currentText();
    v[S("LimitTime")] = edRecDate->text();
    v[S("ComeInTime")] = dateNo->text();
    v[S("ContractNo")] = edtContract->text();
    v[S("PayMode")] = pedtMode->currentText();
    // The total is the sum of the unsigned line totals, formatted with a separate form for
    // negative amounts.
    v[S("TolMoney")] = DisplayFormat::format(mask, total);
    v[S("TolNum")] = quantityText(m_doc.totalQuantity());
    v[S("Maker")] = CurAcct;
    v[S("RMBMoney")] = MoneyToCapitals(total);
    v[S("Remark")] = edtRemark->text();
    v[S("ManName")] = dxpedtMan->currentText();
    return v;
}

QList<QHash<QString, QString>> StockBillFrame::printRows() const {
    const QString mask = S("￥,0.00;-￥,0.00");
    QList<QHash<QString, QString>> rows;
    for (const StoreDuctRecord& r : m_doc.lines.rows()) {
        QHash<QString, QString> row;
        row[S("ProductNo")] = r.ProductNO;
        row[S("ProductName")] = r.ProductName;
        row[S("specs")] = r.specs;
        row[S("CUnit")] = r.CUnit;
        // Quantities are printed with the currency mask, and tax rates as percentages.
        row[S("PNumber")] = DisplayFormat::format(mask, Money::fromDouble(std::fabs(r.Snumber)));
        row[S("Price")] = DisplayFormat::format(mask, r.Uprice);
        row[S("Taxbate")] = quantityText(r.TaxRate.toDouble() * 100);
        row[S("Money")] = DisplayFormat::format(mask, r.TotMoney.abs());
        row[S("OrderNo")] = r.PriorNo;
        row[S("BillCount")] = r.itemNo;
        rows.append(row);
    }
    return rows;
}

// Tries FindListItem first with false and then with true. On a hit it chooses that entry and moves
// focus to the given control; on no hit it returns false, so the key goes on to the normal
// handling.
bool StockBillFrame::searchList(QComboBox* box, QWidget* next) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    const QString typed = box->currentText();
    int index = FindListItem(items, typed, false);
    if (index < 0)
        index = FindListItem(items, typed, true);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    next->setFocus();
    return true;
}

// Enter in the supplier or staff edit first tries to match the typed text and jump to a set field.
// Otherwise Enter moves focus forward and Plus moves it backward, because focusNextPrevChild
// receives false for Plus. Both keys are consumed, so "+" is never typed into a header field.
bool StockBillFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            if (watched == pedtSupply->lineEdit() && searchList(pedtSupply, edtNo))
                return true;
            if (watched == dxpedtMan->lineEdit() && searchList(dxpedtMan, edtContract))
                return true;
        }
        if ((enter || key->key() == Qt::Key_Plus) && qobject_cast<QWidget*>(watched)) {
            focusNextPrevChild(enter);
            return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
