#pragma once

#include "stock/StockBillFrame.h"

// The stock documents that stand on the purchase and stock frame, each given
// as data: its kind (table kind, number, counter, messages, guards) and the
// frame's design (caption, labels, hidden fields and columns, editor mode).

const StockBillKind& InStoreBillKind();
const StockBillKind& SendDrawbackBillKind();
const StockBillKind& RejectBillKind();
const StockBillKind& DrawBillKind();
const StockBillKind& MoveBillKind();

// "商品入库单": goods taken into a warehouse without a purchase.
class TfrminStoreBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrminStoreBill(QWidget* parent = nullptr);
    static StockFrameDesign Design();
};

// "退料单": materials that were drawn, returned into a warehouse.
class TfrmSendDrawbackBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrmSendDrawbackBill(QWidget* parent = nullptr);
    static StockFrameDesign Design();
};

// "库存报损单": goods written off a warehouse.
class TfrmRejectBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrmRejectBill(QWidget* parent = nullptr);
    static StockFrameDesign Design();
};

// "领料单": materials drawn out of a warehouse.
class TfrmDrawBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrmDrawBill(QWidget* parent = nullptr);
    static StockFrameDesign Design();
};

// "调拨单": goods moved from a source warehouse ("出库仓库:") to a target
// ("入库仓库:"), which takes the business-type field's place.
class TfrmMoveBill : public StockBillFrame {
    Q_OBJECT
public:
    explicit TfrmMoveBill(QWidget* parent = nullptr);
    static StockFrameDesign Design();
};
