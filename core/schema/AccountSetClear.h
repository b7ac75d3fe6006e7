#pragma once

#include <QString>

class DbConnection;
class TdmPublic;

// The initialisation of an account set: every document, ledger row, product,
// party and staff record goes, the counters restart, and what the program
// needs to work stays or comes back as a new account set has it: the tree
// roots, the default supplier (ID 1) and client (ID 2), the main warehouse
// (ID 1), the cash account, the administrator (whatever its name's case, or
// the account the creation renamed) and the settings, code lists and wage
// definitions. One transaction: on failure nothing is changed.
bool ClearData(DbConnection& connection, QString* error = nullptr);
bool ClearData(TdmPublic& dm, QString* error = nullptr);
