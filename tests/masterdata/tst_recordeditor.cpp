/*
 * Exercises the master-data record editor by opening it through the window registry for each page
 * mode, filling fields, clicking OK, and then checking the database rows, counter draws,
 * operation-log rows and prompts that result. Every test function and data row gets a freshly
 * opened MasterdataFixture from init, which is closed in cleanup. The fixture's prompt recorder
 * captures each message and can queue answers, and its dialogs list scripts modal runs. The editor
 * helper copies the caller sequence: it sets properties, then calls SetMode, FillPickLists, and
 * ClearPage or LoadRecord, and only then shows the window. ListProbe takes the place of an open
 * list window and records which IDs the editor asks it to locate.
 */
#include "MasterdataFixture.h"
#include "core/ledger/DocumentCounters.h"
#include "core/pickers/ProductPickers.h"
#include "core/shell/ChildWindows.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/CodeLists.h"
#include "masterdata/DBEdit.h"
#include "masterdata/DBTab.h"
#include "masterdata/RecPrdtPop.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>

using TestRows::S;

namespace {

// Stands in for a list window: records what the editor asked it to show.
class ListProbe : public QWidget {
    Q_OBJECT
public:
    // IDs in the order the editor asked for them; tests compare the whole list, so both order and
    // repeats count.
    QStringList located;
    // Q_INVOKABLE makes this callable by name through the meta-object system, so the editor can
    // reach it without knowing the probe's type.
    Q_INVOKABLE void ReloadAndLocate(const QString& id) { located.append(id); }
};

} // namespace

// Holds a single fixture member that the init and cleanup slots reopen and close around every test
// function and every data row.
class TestRecordEditor : public QObject {
    Q_OBJECT
    MasterdataFixture f;

    // Opens the editor the way every caller does: by name through the
    // registry, properties, then the set-up operations in their order.
    std::unique_ptr<TfrmDBEdit> editor(int mode, bool isNew, const QString& id = {},
                                       bool fromList = true, const QString& stepProduct = {}) {
        // The widget is parented to the fixture's main window, yet the returned unique_ptr deletes
        // it; a deleted QObject removes itself from its parent, so tests may drop dialogs in any
        // order.
        QWidget* widget = WindowRegistry::create(QStringLiteral("TfrmDBEdit"), f.main.get());
        widget->setProperty("RecordID", id);
        widget->setProperty("IsNew", isNew);
        widget->setProperty("FromList", fromList);
        widget->setProperty("StepProductName", stepProduct);
        // This order mirrors callers; the mode number decides the page, caption and height that
        // pagesCaptionsAndHeights checks.
        ChildWindows::invoke(widget, QStringLiteral("SetMode"), {mode});
        ChildWindows::invoke(widget, QStringLiteral("FillPickLists"), {mode});
        // A new record clears the page and an existing one loads by RecordID, which is why the
        // RecordID property must be set first.
        ChildWindows::invoke(
            widget, isNew ? QStringLiteral("ClearPage") : QStringLiteral("LoadRecord"), {mode});
        // The Mode property is set only after the three set-up operations, as in the caller
        // sequence this helper copies.
        widget->setProperty("Mode", mode);
        widget->show();
        widget->activateWindow();
        // QVERIFY returns from its enclosing function on failure and needs a void return there;
        // wrapping it in a lambda lets the helper still return the dialog.
        [&] { QVERIFY(QTest::qWaitForWindowActive(widget)); }();
        // The cast narrows the registry's QWidget to the editor type so tests can use its field,
        // button and picker accessors.
        return std::unique_ptr<TfrmDBEdit>(qobject_cast<TfrmDBEdit*>(widget));
    }

    ListProbe* openList(int mode) {
        auto* list = new ListProbe;
        // Registering the probe under the list window's class name and a mode lets an editor
        // saving in that mode find it as the open list, as suppliersAddedInARow shows for mode 8.
        f.main->Children().adopt(list, QStringLiteral("TfrmDBTab"), mode);
        return list;
    }

    QString value(const QString& statement, const QVariantList& values = {}) {
        return f.dm.ExecSql(statement, values, 1) && !f.dm.qryCom1.eof() ? f.dm.qryCom1.text(0)
                                                                         : S("<none>");
    }
    // Counts operation-log rows with exactly this remark; tests use it to prove one log row per
    // save and none after a failed save.
    int logRows(const QString& remark) {
        return f.count(S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"), {remark});
    }
    // Type '1', unit and cost price 2.5 are fixed; enquiryDropDownAndSave reads that 2.5 back as
    // the picker's CostPrice.
    void addProduct(int id, const QString& number, const QString& name, const QString& specs,
                    const QString& barCode = {}) {
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, specs, "
                               "BarCode, TypeID, CUnit, CostPrice) VALUES (?, ?, ?, ?, ?, '1', "
                               "'个', 2.5)"),
                             {id, number, name, specs, barCode}));
    }
    // CSFlag 1 marks a supplier row; supplier queries filter on CSFlag = 1, while client rows
    // elsewhere are inserted with 0.
    void addSupplier(int id, const QString& number, const QString& name) {
        QVERIFY(f.dm.ExecSql(
            S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (?, ?, ?, 1)"),
            {id, number, name}));
    }
    // Clicking OK runs the editor's checks and, if they pass, its save, just as a user would.
    void ok(TfrmDBEdit& dialog) { dialog.okButton()->click(); }
    // Typing through the input method, as Chinese text arrives.
    static void typeInto(QWidget* edit, const QString& text) {
        // The whole text arrives as a single commit event, unlike keyClicks, which sends one key
        // event per character.
        QInputMethodEvent typing;
        typing.setCommitString(text);
        QApplication::sendEvent(edit, &typing);
    }

private slots:
    // A failure to open fails the test function before any of its steps run.
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    // Each row, labelled by its mode number, maps that mode to the notebook page's objectName, the
    // window caption and a fixed dialog height.
    void pagesCaptionsAndHeights_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("height");
        QTest::newRow("1") << 1 << S("pgPlace") << S("编辑仓库") << 270;
        QTest::newRow("7") << 7 << S("pgClient") << S("编辑客户") << 530;
        QTest::newRow("8") << 8 << S("pgSupply") << S("编辑供应商") << 510;
        QTest::newRow("9") << 9 << S("pgBlank") << S("编辑承运商") << 320;
        QTest::newRow("10") << 10 << S("pgTrack") << S("编辑产品跟踪表") << 440;
        QTest::newRow("12") << 12 << S("AskPrice") << S("编辑商品询价表") << 330;
        QTest::newRow("18") << 18 << S("pgBank") << S("编辑现金银行") << 240;
        QTest::newRow("19") << 19 << S("pgPos") << S("编辑POS终端") << 190;
        QTest::newRow("188") << 188 << S("pgWork") << S("计件工序编辑") << 280;
    }
    // Besides comparing captions and button texts, it saves one screenshot per page into the
    // fixture's screenshot folder; if the save fails, the row fails.
    void pagesCaptionsAndHeights() {
        QFETCH(int, mode);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(int, height);
        auto dialog = editor(mode, true);
        QCOMPARE(dialog->notebook()->currentWidget()->objectName(), page);
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->GetModeCaption(mode), caption);
        QCOMPARE(dialog->height(), height);
        QCOMPARE(dialog->okButton()->text(), S("确定(&O)"));
        QCOMPARE(dialog->cancelButton()->text(), S("取消(&C)"));
        // Pending events are processed first so layout and painting have finished before grab
        // captures the dialog.
        QCoreApplication::processEvents();
        QVERIFY(dialog->grab().save(MasterdataFixture::screenshotFolder() +
                                    S("/editor-%1.png").arg(page)));
    }

    // New records start from page defaults: client number fields hold "0", Rebate holds "1" but is
    // hidden, TypeID is empty, the warehouse type offers two entries with the second preselected,
    // the bank type shows its text, and the tracking date is today.
    void newRecordDefaults() {
        auto client = editor(7, true);
        QCOMPARE(client->fieldText(S("ClGrdID")), S("0"));
        QCOMPARE(client->fieldText(S("CreditDegree")), S("0"));
        QCOMPARE(client->fieldText(S("SaleMin")), S("0"));
        QCOMPARE(client->fieldText(S("Rebate")), S("1"));
        QVERIFY(!client->field(S("Rebate"))->isVisibleTo(client.get()));
        QCOMPARE(client->fieldText(S("TypeID")), QString());
        auto place = editor(1, true);
        QCOMPARE(place->entries(S("PosUseFlag")), (QStringList{S("主仓库"), S("分仓库")}));
        QCOMPARE(place->fieldText(S("PosUseFlag")), S("分仓库"));
        auto bank = editor(18, true);
        QCOMPARE(bank->fieldText(S("TypeID")), S("银行"));
        auto track = editor(10, true);
        QCOMPARE(qobject_cast<QDateEdit*>(track->field(S("NoteDate")))->date(),
                 QDate::currentDate());
    }

    // In mode 8 opened from a list, each OK on a new supplier saves it and leaves the dialog open
    // with result 0 so the next one can be entered. If counter 42 reads 100 beforehand, the two
    // suppliers get IDs 101 and 102 and the list is told to locate each in turn.
    void suppliersAddedInARow() {
        ListProbe* list = openList(8);
        // The counter is read before the editor opens, so before + 1 is the first ID the editor
        // draws.
        const qint64 before = ReadCounter(f.dm, 42);
        auto dialog = editor(8, true);
        dialog->setFieldText(S("ClientNO"), S("S01"));
        dialog->setFieldText(S("ClientName"), S("甲供应商"));
        ok(*dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        // The list moves to each new supplier by its ID.
        QCOMPARE(list->located, QStringList{QString::number(before + 1)});
        dialog->setFieldText(S("ClientNO"), S("S02"));
        dialog->setFieldText(S("ClientName"), S("乙供应商"));
        ok(*dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(list->located,
                 (QStringList{QString::number(before + 1), QString::number(before + 2)}));
        // Saving a new record raises no prompt at all, not even the overwrite question that edits
        // ask.
        QCOMPARE(f.prompt->texts(), QStringList());
        QCOMPARE(value(S("SELECT ID FROM tabClient WHERE ClientNO = 'S01' AND CSFlag = 1")),
                 QString::number(before + 1));
        QCOMPARE(value(S("SELECT ID FROM tabClient WHERE ClientNO = 'S02' AND CSFlag = 1")),
                 QString::number(before + 2));
        // Each save logs one row; its WinFlag holds the page caption.
        QCOMPARE(logRows(S("增加供应商乙供应商")), 1);
        QCOMPARE(value(S("SELECT WinFlag FROM TabOperRecord WHERE Remark = ?"),
                       {S("增加供应商乙供应商")}),
                 S("编辑供应商"));
    }

    // Supplier numbers clash regardless of case: "s02" is refused against S02, while changing the
    // record's own S01 to "s01" saves after the overwrite question. Seeded rows 1 (supplier, mode
    // 8) and 2 (client, mode 7) are default records that cannot be changed.
    void defaultAndDuplicateSuppliersRefused() {
        addSupplier(50, S("S01"), S("甲"));
        addSupplier(51, S("S02"), S("乙"));
        auto dialog = editor(8, false, S("50"));
        QCOMPARE(dialog->fieldText(S("ClientName")), S("甲"));
        dialog->setFieldText(S("ClientNO"), S("s02"));
        ok(*dialog);
        QCOMPARE(f.prompt->lastText(), S("供应商编号不能重复！"));
        QCOMPARE(f.prompt->requests().last().title, S("系统提示"));
        // After the refusal, focus goes back to the number field so it can be corrected.
        QCOMPARE(dialog->focusWidget(), dialog->field(S("ClientNO")));
        // Only the case of its own number changed: no clash with itself.
        dialog->setFieldText(S("ClientNO"), S("s01"));
        // Clearing the recorder means the next comparison sees only the prompts raised by this OK.
        f.prompt->clear();
        ok(*dialog);
        QCOMPARE(f.prompt->texts(), QStringList{S("是否要覆盖该记录?")});
        QCOMPARE(value(S("SELECT ClientNO FROM tabClient WHERE ID = 50")), S("s01"));

        // Structured bindings over a list of pairs open each default record in its own mode.
        for (const auto& [mode, id] : {std::pair{8, S("1")}, std::pair{7, S("2")}}) {
            f.prompt->clear();
            auto fixed = editor(mode, false, id);
            fixed->setFieldText(S("ClientName"), S("改名"));
            ok(*fixed);
            QCOMPARE(f.prompt->texts(), QStringList{S("此记录为系统默认记录不能改变！")});
            QCOMPARE(f.prompt->requests().last().title, S("系统提示!"));
        }
        // A count of zero proves that neither default record was renamed.
        QCOMPARE(f.count(S("SELECT COUNT(*) FROM tabClient WHERE ClientName = ?"), {S("改名")}), 0);
    }

    // Editing a warehouse asks the overwrite question titled as a warning with "no" as default;
    // with no answer queued, the save goes ahead, the dialog is accepted, and a log row naming the
    // number and name is written.
    void warehouses() {
        auto own = editor(1, false, S("2"));
        QCOMPARE(own->fieldText(S("PlaceNo")), S("001"));
        QCOMPARE(own->fieldText(S("PosUseFlag")), S("分仓库"));
        own->setFieldText(S("Tel"), S("123"));
        ok(*own);
        QCOMPARE(f.prompt->texts(), QStringList{S("是否要覆盖该记录?")});
        QCOMPARE(f.prompt->requests().last().title, S("警告"));
        QVERIFY(f.prompt->requests().last().defaultNo);
        QCOMPARE(own->result(), int(QDialog::Accepted));
        QCOMPARE(value(S("SELECT Tel FROM tabPlace WHERE ID = 2")), S("123"));
        QCOMPARE(logRows(S("修改仓库编号为001名称为1号仓库")), 1);

        f.prompt->clear();
        auto other = editor(1, false, S("2"));
        // "00000" belongs to another seeded warehouse, so it is refused as a duplicate.
        other->setFieldText(S("PlaceNo"), S("00000"));
        ok(*other);
        QCOMPARE(f.prompt->texts(), QStringList{S("编号不能重复！")});
        other->setFieldText(S("PlaceNo"), S("001"));
        // Choosing 主仓库 while another is one: told, and set back.
        auto* type = qobject_cast<QComboBox*>(other->field(S("PosUseFlag")));
        f.prompt->clear();
        // Emitting activated(0) acts like the user choosing the first entry; the editor reports
        // the clash with an information icon and sets the index back to 1.
        emit type->activated(0);
        QCOMPARE(f.prompt->texts(), QStringList{S("已有主仓库")});
        QCOMPARE(f.prompt->requests().last().icon, PromptIcon::Information);
        QCOMPARE(type->currentIndex(), 1);
        // setCurrentIndex does not emit activated, so no prompt appears here; the
        // single-main-warehouse rule is caught at save instead, and the stored flag stays "1".
        type->setCurrentIndex(0);
        ok(*other);
        QCOMPARE(f.prompt->lastText(), S("只能有一个主仓库!"));
        QCOMPARE(value(S("SELECT PosUseFlag FROM tabPlace WHERE ID = 2")), S("1"));

        // The only main warehouse saved as 主仓库 passes.
        f.prompt->clear();
        // ID 1 is the main warehouse; saving it as main passes, because the only main warehouse is
        // itself.
        auto main = editor(1, false, S("1"));
        QCOMPARE(main->fieldText(S("PosUseFlag")), S("主仓库"));
        ok(*main);
        QCOMPARE(f.prompt->texts(), QStringList{S("是否要覆盖该记录?")});

        // A new one: its ID from counter 43.
        f.prompt->clear();
        // Warehouse IDs are drawn from counter 43, so the new row's ID is before + 1.
        const qint64 before = ReadCounter(f.dm, 43);
        auto added = editor(1, true);
        added->setFieldText(S("PlaceNo"), S("009"));
        added->setFieldText(S("PlaceName"), S("三号库"));
        ok(*added);
        QCOMPARE(f.prompt->texts(), QStringList());
        QCOMPARE(value(S("SELECT ID FROM tabPlace WHERE PlaceNo = '009'")),
                 QString::number(before + 1));
        QCOMPARE(logRows(S("增加仓库编号为009,仓库名称为三号库")), 1);
    }

    // Each row has one fault or none; message is the last prompt expected and focus is the field
    // that should then hold focus. An empty message means the record saves without a prompt.
    void clientChecks_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A whitespace-only name in the "empty name" row is treated as empty, and "00001" in the
        // changed-number row is a number taken by a seeded client.
        QTest::newRow("empty number") << true << S("") << S("新") << S("0") << S("0")
                                      << S("客户编号不能为空!") << S("ClientNO");
        QTest::newRow("new with a taken number") << true << S("K01") << S("新") << S("0") << S("0")
                                                 << S("客户编号不能重复！") << S("ClientNO");
        QTest::newRow("changed to a taken number")
            << false << S("00001") << S("客一") << S("0") << S("0") << S("客户编号不能重复！")
            << S("ClientNO");
        QTest::newRow("unchanged number") << false << S("K01") << S("客一") << S("0") << S("0")
                                          << S("是否要覆盖该记录?") << QString();
        QTest::newRow("empty name") << true << S("K09") << S(" ") << S("0") << S("0")
                                    << S("客户名称不能为空!") << S("ClientName");
        QTest::newRow("new with a taken name") << true << S("K09") << S("客一") << S("0") << S("0")
                                               << S("客户名称不能重复！") << S("ClientName");
        // An edit that keeps its own name is not counted as a duplicate, and its credit 12.5
        // passes.
        QTest::newRow("edit keeps its name") << false << S("K01") << S("客一") << S("12.5")
                                             << S("0") << S("是否要覆盖该记录?") << QString();
        // Empty, letters and negative credit are refused, while 0 and 12.5 are accepted; negative
        // expected sales are refused separately.
        QTest::newRow("credit empty") << true << S("K09") << S("新") << S("") << S("0")
                                      << S("信誉额度非法!") << S("CreditDegree");
        QTest::newRow("credit abc") << true << S("K09") << S("新") << S("abc") << S("0")
                                    << S("信誉额度非法!") << S("CreditDegree");
        QTest::newRow("credit -1") << true << S("K09") << S("新") << S("-1") << S("0")
                                   << S("信誉额度非法!") << S("CreditDegree");
        QTest::newRow("credit 0") << true << S("K09") << S("新") << S("0") << S("0") << QString()
                                  << QString();
        QTest::newRow("credit 12.5")
            << true << S("K09") << S("新") << S("12.5") << S("0") << QString() << QString();
        QTest::newRow("sales -3") << true << S("K09") << S("新") << S("1") << S("-3")
                                  << S("预计销售额非法!") << S("SaleMin");
    }
    void clientChecks() {
        QFETCH(bool, isNew);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, credit);
        QFETCH(QString, sales);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Client 60 with number K01 and its name is inserted for every row, so rows that reuse
        // them clash and edit rows load it.
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                               "(60, 'K01', '客一', 0)")));
        auto dialog = editor(7, isNew, isNew ? QString() : S("60"));
        dialog->setFieldText(S("ClientNO"), number);
        dialog->setFieldText(S("ClientName"), name);
        // The number fields take no letters; set the text as a paste would.
        qobject_cast<QLineEdit*>(dialog->field(S("CreditDegree")))->setText(credit);
        dialog->setFieldText(S("SaleMin"), sales);
        ok(*dialog);
        // Rows that expect no prompt compare against an empty last text.
        QCOMPARE(f.prompt->lastText(), message);
        if (!focus.isEmpty())
            QCOMPARE(dialog->focusWidget(), dialog->field(focus));
        // Rows that save read CreditDegree back by number and compare as doubles, so the stored
        // formatting of 12.5 or 0 does not matter.
        if (message.isEmpty())
            QCOMPARE(value(S("SELECT CreditDegree FROM tabClient WHERE ClientNO = ?"), {number})
                         .toDouble(),
                     credit.toDouble());
    }

    // Opened with FromList false, the editor is run modally through ModalRunner; the callback
    // queued in f.dialogs fills the record, clicks OK and returns the dialog's result, which must
    // be Accepted. The new client gets classID 1 and counter 42's next value.
    void billWindowAddsAClient() {
        const qint64 before = ReadCounter(f.dm, 42);
        auto dialog = editor(7, true, {}, false);
        // Starting at -1 tells an exec that never returned apart from any real dialog result.
        int result = -1;
        f.dialogs.append([&](QDialog& shown) {
            auto& edit = static_cast<TfrmDBEdit&>(shown);
            edit.setFieldText(S("ClientNO"), S("B01"));
            edit.setFieldText(S("ClientName"), S("开单客户"));
            edit.okButton()->click();
            return edit.result();
        });
        result = ModalRunner::exec(*dialog);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(value(S("SELECT classID FROM tabClient WHERE ClientNO = 'B01'")), S("1"));
        QCOMPARE(value(S("SELECT ID FROM tabClient WHERE ClientNO = 'B01'")),
                 QString::number(before + 1));
        QCOMPARE(logRows(S("增加客户开单客户")), 1);
    }

    // A unique index on Remark makes the database insert fail even though every editor check
    // passes. The dialog stays open with its text kept, no row or log is written, and counter 42
    // has still moved by one.
    void failedInsertStaysOpenAndLogsNothing() {
        // Another clerk's client holds the remark this index keeps unique.
        QVERIFY(f.dm.ExecSql(S("CREATE UNIQUE INDEX tabClient_remark ON tabClient (Remark)")));
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, Remark) "
                               "VALUES (70, 'X70', '别人', 0, 'dup')")));
        const qint64 before = ReadCounter(f.dm, 42);
        auto dialog = editor(7, true, {}, false);
        dialog->setFieldText(S("ClientNO"), S("B02"));
        dialog->setFieldText(S("ClientName"), S("失败客户"));
        dialog->setFieldText(S("Remark"), S("dup"));
        ok(*dialog);
        QCOMPARE(f.prompt->texts(), QStringList{S("数据保存失败!")});
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->result() != int(QDialog::Accepted));
        QCOMPARE(dialog->fieldText(S("ClientName")), S("失败客户"));
        QCOMPARE(logRows(S("增加客户失败客户")), 0);
        QCOMPARE(f.count(S("SELECT COUNT(*) FROM tabClient WHERE ClientNO = 'B02'")), 0);
        // The drawn ID stays used.
        QCOMPARE(ReadCounter(f.dm, 42), before + 1);
    }

    // The queued Cancel answers the overwrite question, so the name stays unchanged, no log row is
    // added, and the dialog stays open.
    void cancelledOverwriteChangesNothing() {
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                               "(60, 'K01', '客一', 0)")));
        const int logs = f.count(S("SELECT COUNT(*) FROM TabOperRecord"));
        auto dialog = editor(7, false, S("60"));
        dialog->setFieldText(S("ClientName"), S("客二"));
        f.prompt->queue(PromptAnswer::Cancel);
        ok(*dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(value(S("SELECT ClientName FROM tabClient WHERE ID = 60")), S("客一"));
        QCOMPARE(f.count(S("SELECT COUNT(*) FROM TabOperRecord")), logs);
    }

    // Code list 0 supplies the client type entries in their saved order; choosing the second
    // stores its zero-based position "1", and the client list shows it by name.
    void clientTypeFromCodeList() {
        QVERIFY(CodeLists::Save(f.dm, {{0, {{S("批发"), {}}, {S("零售"), {}}}}}));
        auto dialog = editor(7, true);
        QCOMPARE(dialog->entries(S("TypeID")), (QStringList{S("批发"), S("零售")}));
        dialog->setFieldText(S("ClientNO"), S("T01"));
        dialog->setFieldText(S("ClientName"), S("类型客户"));
        QVERIFY(dialog->chooseEntry(S("TypeID"), S("零售")));
        ok(*dialog);
        QCOMPARE(value(S("SELECT TypeID FROM tabClient WHERE ClientNO = 'T01'")), S("1"));
        // The client list shows the type by its name.
        {
            // The list window is built directly on the stack; fetchAll loads every page of the
            // paged model before rows are scanned. Columns are found by caption, not by position.
            TfrmDBTab list;
            list.LoadMode(7, QString());
            list.mainModel()->fetchAll();
            const QAbstractItemModel* model = list.mainGrid()->model();
            int number = -1, type = -1;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString caption = model->headerData(column, Qt::Horizontal).toString();
                if (caption == S("客户编号"))
                    number = column;
                if (caption == S("类型"))
                    type = column;
            }
            QVERIFY(number >= 0 && type >= 0);
            QString shown;
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row, number).data().toString() == S("T01"))
                    shown = model->index(row, type).data().toString();
            QCOMPARE(shown, S("零售"));
        }
        // A stored position past the list's end stays unchosen.
        QVERIFY(f.dm.ExecSql(S("UPDATE tabClient SET TypeID = 5 WHERE ClientNO = 'T01'")));
        auto again = editor(7, false, value(S("SELECT ID FROM tabClient WHERE ClientNO = 'T01'")));
        QCOMPARE(again->fieldText(S("TypeID")), QString());
    }

    // In mode 10, picking a product fills its number and specs. A reopened record shows every
    // field back, with the date as yyyy-MM-dd. Saving after the product is deleted stores PrdtID
    // -1 and logs a modify row, and a negative quantity is refused.
    void qualityRecordRoundTrip() {
        addProduct(101, S("P1"), S("螺丝"), S("M3"));
        addProduct(102, S("P2"), S("螺母"), S("M4"));
        addSupplier(80, S("G1"), S("五金厂"));
        auto dialog = editor(10, true);
        QVERIFY(dialog->chooseEntry(S("Product"), S("螺母")));
        QCOMPARE(dialog->fieldText(S("ProductNo")), S("P2"));
        QCOMPARE(dialog->fieldText(S("Specs")), S("M4"));
        QVERIFY(dialog->chooseEntry(S("Supplier"), S("五金厂")));
        qobject_cast<QDateEdit*>(dialog->field(S("NoteDate")))->setDate(QDate(2024, 3, 5));
        const QStringList texts{S("PNumber"), S("QsType"),        S("QsDes"),
                                S("SAnswer"), S("SAnswerDegree"), S("FinFlag")};
        const QStringList typed{S("7.5"), S("外观"), S("划痕"), S("更换"), S("满意"), S("是")};
        for (int i = 0; i < texts.size(); ++i)
            dialog->setFieldText(texts[i], typed[i]);
        ok(*dialog);
        QCOMPARE(f.prompt->texts(), QStringList());
        QCOMPARE(logRows(S("增加供应商五金厂的质量跟踪")), 1);
        const QString id = value(S("SELECT MAX(ID) FROM tabPrdtTract"));
        auto reopened = editor(10, false, id);
        QCOMPARE(reopened->fieldText(S("Product")), S("螺母"));
        QCOMPARE(reopened->fieldText(S("ProductNo")), S("P2"));
        QCOMPARE(reopened->fieldText(S("Specs")), S("M4"));
        QCOMPARE(reopened->fieldText(S("Supplier")), S("五金厂"));
        QCOMPARE(reopened->fieldText(S("NoteDate")), S("2024-03-05"));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(reopened->fieldText(texts[i]), typed[i]);
        // The product goes away while the record is open: stored as -1.
        QVERIFY(f.dm.ExecSql(S("DELETE FROM tabProduct WHERE ID = 102")));
        ok(*reopened);
        // The ID is bound as a number to match the integer column.
        QCOMPARE(value(S("SELECT PrdtID FROM tabPrdtTract WHERE ID = ?"), {id.toInt()}), S("-1"));
        QCOMPARE(logRows(S("修改供应商五金厂产品为螺母的质量跟踪表")), 1);
        reopened->setFieldText(S("PNumber"), S("-2"));
        ok(*reopened);
        QCOMPARE(f.prompt->lastText(), S("数量非法!"));
    }

    // Typed text is looked up by product number, bar code or a unique name; two products with the
    // same name, or no match, leave the edit to open the drop-down instead.
    void enquiryProductLookup_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name"); // empty: the drop-down opens
        QTest::addColumn<QString>("specs");
        QTest::newRow("number") << S("P1") << S("螺丝") << S("M3");
        QTest::newRow("bar code") << S("690001") << S("垫圈") << S("D8");
        QTest::newRow("name") << S("垫圈") << S("垫圈") << S("D8");
        QTest::newRow("two of a name") << S("螺母") << QString() << QString();
        QTest::newRow("nothing") << S("没有") << QString() << QString();
    }
    void enquiryProductLookup() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, specs);
        addProduct(101, S("P1"), S("螺丝"), S("M3"));
        addProduct(102, S("P2"), S("螺母"), S("M4"));
        addProduct(103, S("P3"), S("螺母"), S("M5"));
        addProduct(104, S("P4"), S("垫圈"), S("D8"), S("690001"));
        auto dialog = editor(12, true);
        DropDownEdit* product = dialog->productEdit();
        product->lineEdit()->setFocus();
        // Typing alone does not open the drop-down; the lookup runs only when focus leaves the
        // edit.
        typeInto(product->lineEdit(), typed);
        QVERIFY(!product->isPopupVisible());
        dialog->field(S("Specs"))->setFocus(); // leaves the product edit
        if (name.isEmpty()) {
            QVERIFY(product->isPopupVisible());
            QCOMPARE(dialog->fieldText(S("Specs")), QString());
            // This closes the drop-down that the unresolved lookup opened before the dialog is
            // destroyed.
            product->hidePopup();
        } else {
            QVERIFY(!product->isPopupVisible());
            QCOMPARE(product->text(), name);
            QCOMPARE(dialog->fieldText(S("Specs")), specs);
        }
    }

    // In mode 12, the supplier combo completes from typed letters and Return moves focus on to the
    // product edit. The product drop-down shows five columns, and Down plus Return picks the
    // second product, filling its specs and cost. Saving stores supplier, product, staff and the
    // next WholeNo counter value.
    void enquiryDropDownAndSave() {
        addProduct(101, S("P1"), S("螺丝"), S("M3"));
        addProduct(102, S("P2"), S("螺母"), S("M4"));
        addSupplier(80, S("G1"), S("华为五金"));
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabMan (ManID, ManName) VALUES ('M1', '张三')")));
        auto dialog = editor(12, true);
        // The supplier list finds a name by its pinyin initials.
        auto* supplier = qobject_cast<QComboBox*>(dialog->field(S("Supplier")));
        supplier->lineEdit()->setFocus();
        // keyClicks sends each letter as its own key event, so completion runs as it would for a
        // user typing.
        QTest::keyClicks(supplier->lineEdit(), S("hw"));
        QTest::keyClick(supplier->lineEdit(), Qt::Key_Return);
        QCOMPARE(supplier->currentText(), S("华为五金"));
        QCOMPARE(dialog->focusWidget(), dialog->productEdit()->lineEdit());

        DropDownEdit* product = dialog->productEdit();
        product->showPopup();
        auto* pop = dialog->productPop();
        QVERIFY(pop && product->isPopupVisible());
        QTableView* grid = pop->grid();
        QStringList captions;
        QList<int> widths;
        // Hidden columns are skipped; only visible captions and their widths are compared.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) {
                captions << grid->model()->headerData(c, Qt::Horizontal).toString();
                widths << grid->columnWidth(c);
            }
        QCOMPARE(captions,
                 (QStringList{S("商品编号"), S("商品名称"), S("规格"), S("成本价"), S("单位")}));
        QCOMPARE(widths, (QList<int>{60, 60, 60, 50, 30}));
        // The first row starts current, so a single Down reaches the second product, P2.
        QCOMPARE(pop->currentRow(), 0);
        QVERIFY(product->popup()->grab().save(MasterdataFixture::screenshotFolder() +
                                              S("/editor-product-dropdown.png")));
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!product->isPopupVisible());
        QCOMPARE(product->text(), S("螺母"));
        QCOMPARE(dialog->fieldText(S("Specs")), S("M4"));
        // The picker's cost is compared as a Money value equal to the 2.5 that addProduct stores.
        QCOMPARE(pop->CostPrice, Money::parse(S("2.5")).value());
        // Esc closes it without a choice.
        product->showPopup();
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!product->isPopupVisible());
        QCOMPARE(product->text(), S("螺母"));

        QVERIFY(dialog->chooseEntry(S("ManName"), S("张三")));
        dialog->setFieldText(S("Uprice"), S("3.25"));
        // Read before saving; the record should take serial + 1 as its WholeNo.
        const qint64 serial = ReadCounter(f.dm, WholeNoCounter);
        ok(*dialog);
        QCOMPARE(f.prompt->texts(), QStringList());
        // SQLite's || joins the four stored keys so a single comparison checks all of them.
        QCOMPARE(value(S("SELECT SupplyID || '/' || DuctID || '/' || ManID || '/' || WholeNo FROM "
                         "tabAskPrice")),
                 S("80/102/M1/%1").arg(serial + 1));
        QCOMPARE(logRows(S("增加商品询价螺母")), 1);
    }

    // In mode 188, the single work type is preselected and Return in the picker grid chooses the
    // only product, whose number is stored in StepProduct. A second identical step is refused, so
    // one row remains. In edit mode the name is disabled while the piece rate saves and is logged.
    void pieceWorkStepOnce() {
        addProduct(101, S("P1"), S("衬衫"), S("L"));
        QVERIFY(f.dm.ExecSql(S("INSERT INTO TabWorkType (WorkTypeName) VALUES ('裁剪工')")));
        // Each call opens a new dialog that is destroyed when the lambda ends, so the second call
        // starts from a clean page.
        const auto addStep = [&] {
            auto dialog = editor(188, true);
            QCOMPARE(dialog->fieldText(S("WorkTypeId")), S("裁剪工"));
            dialog->setFieldText(S("WorkName"), S("裁剪"));
            dialog->setFieldText(S("WorkPiece"), S("1.2"));
            DropDownEdit* product = dialog->productEdit();
            product->showPopup();
            QVERIFY(product->isPopupVisible());
            QTest::keyClick(dialog->workPicker()->grid(), Qt::Key_Return);
            QCOMPARE(product->text(), S("衬衫"));
            QCOMPARE(dialog->StepProduct, S("P1"));
            ok(*dialog);
        };
        addStep();
        QCOMPARE(f.prompt->texts(), QStringList());
        addStep();
        QCOMPARE(f.prompt->texts(), QStringList{S("已有相同的计件工序资料！请重输！")});
        QCOMPARE(f.prompt->requests().last().title, S("系统提示"));
        QCOMPARE(f.count(S("SELECT COUNT(*) FROM TabWorkProcedure")), 1);
        // Edit: name and product locked, the rest saved and logged.
        f.prompt->clear();
        const QString id = value(S("SELECT Id FROM TabWorkProcedure"));
        // StepProductName passes the product's name in so the edit page shows it in the product
        // field.
        auto edit = editor(188, false, id, true, S("衬衫"));
        QCOMPARE(edit->fieldText(S("Product")), S("衬衫"));
        QVERIFY(!edit->field(S("WorkName"))->isEnabled());
        edit->setFieldText(S("WorkPiece"), S("1.5"));
        ok(*edit);
        QCOMPARE(value(S("SELECT WorkPiece FROM TabWorkProcedure")).toDouble(), 1.5);
        QCOMPARE(logRows(S("修改工序名称为裁剪商品名称IdP1")), 1);
    }

    // Carrier numbers (mode 9) must be unique. Checking the TypeID1 radio stores bank type "1",
    // which reloads as its label. A second POS terminal (mode 19) with the same LocalIP is
    // refused, leaving one row.
    void otherPages() {
        auto carrier = editor(9, true);
        carrier->setFieldText(S("UnitNo"), S("C1"));
        carrier->setFieldText(S("UnitName"), S("顺达"));
        ok(*carrier);
        auto second = editor(9, true);
        second->setFieldText(S("UnitNo"), S("C1"));
        ok(*second);
        QCOMPARE(f.prompt->texts(), QStringList{S("编号不能重复！")});
        auto bank = editor(18, true);
        bank->setFieldText(S("BankName"), S("零钱"));
        // The radio button is found by object name among the TypeID field's children.
        bank->field(S("TypeID"))->findChild<QRadioButton*>(S("TypeID1"))->setChecked(true);
        ok(*bank);
        QCOMPARE(value(S("SELECT TypeID FROM tabBank WHERE BankName = ?"), {S("零钱")}), S("1"));
        auto bankAgain =
            editor(18, false, value(S("SELECT ID FROM tabBank WHERE BankName = ?"), {S("零钱")}));
        QCOMPARE(bankAgain->fieldText(S("TypeID")), S("现金"));
        f.prompt->clear();
        auto pos = editor(19, true);
        pos->setFieldText(S("LocalIP"), S("10.0.0.7"));
        ok(*pos);
        auto pos2 = editor(19, true);
        pos2->setFieldText(S("LocalIP"), S("10.0.0.7"));
        ok(*pos2);
        QCOMPARE(f.prompt->texts(), QStringList{S("该机器已经开通!")});
        QCOMPARE(f.count(S("SELECT COUNT(*) FROM tabPosSys")), 1);
    }

    void hostileAndLongTexts() {
        // The prefix is 24 characters, and 231 filler characters bring the total to 255; the size
        // check guards that arithmetic.
        const QString remark = S("it's \"quoted\" -- 100% 中文") + QString(255 - 24, QChar(u'备'));
        QCOMPARE(remark.size(), 255);
        auto dialog = editor(8, true);
        // Quotes, percent and underscore signs and SQL-like text must be saved and reopened
        // unchanged.
        dialog->setFieldText(S("ClientNO"), S("'; DROP TABLE tabClient; --"));
        dialog->setFieldText(S("ClientName"), S("O'Brien %_"));
        dialog->setFieldText(S("Remark"), remark);
        ok(*dialog);
        QCOMPARE(f.prompt->texts(), QStringList());
        const QString id =
            value(S("SELECT ID FROM tabClient WHERE ClientName = ?"), {S("O'Brien %_")});
        auto reopened = editor(8, false, id);
        QCOMPARE(reopened->fieldText(S("ClientNO")), S("'; DROP TABLE tabClient; --"));
        QCOMPARE(reopened->fieldText(S("Remark")), remark);

        const int places = f.count(S("SELECT COUNT(*) FROM tabPlace"));
        auto place = editor(1, true);
        place->setFieldText(S("PlaceNo"), S("L1"));
        // Fifty-one characters is one over the 50-character limit for warehouse names, so the save
        // is refused, focus returns to the name, and no warehouse row is added.
        place->setFieldText(S("PlaceName"), QString(51, QChar(u'仓')));
        ok(*place);
        QCOMPARE(f.prompt->lastText(), S("仓库名称不能超过50个字符!"));
        QCOMPARE(f.prompt->requests().last().title, S("系统提示!"));
        QCOMPARE(place->focusWidget(), place->field(S("PlaceName")));
        QCOMPARE(f.count(S("SELECT COUNT(*) FROM tabPlace")), places);
    }

    // Return in the number field moves focus to the name field without closing the dialog. The
    // credit field keeps digits, '.' and '-' and drops other keys, so "1a2.-5x" becomes "12.-5".
    void keysMoveAndFilter() {
        auto dialog = editor(7, true);
        auto* number = qobject_cast<QLineEdit*>(dialog->field(S("ClientNO")));
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(dialog->focusWidget(), dialog->field(S("ClientName")));
        auto* credit = qobject_cast<QLineEdit*>(dialog->field(S("CreditDegree")));
        credit->clear();
        QTest::keyClicks(credit, S("1a2.-5x"));
        QCOMPARE(credit->text(), S("12.-5"));
        QVERIFY(dialog->isVisible());
    }
};

SALES_DB_TEST_MAIN(TestRecordEditor)
#include "tst_recordeditor.moc"
