/*
 * Hands the bill's print data with the sales bill template to the shared document printer, as a
 * preview given the bill window, or as a PDF file.
 */
#include "sales/SaleBillPrint.h"

#include "core/documents/DocumentPrint.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/SaleBill.h"

TemplateData SaleBillPrintData(const TfrmSaleBill& bill) {
    return bill.printData();
}

bool PrintSaleBill(TfrmSaleBill& bill) {
    return DocumentPrint::Preview(SaleBillTemplate, bill.printData(), &bill);
}

bool SaleBillToPdf(TfrmSaleBill& bill, const QString& pdfPath) {
    return DocumentPrint::ToPdf(SaleBillTemplate, bill.printData(), pdfPath);
}
