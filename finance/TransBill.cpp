/*
 * Edits one transport record in a dialog that stays open after each save. The constructor builds
 * the fields and fills the pick boxes from the database: stores, carriers and receiving clients,
 * each kept beside a list of matching IDs or details, plus two code lists. SetRecord loads a
 * record into the fields and sets m_isNew, m_id, m_loadedNo and the stored snapshot m_stored.
 * btnOKClick reads the fields back through record(), runs the field and rule checks, saves against
 * that snapshot, and then either resets for the next new record or re-reads the stored copy.
 */
#include "finance/TransBill.h"

#include "core/platform/Clock.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"
#include "core/widgets/TextInput.h"
#include "finance/TransportRules.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The dialog becomes the event filter, so Enter in this field moves focus to the next field
// instead of reaching the dialog (see eventFilter).
QLineEdit* lineEdit(QObject* filter, const char* name, int maxLength) {
    auto* edit = new QLineEdit;
    edit->setObjectName(S(name));
    edit->setMaxLength(maxLength);
    edit->installEventFilter(filter);
    return edit;
}

// For an editable box the inner line edit also gets the filter, because typed keys go to it rather
// than to the combo. NoInsert keeps typed text out of the item list, so items stay aligned with
// the parallel lists built in fillPickBoxes.
QComboBox* pickBox(QObject* filter, const char* name, bool editable = false) {
    auto* box = new QComboBox;
    box->setObjectName(S(name));
    box->setEditable(editable);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(255);
        box->lineEdit()->installEventFilter(filter);
    }
    box->installEventFilter(filter);
    return box;
}

QDateEdit* dateBox(const char* name) {
    auto* date = new QDateEdit;
    date->setObjectName(S(name));
    date->setCalendarPopup(true);
    date->setDisplayFormat(S("yyyy-MM-dd"));
    return date;
}

// The box index equals the position in ids because fillPickBoxes appends to both together. An id
// not in the list leaves the current selection unchanged.
void selectId(QComboBox* box, const QStringList& ids, const QString& id) {
    const int at = ids.indexOf(id.trimmed());
    if (at >= 0)
        box->setCurrentIndex(at);
}

// Positions outside the box, such as -1 or a code past the last item, leave the selection
// unchanged.
void selectPosition(QComboBox* box, int position) {
    if (position >= 0 && position < box->count())
        box->setCurrentIndex(position);
}

} // namespace

// fillPickBoxes runs only after every box exists, and it also sets their starting selections.
TfrmTransBill::TfrmTransBill(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setObjectName(S("frmTransBill"));
    setWindowTitle(S("编辑运输记录"));
    edtNo = lineEdit(this, "edtNo", 50);
    cbbUnit = pickBox(this, "cbbUnit");
    cbbStore = pickBox(this, "cbbStore");
    dtpDate = dateBox("dtpDate");
    dtpToDate = dateBox("dtpToDate");
    cbbTranType = pickBox(this, "cbbTranType");
    cbbPayType = pickBox(this, "cbbPayType");
    cbbAccept = pickBox(this, "cbbAccept", true);
    edtGoWhere = lineEdit(this, "edtGoWhere", 255);
    edtMan = lineEdit(this, "edtMan", 50);
    edtTel = lineEdit(this, "edtTel", 50);
    edtNum = lineEdit(this, "edtNum", 30);
    edtFee = lineEdit(this, "edtFee", 30);
    edtDesc = lineEdit(this, "edtDesc", 255);
    edtRemark = lineEdit(this, "edtRemark", 255);
    cbbFinFlag = pickBox(this, "cbbFinFlag");
    cbbFinFlag->addItems({S("未结"), S("已结")});

    auto* grid = new QGridLayout;
    const QList<QPair<const char*, QWidget*>> left{
        {"编    号：", edtNo},      {"承 运 商：", cbbUnit},     {"出货仓库：", cbbStore},
        {"运输日期：", dtpDate},    {"运输方式：", cbbTranType}, {"收货单位：", cbbAccept},
        {"送货地址：", edtGoWhere}, {"货品描述：", edtDesc}};
    const QList<QPair<const char*, QWidget*>> right{
        {"结算状态：", cbbFinFlag}, {"联 系 人：", edtMan},     {"电    话：", edtTel},
        {"到货日期：", dtpToDate},  {"结算方式：", cbbPayType}, {"数    量：", edtNum},
        {"运    费：", edtFee},     {"备    注：", edtRemark}};
    // right is indexed with the row of left, so both lists must keep the same length (eight rows
    // each).
    for (int row = 0; row < left.size(); ++row) {
        grid->addWidget(new QLabel(S(left[row].first)), row, 0);
        grid->addWidget(left[row].second, row, 1);
        grid->addWidget(new QLabel(S(right[row].first)), row, 2);
        grid->addWidget(right[row].second, row, 3);
    }
    btnOK = new QPushButton(S("确定"));
    btnOK->setObjectName(S("btnOK"));
    btnCancel = new QPushButton(S("取消"));
    btnCancel->setObjectName(S("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The lambda drops the bool that btnOKClick returns for callers that check it.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated is emitted only on a user's choice, not on setCurrentIndex. Programmatic selection
    // in SetRecord or showReceiver therefore does not overwrite the address, contact and phone
    // fields.
    connect(cbbAccept, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { showReceiver(index); });
    fillPickBoxes();
    resize(640, 360);
}

void TfrmTransBill::fillPickBoxes() {
    // The position in these boxes is what record() stores as TranType and PayType, and what
    // SetRecord selects back, so the list order is the stored code.
    cbbTranType->addItems(TransportRules::CodeList(m_dm, 3));
    cbbPayType->addItems(TransportRules::CodeList(m_dm, 7));
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1)) {
        // m_storeIds and cbbStore grow together, so box item i always has ID i.
        for (; !query.eof(); query.next()) {
            m_storeIds << query.text(0);
            cbbStore->addItem(query.text(1));
        }
    }
    if (TdmPublic::ExecQuery(query, S("SELECT ID, UnitName FROM tabTranUnit ORDER BY ID"), {}, 1)) {
        for (; !query.eof(); query.next()) {
            m_unitIds << query.text(0);
            cbbUnit->addItem(query.text(1));
        }
    }
    if (TdmPublic::ExecQuery(query,
                             S("SELECT ClientName, Address, ManName, Phone FROM tabClient "
                               "WHERE CSFlag = 0 ORDER BY ID"),
                             {}, 1)) {
        // m_receivers stays index-aligned with the cbbAccept items, which showReceiver relies on.
        for (; !query.eof(); query.next()) {
            cbbAccept->addItem(query.text(0));
            m_receivers.append({query.text(1), query.text(2), query.text(3)});
        }
    }
    // Each box starts on its first item, or -1 when empty; record() then gets an empty ID through
    // QStringList::value. cbbAccept is left out, because SetRecord sets its text directly.
    for (QComboBox* box : {cbbUnit, cbbStore, cbbTranType, cbbPayType, cbbFinFlag})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void TfrmTransBill::SetRecord(bool isNew, const TranBillRec& record) {
    m_isNew = isNew;
    // A new record has an empty id, and the stored snapshot is taken for that empty id.
    m_id = isNew ? QString() : record.ID;
    m_stored.take(m_dm, TransportRules::TranBillRow(m_id));
    edtNo->setText(record.TranNo);
    const QDate today = Clock::today();
    // An invalid stored date falls back to today, the same as a new record.
    dtpDate->setDate(isNew || !record.RecDate.isValid() ? today : record.RecDate.date());
    dtpToDate->setDate(isNew || !record.ToDate.isValid() ? today : record.ToDate.date());
    selectId(cbbUnit, m_unitIds, record.TranUnitID);
    selectId(cbbStore, m_storeIds, record.StoreID);
    selectPosition(cbbTranType, record.TranType);
    selectPosition(cbbPayType, record.PayType);
    // Only the edit text is set, so the address, contact and phone come from the record and not
    // from the client list.
    cbbAccept->setEditText(record.AcceptMan);
    edtGoWhere->setText(record.GoWhere);
    edtMan->setText(record.TranMan);
    edtTel->setText(record.Tel);
    edtNum->setText(record.GoodNum);
    edtDesc->setText(record.GoodDesc);
    edtFee->setText(record.PayMoney);
    // The fee is remembered only for a stored record whose fee is flagged as stored. record()
    // compares against it to report whether the fee was left unchanged.
    m_storedFee = !isNew && record.PayMoneyAsStored ? record.PayMoney : QString();
    cbbFinFlag->setCurrentIndex(record.FinFlag == 1 ? 1 : 0);
    edtRemark->setText(record.Remark);
    if (isNew) {
        // A new record that already names a receiver keeps that receiver. Otherwise the first
        // client is picked.
        resetForNew(record.AcceptMan.isEmpty());
    }
    // The number as shown after loading, passed with the edited record to CheckTranBill.
    m_loadedNo = edtNo->text();
}

void TfrmTransBill::SetGoodsCount(const QString& count) {
    edtNum->setText(count);
}

void TfrmTransBill::resetForNew(bool firstReceiver) {
    // The number depends on dtpDate, so the date must be set first; SetRecord does that before
    // calling here.
    edtNo->setText(TransportRules::NewTranNo(m_dm, dtpDate->date()));
    // Address, contact and phone stay as they are, whoever is selected.
    if (firstReceiver && cbbAccept->count() > 0)
        cbbAccept->setCurrentIndex(0);
    edtDesc->clear();
    edtRemark->clear();
    edtFee->setText(S("0"));
    edtNum->setText(S("0"));
    dtpToDate->setDate(Clock::today());
    // Keeps m_loadedNo in step with the freshly issued number, so the next rule check compares
    // against it.
    m_loadedNo = edtNo->text();
}

void TfrmTransBill::showReceiver(int index) {
    // The index can come from the signal or from FindReceiver; anything outside m_receivers is
    // ignored.
    if (index < 0 || index >= m_receivers.size())
        return;
    cbbAccept->setCurrentIndex(index);
    edtGoWhere->setText(m_receivers[index].address);
    edtMan->setText(m_receivers[index].man);
    edtTel->setText(m_receivers[index].phone);
}

bool TfrmTransBill::FindReceiver() {
    QStringList names;
    for (int i = 0; i < cbbAccept->count(); ++i)
        names << cbbAccept->itemText(i);
    const QString typed = cbbAccept->currentText();
    // FindListItem is tried first with the flag false and, only on a miss, again with it true. The
    // first hit wins.
    int at = FindListItem(names, typed, false);
    if (at < 0)
        at = FindListItem(names, typed, true);
    // With no match the caller, eventFilter, just moves focus on.
    if (at < 0)
        return false;
    showReceiver(at);
    edtDesc->setFocus();
    return true;
}

TranBillRec TfrmTransBill::record() const {
    TranBillRec r;
    r.ID = m_id;
    r.FinFlag = cbbFinFlag->currentIndex() == 1 ? 1 : 0;
    r.TranNo = edtNo->text().trimmed();
    // QStringList::value returns an empty string for -1 or an out-of-range index, so an empty or
    // unset box gives an empty ID.
    r.TranUnitID = m_unitIds.value(cbbUnit->currentIndex());
    r.StoreID = m_storeIds.value(cbbStore->currentIndex());
    // Dates are saved as start-of-day date-times, dropping any time of day.
    r.RecDate = dtpDate->date().startOfDay();
    r.ToDate = dtpToDate->date().startOfDay();
    r.TranType = cbbTranType->currentIndex();
    r.AcceptMan = cbbAccept->currentText();
    r.GoWhere = edtGoWhere->text();
    r.TranMan = edtMan->text();
    r.Tel = edtTel->text();
    r.GoodNum = edtNum->text();
    r.PayMoney = edtFee->text();
    // True only for a stored record whose fee text equals the loaded one exactly. For example,
    // loaded "12.50" and typed "12.5" gives false.
    r.PayMoneyAsStored = !m_isNew && !m_storedFee.isEmpty() && r.PayMoney == m_storedFee;
    r.PayType = cbbPayType->currentIndex();
    r.GoodDesc = edtDesc->text();
    r.Remark = edtRemark->text();
    return r;
}

// Maps a refusal's field to the widget that should take focus. None, or any value not listed,
// gives nullptr.
QWidget* TfrmTransBill::fieldOf(int field) const {
    switch (static_cast<TransportRules::TranField>(field)) {
    case TransportRules::TranField::Number:
        return edtNo;
    case TransportRules::TranField::Fee:
        return edtFee;
    case TransportRules::TranField::Quantity:
        return edtNum;
    case TransportRules::TranField::Carrier:
        return cbbUnit;
    case TransportRules::TranField::Store:
        return cbbStore;
    case TransportRules::TranField::None:
        break;
    }
    return nullptr;
}

bool TfrmTransBill::btnOKClick() {
    // Order matters: widget-level checks run first, then the rule check, then the save. Each
    // failure returns before anything is written.
    if (!TextInput::checkFields(this))
        return false;
    TranBillRec r = record();
    const TransportRules::Refusal refusal = TransportRules::CheckTranBill(m_dm, r, m_loadedNo);
    if (refusal.field != TransportRules::TranField::None) {
        Prompt::warning(refusal.text);
        if (QWidget* field = fieldOf(int(refusal.field)))
            field->setFocus();
        return false;
    }
    StoredChange change = StoredChange::None;
    // The save compares against m_stored and reports through change what differed.
    // StoredDocumentCheck::text gives the message for that, or empty when none applies.
    if (!TransportRules::SaveTranBill(m_dm, r, &m_stored, &change)) {
        // What was typed stays, so the clerk can try again.
        const QString stale = StoredDocumentCheck::text(change);
        Prompt::warning(stale.isEmpty() ? S("数据保存失败!") : stale);
        return false;
    }
    // A new record stays open for the next one with a fresh number. An edited one takes r.ID and
    // re-reads the stored row, so a second save compares against what was just written.
    if (m_isNew) {
        resetForNew(true);
        edtNo->setFocus();
    } else {
        m_id = r.ID;
        m_loadedNo = r.TranNo;
        m_stored.take(m_dm, TransportRules::TranBillRow(m_id));
    }
    // frmMain can be null. Only when it and its transport unit window exist is that window asked
    // to Refresh.
    if (QWidget* list = frmMain ? frmMain->GetTranUnit() : nullptr)
        ChildWindows::invoke(list, S("Refresh"), {});
    return true;
}

// Enter in any filtered widget moves to the next field. In the receiver box it first tries to
// match a client. Returning true keeps the key from the widget and from the dialog's default
// handling.
bool TfrmTransBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == cbbAccept || watched == cbbAccept->lineEdit()) {
                if (!FindReceiver())
                    focusNextChild();
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
