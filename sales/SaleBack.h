#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/documents/SaleLine.h"
#include "sales/SaleBackRules.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class TfrmSaleInput;

// "销售退货": goods a client brings back into a warehouse, and the refund,
// paid out of an account, kept as the client's balance, or set off against
// the client's open sales through a refund-offset receipt. The rules and
// storage are SaleBackDocument's; this window shows them.
class TfrmSaleBackBill : public DocumentWindow, public SaleLineOwner {
    Q_OBJECT
public:
    explicit TfrmSaleBackBill(QWidget* parent = nullptr);
    ~TfrmSaleBackBill() override;

    SaleBackDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& id);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);

    void NewBill();
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    bool AskSaveChanges();
    void RefreshLines();
    void ShowClientState();

    // Commands, as the tool bar and keys run them.
    bool Save();
    bool SaveReturn();
    bool OffsetRefund();
    // The return check; true when it passes (the prompt lists what did not).
    bool VerifyReturn();
    void Verify();
    void Retry();
    void DeleteBill();
    void Audit();
    void SelectSale();
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void ShowClientCard();
    void OpenSaleOfLine();
    void Print();
    // The refund-offset switch: the other refund controls step aside while it is ticked.
    void ChkToRecChange();

    double ReturnableQuantity(const QString& stockLineId) const {
        return m_doc.ReturnableQuantity(stockLineId);
    }
    bool HasOpenSales() const;

    // The line interface of the editor.
    bool AddLine(const tagSaleSub& line) override;
    bool ChangeLine(int row, const tagSaleSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    QHash<QString, QString> printVariables() const;
    QList<QHash<QString, QString>> printRows() const;

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    bool loadBill(SaleBackFind find, const QString& key);
    void showHeader();
    void readHeader();
    void afterLoad();
    void setAuditedView(bool audited);
    void focusRefused();
    DocumentSnapshot snapshot() const;
    QString clientId() const;
    QString placeId() const;
    QString accountId() const;
    bool searchList(QComboBox* box, QWidget* next);

    SaleBackDocument m_doc;
    QPointer<TfrmSaleInput> m_editor;
    QString m_currentId = QStringLiteral("0");
    QString m_statusBase;

    QComboBox* pedtClnt = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtMode = nullptr;
    QLabel* lblDirect = nullptr;
    QComboBox* pedtDirect = nullptr;
    QLineEdit* edtContractNo = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QComboBox* pedtCltType = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    QLineEdit* edtRemark = nullptr;
    QCheckBox* ChkToRec = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
    QCheckBox* ChkAudit = nullptr;
    QFrame* PanelShowRemain = nullptr;
    QLabel* m_clientName = nullptr;
    QLabel* m_clientBalance = nullptr;
    QLabel* m_returnAmount = nullptr;
};
