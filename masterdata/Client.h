#pragma once

#include "masterdata/CategoryMasterWindow.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/ClientStore.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
struct TemplateData;

// "客户信息": the client categories as a tree, the clients of the selected
// category in a grid; categories and clients are added, changed, deleted and
// moved here, imported from Excel, exported, printed and put on envelopes.
class TFrm_client : public CategoryMasterWindow {
    Q_OBJECT
public:
    enum CategoryMode { NewCategory = 1, EditCategoryMode = 2 };
    enum ClientMode { NewClient = 5, EditClientMode = 6 };

    explicit TFrm_client(QWidget* parent = nullptr);

    // The record editor's re-query after a save: reload, keep the client in view.
    Q_INVOKABLE void ReloadAndLocate(const QString& id);

    void LoadCategories();
    void BuildCategoryTree(QTreeWidget& tree, bool expandAll);
    void TreePrdtChange(QTreeWidgetItem* node);
    void LoadClients(const QString& categoryId);
    bool ShowGrid(const QString& statement, const QVariantList& values);
    bool OpenGridQuery(const QString& statement, const QVariantList& values);
    void ToggleColumn(int column);

    void EditCategory(int mode);
    void AddCategoryNode(const cltType& parent, const cltType& added);
    void DeleteCategory();
    void EditClient(int mode);
    void DeleteClients();
    // The drop of the grid's selected rows on a tree node.
    void DropOnNode(QTreeWidgetItem* node) override;
    void ImportExcel();
    void PrintLabels();
    TemplateData LabelData() const;
    void ShowSpecialPrices();
    void Refresh();

    QString selectedCategoryId() const;
    const QList<cltType>& categories() const { return m_categories; }

    QTreeWidget* TreePrdt = nullptr;
    QAction* actNewCategory = nullptr;
    QAction* actEditCategory = nullptr;
    QAction* actDeleteCategory = nullptr;
    QAction* actNewClient = nullptr;
    QAction* actEditClient = nullptr;
    QAction* actDeleteClients = nullptr;
    QAction* actColumns = nullptr;
    QAction* actSpecialPrices = nullptr;
    QAction* actLabels = nullptr;

protected:
    void showCategory(QTreeWidgetItem* node) override { TreePrdtChange(node); }

private:
    void buildActions();
    QList<CategoryNode> categoryNodes() const;
    cltType categoryOf(const QString& id) const;

    QList<cltType> m_categories;
};
