/*
 * Runs a two-page dialog for product groups, reading and writing them through ProductGroupStore:
 * page 0 lists the groups in a grid, and page 1 edits one group's name, remark and chosen
 * products. N2Click and N1Click fill page 1 for a new or a stored group and set m_new and
 * m_wholeNo, which BitBtn1Click then passes to the store's save. The arrow buttons move items
 * between the available list lbPro and the chosen list lbSelect. A successful save and Cancel both
 * return to page 0 and reload the grid from the store.
 */
#include "production/ProGroup.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/TextInput.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// This order must match the header labels and the cells built in loadGroups. ColId keys a delete,
// while the hidden ColWholeNo keys an edit.
enum Column { ColId, ColName, ColRemark, ColWholeNo };
// Every grid cell gets this background.
const QColor CellColour(255, 255, 236);

} // namespace

// m_store is bound to the global dmPublic, so that must be set before the dialog is built.
TfrmProGroup::TfrmProGroup(QWidget* parent) : QDialog(parent), m_store(*dmPublic) {
    setObjectName(S("frmProGroup"));
    resize(420, 380);
    auto* outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* listPage = new QWidget;
    auto* listLayout = new QVBoxLayout(listPage);
    // The grid is read-only and selects one whole row. The WholeNo column stays hidden, but
    // N1Click reads it.
    dxDBGrid1 = new QTableWidget(0, 4);
    dxDBGrid1->setObjectName(S("dxDBGrid1"));
    dxDBGrid1->setHorizontalHeaderLabels(
        {S("商品组编号"), S("商品组名称"), S("备注"), S("WholeNo")});
    dxDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    dxDBGrid1->setColumnWidth(ColId, 80);
    dxDBGrid1->setColumnWidth(ColName, 80);
    dxDBGrid1->setColumnWidth(ColRemark, 110);
    dxDBGrid1->setColumnHidden(ColWholeNo, true);
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGrid1->verticalHeader()->hide();
    // A double click edits the current row, the same as the change item in the menu.
    connect(dxDBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { N1Click(); });
    listLayout->addWidget(dxDBGrid1);
    spbtnSelect = new QPushButton(S("【编辑】(&E)↓"));
    spbtnSelect->setObjectName(S("spbtnSelect"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(S("新加"), this, [this] { N2Click(); })->setObjectName(S("N2"));
    PopupMenu1->addAction(S("修改"), this, [this] { N1Click(); })->setObjectName(S("N1"));
    PopupMenu1->addAction(S("删除"), this, [this] { N3Click(); })->setObjectName(S("N3"));
    connect(spbtnSelect, &QPushButton::clicked, this, [this] {
        // The menu opens just below the button's bottom edge.
        PopupMenu1->popup(spbtnSelect->mapToGlobal(QPoint(0, spbtnSelect->height())));
    });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(spbtnSelect);
    buttonRow->addStretch();
    listLayout->addLayout(buttonRow);
    m_pages->addWidget(listPage);

    auto* editPage = new QWidget;
    auto* editLayout = new QVBoxLayout(editPage);
    auto* groupBox = new QGroupBox(S("商品组"));
    auto* form = new QFormLayout(groupBox);
    edtName = new QLineEdit;
    edtName->setObjectName(S("edtName"));
    // The name is capped at 50 characters here. The remark has no cap in the widget; BitBtn1Click
    // cuts it to 50 characters instead.
    edtName->setMaxLength(50);
    mRemark = new QPlainTextEdit;
    mRemark->setObjectName(S("mRemark"));
    mRemark->setMaximumHeight(50);
    form->addRow(S("名称："), edtName);
    form->addRow(S("备注："), mRemark);
    editLayout->addWidget(groupBox);
    auto* chooser = new QGroupBox(S("请选择商品"));
    auto* chooserRow = new QHBoxLayout(chooser);
    lbPro = new QListWidget;
    lbPro->setObjectName(S("lbPro"));
    lbSelect = new QListWidget;
    lbSelect->setObjectName(S("lbSelect"));
    auto* moves = new QVBoxLayout;
    const struct {
        const char* text;
        int tag;
    } buttons[] = {{"<", RemoveOne}, {"<<", RemoveAll}, {">", AddOne}, {">>", AddAll}};
    moves->addStretch();
    for (const auto& b : buttons) {
        auto* button = new QPushButton(S(b.text));
        button->setFixedWidth(36);
        const int tag = b.tag;
        connect(button, &QPushButton::clicked, this, [this, tag] { SpeedButton1Click(tag); });
        moves->addWidget(button);
    }
    moves->addStretch();
    chooserRow->addWidget(lbPro);
    chooserRow->addLayout(moves);
    chooserRow->addWidget(lbSelect);
    editLayout->addWidget(chooser);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    auto* ok = new QPushButton(S("确定"));
    ok->setObjectName(S("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(S("取消"));
    cancel->setObjectName(S("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    okRow->addWidget(ok);
    okRow->addWidget(cancel);
    editLayout->addLayout(okRow);
    m_pages->addWidget(editPage);
}

// Shows the list page and reads the groups again.
void TfrmProGroup::Init() {
    setPage(0);
    loadGroups();
}

int TfrmProGroup::page() const {
    return m_pages->currentIndex();
}

void TfrmProGroup::setPage(int page) {
    m_pages->setCurrentIndex(page);
    setWindowTitle(page == 0 ? S("商品组定义") : S("编辑商品组"));
}

// The grid is emptied first, so a failed read leaves it empty. Selecting the first row gives
// N1Click and N3Click a current row without a click.
void TfrmProGroup::loadGroups() {
    dxDBGrid1->setRowCount(0);
    const auto rows = m_store.groups();
    if (!rows)
        return;
    dxDBGrid1->setRowCount(int(rows->size()));
    for (int r = 0; r < rows->size(); ++r) {
        const ProductGroupRow& g = (*rows)[r];
        const QStringList cells{g.id, g.name, g.remark, g.wholeNo};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(CellColour);
            dxDBGrid1->setItem(r, c, item);
        }
    }
    if (!rows->isEmpty())
        dxDBGrid1->setCurrentCell(0, ColName);
}

// Each item shows the product name and keeps its id under Qt::UserRole, which productsIn reads
// back when saving.
void TfrmProGroup::fillList(QListWidget* list, const QList<GroupProduct>& products) {
    list->clear();
    for (const GroupProduct& p : products) {
        auto* item = new QListWidgetItem(p.name, list);
        item->setData(Qt::UserRole, p.id);
    }
}

QList<GroupProduct> TfrmProGroup::productsIn(const QListWidget* list) const {
    QList<GroupProduct> products;
    for (int i = 0; i < list->count(); ++i)
        products.append({list->item(i)->data(Qt::UserRole).toString(), list->item(i)->text()});
    return products;
}

void TfrmProGroup::N2Click() {
    m_new = true;
    m_wholeNo.clear();
    setPage(1);
    edtName->clear();
    mRemark->clear();
    fillList(lbPro, m_store.allProducts().value_or(QList<GroupProduct>()));
    lbSelect->clear();
}

// Does nothing without a current row. The hidden WholeNo becomes the key for the later save. The
// available list is every product minus the chosen ones, compared with GroupProduct's equality, so
// no product shows on both sides. A failed read gives an empty list.
void TfrmProGroup::N1Click() {
    const int row = dxDBGrid1->currentRow();
    if (row < 0 || !dxDBGrid1->item(row, ColWholeNo))
        return;
    m_new = false;
    m_wholeNo = dxDBGrid1->item(row, ColWholeNo)->text();
    setPage(1);
    edtName->setText(dxDBGrid1->item(row, ColName)->text());
    mRemark->setPlainText(dxDBGrid1->item(row, ColRemark)->text());
    const QList<GroupProduct> chosen =
        m_store.productsOf(m_wholeNo).value_or(QList<GroupProduct>());
    QList<GroupProduct> rest = m_store.allProducts().value_or(QList<GroupProduct>());
    rest.removeIf([&](const GroupProduct& p) { return chosen.contains(p); });
    fillList(lbPro, rest);
    fillList(lbSelect, chosen);
}

// Deletes by the Id column after a confirmation. The grid is reloaded even when the delete fails.
void TfrmProGroup::N3Click() {
    const int row = dxDBGrid1->currentRow();
    if (row < 0 || !dxDBGrid1->item(row, ColId))
        return;
    if (!Prompt::askOkCancel(S("确定要删除吗？"), Prompt::DefaultTitle, PromptIcon::Warning))
        return;
    if (!m_store.remove(dxDBGrid1->item(row, ColId)->text()))
        Prompt::warning(S("删除失败！"));
    loadGroups();
}

// Moves the selected items, or every item when all is set, to the end of to. Pointers are
// collected first and each row is looked up again before taking it, since every take shifts the
// rows after it.
void TfrmProGroup::move(QListWidget* from, QListWidget* to, bool all) {
    QList<QListWidgetItem*> items = from->selectedItems();
    if (all) {
        items.clear();
        for (int i = 0; i < from->count(); ++i)
            items << from->item(i);
    }
    for (QListWidgetItem* item : items)
        to->addItem(from->takeItem(from->row(item)));
}

void TfrmProGroup::SpeedButton1Click(int tag) {
    switch (tag) {
    case RemoveOne:
        move(lbSelect, lbPro, false);
        break;
    case RemoveAll:
        move(lbSelect, lbPro, true);
        break;
    case AddOne:
        move(lbPro, lbSelect, false);
        break;
    case AddAll:
        move(lbPro, lbSelect, true);
        break;
    default:
        break;
    }
}

// Page 1's fields pass TextInput::checkFields first. A new group sends an empty key to save and a
// stored group sends its WholeNo. On a failed save the page stays open with what was typed.
void TfrmProGroup::BitBtn1Click() {
    if (!TextInput::checkFields(m_pages->widget(1)))
        return;
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        Prompt::warning(S("名称不能为空！"));
        edtName->setFocus();
        return;
    }
    // A group holds at least one product: without one the dialog stays.
    if (lbSelect->count() == 0)
        return;
    if (!m_store.save(m_new ? QString() : m_wholeNo, name, mRemark->toPlainText().left(50),
                      productsIn(lbSelect))) {
        Prompt::warning(S("数据保存失败!"));
        return;
    }
    setPage(0);
    loadGroups();
}

// Cancel discards page 1's edits and shows the stored groups again.
void TfrmProGroup::BitBtn2Click() {
    setPage(0);
    loadGroups();
}
