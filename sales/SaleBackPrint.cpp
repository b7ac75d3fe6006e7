#include "sales/SaleBackPrint.h"

#include "core/platform/CommonHelpers.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/SaleBack.h"

TemplateData SaleBackPrintData(const TfrmSaleBackBill& bill) {
    TemplateData data;
    const QHash<QString, QString> common = bill.printVariables();
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        data.common.set(it.key(), it.value());
    for (const QHash<QString, QString>& row : bill.printRows()) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        data.records.append(record);
    }
    return data;
}

bool PrintSaleBack(TfrmSaleBackBill& bill) {
    if (!PrinterReady())
        return false;
    return TemplatePrint::preview(TemplatePrint::templatePath(SaleBackTemplate),
                                  SaleBackPrintData(bill), &bill);
}

bool SaleBackToPdf(TfrmSaleBackBill& bill, const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(SaleBackTemplate),
                                   SaleBackPrintData(bill), pdfPath);
}
