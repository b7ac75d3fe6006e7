// The piece-work trades and the product groups on both backends: the trade
// tree's menu, its checks and the trade a step still uses; a group's two
// lists, its checks, a change that replaces its products and the delete.

#include "core/platform/Prompt.h"
#include "production/ProGroup.h"
#include "production/ProductionFixture.h"
#include "production/WorkSpecial.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/FailingTrigger.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>

using namespace ProductionFixture;

// Tests drive the piece-work trade tree (TfrmWorkSpecial) and the product group form
// (TfrmProGroup) through their handlers and check both the widgets and the rows in `dm`. Modal
// dialogs are answered by scriptDialog or a ModalRunner interceptor. Message boxes are recorded by
// `prompt`, whose last text and queued answers the checks read. resetRows empties the production
// and trade tables. tidyUp turns off the INSERT failure on TabWorkGroupWork that the group test
// switches on, so it cannot outlive a check that fails midway.
class TestProductionDefinitions : public AccountSetCase {
    Q_OBJECT

    void resetRows() override {
        resetProduction(dm);
        // TabWorkProcedure is cleared along with TabWorkType because a leftover procedure row
        // pointing at a trade would make that trade's delete refuse.
        TestRows::clearTables(dm, {"TabWorkProcedure", "TabWorkType"});
    }
    void tidyUp() override { TestTriggers::failOn(dm, S("TabWorkGroupWork"), S("INSERT"), false); }

    // Runs a tree command with the add/change dialog filled and confirmed.
    static void runTradeDialog(TfrmWorkSpecial& trades, int tag, const QString& name,
                               const QString& remark, int* shown = nullptr) {
        // Each scripted dialog bumps the counter, so a command that opens no dialog leaves 0;
        // callers pass `shown` to tell "no dialog" apart from "dialog refused".
        int dialogs = 0;
        scriptDialog<TfrmSubWorkType>(
            [&](TfrmSubWorkType& dialog) {
                ++dialogs;
                dialog.dedtTypeName->setText(name);
                dialog.dmRemark->setPlainText(remark);
                // Confirming through the dialog's own button handler runs the same name check and
                // save as a real click would.
                dialog.btn_SubWorkTypeClick();
            },
            [&] { trades.N4Click(tag); });
        if (shown)
            *shown = dialogs;
    }
    // Only the root's direct children are read, in tree order, so duplicate names show up twice;
    // with no root the list stays empty.
    QStringList tradeNodes(const TfrmWorkSpecial& trades) const {
        QStringList names;
        QTreeWidgetItem* root = trades.rootNode();
        for (int i = 0; root && i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    }

private slots:
    // A right click on the tree opens its menu where the pointer is, and a
    // click of the mouse on an item runs it, as the keyboard does.
    void treeMenuOpensAtThePointerAndTakesClicks_data() {
        // `item` is the action's object name, and `onTrade` picks whether the right click lands on
        // the first trade or on the root. `dialogs` is how many edit dialogs the click should
        // open; change on the root opens none.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("onTrade");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("新加 on the root") << S("N4") << false << 1;
        QTest::newRow("修改 on a trade") << S("N5") << true << 1;
        QTest::newRow("修改 on the root") << S("N5") << false << 0;
    }
    void treeMenuOpensAtThePointerAndTakesClicks() {
        QFETCH(QString, item);
        QFETCH(bool, onTrade);
        QFETCH(int, dialogs);
        TfrmWorkSpecial trades;
        trades.SetPage(0);
        // A trade is added first so the rows with onTrade true have a child node to click.
        runTradeDialog(trades, TfrmWorkSpecial::AddTag, S("钳工"), QString());
        // The window is placed and shown so visualItemRect and mapToGlobal yield real screen
        // coordinates for the menu-position check.
        trades.move(200, 150);
        trades.show();
        QVERIFY(QTest::qWaitForWindowExposed(&trades));
        QTreeWidgetItem* node = onTrade ? trades.rootNode()->child(0) : trades.rootNode();
        QWidget* viewport = trades.tvWorkType->viewport();
        const QPoint at = trades.tvWorkType->visualItemRect(node).center();
        const QPoint pointer = viewport->mapToGlobal(at);
        // The event carries the item's centre in viewport coordinates and the same point mapped to
        // the screen, which is where the menu must appear.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, pointer);
        QApplication::sendEvent(viewport, &rightClick);
        auto* menu = trades.findChild<QMenu*>(S("pmWorkType"));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), pointer);
        // The clicked node becoming current shows that a right click selects before the menu runs,
        // so the menu's command acts on that node.
        QCOMPARE(trades.tvWorkType->currentItem(), node);
        int shown = 0;
        // Every modal dialog is rejected so the mouse click cannot block, and only trade edit
        // dialogs are counted.
        ModalRunner::setInterceptor([&shown](QDialog& dialog) {
            if (qobject_cast<TfrmSubWorkType*>(&dialog))
                ++shown;
            return int(QDialog::Rejected);
        });
        QAction* action = menu->findChild<QAction*>(item);
        QVERIFY(action);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // The interceptor is cleared at once so later dialogs in the run are not silently
        // rejected.
        ModalRunner::setInterceptor({});
        QCOMPARE(shown, dialogs);
        QTRY_VERIFY(!menu->isVisible());
    }

    void tradesAreAddedChangedAndDeleted() {
        TfrmWorkSpecial trades;
        trades.SetPage(0);
        QCOMPARE(trades.windowTitle(), S("计件工种"));
        QCOMPARE(trades.size(), QSize(312, 400));
        QCOMPARE(trades.rootNode()->text(0), S("计件工种"));
        QCOMPARE(trades.tvWorkType->currentItem(), trades.rootNode());

        // An empty name is refused with the dialog's own title; nothing is written.
        int shown = 0;
        // A name of two spaces is refused like an empty one, so the name is trimmed before the
        // check.
        runTradeDialog(trades, TfrmWorkSpecial::AddTag, S("  "), S("x"), &shown);
        QCOMPARE(shown, 1);
        QCOMPARE(prompt->lastText(), S("工种名称不能为空！"));
        QCOMPARE(prompt->requests().last().title, S(" 系统提示"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkType")), qint64(0));

        // Hostile text is stored as typed; two trades may share a name.
        const QString hostile = S("钳工'); DELETE FROM TabWorkType;--");
        // The name holds quotes, a semicolon and SQL text, and it is stored verbatim. The remark's
        // quote, percent and underscore survive the round trip as well.
        runTradeDialog(trades, TfrmWorkSpecial::AddTag, hostile, S("备注'%_"));
        runTradeDialog(trades, TfrmWorkSpecial::AddTag, hostile, QString());
        QCOMPARE(tradeNodes(trades), (QStringList{hostile, hostile}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkType WHERE WorkTypeName = ?"), {hostile}),
                 qint64(2));
        // Two trades with the same name still get two different WholeNo serials.
        QCOMPARE(count(dm, S("SELECT COUNT(DISTINCT WholeNo) FROM TabWorkType")), qint64(2));
        // Ordering by WorkTypeId reads the first insert, the one given a remark.
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabWorkType ORDER BY WorkTypeId")).toString(),
                 S("备注'%_"));

        // A change rewrites the selected trade and its node.
        QTreeWidgetItem* first = trades.rootNode()->child(0);
        trades.tvWorkType->setCurrentItem(first);
        runTradeDialog(trades, TfrmWorkSpecial::ChangeTag, S("电工"), S("改"));
        QCOMPARE(first->text(0), S("电工"));
        // tradeOf reads the trade data kept on the node, so the change updated the node's data as
        // well as its text.
        QCOMPARE(TfrmWorkSpecial::tradeOf(first).remark, S("改"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkType WHERE WorkTypeName = '电工' AND "
                             "Remark = '改'")),
                 qint64(1));

        // On the root, change and delete do nothing.
        trades.tvWorkType->setCurrentItem(trades.rootNode());
        // On the root the change command opens no dialog, so shown stays 0 and the rows are
        // untouched.
        runTradeDialog(trades, TfrmWorkSpecial::ChangeTag, S("不该"), QString(), &shown);
        QCOMPARE(shown, 0);
        trades.N4Click(TfrmWorkSpecial::DeleteTag);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkType")), qint64(2));

        // A trade a step uses stays, and says why.
        const QString id = TfrmWorkSpecial::tradeOf(first).id;
        TestRows::execOrFail(dm,
                             S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, "
                               "ProductGroupId) VALUES ('装配', ?, 1, 'P20')"),
                             {id.toLongLong()});
        trades.tvWorkType->setCurrentItem(first);
        trades.N4Click(TfrmWorkSpecial::DeleteTag);
        QCOMPARE(prompt->lastText(), S("该工种已被计件工序使用，不能删除！"));
        QCOMPARE(tradeNodes(trades).size(), 2);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkType")), qint64(2));

        // Once the referencing step is gone, the same delete on the still-selected first trade
        // succeeds and only the second trade is left.
        TestRows::execOrFail(dm, S("DELETE FROM TabWorkProcedure"));
        trades.N4Click(TfrmWorkSpecial::DeleteTag);
        QCOMPARE(tradeNodes(trades), QStringList{hostile});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkType WHERE WorkTypeId = ?"),
                       {id.toLongLong()}),
                 qint64(0));
        // Reloading from the database gives the same tree, so the node removal matched the row
        // delete.
        trades.LoadTrades();
        QCOMPARE(tradeNodes(trades), QStringList{hostile});
    }

    void groupsKeepTheProductsChosen() {
        TfrmProGroup groups;
        groups.Init();
        QCOMPARE(groups.windowTitle(), S("商品组定义"));
        QCOMPARE(groups.dxDBGrid1->rowCount(), 0);

        groups.N2Click();
        QCOMPARE(groups.page(), 1);
        QCOMPARE(groups.windowTitle(), S("编辑商品组"));
        // All four products start in lbPro, the not-chosen list.
        QCOMPARE(groups.lbPro->count(), 4);
        groups.BitBtn1Click();
        QCOMPARE(prompt->lastText(), S("名称不能为空！"));
        // Without a product the group stays on page 1, unsaid and unwritten.
        prompt->clear();
        // The name has a quote and a SQL comment marker, checked later to come back unchanged in
        // the grid.
        groups.edtName->setText(S("组'--"));
        groups.BitBtn1Click();
        QCOMPARE(groups.page(), 1);
        QVERIFY(prompt->requests().isEmpty());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabProductGroup")), qint64(0));

        // Adding moves the item out of lbPro, so choosing row 1 twice picks two different
        // products.
        groups.lbPro->setCurrentRow(1);
        groups.SpeedButton1Click(TfrmProGroup::AddOne);
        groups.lbPro->setCurrentRow(1);
        groups.SpeedButton1Click(TfrmProGroup::AddOne);
        QCOMPARE(groups.lbSelect->count(), 2);
        groups.mRemark->setPlainText(S("两种"));
        groups.BitBtn1Click();
        QCOMPARE(groups.page(), 0);
        QCOMPARE(groups.dxDBGrid1->rowCount(), 1);
        QCOMPARE(groups.dxDBGrid1->item(0, 1)->text(), S("组'--"));
        // The count helper returns the first column of the first row, used here to read the new
        // group's ID and serial.
        const qint64 id = count(dm, S("SELECT ProductGroupID FROM TabProductGroup"));
        const qint64 serial = count(dm, S("SELECT WholeNo FROM TabProductGroup"));
        QCOMPARE(
            count(dm, S("SELECT COUNT(*) FROM TabWorkGroupWork WHERE ProductGroupId = ?"), {id}),
            qint64(2));
        // Each product link row gets its own WholeNo.
        QCOMPARE(count(dm, S("SELECT COUNT(DISTINCT WholeNo) FROM TabWorkGroupWork")), qint64(2));

        // A change shows the group's products apart from the rest and
        // replaces them; the group keeps its ID and serial.
        groups.dxDBGrid1->setCurrentCell(0, 1);
        groups.N1Click();
        QCOMPARE(groups.lbSelect->count(), 2);
        // Two chosen plus two remaining accounts for all four products.
        QCOMPARE(groups.lbPro->count(), 2);
        QCOMPARE(groups.edtName->text(), S("组'--"));
        groups.lbSelect->setCurrentRow(0);
        groups.SpeedButton1Click(TfrmProGroup::RemoveOne);
        groups.BitBtn1Click();
        // The save replaced the links rather than adding to them: two became one.
        QCOMPARE(
            count(dm, S("SELECT COUNT(*) FROM TabWorkGroupWork WHERE ProductGroupId = ?"), {id}),
            qint64(1));
        // The same serial still maps to the same ID, so the change updated the group in place.
        QCOMPARE(
            count(dm, S("SELECT ProductGroupID FROM TabProductGroup WHERE WholeNo = ?"), {serial}),
            id);

        // A failed save leaves the group as it was and says so.
        groups.N1Click();
        // All four products are chosen, and the trigger makes each link insert fail.
        groups.SpeedButton1Click(TfrmProGroup::AddAll);
        QVERIFY(TestTriggers::failOn(dm, S("TabWorkGroupWork"), S("INSERT"), true));
        groups.BitBtn1Click();
        QCOMPARE(prompt->lastText(), S("数据保存失败!"));
        QCOMPARE(groups.page(), 1);
        // The single link from before remains, so dropping the old links is undone when the new
        // inserts fail.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkGroupWork")), qint64(1));
        // The trigger is turned off before cancelling, and cancel returns to the grid without
        // saving.
        QVERIFY(TestTriggers::failOn(dm, S("TabWorkGroupWork"), S("INSERT"), false));
        groups.BitBtn2Click();
        QCOMPARE(groups.page(), 0);

        // The delete asks first; Cancel keeps the group.
        prompt->queue(PromptAnswer::Cancel);
        groups.N3Click();
        QCOMPARE(prompt->lastText(), S("确定要删除吗？"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabProductGroup")), qint64(1));
        prompt->queue(PromptAnswer::Ok);
        groups.N3Click();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabProductGroup")), qint64(0));
        // The delete removes the group's link rows together with the group and its grid row.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWorkGroupWork")), qint64(0));
        QCOMPARE(groups.dxDBGrid1->rowCount(), 0);
    }
};

SALES_DB_TEST_MAIN(TestProductionDefinitions)
#include "tst_productiondefinitions.moc"
