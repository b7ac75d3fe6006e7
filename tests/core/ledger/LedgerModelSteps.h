/*
 * Drives a randomized model test of the stock and sales ledger. setUp empties the ledger tables,
 * seeds products, clients, cash and orders, and opens the main and sales windows; each call of
 * step then draws one weighted step kind from StepKinds and runs its member function. Each step
 * acts through the document classes, windows and journal a clerk would use, and when it succeeds
 * it records what it did in the model (m_docs, m_orders), so step can compare the database with
 * the model and check invariants. A step answers Applied, Refused or Skipped: a refused step must
 * leave the ledger tables unchanged, and a skipped one is retried with another draw. Failures a
 * step sees but cannot return go into m_stepFailure, which step reports after logging.
 */
#pragma once

#include "core/ledger/LedgerModel.h"
#include "core/ledger/LedgerModelRaces.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/MasterdataWindows.h"

#include <QCheckBox>
#include <QDate>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

// The generator's steps and the set-up they stand on (see LedgerModel.h).
namespace LedgerModel {

// The table of step kinds: a new kind of step is one row here and one
// member function.
inline const QList<Run::StepKind>& Run::StepKinds() {
    // Built once and shared by every run. step walks the rows in this order, so a roll falls on
    // the first row whose weight is more than what is left of the roll. With every row at its
    // written weight the weights add up to 155: a roll of 20 passes the first row (14), leaves 6,
    // and lands on the second row, a new outgoing document. A row's fourth field names the mend it
    // waits for and its fifth the outcome unproven demands; rows that give neither leave them at
    // StepKind's defaults.
    static const QList<StepKind> kinds{
        {"new incoming document", 14, &Run::newIncoming},
        {"new outgoing document", 10, &Run::newOutgoing},
        {"new transfer", 4, &Run::newTransfer},
        {"change stock document", 10, &Run::changeStockDoc},
        {"delete stock document", 4, &Run::deleteStockDoc},
        {"audit or withdraw stock document", 10, &Run::auditStockDoc},
        {"two clerks audit one document", 3, &Run::twoClerksAudit},
        {"new sales bill", 8, &Run::newSaleBill},
        {"change sales bill", 6, &Run::changeSaleBill},
        {"delete sales bill", 2, &Run::deleteSaleBill},
        {"audit or withdraw sales bill", 7, &Run::auditSaleBill},
        {"new assembly or dismantling", 5, &Run::newAssembly},
        {"change assembly", 4, &Run::changeAssembly},
        {"delete assembly", 2, &Run::deleteAssembly},
        {"new production or dismantling", 3, &Run::newProduction},
        {"change production", 4, &Run::changeProduction},
        {"production bill saved again after its materials changed", 2,
         &Run::changeMaterialsThenProduction, Mend::Counts},
        {"new stock count", 3, &Run::newCount},
        {"audit or withdraw stock count", 3, &Run::auditCount},
        {"delete stock count", 1, &Run::deleteCount},
        {"new purchase return", 3, &Run::newPurchaseReturn},
        {"new sales return", 4, &Run::newSaleReturn},
        {"new sales return into the other warehouse", 3, &Run::newSaleReturnElsewhere},
        {"another return of a returned sale", 4, &Run::anotherSaleReturn},
        {"change sales return", 2, &Run::changeSaleReturn},
        {"audit or withdraw sales return", 3, &Run::auditSaleReturn},
        {"delete sales return", 2, &Run::deleteSaleReturn},
        {"new cash sale", 5, &Run::newCashSale},
        {"audit or withdraw cash sale", 4, &Run::auditCashSale},
        {"delete cash sale", 2, &Run::deleteCashSale},
        // The sales-bill window never loads a cash sale: only refused.
        {"cash sale opened in the sales-bill window", 2, &Run::cashSaleInBillWindow, std::nullopt,
         Outcome::Refused},
        {"delete sale from the sales journal", 2, &Run::journalDeleteSale},
        {"reverse document", 5, &Run::reverse},
        {"reverse a sale or goods receipt while a return of it waits", 2,
         &Run::reverseWhileReturnWaits, std::nullopt, Outcome::Refused},
        {"a return saved while its sale is reversed", 2, &Run::returnAgainstReversal},
        {"two clerks audit two returns of one sold line", 2, &Run::twoClerksAuditTwoReturns},
        {"new sales order", 3, &Run::newOrder},
    };
    return kinds;
}

// ------------------------------------------------------------------ set-up

inline bool Run::setUp(QString* failure) {
    // Reports which part of set-up failed, adding the last error text of the shared query qryCom1,
    // and makes setUp return false, so nothing after it runs.
    auto fail = [&](const QString& what) {
        *failure = what + S(": ") + m_dm.qryCom1.lastErrorText();
        return false;
    };
    // A fresh recorder for each run; step clears it before every attempt and joins its texts into
    // the step's log line.
    m_prompt = std::make_unique<RecordingPrompt>();
    // Every table a step writes into: a run starts from nothing, whatever
    // an earlier run (another seed) left.
    if (!TestRows::clearTables(
            m_dm,
            {"tabComeIn",        "tabComeInSub",     "TabStoreDuct",     "tabStorage",
             "tabSales",         "tabSaleSub",       "tabSaleBack",      "tabSaleBackSub",
             "tabComeInBack",    "TabComeInBackSub", "tabCheck",         "TabSubCheck",
             "tabAssemble",      "tabRecProduct",    "TabOutOrder",      "TabOutOrderSub",
             "TabOperRecord",    "TabStrike",        "tabProduct",       "tabDuctValue",
             "tabMonthQuantity", "TabStoreCost",     "TabWork",          "TabWorkProduct",
             "TabInvoiceManage", "TabMoney",         "tabRemain",        "tabRemainMonth",
             "tabReceive",       "tabReceiveSub",    "TabGroupMaterial", "TabGroupMaterielGroup",
             "TabWorkProcedure"}))
        return fail(S("clearing the tables"));
    // Each listed counter is reset, so the document numbers a run is given do not depend on
    // earlier runs.
    for (int counter : {1, 2, 6, 9, 10, 12, 13, 27})
        TestRows::resetCounter(m_dm, counter);
    // One cost per product, by position. The loop reads costs[i] for every index of Products, so
    // Products may hold at most three entries; m_cost keeps the same values as each product's
    // starting cost.
    const char* costs[] = {"5", "6", "7"};
    for (int i = 0; i < int(Products.size()); ++i) {
        if (!LedgerFixture::addProduct(m_dm, int(Products[i]), S("商品%1").arg(Products[i]), 1.0,
                                       LedgerFixture::money(costs[i])))
            return fail(S("adding a product"));
        m_cost[Products[i]] = LedgerFixture::money(costs[i]);
    }
    // Every product sells at 10, the same unit price saleLine puts on each sales line.
    m_dm.ExecSql(S("UPDATE tabProduct SET SellPrice = 10"));
    // Only clients with ID 1 and 2 stay before the clients of Clients are inserted with the IDs
    // the list gives.
    m_dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2"));
    for (qint64 client : Clients)
        if (!m_dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                            "CreditDegree, ClGrdID) VALUES (?, ?, ?, 0, 100000000, 'A')"),
                          {client, S("C%1").arg(client), S("客户%1").arg(client)}))
            return fail(S("adding a client"));
    // A cash account is added only when tabBank is empty; existing accounts are used as they are.
    if (TestRows::count(m_dm, S("SELECT COUNT(*) FROM tabBank")) == 0 &&
        !m_dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')")))
        return fail(S("adding the cash account"));
    // Cash enough for every refund: a return is refused for its quantities.
    if (!m_dm.ExecSql(S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag) SELECT "
                        "ID, ?, '期初', 1000000, 0 FROM tabBank"),
                      {QDate::currentDate()}))
        return fail(S("putting cash into the accounts"));
    // Every dialog a step opens (shortage lists, batch pickers) is closed
    // unanswered: the step then goes on, or is refused, as the user's Cancel makes it.
    ModalRunner::setInterceptor([this](QDialog& dialog) {
        // The class name of each intercepted dialog is kept so the step's log line can name the
        // dialogs it closed; step empties the list before every attempt.
        m_dialogs << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    if (!SeedDataFolder(AppFolder()))
        return fail(S("seeding the data folder"));
    RegisterMasterdataWindows();
    LoadDisplayFormats();
    // The main window is built and shown before the sales windows; the journal step later opens
    // tabs from it, and tearDown closes its children.
    m_main = std::make_unique<TfrmMain>();
    m_main->FormShow();
    m_main->PowerList = {S("402"), S("406"), S("418")};
    // One window of each sales kind lives through the whole run. A step whose save is refused
    // replaces its window through these renew functions.
    renewSaleWindow();
    renewCashWindow();
    renewReturnWindow();
    // Two orders for each entry of Clients, 2 × Clients.size() in all. newOrder picks each order's
    // client itself with randomClient, and a refused insert stops setUp.
    for (qint64 client : Clients)
        for (int i = 0; i < 2; ++i)
            if (newOrder() != Outcome::Applied)
                return fail(S("adding an order of client %1").arg(client));
    return true;
}

// Releases things in a fixed order: the sales windows, then the main window after closing its
// child windows, then the interceptor, so a dialog raised while closing is still rejected, and the
// prompt recorder last.
inline void Run::tearDown() {
    m_saleWindow.reset();
    m_cashWindow.reset();
    m_returnWindow.reset();
    // m_main is null when setUp failed before building it, so tearDown may follow any failed
    // setUp.
    if (m_main) {
        m_main->CloseAllChild(true);
        m_main.reset();
    }
    // An empty interceptor takes the place of the recording one.
    ModalRunner::setInterceptor({});
    m_prompt.reset();
}

// Replaces the sales-bill window with a new one, destroying the old one together with whatever a
// refused save left in it, and shows it at a fixed size.
inline void Run::renewSaleWindow() {
    m_saleWindow = std::make_unique<TfrmSaleBill>();
    m_saleWindow->resize(1100, 600);
    m_saleWindow->show();
}

// As renewSaleWindow, for the cash-sale window.
inline void Run::renewCashWindow() {
    m_cashWindow = std::make_unique<TfrmCurSaleBill>();
    m_cashWindow->resize(1100, 600);
    m_cashWindow->show();
}

// As renewSaleWindow, for the sales-return window.
inline void Run::renewReturnWindow() {
    m_returnWindow = std::make_unique<TfrmSaleBackBill>();
    m_returnWindow->resize(1100, 600);
    m_returnWindow->show();
}

// ------------------------------------------------------------------ the step

// Applied and refused steps per kind, "kind applied/refused", for a run's report.
inline QStringList tally(const QMap<QString, QPair<int, int>>& outcomes) {
    QStringList lines;
    // QMap iterates in key order, so the lines come sorted by kind name. first is the applied
    // count, second the refused count.
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
        lines << QStringLiteral("%1 %2/%3").arg(it.key()).arg(it->first).arg(it->second);
    return lines;
}

// The kinds a run never showed as their row says it must (applied, or for a
// kind only a refusal answers, refused); kinds left out of the run aside.
inline QStringList unproven(const QMap<QString, QPair<int, int>>& outcomes);

// The weight of a step kind in this run: SALES_MODEL_SKIP names kinds
// (comma-separated) to leave out while a fault is being looked into.
inline int weightOf(const char* name, int weight) {
    // Read once, at the first call, for the whole process, so changing the variable later has no
    // effect. Names are compared whole and untrimmed: "a,b" skips both kinds, but "a, b" looks for
    // " b".
    static const QStringList skipped =
        qEnvironmentVariable("SALES_MODEL_SKIP").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return skipped.contains(QString::fromUtf8(name)) ? 0 : weight;
}

// A kind that waits for a mend not yet in weighs nothing.
inline int weightOf(const Run::StepKind& kind) {
    // A kind skipped by name weighs nothing too; either way step never draws it and unproven
    // leaves it out.
    return kind.awaits && !mended(*kind.awaits) ? 0 : weightOf(kind.name, kind.weight);
}

// Looks at every kind step can draw, using the same weightOf, and names those whose expected
// outcome never came up. A kind seen 3 times applied and never refused passes when it proves
// Applied, and is listed as "(never refused)" when it proves Refused.
inline QStringList unproven(const QMap<QString, QPair<int, int>>& outcomes) {
    QStringList missing;
    for (const Run::StepKind& kind : Run::StepKinds()) {
        if (weightOf(kind) == 0)
            continue;
        // value() gives (0, 0) for a kind that was never logged.
        const QPair<int, int> seen = outcomes.value(QString::fromUtf8(kind.name));
        const bool applied = kind.proves == Outcome::Applied;
        if ((applied ? seen.first : seen.second) == 0)
            missing << QStringLiteral("%1 (never %2)")
                           .arg(QString::fromUtf8(kind.name),
                                applied ? QStringLiteral("applied") : QStringLiteral("refused"));
    }
    return missing;
}

inline bool Run::step(QString* failure) {
    // The total of the current weights; each roll falls between 0 and total − 1.
    int total = 0;
    for (const StepKind& kind : StepKinds())
        total += weightOf(kind);
    Outcome outcome = Outcome::Skipped;
    const StepKind* chosen = nullptr;
    QStringList before;
    // Up to 20 draws: a step that finds nothing to act on answers Skipped, and another kind is
    // drawn. Each attempt starts from cleared per-step state and a fresh snapshot, so only the
    // last attempt's output is judged.
    for (int attempt = 0; attempt < 20 && outcome == Outcome::Skipped; ++attempt) {
        int roll = pick(total);
        for (const StepKind& kind : StepKinds()) {
            const int weight = weightOf(kind);
            // The first row whose weight is more than what is left of the roll. Rows of weight 0
            // are always passed over, since no roll is below 0.
            if (roll < weight) {
                chosen = &kind;
                break;
            }
            roll -= weight;
        }
        m_current = QString::fromUtf8(chosen->name);
        m_costChoices.clear();
        m_prompt->clear();
        m_dialogs.clear();
        m_stepFailure.clear();
        // Taken just before the step runs, for the check that a refused step left the ledger
        // tables as they were.
        before = ledgerSnapshot();
        // Calls the chosen row's member function on this run.
        outcome = (this->*(chosen->run))();
    }
    // Every call counts, including one skipped 20 times, so step numbers in the log can jump.
    ++m_steps;
    // Twenty skips in a row pass with no log line and no checks.
    if (outcome == Outcome::Skipped)
        return true;
    const QString name = QString::fromUtf8(chosen->name);
    // operator[] starts a kind at (0, 0) the first time it is seen; first counts applied steps,
    // second refused ones.
    QPair<int, int>& tally = m_outcomes[name];
    (outcome == Outcome::Applied ? tally.first : tally.second) += 1;
    // The texts the step's prompts showed, and the class names of the dialogs it closed, go into
    // the same log line.
    QString said = m_prompt->texts().join(S(" | "));
    if (!m_dialogs.isEmpty())
        said += S(" [closed %1]").arg(m_dialogs.join(S(", ")));
    m_log << S("%1: %2 (%3)%4")
                 .arg(m_steps)
                 .arg(m_current, outcome == Outcome::Applied ? S("applied") : S("refused"),
                      said.isEmpty() ? QString() : S(" said: ") + said);
    // SALES_MODEL_TRACE prints every step as it is logged.
    static const bool trace = qEnvironmentVariableIsSet("SALES_MODEL_TRACE");
    if (trace)
        std::fprintf(stderr, "%s\n", qPrintable(m_log.last()));
    // The log keeps the 12 latest lines; older ones drop off the front.
    if (m_log.size() > 12)
        m_log.removeFirst();
    // A failure a step recorded is checked before anything else, and it is reported even when the
    // step was applied.
    if (!m_stepFailure.isEmpty()) {
        *failure = m_stepFailure;
        return false;
    }
    // A refused step must leave every ledger table just as the snapshot before it found them.
    if (outcome == Outcome::Refused && ledgerSnapshot() != before) {
        *failure = S("a refused step changed the ledger tables");
        return false;
    }
    // Only an applied step changes the model, so only then is the database compared with it.
    if (outcome == Outcome::Applied && !compareWithModel(failure))
        return false;
    // The invariants are checked after every logged step that got past the checks above, refused
    // steps included.
    return checkInvariants(failure);
}

// ------------------------------------------------------------- generator help

inline Document* Run::randomDoc(const std::function<bool(const Document&)>& fits) {
    // Indices are gathered first. The returned pointer points into m_docs and stays valid only
    // while m_docs is not added to or removed from; the steps add or remove their own document
    // after their last use of such a pointer.
    QList<int> candidates;
    for (int i = 0; i < int(m_docs.size()); ++i)
        if (fits(m_docs[i]))
            candidates << i;
    // nullptr when no document fits; every caller then answers Skipped.
    if (candidates.isEmpty())
        return nullptr;
    return &m_docs[candidates[pick(int(candidates.size()))]];
}

inline bool Run::drawLine(qint64 place, qint64 product, Line* line) {
    const Expected e = expected();
    QList<std::pair<qint64, BatchState>> batches;
    // Not on goods a return gave back to a batch before its audit: the batch
    // rebuild caps a batch's issued count at what it brought in, so issuing
    // them would leave the batch and the stock on hand apart at the next
    // rebuild (a count's audit).
    // Once both mends are in, the rebuild's rule covers them: drawn on too.
    const bool onGivenBack = mended(Mend::Returns) && mended(Mend::Counts);
    // A batch qualifies when it is in this place, is of the product asked for (0 takes any), still
    // holds a quantity, and has nothing given back before an audit (pending < 0), unless both
    // mends are in.
    for (const auto& [id, batch] : e.batches)
        if (batch.place == place && (product == 0 || batch.product == product) &&
            batch.quantity > 0 && (batch.pending >= 0 || onGivenBack))
            batches.append({id, batch});
    if (batches.isEmpty())
        return false;
    // Often on the batch a return opened in another warehouse, when there is one.
    QList<std::pair<qint64, BatchState>> returned;
    for (const auto& batch : batches)
        if (batch.second.returnRow)
            returned << batch;
    // When a batch opened by a return qualifies, half the draws use only those batches and the
    // rest use any qualifying batch.
    if (!returned.isEmpty() && chance(50))
        batches = returned;
    const auto& [id, batch] = batches[pick(int(batches.size()))];
    // What the model says the batch has free: quantity − issued − pending.
    const double free = batch.quantity - batch.issued - batch.pending;
    line->product = batch.product;
    line->batch = id;
    // Issues 1 to free + 2, so some draws ask for more than the batch has and their save must be
    // refused. With free = 2, pick(5) gives 0 to 4 and the line issues 1 to 5; with free at −2 or
    // below, only 1 is issued. The quantity is negative, as for every issuing line in the model.
    line->quantity = -double(1 + pick(std::max(1, int(free) + 3)));
    return true;
}

inline std::optional<Order> Run::freeOrder(qint64 client) {
    QList<Order> free;
    // An order counts as drawn while any document in the model names it, reversed ones included;
    // deleting that document frees the order again.
    for (const Order& order : m_orders) {
        if (order.client != client)
            continue;
        bool drawn = false;
        for (const Document& doc : m_docs)
            drawn = drawn || doc.order == order.id;
        if (!drawn)
            free << order;
    }
    // nullopt when the client has no free order; both callers then type lines instead.
    if (free.isEmpty())
        return std::nullopt;
    return free[pick(int(free.size()))];
}

inline QString Run::wholeNoOf(const Document& doc) {
    // rowOf gives the table and key column of the document's kind, and the id is bound as a
    // number.
    const DocKindRow& row = rowOf(doc.kind);
    return TestRows::scalar(m_dm,
                            S("SELECT WholeNo FROM %1 WHERE %2 = ?")
                                .arg(QString::fromLatin1(row.table), QString::fromLatin1(row.key)),
                            {doc.id.toLongLong()})
        .toString();
}

inline bool Run::auditFlagOf(const Document& doc, bool* flag) {
    const DocKindRow& row = rowOf(doc.kind);
    const QVariant value =
        TestRows::scalar(m_dm,
                         S("SELECT COALESCE(AuditFlag, 0) FROM %1 WHERE %2 = ?")
                             .arg(QString::fromLatin1(row.table), QString::fromLatin1(row.key)),
                         {doc.id.toLongLong()});
    // An invalid value means no row answered, which the callers treat as refused. A NULL flag
    // reads as 0, and only 1 counts as audited.
    if (!value.isValid())
        return false;
    *flag = value.toInt() == 1;
    return true;
}

inline bool Run::exists(const Document& doc) {
    const DocKindRow& row = rowOf(doc.kind);
    // True while a row with the document's key remains. The delete steps use it to tell an applied
    // delete from a refused one, since they read no result from the window.
    return TestRows::count(m_dm,
                           S("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                               .arg(QString::fromLatin1(row.table), QString::fromLatin1(row.key)),
                           {doc.id.toLongLong()}) > 0;
}

// Gives the model's lines the rows the save stored, matched by product,
// quantity and batch; a line without its row is a failure.
inline bool Run::takeStockRows(Document& doc, const StoreDuctRecordList& stored, QString* failure) {
    // Rows marked deleted in the record list are left out: only LineState values ordered below
    // Deleted count as stored.
    QList<StoreDuctRecord> rows;
    for (const StoreDuctRecord& r : stored)
        if (r.EditState < LineState::Deleted)
            rows << r;
    // A count mismatch fails at once, before any matching; for example, a bill that stored 2 rows
    // for a model of 3 lines.
    if (rows.size() != doc.lines.size()) {
        *failure = S("the %1 stored %2 lines, the model has %3")
                       .arg(QString::fromUtf8(rowOf(doc.kind).name))
                       .arg(rows.size())
                       .arg(doc.lines.size());
        return false;
    }
    // Rows already given to a line, so two equal lines (same product, quantity and batch) take two
    // different rows, in stored order.
    std::set<int> taken;
    for (Line& line : doc.lines) {
        int found = -1;
        for (int i = 0; i < int(rows.size()) && found < 0; ++i) {
            const StoreDuctRecord& r = rows[i];
            // An empty batrefID stands for no batch, as −1 does in the model.
            const qint64 batch = r.batrefID.isEmpty() ? -1 : r.batrefID.toLongLong();
            // A line that already knows its row id must find exactly that row; a new line (rowId
            // 0) takes the first free row that agrees on product, quantity and batch.
            if (!taken.count(i) && r.Ductid.toLongLong() == line.product &&
                same(r.Snumber, line.quantity) && batch == line.batch &&
                (line.rowId == 0 || r.ID.toLongLong() == line.rowId))
                found = i;
        }
        if (found < 0) {
            *failure = S("the %1 did not store its line of %2 x product %3 on batch %4")
                           .arg(QString::fromUtf8(rowOf(doc.kind).name), number(line.quantity))
                           .arg(line.product)
                           .arg(line.batch);
            return false;
        }
        taken.insert(found);
        // Later steps find the line by this id: a return's soldLine, the sort that puts model
        // lines in window order, and a returned row's own batch.
        line.rowId = rows[found].ID.toLongLong();
    }
    return true;
}

// A transfer's arriving rows, one per line, by product and quantity.
inline bool Run::takeTransferRows(Document& doc, const QString& wholeNo) {
    DataQuery query(m_dm.acnDB);
    // The shared WholeNo ties the arriving rows to the bill; the leaving rows carry negative
    // quantities and are left out by SNumber > 0. A failed query returns false with the lines
    // untouched.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, DuctID, SNumber FROM TabStoreDuct WHERE WholeNo = ? "
                                "AND SNumber > 0 ORDER BY ID"),
                              {wholeNo.toLongLong()}, 1))
        return false;
    QList<std::tuple<qint64, qint64, double>> rows;
    for (; !query.eof(); query.next())
        rows.append({query.int64(0), query.int64(1), query.money(2).toDouble()});
    for (Line& line : doc.lines) {
        // Reset first, so a line that finds no match stays at 0 and fails below.
        line.targetRowId = 0;
        for (int i = 0; i < int(rows.size()); ++i) {
            // A line leaves with a negative quantity and arrives with its opposite, so a line of
            // −3 matches an arriving row of 3 of the same product. The batch is not compared.
            if (std::get<1>(rows[i]) == line.product &&
                same(std::get<2>(rows[i]), -line.quantity)) {
                line.targetRowId = std::get<0>(rows[i]);
                // A matched row is removed, so two equal lines need two arriving rows.
                rows.removeAt(i);
                break;
            }
        }
        if (line.targetRowId == 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------- stock documents

inline tagComeInSub Run::stockLine(qint64 product, double quantity, qint64 batch) const {
    // A stock-bill line for a model line, with product number and name in the same patterns setUp
    // and newProduction use.
    tagComeInSub l;
    l.ProductID = QString::number(product);
    l.ProductNO = S("P%1").arg(product);
    l.ProductName = S("商品%1").arg(product);
    l.CUnit = S("个");
    // The bill keeps quantities positive and the kind's sign gives the direction, so −3 and 3 both
    // write 3.
    l.Quantity = std::fabs(quantity);
    // Price is 3 + product % 5, so product 7 gets 5; with a tax rate of 0, ComeInLineAmount gives
    // the amount.
    l.Price = Money::fromInt(3 + product % 5);
    l.Money = ComeInLineAmount(l.Price, l.Quantity, 0);
    l.cBatch = S("B%1").arg(product);
    l.ValidDate = S("2030-12-31");
    l.batrefID = QString::number(batch);
    return l;
}

inline std::unique_ptr<StockBillDocument> Run::loadStock(const Document& doc, TdmPublic& dm) const {
    const DocKindRow& row = rowOf(doc.kind);
    // Kinds with a document class of their own build it through the row's makeStock; the others
    // use the plain stock bill with the kind's stockKind.
    std::unique_ptr<StockBillDocument> bill =
        row.makeStock ? row.makeStock(dm)
                      : std::make_unique<StockBillDocument>(dm, row.stockKind());
    // nullptr when the stored document cannot be loaded by id; every caller then skips.
    if (!bill->load(BillFind::ById, doc.id))
        return nullptr;
    return bill;
}

inline bool Run::runAction(TdmPublic& dm,
                           const std::function<DocumentAction(DocumentController&)>& make) {
    // make receives the controller because a save action is built against it; the delete and audit
    // actions here ignore it. The result says whether the controller carried the action through.
    DocumentController controller(dm);
    return controller.run(make(controller));
}

// The stock kinds a step of this direction writes.
inline QList<DocKind> stockKindsOf(int sign) {
    // Kinds with a stock kind, built as the plain stock bill, whose sign matches; transfers have a
    // step of their own.
    QList<DocKind> kinds;
    for (const DocKindRow& row : DocKinds())
        if (row.stockKind && !row.makeStock && row.sign == sign && row.kind != DocKind::Transfer)
            kinds << row.kind;
    return kinds;
}

inline Outcome Run::newIncoming() {
    const QList<DocKind> kinds = stockKindsOf(+1);
    Document doc;
    // A kind, a warehouse, and 1 or 2 lines of 1 to 10 units each.
    doc.kind = kinds[pick(int(kinds.size()))];
    doc.place = randomPlace();
    StockBillDocument bill(m_dm, rowOf(doc.kind).stockKind());
    bill.header.PlaceID = QString::number(doc.place);
    bill.clear(QDate::currentDate());
    const int count = 1 + pick(2);
    const Expected e = expected();
    for (int i = 0; i < count; ++i) {
        Line line;
        line.product = randomProduct();
        line.quantity = 1 + pick(10);
        // Materials brought back to the batch they were issued from.
        if (doc.kind == DocKind::MaterialReturn && chance(50)) {
            // Half of the material returns go back to a batch of this warehouse that has issued
            // something, for at most what it issued: a batch that issued 3 takes back 1 to 3.
            QList<std::pair<qint64, BatchState>> issued;
            for (const auto& [id, batch] : e.batches)
                if (batch.place == doc.place && batch.issued > 0)
                    issued.append({id, batch});
            if (!issued.isEmpty()) {
                const auto& [id, batch] = issued[pick(int(issued.size()))];
                line.product = batch.product;
                line.batch = id;
                line.quantity = 1 + pick(int(batch.issued));
            }
        }
        // A line the bill refuses ends the step as refused before anything is saved.
        if (!bill.addLine(stockLine(line.product, line.quantity, line.batch)))
            return Outcome::Refused;
        doc.lines << line;
    }
    m_current += S(" (%1, %2 lines)").arg(QString::fromUtf8(rowOf(doc.kind).name)).arg(count);
    // The controller runs the save with empty options and answers whether it went through.
    if (!runAction(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    // The stored id and number exist only after the save.
    doc.id = bill.header.ComeInID;
    doc.number = bill.header.ComeInNo;
    QString failure;
    // A mismatch between the saved rows and the model does not undo the step: the document is
    // recorded as applied and step reports the failure.
    if (!takeStockRows(doc, bill.lines.records(), &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::newOutgoing() {
    const QList<DocKind> kinds = stockKindsOf(-1);
    Document doc;
    doc.kind = kinds[pick(int(kinds.size()))];
    doc.place = randomPlace();
    StockBillDocument bill(m_dm, rowOf(doc.kind).stockKind());
    bill.header.PlaceID = QString::number(doc.place);
    bill.clear(QDate::currentDate());
    const int count = 1 + pick(2);
    for (int i = 0; i < count; ++i) {
        Line line;
        // No batch with stock in this warehouse leaves nothing to issue; the step is skipped and
        // the bill, never saved, is dropped.
        if (!drawLine(doc.place, 0, &line))
            return Outcome::Skipped;
        if (!bill.addLine(stockLine(line.product, line.quantity, line.batch)))
            return Outcome::Refused;
        doc.lines << line;
    }
    m_current += S(" (%1)").arg(QString::fromUtf8(rowOf(doc.kind).name));
    if (!runAction(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    doc.id = bill.header.ComeInID;
    doc.number = bill.header.ComeInNo;
    QString failure;
    if (!takeStockRows(doc, bill.lines.records(), &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::newTransfer() {
    Document doc;
    doc.kind = DocKind::Transfer;
    doc.place = randomPlace();
    // 3 − place maps warehouse 1 to 2 and 2 to 1.
    doc.target = 3 - doc.place;
    StockBillDocument bill(m_dm, MoveBillKind());
    bill.header.PlaceID = QString::number(doc.place);
    bill.clear(QDate::currentDate());
    // The target warehouse goes in by name through OptType.
    bill.header.OptType = StockBillDocument::PlaceNameOf(m_dm, QString::number(doc.target));
    Line line;
    if (!drawLine(doc.place, 0, &line))
        return Outcome::Skipped;
    if (!bill.addLine(stockLine(line.product, line.quantity, line.batch)))
        return Outcome::Refused;
    doc.lines << line;
    if (!runAction(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    doc.id = bill.header.ComeInID;
    doc.number = bill.header.ComeInNo;
    QString failure;
    // Both the leaving and the arriving rows must match. The first failure's text is kept; if it
    // has none, the arriving rows are named.
    if (!takeStockRows(doc, bill.lines.records(), &failure) ||
        !takeTransferRows(doc, bill.header.WholeNo))
        m_stepFailure =
            failure.isEmpty() ? S("the transfer's arriving rows do not match its lines") : failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::changeStockDoc() {
    // Only stock documents neither audited nor reversed can be edited.
    Document* doc = randomDoc(
        [](const Document& d) { return rowOf(d.kind).stockKind && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    std::unique_ptr<StockBillDocument> bill = loadStock(*doc, m_dm);
    if (!bill)
        return Outcome::Skipped;
    // The window offers the same rows the model holds, in stored order.
    QList<Line> lines = doc->lines;
    // The loaded bill lists its rows in stored order, so sorting by rowId makes an index in lines
    // the same row in the bill.
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.rowId < b.rowId; });
    const int sign = rowOf(doc->kind).sign;
    // 0 changes a quantity, 1 deletes a line, 2 adds one; a bill with no lines always adds, since
    // the first two need a row.
    const int action = pick(3);
    const int row = pick(int(lines.size()));
    if (action == 0 && !lines.isEmpty()) {
        // Another quantity on one line.
        Line& line = lines[row];
        // 1 to |q| + 4 units, with the sign set by the kind: an issuing line of −3 can become −1
        // to −7.
        const double quantity = 1 + pick(int(std::fabs(line.quantity)) + 4);
        tagComeInSub edited = bill->lineOfRow(row);
        edited.Quantity = quantity;
        edited.Money = ComeInLineAmount(edited.Price, quantity, edited.TaxRate);
        // A change the bill refuses ends the step as refused, with nothing saved.
        if (!bill->changeLine(row, edited))
            return Outcome::Refused;
        m_current += S(" (%1 line %2 -> %3)")
                         .arg(QString::fromUtf8(rowOf(doc->kind).name))
                         .arg(line.quantity)
                         .arg(sign * quantity);
        line.quantity = sign * quantity;
    } else if (action == 1 && !lines.isEmpty()) {
        bill->deleteLine(row);
        m_current += S(" (%1 line of %2 deleted)")
                         .arg(QString::fromUtf8(rowOf(doc->kind).name))
                         .arg(lines[row].quantity);
        lines.removeAt(row);
    } else {
        Line line;
        // An incoming kind adds any product, while an issuing one must draw a batch or skip.
        if (sign > 0) {
            line.product = randomProduct();
            line.quantity = 1 + pick(10);
        } else if (!drawLine(doc->place, 0, &line)) {
            return Outcome::Skipped;
        }
        if (!bill->addLine(stockLine(line.product, line.quantity, line.batch)))
            return Outcome::Refused;
        m_current += S(" (%1 line of %2 added)")
                         .arg(QString::fromUtf8(rowOf(doc->kind).name))
                         .arg(line.quantity);
        lines << line;
    }
    // Only after a save does the model take the edited copy of its lines; a refused save leaves
    // the model as it was.
    if (!runAction(m_dm, [&](DocumentController& c) { return bill->saveAction(c, {}); }))
        return Outcome::Refused;
    doc->lines = lines;
    if (doc->kind == DocKind::Transfer)
        for (Line& line : doc->lines)
            line.rowId = 0; // every save writes the transfer's rows again
    QString failure;
    if (!takeStockRows(*doc, bill->lines.records(), &failure))
        m_stepFailure = failure;
    else if (doc->kind == DocKind::Transfer && !takeTransferRows(*doc, wholeNoOf(*doc)))
        m_stepFailure = S("the transfer's arriving rows do not match its lines");
    return Outcome::Applied;
}

inline Outcome Run::deleteStockDoc() {
    // The same documents changeStockDoc may edit.
    Document* doc = randomDoc(
        [](const Document& d) { return rowOf(d.kind).stockKind && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    std::unique_ptr<StockBillDocument> bill = loadStock(*doc, m_dm);
    if (!bill)
        return Outcome::Skipped;
    m_current += S(" (%1 %2)").arg(QString::fromUtf8(rowOf(doc->kind).name), doc->number);
    if (!runAction(m_dm, [&](DocumentController&) { return bill->deleteAction({}); }))
        return Outcome::Refused;
    // The index in m_docs, from the pointer randomDoc gave.
    m_docs.removeAt(doc - m_docs.data());
    return Outcome::Applied;
}

inline Outcome Run::auditStockDoc() {
    Document* doc =
        randomDoc([](const Document& d) { return rowOf(d.kind).stockKind && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    std::unique_ptr<StockBillDocument> bill = loadStock(*doc, m_dm);
    if (!bill)
        return Outcome::Skipped;
    const bool audit = !doc->audited;
    m_current += S(" (%1 %2 %3)")
                     .arg(audit ? S("audit") : S("withdraw"),
                          QString::fromUtf8(rowOf(doc->kind).name), doc->number);
    if (!runAction(m_dm, [&](DocumentController&) { return bill->auditAction(audit, {}); }))
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

inline std::optional<DocumentAction> Run::clerkAudit(TdmPublic& dm, const Document& doc,
                                                     const QString& serial, bool audit,
                                                     Clerk& clerk) const {
    // Counts are loaded by serial (WholeNo), sales by id, and every other stock kind through
    // loadStock; a kind without a stock kind gives nullopt.
    switch (doc.kind) {
    case DocKind::Count:
        // The loaded document goes into the clerk, which the caller keeps for as long as it uses
        // the returned action.
        clerk.count = std::make_unique<CheckBillDocument>(dm);
        if (!clerk.count->loadBySerial(serial.toLongLong()))
            return std::nullopt;
        return clerk.count->auditAction(audit, {});
    case DocKind::SaleBill:
        clerk.sales = std::make_unique<SaleBillDocument>(dm);
        break;
    case DocKind::CashSale:
        clerk.sales = std::make_unique<CurSaleDocument>(dm);
        break;
    case DocKind::SaleReturn:
        clerk.sales = std::make_unique<SaleBackDocument>(dm);
        break;
    default:
        if (!rowOf(doc.kind).stockKind)
            return std::nullopt;
        clerk.stock = loadStock(doc, dm);
        if (!clerk.stock)
            return std::nullopt;
        return clerk.stock->auditAction(audit, {});
    }
    if (!clerk.sales->loadById(doc.id))
        return std::nullopt;
    return clerk.sales->auditAction(audit, {});
}

// Two clerks audit (or withdraw) one document at the same moment, each on a
// connection of their own: both have it on screen and pass the check before
// either writes; the second clerk's write starts while the first one's
// transaction is still open. One of them may change it, never both.
inline Outcome Run::twoClerksAudit() {
    Document* doc = randomDoc([](const Document& d) {
        return !d.reversed && d.kind != DocKind::Assembly && d.kind != DocKind::Production;
    });
    if (!doc)
        return Outcome::Skipped;
    const Document target = *doc;
    const bool audit = !target.audited;
    // A count is found by its WholeNo, read once here so both clerks load the same document.
    const QString serial = target.kind == DocKind::Count ? wholeNoOf(target) : QString();
    Clerk firstClerk;
    std::optional<DocumentAction> first = clerkAudit(m_dm, target, serial, audit, firstClerk);
    if (!first)
        return Outcome::Skipped;
    m_current += S(" (%1 %2 %3)")
                     .arg(audit ? S("audit") : S("withdraw"),
                          QString::fromUtf8(rowOf(target.kind).name), target.number);
    // The first clerk checks on this thread before the second one starts. A refused check is a
    // failure, because the model says the document is in the state the action needs.
    if (first->check && !first->check()) {
        m_stepFailure = S("the first clerk's check refused a document the model holds %1")
                            .arg(audit ? S("not audited") : S("audited"));
        return Outcome::Refused;
    }
    // checked tells this thread the second clerk has loaded and checked; go lets the second clerk
    // write once the first one's write is inside its open transaction. told is a shared_future
    // copied into the thread.
    std::promise<bool> checked;
    std::promise<void> go;
    std::shared_future<void> told = go.get_future().share();
    bool secondWrote = false;
    // The second clerk opens a connection of its own with the run's parameters, so its transaction
    // is separate from m_dm's. target and serial are locals this thread does not change while the
    // other one runs.
    std::thread second([&, told] {
        TdmPublic dm;
        Clerk clerk;
        std::optional<DocumentAction> action;
        if (dm.acnDB.open(m_params))
            action = clerkAudit(dm, target, serial, audit, clerk);
        const bool passed = action && (!action->check || action->check());
        checked.set_value(passed);
        // A clerk that cannot load or check returns before waiting; go is still set later, with
        // nobody waiting on it.
        if (!passed)
            return;
        told.wait();
        TransactionGuard guard(dm.acnDB);
        // secondWrote is read only after join, which orders this write before the read.
        secondWrote = guard.begun() && action->write() && guard.commit();
        if (!secondWrote)
            guard.rollback();
    });
    // Blocks until the second clerk has loaded and checked, so both pass their check before either
    // writes.
    const bool secondPassed = checked.get_future().get();
    bool firstWrote = false;
    {
        TransactionGuard guard(m_dm.acnDB);
        // Writes inside an open transaction first, then releases the second clerk.
        firstWrote = guard.begun() && first->write();
        // The second clerk writes now and must wait for this transaction.
        go.set_value();
        // Holds the transaction open 30 ms, so the second clerk's write starts while this one is
        // uncommitted.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        firstWrote = firstWrote && guard.commit();
        if (!firstWrote)
            guard.rollback();
    }
    second.join();
    // explainRefusal, when the action has one, runs only for a first clerk that did not write.
    if (!firstWrote && first->explainRefusal)
        first->explainRefusal();
    // Either clerk may win, and both winning is the failure this step looks for. Neither winning
    // counts as refused.
    if (!secondPassed)
        m_stepFailure = S("the second clerk could not load or check the document");
    else if (firstWrote && secondWrote)
        m_stepFailure = S("both clerks wrote the %1").arg(audit ? S("audit") : S("withdrawal"));
    if (!firstWrote && !secondWrote)
        return Outcome::Refused;
    // One clerk's write is enough to move the document to the new state.
    doc->audited = audit;
    return Outcome::Applied;
}

inline StoreDuctRecordList Run::rowsOfSerial(const QString& wholeNo) {
    // Every stored row of the serial, in ID order, marked Loaded so takeStockRows keeps them; a
    // NULL batch reads as "-1". A failed query gives an empty list.
    StoreDuctRecordList rows;
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, DuctID, SNumber, COALESCE(batrefID, -1) FROM "
                                "TabStoreDuct WHERE WholeNo = ? ORDER BY ID"),
                              {wholeNo.toLongLong()}, 1))
        return rows;
    for (; !query.eof(); query.next()) {
        StoreDuctRecord r;
        r.EditState = LineState::Loaded;
        r.ID = query.text(0);
        r.Ductid = query.text(1);
        r.Snumber = query.money(2).toDouble();
        r.batrefID = query.text(3);
        rows << r;
    }
    return rows;
}

inline std::unique_ptr<CheckBillDocument> Run::loadCount(const Document& doc) {
    // nullptr when the count has no WholeNo or cannot be loaded by it.
    auto count = std::make_unique<CheckBillDocument>(m_dm);
    const QString serial = wholeNoOf(doc);
    if (serial.isEmpty() || !count->loadBySerial(serial.toLongLong()))
        return nullptr;
    return count;
}

// The rows an assembly wrote: how it split each product over batches is
// its own, what it moved of each product must be what it was asked.
inline bool Run::takeAssemblyRows(Document& doc, const std::map<qint64, double>& moved,
                                  const QString& wholeNo) {
    // The model's lines are replaced by the stored rows, in ID order, with their own batches.
    doc.lines.clear();
    std::map<qint64, double> stored;
    // An assembly's id in the model is its WholeNo, so an empty wholeNo falls back to doc.id.
    for (const StoreDuctRecord& r : rowsOfSerial(wholeNo.isEmpty() ? doc.id : wholeNo)) {
        Line line{r.Ductid.toLongLong(), r.Snumber, r.batrefID.toLongLong(), -1,
                  r.ID.toLongLong(),     0};
        stored[line.product] += line.quantity;
        doc.lines << line;
    }
    // For each product, the stored sum must equal the asked movement; stored[] reads a product
    // with no rows as 0. Assembling 2 of a product from 3 of another needs +2 and −3 in all,
    // however they split over batches.
    for (const auto& [product, quantity] : moved)
        if (!same(stored[product], quantity))
            return false;
    return true;
}

// An assembly draws what each batch holds on hand, goods a sales return not
// yet audited gave back included. A stock count's gain is on hand before the
// count's audit but no batch's to give (the count may still be deleted), so
// an assembly there would write it out unbatched: the generator assembles
// where no such gain waits.
inline bool Run::assemblyMayDraw(qint64 place, const std::map<qint64, double>& moved) const {
    // Looks through every document neither audited nor reversed, sales returns aside, for a line
    // that brought goods into a batch of this warehouse. If the assembly takes that line's product
    // out (moved negative), the step must not run.
    const Expected e = expected();
    for (const Document& doc : m_docs) {
        if (doc.reversed || doc.audited || doc.kind == DocKind::SaleReturn)
            continue;
        for (const Line& line : doc.lines) {
            const auto batch = e.batches.find(line.batch);
            const auto it = moved.find(line.product);
            // A line without a batch (−1) or with a quantity that issues never blocks.
            if (line.batch != -1 && line.quantity > 0 && batch != e.batches.end() &&
                batch->second.place == place && it != moved.end() && it->second < 0)
                return false;
        }
    }
    return true;
}

// Assembles (or dismantles) a product in a warehouse from one or two others.
inline Outcome Run::newAssembly() {
    Document doc;
    doc.kind = DocKind::Assembly;
    doc.place = randomPlace();
    doc.audited = true; // booked as it is saved
    AssembleBillDocument bill(m_dm);
    bill.clear(QDate::currentDate());
    // head and each component are taken out of a copy of Products, so they are all different
    // products.
    QList<qint64> products = Products;
    const qint64 head = products.takeAt(pick(int(products.size())));
    bill.header.PlaceID = QString::number(doc.place);
    bill.header.ProductID = QString::number(head);
    bill.header.ProductName = S("商品%1").arg(head);
    bill.header.CUnit = S("个");
    bill.header.CostPrice = Money::fromInt(20);
    // 1 to 3 of the head. 70% assemble (the head comes in, the components go out); the rest
    // dismantle.
    bill.header.Quantity = 1 + pick(3);
    bill.header.Assemble = chance(70);
    std::map<qint64, double> moved;
    // moved holds the signed quantity each product should move: assembling 2 puts moved[head] = 2,
    // dismantling 2 puts −2.
    moved[head] = bill.header.Assemble ? bill.header.Quantity : -bill.header.Quantity;
    const int count = 1 + pick(2);
    for (int i = 0; i < count; ++i) {
        tagRecPrdt l;
        const qint64 product = products.takeAt(pick(int(products.size())));
        l.ProductID = QString::number(product);
        l.ProductNO = S("P%1").arg(product);
        l.ProductName = S("商品%1").arg(product);
        l.CUnit = S("个");
        l.Quantity = 1 + pick(2);
        l.Uprice = Money::fromInt(4);
        l.Amount = l.Uprice.times(l.Quantity);
        bill.addLine(l);
        // The component's signed movement, as the bill works it out.
        moved[product] = bill.componentQuantity(l);
    }
    // Checked once the lines are known, since it depends on which products go out.
    if (!assemblyMayDraw(doc.place, moved))
        return Outcome::Skipped;
    m_current += S(" (%1 %2 x product %3)")
                     .arg(bill.header.Assemble ? S("assemble") : S("dismantle"))
                     .arg(bill.header.Quantity)
                     .arg(head);
    if (!runAction(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    // changeAssembly and deleteAssembly load the assembly by this serial.
    doc.id = bill.header.WholeNo;
    doc.number = bill.header.AssembleNo;
    if (!takeAssemblyRows(doc, moved))
        m_stepFailure = S("the assembly's rows do not move what it was asked");
    QList<qint64> touched;
    for (const auto& [product, quantity] : moved)
        touched << product;
    // The model works out again the costs of every product the assembly moved.
    recost(touched, false);
    m_docs << doc;
    return Outcome::Applied;
}

// Saved again with another quantity.
inline Outcome Run::changeAssembly() {
    Document* doc = randomDoc([](const Document& d) { return d.kind == DocKind::Assembly; });
    if (!doc)
        return Outcome::Skipped;
    AssembleBillDocument bill(m_dm);
    if (!bill.loadBySerial(doc->id.toLongLong()))
        return Outcome::Skipped;
    // The old quantity, kept only for the log line.
    const double before = bill.header.Quantity;
    // A new quantity of 1 to 3, which may equal the old one; the save is made either way.
    bill.header.Quantity = 1 + pick(3);
    std::map<qint64, double> moved;
    moved[bill.header.ProductID.toLongLong()] =
        bill.header.Assemble ? bill.header.Quantity : -bill.header.Quantity;
    // Components come from the stored bill, so the movements are those of its loaded lines at the
    // new quantity.
    for (const tagRecPrdt& l : bill.lines.rows())
        moved[l.ProductID.toLongLong()] = bill.componentQuantity(l);
    if (!assemblyMayDraw(doc->place, moved))
        return Outcome::Skipped;
    m_current += S(" (%1: %2 -> %3)").arg(doc->number).arg(before).arg(bill.header.Quantity);
    if (!runAction(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    if (!takeAssemblyRows(*doc, moved))
        m_stepFailure = S("the assembly's rows do not move what it was asked");
    QList<qint64> touched;
    for (const auto& [product, quantity] : moved)
        touched << product;
    recost(touched, false);
    return Outcome::Applied;
}

inline Outcome Run::deleteAssembly() {
    Document* doc = randomDoc([](const Document& d) { return d.kind == DocKind::Assembly; });
    if (!doc)
        return Outcome::Skipped;
    AssembleBillDocument bill(m_dm);
    if (!bill.loadBySerial(doc->id.toLongLong()))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    // Products are gathered before the delete, since the document leaves the model with it; recost
    // follows the delete.
    QList<qint64> touched;
    for (const Line& line : doc->lines)
        touched << line.product;
    if (!runAction(m_dm, [&](DocumentController&) { return bill.deleteAction({}); }))
        return Outcome::Refused;
    m_docs.removeAt(doc - m_docs.data());
    recost(touched, false);
    return Outcome::Applied;
}

// Saves a production bill and takes the rows it wrote: the product one way,
// its bill of materials times the quantity the other. Skipped where the
// generator does not assemble (see assemblyMayDraw), as the assembly steps.
inline Outcome Run::saveProduction(ProduceDocument& bill, Document& doc) {
    std::map<qint64, double> moved;
    // A bill with no quantity counts as 0.
    const int quantity = bill.quantity().value_or(0);
    // Dismantling turns every sign around: assembling 2 with a material line of 4 gives moved +2
    // and −4, while dismantling gives −2 and +4.
    const double sign = bill.header.Dismantle ? -1 : 1;
    moved[bill.header.ProductId.toLongLong()] = sign * quantity;
    // -= so two material lines of one product add up.
    for (const ProduceMaterial& m : bill.materials)
        moved[m.ProductId.toLongLong()] -= sign * double(m.Quantity);
    if (!assemblyMayDraw(doc.place, moved))
        return Outcome::Skipped;
    // A bill saved again gives back what its stored rows took first, so
    // their products are re-costed too: a material the bill of materials no
    // longer names comes back into stock at the price it went out at.
    QList<qint64> touched;
    // Gathered before takeAssemblyRows replaces doc.lines with the new rows.
    for (const Line& line : doc.lines)
        if (!touched.contains(line.product))
            touched << line.product;
    m_current += S(" (%1 %2 x product %3)")
                     .arg(bill.header.Dismantle ? S("dismantle") : S("assemble"))
                     .arg(quantity)
                     .arg(bill.header.ProductId);
    // Prices are worked out from the model before the save; an empty doc.id means the bill is new.
    // checkProductionPrices then compares them with the saved bill.
    const std::map<qint64, Money> prices = productionPrices(bill, doc, doc.id.isEmpty());
    const bool saved = runAction(m_dm, [&](DocumentController& c) {
        // Stock messages from the save are ignored.
        return bill.saveAction(c, {}, [](const QList<ProduceStockMessage>&) {});
    });
    if (!saved)
        return Outcome::Refused;
    checkProductionPrices(bill, prices);
    // A production bill is known in the model by WorkId; its rows are read back by WholeNo.
    doc.id = bill.header.WorkId;
    doc.number = bill.header.WorkNo;
    if (!takeAssemblyRows(doc, moved, bill.header.WholeNo))
        m_stepFailure = S("the production bill's rows do not move what it was asked");
    for (const auto& [product, q] : moved)
        if (!touched.contains(product))
            touched << product;
    recost(touched, false);
    return Outcome::Applied;
}

// A product made from (or taken apart into) one or two others, by the bill
// of materials the step writes for it when it has none yet: a bill of every
// other product would draw on every batch of the warehouse, and the
// generator could rarely assemble it.
inline Outcome Run::newProduction() {
    Document doc;
    doc.kind = DocKind::Production;
    doc.place = randomPlace();
    doc.audited = true; // booked as it is saved
    QList<qint64> products = Products;
    const qint64 head = products.takeAt(pick(int(products.size())));
    const QString headNo = S("P%1").arg(head);
    // A bill of materials is written only for a product that has none; one written in an earlier
    // step is used again.
    if (TestRows::count(m_dm, S("SELECT COUNT(*) FROM TabGroupMaterial WHERE ProductId = ?"),
                        {headNo}) == 0) {
        // The bill's serial is 900000 + head, for example 900003 for product 3. Each material row
        // gets serial × 10 + material, so the rows of one bill differ.
        const qint64 serial = 900000 + head;
        if (!m_dm.ExecSql(S("INSERT INTO TabGroupMaterial (MaterialNo, MaterialGroup, WholeNo, "
                            "ProductId) VALUES (?, ?, ?, ?)"),
                          {S("WL-%1").arg(head), S("料%1").arg(head), serial, headNo})) {
            m_stepFailure = S("a bill of materials cannot be written");
            return Outcome::Skipped;
        }
        // The bill's MaterialID, read back by product number.
        const qint64 billId = TestRows::count(
            m_dm, S("SELECT MaterialID FROM TabGroupMaterial WHERE ProductId = ?"), {headNo});
        // 1 or 2 materials, each a product other than head and each needed 1 or 2 per unit.
        const int materials = 1 + pick(2);
        for (int i = 0; i < materials; ++i) {
            const qint64 material = products.takeAt(pick(int(products.size())));
            // A failed material row is recorded for step to report, and the loop goes on.
            if (!m_dm.ExecSql(S("INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, "
                                "MaterielNumber, WholeNo) VALUES (?, ?, ?, ?)"),
                              {billId, material, 1 + pick(2), serial * 10 + material}))
                m_stepFailure = S("a bill of materials cannot be written");
        }
    }
    // The step pays a rate for the product, so a stored bill shows its step.
    if (TestRows::count(m_dm, S("SELECT COUNT(*) FROM TabWorkProcedure WHERE ProductGroupId = ?"),
                        {headNo}) == 0 &&
        !m_dm.ExecSql(S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, "
                        "ProductGroupId) VALUES ('装配', 1, 1.5, ?)"),
                      {headNo}))
        m_stepFailure = S("a step cannot be written");
    // The header names the same step text as the procedure row written above.
    ProduceDocument bill(m_dm);
    bill.clear(QDate::currentDate());
    bill.header.PlaceId = QString::number(doc.place);
    bill.header.PlaceName = S("仓库%1").arg(doc.place);
    bill.header.StepName = S("装配");
    bill.header.ManId = S("0101");
    // 30% dismantle. The quantity of 1 to 3 goes in as text, as a clerk types it.
    bill.header.Dismantle = chance(30);
    bill.header.QuantityText = QString::number(1 + pick(3));
    // takeProduct fills the bill from the product's number; a failure skips the step.
    if (!bill.takeProduct(headNo))
        return Outcome::Skipped;
    const Outcome saved = saveProduction(bill, doc);
    // Only a saved bill joins the model; a skipped or refused one leaves it unchanged.
    if (saved == Outcome::Applied)
        m_docs << doc;
    return saved;
}

// Saved again with another quantity.
inline Outcome Run::changeProduction() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::Production && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    ProduceDocument bill(m_dm);
    if (!bill.loadById(doc->id))
        return Outcome::Skipped;
    // Mostly another quantity, which takes the materials again at what the
    // stock is worth; sometimes the same, which keeps what the bill took.
    int quantity = 1 + pick(3);
    // A new quantity equal to the saved one is moved on three times in four: q % 3 + 1 takes 1 to
    // 2, 2 to 3 and 3 to 1.
    if (quantity == bill.header.SavedQuantity && chance(75))
        quantity = quantity % 3 + 1;
    bill.header.QuantityText = QString::number(quantity);
    // Rebuilds the materials for the new quantity from the current bill of materials; if it
    // cannot, the step skips.
    if (!bill.buildMaterials())
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    return saveProduction(bill, *doc);
}

// The bill of materials of a product changes (a material's quantity, or the
// bill is deleted); then one of the product's stored production bills is
// saved again with only its remark changed: it keeps what it took.
inline Outcome Run::changeMaterialsThenProduction() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::Production && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    // The product of the stored bill, looked up by WorkId.
    const QString headNo =
        TestRows::scalar(m_dm, S("SELECT ProductId FROM TabWork WHERE WorkId = ?"),
                         {doc->id.toLongLong()})
            .toString();
    // The bill of materials of that product, as a subquery bound to the same product number.
    const QString billOf = S("(SELECT MaterialID FROM TabGroupMaterial WHERE ProductId = ?)");
    // 30% delete the whole bill of materials, sub-rows first, while the header the subquery looks
    // up still exists; otherwise every material quantity is raised by 1 to 3.
    const bool dropped = chance(30);
    const bool changed =
        dropped ? m_dm.ExecSql(S("DELETE FROM TabGroupMaterielGroup WHERE MaterielGroupId IN ") +
                                   billOf,
                               {headNo}) &&
                      m_dm.ExecSql(S("DELETE FROM TabGroupMaterial WHERE ProductId = ?"), {headNo})
                : m_dm.ExecSql(S("UPDATE TabGroupMaterielGroup SET MaterielNumber = "
                                 "MaterielNumber + ? WHERE MaterielGroupId IN ") +
                                   billOf,
                               {1 + pick(3), headNo});
    // A change that cannot be written is recorded and the step skipped.
    if (!changed) {
        m_stepFailure = S("a bill of materials cannot be changed");
        return Outcome::Skipped;
    }
    m_current += S(" (materials of %1 %2; %3)")
                     .arg(headNo, dropped ? S("deleted") : S("raised"), doc->number);
    ProduceDocument bill(m_dm);
    if (!bill.loadById(doc->id))
        return Outcome::Skipped;
    // Only the remark changes; the step number in it makes each remark differ.
    bill.header.Remark = S("再次保存 %1").arg(m_steps);
    std::map<qint64, double> moved;
    // What the bill took before, as the model's lines summed per product; the rows after the save
    // must still move exactly this.
    for (const Line& line : doc->lines)
        moved[line.product] += line.quantity;
    // false: the bill is not new.
    const std::map<qint64, Money> prices = productionPrices(bill, *doc, false);
    const bool saved = runAction(m_dm, [&](DocumentController& c) {
        return bill.saveAction(c, {}, [](const QList<ProduceStockMessage>&) {});
    });
    if (!saved)
        return Outcome::Refused;
    checkProductionPrices(bill, prices);
    if (!takeAssemblyRows(*doc, moved, bill.header.WholeNo))
        m_stepFailure = S("a production bill saved again changed what it took");
    QList<qint64> touched;
    for (const auto& [product, q] : moved)
        touched << product;
    recost(touched, true);
    return Outcome::Applied;
}

// A count of one warehouse: some batches found as booked, some with more
// or less. What the batches should hold is the model's, not the count's.
inline Outcome Run::newCount() {
    Document doc;
    doc.kind = DocKind::Count;
    doc.place = randomPlace();
    CheckBillDocument count(m_dm);
    count.clear(QDate::currentDate());
    count.bill.PlaceID = QString::number(doc.place);
    // BuildLines makes the count's lines for the warehouse; none to count skips the step.
    if (!count.BuildLines(count.bill.PlaceID) || count.bill.Lines.isEmpty())
        return Outcome::Skipped;
    const Expected e = expected();
    for (int row = 0; row < int(count.bill.Lines.size()); ++row) {
        const tagRecPrdt& line = count.bill.Lines[row];
        const auto batch = e.batches.find(line.batrefID.toLongLong());
        // A row the model has no batch for is left as built, and so are 60% of the others.
        if (batch == e.batches.end() || !chance(40))
            continue;
        // Not where a return not yet audited gave goods back (see drawLine).
        if (batch->second.pending < 0 && !(mended(Mend::Returns) && mended(Mend::Counts)))
            continue;
        // book is what the model says the batch holds now: quantity − issued − pending.
        const double book = batch->second.quantity - batch->second.issued - batch->second.pending;
        // book − 2 to book + 2, never below 0: book 1 with pick 0 counts 0, a difference of −1.
        const double counted = std::max(0.0, book + pick(5) - 2);
        count.setCounted(row, QString::number(counted));
        // Only a difference becomes a model line on that batch: positive for a gain, negative for
        // a loss.
        if (!same(counted, book))
            doc.lines << Line{line.ProductID.toLongLong(), counted - book, batch->first, -1, 0, 0};
    }
    m_current += S(" (warehouse %1, %2 differences)").arg(doc.place).arg(doc.lines.size());
    if (!runAction(m_dm, [&](DocumentController& c) { return count.saveAction(c, {}); }))
        return Outcome::Refused;
    // A count is known in the model by its numeric ID; its rows are read back from TabStoreDuct by
    // WholeNo.
    doc.id = QString::number(count.bill.ID);
    doc.number = count.bill.ChkNo;
    QString failure;
    if (!takeStockRows(doc, rowsOfSerial(count.bill.WholeNo), &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::auditCount() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::Count && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    std::unique_ptr<CheckBillDocument> count = loadCount(*doc);
    if (!count)
        return Outcome::Skipped;
    const bool audit = !doc->audited;
    // The step must be refused exactly when a batch cannot cover it: a
    // shortage, or at the withdrawal a surplus that documents audited since
    // have issued.
    const Expected e = expected();
    bool short_ = false;
    for (const Line& line : doc->lines) {
        const auto batch = e.batches.find(line.batch);
        // A loss issues at the audit and a gain issues at the withdrawal: a line of −2 issues 2
        // when audited, and a line of +3 issues 3 when withdrawn.
        const double issues = audit ? -line.quantity : line.quantity;
        // Short when quantity − issued + givenBack is below what the step issues. With quantity 5,
        // issued 4, nothing given back and a loss of 2, 1 < 2, so the audit must be refused. 1e-9
        // absorbs rounding.
        if (issues > 0 && batch != e.batches.end() &&
            batch->second.quantity - batch->second.issued + batch->second.givenBack < issues - 1e-9)
            short_ = true;
    }
    m_current += S(" (%1 %2)").arg(audit ? S("audit") : S("withdraw"), doc->number);
    const bool applied =
        runAction(m_dm, [&](DocumentController&) { return count->auditAction(audit, {}); });
    // Applied though short, or refused though not short: both are failures.
    if (applied == short_)
        m_stepFailure = short_ ? S("a count step a batch cannot cover was applied")
                               : S("a count step every batch covers was refused");
    if (!applied)
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

inline Outcome Run::deleteCount() {
    // Only unaudited, unreversed counts may be deleted.
    Document* doc = randomDoc(
        [](const Document& d) { return d.kind == DocKind::Count && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    std::unique_ptr<CheckBillDocument> count = loadCount(*doc);
    if (!count)
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    if (!runAction(m_dm, [&](DocumentController&) { return count->deleteAction({}); }))
        return Outcome::Refused;
    m_docs.removeAt(doc - m_docs.data());
    return Outcome::Applied;
}

// Goods sent back to the supplier from a receipt's batches, part of each line.
inline Outcome Run::newPurchaseReturn() {
    // Only an audited, unreversed goods receipt can be returned to its supplier.
    const Document* receipt = randomDoc(
        [](const Document& d) { return d.kind == DocKind::Receipt && d.audited && !d.reversed; });
    if (!receipt)
        return Outcome::Skipped;
    Document doc;
    doc.kind = DocKind::PurchaseReturn;
    doc.place = receipt->place;
    ComeInBackDocument bill(m_dm);
    bill.header.PlaceID = QString::number(doc.place);
    bill.BankID = S("1");
    bill.clear(QDate::currentDate());
    bill.BankID = S("1");
    // drawReceipt fills the lines from the receipt; an empty result skips the step.
    if (bill.drawReceipt(receipt->id, receipt->number).isEmpty())
        return Outcome::Skipped;
    bill.header.PlaceID = QString::number(doc.place);
    const QList<StoreDuctRecord> drawn = bill.lines.rows();
    for (int row = 0; row < int(drawn.size()); ++row) {
        Line line;
        line.product = drawn[row].Ductid.toLongLong();
        line.quantity = drawn[row].Snumber;
        line.batch = drawn[row].batrefID.toLongLong();
        // 1 to |q| + 2 units per line, so a return may ask for more than the receipt line: a line
        // of 4 asks for 1 to 6.
        const double now = 1 + pick(int(std::fabs(line.quantity)) + 2);
        tagComeInSub edited = bill.lineOfRow(row);
        edited.Quantity = now;
        edited.Money = ComeInLineAmount(edited.Price, now, edited.TaxRate);
        // Only an accepted change gives the model line the new quantity; a refused one keeps the
        // drawn quantity.
        if (bill.changeLine(row, edited))
            line.quantity = -now;
        doc.lines << line;
    }
    m_current += S(" (from %1)").arg(receipt->number);
    if (!runAction(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    doc.id = bill.header.ComeInID;
    doc.number = bill.header.ComeInNo;
    QString failure;
    if (!takeStockRows(doc, bill.lines.records(), &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline double Run::returnable(qint64 soldLine, const QString& except) const {
    // The sold quantity of the sales line with this row id. Sales lines are negative, so a sale of
    // −5 gives 5; a reversed sale counts 0.
    double sold = 0;
    for (const Document& d : m_docs)
        if ((d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && !d.reversed)
            for (const Line& l : d.lines)
                if (l.rowId == soldLine)
                    sold = -l.quantity;
    // Less every return's quantity taken from that line, except the return named by except and
    // reversed returns that no longer take anything. A sale of 5 with live returns of 2 and 1
    // leaves 2.
    double taken = 0;
    for (const Document& d : m_docs) {
        // A reversed return took nothing, once its reversal gives back.
        if (d.kind != DocKind::SaleReturn || d.id == except ||
            (d.reversed && (!d.audited || mended(Mend::Returns))))
            continue;
        for (const Line& l : d.lines)
            if (l.soldLine == soldLine)
                taken += l.quantity;
    }
    return sold - taken;
}

// Sums returns as returnable does; withReversed also counts audited reversed returns while the
// returns' mend is not in.
inline double Run::takenBack(qint64 soldLine, bool withReversed) const {
    double taken = 0;
    for (const Document& d : m_docs) {
        if (d.kind != DocKind::SaleReturn ||
            (d.reversed && (!withReversed || !d.audited || mended(Mend::Returns))))
            continue;
        for (const Line& l : d.lines)
            if (l.soldLine == soldLine)
                taken += l.quantity;
    }
    return taken;
}

// Whether any unreversed document's line draws on, or gives back to, the batch this row id opened.
inline bool Run::rowNamed(qint64 rowId) const {
    for (const Document& d : m_docs)
        if (!d.reversed)
            for (const Line& l : d.lines)
                if (l.batch == rowId)
                    return true;
    return false;
}

// The sum of what other unreversed lines issue from the batch this row opened; a line on that row
// itself is left out.
inline double Run::drawnFrom(qint64 rowId) const {
    double drawn = 0;
    for (const Document& d : m_docs)
        if (!d.reversed)
            for (const Line& l : d.lines)
                if (l.batch == rowId && l.rowId != rowId)
                    drawn -= l.quantity; // goods given back to it (waiting or not) count
    return drawn;
}

// The sale (bill or cash) a return was drawn from, or nullptr once it is gone from the model.
inline const Document* Run::saleOf(const Document& saleReturn) const {
    for (const Document& d : m_docs)
        if ((d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && d.id == saleReturn.sale)
            return &d;
    return nullptr;
}

inline Outcome Run::newSaleReturn() {
    const Document* sale = randomDoc([](const Document& d) {
        return (d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && d.audited &&
               !d.reversed;
    });
    if (!sale)
        return Outcome::Skipped;
    // Back into the sale's own warehouse, never above what is left.
    return saleReturnOf(*sale, sale->place, false);
}

// Its rows open batches of their own there, which other documents draw on.
inline Outcome Run::newSaleReturnElsewhere() {
    const Document* sale = randomDoc([](const Document& d) {
        return (d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && d.audited &&
               !d.reversed;
    });
    if (!sale)
        return Outcome::Skipped;
    // 3 − place: the other warehouse.
    return saleReturnOf(*sale, 3 - sale->place, false);
}

// A sale some of whose lines a return already takes back, waiting or audited.
inline Outcome Run::anotherSaleReturn() {
    // Sales that have at least one unreversed return, waiting or audited.
    QStringList returned;
    for (const Document& d : m_docs)
        if (d.kind == DocKind::SaleReturn && !d.reversed)
            returned << d.sale;
    const Document* sale = randomDoc([&](const Document& d) {
        return (d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && d.audited &&
               !d.reversed && returned.contains(d.id);
    });
    if (!sale)
        return Outcome::Skipped;
    // Half the time within what waiting returns leave, so some are saved.
    return saleReturnOf(*sale, chance(70) ? sale->place : 3 - sale->place,
                        mended(Mend::Returns) && chance(50));
}

// A client brings back part of an audited sale into `place`: the goods go
// back to the batch their sold line drew on when it is the warehouse they
// left, and open batches of their own in the other one. Sometimes the refund
// goes into the client's balance. The window offers what the sold lines show
// as returnable; unless `mayExceed` the step keeps within what waiting
// returns leave, and with it a save above that must be refused.
inline Outcome Run::saleReturnOf(const Document& sale, qint64 place, bool mayExceed) {
    // The run's one return window, cleared for a new bill.
    TfrmSaleBackBill& window = *m_returnWindow;
    window.NewBill();
    Document doc;
    doc.kind = DocKind::SaleReturn;
    doc.client = sale.client;
    doc.place = place;
    doc.sale = sale.id;
    // The client and warehouse are chosen in the window's combo boxes; one missing from them skips
    // the step.
    if (!prepareSalesWindow(window, doc.client, doc.place))
        return Outcome::Skipped;
    // The first refund account, when the list has one.
    if (auto* accounts = window.findChild<QComboBox*>(S("pedtDirect"));
        accounts && accounts->count() > 0)
        accounts->setCurrentIndex(0);
    // Half the refunds go into the client's balance, when the window has the box.
    if (auto* balance = window.findChild<QCheckBox*>(S("cboxFinFlag"))) {
        doc.toBalance = chance(50);
        balance->setChecked(doc.toBalance);
    }
    // drawSale fills the lines with what the sold lines show as returnable, and RefreshLines
    // displays them.
    if (!window.document().drawSale(sale.id, sale.number))
        return Outcome::Skipped;
    window.RefreshLines();
    const QList<StoreDuctRecord> drawn = window.document().lines.rows();
    QList<int> emptied;
    bool above = false;
    for (int row = 0; row < int(drawn.size()); ++row) {
        Line line;
        line.product = drawn[row].Ductid.toLongLong();
        line.quantity = drawn[row].Snumber;
        line.soldLine = drawn[row].PriorSubID.toLongLong();
        // Back to the sold line's own batch in its own warehouse; in the other warehouse the batch
        // is −1, and the row opens a batch of its own.
        for (const Line& sold : sale.lines)
            if (sold.rowId == line.soldLine)
                line.batch = place == sale.place ? sold.batch : -1;
        // What the model says the sold line still has after the other returns.
        const double left = returnable(line.soldLine);
        double now = line.quantity;
        // Half the time fewer than drawn, 1 to drawn − 1: 1 to 3 of a drawn 4.
        if (chance(50) && now > 1)
            now = 1 + pick(int(now) - 1);
        // Unless exceeding is allowed, never above what is left; a left of 0 empties the line.
        if (!mayExceed)
            now = std::min(now, left);
        // Emptied rows are deleted after the loop. Prepending puts the highest index first, so
        // lower rows keep their indices: rows 0 and 2 are deleted as 2, then 0.
        if (now < 1) {
            emptied.prepend(row);
            continue;
        }
        if (!same(now, line.quantity)) {
            tagSaleSub changed = SaleLineOf(drawn[row]);
            changed.Quantity = Money::fromDouble(now);
            changed.CostMoney = SaleLineCost(changed);
            changed.TotMoney = SaleLineTotal(changed);
            // A change the window refuses skips the step; the return is never saved.
            if (!window.ChangeLine(row, changed))
                return Outcome::Skipped;
            line.quantity = now;
        }
        // Above is possible only when exceeding is allowed, and such a save must be refused.
        above = above || line.quantity > left + 1e-9;
        doc.lines << line;
    }
    for (int row : emptied)
        window.DeleteLine(row);
    if (doc.lines.isEmpty())
        return Outcome::Skipped;
    m_current += S(" (of %1 into warehouse %2%3%4)")
                     .arg(sale.number)
                     .arg(place)
                     .arg(doc.toBalance ? S(", refund into the balance") : QString(),
                          above ? S(", above what waiting returns leave") : QString());
    // A refused save leaves the window mid-edit, so it is replaced.
    if (!window.Save()) {
        renewReturnWindow();
        return Outcome::Refused;
    }
    // Saved above what is left: recorded as a failure, though the step still counts as applied.
    if (above)
        m_stepFailure = S("a return above what its sold line has left after the waiting "
                          "returns was saved");
    doc.id = window.document().header.SaleBackID;
    doc.number = window.document().header.SaleBackNo;
    // The refund amount the window worked out, kept in the model.
    doc.refund = window.document().header.RecNum;
    QString failure;
    if (!takeStockRows(doc, window.document().lines.records(), &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

// A waiting return changed: one line lowered. A row of it other live lines
// draw on may not be lowered below what they draw, as a goods receipt's row
// may not (without the returns' mend the step keeps clear of it).
inline Outcome Run::changeSaleReturn() {
    // Only a waiting (unaudited) return of a sale still in the model and not reversed can be
    // changed.
    Document* doc = randomDoc([](const Document& d) {
        return d.kind == DocKind::SaleReturn && !d.audited && !d.reversed;
    });
    if (!doc)
        return Outcome::Skipped;
    const Document* sale = saleOf(*doc);
    if (!sale || sale->reversed)
        return Outcome::Skipped;
    TfrmSaleBackBill& window = *m_returnWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    QList<Line> lines = doc->lines;
    // Sorted by row id so that index row in lines is the same row in the window.
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.rowId < b.rowId; });
    // The window keeps a stored return's warehouse: a change lowers a line.
    const int row = pick(int(lines.size()));
    const StoreDuctRecord* record = window.document().lines.row(row);
    // A line below 2 cannot be lowered and still hold 1.
    if (!record || lines[row].quantity < 2)
        return Outcome::Skipped;
    // inUse: the row opened a batch another live line names. drawn: what those lines issue from
    // it.
    const bool inUse = rowNamed(lines[row].rowId);
    const double drawn = drawnFrom(lines[row].rowId);
    if (inUse && !mended(Mend::Returns))
        return Outcome::Skipped;
    // 1 to q − 1: a line of 4 becomes 1 to 3.
    const double now = 1 + pick(int(lines[row].quantity) - 1);
    tagSaleSub changed = SaleLineOf(*record);
    changed.Quantity = Money::fromDouble(now);
    changed.CostMoney = SaleLineCost(changed);
    changed.TotMoney = SaleLineTotal(changed);
    if (!window.ChangeLine(row, changed))
        return Outcome::Skipped;
    m_current += S(" (%1 line %2 -> %3)").arg(doc->number).arg(lines[row].quantity).arg(now);
    lines[row].quantity = now;
    if (inUse)
        m_current += S(", a row in use");
    if (!window.Save()) {
        renewReturnWindow();
        return Outcome::Refused;
    }
    // Lowered below what others draw and still saved, for example to 2 with 3 drawn: recorded as a
    // failure.
    if (inUse && now < drawn)
        m_stepFailure = S("a return's row was lowered below what other lines draw on it "
                          "(row %1: %2 drawn)")
                            .arg(lines[row].rowId)
                            .arg(drawn);
    doc->lines = lines;
    doc->refund = window.document().header.RecNum;
    QString failure;
    if (!takeStockRows(*doc, window.document().lines.records(), &failure))
        m_stepFailure = failure;
    return Outcome::Applied;
}

inline Outcome Run::auditSaleReturn() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::SaleReturn && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBackBill& window = *m_returnWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    const bool audit = !doc->audited;
    m_current += S(" (%1 %2)").arg(audit ? S("audit") : S("withdraw"), doc->number);
    // AuditAs gives no answer; the stored AuditFlag tells whether the audit or withdrawal went
    // through.
    window.AuditAs(audit);
    bool flag = false;
    // A missing row, or a flag left as it was, counts as refused.
    if (!auditFlagOf(*doc, &flag) || flag != audit)
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

// A return whose row another live line draws on must be refused (without
// the returns' mend the step keeps clear of it).
inline Outcome Run::deleteSaleReturn() {
    Document* doc = randomDoc([](const Document& d) {
        return d.kind == DocKind::SaleReturn && !d.audited && !d.reversed;
    });
    if (!doc)
        return Outcome::Skipped;
    bool inUse = false;
    // In use when any of the return's rows opened a batch some live line names.
    for (const Line& line : doc->lines)
        inUse = inUse || rowNamed(line.rowId);
    if (inUse && !mended(Mend::Returns))
        return Outcome::Skipped;
    TfrmSaleBackBill& window = *m_returnWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1%2)").arg(doc->number, inUse ? S(", a row in use") : QString());
    // DeleteBill gives no answer; a row still stored means the delete was refused.
    window.DeleteBill();
    if (exists(*doc))
        return Outcome::Refused;
    if (inUse)
        m_stepFailure = S("a return whose row another line draws on was deleted");
    m_docs.removeAt(doc - m_docs.data());
    return Outcome::Applied;
}

// ------------------------------------------------------------ sales windows

inline tagSaleSub Run::saleLine(qint64 product, double quantity, qint64 batch) const {
    tagSaleSub l;
    l.Ductid = QString::number(product);
    l.ProductNO = S("P%1").arg(product);
    l.ProductName = S("商品%1").arg(product);
    l.CUnit = S("个");
    l.Quantity = Money::fromDouble(std::fabs(quantity));
    // The cost the model holds for the product, or a default Money for a product it does not know.
    l.CostPrice = m_cost.count(product) ? m_cost.at(product) : Money();
    // Sold at 10, the price setUp gives every product.
    l.Uprice = Money::fromInt(10);
    l.CostMoney = SaleLineCost(l);
    l.TotMoney = SaleLineTotal(l);
    l.batrefID = QString::number(batch);
    l.cBatch = S("B%1").arg(product);
    l.BatDate = S("2030-12-31");
    // Pieces as a plain number, positive like Quantity.
    l.Pieces = std::fabs(quantity);
    return l;
}

// Finds the client and warehouse combo boxes by object name and selects by item data, the id as
// text. Returns false when a combo box or the id is missing, and the caller skips.
inline bool Run::prepareSalesWindow(SalesBillFrame& window, qint64 client, qint64 place) {
    auto* clients = window.findChild<QComboBox*>(S("pedtClnt"));
    auto* places = window.findChild<QComboBox*>(S("dxpedtPlace"));
    if (!clients || !places)
        return false;
    const int c = clients->findData(QString::number(client));
    const int p = places->findData(QString::number(place));
    if (c < 0 || p < 0)
        return false;
    clients->setCurrentIndex(c);
    places->setCurrentIndex(p);
    // The first bank, when the window lists any.
    if (auto* banks = window.findChild<QComboBox*>(S("pedtBank")); banks && banks->count() > 0)
        banks->setCurrentIndex(0);
    return true;
}

// The model's lines of a stored sale: each drawn line delivers the order
// line it was drawn for, a typed line none.
inline bool Run::readSalesLines(Document& doc, const StoreDuctRecordList& rows,
                                const std::map<qint64, qint64>& drawnOrderLines, QString* failure) {
    Q_UNUSED(drawnOrderLines);
    return takeStockRows(doc, rows, failure);
}

inline Outcome Run::newSaleBill() {
    TfrmSaleBill& window = *m_saleWindow;
    // The run's one sales-bill window, cleared for a new bill.
    window.NewBill();
    Document doc;
    doc.kind = DocKind::SaleBill;
    doc.client = randomClient();
    doc.place = randomPlace();
    if (!prepareSalesWindow(window, doc.client, doc.place))
        return Outcome::Skipped;
    // Half the bills draw a free order of the client; the rest type 1 or 2 lines from drawn
    // batches.
    const std::optional<Order> order = chance(50) ? freeOrder(doc.client) : std::nullopt;
    if (order) {
        // The window fills the lines from the order, and each keeps its order line in PriorSubID.
        window.DrawOrderLines(QString::number(order->id), order->number);
        const QList<StoreDuctRecord> drawn = window.document().lines.rows();
        for (int row = 0; row < int(drawn.size()); ++row) {
            Line line;
            line.product = drawn[row].Ductid.toLongLong();
            line.quantity = drawn[row].Snumber;
            line.batch = drawn[row].batrefID.toLongLong();
            line.orderLine = drawn[row].PriorSubID.toLongLong();
            // Part of a line delivered now.
            if (chance(40) && std::fabs(line.quantity) > 1) {
                const double now = 1 + pick(int(std::fabs(line.quantity)) - 1);
                tagSaleSub changed = SaleLineOf(drawn[row]);
                changed.Quantity = Money::fromDouble(now);
                changed.CostMoney = SaleLineCost(changed);
                changed.TotMoney = SaleLineTotal(changed);
                if (window.ChangeLine(row, changed))
                    line.quantity = -now;
            }
            doc.lines << line;
        }
        // An order that gives no lines skips the step.
        if (doc.lines.isEmpty())
            return Outcome::Skipped;
        doc.order = order->id;
        m_current += S(" (drew order %1)").arg(order->number);
    } else {
        const int count = 1 + pick(2);
        for (int i = 0; i < count; ++i) {
            Line line;
            if (!drawLine(doc.place, 0, &line))
                return Outcome::Skipped;
            // A line the window refuses skips the step, with nothing saved.
            if (!window.AddLine(saleLine(line.product, line.quantity, line.batch)))
                return Outcome::Skipped;
            doc.lines << line;
        }
    }
    if (!window.Save()) {
        renewSaleWindow();
        return Outcome::Refused;
    }
    doc.id = window.document().header.SaleID;
    doc.number = window.document().header.SaleNO;
    QString failure;
    if (!readSalesLines(doc, window.document().lines.records(), {}, &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::changeSaleBill() {
    Document* doc = randomDoc(
        [](const Document& d) { return d.kind == DocKind::SaleBill && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    QList<Line> lines = doc->lines;
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.rowId < b.rowId; });
    // As in changeStockDoc: 0 changes a quantity, 1 deletes a line (only from a bill of two or
    // more), and otherwise a line is added.
    const int action = pick(3);
    const int row = pick(int(lines.size()));
    bool below = false;
    if (action == 0 && !lines.isEmpty()) {
        const StoreDuctRecord* record = window.document().lines.row(row);
        if (!record)
            return Outcome::Skipped;
        // A drawn line delivers at most what its order line asked for.
        double most = std::fabs(lines[row].quantity) + 4;
        // most becomes the ordered quantity of the order line this line was drawn for, when there
        // is one.
        for (const Order& order : m_orders)
            for (const OrderLine& l : order.lines)
                if (l.id == lines[row].orderLine)
                    most = l.ordered;
        const double quantity = 1 + pick(int(most));
        // Returns take goods back from the line: a change below what live
        // ones take must be refused; below what reversed ones still count
        // (until the returns' mend) the step keeps clear of.
        const double taken = takenBack(lines[row].rowId, false);
        if (quantity < takenBack(lines[row].rowId, true) - 1e-9 && quantity >= taken - 1e-9)
            return Outcome::Skipped;
        below = quantity < taken - 1e-9;
        tagSaleSub changed = SaleLineOf(*record);
        changed.Quantity = Money::fromDouble(quantity);
        changed.CostMoney = SaleLineCost(changed);
        changed.TotMoney = SaleLineTotal(changed);
        if (!window.ChangeLine(row, changed))
            return Outcome::Skipped;
        m_current += S(" (line %1 -> %2)").arg(lines[row].quantity).arg(-quantity);
        lines[row].quantity = -quantity;
    } else if (action == 1 && lines.size() > 1) {
        // Deleting a line that only reversed returns take from is skipped; deleting one that live
        // returns take from must be refused.
        if (takenBack(lines[row].rowId, true) > 0 && !(takenBack(lines[row].rowId, false) > 0))
            return Outcome::Skipped;
        below = takenBack(lines[row].rowId, false) > 0;
        window.DeleteLine(row);
        m_current += S(" (line of %1 deleted)").arg(lines[row].quantity);
        lines.removeAt(row);
    } else {
        // A typed line; in a bill that drew an order, of a product the order has not.
        Line line;
        // The products of the order this bill drew, if it drew one.
        QList<qint64> ordered;
        for (const Order& order : m_orders)
            if (order.id == doc->order)
                for (const OrderLine& l : order.lines)
                    ordered << l.product;
        // Up to 5 tries for a drawn batch of a product not in that order.
        for (int attempt = 0; attempt < 5; ++attempt)
            if (drawLine(doc->place, 0, &line) && !ordered.contains(line.product))
                break;
        // Product 0 means no draw succeeded; an ordered product means the last draw was one of the
        // order's products.
        if (line.product == 0 || ordered.contains(line.product))
            return Outcome::Skipped;
        if (!window.AddLine(saleLine(line.product, line.quantity, line.batch)))
            return Outcome::Skipped;
        m_current += S(" (typed line of %1 added)").arg(line.quantity);
        lines << line;
    }
    if (below)
        m_current += S(", below what returns take back");
    if (!window.Save()) {
        renewSaleWindow();
        return Outcome::Refused;
    }
    // Saved although below what returns take: recorded as a failure, though the step is still
    // applied.
    if (below)
        m_stepFailure = S("a sold line was lowered below what returns take back from it");
    doc->lines = lines;
    QString failure;
    if (!readSalesLines(*doc, window.document().lines.records(), {}, &failure))
        m_stepFailure = failure;
    return Outcome::Applied;
}

inline Outcome Run::deleteSaleBill() {
    Document* doc = randomDoc(
        [](const Document& d) { return d.kind == DocKind::SaleBill && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    window.DeleteBill();
    if (exists(*doc))
        return Outcome::Refused;
    m_docs.removeAt(doc - m_docs.data());
    return Outcome::Applied;
}

inline Outcome Run::auditSaleBill() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::SaleBill && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    const bool audit = !doc->audited;
    m_current += S(" (%1 %2)").arg(audit ? S("audit") : S("withdraw"), doc->number);
    // As in auditSaleReturn, the stored flag decides the outcome.
    window.AuditAs(audit);
    bool flag = false;
    if (!auditFlagOf(*doc, &flag) || flag != audit)
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

inline Outcome Run::newCashSale() {
    TfrmCurSaleBill& window = *m_cashWindow;
    window.NewBill();
    Document doc;
    doc.kind = DocKind::CashSale;
    doc.client = randomClient();
    doc.place = randomPlace();
    if (!prepareSalesWindow(window, doc.client, doc.place))
        return Outcome::Skipped;
    // As in newSaleBill, except that an order's lines are taken whole and a typed sale has a
    // single line.
    const std::optional<Order> order = chance(50) ? freeOrder(doc.client) : std::nullopt;
    if (order) {
        window.DrawOrderLines(QString::number(order->id), order->number);
        for (const StoreDuctRecord& drawn : window.document().lines.rows()) {
            Line line;
            line.product = drawn.Ductid.toLongLong();
            line.quantity = drawn.Snumber;
            line.batch = drawn.batrefID.toLongLong();
            line.orderLine = drawn.PriorSubID.toLongLong();
            doc.lines << line;
        }
        if (doc.lines.isEmpty())
            return Outcome::Skipped;
        doc.order = order->id;
        m_current += S(" (drew order %1)").arg(order->number);
    } else {
        Line line;
        if (!drawLine(doc.place, 0, &line))
            return Outcome::Skipped;
        if (!window.AddLine(saleLine(line.product, line.quantity, line.batch)))
            return Outcome::Skipped;
        doc.lines << line;
    }
    if (!window.Save()) {
        renewCashWindow();
        return Outcome::Refused;
    }
    doc.id = window.document().header.SaleID;
    doc.number = window.document().header.SaleNO;
    QString failure;
    if (!readSalesLines(doc, window.document().lines.records(), {}, &failure))
        m_stepFailure = failure;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::auditCashSale() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::CashSale && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmCurSaleBill& window = *m_cashWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    const bool audit = !doc->audited;
    m_current += S(" (%1 %2)").arg(audit ? S("audit") : S("withdraw"), doc->number);
    window.AuditAs(audit);
    bool flag = false;
    if (!auditFlagOf(*doc, &flag) || flag != audit)
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

inline Outcome Run::deleteCashSale() {
    Document* doc = randomDoc(
        [](const Document& d) { return d.kind == DocKind::CashSale && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmCurSaleBill& window = *m_cashWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    window.DeleteBill();
    if (exists(*doc))
        return Outcome::Refused;
    m_docs.removeAt(doc - m_docs.data());
    return Outcome::Applied;
}

// The sales return's "销售单号" cell opens the sale it names in the
// sales-bill window, whatever kind of sale it is; the clerk audits it there.
inline Outcome Run::cashSaleInBillWindow() {
    Document* doc =
        randomDoc([](const Document& d) { return d.kind == DocKind::CashSale && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    const bool audit = !doc->audited;
    m_current += S(" (%1 %2)").arg(audit ? S("audit") : S("withdraw"), doc->number);
    // The sales-bill window is asked to load the cash sale; only if its SaleID then matches is the
    // audit tried there.
    window.LoadBillByID(doc->id);
    if (window.document().header.SaleID == doc->id)
        window.AuditAs(audit);
    // Cleared so the next sales-bill step starts from a new bill.
    window.NewBill();
    bool flag = false;
    // A flag left as it was answers Refused, the outcome this kind's row must see at least once.
    if (!auditFlagOf(*doc, &flag) || flag != audit)
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

inline Outcome Run::journalDeleteSale() {
    Document* doc = randomDoc([](const Document& d) {
        return (d.kind == DocKind::SaleBill || d.kind == DocKind::CashSale) && !d.audited &&
               !d.reversed;
    });
    if (!doc)
        return Outcome::Skipped;
    // The journal opens as a tab of the main window; a tab of another class skips the step.
    auto* journal = qobject_cast<TfrmDBTab*>(m_main->OpenDBTab(4));
    if (!journal)
        return Outcome::Skipped;
    PagedQueryModel* model = journal->mainModel();
    // Every page is fetched first, so the search below sees every row.
    model->fetchAll();
    bool found = false;
    for (int row = 0; row < model->rowCount() && !found; ++row) {
        if (ColumnText::storedText(model->cell(row, journal->Definition().keyColumn)) == doc->id) {
            // The key cell's stored text is compared with the document id, and the row becomes
            // current at column 1, as a clerk's click would make it.
            journal->mainGrid()->setCurrentIndex(model->index(row, 1));
            found = true;
        }
    }
    if (!found) {
        m_main->CloseAllChild(true);
        return Outcome::Skipped;
    }
    m_current += S(" (%1 %2)").arg(QString::fromUtf8(rowOf(doc->kind).name), doc->number);
    // Gathered before the delete, since the document leaves the model with it.
    QList<qint64> products;
    for (const Line& line : doc->lines)
        products << line.product;
    journal->tb1_delClick();
    // The journal is closed after the delete, whatever the delete's result, so the next journal
    // step opens it again.
    m_main->CloseAllChild(true);
    // A row still stored means the delete was refused.
    if (exists(*doc))
        return Outcome::Refused;
    m_docs.removeAt(doc - m_docs.data());
    // The delete takes the rows out before it re-costs.
    recost(products, true);
    return Outcome::Applied;
}

inline Outcome Run::reverse() {
    // Only kinds whose row gives a strike mode can be reversed.
    Document* doc =
        randomDoc([](const Document& d) { return !d.reversed && rowOf(d.kind).strikeMode != 0; });
    if (!doc)
        return Outcome::Skipped;
    const int mode = rowOf(doc->kind).strikeMode;
    // An audited count's reversal must be refused exactly when a gain it
    // found has been issued since (see auditCount), counting what waiting
    // returns give back as the rebuild does; so must an audited material
    // return's when what it gave back has gone out again.
    bool short_ = false;
    bool givenBackWaits = false;
    const Expected e = expected();
    for (const Line& line : doc->lines) {
        const auto batch = e.batches.find(line.batch);
        if (batch == e.batches.end())
            continue;
        // Whether any line's batch has goods given back that are still waiting.
        givenBackWaits = givenBackWaits || batch->second.givenBack > 0;
        // Counts are always guarded; material returns only once the counts' mend is in.
        const bool guarded = doc->kind == DocKind::Count ||
                             (doc->kind == DocKind::MaterialReturn && mended(Mend::Counts));
        // What waiting returns give back is counted only with the counts' mend.
        const double back = mended(Mend::Counts) ? batch->second.givenBack : 0.0;
        // A count's gain of 3 on a batch with quantity 5, issued 4 and nothing given back gives 5
        // − 4 + 0 = 1 < 3, so its reversal must be refused.
        if (guarded && doc->audited && line.quantity > 0 &&
            batch->second.quantity - batch->second.issued + back < line.quantity - 1e-9)
            short_ = true;
    }
    // Without the counts' mend the step keeps clear of reversing a document
    // while returns wait on its batches (the reversal recounts them capped at
    // their own quantity), and a material return whose goods went out again.
    if (!mended(Mend::Counts)) {
        if (givenBackWaits)
            return Outcome::Skipped;
        if (doc->kind == DocKind::MaterialReturn && doc->audited) {
            for (const Line& line : doc->lines) {
                const auto batch = e.batches.find(line.batch);
                if (line.quantity > 0 && batch != e.batches.end() &&
                    batch->second.quantity - batch->second.issued < line.quantity - 1e-9)
                    return Outcome::Skipped;
            }
        }
    }
    m_current += S(" (%1 %2)").arg(QString::fromUtf8(rowOf(doc->kind).name), doc->number);
    // The journal's checks, then the reversal dialog's. A document a live
    // return takes back from must be refused.
    const bool returned = returnTakesFrom(*doc);
    // The journal's checks: a non-empty text is a refusal, and it is added to the log line.
    const QString refusal = StrikeRules::FirstRefusal(m_dm, mode, doc->number);
    if (!refusal.isEmpty()) {
        m_current += S(" said: ") + refusal;
        return Outcome::Refused;
    }
    // Passing the checks although a return takes from the document is recorded as a failure, and
    // the reversal still goes on.
    if (returned)
        m_stepFailure = S("the journal let a document a return takes back from be reversed");
    StrikeRules::StrikeInput input;
    input.billNo = doc->number;
    input.date = QDate::currentDate().toString(Qt::ISODate);
    input.manId = S("-1");
    input.remark = S("反冲");
    // Besides the production bill (below), none of these documents changed a
    // cost when it was saved or audited, so its reversal leaves every cost.
    QList<StockShortage> shortages;
    // shortages receives what the reversal found it could not cover.
    const bool applied = StrikeRules::DoStrike(m_dm, mode, input, nullptr, &shortages);
    // Applied though short, refused though not short, or a count refused without any shortage
    // listed: each is recorded as a failure.
    if (applied == short_ || (!applied && shortages.isEmpty() && doc->kind == DocKind::Count))
        m_stepFailure = short_ ? S("a %1 reversal a batch cannot cover was applied")
                                     .arg(QString::fromUtf8(rowOf(doc->kind).name))
                               : S("a reversal failed");
    if (!applied)
        return Outcome::Refused;
    // The document stays in the model marked reversed, so every filter that asks for !reversed
    // passes over it from now on.
    doc->reversed = true;
    // A production bill set its products' cost when saved: its reversal
    // costs them again from what stays.
    if (doc->kind == DocKind::Production) {
        QList<qint64> touched;
        for (const Line& line : doc->lines)
            touched << line.product;
        recost(touched, false);
    }
    return Outcome::Applied;
}

// Orders are what the sales documents draw; they are written as the order
// window would store an open one.
inline Outcome Run::newOrder() {
    Order order;
    order.client = randomClient();
    // The counter is raised before formatting, so the first order is XD-0001, then XD-0002.
    order.number = S("XD-%1").arg(++m_orderNumber, 4, 10, QLatin1Char('0'));
    // Stored as an audited open order, due 20 days from today.
    if (!m_dm.ExecSql(
            S("INSERT INTO TabOutOrder (OrderNO, OrderTime, ClientID, RecNum, RecDate, "
              "FinFlag, StrikeFlag, AuditFlag) VALUES (?, ?, ?, 0, ?, 0, 0, 1)"),
            {order.number, QDate::currentDate(), order.client, QDate::currentDate().addDays(20)}))
        return Outcome::Refused;
    // The new id is read back by the order number.
    order.id = TestRows::scalar(m_dm, S("SELECT OrderID FROM TabOutOrder WHERE OrderNO = ?"),
                                {order.number})
                   .toLongLong();
    QList<qint64> products = Products;
    const int count = 1 + pick(2);
    for (int i = 0; i < count; ++i) {
        OrderLine line;
        // 1 or 2 distinct products, each ordered 2 to 7.
        line.product = products.takeAt(pick(int(products.size())));
        line.ordered = 2 + pick(6);
        if (!m_dm.ExecSql(S("INSERT INTO TabOutOrderSub (OrderID, ProductID, UPrice, CurNumber, "
                            "Rebate, TolMoney, TaxRate, FetchNum, CUnit) VALUES (?, ?, 10, ?, 1, "
                            "0, 0, 0, '个')"),
                          {order.id, line.product, Money::fromDouble(line.ordered).toVariant()}))
            return Outcome::Refused;
        // The newest line id, read right after the insert, is taken as this line's id.
        line.id = TestRows::scalar(m_dm, S("SELECT MAX(ID) FROM TabOutOrderSub")).toLongLong();
        order.lines << line;
    }
    // Only an order whose inserts all went through joins m_orders.
    m_orders << order;
    m_current += S(" (%1)").arg(order.number);
    return Outcome::Applied;
}

} // namespace LedgerModel
