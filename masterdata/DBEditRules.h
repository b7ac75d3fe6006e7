#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <optional>

class TdmPublic;

// What the record editor's page holds when OK is pressed, by field key.
struct EditValues {
    QHash<QString, QString> texts; // the text each field shows
    QHash<QString, int> positions; // chosen position of a list or radio pair, -1 for none
    QHash<QString, QString> ids;   // the key a list or product pick keeps
    QHash<QString, QDate> dates;

    QString text(const QString& key) const { return texts.value(key); }
    QString trimmed(const QString& key) const { return texts.value(key).trimmed(); }
    int position(const QString& key) const { return positions.value(key, -1); }
    QString id(const QString& key) const { return ids.value(key); }
    QDate date(const QString& key) const { return dates.value(key); }
};

// The dialog's state that the checks and statements depend on.
struct EditContext {
    int mode = 0;
    bool isNew = true;
    QString recordId;
    QString loadedNo;    // the record's number as loaded
    QString clientClass; // classID of a new client
    QString caption;     // the dialog caption, the log row's window
};

// A refused OK: what to say, under which title, and the field to focus.
struct Refusal {
    QString message;
    QString title;
    QString field;
};

// One save: the statement with its values and the log row written with it.
struct EditWrite {
    QString statement;
    QVariantList values;
    QString logType; // "增加" / "修改"
    QString logText; // empty: no log row
};

// The record editor's rules, page by page, without widgets: the checks in
// the order the user meets them, and the statement a save runs.
namespace DBEditRules {

// The first check that fails, or nothing when the page may be saved.
std::optional<Refusal> Validate(TdmPublic& dm, const EditContext& context,
                                const EditValues& values);

// Which counter gives a new record of the mode its key: 43 warehouses, 42
// clients and suppliers, 0 (the document serial) price enquiries; -1 when the
// database gives it.
int NewIdCounter(int mode);

// The INSERT (with the key drawn before, when the mode needs one) or UPDATE
// of the page. Names that no longer match a product, supplier or staff
// member are stored as -1.
std::optional<EditWrite> BuildWrite(TdmPublic& dm, const EditContext& context,
                                    const EditValues& values, const QString& newId);

// Runs the statement and its log row in one transaction; false, with the
// database as it was, when the statement fails.
bool Save(TdmPublic& dm, const EditContext& context, const EditWrite& write);

// A number of at least 0 that a money column holds.
bool IsNonNegativeAmount(const QString& text);

} // namespace DBEditRules
