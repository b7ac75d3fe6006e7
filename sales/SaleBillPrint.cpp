#include "sales/SaleBillPrint.h"

#include "core/platform/CommonHelpers.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/SaleBill.h"

TemplateData SaleBillPrintData(const TfrmSaleBill& bill) {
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

bool PrintSaleBill(TfrmSaleBill& bill) {
    if (!PrinterReady())
        return false;
    return TemplatePrint::preview(TemplatePrint::templatePath(SaleBillTemplate),
                                  SaleBillPrintData(bill), &bill);
}

bool SaleBillToPdf(TfrmSaleBill& bill, const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(SaleBillTemplate),
                                   SaleBillPrintData(bill), pdfPath);
}
