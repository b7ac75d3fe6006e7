/*
 * The window for a sales or purchase invoice: a header of party, number, date and amount (sales
 * adds quantity, invoice type and mailing fields) above a tree of the party's documents and their
 * lines, whose parts the InvoiceAllocation in m_doc.alloc decides. Widget signals (party chosen,
 * tick, typed part, amount edit) change the allocation, then refreshParts repaints every row and
 * footer from it. m_filling is raised while code fills combos and edits, so handlers react only to
 * the user. startNew and showLoaded both show the header, list the documents, take the
 * controller's snapshot and keep m_shown, which Undo restores.
 */
#include "finance/InvoiceBillWindow.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/SettlementLinks.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSeed.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
// Every caption and SQL text passes through here, so the Chinese literals are read as UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

QString yuan(Money value) {
    return HeaderKit::signedMoney(value);
}

QString quantity(Money value) {
    return HeaderKit::quantityText(value.toDouble());
}

// The header's 开票数量 and the quantity columns use this two-decimal pattern with thousands
// separators; snapshot strips the commas before parsing it back.
QString fixedQuantity(Money value) {
    return DisplayFormat::format(S(",0.00;-,0.00"), value);
}

// The columns the sales invoice adds after the frame's own, in order.
enum SalesColumn { Contract, Qty, Price, QtyBefore, QtyOpen, QtyKept, QtyPart, SalesColumns };

// The frame's seven captions in its column order: number, date, total, already invoiced, open,
// this invoice's part, tick; only the first two differ between the modes.
QStringList treeCaptions(InvoiceAllocation::Mode mode) {
    if (mode == InvoiceAllocation::Mode::Sales)
        return {S("销售单号"),   S("销售日期"),     S("总金额"), S("已开票金额"),
                S("未开票金额"), S("本次开票金额"), S("开票")};
    return {S("采购单号"),   S("收货日期"),     S("总金额"), S("已开票金额"),
            S("未开票金额"), S("本次开票金额"), S("开票")};
}

} // namespace

// The base gets the mode's caption, the shared AcceptBill template, the captions and the invoice
// table (tabInvoice or tabComeInvoice).
InvoiceBillWindow::InvoiceBillWindow(InvoiceAllocation::Mode mode, QWidget* parent)
    : SettlementBillWindow(
          InvoiceTexts::of(mode).caption, S("AcceptBill.frf"), treeCaptions(mode),
          mode == InvoiceAllocation::Mode::Sales ? S("tabInvoice") : S("tabComeInvoice"), parent),
      m_doc(*dmPublic, mode) {
    buildHeader();
    FinanceCommandNames names;
    names.newBill = S("tbNewBill");
    buildCommands(names);
    command(S("tbNewBill"))->setToolTip(S("新建(Ctrl+N)"));
    // The purchase invoice keeps the new-invoice button but drops its Ctrl+N shortcut.
    if (!sales())
        command(S("tbNewBill"))->setShortcut(QKeySequence());
    command(S("tbOk"))->setText(S("确认开票"));
    command(S("tbOk"))->setToolTip(S("确认开票(Ctrl+S)"));
    command(S("tbPrior"))->setToolTip(S("向前翻阅(F3)"));
    command(S("tbNext"))->setToolTip(S("向后翻阅(F4)"));
    command(S("tbPreview"))->setToolTip(S("打印(Ctrl+P)"));
    bindSettlement(m_doc, m_doc.texts().saveQuestion, InvoiceText::Saved);
    // One result row per stored line of each sub row of the invoice (or one with a null line ID
    // when the LEFT JOIN finds none), ordered so a sub row's lines come together.
    setStoredLines(sales() ? S("SELECT s.ID, s.SaleID, s.ReceiveIt, d.ID FROM tabInvoiceSub s "
                               "LEFT JOIN TabInvoiceDuct d ON d.RecSubID = s.ID WHERE s.RecID = ? "
                               "ORDER BY s.ID, d.ID")
                           : S("SELECT s.ID, s.SaleID, s.ReceiveIt, d.ID FROM tabComeInvoiceSub "
                               "s LEFT JOIN TabComeInvoiceDuct d ON d.RecSubID = s.ID WHERE "
                               "s.RecID = ? ORDER BY s.ID, d.ID"));
    m_doc.isChanged = [this] { return IsChanged(); };

    lblClntName = panelLabel("lblClntName");
    lblRemain = panelLabel("lblRemain");
    lblTotMon = panelLabel("lblTotMon");
    // The purchase invoice keeps the panel but never shows it.
    balancePanel()->setVisible(sales());
    buildColumns();

    SettlementTree* t = tree();
    // Only purchase rows accept typed parts, which matches onPartTyped ignoring sales mode.
    t->setPartsTypable(!sales());
    // A negative line means the document row itself; the refresh passes true so the header amount
    // and quantity follow the new sums.
    t->onTicked = [this](int doc, int line) {
        if (line < 0)
            m_doc.alloc.tickDocument(doc);
        else
            m_doc.alloc.tickLine(doc, line);
        refreshParts(true);
    };
    // The header amount is handed to the allocation first, because a typed part is capped by what
    // that amount leaves. The refresh keeps the header as typed and repaints every row from the
    // allocation, so rejected text gives way to the stored part.
    t->onPartTyped = [this](int doc, int line, const QString& text) {
        if (sales())
            return;
        m_doc.alloc.setAmount(typedAmount(CurreyEdt));
        const bool taken = line < 0 ? m_doc.alloc.typeDocumentPart(doc, text)
                                    : m_doc.alloc.typeLinePart(doc, line, text);
        refreshParts(false);
        Q_UNUSED(taken);
    };
    t->onNumberButton = [this](int doc) { OpenDocument(doc); };

    // Types come first because LoadClientList reads the type combo's index; the first number then
    // takes today's date.
    loadTypes();
    LoadClientList();
    startNew(QDate::currentDate());
}

// Builds an eight-column grid: the party and its type on row 1, the remaining fields laid out from
// row 2. Number and amount carry their InvoiceDocument field tags; the sales invoice adds
// quantity, invoice number, type and mailing fields.
void InvoiceBillWindow::buildHeader() {
    QGridLayout* grid = headerGrid(sales() ? S("销 售 发 票") : S("采 购 发 票"), 8);
    pedtClnt = headerCombo("pedtClnt", true, 255);
    pedtClntType = headerCombo("pedtClntType", false);
    edtNo = headerEdit("edtNo", 50);
    dateNo = headerDate("dateNo");
    CurreyEdt = headerAmount("CurreyEdt");
    edtBillNo = headerEdit("edtBillNo", 50);
    edtRemark = headerEdit("edtRemark", 255);
    using Field = InvoiceDocument::Field;
    QList<HeaderField> fields{{S("单 据 号:"), edtNo, int(Field::Number)},
                              {S("日    期:"), dateNo},
                              {S("发票金额:"), CurreyEdt, int(Field::Amount)}};
    if (sales()) {
        CurrPayNum = headerEdit("CurrPayNum", 20);
        invoicetype = headerCombo("invoicetype", true, 50);
        Mailtype = headerEdit("Mailtype", 50);
        maildate = headerDate("maildate");
        mailcode = headerEdit("mailcode", 10);
        fields << HeaderField{S("开票数量:"), CurrPayNum} << HeaderField{S("发 票 号:"), edtBillNo}
               << HeaderField{S("发票类型:"), invoicetype} << HeaderField{S("邮寄方式:"), Mailtype}
               << HeaderField{S("邮寄时间:"), maildate} << HeaderField{S("邮寄凭证号:"), mailcode}
               << HeaderField{S("备    注:"), edtRemark, 0, 3};
    } else {
        fields << HeaderField{S("发 票 号:"), edtBillNo}
               << HeaderField{S("备    注:"), edtRemark, 0, 3};
    }
    grid->addWidget(new QLabel(sales() ? S("选择客户:") : S("选择供应商:")), 1, 0);
    grid->addWidget(pedtClnt, 1, 1, 1, 3);
    grid->addWidget(new QLabel(S("商户类型:")), 1, 4);
    grid->addWidget(pedtClntType, 1, 5, 1, 3);
    layFields(grid, 2, 8, fields);

    // Choosing another party starts a new invoice with the number dated as the date box shows.
    connect(pedtClnt, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            clientChosen();
    });
    // LoadClientList fills the party combo under m_filling, so its own signal is muted. The sales
    // list selects no party, so nothing restarts; the purchase list selects its first supplier, so
    // clientChosen is called here.
    connect(pedtClntType, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        LoadClientList();
        // The purchase invoice chooses the first supplier of the new list.
        if (!sales())
            clientChosen();
    });
    connect(CurreyEdt, &QLineEdit::textChanged, this, [this] { amountEdited(); });
}

// Sales mode appends seven columns; m_extra is the logical index of the first, and SalesColumn
// offsets from it.
void InvoiceBillWindow::buildColumns() {
    SettlementTree* t = tree();
    if (!sales())
        return;
    m_extra = t->addColumns({S("合同号"), S("数量"), S("单价"), S("已开票数量"), S("未开票数量"),
                             S("不开票数量"), S("本次开票数量")});
    // The frame's before and open columns stay hidden in sales mode, along with the quantity
    // before, open and kept columns.
    for (int hidden : {int(SettlementTree::Before), int(SettlementTree::Open), m_extra + QtyBefore,
                       m_extra + QtyOpen, m_extra + QtyKept})
        t->hideColumn(hidden);
    // Shown in the order 单号, 日期, 合同号, 数量, 单价, 总金额, 本次开票金额, 本次开票数量, 开票.
    QHeaderView* h = t->header();
    // The moves run in this order because each shifts the visual positions after it: contract,
    // quantity and price go to 2, 3 and 4, then the part quantity goes just right of wherever the
    // part column has ended up.
    h->moveSection(h->visualIndex(m_extra + Contract), 2);
    h->moveSection(h->visualIndex(m_extra + Qty), 3);
    h->moveSection(h->visualIndex(m_extra + Price), 4);
    h->moveSection(h->visualIndex(m_extra + QtyPart), h->visualIndex(SettlementTree::Part) + 1);
}

void InvoiceBillWindow::addEditCommands(const FinanceCommandNames&) {
    using U = CommandUse;
    addCommand(S("tbCancel"), S("取消开票"), S("取消开票(Ctrl+Z)"), QKeySequence(S("Ctrl+Z")),
               U::Editing, [this] { Undo(); });
    addCommand(S("tbDelete"), S("删除发票"), S("删除发票(Shift+Del)"), QKeySequence(S("Shift+Del")),
               U::Editing, [this] { DeleteInvoice(); });
    // The header is read first so the check sees the values currently in the edits.
    addCommand(S("tbVertfiy"), S("检验"), S("付款单正确性检验"), {}, U::Editing, [this] {
        readHeader();
        CheckInvoice();
    });
    if (!sales()) {
        // F6 and the button run whichever distribution the menu has checked; the default is by
        // amount.
        QAction* payIt = addCommand(S("tbPayIt"), S("自动填充"), S("根据当前金额自动填充明细(F6)"),
                                    QKeySequence(Qt::Key_F6), U::Editing, [this] {
                                        if (mnBySale->isChecked())
                                            DistributeByOpen();
                                        else
                                            DistributeByAmount();
                                    });
        auto* menu = new QMenu(this);
        menu->setObjectName(S("pmnAutoPayIt"));
        mnByRecive = menu->addAction(S("按收款金额自动分配金额"));
        mnByRecive->setObjectName(S("mnByRecive"));
        mnBySale = menu->addAction(S("按销售单未结款报收款金额"));
        mnBySale->setObjectName(S("mnBySale"));
        for (QAction* item : {mnByRecive, mnBySale})
            item->setCheckable(true);
        mnByRecive->setChecked(true);
        // The two menu items behave as a pair: choosing one checks it, unchecks the other and runs
        // its distribution at once.
        connect(mnByRecive, &QAction::triggered, this, [this] {
            mnByRecive->setChecked(true);
            mnBySale->setChecked(false);
            DistributeByAmount();
        });
        connect(mnBySale, &QAction::triggered, this, [this] {
            mnBySale->setChecked(true);
            mnByRecive->setChecked(false);
            DistributeByOpen();
        });
        payIt->setMenu(menu);
        // The button runs the checked method, and its arrow opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(toolBar()->widgetForAction(payIt)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    addCommand(S("tbqryClient"), S("查看客户"), S("查看客户(F7)"), QKeySequence(Qt::Key_F7),
               U::Always, [this] { ShowClientCard(); });
}

// Fills the type combo and, in sales mode, the invoice type codes, all under m_filling so no
// reload fires halfway.
void InvoiceBillWindow::loadTypes() {
    m_filling = true;
    pedtClntType->clear();
    m_typeIds.clear();
    DataQuery query(dmPublic->acnDB);
    if (sales()) {
        // The root type first, then its descendants, two spaces per level.
        struct Type {
            QString id, parent, name;
        };
        QList<Type> types;
        // Sales types form a tree read from tabCltType; the lowest ID is taken as the root.
        // m_typeIds keeps each combo item's ID in the same order.
        if (TdmPublic::ExecQuery(
                query, S("SELECT ID, PCltType, CltName FROM tabCltType ORDER BY ID"), {}, 1))
            for (; !query.eof(); query.next())
                types.append({query.text(0), query.text(1), query.text(2)});
        if (!types.isEmpty()) {
            // Depth first: root A (1), B (2, parent 1), C (3, parent 2) show as "A", "  B", "
            // C". A type whose chain never reaches the root is not listed.
            std::function<void(const QString&, int)> addChildren = [&](const QString& parent,
                                                                       int level) {
                for (const Type& t : types) {
                    // Skipping a type that names itself as parent keeps the recursion from looping
                    // on it.
                    if (t.parent != parent || t.id == parent)
                        continue;
                    pedtClntType->addItem(QString(level * 2, QLatin1Char(' ')) + t.name);
                    m_typeIds << t.id;
                    addChildren(t.id, level + 1);
                }
            };
            pedtClntType->addItem(types.first().name);
            m_typeIds << types.first().id;
            addChildren(types.first().id, 1);
        }
        HeaderKit::fillCodes(invoicetype, 8, false);
        invoicetype->setCurrentIndex(invoicetype->count() > 0 ? 0 : -1);
    } else {
        // Purchase types are the type-1 codes after an "all types" entry; m_typeIds stays empty in
        // this mode.
        pedtClntType->addItem(S("全部类型"));
        if (TdmPublic::ExecQuery(
                query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 1 ORDER BY RecordID"), {},
                1))
            for (; !query.eof(); query.next())
                pedtClntType->addItem(query.text(0));
    }
    pedtClntType->setCurrentIndex(pedtClntType->count() > 0 ? 0 : -1);
    m_filling = false;
}

// Lists only parties with something still open: clients with a sales bill not fully invoiced and
// not reversed, or suppliers with a receipt not fully invoiced.
void InvoiceBillWindow::LoadClientList() {
    m_filling = true;
    pedtClnt->clear();
    DataQuery query(dmPublic->acnDB);
    const int type = pedtClntType->currentIndex();
    bool ok = false;
    if (sales()) {
        // The root type lists every client; another its own clients.
        const bool all = type <= 0 || type >= m_typeIds.size();
        ok = TdmPublic::ExecQuery(
            query,
            S("SELECT c.ID, c.ClientName FROM tabClient c WHERE c.CSFlag = 0 AND EXISTS (SELECT 1 "
              "FROM tabSales s WHERE s.ClientID = c.ID AND COALESCE(s.InvoiceFinFlag, 0) = 0 AND "
              "COALESCE(s.StrikeFlag, 0) = 0)") +
                (all ? QString() : S(" AND c.classID = ?")) + S(" ORDER BY c.ID"),
            all ? QVariantList{} : QVariantList{m_typeIds[type].toLongLong()}, 1);
    } else {
        // A supplier type is its position among the codes: the first code is type 0.
        ok = TdmPublic::ExecQuery(
            query,
            S("SELECT c.ID, c.ClientName FROM tabClient c WHERE c.CSFlag = 1 AND EXISTS (SELECT 1 "
              "FROM tabComeIn i WHERE i.SupplyID = c.ID AND COALESCE(i.InvoiceFinFlag, 0) = 0)") +
                (type > 0 ? S(" AND c.TypeID = ?") : QString()) + S(" ORDER BY c.ClientName, c.ID"),
            type > 0 ? QVariantList{type - 1} : QVariantList{}, 1);
    }
    for (; ok && !query.eof(); query.next())
        pedtClnt->addItem(query.text(1), query.text(0));
    // The sales invoice starts with no party chosen; the purchase invoice takes the first
    // supplier.
    pedtClnt->setCurrentIndex(!sales() && pedtClnt->count() > 0 ? 0 : -1);
    m_filling = false;
}

// With no combo or no party chosen, the account set's default client stands in.
QString InvoiceBillWindow::clientId() const {
    if (!pedtClnt || pedtClnt->currentIndex() < 0)
        return QString::number(AccountSetSeed::DefaultClientID);
    return pedtClnt->currentData().toString();
}

void InvoiceBillWindow::clientChosen() {
    startNew(dateNo->date());
}

void InvoiceBillWindow::setPartyEnabled() {
    // The sales invoice's party needs 1055; a stored purchase invoice changes
    // its supplier only under 1043.
    const bool enabled = sales() ? frmMain && frmMain->HasPower(1055)
                                 : controller().isNew() || (frmMain && frmMain->HasPower(1043));
    pedtClnt->setEnabled(enabled);
}

void InvoiceBillWindow::NewBill() {
    // The number takes the date the box shows at that moment.
    startNew(dateNo->date());
}

// The invoice date is today, while numberDate only feeds the number. The snapshot is taken after
// the documents are shown, so an untouched new invoice counts as unchanged.
void InvoiceBillWindow::startNew(const QDate& numberDate) {
    m_doc.startNew(clientId(), QDate::currentDate(), numberDate);
    setCurrentBill(S("-1"), S("-1"));
    controller().setState(DocumentState::New);
    InvoiceHeader h = m_doc.header;
    // Type, mailing method and voucher keep what they held.
    if (sales()) {
        h.InvoiceType = invoicetype->currentText();
        h.MailType = Mailtype->text();
        h.MailCode = mailcode->text();
    }
    m_doc.header = h;
    showHeader(h);
    edtNo->setReadOnly(false);
    setPartyEnabled();
    showDocuments();
    controller().takeSnapshot();
    m_shown = m_doc.header;
    refreshPanel();
    showNewState();
}

// The list is reloaded so the party can be found; findData gives -1 when it is absent, and
// clientId then falls back to the default. m_filling mutes clientChosen, so startNew runs once.
void InvoiceBillWindow::NewBillForClient(const QString& id) {
    LoadClientList();
    m_filling = true;
    pedtClnt->setCurrentIndex(pedtClnt->findData(id));
    m_filling = false;
    startNew(QDate::currentDate());
}

// On a failed load the window keeps what it showed.
void InvoiceBillWindow::LoadBill(const QString& invoiceId) {
    if (!m_doc.load(invoiceId))
        return;
    showLoaded();
}

bool InvoiceBillWindow::LoadBillByNo(const QString& number) {
    if (!m_doc.loadByNo(number))
        return false;
    showLoaded();
    return true;
}

// A stored invoice's number becomes read-only. The snapshot and m_shown are taken after everything
// is shown, so later edits compare against the loaded state.
void InvoiceBillWindow::showLoaded() {
    const InvoiceHeader& h = m_doc.header;
    setCurrentBill(h.ID, h.WholeNo);
    controller().setState(DocumentState::Saved);
    // A party no longer listed is shown all the same and kept when saved again.
    m_filling = true;
    pedtClnt->setCurrentIndex(listStoredParty(*pedtClnt, h.ClientID));
    m_filling = false;
    showHeader(h);
    edtNo->setReadOnly(true);
    setPartyEnabled();
    showDocuments();
    refreshPanel();
    controller().takeSnapshot();
    m_shown = h;
    showBrowseState();
}

// An invalid invoice date shows today, and an invalid mailing date shows the invoice date. The
// amount goes to the allocation explicitly because m_filling mutes amountEdited.
void InvoiceBillWindow::showHeader(const InvoiceHeader& h) {
    m_filling = true;
    edtNo->setText(h.RecNo);
    dateNo->setDate(h.RecDate.isValid() ? h.RecDate : QDate::currentDate());
    CurreyEdt->setText(h.Amount.toEditText());
    edtBillNo->setText(h.BillNo);
    edtRemark->setText(h.Remark);
    if (sales()) {
        CurrPayNum->setText(fixedQuantity(h.Quantity));
        invoicetype->setCurrentText(h.InvoiceType);
        Mailtype->setText(h.MailType);
        maildate->setDate(h.MailDate.isValid() ? h.MailDate : dateNo->date());
        mailcode->setText(h.MailCode);
    }
    m_filling = false;
    m_doc.alloc.setAmount(h.Amount);
}

// Copies the edits into m_doc.header; the sales quantity comes from the allocation's part sum, not
// from the CurrPayNum text.
void InvoiceBillWindow::readHeader() {
    InvoiceHeader& h = m_doc.header;
    h.RecNo = edtNo->text().trimmed();
    h.RecDate = dateNo->date();
    h.ClientID = clientId();
    h.Amount = typedAmount(CurreyEdt);
    h.BillNo = edtBillNo->text();
    h.Remark = edtRemark->text();
    if (sales()) {
        h.Quantity = m_doc.alloc.quantitySum();
        h.InvoiceType = invoicetype->currentText();
        h.MailType = Mailtype->text();
        h.MailDate = maildate->date();
        h.MailCode = mailcode->text();
    }
}

// The tick shown is derived from the allocation, not stored in the row.
SettlementTree::Row InvoiceBillWindow::docRow(int doc) const {
    const tagRecDuctMon& d = m_doc.alloc.bills()[doc];
    SettlementTree::Row row{d.SaleNo, d.SaleDate, d.TotMoney, d.Received, d.open(), d.Part};
    row.tick = m_doc.alloc.documentTicked(doc) ? 1 : 0;
    return row;
}

SettlementTree::Row InvoiceBillWindow::lineRow(int doc, int line) const {
    const TPayDuctRec& l = m_doc.alloc.bills()[doc].lines[line];
    // A line row has no number, and its product name fills the date column.
    SettlementTree::Row row{QString(), l.ProductName, l.TotMoney, l.Received, l.open(), l.Part};
    row.tick = m_doc.alloc.lineTicked(doc, line) ? 1 : 0;
    return row;
}

// Fills the sales columns only. A document row leaves its price blank; the kept quantity always
// shows 0.
void InvoiceBillWindow::fillRow(QTreeWidgetItem* item, int doc, int line) {
    if (!sales())
        return;
    SettlementTree* t = tree();
    const tagRecDuctMon& d = m_doc.alloc.bills()[doc];
    if (line < 0) {
        t->setCell(item, m_extra + Contract, d.ContractNo, Qt::AlignLeft | Qt::AlignVCenter);
        t->setCell(item, m_extra + Qty, quantity(d.Quantity));
        t->setCell(item, m_extra + Price, QString());
        t->setCell(item, m_extra + QtyBefore, fixedQuantity(d.QtyBefore));
        t->setCell(item, m_extra + QtyOpen, fixedQuantity(d.openQty()));
        t->setCell(item, m_extra + QtyKept, fixedQuantity(Money()));
        t->setCell(item, m_extra + QtyPart, fixedQuantity(d.QtyPart));
        return;
    }
    const TPayDuctRec& l = d.lines[line];
    t->setCell(item, m_extra + Contract, d.ContractNo, Qt::AlignLeft | Qt::AlignVCenter);
    t->setCell(item, m_extra + Qty, quantity(l.Quantity));
    t->setCell(item, m_extra + Price, HeaderKit::priceText(l.UPrice));
    t->setCell(item, m_extra + QtyBefore, fixedQuantity(l.QtyBefore));
    t->setCell(item, m_extra + QtyOpen, fixedQuantity(l.openQty()));
    t->setCell(item, m_extra + QtyKept, fixedQuantity(Money()));
    t->setCell(item, m_extra + QtyPart, fixedQuantity(l.QtyPart));
}

// Rebuilds every item with painting off, then refreshParts fills the sales columns and footers
// that addBill and addLine leave; the header is left as it is.
void InvoiceBillWindow::showDocuments() {
    SettlementTree* t = tree();
    t->setUpdatesEnabled(false);
    t->clearRows();
    const QList<tagRecDuctMon>& docs = m_doc.alloc.bills();
    for (int d = 0; d < docs.size(); ++d) {
        QTreeWidgetItem* item = t->addBill(docRow(d));
        for (int l = 0; l < docs[d].lines.size(); ++l)
            t->addLine(item, lineRow(d, l));
    }
    t->setUpdatesEnabled(true);
    refreshParts(false);
}

// Rewrites each document and line row, and the footers, from the allocation. With headerFromSums a
// tick flows into the header: ticking a document open for 500 sets its part to 500, and with no
// other parts the amount edit then reads 500.
void InvoiceBillWindow::refreshParts(bool headerFromSums) {
    SettlementTree* t = tree();
    const InvoiceAllocation& a = m_doc.alloc;
    t->writing([&] {
        for (int d = 0; d < a.bills().size(); ++d) {
            t->setRow(t->billItem(d), docRow(d));
            fillRow(t->billItem(d), d, -1);
            for (int l = 0; l < a.bills()[d].lines.size(); ++l) {
                t->setRow(t->lineItem(d, l), lineRow(d, l));
                fillRow(t->lineItem(d, l), d, l);
            }
        }
    });
    t->setFooter(a.totalSum(), a.beforeSum(), a.openSum(), a.amountSum());
    if (sales()) {
        t->setFooterText(m_extra + Qty, quantity(a.quantityTotalSum()));
        t->setFooterText(m_extra + QtyPart, fixedQuantity(a.quantitySum()));
    }
    if (headerFromSums) {
        // A tick sets the header to the sums of the rows.
        m_filling = true;
        CurreyEdt->setText(a.amountSum().toEditText());
        if (sales())
            CurrPayNum->setText(fixedQuantity(a.quantitySum()));
        m_filling = false;
        // The header is written under m_filling, so amountEdited stays quiet and the allocation's
        // amount is set here.
        m_doc.alloc.setAmount(a.amountSum());
    }
    refreshPanel();
}

// The current party's AccountRec; a zero Money when the query fails or finds no row.
Money InvoiceBillWindow::clientBalance() const {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT AccountRec FROM tabClient WHERE ID = ?"),
                              {clientId().toLongLong()}, 1) ||
        query.eof())
        return {};
    return query.money(0);
}

// Sales only. The total label shows the typed header amount, which can differ from the row sums
// until a tick or distribution brings them together.
void InvoiceBillWindow::refreshPanel() {
    if (!sales())
        return;
    lblClntName->setText(pedtClnt->currentText());
    lblRemain->setText(S("结余款: ") + yuan(clientBalance()));
    lblTotMon->setText(S("开票总金额: ") + yuan(typedAmount(CurreyEdt)));
    balancePanel()->adjustSize();
}

// Keeps the allocation's amount in step with typing, since typed parts and both distributions
// measure against it.
void InvoiceBillWindow::amountEdited() {
    if (m_filling)
        return;
    m_doc.alloc.setAmount(typedAmount(CurreyEdt));
    refreshPanel();
}

// Header values are compared as text; amounts are rendered to three decimals and an unreadable
// quantity counts as 0, so a mere change of formatting is not taken for an edit.
DocumentSnapshot InvoiceBillWindow::snapshot() const {
    DocumentSnapshot s;
    s.header = {dateNo->date().toString(Qt::ISODate), typedAmount(CurreyEdt).toString(3),
                edtBillNo->text(), edtRemark->text()};
    if (sales())
        s.header << Money::parse(CurrPayNum->text().remove(QLatin1Char(',')))
                        .value_or(Money())
                        .toString(3)
                 << invoicetype->currentText() << Mailtype->text()
                 << maildate->date().toString(Qt::ISODate) << mailcode->text();
    s.rows = tree()->rowTexts();
    return s;
}

// On failure focus goes to the amount edit.
bool InvoiceBillWindow::CheckInvoice() {
    const bool passed = m_doc.checkAmounts();
    if (!passed)
        CurreyEdt->setFocus();
    return passed;
}

// The header goes back to what was last shown or loaded; the parts are cleared through clearParts,
// not re-read from the stored invoice.
void InvoiceBillWindow::Undo() {
    showHeader(m_shown);
    m_doc.alloc.clearParts();
    refreshParts(false);
}

// The right is checked first; an unsaved invoice is only restarted, which reports false. A
// deletion that succeeds ends on a new invoice.
bool InvoiceBillWindow::DeleteInvoice() {
    if (!frmMain || !frmMain->HasPower(m_doc.texts().deleteRight)) {
        Prompt::warning(m_doc.texts().noDeleteRight);
        return false;
    }
    if (controller().isNew()) {
        NewBill();
        return false;
    }
    if (!Prompt::askYesNo(m_doc.texts().deleteQuestion + m_doc.header.RecNo + S(" 的记录?")))
        return false;
    const QString party = pedtClnt->currentText();
    if (!deleteStored([this, party](QString*) { return m_doc.removeStored(party); },
                      InvoiceText::DeleteFailed))
        return false;
    NewBill();
    return true;
}

// The typed header amount is read first, because the distribution spends it over the rows.
void InvoiceBillWindow::DistributeByAmount() {
    amountEdited();
    m_doc.alloc.distributeByAmount();
    refreshParts(false);
}

// This distribution sets the allocation's amount itself, so the header edit is rewritten under
// m_filling to show it.
void InvoiceBillWindow::DistributeByOpen() {
    amountEdited();
    m_doc.alloc.distributeByOpen();
    m_filling = true;
    CurreyEdt->setText(m_doc.alloc.amount().toEditText());
    m_filling = false;
    refreshParts(false);
}

// The card opens only when the party's details are found.
void InvoiceBillWindow::ShowClientCard() {
    TfrmSalePrompt card(this);
    if (card.ShowClientInfo(clientId(),
                            sales() ? TfrmSalePrompt::Client : TfrmSalePrompt::Supplier))
        ModalRunner::exec(card);
}

// Opens the source document by its number: a purchase receipt needs right 402; a sales return
// needs 408 and a sales bill 406. The target window is reached by invoking its LoadBillByNo by
// name.
void InvoiceBillWindow::OpenDocument(int doc) {
    if (doc < 0 || doc >= m_doc.alloc.bills().size())
        return;
    const tagRecDuctMon& d = m_doc.alloc.bills()[doc];
    if (d.SaleNo.isEmpty())
        return;
    const QString number = d.SaleNo;
    if (!sales()) {
        if (!SettlementLinks::CheckRight(402))
            return;
        frmMain->tbComeInClick();
        if (QWidget* receipt = frmMain->GetComeInBill())
            ChildWindows::invoke(receipt, S("LoadBillByNo"), {number});
        return;
    }
    const bool isReturn = d.Kind == InvoiceAllocation::Return;
    if (!SettlementLinks::CheckRight(isReturn ? 408 : 406))
        return;
    if (isReturn) {
        frmMain->tbSaleBackClick();
        if (QWidget* back = frmMain->GetSaleBackBill())
            ChildWindows::invoke(back, S("LoadBillByNo"), {number});
    } else {
        frmMain->tbSaleClick();
        if (QWidget* sale = frmMain->GetSaleBill())
            ChildWindows::invoke(sale, S("LoadBillByNo"), {number});
    }
}

// On a match focus moves on to the number edit.
bool InvoiceBillWindow::FindClient() {
    if (!HeaderKit::searchList(pedtClnt))
        return false;
    edtNo->setFocus();
    return true;
}

// Enter in the party combo or its editor runs the search; every other key goes to the base window.
bool InvoiceBillWindow::headerKey(QObject* watched, QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == pedtClnt || watched == pedtClnt->lineEdit())) {
        FindClient();
        return true;
    }
    return FinanceBillWindow::headerKey(watched, key);
}

// Prints through the template shared with the receipt; the party's business name, phone, account
// and bank come from tabClient and stay empty when the query fails.
TemplateData InvoiceBillWindow::printData() const {
    const InvoiceAllocation& a = m_doc.alloc;
    QString commerce, phone, accountNo, bank;
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT Commerce, Phone, AccountNo, ImpInfo FROM tabClient WHERE ID = ?"),
            {clientId().toLongLong()}, 1) &&
        !query.eof()) {
        commerce = query.text(0);
        phone = query.text(1);
        accountNo = query.text(2);
        bank = query.text(3);
    }
    PrintValues common{
        {S("PayNo"), edtNo->text()},
        {S("PayTime"), dateNo->date().toString(S("yyyy-MM-dd"))},
        {S("BillNo"), edtBillNo->text()},
        {S("TotPayMon"), HeaderKit::amountText(typedAmount(CurreyEdt))},
        {S("PayMoney"), QString()},
        {S("RemainMon"), sales() ? HeaderKit::amountText(clientBalance()) : QString()},
        {S("ClientName"), pedtClnt->currentText()},
        {S("Tel"), commerce + S("(Tel: ") + phone + S(")")},
        {S("AccountNo"), accountNo},
        {S("BankName"), bank},
        {S("TotSaleTotMon"), yuan(a.totalSum())},
        {S("TotAlreadyPay"), yuan(a.beforeSum())},
        {S("TotNoPay"), yuan(a.openSum())},
        {S("TotPayIt"), yuan(a.amountSum())},
        {S("Remark"), edtRemark->text()}};
    // The receipt's fields of the shared template stay empty on an invoice.
    for (const char* unused :
         {"PayType", "PayFrmBank", "PayMode", "RemainMoney", "UserRemain", "ToRemain"})
        common.insert(S(unused), QString());
    // Total, before and open print the tree's cell texts as shown, while the part is formatted
    // from the allocation.
    QList<PrintValues> rows;
    for (int d = 0; d < a.bills().size(); ++d) {
        const QTreeWidgetItem* item = tree()->billItem(d);
        rows << PrintValues{{S("SaleNo"), a.bills()[d].SaleNo},
                            {S("LimitTime"), a.bills()[d].SaleDate},
                            {S("SaleTotMon"), item->text(SettlementTree::Total)},
                            {S("AlreadyPay"), item->text(SettlementTree::Before)},
                            {S("NoPay"), item->text(SettlementTree::Open)},
                            {S("PayIt"), HeaderKit::amountText(a.bills()[d].Part)}};
    }
    return printForm(common, rows);
}
