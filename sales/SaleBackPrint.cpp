/*
 * Each entry point takes the bill's printData and hands it, with the return's template, to
 * DocumentPrint for an on-screen preview or a PDF file.
 */
#include "sales/SaleBackPrint.h"

#include "core/documents/DocumentPrint.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/SaleBack.h"

TemplateData SaleBackPrintData(const TfrmSaleBackBill& bill) {
    return bill.printData();
}

bool PrintSaleBack(TfrmSaleBackBill& bill) {
    return DocumentPrint::Preview(SaleBackTemplate, bill.printData(), &bill);
}

bool SaleBackToPdf(TfrmSaleBackBill& bill, const QString& pdfPath) {
    return DocumentPrint::ToPdf(SaleBackTemplate, bill.printData(), pdfPath);
}
