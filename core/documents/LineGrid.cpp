/*
 * Backs a document window's line list with a model that holds only texts. The window replaces
 * captions and rows wholesale through setColumns and setRows, and each call resets the model. The
 * grid keeps the current row across a reset by clamping it into the new row count. Typed cells
 * never change the model: setData accepts only the one editable column and passes the text on
 * through the grid's cellEdited, so the window has to rebuild the rows itself. Footer texts are
 * fixed per-column summaries, replaced as a whole set.
 */
#include "core/documents/LineGrid.h"

#include <QColor>
#include <QHeaderView>

void LineTableModel::setColumns(const QStringList& captions) {
    beginResetModel();
    m_captions = captions;
    endResetModel();
}

void LineTableModel::setRows(const QList<QStringList>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int LineTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LineTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant LineTableModel::data(const QModelIndex& index, int role) const {
    // Red applies only to listed columns whose display text starts with a minus sign. The text is
    // read through this method's own DisplayRole branch, so a cell a short row lacks reads as
    // empty and never turns red.
    if (index.isValid() && role == Qt::ForegroundRole && m_red.contains(index.column()) &&
        data(index, Qt::DisplayRole).toString().startsWith(QLatin1Char('-')))
        return QColor(Qt::red);
    // The editable column gets a white background; with -1 no column matches.
    if (index.isValid() && role == Qt::BackgroundRole && index.column() == m_editable)
        return QColor(Qt::white);
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QStringList& row = m_rows.at(index.row());
    // A row may hold fewer texts than there are captions; missing cells read as empty instead of
    // indexing past the row.
    return index.column() < row.size() ? row.at(index.column()) : QString();
}

QVariant LineTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal captions come from here; row headers and sections past the captions fall
    // back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_captions.size())
        return m_captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags LineTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LineTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != m_editable)
        return false;
    // Returning true closes the editor normally, but the cell keeps its old text until the window
    // calls setRows again.
    emit cellEdited(index.row(), index.column(), value.toString());
    return true;
}

LineGrid::LineGrid(QWidget* parent) : FooterGrid(parent), m_model(new LineTableModel(this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid starts read-only; setEditableColumn switches to single-cell selection and turns
    // editing on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowActivated(index.row()); });
    connect(m_model, &LineTableModel::cellEdited, this, &LineGrid::cellEdited);
}

void LineGrid::setEditableColumn(int column) {
    m_model->setEditableColumn(column);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void LineGrid::setColumns(const QStringList& captions) {
    m_model->setColumns(captions);
}

void LineGrid::setRows(const QList<QStringList>& rows) {
    // Keeps the current row across the reset. With row 7 current and 5 new rows, it lands on row
    // 4; with none current (-1), it lands on row 0. An empty list leaves no current row.
    const int keep = currentRowIndex();
    m_model->setRows(rows);
    if (!rows.isEmpty())
        setCurrentRowIndex(std::clamp(keep, 0, int(rows.size()) - 1));
}

void LineGrid::setFooterTexts(const QHash<int, QString>& texts) {
    // Clearing first leaves every column missing from `texts` with no footer text.
    clearSummaries();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        setSummary(it.key(), ColumnSummary::fixed(it.value()));
    refreshFooter();
}

int LineGrid::currentRowIndex() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void LineGrid::setCurrentRowIndex(int row) {
    // A row out of range is ignored; the current row stays as it was.
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, 0));
}

QString LineGrid::cellText(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

void LineGrid::setFooterColour(const QColor& colour) {
    QPalette palette = footer()->palette();
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    footer()->setPalette(palette);
}
