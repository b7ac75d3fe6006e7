#pragma once

#include <QStringList>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QTableView;
class QWidget;

// Prints the rows of a grid on pages: the title lines on the first page, the
// column headers on every page, the visible columns in their on-screen
// proportions scaled to the page width, each cell with its model's text and
// alignment. Any grid of the program can be handed in.
class GridPrinter {
public:
    GridPrinter(const QTableView& grid, QStringList titleLines);

    // Renders on the device's pages; answers the number of pages, 0 when the
    // device could not be painted on.
    int print(QPagedPaintDevice& device) const;

    // The print preview of the grid (through the modal runner).
    static void preview(const QTableView& grid, const QStringList& titleLines,
                        QWidget* parent = nullptr);

private:
    struct Column {
        int logical;
        double width;
    };
    QList<Column> columns() const;
    void paintHeader(QPainter& painter, const QList<Column>& columns, double scale, int top,
                     int height) const;
    void paintRow(QPainter& painter, const QList<Column>& columns, double scale, int row, int top,
                  int height) const;

    const QTableView& m_grid;
    QStringList m_titleLines;
};
