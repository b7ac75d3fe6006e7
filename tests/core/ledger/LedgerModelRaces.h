/*
 * Adds generator steps to the ledger model's Run that set sale returns and purchase returns
 * against reversals, race two clerks over one sale or one sold line, and price a production bill's
 * materials. The steps read and update the shared model list m_docs and write what happened into
 * m_current and any mismatch into m_stepFailure, so the model follows whatever the database
 * accepted. Each race prepares the first clerk on m_dm, while the second clerk prepares and checks
 * on its own connection in a thread and reports through the promise checked. The first clerk
 * writes inside a transaction, releases the second through go, waits 30 ms and only then commits.
 * checkProductionPrices compares a bill's stored rows with a price map such as productionPrices
 * builds.
 */
#pragma once

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerModel.h"

#include <chrono>
#include <future>
#include <thread>

// The generator's steps that set a return against a reversal of what it
// takes back from, and two clerks racing over returns of one sold line; the
// exact cost of a production bill's materials (see LedgerModel.h).
namespace LedgerModel {

// One of the refusal texts reverseWhileReturnWaits accepts from the journal's check.
inline const QString ReturnWaitsText = QStringLiteral("此单据有未审核的退货单，不能反冲！");

// True when a document in m_docs that is not reversed takes back from doc. For a sale bill or cash
// sale, that is a sale return whose sale is doc's id. For a receipt, it is a purchase return with
// a line whose batch equals one of doc's line rowIds. Any other kind gives false, and the return's
// audit state is not looked at.
inline bool Run::returnTakesFrom(const Document& doc) const {
    const bool sale = doc.kind == DocKind::SaleBill || doc.kind == DocKind::CashSale;
    for (const Document& d : m_docs) {
        // A reversed return no longer holds anything back, so it cannot block a reversal.
        if (d.reversed)
            continue;
        if (sale && d.kind == DocKind::SaleReturn && d.sale == doc.id)
            return true;
        // The receipt case compares every line pair, so its cost grows with the product of both
        // line counts.
        if (doc.kind == DocKind::Receipt && d.kind == DocKind::PurchaseReturn)
            for (const Line& taken : d.lines)
                for (const Line& own : doc.lines)
                    if (taken.batch == own.rowId)
                        return true;
    }
    return false;
}

// Builds the model's Document for a return that has just been stored, taking its id, number,
// refund and balance flag from the header and one Line from each row that is not deleted.
inline Document Run::storedReturn(const Document& sale, qint64 place, const SaleBackHeader& header,
                                  const StoreDuctRecordList& rows, QString* failure) {
    Document ret;
    ret.kind = DocKind::SaleReturn;
    ret.client = sale.client;
    ret.place = place;
    ret.sale = sale.id;
    ret.id = header.SaleBackID;
    ret.number = header.SaleBackNo;
    ret.refund = header.RecNum;
    ret.toBalance = header.ToBalance;
    for (const StoreDuctRecord& r : rows) {
        // Rows at Deleted or any later state were removed in the window and are never stored.
        if (r.EditState >= LineState::Deleted)
            continue;
        Line line;
        line.product = r.Ductid.toLongLong();
        line.quantity = r.Snumber;
        line.soldLine = r.PriorSubID.toLongLong();
        // The batch follows the sold line only when the return goes back to the sale's own place;
        // otherwise it is -1. With no matching sold line it keeps Line's default.
        for (const Line& sold : sale.lines)
            if (sold.rowId == line.soldLine)
                line.batch = place == sale.place ? sold.batch : -1;
        ret.lines << line;
    }
    // failure is passed on so that whatever takeStockRows reports reaches the caller.
    takeStockRows(ret, rows, failure);
    return ret;
}

// A document a live return takes back from: the journal's check refuses it,
// and so does the reversal itself when a clerk's check passed before the
// return was saved.
inline Outcome Run::reverseWhileReturnWaits() {
    // Only live sales, cash sales and receipts that some live return takes back from are
    // candidates.
    Document* doc = randomDoc([this](const Document& d) {
        return !d.reversed &&
               (d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale ||
                d.kind == DocKind::Receipt) &&
               returnTakesFrom(d);
    });
    if (!doc)
        return Outcome::Skipped;
    // The kind's strikeMode selects which reversal rules both the check and DoStrike apply.
    const int mode = rowOf(doc->kind).strikeMode;
    m_current += S(" (%1 %2)").arg(QString::fromUtf8(rowOf(doc->kind).name), doc->number);
    const QString refusal = StrikeRules::FirstRefusal(m_dm, mode, doc->number);
    m_current += S(" said: ") + refusal;
    // Any of these three texts is expected. An empty or different text marks the step failed but
    // does not stop it, so the reversal itself is still tried.
    static const QStringList why{ReturnWaitsText, S("此单据已经退货，不能反冲！"),
                                 S("此单据已退货，不能反冲！")};
    if (!why.contains(refusal))
        m_stepFailure = S("the journal's check of a document a return takes back from said "
                          "\"%1\"")
                            .arg(refusal);
    const StrikeRules::StrikeInput input{doc->number, QDate::currentDate().toString(Qt::ISODate),
                                         S("-1"), S("反冲")};
    // Refusal here is the expected result. Success is recorded as a failure, and doc is still
    // marked reversed so the model matches the database.
    if (!StrikeRules::DoStrike(m_dm, mode, input))
        return Outcome::Refused;
    m_stepFailure = S("a document a return takes back from was reversed");
    doc->reversed = true;
    return Outcome::Applied;
}

// One clerk saves a return (a piece of one line) of a sale while another
// reverses the sale, each
// on a connection of their own, both checked before either writes; the
// second writes while the first one's transaction is still open. Exactly
// the first one's write stands.
inline Outcome Run::returnAgainstReversal() {
    // The sale must be audited, live and free of live returns, so that both the return and the
    // reversal can pass their checks.
    Document* found = randomDoc([this](const Document& d) {
        return (d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && d.audited &&
               !d.reversed && !returnTakesFrom(d);
    });
    if (!found)
        return Outcome::Skipped;
    // An index is kept because the later append to m_docs may move its storage. The sale is copied
    // so prepare and the thread read a value that does not change.
    const int saleIndex = int(found - m_docs.data());
    const Document sale = *found;
    // Picks which of the two writes goes first; the other clerk runs in the thread.
    const bool reversalFirst = chance(50);
    // One clerk's prepared work. doc and controller are set only for a return, and write is the
    // deferred write that is run inside the caller's transaction.
    struct Part {
        std::unique_ptr<SaleBackDocument> doc;
        std::unique_ptr<DocumentController> controller;
        DocumentAction action;
        std::function<bool()> write;
    };
    // For a reversal, runs the journal's check, draws a whole number and captures StrikeWrite; it
    // fails when the check refuses or no number is drawn. For a return, it draws the sale into a
    // new return, cuts it to one piece of the first line, and runs the save's check and prepare.
    auto prepare = [&sale](TdmPublic& dm, Part& part, bool reversal) {
        if (reversal) {
            if (!StrikeRules::FirstRefusal(dm, rowOf(sale.kind).strikeMode, sale.number).isEmpty())
                return false;
            const QString drawn = GetWholeNo(dm);
            const StrikeRules::StrikeInput input{
                sale.number, QDate::currentDate().toString(Qt::ISODate), S("-1"), S("反冲")};
            const int mode = rowOf(sale.kind).strikeMode;
            part.write = [&dm, mode, input, drawn] {
                return StrikeRules::StrikeWrite(dm, mode, input, drawn);
            };
            return !drawn.isEmpty();
        }
        part.controller = std::make_unique<DocumentController>(dm);
        part.doc = std::make_unique<SaleBackDocument>(dm);
        SaleBackDocument& doc = *part.doc;
        doc.clear(QDate::currentDate());
        doc.header.ClientID = QString::number(sale.client);
        doc.header.PlaceID = QString::number(sale.place);
        doc.header.BankID = S("1");
        if (!doc.drawSale(sale.id, sale.number))
            return false;
        // One piece of its first line comes back.
        for (qsizetype row = doc.lines.rows().size() - 1; row > 0; --row)
            doc.lines.remove(row);
        const StoreDuctRecord* drawn = doc.lines.row(0);
        if (!drawn || drawn->Snumber < 1)
            return false;
        StoreDuctRecord one = *drawn;
        // Amounts become per-piece amounts: Snumber 4 with TotMoney 100 gives 25. If the division
        // yields nothing, the whole amount is kept.
        const Money whole = Money::fromDouble(one.Snumber);
        one.TotMoney = one.TotMoney.dividedBy(whole).value_or(one.TotMoney);
        one.costMoney = one.costMoney.dividedBy(whole).value_or(one.costMoney);
        one.Snumber = 1;
        if (!doc.lines.change(0, one))
            return false;
        part.action = doc.saveAction(*part.controller, {}, {});
        // The lambda holds part by reference, so part must outlive the write; both clerks' parts
        // do.
        part.write = [&part] { return part.action.write(); };
        return part.action.check() && part.action.prepare();
    };
    m_current +=
        S(" (%1, the %2 first)").arg(sale.number, reversalFirst ? S("reversal") : S("return"));
    Part first;
    // The first clerk checks on the main connection before the thread starts.
    if (!prepare(m_dm, first, reversalFirst))
        return Outcome::Skipped;
    std::promise<bool> checked;
    std::promise<void> go;
    std::shared_future<void> told = go.get_future().share();
    bool secondWrote = false;
    SaleBackHeader returnHeader;
    StoreDuctRecordList returnRows;
    // The thread opens its own connection from m_params and holds the shared future by value.
    std::thread second([&, told] {
        TdmPublic dm;
        {
            Part part;
            const bool passed = dm.acnDB.open(m_params) && prepare(dm, part, !reversalFirst);
            // checked is set on every path before any return; otherwise the main thread's get()
            // would wait forever.
            checked.set_value(passed);
            if (!passed)
                return;
            told.wait();
            TransactionGuard guard(dm.acnDB);
            // This write reaches the database while the first transaction is still open. If it
            // does not commit, it is rolled back.
            secondWrote = guard.begun() && part.write() && guard.commit();
            if (!secondWrote)
                guard.rollback();
            // Only a committed return passes its header and rows out for the model.
            if (secondWrote && part.doc) {
                part.action.done();
                returnHeader = part.doc->header;
                returnRows = part.doc->lines.records();
            }
        }
    });
    // If the second clerk's check failed, the first clerk's prepared write is never run.
    if (!checked.get_future().get()) {
        second.join();
        return Outcome::Skipped;
    }
    bool firstWrote = false;
    {
        TransactionGuard guard(m_dm.acnDB);
        firstWrote = guard.begun() && first.write();
        go.set_value();
        // The 30 ms keep the first transaction open while the second clerk writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        firstWrote = firstWrote && guard.commit();
        if (!firstWrote)
            guard.rollback();
    }
    second.join();
    if (firstWrote && first.doc) {
        first.action.done();
        returnHeader = first.doc->header;
        returnRows = first.doc->lines.records();
    } else if (!firstWrote && first.action.explainRefusal) {
        first.action.explainRefusal();
    }
    // Maps first and second back to reversal and return. The expected outcome is that only the
    // first write stands.
    const bool reversalWrote = reversalFirst ? firstWrote : secondWrote;
    const bool returnWrote = reversalFirst ? secondWrote : firstWrote;
    if (!firstWrote)
        m_stepFailure =
            S("the first clerk's %1 was refused").arg(reversalFirst ? S("reversal") : S("return"));
    else if (reversalWrote && returnWrote)
        m_stepFailure = S("a sale was reversed and a return of it saved at once");
    // The model takes what the database kept, even when the step is marked failed.
    if (reversalWrote)
        m_docs[saleIndex].reversed = true;
    if (returnWrote) {
        QString failure;
        // The return went to the sale's own place, so its lines take the sold lines' batches.
        const Document ret = storedReturn(sale, sale.place, returnHeader, returnRows, &failure);
        if (!failure.isEmpty())
            m_stepFailure = failure;
        m_docs << ret;
    }
    return reversalWrote || returnWrote ? Outcome::Applied : Outcome::Refused;
}

// Two clerks audit two waiting returns of one sold line at the same moment,
// each on a connection of their own. Half the time the second return is one
// a set kept from older versions holds (saved beyond what the line had left
// beside the first): then its audit, which writes second, is refused inside
// its transaction and it is deleted; otherwise both stand.
inline Outcome Run::twoClerksAuditTwoReturns() {
    // A candidate line of a waiting return, with the sold line it takes from and its quantity.
    struct Pick {
        QString returnId;
        qint64 soldLine = 0;
        double quantity = 0;
    };
    QList<Pick> picks;
    for (const Document& d : m_docs) {
        if (d.kind != DocKind::SaleReturn || d.reversed || d.audited)
            continue;
        const Document* sale = saleOf(d);
        if (!sale || sale->reversed)
            continue;
        for (const Line& l : d.lines) {
            int ownLines = 0;
            for (const Line& other : d.lines)
                ownLines += other.soldLine == l.soldLine ? 1 : 0;
            // No other waiting return of the line: the two audits decide alone.
            bool othersWait = false;
            for (const Document& o : m_docs)
                if (o.kind == DocKind::SaleReturn && !o.reversed && !o.audited && o.id != d.id)
                    for (const Line& ol : o.lines)
                        othersWait = othersWait || ol.soldLine == l.soldLine;
            // The line must point at a sold line, be its return's only line for that sold line,
            // and hold at least one piece.
            if (l.soldLine > 0 && ownLines == 1 && !othersWait && l.quantity >= 1)
                picks << Pick{d.id, l.soldLine, l.quantity};
        }
    }
    if (picks.isEmpty())
        return Outcome::Skipped;
    const Pick pick_ = picks[pick(int(picks.size()))];
    const Document* a = nullptr;
    for (const Document& d : m_docs)
        if (d.id == pick_.returnId && d.kind == DocKind::SaleReturn)
            a = &d;
    const Document sale = *saleOf(*a);
    // Sold lines hold negative quantities: -5 gives sold 5.
    double sold = 0;
    for (const Line& l : sale.lines)
        if (l.rowId == pick_.soldLine)
            sold = -l.quantity;
    double audited = 0;
    for (const Document& d : m_docs)
        if (d.kind == DocKind::SaleReturn && !d.reversed && d.audited)
            for (const Line& l : d.lines)
                if (l.soldLine == pick_.soldLine)
                    audited += l.quantity;
    // What the sold line has left beside audited returns and the picked one. For example, sold 5,
    // audited 1 and picked 2 give room 2. The 1e-9 absorbs rounding.
    const double room = sold - audited - pick_.quantity;
    if (sold < 1 || room < -1e-9)
        return Outcome::Skipped;
    // When room is below 1 no whole piece fits, so the new return must go beyond it.
    const bool beyond = room < 1 || chance(50);
    // Going beyond takes one piece more than room, so room 2 gives 3. Otherwise the quantity is 1
    // plus pick(int(room)).
    const double quantity = beyond ? std::floor(room + 1e-9) + 1 : 1 + pick(int(room + 1e-9));

    // The second return, through the return window.
    TfrmSaleBackBill& window = *m_returnWindow;
    window.NewBill();
    if (!prepareSalesWindow(window, sale.client, sale.place))
        return Outcome::Skipped;
    if (auto* accounts = window.findChild<QComboBox*>(S("pedtDirect"));
        accounts && accounts->count() > 0)
        accounts->setCurrentIndex(0);
    if (!window.document().drawSale(sale.id, sale.number))
        return Outcome::Skipped;
    window.RefreshLines();
    const QList<StoreDuctRecord> drawn = window.document().lines.rows();
    int kept = -1;
    // Going from the last row down keeps the indices of rows not yet visited. The row kept is the
    // last one drawn for the sold line; every other row is deleted.
    for (int row = int(drawn.size()) - 1; row >= 0; --row) {
        if (drawn[row].PriorSubID.toLongLong() == pick_.soldLine && kept < 0) {
            kept = row;
            continue;
        }
        window.DeleteLine(row);
    }
    if (kept < 0)
        return Outcome::Skipped;
    const QList<StoreDuctRecord> left = window.document().lines.rows();
    if (left.size() != 1)
        return Outcome::Skipped;
    tagSaleSub changed = SaleLineOf(left[0]);
    // Cost and total are worked out again from the new quantity.
    changed.Quantity = Money::fromDouble(quantity);
    changed.CostMoney = SaleLineCost(changed);
    changed.TotMoney = SaleLineTotal(changed);
    if (!window.ChangeLine(0, changed))
        return Outcome::Skipped;
    m_current +=
        S(" (%1 and a return of %2 of sold line %3%4)")
            .arg(a->number, number(quantity))
            .arg(pick_.soldLine)
            .arg(beyond ? S(", kept from an older version beyond what is left") : QString());
    // Older versions let a return be saved beyond what the line had left
    // beside the waiting ones: as if the line had sold far more.
    const QString widen = S("UPDATE TabStoreDuct SET BackNum = COALESCE(BackNum, 0) + ? WHERE "
                            "ID = ?");
    // BackNum is lowered by 1000 only for the save, and is raised back afterwards whether or not
    // the save succeeded.
    if (beyond && !m_dm.ExecSql(widen, {-1000, pick_.soldLine})) {
        m_stepFailure = S("the sold line cannot be widened");
        return Outcome::Skipped;
    }
    const bool saved = window.Save();
    if (beyond && !m_dm.ExecSql(widen, {1000, pick_.soldLine}))
        m_stepFailure = S("the sold line cannot be narrowed again");
    // A refused save gets a fresh return window. It counts as a failure only when the quantity
    // stayed within room.
    if (!saved) {
        renewReturnWindow();
        if (!beyond)
            m_stepFailure = S("a return within what its sold line has left was refused");
        return Outcome::Refused;
    }
    QString failure;
    const Document b = storedReturn(sale, sale.place, window.document().header,
                                    window.document().lines.records(), &failure);
    if (!failure.isEmpty())
        m_stepFailure = failure;
    m_docs << b;
    a = nullptr; // m_docs may have moved

    // The two audits at once, in either order; the return kept from an
    // older version audits second, so the one refused can go again: what
    // it gives back beside the first one's audit counts nowhere yet.
    const bool aFirst = beyond || chance(50);
    auto indexOf = [this](const QString& id) {
        for (int i = 0; i < int(m_docs.size()); ++i)
            if (m_docs[i].kind == DocKind::SaleReturn && m_docs[i].id == id)
                return i;
        return -1;
    };
    const Document firstDoc = m_docs[indexOf(aFirst ? pick_.returnId : b.id)];
    const Document secondDoc = m_docs[indexOf(aFirst ? b.id : pick_.returnId)];
    Clerk firstClerk;
    std::optional<DocumentAction> firstAudit = clerkAudit(m_dm, firstDoc, {}, true, firstClerk);
    // A missing check counts as passed, and a present one must pass.
    if (!firstAudit || (firstAudit->check && !firstAudit->check())) {
        m_stepFailure = S("the first clerk could not load or check a waiting return");
        return Outcome::Refused;
    }
    std::promise<bool> checked;
    std::promise<void> go;
    std::shared_future<void> told = go.get_future().share();
    bool secondWrote = false;
    std::thread second([&, told] {
        TdmPublic dm;
        Clerk clerk;
        std::optional<DocumentAction> action;
        if (dm.acnDB.open(m_params))
            action = clerkAudit(dm, secondDoc, {}, true, clerk);
        const bool passed = action && (!action->check || action->check());
        checked.set_value(passed);
        if (!passed)
            return;
        told.wait();
        TransactionGuard guard(dm.acnDB);
        secondWrote = guard.begun() && action->write() && guard.commit();
        if (!secondWrote)
            guard.rollback();
    });
    // The first clerk writes even if the second clerk's check failed. In that case go releases a
    // thread that has already returned.
    const bool secondPassed = checked.get_future().get();
    bool firstWrote = false;
    {
        TransactionGuard guard(m_dm.acnDB);
        firstWrote = guard.begun() && firstAudit->write();
        go.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        firstWrote = firstWrote && guard.commit();
        if (!firstWrote)
            guard.rollback();
    }
    second.join();
    // Expected results: the first audit always stands; when going beyond, the second audit is
    // refused; otherwise both stand.
    if (!secondPassed)
        m_stepFailure = S("the second clerk could not load or check a waiting return");
    else if (!firstWrote)
        m_stepFailure = S("the first of two audits of returns of one sold line was refused");
    else if (beyond && secondWrote)
        m_stepFailure = S("two returns of one sold line were audited beyond what it sold");
    else if (!beyond && !secondWrote)
        m_stepFailure = S("two returns within what their sold line sold were not both audited");
    if (firstWrote)
        m_docs[indexOf(firstDoc.id)].audited = true;
    if (secondWrote)
        m_docs[indexOf(secondDoc.id)].audited = true;
    // The return refused stays waiting beyond what its line has left: it goes.
    if (firstWrote && !secondWrote && beyond) {
        SaleBackDocument refused(m_dm);
        if (!refused.loadById(secondDoc.id) ||
            !runAction(m_dm, [&](DocumentController&) { return refused.deleteAction({}); }))
            m_stepFailure = S("the return refused at its audit cannot be deleted");
        else
            m_docs.removeAt(indexOf(secondDoc.id));
    }
    return Outcome::Applied;
}

// Expected unit cost of each material. A new bill uses tabProduct's listed CostPrice. A kept
// stored bill uses the price of its first stored row of the product. Otherwise the average value
// of the product's stock without the bill's rows is used, or the listed price.
inline std::map<qint64, Money> Run::productionPrices(const ProduceDocument& bill,
                                                     const Document& doc, bool isNew) {
    std::map<qint64, Money> prices;
    // A stored bill of the same product and quantity keeps what it took.
    const bool keeps = !isNew && bill.quantity() == std::optional<int>(bill.header.SavedQuantity);
    // serial is used only for a stored bill.
    const qint64 serial = isNew ? 0 : wholeNoOf(doc).toLongLong();
    for (const ProduceMaterial& m : bill.materials) {
        const qint64 product = m.ProductId.toLongLong();
        const Money listed = TestRows::moneyOf(
            m_dm, S("SELECT COALESCE(CostPrice, 0) FROM tabProduct WHERE ID = ?"), {product});
        if (isNew) {
            prices[product] = listed;
        } else if (keeps) {
            prices[product] = TestRows::moneyOf(m_dm,
                                                S("SELECT CostPrice FROM TabStoreDuct WHERE "
                                                  "WholeNo = ? AND DuctID = ? ORDER BY ID LIMIT 1"),
                                                {serial, product});
        } else {
            // Taken again: at what the stock without the bill's own rows is
            // worth a piece, or the listed price when there is none.
            DataQuery query(m_dm.acnDB);
            Money value;
            Money quantity;
            // Value sums CostMoney over rows that are not struck and have WinFlag below 12 or
            // equal to 22 or 23. Quantity counts only the rows below 12: value 300 and quantity 12
            // give 25. A failed or empty query leaves both at zero.
            if (TdmPublic::ExecQuery(
                    query,
                    S("SELECT COALESCE(SUM(CostMoney), 0), COALESCE(SUM(CASE WHEN WinFlag < 12 "
                      "THEN SNumber ELSE 0 END), 0) FROM TabStoreDuct WHERE DuctID = ? AND "
                      "COALESCE(StrikeFlag, 0) = 0 AND (WinFlag < 12 OR WinFlag IN (22, 23)) "
                      "AND COALESCE(WholeNo, 0) <> ?"),
                    {product, serial}, 1) &&
                !query.eof()) {
                value = query.money(0);
                quantity = query.money(1);
            }
            // A quantity of zero or less, or a failed division, falls back to the listed price.
            prices[product] =
                quantity > Money() ? value.dividedBy(quantity).value_or(listed) : listed;
        }
    }
    return prices;
}

// Each stored material row's CostPrice must equal its map entry. The head product's price must
// equal the materials' total cost divided by the head quantity.
inline void Run::checkProductionPrices(const ProduceDocument& bill,
                                       const std::map<qint64, Money>& prices) {
    const qint64 head = bill.header.ProductId.toLongLong();
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT DuctID, CostPrice, SNumber FROM TabStoreDuct WHERE "
                                "WholeNo = ? AND COALESCE(StrikeFlag, 0) = 0 ORDER BY ID"),
                              {bill.header.WholeNo.toLongLong()}, 1)) {
        m_stepFailure = S("the production bill's rows cannot be read");
        return;
    }
    std::map<qint64, double> moved;
    Money headPrice;
    QStringList wrong;
    for (; !query.eof(); query.next()) {
        const qint64 product = query.int64(0);
        // Absolute values are summed per product, so signed rows all count as moved pieces.
        moved[product] += std::fabs(query.money(2).toDouble());
        if (product == head) {
            // When the head product has several rows, the last one read gives headPrice.
            headPrice = query.money(1);
            continue;
        }
        const auto want = prices.find(product);
        if (want == prices.end() || want->second != query.money(1))
            wrong << S("material %1 at %2, not %3")
                         .arg(product)
                         .arg(query.money(1).toString(4),
                              want == prices.end() ? S("-") : want->second.toString(4));
    }
    Money total;
    // Materials moved 2 at 10 and 3 at 4 give a total of 32; a head quantity of 4 then gives a
    // unit of 8. A product in the map that moved nothing adds zero.
    for (const auto& [product, price] : prices)
        total += price.times(moved[product]);
    // If the head moved nothing, the division yields nothing and the unit is zero.
    const Money unit = total.dividedBy(Money::fromDouble(moved[head])).value_or(Money());
    if (headPrice != unit)
        wrong
            << S("product %1 at %2, not %3").arg(head).arg(headPrice.toString(4), unit.toString(4));
    // Every mismatch is joined into a single failure message.
    if (!wrong.isEmpty())
        m_stepFailure = S("the production bill %1 priced its rows wrong: %2")
                            .arg(bill.header.WorkNo, wrong.join(S("; ")));
}

} // namespace LedgerModel
