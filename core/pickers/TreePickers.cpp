/*
 * Builds drop-down pickers that show groups as a tree and load each group's records only when it
 * is first expanded. GroupTreePicker owns the QTreeWidget and tags every item through data roles
 * with its kind, code and loaded flag. It sends Enter and double-clicks on a record to chooseLeaf,
 * which runs the subclass's readRecord and then emits leafChosen. Subclasses build the groups
 * through fillGroups and supply loadLeaves and readRecord; PartnerTreePicker runs both from
 * statements its client and supplier subclasses pass in. The tree stays empty until a Load…Types
 * method fills it.
 */
#include "core/pickers/TreePickers.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMultiHash>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The roles start past Qt::UserRole so they cannot clash with Qt's own; KindRole tells groups from
// records, CodeRole holds a group code or record ID, and LoadedRole marks groups whose records are
// in.
enum Role { KindRole = Qt::UserRole + 1, CodeRole, LoadedRole };
enum Kind { GroupNode = 0, LeafNode = 1 };

// Group codes are numbers in their tables; bind them as such where they are.
QVariant codeValue(const QString& code) {
    // "12" binds as the integer 12, while "A1" or an empty code fails toInt and binds as the text
    // itself.
    bool ok = false;
    const int number = code.toInt(&ok);
    return ok ? QVariant(number) : QVariant(code);
}

} // namespace

GroupTreePicker::GroupTreePicker(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Filtering the tree's own key presses lets Enter and Escape act on the picker before the tree
    // handles them.
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &GroupTreePicker::expandGroup);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (chooseLeaf(item))
            ClosePopupForm(this, false);
    });
    resize(260, 300);
}

GroupTreePicker::~GroupTreePicker() = default;

bool GroupTreePicker::isLeaf(const QTreeWidgetItem* item) {
    return item && item->data(0, KindRole).toInt() == LeafNode;
}

QString GroupTreePicker::codeOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, CodeRole).toString() : QString();
}

QAbstractItemView* GroupTreePicker::listView() const {
    return m_tree;
}

// Rebuilds the whole tree; byCode maps each trimmed code to every node made for it. Example: rows
// (1,–,Root), (2,1,A), (3,2,B) give Root > A > B, while a row (4,9,C) with no node for 9 gets no
// node at all.
void GroupTreePicker::fillGroups(const QList<GroupRow>& rows, bool flat) {
    m_tree->clear();
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    QMultiHash<QString, QTreeWidgetItem*> byCode;
    auto makeNode = [&](const GroupRow& row) {
        auto* node = new QTreeWidgetItem({row.name});
        node->setIcon(0, folder);
        node->setData(0, KindRole, GroupNode);
        node->setData(0, CodeRole, row.code.trimmed());
        node->setData(0, LoadedRole, false);
        // Groups show an expand arrow before any record is loaded, since expanding is what loads
        // them.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return node;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const GroupRow& row = rows[i];
        // When not flat, only the first row becomes a root, whatever its parent code says.
        if (flat || i == 0) {
            QTreeWidgetItem* node = makeNode(row);
            m_tree->addTopLevelItem(node);
            byCode.insert(row.code.trimmed(), node);
            continue;
        }
        // Every node already holding the parent code takes a copy of the row.
        const QList<QTreeWidgetItem*> parents = byCode.values(row.parentCode.trimmed());
        QList<QTreeWidgetItem*> added;
        for (QTreeWidgetItem* parent : parents) {
            QTreeWidgetItem* node = makeNode(row);
            parent->addChild(node);
            added.append(node);
        }
        for (QTreeWidgetItem* node : added)
            byCode.insert(row.code.trimmed(), node);
    }
}

QTreeWidgetItem* GroupTreePicker::addLeaf(QTreeWidgetItem* group, const QString& id,
                                          const QString& caption) {
    // A record keeps its ID in CodeRole, which chooseLeaf reads back, and shows no expand arrow.
    auto* leaf = new QTreeWidgetItem({caption});
    leaf->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    leaf->setData(0, KindRole, LeafNode);
    leaf->setData(0, CodeRole, id);
    leaf->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    group->addChild(leaf);
    return leaf;
}

QTreeWidgetItem* GroupTreePicker::findGroup(const QString& code) const {
    // Walks the items in pre-order, so the first group found is the earliest in the tree; records
    // are skipped even when an ID equals the code.
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if (!isLeaf(*it) && codeOf(*it) == code)
            return *it;
    }
    return nullptr;
}

void GroupTreePicker::expandGroup(QTreeWidgetItem* item) {
    if (!item || isLeaf(item) || item->data(0, LoadedRole).toBool())
        return;
    // The flag is set before loading, so a group is loaded at most once: re-expanding keeps its
    // records, and a failed load is not tried again.
    item->setData(0, LoadedRole, true);
    loadLeaves(item);
}

bool GroupTreePicker::chooseLeaf(QTreeWidgetItem* item) {
    if (!isLeaf(item))
        return false;
    // readRecord fills the public fields before leafChosen fires, so listeners read the chosen
    // values; a record that cannot be read emits nothing.
    if (!readRecord(codeOf(item)))
        return false;
    emit leafChosen();
    return true;
}

bool GroupTreePicker::takeCurrent() {
    return chooseLeaf(m_tree->currentItem());
}

bool GroupTreePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape closes without accepting, and returning true keeps the tree from seeing the
            // key.
            ClosePopupForm(this, false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QTreeWidgetItem* item = m_tree->currentItem();
            if (isLeaf(item)) {
                if (chooseLeaf(item))
                    ClosePopupForm(this, false);
            } else if (item) {
                // Opening a group this way fires itemExpanded, which loads its records the first
                // time.
                item->setExpanded(!item->isExpanded());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- clients and suppliers ---------------------------------------------------

PartnerTreePicker::PartnerTreePicker(const QString& leavesSql, const QString& recordSql,
                                     QWidget* parent)
    : GroupTreePicker(parent), m_leavesSql(leavesSql), m_recordSql(recordSql) {}

bool PartnerTreePicker::loadLeaves(QTreeWidgetItem* group) {
    DataQuery query(dmPublic->acnDB);
    // The group code is bound through codeValue; each row gives a record with column 0 as its ID
    // and column 1 as its caption.
    if (!TdmPublic::ExecQuery(query, m_leavesSql, {codeValue(codeOf(group))}, 1))
        return false;
    for (; !query.eof(); query.next())
        addLeaf(group, query.text(0), query.text(1));
    return true;
}

bool PartnerTreePicker::readRecord(const QString& id) {
    DataQuery query(dmPublic->acnDB);
    // No row for the ID answers false and leaves the public fields as they were.
    if (!TdmPublic::ExecQuery(query, m_recordSql, {codeValue(id)}, 1) || query.eof())
        return false;
    ID = query.text(0);
    ClientName = query.text(1);
    ClientNo = query.text(2);
    CreditDegree = query.money(3);
    return true;
}

TFrmClientPop::TFrmClientPop(QWidget* parent)
    : PartnerTreePicker(
          S("SELECT ID, ClientName, ClassID FROM tabClient WHERE ClassID = ? ORDER BY ID"),
          S("SELECT ID, ClientName, ClientNO, CreditDegree FROM tabClient WHERE ID = ?"), parent) {}

bool TFrmClientPop::LoadClientTypes() {
    DataQuery query(dmPublic->acnDB);
    QList<GroupRow> rows;
    const bool ok = TdmPublic::ExecQuery(
        query, S("SELECT ID, PCltType, CltName FROM tabCltType ORDER BY ID"), {}, 1);
    for (; ok && !query.eof(); query.next())
        rows.append({query.text(0), query.text(1), query.text(2)});
    // The tree is rebuilt even when the query failed, so a failure leaves it empty.
    fillGroups(rows, false);
    return ok;
}

// Both statements keep to rows with CSFlag = 1, so only those rows can be listed or read.
TFrmSupPop::TFrmSupPop(QWidget* parent)
    : PartnerTreePicker(
          S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = 1 AND TypeID = ? ORDER BY ID"),
          S("SELECT ID, ClientName, ClientNO, CreditDegree FROM tabClient "
            "WHERE CSFlag = 1 AND ID = ?"),
          parent) {}

bool TFrmSupPop::LoadSupplyTypes() {
    DataQuery query(dmPublic->acnDB);
    QList<GroupRow> rows;
    const bool ok = TdmPublic::ExecQuery(
        query, S("SELECT RecordID, MyCode FROM tabGramCode WHERE TypeID = 1 ORDER BY RecordID"), {},
        1);
    for (; ok && !query.eof(); query.next())
        rows.append({query.text(0), QString(), query.text(1)});
    // Code-list rows have no parent code, so every type becomes a root.
    fillGroups(rows, true);
    return ok;
}

// --- products ----------------------------------------------------------------

TfrmProductPop::TfrmProductPop(QWidget* parent) : GroupTreePicker(parent) {}

// Example: number "P01", name "Bolt", specs "M6" and bar code "690" give "[690]Bolt(M6)"; with
// empty specs the result is "[P01]Bolt" and the bar code is unused.
QString TfrmProductPop::leafCaption(const QString& number, const QString& name,
                                    const QString& specs, const QString& barCode) {
    if (!specs.isEmpty())
        return QLatin1Char('[') + barCode + QLatin1Char(']') + name + QLatin1Char('(') + specs +
               QLatin1Char(')');
    return QLatin1Char('[') + number + QLatin1Char(']') + name;
}

bool TfrmProductPop::LoadProductTypes() {
    DataQuery query(dmPublic->acnDB);
    QList<GroupRow> rows;
    const bool ok = TdmPublic::ExecQuery(
        query, S("SELECT PrdtTypeID, pPrdtType, PrdtName FROM tabPrdtType ORDER BY PrdtTypeID"), {},
        1);
    for (; ok && !query.eof(); query.next())
        rows.append({query.text(0), query.text(1), query.text(2)});
    fillGroups(rows, false);
    return ok;
}

bool TfrmProductPop::loadLeaves(QTreeWidgetItem* group) {
    DataQuery query(dmPublic->acnDB);
    // TypeID is a text column holding the type's code. Products without a
    // size (规格) come first on both backends (PostgreSQL would put NULLs last).
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT ID, TypeID, ProductNO, ProductName, specs, BarCode FROM tabProduct "
              "WHERE TypeID = ? ORDER BY COALESCE(specs, ''), ID"),
            {codeOf(group)}, 1))
        return false;
    // Each leaf keeps the product ID; columns 2 to 5 build its caption, and TypeID in column 1 is
    // not read.
    for (; !query.eof(); query.next())
        addLeaf(group, query.text(0),
                leafCaption(query.text(2), query.text(3), query.text(4), query.text(5)));
    return true;
}

bool TfrmProductPop::readRecord(const QString& id) {
    DataQuery query(dmPublic->acnDB);
    // The ID text from the leaf is bound through codeValue, so a numeric ID binds as a number.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, ProductNO, ProductName, specs, CUnit, CostPrice, "
                                "SellPrice FROM tabProduct WHERE ID = ?"),
                              {codeValue(id)}, 1) ||
        query.eof())
        return false;
    ID = query.text(0);
    ProductNO = query.text(1);
    ProductName = query.text(2);
    Specs = query.text(3);
    CUnit = query.text(4);
    CostPrice = query.money(5);
    SellPrice = query.money(6);
    return true;
}
