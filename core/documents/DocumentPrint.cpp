/*
 * Turns a document's variables and visible lines into template data. TemplatePrint then shows it
 * as a screen preview or writes it to a PDF file, finding the template file by its name.
 */
#include "core/documents/DocumentPrint.h"

#include "core/platform/CommonHelpers.h"
#include "core/widgets/TemplateRenderer.h"

namespace DocumentPrint {

TemplateData Data(const Values& common, const QList<Values>& rows) {
    TemplateData data;
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        data.common.set(it.key(), it.value());
    // Each row's keys make one record, and the records keep the order of the rows.
    for (const Values& row : rows) {
        TemplateValues record;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            record.set(it.key(), it.value());
        data.records.append(record);
    }
    return data;
}

bool Preview(const QString& templateName, const TemplateData& data, QWidget* parent) {
    // Only the preview needs a ready printer; ToPdf writes without this check.
    if (!PrinterReady())
        return false;
    return TemplatePrint::preview(TemplatePrint::templatePath(templateName), data, parent);
}

bool ToPdf(const QString& templateName, const TemplateData& data, const QString& pdfPath) {
    return TemplatePrint::writePdf(TemplatePrint::templatePath(templateName), data, pdfPath);
}

} // namespace DocumentPrint
