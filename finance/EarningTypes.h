#pragma once

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TdmPublic;

// One income or expense type (a tabEarningType row). Codes carry the tree: a
// child's code begins with its parent's code.
struct EarningTypeRow {
    QString ID;
    QString pID;
    QString EarningName;
    int mFlag = 0; // 2 the root, 1 income, 0 expense
    QString remark;
    int ChdNum = 0;
};

// The rules and storage of the income and expense type tree, without widgets.
namespace EarningTypes {

inline constexpr int RootFlag = 2;
inline constexpr int IncomeFlag = 1;
inline constexpr int ExpenseFlag = 0;
inline constexpr int MaxLevel = 9;
inline const QString CodePattern = QStringLiteral("类别代码格式: * ** *** ***");

// The length of a code at tree level `level` (0: 1, 1: 3, 2: 6, ... 9: 27); -1 past level 9.
int TypeCodeLen(int level);

// Every type in ascending code order; with `kind` 0 or 1, only the root rows and the types of
// that kind. Empty when the query fails.
QList<EarningTypeRow> LoadTypes(TdmPublic& dm, int kind = -1);

// A node's caption: the root shows its name; any other type "(code) name【收入】" or "【支出】".
QString NodeText(const EarningTypeRow& row);

// The code proposed for the next child: the parent's ChdNum as three digits behind the parent's
// code, or alone under the root.
QString NextChildCode(const EarningTypeRow& parent);

// True when no other income or expense line uses the code or a code below it; false also when
// the lines cannot be read.
bool TypeUnused(TdmPublic& dm, const QString& code);

// True when a type with the code exists, or when that cannot be read.
bool CodeTaken(TdmPublic& dm, const QString& code);

// The edit dialog's checks, in order; the refusal text, empty when the input passes.
enum class EditField { None, Code, Name };
struct EditCheck {
    QString refusal;
    EditField focus = EditField::None;
};
EditCheck CheckTypeEdit(TdmPublic& dm, int level, const QString& parentCode, const QString& code,
                        const QString& name, bool adding, const QString& ownCode);

// Adds a type under its parent and raises the parent's ChdNum by one, in one transaction.
bool InsertType(TdmPublic& dm, const EarningTypeRow& row);
// Gives the type a new code, name and remark (its parent, kind and ChdNum stay).
bool UpdateType(TdmPublic& dm, const QString& oldCode, const QString& newCode, const QString& name,
                const QString& remark);
// Deletes the type and every row whose code begins with its code, in one transaction.
bool DeleteTypes(TdmPublic& dm, const QString& code);

// Tree items carry their row: code, parent code, name, remark, kind flag and ChdNum.
enum ItemRole { CodeRole = 0x0100, ParentRole, NameRole, RemarkRole, FlagRole, ChildCountRole };
EarningTypeRow RowOf(const QTreeWidgetItem* item);
void SetRow(QTreeWidgetItem* item, const EarningTypeRow& row);

// Fills a tree: a row whose parent code is "-1" becomes a top node, any other row goes under the
// first node already holding its parent code (both trimmed); a row whose parent has not appeared
// yet is left out.
void FillTree(QTreeWidget* tree, const QList<EarningTypeRow>& rows);
// The first node below the top nodes whose code equals `code`, or nullptr.
QTreeWidgetItem* FindType(QTreeWidget* tree, const QString& code);

} // namespace EarningTypes
