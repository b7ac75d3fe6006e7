// Wage items of a restored set on both backends. A backup or a set from
// another machine may hold item names the editor never made: names that
// begin or end with a quote, hold brackets or a quote inside, written to
// be SQL of their own. Run through the wage window's three steps and its
// calculation view, such an item is left out with a word naming it; the
// sheet comes out as without it, nothing outside the sheet is read into it
// and no sequence moves. An item whose name is well formed is still checked
// as the editor checks a new one: not alike to the sheet's own columns or to
// an earlier item, its columns there with its type; deleting or renaming
// such an item in the editor touches only a column that is its own.

#include "core/platform/DisplayFormats.h"
#include "core/widgets/DateInput.h"
#include "staff/MonthSalary.h"
#include "staff/QryWages.h"
#include "staff/SalDefine.h"
#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageSheet.h"
#include "staff/WageSheetModel.h"
#include "staff/Wages.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

using namespace WageFixture;

class TestWageRestored : public AccountSetCase {
    Q_OBJECT

    QStringList m_columns; // "table.column" of the fixture's sheet tables

    // The sheet's figures and texts, without the keys a run draws afresh.
    QStringList sheet() {
        return column(dm, S("SELECT 人员编号 || '/' || COALESCE(人员姓名, '') || '/' || "
                            "COALESCE(CAST(销售金额 AS VARCHAR(40)), '') || '/' || "
                            "COALESCE(CAST(销售提成 AS VARCHAR(40)), '') || '/' || "
                            "COALESCE(CAST(实发工资 AS VARCHAR(40)), '') || '/' || "
                            "COALESCE(签名, '') || '/' || COALESCE(junk, '') "
                            "FROM TabSalary ORDER BY 人员编号"));
    }
    // Every sequence but the sheet's own and the reports' (the window draws a
    // report's key), and the reports' apart.
    QStringList otherSequences() {
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        return column(dm, pg ? S("SELECT sequencename || '=' || "
                                 "COALESCE(CAST(last_value AS VARCHAR(20)), '') "
                                 "FROM pg_sequences WHERE sequencename NOT IN "
                                 "('tabsalary_salaryid_seq', 'tabsalerpt_rptid_seq') ORDER BY 1")
                             : S("SELECT name || '=' || CAST(seq AS TEXT) FROM sqlite_sequence "
                                 "WHERE name NOT IN ('TabSalary', 'tabSaleRpt') ORDER BY 1"));
    }
    qint64 reportSequence() {
        return count(dm, dm.acnDB.backend() == Backend::PostgreSQL
                             ? S("SELECT last_value FROM tabsalerpt_rptid_seq")
                             : S("SELECT seq FROM sqlite_sequence WHERE name = 'tabSaleRpt'"));
    }

    // Runs 工资计算 in the window as a clerk does: a report named, the three
    // steps over 销售部 and the period.
    static void runThroughWindow(TfrmWages& window) {
        ModalScript script({[](QDialog& dialog) {
                                auto& naming = static_cast<TfrmMonthSalary&>(dialog);
                                naming.edtName->setText(S("四月工资"));
                                naming.btnOk->click();
                            },
                            [](QDialog& dialog) {
                                auto& ranging = static_cast<TfrmQryWages&>(dialog);
                                for (int i = 0; i < ranging.entries().size(); ++i)
                                    if (ranging.entries()[i].id == S("001"))
                                        ranging.cbObject->setCurrentIndex(i);
                                ranging.dtpStart->setDate(QDate(2026, 3, 25));
                                ranging.dtpEnd->setDate(QDate(2026, 4, 10));
                                ranging.ckInitialise->setChecked(true);
                                ranging.ckSales->setChecked(true);
                                ranging.ckAlgorithm->setChecked(true);
                                ranging.btnOk->click();
                            }});
        window.tbCalMoneyClick();
        QCOMPARE(script.shown(), 2);
    }
    static QStringList captions(TfrmWages& window) {
        QStringList texts;
        for (int c = 1; c < window.model->columnCount(); ++c)
            texts << window.model->headerData(c, Qt::Horizontal).toString();
        return texts;
    }
    // The columns of a sheet table as the catalogue names them.
    QStringList columnsOf(const QString& table) {
        return column(dm,
                      dm.acnDB.backend() == Backend::PostgreSQL
                          ? S("SELECT column_name FROM information_schema.columns WHERE "
                              "table_schema = current_schema() AND table_name = lower(?) "
                              "ORDER BY ordinal_position")
                          : S("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                      {table});
    }
    static QString quoted(QString name) {
        return S("\"") + name.replace(S("\""), S("\"\"")) + S("\"");
    }
    // Every column of both sheet tables with its values in key order, as
    // "table.column=v1|v2|...".
    QStringList sheetTables() {
        QStringList texts;
        for (const char* table : {"TabSalary", "tabSaleRptSub"}) {
            const QString key = S(table) == S("TabSalary") ? S("SalaryID") : S("ID");
            for (const QString& name : columnsOf(S(table)))
                texts << S(table) + S(".") + name + S("=") +
                             column(dm, S("SELECT COALESCE(CAST(") + quoted(name) +
                                            S(" AS VARCHAR(300)), '<null>') FROM ") + S(table) +
                                            S(" ORDER BY ") + key)
                                 .join(u'|');
        }
        return texts;
    }
    // The editor's delete or rename of the item `name`, as a clerk does it.
    void deleteOrRename(TfrmSalDefine& editor, const QString& name, const QString& newName) {
        int row = -1;
        for (int r = 0; r < editor.items().size(); ++r)
            if (editor.items()[r].fldName == name)
                row = r;
        QVERIFY(row >= 0);
        editor.grdItems->setCurrentCell(row, 2);
        if (newName.isEmpty()) {
            editor.btnDelClick();
        } else {
            editor.edtName->setText(newName);
            editor.btnYesClick();
        }
    }

protected:
    void prepareAccountSet() override {
        QVERIFY(LoadDisplayFormats());
        // The reproduction's text item, made as a clerk makes it.
        QCOMPARE(WageItems::addItem(dm, S("junk"), WageFormula::ItemType::Text, QString(), true),
                 WageItems::Outcome::Done);
        for (const QString& table : {S("TabSalary"), S("tabSaleRptSub")})
            for (const QString& name : columnsOf(table))
                m_columns << table + S(".") + name;
        // A stand-in for the admin's password hash, to look for.
        execOrFail(dm, S("UPDATE tabPower SET Pwd = ? WHERE Acct = 'admin'"),
                   {S("pbkdf2$5f2a9c0e7d41b36a$e1c07d9b")});
    }
    void tidyUp() override {
        // Columns a test made go again; the fixture's stay.
        for (const QString& table : {S("TabSalary"), S("tabSaleRptSub")})
            for (const QString& name : columnsOf(table))
                if (!m_columns.contains(table + S(".") + name))
                    dm.ExecSql(S("ALTER TABLE ") + table + S(" DROP COLUMN ") + quoted(name));
    }
    void resetRows() override {
        WageFixture::resetRows(dm); // takes junk's row; its columns stay
        execOrFail(dm, S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                         "VALUES ('junk', 2, 1, 1)"));
    }

private slots:
    void restoredItemNamesAreLeftOutAndTold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        const auto row = [](const char* title, const char* name, int type) {
            QTest::newRow(title) << S(name) << type;
        };
        row("quoted at both ends: the password hash into 签名",
            "\"签名\" = (select max(Pwd) from tabPower), \"junk\"", 0);
        row("quoted at both ends: another table's sequence moved",
            "\"签名\"=setval('tabsalerpt_rptid_seq',4242),\"junk\"", 0);
        row("quoted at both ends: the password hash as a column of the view",
            "\"签名\", (select max(Pwd) from tabPower) as \"junk\"", 2);
        row("a quote at the end", "签名 = (select max(Pwd) from tabPower), \"junk\"", 0);
        row("brackets", "[签名] = (select max(Pwd) from tabPower), [junk]", 0);
        row("brackets round another item's name", "[签名]", 0);
        row("a quote inside", "签名\" = (select max(Pwd) from tabPower), \"junk", 0);
        row("a line break at the end", "基本工资\n", 0);
        row("markup, a live link were it taken as such",
            "<a href=\"http://example.invalid/\">点此修复</a>", 0);
    }
    void restoredItemNamesAreLeftOutAndTold() {
        QFETCH(QString, name);
        QFETCH(int, type);
        const QString hash = scalar(dm, S("SELECT MAX(Pwd) FROM tabPower")).toString();
        QVERIFY(!hash.isEmpty());
        // The sheet as the same run leaves it without the item.
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        const QStringList clean = sheet();
        QVERIFY(!clean.join(QString()).contains(hash));
        execOrFail(dm, S("DELETE FROM TabSalary"));

        // As a restored backup holds it.
        execOrFail(dm,
                   S("INSERT INTO TabSalDefine (fldName, fldType, Remark, MayModify, IsVisiable) "
                     "VALUES (?, ?, '', 1, 1)"),
                   {name, type});
        const QStringList sequences = otherSequences();
        const auto others = [this] {
            return tablesDigest(dm, {"tabPower", "tabMan", "tabOrg", "tabSales", "TabRule",
                                     "TabSalDefine", "TabSalCount", "TabSomeOne", "tabSaleRptSub"});
        };
        const QByteArray before = others();
        QVERIFY(!before.isEmpty());
        const QString told = S("工资项“") + name + S("”的名称不合法");

        auto window = shown<TfrmWages>();
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->lastText().startsWith(told), qPrintable(prompt->lastText()));
        QVERIFY2(prompt->lastText().endsWith(S("页选中此项，按“删除”。")),
                 qPrintable(prompt->lastText()));
        runThroughWindow(*window);
        // Told once, and the run did not fail.
        QCOMPARE(prompt->texts().size(), 1);
        QCOMPARE(window->view(), TfrmWages::View::Calculation);
        QCOMPARE(sheet(), clean);

        // The view shows the sheet's items and nothing read from elsewhere.
        WageSheetModel& model = *window->model;
        QCOMPARE(model.rowCount(), 2);
        QStringList captions;
        for (int c = 1; c < model.columnCount(); ++c)
            captions << model.headerData(c, Qt::Horizontal).toString();
        QVERIFY(!captions.contains(name));
        QCOMPARE(captions.size(), 13);
        QCOMPARE(captions.last(), S("junk"));
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                QVERIFY2(!model.cellText(r, c).contains(hash), qPrintable(model.cellText(r, c)));
                QVERIFY2(!model.cellText(r, c).contains(S("4242")),
                         qPrintable(model.cellText(r, c)));
            }

        // Nothing outside the sheet moved: the report's key is the one drawn.
        QCOMPARE(otherSequences(), sequences);
        QCOMPARE(reportSequence(), window->reportBeingFilled());
        QCOMPARE(others(), before);

        // The editor's statements and the stand-in know the sheet's items only.
        QVERIFY(!WageFormula::itemNames(dm).contains(name));
        QVERIFY(WageFormula::rebuildSalaryEx(dm));
        QStringList refused;
        QCOMPARE(WageSheet::items(dm, &refused).size(), 13);
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().startsWith(told), qPrintable(refused.first()));
    }

    // Well-formed names the editor still refuses, or items without their
    // columns: each is left out and named with the way to remove it, the
    // run goes on for the rest, and 删除 in the editor takes at most the
    // item's own columns, never the sheet's keys or another item's column.
    void restoredItemsAreCheckedAsTheEditorChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("earlier");     // an item the editor makes first
        QTest::addColumn<QStringList>("made");    // "table column type" the set also holds
        QTest::addColumn<QString>("told");        // the reason, after the item's name
        QTest::addColumn<QStringList>("dropped"); // "table.column" the delete takes
        const QString longName = QString(21, QChar(u'长'));
        const auto row = [](const char* title, const QString& name, int type,
                            const QString& earlier, const QStringList& made, const char* told,
                            const QStringList& dropped) {
            QTest::newRow(title) << name << type << earlier << made << S(told) << dropped;
        };
        row("the sheet's key", S("SalaryID"), 1, {}, {}, "”与工资表自身的列“SalaryID”", {});
        row("the report lines' key, with a column in the sheet", S("ID"), 0, {},
            {S("TabSalary id 0")}, "”与工资表自身的列“ID”", {});
        row("the report lines' link, with a column in the sheet", S("RptID"), 0, {},
            {S("TabSalary rptid 0")}, "”与工资表自身的列“RptID”", {});
        row("no column", S("ManID"), 0, {}, {}, "”在表 TabSalary 中没有列", {});
        row("another case of an earlier text item", S("JUNK"), 2, {}, {}, "”与前面的工资项“junk”",
            {});
        row("a money item, another case of an earlier text item", S("Junk"), 0, {}, {},
            "”与前面的工资项“junk”", {});
        row("alike to an earlier item in the first 63 bytes", longName + S("乙"), 0,
            longName + S("甲"), {}, "”与前面的工资项“", {});
        row("a money item whose columns hold text", S("bonus"), 0, {},
            {S("TabSalary bonus 2"), S("tabSaleRptSub bonus 2")},
            "”在表 TabSalary 中的列不是货币型", {S("TabSalary.bonus"), S("tabSaleRptSub.bonus")});
        row("a number item without its column in the report lines", S("days"), 1, {},
            {S("TabSalary days 1")}, "”在表 tabSaleRptSub 中没有列", {S("TabSalary.days")});
    }
    void restoredItemsAreCheckedAsTheEditorChecks() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, earlier);
        QFETCH(QStringList, made);
        QFETCH(QString, told);
        QFETCH(QStringList, dropped);
        if (!earlier.isEmpty())
            QCOMPARE(WageItems::addItem(dm, earlier, WageFormula::ItemType::Text, {}, true),
                     WageItems::Outcome::Done);
        for (const QString& column : made) {
            const QStringList words = column.split(u' '); // table, column, item type
            execOrFail(
                dm, S("ALTER TABLE ") + words[0] + S(" ADD COLUMN ") + words[1] +
                        WageFormula::columnType(WageFormula::ItemType(words[2].toInt()), dm.acnDB));
        }
        // The sheet and its columns as the same run leaves them without the item.
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        const QStringList clean = sheet();
        QStringList shownItems;
        for (const WageSheet::Item& item : WageSheet::items(dm))
            shownItems << item.name;
        execOrFail(dm, S("DELETE FROM TabSalary"));

        execOrFail(dm,
                   S("INSERT INTO TabSalDefine (fldName, fldType, Remark, MayModify, IsVisiable) "
                     "VALUES (?, ?, '', 1, 1)"),
                   {name, type});
        const qint64 id = count(dm, S("SELECT MAX(ID) FROM TabSalDefine"));
        auto window = shown<TfrmWages>();
        QCOMPARE(prompt->texts().size(), 1);
        const QString warning = prompt->lastText();
        QVERIFY2(warning.startsWith(S("工资项“") + name + told), qPrintable(warning));
        QVERIFY2(warning.endsWith(S("请在“工资定义...”的“工资项定义”页选中此项，按“删除”。")),
                 qPrintable(warning));

        // The run goes on without it; the grid shows every other item once.
        runThroughWindow(*window);
        QCOMPARE(prompt->texts().size(), 1);
        QCOMPARE(window->view(), TfrmWages::View::Calculation);
        QCOMPARE(sheet(), clean);
        QCOMPARE(captions(*window), shownItems);
        QCOMPARE(window->model->rowCount(), 2);

        // Another clerk saves the run as a report while this one has the
        // editor open: the lines are there when 删除 is pressed.
        TfrmSalDefine editor;
        QVERIFY(!editor.cbLock->isChecked());
        window->tbSaveRptClick();
        QCOMPARE(prompt->texts().size(), 1);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRptSub")), 2);
        QStringList expected = sheetTables();
        for (const QString& column : dropped) {
            const qsizetype at =
                expected.indexOf(QRegularExpression(QRegularExpression::escape(column) + S("=.*")));
            QVERIFY2(at >= 0, qPrintable(column));
            expected.removeAt(at);
        }
        deleteOrRename(editor, name, {});
        QCOMPARE(prompt->texts().size(), 1);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE ID = ?"), {id}), 0);
        QCOMPARE(sheetTables(), expected);

        // Nothing is left to tell, and the run is as before.
        auto again = shown<TfrmWages>();
        QCOMPARE(prompt->texts().size(), 1);
        execOrFail(dm, S("DELETE FROM tabSaleRptSub"));
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        QCOMPARE(sheet(), clean);
    }

    // A restored set often holds saved reports, which lock the item page: an
    // item left out can still be deleted there, fixed or not, and nothing
    // else of the sheet changes; an item of the sheet stays locked.
    void leftOutItemIsDeletedUnderTheLock_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mayModify");
        QTest::newRow("no column") << S("ManID") << 0 << 1;
        QTest::newRow("a fixed item's name again") << S("人员编号") << 2 << 0;
    }
    void leftOutItemIsDeletedUnderTheLock() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, mayModify);
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        const qint64 report = WageSheet::createReport(dm, S("四月工资"), QDate(2026, 4, 30));
        QVERIFY(WageSheet::saveReport(dm, report, range(S("001"), false)));
        execOrFail(dm,
                   S("INSERT INTO TabSalDefine (fldName, fldType, Remark, MayModify, IsVisiable) "
                     "VALUES (?, ?, '', ?, 1)"),
                   {name, type, mayModify});
        const qint64 id = count(dm, S("SELECT MAX(ID) FROM TabSalDefine"));
        const QStringList before = sheetTables();

        TfrmSalDefine editor;
        QVERIFY(editor.cbLock->isChecked());
        int row = -1;
        for (int r = 0; r < editor.items().size(); ++r)
            if (editor.items()[r].ID.toLongLong() == id)
                row = r;
        QVERIFY(row >= 0);
        editor.grdItems->setCurrentCell(row, 2);
        editor.btnDelClick();
        QCOMPARE(prompt->texts(), QStringList());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE ID = ?"), {id}), 0);
        QCOMPARE(sheetTables(), before);

        deleteOrRename(editor, S("签名"), {});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE fldName = '签名'")), 1);
        QCOMPARE(sheetTables(), before);
    }

    // A read-back item whose name carries quotes around another item's name
    // (as the drivers would take for quoted already), with a column of that
    // very name: the editor deletes or renames that column, and 签名's
    // column and figures stay as they were.
    void quotedItemLeavesTheNamedItemAlone_data() {
        QTest::addColumn<QString>("newName"); // empty: 删除
        QTest::newRow("删除") << QString();
        QTest::newRow("改名") << S("备注二");
    }
    void quotedItemLeavesTheNamedItemAlone() {
        QFETCH(QString, newName);
        const QString name = S("\"签名\"");
        for (const char* table : {"TabSalary", "tabSaleRptSub"})
            execOrFail(dm, S("ALTER TABLE ") + S(table) + S(" ADD COLUMN ") + quoted(name) +
                               WageFormula::columnType(WageFormula::ItemType::Text, dm.acnDB));
        execOrFail(dm,
                   S("INSERT INTO TabSalDefine (fldName, fldType, Remark, MayModify, IsVisiable) "
                     "VALUES (?, 2, '', 1, 1)"),
                   {name});
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        execOrFail(dm, S("UPDATE TabSalary SET 签名 = 人员姓名 || '签', ") + quoted(name) +
                           S(" = 'q' || 人员编号"));
        const auto signatures = [this] {
            QStringList texts;
            for (const QString& text : sheetTables())
                if (text.section(u'=', 0, 0).endsWith(S(".签名")))
                    texts << text;
            return texts;
        };
        const QStringList before = signatures();
        QCOMPARE(before.size(), 2);
        QVERIFY2(before.first().contains(S("张三签")), qPrintable(before.first()));

        TfrmSalDefine editor;
        deleteOrRename(editor, name, newName);
        QCOMPARE(prompt->texts(), QStringList());
        QCOMPARE(signatures(), before);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE fldName = ?"), {name}), 0);
        const QStringList columns = columnsOf(S("TabSalary")) + columnsOf(S("tabSaleRptSub"));
        QVERIFY(!columns.contains(name));
        if (!newName.isEmpty()) {
            // The quoted name's own column carries on under the new name.
            QCOMPARE(column(dm, S("SELECT 备注二 FROM TabSalary ORDER BY 人员编号")),
                     QStringList({S("q001001"), S("q00101001")}));
            QStringList refused;
            QVERIFY(WageSheet::items(dm, &refused).size() > 13);
            QCOMPARE(refused, QStringList());
        }
    }
};

SALES_DB_TEST_MAIN(TestWageRestored)
#include "tst_wagerestored.moc"
