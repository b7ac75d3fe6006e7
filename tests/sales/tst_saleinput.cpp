// The sales line editor: which discount rule applies, the line's amounts,
// the batch's free quantity, and stored values that come back unchanged.

#include "core/pickers/ProductGridPicker.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/PagedQueryModel.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleInput.h"
#include "sales/SaleLineRules.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <tuple>

using namespace SaleBillFixture;

namespace {

// A document that keeps what the editor hands it.
class LineSink : public SaleLineOwner {
public:
    QList<tagSaleSub> lines;
    QList<int> changedRows;
    bool AddLine(const tagSaleSub& line) override {
        lines.append(line);
        return true;
    }
    bool ChangeLine(int row, const tagSaleSub& line) override {
        changedRows.append(row);
        lines[row] = line;
        return true;
    }
    void DeleteLine(int row) override { lines.removeAt(row); }
    Neighbours ShowLine(int row) override {
        if (editor && row >= 0 && row < lines.size())
            editor->InitEdit(row, lines[row]);
        return {row > 0, row < lines.size() - 1};
    }
    int LineCount() const override { return int(lines.size()); }
    TfrmSaleInput* editor = nullptr;
};

// Answers every batch list the editor opens with its first row, until the
// returned guard ends.
auto takeFirstBatch() {
    const ModalRunner::Interceptor before = ModalRunner::setInterceptor([](QDialog& dialog) {
        auto* box = qobject_cast<TfrmSalePrompt*>(&dialog);
        if (!box || box->pickModel()->rowCount() == 0)
            return int(QDialog::Rejected);
        box->takeRow(box->pickGrid(), 0);
        return box->result();
    });
    return qScopeGuard([before] { ModalRunner::setInterceptor(before); });
}

// A fresh editor for `mode` on screen and active, as a clerk meets it.
[[nodiscard]] bool openActive(TfrmSaleInput& editor, int mode) {
    editor.InitNew(C, W1, mode);
    editor.show();
    editor.activateWindow();
    return QTest::qWaitForWindowActive(&editor);
}

} // namespace

class TestSaleInput : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    QString batch;

    void rule(int kind, const char* rebate, const char* price, int fromDays, int toDays,
              const QString& grade = QStringLiteral("A")) {
        static int id = 100;
        const QDate today = QDate::currentDate();
        QVERIFY(
            dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, CltGrade, ClientID, "
                         "SDate, EDate, Rebate, SellPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {++id, kind, kind == 0 || kind == 3 ? 10 : -1, kind == 1 ? grade : QString(),
                        kind >= 2 ? 10 : -1, today.addDays(fromDays).startOfDay(),
                        today.addDays(toDays).startOfDay(), money(rebate).toDouble(),
                        money(price).toVariant()}));
    }
    static TfrmSaleInput::ProductRow productP() {
        return {P, S("产品P"), S("P10"), S("个"), S("S10"), money("10"), money("6")};
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    void init() {
        resetTables(dm);
        batch = receive(dm, P, 10, "6");
        QtyTolerance = 0;
    }

    void discountRule_data() {
        QTest::addColumn<QStringList>("rules"); // kind:rebate:price:from:to[:grade]
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("rebate");
        QTest::addColumn<QString>("price");
        QTest::newRow("special beats client")
            << QStringList{"3:0.8:9:0:0", "2:0.7:0:-1:1"} << 1 << "0.8"
            << "9";
        QTest::newRow("client beats grade")
            << QStringList{"2:0.7:0:-1:1", "1:0.6:0:-1:1"} << 1 << "0.7"
            << "10";
        QTest::newRow("grade beats product")
            << QStringList{"1:0.6:0:-1:1", "0:0.5:0:-1:1"} << 1 << "0.6"
            << "10";
        QTest::newRow("product only keeps the sell price")
            << QStringList{"0:0.5:0:-5:5"} << 1 << "0.5"
            << "10";
        QTest::newRow("ending today applies") << QStringList{"2:0.7:0:-3:0"} << 3 << "0.7"
                                              << "10";
        QTest::newRow("starting tomorrow does not") << QStringList{"2:0.7:0:1:9"} << 1 << "1"
                                                    << "10";
        QTest::newRow("ended yesterday does not") << QStringList{"3:0.8:9:-9:-1"} << 1 << "1"
                                                  << "10";
        QTest::newRow("another grade's rule") << QStringList{"1:0.6:0:-1:1:B"} << 1 << "1"
                                              << "10";
        QTest::newRow("a sales return looks nothing up") << QStringList{"0:0.5:0:-1:1"} << 2 << "1"
                                                         << "10";
    }
    void discountRule() {
        QFETCH(QStringList, rules);
        QFETCH(int, mode);
        QFETCH(QString, rebate);
        QFETCH(QString, price);
        for (const QString& text : rules) {
            const QStringList p = text.split(QLatin1Char(':'));
            rule(p[0].toInt(), p[1].toLatin1().constData(), p[2].toLatin1().constData(),
                 p[3].toInt(), p[4].toInt(), p.value(5, S("A")));
        }
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, mode);
        editor.TakeProductRow(productP(), true);
        QCOMPARE(editor.cedtRebate->text(), rebate);
        QCOMPARE(editor.cedtPrice->text(), price);
    }

    // 9999-12-31 is the last day a date field takes: a rule ending on it
    // holds on it, as a rule ending today holds today.
    void ruleEndingOnTheLastDay_data() {
        QTest::addColumn<QDate>("start");
        QTest::newRow("starting that day") << QDate(9999, 12, 31);
        QTest::newRow("starting a month before") << QDate(9999, 12, 1);
    }
    void ruleEndingOnTheLastDay() {
        QFETCH(QDate, start);
        const QDate last(9999, 12, 31);
        QVERIFY(dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, CltGrade, ClientID, "
                             "SDate, EDate, Rebate, SellPrice) VALUES (99, 2, -1, '', 10, ?, ?, "
                             "0.7, 0)"),
                           {start.startOfDay(), last.startOfDay()}));
        const std::optional<RebateRule> rule = SaleLineRules::LookupRebate(dm, C, P, last);
        QVERIFY(rule);
        QCOMPARE(rule->rebate, money("0.7"));
    }

    void okHandsACompletedLine() {
        RecordingPrompt prompt;
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 1);
        editor.TakeProductRow(productP(), true);
        editor.btnYesClick();
        QVERIFY(prompt.said(S("请选择要销售的商品的批次!")));
        editor.edtBatchNo->setText(S("B1"));
        editor.cedtRebate->setText(S("abc"));
        editor.btnYesClick();
        QVERIFY(prompt.said(S("无效的商品折扣!")));
        QVERIFY(sink.lines.isEmpty());

        editor.cedtPrice->setText(S("10"));
        editor.cedtRebate->setText(S("0.9"));
        editor.dxedtTaxRate->setValue(17);
        editor.cedtNumber->setText(S("3"));
        // The batch's cost price (6) is what the line costs.
        const_cast<tagSaleSub&>(editor.line()).batrefID = batch;
        editor.btnYesClick();
        QCOMPARE(sink.lines.size(), 1);
        const tagSaleSub& line = sink.lines.first();
        QCOMPARE(line.TotMoney, money("31.59"));
        QCOMPARE(line.CostMoney, money("18"));
        QCOMPARE(line.TaxRate, money("0.17"));
        QCOMPARE(line.Quantity, money("3"));
        // Cleared for the next line.
        QVERIFY(editor.line().Ductid.isEmpty());
        QCOMPARE(editor.cedtNumber->text(), S("1"));
    }

    // An order line has no batch, expiry or pieces: their labels go with
    // their fields and 数量 takes the batch's place; a sales line shows all.
    void orderLineShowsNoBatchRows() {
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        const auto labelsShown = [&editor] {
            QStringList shown;
            for (QLabel* label : editor.findChildren<QLabel*>())
                if (label->isVisibleTo(&editor))
                    shown << label->text();
            return shown;
        };
        const auto rowOf = [&editor](QWidget* w) {
            auto* grid = qobject_cast<QGridLayout*>(editor.layout());
            int row = -1, column = -1, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
            return row;
        };
        editor.InitNew(C, W1, 0);
        QCOMPARE(editor.windowTitle(), S("定单记录编辑"));
        for (const char* gone : {"批次：", "有效期：", "件数："})
            QVERIFY2(!labelsShown().contains(S(gone)), gone);
        QVERIFY(labelsShown().contains(S("数量：")));
        QCOMPARE(rowOf(editor.cedtNumber), rowOf(editor.cedtRebate));
        editor.InitNew(C, W1, 1);
        for (const char* shown : {"批次：", "有效期：", "件数：", "数量："})
            QVERIFY2(labelsShown().contains(S(shown)), shown);
        QCOMPARE(rowOf(editor.cedtNumber), rowOf(editor.edtVildDate));
    }

    void batchFreeQuantity_data() {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("passes");
        QTest::newRow("within the tolerance") << 0.01 << true;
        QTest::newRow("no tolerance") << 0.0 << false;
    }
    void batchFreeQuantity() {
        QFETCH(double, tolerance);
        QFETCH(bool, passes);
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 0.001 WHERE ID = ?"),
                           {batch.toLongLong()}));
        QtyTolerance = tolerance;
        RecordingPrompt prompt;
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 1);
        editor.TakeProductRow(productP(), true);
        editor.edtBatchNo->setText(S("B1"));
        const_cast<tagSaleSub&>(editor.line()).batrefID = batch;
        editor.cedtNumber->setText(S("10"));
        editor.btnYesClick();
        QCOMPARE(sink.lines.size(), passes ? 1 : 0);
        if (!passes) {
            QVERIFY(prompt.said(S("此批次商品库存量不够!")));
            QCOMPARE(editor.cedtNumber->text(), S("9.999"));
        }
    }

    // A typed figure past what a stored amount keeps on both backends is
    // refused with the limit said; nothing reaches the bill.
    void figuresPastTheStoredDigitsAreRefused_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("refusal"); // empty: the line is taken
        const QString typed = S("无效的销售价!（数值最多12位整数、15位有效数字）");
        QTest::newRow("fifteen digits") << S("99999999999.9999") << S("1") << QString();
        QTest::newRow("sixteen digits") << S("123456789012.3456") << S("1") << typed;
        QTest::newRow("thirteen whole digits") << S("1234567890123") << S("1") << typed;
    }
    void figuresPastTheStoredDigitsAreRefused() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, refusal);
        RecordingPrompt prompt;
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 1);
        editor.TakeProductRow(productP(), true);
        const_cast<tagSaleSub&>(editor.line()).batrefID = batch;
        editor.edtBatchNo->setText(S("B1"));
        editor.cedtPrice->setText(price);
        editor.cedtRebate->setText(S("1"));
        editor.dxedtTaxRate->setValue(0);
        editor.cedtNumber->setText(quantity);
        editor.btnYesClick();
        if (refusal.isEmpty()) {
            QCOMPARE(sink.lines.size(), 1);
            QCOMPARE(sink.lines.first().Uprice, *Money::parse(price));
            return;
        }
        QCOMPARE(prompt.texts(), QStringList{refusal});
        QVERIFY(sink.lines.isEmpty());
    }

    void storedValuesComeBackUnchanged() {
        RecordingPrompt prompt;
        LineSink sink;
        tagSaleSub stored = saleLine(batch, "2.5");
        stored.Rebate = money("0.875");
        stored.TaxRate = money("0.17");
        sink.lines = {stored, saleLine(batch, "1")};
        TfrmSaleInput editor(dm, &sink);
        sink.editor = &editor;
        editor.InitNew(C, W1, 1);
        editor.InitEdit(0, stored);
        QCOMPARE(editor.cedtRebate->text(), S("0.875"));
        QCOMPARE(editor.cedtNumber->text(), S("2.5"));
        QCOMPARE(editor.dxedtTaxRate->value(), 17.0);
        editor.btnYesClick();
        QCOMPARE(sink.changedRows, QList<int>{0});
        QCOMPARE(sink.lines.first().Rebate, money("0.875"));
        QCOMPARE(sink.lines.first().TaxRate, money("0.17"));
        QCOMPARE(sink.lines.first().Quantity, money("2.5"));

        // Deleting the first row in change mode goes back to new mode.
        editor.btnDeleteClick();
        QCOMPARE(sink.lines.size(), 1);
        QVERIFY(editor.rbNew->isChecked());
        QVERIFY(!editor.isChangeMode());
    }

    void typedSearchTakesTheOnlyMatch() {
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 1);
        editor.searchField->button(0)->setChecked(true);
        editor.pedtDuct->setText(S("p1"));
        editor.SearchProduct();
        QCOMPARE(editor.line().Ductid, P); // only P is stocked in W1
        QCOMPARE(editor.cedtPrice->text(), S("10"));
        // Typed text with LIKE's wildcards finds nothing instead of everything.
        editor.ClearLine();
        editor.pedtDuct->setText(S("%"));
        editor.SearchProduct();
        QVERIFY(editor.line().Ductid.isEmpty());
        editor.pedtDuct->hidePopup();
    }

    // The typed text looked up in the chosen key among the warehouse's
    // stock when the clerk leaves the product edit (by Tab, Enter or a click
    // on another field): one product (however many stock lines it has there)
    // or the one whose key is the text is taken with its unit and price;
    // several and none of them the text drops the list of those down; none
    // drops the warehouse's whole list down.
    void typedSearchInTheWarehouse_data() {
        QTest::addColumn<int>("key"); // 0 编号, 1 名称, 2 助记码
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");       // how the edit is left
        QTest::addColumn<QString>("taken");      // the product's ID, empty: none
        QTest::addColumn<QStringList>("listed"); // the numbers the list opens with
        const QStringList none;
        for (const char* left : {"Tab", "Enter", "a click"})
            QTest::addRow("two stock lines, the whole number, %s", left)
                << 0 << S("P1") << S(left) << P << none;
        QTest::newRow("two stock lines, the number's start")
            << 0 << S("P") << S("Tab") << P << none;
        QTest::newRow("the whole number among longer ones")
            << 0 << S("P1") << S("Tab") << P << none;
        QTest::newRow("the whole name among longer ones")
            << 1 << S("产品P") << S("a click") << P << none;
        QTest::newRow("the whole code among longer ones") << 2 << S("cp") << S("Tab") << P << none;
        QTest::newRow("the whole code in its own case")
            << 2 << S("CP") << S("Tab") << S("12") << none;
        QTest::newRow("the whole code but for case")
            << 2 << S("cP") << S("Tab") << QString() << QStringList{S("P1"), S("P100"), S("R12")};
        QTest::newRow("several, none the whole text")
            << 0 << S("P") << S("Tab") << QString() << QStringList{S("P1"), S("P100")};
        QTest::newRow("nothing starts so")
            << 0 << S("X") << S("Enter") << QString() << QStringList{S("P1"), S("P100"), S("R12")};
    }
    void typedSearchInTheWarehouse() {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, taken);
        QFETCH(QStringList, listed);
        // P (P1) with a second stock line; Q (P100) and R (R12, its code
        // P's but for case) in stock too; S (P101) only in another warehouse.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(!receive(dm, P, 4, "6", S("2024-02-01")).isEmpty());
        QVERIFY(addProduct(dm, 12, S("产品R")));
        QVERIFY(addProduct(dm, 13, S("产品S")));
        for (const auto& [id, number, name, code] :
             {std::tuple{10, "P1", "产品P", "cp"}, std::tuple{11, "P100", "产品PQ", "cpq"},
              std::tuple{12, "R12", "产品R", "CP"}, std::tuple{13, "P101", "产品PS", "cps"}})
            QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET ProductNO = ?, ProductName = ?, "
                                 "BarCode = ?, SellPrice = ? WHERE ID = ?"),
                               {S(number), S(name), S(code), 10 + id, id}));
        if (!tag.startsWith(S("two stock lines")))
            for (const QString& product : {S("11"), S("12")})
                QVERIFY(!receive(dm, product, 2, "6").isEmpty());
        QVERIFY(!receive(dm, S("13"), 2, "6", S("2024-01-01"), S("2")).isEmpty());
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        QVERIFY(openActive(editor, 1));
        editor.searchField->button(key)->setChecked(true);
        QLineEdit* product = editor.pedtDuct->lineEdit();
        product->setFocus();
        QTRY_VERIFY(product->hasFocus());
        // Typed key by key, as a clerk types (Chinese too).
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, product, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (left == QLatin1String("a click"))
            QTest::mouseClick(editor.cedtNumber, Qt::LeftButton);
        else
            QTest::keyClick(product, left == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
        QCOMPARE(editor.line().Ductid, taken);
        if (!taken.isEmpty()) {
            QCOMPARE(editor.cbbUnit->currentText(), S("个"));
            QCOMPARE(editor.cedtPrice->text(), QString::number(10 + taken.toInt()));
        }
        QCOMPARE(editor.pedtDuct->isPopupVisible(), !listed.isEmpty());
        if (listed.isEmpty())
            return;
        auto* list = dynamic_cast<ProductGridPicker*>(editor.pedtDuct->picker());
        QVERIFY(list);
        list->model()->fetchAll();
        QStringList numbers;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            numbers << list->model()->cell(row, 0).toString();
        QCOMPARE(numbers, listed);
        editor.pedtDuct->hidePopup();
        // The typed text narrowed only that list: the next one is the
        // warehouse's whole list again.
        editor.pedtDuct->showPopup();
        QCOMPARE(list->model()->rowCount(), 3);
        editor.pedtDuct->hidePopup();
    }

    // A clerk's first line in a freshly opened editor: the product typed by
    // its number and taken on Tab, the batch picked through "…", then 确定.
    // The typed lookup leaves 件数 as it was (empty here); 确定 fills an
    // empty one with 数量 × the product's rate, keeps a typed one and
    // refuses text that is no number.
    void firstTypedLineThroughOk_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("pieces"); // typed into 件数 before 确定
        QTest::addColumn<QString>("stored"); // the line's pieces; empty: refused
        QTest::newRow("order") << 0 << QString() << S("0");
        for (int mode : {1, 2, 3}) {
            QTest::addRow("mode %d, 件数 left empty", mode) << mode << QString() << S("12");
            QTest::addRow("mode %d, 件数 typed", mode) << mode << S("5") << S("5");
            QTest::addRow("mode %d, 件数 no number", mode) << mode << S("1.2.3") << QString();
        }
    }
    void firstTypedLineThroughOk() {
        QFETCH(int, mode);
        QFETCH(QString, pieces);
        QFETCH(QString, stored);
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET Rate1 = 12 WHERE ID = ?"), {P.toInt()}));
        // A return picks among the product's sales (kind 7): one today.
        StoreDuctRecord sold = line(W1, P, -3, S("1"), S("501"));
        sold.RecDate = QDate::currentDate().toString(Qt::ISODate);
        sold.cBatch = S("B1");
        sold.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {sold}));
        const QString soldLine = lastStockRowId(dm);
        const auto restore = takeFirstBatch();
        RecordingPrompt prompt;
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        QVERIFY(openActive(editor, mode));
        // The sales editor opens on 名称: a number is typed after ticking 编号.
        QCOMPARE(editor.searchField->checkedId(), 1);
        editor.searchField->button(0)->click();
        QLineEdit* product = editor.pedtDuct->lineEdit();
        product->setFocus();
        QTRY_VERIFY(product->hasFocus());
        QTest::keyClicks(product, S("P10"));
        QTest::keyClick(product, Qt::Key_Tab);
        QCOMPARE(editor.line().Ductid, P);
        QVERIFY(editor.number1->text().isEmpty());
        if (mode != 0) {
            QTest::mouseClick(editor.btnBatch, Qt::LeftButton);
            QCOMPARE(editor.edtBatchNo->text(), mode == 2 ? S("B1") : S("B2024-01-01"));
        }
        if (!pieces.isEmpty()) {
            editor.number1->setFocus();
            QTest::keyClicks(editor.number1, pieces);
        }
        QTest::mouseClick(editor.btnYes, Qt::LeftButton);
        if (stored.isEmpty()) {
            QCOMPARE(prompt.texts(), QStringList{S("无效的件数!")});
            QVERIFY(sink.lines.isEmpty());
            return;
        }
        QCOMPARE(prompt.texts(), QStringList{});
        QCOMPARE(sink.lines.size(), 1);
        const tagSaleSub& taken = sink.lines.first();
        QCOMPARE(taken.Ductid, P);
        QCOMPARE(taken.Quantity, money("1"));
        QCOMPARE(taken.Pieces, stored.toDouble());
        QCOMPARE(taken.batrefID, mode == 0 ? S("-1") : mode == 2 ? soldLine : batch);
    }

    // After a line is added the editor keeps the batch's text for the next,
    // but not the batch: a product typed then (the same one again, or another
    // after a batch was picked) must have its own batch picked before 确定,
    // which says so instead of calling the batch short.
    void typedLineNeedsItsOwnBatch_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sameAgain"); // else another product after a pick
        for (int mode : {1, 3}) {
            QTest::addRow("mode %d, the same product after a line", mode) << mode << true;
            QTest::addRow("mode %d, another product after a pick", mode) << mode << false;
        }
    }
    void typedLineNeedsItsOwnBatch() {
        QFETCH(int, mode);
        QFETCH(bool, sameAgain);
        const QString other = S("11");
        const QString otherBatch = receive(dm, other, 4, "6");
        QVERIFY(!otherBatch.isEmpty());
        const auto restore = takeFirstBatch();
        RecordingPrompt prompt;
        LineSink sink;
        TfrmSaleInput editor(dm, &sink);
        QVERIFY(openActive(editor, mode));
        editor.searchField->button(0)->click();
        QLineEdit* product = editor.pedtDuct->lineEdit();
        const auto typeProduct = [&](const QString& number) {
            product->setFocus();
            product->selectAll();
            QTest::keyClicks(product, number);
            QTest::keyClick(product, Qt::Key_Tab);
        };
        typeProduct(S("P10"));
        QCOMPARE(editor.line().Ductid, P);
        QTest::mouseClick(editor.btnBatch, Qt::LeftButton);
        QCOMPARE(editor.line().batrefID, batch);
        if (sameAgain) {
            QTest::mouseClick(editor.btnYes, Qt::LeftButton);
            QCOMPARE(prompt.texts(), QStringList{});
            QCOMPARE(sink.lines.size(), 1);
            typeProduct(S("P10"));
            QCOMPARE(editor.line().Ductid, P);
        } else {
            typeProduct(S("P11"));
            QCOMPARE(editor.line().Ductid, other);
        }
        const qsizetype taken = sink.lines.size();
        QVERIFY(!editor.edtBatchNo->text().isEmpty());
        editor.cedtNumber->setText(S("2"));
        QTest::mouseClick(editor.btnYes, Qt::LeftButton);
        QCOMPARE(prompt.texts().value(prompt.texts().size() - 1), S("请选择要销售的商品的批次!"));
        QCOMPARE(sink.lines.size(), taken);
        QCOMPARE(editor.cedtNumber->text(), S("2"));
        // Its own batch picked, the line goes in from that batch.
        prompt.clear();
        QTest::mouseClick(editor.btnBatch, Qt::LeftButton);
        QTest::mouseClick(editor.btnYes, Qt::LeftButton);
        QCOMPARE(prompt.texts(), QStringList{});
        QCOMPARE(sink.lines.size(), taken + 1);
        QCOMPARE(sink.lines.last().Ductid, sameAgain ? P : other);
        QCOMPARE(sink.lines.last().batrefID, sameAgain ? batch : otherBatch);
        QCOMPARE(sink.lines.last().Quantity, money("2"));
    }
};

SALES_DB_TEST_MAIN(TestSaleInput)
#include "tst_saleinput.moc"
