#include "DBTabFixture.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabModes.h"
#include "masterdata/MasterdataWindows.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QStatusBar>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QStringList shownCaptions(const TfrmDBTab* window) {
    QStringList captions;
    const QAbstractItemModel* model = window->mainGrid()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        if (!window->mainGrid()->isColumnHidden(column))
            captions << model->headerData(column, Qt::Horizontal).toString();
    return captions;
}

QString cellText(const FooterGrid* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

int columnOf(const FooterGrid* grid, const QString& caption) {
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (grid->model()->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

} // namespace

class TestDBTab : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    std::unique_ptr<DBTabFixture> fixture;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<RecordingPrompt> prompt;

    TfrmDBTab* open(int mode) { return qobject_cast<TfrmDBTab*>(main->OpenDBTab(mode)); }

private slots:
    void initTestCase() {
        QVERIFY(SeedDataFolder(AppFolder()));
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        RegisterMasterdataWindows();
        fixture = std::make_unique<DBTabFixture>(dm);
        LoadDisplayFormats();
    }
    void init() {
        QVERIFY(fixture->clear());
        QVERIFY(fixture->fillEverySource());
        prompt = std::make_unique<RecordingPrompt>();
        main = std::make_unique<TfrmMain>();
        main->FormShow();
        main->show();
    }
    void cleanup() {
        main->CloseAllChild(true);
        main.reset();
        prompt.reset();
        ModalRunner::setInterceptor({});
    }

    // Every mode opens over a fixture that fills every source: no error, the
    // captions of the mode table in order, and its detail loads.
    void walkEveryMode() {
        for (int mode : AllModes()) {
            TfrmDBTab* window = open(mode);
            QVERIFY2(window, qPrintable(QString::number(mode)));
            QCOMPARE(window->Mode, mode);
            QVERIFY2(window->mainModel()->lastErrorText().isEmpty(),
                     qPrintable(QStringLiteral("mode %1: %2")
                                    .arg(mode)
                                    .arg(window->mainModel()->lastErrorText())));
            const ModeDef& def = window->Definition();
            QCOMPARE(window->mainModel()->columnCount(), def.grid.columns.size());
            QStringList expected;
            for (const ColumnDesign& column : def.grid.columns)
                if (!column.hidden)
                    expected << column.caption;
            QCOMPARE(shownCaptions(window), expected);
            QCOMPARE(window->windowTitle(), def.caption);
            QVERIFY2(window->detailModel()->lastErrorText().isEmpty(),
                     qPrintable(QStringLiteral("detail of mode %1: %2")
                                    .arg(mode)
                                    .arg(window->detailModel()->lastErrorText())));
            QVERIFY2(!window->mainGrid()->footerText(def.grid.countColumn).isEmpty(),
                     qPrintable(QString::number(mode)));
            window->close();
        }
        QVERIFY(prompt->requests().isEmpty());
    }

    // "进货入库流水帐..." with its right: the receipts of the swapped range (the
    // pickers keep the user's values), the first row's lines in the detail, a
    // click loads another's, footers over the whole list, a reversed one red.
    void purchaseJournalFromItsMenu() {
        const QDate today = QDate::currentDate();
        QVERIFY(fixture->run(
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, "
              "FinFlag, StrikeFlag, PlaceID, WholeNo, WinFlag) VALUES "
              "(110, 'JH-2', ?, 11, ?, 0, 1, 1, 110, 0), "
              "(111, 'JH-OLD', ?, 11, ?, 0, 0, 1, 111, 0)"),
            {QDateTime(today.addDays(-3), QTime(0, 0)), DBTabFixture::money("7.5"),
             QDateTime(today.addDays(-40), QTime(0, 0)), DBTabFixture::money("1000")}));
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, UPrice, "
                               "WinFlag, WholeNo, BillNo) VALUES (110, 1, 6, 5, 1.5, 0, 110, "
                               "'JH-2'), (110, 1, 5, 1, 0, 0, 110, 'JH-2')")));
        main->PowerList = {QStringLiteral("502")};
        QAction* item = main->commandAction(CommandBar::MainMenu, S("进货入库流水帐..."));
        QVERIFY(item);
        item->trigger();
        auto* window = qobject_cast<TfrmDBTab*>(main->GetActiveDBTab());
        QVERIFY(window);
        QCOMPARE(window->Mode, 3);
        QCOMPARE(window->windowTitle(), S("入库流水账"));
        const QDate from = today.addDays(1), to = today.addDays(-10);
        window->dtpFrom->setDate(from);
        window->dtpTo->setDate(to);
        window->command(QStringLiteral("refresh"))->trigger();
        QCOMPARE(window->dtpFrom->date(), from);
        QCOMPARE(window->dtpTo->date(), to);
        const FooterGrid* grid = window->mainGrid();
        const int number = columnOf(grid, S("入库单据号"));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cellText(grid, 0, number), S("JH-1"));
        QCOMPARE(cellText(grid, 1, number), S("JH-2"));
        QCOMPARE(grid->footerText(1), S("记录为: 2"));
        QCOMPARE(grid->footerText(columnOf(grid, S("总金额"))),
                 DisplayFormat::format(MoneyFormat, *Money::parse(QStringLiteral("127.5"))));
        // Reversed receipts are red, the others keep the view's colour.
        QVERIFY(!grid->model()->index(0, number).data(Qt::ForegroundRole).isValid());
        QCOMPARE(grid->model()->index(1, number).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(255, 0, 0));
        // The first receipt's lines, then the second's after a click.
        QCOMPARE(window->detailModel()->rowCount(), 1);
        QCOMPARE(cellText(window->detailGrid(), 0, columnOf(window->detailGrid(), S("商品名称"))),
                 S("螺丝"));
        window->mainGrid()->setCurrentIndex(grid->model()->index(1, number));
        QCOMPARE(window->detailModel()->rowCount(), 2);
        QCOMPARE(cellText(window->detailGrid(), 0, columnOf(window->detailGrid(), S("商品名称"))),
                 S("螺母"));
        QVERIFY(!window->detailGrid()->isHidden());
    }
};

SALES_DB_TEST_MAIN(TestDBTab)
#include "tst_dbtab.moc"
