#pragma once

#include "core/documents/DocumentController.h"
#include "core/documents/DocumentLineList.h"
#include "core/platform/Prompt.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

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
    QString duplicateText; // the Part's duplicate-number message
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
    bool updateHeader(const QString& id, const RowFields& fields);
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

// A sub-table document's rules that do not depend on its window: the save
// checks and writes, the delete. A subclass says which header fields and
// which line fields it writes, and how it loads itself.
template <class Line> class SubTableDocument {
public:
    SubTableDocument(TdmPublic& dm, SubTableDesign design) : m_store(dm, std::move(design)) {}
    virtual ~SubTableDocument() = default;

    DocumentLineList<Line> lines;
    bool isNew = true;
    QString id;     // the stored document's key; empty while new
    QString number; // the number the window shows

    enum class Field { None, Number };
    Field refusedField = Field::None;

    SubTableStore& store() { return m_store; }
    const SubTableStore& store() const { return m_store; }
    QString proposeNumber(const QDate& date) const { return m_store.proposeNumber(date); }

    virtual bool loadById(const QString& key) = 0;

    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload) {
        DocumentAction action;
        action.check = [this] { return checkSave(); };
        action.prepare = [this] {
            if (!isNew)
                return true;
            if (m_store.drawCounters(&m_wholeNo))
                return true;
            Prompt::warning(QStringLiteral("数据保存失败!"));
            return false;
        };
        action.write = [this, &controller] { return writeSave(controller); };
        action.done = [this, reload = std::move(reload)] {
            loadById(isNew ? m_newId : id);
            if (reload)
                reload();
        };
        action.successText = QStringLiteral("数据保存完毕!");
        return action;
    }

    // `refusal` answers why the stored document must stay (empty: it may go).
    DocumentAction deleteAction(std::function<QString()> refusal, std::function<void()> after) {
        DocumentAction action;
        action.check = [refusal = std::move(refusal)] {
            const QString text = refusal ? refusal() : QString();
            if (text.isEmpty())
                return true;
            Prompt::warning(text);
            return false;
        };
        action.write = [this] { return m_store.deleteDocument(id); };
        action.done = std::move(after);
        action.failureText = QStringLiteral("删除失败！");
        return action;
    }

protected:
    // The header columns a save writes (not the number, the key or the serial).
    virtual RowFields headerFields() const = 0;
    // Columns a new header row writes once besides those (fixed flags).
    virtual RowFields insertOnlyFields() const { return {}; }
    // The line columns a save writes (not the document key).
    virtual RowFields lineFields(const Line& line) const = 0;
    // Checks of the kind after the shared ones (a credit question).
    virtual bool checkMore() { return true; }

private:
    bool refuse(const QString& text, Field field) {
        refusedField = field;
        Prompt::warning(text);
        return false;
    }
    bool checkSave() {
        refusedField = Field::None;
        if (!lines.hasRecords())
            return refuse(QStringLiteral("单据无明细不需要保存!"), Field::None);
        if (number.trimmed().isEmpty())
            return refuse(QStringLiteral("编号不能为空!"), Field::Number);
        if (isNew && m_store.numberTaken(number.trimmed()))
            return refuse(m_store.design().duplicateText, Field::Number);
        return checkMore();
    }
    bool writeSave(DocumentController& controller) {
        QString documentId = id;
        if (isNew) {
            RowFields fields = headerFields();
            fields += insertOnlyFields();
            switch (m_store.insertHeader(number.trimmed(), m_wholeNo, fields, &m_newId)) {
            case SubTableStore::Write::Ok:
                break;
            case SubTableStore::Write::Duplicate:
                controller.setFailureText(m_store.design().duplicateText);
                refusedField = Field::Number;
                return false;
            case SubTableStore::Write::Failed:
                return false;
            }
            documentId = m_newId;
        } else if (!m_store.updateHeader(id, headerFields())) {
            return false;
        }
        for (const Line& line : lines.records()) {
            if (!m_store.writeLine(documentId, line.EditState, line.ID, lineFields(line)))
                return false;
        }
        return true;
    }

    SubTableStore m_store;
    QString m_wholeNo;
    QString m_newId;
};
