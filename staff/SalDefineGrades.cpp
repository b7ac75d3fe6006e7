// The grade page and the commission page of the wage definition window.

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "staff/GradeTree.h"
#include "staff/SalDefine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Decodes a UTF-8 literal; every caption and log remark in this file goes through it.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// An amount as typed: no trailing zeros.
QString shortAmount(Money amount) {
    // Trims from the right while a decimal point remains. If toString(4) gives "100.0000", the
    // zeros go, then the point, leaving "100"; "12.5000" becomes "12.5". The point test keeps
    // zeros of the whole part.
    QString text = amount.toString(4);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

// Item data roles for the remark text and the commission flag kept on each grade node; the node's
// text holds the name. They start above Qt::UserRole so they never meet Qt's own roles.
enum GradeRole { RemarkRole = Qt::UserRole + 1, CommissionRole };

// Commission cells take digits and one decimal point only.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Puts a validator on a line editor: up to twelve whole digits and an optional point with up
    // to four decimals. "123.4567" is accepted, "1.23456" and "-5" are not. Empty text is allowed,
    // and btnWageYesClick treats it as no amount.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        auto* editor =
            qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor)
            editor->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,4})?")), editor));
        return editor;
    }
};

} // namespace

// cbLevel is disabled because it only displays the position of the grade in focus, which showGrade
// sets.
QWidget* TfrmSalDefine::buildGradesPage() {
    auto* page = new QWidget;
    tvGrade = new GradeTree(page);
    cbLevel = new QComboBox(page);
    cbLevel->setEnabled(false);
    edtGrdName = new QLineEdit(page);
    edtGrdName->setMaxLength(50);
    cbRuleFlg = new QCheckBox(page);
    edtGrdRemark = new QLineEdit(page);
    edtGrdRemark->setMaxLength(255);
    cbSalLock = new QCheckBox(S("锁定"), page);
    btnGrdUp = new QPushButton(S("上移"), page);
    btnGrdDown = new QPushButton(S("下移"), page);
    btnGrdYes = new QPushButton(S("确认"), page);
    btnGrdNew = new QPushButton(S("新建"), page);
    btnGrdDel = new QPushButton(S("删除"), page);
    connect(tvGrade, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { showGrade(node); });
    // An in-place rename of the current grade is mirrored into the name field; the root is
    // skipped. btnGrdYesClick blocks this signal while it writes the node itself.
    connect(tvGrade, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        if (node->parent() && node == tvGrade->currentItem())
            edtGrdName->setText(node->text(0));
    });
    connect(btnGrdUp, &QPushButton::clicked, this, [this] { moveGrade(-1); });
    connect(btnGrdDown, &QPushButton::clicked, this, [this] { moveGrade(1); });
    connect(btnGrdYes, &QPushButton::clicked, this, &TfrmSalDefine::btnGrdYesClick);
    connect(btnGrdNew, &QPushButton::clicked, this, &TfrmSalDefine::btnGrdNewClick);
    connect(btnGrdDel, &QPushButton::clicked, this, &TfrmSalDefine::btnGrdDelClick);
    // Toggling the lock applies the new enabled state at once.
    connect(cbSalLock, &QCheckBox::toggled, this, [this] { applyGradeLock(); });

    auto* form = new QFormLayout;
    form->addRow(S("级别："), cbLevel);
    form->addRow(S("名称："), edtGrdName);
    form->addRow(S("拥有部门效益提成："), cbRuleFlg);
    form->addRow(S("描述："), edtGrdRemark);
    auto* moves = new QHBoxLayout;
    moves->addWidget(btnGrdUp);
    moves->addWidget(btnGrdDown);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGrdYes);
    buttons->addWidget(btnGrdNew);
    buttons->addWidget(btnGrdDel);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(moves);
    side->addLayout(buttons);
    // The stretch pushes the lock box to the bottom of the side column.
    side->addStretch(1);
    side->addWidget(cbSalLock);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(tvGrade, 1);
    layout->addLayout(side, 1);
    return page;
}

// Rebuilds the tree under a signal blocker, so neither the clear nor the new items reach showGrade
// or the rename handler midway; the selection is shown explicitly afterwards.
void TfrmSalDefine::LoadGrades() {
    m_gradesLoaded = true;
    const QSignalBlocker quiet(tvGrade);
    tvGrade->clear();
    // The root is the only top-level node. It can be selected and accepts drops but is neither
    // editable nor draggable, and every grade is its direct child.
    m_gradeRoot = new QTreeWidgetItem(tvGrade, {S("工资级别")});
    m_gradeRoot->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    for (const WageItems::Grade& grade : WageItems::loadGrades(m_dm)) {
        auto* node = new QTreeWidgetItem(m_gradeRoot, {grade.name});
        // Grades are editable and draggable, so they can be renamed in place and reordered.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                       Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        node->setData(0, RemarkRole, grade.remark);
        node->setData(0, CommissionRole, grade.commission);
    }
    fillLevels();
    tvGrade->expandAll();
    // With no grades the root is selected, and showGrade then leaves the editors holding whatever
    // they had.
    tvGrade->setCurrentItem(m_gradeRoot->childCount() ? m_gradeRoot->child(0) : m_gradeRoot);
    showGrade(tvGrade->currentItem());
    applyGradeLock();
}

// Gives the grades in tree order, which is the order storeGrades writes; the list is empty before
// LoadGrades has made the root.
QList<QTreeWidgetItem*> TfrmSalDefine::gradeNodes() const {
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; m_gradeRoot && i < m_gradeRoot->childCount(); ++i)
        nodes << m_gradeRoot->child(i);
    return nodes;
}

// Adds one level entry per grade, numbered from 1, so entry i stands for child i: three grades
// give entries 1, 2 and 3. It needs m_gradeRoot and must be rerun after each add or delete to keep
// the count in step.
void TfrmSalDefine::fillLevels() {
    cbLevel->clear();
    for (int i = 1; i <= m_gradeRoot->childCount(); ++i)
        cbLevel->addItem(S("第 ") + QString::number(i) + S(" 级别"));
}

// Null and root nodes are ignored. The level box is set to the node's position under the root.
void TfrmSalDefine::showGrade(QTreeWidgetItem* node) {
    if (!node || !node->parent())
        return;
    edtGrdName->setText(node->text(0));
    edtGrdRemark->setText(node->data(0, RemarkRole).toString());
    cbRuleFlg->setChecked(node->data(0, CommissionRole).toBool());
    cbLevel->setCurrentIndex(m_gradeRoot->indexOfChild(node));
}

// Only the field editors and the move buttons are disabled. Confirm, new and delete stay enabled
// and check the lock themselves. The tree lock and edit triggers stop in-place renames while
// locked.
void TfrmSalDefine::applyGradeLock() {
    const bool locked = cbSalLock->isChecked();
    for (QWidget* editor :
         std::initializer_list<QWidget*>{edtGrdName, cbRuleFlg, edtGrdRemark, btnGrdUp, btnGrdDown})
        editor->setEnabled(!locked);
    tvGrade->setLocked(locked);
    tvGrade->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed);
}

// Moves the current grade one place up (-1) or down (+1) among the root's children; a target
// outside the list does nothing.
void TfrmSalDefine::moveGrade(int step) {
    QTreeWidgetItem* node = tvGrade->currentItem();
    if (cbSalLock->isChecked() || !node || node->parent() != m_gradeRoot)
        return;
    const int at = m_gradeRoot->indexOfChild(node) + step;
    if (at < 0 || at >= m_gradeRoot->childCount())
        return;
    QTreeWidgetItem* other = m_gradeRoot->child(at);
    // Passes the node the grade should come before. For up that is the neighbour above; for down
    // it is the node after the neighbour below, or null past the end. With five grades, index 2
    // moving down gives at 3 and passes child 4; index 3 moving down gives at 4 and passes null.
    tvGrade->moveGrade(
        node, step < 0
                  ? other
                  : (at + 1 < m_gradeRoot->childCount() ? m_gradeRoot->child(at + 1) : nullptr));
    // Refreshes the fields, so the level box shows the new position.
    showGrade(node);
}

// Writes the whole grade list in tree order, handing kind and remark to WageItems::storeGrades. On
// failure it shows an error and returns false, and the tree keeps its edits.
bool TfrmSalDefine::storeGrades(const QString& kind, const QString& remark) {
    QList<WageItems::Grade> grades;
    for (QTreeWidgetItem* node : gradeNodes())
        grades.append({node->text(0), node->data(0, RemarkRole).toString(),
                       node->data(0, CommissionRole).toBool()});
    if (!WageItems::storeGrades(m_dm, grades, kind, remark)) {
        Prompt::error(S("数据保存失败!"));
        return false;
    }
    return true;
}

void TfrmSalDefine::btnGrdYesClick() {
    QTreeWidgetItem* node = tvGrade->currentItem();
    if (cbSalLock->isChecked() || !node || !node->parent())
        return;
    // TextInput::checkFields runs over the whole grades page; a refusal stops the confirm before
    // anything changes.
    if (!TextInput::checkFields(pages->widget(GradesPage)))
        return;
    // The old name is kept before the node is overwritten, for the log remark.
    const QString oldName = node->text(0);
    // Only the name is trimmed; the remark is stored as typed.
    const QString name = edtGrdName->text().trimmed();
    {
        // Blocked so itemChanged does not feed the new text back into edtGrdName.
        const QSignalBlocker quiet(tvGrade);
        node->setText(0, name);
        node->setData(0, RemarkRole, edtGrdRemark->text());
        node->setData(0, CommissionRole, cbRuleFlg->isChecked());
    }
    storeGrades(S("修改"), S("修改工资级别 [") + oldName + S("] 改为 [") + name + S("]"));
}

// Appends a grade with the default name, no remark and no commission flag, selects it and opens
// its in-place editor. Only the operation is logged here. The grade is written with the whole list
// at the next storeGrades call, from confirm or delete.
void TfrmSalDefine::btnGrdNewClick() {
    if (cbSalLock->isChecked() || !m_gradeRoot)
        return;
    const QString name = S("新工资级别");
    auto* node = new QTreeWidgetItem(m_gradeRoot, {name});
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    node->setData(0, RemarkRole, QString());
    node->setData(0, CommissionRole, false);
    fillLevels();
    tvGrade->setCurrentItem(node);
    showGrade(node);
    tvGrade->editItem(node);
    m_dm.LogOperation(S("新增"), WageItems::GradesCaption, S("新增工资级别 [") + name + S("]"));
}

void TfrmSalDefine::btnGrdDelClick() {
    QTreeWidgetItem* node = tvGrade->currentItem();
    // At least two grades must exist, so the last grade can never be deleted.
    if (cbSalLock->isChecked() || !node || !node->parent() || m_gradeRoot->childCount() < 2)
        return;
    const QString name = node->text(0);
    const int at = m_gradeRoot->indexOfChild(node);
    // takeChild detaches the item from the root and delete frees it.
    delete m_gradeRoot->takeChild(at);
    fillLevels();
    // The selection moves to the grade that took the deleted one's place, or to the new last
    // grade. Deleting index 2 of three leaves two grades, and qMin(2, 1) selects index 1.
    tvGrade->setCurrentItem(m_gradeRoot->child(qMin(at, m_gradeRoot->childCount() - 1)));
    storeGrades(S("删除"), S("删除工资级别 [") + name + S("]"));
}

// The vertical header is hidden because column 0 carries the row number. AmountDelegate restricts
// every editable cell.
QWidget* TfrmSalDefine::buildCommissionPage() {
    auto* page = new QWidget;
    grdWage = new QTableWidget(page);
    grdWage->verticalHeader()->hide();
    grdWage->setItemDelegate(new AmountDelegate(grdWage));
    btnWageYes = new QPushButton(S("确认"), page);
    btnWageCancel = new QPushButton(S("取消"), page);
    connect(btnWageYes, &QPushButton::clicked, this, &TfrmSalDefine::btnWageYesClick);
    connect(btnWageCancel, &QPushButton::clicked, this, &TfrmSalDefine::btnWageCancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnWageYes);
    buttons->addWidget(btnWageCancel);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grdWage, 1);
    layout->addLayout(buttons);
    return page;
}

// Rebuilds the grid with products down the side and commission types across from column 2.
// m_rowProducts and m_columnTypes map grid rows, and columns minus two, back to ids.
// btnWageYesClick depends on them matching the grid.
void TfrmSalDefine::LoadCommission() {
    const QList<WageItems::Column> columns = WageItems::commissionColumns(m_dm);
    const QList<WageItems::Column> products = WageItems::products(m_dm);
    m_columnTypes.clear();
    m_rowProducts.clear();
    QStringList headers{S("编号"), S("产品名称")};
    for (const auto& column : columns) {
        headers << column.name;
        m_columnTypes << column.id;
    }
    // clear removes items and header labels alike, so the labels are set after it.
    grdWage->clear();
    grdWage->setColumnCount(int(headers.size()));
    grdWage->setHorizontalHeaderLabels(headers);
    grdWage->setColumnWidth(0, 30);
    grdWage->setRowCount(int(products.size()));
    const QColor face = palette().color(QPalette::Button);
    for (int row = 0; row < products.size(); ++row) {
        m_rowProducts << products[row].id;
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        auto* name = new QTableWidgetItem(products[row].name);
        // The number and name cells are enabled and selectable but not editable, and are painted
        // in the button colour.
        for (QTableWidgetItem* fixed : {number, name}) {
            fixed->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            fixed->setBackground(face);
        }
        number->setForeground(QColor(0, 128, 0));
        name->setForeground(QColor(0, 0, 128));
        grdWage->setItem(row, 0, number);
        grdWage->setItem(row, 1, name);
        for (int column = 0; column < m_columnTypes.size(); ++column) {
            auto* cell = new QTableWidgetItem;
            // Editable cells alternate white and a tint by row.
            cell->setBackground(row % 2 ? QColor(206, 250, 245) : QColor(Qt::white));
            grdWage->setItem(row, column + 2, cell);
        }
    }
    const WageItems::Commissions amounts = WageItems::loadCommissions(m_dm);
    // Each stored amount is keyed by (product id, type id). Amounts whose product or type is not
    // in the current lists are skipped.
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it) {
        const int row = int(m_rowProducts.indexOf(it.key().first));
        const int column = int(m_columnTypes.indexOf(it.key().second));
        if (row >= 0 && column >= 0)
            grdWage->item(row, column + 2)->setText(shortAmount(it.value()));
    }
}

// Collects every non-blank cell as (product id, type id) to amount; blank cells give no entry. The
// first cell that NumberInput::parseNumber refuses is selected, a warning shows, and nothing is
// stored.
void TfrmSalDefine::btnWageYesClick() {
    WageItems::Commissions amounts;
    for (int row = 0; row < m_rowProducts.size(); ++row)
        for (int column = 0; column < m_columnTypes.size(); ++column) {
            const QString text = grdWage->item(row, column + 2)->text().trimmed();
            if (text.isEmpty())
                continue;
            const std::optional<Money> amount = NumberInput::parseNumber(text);
            if (!amount) {
                grdWage->setCurrentCell(row, column + 2);
                Prompt::warning(NumberInput::refusalText(text, S("数值非法!")));
                return;
            }
            amounts.insert({m_rowProducts[row], m_columnTypes[column]}, *amount);
        }
    // The map reaches WageItems::storeCommissions only after every cell has parsed.
    if (!WageItems::storeCommissions(m_dm, amounts)) {
        Prompt::error(S("数据保存失败!"));
        return;
    }
    Prompt::information(S("已完成销售提成记录的保存。"));
}

// Discards unsaved edits by reloading from storage.
void TfrmSalDefine::btnWageCancelClick() {
    LoadCommission();
    Prompt::information(S("已将最近保存的销售提成记录恢复完成。"));
}
