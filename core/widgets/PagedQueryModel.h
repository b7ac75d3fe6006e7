#pragma once

#include "core/platform/DisplayFormats.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class DbConnection;

// How a column's values are shown; the raw value stays readable through
// Qt::EditRole (footers sum that).
enum class CellKind { Text, Date, DateTime, Money, Number };

// Extra roles the grid toolkit reads from any model.
namespace GridRole {
// The display mask of a column shown in a number format in force (price,
// quantity or money): the exporter writes such cells as numbers in it.
inline constexpr int NumberMask = Qt::UserRole + 41;
} // namespace GridRole

// A read-only table over one SELECT on its own query, fetched a page at a
// time as a view scrolls (canFetchMore / fetchMore), so a list of a hundred
// thousand rows opens as fast as one of a hundred. The statement must order
// its rows completely (end its ORDER BY with a unique column): pages would
// otherwise overlap.
//
// A list given with its order columns (setOrderedQuery) reads each page from
// the last row read on, through an index of that order, so a deep page costs
// what the first does; it can also move straight to any row (locate) or to
// the end (locateLast): the model then spans the whole list, holds a window
// of rows around that one and reads the rest when it is shown.
class PagedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PagedQueryModel(DbConnection& connection, QObject* parent = nullptr);

    // Runs the statement and reads its first page. False (and an empty model)
    // when the database refused it; lastErrorText() then says why.
    bool setQuery(const QString& statement, const QVariantList& values = {});
    // Paging by key: a deep page reads as fast as the first, where OFFSET
    // walks past every row before it. The builder makes the statement of the
    // page after `lastRow` (empty for the first page); the model appends
    // " LIMIT ?".
    struct KeyedPage {
        QString statement;
        QVariantList values;
    };
    using PageBuilder = std::function<KeyedPage(const QVariantList& lastRow)>;
    bool setKeyedQuery(PageBuilder builder);
    // Paging by the list's own order: `statement` has no ORDER BY; the result
    // columns `orderColumns` (names the statement gives) order it completely,
    // the last one unique, and hold no NULL. An index of that order keeps
    // every page as fast as the first.
    bool setOrderedQuery(const QString& statement, const QVariantList& values,
                         const QStringList& orderColumns);
    bool ordered() const { return !m_orderColumns.isEmpty(); }

    // Ordered lists: shows the row whose result column `field` holds `value`
    // (the first such in the list's order) without reading the rows before
    // it. Returns its row, or -1 when the list has none (the rows read so far
    // stay). Other lists search the rows, reading on page by page.
    int locate(const QString& field, const QVariant& value);
    // Shows the list's last row, reading only the last page of an ordered
    // list; returns its row (-1 for an empty list).
    int locateLast();

    // Runs the remembered statement again from its first page.
    bool refresh();
    void clear();
    QString lastErrorText() const { return m_lastError; }

    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : 1; }
    int pageSize() const { return m_pageSize; }
    // Reads every remaining row (an ordered list in one statement each way);
    // false when a read failed.
    bool fetchAll();
    // Reads on until `row` is held (an ordered list in one statement).
    bool fetchTo(int row);
    bool allFetched() const { return m_atEnd; }

    // Captions replace the field names the statement gave.
    void setCaptions(const QStringList& captions);
    void setCellKind(int column, CellKind kind, int decimals = 2);
    void setCellFormatter(int column, std::function<QString(const QVariant&)> formatter);
    // A column shown in the format in force for its kind (read when shown),
    // right-aligned, and offered to exporters as a number.
    void setNumberKind(int column, NumberKind kind);
    // The font colour of a whole row, from its raw values; an invalid colour
    // keeps the view's own.
    void setRowColour(std::function<QColor(const QVariantList& row)> colour);
    // Forgets every caption, format and colour rule (a new column set follows).
    void clearFormats();

    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_values; }

    QString fieldName(int column) const { return m_fields.value(column); }
    QVariant cell(int row, int column) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    struct ColumnFormat {
        CellKind kind = CellKind::Text;
        int decimals = 2;
        std::function<QString(const QVariant&)> formatter;
        std::optional<NumberKind> number;
    };
    bool readPage();
    // Ordered lists: reads up to `limit` rows (all with limit < 0) after the
    // window's last row or, `backward`, before its first one.
    bool readOrdered(bool backward, int limit, QList<QVariantList>* rows);
    QString orderedStatement(bool backward, const QVariantList* from, bool inclusive,
                             QVariantList* values) const;
    bool runRows(const QString& statement, const QVariantList& values, int limit,
                 QList<QVariantList>* rows);
    bool resolveOrderColumns();
    QVariantList orderKey(const QVariantList& row) const;
    bool countRows(const QString& condition, const QVariantList& values, qint64* count);
    // The row at list position `row`; a window over the whole list reads it
    // when it lies outside what is held. Null past the list.
    const QVariantList* rowAt(int row) const;
    bool extendWindowTo(int row);
    QString display(int column, const QVariant& value) const;

    DbConnection& m_connection;
    QString m_statement;
    QVariantList m_values;
    PageBuilder m_pageBuilder;
    QStringList m_fields;
    // Result columns the driver types as decimals (REAL, NUMERIC).
    QList<bool> m_numeric;
    QStringList m_captions;
    QList<ColumnFormat> m_formats;
    QString m_orderedBase;
    QStringList m_orderColumns;
    QList<int> m_orderIndexes;
    // The rows held: list positions m_first .. m_first + m_rows.size() - 1.
    // m_total is the list's length once a locate has measured it (the model
    // then spans the list), else -1 and the model holds the rows from the top.
    QList<QVariantList> m_rows;
    int m_first = 0;
    qint64 m_total = -1;
    std::function<QColor(const QVariantList&)> m_rowColour;
    QString m_lastError;
    int m_pageSize = 200;
    bool m_atEnd = true;
    bool m_failed = false;
};

// Display texts shared by grids: dates without a midnight time, money with
// thousands separators.
namespace CellText {
QString date(const QVariant& value);
QString dateTime(const QVariant& value);
// "1,234.50" with `decimals` places; empty for NULL.
QString grouped(const QVariant& value, int decimals);
// A decimal as its digits without trailing zeros ("0.87", "-7", "25.5"),
// to four places; empty for NULL, text that is no number as it stands.
QString plainNumber(const QVariant& value);
} // namespace CellText
