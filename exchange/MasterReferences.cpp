#include "exchange/MasterReferences.h"

#include "core/schema/AccountSetSchema.h"

#include <QRegularExpression>
#include <optional>

namespace MasterReferences {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool endsWith(const QString& name, const char* suffix) {
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool is(const QString& name, const char* other) {
    return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// Tables that are neither documents nor masters: the operation log names
// the clerk's account, and the "1" tables are the staging copies an Excel
// import reads into before it writes the masters.
bool outsideTheSet(const QString& table) {
    static const char* const tables[] = {"TabOperRecord", "tabProduct1", "tabClient1",
                                         "tabPrdtType1"};
    for (const char* name : tables)
        if (is(table, name))
            return true;
    return false;
}

} // namespace

const QList<MasterTable>& masters() {
    static const QList<MasterTable> tables{
        {Master::Product, S("tabProduct"), S("ID"), S("ProductNO"), S("商品")},
        {Master::Client, S("tabClient"), S("ID"), S("ClientNO"), S("往来单位")},
        {Master::Staff, S("tabMan"), S("ManID"), QString(), S("职员")},
        {Master::Place, S("tabPlace"), S("ID"), S("PlaceNo"), S("仓库")},
        {Master::ProductType, S("tabPrdtType"), S("PrdtTypeID"), QString(), S("商品类别")},
        {Master::ClientType, S("tabCltType"), S("ID"), QString(), S("客户类别")},
    };
    return tables;
}

const MasterTable* masterOf(const QString& table) {
    for (const MasterTable& master : masters())
        if (master.table.compare(table, Qt::CaseInsensitive) == 0)
            return &master;
    return nullptr;
}

std::optional<Master> masterNamedBy(const QString& table, const QString& column) {
    if (outsideTheSet(table))
        return std::nullopt;
    // A master's own key names nothing.
    if (const MasterTable* own = masterOf(table); own && is(column, own->key.toUtf8().constData()))
        return std::nullopt;
    // Types are named under the masters' own column names.
    if ((is(table, "tabProduct") && is(column, "TypeID")) ||
        (is(table, "tabPrdtType") && is(column, "pPrdtType")))
        return Master::ProductType;
    if ((is(table, "tabClient") && is(column, "ClassID")) ||
        (is(table, "tabCltType") && is(column, "pCltType")))
        return Master::ClientType;
    if (endsWith(column, "ProductID") || endsWith(column, "DuctID") || is(column, "PrdtID"))
        return Master::Product;
    if (endsWith(column, "ClientID") || endsWith(column, "SupplyID") || is(column, "CltID"))
        return Master::Client;
    if (endsWith(column, "ManID"))
        return Master::Staff;
    if (endsWith(column, "PlaceID") || is(column, "StoreID"))
        return Master::Place;
    return std::nullopt;
}

const QList<Reference>& references() {
    static const QList<Reference> all = [] {
        QList<Reference> out;
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression column(QStringLiteral("^\\s+(\\w+)\\s+(\\w+)"),
                                               QRegularExpression::MultilineOption);
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite)) {
            const auto table = head.match(statement);
            if (!table.hasMatch())
                continue;
            for (auto it = column.globalMatch(statement); it.hasNext();) {
                const auto match = it.next();
                const QString name = match.captured(1);
                const auto master = masterNamedBy(table.captured(1), name);
                if (!master)
                    continue;
                const QString type = match.captured(2).toUpper();
                out << Reference{table.captured(1), name, *master,
                                 type.startsWith(QLatin1String("VARCHAR")) ||
                                     type.startsWith(QLatin1String("TEXT")) ||
                                     type.startsWith(QLatin1String("CHAR"))};
            }
        }
        return out;
    }();
    return all;
}

QString namedKeys(Master master, const QList<QString>& skipped) {
    QStringList parts;
    for (const Reference& reference : references()) {
        if (reference.master != master || skipped.contains(reference.table.toLower()))
            continue;
        const QString value = reference.text
                                  ? S("TRIM(") + reference.column + S(")")
                                  : S("CAST(") + reference.column + S(" AS VARCHAR(50))");
        parts << S("SELECT ") + value + S(" FROM ") + reference.table + S(" WHERE ") +
                     reference.column + S(" IS NOT NULL");
    }
    return parts.isEmpty() ? S("SELECT NULL") : parts.join(S(" UNION "));
}

} // namespace MasterReferences
