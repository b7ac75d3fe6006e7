/*
 * Sets up the invoice bill window in purchase mode.
 */
#include "finance/ComeInvoiceInput.h"

TfrmComeInvoiceInput::TfrmComeInvoiceInput(QWidget* parent)
    : InvoiceBillWindow(InvoiceAllocation::Mode::Purchase, parent) {
    setObjectName(QStringLiteral("TfrmComeInvoiceInput"));
}
