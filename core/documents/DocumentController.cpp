#include "core/documents/DocumentController.h"

#include "core/documents/AmountLimit.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

const QString DocumentController::ImportedText = QString::fromUtf8(ImportedDocumentText);
const QString DocumentController::ConcurrentSaveText =
    QStringLiteral("其他用户正在保存相关单据，请稍后再试！");

DocumentController::DocumentController(TdmPublic& dm, QObject* parent)
    : QObject(parent), m_dm(dm) {}

std::optional<bool> DocumentController::readImported() const {
    if (!m_storedRow)
        return false;
    const DocumentHeaderRow row = m_storedRow();
    if (row.id.isEmpty() || row.id == QLatin1String("-1") || !CarriesOrigin(row.table))
        return false;
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT COALESCE(ExchOrigin, 0) FROM ") + row.table +
                                  QStringLiteral(" WHERE ") + row.idColumn + QStringLiteral(" = ?"),
                              {row.id.toLongLong()}, 1))
        return std::nullopt;
    return !query.eof() && query.integer(0) != 0;
}

bool DocumentController::mayEdit() {
    if (m_imported)
        return refuseImported();
    return canEdit();
}

bool DocumentController::refuseImported() {
    Prompt::warning(ImportedText);
    return false;
}

void DocumentController::setState(DocumentState state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void DocumentController::setSnapshotSource(std::function<DocumentSnapshot()> source) {
    m_snapshotSource = std::move(source);
}

void DocumentController::takeSnapshot() {
    // Every load ends here: a document another set sent is shown read-only.
    const bool imported = readImported().value_or(false);
    if (imported != m_imported) {
        m_imported = imported;
        emit stateChanged(m_state);
    }
    takeFingerprint();
    m_snapshot = m_snapshotSource ? m_snapshotSource() : DocumentSnapshot{};
    emit snapshotTaken();
}

void DocumentController::takeFingerprint() {
    m_stored.take(m_dm, storedRow());
}

StoredChange DocumentController::storedChange() const {
    return m_stored.recheck(m_dm, storedRow());
}

bool DocumentController::hasChanged() const {
    if (!m_snapshotSource)
        return false;
    const DocumentSnapshot now = m_snapshotSource();
    if (m_state != DocumentState::New && now.header != m_snapshot.header)
        return true;
    return now.rows != m_snapshot.rows;
}

bool DocumentController::askSaveChanges() {
    if (isAudited() || m_imported || !hasChanged())
        return true;
    if (m_stopsOnYes)
        return Prompt::show({Prompt::DefaultTitle, m_saveQuestion, PromptIcon::Question,
                             PromptButtons::YesNoCancel, true}) == PromptAnswer::No;
    switch (Prompt::askYesNoCancel(m_saveQuestion)) {
    case PromptAnswer::Yes:
        // Going on after a failed save would throw away what the user typed.
        return save();
    case PromptAnswer::No:
        return true;
    default:
        return false;
    }
}

void DocumentController::setPagingLoader(std::function<bool(int)> load) {
    m_pagingLoader = std::move(load);
}

void DocumentController::setPaging(bool prior, bool next) {
    m_canPrior = prior;
    m_canNext = next;
    emit pagingChanged(prior, next);
}

bool DocumentController::showPriorNext(int direction) {
    if (!m_pagingLoader || !askSaveChanges())
        return false;
    if (m_pagingLoader(direction)) {
        setPaging(true, true);
        return true;
    }
    // At an end: the way back stays open, the way on closes.
    setPaging(direction > 0, direction < 0);
    return false;
}

bool DocumentController::save() {
    if (m_imported)
        return refuseImported();
    if (!canEdit())
        return false;
    if (m_inputCheck && !m_inputCheck())
        return false;
    return runAction(m_save, false);
}

bool DocumentController::updateStoredHeader(const QString& statement, const QVariantList& values,
                                            int mode) {
    if (!m_dm.ExecSql(statement, values, mode))
        return false;
    if (mode == 1 ? !m_dm.qryCom1.eof() : m_dm.qryCom1.rowsAffected() != 0)
        return true;
    return refuseDeletedHeader();
}

bool DocumentController::deleteStoredHeader(const QString& statement, const QVariantList& values) {
    if (!m_dm.ExecSql(statement, values))
        return false;
    return m_dm.qryCom1.rowsAffected() != 0 || refuseDeletedHeader();
}

bool DocumentController::refuseDeletedHeader() {
    m_headerGone = true;
    return false;
}

bool DocumentController::deleteDocument() {
    if (m_imported)
        return refuseImported();
    if (!canEdit())
        return refuseAuditedSince();
    return runAction(m_delete, true);
}

bool DocumentController::refuseAuditedSince() {
    if (isAudited())
        Prompt::warning(StoredText::Audited);
    return false;
}

bool DocumentController::run(const DocumentAction& action) {
    return runAction(action, false);
}

bool DocumentController::runAction(const DocumentAction& action, bool refuseAudited) {
    // Said before the action's own questions; read again in its transaction.
    if (m_imported)
        return refuseImported();
    if (action.check && !action.check())
        return false;
    if (action.prepare && !action.prepare())
        return false;
    // PostgreSQL may end the transaction to break a deadlock with another
    // clerk's, or for a serialization failure: then the transaction alone is
    // run again (the counters drawn before it stay drawn), and when the last
    // try meets the same the clerk is told another clerk's save was in the way.
    for (int attempt = 1; action.write; ++attempt) {
        m_failureText = action.failureText;
        m_headerGone = false;
        TransactionGuard guard(m_dm.acnDB);
        std::optional<bool> imported;
        if (guard.begun()) {
            imported = readImported();
            if (imported.value_or(false)) {
                guard.rollback();
                return refuseImported();
            }
        }
        if (imported) {
            StoredChange change = m_stored.recheck(m_dm, storedRow(), refuseAudited);
            if (action.actsOnStored &&
                (change == StoredChange::Changed || change == StoredChange::Reversed))
                change = StoredChange::None;
            if (change == StoredChange::Failed) {
                imported.reset();
            } else if (change != StoredChange::None) {
                guard.rollback();
                Prompt::warning(StoredDocumentCheck::text(change));
                return false;
            }
        }
        // An amount past what a stored column keeps is refused by the data
        // module as it is bound; what the database summed itself (a party's
        // balance, a product's kept value) is read again before the commit.
        QString pastLimit;
        if (guard.begun() && imported && action.write() &&
            AmountLimit::keptSumsFit(m_dm, &pastLimit) && guard.commit())
            break;
        guard.rollback();
        if (m_dm.acnDB.metConcurrentWork()) {
            if (attempt < WriteAttempts)
                continue;
            Prompt::warning(ConcurrentSaveText);
            return false;
        }
        if (m_dm.acnDB.metPastStoredLimit())
            pastLimit =
                AmountLimit::refusal(m_dm.acnDB.pastLimitTable(), m_dm.acnDB.pastLimitColumn());
        if (!pastLimit.isEmpty()) {
            Prompt::warning(pastLimit);
            return false;
        }
        if (m_headerGone) {
            Prompt::warning(StoredText::Deleted);
            return false;
        }
        if (action.explainRefusal && action.explainRefusal())
            return false;
        if (!m_failureText.isEmpty())
            Prompt::warning(m_failureText);
        return false;
    }
    if (action.done)
        action.done();
    // What this window wrote is what it shows now, and what its next save
    // compares with (done() may have shown another document).
    if (action.write)
        takeFingerprint();
    if (!action.successText.isEmpty())
        Prompt::information(action.successText);
    return true;
}
