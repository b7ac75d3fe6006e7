#pragma once

#include "stock/StockBillFrame.h"

// "进货开单": goods bought from a supplier into one warehouse, the first
// member of the purchase and stock frame. Its own commands (drawing an
// order, the supplier's card, payments, the special-price list) sit beside
// the frame's; what they do comes with the purchase orders.
class TfrmComeInBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrmComeInBill(QWidget* parent = nullptr);

    // The frame as the goods receipt fills it.
    static StockFrameDesign Design();

    // Drawing a purchase order ("选择定单..."): the supplier's open orders,
    // then the chosen one's open lines.
    void SelectOrder();
    bool OrderAlreadyDrawn(const QString& orderNo) const;
    void DrawOrderLines(const QString& orderId, const QString& orderNo);
    // The received quantities booked into the order lines at audit (+1) and
    // back at withdrawal (-1), then the orders settled.
    bool PostOrderFetch(const StoreDuctRecordList& stored, int sign);
    bool AdjustOrderFetch(const QString& orderLineId, double quantity);
    bool UpdateOrderFinFlags(const StoreDuctRecordList& stored);
    // The money of the goods returned against the receipt's lines.
    Money ReturnedAmount(const QString& comeInId) const;
    // The order cell of the focused row.
    void OpenOrderOfLine();
    void ShowSupplierCard();
    void ShowPayments();
    void ToPay();
    // "导入运输单...": a new transport record for the receipt's warehouse and
    // date with the quantity of its lines (right 308; no lines needed).
    void ToTransport();
    void SelectSupplierPrices();
};
