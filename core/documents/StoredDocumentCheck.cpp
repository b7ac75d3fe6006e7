#include "core/documents/StoredDocumentCheck.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <QCryptographicHash>

namespace {

bool isStored(const DocumentHeaderRow& row) {
    return !row.table.isEmpty() && !row.id.isEmpty() && row.id != QLatin1String("-1");
}

// Columns that other documents write: a receipt settles a bill, an invoice
// marks it invoiced, a refund offset takes a return, a delivery counts what
// an order line delivered, a list marks a shipment arrived, the accounting
// export marks what it sent. None of them is the window's to save.
bool keptByOthers(const QString& column) {
    for (const char* name : {"FinFlag", "InvoiceFinFlag", "Terminal", "SndFlag", "AccFlag",
                             "CurOutFlag", "iPeriod", "isignseq", "ino_id", "FetchNum", "isto"})
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void addRows(QCryptographicHash& hash, DataQuery& query) {
    for (; !query.eof(); query.next()) {
        for (int i = 0; i < query.fieldCount(); ++i) {
            if (keptByOthers(query.fieldName(i)))
                continue;
            hash.addData(query.isNull(i) ? QByteArrayView("\x01") : QByteArrayView("\x02"));
            hash.addData(query.text(i).toUtf8());
            hash.addData(QByteArrayView("\x1f"));
        }
        hash.addData(QByteArrayView("\x1e"));
    }
}

} // namespace

QString StoreDuctLines(const QString& table, const QString& idColumn) {
    return QStringLiteral("SELECT ID, PID, DuctID, PlaceID, SNumber, UPrice, Rebate, TaxRate, "
                          "TotMoney, Remark, cBatch, batrefID FROM TabStoreDuct WHERE WholeNo IN "
                          "(SELECT WholeNo FROM ") +
           table + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?) ORDER BY ID");
}

bool StoredDocumentCheck::read(TdmPublic& dm, const DocumentHeaderRow& row, Reading* reading) {
    *reading = Reading{};
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT * FROM ") + row.table +
                                  QStringLiteral(" WHERE ") + row.idColumn + QStringLiteral(" = ?"),
                              {row.id.toLongLong()}, 1))
        return false;
    if (query.eof())
        return true;
    reading->found = true;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const QString name = query.fieldName(i);
        if (name.compare(QLatin1String("StrikeFlag"), Qt::CaseInsensitive) == 0)
            reading->reversed = query.integer(i) == 1;
        else if (name.compare(QLatin1String("AuditFlag"), Qt::CaseInsensitive) == 0)
            reading->audited = query.integer(i) == 1;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    addRows(hash, query);
    if (!row.lines.isEmpty()) {
        if (!TdmPublic::ExecQuery(query, row.lines, {row.id.toLongLong()}, 1))
            return false;
        addRows(hash, query);
    }
    reading->digest = hash.result();
    return true;
}

void StoredDocumentCheck::take(TdmPublic& dm, const DocumentHeaderRow& row) {
    m_taken = false;
    if (!isStored(row) || !read(dm, row, &m_reading) || !m_reading.found)
        return;
    m_table = row.table;
    m_id = row.id;
    m_taken = true;
}

StoredChange StoredDocumentCheck::recheck(TdmPublic& dm, const DocumentHeaderRow& row,
                                          bool refuseAudited) const {
    if (!isStored(row))
        return StoredChange::None;
    // The hold first: a save of the same document in another window commits
    // (or rolls back) before this one reads the row.
    const auto hold = [&] {
        return dm.ExecSql(QStringLiteral("UPDATE ") + row.table + QStringLiteral(" SET ") +
                              row.idColumn + QStringLiteral(" = ") + row.idColumn +
                              QStringLiteral(" WHERE ") + row.idColumn + QStringLiteral(" = ?"),
                          {row.id.toLongLong()});
    };
    if (!hold())
        return StoredChange::Failed;
    // A document saved meanwhile as a new row under the same key (its save
    // deletes the header and inserts it again) left this statement, which
    // waited for it, only the old row's delete to see on PostgreSQL; the
    // next statement sees the new row, and the document was changed.
    if (dm.qryCom1.rowsAffected() == 0 && !hold())
        return StoredChange::Failed;
    if (dm.qryCom1.rowsAffected() == 0)
        return StoredChange::Deleted;
    Reading now;
    if (!read(dm, row, &now))
        return StoredChange::Failed;
    if (!now.found)
        return StoredChange::Deleted;
    const bool same =
        m_taken && m_table.compare(row.table, Qt::CaseInsensitive) == 0 && m_id == row.id;
    if (same && now.reversed && !m_reading.reversed)
        return StoredChange::Reversed;
    if (now.audited && (refuseAudited || (same && !m_reading.audited)))
        return StoredChange::Audited;
    if (!same)
        return StoredChange::None;
    return now.digest == m_reading.digest ? StoredChange::None : StoredChange::Changed;
}

QString StoredDocumentCheck::text(StoredChange change) {
    switch (change) {
    case StoredChange::Deleted:
        return StoredText::Deleted;
    case StoredChange::Reversed:
        return StoredText::Reversed;
    case StoredChange::Audited:
        return StoredText::Audited;
    case StoredChange::Changed:
        return StoredText::Changed;
    case StoredChange::None:
    case StoredChange::Failed:
        break;
    }
    return {};
}
