/*
 * Shows the piece-work trades as one root node with a child node per trade, and edits them through
 * a right-click menu. Nothing is loaded until SetPage runs. Each child carries the trade's four
 * fields as a string list under TradeRole, and tradeOf turns that list back into a row. Add and
 * change open TfrmSubWorkType, which writes through its own WorkTypeStore and on success calls
 * AddTradeNode or ChangeSelectedNode. Delete goes straight to the tree dialog's store and drops
 * the node only when the trade was removed.
 */
#include "production/WorkSpecial.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/TextInput.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The add/change dialog's warning title keeps its leading blank.
const QString SubTitle = S(" 系统提示");

} // namespace

TfrmWorkSpecial::TfrmWorkSpecial(QWidget* parent) : QDialog(parent), m_store(*dmPublic) {
    setObjectName(S("frmWorkSpecial"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(S("记件工种："));
    heading->setFrameShape(QFrame::Panel);
    heading->setFrameShadow(QFrame::Raised);
    layout->addWidget(heading);
    tvWorkType = new QTreeWidget;
    tvWorkType->setObjectName(S("tvWorkType"));
    tvWorkType->setHeaderHidden(true);
    tvWorkType->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tvWorkType);

    pmWorkType = new QMenu(this);
    pmWorkType->setObjectName(S("pmWorkType"));
    const struct {
        const char* name;
        const char* text;
        int tag;
    } items[] = {{"N4", "新加", AddTag}, {"N5", "修改", ChangeTag}, {"N6", "删除", DeleteTag}};
    for (const auto& item : items) {
        QAction* action = pmWorkType->addAction(S(item.text));
        action->setObjectName(S(item.name));
        const int tag = item.tag;
        // Each action captures its own tag by value, so all three actions share N4Click and differ
        // only in the command they pass.
        connect(action, &QAction::triggered, this, [this, tag] { N4Click(tag); });
    }
    connect(tvWorkType, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Right-clicking an item makes it current so the command acts on it; right-clicking empty
        // space keeps the previous selection.
        if (QTreeWidgetItem* node = tvWorkType->itemAt(at))
            tvWorkType->setCurrentItem(node);
        pmWorkType->popup(tvWorkType->viewport()->mapToGlobal(at));
    });
}

void TfrmWorkSpecial::SetPage(int page) {
    // Page 0 is the only one: the steps live in the record browser.
    Q_UNUSED(page);
    setWindowTitle(S("计件工种"));
    resize(312, 400);
    LoadTrades();
}

void TfrmWorkSpecial::LoadTrades() {
    // Clearing drops every node, so the root is rebuilt and becomes top-level item 0, which
    // rootNode relies on.
    tvWorkType->clear();
    auto* root = new QTreeWidgetItem(tvWorkType, {S("计件工种")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // When the load fails, only the bare root is shown, with no message.
    if (const auto rows = m_store.load()) {
        for (const WorkTypeRow& row : *rows)
            AddTradeNode(row);
    }
    tvWorkType->setCurrentItem(root);
    root->setExpanded(true);
}

QTreeWidgetItem* TfrmWorkSpecial::rootNode() const {
    return tvWorkType->topLevelItem(0);
}

void TfrmWorkSpecial::AddTradeNode(const WorkTypeRow& row) {
    QTreeWidgetItem* root = rootNode();
    // Before the first LoadTrades there is no root to attach the node to.
    if (!root)
        return;
    auto* node = new QTreeWidgetItem(root, {row.name});
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    node->setData(0, TradeRole, QStringList{row.id, row.name, row.remark, row.wholeNo});
    root->setExpanded(true);
}

void TfrmWorkSpecial::ChangeSelectedNode(const WorkTypeRow& row) {
    QTreeWidgetItem* node = tvWorkType->currentItem();
    // Only a trade node is changed; the root and an empty selection are left as they are.
    if (!node || node == rootNode())
        return;
    node->setText(0, row.name);
    node->setData(0, TradeRole, QStringList{row.id, row.name, row.remark, row.wholeNo});
}

WorkTypeRow TfrmWorkSpecial::tradeOf(const QTreeWidgetItem* node) {
    // The root, a null node or a node without data gives a row of empty strings, since value()
    // returns an empty string for a missing index.
    const QStringList fields = node ? node->data(0, TradeRole).toStringList() : QStringList();
    return {fields.value(0), fields.value(1), fields.value(2), fields.value(3)};
}

void TfrmWorkSpecial::N4Click(int tag) {
    QTreeWidgetItem* node = tvWorkType->currentItem();
    const bool onTrade = node && node != rootNode();
    switch (tag) {
    case AddTag: {
        // Mode 0 is add; the dialog itself adds the node once the row is written, so nothing
        // follows exec here.
        TfrmSubWorkType dialog(*dmPublic, *this, 0);
        ModalRunner::exec(dialog);
        break;
    }
    case ChangeTag:
        if (onTrade) {
            TfrmSubWorkType dialog(*dmPublic, *this, 1);
            // Change mode needs the current row first, because its ID and serial are carried
            // through to the update.
            dialog.ShowTrade(tradeOf(node));
            ModalRunner::exec(dialog);
        }
        break;
    case DeleteTag:
        if (!onTrade)
            break;
        // Trades are deleted by serial, taken from the node's stored fields.
        switch (m_store.remove(tradeOf(node).wholeNo)) {
        case WorkTypeStore::Removal::Removed:
            // Deleting the item also removes it from the tree; for the other two outcomes the node
            // stays.
            delete node;
            break;
        case WorkTypeStore::Removal::UsedBySteps:
            Prompt::warning(S("该工种已被计件工序使用，不能删除！"));
            break;
        case WorkTypeStore::Removal::Failed:
            Prompt::warning(S("删除失败！"));
            break;
        }
        break;
    default:
        break;
    }
}

TfrmSubWorkType::TfrmSubWorkType(TdmPublic& dm, TfrmWorkSpecial& trades, int mode)
    : QDialog(&trades), m_store(dm), m_trades(trades), m_mode(mode) {
    setObjectName(S("frmSubWorkType"));
    setWindowTitle(mode == 0 ? S("新加计件工种") : S("修改计件工种"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(S("记件工种"));
    auto* form = new QFormLayout(group);
    dedtTypeName = new QLineEdit;
    dedtTypeName->setObjectName(S("dedtTypeName"));
    dedtTypeName->setMaxLength(50);
    dmRemark = new QPlainTextEdit;
    dmRemark->setObjectName(S("dmRemark"));
    dmRemark->clear();
    form->addRow(S("工种名称："), dedtTypeName);
    form->addRow(S("备    注："), dmRemark);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(S("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(S("btn_SubWorkType"));
    ok->setDefault(true);
    buttons->addButton(S("取消"), QDialogButtonBox::RejectRole);
    // The answer is checked before the dialog closes.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, &TfrmSubWorkType::btn_SubWorkTypeClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmSubWorkType::ShowTrade(const WorkTypeRow& row) {
    m_row = row;
    dedtTypeName->setText(row.name);
    dmRemark->setPlainText(row.remark);
}

void TfrmSubWorkType::btn_SubWorkTypeClick() {
    // A failed field check stops here and leaves the dialog open.
    if (!TextInput::checkFields(this))
        return;
    const QString name = dedtTypeName->text().trimmed();
    // The trimmed name is what gets stored, so a name made only of blanks counts as empty.
    if (name.isEmpty()) {
        Prompt::warning(S("工种名称不能为空！"), SubTitle);
        dedtTypeName->setFocus();
        return;
    }
    // The remark column holds 50 characters.
    const QString remark = dmRemark->toPlainText().left(50);
    if (m_mode == 0) {
        const auto added = m_store.add(name, remark);
        if (!added) {
            Prompt::warning(S("数据保存失败!"), SubTitle);
            return;
        }
        m_trades.AddTradeNode(*added);
    } else {
        // Starting from the row given to ShowTrade keeps its ID and serial; without that call the
        // serial is empty and converts to 0 in the store.
        WorkTypeRow changed = m_row;
        changed.name = name;
        changed.remark = remark;
        if (!m_store.change(changed)) {
            Prompt::warning(S("数据保存失败!"), SubTitle);
            return;
        }
        // The tree is updated only after the store reported success, so the node shows only saved
        // names.
        m_trades.ChangeSelectedNode(changed);
    }
    accept();
}
