/*
 * Runs one window for a sales bill: a header of client, number, date, place and payment mode, and
 * a grid of stock lines. Captions, grid columns, rights, print keys and the editor mode come from
 * the SalesFrameDesign. The bill's data lives in the SalesDocument that m_doc owns. The
 * constructor builds the header band and the commands, and start() must run next: it connects the
 * DocumentController's snapshot, save and delete actions and opens a new bill. Lines are entered
 * in TfrmSaleInput, which calls AddLine, ChangeLine and ShowLine back through SaleLineOwner. Every
 * change to m_doc->lines ends in RefreshLines, which rebuilds the grid, the footer, the total and
 * the status text.
 */
#include "sales/SalesBillFrame.h"

#include "core/documents/ClientEditorCall.h"
#include "core/documents/DocumentHeader.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/documents/SettlementLinks.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/Bater.h"
#include "sales/CurSaleRules.h"
#include "sales/OrderDrawing.h"
#include "sales/SaleBillRules.h"
#include "sales/SaleInput.h"
#include "sales/SalesCreditPanel.h"
#include "sales/SelDuctPrice.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QToolBar>

#include <cmath>

using namespace HeaderKit;

namespace {
// Turns UTF-8 literals, including the Chinese captions, into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

const QColor HeaderColour(255, 248, 226);
const QString AmountMask = QStringLiteral("￥,0.00;-￥,0.00");

} // namespace

SalesBillFrame::SalesBillFrame(const SalesFrameDesign& design,
                               std::unique_ptr<SalesDocument> document, QWidget* parent)
    : PagedBillWindow(*dmPublic, parent), m_design(design), m_doc(std::move(document)) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    buildBand();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns(design.columns);
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });
    // The source-number cell opens the document the line came from.
    const int sourceColumn = int(design.columns.size()) - (design.returnedColumn ? 2 : 1);
    connect(lineGrid(), &QAbstractItemView::clicked, this,
            [this, sourceColumn](const QModelIndex& index) {
                if (index.column() == sourceColumn)
                    OpenSourceOfLine();
            });
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] { ShowCreditState(); });
}

SalesBillFrame::~SalesBillFrame() = default;

void SalesBillFrame::start(DocumentAction save) {
    DocumentController& c = controller();
    c.setSaveQuestion(m_design.saveQuestion);
    c.setSaveQuestionStopsOnYes(m_design.saveQuestionStopsOnYes);
    // The controller compares snapshots to tell whether the bill has changed since it was loaded
    // or created.
    c.setSnapshotSource([this] { return snapshot(); });
    c.setStoredRow([this] { return m_doc->storedRow(); });
    pageFromCurrent();
    // Whichever way a save starts (button, key, the save question), it takes
    // what the controls hold.
    save.check = [this, check = save.check] {
        if (!headerNumbersValid())
            return false;
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    // After a stored bill is deleted, the window moves on to a fresh bill.
    c.setDeleteAction(m_doc->deleteAction([this] { NewBill(); }));
    loadPickLists();
    NewBill();
}

void SalesBillFrame::buildBand() {
    auto* paint = new DocumentHeader(headerArea(), HeaderColour);
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    m_grid = new QGridLayout(paint);
    m_grid->setContentsMargins(10, 8, 10, 8);
    QLabel* band = title("");
    band->setText(m_design.title);
    m_grid->addWidget(band, 0, 0, 1, 8);

    lblClient = new QLabel(S("选择客户:"));
    pedtClnt = combo("pedtClnt", true, 255);
    m_grid->addWidget(lblClient, 1, 0);
    place(pedtClnt, S("名称:"), 2, 1);
    edtNo = edit("edtNo", 50);
    dateNo = date("dateNo");
    CurreyEdt = edit("CurreyEdt", 30);
    pedtMode = combo("pedtMode", false);
    dxpedtMan = combo("dxpedtMan", true);
    pedtCltType = combo("pedtCltType", true);
    dxpedtPlace = combo("dxpedtPlace", false);
    edtRemark = edit("edtRemark", 255);
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);
    // The client panel floats over the window, in a column of the header kept
    // for it; the user drags it where it hides nothing.
    PanelShowRemain = new SalesCreditPanel(this);
    PanelShowRemain->standIn(m_grid);
}

QComboBox* SalesBillFrame::combo(const char* name, bool editable, int maxLength) {
    return HeaderKit::combo(this, name, editable, maxLength);
}

QLineEdit* SalesBillFrame::edit(const char* name, int maxLength) {
    return HeaderKit::edit(this, name, maxLength);
}

QDateEdit* SalesBillFrame::date(const char* name) {
    return HeaderKit::date(this, name);
}

QCheckBox* SalesBillFrame::check(const char* name, const char* text) {
    auto* box = new QCheckBox(S(text));
    box->setObjectName(S(name));
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, HeaderColour);
    box->setPalette(palette);
    return box;
}

// The caption goes one grid column to the left of the control, so column must be at least 1.
QLabel* SalesBillFrame::place(QWidget* control, const QString& label, int row, int column,
                              int span) {
    auto* text = new QLabel(label);
    m_grid->addWidget(text, row, column - 1);
    m_grid->addWidget(control, row, column, 1, span);
    return text;
}

void SalesBillFrame::buildCommands() {
    const SalesFrameDesign& d = m_design;
    auto add = [this](const char* name, const char* text, const QString& hint, QKeySequence key,
                      CommandUse use, auto run, bool onBar = true) {
        return addCommand(S(name), S(text), hint, key, use, run, onBar);
    };
    using U = CommandUse;
    add("tbNewSallBill", "新建", d.newHint, QKeySequence(S("Ctrl+N")), U::Always, [this] {
        if (AskSaveChanges())
            NewBill();
    });
    add("tbOk", "确认", d.saveHint, QKeySequence(S("Ctrl+S")), U::Editing, [this] { Save(); });
    add("tbRetry", "重置", d.retryHint, QKeySequence(S("Ctrl+Z")), U::Editing, [this] { Retry(); });
    add("tbCancel", "删除", d.deleteHint, QKeySequence(Qt::Key_Delete), U::Editing,
        [this] { DeleteBill(); });
    addSeparator();
    add("tbAudit", "审核", S("审核"), QKeySequence(), U::Always, [this] { Audit(); });
    addSeparator();
    add("tbPrior", "向前", S("向前(F3)"), QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", S("向后(F4)"), QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    const QString lines = d.lineWord + S("明细记录(Alt+");
    add("tbNew", "新增明细", S("新建") + lines + S("A)"), QKeySequence(S("Alt+A")), U::Editing,
        [this] { NewLine(); });
    add("tbUpdate", "修改明细", S("修改") + lines + S("E)"), QKeySequence(S("Alt+E")), U::Editing,
        [this] { EditLine(); });
    add("tbDelete", "删除明细", S("删除") + lines + S("D)"), QKeySequence(S("Alt+D")), U::Editing,
        [this] { DeleteFocusedLine(); });
    addSeparator();
    add(
        "tbPreview", "打印", S("打印(Ctrl+P)"), QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); }, d.previewOnBar);
}

QAction* SalesBillFrame::addMemberCommand(const char* name, const char* text, const char* hint,
                                          const QKeySequence& key, CommandUse use,
                                          std::function<void()> run, const char* before,
                                          bool onBar) {
    // The command is first created off the bar and then placed by hand. It goes before the command
    // named by before when that command exists, and at the end of the bar otherwise (also when
    // before is null or empty).
    QAction* action = addCommand(S(name), S(text), S(hint), key, use, std::move(run), false);
    if (onBar) {
        QAction* anchor = before && *before ? command(S(before)) : nullptr;
        if (anchor)
            toolBar()->insertAction(anchor, action);
        else
            toolBar()->addAction(action);
    }
    return action;
}

void SalesBillFrame::loadPickLists() {
    LoadClients();
    fillCodes(pedtMode, m_design.payModeCodes, false);
    fillCodes(pedtCltType, 9, true);
    fillMen(dxpedtMan);
    dxpedtPlace->clear();
    DataQuery query(dmPublic->acnDB);
    // Place IDs are kept as item data and read by placeId. If the query fails, the list stays
    // empty.
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtPlace->addItem(query.text(1), query.text(0));
}

void SalesBillFrame::LoadClients() {
    fillParties(pedtClnt, 0);
    ShowCreditState();
}

QString SalesBillFrame::clientId() const {
    // A client text that names no client deals with the default client.
    return itemId(pedtClnt, S("2"));
}

QString SalesBillFrame::placeId() const {
    // No selected place gives an empty ID. NewLine and AddLine refuse to act then, and NewLine
    // does so silently.
    return dxpedtPlace->currentIndex() >= 0 ? dxpedtPlace->currentData().toString() : QString();
}

void SalesBillFrame::NewBill() {
    // A new bill stands after every saved one: paging back starts at the newest.
    m_currentId = m_doc->largestId();
    controller().setPaging(true, true);
    m_doc->clear(QDate::currentDate());
    setAuditedView(false);
    controller().setState(DocumentState::New);
    // Each combo gets its first entry, or no selection when it is empty.
    for (QComboBox* box : {pedtMode, dxpedtMan, dxpedtPlace, pedtClnt})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    dateNo->setDate(QDate::currentDate());
    // A new bill may choose its place and number. afterLoad locks both for a stored bill.
    dxpedtPlace->setEnabled(true);
    edtNo->setText(m_doc->number());
    edtNo->setReadOnly(false);
    CurreyEdt->setText(S("0"));
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    edtRemark->clear();
    m_statusBase = m_design.statusNew;
    clearHeader();
    RefreshLines();
    // The snapshot is taken only after every control is filled, so an untouched new bill does not
    // count as changed.
    controller().takeSnapshot();
}

bool SalesBillFrame::loadDocument(BillFind find, const QString& key) {
    return m_doc->load(find, key);
}

void SalesBillFrame::afterLoad() {
    // After a load, paging continues from the stored bill's ID, and the number and place are
    // locked.
    m_currentId = m_doc->storedId();
    edtNo->setText(m_doc->number());
    edtNo->setReadOnly(true);
    dxpedtPlace->setEnabled(false);
    showHeader();
    setAuditedView(m_doc->audited());
    controller().setPaging(true, true);
    m_statusBase = loadedStatus();
    RefreshLines();
    ShowCreditState();
    controller().takeSnapshot();
}

QString SalesBillFrame::loadedStatus() const {
    return S("状态:查阅历史; 已收金额:") + amountText(m_doc->received);
}

void SalesBillFrame::setAuditedView(bool audited) {
    ChkAudit->setChecked(audited);
    // Audited takes precedence. Otherwise the document's isNew flag decides between New and Saved.
    controller().setState(audited        ? DocumentState::Audited
                          : m_doc->isNew ? DocumentState::New
                                         : DocumentState::Saved);
    if (QAction* action = command(S("tbAudit"))) {
        action->setText(audited ? S("销审") : S("审核"));
        action->setToolTip(action->text());
    }
    updateCommands();
}

void SalesBillFrame::updateCommands() {
    DocumentWindow::updateCommands();
    if (QAction* prior = command(S("tbPrior")))
        prior->setEnabled(controller().canPrior());
    if (QAction* next = command(S("tbNext")))
        next->setEnabled(controller().canNext());
}

DocumentSnapshot SalesBillFrame::snapshot() const {
    DocumentSnapshot s;
    s.header = headerValues();
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(m_design.snapshotColumns < 0 ? row : row.mid(0, m_design.snapshotColumns));
    return s;
}

bool SalesBillFrame::HasChanged() const {
    return controller().hasChanged();
}

bool SalesBillFrame::AskSaveChanges() {
    readHeader();
    return controller().askSaveChanges();
}

bool SalesBillFrame::ShowPriorNext(int direction) {
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void SalesBillFrame::RefreshLines() {
    QList<QStringList> rows;
    for (const StoreDuctRecord& r : m_doc->lines.rows()) {
        // The grid shows quantities without their sign, whatever sign Snumber is stored with.
        const Money quantity = Money::fromDouble(std::fabs(r.Snumber));
        const Money goods = SaleGoodsAmount(quantity, r.Uprice, r.Rebate);
        QStringList cells{r.ProductNO,
                          r.ProductName,
                          r.specs,
                          r.CUnit,
                          r.cBatch,
                          r.BatDate,
                          quantityText(std::fabs(r.Snumber))};
        if (m_design.piecesColumn)
            cells << quantityText(r.Number1.abs().toDouble());
        // The tax rate is shown as a whole percentage: 0.13 becomes 13. The tax cell is the goods
        // amount times the rate.
        cells << priceText(r.Uprice) << quantityText(r.Rebate.toDouble())
              << QString::number(std::lround(r.TaxRate.toDouble() * 100)) << amountText(goods)
              << amountText(goods.times(r.TaxRate)) << amountText(r.TotMoney.abs()) << r.PriorNo;
        if (m_design.returnedColumn)
            cells << quantityText(r.ReturnedNum);
        rows.append(cells);
    }
    lineGrid()->setRows(rows);
    const Money total = m_doc->total();
    const int quantityColumn = 6;
    // The total sits after quantity, pieces, price, rebate, tax rate, goods and tax. With pieces
    // that is 6 + 7 = 13, and without pieces 6 + 6 = 12.
    const int totalColumn = quantityColumn + (m_design.piecesColumn ? 7 : 6);
    lineGrid()->setFooterTexts(
        {{0, S("合计: %1 项").arg(rows.size())},
         {quantityColumn, DisplayFormat::format(S("0.00"), m_doc->totalQuantity())},
         {totalColumn, moneyText(total)}});
    showTotal(total);
}

void SalesBillFrame::showTotal(Money total) {
    CurreyEdt->setText(total.toString(2));
    // The unpaid amount is the bill total less what has been received.
    setStatusText(m_statusBase + S("; 未收金额:") + amountText(total - m_doc->received));
}

void SalesBillFrame::ShowCreditState() {
    PanelShowRemain->ShowCreditState(pedtClnt, lblClient);
}

bool SalesBillFrame::Save() {
    readHeader();
    if (controller().save())
        return true;
    // When the save is refused, focus goes to the control that refused it.
    focusRefused();
    return false;
}

void SalesBillFrame::Retry() {
    // Resetting a new bill starts a fresh one but keeps the typed number. The snapshot is retaken
    // so the kept number does not count as a change.
    if (m_doc->isNew) {
        const QString number = edtNo->text();
        if (!AskSaveChanges())
            return;
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    // Resetting a saved bill reloads its stored version and drops unsaved edits.
    LoadBillByID(m_doc->storedId());
}

void SalesBillFrame::DeleteBill() {
    if (!controller().mayEdit())
        return;
    if (m_doc->isNew) {
        NewBill();
        return;
    }
    const QString number = edtNo->text();
    if (!Prompt::askYesNo(m_design.deleteQuestion.arg(number)))
        return;
    // The delete acts on the stored document, not on what the screen holds
    // (by its ID: another set's document may carry the same number).
    if (!LoadBillByID(m_doc->storedId())) {
        Prompt::warning(StoredText::Deleted);
        return;
    }
    controller().deleteDocument();
}

void SalesBillFrame::Audit() {
    AuditAs(!ChkAudit->isChecked());
}

void SalesBillFrame::AuditAs(bool audit) {
    // Auditing first offers to save pending changes, and a cancel stops it. Revoking an audit asks
    // nothing.
    if (audit && !AskSaveChanges())
        return;
    controller().run(m_doc->auditAction(audit, [this] { setAuditedView(m_doc->audited()); }));
}

void SalesBillFrame::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), 0);
    ModalRunner::exec(prompt);
}

void SalesBillFrame::ShowReceipts() {
    if (m_doc->isNew)
        return;
    TPayProcess record;
    record.BillID = m_doc->storedId();
    record.BillNo = m_doc->number();
    record.ClientName = pedtClnt->currentText();
    record.BillDate = dateNo->date().toString(Qt::ISODate);
    record.TotalMoney = Money::parse(CurreyEdt->text()).value_or(Money());
    // What was taken back, at the price the client paid.
    DataQuery query(dmPublic->acnDB);
    // The returned amount sums the UPrice * Rebate * (1 + TaxRate) * BackNum products of the
    // bill's rows with WinFlag 1. If the query fails, the record keeps its default.
    if (TdmPublic::ExecQuery(query,
                             S("SELECT SUM(UPrice * Rebate * (1 + TaxRate) * BackNum) "
                               "FROM TabStoreDuct WHERE PID = ? AND WinFlag = 1"),
                             {LedgerSupport::idValue(m_doc->storedId())}, 1) &&
        !query.eof())
        record.ReturnedMoney = query.money(0);
    TfrmSalePrompt prompt(this);
    prompt.ShowPayProcess(record, 0);
    ModalRunner::exec(prompt);
}

void SalesBillFrame::ToReceive() {
    SettlementLinks::NewReceiptForClient(clientId());
}

void SalesBillFrame::AddClient() {
    if (!AddClientThroughEditor())
        return;
    LoadClients();
    pedtClnt->setCurrentIndex(pedtClnt->count() - 1);
    ShowCreditState();
}

void SalesBillFrame::ToTransport(const std::optional<QString>& deliveryAddress) {
    // Without the right, nothing is opened.
    if (!SettlementLinks::CheckRight(308))
        return;
    if (m_doc->lines.rowCount() == 0) {
        Prompt::information(CurSaleText::NoRows);
        return;
    }
    readHeader();
    TranBillRec record;
    record.StoreID = placeId();
    record.AcceptMan = pedtClnt->currentText();
    record.RecDate = QDateTime(dateNo->date(), QTime());
    DataQuery query(dmPublic->acnDB);
    // The client's contact, phone and address fill the transport record when the client row is
    // found. Otherwise those fields stay empty.
    if (TdmPublic::ExecQuery(
            query, S("SELECT ManName, Phone, Address FROM tabClient WHERE ID = ? AND CSFlag = 0"),
            {clientId().toLongLong()}, 1) &&
        !query.eof()) {
        record.TranMan = query.text(0);
        record.Tel = query.text(1);
        record.GoWhere = query.text(2);
    }
    // A delivery address that is given replaces the client's stored address.
    if (deliveryAddress)
        record.GoWhere = *deliveryAddress;
    // Goods are counted in whole pieces on a transport record.
    qint64 count = 0;
    for (const StoreDuctRecord& line : m_doc->lines.rows())
        count += qint64(std::llround(std::fabs(line.Snumber)));
    record.GoodNum = QString::number(count);
    SettlementLinks::OpenTransportEditor(record, record.GoodNum);
}

void SalesBillFrame::OpenSourceOfLine() {
    if (!frmMain || !m_design.openSource)
        return;
    if (!frmMain->HasPower(m_design.sourceRight)) {
        Prompt::information(S("您没有被授权使用该功能！"));
        return;
    }
    const StoreDuctRecord* record = m_doc->lines.row(lineGrid()->currentRowIndex());
    if (!record || record->PriorNo.isEmpty()) {
        Prompt::information(m_design.noSource);
        return;
    }
    QString id;
    if (QWidget* source = m_design.openSource(*record, &id)) {
        // openSource may fill id. With no id, the source window is asked to load the document by
        // the line's number instead.
        if (id.isEmpty())
            ChildWindows::invoke(source, S("LoadBillByNo"), {record->PriorNo});
        else
            ChildWindows::invoke(source, S("LoadBillByID"), {id});
    }
}

void SalesBillFrame::SelectOrder() {
    const std::optional<OrderDrawing::PickedOrder> order =
        OrderDrawing::PickSalesOrder(this, clientId());
    if (!order)
        return;
    // An order is drawn only once: if any line already carries its number, nothing is added.
    for (const StoreDuctRecord& line : m_doc->lines.rows()) {
        if (line.PriorNo == order->number)
            return;
    }
    if (order->recDate.isValid())
        takeOrderDueDate(order->recDate);
    DrawOrderLines(order->id, order->number);
}

void SalesBillFrame::DrawOrderLines(const QString& orderId, const QString& orderNo) {
    StoreDuctRecordList drawn;
    // The drawn lines are added after the existing ones, and the grid is rebuilt once at the end.
    OrderDrawing::DrawSalesOrderLines(*dmPublic, this, {orderId, orderNo, {}}, placeId(), drawn);
    for (const StoreDuctRecord& line : drawn)
        m_doc->lines.append(line);
    RefreshLines();
}

void SalesBillFrame::SelectClientPrices() {
    TfrmSelDuctPrice picker(*dmPublic, this);
    picker.setTarget(this);
    picker.LoadClientPrices(m_design.priceMode, clientId(), pedtClnt->currentText());
    ModalRunner::exec(picker);
}

void SalesBillFrame::runEditor(int row) {
    TfrmSaleInput editor(*dmPublic, this, this);
    // m_editor keeps the editor's address so that ShowLine can load another row into the open
    // dialog while it runs modally.
    m_editor = &editor;
    editor.InitNew(clientId(), m_design.editorGetsPlace ? placeId() : QString(),
                   m_design.editorMode);
    // Editing also begins with InitNew, which sets the client, place and mode, and then loads the
    // chosen row into the editor.
    if (row >= 0)
        editor.InitEdit(row, SaleLineOf(*m_doc->lines.row(row)));
    ModalRunner::exec(editor);
}

void SalesBillFrame::NewLine() {
    if (placeId().isEmpty())
        return;
    runEditor(-1);
}

void SalesBillFrame::EditLine() {
    // Whether editing needs a chosen place is decided by the design. Adding always needs one.
    if (m_design.editNeedsPlace && placeId().isEmpty())
        return;
    const int row = lineGrid()->currentRowIndex();
    if (m_doc->lines.row(row))
        runEditor(row);
}

QString SalesBillFrame::deleteLineQuestion(const StoreDuctRecord& record) const {
    return S("是否确认删除向客户[") + pedtClnt->currentText() + S("销售商品 [") +
           record.ProductName + S("] 的记录?");
}

void SalesBillFrame::DeleteFocusedLine() {
    const int row = lineGrid()->currentRowIndex();
    const StoreDuctRecord* record = m_doc->lines.row(row);
    if (record && Prompt::askYesNo(deleteLineQuestion(*record)))
        DeleteLine(row);
}

bool SalesBillFrame::placeOnBatches(StoreDuctRecord record) {
    // A line that already names a batch (neither empty nor "-1") is stored as it is.
    if (record.batrefID != S("-1") && !record.batrefID.isEmpty()) {
        m_doc->lines.append(record);
        return true;
    }
    // Otherwise an open batch holding the full quantity is looked for in the line's place, and the
    // line takes that batch's id, code and date.
    const OpenBatch batch =
        FindOpenBatch(*dmPublic, record.Ductid, record.PlaceId, std::fabs(record.Snumber));
    if (batch.found()) {
        record.batrefID = batch.id;
        record.cBatch = batch.code;
        record.BatDate = batch.date;
        m_doc->lines.append(record);
        return true;
    }
    // With no single batch, the user picks batches in TfrmBater, which may split the line into
    // several parts. A cancel or an empty choice adds nothing and returns false.
    TfrmBater bater(*dmPublic, this);
    bater.LoadBatches(record, record.PlaceId);
    if (ModalRunner::exec(bater) != QDialog::Accepted)
        return false;
    StoreDuctRecordList chosen;
    bater.GetChosen(chosen);
    for (const StoreDuctRecord& part : chosen)
        m_doc->lines.append(part);
    return !chosen.isEmpty();
}

// Leaves the record unchanged here. AddLine calls this after the record is built and before it is
// placed on batches.
void SalesBillFrame::completeNewLine(StoreDuctRecord& record, const tagSaleSub& line) {
    Q_UNUSED(record);
    Q_UNUSED(line);
}

// Leaves the record unchanged here. ChangeLine calls this after the editor's values are applied
// and before the row is replaced.
void SalesBillFrame::completeChangedLine(StoreDuctRecord& record, const tagSaleSub& line) {
    Q_UNUSED(record);
    Q_UNUSED(line);
}

bool SalesBillFrame::AddLine(const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBillText::NoPlace);
        return false;
    }
    // The record is built from the editor's line, and its place is always the header's current
    // place.
    StoreDuctRecord record = OutgoingStockLine(line);
    record.PlaceId = placeId();
    completeNewLine(record, line);
    const bool added = placeOnBatches(record);
    // The grid is rebuilt even when no batch was chosen. The return value tells the editor whether
    // the line went in.
    RefreshLines();
    return added;
}

bool SalesBillFrame::ChangeLine(int row, const tagSaleSub& line) {
    if (placeId().isEmpty()) {
        Prompt::warning(SaleBillText::NoPlace);
        return false;
    }
    const StoreDuctRecord* current = m_doc->lines.row(row);
    if (!current)
        return false;
    // The order line the record delivers against stays its own: the editor's
    // batch choice must not turn it into another order line.
    StoreDuctRecord record = *current;
    ApplySaleLine(record, line);
    completeChangedLine(record, line);
    m_doc->lines.change(row, record);
    RefreshLines();
    return true;
}

void SalesBillFrame::DeleteLine(int row) {
    m_doc->lines.remove(row);
    RefreshLines();
}

SaleLineOwner::Neighbours SalesBillFrame::ShowLine(int row) {
    const StoreDuctRecord* record = m_doc->lines.row(row);
    if (!record)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor)
        m_editor->InitEdit(row, SaleLineOf(*record));
    // Reports whether rows exist before and after this one. Row 0 of 3 gives no previous row and a
    // next row.
    return {row > 0, row < LineCount() - 1};
}

int SalesBillFrame::LineCount() const {
    return int(m_doc->lines.rowCount());
}

Money SalesBillFrame::printedAmount() const {
    return m_doc->total();
}

DocumentPrint::Values SalesBillFrame::printVariables() const {
    DocumentPrint::Values v = partyContacts(clientId());
    const Money amount = printedAmount();
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("PlaceName")] = dxpedtPlace->currentText();
    v[S("SaleTime")] = dateNo->text();
    v[S("PayMode")] = pedtMode->currentText();
    v[S("Remark")] = edtRemark->text();
    v[S("TolNum")] = quantityText(m_doc->totalQuantity());
    v[S("TolMoney")] = DisplayFormat::format(AmountMask, amount);
    // The amount is also printed in capital characters.
    v[S("RMBMoney")] = MoneyToCapitals(amount);
    v[S("Maker")] = CurAcct;
    v[S("ManName")] = dxpedtMan->currentText();
    return v;
}

QList<DocumentPrint::Values> SalesBillFrame::printRows() const {
    QList<DocumentPrint::Values> rows;
    for (const StoreDuctRecord& r : m_doc->lines.rows()) {
        DocumentPrint::Values row;
        row[S("ProductNo")] = r.ProductNO;
        row[S("ProductName")] = r.ProductName;
        row[S("specs")] = r.specs;
        row[S("CUnit")] = r.CUnit;
        row[S("PNumber")] = quantityText(std::fabs(r.Snumber));
        // The printed price is the unit price times the rebate, with tax left out.
        row[S("Price")] = DisplayFormat::format(AmountMask, r.Uprice.times(r.Rebate));
        row[S("Taxbate")] = quantityText(r.TaxRate.toDouble());
        row[S("Money")] = DisplayFormat::format(AmountMask, r.TotMoney.abs());
        // The print key for the source number comes from the design.
        row[m_design.sourcePrintKey] = r.PriorNo;
        rows.append(row);
    }
    return rows;
}

TemplateData SalesBillFrame::printData() const {
    return DocumentPrint::Data(printVariables(), printRows());
}

bool SalesBillFrame::printToPdf(const QString& pdfPath) const {
    return DocumentPrint::ToPdf(m_design.printTemplate, printData(), pdfPath);
}

void SalesBillFrame::Print() {
    readHeader();
    DocumentPrint::Preview(m_design.printTemplate, printData(), this);
}

bool SalesBillFrame::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the client combo or its edit refreshes the credit panel for the client now chosen.
    if (event->type() == QEvent::FocusOut &&
        (watched == pedtClnt || watched == pedtClnt->lineEdit()))
        ShowCreditState();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the client text resolves the typed text through searchList. On a match, the
            // credit panel is updated and focus jumps to the number.
            if (watched == pedtClnt->lineEdit() && searchList(pedtClnt)) {
                ShowCreditState();
                edtNo->setFocus();
                return true;
            }
            // Enter in the salesman text, when it matches, jumps to the remark.
            if (watched == dxpedtMan->lineEdit() && searchList(dxpedtMan)) {
                edtRemark->setFocus();
                return true;
            }
            // Any other Enter on a widget moves focus to the next control and is consumed, so it
            // does not reach the window.
            if (qobject_cast<QWidget*>(watched)) {
                focusNextPrevChild(true);
                return true;
            }
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
