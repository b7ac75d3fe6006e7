/*
 * Copies plain string maps into TemplateData and hands the result to TemplatePrint for either an
 * on-screen preview or a PDF file. Templates are found by name through
 * TemplatePrint::templatePath.
 */
#include "finance/FinancePrint.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/widgets/TemplateRenderer.h"

namespace FinancePrint {

// Common values become the form's shared variables; each row map becomes one record, in list
// order.
TemplateData data(const Values& common, const QList<Values>& rows) {
    TemplateData out;
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        out.common.set(it.key(), it.value());
    for (const Values& row : rows) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        out.records.append(record);
    }
    return out;
}

QString moneyText(Money amount) {
    return DisplayFormat::format(QString::fromUtf8("￥,0.00;-￥,0.00"), amount);
}

bool preview(const QString& templateName, const TemplateData& data, QWidget* parent) {
    // Only the preview checks for a printer, and it returns false without opening anything when
    // none is ready; toPdf has no such check.
    if (!PrinterReady())
        return false;
    return TemplatePrint::preview(TemplatePrint::templatePath(templateName), data, parent);
}

bool toPdf(const QString& templateName, const TemplateData& data, const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(templateName), data, pdfPath);
}

} // namespace FinancePrint
