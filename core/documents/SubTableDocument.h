#pragma once

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/documents/DocumentLineList.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <utility>

class TdmPublic;

// Columns and the values to write into them, in order.
using RowFields = QList<QPair<QString, QVariant>>;

// Where a document kept as a header row with line rows of its own lives (sales
// order, quotation, purchase order). Table and column names come from the
// window's code, never from input.
struct SubTableDesign {
    QString headerTable;  // "TabOutOrder"
    QString idColumn;     // "OrderID", given by the database
    QString numberColumn; // "OrderNO"
    QString lineTable;    // "TabOutOrderSub"
    QString parentColumn; // the line's key to its document: "OrderID", "PID"
    int counter = 0;      // TabAuthor row of the number
    QString prefix;       // "XD-"
    bool takesWholeNo = false;
    // Line columns a new line writes 0 into and no save writes afterwards:
    // the delivered quantity belongs to the documents that deliver.
    QStringList zeroOnInsert;
    QString duplicateText; // the duplicate-number message
    // The header's date columns: "OrderTime" and the due date "RecDate".
    QString dateColumn;
    QString dueColumn;
    // The kind's own header columns a load reads after the shared ones
    // (alias h): "h.GoWhere, h.FinFlag". Empty: none.
    QString ownColumns;
    // The lines of one document, the document key bound to its one marker.
    QString lineSelect;
    // Paging to the prior and next document steps over reversed ones (StrikeFlag 1).
    bool pagingSkipsReversed = true;
};

// How a document is looked for: by its key or number, or the stored one
// before or after a key.
using SubTableFind = BillFind;

// The header fields every sub-table document has.
struct SubTableHeader {
    QString ClientID; // the client or supplier
    QString ClientName;
    QString optType; // the business type
    QDate date;      // ordered or quoted on
    QDate dueDate;   // delivery or payment date
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString Remark;
};

// The SQL of such a document, without its line type: the number proposal,
// the counters drawn before a save, the header written inside it and the
// lines written by their states.
class SubTableStore {
public:
    SubTableStore(TdmPublic& dm, SubTableDesign design);

    TdmPublic& dm() const { return m_dm; }
    const SubTableDesign& design() const { return m_design; }

    QString proposeNumber(const QDate& date) const;
    // True when a stored document holds the number; a lookup that fails counts
    // as taken (better refused than doubled).
    bool numberTaken(const QString& number) const;
    // Outside the transaction: advances the number's counter and, when the
    // kind takes one, draws the serial. False when refused.
    bool drawCounters(QString* wholeNo);

    enum class Write { Ok, Duplicate, Failed };
    // Inside the transaction: checks the number again (the unique index backs
    // the check) and inserts the header; `newId` is the database's ID.
    Write insertHeader(const QString& number, const QString& wholeNo, const RowFields& fields,
                       QString* newId);
    // The stored document's header row; one deleted since fails the save.
    bool updateHeader(DocumentController& controller, const QString& id, const RowFields& fields);
    // One line by its state: New inserts, Changed updates and Deleted deletes
    // the row with the line's ID of this document; Loaded writes nothing.
    bool writeLine(const QString& documentId, int state, const QString& lineId,
                   const RowFields& fields);
    // The document and every line of it, by the document's key.
    bool deleteDocument(const QString& id);

private:
    TdmPublic& m_dm;
    SubTableDesign m_design;
};

// The rules of a sub-table document that depend neither on its line type
// nor on its window: the number, loading (by key, number or paging), the
// save checks and writes as one transaction, the delete. The kind says
// which of its own header fields it writes and reads; SubTableDocument adds
// the lines.
class SubTableDocumentBase {
public:
    SubTableDocumentBase(TdmPublic& dm, SubTableDesign design);
    virtual ~SubTableDocumentBase() = default;

    bool isNew = true;
    QString id;     // the stored document's key; empty while new
    QString number; // the number the window shows

    enum class Field { None, Number };
    Field refusedField = Field::None;

    SubTableStore& store() { return m_store; }
    const SubTableStore& store() const { return m_store; }
    QString proposeNumber(const QDate& date) const { return m_store.proposeNumber(date); }

    virtual SubTableHeader& party() = 0;
    const SubTableHeader& party() const { return const_cast<SubTableDocumentBase*>(this)->party(); }

    // A new document dated today: the party and staff member stay, the rest clears.
    void clear(const QDate& today);
    // False (the document unchanged) when none matched or it could not be read.
    bool load(SubTableFind find, const QString& key);
    bool loadById(const QString& key) { return load(SubTableFind::ById, key); }
    // A key above every stored document's, where paging back starts.
    QString keyAfterLast() const;

    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    // `refusal` answers why the stored document must stay (empty: it may go).
    DocumentAction deleteAction(std::function<QString()> refusal, std::function<void()> after);

protected:
    // The kind's header columns a save writes besides the shared ones (not
    // the number, the key or the serial).
    virtual RowFields ownHeaderFields() const { return {}; }
    // Columns a new header row writes once besides those (fixed flags).
    virtual RowFields insertOnlyFields() const { return {}; }
    // Reads the design's ownColumns from `column` on.
    virtual void readOwnHeader(const DataQuery& query, int column) {
        Q_UNUSED(query)
        Q_UNUSED(column)
    }
    // What the kind clears in a new document besides the shared header.
    virtual void clearOwn(const QDate& today) { Q_UNUSED(today) }
    // Checks of the kind after the shared ones (a credit question).
    virtual bool checkMore() { return true; }
    // What a load found, before it is shown (a flag remembered as loaded).
    virtual void loaded() {}

    // The line side, which SubTableDocument fills in.
    virtual void resetHeader() = 0;
    virtual bool hasLineRecords() const = 0;
    virtual void clearLines() = 0;
    // Reads the lines of the stored document `documentId` into a list kept
    // aside until takeLoadedLines(); false when they cannot be read.
    virtual bool readLines(const QString& documentId) = 0;
    virtual void takeLoadedLines() = 0;
    virtual bool writeLines(const QString& documentId) = 0;

private:
    RowFields headerFields() const;
    bool refuse(const QString& text, Field field);
    bool checkSave();
    bool writeSave(DocumentController& controller);

    SubTableStore m_store;
    QString m_wholeNo;
    QString m_newId;
};

// A sub-table document with its header record and its lines: the line
// columns it writes and how a stored line reads are the kind's.
template <class Line, class Header> class SubTableDocument : public SubTableDocumentBase {
    static_assert(std::is_base_of_v<SubTableHeader, Header>);

public:
    using SubTableDocumentBase::SubTableDocumentBase;

    Header header;
    DocumentLineList<Line> lines;

    SubTableHeader& party() override { return header; }

protected:
    // The line columns a save writes (not the document key).
    virtual RowFields lineFields(const Line& line) const = 0;
    // One stored line of the design's lineSelect.
    virtual Line readLine(const DataQuery& query) const = 0;

private:
    void resetHeader() override { header = Header{}; }
    bool hasLineRecords() const override { return lines.hasRecords(); }
    void clearLines() override { lines.clear(); }
    bool readLines(const QString& documentId) override {
        m_loaded.clear();
        DataQuery query(store().dm().acnDB);
        if (!TdmPublic::ExecQuery(query, store().design().lineSelect,
                                  {LedgerSupport::idValue(documentId)}, 1))
            return false;
        for (; !query.eof(); query.next()) {
            Line line = readLine(query);
            line.EditState = LineState::Loaded;
            m_loaded.append(line);
        }
        return true;
    }
    void takeLoadedLines() override { lines.assign(std::exchange(m_loaded, {})); }
    bool writeLines(const QString& documentId) override {
        for (const Line& line : lines.records()) {
            if (!store().writeLine(documentId, line.EditState, line.ID, lineFields(line)))
                return false;
        }
        return true;
    }

    QList<Line> m_loaded;
};
