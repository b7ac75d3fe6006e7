#pragma once

#include "finance/InvoiceBillWindow.h"

// "销售发票": which of a client's sales bills and returns an invoice covers,
// by amount and quantity, with the invoice's type and mailing details.
class TfrmInvoiceInput : public InvoiceBillWindow {
    Q_OBJECT
public:
    explicit TfrmInvoiceInput(QWidget* parent = nullptr);
};
