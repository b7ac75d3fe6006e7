#include "core/documents/SubTableDocument.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

bool isUniqueViolation(const QString& error) {
    return error.contains(QStringLiteral("unique"), Qt::CaseInsensitive);
}

} // namespace

SubTableStore::SubTableStore(TdmPublic& dm, SubTableDesign design)
    : m_dm(dm), m_design(std::move(design)) {}

QString SubTableStore::proposeNumber(const QDate& date) const {
    return ProposeBillNo(m_dm, m_design.counter, m_design.prefix, date);
}

bool SubTableStore::numberTaken(const QString& number) const {
    DataQuery query(m_dm.acnDB);
    const QString sql = QStringLiteral("SELECT 1 FROM ") + m_design.headerTable +
                        QStringLiteral(" WHERE ") + m_design.numberColumn +
                        QStringLiteral(" = ? LIMIT 1");
    return !TdmPublic::ExecQuery(query, sql, {number}, 1) || !query.eof();
}

bool SubTableStore::drawCounters(QString* wholeNo) {
    // Drawn before the transaction and committed on their own: a number lost
    // to a failed save only leaves a gap, and no save waits on another's counter.
    if (m_design.takesWholeNo) {
        *wholeNo = GetWholeNo(m_dm);
        if (wholeNo->isEmpty())
            return false;
    }
    return AdvanceCounter(m_dm, m_design.counter);
}

SubTableStore::Write SubTableStore::insertHeader(const QString& number, const QString& wholeNo,
                                                 const RowFields& fields, QString* newId) {
    if (!BillNoFree(m_dm, m_design.headerTable, m_design.numberColumn, number))
        return m_dm.acnDB.inTransaction() ? Write::Duplicate : Write::Failed;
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
    QStringList markers;
    for (qsizetype i = 0; i < columns.size(); ++i)
        markers << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO ") + m_design.headerTable +
                        QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + markers.join(QStringLiteral(", ")) +
                        QStringLiteral(") RETURNING ") + m_design.idColumn;
    if (!m_dm.ExecSql(sql, values, 1) || m_dm.qryCom1.eof())
        return isUniqueViolation(m_dm.qryCom1.lastErrorText()) ? Write::Duplicate : Write::Failed;
    *newId = m_dm.qryCom1.text(0);
    m_dm.qryCom1.close();
    return Write::Ok;
}

bool SubTableStore::updateHeader(const QString& id, const RowFields& fields) {
    QStringList sets;
    QVariantList values;
    for (const auto& field : fields) {
        sets << field.first + QStringLiteral(" = ?");
        values << field.second;
    }
    values << idValue(id);
    return m_dm.ExecSql(QStringLiteral("UPDATE ") + m_design.headerTable + QStringLiteral(" SET ") +
                            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                            m_design.idColumn + QStringLiteral(" = ?"),
                        values);
}

bool SubTableStore::writeLine(const QString& documentId, int state, const QString& lineId,
                              const RowFields& fields) {
    const QString table = m_design.lineTable;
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
    default:
        return true;
    }
}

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
