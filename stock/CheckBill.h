#pragma once

#include "core/documents/SerialPagedBill.h"
#include "stock/CheckBillRules.h"

class QCheckBox;
class QComboBox;

// "盘点单": the physical count of one warehouse. Its lines are the
// warehouse's open batches; the user types the counted quantities. The rules
// and storage are CheckBillDocument's; the window shows them and pages by serial.
class TfrmCheckBill : public SerialPagedBill {
    Q_OBJECT
public:
    explicit TfrmCheckBill(QWidget* parent = nullptr);
    ~TfrmCheckBill() override;

    CheckBillDocument& document() { return m_doc; }

    void NewBill() override;
    // The count of a list row, by its ID.
    Q_INVOKABLE bool LoadBillByID(const QString& id);
    QString NextNumber() const;
    // Rebuilds the lines for the chosen warehouse (and product).
    void BuildLines();
    void ShowLines();

    void Audit();
    // The user chose a warehouse or a product in the header.
    void ChoosePlace(int index);
    void ChooseProduct(int index);
    // A typed counted quantity (grid row, text).
    void EditCounted(int row, const QString& text);

    QHash<QString, QString> printVariables() const override;
    QList<QHash<QString, QString>> printRows() const override;

    // The controls, named as the window names them (tests fill them).
    QComboBox* cbProduct = nullptr;
    QCheckBox* ChkAudit = nullptr;

protected:
    void readControls() override;
    bool isNewBill() const override { return m_doc.isNew; }
    bool readStored(const QString& number) override { return m_doc.loadByNo(number); }
    bool readStoredSerial(qint64 serial) override { return m_doc.loadBySerial(serial); }
    void showStored() override;
    DocumentSnapshot snapshot() const override;
    // An audited count is withdrawn first.
    bool deletable() const override { return !m_doc.bill.Audited; }

private:
    void buildHeader();
    void buildCommands();
    void fillProducts(const QString& placeId);
    void setAuditedView(bool audited);

    CheckBillDocument m_doc;
};
