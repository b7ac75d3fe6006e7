#pragma once

#include "core/platform/PublicDBUnit.h"
#include "staff/Manager.h"
#include "support/FailingTrigger.h"
#include "support/TestRows.h"

#include <QTreeWidget>
#include <memory>

// The staff tests' rows: the top organisation alone with its counter at 0, no
// staff, no recommendations, no log; and the staff window opened on a page.
namespace StaffFixture {

using namespace TestRows;
using TestTriggers::failOn;

inline void resetRows(TdmPublic& dm) {
    for (const char* table : {"tabMan", "TabIntro", "TabOperRecord", "tabSales", "TabWork",
                              "tabEarningOther", "TabMoney"})
        dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    dm.ExecSql(S("DELETE FROM tabOrg WHERE OrgID <> '0'"));
    dm.ExecSql(S("UPDATE tabOrg SET ChdNum = 0, MangerID = NULL, State = NULL, Remark = NULL"));
}

// An organisation row written straight to the table.
inline void seedOrg(TdmPublic& dm, const QString& code, const QString& parent, int grade,
                    const QString& name, int chdNum = 0) {
    execOrFail(dm,
               S("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES (?, ?, ?, "
                 "?, ?)"),
               {code, parent, grade, name, chdNum});
}

inline void seedMan(TdmPublic& dm, const QString& code, const QString& org, const QString& name) {
    execOrFail(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName, TypeID) VALUES (?, ?, ?, 1)"),
               {code, org, name});
}

inline std::unique_ptr<TfrmManager> openManager(int page = 0) {
    auto window = std::make_unique<TfrmManager>();
    window->resize(1000, 620);
    window->show();
    window->SetPage(page);
    return window;
}

inline QString codeOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, TfrmManager::CodeRole).toString() : QString();
}

inline QString currentCode(const TfrmManager& window) {
    return codeOf(window.tvOrgMan->currentItem());
}

// The codes of a node's children, in tree order.
inline QStringList childCodes(const QTreeWidgetItem* item) {
    QStringList codes;
    for (int i = 0; item && i < item->childCount(); ++i)
        codes << codeOf(item->child(i));
    return codes;
}

inline qint64 rowsOf(TdmPublic& dm, const char* table) {
    return count(dm, S("SELECT COUNT(*) FROM ") + S(table));
}

} // namespace StaffFixture
