#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentWindow.h"
#include "sales/QuoteRules.h"

#include <QPointer>

class QComboBox;
class QDateEdit;
class QLineEdit;
class TfrmComeInInput;
struct TemplateData;

// "报价单": a price offer to a client. Its lines are entered in the purchase
// line editor, arranged without batch and warehouse, whose item field takes
// each line's remark.
class TfrmQuoteBill : public DocumentWindow, public ComeInLineOwner {
    Q_OBJECT
public:
    explicit TfrmQuoteBill(QWidget* parent = nullptr);
    ~TfrmQuoteBill() override;

    QuoteDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& id);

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
    bool loadBill(QuoteFind find, const QString& key);
    void afterLoad();
    void readHeader();
    DocumentSnapshot snapshot() const;
    void openEditor(int row);

    QuoteDocument m_doc;
    QPointer<TfrmComeInInput> m_editor;
    QString m_currentId = QStringLiteral("0");

    QComboBox* pedtClnt = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QDateEdit* edGiveDate = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;
    QComboBox* pedtPayMode = nullptr;
};
