#pragma once

#include <QDate>
#include <QString>

class TdmPublic;

// The counter rows of TabAuthor: the document serial (row 0), the running
// numbers of each document kind and the IDs of records whose key is a plain
// int. A row holds the last value handed out.
//
// GetWholeNo and GetAuthorNum advance and read in one statement, so two users
// never receive the same value. They run on ExecSql (qryCom1) and answer an
// empty text when the database refused them; inside a caller's transaction a
// failure also stops that transaction from committing.

inline constexpr int WholeNoCounter = 0;

// The next document serial WholeNo.
QString GetWholeNo(TdmPublic& dm);
// The next value of counter row `counter`; a missing row is created holding 3.
QString GetAuthorNum(TdmPublic& dm, int counter);

// The value a row holds now (nothing advanced); -1 when it cannot be read.
// A missing row reads as 0.
qint64 ReadCounter(TdmPublic& dm, int counter);
// Advances a row by one when its document is saved; a missing row is created
// holding 1. False when the database refused it.
bool AdvanceCounter(TdmPublic& dm, int counter);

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
