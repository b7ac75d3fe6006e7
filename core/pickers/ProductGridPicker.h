#pragma once

#include "core/pickers/PickerFilter.h"
#include "core/widgets/DropDownEdit.h"

#include <QWidget>

class PagedQueryModel;
class QTableView;

// The drop-down product grids: one read-only grid over the picker's own
// query, fetched a page at a time, searched with SQL as the user types.
// A click or Enter takes the current row and closes the drop-down
// accepting; Esc closes it without a choice.
class ProductGridPicker : public QWidget, public PopupPicker {
    Q_OBJECT
public:
    ~ProductGridPicker() override;

    QTableView* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    // Rows the grid holds now (more may follow as it scrolls).
    int loadedRows() const;
    int currentRow() const;

    // Wide enough for the shown columns.
    QSize sizeHint() const override;

    // PopupPicker
    void search(const QString& text) override;
    QAbstractItemView* listView() const override;
    bool takeCurrent() override;

signals:
    // A row was taken into the public fields.
    void rowTaken();

protected:
    struct Column {
        QString field;   // a column of the table, or a constant
        QString caption; // empty: not shown
        int width = 0;
        QString name = {}; // the result's name when the field is a constant
        QString key() const { return name.isEmpty() ? field : name; }
    };
    struct Layout {
        QString table;
        QList<Column> columns;
        // Each searched from its start; empty when the table has none.
        QString numberField;
        QString nameField;
        QString pinyinField; // the mnemonic code
        // The typed text may stand anywhere in those fields. No index helps
        // such a search: only for pickers over few rows or seldom opened.
        bool anywhere = false;
    };

    explicit ProductGridPicker(QWidget* parent = nullptr);

    // Runs the picker's SELECT with the caller's conditions; on success the
    // first row becomes the current choice. A refused statement leaves the
    // grid empty and tells the user plainly.
    bool load(const Layout& layout, const PickerFilter& filter, bool distinct);
    // Copies a row of the model into the picker's public fields.
    virtual void readRow(int row) = 0;
    QVariant value(int row, const QString& field) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool runQuery(const QString& searchText);
    bool fewRowsMatch(const QString& condition, const QVariantList& values) const;
    int columnOf(const QString& field) const;
    void applyColumns();
    void takeRowAndClose(int row);

    QTableView* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    Layout m_layout;
    PickerFilter m_filter;
    bool m_distinct = false;
};
