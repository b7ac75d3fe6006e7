#include "finance/RemainBill.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"
#include "finance/FinancePrint.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString keyOf(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentData().toString() : QString();
}

void selectKey(QComboBox* box, const QString& key) {
    const int index = box->findData(key);
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
}

Money amountOf(const QLineEdit* edit) {
    QString text = edit->text().trimmed();
    text.remove(QLatin1Char(','));
    return Money::parse(text).value_or(Money());
}

bool isCustomerKind(const RemainKind& kind) {
    return kind.iflag == AdvanceReceiptKind().iflag;
}

} // namespace

TFrmRemain::TFrmRemain(QWidget* parent)
    : TfrmRemainBill(AdvanceReceiptKind(), S("预收款录入单"), S("预 收 款 录 入 单"),
                     S("选择客户:"), parent) {}

TFrmpayRemain::TFrmpayRemain(QWidget* parent)
    : TfrmRemainBill(PrepaymentKind(), S("预 付 款 录 入 单"), S("预 付 款 录 入 单"),
                     S("选择供应商:"), parent) {}

TfrmRemainBill::TfrmRemainBill(RemainKind kind, const QString& caption, const QString& heading,
                               const QString& partyLabel, QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic, kind) {
    setWindowTitle(caption);
    buildHeader(heading, partyLabel);
    buildCommands();
    lineGrid()->hide();
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->addStretch(1);

    DocumentController& c = controller();
    c.setSaveQuestion(RemainText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    c.setPagingLoader([this](int direction) { return page(direction); });
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readHeader();
        return check();
    };
    c.setSaveAction(save);

    loadPickLists();
    NewBill();
}

void TfrmRemainBill::buildHeader(const QString& heading, const QString& partyLabel) {
    auto* paint = new DocumentHeader(headerArea(), QColor(255, 248, 226));
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    auto* title = new QLabel(heading);
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 4);

    auto edit = [this](const char* name, int maxLength) {
        auto* line = new QLineEdit;
        line->setObjectName(S(name));
        line->setMaxLength(maxLength);
        line->installEventFilter(this);
        return line;
    };
    auto combo = [this](const char* name, bool editable) {
        auto* box = new QComboBox;
        box->setObjectName(S(name));
        box->setEditable(editable);
        if (editable) {
            box->setInsertPolicy(QComboBox::NoInsert);
            box->lineEdit()->setMaxLength(255);
            box->lineEdit()->installEventFilter(this);
        }
        box->installEventFilter(this);
        return box;
    };
    edtNo = edit("edtNo", 50);
    edtDate = new QDateEdit;
    edtDate->setObjectName(S("edtDate"));
    edtDate->setCalendarPopup(true);
    edtDate->setDisplayFormat(S("yyyy-MM-dd"));
    edtDate->installEventFilter(this);
    edtCName = combo("edtCName", true);
    edtCType = combo("edtCType", false);
    edtPayType = combo("edtPayType", false);
    edtCurrency = edit("edtCurrency", 20);
    edtCurrency->setValidator(new QRegularExpressionValidator(
        QRegularExpression(S("-?[0-9,]*\\.?[0-9]{0,4}")), edtCurrency));
    edtMan = combo("edtMan", false);
    edtBillNo = edit("edtBillNo", 50);
    edtRemark = edit("edtRemark", 255);
    connect(edtCType, &QComboBox::currentIndexChanged, this, [this] { LoadParties(); });

    auto label = [](const QString& text) { return new QLabel(text); };
    grid->addWidget(label(partyLabel), 1, 0, 1, 4);
    grid->addWidget(label(S("名称:")), 2, 0);
    grid->addWidget(edtCName, 2, 1);
    grid->addWidget(label(S("商户类型:")), 2, 2);
    grid->addWidget(edtCType, 2, 3);
    grid->addWidget(label(S("单号：")), 3, 0);
    grid->addWidget(edtNo, 3, 1);
    grid->addWidget(label(S("日期：")), 3, 2);
    grid->addWidget(edtDate, 3, 3);
    grid->addWidget(label(S("付款方式：")), 4, 0);
    grid->addWidget(edtPayType, 4, 1);
    grid->addWidget(label(S("金额：")), 4, 2);
    grid->addWidget(edtCurrency, 4, 3);
    grid->addWidget(label(S("业务员：")), 5, 0);
    grid->addWidget(edtMan, 5, 1);
    grid->addWidget(label(S("票号：")), 5, 2);
    grid->addWidget(edtBillNo, 5, 3);
    grid->addWidget(label(S("备注：")), 6, 0);
    grid->addWidget(edtRemark, 6, 1, 1, 3);
}

void TfrmRemainBill::buildCommands() {
    using U = CommandUse;
    auto add = [this](const char* name, const char* text, const char* hint, QKeySequence key,
                      CommandUse use,
                      auto run) { return addCommand(S(name), S(text), S(hint), key, use, run); };
    add("tbNewRecPrdtBill", "新建", "新建单据(Ctrl+N)", QKeySequence(S("Ctrl+N")), U::Always,
        [this] {
            if (controller().askSaveChanges())
                NewBill();
        });
    add("tbOk", "保存", "保存单据(Ctrl+S)", QKeySequence(S("Ctrl+S")), U::Editing,
        [this] { Save(); });
    addSeparator();
    add("tbPrior", "向前", "向前(F3)", QKeySequence(Qt::Key_F3), U::Always,
        [this] { ShowPriorNext(-1); });
    add("tbNext", "向后", "向后(F4)", QKeySequence(Qt::Key_F4), U::Always,
        [this] { ShowPriorNext(1); });
    addSeparator();
    add("tbPreview", "打印", "打印(Ctrl+P)", QKeySequence(S("Ctrl+P")), U::Always,
        [this] { Print(); });
}

void TfrmRemainBill::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    const QSignalBlocker block(edtCType);
    edtCType->clear();
    if (isCustomerKind(m_doc.kind())) {
        if (TdmPublic::ExecQuery(query, S("SELECT id, CltName FROM tabCltType ORDER BY id"), {}, 1))
            for (; !query.eof(); query.next())
                edtCType->addItem(query.text(1), query.text(0));
    } else {
        edtCType->addItem(S("全部类型"), S("-1"));
        if (TdmPublic::ExecQuery(
                query,
                S("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 1 ORDER BY "
                  "RecordID"),
                {}, 1))
            for (; !query.eof(); query.next())
                edtCType->addItem(query.text(1), query.text(0));
    }
    edtPayType->clear();
    if (TdmPublic::ExecQuery(
            query, S("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY RecordID"),
            {}, 1))
        for (; !query.eof(); query.next())
            edtPayType->addItem(query.text(1), query.text(0));
    edtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManID, ManName FROM tabMan ORDER BY ManName"), {}, 1))
        for (; !query.eof(); query.next())
            edtMan->addItem(query.text(1), query.text(0));
}

void TfrmRemainBill::LoadParties() {
    const RemainKind& kind = m_doc.kind();
    const int type = edtCType->currentIndex();
    QString sql = S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = ?");
    QVariantList values{kind.csFlag};
    // The first entry lists every party of the kind; any other entry its own type and the
    // default party.
    if (type > 0) {
        if (isCustomerKind(kind)) {
            sql += S(" AND (classID = ? OR ID = ?)");
            values << LedgerSupport::idValue(edtCType->currentData().toString())
                   << kind.defaultParty;
        } else {
            sql += S(" AND (TypeID = ? OR ID = ?)");
            values << type - 1 << kind.defaultParty;
        }
    }
    sql += S(" ORDER BY ID");
    edtCName->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, sql, values, 1))
        for (; !query.eof(); query.next())
            edtCName->addItem(query.text(1), query.text(0));
    edtCName->setCurrentIndex(edtCName->count() > 0 ? 0 : -1);
}

QString TfrmRemainBill::partyId() const {
    const int index = edtCName->findText(edtCName->currentText(), Qt::MatchExactly);
    return index >= 0 ? edtCName->itemData(index).toString() : QString();
}

bool TfrmRemainBill::FindParty() {
    QStringList names;
    for (int i = 0; i < edtCName->count(); ++i)
        names << edtCName->itemText(i);
    const QString typed = edtCName->currentText();
    int index = FindListItem(names, typed, false);
    if (index < 0)
        index = FindListItem(names, typed, true);
    if (index < 0)
        return false;
    edtCName->setCurrentIndex(index);
    edtNo->setFocus();
    return true;
}

void TfrmRemainBill::NewBill() {
    for (QComboBox* box : {edtCType, edtPayType, edtMan})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    LoadParties();
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    edtNo->setText(m_doc.header.RemainNo);
    edtNo->setReadOnly(false);
    edtDate->setDate(m_doc.header.RemTime);
    edtCurrency->setText(S("0"));
    edtBillNo->clear();
    edtRemark->clear();
    setStatusText(S("状态: 新建结余款录入单"));
    controller().takeSnapshot();
}

bool TfrmRemainBill::LoadBillByNo(const QString& number) {
    const bool found = m_doc.loadByNo(number);
    if (found)
        afterLoad();
    controller().takeSnapshot();
    return found;
}

void TfrmRemainBill::afterLoad() {
    controller().setState(DocumentState::Saved);
    m_position = m_doc.header.WholeNo;
    showHeader();
    controller().takeSnapshot();
}

bool TfrmRemainBill::page(int direction) {
    if (!m_paged) {
        m_position = m_doc.newestSerial();
        m_paged = true;
    }
    const QString next = m_position.isEmpty() ? QString() : m_doc.neighbour(m_position, direction);
    if (!next.isEmpty())
        m_position = next;
    if (m_doc.loadBySerial(m_position)) {
        afterLoad();
        setStatusText(S("状态：查阅历史单据"));
    }
    return !next.isEmpty();
}

bool TfrmRemainBill::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmRemainBill::showHeader() {
    const RemainHeader& h = m_doc.header;
    edtNo->setText(h.RemainNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(h.RemTime);
    // A party the type filter hides brings back the list of every party.
    if (edtCName->findData(h.ClientID) < 0 && edtCType->count() > 0)
        edtCType->setCurrentIndex(0);
    if (edtCName->findData(h.ClientID) < 0)
        LoadParties();
    selectKey(edtCName, h.ClientID);
    selectKey(edtPayType, h.PayModeID);
    selectKey(edtMan, h.ManID);
    edtCurrency->setText(h.RecNum.toString(2));
    edtBillNo->setText(h.BillNo);
    edtRemark->setText(h.Remark);
}

void TfrmRemainBill::readHeader() {
    RemainHeader& h = m_doc.header;
    h.RemainNo = edtNo->text().trimmed();
    h.RemTime = edtDate->date();
    h.ClientID = partyId();
    h.PayModeID = keyOf(edtPayType);
    h.RecNum = amountOf(edtCurrency);
    h.ManID = keyOf(edtMan);
    h.BillNo = edtBillNo->text();
    h.Remark = edtRemark->text();
    m_doc.partyTypeChosen = edtCType->currentIndex() >= 0;
}

DocumentSnapshot TfrmRemainBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(),
                edtDate->date().toString(Qt::ISODate),
                amountOf(edtCurrency).toString(4),
                edtBillNo->text(),
                edtCName->currentText(),
                QString::number(edtPayType->currentIndex()),
                QString::number(edtMan->currentIndex()),
                edtRemark->text()};
    return s;
}

bool TfrmRemainBill::HasChanged() const {
    return controller().hasChanged();
}

bool TfrmRemainBill::Save() {
    if (controller().save())
        return true;
    switch (m_doc.refusedField) {
    case RemainDocument::Field::Number:
        edtNo->setFocus();
        break;
    case RemainDocument::Field::Party:
        edtCName->setFocus();
        break;
    case RemainDocument::Field::PartyType:
        edtCType->setFocus();
        break;
    case RemainDocument::Field::PayMode:
        edtPayType->setFocus();
        break;
    case RemainDocument::Field::Man:
        edtMan->setFocus();
        break;
    case RemainDocument::Field::Amount:
        edtCurrency->setFocus();
        break;
    default:
        break;
    }
    return false;
}

void TfrmRemainBill::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

TemplateData TfrmRemainBill::printData() const {
    return FinancePrint::data({{S("Man"), edtMan->currentText()},
                               {S("mDate"), edtDate->date().toString(S("yyyy-MM-dd"))},
                               {S("RemainNo"), edtNo->text()},
                               {S("payMode"), edtPayType->currentText()},
                               {S("ClientName"), edtCName->currentText()},
                               {S("cType"), edtCType->currentText()},
                               {S("Remark"), edtRemark->text()},
                               {S("BillNo"), edtBillNo->text()},
                               {S("mSum"), amountOf(edtCurrency).toString(2)}});
}

void TfrmRemainBill::Print() {
    FinancePrint::preview(FinancePrint::RemainTemplate, printData(), this);
}

bool TfrmRemainBill::PrintToPdf(const QString& pdfPath) {
    return FinancePrint::toPdf(FinancePrint::RemainTemplate, printData(), pdfPath);
}

bool TfrmRemainBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool inParty = watched == edtCName || watched == edtCName->lineEdit();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The advance receipt looks the party up from every field; the prepayment moves on.
            if (inParty || isCustomerKind(m_doc.kind()))
                FindParty();
            else
                focusNextPrevChild(true);
            return true;
        }
        if (key->key() == Qt::Key_Plus && !isCustomerKind(m_doc.kind())) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
