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
    static StockFrameSpec Spec();
};
