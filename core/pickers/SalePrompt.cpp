/*
 * Builds and runs one dialog with three stacked pages, whose order must match the Page enum
 * because showPage uses the enum value as the index. Each Show call or AddLine switches to its
 * page and sets the title. On success, ShowPickList and ShowPayProcess put a fresh PagedQueryModel
 * on a FooterGrid through applyColumns, and the Sel* results are filled only by takeRow, which
 * closes with accept. The info and summary pages are QTextEdit documents that the helpers below
 * fill one coloured line at a time.
 */
#include "core/pickers/SalePrompt.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString CountPrefix = QStringLiteral("记录为: ");

// A stored amount as the card shows it: plain decimal text without trailing zeros.
QString plainNumber(Money amount) {
    QString text = amount.toString(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

void appendLine(QTextEdit* box, const QString& text, const QColor& colour) {
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is opened only after existing text, so the first line does not sit under an
    // empty paragraph; each line carries its own colour format.
    if (!box->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text, format);
}

QStringList linesOf(const QTextEdit* box) {
    // Splitting an empty text would give one empty entry, so an empty document returns an empty
    // list instead.
    if (box->document()->isEmpty())
        return {};
    return box->toPlainText().split(QLatin1Char('\n'));
}

void setupGrid(FooterGrid* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // Rows are six pixels taller than the font line.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setWordWrap(false);
}

} // namespace

TfrmSalePrompt::TfrmSalePrompt(QWidget* parent) : QDialog(parent) {
    setWindowTitle(S("信息提示"));
    // The default quantity formatter must exist before any list is built, because applyColumns
    // copies m_quantityText into each new model.
    m_quantityText = CellFormatter(NumberKind::Quantity);
    buildLayout();
    resize(520, 380);
}

TfrmSalePrompt::~TfrmSalePrompt() = default;

void TfrmSalePrompt::buildLayout() {
    auto* layout = new QVBoxLayout(this);

    plTital = new QWidget(this);
    auto* titleRow = new QHBoxLayout(plTital);
    titleRow->setContentsMargins(4, 4, 4, 4);
    auto* picture = new QLabel(plTital);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_titleText = new QLabel(plTital);
    titleRow->addWidget(picture);
    titleRow->addWidget(m_titleText, 1);
    layout->addWidget(plTital);

    m_pages = new QStackedWidget(this);
    // Page 0: the pick list with its date panel.
    auto* pickPage = new QWidget(m_pages);
    auto* pickLayout = new QVBoxLayout(pickPage);
    pickLayout->setContentsMargins(0, 0, 0, 0);
    m_toolPanel = new QWidget(pickPage);
    auto* tools = new QHBoxLayout(m_toolPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    // The date range starts as yesterday to today; the panel stays hidden until a list whose
    // layout asks for a date range.
    m_from = new DateInput(QDate::currentDate().addDays(-1), m_toolPanel);
    m_to = new DateInput(QDate::currentDate(), m_toolPanel);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-M-d"));
        edit->setCalendarPopup(true);
    }
    m_refresh = new QPushButton(S("刷新"), m_toolPanel);
    m_refresh->setToolTip(S("刷新"));
    tools->addWidget(new QLabel(S("　时间从："), m_toolPanel));
    tools->addWidget(m_from);
    tools->addWidget(new QLabel(S("　到"), m_toolPanel));
    tools->addWidget(m_to);
    tools->addWidget(m_refresh);
    tools->addStretch();
    m_toolPanel->hide();
    m_pickGrid = new FooterGrid(pickPage);
    setupGrid(m_pickGrid);
    pickLayout->addWidget(m_toolPanel);
    pickLayout->addWidget(m_pickGrid, 1);
    m_pages->addWidget(pickPage);

    // Page 1: the card or the message lines.
    m_info = new QTextEdit(m_pages);
    m_info->setReadOnly(true);
    m_pages->addWidget(m_info);

    // Page 2: the history summary over its list.
    auto* historyPage = new QWidget(m_pages);
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    m_summary = new QTextEdit(historyPage);
    m_summary->setReadOnly(true);
    // The summary lines are laid out by padding; a fixed-pitch font keeps their columns.
    m_summary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_summary->setMaximumHeight(m_summary->fontMetrics().height() * 6);
    m_historyGrid = new FooterGrid(historyPage);
    setupGrid(m_historyGrid);
    historyLayout->addWidget(m_summary);
    historyLayout->addWidget(m_historyGrid, 1);
    m_pages->addWidget(historyPage);
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(S("确定(&S)"), this);
    m_close = new QPushButton(S("关闭(&C)"), this);
    // Neither button becomes the default button on focus, so Enter on a grid does not press OK or
    // Close through the dialog.
    m_ok->setAutoDefault(false);
    m_close->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TfrmSalePrompt::confirm);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_refresh, &QPushButton::clicked, this, &TfrmSalePrompt::refreshPick);
    // Both grids hand the double-clicked row to takeRow, which picks the model that belongs to the
    // grid.
    connect(m_pickGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { takeRow(m_pickGrid, index.row()); });
    connect(m_historyGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { takeRow(m_historyGrid, index.row()); });
}

void TfrmSalePrompt::setTitle(const QString& title) {
    m_titleText->setText(title);
}

QString TfrmSalePrompt::title() const {
    return m_titleText->text();
}

int TfrmSalePrompt::currentPage() const {
    return m_pages->currentIndex();
}

void TfrmSalePrompt::showPage(Page page) {
    m_pages->setCurrentIndex(page);
}

QStringList TfrmSalePrompt::infoLines() const {
    return linesOf(m_info);
}

QStringList TfrmSalePrompt::summaryLines() const {
    return linesOf(m_summary);
}

QList<QColor> TfrmSalePrompt::infoLineColours() const {
    QList<QColor> colours;
    if (m_info->document()->isEmpty())
        return colours;
    // Each block yields the colour of its first fragment, or an invalid QColor for an empty line,
    // so the list lines up index for index with infoLines().
    for (QTextBlock block = m_info->document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlock::iterator fragment = block.begin();
        colours.append(fragment.atEnd() ? QColor()
                                        : fragment.fragment().charFormat().foreground().color());
    }
    return colours;
}

void TfrmSalePrompt::setQuantityFormatter(std::function<QString(const QVariant&)> formatter) {
    // An empty function restores the default; a formatter set here affects only lists built
    // afterwards, since each model keeps the copy it was given.
    m_quantityText = formatter ? std::move(formatter) : CellFormatter(NumberKind::Quantity);
}

QString TfrmSalePrompt::moneyText(Money amount) {
    // The sign is taken off before grouping and placed before the currency mark, so -3 becomes
    // "-￥3.00" and not "￥-3.00".
    const QString figure = FooterGrid::groupedText(amount.abs(), 2);
    return amount.isNegative() ? S("-￥") + figure : S("￥") + figure;
}

// --- the party card ---------------------------------------------------------

bool TfrmSalePrompt::ShowClientInfo(const QString& partyId, int kind) {
    const bool supplier = kind == Supplier;
    const QString party = supplier ? S("供应商") : S("客户");
    // The page and title change before the id is checked, so a failed call still shows the info
    // page with the old card.
    showPage(InfoPage);
    setTitle(S("       以下为") + party + S("基础信息资料："));
    bool numeric = false;
    // An id that is not a whole number fails without querying.
    const int id = partyId.trimmed().toInt(&numeric);
    if (!numeric)
        return false;
    // The gram-code join is keyed by party kind (1 supplier, 0 client); being a LEFT JOIN, a party
    // without a type code still loads, with an empty type field. Field numbers below follow this
    // SELECT order.
    const bool ok = dmPublic->ExecSql(S("SELECT c.ClientName, c.ClientNO, c.ClGrdID, "
                                        "c.CreditDegree, c.Rebate, c.AccountRec, g.MyCode, "
                                        "c.ManName, c.Phone, c.Fax, c.Mobile, c.ImpInfo, "
                                        "c.AccountNo, c.DutiesNo, c.Address, c.Commerce, "
                                        "c.Remark FROM tabClient c LEFT JOIN tabGramCode g ON "
                                        "g.TypeID = ? AND g.RecordID = c.TypeID "
                                        "WHERE c.ID = ?"),
                                      {supplier ? 1 : 0, id}, 1);
    DataQuery& q = dmPublic->qryCom1;
    if (!ok || q.eof())
        return false;
    auto amount = [&q](int field) {
        // A null amount shows as empty text rather than as 0.
        return q.isNull(field) ? QString() : plainNumber(q.money(field));
    };
    QStringList lines;
    lines << S(" ") + party + S("全称：    ") + q.text(0) << S(" 编    号：    ") + q.text(1);
    // Credit grade and credit limit (fields 2 and 3) appear only on a client's card.
    if (!supplier)
        lines << S(" 信誉等级：    ") + q.text(2) << S(" 信誉额度：    ") + amount(3);
    lines << S(" 综合折扣：    ") + q.text(4) << S(" 结 余 款：    ") + amount(5)
          << S(" 类    型：    ") + q.text(6) << S(" 代    表：    ") + q.text(7)
          << S(" 电    话：    ") + q.text(8) << S(" 传    真：    ") + q.text(9)
          << S(" 移动电话：    ") + q.text(10) << S(" 开 户 行：    ") + q.text(11)
          << S(" 帐    号：    ") + q.text(12) << S(" 税    号：    ") + q.text(13)
          << S(" 送货地址：    ") + q.text(14) << S(" 商务地址：    ") + q.text(15)
          << S(" 备    注：    ") + q.text(16);
    // The old card is cleared only once the new one was read, so a failed lookup leaves it in
    // place.
    m_info->clear();
    for (const QString& line : lines)
        appendLine(m_info, line, Qt::black);
    return true;
}

// --- message lines ------------------------------------------------------------

void TfrmSalePrompt::AddLine(const QString& text, const QColor& colour) {
    // Lines accumulate: nothing is cleared here, and the title is always the stock upper-limit
    // heading.
    showPage(InfoPage);
    setTitle(S("       以下为超过库存上限的商品："));
    appendLine(m_info, text, colour);
}

// --- receipt and payment history ---------------------------------------------

bool TfrmSalePrompt::ShowPayProcess(const TPayProcess& record, int kind) {
    // Only kind 1 lists payments; every other kind lists receipts.
    const bool payments = kind == 1;
    showPage(HistoryPage);
    setTitle(S("       以下为") + (payments ? S("付") : S("收")) + S("款过程："));
    const QString statement =
        payments
            ? S("SELECT p.ID, p.PayNo, p.PayDate, p.TotPayIt, s.PayIt FROM tabPay p "
                "JOIN tabPaySub s ON s.PayID = p.ID WHERE s.ComeInID = ? ORDER BY p.ID DESC")
            : S("SELECT r.ID, r.RecNo, r.RecDate, r.TotReceiveIt, s.ReceiveIt FROM tabReceive r "
                "JOIN tabReceiveSub s ON s.RecID = r.ID WHERE s.SaleID = ? ORDER BY r.ID DESC");
    PickList::ListLayout layout;
    layout.columns = {{S("ID"), 0},
                      {payments ? S("付款单号") : S("收款单号"), 120},
                      {payments ? S("付款日期") : S("收款日期"), 85, CellKind::Date},
                      {payments ? S("付款单总金额") : S("收款单总金额"), 110, CellKind::Money},
                      {payments ? S("本次付款") : S("本次收款"), 95, CellKind::Money}};
    bool numeric = false;
    const int id = record.BillID.trimmed().toInt(&numeric);
    auto* model = new PagedQueryModel(dmPublic->acnDB, this);
    // On any failure the new model is dropped and the grid keeps its previous list and model.
    if (!numeric || !model->setQuery(statement, {id}) || !model->fetchAll()) {
        delete model;
        return false;
    }
    applyColumns(m_historyGrid, model, layout);
    // applyColumns has already put the new model on the grid, so the old model is deleted only
    // after the grid stopped using it.
    delete std::exchange(m_historyModel, model);

    // The received amount is what the list shows; texts that are no number
    // and negative amounts count nothing.
    Money received;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVariant value = model->cell(row, 4);
        if (!IsNumberText(value.toString(), true))
            continue;
        // A cell that passes the text check but does not convert adds zero; for amounts 100 and
        // 50.5 the received total is 150.5, shown as "￥150.50".
        received += Money::fromVariant(value).value_or(Money());
    }
    // The caller's ReceivedMoney is discarded; payProcess() reports the sum of the listed rows
    // instead.
    m_payProcess = record;
    m_payProcess.ReceivedMoney = received;
    m_summary->clear();
    // PadRight to 30 characters, with the fixed-pitch summary font, lines the right-hand amounts
    // up in one column.
    appendLine(m_summary,
               S(" 客户：   ") + PadRight(record.ClientName, 30) + S("总 金 额：  ") +
                   moneyText(record.TotalMoney),
               Qt::black);
    appendLine(m_summary,
               S(" 日期：   ") + PadRight(record.BillDate, 30) + S("已收金额：  ") +
                   moneyText(received),
               Qt::black);
    appendLine(m_summary,
               S(" 单号：   ") + PadRight(record.BillNo, 30) + S("已退金额：  ") +
                   moneyText(record.ReturnedMoney),
               Qt::black);
    appendLine(m_summary, S(" 备注：   ") + record.Remark, Qt::black);
    return true;
}

// --- pick lists ---------------------------------------------------------------

void TfrmSalePrompt::applyColumns(FooterGrid* grid, PagedQueryModel* model,
                                  const PickList::ListLayout& shape) {
    QStringList captions;
    for (int i = 0; i < shape.columns.size(); ++i) {
        const PickList::Column& column = shape.columns[i];
        captions.append(column.caption);
        // Number columns use the quantity formatter; every other kind is formatted by its cell
        // kind with two decimals.
        if (column.kind == CellKind::Number)
            model->setCellFormatter(i, m_quantityText);
        else
            model->setCellKind(i, column.kind, 2);
    }
    // The tax rate is a fraction; show it as it is stored.
    if (shape.taxColumn >= 0)
        model->setCellFormatter(shape.taxColumn, [](const QVariant& value) {
            return value.isNull() ? QString()
                                  : plainNumber(Money::fromVariant(value).value_or(Money()));
        });
    // Captions go on the model and old footer summaries are cleared before the grid takes the
    // model, so no footer of the previous list survives.
    model->setCaptions(captions);
    grid->clearSummaries();
    grid->setModel(model);
    for (int i = 0; i < shape.columns.size(); ++i) {
        const int width = shape.columns[i].width;
        // A width of 0 hides the column, a positive width is applied, and a negative width leaves
        // the grid's default width.
        grid->setColumnHidden(i, width == 0);
        if (width > 0)
            grid->setColumnWidth(i, width);
    }
    // The row count stands under the first shown column (the first column holds the hidden ID).
    if (shape.columns.size() > 1)
        grid->setSummary(1, ColumnSummary::count(CountPrefix));
    for (int column : shape.sumColumns)
        grid->setSummary(column,
                         ColumnSummary::sum(shape.columns.value(column).caption + S("为: ")));
    // Widening runs after the summaries are set, so footer texts such as the count line fit in
    // their columns.
    WidenColumnsToFit(grid, [grid](int column) { return grid->footerText(column); });
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, 1));
}

bool TfrmSalePrompt::ShowPickList(int kind, const QString& argument, std::optional<int> warehouse) {
    showPage(PickPage);
    // Kind, argument and warehouse are kept before the layout is checked, so refresh repeats
    // exactly this request.
    m_kind = kind;
    m_argument = argument;
    m_warehouse = warehouse;
    const PickList::ListLayout shape = PickList::listLayout(kind);
    // An unknown kind fails with no warning and leaves the grid as it was.
    if (shape.kind < 0)
        return false;
    setTitle(shape.title);
    m_toolPanel->setVisible(shape.dateRange);
    if (shape.dialogWidth > 0)
        resize(shape.dialogWidth, height());

    // The dates are read from the date inputs even when the panel is hidden.
    PickList::Request request{kind, argument, warehouse, m_from->date(), m_to->date()};
    QString sql;
    QVariantList values;
    auto* model = new PagedQueryModel(dmPublic->acnDB, this);
    // A failed statement, query or fetch warns the user and keeps the previous list and model.
    if (!PickList::statement(request, &sql, &values) || !model->setQuery(sql, values) ||
        !model->fetchAll()) {
        delete model;
        Prompt::warning(S("读取数据失败！"));
        return false;
    }
    applyColumns(m_pickGrid, model, shape);
    delete std::exchange(m_pickModel, model);
    return true;
}

void TfrmSalePrompt::refreshPick() {
    // Reruns the last request with the dates now in the inputs.
    ShowPickList(m_kind, m_argument, m_warehouse);
}

void TfrmSalePrompt::confirm() {
    switch (currentPage()) {
    case PickPage:
        // With no current row the first row is taken.
        takeRow(m_pickGrid,
                m_pickGrid->currentIndex().isValid() ? m_pickGrid->currentIndex().row() : 0);
        return;
    case HistoryPage:
        takeRow(m_historyGrid,
                m_historyGrid->currentIndex().isValid() ? m_historyGrid->currentIndex().row() : 0);
        return;
    default:
        // On the info page OK just cancels.
        reject();
    }
}

void TfrmSalePrompt::takeRow(FooterGrid* grid, int row) {
    PagedQueryModel* model = grid == m_pickGrid ? m_pickModel : m_historyModel;
    const bool history = grid == m_historyGrid;
    const PickList::ListLayout shape =
        PickList::listLayout(history ? PickList::SalesOrder : m_kind);
    // An empty history list always cancels; an empty pick list cancels only when its layout says
    // so, otherwise the dialog stays open.
    if (!model || model->rowCount() == 0) {
        if (history || shape.cancelWhenEmpty)
            reject();
        return;
    }
    // A row outside the model falls back to the first row.
    if (row < 0 || row >= model->rowCount())
        row = 0;
    auto plainText = [model](int row, int column) {
        const QVariant value = model->cell(row, column);
        return value.isNull() ? QString() : value.toString();
    };
    SelID = plainText(row, 0);
    SelNo = plainText(row, 1);
    const QVariant fifth = model->cell(row, 4);
    // History rows always read the fifth column as an amount; pick rows do so only when that
    // column is a Money column, otherwise they take the text the model shows.
    const bool amount = history || shape.columns.value(4).kind == CellKind::Money;
    SelText = amount && !fifth.isNull() ? plainNumber(Money::fromVariant(fifth).value_or(Money()))
                                        : model->cellText(row, 4);
    // Price, tax rate and batch date are set only for pick lists with a price column; otherwise
    // they keep whatever values they held before.
    if (!history && shape.priceColumn >= 0) {
        SelPrice = Money::fromVariant(model->cell(row, shape.priceColumn)).value_or(Money());
        SelTaxRate = model->cell(row, shape.taxColumn).toDouble();
        SelBatDate = CellText::date(model->cell(row, shape.batchDateColumn));
    }
    accept();
}
