#pragma once

#include "core/ledger/LedgerFixture.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/PrintTemplate.h"
#include "support/FailingTrigger.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

// The rows the finance tests share: the seeded cash account (1) and a bank
// account (2), a handler, a department, a customer (10) and a supplier (11),
// and fresh counters 15 and 16.
namespace FinanceFixture {

using namespace LedgerFixture;

using TestRows::S;
using TestRows::screenshot;

inline const QString Cash = QStringLiteral("1");
inline const QString Bank = QStringLiteral("2");

inline void resetTables(TdmPublic& dm) {
    for (const char* table : {"tabEarningOther", "tabEarningOtherSub", "TabMoney", "tabRemain",
                              "tabUsrRemain", "tabInOutBank", "tabMan", "TabOperRecord"})
        dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    dm.ExecSql(S("DELETE FROM tabEarningType"));
    dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) VALUES "
                 "('0', '-1', '总分类', 2, 2), ('001', '0', '收入', 1, 0), "
                 "('002', '0', '支出', 0, 0)"));
    dm.ExecSql(S("DELETE FROM tabBank WHERE ID > 1"));
    dm.ExecSql(S("INSERT INTO tabBank (ID, BankName, TypeID) VALUES (2, '工商银行', '2')"));
    dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID IN (15, 16)"));
    dm.ExecSql(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (15, 2), (16, 2)"));
    dm.ExecSql(S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('M01', '0', '张三'), "
                 "('M02', '0', '李四')"));
    dm.ExecSql(S("DELETE FROM tabOrg WHERE OrgID <> '0'"));
    dm.ExecSql(S("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES "
                 "('01', '0', 1, '财务部', 0)"));
    dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2"));
    dm.ExecSql(S("UPDATE tabClient SET AccountRec = 0"));
    dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, classID, "
                 "AccountRec) VALUES (10, 'C10', '华东商贸', 0, 0, 0, 0), (11, 'S11', '北方供应', "
                 "1, 1, 0, 0), (12, 'C12', '南方零售', 0, 0, 0, 0)"));
}

// A journal row that gives an account its balance.
inline void deposit(TdmPublic& dm, const QString& account, const char* amount) {
    dm.ExecSql(S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, WholeNo) VALUES "
                 "(?, '2024-01-01 00:00:00', 'opening', ?, 0, 0)"),
               {account.toLongLong(), money(amount).toVariant()});
}

using TestTriggers::failOn;

// The window's child of that object name and class.
template <class T> T* child(QWidget& window, const char* name) {
    return window.findChild<T*>(S(name));
}

inline qint64 rowsIn(TdmPublic& dm, const char* table) {
    return count(dm, S("SELECT COUNT(*) FROM ") + S(table));
}

// pdftotext's view of a PDF, with the compatibility forms of the Chinese glyphs folded back.
// It loses digits that follow Latin letters in one run, so numbers are read from the laid-out
// page (laidOutTexts) as well.
QString pdfText(const QString& pdf);
// The texts of the first laid-out page of a template filled with `data`, joined by "|"; a field
// naming no variable comes back as "unknown:<name>".
QString laidOutTexts(const QString& templateName, const TemplateData& data);

} // namespace FinanceFixture

#include "core/widgets/TemplateRenderer.h"

#include <QProcess>

inline QString FinanceFixture::laidOutTexts(const QString& templateName, const TemplateData& data) {
    const std::optional<PrintTemplate> layout =
        TemplatePrint::loadTemplate(TemplatePrint::templatePath(templateName));
    if (!layout)
        return QStringLiteral("no template");
    TemplateRenderer renderer(*layout, data);
    QStringList texts;
    for (const QString& name : renderer.unknownFields())
        texts << QStringLiteral("unknown:") + name;
    for (const PlacedItem& item : renderer.pages().value(0).items)
        texts << item.text;
    return texts.join(QLatin1Char('|'));
}

inline QString FinanceFixture::pdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .remove(QLatin1Char(' '));
}
