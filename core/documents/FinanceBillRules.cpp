/*
 * Provides the shared logic of money-side bills. saveAction joins the subclass's check, prepare,
 * write and reload steps into one DocumentAction for the controller to run. Helper methods record
 * which field a refusal names, and drawCounters takes a new bill's serial before the write. For
 * paging, queries find the next lower or higher WholeNo in the table set by pageSerialsOf, limited
 * to one kind if a kind column is named.
 */
#include "core/documents/FinanceBillRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

FinanceBillRules::FinanceBillRules(TdmPublic& dm) : m_dm(dm) {}

DocumentAction FinanceBillRules::saveAction(DocumentController& controller,
                                            std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] {
        // Cleared before each check, so a field marked by an earlier refusal does not stay marked
        // after a save that passes.
        refusedField = 0;
        return checkSave();
    };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] { return writeSave(controller); };
    action.done = [this, reload = std::move(reload)] {
        reloadSaved();
        if (reload)
            reload();
    };
    action.failureText = FinanceBillText::SaveFailed;
    action.successText = FinanceBillText::Saved;
    return action;
}

bool FinanceBillRules::refuseField(const QString& text, int field) {
    refusedField = field;
    Prompt::warning(text);
    return false;
}

bool FinanceBillRules::failField(DocumentController& controller, const QString& text, int field) {
    controller.setFailureText(text);
    refusedField = field;
    return false;
}

bool FinanceBillRules::insertRow(DocumentController& controller, const QString& sql,
                                 const QVariantList& values, int numberField) {
    if (m_dm.ExecSql(sql, values))
        return true;
    // Only an error text containing "unique" becomes the duplicate-number message. Any other
    // failure keeps the controller's default failure text.
    if (m_dm.qryCom1.lastErrorText().contains(QStringLiteral("unique"), Qt::CaseInsensitive))
        failField(controller, FinanceBillText::Duplicate, numberField);
    return false;
}

bool FinanceBillRules::drawCounters(const QList<int>& counters) {
    if (!isNew)
        return true;
    if (counters.isEmpty()) {
        drawnWholeNo = GetWholeNo(m_dm);
    } else {
        QList<int> rows{WholeNoCounter};
        rows << counters;
        const QList<qint64> drawn = AdvanceCounters(m_dm, rows);
        // With counters, the serial is the first drawn value, and only if every requested row came
        // back. A shorter answer leaves it empty, and the save is refused with a warning.
        drawnWholeNo = drawn.size() == rows.size() ? QString::number(drawn.first()) : QString();
    }
    if (!drawnWholeNo.isEmpty())
        return true;
    Prompt::warning(FinanceBillText::SaveFailed);
    return false;
}

void FinanceBillRules::pageSerialsOf(const QString& table, const QString& kindColumn,
                                     const QVariant& kind) {
    m_serialTable = table;
    m_kindColumn = kindColumn;
    m_kind = kind;
}

bool FinanceBillRules::loadBySerial(const QString&) {
    return false;
}

QString FinanceBillRules::neighbour(const QString& position, int direction) const {
    if (m_serialTable.isEmpty())
        return {};
    // Direction -1 takes the largest serial below the position, and +1 the smallest above it. For
    // example, with serials 5, 8 and 12, position 8 gives 5 and 12.
    QString sql = (direction < 0 ? QStringLiteral("SELECT MAX(WholeNo) FROM ")
                                 : QStringLiteral("SELECT MIN(WholeNo) FROM ")) +
                  m_serialTable + QStringLiteral(" WHERE ");
    QVariantList values;
    if (!m_kindColumn.isEmpty()) {
        sql += m_kindColumn + QStringLiteral(" = ? AND ");
        values << m_kind;
    }
    sql += direction < 0 ? QStringLiteral("WholeNo < ?") : QStringLiteral("WholeNo > ?");
    values << LedgerSupport::idValue(position);
    DataQuery query(m_dm.acnDB);
    // With no matching rows, MAX or MIN still returns one row holding NULL, so the NULL check is
    // needed besides eof.
    if (!TdmPublic::ExecQuery(query, sql, values, 1) || query.eof() || query.isNull(0))
        return {};
    return query.text(0);
}

QString FinanceBillRules::newestSerial() const {
    DataQuery query(m_dm.acnDB);
    if (m_serialTable.isEmpty() ||
        !TdmPublic::ExecQuery(query, QStringLiteral("SELECT MAX(WholeNo) FROM ") + m_serialTable,
                              {}, 1) ||
        query.eof() || query.isNull(0))
        return {};
    return query.text(0);
}
