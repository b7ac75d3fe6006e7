/*
 * Exercises the query dialog TfrmDBQry page by page: what list mode, condition text and bound
 * values its OK handlers send to the list window, how each page sets its defaults, how refused
 * numbers keep the dialog open, and how chosen names bind their IDs. Each test builds a new dialog
 * through open, which attaches a ListStandIn whose LoadMode records every reload request. The
 * schema, people m1 and m2, and two records of kind 11 are created once for the whole class, and
 * the database is dropped at the end.
 */
#include "QryFixture.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/uDBQuery.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace QryFixture;

// Takes the place of the list window: remembers how the dialog reloaded it.
class ListStandIn : public QWidget {
    Q_OBJECT
public:
    // One recorded reload: the list mode, the condition text with ? placeholders, and the values
    // bound to those placeholders in order.
    struct Load {
        int mode;
        QString condition;
        QVariantList values;
    };
    QList<Load> loads;
    // Q_INVOKABLE lets it be called by name through Qt's meta-object system.
    Q_INVOKABLE void LoadMode(int mode, const QString& condition, const QVariantList& values) {
        loads.append({mode, condition, values});
    }
};

class TestDbQueryDialog : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // Keeps a dialog and the widget it reports to together, so a test holds both through one
    // pointer.
    struct Opened {
        std::unique_ptr<TfrmDBQry> dialog = std::make_unique<TfrmDBQry>();
        ListStandIn list;
    };
    // The list window is attached before SetPage sets the page up.
    std::unique_ptr<Opened> open(int page) {
        auto opened = std::make_unique<Opened>();
        opened->dialog->setListWindow(&opened->list);
        opened->dialog->SetPage(page);
        return opened;
    }

private slots:
    // m1 and m2 each handle one record of kind 11, which chosenEntriesBindTheirIds tells apart.
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        QVERIFY(addMan(dm, S("m1"), S("张三"), S("0")));
        QVERIFY(addMan(dm, S("m2"), S("李四"), S("0")));
        QVERIFY(addComeIn(dm, 40, S("BS-1"), 11, 1, S("m1")));
        QVERIFY(addComeIn(dm, 41, S("BS-2"), 11, 2, S("m2")));
    }

    // With no box ticked, page 0's OK still reloads, in mode 14 with an empty condition, and
    // accepts.
    void pageZeroWithNothingTickedListsEveryBill() {
        auto opened = open(0);
        opened->dialog->btnO_YesClick();
        QCOMPARE(opened->list.loads.size(), 1);
        QCOMPARE(opened->list.loads.first().mode, 14);
        QCOMPARE(opened->list.loads.first().condition, QString());
        QCOMPARE(opened->dialog->result(), int(QDialog::Accepted));
    }

    // Page 1 behaves differently: with nothing ticked, its OK accepts without any reload.
    void pageOneWithNothingTickedKeepsTheList() {
        auto opened = open(1);
        opened->dialog->btnOS_YesClick();
        QVERIFY(opened->list.loads.isEmpty());
        QCOMPARE(opened->dialog->result(), int(QDialog::Accepted));
    }

    // cancelButton gives the page's own cancel button; it rejects and reloads nothing.
    void cancelReloadsNothing() {
        auto opened = open(2);
        opened->dialog->cancelButton(2)->click();
        QVERIFY(opened->list.loads.isEmpty());
        QCOMPARE(opened->dialog->result(), int(QDialog::Rejected));
    }

    // Page 0 starts with its dates running from the first of this month to today on date column 0,
    // >= on row 4, its lists preselected, editors off until ticked, and the place and person IDs
    // loaded in order.
    void setPageDefaults() {
        auto opened = open(0);
        TfrmDBQry& dialog = *opened->dialog;
        QCOMPARE(dialog.height(), 500);
        QCOMPARE(dialog.windowTitle(), S("订单查询"));
        QCOMPARE(dialog.Notebook1->currentWidget()->objectName(), S("Default"));
        const QDate today = QDate::currentDate();
        QCOMPARE(dialog.row(0, 12)->dateEdit()->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(dialog.row(0, 13)->dateEdit()->date(), today);
        QCOMPARE(dialog.dateColumn(0), 0);
        QCOMPARE(dialog.row(0, 4)->operators()->currentText(), S(">="));
        QCOMPARE(dialog.row(0, 3)->list()->currentText(), S("主仓库"));
        QCOMPARE(dialog.row(0, 5)->list()->currentText(), S("收据"));
        QVERIFY(!dialog.row(0, 1)->lineEdit()->isEnabled());
        QCOMPARE(dialog.PlaceIDs, (QStringList{S("1"), S("2")}));
        QCOMPARE(dialog.ManIDs, (QStringList{S("m1"), S("m2")}));

        // A box turns its editor and operator on, and off again.
        dialog.row(0, 4)->check()->setChecked(true);
        // Ticking enables both the editor and its operator box.
        QVERIFY(dialog.row(0, 4)->lineEdit()->isEnabled());
        QVERIFY(dialog.row(0, 4)->operators()->isEnabled());
        dialog.row(0, 4)->check()->setChecked(false);
        QVERIFY(!dialog.row(0, 4)->lineEdit()->isEnabled());

        // Page 22 preselects > 0 on row 2.
        auto page22 = open(22);
        QCOMPARE(page22->dialog->row(22, 2)->operators()->currentText(), S(">"));
        QCOMPARE(page22->dialog->row(22, 2)->lineEdit()->text(), S("0"));
        QVERIFY(page22->dialog->row(22, 5)->lineEdit()->isEnabled()); // the remark, always

        // Page 80 has its own title and height, and its row 0 list is on from the start with two
        // entries.
        auto page80 = open(80);
        QCOMPARE(page80->dialog->windowTitle(), S("库存报损查询"));
        QCOMPARE(page80->dialog->height(), 360);
        QVERIFY(page80->dialog->row(80, 0)->list()->isEnabled()); // the loss numbers
        QCOMPARE(page80->dialog->row(80, 0)->list()->count(), 2);
    }

    // Each page with number rows is named together with its OK slot and the first two refusal
    // messages in its validation order.
    void refusedNumbersKeepTheDialog_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("1") << 1 << S("btnOS_YesClick") << S("税率为非法数值！")
                           << S("折扣为非法值！");
        QTest::newRow("3") << 3 << S("btnI_Yes1Click") << S("入库数量非法数值！")
                           << S("税率为非法数值！");
        QTest::newRow("11") << 11 << S("btIO_OK1Click") << S("数量为非法值！")
                            << S("税率为非法数值！");
        QTest::newRow("22") << 22 << S("btnQS_OKClick") << S("数量为非法数值！")
                            << S("价格为非法数值！");
    }

    void refusedNumbersKeepTheDialog() {
        QFETCH(int, page);
        QFETCH(QString, handler);
        QFETCH(QString, first);
        QFETCH(QString, second);
        RecordingPrompt prompt;
        auto opened = open(page);
        TfrmDBQry& dialog = *opened->dialog;
        dialog.show();
        // Every comparison row is ticked and given -5, which each one is expected to refuse.
        for (const auto& row : dialog.rows(page)) {
            if (row->condition().match != QryMatch::Comparison)
                continue;
            row->check()->setChecked(true);
            row->lineEdit()->setText(S("-5"));
        }
        // The slot is called by name, so one test body serves each page's own OK handler.
        QMetaObject::invokeMethod(&dialog, handler.toLatin1().constData());
        QCOMPARE(prompt.lastText(), first);
        QCOMPARE(prompt.requests().last().icon, PromptIcon::Warning);
        QCOMPARE(prompt.requests().last().title, S("系统提示"));
        // The first entry of validationOrder is refused first and gets focus. abc is refused with
        // the same message, 12.5 passes, and then the next row's message appears.
        const int refused = QryPages::find(page)->validationOrder.first();
        QCOMPARE(dialog.focusWidget(), dialog.row(page, refused)->lineEdit());
        dialog.row(page, refused)->lineEdit()->setText(S("abc"));
        QMetaObject::invokeMethod(&dialog, handler.toLatin1().constData());
        QCOMPARE(prompt.lastText(), first);
        dialog.row(page, refused)->lineEdit()->setText(S("12.5"));
        QMetaObject::invokeMethod(&dialog, handler.toLatin1().constData());
        QCOMPARE(prompt.lastText(), second);
        // Nothing is reloaded while any row is refused, and the dialog stays visible.
        QVERIFY(opened->list.loads.isEmpty());
        QVERIFY(dialog.isVisible());
        // With 0 in every comparison row all checks pass, so the same slot reloads once and
        // accepts.
        for (const auto& row : dialog.rows(page))
            if (row->condition().match == QryMatch::Comparison)
                row->lineEdit()->setText(S("0"));
        QMetaObject::invokeMethod(&dialog, handler.toLatin1().constData());
        QCOMPARE(opened->list.loads.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void chosenEntriesBindTheirIds() {
        auto opened = open(80);
        TfrmDBQry& dialog = *opened->dialog;
        // Row 6 of page 80 is a person list.
        QryConditionRow* handler = dialog.row(80, 6);
        handler->check()->setChecked(true);
        handler->list()->setCurrentText(S("李四"));
        dialog.btn_RejectClick();
        QCOMPARE(opened->list.loads.size(), 1);
        const auto& load = opened->list.loads.first();
        QCOMPARE(load.mode, 180);
        // Choosing a name binds that person's ID, m2, not the name itself.
        QCOMPARE(load.values, QVariantList{S("m2")});
        // Running the recorded condition against the database selects only the record handled by
        // m2.
        QCOMPARE(select(dm, S("SELECT tabComeIn.ComeInNo FROM tabComeIn"),
                        {load.condition, load.values}, S("tabComeIn.WinFlag = 11"),
                        S("tabComeIn.ComeInNo")),
                 QStringList{S("BS-2")});

        // A typed name that is no entry compares with -1.
        auto again = open(80);
        again->dialog->row(80, 6)->check()->setChecked(true);
        again->dialog->row(80, 6)->list()->setCurrentText(S("王五"));
        again->dialog->btn_RejectClick();
        // -1 is bound as text, so it matches no ID.
        QCOMPARE(again->list.loads.first().values, QVariantList{S("-1")});
    }

    void secondDateColumn() {
        auto opened = open(2);
        TfrmDBQry& dialog = *opened->dialog;
        // Choosing the second date button makes row 8's bound apply to PayDate.
        dialog.dateGroup(2)->button(1)->setChecked(true);
        dialog.row(2, 8)->check()->setChecked(true);
        dialog.btnI_YesClick();
        QVERIFY(opened->list.loads.first().condition.contains(S("tabComeIn.PayDate <= ?")));
    }

    void screenshotsOfEveryPage() {
        QDir().mkpath(S("screenshots"));
        // Saves one image per page into screenshots in the working directory, with the page number
        // in two digits, e.g. page 3 gives filter_page_03.png.
        for (const QryPage& page : QryPages::all()) {
            auto opened = open(page.page);
            opened->dialog->show();
            QVERIFY(opened->dialog->grab().save(
                S("screenshots/filter_page_%1.png").arg(page.page, 2, 10, QLatin1Char('0'))));
        }
    }

    // Drops the database created in initTestCase.
    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestDbQueryDialog)
#include "tst_dbquerydialog.moc"
