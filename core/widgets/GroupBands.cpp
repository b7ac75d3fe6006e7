#include "core/widgets/GroupBands.h"

#include "core/platform/DataQuery.h"
#include "core/platform/Money.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

GroupBands::GroupBands(QTableView& view) : QStyledItemDelegate(&view), m_view(view) {}

void GroupBands::setColumns(const QList<int>& columns) {
    m_columns = columns;
    if (m_columns.isEmpty())
        m_figures.clear();
    connectModel();
}

void GroupBands::setPreviewColumn(int column, const QColor& colour) {
    m_preview = column;
    m_previewColour = colour;
    connectModel();
}

void GroupBands::connectModel() {
    // Rows arrive a page at a time; each page gets its bands as it comes.
    QAbstractItemModel* model = m_view.model();
    disconnect(model, nullptr, this, nullptr);
    if (!m_columns.isEmpty() || m_preview >= 0) {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { placeBands(first, last); });
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { placeBands(0, m_view.model()->rowCount() - 1); });
    }
    placeBands(0, model->rowCount() - 1);
    m_view.viewport()->update();
}

int GroupBands::bandHeight() const {
    return m_view.verticalHeader()->defaultSectionSize();
}

void GroupBands::placeBands(int first, int last) {
    QHeaderView* rows = m_view.verticalHeader();
    for (int row = first; row <= last; ++row)
        rows->resizeSection(
            row, bandHeight() * (1 + (bandText(row).isEmpty() ? 0 : 1) + (m_preview >= 0 ? 1 : 0)));
}

QString GroupBands::bandText(int row) const {
    const QAbstractItemModel* model = m_view.model();
    if (m_columns.isEmpty() || !model || row < 0 || row >= model->rowCount())
        return {};
    QStringList parts;
    QStringList values;
    bool starts = row == 0;
    for (int column : m_columns) {
        const QString value = model->index(row, column).data().toString();
        values << model->index(row, column).data(Qt::EditRole).toString();
        if (row > 0 && model->index(row - 1, column).data().toString() != value)
            starts = true;
        parts << model->headerData(column, Qt::Horizontal).toString().trimmed() +
                     QStringLiteral(": ") + value;
    }
    if (!starts)
        return {};
    const QString figures = m_figures.value(groupKey(values));
    return parts.join(QStringLiteral(" > ")) +
           (figures.isEmpty() ? QString() : QStringLiteral("    ") + figures);
}

void GroupBands::setFigures(const QHash<QString, QString>& figures) {
    m_figures = figures;
    m_view.viewport()->update();
}

QString GroupBands::groupKey(const QStringList& values) {
    return values.join(QChar(0x1f));
}

QString GroupFigures::statement(const QString& listStatement,
                                const QStringList& groupFields) const {
    QStringList columns = groupFields;
    columns << QStringLiteral("COUNT(*)");
    for (const Sum& sum : sums)
        columns << QStringLiteral("SUM(q.") + sum.field + QLatin1Char(')');
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM (") + listStatement + QStringLiteral(") q GROUP BY ") +
           groupFields.join(QStringLiteral(", "));
}

bool GroupFigures::load(DbConnection& connection, const QString& listStatement,
                        const QVariantList& values, const QStringList& groupFields,
                        QHash<QString, QString>* figures) const {
    figures->clear();
    DataQuery query(connection);
    if (!query.run(statement(listStatement, groupFields), values, 1))
        return false;
    const int n = int(groupFields.size());
    for (; !query.eof(); query.next()) {
        QStringList key;
        for (int i = 0; i < n; ++i)
            key << query.text(i);
        QString text = countText;
        text.replace(QLatin1Char('#'), query.text(n));
        for (int i = 0; i < sums.size(); ++i) {
            const Money total = query.money(n + 1 + i);
            text += QLatin1Char(' ') + sums[i].prefix +
                    (sums[i].format ? sums[i].format(total) : total.toString()) +
                    QStringLiteral("; ");
        }
        figures->insert(GroupBands::groupKey(key), text.trimmed());
    }
    return true;
}

void GroupBands::drawLine(QPainter* painter, const QRect& rect, const QColor& fill,
                          const QFont& font, const QColor& pen, const QString& text) const {
    painter->save();
    painter->fillRect(rect, fill);
    // Every cell of the row draws the same text from the row's left edge,
    // clipped to itself, so the line reads as one across the row.
    painter->setClipRect(rect);
    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(pen);
    const int rowLeft = m_view.columnViewportPosition(m_view.horizontalHeader()->logicalIndex(0));
    painter->drawText(QRect(rowLeft + 4, rect.top(), 4000, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void GroupBands::paint(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    const QString band = bandText(index.row());
    const int line = bandHeight();
    QStyleOptionViewItem cell = option;
    if (!band.isEmpty()) {
        QRect bandRect = option.rect;
        bandRect.setHeight(line);
        drawLine(painter, bandRect, m_colour, option.font, option.palette.color(QPalette::Text),
                 band);
        cell.rect.setTop(bandRect.bottom() + 1);
    }
    if (m_preview >= 0) {
        QRect previewRect = cell.rect;
        previewRect.setTop(cell.rect.bottom() - line + 1);
        cell.rect.setBottom(previewRect.top() - 1);
        drawLine(painter, previewRect, m_previewColour, option.font,
                 option.palette.color(QPalette::Text),
                 index.sibling(index.row(), m_preview).data().toString());
    }
    QStyledItemDelegate::paint(painter, cell, index);
}
