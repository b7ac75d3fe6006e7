#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class TdmPublic;

// The counter rows of TabAuthor: the document serial (row 0), the running
// numbers of each document kind and the IDs of records whose key is a plain
// int. A row holds the last value handed out; a missing row counts as holding
// 2 (the value of every row of a fresh account set) and a NULL as 0.
//
// The contract every save follows: draw what it needs first (serial, number,
// new IDs), then open its TransactionGuard. Each draw is one atomic statement
// committed at once, so no lock on a counter row is held across a save: two
// saves drawing counters in opposite order never wait on each other, and
// saves by several clerks run side by side. A draw inside an open transaction
// is refused (empty text, -1 or false) and writes nothing. A value drawn by a
// save that later fails stays used: numbering may have gaps, never repeats.
// They run on ExecSql (qryCom1).

inline constexpr int WholeNoCounter = 0;

// The next document serial WholeNo; empty when refused.
QString GetWholeNo(TdmPublic& dm);
// The next value of counter row `counter` (a missing row gives 3); empty when refused.
QString GetAuthorNum(TdmPublic& dm, int counter);
// Reserves `count` consecutive values of a row at once (imports of many
// records) and returns the first; the others follow it. -1 when refused.
qint64 ReserveAuthorNums(TdmPublic& dm, int counter, int count);

// The value a row holds now (nothing advanced); -1 when it cannot be read.
qint64 ReadCounter(TdmPublic& dm, int counter);
// Advances a row by one, as a document's save does for its number. False
// when refused.
bool AdvanceCounter(TdmPublic& dm, int counter);
// Advances several rows by one each in one short transaction of its own (a
// save that needs its serial and its number pays for one commit, not two),
// taking the rows in ascending order so two callers never wait on each other
// crosswise. The new values in the order asked; empty when refused, and then
// nothing is advanced.
QList<qint64> AdvanceCounters(TdmPublic& dm, const QList<int>& counters);
// The same with a count per row: a save drawing its serial, number and ID
// and reserving the keys of its new sub rows commits once. Each row is
// advanced by its count and answers its new value (the last of the values it
// hands out). The rows must differ; empty when refused.
struct CounterDraw {
    int counter = 0;
    int count = 1;
};
QList<qint64> DrawCounters(TdmPublic& dm, const QList<CounterDraw>& draws);

// A new document's serial and one advance of its number's row, drawn
// together by AdvanceCounters (one commit instead of two); the serial, or
// empty when refused.
QString DrawWholeNoWithCounter(TdmPublic& dm, int counter);

// How a document kind writes its number.
struct BillNoStyle {
    bool shortYear = false; // yymmdd instead of yyyymmdd
    bool dashes = true;     // "XS-20240105-0007"; invoices, payments and transport join without
};

// The running part of a document number: at least four digits, and every
// digit of a larger value, so numbers stay unique past the 9,999th document.
QString RunningNumberText(qint64 number);
// Prefix, date and running number joined in the kind's style.
QString ComposeBillNo(const QString& prefix, const QDate& date, qint64 number,
                      BillNoStyle style = {});
// The number a new document of the kind proposes: its counter row plus one.
// Empty when the row cannot be read.
QString ProposeBillNo(TdmPublic& dm, int counter, const QString& prefix, const QDate& date,
                      BillNoStyle style = {});

// Takes the next number of the kind for a document about to be saved: advances
// the counter row and composes the number from the value it drew, so two
// users saving at once never get the same number. Called before the save's
// transaction, like the other counters; empty when refused.
QString DrawBillNo(TdmPublic& dm, int counter, const QString& prefix, const QDate& date,
                   BillNoStyle style = {});

// The serial and the next number of a document kind drawn together in one
// short transaction (AdvanceCounters): a save pays for one commit, not two.
struct SerialAndBillNo {
    QString wholeNo; // empty when refused, and then nothing was drawn
    QString billNo;
    bool ok() const { return !wholeNo.isEmpty(); }
};
SerialAndBillNo DrawSerialAndBillNo(TdmPublic& dm, int counter, const QString& prefix,
                                    const QDate& date, BillNoStyle style = {});

// The document tables an import fills keep each document's origin
// (ExchOrigin, 0 for the set's own): a number is unique per origin there.
bool CarriesOrigin(const QString& table);
// Said when a document another set sent would be saved, audited, withdrawn
// or deleted here: it belongs to that set.
inline constexpr const char* ImportedDocumentText = "此单据是从其他账套导入的，不能在本账套修改！";
// " AND <alias.>ExchOrigin = 0" for such a table, for a lookup by number that
// means this set's own document (another branch's may carry the same number);
// empty for any other table.
QString OwnOriginOnly(const QString& table, const QString& alias = {});

// Inside the save's transaction: true when no other document of the table
// holds `number` in `column` (the row whose `idColumn` equals `ownId` is the
// document itself and does not count; pass an invalid ownId for a new one).
// Table and column names come from the calling window's code, never from
// input. The table's unique index turns away the rare save that passes this
// check at the same moment as another one.
bool BillNoFree(TdmPublic& dm, const QString& table, const QString& column, const QString& number,
                const QString& idColumn = QString(), const QVariant& ownId = QVariant());
