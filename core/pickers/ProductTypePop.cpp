/*
 * Shows a category tree read from TabPrdtType or tabEarningType in a dialog with a tick column,
 * and hands back the ticked nodes as comma-joined codes and names. LoadTypeTree must run first: it
 * clears the previous answer, builds the tree from code and parent-code pairs and sets the
 * starting ticks. Clicks toggle ticks through toggleNode, which in single-select mode clears every
 * other tick first. OK collects the ticked nodes before accepting, while Close rejects and leaves
 * the answer as it was.
 */
#include "core/pickers/ProductTypePop.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A node's tick is stored as one of these texts in the tick column's UserRole. isChecked reads
// only that copy, while the CheckStateRole copy drives the shown box.
const QString Ticked = QStringLiteral("1");
const QString Clear = QStringLiteral("0");

// Visits a node before its children, depth first, so collected codes come out in tree order.
void walk(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit) {
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i), visit);
}

} // namespace

TfrmProductTypePop::TfrmProductTypePop(QWidget* parent) : QDialog(parent) {
    setWindowTitle(S("选择类别"));
    auto* layout = new QVBoxLayout(this);
    tlType = new QTreeWidget(this);
    tlType->setColumnCount(4);
    tlType->setHeaderLabels({S("商品种类"), S("选择"), QString(), QString()});
    tlType->setColumnHidden(CodeColumn, true);
    tlType->setColumnHidden(ParentColumn, true);
    tlType->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    tlType->header()->setStretchLastSection(false);
    tlType->setColumnWidth(CheckColumn, 48);
    layout->addWidget(tlType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(S("确定"), this);
    m_close = new QPushButton(S("关闭"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // A click anywhere in a row toggles that row's tick.
    connect(tlType, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { toggleNode(item); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Collecting before accept lets the caller read TypeCodes and TypeNames as soon as the
        // dialog returns accepted.
        collectChecked();
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 360);
}

bool TfrmProductTypePop::isChecked(const QTreeWidgetItem* item) {
    return item && item->data(CheckColumn, Qt::UserRole).toString() == Ticked;
}

void TfrmProductTypePop::setChecked(QTreeWidgetItem* item, bool checked) {
    if (!item)
        return;
    item->setData(CheckColumn, Qt::UserRole, checked ? Ticked : Clear);
    item->setData(CheckColumn, Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* TfrmProductTypePop::addUnder(QTreeWidgetItem* start, const QString& code,
                                              const QString& name, const QString& parentCode) {
    // Searches depth first for the node whose code equals parentCode, adds the new child under the
    // first match and ticks it. Returns null when no node has that code yet.
    if (start->text(CodeColumn) == parentCode) {
        auto* node = new QTreeWidgetItem(start, {name, QString(), code, parentCode});
        setChecked(node, true);
        return node;
    }
    for (int i = 0; i < start->childCount(); ++i) {
        if (QTreeWidgetItem* added = addUnder(start->child(i), code, name, parentCode))
            return added;
    }
    return nullptr;
}

bool TfrmProductTypePop::LoadTypeTree(int kind, bool multiSelect) {
    m_multiSelect = multiSelect;
    tlType->clear();
    TypeCodes.clear();
    TypeNames.clear();
    m_typeNames.clear();
    QString statement;
    // Only kinds 2 and 8 have a statement. Any other kind returns false with the tree and the
    // answer already cleared.
    if (kind == 2)
        statement =
            S("SELECT PrdtTypeID, pPrdtType, PrdtName FROM TabPrdtType ORDER BY PrdtTypeID");
    else if (kind == 8)
        statement = S("SELECT ID, pID, EarningName FROM tabEarningType ORDER BY ID");
    else
        return false;
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, statement, {}, 1))
        return false;
    // The first row becomes the single top-level node and starts unticked. Each later row is hung
    // under its parent by code, and a row whose parent has not been added yet is left out. For
    // example, 01, then 0101 with parent 01, then 010101 with parent 0101 gives three levels.
    bool first = true;
    for (; !query.eof(); query.next()) {
        // Codes and parent codes are trimmed so that padded values still match, while names keep
        // their text.
        const QString code = query.text(0).trimmed();
        const QString parentCode = query.text(1).trimmed();
        const QString name = query.text(2);
        if (first) {
            auto* root = new QTreeWidgetItem(tlType, {name, QString(), code, parentCode});
            setChecked(root, false);
            first = false;
            continue;
        }
        for (int i = 0; i < tlType->topLevelItemCount(); ++i) {
            if (addUnder(tlType->topLevelItem(i), code, name, parentCode))
                break;
        }
    }
    // In single-select mode the ticks set while loading are all cleared, so the dialog opens with
    // nothing chosen. In multi-select mode every node but the root starts ticked.
    if (!m_multiSelect) {
        for (int i = 0; i < tlType->topLevelItemCount(); ++i)
            walk(tlType->topLevelItem(i),
                 [this](QTreeWidgetItem* item) { setChecked(item, false); });
    }
    tlType->expandAll();
    return true;
}

void TfrmProductTypePop::toggleNode(QTreeWidgetItem* item) {
    if (!item)
        return;
    // The old state is read before the single-select clear, or clicking a ticked node would always
    // tick it again. Clicking the only ticked node thus leaves nothing chosen. Children never
    // change with their parent.
    const bool wasChecked = isChecked(item);
    if (!m_multiSelect) {
        for (int i = 0; i < tlType->topLevelItemCount(); ++i)
            walk(tlType->topLevelItem(i),
                 [this](QTreeWidgetItem* node) { setChecked(node, false); });
    }
    setChecked(item, !wasChecked);
}

QTreeWidgetItem* TfrmProductTypePop::findNode(const QString& code) const {
    // Returns the first node in tree order with that code, or null.
    QTreeWidgetItemIterator it(tlType);
    for (; *it; ++it) {
        if ((*it)->text(CodeColumn) == code)
            return *it;
    }
    return nullptr;
}

void TfrmProductTypePop::collectChecked() {
    QStringList codes;
    QStringList names;
    for (int i = 0; i < tlType->topLevelItemCount(); ++i) {
        walk(tlType->topLevelItem(i), [&](QTreeWidgetItem* item) {
            if (isChecked(item)) {
                codes.append(item->text(CodeColumn));
                names.append(item->text(NameColumn));
            }
        });
    }
    // When nothing is ticked, both texts are empty. m_typeNames keeps the same names as a list.
    TypeCodes = codes.join(QLatin1Char(','));
    TypeNames = names.join(QLatin1Char(','));
    m_typeNames = names;
}
