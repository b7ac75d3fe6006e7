/*
 * Implements the shared part of income and expense bills. It fills the line grid from the bill's
 * EarnSub list and opens the registry's line editor on a new line or the focused one. The editor's
 * results come back through the EarningLineOwner calls. After deletions, grid rows and list
 * positions differ, so commands convert the grid row with indexOfRow, while AddLine, ChangeLine
 * and DeleteLine take list indices. Type codes are shown by name from m_typeNames, which
 * loadTypeNames fills from tabEarningType.
 */
#include "core/documents/EarningBillWindow.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/WindowRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <memory>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Grid column positions, matching the headers set in the constructor; the footer texts are placed
// by them.
enum Column { ColType, ColRemark, ColMoney };

} // namespace

EarningBillWindow::EarningBillWindow(const QString& caption, const QString& printTemplate,
                                     QWidget* parent)
    : FinanceBillWindow(caption, printTemplate, parent) {
    lineGrid()->setColumns({S("收支类别"), S("摘要"), S("金额")});
    connect(lineGrid(), &LineGrid::rowActivated, this, [this] { EditLine(); });
}

void EarningBillWindow::addEditCommands(const FinanceCommandNames& names) {
    addCommand(S("tbDeleteBill"), S("删除"), S("删除单据"), QKeySequence(), CommandUse::Editing,
               [this] { DeleteBill(); });
    addSeparator();
    addCommand(S("tbExpense"), S("收支分类"), S("查看收支费用分类"), names.typesKey,
               CommandUse::Always, [this] { ShowTypes(); });
    addCommand(S("tbAddNew"), S("新增子项"), S("新增子项"), QKeySequence(S("Alt+A")),
               CommandUse::Editing, [this] { NewLine(); });
    addCommand(names.modifyLine, S("修改子项"), S("修改子项"), QKeySequence(S("Alt+E")),
               CommandUse::Editing, [this] { EditLine(); });
    addCommand(S("tbDelete"), S("删除子项"), S("删除子项"), QKeySequence(S("Alt+D")),
               CommandUse::Editing, [this] { DeleteFocusedLine(); });
}

void EarningBillWindow::loadTypeNames() {
    m_typeNames.clear();
    DataQuery query(dmPublic->acnDB);
    // Codes are trimmed both when stored and when looked up, so padded codes still match. A failed
    // query leaves the map empty, and every type name then shows blank.
    if (TdmPublic::ExecQuery(query, S("SELECT ID, EarningName FROM tabEarningType"), {}, 1))
        for (; !query.eof(); query.next())
            m_typeNames.insert(query.text(0).trimmed(), query.text(1));
}

QString EarningBillWindow::typeName(const QString& code) const {
    return m_typeNames.value(code.trimmed());
}

void EarningBillWindow::ShowTypes() {
    std::unique_ptr<QWidget> widget(WindowRegistry::create(S("TFrmEarningType"), this));
    auto* dialog = qobject_cast<QDialog*>(widget.get());
    if (!dialog)
        return;
    // Here the type window is only for viewing, so its edit button is hidden before it runs
    // modally. Afterwards the names are reloaded and the lines redrawn.
    ChildWindows::invoke(dialog, S("HideEditButton"), {});
    ModalRunner::exec(*dialog);
    loadTypeNames();
    ShowLines();
}

QWidget* EarningBillWindow::createLineEditor() {
    return WindowRegistry::create(S("TFrmEarningEdit"), this);
}

void EarningBillWindow::openEditor(bool isNew, int index) {
    std::unique_ptr<QWidget> widget(createLineEditor());
    auto* dialog = qobject_cast<QDialog*>(widget.get());
    auto* editor = dynamic_cast<EarningLineEditor*>(widget.get());
    // Both casts must succeed: the widget must be a QDialog to run modally and an
    // EarningLineEditor to be filled. Otherwise nothing opens, and unique_ptr deletes the widget.
    if (!dialog || !editor)
        return;
    if (m_editorTag != 0)
        dialog->setProperty("Tag", m_editorTag);
    editor->SetOwner(this);
    editor->InitEdit(isNew, lineKind(), index);
    // For a new line, the index argument is unused (0 is passed); for an existing line, the editor
    // gets its current values from that list position.
    if (!isNew) {
        const EarnSub& line = earningLines().records().at(index);
        editor->SetLine(line.eType, typeName(line.eType), line.CMoney, line.remark);
    }
    ModalRunner::exec(*dialog);
}

void EarningBillWindow::NewLine() {
    openEditor(true, 0);
}

void EarningBillWindow::EditLine() {
    // Converts grid row to list index. With lines [Loaded, Deleted, New], row 1 maps to index 2.
    // When there is no current row, the result is -1 and nothing opens.
    const qsizetype index = earningLines().indexOfRow(lineGrid()->currentRowIndex());
    if (index >= 0)
        openEditor(false, int(index));
}

void EarningBillWindow::DeleteFocusedLine() {
    const qsizetype index = earningLines().indexOfRow(lineGrid()->currentRowIndex());
    if (index >= 0)
        DeleteLine(int(index));
}

void EarningBillWindow::AddLine(int state, const QString& typeId, Money amount,
                                const QString& remark) {
    EarnSub line;
    line.eType = typeId;
    // Whole cents, so that the lines, the bill's total and its journal agree.
    line.CMoney = amount.rounded(2);
    line.remark = remark;
    line.EditState = state;
    // The line is appended directly to the records instead of through DocumentLineList::append, so
    // it keeps the state the editor passed.
    earningLines().records().append(line);
}

void EarningBillWindow::ChangeLine(int index, int state, Money amount, const QString& remark,
                                   const QString& typeId) {
    QList<EarnSub>& records = earningLines().records();
    if (index < 0 || index >= records.size())
        return;
    EarnSub& line = records[index];
    line.eType = typeId;
    line.CMoney = amount.rounded(2);
    line.remark = remark;
    // A line that was never saved stays New, so the save still inserts it instead of updating it.
    if (line.EditState != LineState::New)
        line.EditState = state;
}

void EarningBillWindow::DeleteLine(int index) {
    QList<EarnSub>& records = earningLines().records();
    if (index < 0 || index >= records.size())
        return;
    LineList::deleteLine(records, index);
    ShowLines();
}

Money EarningBillWindow::Total() const {
    return EarningTotal(earningLines().records());
}

void EarningBillWindow::ShowLines() {
    QList<QStringList> rows;
    for (const EarnSub& line : earningLines().rows())
        rows.append(
            {typeName(line.eType), line.remark, DisplayFormat::format(S("0.00"), line.CMoney)});
    lineGrid()->setRows(rows);
    const Money total = Total();
    // The footer counts all visible rows, but the total comes from EarningTotal, which counts
    // negative amounts as 0. For example, lines of 50 and -20 show 2 items and ￥50.00.
    lineGrid()->setFooterTexts({{ColType, S("合计: %1 项").arg(rows.size())},
                                {ColMoney, DisplayFormat::format(S("￥,0.00"), total)}});
    if (m_totalField)
        m_totalField->setText(DisplayFormat::format(MoneyFormat, total));
}

QList<QStringList> EarningBillWindow::lineSnapshot() const {
    QList<QStringList> rows;
    for (const EarnSub& line : earningLines().rows())
        rows.append({line.eType, line.remark, line.CMoney.toString(4)});
    return rows;
}

QList<FinanceBillWindow::PrintValues> EarningBillWindow::linePrintRows() const {
    QList<PrintValues> rows;
    for (const EarnSub& line : earningLines().rows())
        rows.append({{S("earnType"), typeName(line.eType)},
                     {S("About"), line.remark},
                     {S("money"), HeaderKit::signedMoney(line.CMoney)}});
    return rows;
}
