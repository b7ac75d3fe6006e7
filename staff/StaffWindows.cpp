#include "staff/StaffWindows.h"

#include "core/maintenance/PostgresRestore.h"
#include "core/shell/WindowRegistry.h"
#include "staff/Manager.h"
#include "staff/SalDefine.h"
#include "staff/WageFormula.h"
#include "staff/Wages.h"

void RegisterStaffWindows() {
    WindowRegistry::add<TfrmManager>();
    WindowRegistry::add<TfrmSalDefine>();
    WindowRegistry::add<TfrmWages>();
    RegisterWageItemColumns();
}

void RegisterWageItemColumns() {
    // A restored item's column is made as the editor makes it, and only for a
    // name the editor would take.
    PostgresRestore::setItemColumn(
        [](const QString& name, int type, const DbConnection& connection) -> QString {
            if (!WageFormula::validItemName(name))
                return QString();
            return WageFormula::quotedColumn(connection, name) +
                   WageFormula::columnType(WageFormula::ItemType(qBound(0, type, 2)), connection);
        });
}
