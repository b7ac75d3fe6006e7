#pragma once

#include "masterdata/CategoryMasterWindow.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/ProductStore.h"

class PicturePanel;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

// "商品信息": the product categories as a tree, the products of the selected
// category in a 27-column grid, the floating picture panel.
class TFrm_Product : public CategoryMasterWindow {
    Q_OBJECT
public:
    enum TypeMode { NewType = 1, EditTypeMode = 2 };
    enum ProductMode { NewProduct = 5, EditProductMode = 6 };

    explicit TFrm_Product(QWidget* parent = nullptr);
    ~TFrm_Product() override;

    void LoadTypes();
    void FillTypeTree(QTreeWidget& tree, bool expandAll);
    void LoadProducts(const QString& code);
    QString TypePath(const QString& code) const;
    void AddTypeNode(const prdtType& parent, const prdtType& added);

    void EditType(int mode);
    void DeleteType();
    void EditProduct(int mode);
    void DeleteProducts();
    void DropOnNode(QTreeWidgetItem* node) override;
    void ImportProducts();
    void ExportGrid() override;
    void TogglePicture();
    // The picture of the grid's current row in the panel.
    void ShowRowPicture();
    void Refresh();

    QString selectedCode() const;
    // Reload for the selected category ("0" for the root).
    void ReloadGrid();
    const QList<prdtType>& types() const { return m_types; }

    // The import's tick count (the system's milliseconds unless a test sets one).
    ProductStore::TickSource tickSource;

    QTreeWidget* tvType = nullptr;
    PicturePanel* picturePanel = nullptr;
    QAction* actNewType = nullptr;
    QAction* actEditType = nullptr;
    QAction* actDeleteType = nullptr;
    QAction* actNewProduct = nullptr;
    QAction* actEditProduct = nullptr;
    QAction* actDeleteProducts = nullptr;
    QAction* actPicture = nullptr;

protected:
    void showCategory(QTreeWidgetItem* node) override;

private:
    void buildActions();
    QList<CategoryNode> typeNodes() const;

    QList<prdtType> m_types;
};
