#pragma once

#include <QDateTime>
#include <QString>

class DataQuery;
class DbConnection;

// Small read routines that belong to the account-set database itself. Those
// that list rows open their result on the caller's query (cursor on the first
// row, fields by position) and answer false when the database refused.

// Purchase lines of the older line table of receipts dated from `begin` to
// `end` inclusive. Flag 0 lists every line: receipt number, date, product
// number, name, size (规格), unit, quantity, price, amount. Any other flag
// totals them per product: number, name, size, quantity, amount.
bool Work_Collection(DataQuery& query, int flag, const QDateTime& begin, const QDateTime& end);

// General-ledger queries over the voucher lines and period balances, for the
// accounting periods `fromPeriod` to `toPeriod`.
// Trial balance per account: code, name, opening balance, debit, credit,
// closing balance.
bool GL_P_FSEYEB(DataQuery& query, int fromPeriod, int toPeriod);
// Personal current accounts, per person: person code, name, debit, credit,
// balance (debit less credit).
bool CWManComeGo(DataQuery& query, int fromPeriod, int toPeriod);
// The same for the accounts whose code starts with `code`: account code, then
// the person's columns.
bool CWManComeGoCode(DataQuery& query, const QString& code, int fromPeriod, int toPeriod);
// The same for the people of one department.
bool CWManComeGoDept(DataQuery& query, const QString& department, int fromPeriod, int toPeriod);
// One person's voucher lines: period, date, voucher kind, voucher number,
// digest, account code, debit, credit.
bool CWManComeGoMan(DataQuery& query, const QString& person, int fromPeriod, int toPeriod);
