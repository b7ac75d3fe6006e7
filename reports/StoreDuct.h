#pragma once

#include "core/reports/LedgerWindow.h"
#include "core/reports/ReportConditions.h"

// "商品明细帐": the stock movements of chosen products (or product types)
// and warehouses over a period, after an opening-stock row, with the running
// stock; a row opens the document that wrote it. Reversed movements show in
// red and count nowhere, as in the stock table.
class TfrmStoreDuct : public LedgerWindow {
    Q_OBJECT
public:
    explicit TfrmStoreDuct(QWidget* parent = nullptr);

    // Products (comma-separated IDs) and the name of the one the summary
    // hands in (empty: none) over a period ("yyyy-mm-dd"): no warehouse or
    // type condition; as the summary calls it.
    Q_INVOKABLE void ShowProduct(const QString& ids, const QString& name, const QString& from,
                                 const QString& to);
    // Every condition of the filter dialog's product page.
    void ShowConditions(const ReportConditions& conditions);

    void LoadLedger() override;
    void ChooseRange() override;
    QString ExportName() const override;
    QStringList TitleLines() const override;

    const ReportConditions& conditions() const { return m_c; }

protected:
    LedgerStatement Statement() const;
    void Locate(int row) override;

private:
    // The product text of the opening row: product names, then type names.
    QString openingProducts() const;
    // The chosen products (or types) and warehouses over lines d and products p.
    QString linesCondition(QVariantList& values) const;
    // " JOIN tabProduct p" where a type condition needs it, else nothing.
    QString productJoin() const;
    // The opening stock before the period, as a scalar subquery.
    QString openingSql(QVariantList& values) const;
    // That stock read now; null when the read failed.
    QVariant openingQuantity() const;
    // The opening read (bound), or the subquery where it could not be read.
    QString openingTerm(const QVariant& opening, QVariantList& values) const;
    // The whole ledger with the period's lines up to the bound `after`.
    LedgerStatement statementUpTo(const QVariant& opening, const QVariant& after) const;
    // The end bound of the lines the first `lines` rows after the opening need.
    QVariant pageBound(int lines) const;
    void showPanel();
    ReportConditions m_c;
};
