#include "finance/InOutBank.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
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

Money amountOf(const QLineEdit* edit) {
    QString text = edit->text().trimmed();
    text.remove(QLatin1Char(','));
    return Money::parse(text).value_or(Money());
}

} // namespace

TfrmInOutBank::TfrmInOutBank(QWidget* parent)
    : DocumentWindow(*dmPublic, parent), m_doc(*dmPublic) {
    setWindowTitle(S("银行存取款"));
    setObjectName(S("frmInOutBank"));
    buildHeader();
    buildCommands();
    // A transfer has no lines: the header stands at the top.
    lineGrid()->hide();
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->addStretch(1);

    DocumentController& c = controller();
    c.setSaveQuestion(InOutBankText::SaveQuestion);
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

void TfrmInOutBank::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), QColor(255, 248, 226));
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);
    auto* title = new QLabel(S("银 行 存 取 款 单"));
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
            box->lineEdit()->setMaxLength(50);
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
    edtCurrency = edit("edtCurrency", 20);
    edtCurrency->setValidator(new QRegularExpressionValidator(
        QRegularExpression(S("-?[0-9,]*\\.?[0-9]{0,4}")), edtCurrency));
    edtBillNo = edit("edtBillNo", 50);
    pedtOutBank = combo("pedtOutBank", false);
    pedtInBank = combo("pedtInBank", false);
    pedtMan = combo("pedtMan", true);
    edtRemark = edit("edtRemark", 50);

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("单号："), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("日期："), 1, 2);
    grid->addWidget(edtDate, 1, 3);
    grid->addWidget(label("金额："), 2, 0);
    grid->addWidget(edtCurrency, 2, 1);
    grid->addWidget(label("票号："), 2, 2);
    grid->addWidget(edtBillNo, 2, 3);
    grid->addWidget(label("转出账户："), 3, 0);
    grid->addWidget(pedtOutBank, 3, 1);
    grid->addWidget(label("转入账户："), 3, 2);
    grid->addWidget(pedtInBank, 3, 3);
    grid->addWidget(label("经办人："), 4, 0);
    grid->addWidget(pedtMan, 4, 1);
    grid->addWidget(label("备注："), 4, 2);
    grid->addWidget(edtRemark, 4, 3);
}

void TfrmInOutBank::buildCommands() {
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

void TfrmInOutBank::loadPickLists() {
    DataQuery query(dmPublic->acnDB);
    pedtOutBank->clear();
    pedtInBank->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next()) {
            pedtOutBank->addItem(query.text(1), query.text(0));
            pedtInBank->addItem(query.text(1), query.text(0));
        }
    pedtMan->clear();
    if (TdmPublic::ExecQuery(query, S("SELECT ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMan->addItem(query.text(0));
    // None of the three is chosen when the window opens.
    pedtOutBank->setCurrentIndex(-1);
    pedtInBank->setCurrentIndex(-1);
    pedtMan->setCurrentIndex(-1);
    pedtMan->setEditText(QString());
}

void TfrmInOutBank::NewBill() {
    m_doc.clear(QDate::currentDate());
    controller().setState(DocumentState::New);
    edtNo->setText(m_doc.header.InOutNo);
    edtNo->setReadOnly(false);
    edtDate->setDate(m_doc.header.InOutDate);
    edtCurrency->setText(S("0"));
    edtBillNo->clear();
    edtRemark->clear();
    setStatusText(S("状态: 新建银行存取款单"));
    controller().takeSnapshot();
}

bool TfrmInOutBank::LoadBillByNo(const QString& number) {
    const bool found = m_doc.loadByNo(number);
    if (found)
        afterLoad();
    controller().takeSnapshot();
    return found;
}

void TfrmInOutBank::afterLoad() {
    controller().setState(DocumentState::Saved);
    m_position = m_doc.header.WholeNo;
    showHeader();
    controller().takeSnapshot();
}

bool TfrmInOutBank::page(int direction) {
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

bool TfrmInOutBank::ShowPriorNext(int direction) {
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void TfrmInOutBank::showHeader() {
    const InOutBankHeader& h = m_doc.header;
    edtNo->setText(h.InOutNo);
    edtNo->setReadOnly(true);
    edtDate->setDate(h.InOutDate);
    edtCurrency->setText(h.InOutSum.toString(2));
    edtBillNo->setText(h.BillNo);
    pedtOutBank->setCurrentIndex(pedtOutBank->findData(h.OutBankID));
    pedtInBank->setCurrentIndex(pedtInBank->findData(h.InBankID));
    pedtMan->setEditText(h.ManID);
    edtRemark->setText(h.Remark);
}

void TfrmInOutBank::readHeader() {
    InOutBankHeader& h = m_doc.header;
    h.InOutNo = edtNo->text().trimmed();
    h.InOutDate = edtDate->date();
    h.InOutSum = amountOf(edtCurrency);
    h.BillNo = edtBillNo->text();
    h.OutBankID = keyOf(pedtOutBank);
    h.InBankID = keyOf(pedtInBank);
    h.ManID = pedtMan->currentText();
    h.Remark = edtRemark->text();
}

DocumentSnapshot TfrmInOutBank::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(),
                edtDate->date().toString(Qt::ISODate),
                edtCurrency->text(),
                edtBillNo->text(),
                QString::number(pedtOutBank->currentIndex()),
                QString::number(pedtInBank->currentIndex()),
                pedtMan->currentText(),
                edtRemark->text()};
    return s;
}

bool TfrmInOutBank::HasChanged() const {
    return controller().hasChanged();
}

bool TfrmInOutBank::Save() {
    if (controller().save())
        return true;
    switch (m_doc.refusedField) {
    case InOutBankDocument::Field::Number:
        edtNo->setFocus();
        break;
    case InOutBankDocument::Field::OutBank:
        pedtOutBank->setFocus();
        break;
    case InOutBankDocument::Field::InBank:
        pedtInBank->setFocus();
        break;
    case InOutBankDocument::Field::Amount:
        edtCurrency->setFocus();
        break;
    default:
        break;
    }
    return false;
}

void TfrmInOutBank::updateCommands() {
    DocumentWindow::updateCommands();
    command(S("tbPrior"))->setEnabled(controller().canPrior());
    command(S("tbNext"))->setEnabled(controller().canNext());
}

TemplateData TfrmInOutBank::printData() const {
    return FinancePrint::data({{S("Man"), pedtMan->currentText()},
                               {S("InOutDate"), edtDate->date().toString(S("yyyy-MM-dd"))},
                               {S("InOutNo"), edtNo->text()},
                               {S("Remark"), edtRemark->text()},
                               {S("OutBank"), pedtOutBank->currentText()},
                               {S("InBank"), pedtInBank->currentText()},
                               {S("Maker"), CurAcct},
                               {S("BillNo"), edtBillNo->text()},
                               {S("InOutSum"), FinancePrint::moneyText(amountOf(edtCurrency))}});
}

void TfrmInOutBank::Print() {
    FinancePrint::preview(FinancePrint::InOutBankTemplate, printData(), this);
}

bool TfrmInOutBank::PrintToPdf(const QString& pdfPath) {
    return FinancePrint::toPdf(FinancePrint::InOutBankTemplate, printData(), pdfPath);
}

bool TfrmInOutBank::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        if (key->key() == Qt::Key_Plus) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
