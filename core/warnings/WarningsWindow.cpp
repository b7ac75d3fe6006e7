/*
 * Builds and runs the warnings window: a read-only memo of summary lines above six tabs. Five tabs
 * hold grids over WarningRowsModel, and the transport tab holds a grid over a QStandardItemModel.
 * ShowWarnings picks the tabs to show from the requested kind and the user's rights, then loads
 * each shown page. A load runs its WarningQueries query into a member list, gives the grid a text
 * function that reads that list, and appends the page's summary line, which printing reuses. Pages
 * 1 to 3 re-sort on a right-click, and double-clicks on pages 1, 2 and 4 open data in the main
 * window.
 */
#include "core/warnings/WarningsWindow.h"

#include "core/widgets/ColumnFit.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"
#include "core/warnings/WarningRowsModel.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPaint.h"
#include "core/widgets/GridPrinter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Turns the UTF-8 literals of this file into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString WindowDateForm = QStringLiteral("yyyy-MM-dd");

// Describes the grids of pages 1 to 5, indexed by page less one: tab caption, tooltip, column
// captions, set widths and right-aligned columns. In every entry column 0 is the row number.
struct GridPage {
    const char* caption;
    const char* hint;
    QList<const char*> columns;
    QList<int> widths;
    QList<int> amountColumns; // right-aligned
};

const GridPage GridPages[5] = {
    {"超期应收款",
     "双击导入销售单",
     {"编号", "销售单号", "客户名称", "限定日期", "总金额", "欠款金额", "欠款率", "销售人员"},
     {20, 80, 80, 60, 50, 60, 50, 60},
     {4, 5, 6}},
    {"超期应付款",
     "双击导入进货单",
     {"编号", "入库单号", "供应商名称", "限定日期", "总金额", "未还款金额", "欠款率"},
     {20, 100, 80, 60, 65, 65, 60},
     {4, 5, 6}},
    {"低于库存下限的产品",
     "",
     {"编号", "产品编号", "品名规格", "单位", "下限数量", "现存数量"},
     {30, 70, 80, 70, 70, 70},
     {4, 5}},
    {"信誉额超支客户",
     "双击导入客户详细资料",
     {"编号", "客户名称", "信誉额", "欠款额", "超支额"},
     {30, 100, 80, 80, 80},
     {2, 3, 4}},
    {"客户销售反常预警",
     "",
     {"编号", "客户编号", "客户名称", "预计销售额", "实际销售额"},
     {30, 80, 160, 80, 80},
     {3, 4}},
};

const char* const TransportCaptions[] = {"ID",       "单号",     "承运商",   "仓库",
                                         "运输日期", "到货入期", "运输方式", "收货单位",
                                         "送货地址", "联系人",   "电话",     "数量"};
// Column 0 holds the record key and is hidden, which is why its width is 0 and the width loop
// starts at column 1.
const int TransportWidths[] = {0, 75, 100, 65, 68, 65, 100, 100, 120, 75, 80, 60};

// The background of rows with an odd number (even index), of the current row, and of every
// transport cell.
const QColor OddRow(206, 250, 245);
const QColor CurrentRow(245, 250, 125);
const QColor TransportBack(255, 255, 236);

// The string grids' cells: the row number on the button face, rows striped,
// the current row highlighted.
class WarningCellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The grid has no selection, so the highlight follows the view's current index only.
        const bool current = view && view->currentIndex().row() == index.row();
        const QString text = index.data(Qt::DisplayRole).toString();
        // Column 0 is drawn on the button face, its number in a brighter green on the current row.
        if (index.column() == 0) {
            PaintGridCell(*painter, option.rect, text, Qt::AlignLeft, current,
                          option.palette.color(QPalette::Button),
                          current ? QColor(0, 255, 0) : QColor(0, 128, 0));
            return;
        }
        // Row index 0, shown as number 1, gets OddRow; index 1 gets white, and so on.
        const QColor back = current ? CurrentRow : (index.row() % 2 == 0 ? OddRow : Qt::white);
        // Only the horizontal part of the model's alignment is passed on.
        const Qt::Alignment alignment =
            Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        PaintGridCell(*painter, option.rect, text, alignment, false, back, Qt::black);
    }
};

} // namespace

TfrmPrompt::TfrmPrompt(QWidget* parent) : QWidget(parent) {
    setWindowTitle(S("预警提示"));
    buildLayout();
    resize(760, 520);
}

TfrmPrompt::~TfrmPrompt() = default;

// Builds a fresh WarningQueries on each call; it holds only a reference to dmPublic.
WarningQueries TfrmPrompt::queries() const {
    return WarningQueries(*dmPublic);
}

void TfrmPrompt::buildLayout() {
    auto* layout = new QVBoxLayout(this);

    auto* title = new QWidget(this);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 4, 4, 4);
    auto* picture = new QLabel(title);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_memo = new QTextEdit(title);
    m_memo->setReadOnly(true);
    m_memo->setFixedHeight(90);
    titleRow->addWidget(picture, 0, Qt::AlignTop);
    titleRow->addWidget(m_memo, 1);
    layout->addWidget(title);

    m_pages = new QTabWidget(this);
    // Tabs are added in page order, so m_pageWidgets, m_models and m_grids all use the index page
    // - 1. Pages 5 and 6 have their own builders.
    for (int page = 1; page <= 6; ++page) {
        QWidget* body = nullptr;
        if (page == 5)
            body = buildShortfallPage();
        else if (page == 6)
            body = buildTransportPage();
        else {
            const GridPage& def = GridPages[page - 1];
            QStringList captions;
            for (const char* caption : def.columns)
                captions << S(caption);
            body = newGrid(page, captions, def.widths, S(def.hint));
        }
        m_pageWidgets[page - 1] = body;
        m_pages->addTab(body, page == 6 ? S("过期运输记录") : S(GridPages[page - 1].caption));
    }
    // Each return to the transport tab reloads it, but only when ShowWarnings chose that page.
    // ShowWarnings blocks this signal while it picks the tab, because it has already loaded the
    // page.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && m_pages->widget(index) == m_pageWidgets[5] && m_shown[5])
            LoadTransport();
    });
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(S("关闭"), this);
    m_print = new QPushButton(S("打印"), this);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_print, &QPushButton::clicked, this, &TfrmPrompt::btnPrintClick);
}

QTableView* TfrmPrompt::newGrid(int page, const QStringList& captions, const QList<int>& widths,
                                const QString& hint) {
    auto* grid = new QTableView;
    // The model is parented to the grid, so it is deleted with the grid.
    m_models[page - 1] = new WarningRowsModel(captions, GridPages[page - 1].amountColumns, grid);
    grid->setModel(m_models[page - 1]);
    // Lowering the minimum section size lets narrow set widths such as 20 px apply.
    grid->horizontalHeader()->setMinimumSectionSize(8);
    // A caption wider than its column's set width widens it ("编号" in 20 px).
    for (int column = 0; column < widths.size(); ++column)
        grid->setColumnWidth(
            column, std::max(widths[column], grid->horizontalHeader()->sectionSizeHint(column)));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // There is no selection: the delegate paints the current row itself, and the currentChanged
    // connection repaints the viewport so the old row loses its highlight.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setWordWrap(false);
    grid->setItemDelegate(new WarningCellPainter(grid));
    grid->setToolTip(hint);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
            [grid] { grid->viewport()->update(); });
    connect(grid, &QTableView::doubleClicked, this,
            [this, page](const QModelIndex& index) { OpenRow(page, index.row()); });
    // Only the three pages that have a SortRows overload sort. A right-click on a cell or on the
    // header gives the column under the pointer; a point past the last column gives -1, which
    // SortPage ignores.
    if (page <= 3) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, page](const QPoint& at) { SortPage(page, grid->columnAt(at.x())); });
        connect(grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
                [this, grid, page](const QPoint& at) {
                    SortPage(page, grid->horizontalHeader()->logicalIndexAt(at));
                });
    }
    m_grids[page - 1] = grid;
    return grid;
}

QWidget* TfrmPrompt::buildShortfallPage() {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    m_begin = new DateInput(body);
    m_end = new DateInput(body);
    for (QDateEdit* edit : {m_begin, m_end})
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_begin->setCalendarPopup(true);
    // The end date cannot be typed; it changes only through the linked begin date or through
    // SetPeriod.
    m_end->setReadOnly(true);
    m_end->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_linked = new QCheckBox(S("关联"), body);
    m_view = new QPushButton(S("查看"), body);
    bar->addWidget(new QLabel(S("开始时间："), body));
    bar->addWidget(m_begin);
    bar->addWidget(new QLabel(S("到："), body));
    bar->addWidget(m_end);
    bar->addWidget(m_linked);
    bar->addWidget(m_view);
    bar->addStretch(1);
    layout->addLayout(bar);
    QStringList captions;
    for (const char* caption : GridPages[4].columns)
        captions << S(caption);
    layout->addWidget(newGrid(5, captions, GridPages[4].widths, QString()), 1);
    // While the box is checked, each change of the begin date moves the end to LinkedEnd of that
    // date.
    connect(m_begin, &QDateEdit::dateChanged, this, [this](const QDate& begin) {
        if (m_linked->isChecked())
            m_end->setDate(WarningQueries::LinkedEnd(begin));
    });
    connect(m_view, &QPushButton::clicked, this, &TfrmPrompt::btnViewClick);
    return body;
}

QWidget* TfrmPrompt::buildTransportPage() {
    m_transport = new FooterGrid;
    m_transportModel = new QStandardItemModel(0, 12, m_transport);
    for (int column = 0; column < 12; ++column)
        m_transportModel->setHeaderData(column, Qt::Horizontal, S(TransportCaptions[column]));
    m_transport->setModel(m_transportModel);
    m_transport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_transport->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_transport->verticalHeader()->hide();
    m_transport->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int column = 1; column < 12; ++column)
        m_transport->setColumnWidth(column, TransportWidths[column]);
    m_transport->setColumnHidden(0, true);
    // The footer under column 1 shows the row count.
    m_transport->setSummary(1, ColumnSummary::count(S("记录为: ")));
    return m_transport;
}

bool TfrmPrompt::mayShow(int page) const {
    // With no main window there are no rights, so the page stays hidden.
    return frmMain && frmMain->HasPower(WarningQueries::RightOf(WarningQueries::Page(page)));
}

bool TfrmPrompt::pageShown(int page) const {
    // Reports whether the page's tab is visible; page numbers outside 1 to 6 give false.
    return page >= 1 && page <= 6 &&
           m_pages->isTabVisible(m_pages->indexOf(m_pageWidgets[page - 1]));
}

void TfrmPrompt::ShowWarnings(int kind) {
    m_memo->clear();
    bool any = false;
    for (int page = 1; page <= 6; ++page) {
        // Kind 0 asks for every page the user may see, and kinds 1 to 6 for that page alone.
        // m_shown keeps the choice for the transport reload on tab change.
        m_shown[page - 1] = (kind == 0 || kind == page) && mayShow(page);
        m_pages->setTabVisible(m_pages->indexOf(m_pageWidgets[page - 1]), m_shown[page - 1]);
        any = any || m_shown[page - 1];
    }
    if (!any) {
        // The main window adopts the window after this call; close once it has.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (m_shown[0])
        LoadReceivables();
    if (m_shown[1])
        LoadPayables();
    if (m_shown[2])
        LoadLowStock();
    if (m_shown[3])
        LoadCredit();
    if (m_shown[5])
        LoadTransport();
    // The shortfall page starts on the previous calendar month. It loads after its period is set,
    // because LoadShortfall reads the two date fields.
    if (m_shown[4]) {
        const auto [begin, end] = WarningQueries::PreviousMonth(QDate::currentDate());
        SetPeriod(begin, end);
        LoadShortfall();
    }
    const QSignalBlocker quiet(m_pages);
    // Kind 6 always opens on the transport tab. Otherwise the current tab changes only when it is
    // hidden, and then to the first shown page.
    if (kind == 6)
        m_pages->setCurrentWidget(m_pageWidgets[5]);
    else if (!m_pages->isTabVisible(m_pages->currentIndex())) {
        for (int page = 1; page <= 6; ++page)
            if (m_shown[page - 1]) {
                m_pages->setCurrentWidget(m_pageWidgets[page - 1]);
                break;
            }
    }
}

void TfrmPrompt::SetPeriod(const QDate& begin, const QDate& end) {
    {
        // Blocked so the linked handler does not replace the given end with LinkedEnd of the
        // begin.
        const QSignalBlocker quiet(m_begin);
        m_begin->setDate(begin);
    }
    m_end->setDate(end);
}

void TfrmPrompt::addSummary(int page, const QString& line) {
    // Kept per page as the first header line of that page's printout.
    m_summaries[page - 1] = line;
    m_memo->append(line);
    // Appending scrolls the memo down; moving back to the start keeps the first summary in view.
    m_memo->moveCursor(QTextCursor::Start);
    m_memo->verticalScrollBar()->setValue(0);
}

void TfrmPrompt::fillReceivables(int page, const QList<ClntMoney>& rows) {
    const bool withMan = page == 1;
    // The function captures rows by reference and reads it each time a cell is drawn. The list
    // must therefore outlive the model's use of it, which holds for the member lists m_receivables
    // and m_payables passed here.
    m_models[page - 1]->setRows(rows.size(), [&rows, withMan](int row, int column) {
        const ClntMoney& r = rows[row];
        switch (column) {
        case 1:
            return r.BillNo;
        case 2:
            return r.Name;
        case 3:
            return r.DueDate;
        case 4:
            return WarningQueries::Fixed(r.Total);
        case 5:
            return WarningQueries::Fixed(r.Unpaid);
        case 6:
            return WarningQueries::Percent(r.Ratio);
        case 7:
            // Payable rows have no salesperson, so column 7 is blank on page 2.
            return withMan ? r.ManName : QString();
        default:
            return QString();
        }
    });
    // Bill numbers, dates and figures of the rows shown are never cut.
    WidenColumnsToFit(m_grids[page - 1], {}, false);
}

void TfrmPrompt::fillLowStock() {
    m_models[2]->setRows(m_lowStock.size(), [this](int row, int column) {
        const DuctInfo& r = m_lowStock[row];
        switch (column) {
        case 1:
            return r.ProductNo;
        case 2:
            return r.Name;
        case 3:
            return r.Unit;
        case 4:
            return WarningQueries::Fixed(r.LowLimit);
        case 5:
            return WarningQueries::Fixed(r.Stock);
        default:
            return QString();
        }
    });
    // Bill numbers, dates and figures of the rows shown are never cut.
    WidenColumnsToFit(m_grids[2], {}, false);
}

void TfrmPrompt::fillCredit(int page, const QList<CreditInfo>& rows) {
    // The credit page shows name, limit, debt and overrun; the shortfall page
    // number, name, expected and actual sales.
    const bool credit = page == 4;
    m_models[page - 1]->setRows(rows.size(), [&rows, credit](int row, int column) {
        const CreditInfo& r = rows[row];
        // On the credit page grid column 1 is the client name, so columns shift by one. Example:
        // credit column 4 reads field 5, Excess, while shortfall column 4 reads Actual.
        const int field = credit ? column + 1 : column;
        switch (field) {
        case 1:
            return r.ClientNo;
        case 2:
            return r.ClientName;
        case 3:
            return DisplayFormat::format(QtyFormat, r.Limit);
        case 4:
            return DisplayFormat::format(QtyFormat, r.Actual);
        case 5:
            return credit ? DisplayFormat::format(QtyFormat, r.Excess) : QString();
        default:
            return QString();
        }
    });
    // Bill numbers, dates and figures of the rows shown are never cut.
    WidenColumnsToFit(m_grids[page - 1], {}, false);
}

void TfrmPrompt::LoadReceivables() {
    // A refused query leaves the list empty, so the page shows no rows and its summary reports a
    // count of 0.
    queries().OverdueReceivables(QDate::currentDate(), m_receivables);
    fillReceivables(1, m_receivables);
    addSummary(1,
               WarningQueries::SummaryLine(WarningQueries::ReceivablesPage, m_receivables.size()));
}

void TfrmPrompt::LoadPayables() {
    queries().OverduePayables(QDate::currentDate(), m_payables);
    fillReceivables(2, m_payables);
    addSummary(2, WarningQueries::SummaryLine(WarningQueries::PayablesPage, m_payables.size()));
}

void TfrmPrompt::LoadLowStock() {
    queries().LowStock(m_lowStock);
    fillLowStock();
    addSummary(3, WarningQueries::SummaryLine(WarningQueries::LowStockPage, m_lowStock.size()));
}

void TfrmPrompt::LoadCredit() {
    queries().CreditOverrun(m_credit);
    fillCredit(4, m_credit);
    addSummary(4, WarningQueries::SummaryLine(WarningQueries::CreditPage, m_credit.size()));
}

void TfrmPrompt::LoadShortfall() {
    // The period is read from the fields, so the summary shows the dates as entered, while
    // SalesShortfall may swap them for the query.
    const QDate begin = m_begin->date();
    const QDate end = m_end->date();
    queries().SalesShortfall(begin, end, m_shortfall);
    fillCredit(5, m_shortfall);
    addSummary(5, WarningQueries::SummaryLine(WarningQueries::ShortfallPage, m_shortfall.size(),
                                              begin, end));
}

void TfrmPrompt::LoadTransport() {
    queries().OverdueTransport(QDate::currentDate(), m_transportRows);
    // Old rows are removed first, since each load rebuilds every item.
    m_transportModel->removeRows(0, m_transportModel->rowCount());
    for (const TransportInfo& r : m_transportRows) {
        const QStringList texts{r.ID,
                                r.TranNo,
                                r.Carrier,
                                r.Place,
                                r.RecDate.toString(WindowDateForm),
                                r.ToDate.toString(WindowDateForm),
                                r.TranType,
                                r.AcceptMan,
                                r.GoWhere,
                                r.TranMan,
                                r.Tel,
                                FormatValue(NumberKind::Quantity, r.GoodNum)};
        QList<QStandardItem*> items;
        for (const QString& text : texts) {
            auto* item = new QStandardItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(TransportBack);
            items << item;
        }
        m_transportModel->appendRow(items);
    }
    // The footer is refreshed before widening, so the fit also covers the footer texts.
    m_transport->refreshFooter();
    WidenColumnsToFit(
        m_transport, [this](int column) { return m_transport->footerText(column); }, false);
}

void TfrmPrompt::SortPage(int page, int column) {
    // Column 0 (row numbers) and -1 (no column under the pointer) do not sort.
    if (column < 1)
        return;
    switch (page) {
    case 1:
        WarningQueries::SortRows(m_receivables, column);
        fillReceivables(1, m_receivables);
        break;
    case 2:
        WarningQueries::SortRows(m_payables, column);
        fillReceivables(2, m_payables);
        break;
    case 3:
        WarningQueries::SortRows(m_lowStock, column);
        fillLowStock();
        break;
    default:
        break;
    }
}

void TfrmPrompt::OpenRow(int page, int row) {
    // Rights for pages 1, 2 and 4; page 3's slot is never read, because page 3 returns earlier.
    static const int rights[] = {406, 402, 0, 209};
    if (page < 1 || page > 4 || page == 3 || !frmMain)
        return;
    if (!frmMain->HasPower(rights[page - 1])) {
        frmMain->ShowNoPower();
        return;
    }
    if (page == 4) {
        // The credit page opens the main window's data tab 7, whatever row was double-clicked.
        frmMain->OpenDBTab(7);
        return;
    }
    const QList<ClntMoney>& rows = page == 1 ? m_receivables : m_payables;
    // Double-clicks outside the rows, for example on an empty page, do nothing.
    if (row < 0 || row >= rows.size())
        return;
    // The row's own bill by its ID: another set's may carry the same number.
    const QString id = queries().BillIdOf(page, rows[row]);
    if (id.isEmpty())
        return;
    // The bill window is opened through its toolbar command first. Its getter is then checked for
    // null before LoadBillByID is invoked on it by name with the key.
    if (page == 1)
        frmMain->tbSaleClick();
    else
        frmMain->tbComeInClick();
    if (QWidget* bill = page == 1 ? frmMain->GetSaleBill() : frmMain->GetComeInBill())
        ChildWindows::invoke(bill, QStringLiteral("LoadBillByID"), {id});
}

void TfrmPrompt::btnPrintClick() {
    int page = 0;
    // Only pages 1 to 5 print. With the transport tab current, page stays 0 and nothing happens,
    // as it does when the printer is not ready.
    for (int p = 1; p <= 5; ++p)
        if (m_pages->currentWidget() == m_pageWidgets[p - 1])
            page = p;
    if (page == 0 || !PrinterReady())
        return;
    // The header lines are the page's summary, the print date and an empty third line.
    GridPrinter::preview(
        *m_grids[page - 1],
        {m_summaries[page - 1],
         QStringLiteral("打印日期: ") + QDate::currentDate().toString(WindowDateForm), QString()},
        this);
}
