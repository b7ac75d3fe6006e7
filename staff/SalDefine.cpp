/*
 * Builds the four-page wage definition dialog and runs its item page. A tab bar drives a stacked
 * widget, and each page's data is loaded when the page is shown; the grades are loaded only once.
 * LoadSalaryItems() rereads the items and refills both the grid and the side fields, keeping
 * m_items, the table rows and the edit fields in step. m_adding switches 确认 between adding a new
 * item and changing the current one. cbLock and each item's MayModify decide which fields are
 * editable, while m_leftOut names the items that may be deleted regardless.
 */
#include "staff/SalDefine.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/TextInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

using WageFormula::ItemType;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Position in this array is the type index: it matches fldType, cbType's indexes and the ItemType
// cast in btnYesClick.
const char* const TypeNames[] = {"货币型", "数字型", "字符型"};

QString typeName(int type) {
    // Out-of-range types are clamped: a type of 7 shows as the third name and -1 as the first.
    return S(TypeNames[qBound(0, type, 2)]);
}

// An item that may not be modified gets its own colour whatever its type. Otherwise the colour
// follows fldType, and every type past 1 shares the third colour.
QColor itemColour(const WageItems::TSalaryDef& item) {
    if (item.MayModify == 0)
        return QColor(245, 204, 196);
    switch (item.fldType) {
    case 0:
        return QColor(206, 250, 196);
    case 1:
        return QColor(245, 250, 195);
    default:
        return QColor(194, 250, 245);
    }
}

} // namespace

TfrmSalDefine::TfrmSalDefine(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setWindowTitle(S("自定义工资"));
    resize(760, 520);
    tabs = new QTabBar(this);
    pages = new QStackedWidget(this);
    // Tabs and pages must be added in the same order, because a tab's index is used directly as
    // its page index.
    for (const QString& caption : {WageItems::ItemsCaption, WageItems::GradesCaption,
                                   WageItems::CommissionCaption, WageItems::AlgorithmsCaption})
        tabs->addTab(caption);
    pages->addWidget(buildItemsPage());
    pages->addWidget(buildGradesPage());
    pages->addWidget(buildCommissionPage());
    pages->addWidget(buildAlgorithmsPage());
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(tabs);
    layout->addWidget(pages, 1);
    // currentChanged reports -1 when no tab is left, and that case is ignored.
    connect(tabs, &QTabBar::currentChanged, this, [this](int page) {
        if (page >= 0)
            SetPage(page);
    });

    // The item page's lock follows the saved reports and cannot be lifted while they exist.
    const bool locked = WageItems::reportsSaved(m_dm);
    // cbLock exists only after buildItemsPage(), so this must follow the page building. While
    // reports are saved, the box is checked and disabled; otherwise the clerk may toggle it.
    cbLock->setChecked(locked);
    cbLock->setEnabled(!locked);
    // Only the item page, shown first, is loaded here; the other pages load through pageShown().
    LoadSalaryItems();
}

TfrmSalDefine::~TfrmSalDefine() = default;

void TfrmSalDefine::SetPage(int page) {
    if (page < 0 || page >= pages->count())
        return;
    // A page without its tab (the commission table opened from its own
    // command) is shown alone: a tab bar pointing elsewhere would mislead.
    if (!tabs->isTabVisible(page)) {
        tabs->hide();
    } else {
        tabs->show();
        // Without the blocker, setCurrentIndex() would emit currentChanged and call SetPage again.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(page);
    }
    pages->setCurrentIndex(page);
    pageShown(page);
}

void TfrmSalDefine::HidePage(const QString& caption) {
    // Every tab with this caption is hidden. Its page stays in the stack and can still be shown
    // alone through SetPage.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == caption)
            tabs->setTabVisible(i, false);
}

int TfrmSalDefine::currentPage() const {
    return pages->currentIndex();
}

void TfrmSalDefine::pageShown(int page) {
    switch (page) {
    // Grades are loaded once per dialog, while the commission and algorithm pages are reread each
    // time they are shown.
    case GradesPage:
        if (!m_gradesLoaded)
            LoadGrades();
        break;
    case CommissionPage:
        LoadCommission();
        break;
    case AlgorithmsPage:
        LoadAlgorithms();
        break;
    default:
        break;
    }
}

QWidget* TfrmSalDefine::buildItemsPage() {
    auto* page = new QWidget;
    grdItems = new QTableWidget(page);
    grdItems->setColumnCount(5);
    grdItems->setHorizontalHeaderLabels(
        {S("编号"), S("可视"), S("字段名称"), S("字段类型"), S("描述")});
    const int widths[] = {30, 30, 90, 60, 140};
    for (int i = 0; i < 5; ++i)
        grdItems->setColumnWidth(i, widths[i]);
    grdItems->horizontalHeader()->setStretchLastSection(true);
    grdItems->verticalHeader()->hide();
    // The grid is never edited in place. Changes go through the side fields, and visibility goes
    // through a double-click on column 1.
    grdItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first argument of currentCellChanged is the new row. The grid is repainted so that the
    // highlight moves with it.
    connect(grdItems, &QTableWidget::currentCellChanged, this, [this](int row) {
        ShowItem(row);
        paintItems();
    });
    connect(grdItems, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 1)
            flipVisible(row);
    });

    // No length limit on the field: a name past the limit is said at 确认,
    // not cut (a cut could also split a character in two).
    edtName = new QLineEdit(page);
    cbType = new QComboBox(page);
    for (const char* name : TypeNames)
        cbType->addItem(S(name));
    edtRemark = new QLineEdit(page);
    edtRemark->setMaxLength(255);
    cbVisible = new QCheckBox(S("可视："), page);
    cbLock = new QCheckBox(S("锁定"), page);
    btnYes = new QPushButton(S("确认"), page);
    btnAppend = new QPushButton(S("新建"), page);
    btnDel = new QPushButton(S("删除"), page);
    connect(btnYes, &QPushButton::clicked, this, &TfrmSalDefine::btnYesClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmSalDefine::btnAppendClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSalDefine::btnDelClick);
    connect(cbLock, &QCheckBox::toggled, this, [this] { applyItemLock(); });

    auto* form = new QFormLayout;
    form->addRow(S("字段名称："), edtName);
    form->addRow(S("字段类型："), cbType);
    form->addRow(S("描述："), edtRemark);
    form->addRow(QString(), cbVisible);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYes);
    buttons->addWidget(btnAppend);
    buttons->addWidget(btnDel);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(buttons);
    side->addStretch(1);
    side->addWidget(cbLock);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(grdItems, 3);
    layout->addLayout(side, 2);
    return page;
}

void TfrmSalDefine::LoadSalaryItems() {
    m_items = WageItems::LoadSalaryItems(m_dm);
    m_leftOut.clear();
    QList<WageFormula::StoredItem> stored;
    // Items that storedItems reports with any fault are kept as text IDs, the form btnDelClick
    // compares with TSalaryDef::ID. If storedItems fails, the set stays empty.
    if (WageFormula::storedItems(m_dm, stored))
        for (const WageFormula::StoredItem& item : stored)
            if (item.fault != WageFormula::StoredFault::None)
                m_leftOut.insert(QString::number(item.id));
    // A missing current row (-1) becomes 0. The row is later cut to the new size: row 7 kept on a
    // list that shrank to 5 items becomes row 4.
    const int keep = qMax(0, grdItems->currentRow());
    // Blocking stops each rebuilt row from firing currentCellChanged; ShowItem() and paintItems()
    // run once afterwards instead.
    const QSignalBlocker quiet(grdItems);
    grdItems->setRowCount(int(m_items.size()));
    for (int row = 0; row < m_items.size(); ++row) {
        const auto& item = m_items[row];
        // Column 0 shows the position (row + 1), not the item's ID.
        const QString cells[] = {QString::number(row + 1), item.IsVisiable ? S(" √") : QString(),
                                 item.fldName, typeName(item.fldType), item.Remark};
        for (int column = 0; column < 5; ++column)
            grdItems->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    if (!m_items.isEmpty())
        grdItems->setCurrentCell(qMin(keep, int(m_items.size()) - 1), 2);
    // With no items the current row is -1, and ShowItem() returns, leaving the side fields as they
    // were.
    ShowItem(grdItems->currentRow());
    paintItems();
}

int TfrmSalDefine::currentItemRow() const {
    const int row = grdItems->currentRow();
    return row >= 0 && row < m_items.size() ? row : -1;
}

void TfrmSalDefine::ShowItem(int row) {
    if (row < 0 || row >= m_items.size())
        return;
    const auto& item = m_items[row];
    edtName->setText(item.fldName);
    cbType->setCurrentIndex(qBound(0, item.fldType, 2));
    edtRemark->setText(item.Remark);
    cbVisible->setChecked(item.IsVisiable);
    applyItemLock();
}

void TfrmSalDefine::applyItemLock() {
    const bool locked = cbLock->isChecked();
    const int row = currentItemRow();
    // The name, type and remark fields open only when the page is unlocked and either a new item
    // is being added or the current item has MayModify 1. The visibility box follows the lock
    // alone.
    const bool editable = !locked && (m_adding || (row >= 0 && m_items[row].MayModify == 1));
    cbVisible->setEnabled(!locked);
    edtName->setEnabled(editable);
    cbType->setEnabled(editable);
    edtRemark->setEnabled(editable);
}

void TfrmSalDefine::paintItems() {
    const int current = grdItems->currentRow();
    // Every number cell gets the button face colour. The current row's number is bold in bright
    // green and the others are dark green. Its other cells are yellow, while the other rows take
    // itemColour().
    const QColor face = palette().color(QPalette::Button);
    for (int row = 0; row < grdItems->rowCount(); ++row) {
        QTableWidgetItem* number = grdItems->item(row, 0);
        number->setBackground(face);
        number->setForeground(row == current ? QColor(0, 255, 0) : QColor(0, 128, 0));
        QFont font = number->font();
        font.setBold(row == current);
        number->setFont(font);
        for (int column = 1; column < 5; ++column)
            grdItems->item(row, column)
                ->setBackground(row == current ? QColor(Qt::yellow) : itemColour(m_items[row]));
    }
}

void TfrmSalDefine::btnAppendClick() {
    if (cbLock->isChecked())
        return;
    edtName->clear();
    edtRemark->clear();
    cbType->setCurrentIndex(0);
    // m_adding is set before applyItemLock() so the fields open even when the current row may not
    // be modified.
    m_adding = true;
    applyItemLock();
    edtName->setFocus();
}

void TfrmSalDefine::btnYesClick() {
    if (cbLock->isChecked())
        return;
    if (!TextInput::checkFields(pages->widget(ItemsPage)))
        return;
    const QString name = edtName->text().trimmed();
    // The combo index is cast straight to ItemType, which relies on TypeNames' order.
    const auto type = ItemType(cbType->currentIndex());
    using WageItems::Outcome;
    // Warns for the three naming refusals and returns true for them; any other outcome falls
    // through to the Done test. ownId is passed on to indistinctFrom: it is empty when adding and
    // is the item's own ID when changing.
    auto refused = [&](Outcome outcome, const QString& ownId) {
        if (outcome == Outcome::InvalidName)
            Prompt::warning(S("字段名称不合法!\n") + WageItems::nameFault(name));
        else if (outcome == Outcome::Duplicate)
            Prompt::warning(S("字段名称不能重复!"));
        else if (outcome == Outcome::Indistinct)
            Prompt::warning(S("字段名称[") + name + S("]与已有的字段[") +
                            WageItems::indistinctFrom(m_dm, name, ownId) +
                            S("]在数据库中无法区分!\n数据库只取名称的前 ") +
                            QString::number(WageItems::ColumnNameBytes) +
                            S(" 个字节（一个汉字占 3 个字节），且不分英文大小写。"));
        return outcome == Outcome::InvalidName || outcome == Outcome::Duplicate ||
               outcome == Outcome::Indistinct;
    };
    if (m_adding) {
        const Outcome outcome =
            WageItems::addItem(m_dm, name, type, edtRemark->text(), cbVisible->isChecked());
        if (refused(outcome, QString()))
            return;
        if (outcome != Outcome::Done) {
            Prompt::error(S("字段") + name + S("增加失败!"));
            return;
        }
        // Add mode ends only after success. A refusal keeps it, so the clerk can correct the name
        // and press 确认 again.
        m_adding = false;
        LoadSalaryItems();
        // The new item is selected as the last row.
        grdItems->setCurrentCell(int(m_items.size()) - 1, 2);
        // Focus goes to the name only if the lock and MayModify still leave it editable.
        if (edtName->isEnabled())
            edtName->setFocus();
        return;
    }
    const int row = currentItemRow();
    // Items with MayModify 0 are never changed through 确认.
    if (row < 0 || m_items[row].MayModify == 0)
        return;
    // A copy is taken because LoadSalaryItems() replaces m_items after the change.
    const WageItems::TSalaryDef item = m_items[row];
    const Outcome outcome =
        WageItems::changeItem(m_dm, item, name, type, edtRemark->text(), cbVisible->isChecked());
    if (refused(outcome, item.ID))
        return;
    if (outcome != Outcome::Done) {
        Prompt::error(S("字段") + item.fldName + S("修改失败!"));
        return;
    }
    LoadSalaryItems();
    edtName->setFocus();
}

void TfrmSalDefine::btnDelClick() {
    const int row = currentItemRow();
    if (row < 0)
        return;
    const WageItems::TSalaryDef item = m_items[row];
    // An item left out of the sheet is in no run, view or saved report: the
    // warning that names it asks for its deletion, also under the lock.
    if (!m_leftOut.contains(item.ID) && (cbLock->isChecked() || item.MayModify == 0))
        return;
    if (!WageItems::deleteItem(m_dm, item)) {
        Prompt::error(S("字段") + item.fldName + S("没有被正确定的删除!"));
        return;
    }
    LoadSalaryItems();
    edtName->setFocus();
}

void TfrmSalDefine::flipVisible(int row) {
    if (cbLock->isChecked() || row < 0 || row >= m_items.size())
        return;
    auto& item = m_items[row];
    // The in-memory flag and the cell change only after the database accepts the flip. A failure
    // is silent and leaves both as they were.
    if (!WageItems::setVisible(m_dm, item.ID, !item.IsVisiable))
        return;
    item.IsVisiable = !item.IsVisiable;
    // Only the cell is updated, with no reload, so the selection and the side fields stay put.
    grdItems->item(row, 1)->setText(item.IsVisiable ? S(" √") : QString());
    if (row == grdItems->currentRow())
        cbVisible->setChecked(item.IsVisiable);
    paintItems();
}
