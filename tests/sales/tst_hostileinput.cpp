// Texts that are no number (or no date) typed into every editor field of
// money, price, quantity, rate and days: each is refused with the field's
// message and nothing is handed on or stored, or it is stored exactly. And
// the lines of a document keep whole cents, so lines, total and journal agree.

#include "core/documents/ComeInInput.h"
#include "core/documents/EarningLine.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/TextInput.h"
#include "finance/EarningEdit.h"
#include "finance/InOutBank.h"
#include "finance/OtherEarning.h"
#include "finance/RemainBill.h"
#include "masterdata/PrdtEdt.h"
#include "sales/OutOrderBill.h"
#include "sales/Rebate.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleInput.h"
#include "stock/ComeInFixture.h"
#include "stock/InOrderBill.h"
#include "stock/PriceInPut.h"
#include "stock/RecPrdtInput.h"
#include "support/AccountSetCase.h"
#include "support/LineSink.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

using namespace SaleBillFixture;

namespace {

// Answers -1 for every product, so no line already on the bill is ever reported as holding it.
// LineOfRow reads from the recorded lines.
class ComeInSink : public TestLines::LineSink<ComeInLineOwner, tagComeInSub> {
public:
    tagComeInSub LineOfRow(int row) const override { return lines.value(row); }
    int FindProduct(const QString& productId) const override {
        Q_UNUSED(productId);
        return -1;
    }
};

// Records the amount of every added or changed expense line, in order, and ignores the other
// arguments. Deleting and showing do nothing, so amounts holds everything the editor handed on.
class EarningSink : public EarningLineOwner {
public:
    QList<Money> amounts;
    void AddLine(int, const QString&, Money amount, const QString&) override {
        amounts.append(amount);
    }
    void ChangeLine(int, int, Money amount, const QString&, const QString&) override {
        amounts.append(amount);
    }
    void DeleteLine(int) override {}
    void ShowLines() override {}
};

// What a helper answers when nothing reached its sink or table. It cannot be mistaken for any
// four-decimal amount.
const QString Refused = QStringLiteral("(refused)");

// The hostile texts, and what each kind of field makes of them, in that order.
const QStringList Hostile{
    QStringLiteral("abc"),        QStringLiteral("12..5"), QStringLiteral("1.2.3"),
    QStringLiteral("0,9"),        QStringLiteral("-5"),    QStringLiteral("3000000000"),
    QStringLiteral("2024-13-45"), QStringLiteral(""),      QStringLiteral(" ")};
// For each kind of field, the entry at each index is the outcome of the hostile text at the same
// index: a four-decimal amount stored, or Refused. For example, "3000000000" is kept as
// 3000000000.0000 by an amount field but refused by a per cent or days field. "-5" is kept only by
// a signed field.
const QHash<QString, QStringList> Outcomes{
    // An amount, price, quantity or rate that may not be negative.
    {QStringLiteral("amount"),
     {Refused, Refused, Refused, Refused, Refused, QStringLiteral("3000000000.0000"), Refused,
      Refused, Refused}},
    // A sales line's pieces: empty is the quantity times the product's rate (1 × 1 here).
    {QStringLiteral("pieces"),
     {Refused, Refused, Refused, Refused, Refused, QStringLiteral("3000000000.0000"), Refused,
      QStringLiteral("1.0000"), QStringLiteral("1.0000")}},
    // An amount that may be negative (an expense line can correct another).
    {QStringLiteral("signed"),
     {Refused, Refused, Refused, Refused, QStringLiteral("-5.0000"),
      QStringLiteral("3000000000.0000"), Refused, Refused, Refused}},
    // A tax rate in per cent: 0 to 100.
    {QStringLiteral("percent"),
     {Refused, Refused, Refused, Refused, Refused, Refused, Refused, Refused, Refused}},
    // A product's number: empty is 0; prices, limits and rates are not negative.
    {QStringLiteral("product number"),
     {Refused, Refused, Refused, Refused, Refused, QStringLiteral("3000000000.0000"), Refused,
      QStringLiteral("0.0000"), QStringLiteral("0.0000")}},
    // Days: whole, 0 to 36500; empty is 0.
    {QStringLiteral("days"),
     {Refused, Refused, Refused, Refused, Refused, Refused, Refused, QStringLiteral("0"),
      QStringLiteral("0")}},
    // A validity date: empty takes the batch's own.
    {QStringLiteral("date"),
     {Refused, Refused, Refused, Refused, Refused, Refused, Refused, QString(), QString()}},
};

// Four decimals give every stored amount one text form, so results compare with Outcomes as
// strings.
QString money4(Money value) {
    return value.toString(4);
}

} // namespace

// Each helper below fills one editor with valid values, overwrites a single field with the hostile
// text and confirms. It answers what reached the sink or table in money4 form, or Refused;
// hostileTexts then also checks the prompt.
class TestHostileInput : public AccountSetCase {
    Q_OBJECT
    QString batch;
    // Numbers each product dialog's ProductNO as H, N or Z plus this counter, so no two product
    // saves in a run share a number. As a member, it keeps counting across rows.
    int productSerial = 0;

    // Besides the shared reset, tabPriceControl is emptied and 10 of P are received at cost 5. An
    // empty batch ID fails the test at once.
    void resetRows() override {
        resetTables(dm);
        clearTables(dm, {"tabPriceControl"});
        batch = receive(dm, P, 10, "5");
        QVERIFY(!batch.isEmpty());
    }

    // The sales line editor of a sales return (no free-quantity check), every
    // other field valid.
    QString saleLine(const QString& field, const QString& text) {
        TestLines::LineSink<SaleLineOwner, tagSaleSub> sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 2);
        // The product row gives price 10 and cost 5. With the batch number set, every field is
        // valid before the tested one is overwritten.
        editor.TakeProductRow({P, S("产品P"), S("P10"), S("个"), S(""), money("10"), money("5")},
                              true);
        editor.edtBatchNo->setText(S("B1"));
        const QHash<QString, QLineEdit*> edits{{S("cedtPrice"), editor.cedtPrice},
                                               {S("cedtRebate"), editor.cedtRebate},
                                               {S("cedtNumber"), editor.cedtNumber},
                                               {S("number1"), editor.number1},
                                               {S("edtVildDate"), editor.edtVildDate}};
        // Only the field under test is replaced; the QHash maps the data row's field name to its
        // editor.
        edits[field]->setText(text);
        editor.btnYesClick();
        // An empty sink after btnYesClick counts as a refusal.
        if (sink.lines.isEmpty())
            return Refused;
        const tagSaleSub& l = sink.lines.first();
        if (field == S("cedtPrice"))
            return money4(l.Uprice);
        if (field == S("cedtRebate"))
            return money4(l.Rebate);
        if (field == S("cedtNumber"))
            return money4(l.Quantity);
        // Pieces is a double, so it goes through Money to get the same four-decimal text.
        if (field == S("number1"))
            return money4(Money::fromDouble(l.Pieces));
        // Only edtVildDate is left, and its outcome is the line's BatDate text.
        return l.BatDate;
    }

    QString purchaseLine(const QString& field, const QString& text) {
        ComeInSink sink;
        TfrmComeInInput editor(dm, &sink);
        editor.InitNew(QString(), 2);
        editor.TakeFoundProduct({P, S("产品P"), S("P10"), S("个"), S(""), money("5")});
        editor.edtBatchNo->setText(S("B1"));
        const QHash<QString, QLineEdit*> edits{{S("cedtPrice"), editor.cedtPrice},
                                               {S("dxedtTaxRate"), editor.dxedtTaxRate},
                                               {S("cedtNumber"), editor.cedtNumber}};
        edits[field]->setText(text);
        editor.btnOKClick();
        // An empty sink after btnOKClick counts as a refusal.
        if (sink.lines.isEmpty())
            return Refused;
        const tagComeInSub& l = sink.lines.first();
        if (field == S("cedtPrice"))
            return money4(l.Price);
        if (field == S("cedtNumber"))
            return money4(Money::fromDouble(l.Quantity));
        // dxedtTaxRate is the remaining field. The rate is held as a fraction, so it is multiplied
        // by 100 to compare with the typed per cent.
        return money4(Money::fromDouble(l.TaxRate * 100));
    }

    // A special price (kind 3): its discount and its price are typed.
    QString discountRule(const QString& field, const QString& text) {
        TfrmRebate list;
        TfrmRebateAdd editor(dm, &list);
        editor.setKind(3);
        editor.pedtProduct->setCurrentIndex(editor.pedtProduct->findData(P));
        editor.pedtClient->setCurrentIndex(editor.pedtClient->findData(C));
        // Both typed fields start valid, with discount 0.9 and price 9; then the one under test is
        // overwritten.
        editor.edtRebate->setText(S("0.9"));
        editor.edtSellPrice->setText(S("9"));
        (field == S("edtRebate") ? editor.edtRebate : editor.edtSellPrice)->setText(text);
        editor.btnOkClick();
        DataQuery query(dm.acnDB);
        // The first tabRebate row is read; no row at all means the save was refused.
        if (!TdmPublic::ExecQuery(query, S("SELECT Rebate, SellPrice FROM tabRebate"), {}, 1) ||
            query.eof())
            return Refused;
        return money4(query.money(field == S("edtRebate") ? 0 : 1));
    }

    // Saves a new product through the product dialog, then reads back the tested field's column by
    // ProductNO.
    QString product(const QString& field, const QString& text) {
        TFrmPrdtEdt editor;
        editor.FillPickLists();
        editor.ClearFields();
        editor.StartNew(S("1"), S("商品"));
        // A fresh number on each call keeps this save from clashing with a product saved by an
        // earlier row.
        const QString number = S("H%1").arg(++productSerial);
        editor.edtNo->setText(number);
        editor.edtName->setText(S("扳手"));
        const QHash<QString, QLineEdit*> edits{{S("edtSellPrice"), editor.edtSellPrice},
                                               {S("edtPriDay"), editor.edtPriDay},
                                               {S("edtSafDay"), editor.edtSafDay}};
        edits[field]->setText(text);
        editor.btnOKClick();
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query, S("SELECT SellPrice, PriDay, SafDay FROM tabProduct WHERE ProductNO = ?"),
                {number}, 1) ||
            query.eof())
            return Refused;
        // The sell price is read as money. The two day counts are whole numbers read back as text,
        // since Outcomes lists them as "0".
        if (field == S("edtSellPrice"))
            return money4(query.money(0));
        return query.text(field == S("edtPriDay") ? 1 : 2);
    }

    QString expenseLine(const QString& text) {
        EarningSink sink;
        TFrmEarningEdit editor;
        editor.SetOwner(&sink);
        editor.InitEdit(true, 0, 0);
        // The line starts at a valid 1 under code 002 before dxMoney gets the hostile text.
        editor.SetLine(S("002"), S("支出"), money("1"), QString());
        editor.dxMoney->setText(text);
        editor.btnOkClick();
        // The first amount handed on is the one this confirm produced.
        return sink.amounts.isEmpty() ? Refused : money4(sink.amounts.first());
    }

    QString assemblyLine(const QString& field, const QString& text) {
        TestLines::LineSink<RecPrdtLineOwner, tagRecPrdt> sink;
        TfrmRecPrdtInput editor(dm, &sink);
        editor.InitNew(5, W1);
        editor.TakeProduct(P, S("P10"), S("产品P"), QString(), S("个"), money("5"));
        // A valid quantity of 1 is set first, so a price test has only its price wrong; a quantity
        // test then overwrites it.
        editor.cedtNumber->setText(S("1"));
        (field == S("cedtPrice") ? editor.cedtPrice : editor.cedtNumber)->setText(text);
        editor.btnYesClick();
        if (sink.lines.isEmpty())
            return Refused;
        return field == S("cedtPrice") ? money4(sink.lines.first().Uprice)
                                       : money4(Money::fromDouble(sink.lines.first().Quantity));
    }

    // Takes product P into the re-pricing editor and types the new cost. The line handed on
    // carries NewCost.
    QString repricingLine(const QString& text) {
        TestLines::LineSink<PriceLineOwner, tabRecPriceControl> sink;
        TfrmPriceInPut editor(dm, &sink);
        if (!editor.TakeProduct(P.toLongLong()))
            return S("no product");
        editor.edtNewCost->setText(text);
        editor.btnYesClick();
        return sink.lines.isEmpty() ? Refused : money4(sink.lines.first().NewCost);
    }

    // "收款金额" of a sales bill with one line, saved.
    QString saleBillReceived(const QString& text) {
        auto bill = shown<TfrmSaleBill>();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        // The fixture line is 1 of P on the reset batch. A line the bill refuses answers a text
        // that no outcome holds.
        if (!bill->AddLine(SaleBillFixture::saleLine(batch, "1")))
            return S("no line");
        bill->findChild<QLineEdit*>(S("CurreyEdt"))->setText(text);
        bill->Save();
        DataQuery query(dm.acnDB);
        // Reads the first tabSales row's RecNum; no row means the save was refused.
        if (!TdmPublic::ExecQuery(query, S("SELECT RecNum FROM tabSales"), {}, 1) || query.eof())
            return Refused;
        return money4(query.money(0));
    }

    // "总金额" of a sales or purchase order with one line, saved.
    QString orderAmount(const QString& editor, const QString& text) {
        const bool sales = editor == S("sales order");
        // Both order tables are emptied on each call, so the single RecNum read below belongs to
        // this save.
        for (const char* table : {"TabOutOrder", "TabOutOrderSub", "TabInOrder", "TabInOrderSub"})
            dm.ExecSql(S("DELETE FROM ") + S(table));
        std::unique_ptr<SubTableWindow> order;
        if (sales) {
            auto out = shown<TfrmOutOrderBill>();
            out->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
            // The fixture line is reused with batch reference -1 and its batch number cleared.
            tagSaleSub line = SaleBillFixture::saleLine(QStringLiteral("-1"), "1");
            line.cBatch.clear();
            if (!out->AddLine(line))
                return S("no line");
            order = std::move(out);
        } else {
            // The purchase order is made for 供应商甲, written here as row 20 with CSFlag 1, where the
            // sales client has 0.
            dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                         "(20, 'S20', '供应商甲', 1)"));
            auto in = shown<TfrmInOrderBill>();
            in->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("供应商甲"));
            tagComeInSub line = ComeInFixture::receiptLine(P, 1, "5");
            line.cBatch.clear();
            if (!in->AddLine(line))
                return S("no line");
            order = std::move(in);
        }
        order->findChild<QLineEdit*>(S("CurreyEdt"))->setText(text);
        order->Save();
        const QString stored =
            sales ? S("SELECT RecNum FROM TabOutOrder") : S("SELECT RecNum FROM TabInOrder");
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, stored, {}, 1) || query.eof())
            return Refused;
        return money4(query.money(0));
    }

    // "金额：" of a cash-to-bank transfer or of an advance receipt, saved.
    QString financeAmount(const QString& editor, const QString& text) {
        // Every call starts the finance tables from empty, keeps only bank 1 and adds bank 2, so
        // the stored row read below is this save's.
        for (const char* table :
             {"tabInOutBank", "tabRemain", "tabUsrRemain", "TabMoney", "tabMan"})
            dm.ExecSql(S("DELETE FROM ") + S(table));
        dm.ExecSql(S("DELETE FROM tabBank WHERE ID > 1"));
        dm.ExecSql(S("INSERT INTO tabBank (ID, BankName, TypeID) VALUES (2, '工商银行', '2')"));
        // Bank 1 opens with 5000000000, more than 3000000000, the largest hostile amount a
        // transfer out of it may carry.
        dm.ExecSql(S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                     "VALUES (1, '2024-01-01 00:00:00', 'opening', 5000000000, 0, 0)"));
        dm.ExecSql(S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('M01', '0', '张三')"));
        QString stored;
        if (editor == S("bank transfer")) {
            auto bill = shown<TfrmInOutBank>();
            auto* out = bill->findChild<QComboBox*>(S("pedtOutBank"));
            auto* in = bill->findChild<QComboBox*>(S("pedtInBank"));
            // The transfer goes from bank 1 to bank 2, each found by its ID in the combo data.
            out->setCurrentIndex(out->findData(S("1")));
            in->setCurrentIndex(in->findData(S("2")));
            bill->findChild<QLineEdit*>(S("edtCurrency"))->setText(text);
            bill->Save();
            stored = S("SELECT InOutSum FROM tabInOutBank");
        } else {
            auto bill = shown<TFrmRemain>();
            auto* parties = bill->findChild<QComboBox*>(S("edtCName"));
            // The advance receipt is taken from 客户C, picked by name.
            parties->setCurrentIndex(parties->findText(S("客户C")));
            bill->findChild<QLineEdit*>(S("edtCurrency"))->setText(text);
            bill->Save();
            stored = S("SELECT SNumber FROM tabRemain");
        }
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, stored, {}, 1) || query.eof())
            return Refused;
        return money4(query.money(0));
    }

private slots:
    // Crosses all 22 fields with the 9 hostile texts, giving 198 rows. Each row expects its
    // field's message and the Outcomes entry of its field's kind at that text's index.
    void hostileTexts_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // One editor field: its row name, its editor's refusal message and the key of its Outcomes
        // list.
        struct Field {
            const char* editor;
            const char* field;
            const char* message;
            const char* kind;
            // The rules' own refusal of "-5", where the field takes a sign but the bill does not.
            const char* negative = nullptr;
        };
        const Field fields[] = {
            {"sale line", "cedtPrice", "无效的销售价!", "amount"},
            {"sale line", "cedtRebate", "无效的商品折扣!", "amount"},
            {"sale line", "cedtNumber", "无效的销售数量!", "amount"},
            {"sale line", "number1", "无效的件数!", "pieces"},
            {"sale line", "edtVildDate", "无效的有效期!", "date"},
            {"purchase line", "cedtPrice", "无效的成本价!", "amount"},
            {"purchase line", "dxedtTaxRate", "无效的税率!", "percent"},
            {"purchase line", "cedtNumber", "无效的进货数量!", "amount"},
            {"discount rule", "edtRebate", "无效的商品折扣!", "amount"},
            {"discount rule", "edtSellPrice", "无效的销售价!", "amount"},
            {"product", "edtSellPrice", "请输入正确的数字!", "product number"},
            {"product", "edtPriDay", "请输入正确的数字!", "days"},
            {"product", "edtSafDay", "请输入正确的数字!", "days"},
            {"expense line", "dxMoney", "无效的金额!", "signed"},
            {"assembly line", "cedtPrice", "无效的单价!", "amount"},
            {"assembly line", "cedtNumber", "无效的数量!", "amount"},
            {"re-pricing line", "edtNewCost", "调价不合法", "amount"},
            {"sales bill", "CurreyEdt", "无效的收款金额!", "amount"},
            {"sales order", "CurreyEdt", "无效的金额!", "amount"},
            {"purchase order", "CurreyEdt", "无效的金额!", "amount"},
            {"bank transfer", "edtCurrency", "无效的金额!", "amount", "金额不能为负数!"},
            {"advance receipt", "edtCurrency", "无效的金额!", "signed"},
        };
        for (const Field& f : fields) {
            const QStringList& stored = Outcomes[S(f.kind)];
            // negative, where set, replaces the message for "-5" only. The bank transfer refuses
            // "-5" with 金额不能为负数! rather than its field message.
            for (qsizetype i = 0; i < Hostile.size(); ++i)
                QTest::addRow("%s %s \"%s\"", f.editor, f.field, qPrintable(Hostile[i]))
                    << S(f.editor) << S(f.field) << Hostile[i]
                    << S(f.negative && Hostile[i] == S("-5") ? f.negative : f.message) << stored[i];
        }
    }
    void hostileTexts() {
        QFETCH(QString, editor);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QString got;
        // Each editor name picks its helper. "sales order" and "purchase order" both end in "
        // order", and any name not matched before the end is the sales bill.
        if (editor == S("sale line"))
            got = saleLine(field, text);
        else if (editor == S("purchase line"))
            got = purchaseLine(field, text);
        else if (editor == S("discount rule"))
            got = discountRule(field, text);
        else if (editor == S("product"))
            got = product(field, text);
        else if (editor == S("expense line"))
            got = expenseLine(text);
        else if (editor == S("assembly line"))
            got = assemblyLine(field, text);
        else if (editor == S("re-pricing line"))
            got = repricingLine(text);
        else if (editor.endsWith(S(" order")))
            got = orderAmount(editor, text);
        else if (editor == S("bank transfer") || editor == S("advance receipt"))
            got = financeAmount(editor, text);
        else
            got = saleBillReceived(text);
        QCOMPARE(got, stored);
        // A refusal must show the field's message first, as a warning. A stored value must not
        // have raised that message at all.
        if (stored == Refused) {
            QCOMPARE(prompt->requests().first().text, message);
            QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        } else {
            QVERIFY2(!prompt->said(message), qPrintable(prompt->texts().join(S(" | "))));
        }
    }

    // Every number field of the product dialog refuses a negative number and
    // names the field by the focus; nothing is stored.
    void productNumbersAreNotNegative_data() {
        QTest::addColumn<QString>("field");
        for (const char* field :
             {"edtSellPrice", "edtCostPrice", "edtMinOutPrice", "edtMaxInPrice", "edtUpLimit",
              "edtLowLimit", "edtSafeNum", "edtSimBatNum", "edtRate1", "edtRate2"})
            QTest::newRow(field) << S(field);
    }
    void productNumbersAreNotNegative() {
        QFETCH(QString, field);
        TFrmPrdtEdt editor;
        editor.FillPickLists();
        editor.ClearFields();
        editor.StartNew(S("1"), S("商品"));
        const QString number = S("N%1").arg(++productSerial);
        editor.edtNo->setText(number);
        editor.edtName->setText(S("扳手"));
        editor.edtUpLimit->setText(S("100"));
        const QHash<QString, QLineEdit*> edits{{S("edtSellPrice"), editor.edtSellPrice},
                                               {S("edtCostPrice"), editor.edtCostPrice},
                                               {S("edtMinOutPrice"), editor.edtMinOutPrice},
                                               {S("edtMaxInPrice"), editor.edtMaxInPrice},
                                               {S("edtUpLimit"), editor.edtUpLimit},
                                               {S("edtLowLimit"), editor.edtLowLimit},
                                               {S("edtSafeNum"), editor.edtSafeNum},
                                               {S("edtSimBatNum"), editor.edtSimBatNum},
                                               {S("edtRate1"), editor.edtRate1},
                                               {S("edtRate2"), editor.edtRate2}};
        // value() gives nullptr for a name missing from the map, and the QVERIFY then reports it.
        QLineEdit* edit = edits.value(field);
        QVERIFY(edit);
        edit->setText(S("-5"));
        // The dialog is shown and made active so that focus moving to the refused field can be
        // checked.
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.btnOKClick();
        // The only prompt is the generic number warning; the field is named by the focus instead.
        QCOMPARE(prompt->texts(), QStringList{S("请输入正确的数字!")});
        QCOMPARE(QApplication::focusWidget(), edit);
        // No product with this number was stored.
        DataQuery query(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(query, S("SELECT 1 FROM tabProduct WHERE ProductNO = ?"),
                                     {number}, 1));
        QVERIFY(query.eof());
    }

    // A NUL in the product's number is refused before its number is looked
    // up (PostgreSQL refuses the look-up and that read as a taken number).
    void productNumberWithAControlCharacterIsRefused() {
        TFrmPrdtEdt editor;
        editor.FillPickLists();
        editor.ClearFields();
        editor.StartNew(S("1"), S("商品"));
        const QString number = S("Z%1").arg(++productSerial);
        // A NUL follows an otherwise valid number.
        editor.edtNo->setText(number + QChar(0));
        editor.edtName->setText(S("扳手"));
        editor.btnOKClick();
        // The only prompt is TextInput's control-character message.
        QCOMPARE(prompt->texts(), QStringList{TextInput::ControlMessage});
        DataQuery query(dm.acnDB);
        // LIKE with a trailing % finds a stored number whether or not it kept the NUL.
        QVERIFY(TdmPublic::ExecQuery(query, S("SELECT 1 FROM tabProduct WHERE ProductNO LIKE ?"),
                                     {QString(number + S("%"))}, 1));
        QVERIFY(query.eof());
    }

    // 5 x 12.35 x 0.9 is 55.575: the line holds the 55.58 the bill adds up.
    void saleLinesKeepWholeCents() {
        TestLines::LineSink<SaleLineOwner, tagSaleSub> sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 2);
        // Price 12.35 and cost 5. The expected 55.58 is the rebate total and carries no tax.
        editor.TakeProductRow({P, S("产品P"), S("P10"), S("个"), S(""), money("12.35"), money("5")},
                              true);
        editor.edtBatchNo->setText(S("B1"));
        editor.cedtRebate->setText(S("0.9"));
        editor.cedtNumber->setText(S("5"));
        editor.btnYesClick();
        QCOMPARE(sink.lines.size(), 1);
        // 55.575 rounds up to 55.58 on the line, while the unit price stays 12.35.
        QCOMPARE(sink.lines.first().TotMoney, money("55.58"));
        QCOMPARE(sink.lines.first().Uprice, money("12.35"));
    }

    // Two expense lines of 10.125: each line holds 10.13 and the bill 20.26.
    void expenseLinesKeepWholeCents() {
        TfrmOtherEarning bill;
        bill.SetKind(0);
        bill.AddLine(LineState::New, S("002"), money("10.125"), QString());
        bill.AddLine(LineState::New, S("002"), money("10.125"), QString());
        bill.ChangeLine(1, LineState::Changed, money("10.125"), S("改"), S("002"));
        bill.ShowLines();
        // Summed unrounded, 10.125 + 10.125 would be 20.25; rounding each line first gives 10.13 +
        // 10.13 = 20.26.
        QCOMPARE(bill.Total(), money("20.26"));
    }
};

SALES_DB_TEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
