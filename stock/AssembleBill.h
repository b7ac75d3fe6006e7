#pragma once

#include "core/documents/SerialPagedBill.h"
#include "stock/AssembleBillRules.h"
#include "stock/RecPrdtInput.h"

#include <QPointer>

class DropDownEdit;
class QCheckBox;
class QLabel;
class TfmAssembledProductPopup;

// "组装与拆卸": a quantity of one product assembled from components, or
// dismantled into them, in one warehouse. The rules and storage are
// AssembleBillDocument's; the components come from TfrmRecPrdtInput.
class TfrmAssembleBill : public SerialPagedBill, public RecPrdtLineOwner {
    Q_OBJECT
public:
    explicit TfrmAssembleBill(QWidget* parent = nullptr);
    ~TfrmAssembleBill() override;

    AssembleBillDocument& document() { return m_doc; }

    void NewBill() override;
    void LoadLines();
    void ShowLines();
    QString CheckStock() const { return m_doc.CheckStock(); }
    QString CheckDeleteStock() const { return m_doc.CheckDeleteStock(); }

    // Line commands, as the tool bar and keys run them.
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    // The user chose a warehouse, or an assembled product from its drop-down.
    void ChoosePlace(int index);
    void TakeProduct(const QString& id, const QString& name, const QString& unit, Money costPrice);

    // The line interface of the editor.
    bool AddLine(const tagRecPrdt& line) override;
    bool ChangeLine(int row, const tagRecPrdt& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    QHash<QString, QString> printVariables() const override;
    QList<QHash<QString, QString>> printRows() const override;
    // The line editor while it is open (tests fill it from the modal runner).
    TfrmRecPrdtInput* editor() const { return m_editor; }
    // The assembled-product drop-down.
    TfmAssembledProductPopup* productPicker() const { return m_products; }

    // The controls, named as the window names them (tests fill them).
    DropDownEdit* pedtProduct = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtQty = nullptr;
    QLineEdit* edtCost = nullptr;
    QLineEdit* edtTotal = nullptr;
    QCheckBox* chkAssemble = nullptr;

protected:
    void readControls() override;
    // Refuses, saying why, a quantity or cost price that is no number.
    bool headerNumbersValid();
    bool isNewBill() const override { return m_doc.isNew; }
    bool readStored(const QString& number) override { return m_doc.loadByNo(number); }
    bool readStoredSerial(qint64 serial) override { return m_doc.loadBySerial(serial); }
    void showStored() override;
    DocumentSnapshot snapshot() const override;

private:
    void buildHeader();
    void buildCommands();
    void showTitles();
    void showTotal();
    void setHeaderEditable(bool editable);
    bool lineCommandAllowed();
    void runEditor(int row);

    AssembleBillDocument m_doc;
    QPointer<TfrmRecPrdtInput> m_editor;
    TfmAssembledProductPopup* m_products = nullptr;
    QLabel* m_qtyLabel = nullptr;
    QLabel* m_productLabel = nullptr;
};
