#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TdmPublic;

// A product category as the window keeps it (the category list's record).
struct prdtType {
    QString code;
    QString parentCode;
    QString name;
};

inline constexpr int ProductIdCounter = 41;
inline const QString ProductRootCode = QStringLiteral("1");

// The rules of the product window, testable without it.
namespace ProductStore {

// Every tabPrdtType row in code order (the root, code 1, first).
QList<prdtType> LoadTypes(TdmPublic& dm);

// The code of a new child: the parent's code and "001", or the largest child's
// last three digits plus one. Refused (told, "系统提示") past ten digits or
// after the 999th child.
std::optional<QString> NextChildCode(TdmPublic& dm, const QString& parentCode);

// Whether the product has any stock line.
bool HasStockLines(TdmPublic& dm, const QString& productId);

// Why the product may not be deleted: it has stock lines, or an order or
// quotation line names it; empty when nothing refers to it.
QString DeleteRefusal(TdmPublic& dm, const QString& productId);

// Deletes an empty category with its products and their units, all or
// nothing. Refused (told) when it has child categories or a product of it may
// not be deleted (DeleteRefusal).
bool DeleteType(TdmPublic& dm, const QString& code, const QString& name, const QString& caption);

// Deletes products in order, each with its units in one transaction; the first
// product with stock lines is refused (told) and ends the run. Answers the
// number deleted.
int DeleteProducts(TdmPublic& dm, const QStringList& ids);

// Moves products into a category, all or nothing.
bool MoveProducts(TdmPublic& dm, const QStringList& ids, const QString& code);

// The millisecond tick count the import's unique numbers come from.
using TickSource = std::function<qint64()>;

// A number not in use: while it is, the last five digits of the tick count.
// Empty when no free number turned up.
QString UniqueImportNo(const QString& number, const QSet<QString>& inUse, const TickSource& tick);

// Imports rows of a product template (row 2 on, columns A to F: name, number,
// size, unit, sale price, remark; a row without name ends the list)
// into the category, as one transaction with its IDs reserved first. Tells
// "客户数据成功导入！" or "数据导入失败！请检查数据格式或Excel是否安装...".
bool ImportProductRows(TdmPublic& dm, const QList<QStringList>& rows, const QString& code,
                       const TickSource& tick);
bool ImportProducts(TdmPublic& dm, const QString& xlsPath, const QString& code,
                    const TickSource& tick);

// The grid's statement (27 columns) for a category code; "0" lists every product.
QString ProductListStatement(const QString& code, QVariantList* values);
// Its footer figures in one pass: the count, then the sums of columns 8 to 15.
QString ProductFooterStatement(const QString& code, QVariantList* values);

} // namespace ProductStore
