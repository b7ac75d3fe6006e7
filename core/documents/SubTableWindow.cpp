/*
 * Builds the window around a sub-table document: header controls, toolbar commands and the line
 * grid, wired to a DocumentController. start must run first, once: it keeps the document, builds
 * the controls, gives the controller its snapshot source, stored-row statement, save and delete
 * actions, then opens a new bill. readHeader copies the controls into the document before saving,
 * paging, asking or printing. afterLoad and NewBill copy the document back and retake the
 * snapshot, so the state just shown counts as unchanged. Members fill in extra header controls,
 * commands and print values through the hooks called here.
 */
#include "core/documents/SubTableWindow.h"

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentHeader.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <algorithm>

using namespace HeaderKit;

namespace {
// Turns UTF-8 literals into QString, so the Chinese captions keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// Each common pair becomes a shared template value, and each row hash becomes one record, in list
// order.
TemplateData MakeTemplateData(const QHash<QString, QString>& common,
                              const QList<QHash<QString, QString>>& rows) {
    TemplateData data;
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        data.common.set(it.key(), it.value());
    for (const QHash<QString, QString>& row : rows) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        data.records.append(record);
    }
    return data;
}

// Quantity and tax rate print through quantityText, price and money through signedMoney, under the
// template's field names.
QHash<QString, QString> PurchaseLinePrintValues(const tagComeInSub& l) {
    return {{S("ProductNo"), l.ProductNO},
            {S("ProductName"), l.ProductName},
            {S("specs"), l.specs},
            {S("CUnit"), l.CUnit},
            {S("PNumber"), quantityText(l.Quantity)},
            {S("Price"), signedMoney(l.Price)},
            {S("Taxbate"), quantityText(l.TaxRate)},
            {S("Money"), signedMoney(l.Money)}};
}

SubTableWindow::SubTableWindow(SubTableWindowDesign design, QWidget* parent)
    : PagedBillWindow(*dmPublic, parent), m_design(std::move(design)) {
    setWindowTitle(m_design.caption);
    setObjectName(m_design.objectName);
}

SubTableWindow::~SubTableWindow() = default;

void SubTableWindow::start(SubTableDocumentBase& document) {
    m_doc = &document;
    buildHeader();
    buildCommands();
    lineGrid()->setObjectName(S("tlSaleItem"));
    lineGrid()->setColumns(m_design.columns);
    // Activating a grid row triggers the tbUpdate command, the same path as Alt+E.
    connect(lineGrid(), &LineGrid::rowActivated, this,
            [this] { command(S("tbUpdate"))->trigger(); });

    DocumentController& c = controller();
    c.setSaveQuestion(m_design.saveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    // Captures the document by reference and is evaluated when asked. A new document gives an
    // empty key, and the lines come ordered by ID, so rewritten lines with new IDs show up in the
    // fingerprint.
    c.setStoredRow([&document] {
        const SubTableDesign& d = document.store().design();
        return DocumentHeaderRow{
            d.headerTable, d.idColumn, document.isNew ? QString() : document.id,
            QStringLiteral("SELECT * FROM ") + d.lineTable + QStringLiteral(" WHERE ") +
                d.parentColumn + QStringLiteral(" = ? ORDER BY ID")};
    });
    pageFromCurrent();
    DocumentAction save = document.saveAction(c, [this] { afterLoad(); });
    // Header numbers are validated first, then the controls are copied into the document, so the
    // document's own check sees the number and party as shown.
    save.check = [this, check = save.check] {
        if (!headerNumbersValid())
            return false;
        readHeader();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(
        document.deleteAction([this] { return deleteRefusal(); }, [this] { NewBill(); }));
    NewBill();
}

void SubTableWindow::buildHeader() {
    auto* paint = new DocumentHeader(headerArea());
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addWidget(title(m_design.title), 0, 0, 1, 8);

    pedtClnt = combo(this, "pedtClnt", true, 255);
    pedtCltType = combo(this, "pedtCltType", true);
    edtNo = edit(this, "edtNo", 50);
    dateNo = date(this, "dateNo");
    dueDate = date(this, m_design.dueName.toUtf8().constData());
    dxpedtMan = combo(this, "dxpedtMan", true);
    const QList<std::pair<QString, QWidget*>> shared{
        {m_design.partyLabel, nullptr}, {S("名称:"), pedtClnt},       {S("业务类型:"), pedtCltType},
        {m_design.numberLabel, edtNo},  {m_design.dateLabel, dateNo}, {m_design.dueLabel, dueDate},
        {m_design.manLabel, dxpedtMan}};
    partyCaption = new QLabel(shared[0].first);
    grid->addWidget(partyCaption, 1, 0);
    // Items 1 to 3 go on row 2 and 4 to 6 on row 3, at column ((i-1)%3)*2 with the control one
    // column to the right. For example, i=4 lands at row 3 column 0 and i=6 at column 4. Item 0 is
    // the party caption, alone on row 1.
    for (qsizetype i = 1; i < shared.size(); ++i) {
        const int row = i < 4 ? 2 : 3;
        const int column = int((i - 1) % 3) * 2;
        grid->addWidget(new QLabel(shared[i].first), row, column);
        grid->addWidget(shared[i].second, row, column + 1);
    }
    buildHeaderExtras(grid);

    // Enter walks the controls row by row, whichever of them the member added.
    QList<std::pair<std::pair<int, int>, QWidget*>> controls;
    // Only widgets that take focus are collected, with their grid cells, including any the member
    // added in buildHeaderExtras.
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* widget = grid->itemAt(i)->widget();
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        controls.append({{row, column}, widget});
    }
    // Sorting by (row, column) gives reading order; the stable sort keeps insertion order for
    // widgets sharing a cell.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < controls.size(); ++i)
        setTabOrder(controls[i - 1].second, controls[i].second);

    fillParties(pedtClnt, m_design.partyFlag);
    fillCodes(pedtCltType, 9, true);
    fillMen(dxpedtMan);
}

QAction* SubTableWindow::add(const char* name, const char* text, const char* hint,
                             const QKeySequence& key, CommandUse use, std::function<void()> run) {
    return addCommand(S(name), S(text), S(hint), key, use, std::move(run));
}

void SubTableWindow::buildCommands() {
    const SubTableWindowDesign& d = m_design;
    using U = CommandUse;
    addCommand(d.newName, S("新建"), d.newHint, QKeySequence(S("Ctrl+N")), U::Always,
               [this] { NewBillAfterAsking(); });
    addCommand(S("tbOk"), S("确认"), d.saveHint, QKeySequence(S("Ctrl+S")), U::Editing,
               [this] { Save(); });
    addCommand(S("tbRetry"), S("重置"), d.retryHint, QKeySequence(S("Ctrl+Z")), U::Editing,
               [this] { Retry(); });
    addCommand(d.deleteName, S("删除"), d.deleteHint, QKeySequence(Qt::Key_Delete), U::Editing,
               [this] { DeleteBill(); });
    addSeparator();
    addPartyCommands();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    addPickCommands();
    addCommand(S("tbNew"), S("新增明细"), S("新建%1(Alt+A)").arg(d.lineWord),
               QKeySequence(S("Alt+A")), U::Editing, [this] { NewLine(); });
    addCommand(S("tbUpdate"), S("修改明细"), S("修改%1(Alt+E)").arg(d.lineWord),
               QKeySequence(S("Alt+E")), U::Editing, [this] { EditLine(); });
    addCommand(S("tbDelete"), S("删除明细"), S("删除%1(Alt+D)").arg(d.lineWord),
               QKeySequence(S("Alt+D")), U::Editing, [this] { DeleteFocusedLine(); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
    addPrintCommands();
}

void SubTableWindow::addPartyCommands() {
    addCommand(S("tbQryClient"), m_design.cardText, S("查看") + m_design.cardText + S("..."),
               QKeySequence(), CommandUse::Always, [this] { ShowClientCard(); });
}

// A party not matched in the list falls back to the design's default party.
QString SubTableWindow::clientId() const {
    return itemId(pedtClnt, m_design.defaultParty);
}

bool SubTableWindow::NewBillAfterAsking() {
    readHeader();
    if (!controller().askSaveChanges())
        return false;
    NewBill();
    return true;
}

void SubTableWindow::NewBill() {
    // A new bill stands after every saved one: paging back starts at the newest.
    m_currentId = m_doc->keyAfterLast();
    controller().setPaging(true, true);
    const QDate today = QDate::currentDate();
    m_doc->clear(today);
    controller().setState(DocumentState::New);
    dateNo->setDate(today);
    dueDate->setDate(today);
    edtNo->setText(m_doc->number);
    edtNo->setReadOnly(false);
    // Staff and party combos go to their first entry, or to no selection when the list is empty.
    for (QComboBox* box : {dxpedtMan, pedtClnt})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    pedtCltType->setCurrentIndex(0);
    pedtCltType->setEditText(QString());
    clearHeaderExtras();
    RefreshLines();
    setStatusText(m_design.statusNew);
    // Taken last, so the freshly cleared form counts as unchanged.
    controller().takeSnapshot();
}

bool SubTableWindow::loadDocument(BillFind find, const QString& key) {
    return m_doc->load(find, key);
}

void SubTableWindow::afterLoad() {
    const SubTableHeader& h = m_doc->party();
    m_currentId = m_doc->id;
    edtNo->setText(m_doc->number);
    // A stored document's number cannot be edited, which is why checkSave tests only new numbers
    // against the table.
    edtNo->setReadOnly(true);
    dateNo->setDate(h.date);
    dueDate->setDate(h.dueDate);
    // findText gives -1 for a staff member no longer listed, which leaves the combo empty.
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    // A party no longer listed shows by its stored name (and saves as the default party).
    const int party = pedtClnt->findData(h.ClientID);
    if (party >= 0)
        pedtClnt->setCurrentIndex(party);
    else
        pedtClnt->setEditText(h.ClientName);
    pedtCltType->setEditText(h.optType);
    showHeaderExtras();
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    setStatusText(m_design.statusLoaded);
    RefreshLines();
    controller().takeSnapshot();
}

void SubTableWindow::readHeader() {
    SubTableHeader& h = m_doc->party();
    m_doc->number = edtNo->text().trimmed();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    h.optType = pedtCltType->currentText();
    h.date = dateNo->date();
    h.dueDate = dueDate->date();
    // With no staff member selected, the ID falls back to "-1", the same default as
    // SubTableHeader.
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    readHeaderExtras();
}

DocumentSnapshot SubTableWindow::snapshot() const {
    DocumentSnapshot s;
    // Combos are compared by index and dates in ISO text, followed by the member's extra values.
    s.header =
        QStringList{
            QString::number(pedtClnt->currentIndex()),  edtNo->text(),
            dateNo->date().toString(Qt::ISODate),       dueDate->date().toString(Qt::ISODate),
            QString::number(dxpedtMan->currentIndex()), pedtCltType->currentText()} +
        snapshotExtras();
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(m_design.snapshotColumns < 0 ? row : row.mid(0, m_design.snapshotColumns));
    return s;
}

bool SubTableWindow::ShowPriorNext(int direction) {
    // The controls are copied into the document first, so the controller acts on what the window
    // shows.
    readHeader();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void SubTableWindow::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

bool SubTableWindow::Save() {
    readHeader();
    if (controller().save())
        return true;
    // When the number was refused, the cursor goes back to the number field.
    if (m_doc->refusedField == SubTableDocumentBase::Field::Number)
        edtNo->setFocus();
    return false;
}

void SubTableWindow::Retry() {
    if (m_doc->isNew) {
        // The typed number is kept across NewBill. The snapshot is retaken afterwards, so
        // restoring that number does not count as an unsaved change.
        const QString number = edtNo->text();
        readHeader();
        if (!controller().askSaveChanges())
            return;
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    // A stored document is reset by reading it again from the database.
    LoadBillByID(m_doc->id);
}

void SubTableWindow::DeleteBill() {
    // A new document has nothing stored to delete; it is only cleared.
    if (m_doc->isNew) {
        NewBill();
        return;
    }
    if (Prompt::askYesNo(m_design.deleteQuestion.arg(edtNo->text())))
        controller().deleteDocument();
}

void SubTableWindow::ShowClientCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(clientId(), m_design.partyFlag);
    ModalRunner::exec(prompt);
}

QHash<QString, QString> SubTableWindow::printVariables() const {
    QHash<QString, QString> v = partyContacts(clientId());
    v[S("ClientName")] = pedtClnt->currentText();
    v[S("OrderNo")] = edtNo->text();
    v[S("SendTime")] = dueDate->text();
    v[S("OrderTime")] = dateNo->text();
    v[S("ManName")] = dxpedtMan->currentText();
    return v;
}

void SubTableWindow::printForm(const QString& templateFile,
                               const std::function<TemplateData()>& data) {
    readHeader();
    // The data callable runs only after the printer check passes, so no template data is built
    // when printing cannot go on.
    if (!PrinterReady())
        return;
    TemplatePrint::preview(TemplatePrint::templatePath(templateFile), data(), this);
}

bool SubTableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the party field searches its list and moves to the number only on a match.
            // The key is consumed either way.
            if (watched == pedtClnt->lineEdit()) {
                if (searchList(pedtClnt))
                    edtNo->setFocus();
                return true;
            }
            // Enter in the staff field, or in a control listed in m_manSources, searches the staff
            // list. On a match it moves to m_afterMan when that is set.
            if (watched == dxpedtMan->lineEdit() || m_manSources.contains(watched)) {
                if (searchList(dxpedtMan) && m_afterMan)
                    m_afterMan->setFocus();
                return true;
            }
            // Enter in any other widget moves focus forward, following the tab order set in
            // buildHeader. Enter on objects that are not widgets, and all other events, go to the
            // base filter.
            if (qobject_cast<QWidget*>(watched)) {
                focusNextPrevChild(true);
                return true;
            }
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
