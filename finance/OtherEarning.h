#pragma once

#include "core/documents/EarningBillWindow.h"
#include "finance/OtherEarningRules.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// "其他收入" / "费用开支": money in or out of a cash or bank account for
// reasons other than sales and purchases. One class serves both kinds
// (SetKind: 1 income, 0 expense). Rules and storage are OtherEarningDocument's.
class TfrmOtherEarning : public EarningBillWindow {
    Q_OBJECT
public:
    explicit TfrmOtherEarning(QWidget* parent = nullptr);

    OtherEarningDocument& document() { return m_doc; }
    int kind() const { return m_doc.kind(); }

    Q_INVOKABLE void SetKind(int kind);
    Q_INVOKABLE bool LoadBillByNo(const QString& number) override;
    // A line taken from an approved expense claim; false (nothing added) when
    // the bill already holds a line of that claim.
    bool AddClaimLine(qint64 claimId, const QString& typeId, Money amount, const QString& remark);
    // A receipt or payment prefills the header.
    void SetHeader(const HeadMsg& msg);

    void NewBill() override;
    void DeleteBill() override;
    TemplateData printData() const override;
    QString position() const { return m_position; }

protected:
    DocumentLineList<EarnSub>& earningLines() override { return m_doc.lines; }
    const DocumentLineList<EarnSub>& earningLines() const override { return m_doc.lines; }
    int lineKind() const override { return m_doc.kind(); }
    bool takesWholeCents() const override { return true; }
    QWidget* createLineEditor() override;
    void readHeader() override;
    DocumentSnapshot snapshot() const override;
    void showLoaded() override;

private:
    void buildHeader();
    void loadPickLists();
    bool loadBill(OtherEarningFind find, const QString& key);
    void showHeader();
    void showNewStatus();

    OtherEarningDocument m_doc;
    QString m_position = QStringLiteral("-1");

    QLabel* lblPayMode = nullptr;
    QLabel* lblDirect = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* edtDate = nullptr;
    QComboBox* CbbEarnMothed = nullptr;
    QComboBox* CbbEarnGoWhere = nullptr;
    QComboBox* pedtMan = nullptr;
    QComboBox* pedtClnt = nullptr;
    QComboBox* pedtName = nullptr;
    QComboBox* dxOpetType = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* edtCurrency = nullptr;
};
