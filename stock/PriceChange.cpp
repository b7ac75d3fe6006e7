/*
 * Runs the stock re-pricing window. A bill is a set of tabPriceControl rows, one per product,
 * sharing a bill number and a serial, and PriceChangeStore does all loading, validating, numbering
 * and writing. The window keeps the header in m_header and the lines in m_lines. The
 * DocumentController runs save and delete through the check, prepare, write and done steps set in
 * setUpActions, and compares snapshots to decide whether to ask about unsaved changes. A line can
 * be changed or deleted only while it is its product's latest re-pricing. The tool commands
 * recalculate costs, gross profit and the stock-on-hand table.
 */
#include "stock/PriceChange.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockOnHand.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/Progress.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>

using namespace HeaderKit;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Grid column order. ColQuantity is filled in every row even though the column is hidden.
enum Column { ColNo, ColName, ColSpecs, ColUnit, ColQuantity, ColCost, ColSale, ColNewCost };

const QString SaveQuestion = S("调价单发生变化，是否保存？");
const QString NumberTaken = S("已有相同调价单号, 请重新输入单号。");
const QString TemplateName = S("调价单.frf");
const QString Prefix = S("PC");

} // namespace

TfrmPriceChange::TfrmPriceChange(QWidget* parent)
    : SerialPagedWindow(*dmPublic, PagingSource{S("tabPriceControl"), S("ID"), false}, parent) {
    setWindowTitle(S("库存调价"));
    setObjectName(S("frmPriceChange"));
    buildHeader();
    buildCommands();
    LineGrid* grid = lineGrid();
    grid->setObjectName(S("tlPrice"));
    grid->setColumns({S("产品编号"), S("商品名称"), S("规格"), S("单位"), S("当前数量"),
                      S("当前成本"), S("当前售价"), S("调节成本")});
    // The quantity stays in each grid row and therefore in the snapshot; it is only hidden on
    // screen.
    grid->setColumnHidden(ColQuantity, true);
    grid->setFooterColour(Qt::blue);
    // Activating a row goes through the same latest-record check as the edit command.
    connect(grid, &LineGrid::rowActivated, this, [this] { EditLine(); });
    setUpActions();
    // The pager starts above the newest row, so "向前" first reaches it.
    NewBill();
}

TfrmPriceChange::~TfrmPriceChange() = default;

void TfrmPriceChange::buildHeader() {
    QGridLayout* grid = DocumentHeader::fill(headerArea());
    grid->addWidget(title("库存调价单"), 0, 0, 1, 4);

    edtNo = edit(this, "edtNo", 50);
    dateNo = date(this, "dateNo");
    cbbMan = combo(this, "cbbMan", false);
    edtRemark = edit(this, "edtRemark", 255);
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("调价单号:"), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("调价日期:"), 1, 2);
    grid->addWidget(dateNo, 1, 3);
    grid->addWidget(label("调 价 员:"), 2, 0);
    grid->addWidget(cbbMan, 2, 1);
    grid->addWidget(label("备    注:"), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TfrmPriceChange::buildCommands() {
    using U = CommandUse;
    auto add = [this](const char* name, const char* text, const char* hint, const char* key,
                      CommandUse use, std::function<void()> run) {
        addCommand(S(name), S(text), S(hint), QKeySequence(S(key)), use, std::move(run));
    };
    // The controls are read first so the change check sees what the screen holds. A new bill
    // starts only when askSaveChanges answers true.
    add("tbNew", "新建", "新建单据(Ctrl+N)", "Ctrl+N", U::Always, [this] {
        readControls();
        if (controller().askSaveChanges())
            NewBill();
    });
    add("tbSave", "保存", "保存单据(Ctrl+S)", "Ctrl+S", U::Editing, [this] { Save(); });
    add("tbRetry", "重置", "单据重置(Ctrl+Z)", "Ctrl+Z", U::Editing, [this] { Retry(); });
    add("tbDelete", "删除", "删除单据(Del)", "Del", U::Editing, [this] { DeleteBill(); });
    addSeparator();
    addPagingCommands();
    addSeparator();
    add("tbAddLine", "新增明细", "新建明细记录(Alt+A)", "Alt+A", U::Editing, [this] { NewLine(); });
    add("tbEditLine", "修改明细", "修改明细记录(Alt+E)", "Alt+E", U::Editing,
        [this] { EditLine(); });
    add("tbDeleteLine", "删除明细", "删除明细记录(Alt+D)", "Alt+D", U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbRecalcCost", "重新计算成本", "重新计算成本", "", U::Always, [this] { RecalcCosts(); });
    add("tbRecalcProfit", "重新计算毛利", "重新计算毛利", "", U::Always,
        [this] { RecalcSaleCosts(); });
    add("tbStorage", "对照存储表", "对照存储表", "", U::Always, [this] { RebuildStorage(); });
    addSeparator();
    add("tbPrint", "打印", "打印(Ctrl+P)", "Ctrl+P", U::Always, [this] { Print(); });
}

void TfrmPriceChange::setUpActions() {
    DocumentController& c = controller();
    c.setSaveQuestion(SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    DocumentAction save;
    save.check = [this] { return checkSave(); };
    // Serial and counter row 29 are drawn before the save's transaction.
    save.prepare = [this] {
        if (PriceChangeStore::DrawCounters(*dmPublic, m_header, controller().isNew(),
                                           m_lines.records()))
            return true;
        Prompt::warning(S("数据保存失败!"));
        return false;
    };
    // A taken number sets the text the controller shows on failure. A header deleted in the
    // meantime goes to the controller's own refusal. Only Saved counts as a successful write.
    save.write = [this] {
        const auto result =
            PriceChangeStore::Write(*dmPublic, m_header, controller().isNew(), m_lines.records());
        if (result == PriceChangeStore::SaveResult::NumberTaken)
            controller().setFailureText(NumberTaken);
        if (result == PriceChangeStore::SaveResult::Deleted)
            return controller().refuseDeletedHeader();
        return result == PriceChangeStore::SaveResult::Saved;
    };
    // A bill whose every line was deleted is gone: a new one starts.
    save.done = [this] {
        // Reloading by number shows the stored bill with its serial and row IDs. If nothing is
        // found under the number, a fresh bill is started.
        if (!LoadBillByNo(m_header.prcNo))
            NewBill();
    };
    save.successText = S("数据保存完毕!");
    c.setSaveAction(save);
    // One row per product, each carrying the bill's serial.
    c.setStoredRow([this] {
        // A new bill has no stored serial yet, so its key is empty.
        return DocumentHeaderRow{S("tabPriceControl"), S("WholeNo"),
                                 controller().isNew() ? QString() : m_header.wholeNo};
    });

    DocumentAction remove;
    // Removes the bill by its number; on success the window starts a new bill, and on failure the
    // controller shows failureText.
    remove.write = [this] { return PriceChangeStore::Delete(*dmPublic, m_header.prcNo); };
    remove.done = [this] { NewBill(); };
    remove.failureText = S("删除失败！");
    c.setDeleteAction(remove);
}

// Resets to a new bill. It proposes a number from PriceChangeStore's counter with the PC prefix
// and today's date, selects the first man if the list has any, and empties the lines. The snapshot
// is taken last, so the fresh bill counts as unchanged.
void TfrmPriceChange::NewBill() {
    controller().setState(DocumentState::New);
    const QDate today = QDate::currentDate();
    m_header = PriceBillHeader{};
    m_header.date = today;
    edtNo->setText(ProposeBillNo(*dmPublic, PriceChangeStore::NumberCounter, Prefix, today,
                                 BillNoStyle{true, true}));
    edtNo->setReadOnly(false);
    dateNo->setDate(today);
    fillMen(cbbMan);
    cbbMan->setCurrentIndex(cbbMan->count() > 0 ? 0 : -1);
    edtRemark->clear();
    m_lines.clear();
    setStatusText(S("状态: 新建库存调价单"));
    ShowLines();
    updateCommands();
    controller().takeSnapshot();
}

// The snapshot is retaken whether or not the bill was found. The pager is moved to the bill's
// first row only when the bill loads.
bool TfrmPriceChange::LoadBillByNo(const QString& number) {
    const std::optional<PriceChangeStore::LoadedBill> bill =
        PriceChangeStore::Load(*dmPublic, number);
    if (bill) {
        showBill(*bill);
        pager().placeAt(bill->firstId);
    }
    controller().takeSnapshot();
    return bill.has_value();
}

// The pager supplies a row ID. The bill number is read from that row, then the whole bill is
// loaded by number, so any row of a bill opens the full bill.
bool TfrmPriceChange::loadByKey(qint64 key) {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT PrcNo FROM tabPriceControl WHERE ID = ?"), {key},
                              1) ||
        query.eof())
        return false;
    const QString number = query.text(0);
    query.close();
    const std::optional<PriceChangeStore::LoadedBill> bill =
        PriceChangeStore::Load(*dmPublic, number);
    if (!bill)
        return false;
    // Paging goes on from this row, not from the bill's first.
    showBill(*bill);
    controller().takeSnapshot();
    return true;
}

void TfrmPriceChange::showBill(const PriceChangeStore::LoadedBill& bill) {
    controller().setState(DocumentState::Saved);
    m_header = bill.header;
    edtNo->setText(bill.header.prcNo);
    // A stored bill's number cannot be edited.
    edtNo->setReadOnly(true);
    dateNo->setDate(bill.header.date);
    edtRemark->setText(bill.header.remark);
    // The bill shows who re-priced it, so a later save does not put another
    // name on its rows.
    const int man = cbbMan->findData(bill.header.manId);
    if (man >= 0)
        cbbMan->setCurrentIndex(man);
    m_lines.assign(bill.lines);
    controller().setPaging(true, true);
    setStatusText(BrowsingStatus);
    ShowLines();
    updateCommands();
}

// With no man chosen the header stores -1. The number is trimmed, so surrounding spaces are never
// saved.
void TfrmPriceChange::readControls() {
    m_header.prcNo = edtNo->text().trimmed();
    m_header.date = dateNo->date();
    m_header.manId =
        cbbMan->currentIndex() >= 0 ? cbbMan->currentData().toString() : QStringLiteral("-1");
    m_header.remark = edtRemark->text();
}

void TfrmPriceChange::ShowLines() {
    QList<QStringList> rows;
    for (const tabRecPriceControl& l : m_lines.rows())
        rows.append({l.ProductNo, l.ProductName, l.Specs, l.Unit,
                     quantityText(l.Quantity.toDouble()), priceText(l.CurCost),
                     priceText(l.SellPrice), priceText(l.NewCost)});
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())}});
}

// Header texts plus the grid's shown rows make up the snapshot, so any shown change, including a
// line edit, differs from the last snapshot taken.
DocumentSnapshot TfrmPriceChange::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(), cbbMan->currentText(), dateNo->date().toString(Qt::ISODate),
                edtRemark->text()};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

bool TfrmPriceChange::checkSave() {
    readControls();
    // A new bill without lines would store nothing and still draw a serial.
    if (controller().isNew() && m_lines.rowCount() == 0) {
        Prompt::warning(S("单据无明细不需要保存!"));
        return false;
    }
    // Only an empty or taken number stops the save here; any other result goes on to the prepare
    // and write steps.
    switch (PriceChangeStore::Validate(*dmPublic, m_header, controller().isNew())) {
    case PriceChangeStore::SaveResult::EmptyNumber:
        Prompt::warning(S("单号不能为空"));
        edtNo->setFocus();
        return false;
    case PriceChangeStore::SaveResult::NumberTaken:
        Prompt::warning(NumberTaken);
        edtNo->setFocus();
        return false;
    default:
        break;
    }
    // Every line carries the number it is saved under.
    for (tabRecPriceControl& line : m_lines.records())
        line.PrcNo = m_header.prcNo;
    return true;
}

bool TfrmPriceChange::Save() {
    return controller().save();
}

// For a new bill, the typed number survives the reset, and the snapshot is retaken so it does not
// count as a change. A stored bill is reloaded from storage.
void TfrmPriceChange::Retry() {
    if (controller().isNew()) {
        const QString number = edtNo->text();
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    LoadBillByNo(m_header.prcNo);
}

// A new bill has nothing stored, so deleting it only clears the window.
void TfrmPriceChange::DeleteBill() {
    if (controller().isNew()) {
        NewBill();
        return;
    }
    const QString number = m_header.prcNo;
    if (!Prompt::askYesNo(S("是否确认删除调价单号为: ") + number + S(" 的记录?")))
        return;
    // The delete acts on the stored bill, not on what the screen holds.
    if (LoadBillByNo(number))
        controller().deleteDocument();
}

// While the editor runs, ShowLine reaches it through m_editor. The pointer is cleared once the
// modal run returns, because the editor lives on this stack frame.
void TfrmPriceChange::runEditor(int index) {
    TfrmPriceInPut editor(*dmPublic, this, this);
    m_editor = &editor;
    if (index >= 0)
        editor.ShowLineAt(index);
    ModalRunner::exec(editor);
    m_editor = nullptr;
}

void TfrmPriceChange::NewLine() {
    runEditor(-1);
}

void TfrmPriceChange::EditLine() {
    const int index = CurrentLine();
    // The focused row must be a line, and that line must be its product's latest re-pricing.
    if (index >= 0 && MayChangeLine(index))
        runEditor(index);
}

void TfrmPriceChange::DeleteFocusedLine() {
    const int index = CurrentLine();
    const tabRecPriceControl* line = m_lines.row(index);
    if (!line)
        return;
    if (Prompt::askYesNo(S("是否确认删除从仓库 [") + line->ProductNo + S("] 商品 [") + line->Specs +
                         S("] 的调价记录?")) &&
        MayDeleteLine(index))
        DeleteLine(index);
}

// For a stored line, the store is asked whether it is still the latest re-pricing of its product
// under this serial; if not, a warning is shown and false is returned.
bool TfrmPriceChange::MayChangeLine(int index) {
    const tabRecPriceControl* line = m_lines.row(index);
    if (!line)
        return false;
    // A line not stored yet is the newest of its product by definition.
    if (line->EditState == LineState::New ||
        PriceChangeStore::IsLatest(*dmPublic, line->ProductID, line->WholeNo))
        return true;
    Prompt::warning(S("该记录不是该商品的最新调价记录，不能修改删除！"));
    return false;
}

// A new line gets ID 0, the number typed at the moment, and the bill's serial as an integer;
// QString::toInt gives 0 for empty or non-numeric text. Focus then moves to the added row, which
// is the last.
bool TfrmPriceChange::AddLine(const tabRecPriceControl& line) {
    tabRecPriceControl added = line;
    added.ID = 0;
    added.PrcNo = edtNo->text().trimmed();
    added.WholeNo = m_header.wholeNo.toInt();
    m_lines.append(added);
    ShowLines();
    lineGrid()->setCurrentRowIndex(LineCount() - 1);
    return true;
}

bool TfrmPriceChange::ChangeLine(int index, const tabRecPriceControl& line) {
    if (!MayChangeLine(index))
        return false;
    // Maps the shown row index to its position in records(); the two indexes need not match.
    const qsizetype at = m_lines.indexOfRow(index);
    tabRecPriceControl& stored = m_lines.records()[at];
    stored.Quantity = line.Quantity;
    stored.CurCost = line.CurCost;
    stored.SellPrice = line.SellPrice;
    stored.NewCost = line.NewCost;
    // Only the quantity and the three prices are copied; product and keys stay. The line is then
    // marked changed for the save.
    LineList::markChanged(stored);
    ShowLines();
    lineGrid()->setCurrentRowIndex(index);
    return true;
}

// After a removal, focus stays at the same index or moves to the new last row. For example,
// removing row 4 of rows 0 to 4 leaves four rows and focuses row 3.
void TfrmPriceChange::DeleteLine(int index) {
    if (!m_lines.remove(index))
        return;
    ShowLines();
    if (LineCount() > 0)
        lineGrid()->setCurrentRowIndex(std::min(index, LineCount() - 1));
}

// Tells the editor whether a previous and a next line exist. At index 0 of 3 lines there is no
// previous line and there is a next one. An index outside the lines returns these flags without
// moving focus or filling the editor.
TfrmPriceChange::Neighbours TfrmPriceChange::ShowLine(int index) {
    const Neighbours neighbours{index > 0, index < LineCount() - 1};
    const tabRecPriceControl* line = m_lines.row(index);
    if (!line)
        return neighbours;
    lineGrid()->setCurrentRowIndex(index);
    if (m_editor)
        m_editor->InitEdit(index, *line);
    return neighbours;
}

int TfrmPriceChange::LineCount() const {
    return int(m_lines.rowCount());
}

int TfrmPriceChange::CurrentLine() const {
    const int row = lineGrid()->currentRowIndex();
    // Gives -1 when the grid's current row is not a line, for example when the grid is empty.
    return m_lines.row(row) ? row : -1;
}

// The bar is sized by the product count, and work receives a callback that advances it one step.
// The closing StepProgress(false) runs after work whether it succeeds or fails, and a failure
// shows the given warning.
bool TfrmPriceChange::runTool(const QString& caption, const QString& failure,
                              const std::function<bool(const std::function<void()>&)>& work) {
    TfrmProgress progress(this);
    progress.StartProgress(PriceChangeStore::ProductCount(*dmPublic), caption);
    progress.show();
    emit progressShown(&progress);
    const bool done = work([&progress] { progress.StepProgress(true); });
    progress.StepProgress(false);
    if (!done)
        Prompt::warning(failure);
    return done;
}

void TfrmPriceChange::RecalcCosts() {
    // One statement: the bar fills when it is done.
    runTool(S("重新计算成本"), S("重新计算成本失败!"),
            [](const std::function<void()>&) { return PriceChangeStore::RecalcCosts(*dmPublic); });
}

void TfrmPriceChange::RecalcSaleCosts() {
    runTool(S("重新计算成本"), S("重新计算毛利失败!"), [](const std::function<void()>& step) {
        return PriceChangeStore::RecalcSaleCosts(*dmPublic, step);
    });
}

// Rebuilds the stock-on-hand table without a progress bar and reports either completion or
// failure.
void TfrmPriceChange::RebuildStorage() {
    if (RebuildStockOnHand(*dmPublic))
        Prompt::information(S("完成计算! "));
    else
        Prompt::warning(S("对照存储表失败!"));
}

// Header fields are read from the controls as they are shown, and lines from m_lines, so unsaved
// edits are printed too. Prices go through signedMoney.
TemplateData TfrmPriceChange::printData() const {
    TemplateData data;
    data.common.set(S("LibInNo"), edtNo->text());
    data.common.set(S("LibInDate"), dateNo->date().toString(S("yyyy-MM-dd")));
    data.common.set(S("Man"), cbbMan->currentText());
    data.common.set(S("Maker"), CurAcct);
    data.common.set(S("remark"), edtRemark->text());
    for (const tabRecPriceControl& l : m_lines.rows()) {
        TemplateValues record;
        record.set(S("ProductNo"), l.ProductNo);
        record.set(S("ProductName"), l.ProductName);
        record.set(S("libName"), l.Specs);
        record.set(S("cUnit"), l.Unit);
        record.set(S("pNumber"), quantityText(l.Quantity.toDouble()));
        record.set(S("Cost"), signedMoney(l.CurCost));
        record.set(S("Sale"), signedMoney(l.SellPrice));
        record.set(S("Control"), signedMoney(l.NewCost));
        data.records.append(record);
    }
    return data;
}

void TfrmPriceChange::Print() {
    // The preview opens only when a printer is ready; PrintToPdf writes the same data without that
    // check.
    if (PrinterReady())
        TemplatePrint::preview(TemplatePrint::templatePath(TemplateName), printData(), this);
}

bool TfrmPriceChange::PrintToPdf(const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(TemplateName), printData(), pdfPath);
}
