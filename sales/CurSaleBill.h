#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/documents/SaleLine.h"
#include "sales/CurSaleRules.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class TfrmSaleInput;
struct TemplateData;

// "现款销售": a sale paid when it is written. It issues goods like the sales
// bill, records how and into which account the money came, and its save
// books the lines against the sales orders they were drawn from.
class TfrmCurSaleBill : public DocumentWindow, public SaleLineOwner {
    Q_OBJECT
public:
    explicit TfrmCurSaleBill(QWidget* parent = nullptr);
    ~TfrmCurSaleBill() override;

    CurSaleDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& id);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);

    // The commands, named as the tool bar runs them.
    Q_INVOKABLE void tbNewSallBillClick();
    Q_INVOKABLE bool tbOkClick();
    Q_INVOKABLE void tbRetryClick();
    Q_INVOKABLE void tbCancelClick();
    Q_INVOKABLE void tbAddClntClick();
    Q_INVOKABLE void tbSelOrderClick();
    Q_INVOKABLE void tbQryClientClick();
    Q_INVOKABLE void tbReceiveClick();
    Q_INVOKABLE void tbToReceiveClick();
    Q_INVOKABLE void tbToTransClick();
    Q_INVOKABLE bool tbPriorClick(int direction);
    Q_INVOKABLE void tbSelClntPrtClick();
    Q_INVOKABLE void tbNewClick();
    Q_INVOKABLE void tbUpdateClick();
    Q_INVOKABLE void tbDeleteClick();
    Q_INVOKABLE void tbPreviewClick();
    Q_INVOKABLE void tcOrderNoButtonClick();
    Q_INVOKABLE void MauditClick();
    Q_INVOKABLE void N4Click();
    void pedtClntExit() { ShowCreditState(); }

    void NewBill();
    void RefreshLines();
    void ShowCreditState();
    void DrawOrderLines(const QString& orderId, const QString& orderNo);
    bool HasChanged() const { return controller().hasChanged(); }

    bool AddLine(const tagSaleSub& line) override;
    bool ChangeLine(int row, const tagSaleSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    TemplateData printData() const;
    QString clientId() const;
    QString placeId() const;

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    bool loadBill(CurSaleFind find, const QString& key);
    void afterLoad();
    void showHeader();
    void readHeader();
    void setAuditedView(bool audited);
    void audit(bool on);
    DocumentSnapshot snapshot() const;
    // An outgoing line without a batch takes the oldest that can serve it or
    // is split by the user; false when he placed none of it.
    bool placeOnBatches(StoreDuctRecord record);

    CurSaleDocument m_doc;
    QPointer<TfrmSaleInput> m_editor;
    QString m_currentId = QStringLiteral("0");
    QString m_statusBase;

    QLabel* lblClient = nullptr;
    QComboBox* pedtClnt = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtRecMode = nullptr;
    QComboBox* pedtBank = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QComboBox* pedtMode = nullptr;
    QComboBox* pedtCltType = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* edtGoWhere = nullptr;
    QCheckBox* ChkAudit = nullptr;
    QFrame* PanelShowRemain = nullptr;
    QLabel* m_remainName = nullptr;
    QLabel* m_remainLimit = nullptr;
    QLabel* m_remainLeft = nullptr;
};
