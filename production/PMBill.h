#pragma once

#include "core/documents/SerialPagedBill.h"
#include "production/MaterialInput.h"
#include "production/PMBillRules.h"

#include <QPointer>

class DropDownEdit;
class TFrmPmAdd;

// "商品物料定义": the bill of materials of one finished product. The rules
// and storage are PMBillDocument's; the lines come from TfrmMaterialInput.
class TfrmPM : public SerialPagedBill, public MaterialLineOwner {
    Q_OBJECT
public:
    explicit TfrmPM(QWidget* parent = nullptr);
    ~TfrmPM() override;

    PMBillDocument& document() { return m_doc; }

    void NewBill() override;
    void ShowLines();
    // The finished product chosen in its drop-down.
    void TakeProduct(const QString& number, const QString& name, const QString& specs);

    // Line commands, as the tool bar and keys run them.
    void tbAddClick();
    void tbModClick();
    void tbDeleteClick();

    // The line interface of the dialog.
    bool AddLine(const tagRecPrdt& line) override;
    bool ChangeLine(int row, const tagRecPrdt& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    QHash<QString, QString> printVariables() const override;
    QList<QHash<QString, QString>> printRows() const override;
    TfrmMaterialInput* editor() const { return m_editor; }
    TFrmPmAdd* productPicker() const { return m_products; }

    QLineEdit* dectName = nullptr;
    DropDownEdit* CbxProduct = nullptr;

protected:
    void readControls() override;
    bool isNewBill() const override { return m_doc.isNew; }
    bool readStored(const QString& number) override { return m_doc.loadByNo(number); }
    bool readStoredSerial(qint64 serial) override { return m_doc.loadBySerial(serial); }
    void showStored() override;
    DocumentSnapshot snapshot() const override;

private:
    void runEditor(int row);

    PMBillDocument m_doc;
    QPointer<TfrmMaterialInput> m_editor;
    TFrmPmAdd* m_products = nullptr;
};
