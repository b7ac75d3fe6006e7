#pragma once

#include "finance/InvoiceBillWindow.h"

// "采购发票": which of a supplier's receipts an invoice received covers, and
// for how much, typed or distributed automatically.
class TfrmComeInvoiceInput : public InvoiceBillWindow {
    Q_OBJECT
public:
    explicit TfrmComeInvoiceInput(QWidget* parent = nullptr);
};
