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
// its rows completely (end its ORDER BY with a unique column): pages are read
// with LIMIT / OFFSET and would otherwise overlap.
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

    // Runs the remembered statement again from its first page.
    bool refresh();
    void clear();
    QString lastErrorText() const { return m_lastError; }

    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : 1; }
    int pageSize() const { return m_pageSize; }
    // Reads every remaining page; false when a page failed.
    bool fetchAll();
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
    QString display(int column, const QVariant& value) const;

    DbConnection& m_connection;
    QString m_statement;
    QVariantList m_values;
    PageBuilder m_pageBuilder;
    QStringList m_fields;
    QStringList m_captions;
    QList<ColumnFormat> m_formats;
    QList<QVariantList> m_rows;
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
} // namespace CellText
