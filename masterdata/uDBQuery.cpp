/*
 * Builds a query dialog with one stacked sheet for each page that QryPages::all() describes. Each
 * sheet holds a grid of condition rows, a date-column radio group when the page has more than one
 * date column, and OK/Cancel buttons; the check boxes and OK buttons call their handler slots by
 * name. SetPage switches sheets, sizes and titles the dialog, refills the pick lists from the
 * database, and resets the rows. On OK, confirm validates the rows, builds a filter with
 * BuildQryFilter and asks the list window to run LoadMode with it before accepting.
 */
#include "masterdata/uDBQuery.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Fixed width that SetPage applies to every page; the height comes from each page's own
// description.
constexpr int DialogWidth = 460;

// Parallel lists: ids[i] belongs to names[i], and ids stays empty for statements that return only
// a name column.
struct Entries {
    QStringList names;
    QVariantList ids;
};

// Names in column 0, IDs in column 1 when the statement has one. A refused
// SELECT leaves the list empty: its condition then finds nothing.
Entries readEntries(const QString& statement) {
    Entries entries;
    if (!dmPublic || !dmPublic->OpenSel(statement))
        return entries;
    DataQuery& query = dmPublic->qrySelCom;
    // Decided once per statement: the name-only picks (ClientNames, SupplierNames, InvoiceTypes,
    // PayModes, LossNumbers) return one column, so their rows get names and no IDs.
    const bool withIds = query.fieldCount() > 1;
    while (!query.eof()) {
        entries.names << query.text(0);
        if (withIds)
            entries.ids << query.text(1);
        query.next();
    }
    return entries;
}

// Picks not listed here, including the three Loss lists other than LossNumbers, return an empty
// statement, and fillRow then leaves the row's list untouched. Page 80 fills those rows in
// fillLossLists instead.
QString statementOf(QryPick pick) {
    switch (pick) {
    case QryPick::Clients:
        return QStringLiteral("SELECT ClientName, ID FROM tabClient WHERE CSFlag = 0 ORDER BY ID");
    case QryPick::Suppliers:
        return QStringLiteral("SELECT ClientName, ID FROM tabClient WHERE CSFlag = 1 ORDER BY ID");
    case QryPick::ClientNames:
        return QStringLiteral("SELECT ClientName FROM tabClient WHERE CSFlag = 0 ORDER BY ID");
    case QryPick::SupplierNames:
        return QStringLiteral("SELECT ClientName FROM tabClient WHERE CSFlag = 1 ORDER BY ID");
    case QryPick::Staff:
        return QStringLiteral("SELECT ManName, ManID FROM tabMan ORDER BY ManID");
    case QryPick::Warehouses:
        return QStringLiteral("SELECT PlaceName, ID FROM tabPlace ORDER BY ID");
    case QryPick::Accounts:
        return QStringLiteral("SELECT BankName, ID FROM tabBank ORDER BY ID");
    case QryPick::InvoiceTypes:
        return QStringLiteral("SELECT MyCode FROM tabGramCode WHERE TypeID = 8 ORDER BY RecordID");
    case QryPick::PayModes:
        return QStringLiteral("SELECT MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY RecordID");
    case QryPick::LossNumbers:
        return QStringLiteral(
            "SELECT ComeInNo FROM tabComeIn WHERE WinFlag = 11 ORDER BY ComeInNo");
    default:
        return {};
    }
}

} // namespace

// Every page is built up front, so switching pages later only changes the stack index. FormCreate
// runs last and starts the ID lists empty.
TfrmDBQry::TfrmDBQry(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDBQry"));
    setWindowTitle(QStringLiteral("订单查询"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Sheets go into the stack in QryPages::all() order, and m_index maps each page number to its
    // stack index, because the handlers use page numbers such as 21 and 80 rather than positions.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    layout->addWidget(Notebook1);
    for (const QryPage& page : QryPages::all())
        buildPage(page);
    FormCreate();
}

TfrmDBQry::~TfrmDBQry() {
    FormClose();
}

void TfrmDBQry::FormCreate() {
    ManIDs.clear();
    ClientIDs.clear();
    PlaceIDs.clear();
    BankIDs.clear();
}

// Runs from the destructor. Clearing the record vectors destroys the QryRecord objects they own.
void TfrmDBQry::FormClose() {
    ClearRecordList(PlaceRecords);
    ClearRecordList(OrgRecords);
    ClearRecordList(ManRecords);
    ManIDs.clear();
    ClientIDs.clear();
    PlaceIDs.clear();
    BankIDs.clear();
}

void TfrmDBQry::ClearRecordList(std::vector<std::unique_ptr<QryRecord>>& list) {
    list.clear();
}

void TfrmDBQry::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

void TfrmDBQry::done(int result) {
    QDialog::done(result);
}

void TfrmDBQry::buildPage(const QryPage& page) {
    auto* sheet = new QWidget(Notebook1);
    sheet->setObjectName(page.pageName);
    auto* outer = new QVBoxLayout(sheet);
    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    body->addLayout(grid, 1);
    outer->addLayout(body, 1);

    // operator[] creates the page's row list on first use, so rows(page) finds it afterwards.
    auto& rows = m_rows[page.page];
    for (int i = 0; i < page.conditions.size(); ++i) {
        rows.push_back(std::make_unique<QryConditionRow>(page.conditions.at(i), page.operators,
                                                         sheet, grid, i));
        QCheckBox* check = rows.back()->check();
        // The slot name is copied into the lambda. invokeMethod then calls it by name, for example
        // "cbO_OrderClick", so page.checkHandler must match a declared slot exactly or the toggle
        // calls nothing.
        const QByteArray handler = page.checkHandler.toLatin1();
        connect(check, &QCheckBox::toggled, this,
                [this, handler] { QMetaObject::invokeMethod(this, handler.constData()); });
    }
    // Puts the spare height in the row below the last condition, which keeps the condition rows
    // packed at the top of the grid.
    grid->setRowStretch(int(page.conditions.size()), 1);

    // With one date column or none, no group is made, and dateColumn(page) answers 0.
    if (page.dateColumns.size() > 1) {
        auto* box = new QGroupBox(QStringLiteral("日期"), sheet);
        auto* column = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (int i = 0; i < page.dateColumns.size(); ++i) {
            auto* radio = new QRadioButton(page.dateColumns.at(i).caption, box);
            // The button id is the index into page.dateColumns, so checkedId() reads directly as
            // the chosen column.
            group->addButton(radio, i);
            column->addWidget(radio);
        }
        column->addStretch(1);
        body->addWidget(box);
        m_dateGroups.insert(page.page, group);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Names the buttons after the handler. For example, "btnO_YesClick" gives an OK button
    // "btnO_Yes" and a cancel button "btnO_Yes_Cancel".
    QString okName = page.okHandler;
    okName.chop(5); // "Click"
    auto* ok = new QPushButton(QStringLiteral("确定"), sheet);
    ok->setObjectName(okName);
    auto* cancel = new QPushButton(QStringLiteral("取消"), sheet);
    cancel->setObjectName(okName + QStringLiteral("_Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    const QByteArray handler = page.okHandler.toLatin1();
    connect(ok, &QPushButton::clicked, this,
            [this, handler] { QMetaObject::invokeMethod(this, handler.constData()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_okButtons.insert(page.page, ok);
    m_cancelButtons.insert(page.page, cancel);

    // addWidget returns the new sheet's stack index, which SetPage later uses to show it.
    m_index.insert(page.page, Notebook1->addWidget(sheet));
}

const std::vector<std::unique_ptr<QryConditionRow>>& TfrmDBQry::rows(int page) const {
    // An unknown page gets a shared empty list, so callers can loop over it without checking
    // first.
    static const std::vector<std::unique_ptr<QryConditionRow>> none;
    const auto found = m_rows.find(page);
    return found == m_rows.end() ? none : found->second;
}

QryConditionRow* TfrmDBQry::row(int page, int index) const {
    const auto& list = rows(page);
    // An index outside the page's rows, including a negative one, gives nullptr.
    return index >= 0 && index < int(list.size()) ? list.at(index).get() : nullptr;
}

int TfrmDBQry::dateColumn(int page) const {
    const QButtonGroup* group = m_dateGroups.value(page);
    // checkedId() is -1 when no button is checked, and qMax turns that into column 0.
    return group ? qMax(0, group->checkedId()) : 0;
}

void TfrmDBQry::SetPage(int page) {
    const QryPage* data = QryPages::find(page);
    // An unknown page number changes nothing, so the previous page stays shown.
    if (!data)
        return;
    m_page = page;
    Notebook1->setCurrentIndex(m_index.value(page));
    resize(DialogWidth, data->height);
    setWindowTitle(data->caption.isEmpty() ? QStringLiteral("订单查询") : data->caption);
    fillPickLists(*data);

    // DateAfter rows start at the first of the current month and all other date rows at today. For
    // example, on 15 March a DateAfter row shows 1 March.
    const QDate today = QDate::currentDate();
    for (const auto& row : rows(page)) {
        row->reset();
        if (QDateEdit* date = row->dateEdit())
            date->setDate(row->condition().match == QryMatch::DateAfter
                              ? QDate(today.year(), today.month(), 1)
                              : today);
    }
    // Every SetPage selects the first date column again, discarding the previous choice.
    if (QButtonGroup* group = m_dateGroups.value(page))
        group->button(0)->setChecked(true);
}

void TfrmDBQry::fillPickLists(const QryPage& page) {
    // Page 80 fills its rows from three record lists loaded together, not one statement per row.
    if (page.page == 80) {
        fillLossLists(page);
        return;
    }
    for (const auto& row : rows(page.page))
        fillRow(*row);
}

void TfrmDBQry::fillRow(QryConditionRow& row) {
    const QryPick pick = row.condition().pick;
    const QString statement = statementOf(pick);
    if (statement.isEmpty())
        return;
    const Entries entries = readEntries(statement);
    row.setEntries(entries.names, entries.ids);
    QStringList ids;
    for (const QVariant& id : entries.ids)
        ids << id.toString();
    // Clients and Suppliers both append to ClientIDs. Name-only picks bring no IDs, so they append
    // nothing.
    switch (pick) {
    case QryPick::Clients:
    case QryPick::Suppliers:
        ClientIDs << ids;
        break;
    case QryPick::Staff:
        ManIDs << ids;
        break;
    case QryPick::Warehouses:
        PlaceIDs << ids;
        break;
    case QryPick::Accounts:
        BankIDs << ids;
        break;
    default:
        break;
    }
}

void TfrmDBQry::fillLossLists(const QryPage& page) {
    const auto load = [](std::vector<std::unique_ptr<QryRecord>>& records,
                         const QString& statement) {
        // Each list is emptied before loading, so calling SetPage(80) again reloads it instead of
        // extending it.
        ClearRecordList(records);
        const Entries entries = readEntries(statement);
        for (int i = 0; i < entries.names.size(); ++i)
            records.push_back(std::make_unique<QryRecord>(
                QryRecord{entries.ids.value(i).toString(), entries.names.at(i)}));
    };
    load(OrgRecords, QStringLiteral("SELECT DISTINCT OrgName, OrgID FROM tabOrg ORDER BY OrgID"));
    load(ManRecords, QStringLiteral("SELECT DISTINCT ManName, ManID FROM tabMan ORDER BY ManID"));
    load(PlaceRecords, QStringLiteral("SELECT DISTINCT PlaceName, ID FROM tabPlace ORDER BY ID"));
    const auto show = [](QryConditionRow& row,
                         const std::vector<std::unique_ptr<QryRecord>>& records) {
        QStringList names;
        QVariantList ids;
        for (const auto& record : records) {
            names << record->name;
            ids << record->id;
        }
        row.setEntries(names, ids);
    };
    for (const auto& row : rows(page.page)) {
        switch (row->condition().pick) {
        case QryPick::LossNumbers:
            // Loss numbers are shown as names only; the other three Loss picks get names with IDs
            // from the records.
            row->setEntries(readEntries(statementOf(QryPick::LossNumbers)).names);
            break;
        case QryPick::LossDepartments:
            show(*row, OrgRecords);
            break;
        case QryPick::LossStaff:
            show(*row, ManRecords);
            break;
        case QryPick::LossWarehouses:
            show(*row, PlaceRecords);
            break;
        default:
            break;
        }
    }
}

// Each row enables or disables its own editors to follow its check box.
void TfrmDBQry::enableEditors(int page) {
    for (const auto& row : rows(page))
        row->followCheck();
}

// An unknown page gives an empty filter. Otherwise the rows' inputs, in page order, go to
// BuildQryFilter together with the chosen date column.
QryFilter TfrmDBQry::filterOf(int page) const {
    const QryPage* data = QryPages::find(page);
    if (!data)
        return {};
    QList<QryInput> inputs;
    for (const auto& row : rows(page))
        inputs << row->input();
    return BuildQryFilter(*data, inputs, dateColumn(page));
}

bool TfrmDBQry::ValidatePage(int page) {
    const QryPage* data = QryPages::find(page);
    if (!data)
        return true;
    QList<QryInput> inputs;
    for (const auto& row : rows(page))
        inputs << row->input();
    // FirstRefusedCondition answers the index of the first row whose input is refused, or a
    // negative number when all pass. That index addresses rows(page) directly.
    const int refused = FirstRefusedCondition(*data, inputs);
    if (refused < 0)
        return true;
    QryConditionRow* bad = row(page, refused);
    Prompt::warning(bad->condition().refusal);
    // Moves focus to the refused row's editor so the user can correct it right away; a row without
    // an editor only shows the warning.
    if (QWidget* editor = bad->editor())
        editor->setFocus();
    return false;
}

void TfrmDBQry::confirm(int page) {
    const QryPage* data = QryPages::find(page);
    if (!data || !ValidatePage(page))
        return;
    const QryFilter filter = filterOf(page);
    // An empty filter leaves the list as it is unless the page sets alwaysReload. In both cases
    // the dialog is accepted, and a failed reload does not keep it open.
    if (data->alwaysReload || !filter.isEmpty())
        reload(data->mode, filter);
    accept();
}

bool TfrmDBQry::reload(int mode, const QryFilter& filter) {
    // m_list is a QPointer, so it becomes null once that list window is destroyed, and the active
    // tab of the main window is used instead.
    QWidget* list = m_list;
    if (!list && frmMain)
        list = frmMain->GetActiveDBTab();
    if (!list)
        return false;
    // LoadMode is looked up by name on the list widget, with the mode, the condition text and its
    // bound values. reload answers false when no list window is found or the call cannot be made.
    return QMetaObject::invokeMethod(list, "LoadMode", Q_ARG(int, mode),
                                     Q_ARG(QString, filter.condition),
                                     Q_ARG(QVariantList, filter.values));
}

// Every check box of a page calls its page's handler.
void TfrmDBQry::cbO_OrderClick() {
    // The numbers here must equal the page numbers of QryPages, since rows(page) is keyed by them.
    // They run 0 to 19, then 21, 22 and 80.
    enableEditors(0);
}
void TfrmDBQry::cbO_ProductClick() {
    enableEditors(1);
}
void TfrmDBQry::cbI_NoClick() {
    enableEditors(2);
}
void TfrmDBQry::cbI_ProductIDClick() {
    enableEditors(3);
}
void TfrmDBQry::cbP_PayNoClick() {
    enableEditors(4);
}
void TfrmDBQry::cbR_RecNoClick() {
    enableEditors(5);
}
void TfrmDBQry::cbRP_RecNOClick() {
    enableEditors(6);
}
void TfrmDBQry::cbRP_PlaceClick() {
    enableEditors(7);
}
void TfrmDBQry::cbC_ChkClick() {
    enableEditors(8);
}
void TfrmDBQry::cbM_MoveNoClick() {
    enableEditors(9);
}
void TfrmDBQry::cbIO_OrderClick() {
    enableEditors(10);
}
void TfrmDBQry::cbIO_ProductIDClick() {
    enableEditors(11);
}
void TfrmDBQry::cbOO_OrderClick() {
    enableEditors(12);
}
void TfrmDBQry::cbOO_ProductIDClick() {
    enableEditors(13);
}
void TfrmDBQry::cbCB_OrderClick() {
    enableEditors(14);
}
void TfrmDBQry::cbCBS_ProductIDClick() {
    enableEditors(15);
}
void TfrmDBQry::cbSB_OrderClick() {
    enableEditors(16);
}
void TfrmDBQry::cbSBS_NOClick() {
    enableEditors(17);
}
void TfrmDBQry::cbD_OrderClick() {
    enableEditors(18);
}
void TfrmDBQry::cbT_OrderClick() {
    enableEditors(19);
}
void TfrmDBQry::cbbQ_NoClick() {
    enableEditors(21);
}
void TfrmDBQry::cbQS_DuctNoClick() {
    enableEditors(22);
}
void TfrmDBQry::Reject_IDClick() {
    enableEditors(80);
}

// The OK button of each page.
void TfrmDBQry::btnO_YesClick() {
    // buildPage reaches this slot by its name, so each OK slot's name must equal its page's
    // okHandler text.
    confirm(0);
}
void TfrmDBQry::btnOS_YesClick() {
    confirm(1);
}
void TfrmDBQry::btnI_YesClick() {
    confirm(2);
}
void TfrmDBQry::btnI_Yes1Click() {
    confirm(3);
}
void TfrmDBQry::btP_OKClick() {
    confirm(4);
}
void TfrmDBQry::btR_OKClick() {
    confirm(5);
}
void TfrmDBQry::btRP_OKClick() {
    confirm(6);
}
void TfrmDBQry::btRP_OK1Click() {
    confirm(7);
}
void TfrmDBQry::btC_OKClick() {
    confirm(8);
}
void TfrmDBQry::btM_OkClick() {
    confirm(9);
}
void TfrmDBQry::btIO_OKClick() {
    confirm(10);
}
void TfrmDBQry::btIO_OK1Click() {
    confirm(11);
}
void TfrmDBQry::btOO_OKClick() {
    confirm(12);
}
void TfrmDBQry::btOO_OK1Click() {
    confirm(13);
}
void TfrmDBQry::btCB_OKClick() {
    confirm(14);
}
void TfrmDBQry::btCBS_OKClick() {
    confirm(15);
}
void TfrmDBQry::btSB_OKClick() {
    confirm(16);
}
void TfrmDBQry::btSBS_OKClick() {
    confirm(17);
}
void TfrmDBQry::btD_OKClick() {
    confirm(18);
}
void TfrmDBQry::btT_OKClick() {
    confirm(19);
}
void TfrmDBQry::btnQ_OKClick() {
    confirm(21);
}
void TfrmDBQry::btnQS_OKClick() {
    confirm(22);
}
void TfrmDBQry::btn_RejectClick() {
    confirm(80);
}
