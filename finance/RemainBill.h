#pragma once

#include "core/documents/FinanceBillWindow.h"
#include "finance/RemainRules.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

// The frame of the two advance bills: money a customer pays, or a supplier
// is paid, before any sale or purchase. It raises the party's balance on
// account and writes no cash or bank row. Rules and storage are RemainDocument's.
class TfrmRemainBill : public FinanceBillWindow {
    Q_OBJECT
public:
    RemainDocument& document() { return m_doc; }

    void NewBill() override;
    // The party field's text looked up by name, then by pinyin initials.
    bool FindParty();
    // Refills the party list for the chosen party type.
    void LoadParties();
    TemplateData printData() const override;

protected:
    TfrmRemainBill(RemainKind kind, const QString& caption, const QString& heading,
                   const QString& partyLabel, QWidget* parent);
    void readHeader() override;
    DocumentSnapshot snapshot() const override;
    void showLoaded() override;
    bool headerKey(QObject* watched, QKeyEvent* key) override;

private:
    void buildHeader(const QString& heading, const QString& partyLabel);
    void loadPickLists();
    void showHeader();
    QString partyId() const;

    RemainDocument m_doc;

    QLineEdit* edtNo = nullptr;
    QDateEdit* edtDate = nullptr;
    QComboBox* edtCName = nullptr;
    QComboBox* edtCType = nullptr;
    QComboBox* edtPayType = nullptr;
    QLineEdit* edtCurrency = nullptr;
    QComboBox* edtMan = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QLineEdit* edtRemark = nullptr;
};

// "预收款录入单": a customer's advance.
class TFrmRemain : public TfrmRemainBill {
    Q_OBJECT
public:
    explicit TFrmRemain(QWidget* parent = nullptr);
};

// "预 付 款 录 入 单": an advance paid to a supplier.
class TFrmpayRemain : public TfrmRemainBill {
    Q_OBJECT
public:
    explicit TFrmpayRemain(QWidget* parent = nullptr);
};
