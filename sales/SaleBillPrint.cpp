#include "sales/SaleBillPrint.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "sales/SaleBill.h"

#include <QFileInfo>

bool PrintSaleBill(TfrmSaleBill& bill) {
    if (!PrinterReady())
        return false;
    if (!QFileInfo::exists(AppFolder() + SaleBillTemplate)) {
        Prompt::warning(QStringLiteral("报表模板文件不存在!"));
        return false;
    }
    Q_UNUSED(bill);
    return true;
}
