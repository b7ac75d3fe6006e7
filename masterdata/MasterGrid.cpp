/*
 * A read-only, row-selecting grid over a paged query. open hands the statement to PagedQueryModel,
 * then sets captions, widths, money columns, footers and a menu to show or hide columns, and hides
 * column 0, the row id that locateId, selectedIds, currentId and dragging use. loadFooters
 * computes the footer figures with one aggregate over the whole statement, or with a statement
 * given beforehand to setFooterStatement. When footers are deferred, open blanks them and reads
 * them after the grid paints. reopen repeats the last open with the stored statement, values and
 * columns.
 */
#include "masterdata/MasterGrid.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/widgets/PagedQueryModel.h"

#include <QAction>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

namespace {

// A money column's footer shows its sum as its cells show theirs, in the
// money format in force.
ColumnSummary sumOf(const MasterColumn& column) {
    if (!column.money)
        return ColumnSummary::sum(QString());
    return ColumnSummary::formattedSum(QString(), [](const Money& total) {
        return FormatValue(NumberKind::Money, QVariant::fromValue(total));
    });
}

} // namespace

MasterGrid::MasterGrid(DbConnection& connection, QWidget* parent)
    : FooterGrid(parent), m_connection(connection), m_model(new PagedQueryModel(connection, this)),
      m_columnMenu(new QMenu(this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    // Rows can only be dragged out; startDrag sends the selected ids, and nothing is dropped in.
    setDragDropMode(QAbstractItemView::DragOnly);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(22);
}

bool MasterGrid::open(const QString& statement, const QVariantList& values,
                      const QList<MasterColumn>& columns, int menuColumns) {
    m_statement = statement;
    m_values = values;
    m_columns = columns;
    m_columnMenu->clear();
    clearSummaries();
    clearSummaryValues();
    QString unordered = statement;
    // With order columns chosen, the model gets the statement cut at its last " ORDER BY " and
    // orders it itself; a statement without one, or with one only at position 0, stays whole.
    const qsizetype order = unordered.lastIndexOf(QStringLiteral(" ORDER BY "));
    if (order > 0)
        unordered.truncate(order);
    const bool opened = m_orderColumns.isEmpty()
                            ? m_model->setQuery(statement, values)
                            : m_model->setOrderedQuery(unordered, values, m_orderColumns);
    // The statement, values and columns are already stored, so a failed open shows the statement
    // to the user and a reopen tries the same one again.
    if (!opened) {
        PromptRequest request;
        request.title = QString();
        request.text = statement;
        Prompt::show(request);
        return false;
    }
    QStringList captions;
    for (const MasterColumn& column : columns)
        captions << column.caption;
    m_model->setCaptions(captions);
    for (int i = 0; i < columns.size(); ++i) {
        const MasterColumn& column = columns[i];
        if (column.money)
            m_model->setNumberKind(i, NumberKind::Money); // exported as a number
        setColumnWidth(i, column.width);
        setColumnHidden(i, column.hidden);
        if (column.footer == MasterColumn::Footer::Count)
            setSummary(i, ColumnSummary::count(QStringLiteral("记录为: ")));
        else if (column.footer == MasterColumn::Footer::Sum)
            setSummary(i, sumOf(column));
        // Column 0 never enters the menu; with menuColumns 0 or more, the columns from that index
        // on stay out as well, so menuColumns 3 offers only columns 1 and 2.
        if (i == 0 || (menuColumns >= 0 && i >= menuColumns))
            continue;
        QAction* item = m_columnMenu->addAction(column.caption);
        item->setCheckable(true);
        item->setChecked(!column.hidden);
        connect(item, &QAction::triggered, this, [this, i] { toggleColumn(i); });
    }
    // Hidden after the loop, so the id column stays hidden even when its MasterColumn says
    // otherwise.
    setColumnHidden(0, true);
    // Each open bumps the round; a deferred read finding a newer round gives up, so an older
    // list's figures never land on a newer one.
    const int round = ++m_footerRound;
    if (!m_footersLater) {
        loadFooters();
        return true;
    }
    // The figures replace the page's own sums, which must not show meanwhile.
    const QHash<int, MasterColumn> pending = [&columns] {
        QHash<int, MasterColumn> figures;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].footer != MasterColumn::Footer::None)
                figures.insert(i, columns[i]);
        return figures;
    }();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        setSummary(it.key(), ColumnSummary::fixed(QString()));
    m_footersPending = true;
    readFootersAfterPaint([this, round, pending] {
        if (round != m_footerRound)
            return;
        m_footersPending = false;
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (it->footer == MasterColumn::Footer::Count)
                setSummary(it.key(), ColumnSummary::count(QStringLiteral("记录为: ")));
            else
                setSummary(it.key(), sumOf(*it));
        }
        loadFooters();
    });
    return true;
}

void MasterGrid::setFooterStatement(const QString& statement, const QVariantList& values) {
    m_footerStatement = statement;
    m_footerValues = values;
}

bool MasterGrid::reopen() {
    return open(m_statement, m_values, m_columns);
}

// The id is sought in column 0's field, as a number when the whole text parses as one ("0042" is
// sought as 42) and as text otherwise. The row found becomes current at column 1, because column 0
// is hidden, and is scrolled to the centre.
bool MasterGrid::locateId(const QString& id) {
    const QString field = m_model->fieldName(0);
    bool numeric = false;
    const qlonglong number = id.toLongLong(&numeric);
    const int row = m_model->locate(field, numeric ? QVariant(number) : QVariant(id));
    if (row < 0)
        return false;
    clearSelection();
    const QModelIndex index = m_model->index(row, 1);
    setCurrentIndex(index);
    selectRow(row);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

void MasterGrid::loadFooters() {
    // One aggregate over the whole list: the grid itself holds only the pages read so far.
    QStringList figures{QStringLiteral("COUNT(*)")};
    QList<int> sums;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].footer == MasterColumn::Footer::Sum) {
            figures << QStringLiteral("SUM(q.f%1)").arg(i);
            sums << i;
        }
    QString inner = m_statement;
    const qsizetype order = inner.lastIndexOf(QStringLiteral(" ORDER BY "));
    if (order > 0)
        inner.truncate(order);
    // A statement of its own must give the same layout: the count first, then each Sum column's
    // figure in column order.
    const bool own = !m_footerStatement.isEmpty();
    DataQuery query(m_connection);
    if (!query.run(own ? m_footerStatement
                       : QStringLiteral("SELECT ") + figures.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM (") + inner + QStringLiteral(") q"),
                   own ? m_footerValues : m_values, 1) ||
        query.eof())
        return;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].footer == MasterColumn::Footer::Count)
            setSummaryValue(i, query.int64(0));
    for (int k = 0; k < sums.size(); ++k)
        setSummaryValue(sums[k], QVariant::fromValue(query.money(k + 1)));
}

// The menu item is matched by caption, so columns that share a caption all have their check set to
// this column's state.
void MasterGrid::toggleColumn(int column) {
    setColumnHidden(column, !isColumnHidden(column));
    const QList<QAction*> items = m_columnMenu->actions();
    for (QAction* item : items)
        if (item->text() == m_columns.value(column).caption)
            item->setChecked(!isColumnHidden(column));
}

QStringList MasterGrid::selectedIds() const {
    QStringList ids;
    const QModelIndexList rowsSelected = selectionModel()->selectedRows();
    for (const QModelIndex& index : rowsSelected)
        ids << m_model->cell(index.row(), 0).toString();
    return ids;
}

QString MasterGrid::currentId() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? m_model->cell(index.row(), 0).toString() : QString();
}

QString MasterGrid::cellText(int row, int column) const {
    return m_model->cellText(row, column);
}

int MasterGrid::rows() const {
    return m_model->rowCount();
}

// The selected ids leave as one comma-joined UTF-8 text under DragFormat; with nothing selected no
// drag starts.
void MasterGrid::startDrag(Qt::DropActions) {
    const QStringList ids = selectedIds();
    if (ids.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(DragFormat, ids.join(QLatin1Char(',')).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}
