// Stock and batches that stay true through saves, audits and deletes, on
// both backends: the stock check of documents that book at their audit, the
// audit's own check of its batches, one audit of a document however many
// users press it, incoming lines that goods went out of, a line's batch of
// its own product and warehouse, the purchase return's returned quantity and
// batch, and returned goods counted on the batch they were sold from.

#include "core/documents/DocumentController.h"
#include "core/ledger/BatchRecount.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "masterdata/StrikeRules.h"
#include "sales/SaleBack.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleBillRules.h"
#include "stock/AssembleBill.h"
#include "stock/AssembleBillRules.h"
#include "stock/CheckBillRules.h"
#include "stock/ComeInBackBill.h"
#include "stock/ComeInBackRules.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "stock/StockDocFixture.h"
#include "stock/StockMembers.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace StockDocFixture;

namespace {

tagComeInSub stockLine(const QString& product, double quantity, const QString& batch = {},
                       const char* price = "2") {
    tagComeInSub l = ComeInFixture::receiptLine(product, quantity, price);
    l.ValidDate = S("2025-12-31");
    if (!batch.isEmpty()) {
        l.batrefID = batch;
        l.PriorSubID = batch;
    }
    return l;
}

tagSaleSub saleLine(const QString& batch, const char* quantity) {
    return SaleBillFixture::saleLine(batch, quantity);
}

template <class Window> std::unique_ptr<Window> open() {
    auto window = std::make_unique<Window>();
    window->resize(1200, 600);
    window->show();
    return window;
}

// One outgoing document kind that books its batches at its audit, driven
// through its window: a sales bill or a stock bill.
enum class Outgoing { Sale, Requisition, Loss };

} // namespace

class TestStockIntegrity : public AccountSetCase {
    Q_OBJECT
    QString batch;
    QStringList shortageLines;
    int shortagePrompts = 0;

    double issued(const QString& row) {
        return moneyOf(dm, S("SELECT batrefNum FROM TabStoreDuct WHERE ID = ?"), {row.toLongLong()})
            .toDouble();
    }
    double backNum(const QString& row) {
        return moneyOf(dm, S("SELECT BackNum FROM TabStoreDuct WHERE ID = ?"), {row.toLongLong()})
            .toDouble();
    }
    qint64 rows(int winFlag) {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = ?"), {winFlag});
    }
    QString placeName(const QString& place) {
        return scalar(dm, S("SELECT PlaceName FROM tabPlace WHERE ID = ?"), {place.toLongLong()})
            .toString();
    }
    // The shortage line as the prompt shows it, quantities in plain decimals.
    QString shortText(int line, const char* left, const char* needed) {
        return S("Line%1: 商品[产品P] 在仓库[%2]中只剩:%3 不够出 %4")
            .arg(line)
            .arg(placeName(W1), S(left), S(needed));
    }

    void resetRows() override {
        resetTables(dm);
        TestRows::clearTables(dm, {"tabSaleBack", "tabComeInBack", "TabMoney", "tabRemain",
                                   "tabBank", "tabAssemble"});
        dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2"));
        dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, CreditDegree, "
                     "ClGrdID) VALUES (10, 'C10', '客户C', 0, 100000, 'A')"));
        dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, AccountRec) "
                     "VALUES (20, 'S20', '供应商S', 1, 0)"));
        dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')"));
        dm.ExecSql(S("INSERT INTO TabMoney (BankID, SNumber, WinFlag, WholeNo) VALUES "
                     "(1, 100000, 5, 1)"));
        for (int counter : {4, 6, 8})
            TestRows::resetCounter(dm, counter);
        batch = receive(dm, P, 10, "2");
        QVERIFY(!batch.isEmpty());
        shortageLines.clear();
        shortagePrompts = 0;
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            auto* box = qobject_cast<TfrmSalePrompt*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            if (box->currentPage() == TfrmSalePrompt::PickPage) {
                box->takeRow(box->pickGrid(), 0);
                return box->result();
            }
            ++shortagePrompts;
            shortageLines = box->infoLines();
            return int(QDialog::Rejected);
        });
    }

    // Saves a new document of the kind with one line of `quantity` on the
    // batch; answers whether it was saved.
    struct Opened {
        std::unique_ptr<TfrmSaleBill> sale;
        std::unique_ptr<StockBillFrame> stock;
        DocumentController& controller() const {
            return sale ? sale->controller() : stock->controller();
        }
        bool save() { return sale ? sale->Save() : stock->Save(); }
        void audit() { sale ? sale->Audit() : stock->Audit(); }
        DocumentAction auditAction(bool audit) {
            return sale ? sale->document().auditAction(audit, {})
                        : stock->document().auditAction(audit, {});
        }
        bool change(const QString& batch, double quantity) {
            if (sale) {
                const QByteArray text = QByteArray::number(quantity);
                return sale->ChangeLine(0, saleLine(batch, text.constData()));
            }
            return stock->ChangeLine(0, stockLine(P, quantity, batch));
        }
        QString alreadyAudited() const {
            return sale ? SaleBillText::AlreadyAudited : stock->document().kind().alreadyAudited;
        }
    };
    Opened openWith(Outgoing kind, double quantity) {
        Opened opened;
        if (kind == Outgoing::Sale) {
            opened.sale = open<TfrmSaleBill>();
            opened.sale->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
            const QByteArray text = QByteArray::number(quantity);
            opened.sale->AddLine(saleLine(batch, text.constData()));
        } else {
            if (kind == Outgoing::Requisition)
                opened.stock = open<TfrmDrawBill>();
            else
                opened.stock = open<TfrmRejectBill>();
            opened.stock->AddLine(stockLine(P, quantity, batch));
        }
        return opened;
    }

    // A sales bill of `quantity` on the batch, saved and audited.
    void sellAudited(double quantity) {
        Opened sale = openWith(Outgoing::Sale, quantity);
        QVERIFY(sale.save());
        sale.audit();
    }
    // A return of the client's sold line, saved through its window (the
    // pick takes the first line whole); the caller audits it or not.
    std::unique_ptr<TfrmSaleBackBill> saveReturn() {
        auto back = open<TfrmSaleBackBill>();
        back->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        back->SelectSale();
        auto* account = back->findChild<QComboBox*>(S("pedtDirect"));
        account->setCurrentIndex(account->findText(S("现金")));
        if (!back->Save())
            return {};
        return back;
    }
    // A count of the batch counted `counted`, saved and audited or not;
    // answers its number.
    QString countBatch(const char* counted, bool audited) {
        CheckBillDocument count(dm);
        count.clear(QDate::currentDate());
        count.bill.PlaceID = W1;
        if (!count.BuildLines(W1, P) || count.bill.Lines.size() != 1)
            return {};
        count.setCounted(0, S(counted));
        DocumentController controller(dm);
        if (!controller.run(count.saveAction(controller, {})) ||
            (audited && !controller.run(count.auditAction(true, {}))))
            return {};
        return count.bill.ChkNo;
    }
    static StrikeRules::StrikeInput strikeOf(const QString& number) {
        return {number, S("2024-03-05"), S("-1"), {}};
    }

private slots:
    // Reversing a count while a sales return waits for its audit recounts
    // the batch as the rebuild does: the goods the return gives back still
    // let it issue more than it brought in, and a count never audited gives
    // back nothing. After the return's audit the batch's free quantity is
    // the stock on hand, so no sale can take goods that are not there.
    void countReversedWhileAReturnWaits_data() {
        QTest::addColumn<bool>("gainFirst"); // else two losses after the return
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("issuedAfterReversal");
        QTest::addColumn<double>("issuedAfterReturn");
        QTest::newRow("gain of 3 reversed after a sale of it") << true << 12.0 << 12.0 << 0.0;
        QTest::newRow("count never audited reversed") << false << 10.0 << 11.0 << 1.0;
    }
    void countReversedWhileAReturnWaits() {
        QFETCH(bool, gainFirst);
        QFETCH(double, sold);
        QFETCH(double, issuedAfterReversal);
        QFETCH(double, issuedAfterReturn);
        QString reversed;
        if (gainFirst) {
            reversed = countBatch("13", true);
            QVERIFY(!reversed.isEmpty());
        }
        sellAudited(sold);
        auto back = saveReturn();
        QVERIFY2(back, qPrintable(prompt->texts().join(S(" | "))));
        if (!gainFirst) {
            QVERIFY(!countBatch("9", true).isEmpty()); // book 10: the return's goods are there
            QCOMPARE(issued(batch), 11.0);
            reversed = countBatch("8", false);
            QVERIFY(!reversed.isEmpty());
        }
        QCOMPARE(StrikeRules::FirstRefusal(dm, 53, reversed), QString());
        QList<StockShortage> shortages;
        QVERIFY(StrikeRules::DoStrike(dm, 53, strikeOf(reversed), nullptr, &shortages));
        QCOMPARE(issued(batch), issuedAfterReversal);
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(issued(batch), issuedAfterReversal);

        back->Audit();
        QCOMPARE(issued(batch), issuedAfterReturn);
        QCOMPARE(freeOf(dm, batch), stockOf(dm, W1, P));
        QVERIFY(!FindOpenBatch(dm, P, W1, -(stockOf(dm, W1, P) + 0.5)).found());
    }

    // The reversal of a document that gave goods back to a batch (a material
    // return, a sales return) is refused once those goods went out again, as
    // a count's gain is: without them the batch would issue more than it
    // holds. Goods still there let it go, also after a rebuild.
    void reversalOfGoodsGivenBackAndIssuedAgain_data() {
        QTest::addColumn<QString>("kind"); // material or sale return
        QTest::addColumn<double>("soldAfter");
        QTest::addColumn<bool>("rebuild"); // a full rebuild before the reversal
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("issuedAfter");
        QTest::newRow("material return, its goods sold again")
            << S("material") << 8.0 << false << false << 10.0;
        QTest::newRow("material return, goods still there")
            << S("material") << 4.0 << false << true << 10.0;
        QTest::newRow("material return, goods still there, after a rebuild")
            << S("material") << 4.0 << true << true << 10.0;
        QTest::newRow("sales return, its goods sold again")
            << S("sale") << 8.0 << false << false << 8.0;
        QTest::newRow("sales return, goods still there, after a rebuild")
            << S("sale") << 0.0 << true << true << 10.0;
    }
    void reversalOfGoodsGivenBackAndIssuedAgain() {
        QFETCH(QString, kind);
        QFETCH(double, soldAfter);
        QFETCH(bool, rebuild);
        QFETCH(bool, reversed);
        QFETCH(double, issuedAfter);
        QString number;
        int mode = 0;
        std::unique_ptr<StockBillFrame> materialBack;
        std::unique_ptr<TfrmSaleBackBill> saleBack;
        if (kind == S("material")) {
            Opened draw = openWith(Outgoing::Requisition, 6);
            QVERIFY(draw.save());
            draw.audit();
            materialBack = open<TfrmSendDrawbackBill>();
            QVERIFY(materialBack->AddLine(stockLine(P, 4, batch)));
            QVERIFY(materialBack->Save());
            materialBack->Audit();
            number = materialBack->document().header.ComeInNo;
            mode = 52;
        } else {
            sellAudited(10);
            saleBack = saveReturn();
            QVERIFY2(saleBack, qPrintable(prompt->texts().join(S(" | "))));
            saleBack->Audit();
            number = saleBack->document().header.SaleBackNo;
            mode = 103;
        }
        QCOMPARE(issued(batch), 0.0 + (kind == S("material") ? 2.0 : 0.0));
        if (soldAfter > 0)
            sellAudited(soldAfter);
        if (rebuild)
            QVERIFY(RecalcBatchRefNums(dm));
        const double issuedBefore = issued(batch);
        const QString refusal = StrikeRules::FirstRefusal(dm, mode, number);
        QCOMPARE(refusal, reversed ? QString() : S("此单据已卖出商品，不能冲单！"));
        // The reversal checks again in its own transaction.
        QList<StockShortage> shortages;
        QCOMPARE(StrikeRules::DoStrike(dm, mode, strikeOf(number), nullptr, &shortages), reversed);
        QCOMPARE(shortages.isEmpty(), reversed);
        if (!reversed) {
            QCOMPARE(shortages[0].needed, kind == S("material") ? 4.0 : 10.0);
            QCOMPARE(issued(batch), issuedBefore);
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE StrikeFlag = 1")),
                     qint64(0));
        }
        QCOMPARE(issued(batch), issuedAfter);
        QCOMPARE(freeOf(dm, batch), stockOf(dm, W1, P));
    }

    // A document that books its batch only at its audit needs the whole
    // quantity of a changed line, not the change alone.
    void changedLineNeedsItsWholeQuantity_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("saved");
        QTest::addColumn<double>("changed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("sale 6 to 12 on 10") << int(Outgoing::Sale) << 6.0 << 12.0 << true;
        QTest::newRow("sale 6 to 10 on 10") << int(Outgoing::Sale) << 6.0 << 10.0 << false;
        QTest::newRow("requisition 8 to 15") << int(Outgoing::Requisition) << 8.0 << 15.0 << true;
        QTest::newRow("loss 3 to 11") << int(Outgoing::Loss) << 3.0 << 11.0 << true;
        QTest::newRow("loss 3 to 9") << int(Outgoing::Loss) << 3.0 << 9.0 << false;
    }
    void changedLineNeedsItsWholeQuantity() {
        QFETCH(int, kind);
        QFETCH(double, saved);
        QFETCH(double, changed);
        QFETCH(bool, refused);
        Opened doc = openWith(Outgoing(kind), saved);
        QVERIFY(doc.save());
        QVERIFY(doc.change(batch, changed));
        QCOMPARE(doc.save(), !refused);
        QCOMPARE(shortagePrompts, refused ? 1 : 0);
        if (refused) {
            QCOMPARE(shortageLines,
                     QStringList{shortText(0, "10", qPrintable(QString::number(changed)))});
            QCOMPARE(moneyOf(dm, S("SELECT SUM(SNumber) FROM TabStoreDuct WHERE batrefID = ?"),
                             {batch.toLongLong()}),
                     Money::fromDouble(-saved));
        }
        // Audited, the batch never goes below 0 free.
        doc.audit();
        QVERIFY(freeOf(dm, batch) >= 0);
    }

    // Two unaudited documents of 6 on one batch of 10 both save; the second
    // audit finds the batch short inside its transaction and books nothing.
    void secondAuditOnOneBatchIsRefused_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("two sales") << int(Outgoing::Sale) << int(Outgoing::Sale);
        QTest::newRow("sale then requisition") << int(Outgoing::Sale) << int(Outgoing::Requisition);
        QTest::newRow("loss then sale") << int(Outgoing::Loss) << int(Outgoing::Sale);
    }
    void secondAuditOnOneBatchIsRefused() {
        QFETCH(int, first);
        QFETCH(int, second);
        Opened one = openWith(Outgoing(first), 6);
        QVERIFY(one.save());
        Opened two = openWith(Outgoing(second), 6);
        QVERIFY(two.save());
        QCOMPARE(shortagePrompts, 0);
        one.audit();
        QCOMPARE(issued(batch), 6.0);
        prompt->clear();
        QVERIFY(!two.controller().run(two.auditAction(true)));
        QCOMPARE(shortagePrompts, 1);
        QCOMPARE(shortageLines, QStringList{shortText(0, "4", "6")});
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(issued(batch), 6.0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales WHERE AuditFlag = 1")) +
                     count(dm, S("SELECT COUNT(*) FROM tabComeIn WHERE AuditFlag = 1")),
                 qint64(1));
    }

    // Two users audit (or withdraw) one document: both pass the check before
    // either writes; the second write finds the flag already set and books nothing.
    void auditHappensOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withdraw");
        QTest::newRow("sale audited twice") << int(Outgoing::Sale) << false;
        QTest::newRow("requisition audited twice") << int(Outgoing::Requisition) << false;
        QTest::newRow("requisition withdrawn twice") << int(Outgoing::Requisition) << true;
        QTest::newRow("sale withdrawn twice") << int(Outgoing::Sale) << true;
    }
    void auditHappensOnce() {
        QFETCH(int, kind);
        QFETCH(bool, withdraw);
        Opened doc = openWith(Outgoing(kind), 3);
        QVERIFY(doc.save());
        if (withdraw)
            doc.audit();
        const bool audit = !withdraw;
        DocumentAction mine = doc.auditAction(audit);
        DocumentAction theirs = doc.auditAction(audit);
        QVERIFY(mine.check());
        QVERIFY(theirs.check());
        theirs.check = {};
        mine.check = {};
        QVERIFY(doc.controller().run(mine));
        prompt->clear();
        QVERIFY(!doc.controller().run(theirs));
        const QString refusal =
            audit ? doc.alreadyAudited()
                  : (doc.sale ? SaleBillText::NotAudited : doc.stock->document().kind().notAudited);
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QCOMPARE(issued(batch), audit ? 3.0 : 0.0);
    }

    // An incoming line whose batch goods went out of (an unaudited
    // requisition of 8 names it) keeps its row, product, warehouse and at
    // least what went out.
    void incomingLineInUse_data() {
        QTest::addColumn<QString>("kind"); // goods-in, material return or receipt
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal"); // empty: the save goes
        const QString issuedText = S("商品已出库，不可删除！");
        const QString receiptText = S("商品已经出库不能删除，不可删除！");
        QTest::newRow("goods-in line deleted") << "in"
                                               << "delete" << issuedText;
        QTest::newRow("goods-in lowered to 2") << "in"
                                               << "2" << issuedText;
        QTest::newRow("goods-in lowered to 8") << "in"
                                               << "8" << QString();
        QTest::newRow("goods-in raised to 12") << "in"
                                               << "12" << QString();
        QTest::newRow("goods-in other product") << "in"
                                                << "product" << issuedText;
        QTest::newRow("goods-in other warehouse") << "in"
                                                  << "place" << issuedText;
        QTest::newRow("goods-in deleted") << "in"
                                          << "bill" << issuedText;
        QTest::newRow("material return deleted") << "back"
                                                 << "bill" << issuedText;
        QTest::newRow("material return lowered to 7") << "back"
                                                      << "7" << issuedText;
        QTest::newRow("receipt lowered to 2") << "receipt"
                                              << "2" << receiptText;
        QTest::newRow("receipt line deleted") << "receipt"
                                              << "delete" << receiptText;
    }
    void incomingLineInUse() {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        std::unique_ptr<StockBillFrame> in;
        if (kind == S("in"))
            in = open<TfrminStoreBill>();
        else if (kind == S("back"))
            in = open<TfrmSendDrawbackBill>();
        else
            in = open<TfrmComeInBill>();
        QVERIFY(in->AddLine(stockLine(P, 10)));
        QVERIFY(in->Save());
        const QString winFlag = kind == S("in") ? S("4") : kind == S("back") ? S("9") : S("0");
        const QString line =
            scalar(dm, S("SELECT MAX(ID) FROM TabStoreDuct WHERE WinFlag = ? AND SNumber > 0"),
                   {winFlag.toInt()})
                .toString();
        auto draw = open<TfrmDrawBill>();
        QVERIFY(draw->AddLine(stockLine(P, 8, line)));
        QVERIFY(draw->Save());
        const double stockBefore = stockOf(dm, W1, P);

        prompt->clear();
        bool went = false;
        if (change == S("bill")) {
            prompt->queue(PromptAnswer::Yes);
            in->DeleteBill();
            went = rows(winFlag.toInt()) == 0;
        } else {
            if (change == S("delete")) {
                in->DeleteLine(0);
            } else if (change == S("product")) {
                QVERIFY(in->ChangeLine(0, stockLine(C, 10)));
            } else if (change == S("place")) {
                in->pedtPlace->setCurrentIndex(in->pedtPlace->findData(W2));
                QVERIFY(in->ChangeLine(0, stockLine(P, 10)));
            } else {
                QVERIFY(in->ChangeLine(0, stockLine(P, change.toDouble())));
            }
            went = in->Save();
        }
        QCOMPARE(went, refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QVERIFY2(prompt->said(refusal), qPrintable(prompt->texts().join(S(" | "))));
            QCOMPARE(stockOf(dm, W1, P), stockBefore);
            QCOMPARE(count(dm,
                           S("SELECT COUNT(*) FROM TabStoreDuct WHERE ID = ? AND DuctID = 10 "
                             "AND PlaceID = 1 AND SNumber = 10"),
                           {line.toLongLong()}),
                     qint64(1));
        }
    }

    // The assembly writes all its rows again at every save: once its new
    // batch was issued from, neither a save nor a delete may drop it.
    void assemblyBatchInUseStays() {
        receive(dm, C, 6, "4");
        auto bill = open<TfrmAssembleBill>();
        bill->chkAssemble->setChecked(true);
        bill->TakeProduct(A, S("货品A"), S("个"), money("30"));
        bill->edtQty->setText(S("2"));
        tagRecPrdt component;
        component.ProductID = C;
        component.ProductNO = S("P21");
        component.ProductName = S("货品C");
        component.CUnit = S("个");
        component.Quantity = 3;
        component.Uprice = money("4");
        component.Amount = money("12");
        bill->AddLine(component);
        QVERIFY(bill->Save());
        const QString assembled =
            scalar(dm, S("SELECT ID FROM TabStoreDuct WHERE WinFlag = 6 AND DuctID = 20"))
                .toString();
        auto draw = open<TfrmDrawBill>();
        QVERIFY(draw->AddLine(stockLine(A, 2, assembled)));
        QVERIFY(draw->Save());

        prompt->clear();
        bill->edtRemark->setText(S("改"));
        QVERIFY(!bill->Save());
        QVERIFY(prompt->said(AssembleBillText::Issued));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        bill->DeleteBill();
        QVERIFY(prompt->said(AssembleBillText::Issued));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE ID = ?"),
                       {assembled.toLongLong()}),
                 qint64(1));
        QCOMPARE(stockOf(dm, W1, A), 0.0);
    }

    // A line's batch is a row of its own product and warehouse.
    void batchOfAnotherProductOrWarehouseIsRefused_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("written");
        QTest::newRow("own batch") << P << W1 << true;
        QTest::newRow("another product's batch") << C << W1 << false;
        QTest::newRow("another warehouse's batch") << P << W2 << false;
    }
    void batchOfAnotherProductOrWarehouseIsRefused() {
        QFETCH(QString, product);
        QFETCH(QString, place);
        QFETCH(bool, written);
        receive(dm, C, 5, "4");
        receive(dm, P, 5, "2", W2);
        StoreDuctRecord sold = line(place, product, -2, S("1"), S("700"));
        sold.Remark = S("销售出货");
        sold.batrefID = batch;
        const qint64 before = count(dm, S("SELECT COUNT(*) FROM TabStoreDuct"));
        QCOMPARE(WriteStoreDucts(dm, {sold}), written);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct")), before + (written ? 1 : 0));
        // The transfer and count writer keeps to the same rule.
        QCOMPARE(InsertStoreDucts(dm, {sold}), written);
    }

    // The purchase return books its returned quantity on the receipt line
    // and needs its quantity free on its own batch.
    void purchaseReturnKeepsToItsBatch_data() {
        QTest::addColumn<double>("issuedBefore"); // already issued from the batch
        QTest::addColumn<double>("returned");
        QTest::addColumn<bool>("saved");
        QTest::newRow("4 of 10 free") << 0.0 << 4.0 << true;
        QTest::newRow("10 of 2 free") << 8.0 << 10.0 << false;
        QTest::newRow("2 of 2 free") << 8.0 << 2.0 << true;
    }
    void purchaseReturnKeepsToItsBatch() {
        QFETCH(double, issuedBefore);
        QFETCH(double, returned);
        QFETCH(bool, saved);
        receive(dm, P, 20, "2", W1, S("2024-05-01")); // the warehouse holds plenty
        dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = ? WHERE ID = ?"),
                   {issuedBefore, batch.toLongLong()});
        auto back = open<TfrmComeInBackBill>();
        back->pedtSupply->setCurrentText(S("供应商S"));
        back->pedtDirect->setCurrentIndex(0);
        QVERIFY(back->AddLine(stockLine(P, returned, batch, "2")));
        QCOMPARE(back->Save(), saved);
        if (!saved) {
            QCOMPARE(shortagePrompts, 1);
            QCOMPARE(shortageLines, QStringList{shortText(0, "2", "10")});
            QCOMPARE(rows(2), qint64(0));
            return;
        }
        back->Audit();
        QCOMPARE(backNum(batch), returned);
        QCOMPARE(issued(batch), issuedBefore + returned);
        back->Audit();
        QCOMPARE(backNum(batch), 0.0);
        QCOMPARE(issued(batch), issuedBefore);
    }

    // The material return's delete guard adds its lines up per product.
    void materialReturnDeleteAddsUpPerProduct() {
        auto back = open<TfrmSendDrawbackBill>();
        QVERIFY(back->AddLine(stockLine(P, 3)));
        QVERIFY(back->AddLine(stockLine(P, 3)));
        QVERIFY(back->Save());
        dm.ExecSql(S("UPDATE tabStorage SET SNumber = 5 WHERE ProductID = 10"));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        back->DeleteBill();
        QVERIFY2(prompt->said(S("库存小于商品数量，不可删除！")),
                 qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(rows(9), qint64(2));
    }

    // Returned goods go back to the batch they were sold from: free again
    // after the return's audit and after a rebuild, and counted there.
    void returnedGoodsAreBatchStock() {
        auto sale = open<TfrmSaleBill>();
        sale->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(sale->AddLine(saleLine(batch, "5")));
        QVERIFY(sale->Save());
        sale->Audit();
        QCOMPARE(freeOf(dm, batch), 5.0);

        auto back = open<TfrmSaleBackBill>();
        back->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        back->SelectSale();
        QCOMPARE(back->LineCount(), 1);
        auto* account = back->findChild<QComboBox*>(S("pedtDirect"));
        account->setCurrentIndex(account->findText(S("现金")));
        QVERIFY2(back->Save(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct WHERE WinFlag = 3")).toString(),
                 batch);
        back->Audit();
        QCOMPARE(freeOf(dm, batch), 10.0);
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(freeOf(dm, batch), 10.0);
        QVERIFY(FindOpenBatch(dm, P, W1, -9.5).found());

        // A count books what the batch holds: 10, no gain.
        CheckBillDocument count(dm);
        QVERIFY(count.BuildLines(W1, P));
        QCOMPARE(count.bill.Lines.size(), qsizetype(1));
        QCOMPARE(count.bill.Lines[0].Quantity, 10.0);
    }

    // Goods a return gave back before its audit are on hand: an assembly
    // draws them from the batch they went back to (not unbatched), a rebuild
    // keeps the batch's count, and the return can then neither be deleted
    // nor lowered until its audit books them.
    void assemblyDrawsGoodsAnUnauditedReturnGaveBack() {
        auto sale = open<TfrmSaleBill>();
        sale->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(sale->AddLine(saleLine(batch, "10")));
        QVERIFY(sale->Save());
        sale->Audit();
        QCOMPARE(freeOf(dm, batch), 0.0);
        auto back = open<TfrmSaleBackBill>();
        back->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        back->SelectSale();
        QCOMPARE(back->LineCount(), 1);
        auto* account = back->findChild<QComboBox*>(S("pedtDirect"));
        account->setCurrentIndex(account->findText(S("现金")));
        QVERIFY2(back->Save(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(stockOf(dm, W1, P), 10.0);

        auto bill = open<TfrmAssembleBill>();
        bill->chkAssemble->setChecked(true);
        bill->TakeProduct(A, S("货品A"), S("个"), money("30"));
        bill->edtQty->setText(S("1"));
        tagRecPrdt component;
        component.ProductID = P;
        component.ProductNO = S("P10");
        component.ProductName = S("产品P");
        component.CUnit = S("个");
        component.Quantity = 4;
        component.Uprice = money("2");
        component.Amount = money("8");
        bill->AddLine(component);
        QVERIFY2(bill->Save(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE DuctID = 10 AND SNumber < 0 "
                             "AND WinFlag IN (6, -6) AND batrefID = -1")),
                 qint64(0));
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct WHERE DuctID = 10 AND SNumber < 0 "
                              "AND WinFlag IN (6, -6)"))
                     .toString(),
                 batch);
        QCOMPARE(issued(batch), 14.0);
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(issued(batch), 14.0);
        QCOMPARE(stockOf(dm, W1, P), 6.0);

        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        back->DeleteBill();
        QVERIFY2(prompt->said(SaleBackText::GoodsUsed), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(rows(3), qint64(1));
        QCOMPARE(stockOf(dm, W1, P), 6.0);

        back->Audit();
        QCOMPARE(issued(batch), 4.0);
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(issued(batch), 4.0);
        QCOMPARE(freeOf(dm, batch), 6.0);
    }

    // A count's audit or withdrawal that its batch can no longer cover is
    // refused with the shortage, not booked with the batch's count capped:
    // the batch of 10 is drawn on by a requisition audited in between.
    void countStepTheBatchCannotCoverIsRefused_data() {
        QTest::addColumn<QString>("counted");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("needed");
        QTest::newRow("audit of a loss") << S("4") << true << 8.0 << S("2") << S("6");
        QTest::newRow("withdrawal of a gain since drawn on")
            << S("13") << false << 12.0 << S("1") << S("3");
    }

    // The count's reversal keeps to the same rule.
    void countReversalTheBatchCannotCoverIsRefused() {
        CheckBillDocument count(dm);
        count.clear(QDate::currentDate());
        count.bill.PlaceID = W1;
        QVERIFY(count.BuildLines(W1, P));
        count.setCounted(0, S("13"));
        DocumentController controller(dm);
        QVERIFY(controller.run(count.saveAction(controller, {})));
        QVERIFY(controller.run(count.auditAction(true, {})));
        Opened draw = openWith(Outgoing::Requisition, 12);
        QVERIFY(draw.save());
        draw.audit();
        QCOMPARE(issued(batch), 9.0);
        const StrikeRules::StrikeInput input{count.bill.ChkNo, S("2024-03-05"), S("-1"), {}};
        QList<StockShortage> shortages;
        QVERIFY(!StrikeRules::DoStrike(dm, 53, input, nullptr, &shortages));
        QCOMPARE(shortages.size(), qsizetype(1));
        QCOMPARE(shortages[0].available, 1.0);
        QCOMPARE(shortages[0].needed, 3.0);
        QCOMPARE(scalar(dm, S("SELECT StrikeFlag FROM tabCheck")).toInt(), 0);
        QCOMPARE(issued(batch), 9.0);
        draw.controller().run(draw.auditAction(false));
        QVERIFY(StrikeRules::DoStrike(dm, 53, input, nullptr, &shortages));
        QVERIFY(shortages.isEmpty());
        QCOMPARE(issued(batch), 0.0);
    }
    void countStepTheBatchCannotCoverIsRefused() {
        QFETCH(QString, counted);
        QFETCH(bool, audit);
        QFETCH(double, drawn);
        QFETCH(QString, left);
        QFETCH(QString, needed);
        CheckBillDocument count(dm);
        count.clear(QDate::currentDate());
        count.bill.PlaceID = W1;
        QVERIFY(count.BuildLines(W1, P));
        QCOMPARE(count.bill.Lines.size(), qsizetype(1));
        count.setCounted(0, counted);
        DocumentController controller(dm);
        QVERIFY(controller.run(count.saveAction(controller, {})));
        if (!audit)
            QVERIFY(controller.run(count.auditAction(true, {})));
        Opened draw = openWith(Outgoing::Requisition, drawn);
        QVERIFY(draw.save());
        draw.audit();
        const double before = issued(batch);
        QCOMPARE(before, audit ? drawn : drawn - 3);
        prompt->clear();
        shortagePrompts = 0;
        QVERIFY(!controller.run(count.auditAction(audit, {})));
        QCOMPARE(shortagePrompts, 1);
        QCOMPARE(shortageLines, QStringList{shortText(0, qPrintable(left), qPrintable(needed))});
        QCOMPARE(scalar(dm, S("SELECT AuditFlag FROM tabCheck")).toInt(), audit ? 0 : 1);
        QCOMPARE(issued(batch), before);
        // Once the requisition is withdrawn the batch covers it.
        draw.controller().run(draw.auditAction(false));
        QVERIFY(controller.run(count.auditAction(audit, {})));
        QCOMPARE(scalar(dm, S("SELECT AuditFlag FROM tabCheck")).toInt(), audit ? 1 : 0);
        QCOMPARE(issued(batch), audit ? 6.0 : 0.0);
    }

    // A count next to an unaudited requisition books what is on hand, not a
    // false shortage.
    void countBesideAnUnauditedRequisition() {
        auto draw = open<TfrmDrawBill>();
        QVERIFY(draw->AddLine(stockLine(P, 4, batch)));
        QVERIFY(draw->Save());
        QCOMPARE(stockOf(dm, W1, P), 6.0);
        CheckBillDocument count(dm);
        QVERIFY(count.BuildLines(W1, P));
        QCOMPARE(count.bill.Lines.size(), qsizetype(1));
        QCOMPARE(count.bill.Lines[0].Quantity, 6.0);
    }
};

SALES_DB_TEST_MAIN(TestStockIntegrity)
#include "tst_stockintegrity.moc"
