#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TdmPublic;

// The user-maintained code lists of tabGramCode: one list per type, a code's
// RecordID being its position in the list from 0.
namespace CodeLists {

inline constexpr int TypeCount = 11;
inline constexpr int NameLimit = 50;    // tabGramCode.MyCode
inline constexpr int RemarkLimit = 255; // tabGramCode.Remark

// The caption of a type's root ("客户类型" for 0 ...); empty outside 0..10.
QString TypeCaption(int type);

struct Code {
    QString name;
    QString remark;
    friend bool operator==(const Code&, const Code&) = default;
};

struct List {
    int type = 0;
    QList<Code> codes;
};

// The codes of a type in RecordID order; nothing when the database refused.
std::optional<QList<Code>> Load(TdmPublic& dm, int type);
// The names only, as pick lists show them.
QStringList Names(TdmPublic& dm, int type);

// Rewrites every list given: its rows deleted, its codes inserted as 0, 1,
// 2 ... in order; one transaction, so a failure leaves every stored list as
// it was. False on failure.
bool Save(TdmPublic& dm, const QList<List>& lists);

// Code files: one name per line. Written in GBK with CR LF line ends and
// appended to what the file holds; read as UTF-8 when the whole file is valid
// UTF-8 (a byte-order mark skipped), else as GBK. A last line end adds no
// empty line. Errors are the platform's texts.
bool AppendNames(const QString& path, const QStringList& names, QString* error);
std::optional<QStringList> ReadNames(const QString& path, QString* error);

} // namespace CodeLists
