#pragma once

#include "production/ProductGroupStore.h"

#include <QDialog>

class QListWidget;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "商品组定义": the product groups on page 0, one group's name, remark and
// products (chosen from every product with two lists) on page 1.
class TfrmProGroup : public QDialog {
    Q_OBJECT
public:
    enum MoveTag { RemoveOne = 0, RemoveAll = 1, AddOne = 2, AddAll = 3 };

    explicit TfrmProGroup(QWidget* parent = nullptr);

    Q_INVOKABLE void Init();
    int page() const;
    bool isNewGroup() const { return m_new; }

    // Page 0's menu: new, change (also a double click), delete.
    void N2Click();
    void N1Click();
    void N3Click();
    // Page 1.
    void SpeedButton1Click(int tag);
    void BitBtn1Click();
    void BitBtn2Click();

    QTableWidget* dxDBGrid1 = nullptr;
    QPushButton* spbtnSelect = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLineEdit* edtName = nullptr;
    QPlainTextEdit* mRemark = nullptr;
    QListWidget* lbPro = nullptr;
    QListWidget* lbSelect = nullptr;

private:
    void setPage(int page);
    void loadGroups();
    void fillList(QListWidget* list, const QList<GroupProduct>& products);
    QList<GroupProduct> productsIn(const QListWidget* list) const;
    void move(QListWidget* from, QListWidget* to, bool all);

    ProductGroupStore m_store;
    QStackedWidget* m_pages = nullptr;
    bool m_new = true;
    QString m_wholeNo;
};
