#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/widgets/PrintTemplate.h"
#include "finance/InOutBankRules.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

// "银行存取款": money moved from one cash or bank account to another. Rules
// and storage are InOutBankDocument's.
class TfrmInOutBank : public DocumentWindow {
    Q_OBJECT
public:
    explicit TfrmInOutBank(QWidget* parent = nullptr);

    InOutBankDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    void NewBill();
    bool Save();
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    void Print();
    bool PrintToPdf(const QString& pdfPath);
    TemplateData printData() const;

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    bool page(int direction);
    void afterLoad();
    void showHeader();
    void readHeader();
    DocumentSnapshot snapshot() const;

    InOutBankDocument m_doc;
    QString m_position;
    bool m_paged = false;

    QLineEdit* edtNo = nullptr;
    QDateEdit* edtDate = nullptr;
    QLineEdit* edtCurrency = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QComboBox* pedtOutBank = nullptr;
    QComboBox* pedtInBank = nullptr;
    QComboBox* pedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;
};
