/*
 * Sets up the sales invoice window by giving the shared invoice window the Sales mode.
 */
#include "finance/InvoiceInput.h"

TfrmInvoiceInput::TfrmInvoiceInput(QWidget* parent)
    : InvoiceBillWindow(InvoiceAllocation::Mode::Sales, parent) {
    setObjectName(QStringLiteral("TfrmInvoiceInput"));
}
