#pragma once

#include <QList>
#include <QString>
#include <optional>

// Where the set names its base data: every column of the account-set schema
// that holds the key of a product, client or supplier, staff member,
// warehouse, product type or client type, read from the schema by the
// names such columns go by, so a table added to the schema is covered by
// naming its columns as the others do.
namespace MasterReferences {

enum class Master { Product, Client, Staff, Place, ProductType, ClientType };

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
    bool text = false; // the key kept as text
};

const QList<MasterTable>& masters();
const MasterTable* masterOf(const QString& table);

// Every column of the schema that names a master, table by table.
const QList<Reference>& references();

// The master a column of a table names by the schema's conventions, or
// nullopt; exposed so that a test can list what the conventions leave out.
std::optional<Master> masterNamedBy(const QString& table, const QString& column);

// A statement listing the keys of `master` that the tables' rows name
// (`skipped`: tables left out, lower case), as text, for "key IN (...)".
QString namedKeys(Master master, const QList<QString>& skipped);

} // namespace MasterReferences
