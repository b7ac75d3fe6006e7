#pragma once

#include "masterdata/DBTabModes.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class GroupBands;
class FooterGrid;
class PagedQueryModel;
class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

// "TfrmDBTab": the generic list window. One class shows some sixty lists
// (master tables, journals of every document kind, their filtered twins,
// summaries, the reversal journal and the operation log), chosen by its mode.
// A journal shows the lines of the focused document in a detail grid below.
//
// The editor, filter, reversal and special-price calls live in files of
// their own (DBTab*Call.cpp), filled by the windows they open.
class TfrmDBTab : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDBTab(QWidget* parent = nullptr);
    ~TfrmDBTab() override;

    int Mode = 0;
    QStringList PayModeNames;
    QStringList InvoiceTypeNames;

    // Switches to a mode and loads it. Every caller but the filter dialog
    // passes an empty filter; a non-empty text without values is refused
    // (nothing typed may reach a statement unbound).
    Q_INVOKABLE void LoadMode(int mode, const QString& filter);
    // The filter dialog's form: a condition text "WHERE ..." with "?" markers
    // and the values they bind, in order.
    Q_INVOKABLE void LoadMode(int mode, const QString& condition, const QVariantList& values);
    // Opens the filter dialog on a page (the main window's query menu).
    Q_INVOKABLE void ShowQuery(int page);
    // Reloads the list as it stands (mode, dates, filter) and moves to the row
    // whose key is `id`, reading only the page around it; an empty ID, or one
    // the list lacks, moves to the last row.
    Q_INVOKABLE void ReloadAndLocate(const QString& id);
    // Reloads the list as it stands and stays on the row of that position.
    void ReloadAt(int row);
    // Loads the detail grid for the focused row.
    void LoadDetail(int mode);

    // Commands of the tool bar and keys.
    void tb1_addClick();  // new record (Alt+A)
    void tb1_editClick(); // edit the current record (Alt+E)
    void tb1_delClick();  // delete (Del)
    void tbRefreshClick();
    void tbLocateClick(); // jump, also a double-click on a row
    void N1Click(int page);
    void tbSaveToXlsClick();
    void tbPreviewClick();
    void tbPrintClick();
    void tbStrikeClick();  // red-ink reversal (its own file)
    void btnRebateClick(); // a supplier's special prices (its own file)
    bool HasLocateRight() const;

    // Opens the record editor for the current row or a new record (its own file).
    void OpenEditor(bool isNew);

    // The current row, as the calls read it.
    bool HasCurrentRow() const;
    int CurrentRow() const;
    // The stored value of the current row under a column caption (hidden ones too).
    QVariant CurrentValue(const QString& caption) const;
    QString CurrentText(const QString& caption) const;
    // The key of the current row ("-1" without one).
    QString CurrentKey() const;
    // The current row's bill-number column of a journal.
    QString GetRowBillNo() const;
    QString Caption() const { return m_caption; }
    const ModeDef& Definition() const { return m_def; }

    // Header filters of modes 7, 8 and 30: the shown rows' value of a column
    // must be one of `values` (empty: no filter on that column).
    void SetHeaderFilter(int column, const QStringList& values);
    QStringList HeaderFilterValues(int column) const;
    // Distinct values of a column over the whole list (the filter's choices).
    QStringList DistinctValues(int column) const;
    // Group panel of mode 30: rows ordered by the grouped columns first.
    void SetGroupColumns(const QList<int>& columns);
    QList<int> GroupColumns() const { return m_groupColumns; }
    // The band drawn above a row of a grouped list (empty within a group).
    QString GroupBandText(int row) const;

    // The parts a test or a call reaches.
    FooterGrid* mainGrid() const { return m_main; }
    FooterGrid* detailGrid() const { return m_detail; }
    PagedQueryModel* mainModel() const { return m_mainModel; }
    PagedQueryModel* detailModel() const { return m_detailModel; }
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QWidget* plTime = nullptr;
    QSplitter* splitter() const { return m_splitter; }
    QWidget* groupPanel() const { return m_groupPanel; }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QAction* command(const QString& name) const { return m_commands.value(name); }
    QMenu* columnMenu() const { return m_columnMenu; }
    bool DetailLoaded = true;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint);
    void addCommand(const QString& name, const QKeySequence& keys, void (TfrmDBTab::*run)());
    void loadCodeLists();
    void setUpToolBar();
    void setUpQueryButton();
    bool runList();
    void buildColumnMenu();
    void loadFooters();
    void rowClicked();
    QString headerFilterCondition(QVariantList* values) const;
    static void widenForFooter(FooterGrid& grid, int column);
    int columnOfCaption(const QString& caption) const;

    ModeDef m_def;
    QString m_caption;
    QString m_filter;
    QVariantList m_filterValues;
    QString m_lastStatement;
    QVariantList m_lastValues;
    QHash<int, QStringList> m_headerFilters;
    QList<int> m_groupColumns;
    bool m_choosingFirstRow = false;
    GroupBands* m_bands = nullptr;
    FooterGrid* m_main = nullptr;
    FooterGrid* m_detail = nullptr;
    PagedQueryModel* m_mainModel = nullptr;
    PagedQueryModel* m_detailModel = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_groupPanel = nullptr;
    QLabel* m_groupLabel = nullptr;
    QMenu* m_columnMenu = nullptr;
    QMenu* m_queryMenu = nullptr;
    GridDesign m_detailDesign;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QAction*> m_commands;
};
