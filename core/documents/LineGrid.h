#pragma once

#include "core/widgets/FooterGrid.h"

#include <QAbstractTableModel>
#include <QStringList>

// Rows of texts as a document window shows its lines.
class LineTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QStringList& captions);
    void setRows(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return m_rows; }
    // The one column the user types into (a count's counted quantity); -1: none.
    void setEditableColumn(int column) { m_editable = column; }
    // Columns whose negative figures show red.
    void setRedWhenNegative(const QList<int>& columns) { m_red = columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed cell is not stored here: the window reads it, updates its line
    // and shows the lines again.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void cellEdited(int row, int column, const QString& text);

private:
    QStringList m_captions;
    QList<QStringList> m_rows;
    int m_editable = -1;
    QList<int> m_red;
};

// The line list of a document window: a read-only grid of the visible lines
// with a footer of texts the window computes (counts and exact sums come from
// the line records, not from the formatted cells).
class LineGrid : public FooterGrid {
    Q_OBJECT
public:
    explicit LineGrid(QWidget* parent = nullptr);

    void setColumns(const QStringList& captions);
    void setRows(const QList<QStringList>& rows);
    // Footer texts by column; every other column's footer is empty.
    void setFooterTexts(const QHash<int, QString>& texts);
    // The colour of the footer's texts (the document windows' totals are blue).
    void setFooterColour(const QColor& colour);
    // Lets the user type into one column; typed texts arrive as cellEdited.
    void setEditableColumn(int column);
    int currentRowIndex() const;
    void setCurrentRowIndex(int row);
    QString cellText(int row, int column) const;
    LineTableModel* lineModel() const { return m_model; }

signals:
    void rowActivated(int row);
    void cellEdited(int row, int column, const QString& text);

private:
    LineTableModel* m_model;
};
