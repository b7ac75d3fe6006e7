/*
 * Declares the purchase order window. It is a sub-table line window over tagComeInSub lines edited
 * with TfrmComeInInput, backed by an InOrderDocument for storage and by OrderControls for the
 * fields only an order has. The protected overrides are the hooks the base window calls to build,
 * clear, show, read and snapshot those fields, to check amounts, to refuse deletes, and to turn
 * editor results into lines.
 */
#pragma once

#include "core/documents/ComeInInput.h"
#include "core/documents/OrderControls.h"
#include "core/documents/SubTableLineWindow.h"
#include "stock/InOrderRules.h"

class QLineEdit;
struct TemplateData;

// "进货订单": goods ordered from a supplier, with what each line has received
// so far. It moves no stock; the goods receipts deliver against it.
class TfrmInOrderBill : public SubTableLineWindow<tagComeInSub, ComeInLineOwner, TfrmComeInInput> {
    Q_OBJECT
public:
    explicit TfrmInOrderBill(QWidget* parent = nullptr);
    ~TfrmInOrderBill() override;

    InOrderDocument& document() { return m_doc; }

    void RefreshLines() override;
    void SelectSupplierPrices();
    void Print() override;

    TemplateData printData() const;

protected:
    void buildHeaderExtras(QGridLayout* grid) override;
    void clearHeaderExtras() override;
    void showHeaderExtras() override;
    void readHeaderExtras() override;
    // A save stops here when the order controls hold an amount they do not accept.
    bool headerNumbersValid() override { return m_order.amountValid(); }
    QStringList snapshotExtras() const override;
    QString deleteRefusal() const override { return m_doc.deleteRefusal(); }
    void addPickCommands() override;
    void prepareEditor(TfrmComeInInput& editor) override;
    tagComeInSub addedLine(tagComeInSub line) const override;
    tagComeInSub changedLine(const tagComeInSub& current,
                             const tagComeInSub& edited) const override;
    QString lineName(const tagComeInSub& line) const override;

private:
    InOrderDocument m_doc;
    OrderControls m_order;
    QLineEdit* edtRemark = nullptr;
};
