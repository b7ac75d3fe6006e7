#include "StockFixture.h"

#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/CommandTable.h"
#include "core/shell/Main.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/Progress.h"
#include "stock/PriceChange.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace StockFixture;

namespace {

// A line as the editor hands it: a product and the new cost typed for it.
struct Typed {
    int product;
    const char* newCost;
};

} // namespace

class TestPriceChange : public AccountSetCase {
    Q_OBJECT

    // "存货调价..." is disabled in the menu, so the command table runs it.
    TfrmPriceChange* openFromCommand() {
        const Command* item = CommandTable::find(CommandBar::MainMenu, S("存货调价..."));
        if (!item)
            return nullptr;
        main->runCommand(item->index);
        return qobject_cast<TfrmPriceChange*>(main->GetPriceChange());
    }

    // Types lines into the real line editor as a user does: the product
    // looked up by its number, the new cost, "确定(&S)".
    void typeLines(TfrmPriceChange* bill, const QList<Typed>& lines) {
        scriptDialog<TfrmPriceInPut>(
            [&lines](TfrmPriceInPut& editor) {
                for (const Typed& typed : lines) {
                    editor.pedtProduct->setText(QStringLiteral("P%1").arg(typed.product));
                    editor.FindProduct();
                    editor.edtNewCost->setText(S(typed.newCost));
                    editor.btnYesClick();
                }
            },
            [bill] { bill->command(S("tbAddLine"))->trigger(); });
    }

    Money costOf(int product) {
        return moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {product});
    }
    qint64 costLines(const QString& where = S("1 = 1")) {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 23 AND ") + where);
    }
    // A stored bill of new lines, written the way the window writes it.
    QString storeBill(const QString& number, const QList<std::pair<int, const char*>>& lines) {
        PriceBillHeader h;
        h.prcNo = number;
        h.date = QDate(2026, 3, 5);
        PriceLineList list;
        for (const auto& [product, cost] : lines) {
            tabRecPriceControl l;
            l.EditState = 1;
            l.ProductID = product;
            l.Quantity = product == 10 ? money("10") : Money();
            l.CurCost = costOf(product);
            l.SellPrice = money("9");
            l.NewCost = money(cost);
            list << l;
        }
        return PriceChangeStore::Save(dm, h, true, list) == PriceChangeStore::SaveResult::Saved
                   ? h.wholeNo
                   : QString();
    }

public:
    TestPriceChange() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterStockWindows();
        LoadDisplayFormats();
    }
    void resetRows() override {
        QVERIFY(clear(dm));
        for (const char* table : {"tabPriceControl", "tabSaleSub", "tabMan"})
            QVERIFY(run(dm, S("DELETE FROM ") + QString::fromLatin1(table)));
        QVERIFY(run(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('M01', '0', '张三'), "
                          "('M02', '0', '李四')")));
        // Product 10: 10 on hand worth 50; product 11 has no stock.
        QVERIFY(product(dm, 10, S("螺丝"), S("1001"), "5"));
        QVERIFY(product(dm, 11, S("螺母"), S("1001"), "2", 2.0, 12.0, S("M8")));
        QVERIFY(run(dm, S("UPDATE tabProduct SET SellPrice = 9")));
        QVERIFY(ledger(dm, {.quantity = "10", .wholeNo = 700, .costMoney = "50"}));
        showMainWindow();
        main->PowerList = {QStringLiteral("311")};
    }
    void tidyUp() override {
        ModalRunner::setInterceptor({});
        prompt->setDefault(PromptAnswer::No);
    }

private slots:
    void opensOnlyWithTheRight() {
        main->PowerList = {QStringLiteral("309")};
        QVERIFY(!openFromCommand());
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
    }

    // q 10, c 5, n 6 gives a cost line of 10 at no place and no quantity
    // and the cost 6 through the stock value; the product without stock
    // takes 6 directly; two new lines move counter row 29 by two.
    void saveThroughTheEditor() {
        TfrmPriceChange* bill = openFromCommand();
        QVERIFY(bill);
        QCOMPARE(bill->windowTitle(), S("库存调价"));
        QCOMPARE(bill->statusText(), S("状态: 新建库存调价单"));
        const qint64 counter = ReadCounter(dm, 29);
        const QString proposed = S("PC-") + QDate::currentDate().toString(S("yyMMdd")) + S("-") +
                                 QStringLiteral("%1").arg(counter + 1, 4, 10, QLatin1Char('0'));
        QCOMPARE(bill->edtNo->text(), proposed);
        QCOMPARE(bill->cbbMan->currentIndex(), 0);
        QVERIFY(bill->lineGrid()->isColumnHidden(4));
        typeLines(bill, {{10, "6"}, {11, "6"}});
        QCOMPARE(bill->lines().rowCount(), 2);
        QCOMPARE(bill->lineGrid()->cellText(0, 1), S("螺丝"));
        QCOMPARE(bill->lineGrid()->cellText(0, 4), S("10"));
        QCOMPARE(bill->lineGrid()->footerText(0), S("合计: 2 项"));
        bill->cbbMan->setCurrentIndex(bill->cbbMan->findText(S("李四")));
        bill->edtRemark->setText(S("季度调价"));

        QVERIFY(bill->Save());
        QCOMPARE(prompt->lastText(), S("数据保存完毕!"));
        QCOMPARE(ReadCounter(dm, 29), counter + 2);
        QCOMPARE(costLines(), 2);
        QCOMPARE(costLines(S("DuctID = 10 AND CostMoney = 10 AND SNumber = 0 AND PlaceID = -1 "
                             "AND Remark = '库存调价' AND BillNo = '") +
                           proposed + S("'")),
                 1);
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 23 AND "
                               "DuctID = 11")),
                 Money());
        QCOMPARE(costOf(10), money("6"));
        QCOMPARE(costOf(11), money("6"));
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM tabPriceControl WHERE PrcNo = ? AND ManID = "
                         "'M02' AND Remark = ?"),
                       {proposed, S("季度调价")}),
                 2);
        // The stored bill is shown and its staff member with it.
        QCOMPARE(bill->statusText(), SerialPagedWindow::BrowsingStatus);
        QVERIFY(bill->edtNo->isReadOnly());
        bill->NewBill();
        QCOMPARE(bill->cbbMan->currentText(), S("张三"));
        QVERIFY(bill->LoadBillByNo(proposed));
        QCOMPARE(bill->cbbMan->currentText(), S("李四"));
        QCOMPARE(bill->edtRemark->text(), S("季度调价"));
    }

    void refusals() {
        TfrmPriceChange* bill = openFromCommand();
        // The editor refuses a cost below 0 and keeps the line out.
        typeLines(bill, {{11, "-1"}});
        QCOMPARE(prompt->lastText(), S("调价不合法"));
        QCOMPARE(bill->lines().rowCount(), 0);
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("单据无明细不需要保存!"));
        typeLines(bill, {{11, "3"}});
        bill->edtNo->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("单号不能为空"));
        QVERIFY(storeBill(S("PC-X"), {{10, "7"}}).size() > 0);
        bill->edtNo->setText(S("PC-X"));
        const qint64 counter = ReadCounter(dm, 29);
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("已有相同调价单号, 请重新输入单号。"));
        QCOMPARE(ReadCounter(dm, 29), counter);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl")), 1);
        QCOMPARE(costOf(11), money("2"));
        QVERIFY(bill->isNewBill());
    }

    // Only the latest re-pricing of a product may change; the editor
    // changes the latest one and browses and deletes lines.
    void latestCheckAndLineEditing() {
        QVERIFY(!storeBill(S("PC-A"), {{10, "6"}}).isEmpty());
        QVERIFY(!storeBill(S("PC-B"), {{10, "7"}, {11, "4"}}).isEmpty());
        TfrmPriceChange* bill = openFromCommand();
        QVERIFY(bill->LoadBillByNo(S("PC-A")));
        bill->lineGrid()->setCurrentRowIndex(0);
        bool opened = false;
        ModalRunner::setInterceptor([&opened](QDialog&) {
            opened = true;
            return int(QDialog::Rejected);
        });
        bill->command(S("tbEditLine"))->trigger();
        QVERIFY(!opened);
        QCOMPARE(prompt->lastText(), S("该记录不是该商品的最新调价记录，不能修改删除！"));
        prompt->queue(PromptAnswer::Yes);
        bill->command(S("tbDeleteLine"))->trigger();
        QCOMPARE(prompt->lastText(), S("该记录不是该商品的最新调价记录，不能修改删除！"));
        QCOMPARE(bill->lines().rowCount(), 1);

        QVERIFY(bill->LoadBillByNo(S("PC-B")));
        bill->lineGrid()->setCurrentRowIndex(1);
        scriptDialog<TfrmPriceInPut>(
            [bill](TfrmPriceInPut& editor) {
                // The focused line is shown; up goes to the first line.
                QVERIFY(editor.isChangeMode());
                QCOMPARE(editor.pedtProduct->text(), S("螺母"));
                QVERIFY(!editor.pedtProduct->isEnabled());
                QVERIFY(editor.btnUp->isEnabled());
                QVERIFY(!editor.btnDown->isEnabled());
                editor.btnUp->click();
                QCOMPARE(editor.pedtProduct->text(), S("螺丝"));
                QCOMPARE(bill->lineGrid()->currentRowIndex(), 0);
                QVERIFY(!editor.btnUp->isEnabled());
                QVERIFY(editor.btnDown->isEnabled());
                QCOMPARE(editor.edtCurCost->text(), S("6"));
                QCOMPARE(editor.edtSellPrice->text(), S("9"));
                editor.edtNewCost->setText(S("8"));
                editor.btnYesClick();
                QVERIFY(!editor.isChangeMode());
                QVERIFY(editor.edtNewCost->text().isEmpty());
                // Back in change mode on the second line, delete it.
                bill->lineGrid()->setCurrentRowIndex(1);
                editor.rbChange->setChecked(true);
                QCOMPARE(editor.pedtProduct->text(), S("螺母"));
                editor.btnDelete->click();
                QCOMPARE(editor.pedtProduct->text(), S("螺丝"));
            },
            [bill] { bill->command(S("tbEditLine"))->trigger(); });
        QCOMPARE(bill->lines().rowCount(), 1);
        QCOMPARE(bill->lineGrid()->cellText(0, 7),
                 FormatValue(NumberKind::Price, QVariant::fromValue(money("8"))));
        QVERIFY(bill->Save());
        QCOMPARE(costOf(10), money("8")); // (50 + 10 + 20) / 10
        QCOMPARE(costOf(11), money("2")); // the deleted line's price is taken back
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl WHERE PrcNo = 'PC-B'")), 1);
        // The deleted line's cost line went and no other came.
        QCOMPARE(costLines(S("DuctID = 11")), 0);
        QCOMPARE(costLines(), 2);
    }

    // Paging moves row by row from the newest; the leave question guards a
    // changed bill; delete takes the bill and its cost lines.
    void pagingLeaveCheckAndDelete() {
        QVERIFY(!storeBill(S("PC-A"), {{10, "6"}, {11, "3"}}).isEmpty());
        QVERIFY(!storeBill(S("PC-B"), {{11, "4"}}).isEmpty());
        TfrmPriceChange* bill = openFromCommand();
        QVERIFY(bill->StepBill(-1));
        QCOMPARE(bill->edtNo->text(), S("PC-B"));
        QCOMPARE(bill->statusText(), S("状态：查阅历史单据"));
        QVERIFY(bill->StepBill(-1));
        QCOMPARE(bill->edtNo->text(), S("PC-A"));
        QVERIFY(bill->StepBill(-1)); // the bill's other line
        QCOMPARE(bill->edtNo->text(), S("PC-A"));
        QVERIFY(!bill->StepBill(-1));
        QVERIFY(!bill->command(S("tbPrior"))->isEnabled());
        QVERIFY(bill->command(S("tbNext"))->isEnabled());

        bill->edtRemark->setText(S("改过"));
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!bill->StepBill(1));
        QCOMPARE(prompt->lastText(), S("调价单发生变化，是否保存？"));
        QCOMPARE(bill->edtRemark->text(), S("改过"));
        prompt->queue(PromptAnswer::No);
        QVERIFY(bill->StepBill(1));
        QCOMPARE(bill->edtNo->text(), S("PC-A"));
        QVERIFY(bill->edtRemark->text().isEmpty());
        QVERIFY(bill->StepBill(1));
        QCOMPARE(bill->edtNo->text(), S("PC-B"));

        // Deleting PC-A: rows and cost lines go, the costs follow.
        QVERIFY(bill->LoadBillByNo(S("PC-A")));
        prompt->queue(PromptAnswer::Yes);
        bill->command(S("tbDelete"))->trigger();
        QCOMPARE(prompt->texts().at(prompt->texts().size() - 1),
                 S("是否确认删除调价单号为: PC-A 的记录?"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl WHERE PrcNo = 'PC-A'")), 0);
        QCOMPARE(costLines(), 1);
        QCOMPARE(costOf(10), money("5"));
        // PC-B re-priced product 11 after PC-A: its price stays.
        QCOMPARE(costOf(11), money("4"));
        QVERIFY(bill->isNewBill());
        QCOMPARE(bill->statusText(), S("状态: 新建库存调价单"));

        // Closing a changed new bill asks; Cancel keeps the window open.
        typeLines(bill, {{10, "5.5"}});
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!bill->FormCloseQuery());
        prompt->queue(PromptAnswer::No);
        QVERIFY(bill->FormCloseQuery());
    }

    // "重新计算成本" leaves a product without stock alone and gives 10 worth
    // 60 the cost 6, its bar full at the end; "重新计算毛利" copies the costs
    // into the sales lines; "对照存储表" after a run of documents keeps
    // every row and says it is done.
    void tools() {
        QVERIFY(ledger(dm, {.quantity = "0", .winFlag = 23, .wholeNo = 701, .costMoney = "10"}));
        QVERIFY(run(dm, S("UPDATE tabProduct SET CostPrice = 1 WHERE ID = 10")));
        QVERIFY(run(dm, S("INSERT INTO tabSaleSub (SaleID, ProductID, CostPrice) VALUES (1, 10, "
                          "0), (1, 11, 0)")));
        TfrmPriceChange* bill = openFromCommand();
        int steps = 0;
        QString caption;
        connect(bill, &TfrmPriceChange::progressShown, this,
                [&steps, &caption](TfrmProgress* progress) {
                    caption = progress->windowTitle();
                    connect(progress->bar(), &QProgressBar::valueChanged,
                            [&steps, progress](int value) {
                                if (value <= progress->bar()->maximum())
                                    steps = std::max(steps, value);
                            });
                });
        bill->command(S("tbRecalcCost"))->trigger();
        QCOMPARE(steps, 2);
        QCOMPARE(costOf(10), money("6"));
        QCOMPARE(costOf(11), money("2"));
        bill->command(S("tbRecalcProfit"))->trigger();
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabSaleSub WHERE ProductID = 10")),
                 money("6"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabSaleSub WHERE ProductID = 11")),
                 money("2"));

        // A run of documents through the ledger writers keeps tabStorage.
        StoreDuctRecord in = line("2", "11", 7, S("0"), S("702"));
        QVERIFY(WriteStoreDucts(dm, {in}));
        StoreDuctRecord out = line("2", "11", -3, S("1"), S("703"));
        out.batrefID = lastStockRowId(dm);
        QVERIFY(WriteStoreDucts(dm, {out}));
        QVERIFY(run(dm, S("DELETE FROM tabStorage WHERE ProductID = 10")));
        QVERIFY(run(dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (1, 10, "
                          "10)")));
        auto storage = [this] {
            QStringList rows;
            DataQuery q(dm.acnDB);
            if (TdmPublic::ExecQuery(q,
                                     S("SELECT PlaceID, ProductID, SNumber FROM tabStorage "
                                       "ORDER BY PlaceID, ProductID"),
                                     {}, 1))
                for (; !q.eof(); q.next())
                    rows << q.text(0) + S("/") + q.text(1) + S("/") + q.money(2).toString(4);
            return rows;
        };
        const QStringList before = storage();
        QCOMPARE(before, QStringList({S("1/10/10.0000"), S("2/11/4.0000")}));
        bill->command(S("tbStorage"))->trigger();
        QCOMPARE(prompt->lastText(), S("完成计算! "));
        QCOMPARE(storage(), before);
        // A row that drifted is set back to the ledger's sum.
        QVERIFY(run(dm, S("UPDATE tabStorage SET SNumber = 99 WHERE ProductID = 11")));
        bill->command(S("tbStorage"))->trigger();
        QCOMPARE(storage(), before);
    }

    // The editor's amounts take digits and the point only; a typed product
    // is looked up in the chosen key, and text that names no single product
    // drops the list down instead.
    void editorKeysAndLookup() {
        TfrmPriceChange* bill = openFromCommand();
        TfrmPriceInPut editor(dm, bill);
        editor.show();
        editor.edtNewCost->setFocus();
        QTest::keyClicks(editor.edtNewCost, S("1a-2.5x"));
        QCOMPARE(editor.edtNewCost->text(), S("12.5"));
        editor.searchField->button(1)->setChecked(true);
        editor.pedtProduct->setText(S("螺母"));
        editor.FindProduct();
        QCOMPARE(editor.line().ProductID, 11);
        QCOMPARE(editor.edtCurCost->text(), S("2"));
        QCOMPARE(editor.edtNewCost->text(), S("2"));
        QCOMPARE(editor.edtQuantity->text(), S("0"));
        editor.pedtProduct->setText(S("P1"));
        editor.searchField->button(0)->setChecked(true);
        editor.FindProduct();
        QVERIFY(editor.pedtProduct->isPopupVisible());
        editor.pedtProduct->hidePopup();
        QCOMPARE(editor.line().ProductID, 11);
    }

    // Remarks of any text are stored as typed; the print carries the bill.
    void hostileTextsPrintAndScreenshots() {
        TfrmPriceChange* bill = openFromCommand();
        typeLines(bill, {{10, "6"}});
        const QString remark = S("引号'\"--%_\\") + QString(246, QLatin1Char('x'));
        bill->edtRemark->setText(remark + S("多出"));
        QCOMPARE(bill->edtRemark->text(), remark);
        const QString number = bill->edtNo->text();
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabPriceControl WHERE PrcNo = ?"), {number})
                     .toString(),
                 remark);
        const TemplateData data = bill->printData();
        QCOMPARE(data.records.size(), 1);
        QCOMPARE(data.common.value(S("LibInNo")).value_or(QString()), number);
        QCOMPARE(data.records[0].value(S("Control")).value_or(QString()), S("￥6.00"));
        QCOMPARE(data.records[0].value(S("Cost")).value_or(QString()), S("￥5.00"));
        QCOMPARE(data.records[0].value(S("libName")).value_or(QString()), S("M6"));
        const QString pdf = QCoreApplication::applicationDirPath() + S("/screenshots/调价单.pdf");
        QDir().mkpath(QFileInfo(pdf).path());
        QVERIFY(bill->PrintToPdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
        bill->resize(900, 500);
        screenshot(*bill, S("pricechange"));
        TfrmPriceInPut editor(dm, bill);
        editor.TakeProduct(10);
        editor.resize(420, 260);
        screenshot(editor, S("priceinput"));
    }
};

SALES_DB_TEST_MAIN(TestPriceChange)
#include "tst_pricechange.moc"
