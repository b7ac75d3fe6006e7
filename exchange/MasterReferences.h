#pragma once

#include <QList>
#include <QString>
#include <optional>

// Where the set names its base data: every column of the account-set schema
// that names a product, client or supplier, staff member, warehouse, product
// type or client type, and whether it keeps the row's key (ID) or its number
// (ProductNO, ClientNO, PlaceNo). Read from the schema by the names such
// columns go by, so a table added to the schema is covered by naming its
// columns as the others do; a short table holds the columns whose names do
// not tell (the production tables keep a product's number under names
// ending in ID).
namespace MasterReferences {

enum class Master { Product, Client, Staff, Place, ProductType, ClientType };

// What a naming column keeps of the row it names.
enum class Holds { Key, Number };

// A base table and how a message names one of its rows.
struct MasterTable {
    Master master;
    QString table;
    QString key;
    QString number; // empty when the key is the number
    QString title;
};

struct Reference {
    QString table;
    QString column;
    Master master;
    bool text = false; // the value kept as text
    Holds holds = Holds::Key;
};

struct Reading {
    Master master;
    Holds holds = Holds::Key;
};

const QList<MasterTable>& masters();
const MasterTable* masterOf(const QString& table);
const MasterTable& masterOf(Master master);

// Every column of the schema that names a master, table by table.
const QList<Reference>& references();

// What a column of a table names and keeps of it, or nullopt; exposed so
// that a test can list what the conventions leave out.
std::optional<Reading> masterNamedBy(const QString& table, const QString& column);

// A statement listing, as text for "... IN (...)", the keys (or the
// numbers) of `master` that the tables' rows name; `skipped`: tables left
// out, lower case.
QString namedValues(Master master, Holds holds, const QList<QString>& skipped);

} // namespace MasterReferences
