/*
 * A record editor that keeps one page per list mode in a QStackedWidget, with each page's fields,
 * caption and height described by DBEditPages. SetMode shows a page, and FillPickLists, ClearPage
 * and LoadRecord act only when given the shown mode. On OK, btnOKClick collects the values, checks
 * them with DBEditRules, confirms an overwrite, takes a new key from its counter before writing,
 * saves, and then refreshes the calling list window. m_loadedNo, m_productId and StepProduct carry
 * what a load read on to the save.
 */
#include "masterdata/DBEdit.h"

#include "core/ledger/DocumentCounters.h"
#include "core/pickers/ProductPickers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/DropDownEdit.h"
#include "masterdata/CodeLists.h"
#include "masterdata/DBEditPages.h"
#include "masterdata/RecPrdtPop.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shorthand for building a QString from UTF-8 text.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Item data roles of the page-10 product combo: its ID, product number and specs. IdRole also
// holds the work type IDs that LoadRecord finds by value.
constexpr int IdRole = Qt::UserRole;
constexpr int NumberRole = Qt::UserRole + 1;
constexpr int SpecsRole = Qt::UserRole + 2;
// Every page has the same width; its height comes from its mode's table.
constexpr int DialogWidth = 420;

} // namespace

TfrmDBEdit::TfrmDBEdit(QWidget* parent) : QDialog(parent) {
    m_notebook = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_notebook);
    // All pages are built up front; SetMode only switches between them.
    buildPages();
}

TfrmDBEdit::~TfrmDBEdit() = default;

// An unknown mode returns at once, leaving the previous page and m_pageMode as they were.
void TfrmDBEdit::SetMode(int mode) {
    const DBEditPages::Page* table = DBEditPages::ForMode(mode);
    if (!table)
        return;
    m_pageMode = mode;
    // Only the shown page counts for the dialog's size, so each mode gets its own height.
    for (const PageWidgets& each : std::as_const(m_pages))
        each.page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    page(mode)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_notebook->setCurrentWidget(page(mode));
    resize(DialogWidth, table->height);
    setWindowTitle(table->caption);
    // As the default button, OK answers Enter.
    if (QPushButton* ok = okButton())
        ok->setDefault(true);
}

QString TfrmDBEdit::GetModeCaption(int mode) const {
    const DBEditPages::Page* table = DBEditPages::ForMode(mode);
    return table ? table->caption : QString();
}

// Runs only for the shown mode and with a database; otherwise the lists stay as they were built.
void TfrmDBEdit::FillPickLists(int mode) {
    if (mode != m_pageMode || !dmPublic)
        return;
    // Fills the page's TypeID combo with that code list's names and leaves none chosen.
    const auto fillCodes = [this](int type) {
        auto* box = qobject_cast<QComboBox*>(field(QStringLiteral("TypeID")));
        box->clear();
        box->addItems(CodeLists::Names(*dmPublic, type));
        box->setCurrentIndex(-1);
    };
    // The supplier names (CSFlag = 1), shared by modes 10 and 12.
    const QString supplierNames =
        QStringLiteral("SELECT ClientName FROM tabClient WHERE CSFlag = 1 ORDER BY ID");
    switch (mode) {
    // Mode 7 takes code list 0, and mode 8 takes code list 1.
    case 7:
        fillCodes(0);
        break;
    case 8:
        fillCodes(1);
        break;
    case 10: {
        auto* box = qobject_cast<QComboBox*>(field(QStringLiteral("Product")));
        box->clear();
        DataQuery query(dmPublic->acnDB);
        if (TdmPublic::ExecQuery(
                query,
                QStringLiteral(
                    "SELECT ID, ProductName, specs, ProductNO FROM tabProduct ORDER BY ID"),
                {}, 1))
            for (; !query.eof(); query.next()) {
                // Each product shows its name, with its ID, number and specs in the three roles;
                // LoadRecord later finds a product by its ID.
                box->addItem(query.text(1));
                const int row = box->count() - 1;
                box->setItemData(row, query.text(0), IdRole);
                box->setItemData(row, query.text(3), NumberRole);
                box->setItemData(row, query.text(2), SpecsRole);
            }
        box->setCurrentIndex(-1);
        fillNames(QStringLiteral("Supplier"), supplierNames, false);
        break;
    }
    case 12:
        fillNames(QStringLiteral("ManName"),
                  QStringLiteral("SELECT ManName FROM tabMan ORDER BY ManID"), false);
        fillNames(QStringLiteral("Supplier"), supplierNames, false);
        break;
    case 188:
        // withIds is true here, because this statement gives an ID column before the name.
        fillNames(QStringLiteral("WorkTypeId"),
                  QStringLiteral("SELECT WorkTypeId, WorkTypeName FROM TabWorkType ORDER BY "
                                 "WorkTypeId"),
                  true);
        break;
    default:
        break;
    }
}

// Per-record state is reset too, so a new record entered after an edit carries neither the old
// number nor the old product.
void TfrmDBEdit::ClearPage(int mode) {
    const DBEditPages::Page* table = DBEditPages::ForMode(mode);
    if (!table || mode != m_pageMode)
        return;
    m_loadedNo.clear();
    m_productId.clear();
    m_productTyped = false;
    StepProduct.clear();
    for (const DBEditPages::Field& each : table->fields) {
        QWidget* control = field(each.key);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // Line edits get the field's initial text from the page table.
            edit->setText(each.initial);
        } else if (auto* box = qobject_cast<QComboBox*>(control)) {
            box->setCurrentIndex(-1);
            // An editable combo's typed text is cleared as well as its choice.
            if (box->isEditable())
                box->setEditText(QString());
        } else if (auto* drop = qobject_cast<DropDownEdit*>(control)) {
            drop->setText(QString());
        } else if (auto* date = qobject_cast<QDateEdit*>(control)) {
            // Date fields start at today.
            date->setDate(QDate::currentDate());
        }
    }
    // The preselected choices of a new record.
    switch (mode) {
    case 1:
        qobject_cast<QComboBox*>(field(QStringLiteral("PosUseFlag")))->setCurrentIndex(1);
        break;
    case 18:
        field(QStringLiteral("TypeID"))
            ->findChild<QRadioButton*>(QStringLiteral("TypeID0"))
            ->setChecked(true);
        break;
    case 19:
        // A new terminal starts with this machine's IP, or empty when there is no database.
        setFieldText(QStringLiteral("HostIP"), dmPublic ? dmPublic->MachineIP : QString());
        break;
    case 188:
        // The first work type, when the list has one.
        if (auto* box = qobject_cast<QComboBox*>(field(QStringLiteral("WorkTypeId")));
            box->count() > 0)
            box->setCurrentIndex(0);
        break;
    default:
        break;
    }
}

bool TfrmDBEdit::LoadRecord(int mode) {
    if (mode != m_pageMode || !dmPublic)
        return false;
    // Clearing first resets every field the query does not fill.
    ClearPage(mode);
    struct Load {
        QString statement;
        // Column i goes to the field keys[i]. An empty key skips its column, which is read after
        // the query. Example, mode 1: seven keys, and column 6 (PosUseFlag) becomes a combo
        // choice.
        QStringList keys; // field per result column; empty: read below
    };
    // A RecordID that is not a number converts to 0.
    const QVariant id = RecordID.toLongLong();
    Load load;
    switch (mode) {
    case 1:
        load = {QStringLiteral("SELECT PlaceNo, PlaceName, Remark, ManName, Tel, Fax, PosUseFlag "
                               "FROM tabPlace WHERE ID = ?"),
                {S("PlaceNo"), S("PlaceName"), S("Remark"), S("ManName"), S("Tel"), S("Fax"), {}}};
        break;
    case 7:
    case 8:
        // The 13 keys cover columns 0–12; the type, amounts and rebate in columns 13–17 are read
        // below.
        load = {QStringLiteral("SELECT ClientNO, ClientName, ClGrdID, ManName, Phone, Fax, "
                               "Mobile, ImpInfo, AccountNo, DutiesNo, Address, Commerce, Remark, "
                               "TypeID, CreditDegree, SaleMin, Rebate, AccountRec FROM tabClient "
                               "WHERE ID = ?"),
                {S("ClientNO"), S("ClientName"), S("ClGrdID"), S("ManName"), S("Phone"), S("Fax"),
                 S("Mobile"), S("ImpInfo"), S("AccountNo"), S("DutiesNo"), S("Address"),
                 S("Commerce"), S("Remark")}};
        break;
    case 9:
        load = {QStringLiteral("SELECT UnitNo, UnitName, UnitMan, TEL, ZIP, Address, Remark FROM "
                               "tabTranUnit WHERE ID = ?"),
                {S("UnitNo"), S("UnitName"), S("UnitMan"), S("TEL"), S("ZIP"), S("Address"),
                 S("Remark")}};
        break;
    case 10:
        // The LEFT JOIN still loads a record whose supplier is missing, with an empty supplier
        // name.
        load = {QStringLiteral(
                    "SELECT t.QsType, t.QsDes, t.SAnswer, t.SAnswerDegree, t.FinFlag, t.PrdtID, "
                    "s.ClientName, t.NoteDate, t.PNumber FROM tabPrdtTract t LEFT JOIN tabClient "
                    "s ON s.ID = t.SupplyID AND s.CSFlag = 1 WHERE t.ID = ?"),
                {S("QsType"), S("QsDes"), S("SAnswer"), S("SAnswerDegree"), S("FinFlag")}};
        break;
    case 12:
        load = {QStringLiteral(
                    "SELECT p.ProductName, p.specs, a.Remark, s.ClientName, m.ManName, a.DuctID, "
                    "a.SDate, a.Uprice FROM tabAskPrice a LEFT JOIN tabProduct p ON p.ID = "
                    "a.DuctID LEFT JOIN tabMan m ON m.ManID = a.ManID LEFT JOIN tabClient s ON "
                    "s.ID = a.SupplyID WHERE a.ID = ?"),
                {S("Product"), S("Specs"), S("Remark")}};
        break;
    case 18:
        load = {QStringLiteral(
                    "SELECT BankName, ImpInfo, AccountNo, Tel, TypeID FROM tabBank WHERE ID = ?"),
                {S("BankName"), S("ImpInfo"), S("AccountNo"), S("Tel")}};
        break;
    case 19:
        load = {QStringLiteral("SELECT HostIP, LocalIP FROM tabPosSys WHERE SysID = ?"),
                {S("HostIP"), S("LocalIP")}};
        break;
    case 188:
        // The second ? takes StepProductName. The ORDER BY puts the row whose product name matches
        // first, and LIMIT 1 keeps a single row when several products share the group number.
        load = {QStringLiteral(
                    "SELECT w.WorkName, p.ProductName, w.Remark, w.ProductGroupId, w.WorkTypeId, "
                    "w.WorkPiece FROM TabWorkProcedure w LEFT JOIN tabProduct p ON p.ProductNO = "
                    "w.ProductGroupId WHERE w.Id = ? ORDER BY CASE WHEN p.ProductName = ? THEN 0 "
                    "ELSE 1 END LIMIT 1"),
                {S("WorkName"), S("Product"), S("Remark")}};
        break;
    default:
        return false;
    }
    DataQuery query(dmPublic->acnDB);
    QVariantList values{id};
    if (mode == 188)
        values.append(StepProductName);
    // A failed query, or no row, returns false and leaves the page cleared.
    if (!TdmPublic::ExecQuery(query, load.statement, values, 1) || query.eof())
        return false;
    for (int i = 0; i < load.keys.size(); ++i)
        if (!load.keys.at(i).isEmpty())
            setFieldText(load.keys.at(i), query.text(i));
    // A stored position past the end of its list stays unchosen.
    const auto choose = [this](const QString& key, int position) {
        auto* box = qobject_cast<QComboBox*>(field(key));
        box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
    };
    switch (mode) {
    case 1:
        // The number as loaded, passed to the rules as context.loadedNo when OK is pressed.
        m_loadedNo = query.text(0);
        choose(QStringLiteral("PosUseFlag"), query.isNull(6) ? -1 : query.integer(6));
        break;
    case 7:
    case 8:
        m_loadedNo = query.text(0);
        choose(QStringLiteral("TypeID"), query.isNull(13) ? -1 : query.integer(13));
        setFieldText(QStringLiteral("AccountRec"), amountText(query.value(17)));
        if (mode == 7) {
            setFieldText(QStringLiteral("CreditDegree"), amountText(query.value(14)));
            setFieldText(QStringLiteral("SaleMin"), amountText(query.value(15)));
            // A NULL rebate is shown as 1.
            setFieldText(QStringLiteral("Rebate"), query.isNull(16) ? S("1") : query.text(16));
        }
        break;
    case 9:
        m_loadedNo = query.text(0);
        break;
    case 10: {
        auto* product = qobject_cast<QComboBox*>(field(QStringLiteral("Product")));
        // The product is found by its ID in IdRole; when it is absent, findData gives -1 and
        // nothing is chosen.
        product->setCurrentIndex(product->findData(query.text(5), IdRole));
        chooseEntry(QStringLiteral("Supplier"), query.text(6));
        qobject_cast<QDateEdit*>(field(QStringLiteral("NoteDate")))->setDate(query.date(7));
        setFieldText(QStringLiteral("PNumber"), amountText(query.value(8)));
        break;
    }
    case 12:
        setFieldText(QStringLiteral("Supplier"), query.text(3));
        chooseEntry(QStringLiteral("ManName"), query.text(4));
        // The enquiry's product ID is kept apart from the product name shown in the field.
        m_productId = query.text(5);
        qobject_cast<QDateEdit*>(field(QStringLiteral("SDate")))->setDate(query.date(6));
        setFieldText(QStringLiteral("Uprice"), amountText(query.value(7)));
        break;
    case 18:
        field(QStringLiteral("TypeID"))
            ->findChild<QRadioButton*>(query.text(4) == QLatin1String("1") ? S("TypeID1")
                                                                           : S("TypeID0"))
            ->setChecked(true);
        break;
    case 188: {
        // The step's product group number, as stored.
        StepProduct = query.text(3);
        auto* box = qobject_cast<QComboBox*>(field(QStringLiteral("WorkTypeId")));
        box->setCurrentIndex(box->findData(query.text(4), IdRole));
        setFieldText(QStringLiteral("WorkPiece"), amountText(query.value(5)));
        // The step's name and product are its identity; only the rest changes.
        field(QStringLiteral("WorkName"))->setEnabled(false);
        field(QStringLiteral("Product"))->setEnabled(false);
        break;
    }
    default:
        break;
    }
    return true;
}

// Each picker is created once, and again if its QPointer was cleared by the picker's deletion. A
// missing page or field gives null from m_pages.value, so nothing is attached.
void TfrmDBEdit::FormShow() {
    if (!m_prdtPop) {
        m_prdtPop = new TfrmRecPrdtPop(this);
        m_prdtPop->hide();
        if (DropDownEdit* edit = qobject_cast<DropDownEdit*>(
                m_pages.value(12).fields.value(QStringLiteral("Product"))))
            edit->setPicker(m_prdtPop);
    }
    if (!m_workAdd) {
        m_workAdd = new TFrmWorkAdd(this);
        m_workAdd->hide();
        if (DropDownEdit* edit = qobject_cast<DropDownEdit*>(
                m_pages.value(188).fields.value(QStringLiteral("Product"))))
            edit->setPicker(m_workAdd);
    }
}

void TfrmDBEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, spontaneous ones included.
    FormShow();
    focusFirstField();
}

void TfrmDBEdit::btnOKClick() {
    if (!dmPublic)
        return;
    TdmPublic& dm = *dmPublic;
    // Mode when it is set, otherwise the shown page's mode.
    const int mode = okMode();
    EditContext context;
    context.mode = mode;
    context.isNew = IsNew;
    context.recordId = RecordID;
    context.loadedNo = m_loadedNo;
    // A bill window's new client always goes to the first category.
    context.clientClass = IsNew && !FromList && mode == 7 ? S("1") : ClientClass;
    context.caption = windowTitle();
    const EditValues values = collect();

    if (const auto refusal = DBEditRules::Validate(dm, context, values)) {
        Prompt::warning(refusal->message, refusal->title);
        // A refused, unchosen PosUseFlag on page 1 goes back to its preset choice before the field
        // takes focus.
        if (mode == 1 && refusal->field == QLatin1String("PosUseFlag") &&
            values.position(refusal->field) < 0)
            qobject_cast<QComboBox*>(field(refusal->field))->setCurrentIndex(1);
        focusField(refusal->field);
        return;
    }
    if (!IsNew) {
        if (mode == 19) {
            accept(); // terminals are added and deleted, never changed
            return;
        }
        // defaultNo makes Enter answer Cancel in the overwrite question.
        PromptRequest question{S("警告"), S("是否要覆盖该记录?"), PromptIcon::Question,
                               PromptButtons::OkCancel};
        question.defaultNo = true;
        if (Prompt::show(question) != PromptAnswer::Ok)
            return;
    }
    // Keys come from their counters before the save begins: a failed save
    // leaves a gap, never a number two records share.
    QString newId;
    // A negative counter means the mode takes no key from a counter. An empty result means the
    // counter failed, and nothing is written.
    const int counter = DBEditRules::NewIdCounter(mode);
    if (IsNew && counter >= 0) {
        newId = counter == WholeNoCounter ? GetWholeNo(dm) : GetAuthorNum(dm, counter);
        if (newId.isEmpty()) {
            Prompt::warning(S("数据保存失败!"));
            return;
        }
    }
    // A write that cannot be built gets the same warning as a failed save.
    const auto write = DBEditRules::BuildWrite(dm, context, values, newId);
    if (!write || !DBEditRules::Save(dm, context, *write)) {
        Prompt::warning(S("数据保存失败!"));
        return;
    }
    // newId is empty when the mode has no counter. A list window refreshes and keeps the dialog
    // open; a bill window closes it.
    if (IsNew) {
        // The list moves to the new record: by its ID where the counter gave
        // one, else to its last row.
        if (FromList)
            reloadList(newId);
        focusFirstField();
        if (!FromList)
            accept();
        return;
    }
    // After an edit, the list moves to the same record and the dialog closes.
    reloadList(RecordID);
    accept();
}

// Does nothing for bill windows or without a main window. The list is found by name and told
// through ReloadAndLocate which ID to show.
void TfrmDBEdit::reloadList(const QString& id) {
    if (!FromList || !frmMain)
        return;
    // New clients of the client window go to its list; the rest to the
    // active list window.
    QWidget* list = okMode() == 7 ? frmMain->remembered("TFrm_client") : nullptr;
    if (!list)
        list = frmMain->GetActiveDBTab();
    if (list)
        ChildWindows::invoke(list, QStringLiteral("ReloadAndLocate"), {id});
}
