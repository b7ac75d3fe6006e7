#pragma once

#include <QDialog>
#include <QPointer>
#include <QSet>

class MasterGrid;
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class PriceEditDelegate;

// "客户特定价格设置": a party's own prices, one row per product; the price is
// edited in place and written when the row is left or the window closes.
class TfrmPrtDef : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrtDef(QWidget* parent = nullptr);
    ~TfrmPrtDef() override;

    // Creates the window, shows it for the party (kind 0 client, 1 supplier), frees it.
    static void Open(QWidget* parent, const QString& partyId, const QString& partyName, int kind);

    Q_INVOKABLE void ShowClient(const QString& partyId, const QString& partyName, int kind);
    // Re-reads the list ("确定", and the selection window after adding).
    Q_INVOKABLE void LoadList();
    void DeleteRows();
    // Writes a price still being edited, and any edited one not yet written.
    void SaveEditedPrice();
    void SelectProducts();
    void ExportGrid();
    void PreviewGrid();
    void PrintGrid();

    QString partyId() const { return m_partyId; }
    QString partyName() const { return m_partyName; }
    int kind() const { return m_kind; }

    QToolBar* toolBar = nullptr;
    QLabel* lblParty = nullptr;
    QTableView* grid = nullptr;
    QStandardItemModel* model = nullptr;
    QAction* actReload = nullptr;
    QAction* actExport = nullptr;
    QAction* actPreview = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSelect = nullptr;
    QAction* actDelete = nullptr;

    enum Column { ColId = 0, ColType, ColNo, ColName, ColSpecs, ColUnit, ColPrice };

public slots:
    void done(int result) override;

private:
    void priceEdited(int row);
    void writePending();

    QString m_partyId;
    QString m_partyName;
    int m_kind = 0;
    QSet<int> m_pending; // rows whose price was edited and not yet written
    PriceEditDelegate* m_delegate = nullptr;
    bool m_loading = false;
};

// "选择商品": products by category; the chosen ones get the party's price.
class TfrmSelDuct : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelDuct(QWidget* parent = nullptr);

    Q_INVOKABLE void SetClient(const QString& partyId, const QString& partyName, int kind);
    void LoadProducts(const QString& code);
    // "确定所选商品" and a double click: the selected products without a price yet get one.
    void AddSelected();
    bool SpecialPriceExists(const QString& productId) const;
    bool InsertSpecialPrice(const QString& productId) const;
    void ExportGrid();
    void PreviewGrid();
    void PrintGrid();

    QTreeWidget* tvType = nullptr;
    MasterGrid* grid = nullptr;
    QDateEdit* dtpStart = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QAction* actAdd = nullptr;
    QAction* actExport = nullptr;
    QAction* actPreview = nullptr;
    QAction* actPrint = nullptr;

private:
    QString m_partyId;
    QString m_partyName;
    int m_kind = 0;
};
