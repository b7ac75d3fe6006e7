#pragma once

#include "core/documents/SerialPagedWindow.h"
#include "stock/AssembleBillRules.h"
#include "stock/RecPrdtInput.h"

#include <QPointer>

class DropDownEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TfmPopupTree;

// "组装与拆卸": a quantity of one product assembled from components, or
// dismantled into them, in one warehouse. The rules and storage are
// AssembleBillDocument's; the components come from TfrmRecPrdtInput.
class TfrmAssembleBill : public SerialPagedWindow, public RecPrdtLineOwner {
    Q_OBJECT
public:
    explicit TfrmAssembleBill(QWidget* parent = nullptr);
    ~TfrmAssembleBill() override;

    AssembleBillDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    Q_INVOKABLE void NewBill();
    void LoadLines();
    void ShowLines();
    Q_INVOKABLE bool AskSaveChanges();
    QString CheckStock() const { return m_doc.CheckStock(); }
    QString CheckDeleteStock() const { return m_doc.CheckDeleteStock(); }

    // Commands, as the tool bar and keys run them.
    bool Save();
    void Retry();
    void DeleteBill();
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void Print();
    // The user chose a warehouse, or an assembled product from its drop-down.
    void ChoosePlace(int index);
    void TakeProduct(const QString& id, const QString& name, const QString& unit, Money costPrice);

    // The line interface of the editor.
    void AddLine(const tagRecPrdt& line) override;
    void ChangeLine(int row, const tagRecPrdt& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    QHash<QString, QString> printVariables() const;
    QList<QHash<QString, QString>> printRows() const;
    // The line editor while it is open (tests fill it from the modal runner).
    TfrmRecPrdtInput* editor() const { return m_editor; }

    // The controls, named as the window names them (tests fill them).
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    DropDownEdit* pedtProduct = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtQty = nullptr;
    QLineEdit* edtCost = nullptr;
    QLineEdit* edtTotal = nullptr;
    QLineEdit* edtRemark = nullptr;
    QCheckBox* chkAssemble = nullptr;

protected:
    bool loadByKey(qint64 key) override;
    void readControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPlaces();
    void afterLoad();
    void showTitles();
    void showTotal();
    void setHeaderEditable(bool editable);
    bool lineCommandAllowed();
    void runEditor(int row);
    DocumentSnapshot snapshot() const;

    AssembleBillDocument m_doc;
    QPointer<TfrmRecPrdtInput> m_editor;
    TfmPopupTree* m_products = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_qtyLabel = nullptr;
    QLabel* m_productLabel = nullptr;
};
