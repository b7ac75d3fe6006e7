#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentWindow.h"
#include "stock/InOrderRules.h"

#include <QPointer>

class QComboBox;
class QDateEdit;
class QLineEdit;
class TfrmComeInInput;
struct TemplateData;

// "进货订单": goods ordered from a supplier, with what each line has received
// so far. It moves no stock; the goods receipts deliver against it.
class TfrmInOrderBill : public DocumentWindow, public ComeInLineOwner {
    Q_OBJECT
public:
    explicit TfrmInOrderBill(QWidget* parent = nullptr);
    ~TfrmInOrderBill() override;

    InOrderDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& id);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);

    void NewBill();
    bool ShowPriorNext(int direction);
    bool HasChanged() const { return controller().hasChanged(); }
    void RefreshLines();
    bool Save();
    void Retry();
    void DeleteBill();
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void ShowClientCard();
    void SelectSupplierPrices();
    void Print();

    bool AddLine(const tagComeInSub& line) override;
    bool ChangeLine(int row, const tagComeInSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    tagComeInSub LineOfRow(int row) const;
    int FindProduct(const QString& productId) const override;
    int LineCount() const override;

    TemplateData printData() const;
    QString clientId() const;

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    bool loadBill(InOrderFind find, const QString& key);
    void afterLoad();
    void readHeader();
    DocumentSnapshot snapshot() const;
    void openEditor(int row);

    InOrderDocument m_doc;
    QPointer<TfrmComeInInput> m_editor;
    QString m_currentId = QStringLiteral("0");

    QComboBox* pedtClnt = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QDateEdit* edRecDate = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* edtGoWhere = nullptr;
    class QCheckBox* cboxFinFlag = nullptr;
};
