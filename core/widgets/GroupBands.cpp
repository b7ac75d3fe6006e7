/*
 * Draws the group bands of a table view as its item delegate. A row whose grouped columns show a
 * different text from the row above (or the first row) is made taller and gets a shaded band at
 * its top. The band's "caption: value" pieces and the group's figures are packed cell by cell, and
 * an optional preview line is drawn at the foot of every row. connectModel ties row heights to the
 * model's inserts and resets, placeBands sizes rows from bandText, and paint splits each cell into
 * band, row and preview. GroupFigures builds the figures with one GROUP BY over the list's
 * statement, keyed by groupKey as bandStarts looks them up.
 */
#include "core/widgets/GroupBands.h"

#include "core/platform/DataQuery.h"
#include "core/platform/Money.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>

namespace {

// The room a band's text keeps from its cell's left and right borders.
constexpr int TextLeft = 4;
constexpr int TextRight = 3;

} // namespace

GroupBands::GroupBands(QTableView& view) : QStyledItemDelegate(&view), m_view(view) {}

void GroupBands::setColumns(const QList<int>& columns) {
    m_columns = columns;
    // Figures belong to the old grouping, so switching the bands off drops them; a new non-empty
    // grouping keeps them until setFigures replaces them.
    if (m_columns.isEmpty())
        m_figures.clear();
    // Reconnects and resizes every row at once, since a row's height depends on both the grouping
    // and the preview.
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
    // Drops every earlier connection from the model to this delegate first, so repeated calls
    // never stack duplicate handlers.
    disconnect(model, nullptr, this, nullptr);
    if (!m_columns.isEmpty() || m_preview >= 0) {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { placeBands(first, last); });
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { placeBands(0, m_view.model()->rowCount() - 1); });
    }
    // Rows already in the model get their heights now; with bands and preview both off, this sets
    // every row back to one line.
    placeBands(0, model->rowCount() - 1);
    m_view.viewport()->update();
}

int GroupBands::bandHeight() const {
    // A band and a preview line each take one default row height.
    return m_view.verticalHeader()->defaultSectionSize();
}

void GroupBands::placeBands(int first, int last) {
    QHeaderView* rows = m_view.verticalHeader();
    // Example: with a default height of 24, a row that starts a group while a preview column is
    // set gets 24 × (1 + 1 + 1) = 72; a continuing row without a preview stays 24.
    for (int row = first; row <= last; ++row)
        rows->resizeSection(
            row, bandHeight() * (1 + (bandText(row).isEmpty() ? 0 : 1) + (m_preview >= 0 ? 1 : 0)));
}

bool GroupBands::bandStarts(int row, QStringList* groups, QString* figures) const {
    const QAbstractItemModel* model = m_view.model();
    if (m_columns.isEmpty() || !model || row < 0 || row >= model->rowCount())
        return false;
    QStringList values;
    // The first row always starts a group; any other row starts one when any grouped column's
    // shown text differs from the row above.
    bool starts = row == 0;
    for (int column : m_columns) {
        const QString value = model->index(row, column).data().toString();
        // The shown text is compared and printed, but the figures key is built from the edit-role
        // values, the same values GroupFigures::load keys by.
        values << model->index(row, column).data(Qt::EditRole).toString();
        if (row > 0 && model->index(row - 1, column).data().toString() != value)
            starts = true;
        *groups << model->headerData(column, Qt::Horizontal).toString().trimmed() +
                       QStringLiteral(": ") + value;
    }
    // An unknown key leaves figures empty, so the band shows only the groups.
    if (starts)
        *figures = m_figures.value(groupKey(values));
    return starts;
}

QString GroupBands::bandText(int row) const {
    QStringList groups;
    QString figures;
    if (!bandStarts(row, &groups, &figures))
        return {};
    return groups.join(QStringLiteral(" > ")) +
           (figures.isEmpty() ? QString() : QStringLiteral("    ") + figures);
}

QStringList GroupBands::bandPieces(int row) const {
    QStringList groups;
    QString figures;
    if (!bandStarts(row, &groups, &figures))
        return {};
    // Example: groups ["操作类型: 修改", "操作员: admin"] and figures "共 3 条; 费用为: 30.00;" give the pieces
    // ["操作类型: 修改", "> 操作员: admin", "共 3 条;", "费用为: 30.00;"].
    for (int i = 1; i < groups.size(); ++i)
        groups[i].prepend(QStringLiteral("> "));
    // Each figure ends with its ";".
    static const QRegularExpression afterFigure(QStringLiteral("(?<=;)\\s+"));
    return groups + figures.trimmed().split(afterFigure, Qt::SkipEmptyParts);
}

QFont GroupBands::bandFont() const {
    QFont bold = m_view.font();
    bold.setBold(true);
    return bold;
}

QString GroupBands::bandTextIn(int row, int column) const {
    QStringList pieces = bandPieces(row);
    if (pieces.isEmpty())
        return {};
    const QFontMetrics metrics(bandFont());
    const QHeaderView* header = m_view.horizontalHeader();
    QList<int> shown;
    // Cells are visited in the header's visual order, skipping hidden and zero-width columns, so
    // the band follows the columns as the user moves or hides them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!m_view.isColumnHidden(logical) && m_view.columnWidth(logical) > 0)
            shown << logical;
    }
    // The whole layout is redone for every cell asked for and stops at `column`; a column that is
    // not shown, or that lies past where the pieces run out, gets an empty text. Example: a width
    // of 100 leaves 93 pixels for whole pieces joined by spaces.
    for (int at = 0; at < shown.size(); ++at) {
        const int room = m_view.columnWidth(shown[at]) - TextLeft - TextRight;
        const bool lastCell = at == shown.size() - 1;
        QString text;
        while (!pieces.isEmpty()) {
            const QString next =
                text.isEmpty() ? pieces.first() : text + QLatin1Char(' ') + pieces.first();
            if (metrics.horizontalAdvance(next) > room)
                break;
            text = next;
            pieces.removeFirst();
        }
        // A piece no cell could hold whole, or the rest past the last cell, is cut short.
        if (!pieces.isEmpty() && (text.isEmpty() || lastCell)) {
            // In a cell that is not the last, only the first piece is cut into the empty cell and
            // then dropped; in the last cell, whatever fits is cut together with all remaining
            // pieces.
            const QString rest = (text.isEmpty() ? QString() : text + QLatin1Char(' ')) +
                                 (lastCell ? pieces.join(QLatin1Char(' ')) : pieces.first());
            // A column narrower than its margins gives a negative room, which is held at 0.
            text = metrics.elidedText(rest, Qt::ElideRight, std::max(room, 0));
            if (lastCell)
                pieces.clear();
            else
                pieces.removeFirst();
        }
        if (shown[at] == column)
            return text;
    }
    return {};
}

void GroupBands::setFigures(const QHash<QString, QString>& figures) {
    m_figures = figures;
    // Only a repaint: figures change a band's text, not whether a row starts a group, so row
    // heights stay as they are.
    m_view.viewport()->update();
}

QString GroupBands::groupKey(const QStringList& values) {
    // load builds the same key from the query's group columns, so a group's figures are found only
    // when those texts equal the model's edit-role texts.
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
    // Result columns: the n group values, then the count at n, then each sum at n + 1 + i.
    const int n = int(groupFields.size());
    for (; !query.eof(); query.next()) {
        QStringList key;
        for (int i = 0; i < n; ++i)
            key << query.text(i);
        QString text = countText;
        // Every "#" in countText takes the count.
        text.replace(QLatin1Char('#'), query.text(n));
        for (int i = 0; i < sums.size(); ++i) {
            const Money total = query.money(n + 1 + i);
            // Each sum adds " prefix value; " and the final trim drops the trailing space, giving
            // e.g. "共 3 条; 费用为: 30.00;", whose ";" ends are where bandPieces splits.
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
    // The left edge of the first visual column, so every cell's copy of the text starts at the
    // same x; the 4000-pixel width lets it run on under the clip.
    const int rowLeft = m_view.columnViewportPosition(m_view.horizontalHeader()->logicalIndex(0));
    painter->drawText(QRect(rowLeft + 4, rect.top(), 4000, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void GroupBands::paint(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    // A row starts a group when bandPieces is non-empty; placeBands has already made the row tall
    // enough for the band at its top.
    const bool starts = !bandPieces(index.row()).isEmpty();
    const int line = bandHeight();
    QStyleOptionViewItem cell = option;
    if (starts) {
        QRect bandRect = option.rect;
        bandRect.setHeight(line);
        // The band's text is laid out cell by cell: none crosses a column border.
        painter->save();
        painter->fillRect(bandRect, m_colour);
        painter->setClipRect(bandRect);
        painter->setFont(bandFont());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(bandRect.adjusted(TextLeft, 0, -TextRight, 0),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          bandTextIn(index.row(), index.column()));
        painter->restore();
        cell.rect.setTop(bandRect.bottom() + 1);
    }
    if (m_preview >= 0) {
        QRect previewRect = cell.rect;
        // The preview takes the last line of the cell; what remains between the band and the
        // preview is the item's own rect.
        previewRect.setTop(cell.rect.bottom() - line + 1);
        cell.rect.setBottom(previewRect.top() - 1);
        drawLine(painter, previewRect, m_previewColour, option.font,
                 option.palette.color(QPalette::Text),
                 index.sibling(index.row(), m_preview).data().toString());
    }
    // The base delegate paints the row's own text in the remaining middle of the cell.
    QStyledItemDelegate::paint(painter, cell, index);
}
