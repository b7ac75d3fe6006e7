/*
 * Checks the rights dialog's model against the main-window command table. Each page is compared
 * for its caption, its box codes in on-page order, and which boxes are hidden. Two helpers collect
 * the codes on each side into sets. The data method then builds one row per code from both sets
 * plus the two exception lists, so a code present on only one side fails in a row named after it.
 */
#include "core/accounts/Rights.h"
#include "core/shell/CommandTable.h"
#include "support/TestMain.h"

#include <QSet>

namespace {

// Codes that guard a main-window command but have no box: no account gets
// them through the rights dialog.
const QSet<int> CommandCodesWithoutBox{107, 201, 202, 413, 506, 707};
// Codes with a box that no main-window command carries: the windows test them
// before finer actions (creating and approving expense claims, deleting an
// invoice, changing a stored purchase invoice's supplier).
const QSet<int> BoxCodesWithoutCommand{111, 112, 1043, 1045, 1057};

// Commands without a code guard nothing and are skipped.
QSet<int> commandCodes() {
    QSet<int> codes;
    for (const Command& command : CommandTable::all()) {
        if (command.hasCode())
            codes.insert(command.code);
    }
    return codes;
}

// Includes hidden boxes and boxes on hidden pages, since their codes can still be granted.
QSet<int> boxCodes() {
    QSet<int> codes;
    for (const RightsPage& page : Rights::pages()) {
        for (const RightBox& box : page.boxes)
            codes.insert(box.code);
    }
    return codes;
}

} // namespace

class TestRights : public QObject {
    Q_OBJECT

private slots:
    // Every page of the rights dialog, its boxes in order, and which are hidden.
    void pages_data() {
        // Codes are listed in on-page order, not numeric order. For example, 418 follows 420, and
        // 1056 comes before 1055.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("hiddenPage");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("hiddenBoxes");
        QTest::addColumn<QString>("lastCaption");
        QTest::newRow("system") << 0 << "系统管理" << false << QList<int>{824, 825, 110, 807}
                                << QList<int>{} << "查阅操作日志";
        QTest::newRow("staff") << 1 << "人事管理" << false
                               << QList<int>{101, 102, 103, 106, 111, 112} << QList<int>{}
                               << "费用审批";
        QTest::newRow("master data")
            << 2 << "基本资料" << false << QList<int>{203, 204, 205, 206, 207, 208, 209, 210,
                                                      211, 212, 213, 214, 215, 216, 217, 220}
            << QList<int>{} << "发票类型定义";
        QTest::newRow("stock") << 3 << "仓储管理" << false
                               << QList<int>{301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311}
                               << QList<int>{311} << "存货调价";
        QTest::newRow("business") << 4 << "业务功能" << false
                                  << QList<int>{401, 402, 403,  404,  405,  406,  407,  408, 409,
                                                410, 411, 412,  414,  415,  416,  417,  420, 418,
                                                421, 440, 1056, 1055, 1057, 1043, 1045, 441}
                                  << QList<int>{} << "过期运输单预警";
        QTest::newRow("accounts") << 5 << "帐目管理" << false
                                  << QList<int>{501, 502, 503, 504, 505, 507, 508, 509, 510, 511,
                                                512, 513, 514, 515, 516, 517, 518, 519, 520, 521,
                                                522, 523, 524, 525, 530, 531, 528, 529, 533, 532}
                                  << QList<int>{523, 531} << "销售发票流水";
        QTest::newRow("analysis") << 6 << "管理分析" << false
                                  << QList<int>{601, 602, 603, 604, 605, 606, 607, 608, 609,
                                                610, 611, 612, 613, 614, 615, 616, 617, 618,
                                                619, 620, 621, 622, 623, 624, 625, 626}
                                  << QList<int>{} << "商品进销存表";
        QTest::newRow("production") << 7 << "生产管理" << false
                                    << QList<int>{801, 804, 802, 806, 803, 805, 807, 808, 809, 705}
                                    << QList<int>{807} << "商品组定义";
    }
    void pages() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(bool, hiddenPage);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, hiddenBoxes);
        QFETCH(QString, lastCaption);
        QCOMPARE(Rights::pages().size(), 8);
        const RightsPage& page = Rights::pages().at(index);
        QCOMPARE(page.caption, caption);
        QCOMPARE(page.hidden, hiddenPage);
        QList<int> got;
        QList<int> hidden;
        for (const RightBox& box : page.boxes) {
            got << box.code;
            if (box.hidden)
                hidden << box.code;
        }
        QCOMPARE(got, codes);
        QCOMPARE(hidden, hiddenBoxes);
        // The last caption confirms that the page's captions still line up with its codes at the
        // end.
        QCOMPARE(page.boxes.last().caption, lastCaption);
    }

    // The rights dialog and the command table name the same codes, so a
    // command added to one is never left ungrantable (or a box left guarding
    // nothing) without being listed here on purpose.
    void boxesMatchTheCommands_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("hasBox");
        QTest::addColumn<bool>("hasCommand");
        // The exception lists join the union, so a stale entry fails too. For example, if 107
        // gained a box, row "107" would expect hasBox false while boxCodes contains 107.
        QSet<int> all =
            commandCodes() | boxCodes() | CommandCodesWithoutBox | BoxCodesWithoutCommand;
        // QSet iteration order is unspecified. Sorting keeps the rows in a stable order.
        QList<int> sorted(all.begin(), all.end());
        std::sort(sorted.begin(), sorted.end());
        for (int code : sorted)
            QTest::newRow(qPrintable(QString::number(code)))
                << code << !CommandCodesWithoutBox.contains(code)
                << !BoxCodesWithoutCommand.contains(code);
    }
    void boxesMatchTheCommands() {
        QFETCH(int, code);
        QFETCH(bool, hasBox);
        QFETCH(bool, hasCommand);
        QCOMPARE(boxCodes().contains(code), hasBox);
        // firstWithCode gives null when no command carries the code.
        QCOMPARE(CommandTable::firstWithCode(code) != nullptr, hasCommand);
    }
};

SALES_TEST_MAIN(TestRights)
#include "tst_rights.moc"
