#pragma once

#include "core/documents/SettlementLinks.h"
#include "core/documents/StoredDocumentCheck.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TdmPublic;

// "编辑运输记录": writes or changes one transport record. It stays open after
// each save; a new record gets a fresh number for the next one.
class TfrmTransBill : public QDialog, public TransBillEditor {
    Q_OBJECT
public:
    explicit TfrmTransBill(QWidget* parent = nullptr);

    void SetRecord(bool isNew, const TranBillRec& record) override;
    void SetGoodsCount(const QString& count) override;

    // The record as the dialog's fields hold it.
    TranBillRec record() const;
    bool isNew() const { return m_isNew; }

    // 确定: checks, writes, stays open; false when refused or not written.
    bool btnOKClick();
    // Enter in the receiver box: the typed client with its address, contact and phone.
    bool FindReceiver();

    QLineEdit* edtNo = nullptr;
    QComboBox* cbbUnit = nullptr;
    QComboBox* cbbStore = nullptr;
    QDateEdit* dtpDate = nullptr;
    QDateEdit* dtpToDate = nullptr;
    QComboBox* cbbTranType = nullptr;
    QComboBox* cbbPayType = nullptr;
    QComboBox* cbbAccept = nullptr;
    QLineEdit* edtGoWhere = nullptr;
    QLineEdit* edtMan = nullptr;
    QLineEdit* edtTel = nullptr;
    QLineEdit* edtNum = nullptr;
    QLineEdit* edtFee = nullptr;
    QLineEdit* edtDesc = nullptr;
    QLineEdit* edtRemark = nullptr;
    QComboBox* cbbFinFlag = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Receiver {
        QString address;
        QString man;
        QString phone;
    };
    void fillPickBoxes();
    void resetForNew(bool firstReceiver);
    void showReceiver(int index);
    QWidget* fieldOf(int field) const;

    TdmPublic& m_dm;
    QStringList m_unitIds;
    QStringList m_storeIds;
    QList<Receiver> m_receivers;
    QString m_id;
    QString m_loadedNo;
    QString m_storedFee; // a stored record's fee as shown; empty for a new one
    bool m_isNew = true;
    // The stored record as this window read it.
    StoredDocumentCheck m_stored;
};
