/*
 * Fills the purchase and stock template from a frame's print variables and one record per visible
 * line, then either previews it on screen or writes it to a PDF file.
 */
#include "stock/StockBillPrint.h"

#include "core/documents/DocumentPrint.h"
#include "core/widgets/TemplateRenderer.h"
#include "stock/StockBillFrame.h"

TemplateData StockBillPrintData(StockBillFrame& bill) {
    // The supplier's phone, fax and contact as they are now.
    bill.LoadSupplierContact();
    return DocumentPrint::Data(bill.printVariables(), bill.printRows());
}

bool PrintStockBill(StockBillFrame& bill) {
    return DocumentPrint::Preview(StockBillTemplate, StockBillPrintData(bill), &bill);
}

// Goes through StockBillPrintData like the preview, so the PDF also reloads the supplier's contact
// first.
bool StockBillToPdf(StockBillFrame& bill, const QString& pdfPath) {
    return DocumentPrint::ToPdf(StockBillTemplate, StockBillPrintData(bill), pdfPath);
}
