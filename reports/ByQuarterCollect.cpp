/*
 * Lays out, for a range of whole years typed into two four-digit fields, every product with one
 * money column per quarter, filled by a single statement that a PagedQueryModel runs and a
 * FooterGrid shows. Recalculate builds the captions, the per-quarter pivot and the
 * quarter-numbering CASE together in one loop, so caption n, column n and quarter n always line
 * up. It then loads the model and rebuilds the column-visibility menu from the same captions. The
 * event filter keeps the year fields to ASCII digits, and F5, Alt+P and Ctrl+P reach
 * recalculation, preview and printing through shortcuts that work anywhere in the window.
 */
#include "reports/ByQuarterCollect.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns the UTF-8 literals used for captions and messages into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The four leading columns before the quarter columns; the ID column is hidden but keeps each
// row's product key.
const QStringList FixedCaptions{QStringLiteral("ID"), S("产品编号"), S("产品名称"), S("规格")};
// Widths for those four columns; ID is 0 because it is hidden.
const int FixedWidths[] = {0, 70, 90, 90};
// The most years one list lays out: a column a quarter, and one statement
// with a sum and a bound date a quarter, which no database takes for many
// hundred years (PostgreSQL's columns end at 1664).
constexpr int MostYears = 100;

} // namespace

TfrmByQuarterCollect::TfrmByQuarterCollect(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(S("frmByQuarterCollect"));
    setWindowTitle(S("商品按季销售汇总"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    // A button with no run, like the column menu's, gets no click handler and no shortcut.
    auto addButton = [&](const char* name, const char* text, const char* hint,
                         std::function<void()> run, QKeySequence keys) {
        auto* button = new QToolButton(this);
        button->setObjectName(S(name));
        button->setText(S(text));
        button->setToolTip(S(hint));
        button->setAutoRaise(true);
        bar->addWidget(button);
        if (run) {
            connect(button, &QToolButton::clicked, this, run);
            auto* action = new QAction(S(hint), this);
            action->setShortcut(keys);
            // The shortcut fires only while focus is inside this window, so several report windows
            // open at once do not share one key.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(action, &QAction::triggered, this, run);
            addAction(action);
        }
        return button;
    };
    addButton(
        "tbRefresh", "重新计算", "重新计算(F5)", [this] { Recalculate(); }, Qt::Key_F5);
    QToolButton* visible = addButton("tbVisible", "列可视选择", "列可视选择", nullptr, {});
    PmVisible = new QMenu(this);
    visible->setMenu(PmVisible);
    visible->setPopupMode(QToolButton::InstantPopup);
    addButton(
        "tbPreview", "预览", "打印预览(Alt+P)", [this] { tbPreviewClick(); }, Qt::ALT | Qt::Key_P);
    addButton(
        "tbPrint", "打印", "打印(Ctrl+P)", [this] { tbPrintClick(); }, Qt::CTRL | Qt::Key_P);
    const QString year = QString::number(QDate::currentDate().year());
    // Both fields start on the current year, so the first Recalculate from the constructor covers
    // this year alone.
    auto yearField = [&](const char* name) {
        auto* edit = new QLineEdit(year, this);
        edit->setObjectName(S(name));
        edit->setMaxLength(4);
        edit->setFixedWidth(60);
        edit->installEventFilter(this);
        return edit;
    };
    bar->addWidget(new QLabel(S("　时间从："), this));
    edtFrom = yearField("edtFrom");
    bar->addWidget(edtFrom);
    bar->addWidget(new QLabel(S("年　到"), this));
    edtTo = yearField("edtTo");
    bar->addWidget(edtTo);
    bar->addWidget(new QLabel(S("年"), this));
    bar->addStretch(1);
    outer->addLayout(bar);

    m_model = new PagedQueryModel(dmPublic->acnDB, this);
    // One row a product: read whole, so no scrolling runs the grouped
    // statement again.
    m_model->setPageSize(100000);
    m_grid = new FooterGrid(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    QPalette colours = m_grid->palette();
    colours.setColor(QPalette::Base, QColor(255, 255, 236));
    m_grid->setPalette(colours);
    outer->addWidget(m_grid, 1);
    resize(900, 520);
    // Runs once at build time so the window opens filled.
    Recalculate();
}

bool TfrmByQuarterCollect::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the two year fields are screened; everything else goes to the base
    // filter.
    if ((watched == edtFrom || watched == edtTo) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only digits are typed; other keys that type something, Backspace
        // among them, are refused. Moving and selecting still work.
        if (!text.isEmpty() &&
            !(text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmByQuarterCollect::Recalculate() {
    const QString fromText = edtFrom->text();
    const QString toText = edtTo->text();
    // Four-digit texts compare as strings in the same order as numbers (2019 < 2023), so no
    // conversion is needed to spot an end before the start.
    if (fromText.size() != 4 || toText.size() != 4 || toText < fromText)
        return false;
    const int first = fromText.toInt();
    const int last = toText.toInt();
    // 2000 to 2099 is exactly 100 years and runs; 2000 to 2100 is refused.
    if (last - first + 1 > MostYears) {
        Prompt::warning(S("年份范围过大：一次最多统计 %1 年，请缩小年份范围。").arg(MostYears));
        return false;
    }
    // Set only after the early returns, and every later path reaches restoreOverrideCursor at the
    // end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList captions = FixedCaptions;
    QStringList pivot;
    QStringList columns;
    // Each bill's quarter from its day against the bound quarter starts: 1
    // for the first quarter of the range, up to 4 a year. Plain comparisons,
    // no function per row, so PostgreSQL may share the work among workers.
    QString quarterOf = QStringLiteral("CASE");
    QVariantList billValues;
    int quarter = 0;
    // For 2023 to 2024 there are eight quarters. Quarter 2 adds WHEN s.SaleTime < ? THEN 1, bound
    // to 2023-04-01, and quarter 5 adds THEN 4, bound to 2024-01-01. The ELSE gives 8, so a bill
    // dated 2024-02-10 passes the first four bounds and gets 5.
    for (int y = first; y <= last; ++y)
        for (int q = 1; q <= 4; ++q) {
            ++quarter;
            captions << QString::number(y) + S("年") + QString::number(q) + S("季度");
            pivot << QStringLiteral("SUM(CASE WHEN g.Quarter = %1 THEN g.Amount END) AS Q%1")
                         .arg(quarter);
            columns << QStringLiteral("COALESCE(t.Q%1, 0)").arg(quarter);
            // The first quarter needs no bound of its own: anything before the second quarter's
            // start is quarter 1.
            if (quarter > 1) {
                quarterOf += QStringLiteral(" WHEN s.SaleTime < ? THEN %1").arg(quarter - 1);
                // Month 3q-2 is the quarter's first month: 1, 4, 7 or 10.
                billValues << QDate(y, 3 * q - 2, 1);
            }
        }
    quarterOf += QStringLiteral(" ELSE %1 END").arg(quarter);
    // Appended after the CASE values because the WHERE placeholders come after the CASE in the
    // text. The range is whole years with the end excluded, for example 2023-01-01 up to
    // 2025-01-01.
    billValues << QDate(first, 1, 1) << QDate(last + 1, 1, 1);
    const QString bills = QStringLiteral("SELECT s.SaleID, ") + quarterOf +
                          QStringLiteral(" AS Quarter FROM tabSales s WHERE ") +
                          ReportSql::counted(QStringLiteral("s")) +
                          QStringLiteral(" AND s.SaleTime >= ? AND s.SaleTime < ?");
    // The counted bills of the years and their lines by the line index,
    // summed per product and quarter (one sort of the lines), then laid out a
    // column a quarter over that small result, every product listed by its
    // key.
    QVariantList values;
    const QString lines =
        ReportSql::saleLinesOfBillRows(bills, billValues, {QStringLiteral("Quarter")}, values);
    // COALESCE turns a quarter in which a product sold nothing, or a product that never sold, into
    // 0; the LEFT JOIN keeps such products in the list.
    const QString sql =
        QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName, p.specs, ") +
        columns.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM tabProduct p LEFT JOIN (SELECT g.ProductID, ") +
        pivot.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM (SELECT l.ProductID, l.Quarter, SUM(l.Amount) AS Amount FROM (") +
        lines +
        QStringLiteral(") l GROUP BY l.ProductID, l.Quarter) g GROUP BY g.ProductID) t ON "
                       "t.ProductID = p.ID ORDER BY p.ID");
    // Formats and footers of the last run are cleared before the new query, so a failed run shows
    // none of them.
    m_model->clearFormats();
    m_grid->clearSummaries();
    const bool ran = m_model->setQuery(sql, values);
    if (!ran) {
        // An empty list, never figures that would read as true.
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + sql);
        m_model->clear();
    } else {
        m_model->setCaptions(captions);
        // Only the quarter columns are formatted as money; the four fixed columns keep their own
        // text.
        for (int column = FixedCaptions.size(); column < captions.size(); ++column)
            m_model->setNumberKind(column, NumberKind::Money);
        for (int column = 0; column < captions.size(); ++column) {
            m_grid->setColumnHidden(column, column == 0);
            // Columns past the fixed four start at 80 and may widen below to fit their footers.
            m_grid->setColumnWidth(column, column < 4 ? FixedWidths[column] : 80);
        }
        // The count under the product number is the number of products listed, sold or not.
        m_grid->setSummary(
            1, ColumnSummary::fixed(S("合计: ") + QString::number(m_model->rowCount()) + S(" 项")));
        m_grid->refreshFooter();
        WidenColumnsToFit(m_grid, [this](int column) { return m_grid->footerText(column); });
    }
    // After a failure the menu is emptied, since no column names remain to offer.
    buildChooser(ran ? captions : QStringList{});
    QApplication::restoreOverrideCursor();
    return ran;
}

void TfrmByQuarterCollect::buildChooser(const QStringList& captions) {
    PmVisible->clear();
    // Starts at 1 so the hidden ID column never gets an entry; each entry's toggle shows or hides
    // the column of the same index.
    for (int column = 1; column < captions.size(); ++column) {
        QAction* item = PmVisible->addAction(captions[column]);
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, this,
                [this, column](bool shown) { m_grid->setColumnHidden(column, !shown); });
    }
}

int TfrmByQuarterCollect::columnOf(const QString& caption) const {
    // Matches the shown header exactly, such as 2024年1季度, and returns the first such column.
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (m_model->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

void TfrmByQuarterCollect::tbPreviewClick() {
    // Preview and print run only when PrinterReady answers true.
    if (PrinterReady())
        GridPrinter::previewCaptioned(*m_grid, windowTitle(), this);
}

void TfrmByQuarterCollect::tbPrintClick() {
    if (PrinterReady())
        GridPrinter::printCaptioned(*m_grid, windowTitle());
}
