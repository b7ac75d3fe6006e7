/*
 * Exercises the bill-reversal dialog Tfm_Strike and the StrikeRules checks against a live account
 * set. Each test seeds documents with raw SQL or the QryFixture helpers, opens a dialog through
 * dialogFor with a mode and a bill number, presses OK and reads the tables back. The
 * RecordingPrompt held in each Run collects every message the dialog shows and answers any queued
 * question, so tests compare both the texts shown and the rows written. writtenRows snapshots
 * every table a reversal touches, so a refused reversal can be shown to write nothing. arrange
 * builds the state another clerk leaves behind before OK runs, and some tests add triggers on the
 * backend to make a statement fail, dropping them again before checking rows.
 */
#include "QryFixture.h"
#include "core/documents/DocumentController.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/TextInput.h"
#include "masterdata/DBTab.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/StrikeRules.h"
#include "masterdata/un_Strike.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace QryFixture;

class TestStrike : public AccountSetCase {
    Q_OBJECT

    QVariant scalar(const QString& statement, const QVariantList& values = {}) {
        // Runs the statement with bound values and returns the first column of its first row; a
        // failed query and an empty result both give an invalid QVariant, which the callers' toInt
        // or toLongLong read as 0.
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, statement, values, 1) || query.eof())
            return {};
        return query.value(0);
    }
    // Wraps a literal statement for scalar; a missing row also reads as 0 here.
    int intOf(const char* statement, const QVariantList& values = {}) {
        return scalar(S(statement), values).toInt();
    }
    // Reads the serial counter that each reversal draws its WholeNo from; tests compare it before
    // and after OK to see whether a serial was used.
    qint64 serialNow() {
        return scalar(S("SELECT AuthorNum FROM TabAuthor WHERE ID = 0")).toLongLong();
    }

    // A purchase receipt drawn from an order, with an invoicing row.
    void addReceipt(int id, const QString& number, const QString& order) {
        // Writes the receipt header and one stock line, then the invoicing row with StrikeFlag 0
        // that a reversal must set to 1. The order row is added only when an order number is
        // given, with FinFlag 1, so that a reversal can be seen to reopen it (FinFlag back to 0).
        QVERIFY(addComeIn(dm, id, number, 0, 1));
        QVERIFY(addLine(dm, id, 0, 1, "10", "5", number, 1, order));
        QVERIFY(dm.ExecSql(S("INSERT INTO TabInvoiceManage (BillNo, StrikeFlag) VALUES (?, 0)"),
                           {number}));
        if (!order.isEmpty())
            QVERIFY(dm.ExecSql(S("INSERT INTO TabInOrder (OrderNO, OrderTime, ClientID, FinFlag, "
                                 "StrikeFlag) VALUES (?, '2024-03-01 00:00:00', 1, 1, 0)"),
                               {order}));
    }

    // Keeps one dialog and the recorder of its prompts together; dialogFor hands it out through a
    // unique_ptr, so neither member moves after construction.
    struct Run {
        std::unique_ptr<Tfm_Strike> dialog = std::make_unique<Tfm_Strike>();
        RecordingPrompt prompt;
    };
    // Sets the mode, then the bill number; with nothing queued on the prompt, the tests that press
    // OK show that the confirmation goes through.
    std::unique_ptr<Run> dialogFor(int mode, const QString& billNo) {
        auto run = std::make_unique<Run>();
        run->dialog->SetMode(mode);
        run->dialog->setBillNo(billNo);
        return run;
    }

    // Every row of the tables a reversal writes (documents, stock, money,
    // balances, invoicing, orders, costs), each as the text of its values,
    // sorted: equal lists mean a refused reversal wrote nothing. The serial
    // counter is left out: a refused reversal still uses its serial.
    QStringList writtenRows() {
        // Reads each listed table whole and turns every row into "table: v1|v2|…", one string per
        // row.
        QStringList rows;
        for (const char* table :
             {"tabComeIn", "tabSales", "tabComeInBack", "tabSaleBack", "TabInOrder", "TabOutOrder",
              "TabInOrderSub", "TabOutOrderSub", "tabSaleSub", "TabStoreDuct", "tabStorage",
              "TabStrike", "TabMoney", "tabRemain", "tabClient", "TabInvoiceManage",
              "tabProduct"}) {
            DataQuery query(dm.acnDB);
            // A table that cannot be read adds a single "unreadable" line instead of failing, so
            // the before and after snapshots still compare.
            if (!TdmPublic::ExecQuery(query, S("SELECT * FROM ") + S(table), {}, 1)) {
                rows << S(table) + S(": unreadable");
                continue;
            }
            for (; !query.eof(); query.next()) {
                QStringList values;
                for (int column = 0; column < query.fieldCount(); ++column)
                    values << query.text(column);
                rows << S(table) + S(": ") + values.join(QLatin1Char('|'));
            }
        }
        // Sorting makes the snapshot independent of the order the backend returns rows in.
        rows.sort();
        return rows;
    }

    // A sales return (kind 3, serial 4000 + id) or purchase return (kind 2,
    // serial 3000 + id) of 100 to client 2 or supplier 1, with one stock line.
    bool addReturn(bool sales, int id, const QString& number, int strikeFlag = 0,
                   int terminal = -1) {
        // The && means no stock line is added when the header insert fails, and the result is then
        // false. Sales returns use client 2 and a line quantity of 1, purchase returns supplier 1
        // and -1; WholeNo comes from serialOf with kind 3 or 2, and AuditFlag is always 0.
        return dm.ExecSql(sales ? S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, "
                                    "SaleBackTime, ClientID, RecNum, Terminal, PlaceID, BankID, "
                                    "WholeNo, StrikeFlag, AuditFlag) VALUES (?, ?, "
                                    "'2024-03-05 00:00:00', 2, 100, ?, 1, 1, ?, ?, 0)")
                                : S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                                    "ComeInBackTime, ClientID, RecNum, Terminal, PlaceID, BankID, "
                                    "WholeNo, StrikeFlag, AuditFlag) VALUES (?, ?, "
                                    "'2024-03-05 00:00:00', 1, 100, ?, 1, 1, ?, ?, 0)"),
                          {id, number, terminal, serialOf(sales ? 3 : 2, id), strikeFlag}) &&
               addLine(dm, id, sales ? 3 : 2, 1, sales ? "1" : "-1", "100", number);
    }

    // The stock line of a document's kind, by its number.
    QVariant lineOf(const QString& number, int kind) {
        // MIN(ID) picks the first stock line when a bill has several; with none, the result is a
        // null value that is bound as it is.
        return scalar(S("SELECT MIN(ID) FROM TabStoreDuct WHERE BillNo = ? AND WinFlag = ?"),
                      {number, kind});
    }

    // Arranges what refuses the reversal of bill `number` (mode `mode`), as
    // another clerk leaves it after the list window's checks passed.
    void arrange(const QString& situation, int mode, int id, const QString& number) {
        // Statements go through TestRows::execOrFail; a QVERIFY inside this lambda or in arrange
        // returns only from that function, which is why the caller checks QTest::currentTestFailed
        // afterwards.
        const auto run = [this](const QString& statement, const QVariantList& values) {
            TestRows::execOrFail(dm, statement, values);
        };
        // For mode 3, every situation except "deleted" starts from a real receipt; "deleted"
        // leaves the number naming no document at all.
        if (mode == 3 && situation != S("deleted"))
            addReceipt(id, number, QString());
        // A sale with one stock line of -1 units at 5, dated before any reversal.
        if (mode == 4) {
            QVERIFY(addSale(dm, id, number, 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0))));
            QVERIFY(addLine(dm, id, 1, 1, "-1", "5", number));
        }
        // Returns (101 purchase, 103 sales) get StrikeFlag 1 and Terminal equal to id only for
        // "set off"; every other situation gets StrikeFlag 0 and Terminal -1.
        if (mode == 101 || mode == 103)
            QVERIFY(addReturn(mode == 103, id, number, situation == S("set off") ? 1 : 0,
                              situation == S("set off") ? id : -1));
        // Orders (100 purchase, 102 sales) get a finished header and one line with CurNumber 5 and
        // FetchNum 2; no branch below handles "delivered", so that line with its fetched quantity
        // is the whole state the "delivered" rows rely on.
        if (mode == 100 || mode == 102) {
            run(mode == 100 ? S("INSERT INTO TabInOrder (OrderID, OrderNO, OrderTime, ClientID, "
                                "FinFlag, StrikeFlag) VALUES (?, ?, '2024-03-01 00:00:00', 1, 1, "
                                "0)")
                            : S("INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID, "
                                "FinFlag, StrikeFlag) VALUES (?, ?, '2024-03-01 00:00:00', 2, 1, "
                                "0)"),
                {id, number});
            run(S("INSERT INTO ") + (mode == 100 ? S("TabInOrderSub") : S("TabOutOrderSub")) +
                    S(" (OrderID, ProductID, CurNumber, FetchNum) VALUES (?, 1, 5, 2)"),
                {id});
        }
        if (situation == S("imported")) {
            // Only a document another set sent carries the number now.
            run(S("UPDATE tabComeIn SET ExchOrigin = 3 WHERE ComeInID = ?"), {id});
        } else if (situation == S("reversed")) {
            // A sales return counts as reversed through a TabStrike row that carries its number; a
            // receipt counts as reversed through its own StrikeFlag. Both must produce the same
            // refusal.
            if (mode == 103)
                run(S("INSERT INTO TabStrike (BillType, BillNo, strikeDate, strikeMan, WholeNo) "
                      "VALUES ('销售退货红字反冲', ?, '2024-03-06 00:00:00', 'm1', ?)"),
                    {number, 90000 + id});
            else
                run(S("UPDATE tabComeIn SET StrikeFlag = 1 WHERE ComeInID = ?"), {id});
        } else if (situation == S("paid")) {
            // A payment line naming the receipt's ID is enough to refuse, whatever its amount.
            run(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, ?, 3)"), {id});
        } else if (situation == S("received")) {
            // A money receipt line naming the sale by SaleID.
            run(S("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt, WholeNo) VALUES (1, ?, 3, "
                  "1)"),
                {id});
        } else if (situation == S("invoiced")) {
            // A bill's invoice row; a return's is its red one (CTFlag 1).
            const bool sales = mode == 4 || mode == 103;
            // Sales documents (modes 4 and 103) use tabInvoiceSub and purchase ones
            // tabComeInvoiceSub; the returns 101 and 103 get CTFlag 1, the bills CTFlag 0.
            run(S("INSERT INTO ") + (sales ? S("tabInvoiceSub") : S("tabComeInvoiceSub")) +
                    S(" (RecID, SaleID, ReceiveIt, CTFlag) VALUES (1, ?, 10, ?)"),
                {id, mode == 101 || mode == 103 ? 1 : 0});
        } else if (situation == S("returned")) {
            // A BackNum of 1 on the bill's stock lines records goods already taken back.
            run(S("UPDATE TabStoreDuct SET BackNum = 1 WHERE BillNo = ?"), {number});
        } else if (situation == S("returned, imported lines")) {
            // Here the returned count sits on a tabSaleSub line keyed by SaleID, not on
            // TabStoreDuct, so the reversal must read that table as well to refuse.
            run(S("INSERT INTO tabSaleSub (SaleID, ProductID, CurNumber, BackNum) VALUES (?, 1, 1, "
                  "1)"),
                {id});
        } else if (situation == S("waiting return")) {
            // A return saved, not audited, that takes back from the bill's line.
            const bool sale = mode == 4;
            // Adds a return line with ID 80000 + id under the number with "-T" appended, kind 3
            // against a sale or 2 against a receipt.
            QVERIFY(
                addLine(dm, 80000 + id, sale ? 3 : 2, 1, sale ? "1" : "-1", "5", number + S("-T")));
            // Points the return's lines at the bill's first line of kind 1 (sale) or 0 (receipt):
            // a sale return links through PriorSubID, a purchase return through batrefID.
            run(sale ? S("UPDATE TabStoreDuct SET PriorSubID = ? WHERE BillNo = ?")
                     : S("UPDATE TabStoreDuct SET batrefID = ? WHERE BillNo = ?"),
                {lineOf(number, sale ? 1 : 0), QString(number + S("-T"))});
        } else if (situation == S("sold")) {
            // A sale of 4, waiting for its audit, drawing on the receipt's batch.
            const QString sale = number + S("-X");
            // The sale header reuses id, but in tabSales, not tabComeIn; its line takes 4 units
            // and points at the receipt's line through batrefID.
            QVERIFY(addSale(dm, id, sale, 0, QDateTime(QDate(2024, 3, 2), QTime(9, 0))));
            QVERIFY(addLine(dm, id, 1, 1, "-4", "5", sale));
            run(S("UPDATE TabStoreDuct SET batrefID = ? WHERE BillNo = ?"),
                {lineOf(number, 0), sale});
        } else if (situation == S("set off")) {
            // A money receipt to client 2 whose ID equals the return's Terminal (set by addReturn
            // above) and whose number is the bill's with "-S" appended; this is the state the
            // set-off refusal expects.
            run(S("INSERT INTO tabReceive (ID, RecNo, ClientID, RecDate, TotReceiveIt, PayModeID, "
                  "PayType, BankID, UsrFlag, WholeNo) VALUES (?, ?, 2, '2024-03-06', 0, 0, 1, 1, "
                  "0, ?)"),
                {id, QString(number + S("-S")), 90000 + id});
        } else if (situation == S("balance spent")) {
            // The refund went to the party's balance; a later document spent it.
            const int party = mode == 103 ? 2 : 1;
            // A refund of +100 to the party (client 2 for a sales return, supplier 1 for a
            // purchase return) under the return's own serial, then a spend of -100 under serial
            // 90000 + id. The balance is left at 0, which the expected refusal quotes as 0.00.
            run(S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                  "VALUES (?, '2024-03-05 00:00:00', 'refund', 100, 3, ?)"),
                {party, serialOf(mode == 103 ? 3 : 2, id)});
            run(S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                  "VALUES (?, '2024-03-07 00:00:00', 'spent', -100, 6, ?)"),
                {party, 90000 + id});
        }
    }

public:
    TestStrike() : AccountSetCase(QString()) {}

private:
    // Seeds product 1 and handler m1, which the documents and the dialog's handler box use, lays
    // out the data folder, then registers the list windows and display formats before any window
    // opens.
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 1, S("P001"), S("螺丝钉")));
        QVERIFY(addMan(dm, S("m1"), S("张三"), S("0")));
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterMasterdataWindows();
        LoadDisplayFormats();
    }

    // A document of today, not reversed, that nothing names, of the kind a
    // list shows; answers the table and key that tell whether it was reversed.
    struct Document {
        // Table and key name the header row, so Removed can delete it and expectReversed can read
        // its StrikeFlag.
        QString table;
        QString key;
        bool marked = false; // its header has a StrikeFlag
    };
    // Takes a test's document and its reversal's row away again.
    struct Removed {
        TdmPublic& dm;
        Document document;
        QVariant id;
        QString number;
        // Deletes the header by its key and every TabStrike row of the bill number; an empty table
        // (a list that shows nothing of ours) skips the header delete. Both ExecSql results are
        // ignored.
        ~Removed() {
            if (!document.table.isEmpty())
                dm.ExecSql(QStringLiteral("DELETE FROM ") + document.table +
                               QStringLiteral(" WHERE ") + document.key + QStringLiteral(" = ?"),
                           {id});
            dm.ExecSql(QStringLiteral("DELETE FROM TabStrike WHERE BillNo = ?"), {number});
        }
    };
    // Inserts one header dated today for the named kind and reports where it lives. A failed
    // insert logs the error and gives nullopt; an unknown kind, such as the empty name, gives an
    // empty Document, which callers treat as "nothing of ours".
    std::optional<Document> addDocument(const QString& kind, int id, const QString& number) {
        const QVariant day = QDateTime(QDate::currentDate(), QTime(0, 0));
        // The kinds stored in tabComeIn differ only by the WinFlag taken from this table.
        const QHash<QString, int> comeIns{{S("purchase receipt"), 0}, {S("goods in"), 4},
                                          {S("requisition"), 8},      {S("material return"), 9},
                                          {S("transfer"), 7},         {S("loss"), 11}};
        // marked defaults to true; payments and money receipts pass false, so expectReversed
        // checks only TabStrike for them.
        auto run = [&](const char* statement, const QVariantList& values, const char* table,
                       const char* key, bool marked = true) -> std::optional<Document> {
            if (!dm.ExecSql(S(statement), values)) {
                // Logged because the caller only sees nullopt, and QVERIFY(made) would otherwise
                // fail without a reason.
                qWarning("%s", qPrintable(dm.qryCom1.lastErrorText()));
                return std::nullopt;
            }
            return Document{S(table), S(key), marked};
        };
        if (comeIns.contains(kind))
            return run("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, "
                       "FinFlag, StrikeFlag, PlaceID, WholeNo, WinFlag, ManID) VALUES (?, ?, ?, 1, "
                       "10, 0, 0, 1, ?, ?, 'm1')",
                       {id, number, day, id, comeIns.value(kind)}, "tabComeIn", "ComeInID");
        if (kind == QLatin1String("sale"))
            return run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PayModeID, "
                       "RecNum, ManID, RecDate, FinFlag, PlaceID, SaleFlag, RecMonMode, BankID, "
                       "WholeNo, StrikeFlag) VALUES (?, ?, ?, 2, 0, 10, 'm1', ?, 0, 1, 0, -1, 1, "
                       "?, 0)",
                       {id, number, day, day, id}, "tabSales", "SaleID");
        if (kind == QLatin1String("count"))
            return run("INSERT INTO tabCheck (ID, ChkNo, ChkDate, PlaceID, TolStoreNum, "
                       "MasterNumber, TolWinOrNot, TolMoney, StrikeFlag, WholeNo) VALUES (?, ?, ?, "
                       "1, 0, 0, 0, 0, 0, ?)",
                       {id, number, day, id}, "tabCheck", "ID");
        if (kind == QLatin1String("purchase order") || kind == QLatin1String("sales order")) {
            // A sales order goes to client 2 in TabOutOrder, a purchase order to supplier 1 in
            // TabInOrder; both get the same columns.
            const bool sales = kind == QLatin1String("sales order");
            return run(sales ? "INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID, "
                               "RecNum, ManID, RecDate, FinFlag, StrikeFlag, WholeNo) VALUES (?, "
                               "?, ?, 2, 10, 'm1', ?, 0, 0, ?)"
                             : "INSERT INTO TabInOrder (OrderID, OrderNO, OrderTime, ClientID, "
                               "RecNum, ManID, RecDate, FinFlag, StrikeFlag, WholeNo) VALUES (?, "
                               "?, ?, 1, 10, 'm1', ?, 0, 0, ?)",
                       {id, number, day, day, id}, sales ? "TabOutOrder" : "TabInOrder", "OrderID");
        }
        if (kind == QLatin1String("purchase return"))
            return run("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, ComeInBackTime, "
                       "ClientID, RecModeID, RecNum, ManID, PlaceID, BankID, WholeNo, StrikeFlag) "
                       "VALUES (?, ?, ?, 1, -1, 10, 'm1', 1, 1, ?, 0)",
                       {id, number, day, id}, "tabComeInBack", "ComeInBackID");
        if (kind == QLatin1String("sales return"))
            return run("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
                       "PayModeID, RecNum, ManID, PlaceID, BankID, WholeNo, StrikeFlag) VALUES (?, "
                       "?, ?, 2, 0, 10, 'm1', 1, 1, ?, 0)",
                       {id, number, day, id}, "tabSaleBack", "SaleBackID");
        // Assembly and disassembly share TabWork and differ only by IsWork, 0 for assembly and 1
        // for disassembly.
        if (kind == QLatin1String("assembly") || kind == QLatin1String("disassembly"))
            return run("INSERT INTO TabWork (WorkId, WorkNo, WrokData, WorkProduceId, ProductId, "
                       "WNumber, ManId, PlaceId, IsWork, StrikeFlag) VALUES (?, ?, ?, 1, 'P001', "
                       "1, 'm1', 1, ?, 0)",
                       {id, number, day, kind == QLatin1String("assembly") ? 0 : 1}, "TabWork",
                       "WorkId");
        if (kind == QLatin1String("payment"))
            return run("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt, PayModeID, "
                       "PayType, BankID, WholeNo) VALUES (?, ?, ?, 1, 10, -1, 1, 1, ?)",
                       {id, number, day, id}, "tabPay", "ID", false);
        if (kind == QLatin1String("money receipt"))
            return run("INSERT INTO tabReceive (ID, RecNo, ClientID, RecDate, TotReceiveIt, "
                       "PayModeID, PayType, BankID, UsrFlag, WholeNo) VALUES (?, ?, 2, ?, 10, 0, "
                       "1, 1, 0, ?)",
                       {id, number, day, id}, "tabReceive", "ID", false);
        return Document{};
    }

private slots:

    // The "none" row uses mode 120, for which both the title and the caption must be empty.
    void captions_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::newRow("3") << 3 << S("进货入库红字反冲");
        QTest::newRow("14") << 14 << S("销售单红字反冲");
        QTest::newRow("15") << 15 << S("付款单红字反冲");
        QTest::newRow("62") << 62 << S("进仓单红字反冲");
        QTest::newRow("63") << 63 << S("盘点单红字反冲");
        QTest::newRow("180") << 180 << S("库存报废红字反冲");
        QTest::newRow("106") << 106 << S("销售订单红字反冲");
        QTest::newRow("191") << 191 << S("生产报废红字反冲");
        QTest::newRow("none") << 120 << QString();
    }

    void captions() {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        // The window title set by SetMode and the static GetStrikeCaption must agree for every
        // mode.
        Tfm_Strike dialog;
        dialog.SetMode(mode);
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(Tfm_Strike::GetStrikeCaption(mode), caption);
    }

    // Through the list window of each journal, with every right: where the
    // reversal button shows, a document of the list is reversed by it (the
    // dialog's OK marks it); where it does not, a click does nothing and the
    // document stays as it was. Payments and money receipts mark no document,
    // so their lists do not offer it. A filtered mode (a journal's query page)
    // keeps its journal's buttons: there the reversal the mode offers must
    // mark the document, and one it does not offer must not.
    void offeredWhereItCanWork_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("document"); // what the list shows; empty: nothing of ours
        QTest::addColumn<bool>("works");
        QTest::addColumn<bool>("journal"); // opened as a list of its own
        // Each entry lists the journal modes opened as their own list and the filtered modes
        // checked through StrikeRules. For example, {50}, {61, 62}, "goods in" yields the rows "50
        // goods in", "61 goods in, filtered" and "62 goods in, filtered"; the last entry gives
        // three lists that show nothing of ours and offer no reversal.
        const struct {
            QList<int> journals;
            QList<int> filtered;
            const char* document;
            bool works;
        } rows[] = {{{3}, {13}, "purchase receipt", true},  {{4}, {14}, "sale", true},
                    {{50}, {61, 62}, "goods in", true},     {{51}, {65}, "requisition", true},
                    {{52}, {66}, "material return", true},  {{53}, {63}, "count", true},
                    {{54}, {64}, "transfer", true},         {{80}, {180}, "loss", true},
                    {{100}, {104}, "purchase order", true}, {{101}, {105}, "purchase return", true},
                    {{102}, {106}, "sales order", true},    {{103}, {107}, "sales return", true},
                    {{189}, {}, "assembly", true},          {{191}, {}, "disassembly", true},
                    {{5}, {15}, "payment", false},          {{6}, {16}, "money receipt", false},
                    {{1, 70, 120}, {}, "", false}};
        for (const auto& row : rows) {
            for (int mode : row.journals)
                QTest::addRow("%d %s", mode, row.document)
                    << mode << S(row.document) << row.works << true;
            for (int mode : row.filtered)
                QTest::addRow("%d %s, filtered", mode, row.document)
                    << mode << S(row.document) << row.works << false;
        }
    }
    void offeredWhereItCanWork() {
        QFETCH(int, mode);
        QFETCH(QString, document);
        QFETCH(bool, works);
        QFETCH(bool, journal);
        // Each mode appears in only one row, so id and number are unique: mode 62 gives id 962 and
        // number RV-62.
        const int id = 900 + mode;
        const QString number = S("RV-") + QString::number(mode);
        const auto made = addDocument(document, id, number);
        QVERIFY(made);
        // Constructed once the document exists, so its destructor clears the header and any
        // TabStrike row on every return, including a failed check.
        const Removed removed{dm, *made, id, number};
        // Checks the header's StrikeFlag only when it has one, then that exactly one TabStrike row
        // names the number when reversed, and none otherwise.
        auto expectReversed = [&](bool reversed) {
            if (made->marked)
                QCOMPARE(scalar(S("SELECT StrikeFlag FROM ") + made->table + S(" WHERE ") +
                                    made->key + S(" = ?"),
                                {id})
                             .toInt(),
                         reversed ? 1 : 0);
            QCOMPARE(scalar(S("SELECT COUNT(*) FROM TabStrike WHERE BillNo = ?"), {number}).toInt(),
                     reversed ? 1 : 0);
        };
        // Filtered modes skip the window: offeredIn must match works, and DoStrike with today's
        // date, handler m1 and no remark must succeed exactly where the reversal is offered.
        if (!journal) {
            QCOMPARE(StrikeRules::offeredIn(mode), works);
            QCOMPARE(StrikeRules::DoStrike(
                         dm, mode,
                         {number, QDate::currentDate().toString(Qt::ISODate), S("m1"), QString()}),
                     works);
            expectReversed(works);
            return;
        }
        showMainWindow();
        // Grants every right from 1 to 999, so no right check hides the button and its visibility
        // depends on the mode alone.
        QStringList rights;
        for (int right = 1; right < 1000; ++right)
            rights << QString::number(right);
        main->PowerList = rights;
        // The cast proves that the mode opens a TfrmDBTab list; a null result fails the test.
        auto* window = qobject_cast<TfrmDBTab*>(main->OpenDBTab(mode));
        QVERIFY(window);
        // isVisibleTo(window) asks about the button within its window, whether or not the window
        // itself is on screen.
        QCOMPARE(window->button(S("tbStrike"))->isVisibleTo(window), works);
        if (!document.isEmpty()) {
            const FooterGrid* grid = window->mainGrid();
            bool found = false;
            // Walks the grid until the row with our bill number is current, so the reversal acts
            // on it; a list without it fails with the number in the message.
            for (int row = 0; row < grid->model()->rowCount() && !found; ++row) {
                window->mainGrid()->setCurrentIndex(grid->model()->index(row, 0));
                found = window->GetRowBillNo() == number;
            }
            QVERIFY2(found, qPrintable(number));
        }
        int dialogs = 0;
        // Replaces running the modal loop: any other dialog is rejected, while the strike dialog
        // is counted, gets its OK pressed, and its own result becomes the return value.
        ModalRunner::setInterceptor([&dialogs](QDialog& dialog) {
            auto* strike = qobject_cast<Tfm_Strike*>(&dialog);
            if (!strike)
                return int(QDialog::Rejected);
            ++dialogs;
            strike->btnOK->click();
            return strike->result();
        });
        window->tbStrikeClick();
        // Cleared straight after the click, so no later dialog is answered by this lambda.
        ModalRunner::setInterceptor({});
        // Exactly one strike dialog where the button works, and none where the click must do
        // nothing.
        QCOMPARE(dialogs, works ? 1 : 0);
        if (!document.isEmpty())
            expectReversed(works);
    }

    // The right each reversal needs (a cash sale its own).
    void rightsOfTheReversals() {
        // Modes 103 and 107 must need the same right, and mode 14 with the cash-sale argument set
        // needs one of its own.
        QCOMPARE(StrikeRules::rightFor(3), 402);
        QCOMPARE(StrikeRules::rightFor(4), 406);
        QCOMPARE(StrikeRules::rightFor(14, true), 418);
        QCOMPARE(StrikeRules::rightFor(180), 310);
        QCOMPARE(StrikeRules::rightFor(103), 408);
        QCOMPARE(StrikeRules::rightFor(107), 408);
        QCOMPARE(StrikeRules::rightFor(191), 801);
    }

    void purchaseReceiptReversed() {
        // The second receipt with its own order shows that the reversal touches only the named
        // bill's rows.
        addReceipt(1, S("JH-1"), S("CG-1"));
        addReceipt(2, S("JH-2"), S("CG-2"));
        const qint64 before = serialNow();
        auto run = dialogFor(3, S("JH-1"));
        // A remark with a quote, a double dash and a percent sign must come back unchanged from
        // TabStrike.
        run->dialog->memRemark->setPlainText(S("退回'供应商' -- 50%"));
        run->dialog->btnOK->click();
        // A single prompt, the confirmation, means nothing was refused and no failure was shown.
        QCOMPARE(run->prompt.texts(), QStringList{S("是否要红字反冲！")});
        QCOMPARE(run->dialog->result(), int(QDialog::Accepted));

        // Each flag is read for both bills: JH-1's header, stock lines and invoicing row are
        // marked and its order CG-1 reopened, while JH-2 and CG-2 keep their values.
        QCOMPARE(intOf("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = 'JH-1'"), 1);
        QCOMPARE(intOf("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = 'JH-2'"), 0);
        QCOMPARE(intOf("SELECT MIN(StrikeFlag) FROM TabStoreDuct WHERE BillNo = 'JH-1'"), 1);
        QCOMPARE(intOf("SELECT MAX(StrikeFlag) FROM TabStoreDuct WHERE BillNo = 'JH-2'"), 0);
        QCOMPARE(intOf("SELECT StrikeFlag FROM TabInvoiceManage WHERE BillNo = 'JH-1'"), 1);
        QCOMPARE(intOf("SELECT StrikeFlag FROM TabInvoiceManage WHERE BillNo = 'JH-2'"), 0);
        QCOMPARE(intOf("SELECT FinFlag FROM TabInOrder WHERE OrderNO = 'CG-1'"), 0);
        QCOMPARE(intOf("SELECT FinFlag FROM TabInOrder WHERE OrderNO = 'CG-2'"), 1);

        DataQuery row(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(row,
                                     S("SELECT BillType, strikeMan, Remark, WholeNo, strikeDate "
                                       "FROM TabStrike WHERE BillNo = 'JH-1'"),
                                     {}, 1));
        QVERIFY(!row.eof());
        QCOMPARE(row.text(0), S("进货入库红字反冲"));
        QCOMPARE(row.text(1), S("m1"));
        QCOMPARE(row.text(2), S("退回'供应商' -- 50%"));
        // WholeNo is the next serial, one more than the counter read before OK; the date is the
        // dialog's default of today.
        QCOMPARE(row.int64(3), before + 1);
        QCOMPARE(row.date(4), QDate::currentDate());

        // Twice: the list window's check refuses.
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, S("JH-1")), S("此记录已经红字反冲！"));
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, S("JH-2")), QString());
    }

    void salesBillReopensEveryOrder() {
        // XS-7's two lines name orders DD-A and DD-B, and DD-C is named by none; afterwards
        // exactly two orders are open and DD-C stays finished, so every named order is reopened
        // and no other one.
        QVERIFY(addSale(dm, 7, S("XS-7"), 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0))));
        QVERIFY(addLine(dm, 7, 1, 1, "-1", "5", S("XS-7"), 1, S("DD-A")));
        QVERIFY(addLine(dm, 7, 1, 1, "-2", "5", S("XS-7"), 1, S("DD-B")));
        QVERIFY(dm.ExecSql(S("INSERT INTO TabOutOrder (OrderNO, OrderTime, ClientID, FinFlag) "
                             "VALUES ('DD-A', '2024-03-01 00:00:00', 2, 1), "
                             "('DD-B', '2024-03-01 00:00:00', 2, 1), "
                             "('DD-C', '2024-03-01 00:00:00', 2, 1)")));
        auto run = dialogFor(4, S("XS-7"));
        run->dialog->btnOK->click();
        QCOMPARE(run->dialog->result(), int(QDialog::Accepted));
        QCOMPARE(intOf("SELECT COUNT(*) FROM TabOutOrder WHERE FinFlag = 0"), 2);
        QCOMPARE(intOf("SELECT FinFlag FROM TabOutOrder WHERE OrderNO = 'DD-C'"), 1);
        QCOMPARE(intOf("SELECT StrikeFlag FROM tabSales WHERE SaleNO = 'XS-7'"), 1);
    }

    // The expected text also selects what the test breaks: the confirmation text means answer No,
    // and the others empty the handler, clear the date or set the remark.
    void refusedInputWritesNothing_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("remark");
        QTest::newRow("No keeps the dialog") << S("是否要红字反冲！") << QString();
        QTest::newRow("no handler") << S("姓名不能为空！") << QString();
        QTest::newRow("no date") << S("反冲日期不能为空！") << QString();
        // 51 copies of one non-ASCII character, one past the limit of 50 characters.
        QTest::newRow("remark of 51 characters")
            << S("备注不能超过50个字符!") << QString(51, QChar(0x5907));
        // A control character is refused alike on both backends.
        QTest::newRow("remark with NUL") << TextInput::ControlMessage << S("退回") + QChar(0);
        QTest::newRow("remark with ESC") << TextInput::ControlMessage << S("退\n回") + QChar(0x1b);
    }

    void refusedInputWritesNothing() {
        QFETCH(QString, expected);
        QFETCH(QString, remark);
        addReceipt(3, S("JH-3"), QString());
        const qint64 before = serialNow();
        auto run = dialogFor(3, S("JH-3"));
        // The last branch covers both the overlong remark and the remarks with control characters.
        if (expected == S("是否要红字反冲！"))
            run->prompt.queue(PromptAnswer::No);
        else if (expected == S("姓名不能为空！"))
            run->dialog->cbMan->setCurrentIndex(-1);
        else if (expected == S("反冲日期不能为空！"))
            run->dialog->dtpStrikeDate->setDate(run->dialog->dtpStrikeDate->minimumDate());
        else
            run->dialog->memRemark->setPlainText(remark);
        // Shown so that isVisible can prove the refusal kept the dialog open.
        run->dialog->show();
        run->dialog->btnOK->click();
        // Only the last prompt is compared, so the check holds whether or not a confirmation came
        // before the refusal.
        QCOMPARE(run->prompt.lastText(), expected);
        QVERIFY(run->dialog->isVisible());
        QCOMPARE(run->dialog->result(), int(QDialog::Rejected));
        QCOMPARE(intOf("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = 'JH-3'"), 0);
        QCOMPARE(intOf("SELECT COUNT(*) FROM TabStrike WHERE BillNo = 'JH-3'"), 0);
        // Refused input draws no serial, unlike a statement that fails once the reversal runs.
        QCOMPARE(serialNow(), before);
        // Every data row adds ID 3 and number JH-3 again, so the receipt's rows are removed before
        // the next row.
        QVERIFY(dm.ExecSql(S("DELETE FROM TabStoreDuct WHERE BillNo = 'JH-3'")));
        QVERIFY(dm.ExecSql(S("DELETE FROM tabComeIn WHERE ComeInNo = 'JH-3'")));
        QVERIFY(dm.ExecSql(S("DELETE FROM TabInvoiceManage WHERE BillNo = 'JH-3'")));
    }

    void fiftyCharacterRemarkStoredVerbatim() {
        addReceipt(4, S("JH-4"), QString());
        // 27 characters of quotes and SQL text plus 23 non-ASCII ones make exactly 50, the longest
        // remark allowed, which must be stored as typed.
        const QString remark = S("'; DROP TABLE TabStrike; --") + QString(23, QChar(0x5907));
        QCOMPARE(remark.size(), 50);
        auto run = dialogFor(3, S("JH-4"));
        run->dialog->memRemark->setPlainText(remark);
        run->dialog->btnOK->click();
        QCOMPARE(run->dialog->result(), int(QDialog::Accepted));
        QCOMPARE(scalar(S("SELECT Remark FROM TabStrike WHERE BillNo = 'JH-4'")).toString(),
                 remark);
    }

    void paidReceiptRefused() {
        // Each receipt is blocked one way: a payment line, a returned count of 2, or a batch-sold
        // count of 4; an empty bill number is refused as not found.
        addReceipt(5, S("JH-5"), QString());
        QVERIFY(dm.ExecSql(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, 5, 3)")));
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, S("JH-5")), S("此单据已付款，不能反冲！"));
        addReceipt(6, S("JH-6"), QString());
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET BackNum = 2 WHERE BillNo = 'JH-6'")));
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, S("JH-6")), S("此单据已退货，不能反冲！"));
        addReceipt(8, S("JH-8"), QString());
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 4 WHERE BillNo = 'JH-8'")));
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, S("JH-8")), S("此单据已卖出商品，不能冲单！"));
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, QString()), S("库中没有此单据，不能冲单！"));
    }

    // A bill any receipt, payment or invoice row still names, a part of 0
    // too, is not reversed. One written on another connection after the list
    // window's check is caught when the reversal runs: refused, nothing marked.
    void billNamedByMoneyOrInvoiceRefused_data() {
        // row holds %1 for the bill's id; when meanwhile is true, the row is written on a second
        // connection after FirstRefusal has passed.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("row"); // names the bill by %1
        QTest::addColumn<bool>("meanwhile");
        QTest::addColumn<QString>("refusal");
        const QString paid = S("此单据已付款，不能反冲！");
        const QString received = S("此单据已收款，不能反冲！");
        const QString payment =
            S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, %1, 0)");
        const QString receipt =
            S("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt, WholeNo) VALUES (1, %1, 0, 1)");
        // Rows with an amount of 0 still refuse: naming the bill is enough.
        QTest::newRow("payment row of 0") << 3 << payment << false << paid;
        QTest::newRow("purchase invoice")
            << 3
            << S("INSERT INTO tabComeInvoiceSub (RecID, SaleID, ReceiveIt, CTFlag) VALUES (1, %1, "
                 "10, 0)")
            << false << paid;
        QTest::newRow("receipt row of 0") << 4 << receipt << false << received;
        QTest::newRow("sales invoice")
            << 4
            << S("INSERT INTO tabInvoiceSub (RecID, SaleID, ReceiveIt, CTFlag) VALUES (1, %1, 10, "
                 "0)")
            << false << received;
        QTest::newRow("paid after the check") << 3 << payment << true << paid;
        QTest::newRow("received after the check") << 4 << receipt << true << received;
    }
    void billNamedByMoneyOrInvoiceRefused() {
        QFETCH(int, mode);
        QFETCH(QString, row);
        QFETCH(bool, meanwhile);
        QFETCH(QString, refusal);
        // Each data row takes a fresh id and number (41 and RB-41 on the first), so no row reuses
        // an earlier row's bill.
        static int next = 40;
        const int id = ++next;
        const QString number = S("RB-%1").arg(id);
        if (mode == 3) {
            addReceipt(id, number, QString());
        } else {
            QVERIFY(addSale(dm, id, number, 0, QDateTime(QDate(2024, 3, 1), QTime(9, 0))));
            QVERIFY(addLine(dm, id, 1, 1, "-1", "5", number));
        }
        const QString naming = row.arg(id);
        if (!meanwhile) {
            QVERIFY(dm.ExecSql(naming));
            QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), refusal);
            return;
        }
        // With nothing written yet, the list's check passes.
        QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), QString());
        // A second TdmPublic, connected with the same connection string, writes the naming row
        // outside dm, as another clerk would.
        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        QVERIFY(other.ExecSql(naming));
        auto run = dialogFor(mode, number);
        run->dialog->btnOK->click();
        // The reversal itself must catch the row: refusal shown, dialog rejected, and header,
        // TabStrike and stock lines left unmarked.
        QCOMPARE(run->prompt.lastText(), refusal);
        QCOMPARE(run->dialog->result(), int(QDialog::Rejected));
        const QString header = mode == 3 ? S("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = ?")
                                         : S("SELECT StrikeFlag FROM tabSales WHERE SaleNO = ?");
        QCOMPARE(scalar(header, {number}).toInt(), 0);
        QCOMPARE(scalar(S("SELECT COUNT(*) FROM TabStrike WHERE BillNo = ?"), {number}).toInt(), 0);
        QCOMPARE(scalar(S("SELECT MAX(StrikeFlag) FROM TabStoreDuct WHERE BillNo = ?"), {number})
                     .toInt(),
                 0);
    }

    void paymentAlwaysFails() {
        // A payment header for mode 5, which the test expects to be confirmed and then to end in
        // the failure message.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, PayIt) VALUES "
                             "(9, 'FK-9', '2024-03-01 00:00:00', 1, 10)")));
        const int strikes = intOf("SELECT COUNT(*) FROM TabStrike");
        auto run = dialogFor(5, S("FK-9"));
        run->dialog->btnOK->click();
        QCOMPARE(run->prompt.texts(),
                 (QStringList{S("是否要红字反冲！"), S("反冲失败，请和软件供应商联系！")}));
        // The final prompt must carry the system-notice title, and the number of TabStrike rows
        // must not change.
        QCOMPARE(run->prompt.requests().last().title, S("系统提示！"));
        QCOMPARE(run->dialog->result(), int(QDialog::Rejected));
        QCOMPARE(intOf("SELECT COUNT(*) FROM TabStrike"), strikes);
    }

    // A return's refund left the cash account (or went to the client's
    // balance); its reversal takes that row back out, so the reversed return
    // counts in no cash journal, cash summary or balance. Another document's
    // rows stay.
    void reversedReturnLeavesNoMoneyRow_data() {
        // amount is the refund row's SNumber as text for Money::parse; its sign differs by mode
        // and ledger.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ledger"); // where the refund went: TabMoney or tabRemain
        QTest::addColumn<QString>("amount"); // the refund row's amount
        QTest::newRow("sales return, cash refund") << 103 << S("TabMoney") << S("-80");
        QTest::newRow("sales return, refund to balance") << 107 << S("tabRemain") << S("80");
        QTest::newRow("purchase return, cash refund") << 101 << S("TabMoney") << S("80");
    }
    void reversedReturnLeavesNoMoneyRow() {
        QFETCH(int, mode);
        QFETCH(QString, ledger);
        QFETCH(QString, amount);
        const bool sales = mode == 103 || mode == 107;
        const QString number = sales ? S("XT-M%1").arg(mode) : S("JT-M%1").arg(mode);
        // The serial serves as both the header ID and WholeNo (803 for mode 103), so the refund
        // row is tied to the return through WholeNo.
        const int serial = 700 + mode;
        QVERIFY(dm.ExecSql(sales ? S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, "
                                     "SaleBackTime, ClientID, RecNum, Terminal, BankID, WholeNo, "
                                     "StrikeFlag) VALUES (?, ?, '2024-03-05 00:00:00', 2, 80, -1, "
                                     "1, ?, 0)")
                                 : S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                                     "ComeInBackTime, ClientID, RecNum, BankID, WholeNo, "
                                     "StrikeFlag) VALUES (?, ?, '2024-03-05 00:00:00', 2, 80, 1, "
                                     "?, 0)"),
                           {serial, number, serial}));
        // The refund, and a row of another document in the same ledger.
        const QString party = ledger == S("TabMoney") ? S("BankID") : S("ClientID");
        // Two rows in the same ledger: the refund under the return's serial, and 500 under serial
        // 9. Only the 500 may remain, so the sum must come to exactly 500; the party column is
        // BankID 1 in TabMoney and ClientID 2 in tabRemain.
        for (const auto& [wholeNo, value] : {std::pair{serial, amount}, std::pair{9, S("500")}})
            QVERIFY(dm.ExecSql(
                S("INSERT INTO ") + ledger + S(" (") + party +
                    S(", RecDate, Remark, SNumber, WinFlag, WholeNo) VALUES (?, "
                      "'2024-03-05 00:00:00', 'refund', ?, 3, ?)"),
                {ledger == S("TabMoney") ? 1 : 2, Money::parse(value)->toVariant(), wholeNo}));
        // 580 is the 80 refund plus the other 500; the reversal must bring the client's balance
        // down to 500.
        if (ledger == S("tabRemain"))
            QVERIFY(dm.ExecSql(S("UPDATE tabClient SET AccountRec = 580 WHERE ID = 2")));

        StrikeRules::StrikeInput input{number, S("2024-03-06"), S("m1"), QString()};
        QVERIFY(StrikeRules::DoStrike(dm, mode, input));

        QCOMPARE(intOf(sales ? "SELECT StrikeFlag FROM tabSaleBack WHERE SaleBackID = ?"
                             : "SELECT StrikeFlag FROM tabComeInBack WHERE ComeInBackID = ?",
                       {serial}),
                 1);
        QCOMPARE(
            scalar(S("SELECT COUNT(*) FROM ") + ledger + S(" WHERE WholeNo = ?"), {serial}).toInt(),
            0);
        QCOMPARE(TestRows::moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM ") + ledger),
                 Money::fromInt(500));
        if (ledger == S("tabRemain"))
            QCOMPARE(TestRows::moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 2")),
                     Money::fromInt(500));
        // Empties both ledgers and resets the balance, so the next data row starts from the same
        // state.
        for (const char* table : {"TabMoney", "tabRemain"})
            QVERIFY(dm.ExecSql(S("DELETE FROM ") + S(table)));
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET AccountRec = 0 WHERE ID = 2")));
    }

    void failedThirdStatementMarksNothing() {
        addReceipt(10, S("JH-10"), S("CG-10"));
        // A trigger that raises on any update of TabStoreDuct makes the reversal's stock step
        // fail; PostgreSQL needs a trigger function, and its DROP TRIGGER needs the table name.
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        if (pg) {
            QVERIFY(dm.ExecSql(S("CREATE FUNCTION strike_fails() RETURNS trigger AS $$ BEGIN "
                                 "RAISE EXCEPTION 'forced'; END $$ LANGUAGE plpgsql")));
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER strike_fails BEFORE UPDATE ON TabStoreDuct "
                                 "FOR EACH ROW EXECUTE FUNCTION strike_fails()")));
        } else {
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER strike_fails BEFORE UPDATE ON TabStoreDuct "
                                 "BEGIN SELECT RAISE(ABORT, 'forced'); END")));
        }
        const qint64 before = serialNow();
        auto run = dialogFor(3, S("JH-10"));
        run->dialog->btnOK->click();
        QCOMPARE(run->prompt.lastText(), S("反冲失败，请和软件供应商联系！"));
        QCOMPARE(run->dialog->result(), int(QDialog::Rejected));
        // Dropped before the checks, so a failing check cannot leave the trigger to break later
        // tests, and the second reversal below can go through.
        QVERIFY(dm.ExecSql(S("DROP TRIGGER strike_fails") + (pg ? S(" ON TabStoreDuct") : S(""))));
        // Header, TabStrike, invoicing row and order all read as before: the failing step undid
        // the earlier ones with it.
        QCOMPARE(intOf("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = 'JH-10'"), 0);
        QCOMPARE(intOf("SELECT COUNT(*) FROM TabStrike WHERE BillNo = 'JH-10'"), 0);
        QCOMPARE(intOf("SELECT StrikeFlag FROM TabInvoiceManage WHERE BillNo = 'JH-10'"), 0);
        QCOMPARE(intOf("SELECT FinFlag FROM TabInOrder WHERE OrderNO = 'CG-10'"), 1);
        // The serial drawn stays used: the next reversal takes the one after it.
        QCOMPARE(serialNow(), before + 1);
        auto again = dialogFor(3, S("JH-10"));
        again->dialog->btnOK->click();
        QCOMPARE(again->dialog->result(), int(QDialog::Accepted));
        // before + 2, because the failed try took before + 1.
        QCOMPARE(intOf("SELECT WholeNo FROM TabStrike WHERE BillNo = 'JH-10'"), int(before + 2));
    }

    // The dialog's own press runs through the document controller: a
    // reversal the server ends to break a deadlock, or for a serialization
    // failure, is tried again whole and goes through under the one serial it
    // drew; one the server ends on every try is told another clerk's save
    // was in the way, nothing marked. The server's error is raised by a
    // trigger on the reversal's TabStrike row, as many times as asked.
    void pressEndedByTheServerIsTriedAgain_data() {
        QTest::addColumn<QString>("state"); // the SQLSTATE the server ends it with
        QTest::addColumn<int>("ended");     // how many tries it ends
        QTest::addColumn<bool>("done");
        QTest::newRow("a deadlock, once") << S("40P01") << 1 << true;
        QTest::newRow("a serialization failure, once") << S("40001") << 1 << true;
        // WriteAttempts tries, each ended by the server, so none goes through.
        QTest::newRow("a deadlock on every try")
            << S("40P01") << DocumentController::WriteAttempts << false;
    }
    void pressEndedByTheServerIsTriedAgain() {
        QFETCH(QString, state);
        QFETCH(int, ended);
        QFETCH(bool, done);
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite's one writer lock meets neither a deadlock nor a serialization failure");
        // A fresh id and number per data row (JH-3001 on the first), so rows do not meet each
        // other's bills.
        static int next = 3000;
        const int id = ++next;
        const QString number = S("JH-%1").arg(id);
        const QString order = S("CG-%1").arg(id);
        addReceipt(id, number, order);
        // The sequence counts the tries whether or not their transaction stays.
        const auto dropped = qScopeGuard([this] {
            dm.ExecSql(S("DROP TRIGGER IF EXISTS strike_ended ON TabStrike"));
            dm.ExecSql(S("DROP FUNCTION IF EXISTS strike_ended()"));
            dm.ExecSql(S("DROP SEQUENCE IF EXISTS strike_tries"));
        });
        // The function raises the given SQLSTATE while nextval is at most ended; with ended 1, the
        // first try (nextval 1) is ended and the second (nextval 2) inserts.
        QVERIFY(dm.ExecSql(S("CREATE SEQUENCE strike_tries")));
        QVERIFY(dm.ExecSql(S("CREATE FUNCTION strike_ended() RETURNS trigger AS $$ BEGIN IF "
                             "nextval('strike_tries') <= %1 THEN RAISE EXCEPTION 'ended by the "
                             "server' USING ERRCODE = '%2'; END IF; RETURN NEW; END $$ LANGUAGE "
                             "plpgsql")
                               .arg(ended)
                               .arg(state)));
        QVERIFY(dm.ExecSql(S("CREATE TRIGGER strike_ended BEFORE INSERT ON TabStrike FOR EACH "
                             "ROW EXECUTE FUNCTION strike_ended()")));
        const qint64 before = serialNow();
        auto run = dialogFor(3, number);
        run->dialog->show();
        run->dialog->btnOK->click();
        // last_value counts every try: ended + 1 when the last try went through, and ended when
        // all were ended.
        QCOMPARE(scalar(S("SELECT last_value FROM strike_tries")).toLongLong(),
                 qint64(done ? ended + 1 : ended));
        // The counter moves by one however many times the write is tried.
        QCOMPARE(serialNow(), before + 1);
        if (done) {
            QCOMPARE(run->prompt.texts(), QStringList{S("是否要红字反冲！")});
            QCOMPARE(run->dialog->result(), int(QDialog::Accepted));
            // lastSerial reports the serial drawn, as text.
            QCOMPARE(run->dialog->lastSerial(), QString::number(before + 1));
            QCOMPARE(
                scalar(S("SELECT WholeNo FROM TabStrike WHERE BillNo = ?"), {number}).toLongLong(),
                before + 1);
        } else {
            // ConcurrentSaveText follows the confirmation; the dialog stays open and rejected.
            QCOMPARE(run->prompt.texts(),
                     (QStringList{S("是否要红字反冲！"), DocumentController::ConcurrentSaveText}));
            QVERIFY(run->dialog->isVisible());
            QCOMPARE(run->dialog->result(), int(QDialog::Rejected));
        }
        // marked is 1 on success and 0 otherwise; the order's FinFlag is its opposite, because a
        // reversal reopens the order.
        const int marked = done ? 1 : 0;
        QCOMPARE(scalar(S("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = ?"), {number}).toInt(),
                 marked);
        QCOMPARE(scalar(S("SELECT COUNT(*) FROM TabStrike WHERE BillNo = ?"), {number}).toInt(),
                 marked);
        QCOMPARE(scalar(S("SELECT MIN(StrikeFlag) FROM TabStoreDuct WHERE BillNo = ?"), {number})
                     .toInt(),
                 marked);
        QCOMPARE(scalar(S("SELECT FinFlag FROM TabInOrder WHERE OrderNO = ?"), {order}).toInt(),
                 1 - marked);
    }

    // Every guard a reversal meets once the dialog's OK has run says its own
    // reason, as the list window's checks do, with nothing written; only a
    // failed statement gives the failure message. The state is what another
    // clerk leaves after the list window let the dialog open.
    void refusedReversalSaysWhy_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refusal");
        const QString paid = S("此单据已付款，不能反冲！");
        const QString received = S("此单据已收款，不能反冲！");
        const QString waiting = S("此单据有未审核的退货单，不能反冲！");
        const QString reversed = S("此记录已经红字反冲！");
        // Each row names the mode, the situation arrange builds, and the refusal that must follow
        // the confirmation.
        QTest::newRow("receipt deleted") << 3 << S("deleted") << S("库中没有此单据，不能冲单！");
        QTest::newRow("receipt of another set only")
            << 3 << S("imported") << S("此单据是从其他账套导入的，不能在本账套反冲！");
        QTest::newRow("receipt reversed") << 3 << S("reversed") << reversed;
        QTest::newRow("sales return reversed") << 103 << S("reversed") << reversed;
        QTest::newRow("receipt paid") << 3 << S("paid") << paid;
        QTest::newRow("receipt invoiced") << 3 << S("invoiced") << paid;
        QTest::newRow("receipt returned") << 3 << S("returned") << S("此单据已退货，不能反冲！");
        QTest::newRow("receipt with a waiting return") << 3 << S("waiting return") << waiting;
        QTest::newRow("sale received") << 4 << S("received") << received;
        QTest::newRow("sale invoiced") << 4 << S("invoiced") << received;
        QTest::newRow("sale returned") << 4 << S("returned") << S("此单据已经退货，不能反冲！");
        QTest::newRow("imported lines of a sale returned")
            << 4 << S("returned, imported lines") << S("此单据已经退货，不能反冲！");
        QTest::newRow("sale with a waiting return") << 4 << S("waiting return") << waiting;
        QTest::newRow("purchase return invoiced") << 101 << S("invoiced") << paid;
        QTest::newRow("sales return invoiced") << 103 << S("invoiced") << received;
        QTest::newRow("sales return set off against receivables")
            << 103 << S("set off") << S("此销售退货单已冲应收，不能反冲！");
        QTest::newRow("purchase order delivered")
            << 100 << S("delivered") << S("此订单已出货，不能反冲！");
        QTest::newRow("sales order delivered")
            << 102 << S("delivered") << S("此订单已出货，不能反冲！");
        // The +100 refund and the -100 spend leave 0, which the refusal quotes.
        QTest::newRow("sales return's refund to the balance spent")
            << 103 << S("balance spent") << S("结余款已被使用，不能减少！现有结余款为 0.00。");
        QTest::newRow("purchase return's refund to the advance spent")
            << 101 << S("balance spent") << S("预付款已被使用，不能减少！现有预付款为 0.00。");
        QTest::newRow("goods sold from the receipt's batch after the list's check")
            << 3 << S("sold") << S("此单据已卖出商品，不能冲单！");
    }
    void refusedReversalSaysWhy() {
        QFETCH(int, mode);
        QFETCH(QString, situation);
        QFETCH(QString, refusal);
        // A fresh id and number per data row (RF-2001 on the first), because arranged rows are not
        // removed between rows.
        static int next = 2000;
        const int id = ++next;
        const QString number = S("RF-%1").arg(id);
        arrange(situation, mode, id, number);
        // arrange's checks return only from arrange, so a failure recorded there ends the test
        // here, before any snapshot.
        if (QTest::currentTestFailed())
            return;
        // Taken after arranging, so only what the dialog writes can differ.
        const QStringList before = writtenRows();
        auto run = dialogFor(mode, number);
        run->dialog->show();
        run->dialog->btnOK->click();
        // Exactly two prompts, the confirmation and then the refusal, shown with the Warning icon
        // rather than the failure message a failed statement gives.
        QCOMPARE(run->prompt.texts(), (QStringList{S("是否要红字反冲！"), refusal}));
        QCOMPARE(run->prompt.requests().last().icon, PromptIcon::Warning);
        QVERIFY(run->dialog->isVisible());
        QCOMPARE(run->dialog->result(), int(QDialog::Rejected));
        QCOMPARE(writtenRows(), before);
        // A balance another row of this table would read is left as found.
        QVERIFY(dm.ExecSql(S("DELETE FROM tabRemain")));
    }

    void screenshot() {
        auto run = dialogFor(3, S("JH-2"));
        run->dialog->show();
        // The folder is made first, because saving the image fails when its folder is missing.
        QDir().mkpath(S("screenshots"));
        QVERIFY(run->dialog->grab().save(S("screenshots/strike_dialog.png")));
    }

    // Calls db.drop once, after the last test has run.
    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestStrike)
#include "tst_strike.moc"
