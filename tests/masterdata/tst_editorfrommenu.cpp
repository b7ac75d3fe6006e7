/*
 * Opens master data lists through the main window's menu captions and drives their record editor
 * as a user would, with rights set in init. Each test queues a handler on f.dialogs that receives
 * the next modal editor, acts on it and returns its result. The list's new or edit command is then
 * triggered to open that editor. openList and value wrap the fixture's command runner and
 * single-value SQL reads, and the fixture is opened in init and closed in cleanup around every
 * slot.
 */
#include "MasterdataFixture.h"
#include "core/ledger/DocumentCounters.h"
#include "core/widgets/DropDownEdit.h"
#include "masterdata/CodeLists.h"
#include "masterdata/DBEdit.h"
#include "masterdata/DBTab.h"
#include "support/TestRows.h"

#include <QAction>
#include <QPushButton>
#include <QStackedWidget>

using TestRows::S;

// The record editor as a user meets it: a list from its menu, then Alt+A or
// Alt+E on the list.
class TestEditorFromMenu : public QObject {
    Q_OBJECT
    MasterdataFixture f;

    // Returns null if the command fails or if the active tab is not a TfrmDBTab.
    TfrmDBTab* openList(const QString& caption) {
        if (!f.runCommand(caption))
            return nullptr;
        return qobject_cast<TfrmDBTab*>(f.main->GetActiveDBTab());
    }
    QString value(const QString& statement, const QVariantList& values = {}) {
        return f.dm.ExecSql(statement, values, 1) && !f.dm.qryCom1.eof() ? f.dm.qryCom1.text(0)
                                                                         : S("<none>");
    }

private slots:
    void init() {
        QVERIFY(f.open());
        f.main->SetUserPower(S("210,211,212,213,215,217,802,"), S("admin"));
    }
    void cleanup() { f.close(); }

    // Each menu caption is paired with the object name of the notebook page its editor must show
    // first.
    void everyPageFromItsMenu_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("page");
        QTest::newRow("warehouses") << S("仓库资料表...") << S("pgPlace");
        QTest::newRow("suppliers") << S("供应商资料表...") << S("pgSupply");
        QTest::newRow("carriers") << S("承运商资料表...") << S("pgBlank");
        QTest::newRow("quality") << S("产品质量跟踪表...") << S("pgTrack");
        QTest::newRow("enquiries") << S("商品询价表...") << S("AskPrice");
        QTest::newRow("cash and bank") << S("现金银行...") << S("pgBank");
        QTest::newRow("terminals") << S("POS终端管理...") << S("pgPos");
        QTest::newRow("steps") << S("计件工序...") << S("pgWork");
    }
    void everyPageFromItsMenu() {
        QFETCH(QString, caption);
        QFETCH(QString, page);
        TfrmDBTab* list = openList(caption);
        QVERIFY(list);
        QString shown;
        // The handler records the current page and saves a picture, then rejects, so nothing is
        // written.
        f.dialogs.append([&](QDialog& dialog) {
            auto& editor = static_cast<TfrmDBEdit&>(dialog);
            editor.show();
            shown = editor.notebook()->currentWidget()->objectName();
            QCoreApplication::processEvents();
            editor.grab().save(MasterdataFixture::screenshotFolder() +
                               S("/menu-editor-%1.png").arg(page));
            // The enquiry page also has its product drop-down opened, pictured and closed again
            // before the editor is rejected.
            if (page == QLatin1String("AskPrice")) {
                editor.productEdit()->showPopup();
                QCoreApplication::processEvents();
                editor.productEdit()->popup()->grab().save(MasterdataFixture::screenshotFolder() +
                                                           S("/menu-editor-product-dropdown.png"));
                editor.productEdit()->hidePopup();
            }
            return int(QDialog::Rejected);
        });
        list->command(S("new"))->trigger();
        QCOMPARE(shown, page);
    }

    void suppliersAddedInARow() {
        TfrmDBTab* list = openList(S("供应商资料表..."));
        QVERIFY(list);
        // Counter 42 is read first. The S02 check below expects it to have advanced by two; for
        // example, a reading of 40 gives S02 the ID 42.
        const qint64 before = ReadCounter(f.dm, 42);
        QStringList current;
        bool stayedOpen = true;
        f.dialogs.append([&](QDialog& dialog) {
            auto& editor = static_cast<TfrmDBEdit&>(dialog);
            editor.show();
            // Both suppliers are saved from one editor. After each OK the editor must still be
            // visible, and the list must already point at the new record.
            for (const char* number : {"S01", "S02"}) {
                editor.setFieldText(S("ClientNO"), S(number));
                editor.setFieldText(S("ClientName"), S("供应商") + S(number));
                editor.okButton()->click();
                stayedOpen = stayedOpen && editor.isVisible();
                current.append(list->CurrentText(S("供应商编号")));
            }
            // Closing with reject after the saves leaves both records in place.
            editor.reject();
            return editor.result();
        });
        list->command(S("new"))->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(current, (QStringList{S("S01"), S("S02")}));
        QCOMPARE(value(S("SELECT ID FROM tabClient WHERE ClientNO = 'S02'")),
                 QString::number(before + 2));
        QCOMPARE(f.prompt->texts(), QStringList());

        // Alt+E on the first: changed to the second's number, refused.
        list->ReloadAndLocate(value(S("SELECT ID FROM tabClient WHERE ClientNO = 'S01'")));
        QCOMPARE(list->CurrentText(S("供应商编号")), S("S01"));
        // Changing S01 to a number that already exists must be refused with exactly one prompt.
        f.dialogs.append([&](QDialog& dialog) {
            auto& editor = static_cast<TfrmDBEdit&>(dialog);
            editor.setFieldText(S("ClientNO"), S("S02"));
            editor.okButton()->click();
            return editor.result();
        });
        list->command(S("edit"))->trigger();
        QCOMPARE(f.prompt->texts(), QStringList{S("供应商编号不能重复！")});
    }
};

SALES_DB_TEST_MAIN(TestEditorFromMenu)
#include "tst_editorfrommenu.moc"
