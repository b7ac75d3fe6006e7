// The stock documents on the purchase and stock frame, on both backends:
// numbering on the shared counters, the outgoing members' stock checks and
// batch booking at audit, the delete guards (the audited document's one in
// the delete itself), the transfer's two rows per line and its guard, and
// opening each from the menu.

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentController.h"
#include "core/documents/LineGrid.h"
#include "core/documents/StoredDocumentCheck.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/CommandTable.h"
#include "core/shell/Main.h"
#include "stock/ComeInFixture.h"
#include "stock/StockDocFixture.h"
#include "stock/StockMembers.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <functional>

using namespace StockDocFixture;

namespace {

// Builds a receipt line for the member windows from the fixture's line for the product, quantity
// and price, with a fixed valid date. It sets a batch reference only when one is given, so an
// empty batch leaves the fixture's own value in place. The outgoing members pass the reset batch
// here so their stock checks and audit bookings have a row to draw on.
tagComeInSub memberLine(const QString& product, double quantity, const QString& batch = {},
                        const char* price = "2") {
    tagComeInSub l = ComeInFixture::receiptLine(product, quantity, price);
    l.ValidDate = S("2025-12-31");
    if (!batch.isEmpty())
        l.batrefID = batch;
    return l;
}

// Sizes and shows the window before handing it back, because the tests read widget visibility and
// header layouts. An unshown window reports every child as not visible. The caller owns the
// window, and it closes when the pointer leaves scope.
template <class Window> std::unique_ptr<Window> openMemberWindow() {
    auto window = std::make_unique<Window>();
    window->resize(1200, 600);
    window->show();
    return window;
}

void choosePlace(StockBillFrame& bill, const QString& place) {
    bill.pedtPlace->setCurrentIndex(bill.pedtPlace->findData(place));
}

} // namespace

// Each test starts from one received batch of ten of P at price 2 in W1. The tests open member
// windows and drive save, audit and delete through them, then read the stock, header and invoicing
// tables directly to check what each step wrote.
class TestStockMembers : public AccountSetCase {
    Q_OBJECT
    QString batch;
    // Counts the modal dialogs caught by the interceptor set in resetRows. The outgoing members'
    // shortage check raises one such dialog when a line asks for more than the batch has free.
    int shortagePrompts = 0;

    // Counts the stock rows of one document kind; the kind is the WinFlag value, as the data
    // tables below name them.
    qint64 rows(int winFlag) {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = ?"), {winFlag});
    }
    // Reads how much of a stock row is booked as drawn on by audited documents. The row ID arrives
    // as a string, from receive or scalar, and is converted to an integer for the query.
    double batrefNum(const QString& row) {
        return moneyOf(dm, S("SELECT batrefNum FROM TabStoreDuct WHERE ID = ?"), {row.toLongLong()})
            .toDouble();
    }

    // Empties the tables and receives ten of P at price 2 into a new batch, whose stock row ID the
    // outgoing tests draw on. It fails the test at once if no batch was written. It also zeroes
    // the dialog count and installs an interceptor that counts each modal dialog and rejects it,
    // so a shortage dialog is always declined.
    void resetRows() override {
        resetTables(dm);
        batch = receive(dm, P, 10, "2");
        QVERIFY(!batch.isEmpty());
        shortagePrompts = 0;
        ModalRunner::setInterceptor([this](QDialog&) {
            ++shortagePrompts;
            return int(QDialog::Rejected);
        });
    }

private slots:
    // The goods-in, loss, requisition and transfer windows show consecutive numbers 0003 to 0006,
    // so they step through one sequence. The material return shows 0003 beside them, so it counts
    // separately. The transfer is only opened, never saved, yet it still shows 0006.
    void numbersOnTheSharedCounters() {
        const QString day = today("yyyyMMdd");
        auto in = openMemberWindow<TfrminStoreBill>();
        QCOMPARE(in->edtNo->text(), S("RK-") + day + S("-0003"));
        QVERIFY(in->AddLine(memberLine(P, 3)));
        QVERIFY(in->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 4")).toString(),
                 S("商品入库"));
        auto loss = openMemberWindow<TfrmRejectBill>();
        QCOMPARE(loss->edtNo->text(), S("BS-") + day + S("-0004"));
        QVERIFY(loss->AddLine(memberLine(P, 1, batch)));
        QVERIFY(loss->Save());
        auto draw = openMemberWindow<TfrmDrawBill>();
        QCOMPARE(draw->windowTitle(), S("商品入库单"));
        QCOMPARE(draw->lblTitle->text(), S("领料单"));
        QCOMPARE(draw->edtNo->text(), S("LL-") + day + S("-0005"));
        QVERIFY(draw->AddLine(memberLine(P, 1, batch)));
        QVERIFY(draw->Save());
        auto move = openMemberWindow<TfrmMoveBill>();
        QCOMPARE(move->edtNo->text(), S("DB-") + day + S("-0006"));
        auto back = openMemberWindow<TfrmSendDrawbackBill>();
        QCOMPARE(back->edtNo->text(), S("TL-") + day + S("-0003"));
        // The material return keeps its date field hidden, and the check is meaningful because
        // openMemberWindow has shown the window.
        QVERIFY(!back->dateNo->isVisible());
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 9")), qint64(5));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 11")).toString(),
                 S("商品报废"));
        // The requisition stores its quantity of 1 as -1, as stock leaving. The loss stores its
        // quantity negated in the same way, yet its grid cell reads 1.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 8")), money("-1"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 8")).toString(),
                 S("领料出库"));
        // The loss shows its quantity unsigned.
        QCOMPARE(loss->lineGrid()->cellText(0, ColQuantity), S("1"));
    }

    void lossChecksItsStockAndBooksAtAudit() {
        // Marks 6 of the batch's 10 as already drawn, leaving 4 free. The loss line of 10 then
        // fails the stock check, which raises one shortage dialog; the interceptor declines it,
        // and neither a stock row nor a header is written.
        dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 6 WHERE ID = ?"), {batch.toLongLong()});
        auto loss = openMemberWindow<TfrmRejectBill>();
        QVERIFY(loss->AddLine(memberLine(P, 10, batch)));
        QVERIFY(!loss->Save());
        QCOMPARE(shortagePrompts, 1);
        QCOMPARE(rows(11), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabComeIn")), qint64(0));
        dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 0 WHERE ID = ?"), {batch.toLongLong()});

        // With no warehouse chosen, save is refused with the choose-a-warehouse prompt alone.
        loss->pedtPlace->setCurrentIndex(-1);
        prompt->clear();
        QVERIFY(!loss->Save());
        QCOMPARE(prompt->texts(), QStringList{S("请选择出库仓库。")});
        choosePlace(*loss, W1);
        // The contract holds a quote, a dash pair, a percent sign and a backslash, and it must
        // come back from tabComeIn unchanged.
        loss->edtContract->setText(S("破损'--%\\"));
        QVERIFY(loss->Save());
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 11")),
                 money("-10"));
        QCOMPARE(scalar(dm, S("SELECT Contract FROM tabComeIn")).toString(), S("破损'--%\\"));
        // Saving writes the -10 stock row but books nothing against the batch. Audit books the 10,
        // and a second Audit call takes them back off to 0. The stored audit state therefore flips
        // with each call.
        QCOMPARE(batrefNum(batch), 0.0);
        prompt->clear();
        loss->Audit();
        QVERIFY(prompt->said(S("审核完毕！")));
        QCOMPARE(batrefNum(batch), 10.0);
        prompt->clear();
        // Running the audit action directly on a document already audited is refused with the
        // already-audited text. Running the un-audit action on one not audited is refused with the
        // not-audited text.
        loss->controller().run(loss->document().auditAction(true, {}));
        QCOMPARE(prompt->texts(), QStringList{S("此报废单已审核！")});
        loss->Audit();
        QCOMPARE(batrefNum(batch), 0.0);
        prompt->clear();
        loss->controller().run(loss->document().auditAction(false, {}));
        QCOMPARE(prompt->texts(), QStringList{S("此报废单未审核！")});
    }

    void requisitionAndReturnBookTheBatch() {
        auto draw = openMemberWindow<TfrmDrawBill>();
        QVERIFY(draw->AddLine(memberLine(P, 12, batch)));
        // Twelve is more than the batch's ten, so the save is stopped by one shortage dialog.
        // NewBill then starts an empty document for the valid line of 5.
        QVERIFY(!draw->Save());
        QCOMPARE(shortagePrompts, 1);
        draw->NewBill();
        QVERIFY(draw->AddLine(memberLine(P, 5, batch)));
        QVERIFY(draw->Save());
        draw->Audit();
        QCOMPARE(batrefNum(batch), 5.0);
        prompt->clear();
        draw->controller().run(draw->document().auditAction(true, {}));
        // The requisition's refusal of a second audit gives the same text as the loss's.
        QCOMPARE(prompt->texts(), QStringList{S("此报废单已审核！")});

        // A material return of 2 drawing on the batch gives it back at a rebuild.
        auto back = openMemberWindow<TfrmSendDrawbackBill>();
        // Traced numbers: the audited requisition has booked 5. Auditing the return of 2 on the
        // same batch brings that to 3, and a full rebuild of every batch count gives the same 3.
        // Un-auditing the return puts the count back to 5. W1 stock is 10 - 5 + 2 = 7 at the end,
        // so stock follows the saved rows whatever their audit state.
        QVERIFY(back->AddLine(memberLine(P, 2, batch)));
        QVERIFY(back->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 9")).toString(),
                 S("退料入库"));
        back->Audit();
        QCOMPARE(batrefNum(batch), 3.0);
        // A rebuild of every batch count agrees.
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(batrefNum(batch), 3.0);
        back->Audit();
        QCOMPARE(batrefNum(batch), 5.0);
        QCOMPARE(stockOf(dm, W1, P), 7.0);
    }

    void deleteGuards() {
        // A material return of 5 after the stock fell to 3.
        auto back = openMemberWindow<TfrmSendDrawbackBill>();
        QVERIFY(back->AddLine(memberLine(P, 5)));
        QVERIFY(back->Save());
        // Forces every stock figure to 3. Deleting the saved return of 5 would take 5 out of 3, so
        // the delete is refused even though the confirmation is answered yes, and the return's row
        // stays. At 15 the same delete removes both the stock row and the header.
        dm.ExecSql(S("UPDATE tabStorage SET SNumber = 3"));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        back->DeleteBill();
        QVERIFY(prompt->said(S("库存小于商品数量，不可删除！")));
        QCOMPARE(rows(9), qint64(1));
        dm.ExecSql(S("UPDATE tabStorage SET SNumber = 15"));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        back->DeleteBill();
        QCOMPARE(rows(9), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabComeIn")), qint64(0));

        // A goods-in whose batch a loss drew on.
        auto in = openMemberWindow<TfrminStoreBill>();
        QVERIFY(in->AddLine(memberLine(P, 4)));
        QVERIFY(in->Save());
        // The goods-in's own stock row ID serves as the batch for the loss.
        const QString inBatch =
            scalar(dm, S("SELECT ID FROM TabStoreDuct WHERE WinFlag = 4")).toString();
        auto loss = openMemberWindow<TfrmRejectBill>();
        QVERIFY(loss->AddLine(memberLine(P, 1, inBatch)));
        QVERIFY(loss->Save());
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        // While the loss draws on its batch, deleting the goods-in is refused. Once the loss is
        // deleted, which removes its rows by its serial, the goods-in delete goes through.
        in->DeleteBill();
        QVERIFY(prompt->said(S("商品已出库，不可删除！")));
        QCOMPARE(rows(4), qint64(1));
        // The loss itself may go: its stock rows leave by its serial.
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        loss->DeleteBill();
        QCOMPARE(rows(11), qint64(0));
        prompt->queue(PromptAnswer::Yes);
        in->DeleteBill();
        QCOMPARE(rows(4), qint64(0));
    }

    // The material return, the loss and the requisition take their rows of
    // the invoicing list with them; the goods-in has none to take and leaves
    // the list alone.
    void deletesDropTheirInvoicingRows_data() {
        QTest::addColumn<int>("winFlag");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("material return") << 9 << true;
        QTest::newRow("loss") << 11 << true;
        QTest::newRow("requisition") << 8 << true;
        QTest::newRow("goods-in") << 4 << false;
    }
    // Each member saves a line of 2 on the reset batch. Two invoicing rows are then added: one
    // carrying the document's serial and one carrying an unrelated serial. Deleting the document
    // may remove only the first, and only for the members marked dropped. The second row must
    // always survive, which shows the delete is scoped to the serial.
    void deletesDropTheirInvoicingRows() {
        QFETCH(int, winFlag);
        QFETCH(bool, dropped);
        std::unique_ptr<StockBillFrame> bill;
        if (winFlag == 9)
            bill = openMemberWindow<TfrmSendDrawbackBill>();
        else if (winFlag == 11)
            bill = openMemberWindow<TfrmRejectBill>();
        else if (winFlag == 8)
            bill = openMemberWindow<TfrmDrawBill>();
        else
            bill = openMemberWindow<TfrminStoreBill>();
        QVERIFY(bill->AddLine(memberLine(P, 2, batch)));
        QVERIFY(bill->Save());
        // The serial is taken from the saved header, so an empty value would make the invoicing
        // check match nothing.
        const QString wholeNo = bill->document().header.WholeNo;
        QVERIFY(!wholeNo.isEmpty());
        auto invoicing = [this](const QString& serial) {
            return dm.ExecSql(S("INSERT INTO TabInvoiceManage (BillNo, iClient, iProduct, iMoney, "
                                "wholeNo, formFlag) VALUES ('X', 1, 10, 5, ?, 0)"),
                              {serial.toLongLong()});
        };
        QVERIFY(invoicing(wholeNo));
        QVERIFY(invoicing(S("987654")));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        bill->DeleteBill();
        QCOMPARE(rows(winFlag), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage WHERE wholeNo = ?"),
                       {wholeNo.toLongLong()}),
                 qint64(dropped ? 0 : 1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage WHERE wholeNo = 987654")),
                 qint64(1));
        // Empties the invoicing table so the next data row starts with only its own two entries.
        dm.ExecSql(S("DELETE FROM TabInvoiceManage"));
    }

    // A member's delete run by its rules alone, with no window's check of the
    // stored document before it, on a document audited and stored: the delete
    // itself refuses, as its audit booked batches the delete would leave
    // behind, and says so; nothing changes.
    void auditedDeleteRefusedByItsRules_data() {
        QTest::addColumn<int>("winFlag");
        QTest::newRow("goods-in") << 4;
        QTest::newRow("requisition") << 8;
        QTest::newRow("material return") << 9;
        QTest::newRow("transfer") << 7;
        QTest::newRow("loss") << 11;
    }
    // The transfer also needs a source of W1 and a target of W2 before it can be saved. After
    // audit, AuditFlag reads 1 for the document, and a digest of the header, stock and storage
    // tables is taken for comparison after the refused delete.
    void auditedDeleteRefusedByItsRules() {
        QFETCH(int, winFlag);
        std::unique_ptr<StockBillFrame> bill;
        switch (winFlag) {
        case 4:
            bill = openMemberWindow<TfrminStoreBill>();
            break;
        case 8:
            bill = openMemberWindow<TfrmDrawBill>();
            break;
        case 9:
            bill = openMemberWindow<TfrmSendDrawbackBill>();
            break;
        case 7:
            bill = openMemberWindow<TfrmMoveBill>();
            choosePlace(*bill, W1);
            bill->pedtCltType->setCurrentIndex(bill->pedtCltType->findData(W2));
            break;
        default:
            bill = openMemberWindow<TfrmRejectBill>();
        }
        QVERIFY(bill->AddLine(memberLine(P, 2, batch)));
        QVERIFY(bill->Save());
        bill->Audit();
        QCOMPARE(count(dm, S("SELECT AuditFlag FROM tabComeIn WHERE WinFlag = ?"), {winFlag}),
                 qint64(1));
        const QByteArray before =
            TestRows::tablesDigest(dm, {"tabComeIn", "TabStoreDuct", "tabStorage"});

        // The delete action is taken from the document itself, so none of the window's guards run
        // first.
        const DocumentAction remove = bill->document().deleteAction({});
        bool deleted = false;
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            // Because of the short-circuit, commit is reached only if write succeeded. A refused
            // write leaves the guard to go out of scope uncommitted, and the digest check below
            // shows the tables unchanged.
            deleted = remove.write() && guard.commit();
        }
        QVERIFY2(!deleted, "an audited document was deleted");
        prompt->clear();
        // The action must supply a refusal explanation and report that it gave one. That
        // explanation is the audited text alone.
        QVERIFY(remove.explainRefusal && remove.explainRefusal());
        QCOMPARE(prompt->texts(), QStringList{StoredText::Audited});
        QCOMPARE(TestRows::tablesDigest(dm, {"tabComeIn", "TabStoreDuct", "tabStorage"}), before);
    }

    void transferWritesTwoRowsPerLine() {
        auto move = openMemberWindow<TfrmMoveBill>();
        choosePlace(*move, W1);
        move->pedtCltType->setCurrentIndex(move->pedtCltType->findData(W2));
        QVERIFY(move->AddLine(memberLine(P, 5, batch)));
        QVERIFY(move->Save());
        screenshot(*move, S("transfer_saved"));
        const QString id = scalar(dm, S("SELECT ComeInID FROM tabComeIn")).toString();
        QCOMPARE(rows(7), qint64(2));
        // Traced numbers: the line of 5 writes -5 at the source place, tagged with the document's
        // ComeInID. It writes +5 at the target place with PID -1. The header's SupplyID and
        // PlaceID read back as 1 and 2, and the stock is 10 - 5 = 5 in W1 and 5 in W2.
        QCOMPARE(
            moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 7 AND PlaceID = 1")),
            money("-5"));
        QCOMPARE(scalar(dm, S("SELECT PID FROM TabStoreDuct WHERE WinFlag = 7 AND PlaceID = 1"))
                     .toString(),
                 id);
        QCOMPARE(
            moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 7 AND PlaceID = 2")),
            money("5"));
        QCOMPARE(scalar(dm, S("SELECT PID FROM TabStoreDuct WHERE WinFlag = 7 AND PlaceID = 2"))
                     .toString(),
                 S("-1"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE PlaceID = 2")).toString(),
                 S("商品入库(调拨)"));
        QCOMPARE(count(dm, S("SELECT SupplyID FROM tabComeIn")), qint64(1));
        QCOMPARE(count(dm, S("SELECT PlaceID FROM tabComeIn")), qint64(2));
        QCOMPARE(stockOf(dm, W1, P), 5.0);
        QCOMPARE(stockOf(dm, W2, P), 5.0);

        // Reloading by number restores the single line of 5 together with both the source and
        // target warehouse choices.
        auto reloaded = openMemberWindow<TfrmMoveBill>();
        QVERIFY(reloaded->LoadBillByNo(move->edtNo->text()));
        QCOMPARE(reloaded->LineCount(), 1);
        QCOMPARE(reloaded->lineGrid()->cellText(0, ColQuantity), S("5"));
        QCOMPARE(reloaded->pedtPlace->currentData().toString(), W1);
        QCOMPARE(reloaded->pedtCltType->currentData().toString(), W2);

        // Audit books the source batch.
        reloaded->Audit();
        QCOMPARE(batrefNum(batch), 5.0);
        reloaded->Audit();

        // A sale drawing on the target's batch stops delete and re-save.
        const QString target =
            scalar(dm, S("SELECT ID FROM TabStoreDuct WHERE WinFlag = 7 AND PlaceID = 2"))
                .toString();
        // A sale row in W2 whose batch is the transfer's target row counts as stock already gone
        // out. That blocks both the delete and the re-save with the same text, and the transfer's
        // two rows stay.
        StoreDuctRecord sale = line(W2, P, -1, S("1"), S("800000"));
        sale.Remark = S("销售出货");
        sale.batrefID = target;
        QVERIFY(WriteStoreDucts(dm, {sale}));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        reloaded->DeleteBill();
        QVERIFY(prompt->said(S("调拨单商品已有出库不能调出！")));
        reloaded->edtRemark->setText(S("改"));
        prompt->clear();
        QVERIFY(!reloaded->Save());
        QCOMPARE(prompt->texts(), QStringList{S("调拨单商品已有出库不能调出！")});
        QCOMPARE(rows(7), qint64(2));
    }

    void transferWithinOneWarehouse() {
        auto move = openMemberWindow<TfrmMoveBill>();
        choosePlace(*move, W1);
        move->pedtCltType->setCurrentIndex(move->pedtCltType->findData(W1));
        QVERIFY(move->AddLine(memberLine(P, 5, batch)));
        QVERIFY(move->Save());
        // With the same warehouse at both ends, the -5 and +5 rows cancel out and W1 stays at 10.
        // Saving again replaces the two rows rather than adding two more, and delete removes both.
        QCOMPARE(rows(7), qint64(2));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        // Saving it again replaces its rows.
        move->edtRemark->setText(S("再存"));
        QVERIFY(move->Save());
        QCOMPARE(rows(7), qint64(2));
        prompt->queue(PromptAnswer::Yes);
        move->DeleteBill();
        QCOMPARE(rows(7), qint64(0));
    }

    // The members hide the receipt's supplier, amount, invoice type, due date
    // and contract; what they show must close up, with no empty cell before
    // a shown field on any header row.
    void memberHeadersLeaveNoHoles() {
        // Each entry pairs a label for failure messages with a factory that opens a fresh window
        // of that member.
        const QList<std::pair<const char*, std::function<std::unique_ptr<StockBillFrame>()>>>
            members{{"goods-in", [] { return openMemberWindow<TfrminStoreBill>(); }},
                    {"material return", [] { return openMemberWindow<TfrmSendDrawbackBill>(); }},
                    {"loss", [] { return openMemberWindow<TfrmRejectBill>(); }},
                    {"requisition", [] { return openMemberWindow<TfrmDrawBill>(); }},
                    {"transfer", [] { return openMemberWindow<TfrmMoveBill>(); }}};
        for (const auto& [name, make] : members) {
            std::unique_ptr<StockBillFrame> bill = make();
            auto* header = bill->findChild<QWidget*>(S("PaintBox"));
            QVERIFY2(header, name);
            auto* grid = qobject_cast<QGridLayout*>(header->layout());
            QVERIFY2(grid, name);
            QMap<int, QList<int>> shownColumns;
            for (int i = 0; i < grid->count(); ++i) {
                QWidget* widget = grid->itemAt(i)->widget();
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                // Only widgets not explicitly hidden are kept, on grid rows from 2 down, and
                // checkboxes are skipped. For each row, the kept widgets' column numbers are
                // collected.
                if (widget && !widget->isHidden() && row >= 2 && !qobject_cast<QCheckBox*>(widget))
                    shownColumns[row].append(column);
            }
            // An empty map would pass the hole check without testing anything, so at least one
            // shown field is required.
            QVERIFY2(!shownColumns.isEmpty(), name);
            for (auto it = shownColumns.begin(); it != shownColumns.end(); ++it) {
                QList<int> columns = it.value();
                std::sort(columns.begin(), columns.end());
                // The sorted columns must run 0, 1, 2 and so on. For example, shown columns 0, 1
                // and 3 fail at k = 2, and the message names column 3.
                for (int k = 0; k < columns.size(); ++k)
                    QVERIFY2(
                        columns[k] == k,
                        qPrintable(QString::fromLatin1("%1: row %2 has a hole before column %3")
                                       .arg(QString::fromLatin1(name))
                                       .arg(it.key())
                                       .arg(columns[k])));
            }
            screenshot(*bill, S("header_") + bill->objectName());
        }
    }

    void menuOpensEachMember() {
        RegisterStockWindows();
        TfrmMain main;
        main.FormShow();
        // The power list is given five entries after FormShow and before any menu action is looked
        // up.
        main.PowerList = {S("302"), S("304"), S("305"), S("306"), S("310")};
        const QList<std::pair<const char*, const char*>> items{
            {"商品入库单...", "TfrminStoreBill"},
            {"退料单...", "TfrmSendDrawbackBill"},
            {"商品报损...", "TfrmRejectBill"},
            {"领料单...", "TfrmDrawBill"},
            {"调拨单...", "TfrmMoveBill"}};
        main.resize(1280, 800);
        main.show();
        // Each caption is found in the main menu and triggered. The active MDI subwindow must then
        // hold a widget whose class inherits the named one; with no active subwindow the check
        // fails.
        for (const auto& [caption, windowClass] : items) {
            QAction* item = main.commandAction(CommandBar::MainMenu, S(caption));
            QVERIFY2(item, caption);
            item->trigger();
            QWidget* window = main.mdiArea()->activeSubWindow()
                                  ? main.mdiArea()->activeSubWindow()->widget()
                                  : nullptr;
            QVERIFY2(window && window->inherits(windowClass), caption);
            screenshot(main, S("menu_") + S(windowClass));
        }
        // The draw and move getters must return windows of those classes after the menu has opened
        // them; CloseAllChild then closes every child window before the test ends.
        QVERIFY(qobject_cast<TfrmDrawBill*>(main.GetDrawBill()));
        QVERIFY(qobject_cast<TfrmMoveBill*>(main.GetMoveBill()));
        main.CloseAllChild(true);
    }
};

SALES_DB_TEST_MAIN(TestStockMembers)
#include "tst_stockmembers.moc"
