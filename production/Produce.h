#pragma once

#include "core/documents/SerialPagedBill.h"
#include "production/ProduceRules.h"

class DropDownEdit;
class EmployeeTreePicker;
class QCheckBox;
class QLabel;
class TFrmWorkProductAdd;

// "生产组装与生产拆卸模块": one employee's piece work on a product, assembled
// from its bill of materials or dismantled into it, in a workshop warehouse.
// The rules and storage are ProduceDocument's; the material lines follow the
// product and the quantity and are never typed.
class TFrmProduce : public SerialPagedBill {
    Q_OBJECT
public:
    explicit TFrmProduce(QWidget* parent = nullptr);
    ~TFrmProduce() override;

    ProduceDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& workId);
    void NewBill() override;

    // The parts of the bill, as the controls choose them.
    void ChooseStep(const QString& step);
    bool ChooseProduct(const QString& productNo);
    bool ChooseEmployee(const QString& manId);
    void ChoosePlace(int index);
    // A key released in the quantity: the materials follow.
    void QuantityTyped();
    void SetDismantle(bool dismantle);
    void ShowLines();

    QHash<QString, QString> printVariables() const override;
    QList<QHash<QString, QString>> printRows() const override;
    TFrmWorkProductAdd* productPicker() const { return m_products; }
    EmployeeTreePicker* employeeTree() const { return m_staff; }

    QComboBox* CbxWorkProduce = nullptr;
    DropDownEdit* CbxProduct = nullptr;
    DropDownEdit* EdtName = nullptr;
    QLineEdit* edtNumber = nullptr;
    QCheckBox* ChkWork = nullptr;
    QLabel* labTitle = nullptr;
    QLabel* Label11 = nullptr;

protected:
    void readControls() override;
    bool isNewBill() const override { return m_doc.isNew; }
    bool readStored(const QString& number) override;
    bool readStoredSerial(qint64 serial) override;
    void showStored() override;
    DocumentSnapshot snapshot() const override;

private:
    void buildHeader();
    void fillSteps();
    void loadProductPicker();
    void showStockMessages(const QList<ProduceStockMessage>& messages);
    void setStored(bool stored);

    ProduceDocument m_doc;
    TFrmWorkProductAdd* m_products = nullptr;
    EmployeeTreePicker* m_staff = nullptr;
    bool m_stepChosen = false;
    bool m_manChosen = false;
};
