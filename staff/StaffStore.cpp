/*
 * Holds the database work behind staff and organisation maintenance: reads of tabOrg and tabMan
 * rows, drawing new codes, and writes that each run inside their own TransactionGuard and return
 * before commit on any failure. A new code is the parent organisation's code followed by the
 * parent's ChdNum counter, padded to a fixed number of digits. The counter is advanced in the same
 * transaction as the insert. Deleting, or renumbering a person, first runs one query that looks
 * for the person numbers in every table that names people, and refuses with InUse on a hit.
 * Organisation subtrees are reached through a recursive CTE over POrgID.
 */
#include "staff/StaffStore.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"

namespace StaffStore {

namespace {

// Decodes a UTF-8 literal; every statement fragment and log text here goes through it.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Every column that names a person by number, outside tabMan itself: the
// documents, the piece work, the reversals, the recommendation table and
// the organisations' managers. A person named here keeps number and row.
struct NamingColumn {
    const char* table;
    const char* column;
};
// Twenty-nine columns. tabOrg's managers are tested separately in inUseQuery because the subtree
// case must leave some of them out.
constexpr NamingColumn NamingColumns[] = {
    {"tabSales", "ManID"},           {"tabSaleBack", "ManID"},     {"tabOutSales", "ManID"},
    {"TabHungSale", "ManID"},        {"tabComeIn", "ManID"},       {"tabComeInBack", "ManID"},
    {"tabComeOut", "ManID"},         {"TabInOrder", "ManID"},      {"TabOutOrder", "ManID"},
    {"TabOutOrderSub", "PlanManId"}, {"tabAskPrice", "ManID"},     {"tabQuote", "ManID"},
    {"tabReceive", "ManID"},         {"tabPay", "ManID"},          {"tabInvoice", "ManID"},
    {"tabComeInvoice", "ManID"},     {"tabEarningOther", "ManID"}, {"tabInOutBank", "ManID"},
    {"tabUsrRemain", "ManID"},       {"TabAllocate", "ManID"},     {"TabReject", "ManID"},
    {"tabPriceControl", "ManID"},    {"tabSendBack", "BackManID"}, {"TabDraw", "DrawManID"},
    {"TabStrike", "strikeMan"},      {"TabWork", "ManId"},         {"TabProduceNotify", "ManId"},
    {"TabIntro", "IntroID"},         {"TabIntro", "IntroedID"},
};

// An organisation and every organisation below it, as the CTE "orgs".
const char* const SubtreeCte = "orgs(OrgID) AS (SELECT OrgID FROM tabOrg WHERE OrgID = ? "
                               "UNION SELECT o.OrgID FROM tabOrg o JOIN orgs ON o.POrgID = "
                               "orgs.OrgID)";

// One statement answering a row when any of the persons of the CTE "men"
// is named anywhere; managers of organisations that go with the persons
// (`orgsGoToo`) do not count.
QString inUseQuery(const QString& ctes, bool orgsGoToo) {
    // Builds one EXISTS test per naming column (thirty in all with the manager test below) and
    // joins them with OR. The statement yields one row on any hit and no row otherwise. The ctes
    // must define "men", and also "orgs" when orgsGoToo is set.
    QStringList tests;
    for (const NamingColumn& naming : NamingColumns)
        tests << S("EXISTS (SELECT 1 FROM ") + S(naming.table) + S(" WHERE ") + S(naming.column) +
                     S(" IN (SELECT ManID FROM men))");
    // When a whole subtree goes, a person who manages an organisation inside it does not block the
    // delete; only managers of organisations outside the subtree count.
    tests << S("EXISTS (SELECT 1 FROM tabOrg WHERE MangerID IN (SELECT ManID FROM men)") +
                 (orgsGoToo ? S(" AND OrgID NOT IN (SELECT OrgID FROM orgs))") : S(")"));
    return S("WITH ") + ctes + S(" SELECT 1 WHERE ") + tests.join(S(" OR "));
}

// True when in use; nullopt when the query failed.
std::optional<bool> personInUse(TdmPublic& dm, const QString& code) {
    // The single placeholder, inside the men CTE, takes the code; no row means the number is named
    // nowhere.
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, inUseQuery(S("men AS (SELECT ManID FROM tabMan WHERE ManID = ?)"), false),
            {code}, 1))
        return std::nullopt;
    return !query.eof();
}

std::optional<bool> subtreeInUse(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    // The placeholder inside SubtreeCte takes the root code; men is then every person of every
    // organisation in the subtree.
    const QString ctes = S("RECURSIVE ") + S(SubtreeCte) +
                         S(", men AS (SELECT ManID FROM tabMan WHERE OrgID IN "
                           "(SELECT OrgID FROM orgs))");
    if (!TdmPublic::ExecQuery(query, inUseQuery(ctes, true), {code}, 1))
        return std::nullopt;
    return !query.eof();
}

// The default outcome is Failed, so a plain return {} reports failure.
struct Drawn {
    Outcome outcome = Outcome::Failed;
    QString code;
    int grade = 0;
};

// Advances the parent's counter inside the caller's transaction and builds
// the child's code; a counter past what the kind's digits hold would repeat
// an earlier code, so it is refused. A code already in use (a person
// renumbered ahead of the counter) is passed over: the counter moves on
// until it reaches a free one, so no later draw meets it again.
Drawn drawCode(TdmPublic& dm, const QString& parentCode, int digits) {
    // limit is 10 to the power of digits: 3 digits give 1000, so counters 1 to 999 fit.
    qint64 limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    // The table to check is chosen from the digit count alone, so this relies on ManDigits and
    // OrgDigits differing.
    const QString taken = digits == ManDigits ? S("SELECT 1 FROM tabMan WHERE ManID = ?")
                                              : S("SELECT 1 FROM tabOrg WHERE OrgID = ?");
    DataQuery query(dm.acnDB);
    for (;;) {
        // Each pass bumps the parent's counter by one and reads back the new value, the parent's
        // grade and the parent's code. A missing parent gives no row and so a failure.
        if (!TdmPublic::ExecQuery(query,
                                  S("UPDATE tabOrg SET ChdNum = COALESCE(ChdNum, 0) + 1 WHERE "
                                    "OrgID = ? RETURNING ChdNum, GradeNo, OrgID"),
                                  {parentCode}, 1) ||
            query.eof())
            return {};
        const qint64 counter = query.int64(0);
        const int grade = query.integer(1);
        // Example: parent "01", two digits and counter 7 give "0107".
        const QString code = query.text(2) + ZeroPad(QString::number(counter), digits);
        // The refusal comes after the counter was already advanced inside the caller's
        // transaction.
        if (counter >= limit)
            return {Outcome::CodesUsedUp, {}, 0};
        // A failed lookup is a failure; a hit loops round to the next counter.
        if (!TdmPublic::ExecQuery(query, taken, {code}, 1))
            return {};
        if (query.eof())
            return {Outcome::Done, code, grade};
    }
}

} // namespace

// A full SELECT of the subtree's codes, for use as an IN subquery. Its one placeholder takes the
// root code and comes before any placeholders that follow it in the outer statement.
QString SubtreeOrgs() {
    return S("WITH RECURSIVE ") + S(SubtreeCte) + S(" SELECT OrgID FROM orgs");
}

// Reads every organisation in code order. The parent code is trimmed so a blank-padded value reads
// as empty. On failure it answers false, with rows left cleared.
bool LoadOrganisations(TdmPublic& dm, QList<OrgRow>& rows) {
    rows.clear();
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT OrgID, POrgID, OrgName FROM tabOrg ORDER BY OrgID"),
                              {}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        OrgRow row;
        row.OrgID = query.text(0);
        row.POrgID = query.text(1).trimmed();
        row.OrgName = query.text(2);
        rows.append(row);
    }
    return true;
}

// Lists the staff of this one organisation only, not its subtree, as number and name in number
// order.
bool LoadStaff(TdmPublic& dm, const QString& orgCode, QList<Entry>& staff) {
    staff.clear();
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ManID, ManName FROM tabMan WHERE OrgID = ? ORDER BY ManID"),
                              {orgCode}, 1))
        return false;
    for (; !query.eof(); query.next())
        staff.append({query.text(0), query.text(1)});
    return true;
}

// Answers nullopt on failure or an unknown code. The manager name comes through a left join and is
// empty when no person matches. MangerID is trimmed, so the single space that AddOrganisation
// stores reads as empty.
std::optional<OrgRow> ReadOrganisation(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT o.OrgID, o.GradeNo, o.OrgName, m.ManName, o.State, "
                                "o.Remark, o.MangerID, o.POrgID FROM tabOrg o LEFT JOIN tabMan m "
                                "ON m.ManID = o.MangerID WHERE o.OrgID = ?"),
                              {code}, 1) ||
        query.eof())
        return std::nullopt;
    OrgRow row;
    row.OrgID = query.text(0);
    row.GradeNo = query.integer(1);
    row.OrgName = query.text(2);
    row.MangerName = query.text(3);
    row.State = query.text(4);
    row.Remark = query.text(5);
    row.MangerID = query.text(6).trimmed();
    row.POrgID = query.text(7).trimmed();
    return row;
}

// Answers nullopt on failure or an unknown number. OrgName comes through a left join and is empty
// when the organisation is missing.
std::optional<ManRow> ReadPerson(TdmPublic& dm, const QString& code) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT m.ManID, m.OrgID, o.OrgName, m.ManName, m.Age, m.Sex, "
                                "m.Learn, m.Address, m.ZIP, m.CardNo, m.Tel, m.Remark, m.TypeID "
                                "FROM tabMan m LEFT JOIN tabOrg o ON o.OrgID = m.OrgID WHERE "
                                "m.ManID = ?"),
                              {code}, 1) ||
        query.eof())
        return std::nullopt;
    ManRow row;
    row.ManID = query.text(0);
    row.OrgID = query.text(1);
    row.OrgName = query.text(2);
    row.ManName = query.text(3);
    row.Age = query.integer(4);
    row.Sex = query.integer(5);
    row.Learn = query.integer(6);
    row.Address = query.text(7);
    row.ZIP = query.text(8);
    row.CardNo = query.text(9);
    row.Tel = query.text(10);
    row.Remark = query.text(11);
    row.TypeID = query.integer(12);
    return row;
}

// Lists staff of the whole subtree except `except`. A failure gives an empty list, the same as
// having no candidates. The root code binds first, then except.
QList<Entry> ManagerCandidates(TdmPublic& dm, const QString& orgCode, const QString& except) {
    QList<Entry> staff;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ManID, ManName FROM tabMan WHERE OrgID IN (") +
                                  SubtreeOrgs() + S(") AND ManID <> ? ORDER BY ManID"),
                              // An organisation without a manager has no number to
                              // leave out; a null one would leave out everyone.
                              {orgCode, except.isNull() ? QStringLiteral("") : except}, 1))
        return staff;
    for (; !query.eof(); query.next())
        staff.append({query.text(0), query.text(1)});
    return staff;
}

// Reads wage rules with TypeID above zero, each shown as MyCode followed by the id in brackets:
// MyCode "X" with TypeID 3 gives "X(3)". A failure gives an empty list.
QList<Grade> LoadGrades(TdmPublic& dm) {
    QList<Grade> grades;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT TypeID, MyCode FROM TabRule WHERE TypeID > 0 ORDER BY TypeID"), {}, 1))
        return grades;
    for (; !query.eof(); query.next())
        grades.append({query.integer(0), query.text(1) + S("(") + query.text(0) + S(")")});
    return grades;
}

// Answers -1 when the query fails or tabOrg is empty, since MAX then is null.
int LargestGrade(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT MAX(GradeNo) FROM tabOrg"), {}, 1) || query.eof() ||
        query.isNull(0))
        return -1;
    return query.integer(0);
}

// Reads back the id from text ending in "(id)": the text after the last '(' minus the final
// character, so "Name(0102003)" gives "0102003". Text with no '(' gives an empty string.
QString ManagerIdOf(const QString& boxText) {
    const qsizetype open = boxText.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    return boxText.mid(open + 1, boxText.size() - open - 2);
}

// In one transaction it draws a code under the parent and inserts the organisation one grade below
// the parent. The row gets a placeholder name, a single-space manager and remark, and ChdNum 0,
// and the operation is logged. CodesUsedUp from the draw passes straight through.
Added AddOrganisation(TdmPublic& dm, const QString& parentCode, const QString& state) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {};
    const Drawn drawn = drawCode(dm, parentCode, OrgDigits);
    if (drawn.outcome != Outcome::Done)
        return {drawn.outcome, {}, 0};
    const int grade = drawn.grade + 1;
    if (!dm.ExecSql(S("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, MangerID, State, "
                      "Remark, ChdNum) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                    {drawn.code, parentCode, grade, S("新部门"), S(" "), state, S(" ")}))
        return {};
    dm.LogOperation(S("新增"), WindowCaption, S("新增组织新部门"));
    if (!guard.commit())
        return {};
    return {Outcome::Done, drawn.code, grade};
}

// Only the name, manager, state and remark change; code, parent and grade stay. dm.qryCom1 must
// report exactly one changed row.
bool UpdateOrganisation(TdmPublic& dm, const OrgRow& row) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(S("UPDATE tabOrg SET OrgName = ?, MangerID = ?, State = ?, Remark = ? WHERE "
                      "OrgID = ?"),
                    {row.OrgName, row.MangerID, row.State, row.Remark, row.OrgID}) ||
        dm.qryCom1.rowsAffected() != 1)
        return false;
    dm.LogOperation(S("修改"), WindowCaption, S("组织名称改成") + row.OrgName);
    return guard.commit();
}

// Checks the whole subtree before deleting, and removes staff before organisations. The
// rows-affected test applies to the organisation delete and asks for at least one row. nodeText
// only feeds the log.
Outcome DeleteOrganisation(TdmPublic& dm, const QString& code, const QString& nodeText) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return Outcome::Failed;
    const std::optional<bool> used = subtreeInUse(dm, code);
    if (!used)
        return Outcome::Failed;
    if (*used)
        return Outcome::InUse;
    if (!dm.ExecSql(S("DELETE FROM tabMan WHERE OrgID IN (") + SubtreeOrgs() + S(")"), {code}) ||
        !dm.ExecSql(S("DELETE FROM tabOrg WHERE OrgID IN (") + SubtreeOrgs() + S(")"), {code}) ||
        dm.qryCom1.rowsAffected() < 1)
        return Outcome::Failed;
    dm.LogOperation(S("删除"), WindowCaption, S("删除组织") + nodeText);
    return guard.commit() ? Outcome::Done : Outcome::Failed;
}

// Draws a number from the organisation's counter and inserts a person with a placeholder name, the
// defaults' age, sex, education and wage rule, and single-space text fields. The grade returned is
// the organisation's own grade.
Added AddPerson(TdmPublic& dm, const QString& orgCode, const ManRow& defaults) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {};
    const Drawn drawn = drawCode(dm, orgCode, ManDigits);
    if (drawn.outcome != Outcome::Done)
        return {drawn.outcome, {}, 0};
    const QString blank = S(" ");
    if (!dm.ExecSql(S("INSERT INTO tabMan (ManID, OrgID, ManName, Age, Sex, Learn, CardNo, "
                      "Address, ZIP, Tel, Remark, TypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?)"),
                    {drawn.code, orgCode, S("新员工"), defaults.Age, defaults.Sex, defaults.Learn,
                     blank, blank, blank, blank, blank, defaults.TypeID}))
        return {};
    dm.LogOperation(S("新增"), WindowCaption, S("新增人员新员工"));
    if (!guard.commit())
        return {};
    return {Outcome::Done, drawn.code, drawn.grade};
}

// An unchanged number passes without a query. A new number must be orgCode followed by exactly
// ManDigits ASCII digits, or it is Invalid. A failed lookup is reported as Taken, the same as an
// existing number.
NumberCheck CheckPersonNumber(TdmPublic& dm, const QString& oldId, const QString& newId,
                              const QString& orgCode) {
    if (newId == oldId)
        return NumberCheck::Ok;
    if (!newId.startsWith(orgCode) || newId.size() != orgCode.size() + ManDigits)
        return NumberCheck::Invalid;
    for (const QChar c : newId.mid(orgCode.size()))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return NumberCheck::Invalid;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT 1 FROM tabMan WHERE ManID = ?"), {newId}, 1) ||
        !query.eof())
        return NumberCheck::Taken;
    return NumberCheck::Ok;
}

// Advances the organisation's counter and commits without inserting anyone, so the number answered
// will not be drawn again. Answers empty on any failure or when codes are used up.
QString FreshPersonNumber(TdmPublic& dm, const QString& orgCode) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {};
    const Drawn drawn = drawCode(dm, orgCode, ManDigits);
    if (drawn.outcome != Outcome::Done || !guard.commit())
        return {};
    return drawn.code;
}

// The in-use check runs only when the number changes; plain edits go straight to the update. The
// row is found by oldId, and the person's organisation is left as it is.
Outcome UpdatePerson(TdmPublic& dm, const QString& oldId, const ManRow& row) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return Outcome::Failed;
    if (row.ManID != oldId) {
        const std::optional<bool> used = personInUse(dm, oldId);
        if (!used)
            return Outcome::Failed;
        if (*used)
            return Outcome::InUse;
    }
    if (!dm.ExecSql(S("UPDATE tabMan SET ManName = ?, ManID = ?, Age = ?, Sex = ?, Learn = ?, "
                      "Address = ?, CardNo = ?, Tel = ?, ZIP = ?, TypeID = ?, Remark = ? WHERE "
                      "ManID = ?"),
                    {row.ManName, row.ManID, row.Age, row.Sex, row.Learn, row.Address, row.CardNo,
                     row.Tel, row.ZIP, row.TypeID, row.Remark, oldId}) ||
        dm.qryCom1.rowsAffected() != 1)
        return Outcome::Failed;
    dm.LogOperation(S("修改"), WindowCaption, S("人员名称改成") + row.ManName);
    return guard.commit() ? Outcome::Done : Outcome::Failed;
}

// Refused with InUse when the number is named anywhere; otherwise exactly one row must be deleted.
Outcome DeletePerson(TdmPublic& dm, const QString& code, const QString& nodeText) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return Outcome::Failed;
    const std::optional<bool> used = personInUse(dm, code);
    if (!used)
        return Outcome::Failed;
    if (*used)
        return Outcome::InUse;
    if (!dm.ExecSql(S("DELETE FROM tabMan WHERE ManID = ?"), {code}) ||
        dm.qryCom1.rowsAffected() != 1)
        return Outcome::Failed;
    dm.LogOperation(S("删除"), WindowCaption, S("删除人员") + nodeText);
    return guard.commit() ? Outcome::Done : Outcome::Failed;
}

} // namespace StaffStore
