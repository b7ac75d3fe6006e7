#pragma once

#include "stock/StockBillFrame.h"

class ComeInBackDocument;
class QComboBox;
class QLabel;
struct TemplateData;

// The printed purchase return: "DB/采购退货单.frf" of the data folder.
inline const QString ComeInBackTemplate = QStringLiteral("采购退货单.frf");

// "进货退货": goods sent back to a supplier out of one warehouse, a member
// of the purchase and stock frame. Its header lives in tabComeInBack (the
// document is ComeInBackDocument); it adds the refund account, the stock
// check, drawing a goods receipt and the supplier's card to the frame.
class TfrmComeInBackBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrmComeInBackBill(QWidget* parent = nullptr);

    static StockFrameDesign Design();
    ComeInBackDocument& backDocument();

    // "进货退货单正确性检验": the stock check on its own.
    bool CheckStock();
    void SelectReceipt();
    void ShowSupplierCard();
    // The supplier's special prices (the list of the sales folder, mode 6).
    void SelectSpecialPrices();
    void Print() override;

    QHash<QString, QString> backPrintVariables() const;
    QList<QHash<QString, QString>> backPrintRows() const;

    QComboBox* pedtDirect = nullptr;

protected:
    // The refund account counts in the change test.
    QStringList memberSnapshot() const override;
    // The refund as stored: the lines' amounts with their (negative) sign.
    Money shownAmount() const override;

private:
    void readControls();
    void showAccount();

    QLabel* lblDirect = nullptr;
};

TemplateData ComeInBackPrintData(TfrmComeInBackBill& bill);
bool ComeInBackToPdf(TfrmComeInBackBill& bill, const QString& pdfPath);
