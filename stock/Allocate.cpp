#include "stock/Allocate.h"

#include "stock/AllocateProductPicker.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/PagedQueryModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

using HeaderKit::S;

namespace {

const QString SaveQuestion = S("其他收支单发生变化，是否保存？");

// An editor for the numeric texts: digits, the point and Backspace only.
bool refusedNumericKey(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return true;
    return false;
}

} // namespace

TfrmAllocate::TfrmAllocate(QWidget* parent)
    : EarningBillWindow(S("费用分摊"), S("AllocateBill.frf"), parent) {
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
    bindActions();

    loadTypeNames();
    loadPickLists();
    // Paging starts above the newest bill, so "向前" first reaches it.
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT MAX(ID) FROM TabAllocate"), {}, 1) && !query.eof())
        m_position = query.int64(0) + 1;
    NewBill();
}

void TfrmAllocate::bindActions() {
    DocumentController& c = controller();
    c.setSaveQuestion(SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) { return loadPage(direction); });
    DocumentAction save;
    save.check = [this] { return checkSave(); };
    save.prepare = [this] {
        return !controller().isNew() || AllocateStore::DrawCounters(*dmPublic, m_header);
    };
    save.write = [this] {
        const auto result =
            AllocateStore::Write(*dmPublic, m_header, controller().isNew(), m_lines.records());
        if (result == AllocateStore::SaveResult::NumberTaken)
            controller().setFailureText(S("已有相同单号, 请重新输入单号。"));
        return result == AllocateStore::SaveResult::Saved;
    };
    save.done = [this] { LoadBillByNo(m_header.allNo); };
    save.successText = S("数据保存完毕!");
    c.setSaveAction(save);
    DocumentAction remove;
    remove.check = [this] {
        return Prompt::askYesNo(S("是否确认删除费用分摊单号为: ") + m_header.allNo + S(" 的记录?"));
    };
    remove.write = [this] { return AllocateStore::Delete(*dmPublic, m_header.allNo); };
    remove.done = [this] { NewBill(); };
    c.setDeleteAction(remove);
}

void TfrmAllocate::buildHeader() {
    QGridLayout* grid = headerGrid(S("费 用 分 摊"), 6);
    edtNo = headerEdit("edtNo", 50);
    edtDate = headerDate("edtDate");
    cbbPlace = headerCombo("cbbPlace", false);
    pedtProduct = new DropDownEdit;
    pedtProduct->setObjectName(S("pedtProduct"));
    pedtProduct->setTypeAhead(false);
    pedtProduct->lineEdit()->setReadOnly(true);
    pedtProduct->lineEdit()->installEventFilter(this);
    products = new AllocateProductPicker(pedtProduct);
    pedtProduct->setPicker(products);
    pedtProduct->setPopupSize(QSize(460, 260));
    edtTotal = headerEdit("edtTotal", 30);
    edtTotal->setReadOnly(true);
    pedtMan = headerCombo("pedtMan", true, 255);
    edtRemark = headerEdit("edtRemark", 255);

    connect(cbbPlace, &QComboBox::currentIndexChanged, this,
            [this] { products->SetPlace(cbbPlace->currentData().toLongLong()); });
    connect(pedtProduct, &DropDownEdit::popupOpening, this, [this] { products->Load(); });
    connect(pedtProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (!accepted || products->ProductID <= 0)
            return;
        m_header.productId = products->ProductID;
        pedtProduct->setText(products->ProductName);
    });

    layFields(grid, 1, 6,
              {{S("单号："), edtNo},
               {S("日期："), edtDate},
               {S("仓库："), cbbPlace},
               {S("商品名称："), pedtProduct},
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
    products->SetPlace(cbbPlace->currentData().toLongLong());
    pedtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMan->addItem(query.text(0));
    pedtMan->setCurrentIndex(-1);
}

void TfrmAllocate::NewBill() {
    controller().setState(DocumentState::New);
    const QDate today = QDate::currentDate();
    m_header.id = 0;
    m_header.wholeNo.clear();
    m_header.loadedProductId = 0;
    edtNo->setText(ProposeBillNo(*dmPublic, AllocateStore::NumberCounter, S("FT"), today));
    edtNo->setReadOnly(false);
    edtDate->setDate(today);
    edtRemark->clear();
    m_lines.clear();
    setStatusText(S("状态: 新建费用分摊"));
    ShowLines();
    controller().takeSnapshot();
}

bool TfrmAllocate::LoadBillByNo(const QString& number) {
    const std::optional<AllocateStore::LoadedAllocation> bill =
        AllocateStore::Load(*dmPublic, number);
    if (bill) {
        showBill(*bill);
        controller().setPaging(true, true);
        updateCommands();
    }
    controller().takeSnapshot();
    return bill.has_value();
}

void TfrmAllocate::showBill(const AllocateStore::LoadedAllocation& bill) {
    controller().setState(DocumentState::Saved);
    m_header = bill.header;
    m_position = bill.header.id;
    edtNo->setText(bill.header.allNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(bill.header.date);
    const int place = cbbPlace->findText(bill.placeName, Qt::MatchFixedString);
    cbbPlace->setCurrentIndex(place);
    pedtProduct->setText(bill.productName);
    pedtMan->setEditText(bill.header.manId);
    edtRemark->setText(bill.header.remark);
    QList<EarnSub> lines;
    for (const AllocateLine& stored : bill.lines)
        lines.append(stored);
    m_lines.assign(lines);
    setStatusText(S("状态:查阅历史"));
    ShowLines();
}

bool TfrmAllocate::loadPage(int direction) {
    DataQuery query(dmPublic->acnDB);
    const QString sql =
        direction < 0 ? S("SELECT AllNo FROM TabAllocate WHERE ID < ? ORDER BY ID DESC LIMIT 1")
                      : S("SELECT AllNo FROM TabAllocate WHERE ID > ? ORDER BY ID LIMIT 1");
    if (!TdmPublic::ExecQuery(query, sql, {m_position}, 1) || query.eof())
        return false;
    const QString number = query.text(0);
    const auto bill = AllocateStore::Load(*dmPublic, number);
    if (!bill)
        return false;
    showBill(*bill);
    controller().takeSnapshot();
    return true;
}

void TfrmAllocate::readHeader() {
    m_header.allNo = edtNo->text().trimmed();
    m_header.date = edtDate->date();
    m_header.placeId = cbbPlace->currentIndex() >= 0 ? cbbPlace->currentData().toLongLong() : 0;
    if (pedtProduct->text().isEmpty())
        m_header.productId = 0;
    m_header.manId = pedtMan->currentText();
    m_header.remark = edtRemark->text();
}

bool TfrmAllocate::checkSave() {
    readHeader();
    switch (AllocateStore::Validate(*dmPublic, m_header, controller().isNew())) {
    case AllocateStore::SaveResult::EmptyNumber:
        Prompt::warning(S("单号不能为空!"));
        edtNo->setFocus();
        return false;
    case AllocateStore::SaveResult::NumberTaken:
        Prompt::warning(S("已有相同单号, 请重新输入单号。"));
        edtNo->setFocus();
        return false;
    case AllocateStore::SaveResult::NoPlace:
        Prompt::warning(S("仓库名称不能为空!"));
        cbbPlace->setFocus();
        return false;
    case AllocateStore::SaveResult::NoProduct:
        Prompt::warning(S("请选择商品名称!"));
        pedtProduct->lineEdit()->setFocus();
        return false;
    default:
        return true;
    }
}

void TfrmAllocate::DeleteBill() {
    if (controller().isNew()) {
        NewBill();
        return;
    }
    LoadBillByNo(m_header.allNo);
    controller().deleteDocument();
}

bool TfrmAllocate::ChooseProduct(qint64 productId) {
    products->SetPlace(cbbPlace->currentData().toLongLong());
    if (!products->Load())
        return false;
    products->model()->fetchAll();
    for (int row = 0; row < products->model()->rowCount(); ++row) {
        if (products->model()->cell(row, 0).toLongLong() == productId && products->choose(row)) {
            m_header.productId = productId;
            pedtProduct->setText(products->ProductName);
            return true;
        }
    }
    return false;
}

DocumentSnapshot TfrmAllocate::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(),           edtDate->date().toString(Qt::ISODate),
                cbbPlace->currentText(), QString::number(m_header.productId),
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
    return watched == edtTotal && refusedNumericKey(key);
}
