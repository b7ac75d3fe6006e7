#include "stock/StockBillPrint.h"

#include "core/platform/CommonHelpers.h"
#include "core/widgets/TemplateRenderer.h"
#include "stock/StockBillFrame.h"

TemplateData StockBillPrintData(StockBillFrame& bill) {
    // The supplier's phone, fax and contact as they are now.
    bill.LoadSupplierContact();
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

bool PrintStockBill(StockBillFrame& bill) {
    if (!PrinterReady())
        return false;
    return TemplatePrint::preview(TemplatePrint::templatePath(StockBillTemplate),
                                  StockBillPrintData(bill), &bill);
}

bool StockBillToPdf(StockBillFrame& bill, const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(StockBillTemplate),
                                   StockBillPrintData(bill), pdfPath);
}
