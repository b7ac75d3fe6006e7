#include "core/widgets/PagedQueryModel.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

#include <utility>

namespace {

// Inserts thousands separators into the integer part of a plain decimal text.
QString groupDigits(const QString& plain) {
    const bool negative = plain.startsWith(QLatin1Char('-'));
    QString body = negative ? plain.mid(1) : plain;
    const int point = body.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

} // namespace

namespace CellText {

QString date(const QVariant& value) {
    if (value.isNull())
        return {};
    const QDateTime stamp = SqlDialect::parseDateTime(value);
    return stamp.isValid() ? stamp.date().toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
}

QString dateTime(const QVariant& value) {
    if (value.isNull())
        return {};
    const QDateTime stamp = SqlDialect::parseDateTime(value);
    if (!stamp.isValid())
        return value.toString();
    if (stamp.time() == QTime(0, 0))
        return stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
    return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString grouped(const QVariant& value, int decimals) {
    if (value.isNull())
        return {};
    const std::optional<Money> amount = Money::fromVariant(value);
    if (!amount)
        return value.toString();
    return groupDigits(amount->toString(decimals));
}

} // namespace CellText

PagedQueryModel::PagedQueryModel(DbConnection& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection) {}

bool PagedQueryModel::setQuery(const QString& statement, const QVariantList& values) {
    m_pageBuilder = nullptr;
    m_statement = statement;
    m_values = values;
    return refresh();
}

bool PagedQueryModel::setKeyedQuery(PageBuilder builder) {
    m_pageBuilder = std::move(builder);
    const KeyedPage first = m_pageBuilder({});
    m_statement = first.statement;
    m_values = first.values;
    return refresh();
}

bool PagedQueryModel::refresh() {
    beginResetModel();
    m_rows.clear();
    const QStringList previousFields = std::exchange(m_fields, {});
    m_atEnd = m_statement.isEmpty();
    m_failed = false;
    m_lastError.clear();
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
    m_rows.clear();
    m_fields.clear();
    m_atEnd = true;
    m_failed = false;
    endResetModel();
}

bool PagedQueryModel::readPage() {
    DataQuery query(m_connection);
    QString statement = m_statement + QStringLiteral(" LIMIT ? OFFSET ?");
    QVariantList values = m_values;
    // One row more than a page tells whether another page follows.
    values << m_pageSize + 1;
    if (m_pageBuilder) {
        const KeyedPage page = m_pageBuilder(m_rows.isEmpty() ? QVariantList() : m_rows.last());
        statement = page.statement + QStringLiteral(" LIMIT ?");
        values = page.values;
        values << m_pageSize + 1;
    } else {
        values << static_cast<int>(m_rows.size());
    }
    if (!TdmPublic::ExecQuery(query, statement, values, 1)) {
        m_lastError = query.lastErrorText();
        m_failed = true;
        m_atEnd = true;
        return false;
    }
    if (m_fields.isEmpty()) {
        for (int i = 0; i < query.fieldCount(); ++i)
            m_fields.append(query.fieldName(i));
    }
    const int columns = static_cast<int>(m_fields.size());
    int read = 0;
    QList<QVariantList> page;
    while (!query.eof() && read < m_pageSize) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        page.append(row);
        ++read;
        query.next();
    }
    m_atEnd = query.eof();
    if (!page.isEmpty()) {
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
    while (!m_atEnd) {
        if (!readPage())
            return false;
    }
    return !m_failed;
}

void PagedQueryModel::setCaptions(const QStringList& captions) {
    m_captions = captions;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void PagedQueryModel::setCellKind(int column, CellKind kind, int decimals) {
    if (column < 0)
        return;
    while (m_formats.size() <= column)
        m_formats.append(ColumnFormat{});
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
    m_formats[column].number = kind;
    m_formats[column].formatter = CellFormatter(kind);
}

void PagedQueryModel::setRowColour(std::function<QColor(const QVariantList& row)> colour) {
    m_rowColour = std::move(colour);
}

void PagedQueryModel::clearFormats() {
    m_formats.clear();
    m_captions.clear();
    m_rowColour = nullptr;
}

QVariant PagedQueryModel::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QString PagedQueryModel::cellText(int row, int column) const {
    return display(column, cell(row, column));
}

QString PagedQueryModel::display(int column, const QVariant& value) const {
    const ColumnFormat format = m_formats.value(column);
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
    // A date shows alike whether the backend hands it back as a value or as
    // its stored text.
    if (SqlDialect::storedDateTime(value).isValid())
        return CellText::dateTime(value);
    return value.toString();
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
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
        const QColor colour = m_rowColour(m_rows.value(index.row()));
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case GridRole::NumberMask: {
        const std::optional<NumberKind> number = m_formats.value(index.column()).number;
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
        const CellKind kind = m_formats.value(index.column()).kind;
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
    return !parent.isValid() && !m_atEnd;
}

void PagedQueryModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && !m_atEnd)
        readPage();
}
