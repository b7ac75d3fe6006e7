/*
 * Shows a ledger: a toolbar, a condition panel and a footer grid over a LedgerModel that pages
 * query results from the shared database connection. RunLedger sets the model's query, number
 * kinds, captions and column visibility, then fills the footer either at once or after the first
 * paint. Footer figures come from one aggregate SELECT wrapped around the ledger's own statement.
 * The run counter m_runs ties a deferred footer read to the run that asked for it. Export and
 * printing first complete the footer and fetch every row.
 */
#include "core/reports/LedgerWindow.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"

#include <QAction>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns the UTF-8 literals of the button table and footer texts into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor Red(Qt::red);
const QColor FooterBlue(Qt::blue);

// A NULL cell gives no figure, so it is never coloured red as a negative amount.
std::optional<Money> figure(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return Money::fromVariant(value);
}

} // namespace

LedgerModel::LedgerModel(DbConnection& connection, const LedgerLayout& layout, QObject* parent)
    : PagedQueryModel(connection, parent), m_layout(layout) {}

// Rules are tried in order and the first that applies decides. A non-empty mark column makes the
// whole row red. From cellRuleFrom on, a cell is red only when its own figure is negative.
// Otherwise, a counted flag other than 1 or a negative amount makes the row red. E.g. with
// markColumn -1, cellRuleFrom 3 and column 2, the cell rule is skipped and the counted and amount
// rules decide.
bool LedgerModel::isRed(int row, int column) const {
    if (m_layout.markColumn >= 0 && !cell(row, m_layout.markColumn).toString().isEmpty())
        return true;
    // For columns under the cell rule, the counted and amount rules are never consulted.
    if (m_layout.cellRuleFrom >= 0 && column >= m_layout.cellRuleFrom) {
        const std::optional<Money> value = figure(cell(row, column));
        return value && *value < Money();
    }
    if (m_layout.countedColumn >= 0 && cell(row, m_layout.countedColumn).toInt() != 1)
        return true;
    if (m_layout.amountColumn >= 0) {
        const std::optional<Money> amount = figure(cell(row, m_layout.amountColumn));
        return amount && *amount < Money();
    }
    return false;
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const {
    // Only the foreground colour is taken over; every other role comes from the paged model.
    if (role == Qt::ForegroundRole && index.isValid())
        return isRed(index.row(), index.column()) ? QVariant(Red) : QVariant();
    return PagedQueryModel::data(index, role);
}

LedgerWindow::LedgerWindow(LedgerLayout layout, QWidget* parent)
    : QWidget(parent), m_layout(std::move(layout)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_layout.caption);
    m_model = new LedgerModel(dmPublic->acnDB, m_layout, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    struct Button {
        const char* name;
        const char* text;
        const char* hint;
        std::function<void()> run;
        QKeySequence keys;
    };
    // Each entry gives the object name, text, tooltip, click action and optional shortcut.
    // tbVisible has no action because it opens the column menu instead.
    const Button buttons[] = {
        {"tbRefresh", "重新计算", "重新计算(F5)", [this] { LoadLedger(); }, Qt::Key_F5},
        {"tbQuery", "选择查看范围", "选择查看范围", [this] { ChooseRange(); }, {}},
        {"tbVisible", "列可视选择", "列可视选择", nullptr, {}},
        {"tbLocate", "查看单据", "查看单据", [this] { tbLocateClick(); }, {}},
        {"tbSaveToXls", "Excel", "保存到Excel(Alt+S)", [this] { tbSaveToXlsClick(); },
         Qt::ALT | Qt::Key_S},
        {"tbPreview", "预览", "打印预览(Alt+P)", [this] { tbPreviewClick(); }, Qt::ALT | Qt::Key_P},
        {"tbPrint", "打印", "打印(Ctrl+P)", [this] { tbPrintClick(); }, Qt::CTRL | Qt::Key_P},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(S(b.text));
        button->setToolTip(S(b.hint));
        button->setAutoRaise(true);
        bar->addWidget(button);
        // Buttons are kept by object name, so button() and hideButton find them later.
        m_buttons.insert(button->objectName(), button);
        if (!b.run)
            continue;
        connect(button, &QToolButton::clicked, this, b.run);
        // The shortcut lives on its own action, scoped to this window and its children, so the
        // same keys in another window do not clash.
        if (!b.keys.isEmpty()) {
            auto* action = new QAction(S(b.hint), this);
            action->setShortcut(b.keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(action, &QAction::triggered, this, b.run);
            addAction(action);
        }
    }
    bar->addStretch(1);
    m_columnMenu = new QMenu(this);
    button(QStringLiteral("tbVisible"))->setMenu(m_columnMenu);
    // InstantPopup opens the column menu on a plain click, since this button has no click action.
    button(QStringLiteral("tbVisible"))->setPopupMode(QToolButton::InstantPopup);
    outer->addLayout(bar);

    m_panel = new ConditionPanel(m_layout.panelLines, this);
    outer->addWidget(m_panel);

    m_grid = new FooterGrid(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Both text roles of the footer's palette are set to blue.
    QPalette footerText = m_grid->footer()->palette();
    footerText.setColor(QPalette::ButtonText, FooterBlue);
    footerText.setColor(QPalette::WindowText, FooterBlue);
    m_grid->footer()->setPalette(footerText);
    outer->addWidget(m_grid, 1);
    // A double click locates the row's document, as the tbLocate button does.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { tbLocateClick(); });
    buildColumnMenu();
    resize(900, 520);
}

LedgerWindow::~LedgerWindow() = default;

void LedgerWindow::hideButton(const QString& name) {
    if (QToolButton* b = button(name))
        b->hide();
}

void LedgerWindow::SetLayout(LedgerLayout layout) {
    // The old line count is kept so the panel is rebuilt only when the new layout needs a
    // different number of lines.
    const int lines = m_layout.panelLines;
    m_layout = std::move(layout);
    setWindowTitle(m_layout.caption);
    m_model->clear();
    m_model->clearFormats();
    m_grid->clearSummaries();
    m_grid->clearSummaryValues();
    if (m_layout.panelLines != lines) {
        auto* fresh = new ConditionPanel(m_layout.panelLines, this);
        // The new panel takes over whether the old one was showing.
        fresh->setVisible(m_panel->isVisibleTo(this));
        // replaceWidget returns the old layout item, which is deleted here; the old panel widget
        // is deleted on the next line.
        delete this->layout()->replaceWidget(m_panel, fresh);
        delete m_panel;
        m_panel = fresh;
    }
    buildColumnMenu();
}

void LedgerWindow::buildColumnMenu() {
    // Columns without menuText get no entry and cannot be hidden by the user. Each entry starts
    // checked and toggles its column by index.
    m_columnMenu->clear();
    for (int column = 0; column < m_layout.columns.size(); ++column) {
        const LedgerColumn& c = m_layout.columns[column];
        if (c.menuText.isEmpty())
            continue;
        QAction* item = m_columnMenu->addAction(c.menuText);
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, this,
                [this, column](bool shown) { m_grid->setColumnHidden(column, !shown); });
    }
}

// Fields are compared as C strings; the result is -1 when the layout has no such field.
int LedgerWindow::columnOf(const char* field) const {
    for (int i = 0; i < m_layout.columns.size(); ++i)
        if (qstrcmp(m_layout.columns[i].field, field) == 0)
            return i;
    return -1;
}

QString LedgerWindow::cellText(int row, const char* field) const {
    const int column = columnOf(field);
    return column < 0 ? QString() : m_model->index(row, column).data().toString();
}

int LedgerWindow::rowCount() const {
    return m_model->rowCount();
}

bool LedgerWindow::RunLedger(const LedgerStatement& statement) {
    // Each run gets a new number, so a deferred footer read from an earlier run sees a mismatch
    // and does nothing.
    const int run = ++m_runs;
    // Any footer still waiting from the previous run is dropped.
    m_pendingFooters.reset();
    m_grid->clearSummaries();
    m_grid->clearSummaryValues();
    m_model->clearFormats();
    // A keyed query asks for pages by offset. The first page (no last row) starts at 0, later ones
    // at the number of rows already held, each asking pageSize()+1 rows. With a page size of 100
    // and 200 rows held, the next call asks for 101 rows from 200.
    const bool ran =
        statement.pages
            ? m_model->setKeyedQuery([this, pages = statement.pages](const QVariantList& last) {
                  // Pages follow the rows held; the model reads one row past
                  // a page to know whether more follow.
                  return pages(last.isEmpty() ? 0 : m_model->rowCount(), m_model->pageSize() + 1);
              })
            : m_model->setQuery(statement.sql, statement.values);
    if (!ran) {
        // An empty ledger, never a partial one that would read as true figures.
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + m_model->statement());
        m_model->clear();
        return false;
    }
    QStringList captions;
    for (int column = 0; column < m_layout.columns.size(); ++column) {
        const LedgerColumn& c = m_layout.columns[column];
        captions << c.caption;
        // Number kinds set how money, quantity and price columns display. With plainFigures, money
        // and quantity columns then switch to plain number text.
        if (c.kind == LedgerColumn::Money)
            m_model->setNumberKind(column, NumberKind::Money);
        else if (c.kind == LedgerColumn::Quantity)
            m_model->setNumberKind(column, NumberKind::Quantity);
        else if (c.kind == LedgerColumn::Price)
            m_model->setNumberKind(column, NumberKind::Price);
        if (m_layout.plainFigures &&
            (c.kind == LedgerColumn::Money || c.kind == LedgerColumn::Quantity))
            m_model->setCellFormatter(column, CellText::plainNumber);
    }
    m_model->setCaptions(captions);
    for (int column = 0; column < m_layout.columns.size(); ++column) {
        const LedgerColumn& c = m_layout.columns[column];
        // A column the user unticked stays hidden across reruns; its menu entry is matched by
        // text.
        const bool chosenHidden = [&] {
            for (QAction* item : m_columnMenu->actions())
                if (!c.menuText.isEmpty() && item->text() == c.menuText && !item->isChecked())
                    return true;
            return false;
        }();
        m_grid->setColumnHidden(column, c.kind == LedgerColumn::Hidden || chosenHidden);
        // Hidden columns keep whatever width they had.
        if (c.kind != LedgerColumn::Hidden)
            m_grid->setColumnWidth(column, c.width);
    }
    // With footersAfterPage, the statement is kept and the footer query waits until the grid has
    // painted, so the first page shows before the aggregate runs. Columns are widened now for the
    // current footer text.
    if (statement.footersAfterPage) {
        m_pendingFooters = statement;
        m_grid->readFootersAfterPaint([this, run] {
            if (run == m_runs)
                FinishFooters();
        });
        WidenColumnsToFit(m_grid, [this](int column) { return m_grid->footerText(column); });
        return true;
    }
    return footersRead(statement);
}

bool LedgerWindow::FinishFooters() {
    // Nothing pending, because footers were already read or never deferred, counts as success.
    if (!m_pendingFooters)
        return true;
    // The pending statement is taken and cleared before reading, so a second call does not read
    // the footer twice.
    const LedgerStatement statement = std::move(*m_pendingFooters);
    m_pendingFooters.reset();
    return footersRead(statement);
}

bool LedgerWindow::footersRead(const LedgerStatement& statement) {
    // A failed footer clears the rows too, so no ledger is shown without its totals.
    if (!loadFooters(statement)) {
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + m_model->statement());
        m_model->clear();
        m_grid->clearSummaries();
        return false;
    }
    // The listed widths are the least a column gets: no date, number or count is cut.
    WidenColumnsToFit(m_grid, [this](int column) { return m_grid->footerText(column); });
    return true;
}

bool LedgerWindow::loadFooters(const LedgerStatement& statement) {
    // A list without footers is not read a second time only to count it.
    if (m_layout.footers.isEmpty()) {
        m_grid->refreshFooter();
        return true;
    }
    // Every figure of the footer from one aggregate over the whole ledger,
    // counting only the rows that count.
    QStringList parts{statement.footerRowCount.isEmpty()
                          ? QStringLiteral("COUNT(*)")
                          : QStringLiteral("COALESCE(SUM(") + statement.footerRowCount +
                                QStringLiteral("), 0)")};
    // With a counted column, sums take only rows where it equals 1, the same rows isRed leaves
    // uncoloured under that rule.
    const QString counted =
        m_layout.countedColumn >= 0
            ? QString::fromLatin1(m_layout.columns[m_layout.countedColumn].field)
            : QString();
    // For field Amt and counted column Flag this gives "COALESCE(SUM(CASE WHEN Flag = 1 THEN Amt
    // END), 0)"; without a counted column it gives "COALESCE(SUM(Amt), 0)". COALESCE turns the
    // NULL sum of an empty ledger into 0.
    auto sumOf = [&](const char* field) -> QString {
        const QString column = QString::fromLatin1(field);
        if (counted.isEmpty())
            return QStringLiteral("COALESCE(SUM(") + column + QStringLiteral("), 0)");
        return QStringLiteral("COALESCE(SUM(CASE WHEN ") + counted + QStringLiteral(" = 1 THEN ") +
               column + QStringLiteral(" END), 0)");
    };
    // The count is always part 0; Sum and Difference footers each add one part after it, in footer
    // order, and other footers add none.
    for (const LedgerFooter& footer : m_layout.footers) {
        if (footer.rule == LedgerFooter::Sum)
            parts << sumOf(footer.field);
        else if (footer.rule == LedgerFooter::Difference)
            parts << sumOf(footer.field) + QStringLiteral(" - ") + sumOf(footer.minus);
    }
    // A statement may bring its own footer source and values; otherwise the footer aggregates over
    // the ledger statement, wrapped as subquery q.
    const bool own = !statement.footerSql.isEmpty();
    const QString& source = own ? statement.footerSql : statement.sql;
    const QVariantList& values = own ? statement.footerValues : statement.values;
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                                  QStringLiteral(" FROM (") + source + QStringLiteral(") q"),
                              values, 1) ||
        query.eof())
        return false;
    // Parts after column 0 are read in footer order, and only non-Count footers advance the index.
    // E.g. footers Count, Sum A and Difference B-C read columns 0, 1 and 2.
    int field = 1;
    for (const LedgerFooter& footer : m_layout.footers) {
        QString text;
        // A Count footer shows column 0 in its own text or the default one, with %1 replaced by
        // the count.
        if (footer.rule == LedgerFooter::Count)
            text = (footer.countText ? S(footer.countText) : S("合计: %1 项")).arg(query.int64(0));
        else
            // A footer without a format of its own sums quantities.
            text = DisplayFormat::format(footer.mask.isEmpty() ? QtyFormat : footer.mask,
                                         query.money(field++));
        // Each footer's text goes to its own grid column.
        m_grid->setSummary(footer.column, ColumnSummary::fixed(text));
    }
    m_grid->refreshFooter();
    return true;
}

void LedgerWindow::tbLocateClick() {
    // With one row or none, nothing is located.
    if (m_model->rowCount() <= 1)
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    Locate(current.row());
}

void LedgerWindow::FetchAllRows() {
    // A deferred footer is read first, so output carries its totals.
    FinishFooters();
    // Rows are fetched in pages of 50000, and the screen page size is put back afterwards so later
    // scrolling fetches as before.
    const int screenPage = m_model->pageSize();
    m_model->setPageSize(50000);
    m_model->fetchAll();
    m_model->setPageSize(screenPage);
}

void LedgerWindow::tbSaveToXlsClick() {
    FetchAllRows();
    GridExporter::saveAsNamed(*m_grid, ExportName(), windowTitle(), this);
}

QList<PrintText::Listing> LedgerWindow::PrintedTitleLines() const {
    QList<PrintText::Listing> lines;
    for (const QString& line : TitleLines())
        lines << PrintText::Listing{line, {}, {}};
    return lines;
}

GridPrinter LedgerWindow::printJob() const {
    // Each print job is built fresh from the grid, with title lines, page header, report bands and
    // title font.
    GridPrinter job(*m_grid, {});
    job.setTitleLines(PrintedTitleLines());
    job.setPageHeader(PageHeaderNames(), ReportName());
    job.setBands(m_bands);
    // The report title in the printer's Song face, 9 points.
    QFont title;
    title.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    title.setPointSize(9);
    job.setTitleFont(title);
    return job;
}

void LedgerWindow::tbPreviewClick() {
    // Nothing is fetched when no printer is ready.
    if (!PrinterReady())
        return;
    FetchAllRows();
    printJob().showPreview(PageHeader(), this);
}

void LedgerWindow::tbPrintClick() {
    if (!PrinterReady())
        return;
    FetchAllRows();
    printJob().printToDefault(windowTitle());
}

bool LedgerWindow::SavePdf(const QString& path) {
    // Rows and footers are completed first, as for printing, and the writer's result is returned.
    FetchAllRows();
    return printJob().writePdf(path, windowTitle());
}
