#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TdmPublic;

// A client category as the window keeps it (the category list's record).
struct cltType {
    QString id;
    QString parentId;
    QString name;
};

inline constexpr int ClientIdCounter = 42;
// The default client every fallback points at; it is never deleted.
inline const QString DefaultClientId = QStringLiteral("2");

// The rules of the client window, testable without it: categories, deletes,
// moves and the Excel import. Messages go through the prompt layer.
namespace ClientStore {

// Every tabCltType row, the root (id 0) first.
QList<cltType> LoadCategories(TdmPublic& dm);

// The id of a new sub-category of `parentId`: parent followed by 001 for the
// first, the largest sibling plus one after that. Refused (with the reason
// told, title "系统提示") when it would not fit the int column or the parent
// already has 999 sub-categories.
std::optional<qint64> NewCategoryId(TdmPublic& dm, const QString& parentId);

// The category and every category below it, depth first (the category first).
QStringList CategoryWithDescendants(const QList<cltType>& categories, const QString& id);

// Whether a client may go; shows its own refusal (CanDeleteClient).
using DeleteCheck = std::function<bool(const QString& clientId)>;

// Deletes the category, its sub-categories and their clients, all or nothing:
// every client is checked first and the first refusal ends it with nothing
// deleted; the default client is moved to the root instead. False when refused
// or the database failed ("删除失败！" told).
bool DeleteCategory(TdmPublic& dm, const QList<cltType>& categories, const QString& id,
                    const QString& categoryName, const QString& caption, const DeleteCheck& check);

// Deletes the clients in order; the default client stays silently, the first
// refusal stops the run (those deleted so far stay deleted). Answers the
// number deleted.
int DeleteClients(TdmPublic& dm, const QStringList& ids, const DeleteCheck& check);

// Moves the clients into a category, all or nothing.
bool MoveClients(TdmPublic& dm, const QStringList& ids, const QString& categoryId);

// Imports the rows of a client template (row 2 on, 15 columns; a row without
// client name ends the list) as one transaction with its IDs reserved before
// it begins. Tells "客户数据成功导入！" or "数据导入失败！请检查数据格式或Excel是否安装...".
bool ImportClients(TdmPublic& dm, const QString& xlsPath);
// The same from rows already read (the file's rows from its second one).
bool ImportClientRows(TdmPublic& dm, const QList<QStringList>& rows);

// "100083" with one blank after each character: "1 0 0 0 8 3 ".
QString SpreadText(const QString& text, int blanks);

} // namespace ClientStore
