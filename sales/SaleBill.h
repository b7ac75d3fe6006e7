#pragma once

#include "sales/SaleBillOverprint.h"
#include "sales/SaleBillRules.h"
#include "sales/SalesBillFrame.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

// "销售开单": goods sold on account to a client from one warehouse. A member
// of the sales frame; the rules and storage are SaleBillDocument's.
class TfrmSaleBill : public SalesBillFrame {
    Q_OBJECT
public:
    explicit TfrmSaleBill(QWidget* parent = nullptr);
    ~TfrmSaleBill() override;

    SaleBillDocument& document() { return m_doc; }

    QString NextBillNumber() const;
    void OpenOrderOfLine() { OpenSourceOfLine(); }
    void DrawOrderLines(const QString& orderId, const QString& orderNo) override;
    // "打印(套打)": the bill on pre-printed delivery forms.
    void Overprint();
    OverprintBill overprintBill() const;

    DocumentPrint::Values printVariables() const override;

protected:
    void showHeader() override;
    void readHeader() override;
    void clearHeader() override;
    QStringList headerValues() const override;
    void focusRefused() override;
    Money printedAmount() const override;
    void completeNewLine(StoreDuctRecord& record, const tagSaleSub& line) override;
    void takeOrderDueDate(const QDate& due) override;

private:
    void buildHeader();
    void colourSettled();

    SaleBillDocument& m_doc;

    QDateEdit* edRecDate = nullptr;
    QLineEdit* edtGoWhere = nullptr;
    QDateEdit* giveDate = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
};
