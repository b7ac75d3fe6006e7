#pragma once

#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

// The organisation tree and its staff without widgets: reading, numbering,
// and every change as one transaction with its operation-log row.
//
// Codes come from the tree: a sub-organisation is its parent's code and two
// digits, a person the organisation's code and three, both drawn from the
// parent row's one counter ChdNum.
namespace StaffStore {

inline const QString WindowCaption = QStringLiteral("人事管理");
inline const QString TopCode = QStringLiteral("0");

// The widest code part each kind of child has.
inline constexpr int OrgDigits = 2;
inline constexpr int ManDigits = 3;

// Column sizes the editors hold to.
inline constexpr int NameLength = 50;
inline constexpr int OrgNameLength = 255;
inline constexpr int RemarkLength = 255;
inline constexpr int AddressLength = 200;
inline constexpr int ShortTextLength = 50;

struct OrgRow {
    QString OrgID;
    QString POrgID;
    int GradeNo = 0;
    QString OrgName;
    QString MangerID;
    QString MangerName;
    QString State;
    QString Remark;
};

struct ManRow {
    QString ManID;
    QString OrgID;
    QString OrgName;
    QString ManName;
    int Age = 21;
    int Sex = 0;
    int Learn = 0;
    QString CardNo;
    QString Address;
    QString ZIP;
    QString Tel;
    QString Remark;
    int TypeID = 0;
};

// A code and the text a list shows for it.
struct Entry {
    QString code;
    QString name;
};

// A wage grade as the person page offers it: "MyCode(TypeID)".
struct Grade {
    int typeId = 0;
    QString text;
};

enum class Outcome {
    Done,
    InUse,       // a document, a recommendation or a manager names the person
    CodesUsedUp, // the parent's counter has no code left for that kind
    Failed,
};

struct Added {
    Outcome outcome = Outcome::Failed;
    QString code;
    int grade = 0;
};

enum class NumberCheck { Ok, Invalid, Taken };

// Messages of the refusals and failures.
namespace Text {
inline const QString InUseNumber = QStringLiteral("该人员编号已被使用，不能修改！");
inline const QString InUsePerson = QStringLiteral("该人员已被使用，不能删除！");
inline const QString InUseOrg = QStringLiteral("该组织下有人员已被使用，不能删除！");
inline const QString CodesUsedUp = QStringLiteral("该组织下的编号已用完！");
inline const QString SaveFailed = QStringLiteral("数据保存失败!");
inline const QString DeleteFailed = QStringLiteral("删除失败！");
inline const QString InvalidNumber = QStringLiteral("无效的人员编号！");
inline const QString TakenNumber = QStringLiteral("人员有重复编号，请重新输入！");
} // namespace Text

// The codes of an organisation (bound to its one "?") and of every
// organisation below it in the tree, as a SELECT to put inside "IN (...)".
// An organisation's staff are the persons whose OrgID is one of these:
// a person's number only begins with the code it was drawn under, and a
// number of "0" such as "0010" begins with "001" as well.
QString SubtreeOrgs();

// Every organisation (OrgID, POrgID, OrgName), by code; false when the query failed.
bool LoadOrganisations(TdmPublic& dm, QList<OrgRow>& rows);
// The staff of one organisation by code (ManID, ManName).
bool LoadStaff(TdmPublic& dm, const QString& orgCode, QList<Entry>& staff);
std::optional<OrgRow> ReadOrganisation(TdmPublic& dm, const QString& code);
std::optional<ManRow> ReadPerson(TdmPublic& dm, const QString& code);
// Everyone of the organisation or one below it, but `except`.
QList<Entry> ManagerCandidates(TdmPublic& dm, const QString& orgCode, const QString& except);
// The wage grades above 0, by TypeID.
QList<Grade> LoadGrades(TdmPublic& dm);
// The largest GradeNo of the tree; -1 when unreadable.
int LargestGrade(TdmPublic& dm);

// The manager's number inside "name(number)": the text after the last "("
// without the closing character; empty without "(".
QString ManagerIdOf(const QString& boxText);

// A new organisation "新部门" under `parentCode`, located at `state`.
Added AddOrganisation(TdmPublic& dm, const QString& parentCode, const QString& state);
bool UpdateOrganisation(TdmPublic& dm, const OrgRow& row);
// The organisation, every organisation below it and all their staff.
Outcome DeleteOrganisation(TdmPublic& dm, const QString& code, const QString& nodeText);

// A new person "新员工" in the organisation, with age, sex, education and
// grade from `defaults`.
Added AddPerson(TdmPublic& dm, const QString& orgCode, const ManRow& defaults);
// Whether `newId` may replace `oldId` for a person of `orgCode`.
NumberCheck CheckPersonNumber(TdmPublic& dm, const QString& oldId, const QString& newId,
                              const QString& orgCode);
// A number drawn for the organisation in a transaction of its own (the
// refill after a refused number); empty when none could be drawn.
QString FreshPersonNumber(TdmPublic& dm, const QString& orgCode);
// Saves the person under row.ManID, the row being the one of `oldId`.
Outcome UpdatePerson(TdmPublic& dm, const QString& oldId, const ManRow& row);
Outcome DeletePerson(TdmPublic& dm, const QString& code, const QString& nodeText);

} // namespace StaffStore
