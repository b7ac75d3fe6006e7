#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/documents/EarningLine.h"
#include "core/widgets/PrintTemplate.h"
#include "finance/OtherEarningRules.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// "其他收入" / "费用开支": money in or out of a cash or bank account for
// reasons other than sales and purchases. One class serves both kinds
// (SetKind: 1 income, 0 expense). Rules and storage are OtherEarningDocument's.
class TfrmOtherEarning : public DocumentWindow, public EarningLineOwner {
    Q_OBJECT
public:
    explicit TfrmOtherEarning(QWidget* parent = nullptr);

    OtherEarningDocument& document() { return m_doc; }
    int kind() const { return m_doc.kind(); }

    Q_INVOKABLE void SetKind(int kind);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    // A receipt or payment prefills the header.
    void SetHeader(const HeadMsg& msg);

    void NewBill();
    bool Save();
    void DeleteBill();
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    bool AskSaveChanges();
    void ShowTypes();
    // The line editor for a new line, or on the focused row.
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void Print();
    bool PrintToPdf(const QString& pdfPath);
    TemplateData printData() const;

    // The line editor's side.
    void AddLine(int state, const QString& typeId, Money amount, const QString& remark) override;
    void ChangeLine(int index, int state, Money amount, const QString& remark,
                    const QString& typeId) override;
    void DeleteLine(int index) override;
    void ShowLines() override;

    QString typeName(const QString& code) const;
    QString position() const { return m_position; }

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    void loadTypeNames();
    bool loadBill(OtherEarningFind find, const QString& key);
    void afterLoad();
    void showHeader();
    void readHeader();
    void showNewStatus();
    void openEditor(bool isNew, int index);
    DocumentSnapshot snapshot() const;

    OtherEarningDocument m_doc;
    QHash<QString, QString> m_typeNames;
    QString m_position = QStringLiteral("-1");

    QLabel* lblTital = nullptr;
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
