#include "stock/CheckBill.h"

#include "core/documents/DocumentHeader.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/TemplateRenderer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor HeaderColour(255, 248, 226);
const QString NewStatus = S("状态: 新建盘点单");
const QString PrintMoney = S("￥,0.00;-￥,0.00");

enum Column {
    ColNo,
    ColName,
    ColSpecs,
    ColUnit,
    ColBatch,
    ColBatDate,
    ColPrice,
    ColBook,
    ColCounted,
    ColDifference,
    ColMoney
};

QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

} // namespace

TfrmCheckBill::TfrmCheckBill(QWidget* parent)
    : SerialPagedWindow(*dmPublic, PagingSource{S("tabCheck"), S("WholeNo")}, parent),
      m_doc(*dmPublic) {
    setWindowTitle(S("盘点单"));
    setObjectName(S("frmCheckBill"));
    buildHeader();
    buildCommands();
    LineGrid* grid = lineGrid();
    grid->setObjectName(S("tlCheck"));
    grid->setColumns({S("产品编号"), S("品名"), S("规格"), S("单位"), S("批次"), S("有效期"),
                      S("价格"), S("帐面库存"), S("实际库存"), S("盈亏数量"), S("盈亏金额")});
    grid->setEditableColumn(ColCounted);
    grid->lineModel()->setRedWhenNegative({ColDifference, ColMoney});
    connect(grid, &LineGrid::cellEdited, this,
            [this](int row, int, const QString& text) { EditCounted(row, text); });

    DocumentController& c = controller();
    c.setSaveQuestion(CheckBillText::SaveQuestion);
    c.setSnapshotSource([this] { return snapshot(); });
    DocumentAction save = m_doc.saveAction(c, [this] { afterLoad(); });
    save.check = [this, check = save.check] {
        readControls();
        return check();
    };
    c.setSaveAction(save);
    c.setDeleteAction(m_doc.deleteAction([this] { NewBill(); }));

    loadPlaces();
    NewBill();
}

TfrmCheckBill::~TfrmCheckBill() = default;

void TfrmCheckBill::buildHeader() {
    auto* paint = new DocumentHeader(headerArea(), HeaderColour);
    auto* outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paint);
    auto* grid = new QGridLayout(paint);
    grid->setContentsMargins(10, 8, 10, 8);

    auto* title = new QLabel(S("盘 点 单"));
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 6);

    edtNo = new QLineEdit;
    edtNo->setObjectName(S("edtNo"));
    edtNo->setMaxLength(255);
    dateNo = new QDateEdit;
    dateNo->setObjectName(S("dateNo"));
    dateNo->setCalendarPopup(true);
    dateNo->setDisplayFormat(S("yyyy-MM-dd"));
    dxpedtPlace = new QComboBox;
    dxpedtPlace->setObjectName(S("dxpedtPlace"));
    cbProduct = new QComboBox;
    cbProduct->setObjectName(S("cbProduct"));
    edtRemark = new QLineEdit;
    edtRemark->setObjectName(S("edtRemark"));
    edtRemark->setMaxLength(255);
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(edtNo), static_cast<QWidget*>(dateNo),
                       static_cast<QWidget*>(dxpedtPlace), static_cast<QWidget*>(cbProduct),
                       static_cast<QWidget*>(edtRemark)})
        w->installEventFilter(this);
    connect(dxpedtPlace, &QComboBox::activated, this, &TfrmCheckBill::ChoosePlace);
    connect(cbProduct, &QComboBox::activated, this, &TfrmCheckBill::ChooseProduct);

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("盘点单号:"), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("盘点日期:"), 1, 2);
    grid->addWidget(dateNo, 1, 3);
    grid->addWidget(ChkAudit, 1, 5);
    grid->addWidget(label("盘点仓库:"), 2, 0);
    grid->addWidget(dxpedtPlace, 2, 1);
    grid->addWidget(label("盘点商品:"), 2, 2);
    grid->addWidget(cbProduct, 2, 3);
    grid->addWidget(label("备注:"), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 5);
}

void TfrmCheckBill::buildCommands() {
    using U = CommandUse;
    addCommand(S("tbNew"), S("新建"), S("新建单据(Ctrl+N)"), QKeySequence(S("Ctrl+N")), U::Always,
               [this] {
                   if (AskSaveChanges())
                       NewBill();
               });
    addCommand(S("tbSave"), S("保存"), S("保存单据(Ctrl+S)"), QKeySequence(S("Ctrl+S")), U::Editing,
               [this] { Save(); });
    addCommand(S("tbRetry"), S("重置"), S("单据重置(Ctrl+Z)"), QKeySequence(S("Ctrl+Z")),
               U::Editing, [this] { Retry(); });
    addCommand(S("tbDelete"), S("删除"), S("删除单据(Shift+Del)"), QKeySequence(S("Shift+Del")),
               U::Editing, [this] { DeleteBill(); });
    addCommand(S("tbAudit"), S("审核"), S("审核"), QKeySequence(), U::Always, [this] { Audit(); });
    addSeparator();
    addPagingCommands();
    addSeparator();
    addCommand(S("tbPrint"), S("打印"), S("打印(Ctrl+P)"), QKeySequence(S("Ctrl+P")), U::Always,
               [this] { Print(); });
}

void TfrmCheckBill::loadPlaces() {
    const QSignalBlocker block(dxpedtPlace);
    dxpedtPlace->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            dxpedtPlace->addItem(query.text(1), query.text(0));
    dxpedtPlace->setCurrentIndex(-1);
}

void TfrmCheckBill::fillProducts(const QString& placeId) {
    const QSignalBlocker block(cbProduct);
    cbProduct->clear();
    for (const auto& product : m_doc.productsOfPlace(placeId))
        cbProduct->addItem(product.second, product.first);
    cbProduct->setCurrentIndex(-1);
}

QString TfrmCheckBill::NextNumber() const {
    return m_doc.NextNumber(dateNo->date());
}

void TfrmCheckBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    dateNo->setDate(m_doc.bill.ChkDate);
    edtNo->setText(m_doc.bill.ChkNo);
    edtNo->setReadOnly(false);
    edtRemark->clear();
    loadPlaces();
    {
        const QSignalBlocker block(cbProduct);
        cbProduct->clear();
    }
    dxpedtPlace->setEnabled(true);
    cbProduct->setEnabled(true);
    setAuditedView(false);
    controller().setState(DocumentState::New);
    setStatusText(NewStatus);
    ShowLines();
    controller().takeSnapshot();
}

void TfrmCheckBill::ChoosePlace(int index) {
    if (index < 0)
        return;
    m_doc.bill.PlaceID = dxpedtPlace->itemData(index).toString();
    m_doc.bill.PlaceName = dxpedtPlace->itemText(index);
    m_doc.proFlag = 0;
    fillProducts(m_doc.bill.PlaceID);
    BuildLines();
}

void TfrmCheckBill::ChooseProduct(int index) {
    if (index < 0)
        return;
    m_doc.proFlag = 1;
    BuildLines();
}

void TfrmCheckBill::BuildLines() {
    const QString product =
        cbProduct->currentIndex() >= 0 ? cbProduct->currentData().toString() : QString();
    if (!m_doc.bill.PlaceID.isEmpty())
        m_doc.BuildLines(m_doc.bill.PlaceID, product);
    ShowLines();
}

void TfrmCheckBill::ShowLines() {
    QList<QStringList> rows;
    for (const tagRecPrdt& l : m_doc.bill.Lines) {
        const bool counted = l.Counted >= 0;
        rows.append(
            {l.ProductNO, l.ProductName, l.specs, l.CUnit, l.cBatch, l.BatDate,
             FormatValue(NumberKind::Price, QVariant::fromValue(l.Uprice)),
             quantityText(l.Quantity), counted ? quantityText(l.Counted) : QString(),
             counted ? quantityText(l.MasterNumber) : S("0"),
             counted ? FormatValue(NumberKind::Money, QVariant::fromValue(l.Amount)) : S("0")});
    }
    lineGrid()->setRows(rows);
    const TCheckPrdt& b = m_doc.bill;
    lineGrid()->setFooterTexts(
        {{ColNo, S("合计: %1 项").arg(rows.size())},
         {ColBook, quantityText(b.TolStoreNum)},
         {ColCounted, quantityText(b.MasterNumber)},
         {ColDifference, quantityText(b.TolWinOrNot)},
         {ColMoney, FormatValue(NumberKind::Money, QVariant::fromValue(b.TolMoney))}});
    QPalette palette = lineGrid()->footer()->palette();
    palette.setColor(QPalette::ButtonText, Qt::blue);
    palette.setColor(QPalette::WindowText, Qt::blue);
    lineGrid()->footer()->setPalette(palette);
}

void TfrmCheckBill::EditCounted(int row, const QString& text) {
    if (!controller().canEdit())
        return;
    m_doc.setCounted(row, text);
    ShowLines();
    lineGrid()->setCurrentIndex(lineGrid()->model()->index(row, ColCounted));
}

bool TfrmCheckBill::LoadBillByNo(const QString& number) {
    if (!m_doc.loadByNo(number))
        return false;
    afterLoad();
    return true;
}

bool TfrmCheckBill::loadByKey(qint64 key) {
    if (!m_doc.loadBySerial(key))
        return false;
    afterLoad();
    return true;
}

void TfrmCheckBill::afterLoad() {
    const TCheckPrdt& b = m_doc.bill;
    pager().placeAt(b.WholeNo.toLongLong());
    edtNo->setText(b.ChkNo);
    edtNo->setReadOnly(true);
    dateNo->setDate(b.ChkDate);
    edtRemark->setText(b.Remark);
    {
        const QSignalBlocker block(dxpedtPlace);
        dxpedtPlace->setCurrentIndex(dxpedtPlace->findData(b.PlaceID));
    }
    fillProducts(b.PlaceID);
    // A count narrowed to one product shows that product.
    for (const tagRecPrdt& line : b.Lines) {
        if (line.EditState == 1) {
            const QSignalBlocker block(cbProduct);
            cbProduct->setCurrentIndex(cbProduct->findData(line.ProductID));
            m_doc.proFlag = 1;
            break;
        }
    }
    setAuditedView(b.Audited);
    controller().setPaging(true, true);
    setStatusText(BrowsingStatus);
    ShowLines();
    controller().takeSnapshot();
}

void TfrmCheckBill::readControls() {
    TCheckPrdt& b = m_doc.bill;
    b.ChkNo = edtNo->text().trimmed();
    b.ChkDate = dateNo->date();
    b.Remark = edtRemark->text();
    if (dxpedtPlace->currentIndex() >= 0) {
        b.PlaceID = dxpedtPlace->currentData().toString();
        b.PlaceName = dxpedtPlace->currentText();
    }
}

void TfrmCheckBill::setAuditedView(bool audited) {
    ChkAudit->setChecked(audited);
    controller().setState(audited       ? DocumentState::Audited
                          : m_doc.isNew ? DocumentState::New
                                        : DocumentState::Saved);
    if (QAction* audit = command(S("tbAudit"))) {
        audit->setText(audited ? S("销审") : S("审核"));
        audit->setToolTip(audit->text());
    }
    lineGrid()->setEditTriggers(
        audited ? QAbstractItemView::NoEditTriggers
                : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    updateCommands();
}

DocumentSnapshot TfrmCheckBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(), dateNo->date().toString(Qt::ISODate), edtRemark->text(),
                QString::number(dxpedtPlace->currentIndex()),
                QString::number(cbProduct->currentIndex())};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

bool TfrmCheckBill::AskSaveChanges() {
    readControls();
    return controller().askSaveChanges();
}

bool TfrmCheckBill::Save() {
    readControls();
    return controller().save();
}

void TfrmCheckBill::Retry() {
    if (m_doc.isNew) {
        const QString number = edtNo->text();
        NewBill();
        edtNo->setText(number);
        controller().takeSnapshot();
        return;
    }
    LoadBillByNo(edtNo->text());
}

void TfrmCheckBill::DeleteBill() {
    if (m_doc.isNew) {
        NewBill();
        return;
    }
    const QString number = edtNo->text();
    if (!Prompt::askYesNo(S("是否确认删除盘点单号为: ") + number + S(" 的记录?")))
        return;
    // The delete acts on the stored count, not on what the screen holds.
    if (!LoadBillByNo(number) || m_doc.bill.Audited)
        return;
    controller().deleteDocument();
}

void TfrmCheckBill::Audit() {
    const bool audited = ChkAudit->isChecked();
    // What is audited is what is stored: a changed count is saved first.
    if (!audited && !AskSaveChanges())
        return;
    controller().run(m_doc.auditAction(!audited, [this] { setAuditedView(m_doc.bill.Audited); }));
}

QHash<QString, QString> TfrmCheckBill::printVariables() const {
    const TCheckPrdt& b = m_doc.bill;
    QString capitals = MoneyToCapitals(b.TolMoney.abs());
    if (b.TolMoney.isNegative())
        capitals = S("负") + capitals;
    return {{S("LibInNo"), edtNo->text()},
            {S("LibInDate"), dateNo->date().toString(Qt::ISODate)},
            {S("libName"), dxpedtPlace->currentText()},
            {S("Maker"), CurAcct},
            {S("remark"), edtRemark->text()},
            {S("TolMoney"), DisplayFormat::format(PrintMoney, b.TolMoney)},
            {S("RMBMoney"), capitals}};
}

QList<QHash<QString, QString>> TfrmCheckBill::printRows() const {
    QList<QHash<QString, QString>> rows;
    for (const tagRecPrdt& l : m_doc.bill.Lines) {
        const bool counted = l.Counted >= 0;
        rows.append(
            {{S("ProductNo"), l.ProductNO},
             {S("ProductName"), l.ProductName},
             {S("cUnit"), l.CUnit},
             {S("Price"), DisplayFormat::format(PrintMoney, l.Uprice)},
             {S("ZNumber"), quantityText(l.Quantity)},
             {S("SNumber"), counted ? quantityText(l.Counted) : QString()},
             {S("pNumber"), counted ? quantityText(l.MasterNumber) : S("0")},
             {S("Money"), DisplayFormat::format(PrintMoney, counted ? l.Amount : Money())}});
    }
    return rows;
}

void TfrmCheckBill::Print() {
    readControls();
    if (!PrinterReady())
        return;
    TemplateData data;
    const QHash<QString, QString> common = printVariables();
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        data.common.set(it.key(), it.value());
    for (const QHash<QString, QString>& row : printRows()) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        data.records.append(record);
    }
    TemplatePrint::preview(TemplatePrint::templatePath(S("盘点单.frf")), data, this);
}

bool TfrmCheckBill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        if (key->key() == Qt::Key_Plus && watched != edtRemark && watched != edtNo) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return SerialPagedWindow::eventFilter(watched, event);
}
