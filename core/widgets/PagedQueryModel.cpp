/*
 * A table model that reads a query's rows page by page and formats their cells for grids. The
 * setter last called picks one of three modes. A plain statement is paged by LIMIT and OFFSET. A
 * keyed statement's builder makes each next page from the last row held. An ordered statement is
 * wrapped as subquery k and paged by comparing row values of its order columns. Only the ordered
 * mode can hold a window, with m_first and m_total set by locate or locateLast; rowAt then reads
 * missing rows on demand and canFetchMore stays false. The CellText helpers turn raw values into
 * date, grouped and plain number texts.
 */
#include "core/widgets/PagedQueryModel.h"

#include "core/widgets/CellStamp.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

#include <algorithm>
#include <utility>

namespace {

// Inserts thousands separators into the integer part of a plain decimal text.
QString groupDigits(const QString& plain) {
    // "-1234567.5" becomes "-1,234,567.5". The sign and fraction are set aside, and commas go in
    // every three digits counting from the right. Positions left of each insert do not shift, so
    // the loop can count down.
    const bool negative = plain.startsWith(QLatin1Char('-'));
    QString body = negative ? plain.mid(1) : plain;
    const int point = body.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

// A column's format without copying it (and its formatter) for every cell.
template <class Format> const Format& formatAt(const QList<Format>& formats, int column) {
    // One shared default format serves any column out of range, returned by reference.
    static const Format plain;
    return column >= 0 && column < formats.size() ? formats[column] : plain;
}

// One term as itself, several as a row value: "(a, b)".
QString rowValue(const QStringList& terms) {
    // Used on both sides of a comparison: "(k.a, k.b) > (?, ?)" compares the columns in order,
    // each later one deciding only when the earlier ones are equal.
    if (terms.size() == 1)
        return terms.first();
    return QLatin1Char('(') + terms.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

namespace CellText {

QString date(const QVariant& value) {
    if (value.isNull())
        return {};
    // A value CellText::stamp recognizes is formatted by it. Others go through the SQL dialect's
    // parser, and a value that parses to no date shows as it stands.
    if (const std::optional<Stamp> known = CellText::stamp(value))
        return known->dateText();
    const QDateTime stamp = SqlDialect::parseDateTime(value);
    return stamp.isValid() ? stamp.date().toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
}

QString dateTime(const QVariant& value) {
    if (value.isNull())
        return {};
    if (const std::optional<Stamp> known = CellText::stamp(value))
        return known->dateTimeText();
    const QDateTime stamp = SqlDialect::parseDateTime(value);
    if (!stamp.isValid())
        return value.toString();
    // A stamp at exactly midnight shows as its date alone, so a date stored as a timestamp does
    // not gain " 00:00:00".
    if (stamp.time() == QTime(0, 0))
        return stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
    return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString grouped(const QVariant& value, int decimals) {
    if (value.isNull())
        return {};
    const std::optional<Money> amount = Money::fromVariant(value);
    // A value Money cannot read shows as its own text instead of as 0.
    if (!amount)
        return value.toString();
    return groupDigits(amount->toString(decimals));
}

QString plainNumber(const QVariant& value) {
    if (value.isNull())
        return {};
    const std::optional<Money> amount = Money::fromVariant(value);
    if (!amount)
        return value.toString();
    // Four decimals, then trailing zeros and a bare point are dropped: "0.8700" shows "0.87". A
    // text left as "-0" shows as "0".
    QString text = amount->toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace CellText

PagedQueryModel::PagedQueryModel(DbConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection) {}

bool PagedQueryModel::setQuery(const QString& statement, const QVariantList& values) {
    // Dropping the builder and order columns puts the model back in plain OFFSET mode.
    m_pageBuilder = nullptr;
    m_orderColumns.clear();
    m_statement = statement;
    m_values = values;
    return refresh();
}

bool PagedQueryModel::setKeyedQuery(PageBuilder builder) {
    m_orderColumns.clear();
    m_pageBuilder = std::move(builder);
    // The builder gets an empty row for the first page. The statement it returns is kept so
    // refresh sees a query to run; readPage asks the builder again when it reads the page.
    const KeyedPage first = m_pageBuilder({});
    m_statement = first.statement;
    m_values = first.values;
    return refresh();
}

bool PagedQueryModel::setOrderedQuery(const QString& statement, const QVariantList& values,
                                      const QStringList& orderColumns) {
    m_pageBuilder = nullptr;
    // The base is kept bare: every paged read wraps it as subquery k and adds its own WHERE and
    // ORDER BY.
    m_orderedBase = statement;
    m_orderColumns = orderColumns;
    // The whole list in its order, for aggregates over it and for readers.
    m_statement =
        statement + QStringLiteral(" ORDER BY ") + orderColumns.join(QStringLiteral(", "));
    m_values = values;
    return refresh();
}

bool PagedQueryModel::refresh() {
    beginResetModel();
    m_rows.clear();
    m_first = 0;
    m_total = -1;
    // Field names are emptied so runRows takes them, and the numeric flags, from the new result.
    // m_total -1 leaves any window.
    const QStringList previousFields = std::exchange(m_fields, {});
    m_orderIndexes.clear();
    m_atEnd = m_statement.isEmpty();
    m_failed = false;
    m_lastError.clear();
    // No statement counts as success with no rows and m_atEnd set. The first page is read while
    // m_rows is empty, so readPage sends no insert signals inside this reset.
    const bool ok = m_statement.isEmpty() || readPage();
    // A failed query shows no rows under the columns the grid had.
    if (!ok)
        m_fields = previousFields;
    endResetModel();
    return ok;
}

void PagedQueryModel::clear() {
    beginResetModel();
    m_statement.clear();
    m_values.clear();
    m_pageBuilder = nullptr;
    m_orderColumns.clear();
    m_orderIndexes.clear();
    m_rows.clear();
    m_first = 0;
    m_total = -1;
    m_fields.clear();
    // Views ask for no more rows until a new query is set.
    m_atEnd = true;
    m_failed = false;
    endResetModel();
}

bool PagedQueryModel::runRows(const QString& statement, const QVariantList& values, int limit,
                              QList<QVariantList>* rows) {
    DataQuery query(m_connection);
    QString sql = statement;
    QVariantList bound = values;
    // A negative limit reads every row. The limit is bound after the caller's values, matching the
    // marker's place at the end of the text.
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        bound << limit;
    }
    // A failure marks the model failed and at its end, so fetchMore stops and fetchAll refuses
    // until the next refresh.
    if (!TdmPublic::ExecQuery(query, sql, bound, 1)) {
        m_lastError = query.lastErrorText();
        m_failed = true;
        m_atEnd = true;
        return false;
    }
    // Columns come from the first result after a refresh only. A Double or Float column is marked
    // numeric for display, and later pages reuse the names.
    if (m_fields.isEmpty()) {
        m_numeric.clear();
        for (int i = 0; i < query.fieldCount(); ++i) {
            m_fields.append(query.fieldName(i));
            const int type = query.fieldType(i).id();
            m_numeric.append(type == QMetaType::Double || type == QMetaType::Float);
        }
    }
    // Order columns are resolved once per query, after the field names exist; a name missing from
    // the result fails the read.
    if (ordered() && m_orderIndexes.isEmpty() && !resolveOrderColumns())
        return false;
    const int columns = static_cast<int>(m_fields.size());
    for (; !query.eof(); query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows->append(row);
    }
    return true;
}

bool PagedQueryModel::resolveOrderColumns() {
    m_orderIndexes.clear();
    for (const QString& name : std::as_const(m_orderColumns)) {
        int found = -1;
        // Names match case-insensitively, and the first equal field wins.
        for (int i = 0; i < m_fields.size() && found < 0; ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0) {
            m_lastError = QStringLiteral("no order column ") + name;
            m_failed = true;
            m_atEnd = true;
            m_orderIndexes.clear();
            return false;
        }
        m_orderIndexes.append(found);
    }
    return true;
}

QVariantList PagedQueryModel::orderKey(const QVariantList& row) const {
    QVariantList key;
    // A column the row lacks comes out as a null QVariant.
    for (int index : m_orderIndexes)
        key.append(row.value(index));
    return key;
}

QString PagedQueryModel::orderedStatement(bool backward, const QVariantList* from, bool inclusive,
                                          QVariantList* values) const {
    QStringList columns;
    QStringList markers;
    for (const QString& name : m_orderColumns) {
        columns << QStringLiteral("k.") + name;
        markers << QStringLiteral("?");
    }
    // The base's markers come first, then the key's. Forward from key (d, 7) over date and id
    // gives "SELECT * FROM (base) k WHERE (k.date, k.id) > (?, ?) ORDER BY k.date, k.id". Unless
    // inclusive, rows whose key equals the bound are excluded, so the order columns must give each
    // row its own key for no row to be skipped between pages.
    QString sql = QStringLiteral("SELECT * FROM (") + m_orderedBase + QStringLiteral(") k");
    *values = m_values;
    if (from) {
        // One row value against the index of the order: both backends walk
        // it from the key on.
        const QString left = rowValue(columns);
        const QString right = rowValue(markers);
        QString op = backward ? QStringLiteral(" <") : QStringLiteral(" >");
        if (inclusive)
            op += QLatin1Char('=');
        sql += QStringLiteral(" WHERE ") + left + op + QLatin1Char(' ') + right;
        *values += *from;
    }
    // Backward reads walk the order descending, so a LIMIT takes the rows nearest the key.
    if (backward)
        for (QString& column : columns)
            column += QStringLiteral(" DESC");
    return sql + QStringLiteral(" ORDER BY ") + columns.join(QStringLiteral(", "));
}

bool PagedQueryModel::readOrdered(bool backward, int limit, QList<QVariantList>* rows) {
    QVariantList key;
    const bool fromRow = !m_rows.isEmpty();
    // Forward reads continue after the last held row, backward ones before the first. With nothing
    // held they start from either end of the list.
    if (fromRow)
        key = orderKey(backward ? m_rows.first() : m_rows.last());
    QVariantList values;
    const QString statement = orderedStatement(backward, fromRow ? &key : nullptr, false, &values);
    if (!runRows(statement, values, limit, rows))
        return false;
    if (backward)
        std::reverse(rows->begin(), rows->end());
    return true;
}

bool PagedQueryModel::readPage() {
    QList<QVariantList> page;
    if (ordered()) {
        // One row more than a page tells whether another page follows.
        if (!readOrdered(false, m_pageSize + 1, &page))
            return false;
    } else {
        // In plain mode OFFSET is the count of rows held: with a page size of 100, it asks for 101
        // rows from offset 0, then from 100.
        QString statement = m_statement + QStringLiteral(" LIMIT ? OFFSET ?");
        QVariantList values = m_values;
        values << m_pageSize + 1;
        if (m_pageBuilder) {
            // The builder gets the last held row (empty before the first page) and returns the
            // whole statement after it, so no OFFSET is bound.
            const KeyedPage keyed =
                m_pageBuilder(m_rows.isEmpty() ? QVariantList() : m_rows.last());
            statement = keyed.statement + QStringLiteral(" LIMIT ?");
            values = keyed.values;
            values << m_pageSize + 1;
        } else {
            values << static_cast<int>(m_rows.size());
        }
        if (!runRows(statement, values, -1, &page))
            return false;
    }
    // With a page size of 100, 101 rows mean more follow. The extra row is dropped here and read
    // again with the next page; 100 or fewer mark the end.
    m_atEnd = page.size() <= m_pageSize;
    if (!m_atEnd)
        page.removeLast();
    if (!page.isEmpty()) {
        // Empty m_rows means the first page, read inside refresh's reset, where insert signals
        // must not be sent.
        const bool insideReset = m_rows.isEmpty();
        if (!insideReset)
            beginInsertRows({}, static_cast<int>(m_rows.size()),
                            static_cast<int>(m_rows.size() + page.size() - 1));
        m_rows += page;
        if (!insideReset)
            endInsertRows();
    }
    return true;
}

bool PagedQueryModel::fetchAll() {
    if (m_failed)
        return false;
    if (!ordered()) {
        if (m_atEnd)
            return !m_failed;
        if (m_pageBuilder) {
            // Keyed pages can only follow one another, so they are read one at a time until the
            // end.
            while (!m_atEnd) {
                if (!readPage())
                    return false;
            }
            return !m_failed;
        }
        // The whole list in one statement, the rows held skipped: paging on
        // by OFFSET would compute every row before each page again (a running
        // balance from the first row for each).
        QList<QVariantList> all;
        if (!runRows(m_statement, m_values, -1, &all))
            return false;
        m_atEnd = true;
        // The first held rows of the full result are skipped and only later ones appended. This
        // relies on the statement giving its rows in the same order on each run.
        const qsizetype held = m_rows.size();
        if (all.size() > held) {
            beginInsertRows({}, static_cast<int>(held), static_cast<int>(all.size() - 1));
            m_rows.reserve(all.size());
            for (qsizetype i = held; i < all.size(); ++i)
                m_rows.append(std::move(all[i]));
            endInsertRows();
        }
        return true;
    }
    if (m_total < 0) {
        // With no window yet, reaching the end means every row is held.
        if (m_atEnd)
            return true;
        // The rest in one statement, from the last row read on.
        QList<QVariantList> rest;
        if (!readOrdered(false, -1, &rest))
            return false;
        m_atEnd = true;
        if (!rest.isEmpty()) {
            beginInsertRows({}, static_cast<int>(m_rows.size()),
                            static_cast<int>(m_rows.size() + rest.size() - 1));
            m_rows += rest;
            endInsertRows();
        }
        return true;
    }
    // A window over the list: what lies before it and after it, one statement each.
    QList<QVariantList> before, after;
    // Rows before the window are read backward from the first held row, only when some precede it;
    // rows after are read forward from the last.
    if ((m_first > 0 && !readOrdered(true, -1, &before)) || !readOrdered(false, -1, &after))
        return false;
    const qint64 length = before.size() + m_rows.size() + after.size();
    // A reset is sent only when rows shift. If as many rows precede the window as it started at,
    // and the count is unchanged, every index keeps its row.
    const bool moved = m_first != before.size() || m_total != length;
    if (moved)
        beginResetModel();
    m_rows = before + m_rows + after;
    m_first = 0;
    m_total = length;
    if (moved)
        endResetModel();
    return true;
}

bool PagedQueryModel::fetchTo(int row) {
    if (m_total >= 0)
        return rowAt(row) != nullptr;
    if (!ordered()) {
        while (row >= m_rows.size() && !m_atEnd)
            if (!readPage())
                return false;
        return row < m_rows.size();
    }
    if (row < m_rows.size() || m_atEnd)
        return row < m_rows.size();
    // One read reaches the row and one more page, plus a row to tell the end. With 100 rows held
    // and a page size of 100, row 250 gives wanted 251 and a limit of 252.
    const int wanted = row - static_cast<int>(m_rows.size()) + 1 + m_pageSize;
    QList<QVariantList> rows;
    if (!readOrdered(false, wanted + 1, &rows))
        return false;
    m_atEnd = rows.size() <= wanted;
    if (!m_atEnd)
        rows.removeLast();
    if (!rows.isEmpty()) {
        beginInsertRows({}, static_cast<int>(m_rows.size()),
                        static_cast<int>(m_rows.size() + rows.size() - 1));
        m_rows += rows;
        endInsertRows();
    }
    return row < m_rows.size();
}

bool PagedQueryModel::countRows(const QString& condition, const QVariantList& values,
                                qint64* count) {
    DataQuery query(m_connection);
    QVariantList bound = values;
    bound += m_values;
    // The condition's markers precede the base's in the text, so its values are bound first. SUM
    // over no rows is NULL, hence COALESCE to 0. count needs two slots: the whole count, then the
    // rows meeting the condition.
    const QString statement = QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN ") +
                              condition + QStringLiteral(" THEN 1 ELSE 0 END), 0) FROM (") +
                              m_orderedBase + QStringLiteral(") k");
    if (!TdmPublic::ExecQuery(query, statement, bound, 1) || query.eof()) {
        m_lastError = query.lastErrorText();
        return false;
    }
    count[0] = query.int64(0);
    count[1] = query.int64(1);
    return true;
}

int PagedQueryModel::locate(const QString& field, const QVariant& value) {
    const auto same = [&value](const QVariant& cell) {
        // Cells are compared by their text, and null cells never match.
        return !cell.isNull() && cell.toString() == value.toString();
    };
    int column = -1;
    for (int i = 0; i < m_fields.size() && column < 0; ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    // An unknown field or an empty value finds nothing.
    if (column < 0 || value.toString().isEmpty())
        return -1;
    // Held rows are searched first, each index shifted by m_first to a model row.
    for (int i = 0; i < m_rows.size(); ++i)
        if (same(m_rows[i].value(column)))
            return m_first + i;
    if (!ordered()) {
        // An unordered list is searched page by page from the end of what is held, until a match
        // or its end.
        for (int row = static_cast<int>(m_rows.size()); !m_atEnd; ++row) {
            if (!fetchTo(row))
                return -1;
            if (same(m_rows[row].value(column)))
                return row;
        }
        return -1;
    }
    if (m_total < 0 && m_atEnd)
        return -1;
    // The row's place in the order, then the rows before it counted: only
    // the page around it is read.
    QStringList columns;
    for (const QString& name : std::as_const(m_orderColumns))
        columns << QStringLiteral("k.") + name;
    DataQuery query(m_connection);
    QVariantList values = m_values;
    values << value;
    // The first row in the order whose field equals the value gives the key to place the window
    // on.
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                  QStringLiteral(" FROM (") + m_orderedBase +
                                  QStringLiteral(") k WHERE k.") + field +
                                  QStringLiteral(" = ? ORDER BY ") +
                                  columns.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 1"),
                              values, 1) ||
        query.eof())
        return -1;
    QVariantList key;
    for (int i = 0; i < columns.size(); ++i)
        key << query.value(i);
    query.close();
    QStringList markers;
    for (int i = 0; i < columns.size(); ++i)
        markers << QStringLiteral("?");
    // Counting the rows with a key below the found one gives its model row.
    const QString before = rowValue(columns) + QStringLiteral(" < ") + rowValue(markers);
    qint64 counts[2] = {0, 0};
    if (!countRows(before, key, counts))
        return -1;
    QList<QVariantList> from, earlier;
    QVariantList fromValues, earlierValues;
    // A page from the key on, the found row first, and half a page before it.
    const QString fromStatement = orderedStatement(false, &key, true, &fromValues);
    const QString earlierStatement = orderedStatement(true, &key, false, &earlierValues);
    if (!runRows(fromStatement, fromValues, m_pageSize, &from) ||
        !runRows(earlierStatement, earlierValues, m_pageSize / 2, &earlier) || from.isEmpty())
        return -1;
    std::reverse(earlier.begin(), earlier.end());
    beginResetModel();
    m_rows = earlier + from;
    // With a page size of 100, 5000 rows before the key and 9000 in all: earlier holds 50 and from
    // holds 100, so m_first is 4950, m_total is 9000 and the row found is 5000. m_total is never
    // less than the window's end.
    m_first = static_cast<int>(std::max<qint64>(0, counts[1] - earlier.size()));
    m_total = std::max<qint64>(counts[0], m_first + m_rows.size());
    // m_atEnd turns fetchMore off, so a window is widened only by rowAt.
    m_atEnd = true;
    // Views read rows while the reset is announced, which may widen the
    // window and move its first row: the place is taken before.
    const int found = m_first + static_cast<int>(earlier.size());
    endResetModel();
    return found;
}

int PagedQueryModel::locateLast() {
    // Without order columns, or with every row held, the last row is found by reading everything.
    if (!ordered() || (m_total < 0 && m_atEnd)) {
        if (!fetchAll())
            return -1;
        return rowCount() - 1;
    }
    qint64 counts[2] = {0, 0};
    if (!countRows(QStringLiteral("1 = 1"), {}, counts))
        return -1;
    QList<QVariantList> last;
    QVariantList values;
    if (!runRows(orderedStatement(true, nullptr, false, &values), values, m_pageSize, &last))
        return -1;
    std::reverse(last.begin(), last.end());
    beginResetModel();
    m_rows = last;
    // With 9000 rows and a page size of 100, the window holds the last 100 rows, m_first is 8900
    // and the row returned is 8999.
    m_first = static_cast<int>(std::max<qint64>(0, counts[0] - last.size()));
    m_total = m_first + m_rows.size();
    m_atEnd = true;
    const int lastRow = static_cast<int>(m_total) - 1;
    endResetModel();
    return lastRow;
}

const QVariantList* PagedQueryModel::rowAt(int row) const {
    // The row's place counted from the window's first held row.
    const int held = row - m_first;
    if (held >= 0 && held < m_rows.size())
        return &m_rows[held];
    if (m_total < 0 || row < 0 || row >= m_total || m_failed)
        return nullptr;
    // A window over the list reads a row outside it when it is first asked for.
    auto* self = const_cast<PagedQueryModel*>(this);
    if (!self->extendWindowTo(row))
        return nullptr;
    const int now = row - m_first;
    return now >= 0 && now < m_rows.size() ? &m_rows[now] : nullptr;
}

bool PagedQueryModel::extendWindowTo(int row) {
    QList<QVariantList> rows;
    const int end = m_first + static_cast<int>(m_rows.size());
    if (row >= end) {
        // Reads up to the row plus a page, never past m_total. With rows 4950 to 5099 held and a
        // page size of 100, row 5300 reads min(9000 - 5100, 301) = 301 rows.
        const int wanted =
            static_cast<int>(std::min<qint64>(m_total - end, row - end + 1 + m_pageSize));
        if (!readOrdered(false, wanted, &rows))
            return false;
        m_rows += rows;
        return true;
    }
    // Backward reads take the distance plus a page, never more than the rows that precede. From
    // m_first 4950, row 4000 reads min(4950, 1050) rows, and m_first becomes 3900.
    const int wanted = std::min(m_first, m_first - row + m_pageSize);
    if (!readOrdered(true, wanted, &rows))
        return false;
    m_rows = rows + m_rows;
    m_first -= static_cast<int>(rows.size());
    return true;
}

void PagedQueryModel::setCaptions(const QStringList& captions) {
    m_captions = captions;
    // Header captions change for every column at once; nothing is emitted before a query gives
    // columns.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void PagedQueryModel::setCellKind(int column, CellKind kind, int decimals) {
    if (column < 0)
        return;
    // Columns not configured yet get default formats, so a later column may be set first.
    while (m_formats.size() <= column)
        m_formats.append(ColumnFormat{});
    // A formatter set earlier stays and still wins in display.
    m_formats[column].kind = kind;
    m_formats[column].decimals = decimals;
}

void PagedQueryModel::setCellFormatter(int column,
                                       std::function<QString(const QVariant&)> formatter) {
    if (column < 0)
        return;
    while (m_formats.size() <= column)
        m_formats.append(ColumnFormat{});
    m_formats[column].formatter = std::move(formatter);
}

void PagedQueryModel::setNumberKind(int column, NumberKind kind) {
    if (column < 0)
        return;
    while (m_formats.size() <= column)
        m_formats.append(ColumnFormat{});
    m_formats[column].kind = CellKind::Number;
    // The number kind also decides the mask data() answers for GridRole::NumberMask.
    m_formats[column].number = kind;
    m_formats[column].formatter = CellFormatter(kind);
}

void PagedQueryModel::setRowColour(std::function<QColor(const QVariantList& row)> colour) {
    m_rowColour = std::move(colour);
}

void PagedQueryModel::clearFormats() {
    // Nothing is emitted here; captions fall back to field names.
    m_formats.clear();
    m_captions.clear();
    m_rowColour = nullptr;
}

QVariant PagedQueryModel::cell(int row, int column) const {
    const QVariantList* values = rowAt(row);
    // A row that cannot be read, or a column outside it, gives an invalid value.
    if (!values || column < 0 || column >= values->size())
        return {};
    return values->at(column);
}

QString PagedQueryModel::cellText(int row, int column) const {
    return display(column, cell(row, column));
}

QString PagedQueryModel::display(int column, const QVariant& value) const {
    const ColumnFormat& format = formatAt(m_formats, column);
    // A column's formatter is tried first, then its kind, then how the backend typed the value.
    if (format.formatter)
        return format.formatter(value);
    switch (format.kind) {
    case CellKind::Date:
        return CellText::date(value);
    case CellKind::DateTime:
        return CellText::dateTime(value);
    case CellKind::Money:
    case CellKind::Number:
        return CellText::grouped(value, format.decimals);
    case CellKind::Text:
        break;
    }
    // A decimal column shows alike whether the backend hands it back as a
    // number (SQLite) or as its exact text with every scale digit
    // (PostgreSQL's NUMERIC: "0.8700").
    if (m_numeric.value(column))
        return CellText::plainNumber(value);
    // A date shows alike whether the backend hands it back as a value or as
    // its stored text.
    if (const std::optional<CellText::Stamp> known = CellText::stamp(value))
        return known->dateTimeText();
    return value.toString();
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // In a window this is the whole list's count; otherwise it is the rows held, m_first being 0
    // there.
    return static_cast<int>(m_total >= 0 ? m_total : m_first + m_rows.size());
}

int PagedQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole:
        return cell(index.row(), index.column());
    case Qt::ForegroundRole: {
        if (!m_rowColour)
            return {};
        const QVariantList* row = rowAt(index.row());
        // The colour function gets an empty row when the row cannot be read; an invalid colour
        // leaves the default.
        const QColor colour = m_rowColour(row ? *row : QVariantList());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case GridRole::NumberMask: {
        const std::optional<NumberKind>& number = formatAt(m_formats, index.column()).number;
        // Only columns given a NumberKind answer a mask.
        if (!number)
            return {};
        switch (*number) {
        case NumberKind::Price:
            return PriceFormat;
        case NumberKind::Quantity:
            return QtyFormat;
        case NumberKind::Money:
            return MoneyFormat;
        }
        return {};
    }
    case Qt::TextAlignmentRole: {
        const CellKind kind = formatAt(m_formats, index.column()).kind;
        if (kind == CellKind::Money || kind == CellKind::Number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return section < m_captions.size() ? m_captions[section] : m_fields.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

bool PagedQueryModel::canFetchMore(const QModelIndex& parent) const {
    // A window already counts the whole list, so only a paged, unfinished list fetches more.
    return !parent.isValid() && !m_atEnd && m_total < 0;
}

void PagedQueryModel::fetchMore(const QModelIndex& parent) {
    // Appends the next page with insert signals; a failed read marks the model at its end.
    if (canFetchMore(parent))
        readPage();
}
