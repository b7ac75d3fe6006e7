#pragma once

#include "production/WorkTypeStore.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "计件工种": the piece-work trades as a tree under the root "计件工种",
// added, changed and deleted from its right-click menu. The steps that use
// the trades are kept in the record browser.
class TfrmWorkSpecial : public QDialog {
    Q_OBJECT
public:
    enum Tag { AddTag = 0, ChangeTag = 1, DeleteTag = 2 };
    enum Role { TradeRole = Qt::UserRole + 1 };

    explicit TfrmWorkSpecial(QWidget* parent = nullptr);

    // Page 0: the trades, loaded afresh.
    Q_INVOKABLE void SetPage(int page);
    void LoadTrades();
    // The menu's command by its tag, on the selected node.
    void N4Click(int tag);

    // Called by the add/change dialog once its row is written.
    void AddTradeNode(const WorkTypeRow& row);
    void ChangeSelectedNode(const WorkTypeRow& row);

    static WorkTypeRow tradeOf(const QTreeWidgetItem* node);
    QTreeWidgetItem* rootNode() const;

    QTreeWidget* tvWorkType = nullptr;
    QMenu* pmWorkType = nullptr;

private:
    WorkTypeStore m_store;
};

// "新加计件工种" / "修改计件工种": one trade's name and remark.
class TfrmSubWorkType : public QDialog {
    Q_OBJECT
public:
    TfrmSubWorkType(TdmPublic& dm, TfrmWorkSpecial& trades, int mode);

    // Change mode: the trade being changed.
    void ShowTrade(const WorkTypeRow& row);
    // "确定": checks, writes and updates the tree; the dialog closes with OK.
    void btn_SubWorkTypeClick();

    QLineEdit* dedtTypeName = nullptr;
    QPlainTextEdit* dmRemark = nullptr;

private:
    WorkTypeStore m_store;
    TfrmWorkSpecial& m_trades;
    int m_mode;
    WorkTypeRow m_row;
};
