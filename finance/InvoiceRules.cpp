/*
 * Implements the sales and purchase invoice on top of FinanceBillRules, plus its delete. The mode
 * held by `alloc` picks the tables, the columns, the number prefix and the texts everywhere. The
 * save hooks share `m_saving`: prepareSave fills it from the header with the rows' sums and draws
 * the serial and keys, writeSave writes it and then rechecks every named document and line against
 * all invoices together, and reloadSaved makes it the shown header. removeStored opens the
 * documents again and deletes the invoice's rows in one transaction.
 */
#include "finance/InvoiceRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"

#include <QHash>

using LedgerSupport::idValue;

namespace {

// Turns a UTF-8 literal into a QString; every Chinese text and SQL fragment here passes through
// it.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// An invalid date binds as a null value, so the column is stored empty rather than as text; a
// valid one binds as yyyy-MM-dd text.
QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

// The invoice numbers join prefix, date and running number without dashes.
const BillNoStyle InvoiceNumberStyle{false, false};

// "?, ?, …" for `count` values.
QString invoiceMarkers(qsizetype count) {
    // For example, a count of 3 gives "?, ?, ?". Callers only pass non-empty chunks, so an empty
    // list never reaches an IN clause.
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list << S("?");
    return list.join(S(", "));
}

// Documents per statement: well inside either backend's bound-value limit.
constexpr qsizetype IdsPerStatement = 500;

// Where one kind of invoiced document lives.
struct InvoicedKind {
    int kind; // the CTFlag of its invoice rows
    // `table` and `key` locate the document and are matched against the invoice rows' SaleID,
    // `number` names it in refusals, and `total` is the amount the invoiced sum may not exceed.
    const char* table;
    const char* key;
    const char* number;
    const char* total;
    bool reversible; // a red-ink reversal flags the document itself
};

// A sales invoice checks bills and returns; a purchase invoice checks only its bills. Returns are
// not reversible, so their query reads a constant 0 instead of StrikeFlag.
const InvoicedKind SalesBills{
    InvoiceAllocation::Bill, "tabSales", "SaleID", "SaleNO", "RecNum", true};
const InvoicedKind SalesReturns{
    InvoiceAllocation::Return, "tabSaleBack", "SaleBackID", "SaleBackNo", "RecNum", false};
const InvoicedKind PurchaseBills{
    InvoiceAllocation::Bill, "tabComeIn", "ComeInID", "ComeInNo", "PayNum", true};

// The amount still open is shown with two decimals.
QString overInvoicedText(const QString& number, Money left) {
    return S("单据 %1 的开票超过了其金额！尚可开票 %2。").arg(number, left.toString(2));
}

// Inside the save's transaction, after the invoice's rows are written: the
// documents it names are held (a second invoice, or a reversal, of one of
// them waits for this save) and read again with what every invoice gives
// them, so two clerks invoicing one bill cannot both pass. A reversed bill,
// or a document or line invoiced above its amount by all invoices together,
// is refused: true, `refusal` naming it and what is left to invoice.
// Otherwise each document's `Received` becomes what the other invoices give
// it, for the flags that follow. True with no refusal when a statement failed.
bool documentsRefused(TdmPublic& dm, bool sales, const QString& invoiceId,
                      QList<tagRecDuctMon>& docs, QString* refusal) {
    // Sub-row and line tables follow the mode; the invoice's own ID is bound so that each sum can
    // be split into all invoices and this one.
    const QString subTable = sales ? S("tabInvoiceSub") : S("tabComeInvoiceSub");
    const QVariant invoice = idValue(invoiceId);
    QList<InvoicedKind> kinds{sales ? SalesBills : PurchaseBills};
    if (sales)
        kinds << SalesReturns;
    for (const InvoicedKind& k : kinds) {
        QVariantList ids;
        // A document is checked when this invoice gives it a nonzero part, or when its SubID is
        // other than "-1".
        for (const tagRecDuctMon& d : docs)
            if (d.Kind == k.kind && (!d.Part.isZero() || d.SubID != S("-1")))
                ids << idValue(d.SaleID);
        // In key order, chunk by chunk: two invoices of the same documents
        // hold them in one order.
        RowLocks::SortKeys(ids);
        // The sums are kept with their stored signs, so a return's entries stay negative here.
        QHash<QString, std::pair<Money, Money>> invoiced; // document: all invoices, this one
        // For example, 1200 ids run as chunks 0–499, 500–999 and 1000–1199, giving three holds and
        // three queries, each staying under IdsPerStatement bound values.
        for (qsizetype from = 0; from < ids.size(); from += IdsPerStatement) {
            const QVariantList chunk = ids.mid(from, IdsPerStatement);
            const QString in = S(" IN (") + invoiceMarkers(chunk.size()) + S(")");
            // The hold first: what another clerk's invoice of the same
            // document gives it has been committed before the sums are read.
            if (!RowLocks::HoldWhereInKeyOrder(dm, S(k.table), S(k.key), S(k.key) + in, chunk))
                return true;
            // The bound values follow the placeholders in order: this invoice for the CASE, the
            // kind for CTFlag, then the chunk for the IN list. Because of the LEFT JOIN, a
            // document with no invoice rows yields sums of 0. StrikeFlag joins the GROUP BY only
            // when it is selected.
            QVariantList values{invoice, k.kind};
            values << chunk;
            DataQuery query(dm.acnDB);
            if (!TdmPublic::ExecQuery(
                    query,
                    S("SELECT b.%1, b.%2, b.%3, %4, COALESCE(SUM(x.ReceiveIt), 0), "
                      "COALESCE(SUM(CASE WHEN x.RecID = ? THEN x.ReceiveIt ELSE 0 END), 0) FROM "
                      "%5 b LEFT JOIN %6 x ON x.SaleID = b.%1 AND COALESCE(x.CTFlag, 0) = ? "
                      "WHERE b.%1")
                            .arg(S(k.key), S(k.number), S(k.total),
                                 k.reversible ? S("COALESCE(b.StrikeFlag, 0)") : S("0"), S(k.table),
                                 subTable) +
                        in +
                        S(" GROUP BY b.%1, b.%2, b.%3").arg(S(k.key), S(k.number), S(k.total)) +
                        (k.reversible ? S(", b.StrikeFlag") : QString()) +
                        S(" ORDER BY b.%1").arg(S(k.number)),
                    values, 1))
                return true;
            for (; !query.eof(); query.next()) {
                // A return's total is stored positive and invoiced negative.
                const Money total = query.money(2);
                // Example for a return of 100 whose invoice rows are -60 and -50: `all` is 110,
                // which exceeds 100, so it is refused.
                const Money all =
                    k.kind == InvoiceAllocation::Return ? -query.money(4) : query.money(4);
                const Money own =
                    k.kind == InvoiceAllocation::Return ? -query.money(5) : query.money(5);
                // A reversed document is refused only when this invoice gives it a nonzero part; a
                // zero part on it passes.
                if (query.integer(3) != 0 && !own.isZero()) {
                    *refusal = S("单据 %1 已红字反冲，不能开票！").arg(query.text(1));
                    return true;
                }
                // Example: total 1000, all 1200, own 500 gives 1000 − (1200 − 500) = 300 still
                // open to invoice.
                if (all > total) {
                    *refusal = overInvoicedText(query.text(1), total - (all - own));
                    return true;
                }
                // Raw stored-sign sums are kept here, so below, `Received` for a return comes out
                // negative.
                invoiced.insert(query.text(0), {query.money(4), query.money(5)});
            }
        }
        // Only documents of this kind that the query returned are updated; a document that was not
        // checked keeps its earlier `Received`.
        for (tagRecDuctMon& d : docs) {
            const auto found = invoiced.constFind(d.SaleID);
            if (d.Kind == k.kind && found != invoiced.cend())
                d.Received = found->first - found->second;
        }
    }
    // The lines this invoice gives a part, against what all invoices give each.
    const QString lineTable = sales ? S("TabInvoiceDuct") : S("TabComeInvoiceDuct");
    // Only lines given a nonzero part are checked, across the documents of both kinds. `names`
    // keeps each line's document number and product so that a refusal can name them.
    QVariantList lineIds;
    QHash<QString, std::pair<QString, QString>> names; // line: document number, product
    for (const tagRecDuctMon& d : docs)
        for (const TPayDuctRec& line : d.lines)
            if (!line.Part.isZero()) {
                lineIds << idValue(line.ID);
                names.insert(line.ID, {d.SaleNo, line.ProductName});
            }
    for (qsizetype from = 0; from < lineIds.size(); from += IdsPerStatement) {
        const QVariantList chunk = lineIds.mid(from, IdsPerStatement);
        QVariantList values{invoice};
        values << chunk;
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT d.ID, d.TotMoney, COALESCE(SUM(y.ReceiveIt), 0), COALESCE(SUM(CASE WHEN "
                  "s.RecID = ? THEN y.ReceiveIt ELSE 0 END), 0) FROM TabStoreDuct d JOIN ") +
                    lineTable + S(" y ON y.SaleSubID = d.ID JOIN ") + subTable +
                    S(" s ON s.ID = y.RecSubID WHERE d.ID IN (") + invoiceMarkers(chunk.size()) +
                    S(") GROUP BY d.ID, d.TotMoney ORDER BY d.ID"),
                values, 1))
            return true;
        for (; !query.eof(); query.next()) {
            // Sold lines are stored negative, lines coming in positive: the
            // parts carry the sign the line is listed with.
            const Money total = query.money(1).abs();
            const Money all = query.money(2).abs();
            const Money others = (query.money(2) - query.money(3)).abs();
            if (all > total) {
                const auto& [number, product] = names.value(query.text(0));
                *refusal = S("单据 %1 中 %2 的开票超过了其金额！尚可开票 %3。")
                               .arg(number, product, (total - others).toString(2));
                return true;
            }
        }
    }
    // False means nothing was refused and every statement ran.
    return false;
}

} // namespace

// The two sets are function-local statics, built on first use. Any mode other than Sales gets the
// purchase texts. The last value fills `deleteRight`.
const InvoiceTexts& InvoiceTexts::of(InvoiceAllocation::Mode mode) {
    static const InvoiceTexts sales{S("销售发票"),
                                    S("销售发票没有变化，不需保存."),
                                    S("发票单发生变化，是否保存？"),
                                    S("您无权删除销售发票!"),
                                    S("是否确认删除开票单号为: "),
                                    1057};
    static const InvoiceTexts purchase{S("采购发票"),
                                       S("发票没有变化，不需保存."),
                                       S("收款单发生变化，是否保存？"),
                                       S("您无权删除采购发票!"),
                                       S("是否确认删除收款单号为: "),
                                       1045};
    return mode == InvoiceAllocation::Mode::Sales ? sales : purchase;
}

InvoiceDocument::InvoiceDocument(TdmPublic& dm, InvoiceAllocation::Mode mode)
    : FinanceBillRules(dm), alloc(mode) {}

// The counter comes from numberCounter(). InvoiceNumberStyle joins the prefix, the date and the
// running number without dashes.
QString InvoiceDocument::proposeNumber(const QDate& date) const {
    return ProposeBillNo(m_dm, numberCounter(), sales() ? S("FP") : S("CP"), date,
                         InvoiceNumberStyle);
}

// The header is reset and proposed before the documents are listed. When ListOpenDocuments fails
// it returns false, but the header has already been cleared.
bool InvoiceDocument::startNew(const QString& partyId, const QDate& today,
                               const QDate& numberDate) {
    header = InvoiceHeader{};
    header.ClientID = partyId;
    header.RecDate = today;
    header.MailDate = today;
    header.RecNo = proposeNumber(numberDate);
    isNew = true;
    alloc.setAmount(Money());
    return alloc.ListOpenDocuments(m_dm, partyId);
}

// Columns 8–12 exist only in the sales query, so they are read only for sales. The header, the
// amount and `isNew` change only after the documents list; on any failure the shown invoice stays
// as it was.
bool InvoiceDocument::load(const QString& invoiceId) {
    DataQuery query(m_dm.acnDB);
    // The purchase invoice has no quantity, type or mailing columns.
    const QString own =
        sales() ? S(", CurPayNum, invoicetype, mailtype, MailDate, Mailcode") : QString();
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, RecNo, ClientID, RecDate, ReceiveIt, BillNo, Remark, "
                                "WholeNo") +
                                  own + S(" FROM ") + table() + S(" WHERE ID = ?"),
                              {idValue(invoiceId)}, 1) ||
        query.eof())
        return false;
    InvoiceHeader h;
    h.ID = query.text(0);
    h.RecNo = query.text(1);
    h.ClientID = query.text(2);
    h.RecDate = query.date(3);
    h.Amount = query.money(4);
    h.BillNo = query.text(5);
    h.Remark = query.text(6);
    h.WholeNo = query.text(7);
    if (sales()) {
        h.Quantity = query.money(8);
        h.InvoiceType = query.text(9);
        h.MailType = query.text(10);
        h.MailDate = query.date(11);
        h.MailCode = query.text(12).trimmed();
    }
    // The header query is closed before the allocation runs its own statements on the same
    // connection.
    query.close();
    if (!alloc.ListInvoiceDocuments(m_dm, h.ID))
        return false;
    header = h;
    alloc.setAmount(h.Amount);
    isNew = false;
    return true;
}

bool InvoiceDocument::loadByNo(const QString& number) {
    DataQuery query(m_dm.acnDB);
    // When several rows share the number, the first one returned is loaded.
    if (!TdmPublic::ExecQuery(query, S("SELECT ID FROM ") + table() + S(" WHERE RecNo = ?"),
                              {number}, 1) ||
        query.eof())
        return false;
    return load(query.text(0));
}

// The parts may equal the typed amount; only a sum above it is refused.
bool InvoiceDocument::checkAmounts() {
    if (alloc.amountSum() > header.Amount)
        return refuse(InvoiceText::AboveAmount, Field::Amount);
    return true;
}

bool InvoiceDocument::checkSave() {
    // With no documents the save stops without a message.
    if (alloc.bills().isEmpty())
        return false;
    if (header.RecNo.trimmed().isEmpty())
        return refuse(InvoiceText::NoNumber, Field::Number);
    // The duplicate test applies only to a new invoice. A stored one keeps its number row, and
    // writeSave rechecks it inside the transaction.
    if (isNew && !BillNoFree(m_dm, table(), S("RecNo"), header.RecNo))
        return refuse(InvoiceText::Duplicate, Field::Number);
    // `isChanged` may be unset; then the change test is skipped and the save goes on.
    if (isChanged && !isChanged()) {
        Prompt::information(texts().unchanged);
        return false;
    }
    return true;
}

bool InvoiceDocument::prepareSave() {
    // Working on a copy leaves `header` as typed until reloadSaved, so a failed save shows nothing
    // half-changed.
    m_saving = header;
    // The header takes the sums of its rows, whatever was typed.
    m_saving.Amount = alloc.amountSum();
    if (sales())
        m_saving.Quantity = alloc.quantitySum();
    if (isNew) {
        // The serial and one step of the number row, in a short transaction of their own.
        const QList<qint64> drawn = AdvanceCounters(m_dm, {WholeNoCounter, numberCounter()});
        if (drawn.size() != 2) {
            Prompt::warning(FinanceBillText::SaveFailed);
            return false;
        }
        // drawn[0] is the WholeNo serial; drawn[1], the step of the number row, is not kept.
        m_saving.WholeNo = QString::number(drawn[0]);
    }
    // One key per new sub row is reserved as a block; m_firstKey is its first key, 0 when there
    // are no new rows, and below 0 on failure.
    const int keys = alloc.newSubRows();
    m_firstKey = keys > 0 ? ReserveAuthorNums(m_dm, alloc.keyCounter(), keys) : 0;
    if (m_firstKey < 0) {
        Prompt::warning(FinanceBillText::SaveFailed);
        return false;
    }
    return true;
}

bool InvoiceDocument::writeSave(DocumentController& controller) {
    InvoiceHeader& h = m_saving;
    const QVariant date = dateValue(h.RecDate);
    const bool stored = !isNew;
    // `stored` is fixed before the branch, so the log line below says 新增 or 修改 to match the path
    // taken.
    if (!stored) {
        // The number check above and the unique index together: of two
        // clerks saving one number, the second is turned away here.
        if (!BillNoFree(m_dm, table(), S("RecNo"), h.RecNo))
            return failWrite(controller, InvoiceText::Duplicate, Field::Number);
        QString sql = S("INSERT INTO ") + table() +
                      S(" (RecNo, RecDate, TotReceiveIt, ReceiveIt, ClientID, BillNo, Remark, "
                        "WholeNo");
        // TotReceiveIt and ReceiveIt both take the summed amount. The sales statement binds 13
        // values and the purchase statement binds 8.
        QVariantList values{
            h.RecNo,  date,     h.Amount.toVariant(), h.Amount.toVariant(), idValue(h.ClientID),
            h.BillNo, h.Remark, idValue(h.WholeNo)};
        if (sales()) {
            sql += S(", CurPayNum, invoicetype, mailtype, MailDate, Mailcode) VALUES (?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?)");
            values << h.Quantity.toVariant() << h.InvoiceType << h.MailType << dateValue(h.MailDate)
                   << h.MailCode;
        } else {
            sql += S(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        }
        DataQuery inserted(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(inserted, sql + S(" RETURNING ID"), values, 1) ||
            inserted.eof()) {
            // Only a uniqueness error is turned into the duplicate-number message; any other
            // failure returns false without one here.
            if (inserted.lastErrorText().contains(S("unique"), Qt::CaseInsensitive))
                failWrite(controller, InvoiceText::Duplicate, Field::Number);
            return false;
        }
        h.ID = inserted.text(0);
        inserted.close();
    } else {
        QString sql = S("UPDATE ") + table() +
                      S(" SET RecNo = ?, RecDate = ?, ClientID = ?, TotReceiveIt = ?, BillNo = ?, "
                        "Remark = ?, ReceiveIt = ?");
        QVariantList values{h.RecNo,  date,     idValue(h.ClientID), h.Amount.toVariant(),
                            h.BillNo, h.Remark, h.Amount.toVariant()};
        if (sales()) {
            sql += S(", CurPayNum = ?, invoicetype = ?, mailtype = ?, MailDate = ?, Mailcode = ?");
            values << h.Quantity.toVariant() << h.InvoiceType << h.MailType << dateValue(h.MailDate)
                   << h.MailCode;
        }
        // The row's ID binds last, for the WHERE clause.
        values << idValue(h.ID);
        if (!controller.updateStoredHeader(sql + S(" WHERE ID = ?"), values))
            return false;
    }
    QString refusal;
    // The check runs after the rows are written, because its sums include this invoice's fresh
    // rows. An empty refusal means a statement failed, so no message is given.
    if (!alloc.WriteInvoiceDocuments(m_dm, h.ID, m_firstKey) ||
        documentsRefused(m_dm, sales(), h.ID, alloc.bills(), &refusal)) {
        if (!refusal.isEmpty())
            failWrite(controller, refusal, Field::None);
        return false;
    }
    // SettleDocuments follows the check, which has left each document's `Received` at what the
    // other invoices give it.
    if (!alloc.SettleDocuments(m_dm))
        return false;
    m_dm.LogOperation(stored ? S("修改") : S("新增"), texts().caption,
                      (stored ? S("修改发票[") : S("新增发票[")) + h.RecNo + S("]"));
    return true;
}

// Called after a successful save: the saved copy becomes the header, and the allocation keeps what
// it wrote.
void InvoiceDocument::reloadSaved() {
    header = m_saving;
    alloc.keepWritten();
    alloc.setAmount(header.Amount);
    isNew = false;
}

bool InvoiceDocument::deleteInvoice(const QString& partyText) {
    if (removeStored(partyText))
        return true;
    Prompt::warning(InvoiceText::DeleteFailed);
    return false;
}

// The header is read from `header`, not `m_saving`, so the delete acts on the invoice as loaded.
bool InvoiceDocument::removeStored(const QString& partyText) {
    const InvoiceHeader& h = header;
    const QVariant id = idValue(h.ID);
    // The documents' numbers for the log, read before they are let go.
    QStringList numbers;
    {
        DataQuery query(m_dm.acnDB);
        // Only bill rows (CTFlag 0 or null) join a document, so a return row logs an empty number.
        const QString sql =
            sales() ? S("SELECT COALESCE(s.SaleNO, '') FROM tabInvoiceSub sub LEFT JOIN tabSales "
                        "s ON s.SaleID = sub.SaleID AND COALESCE(sub.CTFlag, 0) = 0 WHERE "
                        "sub.RecID = ? ORDER BY sub.ID")
                    : S("SELECT COALESCE(c.ComeInNo, '') FROM tabComeInvoiceSub sub LEFT JOIN "
                        "tabComeIn c ON c.ComeInID = sub.SaleID AND COALESCE(sub.CTFlag, 0) = 0 "
                        "WHERE sub.RecID = ? ORDER BY sub.ID");
        if (!TdmPublic::ExecQuery(query, sql, {id}, 1))
            return false;
        for (; !query.eof(); query.next())
            numbers << query.text(0);
    }
    const QString sub = sales() ? S("tabInvoiceSub") : S("tabComeInvoiceSub");
    const QString lines = sales() ? S("TabInvoiceDuct") : S("TabComeInvoiceDuct");
    const QString caption = texts().caption;
    TransactionGuard guard(m_dm.acnDB);
    bool written = guard.begun();
    // The flags are reset before the sub rows are deleted, because their subqueries find the
    // documents through those rows. Bills are matched by CTFlag 0 or null, returns by CTFlag 1.
    if (written && sales())
        written =
            m_dm.ExecSql(S("UPDATE tabSales SET InvoiceFinFlag = 0 WHERE SaleID IN (SELECT SaleID "
                           "FROM tabInvoiceSub WHERE RecID = ? AND COALESCE(CTFlag, 0) = 0)"),
                         {id}) &&
            m_dm.ExecSql(S("UPDATE tabSaleBack SET InvoiceFinFlag = 0 WHERE SaleBackID IN (SELECT "
                           "SaleID FROM tabInvoiceSub WHERE RecID = ? AND CTFlag = 1)"),
                         {id});
    else if (written)
        written =
            m_dm.ExecSql(S("UPDATE tabComeIn SET InvoiceFinFlag = 0 WHERE ComeInID IN (SELECT "
                           "SaleID FROM tabComeInvoiceSub WHERE RecID = ? AND COALESCE(CTFlag, 0) "
                           "= 0)"),
                         {id}) &&
            m_dm.ExecSql(S("UPDATE tabComeInBack SET InvoiceFinFlag = 0 WHERE ComeInBackID IN "
                           "(SELECT SaleID FROM tabComeInvoiceSub WHERE RecID = ? AND CTFlag = 1)"),
                         {id});
    // Lines go first because they are found through the sub rows' IDs, then the sub rows, then the
    // header. Each step runs only if the step before it succeeded.
    written = written &&
              m_dm.ExecSql(S("DELETE FROM ") + lines + S(" WHERE RecSubID IN (SELECT ID FROM ") +
                               sub + S(" WHERE RecID = ?)"),
                           {id}) &&
              m_dm.ExecSql(S("DELETE FROM ") + sub + S(" WHERE RecID = ?"), {id}) &&
              m_dm.ExecSql(S("DELETE FROM ") + table() + S(" WHERE ID = ?"), {id});
    if (written) {
        for (const QString& number : numbers)
            m_dm.LogOperation(
                S("删除"), caption,
                sales()
                    ? S("删除销售发票单: ") + h.RecNo + S("中销售单为：") + number + S("的记录")
                    : S("删除采购发票：") + h.RecNo + S("中采购开单为：") + number + S("的记录"));
        m_dm.LogOperation(S("删除"), caption,
                          sales() ? S("删除客户：") + partyText + S("的销售发票: ") + h.RecNo
                                  : S("删除供应商：") + partyText + S("的采购发票：") + h.RecNo);
        // A failed commit also leads to the rollback below.
        written = guard.commit();
    }
    if (!written)
        guard.rollback();
    return written;
}
