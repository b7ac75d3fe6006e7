#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <QSet>
#include <QSortFilterProxyModel>

class FooterGrid;
class GroupBands;
class QLabel;
class QToolButton;

// The rows of a pick list and their ticks ("1" ticked, "0" not), in the
// order the statement gave them; the tick column is the last one.
class PickRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(const QStringList& captions, QList<QVariantList> rows);
    bool ticked(int row) const { return m_ticks.value(row); }
    void setTicked(int row, bool ticked);
    int tickColumn() const { return int(m_captions.size()); }
    QVariant value(int row, int column) const { return m_rows.value(row).value(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QList<QVariantList> m_rows;
    QList<bool> m_ticks;
};

// The pick list's rows as the grid shows them: only the rows whose values
// pass the grid's own filter, grouped columns first in the order (groups stay
// ascending whichever way the user sorts inside them).
class PickRowsView : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setGroupColumns(const QList<int>& columns);
    const QList<int>& groupColumns() const { return m_groups; }
    // The shown text a row must have in a column (empty: no filter there).
    void setColumnFilter(int column, const QStringList& values);
    QStringList columnFilter(int column) const;
    bool isFiltered() const { return !m_filters.isEmpty(); }
    QList<int> filteredColumns() const;
    // Whether the filter shows a row of the list.
    bool passes(int sourceRow) const { return filterAcceptsRow(sourceRow, {}); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QList<int> m_groups;
    QHash<int, QSet<QString>> m_filters;
};

// "选择商品" … "选择商户": the records of one kind with a tick column; the
// ticked rows come back as IDs and names. Modal; the caller creates it, calls
// ShowList, runs it and reads the results after OK.
class TfrmQryShow : public QDialog {
    Q_OBJECT
public:
    enum Kind { Products = 0, Places = 1, Suppliers = 2, Clients = 3, Accounts = 4, Merchants = 5 };

    explicit TfrmQryShow(QWidget* parent = nullptr);

    // Kinds 5, 6 and 7 (the filter dialog's second product and client
    // buttons and its merchant button) mean products, clients and merchants.
    static int MappedKind(int kind);
    // Lists the records of the kind; a failing statement leaves the list empty.
    void ShowList(int kind, bool multiSelect);

    // "确定提交": collects the ticked rows in the order shown and closes with OK.
    void tbSumbitClick();
    void CollectChosen();
    // "设置选择标志": inverts the tick of every selected row.
    void tbSetSelClick();
    // A double-click: inverts the focused row's tick; single-select keeps at
    // most one row ticked.
    void ToggleRow(int viewRow);
    void tbSaveToXlsClick();
    void tbPreviewClick();
    void tbPrintClick();

    // "3,7,12" and "'A','B'", as the Part's callers read them.
    QString ChosenIDs;
    QString ChosenNames;
    // The same, typed: names as they are stored.
    QList<qint64> chosenIds() const { return m_chosenIds; }
    QStringList chosenNameList() const { return m_chosenNames; }

    int kind() const { return m_kind; }
    bool multiSelect() const { return m_multi; }
    FooterGrid* grid() const { return m_grid; }
    PickRowsModel* rows() const { return m_rows; }
    PickRowsView* sorted() const { return m_sorted; }
    QToolButton* button(const QString& name) const;
    // The shown row holding a record, -1 when absent.
    int viewRowOf(qint64 id) const;

    // The group panel: the grid's rows grouped by these columns, each group
    // headed by its values and its count ("记录为: 2; ").
    void SetGroupColumns(const QList<int>& columns);
    QWidget* groupPanel() const { return m_groupPanel; }
    QString groupPanelText() const;
    // The band above a shown row, empty when the row continues its group.
    QString GroupBandText(int viewRow) const;
    // The grid's own filter: a column's shown text must be one of `values`.
    void SetColumnFilter(int column, const QStringList& values);
    // The texts a column's filter offers: every distinct value, sorted.
    QStringList DistinctValues(int column) const;
    QWidget* filterPanel() const { return m_filterPanel; }
    QString filterPanelText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every product type's name by its ID as a product keeps it.
    static QHash<QString, QString> TypeNames();
    void showHeaderMenu(const QPoint& at);
    // Counts the shown rows of every group and redraws the bands.
    void refreshGroups();
    void refreshFilterPanel();

    FooterGrid* m_grid = nullptr;
    PickRowsModel* m_rows = nullptr;
    PickRowsView* m_sorted = nullptr;
    GroupBands* m_bands = nullptr;
    QWidget* m_groupPanel = nullptr;
    QLabel* m_groupLabel = nullptr;
    QWidget* m_filterPanel = nullptr;
    QLabel* m_filterLabel = nullptr;
    int m_draggedSection = -1;
    QList<QToolButton*> m_buttons;
    int m_kind = 0;
    bool m_multi = true;
    QList<qint64> m_chosenIds;
    QStringList m_chosenNames;
};
