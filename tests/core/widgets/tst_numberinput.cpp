// What a clerk's typed number, days, date or text is taken as, and how a
// refusal leaves the field: message said, focus on the field, its page in front.

#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using NumberInput::Sign;

namespace {

using TestRows::S;

} // namespace

class TestNumberInput : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a typed text and whether a minus is allowed with the four-decimal text it
    // should parse to. The accepted rows mark the limits: at most 12 whole digits and 15
    // significant ones. So "999999999999.999" passes, and one more 9 after the point is refused.
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signed_");     // Sign::Any instead of NonNegative
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("whole") << "12" << false << "12.0000";
        QTest::newRow("decimal") << "12.35" << false << "12.3500";
        QTest::newRow("blanks around") << "  0.9 " << false << "0.9000";
        QTest::newRow("leading point") << ".5" << false << "0.5000";
        QTest::newRow("trailing point") << "5." << false << "5.0000";
        // Half rounds up: 10.12345 kept to four decimals is 10.1235.
        QTest::newRow("fifth decimal rounds") << "10.12345" << false << "10.1235";
        // A comma is taken only as a thousands separator before a group of three, so "0,9" and
        // "12,34" below are refused.
        QTest::newRow("thousands grouped") << "1,234.5" << false << "1234.5000";
        QTest::newRow("large but in range") << "3000000000" << false << "3000000000.0000";
        QTest::newRow("twelve digits") << "999999999999.999" << false << "999999999999.9990";
        // A stored amount keeps 15 significant digits on both backends.
        QTest::newRow("sixteen significant digits") << "999999999999.9999" << false << "";
        // Digits are counted after rounding. 99999999999.99995 has 16 significant digits, but to
        // four decimals it is 100000000000.0000, which has 12 whole digits and passes.
        QTest::newRow("sixteen rounded to one")
            << "99999999999.99995" << false << "100000000000.0000";
        // Leading zeros do not count toward the limits: fifteen characters still give 7.
        QTest::newRow("leading zeros") << "000000000000007" << false << "7.0000";
        QTest::newRow("plus sign") << "+3" << false << "3.0000";
        QTest::newRow("negative where allowed") << "-5" << true << "-5.0000";
        QTest::newRow("negative refused") << "-5" << false << "";
        QTest::newRow("letters") << "abc" << false << "";
        QTest::newRow("two points together") << "12..5" << false << "";
        QTest::newRow("two points apart") << "1.2.3" << false << "";
        QTest::newRow("decimal comma") << "0,9" << false << "";
        QTest::newRow("comma out of its group") << "12,34" << false << "";
        // Refused even though a minus is allowed here.
        QTest::newRow("date") << "2024-13-45" << true << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blank") << " " << false << "";
        QTest::newRow("sign alone") << "-" << true << "";
        QTest::newRow("point alone") << "." << false << "";
        QTest::newRow("exponent") << "1e3" << false << "";
        // Thirteen whole digits is one past the twelve allowed.
        QTest::newRow("thirteen digits") << "1000000000000" << false << "";
        QTest::newRow("blank inside") << "1 000" << false << "";
        // Only ASCII digits count: full-width digits and a currency sign make the text refused.
        QTest::newRow("full-width digits") << "１２" << false << "";
        QTest::newRow("currency sign") << "￥12" << false << "";
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(bool, signed_);
        QFETCH(QString, expected);
        // The sign column chooses the rule handed to parseNumber; a refusal comes back as an empty
        // optional.
        const std::optional<Money> value =
            NumberInput::parseNumber(text, signed_ ? Sign::Any : Sign::NonNegative);
        if (expected.isEmpty()) {
            // If a text meant to be refused is accepted, the failure message shows the value it
            // was taken as.
            QVERIFY2(!value, qPrintable(value ? value->toString() : QString()));
            return;
        }
        QVERIFY(value);
        // toString(4) always writes four decimals, so "12" compares as "12.0000".
        QCOMPARE(value->toString(4), expected);
    }

    // Days are whole non-negative counts up to 36500; the expected column uses -1 for refusal.
    void days_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: refused
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("some") << " 30 " << 30;
        QTest::newRow("a hundred years") << "36500" << 36500;
        QTest::newRow("one day more") << "36501" << -1;
        // 3000000000 is past the bound and past a 32-bit int's range; it must be refused, not
        // wrapped into another count.
        QTest::newRow("wraps a 32-bit int") << "3000000000" << -1;
        QTest::newRow("negative") << "-5" << -1;
        QTest::newRow("fraction") << "1.5" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank") << " " << -1;
        // Unlike an amount's leading zeros, this thirteen-character text is refused even though
        // its value, 30, is in range.
        QTest::newRow("very long") << "0000000000030" << -1;
    }
    void days() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const std::optional<int> value = NumberInput::parseDays(text);
        // -1 can stand for refusal because no accepted count is negative.
        QCOMPARE(value.value_or(-1), expected);
    }

    // Dates are year-month-day joined by hyphens, and months and days may have one digit. A time
    // may follow after a blank. The calendar is checked, so 29 February passes in 2024 but not in
    // 2023.
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        QTest::newRow("iso") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("short month and day") << "2024-3-5" << QDate(2024, 3, 5);
        QTest::newRow("with a time") << "2024-03-05 00:00:00" << QDate(2024, 3, 5);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << "2023-02-29" << QDate();
        QTest::newRow("month 13") << "2024-13-45" << QDate();
        QTest::newRow("number") << "12" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("blank") << " " << QDate();
        QTest::newRow("trailing words") << "2024-03-05 soon" << QDate();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // An invalid QDate stands for refusal on both sides of the comparison.
        QCOMPARE(NumberInput::parseDate(text).value_or(QDate()), expected);
    }

    // A number refused for its digits says the limits; any other refusal
    // says only the field's message.
    void refusalSaysTheLimitsOfDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        const QString limits = S("无效的金额!（数值最多12位整数、15位有效数字）");
        QTest::newRow("thirteen whole digits") << S("1234567890123") << limits;
        QTest::newRow("sixteen significant digits") << S("-123456789012.3456") << limits;
        // 922337203685478 has 15 whole digits, past the twelve allowed, so the limits are named.
        QTest::newRow("past the 64-bit count") << S("922337203685478") << limits;
        // Grouping and a minus do not hide an oversize value: the digit refusal is said, not the
        // plain one the minus alone would bring.
        QTest::newRow("past the 64-bit count, grouped")
            << S("-99,999,999,999,999,999,999.5") << limits;
        QTest::newRow("no number") << S("12a") << S("无效的金额!");
        // However many digits come first, a trailing letter makes the text no number, so only the
        // plain message is said.
        QTest::newRow("no number of many digits") << S("9223372036854780000x") << S("无效的金额!");
        QTest::newRow("negative") << S("-5") << S("无效的金额!");
    }
    void refusalSaysTheLimitsOfDigits() {
        QFETCH(QString, text);
        QFETCH(QString, said);
        // The prompt records every message said while it lives, so texts() can be compared whole.
        RecordingPrompt prompt;
        QLineEdit field;
        field.setText(text);
        // take yields nothing on refusal and says the message itself.
        QVERIFY(!NumberInput::take(&field, S("无效的金额!")));
        QCOMPARE(prompt.texts(), QStringList{said});
        // A grid cell's refusal says the same.
        QCOMPARE(NumberInput::refusalText(text, S("无效的金额!")), said);
    }

    // A refused field on a page behind another comes to the front with the
    // focus and its text selected; the message is said once.
    void refusalShowsTheField() {
        RecordingPrompt prompt;
        QWidget window;
        // Every widget ends up parented under window, which frees them all when the test ends.
        auto* tabs = new QTabWidget(&window);
        auto* first = new QLineEdit;
        auto* second = new QWidget;
        auto* days = new QLineEdit(second);
        (new QVBoxLayout(second))->addWidget(days);
        tabs->addTab(first, S("价格限定"));
        tabs->addTab(second, S("控制限定"));
        (new QVBoxLayout(&window))->addWidget(tabs);
        // The window must be shown and active; otherwise no widget holds the application's focus
        // and the focus check below cannot pass.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // 3000000000 is past the 36500-day bound, so takeDays refuses it.
        days->setText(S("3000000000"));
        QVERIFY(!NumberInput::takeDays(days, S("请输入正确的数字!")));
        QCOMPARE(prompt.texts(), QStringList{S("请输入正确的数字!")});
        QCOMPARE(prompt.requests().first().icon, PromptIcon::Warning);
        // The first tab added is in front at the start; the refusal brings the days field's page
        // forward.
        QCOMPARE(tabs->currentWidget(), second);
        QCOMPARE(QApplication::focusWidget(), days);
        // The whole text is selected so the clerk can type over it.
        QCOMPARE(days->selectedText(), S("3000000000"));

        // Clearing the recorded messages lets the next check prove that a successful take says
        // nothing.
        prompt.clear();
        first->setText(S("1,234.5"));
        QCOMPARE(NumberInput::take(first, S("x")), Money::parse(S("1234.5")));
        QVERIFY(prompt.texts().isEmpty());
        // A successful take leaves whichever page is in front where it is.
        QCOMPARE(tabs->currentWidget(), second);
    }

    // Control characters a clerk may not store: every one below U+0020, but
    // line feed and tab in a multi-line field.
    void controlCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("plain") << S("XS-001 备注") << true << true;
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("NUL") << S("XS-") + QChar(0) + S("1") << false << false;
        QTest::newRow("line feed") << S("a\nb") << false << true;
        QTest::newRow("tab") << S("a\tb") << false << true;
        // A carriage return is refused even in a multi-line field; only line feed and tab are let
        // through there.
        QTest::newRow("carriage return") << S("a\rb") << false << false;
        QTest::newRow("escape") << S("a\x1b") << false << false;
        QTest::newRow("unit separator") << S("a\x1f") << false << false;
        QTest::newRow("blank") << S(" ") << true << true;
        // U+3000 is a blank above U+0020, so it is no control character.
        QTest::newRow("wide blank") << S("\u3000") << true << true;
    }
    void controlCharacters() {
        QFETCH(QString, text);
        QFETCH(bool, singleLine);
        QFETCH(bool, multiLine);
        // The second argument says whether the field is multi-line.
        QCOMPARE(TextInput::acceptable(text, false), singleLine);
        QCOMPARE(TextInput::acceptable(text, true), multiLine);
    }

    // A form's fields are looked through in order: the first the clerk typed a
    // control character into is named and gets the focus; fields the program
    // fills (read-only, disabled) are not the clerk's.
    void aFormRefusesTheFirstFieldWithAControlCharacter() {
        RecordingPrompt prompt;
        QWidget window;
        // This field and the disabled one below hold control characters, yet they must not cause a
        // refusal.
        auto* filled = new QLineEdit(S("a") + QChar(0));
        filled->setReadOnly(true);
        auto* off = new QLineEdit(S("b") + QChar(1));
        off->setEnabled(false);
        auto* number = new QLineEdit(S("XS-1"));
        auto* kind = new QComboBox;
        kind->setEditable(true);
        // The line feed and tab are allowed in this multi-line field, so the first check passes.
        auto* remark = new QPlainTextEdit(S("第一行\n\t第二行"));
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* field : std::initializer_list<QWidget*>{filled, off, number, kind, remark})
            layout->addWidget(field);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(TextInput::checkFields(&window));
        QVERIFY(prompt.texts().isEmpty());

        // An editable combo box is checked through its edit text.
        kind->setEditText(S("类") + QChar(0));
        QVERIFY(!TextInput::checkFields(&window));
        QCOMPARE(prompt.texts(), QStringList{TextInput::ControlMessage});
        QCOMPARE(prompt.requests().first().icon, PromptIcon::Warning);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(kind));

        prompt.clear();
        // With kind fixed, remark becomes the first offending field in layout order.
        kind->setEditText(S("类"));
        // ESC is refused even in a multi-line field.
        remark->setPlainText(S("行") + QChar(0x1b));
        QVERIFY(!TextInput::checkFields(&window));
        QCOMPARE(prompt.texts(), QStringList{TextInput::ControlMessage});
        QCOMPARE(QApplication::focusWidget(), remark);
    }
};

SALES_TEST_MAIN(TestNumberInput)
#include "tst_numberinput.moc"
