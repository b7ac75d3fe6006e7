#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/documents/SaleLine.h"
#include "sales/SaleBillOverprint.h"
#include "sales/SaleBillRules.h"

#include <QPointer>

class QCheckBox;
class TfrmSaleInput;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;

// "销售开单": goods sold on account to a client from one warehouse. The
// rules and storage are SaleBillDocument's; this window shows them and
// turns commands into controller calls.
class TfrmSaleBill : public DocumentWindow, public SaleLineOwner {
    Q_OBJECT
public:
    explicit TfrmSaleBill(QWidget* parent = nullptr);
    ~TfrmSaleBill() override;

    SaleBillDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& id);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);

    void LoadClients();
    void NewBill();
    QString NextBillNumber() const;
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    bool AskSaveChanges();
    void RefreshLines();
    void ShowCreditState();

    // Commands, as the tool bar and keys run them.
    bool Save();
    void Retry();
    void DeleteBill();
    void Audit();
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void SelectClientPrices();
    void ShowClientCard();
    void ShowReceipts();
    void ToReceive();
    void AddClient();
    void OpenOrderOfLine();
    void Print();
    // "选择定单...": the client's open sales orders, and the chosen one's open lines.
    void SelectOrder();
    void DrawOrderLines(const QString& orderId, const QString& orderNo);
    // "打印(套打)": the bill on pre-printed delivery forms.
    void Overprint();
    OverprintBill overprintBill() const;

    // The line interface of the editor and the pickers.
    bool AddLine(const tagSaleSub& line) override;
    bool ChangeLine(int row, const tagSaleSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    // The variables the printed bill is filled with.
    QHash<QString, QString> printVariables() const;
    QList<QHash<QString, QString>> printRows() const;

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    bool loadBill(SaleBillFind find, const QString& key);
    void showHeader();
    void readHeader();
    void afterLoad();
    void setAuditedView(bool audited);
    void colourSettled();
    DocumentSnapshot snapshot() const;
    QString clientId() const;
    QString placeId() const;
    bool searchList(QComboBox* box, QWidget* next);

    SaleBillDocument m_doc;
    // The line editor while it is open, so ShowLine can hand it a row.
    QPointer<TfrmSaleInput> m_editor;
    QString m_currentId = QStringLiteral("0");
    QString m_drawnOrderNo;
    QString m_statusBase;

    QWidget* m_headerPaint = nullptr;
    QLabel* lblClient = nullptr;
    QComboBox* pedtClnt = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLineEdit* edtNo = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtMode = nullptr;
    QDateEdit* dateNo = nullptr;
    QDateEdit* edRecDate = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* edtGoWhere = nullptr;
    QDateEdit* giveDate = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
    QCheckBox* ChkAudit = nullptr;
    QFrame* PanelShowRemain = nullptr;
    QLabel* m_remainName = nullptr;
    QLabel* m_remainLimit = nullptr;
    QLabel* m_remainLeft = nullptr;
};
