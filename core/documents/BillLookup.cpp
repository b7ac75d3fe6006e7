/*
 * Shared steps for document windows. BillLookup builds and runs the query that loads a stored
 * document by ID, by number or by paging. It also inserts a header row under a unique number,
 * turns a refusal text into a check step and finds the ID to page from. BillAudit::Action builds
 * the check, write and explain steps of an audit, which share one Refusal record through a
 * shared_ptr. BillReversal::RefuseReversed wraps a save's write and explain steps so that a
 * reversed document is locked, read again and refused before anything is written.
 */
#include "core/documents/BillLookup.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"

#include <QStringList>
#include <memory>

using LedgerSupport::idValue;

namespace BillLookup {

// Every case adds a key condition, so the WHERE is never empty. For example, ById with filter
// "BillType = 1" gives " WHERE BillType = 1 AND ID = ? LIMIT 1".
QString Clause(const BillPaging& paging, BillFind find) {
    QStringList where;
    if (!paging.filter.isEmpty())
        where << paging.filter;
    QString order;
    switch (find) {
    case BillFind::ById:
        where << paging.idColumn + QStringLiteral(" = ?");
        break;
    case BillFind::ByNo:
        where << paging.numberColumn + QStringLiteral(" = ?");
        // Restricting the search to origin 0 keeps a number from matching a row an import filled.
        if (!paging.originColumn.isEmpty())
            where << paging.originColumn + QStringLiteral(" = 0");
        break;
    case BillFind::Prior:
    case BillFind::Next: {
        const bool prior = find == BillFind::Prior;
        where << paging.idColumn + (prior ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        if (!paging.pageFilter.isEmpty())
            where << paging.pageFilter;
        // Prior sorts descending, so LIMIT 1 yields the nearest lower ID; Next keeps ascending
        // order for the nearest higher ID.
        order = QStringLiteral(" ORDER BY ") + paging.idColumn +
                (prior ? QStringLiteral(" DESC") : QString());
        break;
    }
    }
    return QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) + order +
           QStringLiteral(" LIMIT 1");
}

// Only ByNo binds the typed text as it is; the other three go through idValue.
QVariant Key(BillFind find, const QString& key) {
    return find == BillFind::ByNo ? QVariant(key) : idValue(key);
}

bool Open(DataQuery& query, const QString& select, const BillPaging& paging, BillFind find,
          const QString& key, const QVariantList& leading) {
    // The key is bound last, after the SELECT's and the filter's own values.
    QVariantList values = leading;
    values << Key(find, key);
    return TdmPublic::ExecQuery(query, select + Clause(paging, find), values, 1) && !query.eof();
}

bool InsertUnderNumber(TdmPublic& dm, const QString& table, const QString& numberColumn,
                       const QString& insert, const QVariantList& values, bool* taken) {
    // The table's unique index on the number is the check: a number saved
    // since the window checked it is refused by the insert itself, inside
    // the save's transaction, without a read before it. Only a refusal by
    // that index means the number is taken (SQLite names the column,
    // PostgreSQL the index); any other failure is said as it is.
    *taken = false;
    // On success `taken` stays false and the header row is written.
    if (dm.ExecSql(insert, values))
        return true;
    // The failure text comes from qryCom1. For example, table "tabSales" with column "BillNo"
    // counts as taken when that text names "tabSales.BillNo" or "UX_tabSales_BillNo" and also says
    // "unique".
    const QString error = dm.qryCom1.lastErrorText();
    // The tables an import fills keep numbers unique per origin (UX_<table>_OriginNo).
    const bool byNumberIndex =
        error.contains(table + QLatin1Char('.') + numberColumn, Qt::CaseInsensitive) ||
        error.contains(QStringLiteral("UX_") + table + QLatin1Char('_') + numberColumn,
                       Qt::CaseInsensitive) ||
        error.contains(QStringLiteral("UX_") + table + QStringLiteral("_OriginNo"),
                       Qt::CaseInsensitive);
    *taken = byNumberIndex && error.contains(QStringLiteral("unique"), Qt::CaseInsensitive);
    return false;
}

std::function<bool()> RefusalCheck(std::function<QString()> refusal) {
    // The refusal is asked again each time the step runs, so it reflects the window's state at
    // that moment, not at build time.
    return [refusal = std::move(refusal)] {
        const QString text = refusal();
        if (text.isEmpty())
            return true;
        Prompt::warning(text);
        return false;
    };
}

// MAX is NULL on an empty table, which falls back to `empty`. For example, a MAX of 41 gives "42".
QString NextId(TdmPublic& dm, const QString& table, const QString& idColumn, const QString& empty) {
    DataQuery query(dm.acnDB);
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT MAX(") + idColumn + QStringLiteral(") FROM ") + table, {},
            1) &&
        !query.eof() && !query.isNull(0))
        return QString::number(query.int64(0) + 1);
    return empty;
}

} // namespace BillLookup

namespace BillAudit {

DocumentAction Action(TdmPublic& dm, const QString& table, const QString& idColumn,
                      std::function<QString()> id, bool audit, const AuditTexts& texts,
                      std::function<bool()> book, std::function<void()> done, bool recheckBatches) {
    // The same key condition serves both the check's SELECT and the write's UPDATE.
    const QString where = QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?");
    // Why the write refused, said after its rollback.
    struct Refusal {
        QString text;
        QList<StockShortage> shortages;
    };
    // One Refusal is shared by the copies of write and explainRefusal that DocumentAction holds,
    // so explainRefusal can say why the last write refused.
    auto refusal = std::make_shared<Refusal>();
    DocumentAction action;
    // Reads the flag outside the write, to refuse early. A missing row is reported as not saved
    // when auditing and as not audited when withdrawing.
    action.check = [&dm, table, where, id, audit, texts] {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT AuditFlag FROM ") + table + where,
                                  {idValue(id())}, 1) ||
            query.eof()) {
            Prompt::warning(audit ? texts.notSaved : texts.notAudited);
            return false;
        }
        // Only a flag of exactly 1 counts as audited; NULL or any other value counts as not
        // audited.
        const bool audited = query.integer(0) == 1;
        if (audit == audited) {
            Prompt::warning(audit ? texts.alreadyAudited : texts.notAudited);
            return false;
        }
        return true;
    };
    action.write = [&dm, table, where, id, audit, texts, refusal, recheckBatches,
                    book = std::move(book)] {
        *refusal = {};
        const int flag = audit ? 1 : 0;
        // COALESCE makes a NULL flag count as 0. Only a row whose flag still differs is updated,
        // and RETURNING hands back its WholeNo through qryCom1.
        if (!dm.ExecSql(QStringLiteral("UPDATE ") + table +
                            QStringLiteral(" SET AuditFlag = ?, AuditMan = ?") + where +
                            QStringLiteral(" AND COALESCE(AuditFlag, 0) <> ? RETURNING WholeNo"),
                        {flag, CurAcct, idValue(id()), flag}, 1))
            return false;
        // No row came back: another user has already set the flag, or the row is gone. Either way
        // the refusal is said as already audited, or not audited.
        if (dm.qryCom1.eof()) {
            dm.qryCom1.close();
            refusal->text = audit ? texts.alreadyAudited : texts.notAudited;
            return false;
        }
        const QString wholeNo = dm.qryCom1.text(0);
        // Closed before the next query, since qryCom1 is shared by the data module's ExecSql
        // calls.
        dm.qryCom1.close();
        // A reversed document books nothing more: its reversal undid what its
        // audit had booked, so neither an audit nor a withdrawal may book again.
        if (!wholeNo.isEmpty()) {
            DataQuery struck(dm.acnDB);
            if (!TdmPublic::ExecQuery(struck,
                                      QStringLiteral("SELECT 1 FROM TabStoreDuct WHERE WholeNo = ? "
                                                     "AND StrikeFlag = 1 LIMIT 1"),
                                      {idValue(wholeNo)}, 1))
                return false;
            if (!struck.eof()) {
                refusal->text = BillAudit::ReversedText;
                return false;
            }
        }
        // Booking runs after the flag is written, inside the same transaction, so a failure in it
        // rolls the flag back as well.
        if (book && !book())
            return false;
        if (!recheckBatches || wholeNo.isEmpty())
            return true;
        // Direction 1 for an audit and -1 for a withdrawal. An empty optional means a statement
        // failed, which returns false with no shortage recorded.
        const auto overdrawn = OverdrawnBatches(dm, wholeNo, audit ? 1 : -1);
        if (!overdrawn)
            return false;
        refusal->shortages = *overdrawn;
        return overdrawn->isEmpty();
    };
    // Shortages take precedence over text. A false return means nothing was recorded to say, as
    // when a statement failed.
    action.explainRefusal = [refusal] {
        if (!refusal->shortages.isEmpty()) {
            ShowStockShortages(refusal->shortages);
            return true;
        }
        if (refusal->text.isEmpty())
            return false;
        Prompt::warning(refusal->text);
        return true;
    };
    action.done = std::move(done);
    action.successText = audit ? texts.audited : texts.withdrawn;
    return action;
}

} // namespace BillAudit

namespace BillReversal {

namespace {

// Failed is kept apart from No, so a failing statement stops the save without the reversal
// warning.
enum class Reversed { Yes, No, Failed };

// The no-op UPDATE takes the row lock and returns the current flag and number in one statement.
Reversed reversedInRedInk(TdmPublic& dm, const ReversalMark& mark, const QString& id) {
    // The lock first: a reversal under way has committed before the flag is read.
    if (!dm.ExecSql(QStringLiteral("UPDATE ") + mark.table +
                        QStringLiteral(" SET StrikeFlag = StrikeFlag WHERE ") + mark.keyColumn +
                        QStringLiteral(" = ? RETURNING COALESCE(StrikeFlag, 0), ") +
                        mark.numberColumn,
                    {idValue(id)}, 1))
        return Reversed::Failed;
    if (dm.qryCom1.eof()) {
        // Gone meanwhile: the save's own writes find that out.
        dm.qryCom1.close();
        return Reversed::No;
    }
    const bool flagged = dm.qryCom1.integer(0) != 0;
    const QString number = dm.qryCom1.text(1);
    dm.qryCom1.close();
    // Without a strike type the header's flag decides; with one, only a TabStrike row naming the
    // document's number counts.
    if (mark.strikeType.isEmpty())
        return flagged ? Reversed::Yes : Reversed::No;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT 1 FROM TabStrike WHERE BillType = ? AND "
                                             "BillNo = ? LIMIT 1"),
                              {mark.strikeType, number}, 1))
        return Reversed::Failed;
    return query.eof() ? Reversed::No : Reversed::Yes;
}

} // namespace

DocumentAction RefuseReversed(TdmPublic& dm, const ReversalMark& mark,
                              std::function<QString()> storedId, DocumentAction save) {
    // Shared by the wrapped write and explainRefusal, and reset at the start of each write, so an
    // earlier refusal is not said again.
    auto refused = std::make_shared<bool>(false);
    save.write = [&dm, mark, refused, storedId = std::move(storedId),
                  write = std::move(save.write)] {
        *refused = false;
        // With no storedId function, or an empty key for a new document, the reversal check is
        // skipped.
        const QString id = storedId ? storedId() : QString();
        if (!id.isEmpty()) {
            switch (reversedInRedInk(dm, mark, id)) {
            case Reversed::Yes:
                *refused = true;
                return false;
            case Reversed::Failed:
                return false;
            case Reversed::No:
                break;
            }
        }
        // A save without its own write step counts as written.
        return !write || write();
    };
    // Falls back to the save's own explanation when the refusal was not a reversal; none returns
    // false.
    save.explainRefusal = [refused, explain = std::move(save.explainRefusal)] {
        if (*refused) {
            Prompt::warning(BillAudit::ReversedText);
            return true;
        }
        return explain && explain();
    };
    return save;
}

} // namespace BillReversal
