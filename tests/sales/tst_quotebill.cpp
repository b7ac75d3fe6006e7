// The quotation on both backends: lines entered in the purchase line editor
// with their remarks, saved, reloaded, changed and deleted; its number from
// the counter it shares with re-pricing; refusals; print; the menu's way in.

#include "core/documents/ComeInInput.h"
#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/TemplateRenderer.h"
#include "masterdata/DBTab.h"
#include "masterdata/MasterdataWindows.h"
#include "sales/OrderFixture.h"
#include "sales/QuoteBill.h"
#include "sales/SalesWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace OrderFixture;

// Drives the quotation window against its test database. A modal interceptor fills the line editor
// and confirms it; the window then saves, reloads, edits and deletes, and each step is checked by
// querying tabQuote and tabQuoteSub directly. The quotation number is checked against the counter
// row with ID 29, which another document can advance between opening a quotation and saving it.
// Other tests cover field lengths, printing through the quotation template, paging over quotations
// inserted straight into the table, and opening the window from its list inside the main window.
// resetRows clears the tables and orders, so each test starts from the same rows.
class TestQuoteBill : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // The window comes from shown<> and is destroyed when the test's pointer goes out of scope.
    std::unique_ptr<TfrmQuoteBill> openQuote() { return shown<TfrmQuoteBill>(); }
    // Reads one column of the quotation line that has the given product ID. Both arguments are
    // pasted into the SQL text as they are, so the column must be a real column name and the
    // product a numeric literal such as 10.
    QVariant lineValue(const char* column, const char* product) {
        return scalar(dm, S("SELECT ") + S(column) + S(" FROM tabQuoteSub WHERE ProductID = ") +
                              S(product));
    }
    // Fills the editor the quotation opens: the product, price, quantity, tax and remark.
    struct Typed {
        // The product code to pick. When it is empty, TakeFoundProduct is skipped and the editor
        // keeps the product it already has; only the numbers and the remark are typed.
        QString product;
        // Price, quantity and tax are kept as text because they are typed into the editor's text
        // fields unchanged.
        const char* price;
        const char* quantity;
        // The tax rate is in percent: 17 turns 12.5 x 4 = 50 into 58.5.
        const char* tax;
        // Goes into edtItemNo, the editor's remark field.
        QString remark;
    };
    // Installs a modal interceptor that enters every listed line in a single run of the editor. It
    // stays installed until it is replaced, and the caller then calls NewLine to open the editor.
    // When remarkLabel is given, it receives the text of the remark field's label, or an empty
    // string if the label is missing or the field is hidden.
    void typeLines(const QList<Typed>& lines, QString* remarkLabel = nullptr) {
        // The lines and the label pointer are captured by value. The pointed-to string must
        // therefore outlive the dialog run, which the callers ensure by passing a local that stays
        // in scope.
        ModalRunner::setInterceptor([lines, remarkLabel](QDialog& dialog) {
            auto* editor = qobject_cast<TfrmComeInInput*>(&dialog);
            // Any dialog other than the line editor is rejected untouched.
            if (!editor)
                return int(QDialog::Rejected);
            if (remarkLabel) {
                auto* label = editor->findChild<QLabel*>(S("lblItemNo"));
                *remarkLabel =
                    label && editor->edtItemNo->isVisibleTo(editor) ? label->text() : QString();
            }
            // Each pass fills the same editor and presses OK, so one editor run adds several
            // lines: two entries give a LineCount of 2.
            for (const Typed& t : lines) {
                // Hands the editor a found product built from the code alone, as if it had been
                // picked from a search.
                if (!t.product.isEmpty())
                    editor->TakeFoundProduct({t.product, S("产品") + t.product, S("P") + t.product,
                                              S("个"), QString(), money("5")});
                editor->cedtPrice->setText(S(t.price));
                editor->cedtNumber->setText(S(t.quantity));
                editor->dxedtTaxRate->setText(S(t.tax));
                editor->edtItemNo->setText(t.remark);
                editor->btnOKClick();
            }
            // Rejecting after the loop closes the editor. The lines added by the OK presses stay,
            // as the LineCount check shows.
            return int(QDialog::Rejected);
        });
    }

    // After this reset, a new quotation is numbered with the suffix -0003, which is what the first
    // two tests expect.
    void resetRows() override {
        resetTables(dm);
        resetOrders(dm);
    }

private slots:
    void linesWithRemarksAreSavedReloadedChangedAndDeleted() {
        auto quote = openQuote();
        // A new quotation's number is JD-, today's date, and the next four-digit counter value.
        QCOMPARE(quote->findChild<QLineEdit*>(S("edtNo"))->text(), S("JD-") + today() + S("-0003"));
        quote->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        // Quotes, a comment marker, a percent sign and a backslash; the remark must come back from
        // the database character for character.
        const QString hostile = S("含运费 'O''Brien' -- 100% \\ 报价");
        QString label;
        // Product 11 at 3 x 2 with no tax totals 6 and has a plain remark. The label is captured
        // to check what the editor calls its remark field.
        typeLines({{P, "12.5", "4", "17", hostile}, {S("11"), "3", "2", "0", S("样品")}}, &label);
        quote->NewLine();
        QCOMPARE(label, S("备注："));
        QCOMPARE(quote->LineCount(), 2);
        QVERIFY(quote->Save());
        screenshot(*quote, S("quotation_saved"));
        // Here count returns the query's single value, so this reads AuthorNum itself: saving
        // moved the counter to 3, the suffix the number showed.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 29")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT QuoteNo FROM tabQuote")).toString(),
                 S("JD-") + today() + S("-0003"));
        QCOMPARE(scalar(dm, S("SELECT ClientID FROM tabQuote")).toString(), C);
        // Product 10 is the line entered with P; its quantity and its taxed total follow.
        QCOMPARE(lineValue("Remark", "10").toString(), hostile);
        QCOMPARE(lineValue("SNumber", "10").toDouble(), 4.0);
        QCOMPARE(lineValue("Money", "10").toDouble(), 58.5); // 12.5 x 4 x 1.17
        QCOMPARE(lineValue("Remark", "11").toString(), S("样品"));

        // Reloaded, the remark is back in the grid and in the editor's field.
        const QString id = quote->document().id;
        // NewBill clears the window first, so the reload has to come from the database and not
        // from what is on screen.
        quote->NewBill();
        QVERIFY(quote->LoadBillByID(id));
        QCOMPARE(quote->lineGrid()->cellText(0, 8), hostile);
        // EditLine works on the current row, so row 0 is selected first.
        quote->lineGrid()->setCurrentRowIndex(0);
        QString shown;
        // This interceptor records what the editor shows for the reloaded remark, then changes the
        // remark and the quantity and confirms. The rejection that follows only closes the editor.
        ModalRunner::setInterceptor([&shown](QDialog& dialog) {
            auto* editor = qobject_cast<TfrmComeInInput*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            shown = editor->edtItemNo->text();
            editor->edtItemNo->setText(S("改后备注"));
            editor->cedtNumber->setText(S("6"));
            editor->btnOKClick();
            return int(QDialog::Rejected);
        });
        quote->EditLine();
        QCOMPARE(shown, hostile);
        // Drops the second line (product 11). The save must then delete its row, leaving one line
        // with the changed remark and a quantity of 6.
        quote->DeleteLine(1);
        QVERIFY(quote->Save());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabQuoteSub")), qint64(1));
        QCOMPARE(lineValue("Remark", "10").toString(), S("改后备注"));
        QCOMPARE(lineValue("SNumber", "10").toDouble(), 6.0);

        // DeleteBill asks for confirmation. The queued Yes answers it, and the header and its
        // lines are both removed.
        prompt->queue(PromptAnswer::Yes);
        quote->DeleteBill();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabQuote")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabQuoteSub")), qint64(0));
    }

    // The counter row is set to 3, and a quotation carrying the number the window shows is
    // inserted directly, as another document would have done in the meantime. Save must refuse the
    // duplicate and store no lines, and the next new quotation takes the suffix -0004 from the
    // advanced counter.
    void numberSharedWithRepricingAndDuplicateRefused() {
        auto quote = openQuote();
        // A re-pricing document took the next number of the shared row meanwhile.
        QVERIFY(dm.ExecSql(S("UPDATE TabAuthor SET AuthorNum = 3 WHERE ID = 29")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabQuote (QuoteNo) VALUES (?)"),
                           {quote->findChild<QLineEdit*>(S("edtNo"))->text()}));
        typeLines({{P, "1", "1", "0", QString()}});
        quote->NewLine();
        QVERIFY(!quote->Save());
        QVERIFY(prompt->said(S("已有相同报价单号, 请重新输入进货单号。")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabQuoteSub")), qint64(0));
        quote->NewBill();
        QCOMPARE(quote->findChild<QLineEdit*>(S("edtNo"))->text(), S("JD-") + today() + S("-0004"));
    }

    // The remark in the line editor accepts 200 characters and the header remark edtRemark accepts
    // 50. The interceptor only reads the limit and rejects the editor.
    void remarkTakesNoMoreThanItsColumn() {
        auto quote = openQuote();
        int maxLength = 0;
        ModalRunner::setInterceptor([&maxLength](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmComeInInput*>(&dialog))
                maxLength = editor->edtItemNo->maxLength();
            return int(QDialog::Rejected);
        });
        quote->NewLine();
        QCOMPARE(maxLength, 200);
        QCOMPARE(quote->findChild<QLineEdit*>(S("edtRemark"))->maxLength(), 50);
    }

    // Saves a one-line quotation. It then checks three things: printData supplies every field the
    // quotation template names, the template can be written to a PDF, and the first rendered page
    // holds the number caption and the line's remark.
    void printsWithItsVariables() {
        // Seeds the application data folder before any template path is looked up.
        QVERIFY(SeedDataFolder(AppFolder()));
        auto quote = openQuote();
        typeLines({{P, "10", "2", "0", S("加急")}});
        quote->NewLine();
        QVERIFY(quote->Save());
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(S("报价单.frf")));
        QVERIFY(layout);
        TemplateRenderer renderer(*layout, quote->printData());
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        QTemporaryDir pdfFolder;
        QVERIFY(TemplatePrint::writePdf(TemplatePrint::templatePath(S("报价单.frf")),
                                        quote->printData(), pdfFolder.filePath(S("form.pdf"))));
        QStringList placed;
        // QList::value(0) gives an empty page when nothing was rendered, so the contains checks
        // fail instead of crashing.
        for (const PlacedItem& item : renderer.pages().value(0).items)
            placed << item.text;
        QVERIFY(placed.contains(S("报价单号: ") + quote->document().number));
        QVERIFY(placed.contains(S("加急")));
    }

    // Quotations are never reversed: paging meets every one, by key.
    void pagingMeetsEveryQuotation() {
        // Two quotations are inserted straight into tabQuote without lines and with the same date.
        // Paging must still reach both, ordered by key and going back from the newest.
        for (const char* number : {"BJ-A", "BJ-B"})
            QVERIFY(dm.ExecSql(S("INSERT INTO tabQuote (QuoteNo, QuoteDate, ClientID, PayMode) "
                                 "VALUES (?, ?, 10, 0)"),
                               {S(number), QDate(2024, 3, 1)}));
        auto quote = openQuote();
        QStringList shown;
        // ShowPriorNext(-1) steps back one quotation and returns false when there is no earlier
        // one, which ends the loop.
        while (quote->ShowPriorNext(-1))
            shown << quote->document().number;
        QCOMPARE(shown, (QStringList{S("BJ-B"), S("BJ-A")}));
        // The client ID 10 of the paged-to quotation shows in the client box as 客户C.
        QCOMPARE(quote->findChild<QComboBox*>(S("pedtClnt"))->currentText(), S("客户C"));
        QVERIFY(quote->ShowPriorNext(1));
        QCOMPARE(quote->document().number, S("BJ-B"));
        // A new quotation pages back from the newest saved one, not from the one shown before.
        quote->ShowPriorNext(-1);
        // tbNewInOrderBill starts a new quotation. Paging back from it must begin again at BJ-B.
        quote->command(S("tbNewInOrderBill"))->trigger();
        QVERIFY(quote->ShowPriorNext(-1));
        QCOMPARE(quote->document().number, S("BJ-B"));
    }

    // The quotation's only way in is its list: "定位" on an empty list starts
    // the first one, and on a row opens that quotation.
    void startedAndReopenedFromItsList() {
        // The sales and master-data windows are registered before the main window runs its menu
        // command.
        RegisterSalesWindows();
        RegisterMasterdataWindows();
        TfrmMain main;
        main.FormShow();
        main.resize(1280, 800);
        main.show();
        // Runs the main-menu command found by its caption. The quotation list it opens becomes the
        // active tab.
        main.runCommand(CommandTable::find(CommandBar::MainMenu, S("报价流水帐..."))->index);
        auto* list = qobject_cast<TfrmDBTab*>(main.GetActiveDBTab());
        QVERIFY(list);
        // No quotation exists yet, so the list has no rows, and the locate command starts a new
        // quotation.
        QCOMPARE(list->mainGrid()->model()->rowCount(), 0);
        list->tbLocateClick();
        auto* quote = qobject_cast<TfrmQuoteBill*>(main.GetQuoteBill());
        QVERIFY(quote);
        QCOMPARE(quote->LineCount(), 0);
        const QString number = quote->findChild<QLineEdit*>(S("edtNo"))->text();
        QVERIFY2(number.startsWith(S("JD-") + today()), qPrintable(number));
        quote->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        typeLines({{P, "10", "2", "0", S("甲")}});
        quote->NewLine();
        QVERIFY(quote->Save());
        QCOMPARE(scalar(dm, S("SELECT QuoteNo FROM tabQuote")).toString(), number);

        // Back in the list, the saved quotation is a row; a new one is started
        // meanwhile, and "定位" brings the saved one back.
        quote->NewBill();
        list->ReloadAndLocate(quote->document().id);
        QCOMPARE(list->mainGrid()->model()->rowCount(), 1);
        // Locating the one row must bring back the same window object, holding the saved number
        // and its single line.
        list->tbLocateClick();
        QCOMPARE(qobject_cast<TfrmQuoteBill*>(main.GetQuoteBill()), quote);
        QCOMPARE(quote->document().number, number);
        QCOMPARE(quote->LineCount(), 1);
        screenshot(main, S("quotation_in_main_window"));
        // Closes every child window before the main window is destroyed at the end of the scope.
        main.CloseAllChild(true);
    }
};

// Test entry point. Because the class declares Q_OBJECT inside a .cpp file, the moc output
// included after it is needed.
SALES_DB_TEST_MAIN(TestQuoteBill)
#include "tst_quotebill.moc"
