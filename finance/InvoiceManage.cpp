/*
 * Lists the documents waiting to be invoiced over a period, with their amounts and invoiced
 * amounts summed in footers. From the list, a row's invoiced amount can be edited, or its source
 * document opened. The constructor adds the date range and the edit button to the ledger frame,
 * routes the locate button and double-click to OpenSource, and loads the current month up to
 * today. LoadInvoiceList stores the period it queried in m_from and m_to; the edit's reload, the
 * export name and the title lines use that period, not the live date fields. Locate picks the
 * target window from the row's FormFlag.
 */
#include "finance/InvoiceManage.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/shell/DocumentJump.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "finance/InvoiceEdit.h"
#include "finance/InvoiceManageStore.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace InvoiceManage;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString DayFormat = QStringLiteral("yyyy-MM-dd");

// The last three columns have width 0 and kind Hidden. They carry the strike mark used as
// markColumn, and the row ID and document kind that the amount edit and Locate read by column.
LedgerLayout listLayout() {
    LedgerLayout layout;
    layout.caption = S("开票管理");
    layout.columns = {
        {"RowDate", S("日期"), 85, LedgerColumn::Text, S("日期")},
        {"BillNo", S("单据编号"), 130, LedgerColumn::Text, S("单据编号")},
        {"Remark", S("摘要"), 180, LedgerColumn::Text, S("摘要")},
        {"ClientName", S("往来单位"), 160, LedgerColumn::Text, S("往来单位")},
        {"Product", S("品名规格"), 180, LedgerColumn::Text, S("商品")},
        {"Amount", S("金额"), 110, LedgerColumn::Money, S("金额")},
        {"Invoiced", S("开票金额"), 110, LedgerColumn::Money, S("开票金额")},
        {"Strike", S("已冲"), 0, LedgerColumn::Hidden, {}},
        {"RowId", S("RowId"), 0, LedgerColumn::Hidden, {}},
        {"FormFlag", S("FormFlag"), 0, LedgerColumn::Hidden, {}},
    };
    layout.markColumn = Strike;
    const QString yuan = S("￥,0.00;-￥,0.00");
    layout.footers = {{Amount, LedgerFooter::Sum, yuan, "Amount", nullptr},
                      {Invoiced, LedgerFooter::Sum, yuan, "Invoiced", nullptr}};
    return layout;
}

// How each kind of source document opens: its window and the right it needs.
struct SourceJump {
    Kind kind;
    const char* handler;
    const char* windowClass;
    int right;
};
// A row whose FormFlag equals one of these kinds opens that window by bill number, provided the
// listed right is granted. Production is not in this table because its window loads by ID.
const SourceJump SourceJumps[] = {
    {Kind::ComeIn, "tbComeInClick", "TfrmComeInBill", 402},
    {Kind::ComeInBack, "tbComeInBackClick", "TfrmComeInBackBill", 404},
    {Kind::Sale, "tbSaleClick", "TfrmSaleBill", 406},
    {Kind::SaleBack, "tbSaleBackClick", "TfrmSaleBackBill", 408},
};
const int ProductionRight = 801;

} // namespace

TFrmInvoiceManage::TFrmInvoiceManage(QWidget* parent) : LedgerWindow(listLayout(), parent) {
    setObjectName(S("FrmInvoiceManage"));
    hideButton(QStringLiteral("tbQuery"));
    panel()->hide();
    button(QStringLiteral("tbLocate"))->setText(S("定位"));
    button(QStringLiteral("tbLocate"))->setToolTip(S("定位到..."));
    // A list of one row opens it too (the ledgers' first row is their opening balance).
    disconnect(button(QStringLiteral("tbLocate")), nullptr, this, nullptr);
    disconnect(grid(), &QAbstractItemView::doubleClicked, this, nullptr);
    connect(button(QStringLiteral("tbLocate")), &QToolButton::clicked, this,
            &TFrmInvoiceManage::OpenSource);
    connect(grid(), &QAbstractItemView::doubleClicked, this, &TFrmInvoiceManage::OpenSource);

    auto* range = new QHBoxLayout;
    range->setContentsMargins(4, 2, 4, 2);
    const QDate today = QDate::currentDate();
    auto dateField = [&](const char* caption, const char* name, const QDate& day) {
        auto* edit = new QDateEdit(day, this);
        edit->setObjectName(S(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(DayFormat);
        range->addWidget(new QLabel(S(caption), this));
        range->addWidget(edit);
        return edit;
    };
    // The range starts on the first day of the current month and ends today, e.g. on the 15th it
    // covers days 1 to 15.
    dtpFrom = dateField("　时间从：", "dtpFrom", QDate(today.year(), today.month(), 1));
    dtpTo = dateField("　到", "dtpTo", today);
    range->addSpacing(12);
    btnModifyMoney = new QPushButton(S("修改金额"), this);
    btnModifyMoney->setObjectName(S("btnModifyMoney"));
    btnModifyMoney->setToolTip(S("修改开票金额"));
    connect(btnModifyMoney, &QPushButton::clicked, this, &TFrmInvoiceManage::btnModifyMoneyClick);
    range->addWidget(btnModifyMoney);
    range->addStretch(1);
    // The range row goes just below the layout's first item, which assumes the window's layout is
    // a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, range);
    LoadInvoiceList();
}

// The period is taken from the fields only here, so editing the dates changes nothing until this
// runs again.
void TFrmInvoiceManage::LoadInvoiceList() {
    m_from = dtpFrom->date();
    m_to = dtpTo->date();
    RunLedger(listStatement(m_from, m_to));
}

qint64 TFrmInvoiceManage::rowId(int row) const {
    return model()->cell(row, RowId).toLongLong();
}

void TFrmInvoiceManage::btnModifyMoneyClick() {
    const QModelIndex current = grid()->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const qint64 id = rowId(row);
    TFrmInvoiceEdit dialog(frmMain ? static_cast<QWidget*>(frmMain) : this);
    // A cell that does not convert to Money is shown as a default Money instead of failing.
    dialog.SetInvoice(model()->cell(row, BillNo).toString(),
                      Money::fromVariant(model()->cell(row, Amount)).value_or(Money()),
                      Money::fromVariant(model()->cell(row, Invoiced)).value_or(Money()));
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    // setInvoiceMoney is false both when the update fails and when it changes anything other than
    // exactly one row.
    if (!setInvoiceMoney(*dmPublic, id, dialog.InvoiceMoney())) {
        // The row keeps what the database holds.
        Prompt::warning(S("数据保存失败!"));
        return;
    }
    // The list of the same period again, its footers with it, on the same row.
    RunLedger(listStatement(m_from, m_to));
    // fetchTo pulls rows up to the old position. If that row still holds the same ID it is kept;
    // otherwise the ID is searched, and when nothing is found no row is made current.
    const int at = model()->fetchTo(row) && row < model()->rowCount() && rowId(row) == id
                       ? row
                       : model()->locate(model()->fieldName(RowId), id);
    if (at >= 0)
        grid()->setCurrentIndex(model()->index(at, current.column()));
}

void TFrmInvoiceManage::OpenSource() {
    const QModelIndex current = grid()->currentIndex();
    if (current.isValid())
        Locate(current.row());
}

void TFrmInvoiceManage::Locate(int row) {
    const int kind = model()->cell(row, FormFlag).toInt();
    const QString billNo = model()->cell(row, BillNo).toString();
    // On a matching kind the loop returns even when the right is refused, so such a row never
    // reaches the production case.
    for (const SourceJump& jump : SourceJumps) {
        if (int(jump.kind) != kind)
            continue;
        if (DocumentJump::checkRight(jump.right))
            DocumentJump::openDocument(QString::fromLatin1(jump.handler), 0, jump.windowClass,
                                       false, DocumentLoad::ByNo, billNo);
        return;
    }
    if (kind != int(Kind::Production) || !DocumentJump::checkRight(ProductionRight))
        return;
    // The list holds the production bill's number, but its window loads by ID, so the number is
    // looked up first.
    const QString workId = productionBillId(*dmPublic, billNo);
    if (workId.isEmpty()) {
        // No bill of that number: the production window opens empty.
        if (frmMain)
            frmMain->OpenHandler(QStringLiteral("dxProductionClick"));
        return;
    }
    DocumentJump::openDocument(QStringLiteral("dxProductionClick"), 0, "TFrmProduce", true,
                               DocumentLoad::ById, workId);
}

void TFrmInvoiceManage::showEvent(QShowEvent* event) {
    LedgerWindow::showEvent(event);
    // m_shown limits the maximizing to the first show. The zero-delay timer defers it to the event
    // loop, after the parent frame has finished placing the window.
    if (m_shown)
        return;
    m_shown = true;
    // The list opens maximized in the main window once its frame has placed it.
    QTimer::singleShot(0, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->showMaximized();
    });
}

QString TFrmInvoiceManage::ExportName() const {
    // Both ends use the yyyy-MM-dd format of the period last loaded.
    return S("开票管理 ") + m_from.toString(DayFormat) + S("到") + m_to.toString(DayFormat);
}

QStringList TFrmInvoiceManage::TitleLines() const {
    return {S("起始日期: ") + m_from.toString(DayFormat) + S(" 终止日期： ") +
                m_to.toString(DayFormat),
            QString()};
}
