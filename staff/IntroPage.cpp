/*
 * Shows the TabIntro list, with both persons' names joined from tabMan, in a paged grid, and keeps
 * one editor window. The editor reads and moves the grid's focused row through focusedRow and
 * moveFocus, and calls Reload after each save or delete. Reload runs the query again, refreshes
 * the footer count and restores the focus. The toolbar, a double-click on a person column and
 * Enter on the grid lead to the editor, the print preview or the personChosen signal.
 */
#include "staff/IntroPage.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"
#include "staff/ManEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

using IntroStore::IntroRow;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The column order here is what focusedRow, the captions and the double-click handler read by
// index: 0 ID, 1 and 2 recommender, 3 and 4 recommended person, 5 time, 6 remark.
const char* const IntroSelect =
    "SELECT i.ID, i.IntroID, a.ManName, i.IntroedID, b.ManName AS IntroMan, i.IntrTime, i.Remark "
    "FROM TabIntro i LEFT JOIN tabMan a ON a.ManID = i.IntroID LEFT JOIN tabMan b ON b.ManID = "
    "i.IntroedID ORDER BY i.ID";

} // namespace

IntroPage::IntroPage(TdmPublic& dm, QWidget* parent) : QWidget(parent), m_dm(dm) {
    setObjectName(S("TabSheet3"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [this, bar](const char* name, const char* text, const char* hint,
                                 std::function<void()> run) {
        QAction* action = bar->addAction(S(text));
        action->setObjectName(S(name));
        action->setToolTip(S(hint));
        connect(action, &QAction::triggered, this, std::move(run));
    };
    add("tbEdtInst", "编辑", "编辑推荐表", [this] { tbEdtInstClick(); });
    add("tbRptInst", "打印预览", "打印预览推荐表", [this] { tbRptInstClick(); });
    add("tbInManInst", "推荐人", "编辑该推荐人(或双击推荐人)", [this] { tbInManInstClick(0); });
    add("tbedManInst", "被推荐人", "编辑该被推荐人(或双击被推荐人)",
        [this] { tbInManInstClick(1); });
    layout->addWidget(bar);

    m_model = new PagedQueryModel(dm.acnDB, this);
    m_model->setCaptions({S("ID"), S("推荐人编号"), S("推荐人姓名"), S("被推荐人编号"),
                          S("被推荐人姓名"), S("推荐时间"), S("备注")});
    m_model->setCellKind(5, CellKind::Date);
    dxdbgRecom = new FooterGrid;
    dxdbgRecom->setObjectName(S("dxdbgRecom"));
    dxdbgRecom->setModel(m_model);
    dxdbgRecom->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxdbgRecom->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxdbgRecom->setSelectionMode(QAbstractItemView::SingleSelection);
    dxdbgRecom->setSummary(1, ColumnSummary::count(S("记录为: ")));
    // Column 0 holds the hidden ID, so its width is never set.
    const int widths[] = {0, 70, 80, 80, 90, 90, 150};
    for (int column = 1; column < 7; ++column)
        dxdbgRecom->setColumnWidth(column, widths[column]);
    dxdbgRecom->installEventFilter(this);
    layout->addWidget(dxdbgRecom, 1);
    connect(dxdbgRecom, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.column() == 1 || at.column() == 2)
            tbInManInstClick(0);
        else if (at.column() == 3 || at.column() == 4)
            tbInManInstClick(1);
    });
}

// The editor is made without a parent widget, so the page deletes it.
IntroPage::~IntroPage() {
    delete m_editor;
}

void IntroPage::FirstShow() {
    Reload();
}

void IntroPage::Reload(qint64 focusId) {
    // With no current row the old position counts as 0.
    const int before = std::max(0, dxdbgRecom->currentIndex().row());
    if (!m_model->setQuery(S(IntroSelect)))
        Prompt::warning(m_model->statement());
    dxdbgRecom->setColumnHidden(0, true);
    DataQuery count(m_dm.acnDB);
    // The footer counts the whole table, not just the rows the paged model has loaded so far.
    const qint64 rows =
        TdmPublic::ExecQuery(count, S("SELECT COUNT(*) FROM TabIntro"), {}, 1) && !count.eof()
            ? count.int64(0)
            : 0;
    dxdbgRecom->setSummaryValue(1, rows);
    // The old row position is kept but clamped: row 5 with 3 rows loaded becomes row 2, and an
    // empty list gives -1, which sets no focus.
    int focus = std::min(before, m_model->rowCount() - 1);
    if (focusId > 0) {
        // All pages are loaded so that a new row at the end can be found by its ID.
        m_model->fetchAll();
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->cell(row, 0).toLongLong() == focusId)
                focus = row;
    }
    if (focus >= 0)
        dxdbgRecom->setCurrentIndex(m_model->index(focus, 1));
    WidenColumnsToFit(dxdbgRecom, [this](int column) { return dxdbgRecom->footerText(column); });
}

int IntroPage::rowCount() const {
    return m_model->rowCount();
}

// Reads the row in the grid's column order; a name is empty when the joined person is missing, and
// only the date part of IntrTime is kept.
std::optional<IntroRow> IntroPage::focusedRow() const {
    const int row = dxdbgRecom->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    IntroRow intro;
    intro.ID = m_model->cell(row, 0).toLongLong();
    intro.IntroID = m_model->cell(row, 1).toString();
    intro.IntroName = m_model->cell(row, 2).toString();
    intro.IntroedID = m_model->cell(row, 3).toString();
    intro.IntroedName = m_model->cell(row, 4).toString();
    intro.IntrTime = SqlDialect::parseDateTime(m_model->cell(row, 5)).date();
    intro.Remark = m_model->cell(row, 6).toString();
    return intro;
}

bool IntroPage::moveFocus(int step) {
    // With no current row (-1), a step of 1 lands on row 0.
    const int row = dxdbgRecom->currentIndex().row() + step;
    if (row < 0)
        return false;
    // Stepping past the loaded rows fetches the next page first, so PageDown in the editor walks
    // the whole table.
    if (row >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    if (row >= m_model->rowCount())
        return false;
    dxdbgRecom->setCurrentIndex(m_model->index(row, 1));
    return true;
}

void IntroPage::tbEdtInstClick() {
    // A window of its own, not a child of the staff window: its Ctrl+W, Ctrl+A
    // and Ctrl+D would otherwise meet the tree page's same keys.
    if (!m_editor)
        m_editor = new TfrmManEdit(m_dm, *this);
    m_editor->ShowFocusedRow();
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
}

void IntroPage::tbInManInstClick(int tag) {
    const std::optional<IntroRow> row = focusedRow();
    // Without a focused row nothing is emitted.
    if (row)
        emit personChosen(tag == 0 ? row->IntroID : row->IntroedID);
}

void IntroPage::tbRptInstClick() {
    if (PrinterReady())
        GridPrinter::previewCaptioned(*dxdbgRecom, printCaption(), this);
}

bool IntroPage::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the grid opens the editor instead of reaching the grid.
    if (watched == dxdbgRecom && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tbEdtInstClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
