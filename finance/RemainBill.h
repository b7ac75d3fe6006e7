#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/widgets/PrintTemplate.h"
#include "finance/RemainRules.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The frame of the two advance bills: money a customer pays, or a supplier
// is paid, before any sale or purchase. It raises the party's balance on
// account and writes no cash or bank row. Rules and storage are RemainDocument's.
class TfrmRemainBill : public DocumentWindow {
    Q_OBJECT
public:
    RemainDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    void NewBill();
    bool Save();
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    // The party field's text looked up by name, then by pinyin initials.
    bool FindParty();
    // Refills the party list for the chosen party type.
    void LoadParties();
    void Print();
    bool PrintToPdf(const QString& pdfPath);
    TemplateData printData() const;

protected:
    TfrmRemainBill(RemainKind kind, const QString& caption, const QString& heading,
                   const QString& partyLabel, QWidget* parent);
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(const QString& heading, const QString& partyLabel);
    void buildCommands();
    void loadPickLists();
    bool page(int direction);
    void afterLoad();
    void showHeader();
    void readHeader();
    QString partyId() const;
    DocumentSnapshot snapshot() const;

    RemainDocument m_doc;
    QString m_position;
    bool m_paged = false;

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
