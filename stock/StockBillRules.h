#pragma once

#include "core/documents/BillLookup.h"
#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentLineList.h"
#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QString>
#include <functional>

class DocumentController;
struct DocumentAction;
class TdmPublic;

// What one member of the purchase and stock frame is: the kind of its
// tabComeIn rows, its number, the remark and sign of its stock lines, and
// the texts it answers with. The frame's code is the same for every member.
struct StockBillKind {
    int winFlag = 0;
    int counter = 2;
    QString prefix;
    QString noPlace;
    QString duplicate;
    QString saveQuestion;
    QString notSaved;
    QString alreadyAudited;
    QString notAudited;
    QString audited = QStringLiteral("审核完毕！");
    QString withdrawn = QStringLiteral("销审完毕！");
    // Refusals of a delete; an empty text skips the guard.
    QString paid;
    QString issued;
    // The kind's shared delete guard (the record browser asks the same one);
    // when set it answers instead of the two texts above.
    QString (*deleteGuard)(TdmPublic& dm, const QString& comeInId) = nullptr;
    // Outgoing members: a save needs the warehouse (`noSource`) and lines
    // their batches can serve (the shortage prompt).
    bool checkStock = false;
    QString noSource = QStringLiteral("请选择出库仓库。");
    // The transfer: the header's warehouse is the source, the business-type
    // field names the target; every line is written as an out row in the
    // source and an in row in the target.
    bool transfer = false;
    QString noTarget = QStringLiteral("请选择入库仓库。");
    // Refuses deleting or re-saving a transfer whose in rows something drew on.
    QString targetInUse;
    // A delete also drops the document's rows of the invoicing list.
    bool dropsInvoicing = false;
};

// +1 when the kind's lines bring goods in, -1 when they take them out: from
// the ledger's table of stock kinds.
int StockBillSign(const StockBillKind& kind);

// The goods receipt: kind 0, "CG-" numbers on counter row 2, lines in.
const StockBillKind& ComeInBillKind();

namespace StockBillText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString Failed = QStringLiteral("数据保存失败!");
inline const QString Issued = QStringLiteral("商品已出库，不可删除！");
} // namespace StockBillText

// The header of a purchase or stock document (one tabComeIn row).
struct StockBillHeader {
    QString ComeInID;
    QString ComeInNo;
    QDate InDate;
    QString SupplyID = QStringLiteral("1");
    int PayModeID = 0;
    Money PayNum;
    QDate PayDate;
    bool FinFlag = false;
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString Remark;
    QString Contract;
    QString PlaceID; // empty: no warehouse chosen
    QString WholeNo;
    QString OptType;
    bool Audited = false;
};

using StockBillFind = BillFind;

// A purchase or stock document's rules and storage, without widgets: the
// line interface on its line list, what a save checks and writes, what a
// delete refuses, and audit. The window copies its controls into `header`.
// A member whose header lives in a table of its own (the purchase return)
// overrides the storage operations and keeps the rest.
class StockBillDocument {
public:
    StockBillDocument(TdmPublic& dm, const StockBillKind& kind);
    virtual ~StockBillDocument() = default;

    const StockBillKind& kind() const { return m_kind; }
    StockBillHeader header;
    DocumentLineList<StoreDuctRecord> lines;
    bool isNew = true;
    bool loadedFinFlag = false;

    enum class Field { None, Number };
    Field refusedField = Field::None;

    // A fresh document dated `today` with the proposed number; supplier,
    // warehouse and staff member stay as chosen.
    virtual void clear(const QDate& today);
    virtual QString proposeNumber() const;
    // Largest ComeInID of every kind, the starting point of paging on a new document.
    virtual QString largestId() const;
    // The header row of the stored document (the key empty for a new one).
    virtual DocumentHeaderRow storedRow() const {
        return {QStringLiteral("tabComeIn"), QStringLiteral("ComeInID"),
                isNew ? QString() : header.ComeInID,
                StoreDuctLines(QStringLiteral("tabComeIn"), QStringLiteral("ComeInID"))};
    }

    // Loads a stored document of this kind; false (nothing changed) when none matched.
    virtual bool load(StockBillFind find, const QString& key);

    // A number used by any document of tabComeIn; a failed lookup counts as used.
    virtual bool numberExists(const QString& number) const;
    // The amount due: the sum of the lines' amounts, tax included.
    Money total() const;
    double totalQuantity() const;

    // The line interface the window offers the editor (rows are visible rows).
    virtual bool addLine(const tagComeInSub& line);
    virtual bool changeLine(int row, const tagComeInSub& line);
    void deleteLine(int row);
    int findProduct(const QString& productId) const;
    tagComeInSub lineOfRow(int row) const;

    virtual DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    virtual DocumentAction deleteAction(std::function<void()> afterDelete);
    virtual DocumentAction auditAction(bool audit, std::function<void()> after);
    // What a member books besides the frame's audit, in the audit's
    // transaction, from the stored lines (sign +1 audit, -1 withdrawal);
    // false fails the audit whole.
    std::function<bool(const StoreDuctRecordList& stored, int sign)> auditBooking;
    // The refusal of deleting the stored document, empty when it may go.
    virtual QString deleteRefusal() const;

protected:
    // The audit of the stored header row in `table` (a member whose header
    // lives in a table of its own names it) and the batch booking of its lines.
    DocumentAction auditIn(const QString& table, const QString& idColumn, bool audit,
                           std::function<void()> after);

private:
    bool checkSave();
    bool prepareSave();
    bool writeHeader(DocumentController& controller);
    // A stored document's settled flag from what payments gave it.
    bool resettle(DocumentController& controller);
    StoreDuctRecordList completedLines() const;
    // After a new document's save: the document is the one just written.
    void takeSaved();
    // The transfer's two rows per line.
    StoreDuctRecordList transferRows() const;
    QString targetPlaceId() const;

public:
    // A warehouse's ID by its name ("" when none), and its name by ID.
    static QString PlaceIdOf(TdmPublic& dm, const QString& name);
    static QString PlaceNameOf(TdmPublic& dm, const QString& id);
    // A transfer (by its serial) whose in rows something issued or drew on.
    static bool TransferTargetInUse(TdmPublic& dm, const QString& wholeNo, bool* failed);

private:
    TdmPublic& m_dm;
    const StockBillKind& m_kind;
    QString m_drawnWholeNo;
    StoreDuctRecordList m_writtenLines; // a new document's lines as its save wrote them
};
