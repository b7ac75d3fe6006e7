#pragma once

#include <QString>

class TfrmSaleBackBill;
struct TemplateData;

// The printed sales return: the template "DB/销售退货单.frf" of the data
// folder filled with the return's variables and one record per visible line.
inline const QString SaleBackTemplate = QStringLiteral("销售退货单.frf");

TemplateData SaleBackPrintData(const TfrmSaleBackBill& bill);
// Preview on screen; false when no printer is ready or the template is
// missing ("报表模板文件不存在!") or unreadable.
bool PrintSaleBack(TfrmSaleBackBill& bill);
bool SaleBackToPdf(TfrmSaleBackBill& bill, const QString& pdfPath);
