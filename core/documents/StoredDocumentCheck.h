#pragma once

#include <QByteArray>
#include <QString>

class TdmPublic;

// The stored header row a window shows: its table, key column and key (an
// empty key for a new document).
struct DocumentHeaderRow {
    QString table;
    QString idColumn;
    QString id;
    // The document's line rows: one statement whose one marker takes the key,
    // e.g. "SELECT ID FROM TabStoreDuct WHERE PID = ? AND WinFlag = 1 ORDER BY
    // ID". Line rows a save writes again get new IDs, so their IDs tell a
    // second save. Empty: the header row alone tells it.
    QString lines = QString();
};

// The stock lines (TabStoreDuct) of a document kept in `table` with the key
// `idColumn`, found by its serial: the columns its window writes, not those
// later documents keep (returned and issued quantities, costs, reversal).
QString StoreDuctLines(const QString& table, const QString& idColumn);

// What happened to a stored document since a window read it.
enum class StoredChange {
    None,     // as it was read
    Deleted,  // its header row is gone
    Reversed, // reversed (StrikeFlag 1) since
    Audited,  // audited (AuditFlag 1) since
    Changed,  // saved again by another window
    Failed,   // a statement failed
};

// Whether a stored document is still the one a window shows. A window takes
// the fingerprint of the header row (and of its lines) when it shows the
// document; a save checks it again inside its transaction with the header
// row held, so of two windows saving one document the second one waits and
// is refused, and a window still open on a document another clerk deleted
// writes nothing. Columns other documents keep on the header (settled and
// invoiced flags, accounting marks) are left out: a receipt does not make
// its bill's window stale.
class StoredDocumentCheck {
public:
    // The fingerprint of the row as it stands now (a load, a save's commit).
    // A new document (empty key) has none.
    void take(TdmPublic& dm, const DocumentHeaderRow& row);
    void forget() { m_taken = false; }

    // Inside an action's transaction: holds the header row, reads it and its
    // lines again and compares them with the fingerprint taken for the same
    // row. A row without a fingerprint is checked only for being gone (and,
    // with `refuseAudited`, for being audited).
    StoredChange recheck(TdmPublic& dm, const DocumentHeaderRow& row,
                         bool refuseAudited = false) const;

    // The refusal said for a change; empty for None.
    static QString text(StoredChange change);

private:
    struct Reading {
        bool found = false;
        bool reversed = false;
        bool audited = false;
        QByteArray digest;
    };
    static bool read(TdmPublic& dm, const DocumentHeaderRow& row, Reading* reading);

    bool m_taken = false;
    QString m_table;
    QString m_id;
    Reading m_reading;
};

namespace StoredText {
inline const QString Deleted = QStringLiteral("此单据已被其他用户删除，请重新打开后再保存！");
// The program's own text for a reversed record, as the paging and the
// sales windows say it.
inline const QString Reversed = QStringLiteral("此记录已经红字反冲！");
inline const QString Audited = QStringLiteral("此单据已被其他用户审核，请重新打开后再保存！");
inline const QString Changed = QStringLiteral("此单据已被其他用户修改，请重新打开后再保存！");
} // namespace StoredText
