/*
 * Shows a modal two-column lookup list of code and name, read by LoadList from one of three tables
 * into m_records, which fillGrid mirrors into the table. Keys and right-clicks reach the dialog
 * through its event filter: typed digits and letters build the search text kept in the window
 * caption, and findTyped moves the current row to the first record whose search key begins with
 * it. Moving the current row any other way puts that record's ID in the caption. A double-click or
 * Enter closes with accept, and GetFindRec then gives the chosen record.
 */
#include "core/pickers/SmallListPop.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool isTypingKey(int key) {
    // Only digits, letters and Backspace edit the search text; every other key keeps its normal
    // meaning.
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
           key == Qt::Key_Backspace;
}

} // namespace

TfrmSmall::TfrmSmall(QWidget* parent) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(this);
    m_grid->setColumnCount(2);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The current row on yellow, the others on white.
    QPalette colours = m_grid->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Highlight, Qt::yellow);
    colours.setColor(QPalette::HighlightedText, Qt::black);
    m_grid->setPalette(colours);
    // Keys arrive at the table itself but mouse presses arrive at its viewport, so both need the
    // filter.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { onCurrentRowChanged(row); });
    // The placeholder row of an empty list has no record, so double-clicking it does nothing.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < m_records.size()) {
            m_chosen = row;
            accept();
        }
    });
    resize(220, 300);
}

bool TfrmSmall::LoadList(int kind) {
    m_kind = kind;
    m_records.clear();
    m_chosen = -1;
    // The search column goes back to the code, matching the ID order of the statements below.
    m_searchColumn = 0;
    QString statement;
    switch (kind) {
    case 0:
        statement = S("SELECT ManID, ManName FROM TabMan ORDER BY ManID");
        break;
    case 1:
        statement = S("SELECT ID, ProductName FROM TabProduct ORDER BY ID");
        break;
    case 3:
        statement = S("SELECT OrgID, OrgName FROM TabOrg ORDER BY OrgID");
        break;
    default:
        // An unknown kind still refills the grid, leaving one blank row.
        fillGrid();
        return false;
    }
    const bool ok = dmPublic->ExecSql(statement, {}, 1);
    // A failed query skips the loop, so the list is empty and LoadList returns false.
    for (; ok && !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next())
        m_records.append({dmPublic->qryCom1.text(0), dmPublic->qryCom1.text(1)});
    fillGrid();
    return ok;
}

void TfrmSmall::fillGrid() {
    // While the grid is rebuilt, its current-cell changes must not overwrite the choice or the
    // caption.
    m_filling = true;
    const QString codeCaption = S("编号");
    const QString nameCaption = S("名称");
    const QString marker = S("▼");
    auto* codeHeader =
        new QTableWidgetItem(m_searchColumn == 0 ? marker + codeCaption : codeCaption);
    auto* nameHeader =
        new QTableWidgetItem(m_searchColumn == 1 ? marker + nameCaption : nameCaption);
    (m_searchColumn == 0 ? codeHeader : nameHeader)->setForeground(Qt::darkGreen);
    m_grid->setHorizontalHeaderItem(0, codeHeader);
    m_grid->setHorizontalHeaderItem(1, nameHeader);
    // At least one row is kept, so an empty list shows one blank row.
    m_grid->setRowCount(std::max<int>(1, static_cast<int>(m_records.size())));
    m_grid->clearContents();
    for (int row = 0; row < m_records.size(); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(m_records[row].ID));
        m_grid->setItem(row, 1, new QTableWidgetItem(m_records[row].Name));
    }
    const bool products = m_kind == 1;
    m_grid->setColumnWidth(0, products ? 60 : 80);
    m_grid->setColumnWidth(1, products ? 80 : 60);
    m_filling = false;
}

FindRec TfrmSmall::GetFindRec() const {
    if (m_chosen >= 0 && m_chosen < m_records.size())
        return m_records[m_chosen];
    // With nothing chosen the first record is returned, and an empty list gives a record with null
    // strings.
    return m_records.isEmpty() ? FindRec{} : m_records.first();
}

QString TfrmSmall::searchKey(const FindRec& record) const {
    return m_searchColumn == 0 ? record.ID : PinyinCode(record.Name);
}

void TfrmSmall::setTypedText(const QString& text) {
    setWindowTitle(text);
    // Setting this flag first stops the current-cell change made by findTyped from replacing the
    // caption with the found ID.
    m_lastKeyTyped = true;
    findTyped();
}

void TfrmSmall::findTyped() {
    const QString typed = windowTitle();
    // When nothing matches, the previous choice and current row stay; matching ignores case, so
    // typing "A1" finds a code "a10".
    if (typed.isEmpty())
        return;
    for (int i = 0; i < m_records.size(); ++i) {
        if (searchKey(m_records[i]).startsWith(typed, Qt::CaseInsensitive)) {
            m_chosen = i;
            m_grid->setCurrentCell(i, m_grid->currentColumn() < 0 ? 0 : m_grid->currentColumn());
            return;
        }
    }
}

void TfrmSmall::setSearchColumn(int column) {
    if (column != 0 && column != 1)
        return;
    m_searchColumn = column;
    setWindowTitle(QString());
    // The choice is remembered by ID because sorting moves the records.
    const QString chosenId =
        m_chosen >= 0 && m_chosen < m_records.size() ? m_records[m_chosen].ID : QString();
    // The sort is stable, so records with equal names keep their relative order; names are
    // compared as they are stored, not by their pinyin.
    std::stable_sort(
        m_records.begin(), m_records.end(), [column](const FindRec& a, const FindRec& b) {
            return QString::compare(column == 0 ? a.ID : a.Name, column == 0 ? b.ID : b.Name,
                                    Qt::CaseSensitive) < 0;
        });
    m_chosen = -1;
    // With duplicate IDs the last match becomes the choice; with no earlier choice the loop is
    // skipped and nothing is chosen.
    for (int i = 0; i < m_records.size() && !chosenId.isNull(); ++i) {
        if (m_records[i].ID == chosenId)
            m_chosen = i;
    }
    fillGrid();
}

void TfrmSmall::onCurrentRowChanged(int row) {
    // After arrow-key navigation the caption becomes the row's ID, so further typing extends that
    // ID.
    if (m_filling || m_lastKeyTyped || row < 0 || row >= m_records.size())
        return;
    m_chosen = row;
    setWindowTitle(m_records[row].ID);
}

bool TfrmSmall::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        if (isTypingKey(code)) {
            m_lastKeyTyped = true;
            QString typed = windowTitle();
            if (code == Qt::Key_Backspace)
                typed.chop(1);
            else
                typed.append(
                    QChar(code)); // key codes of digits and letters are their upper-case characters
            setWindowTitle(typed);
            findTyped();
            // Typing keys are consumed so the table does not apply its own key handling to them.
            return true;
        }
        // Any other key lets the next row change write its ID into the caption.
        m_lastKeyTyped = false;
        if (code == Qt::Key_Return || code == Qt::Key_Enter) {
            accept();
            return true;
        }
        // Home cancels here instead of moving to the first row.
        if (code == Qt::Key_Escape || code == Qt::Key_Home) {
            reject();
            return true;
        }
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            if (index.isValid() && index.column() != m_searchColumn)
                setSearchColumn(index.column());
            // Every right-click on the grid is consumed; only a click on a cell of the other
            // column switches the search column.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
