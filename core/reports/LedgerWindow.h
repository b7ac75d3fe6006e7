#pragma once

#include "core/widgets/ColumnBand.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/PrintText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>

class ConditionPanel;
class FooterGrid;
class GridPrinter;
class QMenu;
class QToolButton;

// One column of a ledger's statement, in result order.
struct LedgerColumn {
    enum Kind { Text, Money, Quantity, Hidden, Price };
    const char* field;
    QString caption;
    int width = 80;
    Kind kind = Text;
    QString menuText; // its entry in "列可视选择"; empty: none
};

// What a ledger shows under a column.
struct LedgerFooter {
    enum Rule { Count, Sum, Difference };
    int column;
    Rule rule;
    QString mask;                    // the figure's display format; empty: quantities'
    const char* field = nullptr;     // Sum: the summed column
    const char* minus = nullptr;     // Difference: field − minus
    const char* countText = nullptr; // Count: the text with %1 for the number; empty: "合计: %1 项"
};

// The look of a ledger: its columns, which of them carry the signed amount
// and whether the row counts, where the colour of single cells takes over,
// and its footers.
struct LedgerLayout {
    QString caption;
    QList<LedgerColumn> columns;
    int amountColumn = -1;  // signed amount or quantity of the row
    int countedColumn = -1; // 1 when the row counts in the figures
    int cellRuleFrom = -1;  // from here on a cell is red when it is below zero
    int markColumn = -1;    // a row with any text here is red (a reversal mark)
    // Money and quantity cells as plain decimal text ("1250.5": no thousands
    // separators, no fixed places); exporters still take them as numbers in
    // their kind's format, and the footers keep their own formats.
    bool plainFigures = false;
    QList<LedgerFooter> footers;
    int panelLines = 2;
};

// The ledger list's model: rows a page at a time; a row whose amount is
// below zero, or that counts nowhere, is red; from `cellRuleFrom` on a cell
// is red when its own figure is below zero.
class LedgerModel : public PagedQueryModel {
    Q_OBJECT
public:
    LedgerModel(DbConnection& connection, const LedgerLayout& layout, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool isRed(int row, int column) const;

private:
    const LedgerLayout& m_layout;
};

// A statement and its bound values.
struct LedgerStatement {
    QString sql;
    QVariantList values;
    // The same rows without display columns and order, for the footers'
    // aggregate over a long list; empty: the footers sum `sql`.
    QString footerSql;
    QVariantList footerValues;
    // When set, `footerSql` is already summed (one row of figures) and this
    // column of it holds the number of rows the list shows.
    QString footerRowCount;
    // When set, the rows come page by page from the statements it makes: at
    // most `limit` rows from row `offset` on, so a page can be picked before
    // the columns it shows are joined; `sql` is then unused and the footers
    // need `footerSql`.
    std::function<PagedQueryModel::KeyedPage(int offset, int limit)> pages;
    // When set, the first page shows before the footers are read (they sum
    // every row of the period, a million over all time).
    bool footersAfterPage = false;
};

// The frame every detail ledger shares: tool bar, condition panel, the list
// with its footers, the column menu, drill-down on double-click, export
// under the ledger's proposed name, print and preview behind PrinterReady,
// and PDF from the same pages.
class LedgerWindow : public QWidget {
    Q_OBJECT
public:
    LedgerWindow(LedgerLayout layout, QWidget* parent = nullptr);
    ~LedgerWindow() override;

    // "重新计算(F5)": the ledger again with the current conditions.
    virtual void LoadLedger() = 0;
    // "选择查看范围": the filter dialog, then the ledger.
    virtual void ChooseRange() = 0;

    // The drill-down: only with more than one row, on the focused row.
    void tbLocateClick();
    void tbSaveToXlsClick();
    void tbPreviewClick();
    void tbPrintClick();
    // The print pages into a PDF file; false when nothing was written.
    bool SavePdf(const QString& path);
    // Every row of the ledger in memory, read in large pages: each page
    // computes the running balance from the first row again. The footers
    // too, where they were left for after the first page.
    void FetchAllRows();
    // The footers left for after the first page, read now; false when the
    // database refused them (the ledger is then empty, as RunLedger leaves it).
    bool FinishFooters();

    virtual QString ExportName() const = 0;
    virtual QStringList TitleLines() const { return {}; }
    // The title lines as printed; a line listing names is cut only between
    // them. By default TitleLines(), none listing names.
    virtual QList<PrintText::Listing> PrintedTitleLines() const;
    // The page header: the list of names it starts with, which a page may
    // cut after a whole name, then the report's name, which always prints whole.
    virtual QStringList PageHeaderNames() const { return {}; }
    virtual QString ReportName() const { return windowTitle(); }
    QString PageHeader() const {
        return PrintText::Listing{QString(), PageHeaderNames(), ReportName()}.text();
    }

    FooterGrid* grid() const { return m_grid; }
    LedgerModel* model() const { return m_model; }
    ConditionPanel* panel() const { return m_panel; }
    QMenu* columnMenu() const { return m_columnMenu; }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    const LedgerLayout& layoutOf() const { return m_layout; }
    // The text a cell shows, by field name.
    QString cellText(int row, const char* field) const;
    int columnOf(const char* field) const;
    int rowCount() const;

protected:
    // Runs the ledger: its rows, then its footers from one aggregate. A
    // statement the database refuses leaves the ledger empty and is written
    // to the error log; false then.
    bool RunLedger(const LedgerStatement& statement);
    // What a drill-down on a row opens (the right is checked there).
    virtual void Locate(int row) { Q_UNUSED(row); }
    void hideButton(const QString& name);
    // A window whose columns follow a mode it learns after creation: the new
    // caption, columns, footers and condition lines; no rows until it runs.
    void SetLayout(LedgerLayout layout);
    // The bands over the columns that the window shows above the grid, for
    // the printed pages to show them too.
    void setColumnBands(QList<ColumnBand> bands) { m_bands = std::move(bands); }

private:
    void buildColumnMenu();
    // The pages of print, preview and PDF: title lines, page header.
    GridPrinter printJob() const;
    bool loadFooters(const LedgerStatement& statement);
    bool footersRead(const LedgerStatement& statement);

    LedgerLayout m_layout;
    LedgerModel* m_model = nullptr;
    FooterGrid* m_grid = nullptr;
    ConditionPanel* m_panel = nullptr;
    QMenu* m_columnMenu = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    std::optional<LedgerStatement> m_pendingFooters;
    QList<ColumnBand> m_bands;
    // Counts the runs, so a run's late footers never land on a later one.
    int m_runs = 0;
};
