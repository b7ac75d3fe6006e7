#pragma once

#include <QString>

class DbConnection;
class StatementBatch;

// The seed of a new account set: counters, default warehouses, parties and
// cash account, the roots of the trees, the code lists, the settings, the
// administrator and the wage definitions. Runs inside the caller's
// transaction when there is one, else in its own.
bool InitData(DbConnection& connection, QString* error = nullptr);

namespace AccountSetSeed {

// The default supplier ("00000", ID 1) and the default client ("00001", ID 2).
// Every rule that protects or falls back to supplier 1 and client 2 relies on
// these IDs.
inline constexpr int DefaultSupplierID = 1;
inline constexpr int DefaultClientID = 2;
inline constexpr int MainWarehouseID = 1;

void insertDefaultParties(StatementBatch& batch);
void insertWarehouse(StatementBatch& batch, int id);
void insertCashAccount(StatementBatch& batch);
void insertTreeRoots(StatementBatch& batch);

} // namespace AccountSetSeed
