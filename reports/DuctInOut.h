#pragma once

#include "core/reports/LedgerWindow.h"
#include "core/reports/ReportConditions.h"

class ColumnBands;

// "商品存储进销存表": per product its opening stock, the period's movements
// in and out by kind, and its closing stock, each as quantity and cost
// amount, all from the stock ledger in one grouped pass. Reversed lines
// count nowhere. It opens empty until conditions are chosen.
class TfrmDuctInOut : public LedgerWindow {
    Q_OBJECT
public:
    explicit TfrmDuctInOut(QWidget* parent = nullptr);

    // The window number of the column choice; applies it and runs the query.
    Q_INVOKABLE void SetMode(int mode);
    // The conditions as the filter dialog hands them back, then the query.
    void ShowConditions(const ReportConditions& conditions);

    void LoadLedger() override { tbCalMoneyClick(); }
    void ChooseRange() override { tbQueryClick(); }
    QString ExportName() const override;
    // The condition panel's lines above the printed table, the chosen
    // products, types and warehouses each a whole name.
    QList<PrintText::Listing> PrintedTitleLines() const override;

    // "重新计算(F5)".
    void tbCalMoneyClick();
    // The filter dialog (products, product types, warehouses).
    void tbQueryClick();
    // The column chooser; its choice is applied when it closes.
    void btnVisiClick();
    void btnPreviewClick() { tbPreviewClick(); }

    const ReportConditions& conditions() const { return m_c; }
    int mode() const { return m_mode; }
    // The 24 captions of the table, in column order.
    static QStringList Captions();

private:
    LedgerStatement Statement() const;
    // The panel's lines: products or types, warehouses, period.
    QList<PrintText::Listing> conditionLines() const;
    void showPanel();
    void applyColumnChoice();
    void showFooters();

    ReportConditions m_c;
    bool m_chosen = false;
    int m_mode = 0;
    ColumnBands* m_bands = nullptr;
};
