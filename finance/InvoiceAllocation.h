#pragma once

#include "finance/ReceiptAllocation.h"

// How an invoice is divided over a party's documents and, inside each, over
// their stock lines; no widgets. Sales mode: a client's sales bills and sales
// returns, by amount and quantity. Purchase mode: a supplier's documents of
// tabComeIn, by amount, with typed parts and both distributions of the
// receipts' engine (which it holds: the records and their parts live there,
// its balance stays 0).
//
// Public use, in order:
//   ListOpenDocuments or ListInvoiceDocuments          fill bills()
//   amount()                                            the header's amount
//   tickDocument, tickLine, typeDocumentPart, typeLinePart,
//   distributeByAmount, distributeByOpen, clearParts   change the parts
//   amountSum, quantitySum, ...                         the footer and header sums
//   newSubRows() keys drawn before the save, then inside its transaction
//   WriteInvoiceDocuments(dm, invoiceId, firstKey) and SettleDocuments(dm);
//   after the commit keepWritten().
// Documents are listed returns first, each kind by date, then number; lines
// by their row ID.
class InvoiceAllocation {
public:
    enum class Mode { Sales, Purchase };
    enum Kind { Bill = 0, Return = 1 };

    explicit InvoiceAllocation(Mode mode) : m_mode(mode) {}

    Mode mode() const { return m_mode; }
    QList<tagRecDuctMon>& bills() { return m_parts.bills; }
    const QList<tagRecDuctMon>& bills() const { return m_parts.bills; }
    Money amount() const { return m_parts.amount; }
    void setAmount(Money amount) { m_parts.amount = amount; }

    // A new invoice's documents: the party's documents not yet fully
    // invoiced, every part 0, reversed bills left out (and in sales mode the
    // returns a red-ink reversal names). False when a query failed (the list
    // is then empty).
    bool ListOpenDocuments(TdmPublic& dm, const QString& partyId);
    // A stored invoice's documents with its parts.
    bool ListInvoiceDocuments(TdmPublic& dm, const QString& invoiceId);
    void clear() { m_parts.clear(); }

    // A tick gives the row what it is still open for (sales mode: also its
    // open quantity); a row that has a part loses it. What other invoices
    // gave stays as read.
    void tickDocument(int doc);
    void tickLine(int doc, int line);
    // Purchase mode: a typed part, at most what the row is open for and what
    // the header amount leaves; "无效的金额输入!" for text that is no amount
    // or a negative one, and nothing changes.
    bool typeDocumentPart(int doc, const QString& text);
    bool typeLinePart(int doc, int line, const QString& text);
    void distributeByAmount() { m_parts.distributeByAmount(); }
    void distributeByOpen() { m_parts.distributeByOpen(); }
    void clearParts();

    // The tick a row shows: a document is ticked when its part covers what
    // it is open for, a line when it has a part.
    bool documentTicked(int doc) const;
    bool lineTicked(int doc, int line) const;

    // Column sums over the document rows, with their signs: a return's
    // negative part lowers the invoice.
    Money amountSum() const;
    Money quantitySum() const;
    Money totalSum() const;
    Money beforeSum() const;
    Money openSum() const;
    Money quantityTotalSum() const;

    // Keys of counter row 35 (sales) or 37 (purchase) to draw before the save.
    int newSubRows() const;
    int keyCounter() const { return m_mode == Mode::Sales ? 35 : 37; }
    // Inside the save's transaction, after the invoice's own row: every
    // document with a stored row rewrites it (0 included) and its lines; a
    // new one is written when it has a part. New rows' IDs come back from
    // their insert.
    bool WriteInvoiceDocuments(TdmPublic& dm, const QString& invoiceId, qint64 firstKey);
    // Inside the same transaction: a document within 0.01 of its total is
    // fully invoiced (InvoiceFinFlag 1), every other listed one open (0).
    bool SettleDocuments(TdmPublic& dm) const;
    void keepWritten();
    void dropWritten() { m_written.clear(); }

private:
    bool hasPart(const tagRecDuctMon& doc) const;
    void documentFromLines(int doc);

    Mode m_mode;
    ReceiptAllocation m_parts;
    QStringList m_written;
};
