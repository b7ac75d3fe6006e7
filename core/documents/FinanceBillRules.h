#pragma once

#include "core/documents/StoredDocumentCheck.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class DocumentController;
struct DocumentAction;
class TdmPublic;

// The texts every bill of the money side says alike.
namespace FinanceBillText {
inline const QString NoNumber = QStringLiteral("单号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同单号, 请重新输入单号。");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString SaveFailed = QStringLiteral("数据保存失败!");
inline const QString BadAmount = QStringLiteral("无效的金额!");
} // namespace FinanceBillText

// The rules of a bill of the money side (transfer, advance, other income or
// expense) without widgets. The save is one DocumentAction made of the bill's
// own steps: checks that refuse with a message and name the field to fix,
// the counters drawn before the transaction, the writes inside it and the
// reload after it. A number that another user took between check and insert
// is turned away by the unique index and said as a duplicate.
class FinanceBillRules {
public:
    explicit FinanceBillRules(TdmPublic& dm);
    virtual ~FinanceBillRules() = default;

    bool isNew = true;
    // The field the last refused save named (the bill's own Field value); 0 for none.
    int refusedField = 0;

    // `reload` runs after the saved bill was read back.
    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);

    // The stored bill's header row (its key empty while new), which a save
    // reads again to refuse a stale window; a bill written again under new
    // IDs names the serial it keeps. None: the window names it itself.
    virtual DocumentHeaderRow storedRow() const { return {}; }

    // Reads a stored bill; false, nothing changed, when none has the number.
    virtual bool loadByNo(const QString& number) = 0;

    // Paging by serial (WholeNo), for the bills whose rules named their table
    // with pageSerialsOf. The bill of a serial:
    virtual bool loadBySerial(const QString& wholeNo);
    // The serial next to `position` (direction -1 older, +1 newer); empty when none.
    QString neighbour(const QString& position, int direction) const;
    // The newest serial of the whole table, where paging starts; empty when it has no row.
    QString newestSerial() const;

protected:
    virtual bool checkSave() = 0;
    // Outside the transaction; true when there is nothing to draw.
    virtual bool prepareSave() = 0;
    virtual bool writeSave(DocumentController& controller) = 0;
    // Reads the saved bill back by its number.
    virtual void reloadSaved() = 0;

    // Says `text`, marks `field` and answers false, so a check can return it.
    template <class Field> bool refuse(const QString& text, Field field) {
        return refuseField(text, int(field));
    }
    // Inside the transaction: marks `field` and has the controller say `text`
    // after the rollback instead of the failure text; answers false.
    template <class Field>
    bool failWrite(DocumentController& controller, const QString& text, Field field) {
        return failField(controller, text, int(field));
    }
    // Runs the bill's INSERT; one the unique index refused is said as a duplicate number.
    template <class Field>
    bool insertBill(DocumentController& controller, const QString& sql, const QVariantList& values,
                    Field numberField) {
        return insertRow(controller, sql, values, int(numberField));
    }
    // A new bill's serial and then the rows of `counters`, drawn in one short
    // transaction before the save (they commit on their own: a failed save
    // leaves a gap, never a repeat). The serial is kept in drawnWholeNo. An old
    // bill draws nothing. False, said, when the counters were refused.
    bool drawCounters(const QList<int>& counters);

    // The table paged by serial; neighbours are sought within the rows whose
    // `kindColumn` holds `kind` when a column is named. Both come from the code.
    void pageSerialsOf(const QString& table, const QString& kindColumn = QString(),
                       const QVariant& kind = QVariant());

    TdmPublic& m_dm;
    QString drawnWholeNo;

private:
    QString m_serialTable;
    QString m_kindColumn;
    QVariant m_kind;

    bool refuseField(const QString& text, int field);
    bool failField(DocumentController& controller, const QString& text, int field);
    bool insertRow(DocumentController& controller, const QString& sql, const QVariantList& values,
                   int numberField);
};
