#pragma once

#include <QString>

class StockBillFrame;
struct TemplateData;

// The printed purchase or stock document: the template "DB/采购入库单.frf"
// of the data folder filled with the frame's variables and one record per
// visible line.
inline const QString StockBillTemplate = QStringLiteral("采购入库单.frf");

TemplateData StockBillPrintData(StockBillFrame& bill);
// Preview on screen; false when no printer is ready, the template is
// missing ("报表模板文件不存在!") or unreadable.
bool PrintStockBill(StockBillFrame& bill);
// The same document as a PDF file.
bool StockBillToPdf(StockBillFrame& bill, const QString& pdfPath);
