/*
 * Builds the "选择查看范围" dialog: a period above a stack of six condition pages, each a grid of rows
 * made of a check box, a name field and a pick button. SetMode chooses the page and dialog height
 * for the caller's report mode. A row's pick button is live only while its box is ticked; it opens
 * the record list or the type tree and stores the chosen IDs or codes as text in the row's working
 * slot (0-9). On OK, btnO_YesClick copies the ticked rows of the shown page into the result slots
 * (10-19) and into ReportConditions, then accepts.
 */
#include "core/reports/QryCont.h"

#include "core/pickers/ProductTypePop.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/reports/QryShow.h"
#include "core/widgets/DateInput.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns a UTF-8 literal into a QString; every caption here is UTF-8 source text.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Maps a report mode to the page it shows and the fixed dialog height. Modes 0 and 7 share page 0
// and modes 1 and 4 share page 1; a mode absent from the table, such as 6, leaves page and height
// as they were.
struct ModePage {
    int mode;
    int page;
    int height;
};
const ModePage ModePages[] = {{0, 0, 178}, {1, 1, 178}, {2, 2, 230}, {3, 3, 183},
                              {4, 1, 178}, {5, 4, 208}, {7, 0, 178}, {8, 5, 208}};

// Slot numbers of the results.
enum Result {
    // Result slots follow the ten working slots 0-9, so FromDate is 10 and MerchantIDs ends at 19,
    // within the twenty strings the constructor makes.
    FromDate = 10,
    ToDate,
    PlaceIDs,
    ProductIDs,
    ProductTypeIDs,
    SupplierIDs,
    ClientIDs,
    AccountIDs,
    EarningTypeIDs,
    MerchantIDs
};

} // namespace

TfrmQryCont::TfrmQryCont(QWidget* parent) : QDialog(parent) {
    setWindowTitle(S("选择查看范围"));
    // Twenty empty strings, so every slot index used below (0-19) exists before any pick or OK
    // writes to it.
    for (int i = 0; i < 20; ++i)
        m_slots << QString();

    auto* layout = new QVBoxLayout(this);
    auto* dates = new QGroupBox(S("查询时间："), this);
    auto* dateRow = new QHBoxLayout(dates);
    dpO_prior = new DateInput(dates);
    dpO_Next = new DateInput(dates);
    for (QDateEdit* edit : {dpO_prior, dpO_Next}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    }
    dpO_prior->setObjectName(QStringLiteral("dpO_prior"));
    dpO_Next->setObjectName(QStringLiteral("dpO_Next"));
    const QDate today = QDate::currentDate();
    dpO_Next->setDate(today);
    // The period opens on the first of the current month and runs through today, e.g. on the 17th
    // it covers the 1st to the 17th.
    dpO_prior->setDate(QDate(today.year(), today.month(), 1));
    dateRow->addWidget(new QLabel(S("从："), dates));
    dateRow->addWidget(dpO_prior, 1);
    dateRow->addWidget(new QLabel(S("到： "), dates));
    dateRow->addWidget(dpO_Next, 1);
    layout->addWidget(dates);

    // Six pages in stack order 0-5; each gets an empty grid layout that addRow later fills and
    // casts back.
    Notebook1 = new QStackedWidget(this);
    for (int page = 0; page < 6; ++page) {
        auto* widget = new QWidget(Notebook1);
        widget->setObjectName(QString::number(page));
        new QGridLayout(widget);
        Notebook1->addWidget(widget);
        m_pages << widget;
    }
    layout->addWidget(Notebook1, 1);

    // After the names come the page, the tag (the pick kind handed to the list or tree), the
    // working slot, whether the button opens the type tree, and whether the field may be typed
    // into. Only the supplier and account fields are editable; for the plain rows tag and slot are
    // equal, which spClientClick relies on.
    addRow(0, "cb_Sup", "供应商名称：", "edtSup", "spSup", 2, 2, false, true);
    addRow(1, "cb_Client", "客户名称：", "edtClient", "spClient", 3, 3, false, false);
    addRow(2, "cb_Duct", "商品名称：", "edtDuct", "spDuct", 0, 0, false, false);
    addRow(2, "cb_type", "商品种类：", "edttype", "spDuctType", 2, 8, true, false);
    addRow(2, "cb_Place", "仓库名称：", "edtPlace", "SpPlace", 1, 1, false, false);
    addRow(3, "cb_Bank", "帐户名称：", "edtBank", "spBank", 4, 4, false, true);
    addRow(4, "cb_Duct1", "商品名称：", "edtDuct1", "spDuct1", 5, 5, false, false);
    addRow(4, "cb_Client1", "客户名称：", "edtClient1", "spClient1", 6, 6, false, false);
    addRow(5, "cb_SClient", "商户名称：", "edtSClient", "SpdSClient", 7, 7, false, false);
    addRow(5, "cb_Earning", "收支类别：", "edtEarning", "spdEType", 8, 9, true, false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnO_Yes = new QPushButton(S("确定"), this);
    btnO_Cancel = new QPushButton(S("取消"), this);
    btnO_Yes->setDefault(true);
    buttons->addWidget(btnO_Yes);
    buttons->addWidget(btnO_Cancel);
    layout->addLayout(buttons);
    connect(btnO_Yes, &QPushButton::clicked, this, &TfrmQryCont::btnO_YesClick);
    connect(btnO_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedWidth(420);
    SetMode(0);
}

void TfrmQryCont::addRow(int page, const char* boxName, const char* caption, const char* editName,
                         const char* buttonName, int tag, int slot, bool typeTree, bool editable) {
    // The constructor gave each page a grid layout, so the cast holds for pages 0-5; the new row
    // lands on the grid's next free line.
    QWidget* owner = m_pages[page];
    auto* grid = static_cast<QGridLayout*>(owner->layout());
    Row row;
    row.page = page;
    row.box = new QCheckBox(S(caption), owner);
    row.box->setObjectName(QString::fromLatin1(boxName));
    row.edit = new QLineEdit(owner);
    row.edit->setObjectName(QString::fromLatin1(editName));
    row.edit->setReadOnly(!editable);
    row.button = new QToolButton(owner);
    row.button->setObjectName(QString::fromLatin1(buttonName));
    row.button->setText(QStringLiteral("..."));
    // Disabled until SyncChecks sees the box ticked.
    row.button->setEnabled(false);
    row.slot = slot;
    row.typeTree = typeTree;
    const int line = grid->rowCount();
    grid->addWidget(row.box, line, 0);
    grid->addWidget(row.edit, line, 1);
    grid->addWidget(row.button, line, 2);
    m_rows.append(row);
    QCheckBox* box = row.box;
    // Each box passes itself, so one handler can tell the product and product-type boxes apart.
    connect(box, &QCheckBox::clicked, this, [this, box] { boxClicked(box); });
    if (typeTree)
        connect(row.button, &QToolButton::clicked, this, [this, tag] { spTypeClick(tag); });
    else
        connect(row.button, &QToolButton::clicked, this, [this, tag] { spClientClick(tag); });
}

// Searches rows on every page by object name; an unknown name gives null.
QCheckBox* TfrmQryCont::box(const QString& name) const {
    for (const Row& row : m_rows)
        if (row.box->objectName() == name)
            return row.box;
    return nullptr;
}

QLineEdit* TfrmQryCont::edit(const QString& name) const {
    for (const Row& row : m_rows)
        if (row.edit->objectName() == name)
            return row.edit;
    return nullptr;
}

QToolButton* TfrmQryCont::pickButton(const QString& name) const {
    for (const Row& row : m_rows)
        if (row.button->objectName() == name)
            return row.button;
    return nullptr;
}

// Working slots differ from row to row (0-9), so at most one row matches; any other number gives
// null.
TfrmQryCont::Row* TfrmQryCont::rowOfSlot(int slot) {
    for (Row& row : m_rows)
        if (row.slot == slot)
            return &row;
    return nullptr;
}

// The first table entry for the mode wins.
void TfrmQryCont::SetMode(int mode) {
    for (const ModePage& entry : ModePages) {
        if (entry.mode != mode)
            continue;
        Notebook1->setCurrentIndex(entry.page);
        setFixedHeight(entry.height);
        return;
    }
}

int TfrmQryCont::page() const {
    return Notebook1->currentIndex();
}

void TfrmQryCont::boxClicked(QCheckBox* box) {
    // The product and the product-type boxes exclude each other.
    QCheckBox* duct = this->box(QStringLiteral("cb_Duct"));
    QCheckBox* type = this->box(QStringLiteral("cb_type"));
    // setChecked does not emit clicked, so this never re-enters. After a click on either box
    // exactly one of the two is ticked: unticking products ticks product types and the reverse.
    if (box == duct)
        type->setChecked(!duct->isChecked());
    else if (box == type)
        duct->setChecked(!type->isChecked());
    SyncChecks();
}

// Only rows on the shown page change. Clearing the field leaves the row's names and working slot,
// but an unticked row is never copied on OK.
void TfrmQryCont::SyncChecks() {
    for (Row& row : m_rows) {
        if (row.page != page())
            continue;
        row.button->setEnabled(row.box->isChecked());
        if (!row.box->isChecked())
            row.edit->clear();
    }
}

// For plain rows the tag is also the working slot. The list opens in multi-select mode and a
// cancel leaves the row untouched; on OK the slot gets the comma-joined IDs and the field the
// comma-joined quoted names, e.g. "12,7" and "'A','B'".
void TfrmQryCont::spClientClick(int tag) {
    Row* row = rowOfSlot(tag);
    if (!row)
        return;
    TfrmQryShow list(this);
    list.ShowList(tag, true);
    if (ModalRunner::exec(list) != QDialog::Accepted)
        return;
    row->names = list.chosenNameList();
    row->shownNames = list.ChosenNames;
    row->edit->setText(list.ChosenNames);
    m_slots[tag] = list.ChosenIDs;
}

void TfrmQryCont::spTypeClick(int tag) {
    // Tag 2 is the product-type row (slot 8); any other tag goes to slot 9, the income/expense
    // row.
    Row* row = rowOfSlot(tag == 2 ? 8 : 9);
    if (!row)
        return;
    TfrmProductTypePop tree(this);
    tree.LoadTypeTree(tag, true);
    if (ModalRunner::exec(tree) != QDialog::Accepted)
        return;
    // Names are stored trimmed here, unlike the pick list's, which are kept verbatim.
    row->names.clear();
    for (const QString& name : tree.typeNameList())
        row->names << name.trimmed();
    row->shownNames = tree.TypeNames;
    row->edit->setText(tree.TypeNames);
    // The slot holds type codes, which OK parses with ReportLists::codes rather than ids.
    m_slots[row->slot] = tree.TypeCodes;
}

QStringList TfrmQryCont::namesOf(const Row& row) const {
    // Typed over: the words the user chose to show, without the list's
    // quotes, as they stand: no list of names to take apart.
    if (row.edit->text() != row.shownNames) {
        const QString typed = RemoveSubText(row.edit->text(), QStringLiteral("'"));
        return typed.isEmpty() ? QStringList() : QStringList{typed};
    }
    // Field unchanged since the pick: the names exactly as picked, one per record.
    return row.names;
}

void TfrmQryCont::btnO_YesClick() {
    QDate from = dpO_prior->date();
    QDate to = dpO_Next->date();
    // A reversed period is swapped, so the 20th to the 5th runs from the 5th to the 20th.
    if (to < from)
        std::swap(from, to);
    // A fresh ReportConditions, so lists from an earlier OK on this dialog never carry over.
    m_result = ReportConditions();
    m_result.from = from;
    m_result.to = to;
    m_slots[FromDate] = m_result.fromText();
    m_slots[ToDate] = m_result.toText();
    // Result slots 12-19 are cleared while working slots 0-9 keep their lists, so picks on a page
    // not shown stay for a later OK but are not used now.
    for (int slot = PlaceIDs; slot <= MerchantIDs; ++slot)
        m_slots[slot].clear();

    struct Copy {
        int page;
        int working;
        int result;
    };
    // Each entry moves one page's row from its working slot into a result slot. Pages 2 and 4 both
    // feed ProductIDs and pages 1 and 4 both feed ClientIDs; only the shown page is copied, so
    // they never overwrite each other.
    const Copy copies[] = {{0, 2, SupplierIDs},    {1, 3, ClientIDs}, {2, 0, ProductIDs},
                           {2, 8, ProductTypeIDs}, {2, 1, PlaceIDs},  {3, 4, AccountIDs},
                           {4, 5, ProductIDs},     {4, 6, ClientIDs}, {5, 7, MerchantIDs},
                           {5, 9, EarningTypeIDs}};
    for (const Copy& copy : copies) {
        Row* row = rowOfSlot(copy.working);
        // Rows on other pages and unticked rows are skipped; a ticked row with no pick copies an
        // empty list.
        if (copy.page != page() || !row || !row->box->isChecked())
            continue;
        m_slots[copy.result] = m_slots[copy.working];
        const QStringList names = namesOf(*row);
        const QList<qint64> ids = ReportLists::ids(m_slots[copy.working]);
        // Products, clients, places, accounts and merchants parse the slot as IDs; the two type
        // lists parse it as codes.
        switch (copy.result) {
        case SupplierIDs:
            m_result.supplierIds = ids;
            m_result.supplierNames = names;
            break;
        case ClientIDs:
            m_result.clientIds = ids;
            m_result.clientNames = names;
            break;
        case ProductIDs:
            m_result.productIds = ids;
            m_result.productNames = names;
            break;
        case ProductTypeIDs:
            m_result.productTypeCodes = ReportLists::codes(m_slots[copy.working]);
            m_result.typeNames = names;
            break;
        case PlaceIDs:
            m_result.placeIds = ids;
            m_result.placeNames = names;
            break;
        case AccountIDs:
            m_result.accountIds = ids;
            m_result.accountNames = names;
            break;
        case MerchantIDs:
            m_result.merchantIds = ids;
            m_result.merchantNames = names;
            break;
        case EarningTypeIDs:
            m_result.earningTypeCodes = ReportLists::codes(m_slots[copy.working]);
            m_result.earningNames = names;
            break;
        default:
            break;
        }
    }
    accept();
}
