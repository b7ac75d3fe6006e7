// What a clerk's typing makes of a date field: the whole date typed in one
// go with any separator, also over the whole text selected, and a year typed
// where the cursor stands.

#include "core/widgets/DateInput.h"
#include "support/TestMain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// QTest::keyClicks knows only ASCII; 年 and 月 arrive as text of an unknown key.
void type(QWidget* target, const QString& keys) {
    for (const QChar c : keys) {
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

const QDate Start(2026, 12, 15);

} // namespace

class TestDateInput : public QObject {
    Q_OBJECT

    QWidget m_window;
    QLineEdit* m_before = nullptr;
    DateInput* m_date = nullptr;
    QLineEdit* m_after = nullptr;

    // Presses the key on the widget that has the focus, as a keyboard does.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Presses Right (or Left) until the field's current section is the one
    // asked for; false when a few presses do not reach it.
    bool moveTo(Qt::Key arrow, QDateTimeEdit::Section section) {
        for (int presses = 0; presses < 8 && m_date->currentSection() != section; ++presses)
            press(arrow);
        return m_date->currentSection() == section;
    }

private slots:
    void initTestCase() {
        auto* layout = new QVBoxLayout(&m_window);
        m_before = new QLineEdit;
        m_date = new DateInput(Start);
        layout->addWidget(m_before);
        layout->addWidget(m_date);
        m_after = new QLineEdit;
        layout->addWidget(m_after);
        m_window.show();
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
    }

    // One Tab leaves the field, whichever part the cursor is in; Shift+Tab
    // leaves it backwards. The arrows still walk year, month and day.
    void tabLeavesInOnePress_data() {
        QTest::addColumn<int>("rights");
        QTest::newRow("in the year") << 0;
        QTest::newRow("in the month") << 1;
    }
    void tabLeavesInOnePress() {
        QFETCH(int, rights);
        m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_date->setDate(Start);
        m_before->setFocus();
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_date);
        QCOMPARE(m_date->currentSection(), QDateTimeEdit::YearSection);
        QVERIFY(moveTo(Qt::Key_Right, QDateTimeEdit::MonthSection));
        QVERIFY(moveTo(Qt::Key_Right, QDateTimeEdit::DaySection));
        QVERIFY(moveTo(Qt::Key_Left, QDateTimeEdit::MonthSection));
        if (rights == 0)
            QVERIFY(moveTo(Qt::Key_Left, QDateTimeEdit::YearSection));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_after);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), m_date);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), m_before);
        QCOMPARE(m_date->date(), Start);
    }

    // The field is entered by Tab, as from the field before it.
    void typedWhole_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("expected");
        const QString formats[] = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"),
                                   QString::fromUtf8("yyyy'年'M'月'd'日'")};
        for (const QString& format : formats) {
            const QByteArray f = format.toUtf8();
            auto row = [&](const char* name, const char* keys, QDate expected) {
                QTest::addRow("%s, %s", f.constData(), name)
                    << format << QString::fromUtf8(keys) << expected;
            };
            row("dashes", "2024-03-05", QDate(2024, 3, 5));
            row("digits only", "20240305", QDate(2024, 3, 5));
            row("single-digit month and day", "2024-3-5", QDate(2024, 3, 5));
            row("slashes", "1999/1/31", QDate(1999, 1, 31));
            row("points", "2025.11.2", QDate(2025, 11, 2));
            row("Chinese", "2024年3月5日", QDate(2024, 3, 5));
            row("year alone", "2024", QDate(2024, 12, 15));
            row("year and month", "2023-6", QDate(2023, 6, 15));
        }
    }
    void typedWhole() {
        QFETCH(QString, format);
        QFETCH(QString, keys);
        QFETCH(QDate, expected);
        m_date->setDisplayFormat(format);
        m_date->setDate(Start);
        m_before->setFocus();
        QTest::keyClick(m_before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_date);
        type(m_date, keys);
        QTest::keyClick(m_date, Qt::Key_Tab);
        QCOMPARE(m_date->date(), expected);
    }

    // The whole text selected (Ctrl+A, or a drag over it) and a date typed
    // over it: every section takes the new date, the year too, also over a
    // date of another year.
    void typedOverTheWholeText_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("expected");
        const QString formats[] = {QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-MM-dd"),
                                   QString::fromUtf8("yyyy'年'M'月'd'日'")};
        for (const QString& format : formats) {
            const QByteArray f = format.toUtf8();
            for (const bool byKey : {true, false}) {
                auto row = [&](const char* name, QDate before, const char* keys, QDate expected) {
                    QTest::addRow("%s, %s, %s", f.constData(), byKey ? "Ctrl+A" : "drag", name)
                        << format << byKey << before << QString::fromUtf8(keys) << expected;
                };
                row("another year", QDate(2002, 10, 10), "2026/12/31", QDate(2026, 12, 31));
                row("another year, digits only", QDate(2002, 10, 10), "20261231",
                    QDate(2026, 12, 31));
                row("another year, short month", QDate(2002, 10, 10), "2026-1-5",
                    QDate(2026, 1, 5));
                row("an earlier year", Start, "1999.2.3", QDate(1999, 2, 3));
                row("the same year", Start, "2026/1/31", QDate(2026, 1, 31));
            }
        }
    }
    void typedOverTheWholeText() {
        QFETCH(QString, format);
        QFETCH(bool, byKey);
        QFETCH(QDate, before);
        QFETCH(QString, keys);
        QFETCH(QDate, expected);
        m_date->setDisplayFormat(format);
        m_date->setDate(before);
        m_date->setFocus();
        auto* line = m_date->findChild<QLineEdit*>();
        line->setCursorPosition(line->text().size());
        if (byKey)
            QTest::keyClick(m_date, Qt::Key_A, Qt::ControlModifier);
        else
            line->selectAll();
        QCOMPARE(line->selectedText(), line->text());
        type(m_date, keys);
        QTest::keyClick(m_date, Qt::Key_Tab);
        QCOMPARE(m_date->date(), expected);
    }

    // A click puts the cursor inside a section; typing there replaces it.
    void typedAtCursor_data() {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("year, cursor before it") << 0 << "2024" << QDate(2024, 12, 15);
        QTest::newRow("year, cursor inside") << 2 << "2024" << QDate(2024, 12, 15);
        QTest::newRow("year, cursor after it") << 4 << "1998" << QDate(1998, 12, 15);
        QTest::newRow("year then the rest") << 1 << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("month") << 6 << "7" << QDate(2026, 7, 15);
        QTest::newRow("day") << 9 << "03" << QDate(2026, 12, 3);
        // Rubbing out a digit and typing another edits the section in place.
        QTest::newRow("year's last digit retyped") << 4 << "\b5" << QDate(2025, 12, 15);
    }
    void typedAtCursor() {
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QDate, expected);
        m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_date->setDate(Start);
        m_date->setFocus();
        m_date->findChild<QLineEdit*>()->setCursorPosition(cursor);
        for (const QChar c : keys) {
            if (c == u'\b')
                QTest::keyClick(m_date, Qt::Key_Backspace);
            else
                type(m_date, QString(c));
        }
        QTest::keyClick(m_date, Qt::Key_Tab);
        QCOMPARE(m_date->date(), expected);
    }

    // A machine whose locale writes "1 Mar 2024" or "3/1/24" still shows the
    // program's own day.
    void showsTheProgramsDayWhateverTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void showsTheProgramsDayWhateverTheLocale() {
        QFETCH(QLocale, locale);
        const QLocale before;
        QLocale::setDefault(locale);
        DateInput field(QDate(2024, 3, 1));
        DateInput empty;
        empty.setDate(QDate(2024, 12, 31));
        QLocale::setDefault(before);
        QCOMPARE(field.text(), QStringLiteral("2024-03-01"));
        QCOMPARE(empty.text(), QStringLiteral("2024-12-31"));
    }
};

SALES_TEST_MAIN(TestDateInput)
#include "tst_dateinput.moc"
