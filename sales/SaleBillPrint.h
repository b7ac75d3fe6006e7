#pragma once

#include <QString>

class TfrmSaleBill;

// The printed sales bill: the template "DB/销售出库单.frf" of the data
// folder filled with the bill's variables and one data row per line.
inline const QString SaleBillTemplate = QStringLiteral("DB/销售出库单.frf");

// Preview (and print) of the bill on screen; false when the template is
// missing ("报表模板文件不存在!") or there is nothing to print.
bool PrintSaleBill(TfrmSaleBill& bill);
