#pragma once

#include <QString>

class TfrmSaleBill;
struct TemplateData;

// The printed sales bill: the template "DB/销售出库单.frf" of the data
// folder filled with the bill's variables and one record per visible line.
inline const QString SaleBillTemplate = QStringLiteral("销售出库单.frf");

TemplateData SaleBillPrintData(const TfrmSaleBill& bill);
// Preview of the bill on screen; false when no printer is ready, the
// template is missing ("报表模板文件不存在!") or unreadable.
bool PrintSaleBill(TfrmSaleBill& bill);
// The same document as a PDF file.
bool SaleBillToPdf(TfrmSaleBill& bill, const QString& pdfPath);
