#pragma once

#include "stock/StockDocFixture.h"
#include "support/TestRows.h"

// The rows the production tests share, on top of the stock documents'
// products P (10), A (20), C (21) and D (22), numbered "P" + ID: the
// organisation root "0" with 王五, its department 01 (张三) and workshop
// 0101 (李四); the step "装配" paying 1.5 a piece of A and "包装" of D; and
// A's bill of materials, two C and one D a piece (`addBillOfMaterials`).
namespace ProductionFixture {

using namespace StockDocFixture;

inline void resetProduction(TdmPublic& dm) {
    resetTables(dm);
    TestRows::clearTables(dm, {"TabWork", "TabInvoiceManage", "TabGroupMaterial",
                               "TabGroupMaterielGroup", "TabWorkType", "TabWorkProcedure",
                               "TabProductGroup", "TabWorkGroupWork", "tabMan", "TabStrike"});
    dm.ExecSql(S("DELETE FROM tabOrg WHERE OrgID <> '0'"));
    for (int counter : {26, 27})
        TestRows::resetCounter(dm, counter);
    TestRows::execOrFail(dm,
                         S("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) "
                           "VALUES ('01', '0', 1, '生产部', 1), ('0101', '01', 2, '一车间', 0)"));
    TestRows::execOrFail(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName, TypeID) VALUES "
                               "('M00', '0', '王五', 1), ('M01', '01', '张三', 1), "
                               "('M02', '0101', '李四', 1)"));
    TestRows::execOrFail(dm,
                         S("INSERT INTO TabWorkType (WorkTypeName, WholeNo) VALUES ('钳工', 1)"));
    TestRows::execOrFail(dm, S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, "
                               "ProductGroupId) SELECT '装配', WorkTypeId, 1.5, 'P20' FROM "
                               "TabWorkType"));
    TestRows::execOrFail(dm, S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, "
                               "ProductGroupId) SELECT '包装', WorkTypeId, 0.2, 'P22' FROM "
                               "TabWorkType"));
}

// A's bill of materials: C x2 and D x1 a piece.
inline void addBillOfMaterials(TdmPublic& dm) {
    TestRows::execOrFail(dm, S("INSERT INTO TabGroupMaterial (MaterialNo, MaterialGroup, WholeNo, "
                               "ProductId) VALUES ('WL-A', 'A料', 700, 'P20')"));
    TestRows::execOrFail(dm, S("INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, "
                               "MaterielNumber, WholeNo) SELECT MaterialID, 21, 2, 701 FROM "
                               "TabGroupMaterial"));
    TestRows::execOrFail(dm, S("INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, "
                               "MaterielNumber, WholeNo) SELECT MaterialID, 22, 1, 702 FROM "
                               "TabGroupMaterial"));
}

} // namespace ProductionFixture
