/*
 * Runs an expense allocation bill on the EarningBillWindow base. Its header holds the number,
 * date, warehouse, a product chosen through a picker limited to that warehouse, a read-only total,
 * the handler and a remark, and it is bound to m_doc for saving and deleting. Bills are browsed
 * one at a time by ID through loadPage, with m_position as the cursor. NewBill starts a freshly
 * numbered bill, and snapshot feeds the change check behind SaveQuestion. printData maps the
 * header into the print template's keys.
 */
#include "stock/Allocate.h"

#include "stock/AllocateProductPicker.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/PagedQueryModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

const QString SaveQuestion = S("其他收支单发生变化，是否保存？");

// An editor for the numeric texts: digits, the point and Backspace only.
bool refusedNumericKey(const QKeyEvent* key) {
    const QString text = key->text();
    // Keys with no text, such as arrows, and Backspace always pass. Any other text is refused if
    // it has a character that is neither a digit nor '.': "7" passes, "-" does not.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return true;
    return false;
}

} // namespace

TfrmAllocate::TfrmAllocate(QWidget* parent)
    : EarningBillWindow(S("费用分摊"), S("AllocateBill.frf"), parent), m_doc(*dmPublic) {
    setObjectName(S("frmAllocate"));
    buildHeader();
    FinanceCommandNames names;
    names.newBill = S("tbNew");
    names.save = S("tbSave");
    names.modifyLine = S("tbModify");
    names.print = S("tbPrint");
    buildCommands(names);
    setTotalField(edtTotal);
    setEditorTag(10); // the editor's mark for this window
    bindSave(m_doc, SaveQuestion);
    // Paging reports loadPage's result. After a delete the window falls back to a new bill.
    controller().setPagingLoader([this](int direction) { return loadPage(direction); });
    controller().setDeleteAction(m_doc.deleteAction([this] { NewBill(); }));

    loadTypeNames();
    loadPickLists();
    // Paging starts above the newest bill, so "向前" first reaches it.
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(ID) FROM TabAllocate"), {}, 1) && !query.eof())
        m_position = query.int64(0) + 1;
    NewBill();
}

void TfrmAllocate::buildHeader() {
    QGridLayout* grid = headerGrid(S("费 用 分 摊"), 6);
    edtNo = headerEdit("edtNo", 50);
    edtDate = headerDate("edtDate");
    cbbPlace = headerCombo("cbbPlace", false);
    pedtProduct = new DropDownEdit;
    pedtProduct->setObjectName(S("pedtProduct"));
    pedtProduct->setTypeAhead(false);
    // The product text is read-only, so a product comes only through the picker. The event filter
    // routes its keys to headerKey.
    pedtProduct->lineEdit()->setReadOnly(true);
    pedtProduct->lineEdit()->installEventFilter(this);
    products = new AllocateProductPicker(pedtProduct);
    pedtProduct->setPicker(products);
    pedtProduct->setPopupSize(QSize(460, 260));
    edtTotal = headerEdit("edtTotal", 30);
    edtTotal->setReadOnly(true);
    pedtMan = headerCombo("pedtMan", true, 255);
    edtRemark = headerEdit("edtRemark", 255);

    // The picker always lists the products of the warehouse currently selected.
    connect(cbbPlace, &QComboBox::currentIndexChanged, this,
            [this] { products->SetPlace(cbbPlace->currentData().toLongLong()); });
    connect(pedtProduct, &DropDownEdit::popupOpening, this, [this] { products->Load(); });
    // Only an accepted choice with a positive ProductID updates the document and the text.
    // Cancelling keeps the previous product.
    connect(pedtProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (!accepted || products->ProductID <= 0)
            return;
        m_doc.header.productId = products->ProductID;
        pedtProduct->setText(products->ProductName);
    });

    using Field = AllocateDocument::Field;
    layFields(grid, 1, 6,
              {{S("单号："), edtNo, int(Field::Number)},
               {S("日期："), edtDate},
               {S("仓库："), cbbPlace, int(Field::Place)},
               {S("商品名称："), pedtProduct, int(Field::Product)},
               {S("合计金额："), edtTotal},
               {S("经办人："), pedtMan},
               {S("备注："), edtRemark, 0, 5}});
}

void TfrmAllocate::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    cbbPlace->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            cbbPlace->addItem(query.text(1), query.int64(0));
    cbbPlace->setCurrentIndex(cbbPlace->count() > 0 ? 0 : -1);
    // Set explicitly as well, so the picker gets place 0 when there are no warehouses.
    products->SetPlace(cbbPlace->currentData().toLongLong());
    pedtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMan->addItem(query.text(0));
    pedtMan->setCurrentIndex(-1);
}

// The number is proposed from the counter with the "FT" prefix and today's date, and it is
// editable only on a new bill. The snapshot is taken last so the fresh bill counts as unchanged.
void TfrmAllocate::NewBill() {
    controller().setState(DocumentState::New);
    const QDate today = QDate::currentDate();
    m_doc.clear();
    edtNo->setText(ProposeBillNo(*dmPublic, AllocateStore::NumberCounter, S("FT"), today));
    edtNo->setReadOnly(false);
    edtDate->setDate(today);
    edtRemark->clear();
    setStatusText(S("状态: 新建费用分摊"));
    ShowLines();
    controller().takeSnapshot();
}

// m_position moves to the loaded ID so the next page steps from this bill. The warehouse is found
// by name ignoring case; if none matches, the combo is left blank.
void TfrmAllocate::showLoaded() {
    const AllocateHeader& h = m_doc.header;
    controller().setState(DocumentState::Saved);
    m_position = h.id;
    edtNo->setText(h.allNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(h.date);
    cbbPlace->setCurrentIndex(cbbPlace->findText(m_doc.placeName, Qt::MatchFixedString));
    pedtProduct->setText(m_doc.productName);
    pedtMan->setEditText(h.manId);
    edtRemark->setText(h.remark);
    setStatusText(S("状态:查阅历史"));
    ShowLines();
    controller().setPaging(true, true);
    controller().takeSnapshot();
}

// A negative direction finds the nearest smaller ID, and any other direction the nearest larger
// one. For example, with position 11 a backward step finds ID 10. It returns false, with
// m_position unchanged, when there is no such bill or it fails to load.
bool TfrmAllocate::loadPage(int direction) {
    DataQuery query(dmPublic->acnDB);
    const QString sql =
        direction < 0 ? S("SELECT AllNo FROM TabAllocate WHERE ID < ? ORDER BY ID DESC LIMIT 1")
                      : S("SELECT AllNo FROM TabAllocate WHERE ID > ? ORDER BY ID LIMIT 1");
    if (!TdmPublic::ExecQuery(query, sql, {m_position}, 1) || query.eof() ||
        !m_doc.loadByNo(query.text(0)))
        return false;
    showLoaded();
    return true;
}

// productId is cleared only when the product text is empty; otherwise the id set by the picker
// stands.
void TfrmAllocate::readHeader() {
    m_doc.header.allNo = edtNo->text().trimmed();
    m_doc.header.date = edtDate->date();
    m_doc.header.placeId = cbbPlace->currentIndex() >= 0 ? cbbPlace->currentData().toLongLong() : 0;
    if (pedtProduct->text().isEmpty())
        m_doc.header.productId = 0;
    m_doc.header.manId = pedtMan->currentText();
    m_doc.header.remark = edtRemark->text();
}

// A new bill is only reset. A stored bill is loaded again by its number first, so the controller
// deletes the stored version.
void TfrmAllocate::DeleteBill() {
    if (controller().isNew()) {
        NewBill();
        return;
    }
    LoadBillByNo(m_doc.header.allNo);
    controller().deleteDocument();
}

// All pages of the picker's model are fetched first so the search covers every product of the
// warehouse. It returns false when loading fails or the id is not listed.
bool TfrmAllocate::ChooseProduct(qint64 productId) {
    products->SetPlace(cbbPlace->currentData().toLongLong());
    if (!products->Load())
        return false;
    products->model()->fetchAll();
    for (int row = 0; row < products->model()->rowCount(); ++row) {
        if (products->model()->cell(row, 0).toLongLong() == productId && products->choose(row)) {
            m_doc.header.productId = productId;
            pedtProduct->setText(products->ProductName);
            return true;
        }
    }
    return false;
}

DocumentSnapshot TfrmAllocate::snapshot() const {
    DocumentSnapshot s;
    // The total goes in as two-decimal text, so only differences in cents count as a change.
    s.header = {edtNo->text(),           edtDate->date().toString(Qt::ISODate),
                cbbPlace->currentText(), QString::number(m_doc.header.productId),
                pedtProduct->text(),     Total().rounded(2).toString(2),
                pedtMan->currentText(),  edtRemark->text()};
    s.rows = lineSnapshot();
    return s;
}

TemplateData TfrmAllocate::printData() const {
    const Money total = Total();
    return printForm({{S("EarningNo"), edtNo->text()},
                      {S("EarningTime"), edtDate->date().toString(S("yyyy-MM-dd"))},
                      {S("EarnMothed"), cbbPlace->currentText()},
                      {S("GoWhere"), pedtProduct->text()},
                      {S("man"), pedtMan->currentText()},
                      {S("TolMoney"), HeaderKit::signedMoney(total)},
                      {S("RMBMoney"), MoneyToCapitals(total)},
                      {S("Remark"), edtRemark->text()}},
                     linePrintRows());
}

bool TfrmAllocate::headerKey(QObject* watched, QKeyEvent* key) {
    if (EarningBillWindow::headerKey(watched, key))
        return true;
    // After the base's handling, keys into edtTotal pass the numeric filter.
    return watched == edtTotal && refusedNumericKey(key);
}
