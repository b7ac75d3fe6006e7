/*
 * Builds and runs the SQL for a document kept as one header row plus line rows, with every table
 * and column name taken from a SubTableDesign. SubTableStore holds the statements: the number
 * proposal and lookup, the counter draw, the header insert or update, the per-state line writes
 * and the delete. SubTableDocumentBase uses it to clear, load and page documents, and packs saving
 * and deleting into DocumentAction callbacks. For a new document, prepare draws the counters into
 * m_wholeNo, write inserts the header and stores its database key in m_newId, and done reloads by
 * that key.
 */
#include "core/documents/SubTableDocument.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

// Any error text containing "unique", in any case, counts as a duplicate number. This relies on
// the driver putting the index violation into its message; other wordings fall through to Failed.
bool isUniqueViolation(const QString& error) {
    return error.contains(QStringLiteral("unique"), Qt::CaseInsensitive);
}

} // namespace

SubTableStore::SubTableStore(TdmPublic& dm, SubTableDesign design)
    : m_dm(dm), m_design(std::move(design)) {}

QString SubTableStore::proposeNumber(const QDate& date) const {
    return ProposeBillNo(m_dm, m_design.counter, m_design.prefix, date);
}

// A failed lookup returns true, the same as a found row. So a save with a number such as "XD-001"
// is refused, not doubled, when the check itself cannot run.
bool SubTableStore::numberTaken(const QString& number) const {
    DataQuery query(m_dm.acnDB);
    const QString sql = QStringLiteral("SELECT 1 FROM ") + m_design.headerTable +
                        QStringLiteral(" WHERE ") + m_design.numberColumn +
                        QStringLiteral(" = ? LIMIT 1");
    // The query asks for at most one row; any row at all means the number is taken.
    return !TdmPublic::ExecQuery(query, sql, {number}, 1) || !query.eof();
}

bool SubTableStore::drawCounters(QString* wholeNo) {
    // Drawn before the transaction and committed on their own: a number lost
    // to a failed save only leaves a gap, and no save waits on another's counter.
    if (m_design.takesWholeNo) {
        // Serial and number row in one short transaction: one commit, not two.
        *wholeNo = DrawWholeNoWithCounter(m_dm, m_design.counter);
        // An empty serial means the draw was refused. The counter has then not been reported as
        // advanced here.
        return !wholeNo->isEmpty();
    }
    return AdvanceCounter(m_dm, m_design.counter);
}

SubTableStore::Write SubTableStore::insertHeader(const QString& number, const QString& wholeNo,
                                                 const RowFields& fields, QString* newId) {
    // The same refusal reads as Duplicate inside an open transaction and as Failed outside one.
    // Only Duplicate makes the caller name the number.
    if (!BillNoFree(m_dm, m_design.headerTable, m_design.numberColumn, number))
        return m_dm.acnDB.inTransaction() ? Write::Duplicate : Write::Failed;
    // Column order is the number, then WholeNo when the kind takes one, then the caller's fields;
    // values are appended in the same order so each marker lines up.
    QStringList columns{m_design.numberColumn};
    QVariantList values{number};
    if (m_design.takesWholeNo) {
        columns << QStringLiteral("WholeNo");
        values << idValue(wholeNo);
    }
    for (const auto& field : fields) {
        columns << field.first;
        values << field.second;
    }
    // One marker per column. For example, number + WholeNo + six header fields gives eight "?".
    QStringList markers;
    for (qsizetype i = 0; i < columns.size(); ++i)
        markers << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO ") + m_design.headerTable +
                        QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + markers.join(QStringLiteral(", ")) +
                        QStringLiteral(") RETURNING ") + m_design.idColumn;
    // RETURNING hands back the database-assigned key in qryCom1. A failed statement, or one that
    // returns no row, is classified by the error text left on that query.
    if (!m_dm.ExecSql(sql, values, 1) || m_dm.qryCom1.eof())
        return isUniqueViolation(m_dm.qryCom1.lastErrorText()) ? Write::Duplicate : Write::Failed;
    *newId = m_dm.qryCom1.text(0);
    // The shared qryCom1 is closed once its key is read, before the line statements run.
    m_dm.qryCom1.close();
    return Write::Ok;
}

// Values are the SET values in field order with the key last, matching the single marker in the
// WHERE clause.
bool SubTableStore::updateHeader(DocumentController& controller, const QString& id,
                                 const RowFields& fields) {
    QStringList sets;
    QVariantList values;
    for (const auto& field : fields) {
        sets << field.first + QStringLiteral(" = ?");
        values << field.second;
    }
    values << idValue(id);
    // Runs through the controller rather than ExecSql. The header's own comment says a row deleted
    // since loading fails the save here.
    return controller.updateStoredHeader(
        QStringLiteral("UPDATE ") + m_design.headerTable + QStringLiteral(" SET ") +
            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + m_design.idColumn +
            QStringLiteral(" = ?"),
        values);
}

bool SubTableStore::writeLine(const QString& documentId, int state, const QString& lineId,
                              const RowFields& fields) {
    const QString table = m_design.lineTable;
    // Each update and delete binds both the line ID and the document key. A line ID belonging to
    // another document matches no row and changes nothing.
    const QString owner =
        QStringLiteral(" WHERE ID = ? AND ") + m_design.parentColumn + QStringLiteral(" = ?");
    switch (state) {
    case LineState::New: {
        QStringList columns{m_design.parentColumn};
        QVariantList values{idValue(documentId)};
        for (const auto& field : fields) {
            columns << field.first;
            values << field.second;
        }
        // zeroOnInsert columns follow the caller's fields, so a new line starts with 0 in them.
        // Changed lines never list them, so later saves leave them alone.
        for (const QString& zero : m_design.zeroOnInsert) {
            columns << zero;
            values << 0;
        }
        QStringList markers;
        for (qsizetype i = 0; i < columns.size(); ++i)
            markers << QStringLiteral("?");
        return m_dm.ExecSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                markers.join(QStringLiteral(", ")) + QStringLiteral(")"),
                            values);
    }
    case LineState::Changed: {
        QStringList sets;
        QVariantList values;
        for (const auto& field : fields) {
            sets << field.first + QStringLiteral(" = ?");
            values << field.second;
        }
        // Bind order is the SET values, then the line ID, then the document key, matching "ID = ?
        // AND parent = ?".
        values << idValue(lineId) << idValue(documentId);
        return m_dm.ExecSql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                sets.join(QStringLiteral(", ")) + owner,
                            values);
    }
    case LineState::Deleted:
        // A line that was never written has nothing to delete.
        if (lineId.trimmed().isEmpty())
            return true;
        return m_dm.ExecSql(QStringLiteral("DELETE FROM ") + table + owner,
                            {idValue(lineId), idValue(documentId)});
    // Loaded lines, and any other state, write nothing and report success, so writeLines continues
    // to the next line.
    default:
        return true;
    }
}

// The lines go first. If that statement fails, && skips the header delete, so no lines are left
// behind without their header.
bool SubTableStore::deleteDocument(const QString& id) {
    // By the document's key, not by the lines the window holds: a line another
    // user added meanwhile goes too instead of being left without its header.
    return m_dm.ExecSql(QStringLiteral("DELETE FROM ") + m_design.lineTable +
                            QStringLiteral(" WHERE ") + m_design.parentColumn +
                            QStringLiteral(" = ?"),
                        {idValue(id)}) &&
           m_dm.ExecSql(QStringLiteral("DELETE FROM ") + m_design.headerTable +
                            QStringLiteral(" WHERE ") + m_design.idColumn + QStringLiteral(" = ?"),
                        {idValue(id)});
}

SubTableDocumentBase::SubTableDocumentBase(TdmPublic& dm, SubTableDesign design)
    : m_store(dm, std::move(design)) {}

// Party and staff member are copied out before resetHeader wipes the header, then put back. The
// number is proposed only after the key is cleared.
void SubTableDocumentBase::clear(const QDate& today) {
    const QString partyId = party().ClientID;
    const QString man = party().ManID;
    resetHeader();
    SubTableHeader& h = party();
    h.ClientID = partyId;
    h.ManID = man;
    h.date = today;
    h.dueDate = today;
    clearOwn(today);
    id.clear();
    number = proposeNumber(today);
    clearLines();
    isNew = true;
}

bool SubTableDocumentBase::load(SubTableFind find, const QString& key) {
    const SubTableDesign& d = m_store.design();
    const QString idColumn = QStringLiteral("h.") + d.idColumn;
    // The reversed-document filter joins only the Prior and Next conditions. Looking up by key or
    // number still finds a reversed document.
    const QString live =
        d.pagingSkipsReversed ? QStringLiteral(" AND COALESCE(h.StrikeFlag, 0) = 0") : QString();
    QString condition;
    switch (find) {
    case SubTableFind::ById:
        condition = QStringLiteral("WHERE %1 = ?").arg(idColumn);
        break;
    case SubTableFind::ByNo:
        condition = QStringLiteral("WHERE h.%1 = ?").arg(d.numberColumn);
        break;
    case SubTableFind::Prior:
        // %1 appears twice and arg fills both. Descending order with LIMIT 1 picks the nearest
        // lower key: from key 50 with stored 48 and 49 it finds 49, or 48 when 49 is reversed and
        // skipped.
        condition = QStringLiteral("WHERE %1 < ?%2 ORDER BY %1 DESC").arg(idColumn, live);
        break;
    case SubTableFind::Next:
        condition = QStringLiteral("WHERE %1 > ?%2 ORDER BY %1").arg(idColumn, live);
        break;
    }
    // The kind's own columns come after Remark, so they start at result column 10, the index
    // handed to readOwnHeader.
    const QString own = d.ownColumns.isEmpty() ? QString() : QStringLiteral(", ") + d.ownColumns;
    const QString sql =
        QStringLiteral("SELECT %1, h.%2, h.%3, h.%4, h.optType, h.ClientID, c.ClientName, h.ManID, "
                       "m.ManName, h.Remark%5 FROM %6 h LEFT JOIN tabMan m ON m.ManID = h.ManID "
                       "LEFT JOIN tabClient c ON c.ID = h.ClientID %7 LIMIT 1")
            .arg(idColumn, d.numberColumn, d.dateColumn, d.dueColumn, own, d.headerTable,
                 condition);
    // Only ByNo binds the key as plain text; every other search binds it through idValue.
    const QVariant value = find == SubTableFind::ByNo ? QVariant(key) : idValue(key);
    DataQuery query(m_store.dm().acnDB);
    if (!TdmPublic::ExecQuery(query, sql, {value}, 1) || query.eof())
        return false;
    const QString foundId = query.text(0);
    // Lines are read into a side list before anything in the document is touched. A failed line
    // read leaves the window's document exactly as it was.
    if (!readLines(foundId))
        return false;
    resetHeader();
    SubTableHeader& h = party();
    number = query.text(1);
    h.date = query.date(2);
    h.dueDate = query.date(3);
    h.optType = query.text(4);
    h.ClientID = query.text(5);
    h.ClientName = query.text(6);
    h.ManID = query.text(7);
    h.ManName = query.text(8);
    h.Remark = query.text(9);
    readOwnHeader(query, 10);
    id = foundId;
    // The side list replaces the document's lines only after the header has been filled.
    takeLoadedLines();
    isNew = false;
    loaded();
    return true;
}

// Returns one above the highest stored key, e.g. MAX 120 gives "121", so a Prior search "< 121"
// finds 120. With an empty table or a failed query it returns "0".
QString SubTableDocumentBase::keyAfterLast() const {
    const SubTableDesign& d = m_store.design();
    DataQuery query(m_store.dm().acnDB);
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT MAX(%1) FROM %2").arg(d.idColumn, d.headerTable), {},
            1) &&
        !query.eof() && !query.isNull(0))
        return QString::number(query.int64(0) + 1);
    return QStringLiteral("0");
}

DocumentAction SubTableDocumentBase::saveAction(DocumentController& controller,
                                                std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] { return checkSave(); };
    // Stored documents draw nothing. A new one draws its counters here; on failure the user is
    // warned and the save stops before write.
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
        // After the write, isNew still says which key to reload: m_newId for an insert, id for an
        // update. The window's reload then refreshes its controls.
        loadById(isNew ? m_newId : id);
        if (reload)
            reload();
    };
    action.successText = QStringLiteral("数据保存完毕!");
    const SubTableDesign& d = m_store.design();
    // The kinds with a red-ink reversal are the ones whose paging steps over reversed documents.
    if (!d.pagingSkipsReversed)
        return action;
    return BillReversal::RefuseReversed(
        m_store.dm(), {d.headerTable, d.idColumn, d.numberColumn, {}},
        [this] { return isNew ? QString() : id; }, std::move(action));
}

DocumentAction SubTableDocumentBase::deleteAction(std::function<QString()> refusal,
                                                  std::function<void()> after) {
    DocumentAction action;
    // An empty or absent refusal lets the delete go on. Otherwise its text is shown and the action
    // stops at check.
    action.check = [refusal = std::move(refusal)] {
        const QString text = refusal ? refusal() : QString();
        if (text.isEmpty())
            return true;
        Prompt::warning(text);
        return false;
    };
    action.write = [this] { return m_store.deleteDocument(id); };
    action.actsOnStored = true;
    action.done = std::move(after);
    action.failureText = QStringLiteral("删除失败！");
    return action;
}

RowFields SubTableDocumentBase::headerFields() const {
    const SubTableDesign& d = m_store.design();
    const SubTableHeader& h = party();
    // ClientID is bound through idValue and ManID as its text. The kind's own fields follow the
    // shared ones.
    RowFields fields{{d.dateColumn, h.date},
                     {QStringLiteral("ClientID"), idValue(h.ClientID)},
                     {QStringLiteral("ManID"), h.ManID},
                     {d.dueColumn, h.dueDate},
                     {QStringLiteral("Remark"), h.Remark},
                     {QStringLiteral("optType"), h.optType}};
    return fields + ownHeaderFields();
}

bool SubTableDocumentBase::refuse(const QString& text, Field field) {
    refusedField = field;
    Prompt::warning(text);
    return false;
}

bool SubTableDocumentBase::checkSave() {
    // Cleared first, so a refusal left over from an earlier save does not send focus to the
    // number.
    refusedField = Field::None;
    if (!hasLineRecords())
        return refuse(QStringLiteral("单据无明细不需要保存!"), Field::None);
    if (number.trimmed().isEmpty())
        return refuse(QStringLiteral("编号不能为空!"), Field::Number);
    // Only new documents are checked for a taken number. A stored document keeps the number it was
    // loaded with.
    if (isNew && m_store.numberTaken(number.trimmed()))
        return refuse(m_store.design().duplicateText, Field::Number);
    // The kind's checks run last, only after every shared check has passed.
    return checkMore();
}

bool SubTableDocumentBase::writeSave(DocumentController& controller) {
    QString documentId = id;
    if (isNew) {
        const RowFields fields = headerFields() + insertOnlyFields();
        switch (m_store.insertHeader(number.trimmed(), m_wholeNo, fields, &m_newId)) {
        case SubTableStore::Write::Ok:
            break;
        case SubTableStore::Write::Duplicate:
            // A number taken between the check and the insert gives the duplicate message, and
            // refusedField lets the window focus the number field.
            controller.setFailureText(m_store.design().duplicateText);
            refusedField = Field::Number;
            return false;
        case SubTableStore::Write::Failed:
            return false;
        }
        documentId = m_newId;
    } else if (!m_store.updateHeader(controller, id, headerFields())) {
        return false;
    }
    // Lines are written under the new key for an insert, or under the stored key for an update.
    return writeLines(documentId);
}
