// Wage items of a restored set on both backends. A backup or a set from
// another machine may hold item names the editor never made: names that
// begin or end with a quote, hold brackets or a quote inside, written to
// be SQL of their own. Run through the wage window's three steps and its
// calculation view, such an item is left out with a word naming it; the
// sheet comes out as without it, nothing outside the sheet is read into it
// and no sequence moves.

#include "core/platform/DisplayFormats.h"
#include "core/widgets/DateInput.h"
#include "staff/MonthSalary.h"
#include "staff/QryWages.h"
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

using namespace WageFixture;

class TestWageRestored : public AccountSetCase {
    Q_OBJECT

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

protected:
    void prepareAccountSet() override {
        QVERIFY(LoadDisplayFormats());
        // The reproduction's text item, made as a clerk makes it.
        QCOMPARE(WageItems::addItem(dm, S("junk"), WageFormula::ItemType::Text, QString(), true),
                 WageItems::Outcome::Done);
        // A stand-in for the admin's password hash, to look for.
        execOrFail(dm, S("UPDATE tabPower SET Pwd = ? WHERE Acct = 'admin'"),
                   {S("pbkdf2$5f2a9c0e7d41b36a$e1c07d9b")});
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
        {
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
            window->tbCalMoneyClick();
            QCOMPARE(script.shown(), 2);
        }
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
};

SALES_DB_TEST_MAIN(TestWageRestored)
#include "tst_wagerestored.moc"
