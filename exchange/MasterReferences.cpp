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

// The columns whose names do not tell what they name or keep, from what
// the windows write into them: a master's types under the masters' own
// column names; the bills of materials, piece-work steps and production
// bills keep the finished product's number (ProductNO) where the name says
// ID, while a material line keeps the material's ID; the invoicing list,
// the reversals, the recommendations, the organisations' managers and a
// product's extra units name theirs under names of their own.
struct Exception {
    const char* table;
    const char* column;
    Master master;
    Holds holds;
};
constexpr Exception Exceptions[] = {
    {"tabProduct", "TypeID", Master::ProductType, Holds::Key},
    {"tabPrdtType", "pPrdtType", Master::ProductType, Holds::Key},
    {"tabClient", "ClassID", Master::ClientType, Holds::Key},
    {"tabCltType", "pCltType", Master::ClientType, Holds::Key},
    {"TabGroupMaterial", "ProductId", Master::Product, Holds::Number},
    {"TabGroupMaterielGroup", "MaterielId", Master::Product, Holds::Key},
    {"TabWorkProcedure", "ProductGroupId", Master::Product, Holds::Number},
    {"TabWork", "ProductId", Master::Product, Holds::Number},
    {"TabWorkProduct", "ID", Master::Product, Holds::Key},
    {"TabWorkProduct", "ProductNO", Master::Product, Holds::Number},
    {"TabProduceNotifySub", "ProductNO", Master::Product, Holds::Number},
    {"TabInvoiceManage", "iProduct", Master::Product, Holds::Key},
    {"TabInvoiceManage", "iClient", Master::Client, Holds::Key},
    {"TabStrike", "strikeMan", Master::Staff, Holds::Key},
    {"TabIntro", "IntroID", Master::Staff, Holds::Key},
    {"TabIntro", "IntroedID", Master::Staff, Holds::Key},
    {"tabOrg", "MangerID", Master::Staff, Holds::Key},
    {"tabUnitSub", "masterID", Master::Product, Holds::Key},
};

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

const MasterTable& masterOf(Master master) {
    for (const MasterTable& each : masters())
        if (each.master == master)
            return each;
    Q_UNREACHABLE();
}

std::optional<Reading> masterNamedBy(const QString& table, const QString& column) {
    if (outsideTheSet(table))
        return std::nullopt;
    for (const Exception& exception : Exceptions)
        if (is(table, exception.table) && is(column, exception.column)) {
            // Where the key is the number, a number is a key.
            const bool numbered = !masterOf(exception.master).number.isEmpty();
            return Reading{exception.master, numbered ? exception.holds : Holds::Key};
        }
    // A master's own key names nothing.
    if (const MasterTable* own = masterOf(table); own && is(column, own->key.toUtf8().constData()))
        return std::nullopt;
    if (endsWith(column, "ProductID") || endsWith(column, "DuctID") || is(column, "PrdtID"))
        return Reading{Master::Product};
    if (endsWith(column, "ClientID") || endsWith(column, "SupplyID") || is(column, "CltID"))
        return Reading{Master::Client};
    if (endsWith(column, "ManID"))
        return Reading{Master::Staff};
    if (endsWith(column, "PlaceID") || is(column, "StoreID"))
        return Reading{Master::Place};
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
                const auto reading = masterNamedBy(table.captured(1), name);
                if (!reading)
                    continue;
                const QString type = match.captured(2).toUpper();
                out << Reference{table.captured(1), name, reading->master,
                                 type.startsWith(QLatin1String("VARCHAR")) ||
                                     type.startsWith(QLatin1String("TEXT")) ||
                                     type.startsWith(QLatin1String("CHAR")),
                                 reading->holds};
            }
        }
        return out;
    }();
    return all;
}

QString namedValues(Master master, Holds holds, const QList<QString>& skipped) {
    QStringList parts;
    for (const Reference& reference : references()) {
        if (reference.master != master || reference.holds != holds ||
            skipped.contains(reference.table.toLower()))
            continue;
        // A number is compared as the windows' joins compare it, column to
        // column; a key as text, whatever type keeps it.
        const QString value = holds == Holds::Number ? reference.column
                              : reference.text
                                  ? S("TRIM(") + reference.column + S(")")
                                  : S("CAST(") + reference.column + S(" AS VARCHAR(50))");
        parts << S("SELECT ") + value + S(" FROM ") + reference.table + S(" WHERE ") +
                     reference.column + S(" IS NOT NULL");
    }
    return parts.isEmpty() ? S("SELECT NULL") : parts.join(S(" UNION "));
}

} // namespace MasterReferences
