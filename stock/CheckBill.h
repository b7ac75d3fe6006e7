#pragma once

#include "core/documents/SerialPagedWindow.h"
#include "stock/CheckBillRules.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "盘点单": the physical count of one warehouse. Its lines are the
// warehouse's open batches; the user types the counted quantities. The rules
// and storage are CheckBillDocument's; the window shows them and pages by serial.
class TfrmCheckBill : public SerialPagedWindow {
    Q_OBJECT
public:
    explicit TfrmCheckBill(QWidget* parent = nullptr);
    ~TfrmCheckBill() override;

    CheckBillDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    Q_INVOKABLE void NewBill();
    QString NextNumber() const;
    // Rebuilds the lines for the chosen warehouse (and product).
    void BuildLines();
    void ShowLines();
    Q_INVOKABLE bool AskSaveChanges();

    // Commands, as the tool bar and keys run them.
    bool Save();
    void Retry();
    void DeleteBill();
    void Audit();
    void Print();
    // The user chose a warehouse or a product in the header.
    void ChoosePlace(int index);
    void ChooseProduct(int index);
    // A typed counted quantity (grid row, text).
    void EditCounted(int row, const QString& text);

    QHash<QString, QString> printVariables() const;
    QList<QHash<QString, QString>> printRows() const;

    // The controls, named as the window names them (tests fill them).
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    QComboBox* cbProduct = nullptr;
    QLineEdit* edtRemark = nullptr;
    QCheckBox* ChkAudit = nullptr;

protected:
    bool loadByKey(qint64 key) override;
    void readControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPlaces();
    void fillProducts(const QString& placeId);
    void afterLoad();
    void setAuditedView(bool audited);
    DocumentSnapshot snapshot() const;

    CheckBillDocument m_doc;
};
