/*
 * Shows organisations in an upper grid and the staff of the organisation in focus in a lower grid,
 * each backed by its own PagedQueryModel. The organisation list is filled either by grade from
 * cbGrade or by number from edtID. listOrganisations runs the statement, counts the rows for the
 * footer and the label, then lists the staff of the first row. Moving the current organisation row
 * also relists the staff, except while m_loading is set during a reload. Double-clicks and the Alt
 * shortcuts emit the code of the chosen row; the other tool-bar actions preview or export one grid
 * (tag 0 the organisations, 1 the staff).
 */
#include "staff/StaffQueryPage.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"
#include "staff/StaffStore.h"
#include "staff/StaffTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Ends with WHERE, so each caller appends a condition on alias o. listOrganisations reuses the
// same condition in a count over tabOrg o alone, so the condition must not name the joined manager
// table.
const char* const OrgSelect =
    "SELECT o.OrgID, o.OrgName, o.GradeNo, m.ManName, o.State, o.Remark FROM tabOrg o "
    "LEFT JOIN tabMan m ON m.ManID = o.MangerID WHERE ";

// Takes one parameter, the organisation code. Its twelve columns line up with StaffColumns by
// position, and columns 5 and 6 are the sex and education codes that setUpGrids formats.
const char* const StaffSelect =
    "SELECT m.ManID, m.ManName, o.OrgName, r.MyCode, m.Age, m.Sex, m.Learn, m.CardNo, m.Tel, "
    "m.ZIP, m.Address, m.Remark FROM tabMan m LEFT JOIN tabOrg o ON o.OrgID = m.OrgID LEFT JOIN "
    "TabRule r ON r.TypeID = m.TypeID WHERE m.OrgID = ? ORDER BY m.ManID";

struct Column {
    const char* caption;
    int width;
};

// Captions and widths by column position: six entries for the six columns of OrgSelect, twelve
// below for StaffSelect.
constexpr Column OrgColumns[] = {{"组织编号", 80}, {"组织名称", 80}, {"组织级别", 80},
                                 {"负责人", 60},   {"所在地", 100},  {"备注", 150}};
constexpr Column StaffColumns[] = {{"人员编号", 80}, {"员工姓名", 60}, {"在所组织", 70},
                                   {"工资算法", 60}, {"年龄", 30},     {"性别", 30},
                                   {"学历", 50},     {"身份证号", 60}, {"联系方式", 60},
                                   {"重要信息", 70}, {"所在地", 70},   {"备注", 150}};

// Captions the model and sizes the grid column by column. N is deduced from the array, so every
// listed column gets its width. The footer of column 1 shows the row count.
template <size_t N>
void layOut(FooterGrid* grid, PagedQueryModel* model, const Column (&columns)[N]) {
    QStringList captions;
    for (const Column& column : columns)
        captions << S(column.caption);
    model->setCaptions(captions);
    for (size_t i = 0; i < N; ++i)
        grid->setColumnWidth(int(i), columns[i].width);
    grid->setSummary(1, ColumnSummary::count(S("记录为: ")));
}

// Grids are read-only with whole-row single selection; edits leave the page through the
// organisationChosen and personChosen signals.
FooterGrid* newGrid(const char* name, PagedQueryModel* model) {
    auto* grid = new FooterGrid;
    grid->setObjectName(S(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setToolTip(S("双击一行编辑"));
    return grid;
}

} // namespace

// The constructor builds the tool bar first, then the models, labels and grids, and wires
// selection and double-click last.
StaffQueryPage::StaffQueryPage(TdmPublic& dm, QWidget* parent) : QWidget(parent), m_dm(dm) {
    setObjectName(S("TabSheet2"));
    auto* layout = new QVBoxLayout(this);
    buildToolBar(layout);
    m_orgs = new PagedQueryModel(dm.acnDB, this);
    m_staff = new PagedQueryModel(dm.acnDB, this);
    plOrg = new QLabel;
    plOrg->setObjectName(S("plOrg"));
    plOrg->setToolTip(S("显示组织查询统计"));
    dxdbgPerson = newGrid("dxdbgPerson", m_orgs);
    plMan = new QLabel;
    plMan->setObjectName(S("plMan"));
    plMan->setToolTip(S("显示人员查询统计"));
    dxdbgSub = newGrid("dxdbgSub", m_staff);
    layout->addWidget(plOrg);
    layout->addWidget(dxdbgPerson, 1);
    layout->addWidget(plMan);
    layout->addWidget(dxdbgSub, 1);
    setUpGrids();
    // selectionModel() exists only because newGrid has already set the model. If setModel ran
    // again later, Qt would replace the selection model and this connection would stay on the old
    // one.
    connect(dxdbgPerson->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            ListStaff();
    });
    // The double-click index argument is dropped; both slots read the grid's current row instead.
    connect(dxdbgPerson, &QAbstractItemView::doubleClicked, this,
            &StaffQueryPage::EditOrganisationRow);
    connect(dxdbgSub, &QAbstractItemView::doubleClicked, this, &StaffQueryPage::EditPersonRow);
}

void StaffQueryPage::buildToolBar(QVBoxLayout* layout) {
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is added to the page as well as to the bar, with a widget-with-children context,
    // so its Alt shortcut fires only while focus is inside this page.
    const auto add = [this, bar](const char* name, const char* text, const QKeySequence& keys,
                                 std::function<void()> run) {
        QAction* action = bar->addAction(S(text));
        action->setObjectName(S(name));
        action->setToolTip(S(text));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    add("tbRptOrg", "打印组织表(Alt+P)", QKeySequence(Qt::ALT | Qt::Key_P),
        [this] { tbRptOrgClick(0); });
    add("tbRpMan", "打印人员表(Alt+V)", QKeySequence(Qt::ALT | Qt::Key_V),
        [this] { tbRptOrgClick(1); });
    add("tbRpOrgEdt", "编辑组织列表所选组织或双击组织列表(Alt+O)",
        QKeySequence(Qt::ALT | Qt::Key_O), [this] { EditOrganisationRow(); });
    add("tbRpManEdt", "编辑人员列表所选人员或双击人员列表(Alt+M)",
        QKeySequence(Qt::ALT | Qt::Key_M), [this] { EditPersonRow(); });
    add("tbSaveToXls", "保存组织表到Excel(Alt+S)", QKeySequence(Qt::ALT | Qt::Key_S),
        [this] { SaveToXls(0); });
    add("tbSaveToXlsM", "保存人员表到Excel(Alt+D)", QKeySequence(Qt::ALT | Qt::Key_D),
        [this] { SaveToXls(1); });
    bar->addSeparator();
    bar->addWidget(new QLabel(S("编号为:")));
    edtID = new QLineEdit(S("0"));
    edtID->setObjectName(S("edtID"));
    edtID->setToolTip(S("填写组织或人员的编号"));
    edtID->setMaxLength(StaffStore::ShortTextLength);
    edtID->setMaximumWidth(120);
    bar->addWidget(edtID);
    // Enter in the number field runs the same query as Alt+Q.
    connect(edtID, &QLineEdit::returnPressed, this, &StaffQueryPage::ListByNumber);
    add("tbQryByID", "执行查询(Alt+Q)", QKeySequence(Qt::ALT | Qt::Key_Q),
        [this] { ListByNumber(); });
    cbSel = new QCheckBox(S("精确查寻"));
    cbSel->setObjectName(S("cbSel"));
    cbSel->setToolTip(S("设置执行查询是否为精确查寻"));
    bar->addWidget(cbSel);
    bar->addWidget(new QLabel(S("组织级别为:")));
    cbGrade = new QComboBox;
    cbGrade->setObjectName(S("cbGrade"));
    // The placeholder shows while no grade is selected (index -1).
    cbGrade->setPlaceholderText(S("第一级别"));
    cbGrade->setMinimumWidth(100);
    bar->addWidget(cbGrade);
    connect(cbGrade, &QComboBox::activated, this, &StaffQueryPage::ListByGrade);
    layout->addWidget(bar);
}

void StaffQueryPage::setUpGrids() {
    layOut(dxdbgPerson, m_orgs, OrgColumns);
    layOut(dxdbgSub, m_staff, StaffColumns);
    // Columns 5 and 6 are shown through SexText and LearnText instead of their raw codes.
    m_staff->setCellFormatter(5, [](const QVariant& value) { return SexText(value); });
    m_staff->setCellFormatter(6, [](const QVariant& value) { return LearnText(value); });
}

// Fills grades 0 through the largest GradeNo, so each combo index equals its grade number. When
// LargestGrade answers -1 (empty table or failed query), the list stays empty.
void StaffQueryPage::FirstShow() {
    const int largest = StaffStore::LargestGrade(m_dm);
    cbGrade->clear();
    for (int grade = 0; grade <= largest; ++grade)
        cbGrade->addItem(S("第 ") + QString::number(grade) + S(" 级别"));
    // Grade 1 is preselected only when there are more than two entries. A largest grade of 3 gives
    // four entries and selects grade 1. A largest grade of 1 gives two entries and selects none,
    // so ListByGrade lists nothing.
    cbGrade->setCurrentIndex(cbGrade->count() > 2 ? 1 : -1);
    ListByGrade();
    edtID->setFocus();
}

void StaffQueryPage::ListByGrade() {
    const int grade = cbGrade->currentIndex();
    const QString head = S("组织列表：（ ") + cbGrade->currentText() + S(" 有组织 ");
    // With nothing chosen, "1 = 0" keeps the statement's shape but matches no row.
    if (grade < 0)
        listOrganisations(S("1 = 0"), {}, head);
    else
        listOrganisations(S("o.GradeNo = ?"), {grade}, head);
}

void StaffQueryPage::ListByNumber() {
    const QString text = edtID->text();
    const QString head = S("组织列表：（包括编号 ") + text + S(" 有组织 ");
    // Exact mode compares the whole code. Otherwise SqlDialect::startsWithPattern builds the LIKE
    // pattern, and the ESCAPE clause names backslash as its escape character.
    if (cbSel->isChecked())
        listOrganisations(S("o.OrgID = ?"), {text}, head);
    else
        listOrganisations(S("o.OrgID LIKE ? ESCAPE '\\'"), {SqlDialect::startsWithPattern(text)},
                          head);
}

// Answers the first column of the first row as a count. Failure and an empty result both answer 0,
// so a failed count reads as zero rows.
qint64 StaffQueryPage::countOf(const QString& statement, const QVariantList& values) const {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1) || query.eof())
        return 0;
    return query.int64(0);
}

// Shows the model's statement text in a warning and always returns false.
bool StaffQueryPage::showFailure(const PagedQueryModel& model) {
    Prompt::warning(model.statement());
    return false;
}

// m_loading stays set while the query runs and the first row is made current, so the selection
// handler skips ListStaff; ListStaff is called once at the end instead. The count is skipped when
// the query failed, and the warning comes only after m_loading is cleared.
void StaffQueryPage::listOrganisations(const QString& where, const QVariantList& values,
                                       const QString& head) {
    m_loading = true;
    const bool ok = m_orgs->setQuery(S(OrgSelect) + where + S(" ORDER BY o.OrgID"), values);
    const qint64 rows = ok ? countOf(S("SELECT COUNT(*) FROM tabOrg o WHERE ") + where, values) : 0;
    dxdbgPerson->setSummaryValue(1, rows);
    if (m_orgs->rowCount() > 0)
        dxdbgPerson->setCurrentIndex(m_orgs->index(0, 0));
    m_loading = false;
    if (!ok)
        showFailure(*m_orgs);
    plOrg->setText(head + QString::number(rows) + S(" 个）"));
    // Widens the columns so the footer texts fit as well as the data.
    WidenColumnsToFit(dxdbgPerson, [this](int column) { return dxdbgPerson->footerText(column); });
    ListStaff();
}

// With no current organisation, the staff grid, its footer count and the label are cleared.
// Otherwise the organisation's code replaces edtID's text, so a later number query starts from it.
void StaffQueryPage::ListStaff() {
    const int row = dxdbgPerson->currentIndex().row();
    if (row < 0) {
        m_staff->clear();
        dxdbgSub->setSummaryValue(1, 0);
        plMan->clear();
        return;
    }
    const QString code = m_orgs->cell(row, 0).toString();
    edtID->setText(code);
    if (!m_staff->setQuery(S(StaffSelect), {code}))
        showFailure(*m_staff);
    // Counted by its own statement rather than from the model's rows, then shown in both the
    // footer and the label.
    const qint64 rows = countOf(S("SELECT COUNT(*) FROM tabMan WHERE OrgID = ?"), {code});
    dxdbgSub->setSummaryValue(1, rows);
    plMan->setText(S("人员列表：（") + m_orgs->cell(row, 1).toString() + S(" 组织有员工 ") +
                   QString::number(rows) + S(" 名）"));
    WidenColumnsToFit(dxdbgSub, [this](int column) { return dxdbgSub->footerText(column); });
}

// Emits the column-0 code of the current row; does nothing without a current row.
void StaffQueryPage::EditOrganisationRow() {
    const int row = dxdbgPerson->currentIndex().row();
    if (row >= 0)
        emit organisationChosen(m_orgs->cell(row, 0).toString());
}

void StaffQueryPage::EditPersonRow() {
    const int row = dxdbgSub->currentIndex().row();
    if (row >= 0)
        emit personChosen(m_staff->cell(row, 0).toString());
}

// Tag 0 picks the organisation grid; any other tag picks the staff grid.
const QTableView& StaffQueryPage::printGrid(int tag) const {
    return tag == 0 ? *dxdbgPerson : *dxdbgSub;
}

QString StaffQueryPage::printCaption(int tag) {
    return tag == 0 ? S("部门组织表") : S("人员信息表");
}

// The preview opens only when PrinterReady returns true.
void StaffQueryPage::tbRptOrgClick(int tag) {
    if (PrinterReady())
        GridPrinter::previewCaptioned(printGrid(tag), printCaption(tag), this);
}

// Exports the tag's grid under the same caption that the preview uses.
QString StaffQueryPage::SaveToXls(int tag) {
    return GridExporter::saveAs(tag == 0 ? *dxdbgPerson : *dxdbgSub, printCaption(tag), this);
}
