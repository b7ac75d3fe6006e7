// Wide report grids on paper, on both backends: the 24-column product in/out
// table, the sales detail ledger and a table with one long product name come
// out, by preview and by print, at a size a clerk reads, every value whole.

#include "ChartCase.h"

#include "core/platform/Prompt.h"
#include "core/reports/QryCont.h"
#include "core/reports/QryShow.h"
#include "core/widgets/FooterGrid.h"
#include "reports/DuctInOut.h"
#include "reports/SaleDuct.h"
#include "reports/SldRecSub.h"
#include "support/DialogScript.h"
#include "support/PdfBoxes.h"
#include "support/PreviewPdf.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRectF>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Whether `text` reads whole in one cell: on one line, or wrapped into lines
// one below the next, aligned alike (left, centre or right).
bool wrappedWhole(const PdfBoxes& boxes, const QString& text) {
    for (const PdfBoxes::Word& first : boxes.words) {
        if (!text.startsWith(first.text))
            continue;
        QString rest = text.mid(first.text.size());
        const PdfBoxes::Word* line = &first;
        while (!rest.isEmpty()) {
            const PdfBoxes::Word* next = nullptr;
            for (const PdfBoxes::Word& w : boxes.words) {
                const QRectF& a = line->box;
                const QRectF& b = w.box;
                const bool below =
                    b.top() > a.top() + a.height() / 2 && b.top() < a.bottom() + a.height() / 2;
                const bool aligned = qAbs(a.left() - b.left()) < 1 ||
                                     qAbs(a.right() - b.right()) < 1 ||
                                     qAbs(a.center().x() - b.center().x()) < 1;
                if (w.page == line->page && below && aligned && rest.startsWith(w.text)) {
                    next = &w;
                    break;
                }
            }
            if (!next)
                break;
            rest = rest.mid(next->text.size());
            line = next;
        }
        if (rest.isEmpty())
            return true;
    }
    return false;
}

bool hasHan(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

using TestRows::S;

// A text as pdftotext reads it back: compatibility forms folded, no blanks.
QString asRead(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '));
}

// A list of names as a page prints it between `label` and `tail`, on the
// lines from the first that starts with `label` to the one before the line
// that starts with `next`: how many names it lists whole, how many it says
// it leaves out, on how many lines; `fault` says what is not so.
struct PrintedList {
    qsizetype listed = -1;
    int leftOut = 0;
    qsizetype lines = 0;
    QString fault;
};

PrintedList printedList(const QStringList& pageLines, const QString& label, const QString& tail,
                        const QString& next, const QStringList& names) {
    PrintedList out;
    const QString head = asRead(label);
    qsizetype first = 0;
    while (first < pageLines.size() && !pageLines[first].startsWith(head))
        ++first;
    qsizetype end = first;
    while (end < pageLines.size() && !pageLines[end].startsWith(asRead(next)))
        ++end;
    out.lines = end - first;
    QList<qsizetype> lineEnds;
    QString text;
    for (qsizetype i = first; i < end; ++i) {
        text += pageLines[i];
        lineEnds << text.size();
    }
    const QRegularExpression shape(S("^") + QRegularExpression::escape(head) +
                                   S("(.*?)(?:\\.\\.\\.等(\\d+)个未列出)?") +
                                   QRegularExpression::escape(asRead(tail)) + S("$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) {
        out.fault = S("not a list of names: ") + text.left(300);
        return out;
    }
    const QString listed = m.captured(1);
    out.leftOut = m.captured(2).toInt();
    // The places a line may end: after the label, after a name's comma,
    // after the last name listed, after the count of those left out.
    QList<qsizetype> between{head.size()};
    for (qsizetype k = 1; k <= names.size(); ++k) {
        const QString run = asRead(names.mid(0, k).join(QLatin1Char(',')));
        if (head.size() + run.size() > head.size() + listed.size())
            break;
        between << head.size() + run.size() << head.size() + run.size() + 1;
        if (run == listed)
            out.listed = k;
    }
    if (out.listed < 0) {
        out.fault = S("not whole names: ") + listed.left(300);
        return out;
    }
    between << text.size() - asRead(tail).size();
    lineEnds.removeLast();
    for (qsizetype at : std::as_const(lineEnds))
        if (!between.contains(at))
            out.fault = S("a line breaks inside a name: ") + text.mid(at - 20, 20) + S(" | ") +
                        text.mid(at, 20);
    return out;
}

} // namespace

class TestPrintedGrids : public ChartCase {
    Q_OBJECT

    // Seven points, the least size a clerk reads on paper (the grid printed
    // them at 3.3 to 5.5 on a portrait page), less what pdftotext's box rounds.
    static constexpr double LegiblePoints = 6.9;

    static const inline QString LongName =
        QStringLiteral("特种不锈钢内六角圆柱头螺钉带弹簧垫圈与平垫圈组合件加厚型耐腐蚀款");

    // Stock lines of every kind for products 31 to 33 in March, with figures
    // as wide as a real store's; `longName` renames product 32.
    void inOutRows(bool longName, bool storeSized = false) {
        if (longName)
            TestRows::execOrFail(dm, S("UPDATE tabProduct SET ProductName = ? WHERE ID = 32"),
                                 {LongName});
        // pdftotext reads 长 of the Japanese face as a radical no folding turns back.
        TestRows::execOrFail(dm, S("UPDATE tabProduct SET ProductName = '十位商品' WHERE ID = 34"));
        const int kinds[] = {0, 3, 4, 1, 2, 11};
        const char* quantities[] = {"1250", "36", "480.5", "-1164.5", "-24", "-110"};
        const char* costs[] = {"5600.75", "432", "1766", "-4556.25", "-288", "-1320.5"};
        // The figures of a large store: a million and more a column.
        const char* storeQuantities[] = {"125000",    "3600",  "48050.5",
                                         "-116450.5", "-2400", "-11000"};
        const char* storeCosts[] = {"1234592.89",  "98765.43", "176612.5",
                                    "-1145567.25", "-28800",   "-132050.5"};
        for (int product : {31, 32, 33})
            for (int k = 0; k < 6; ++k)
                QVERIFY(ReportFixture::run(
                    dm,
                    S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                      "SNumber, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag) VALUES "
                      "(0, 1, ?, ?, '', '个', ?, ?, 0, ?, 1, 'B', 0)"),
                    {product, QDate(2024, 3, 1 + k),
                     ReportFixture::amount(storeSized ? storeQuantities[k] : quantities[k]),
                     ReportFixture::amount(storeSized ? storeCosts[k] : costs[k]), kinds[k]}));
    }
    static ReportConditions march() {
        ReportConditions c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        return c;
    }

    // The texts of the grid's visible cells and footers, as the screen shows them.
    static QStringList shownTexts(const FooterGrid& grid) {
        QStringList texts;
        const QAbstractItemModel* model = grid.model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            for (int row = 0; row < model->rowCount(); ++row)
                texts << model->index(row, column).data(Qt::DisplayRole).toString();
            texts << grid.footerText(column);
        }
        texts.removeAll(QString());
        return texts;
    }

    // How the pages were taken: through the preview's print button or the
    // print command; both write the PDF a clerk without a printer names.
    static void takePages(const QString& how, const QString& pdf,
                          const std::function<void()>& preview,
                          const std::function<void()>& print) {
        PreviewPdf::Capture capture;
        ModalRunner::setInterceptor(PreviewPdf::printInto(pdf, capture));
        if (how == QLatin1String("preview"))
            preview();
        else
            print();
        ModalRunner::setInterceptor({});
    }

    // Landscape pages, every value of the grid whole at a legible size.
    static void checkPages(const QString& pdf, const QStringList& values) {
        const PdfBoxes boxes = PdfBoxes::read(pdf);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        static const double BoxPerPoint = PdfBoxes::boxPerPoint();
        QVERIFY(BoxPerPoint > 0.5);
        for (const QSizeF& page : boxes.pages)
            QVERIFY2(page.width() > page.height(),
                     qPrintable(S("a page %1 x %2").arg(page.width()).arg(page.height())));
        QStringList words;
        for (const PdfBoxes::Word& word : boxes.words)
            words << word.text;
        double least = 100;
        for (const QString& shown : values)
            for (const QString& value : shown.normalized(QString::NormalizationForm_KC)
                                            .split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (hasHan(value)) {
                    QVERIFY2(wrappedWhole(boxes, value),
                             qPrintable(value + S(" not in its cell's lines")));
                    continue;
                }
                const qsizetype at = words.indexOf(value);
                QVERIFY2(at >= 0,
                         qPrintable(value + S(" not whole in ") + words.join(QLatin1Char('|'))));
                least = std::min(least, boxes.words[at].box.height() / BoxPerPoint);
            }
        QVERIFY2(least >= LegiblePoints, qPrintable(S("values at %1 pt").arg(least)));
    }

private slots:
    void wideGridsPrintLegible_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("how");
        for (const char* how : {"preview", "print"}) {
            QTest::addRow("in/out table, %s", how) << S("in/out") << S(how);
            QTest::addRow("in/out table with a long name, %s", how) << S("long name") << S(how);
            QTest::addRow("in/out table, a large store's figures, %s", how) << S("store") << S(how);
            QTest::addRow("sales detail ledger, %s", how) << S("sales detail") << S(how);
        }
    }
    void wideGridsPrintLegible() {
        QFETCH(QString, grid);
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("grid.pdf"));
        if (grid == QLatin1String("sales detail")) {
            saleBill(1, S("XS-20240305-0001"), QDate(2024, 3, 5), 21, "123456.78");
            saleLine(1, S("XS-20240305-0001"), QDate(2024, 3, 5), 31, -1234.5, 2, 10.25, 15.5);
            saleLine(1, S("XS-20240305-0001"), QDate(2024, 3, 5), 33, -4, 0, 3, 5);
            TfrmSaleDuct ledger;
            QVERIFY(ledger.RunQuery(march()));
            takePages(
                how, pdf, [&] { ledger.tbPreviewClick(); }, [&] { ledger.tbPrintClick(); });
            checkPages(pdf, shownTexts(*ledger.grid()));
            return;
        }
        inOutRows(grid == QLatin1String("long name"), grid == QLatin1String("store"));
        TfrmDuctInOut table;
        table.ShowConditions(march());
        QCOMPARE(table.rowCount(), 4);
        takePages(
            how, pdf, [&] { table.tbPreviewClick(); }, [&] { table.tbPrintClick(); });
        table.FinishFooters();
        checkPages(pdf, shownTexts(*table.grid()));
    }

    // The bands shown over the table's columns print over them, in a row
    // above their captions: the two pairs "数量合计 / 金额合计" stand under
    // "入 库 合 计" and "出 库 合 计". With a large store's figures the
    // columns go across pages, each band over its columns on the page they
    // print on, "基 础 信 息" over the product's number and name on every page.
    void bandsPrintOverTheirColumns_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("storeSized");
        for (const char* how : {"preview", "print"}) {
            QTest::addRow("%s", how) << S(how) << false;
            QTest::addRow("%s, a large store's figures", how) << S(how) << true;
        }
    }
    void bandsPrintOverTheirColumns() {
        QFETCH(QString, how);
        QFETCH(bool, storeSized);
        inOutRows(false, storeSized);
        TfrmDuctInOut table;
        table.ShowConditions(march());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("grid.pdf"));
        takePages(
            how, pdf, [&] { table.tbPreviewClick(); }, [&] { table.tbPrintClick(); });
        const PdfBoxes boxes = PdfBoxes::read(pdf);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        const QStringList bands{S("基 础 信 息"), S("期 初 合 计"),       S("期 间 入 库 明 细"),
                                S("入 库 合 计"), S("期 间 出 库 明 细"), S("出 库 合 计"),
                                S("期 末 合 计")};
        QStringList printed;
        for (int page = 0; page < boxes.pages.size(); ++page) {
            QList<QRectF> bandBoxes;
            QStringList onPage;
            for (const QString& band : bands) {
                const QRectF box = boxes.lineBox(page, band);
                if (box.isNull())
                    continue;
                if (!bandBoxes.isEmpty())
                    QVERIFY2(box.left() > bandBoxes.last().right(),
                             qPrintable(band + S(" not right of the band before it")));
                bandBoxes << box;
                onPage << band;
                if (!printed.contains(band))
                    printed << band;
            }
            QVERIFY2(onPage.contains(bands.first()),
                     qPrintable(bands.first() + S(" not on page %1").arg(page + 1)));
            if (!storeSized)
                QCOMPARE(onPage, bands);
            // The captions of the pairs on the page, left to right.
            auto captions = [&](const QString& caption) {
                QList<QRectF> found;
                for (const PdfBoxes::Word& w : boxes.words)
                    if (w.page == page && w.text == caption)
                        found << w.box;
                std::sort(found.begin(), found.end(),
                          [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
                return found;
            };
            const QList<QRectF> quantities = captions(S("数量合计"));
            const QList<QRectF> amounts = captions(S("金额合计"));
            QCOMPARE(quantities.size(), amounts.size());
            for (qsizetype pair = 0; pair < quantities.size(); ++pair) {
                const double middle = (quantities[pair].left() + amounts[pair].right()) / 2;
                qsizetype over = -1;
                for (qsizetype b = 0; b < bandBoxes.size(); ++b)
                    if (bandBoxes[b].left() < middle && bandBoxes[b].right() > middle)
                        over = b;
                QVERIFY2(over >= 0 && (onPage[over] == bands[3] || onPage[over] == bands[5]),
                         qPrintable(S("a pair on page %1 under %2")
                                        .arg(page + 1)
                                        .arg(over >= 0 ? onPage[over] : S("no band"))));
                QVERIFY2(bandBoxes[over].bottom() <= quantities[pair].top(),
                         qPrintable(onPage[over] + S(" not above its pair")));
            }
        }
        QCOMPARE(printed, bands);
        QCOMPARE(boxes.pages.size() > 1, storeSized);
        if (storeSized)
            QVERIFY2(boxes.pageText(1).contains(S("第2页(第2部分,共")),
                     qPrintable(boxes.pageText(1).right(80)));
    }

    // 应收明细帐 for a list of clients longer than three lines of its page
    // header: every page prints the report's name whole after as many whole
    // names as fit, saying how many names are left out, a name with blanks
    // ("Acme Trading Co 14") counted and cut as one; the PDF a clerk without
    // a printer is offered has a name the file system takes.
    void ledgerHeaderKeepsItsName_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("clients");
        QStringList chinese{S("华东商贸")};
        while (chinese.join(QLatin1Char(',')).size() < 500)
            chinese << S("华联超市第%1分店").arg(chinese.size());
        QStringList blanks;
        for (int i = 1; i <= 30; ++i)
            blanks << S("Acme Trading Co %1").arg(i);
        for (const char* how : {"preview", "print", "save as PDF"}) {
            QTest::addRow("%s", how) << S(how) << chinese;
            QTest::addRow("%s, names with blanks", how) << S(how) << blanks;
        }
    }
    void ledgerHeaderKeepsItsName() {
        QFETCH(QString, how);
        QFETCH(QStringList, clients);
        saleBill(1, S("XS-20240305-0001"), QDate(2024, 3, 5), 21, "123456.78");
        TfrmSldRecSub ledger;
        ledger.ShowParty({21}, clients, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("ledger.pdf"));
        PreviewPdf::Capture capture;
        ModalRunner::setInterceptor(PreviewPdf::printInto(pdf, capture));
        if (how == QLatin1String("preview"))
            ledger.tbPreviewClick();
        else if (how == QLatin1String("print"))
            ledger.tbPrintClick();
        else
            QVERIFY(ledger.SavePdf(pdf));
        ModalRunner::setInterceptor({});
        if (how != QLatin1String("save as PDF"))
            QVERIFY2(QFileInfo(capture.offeredFile).fileName().toUtf8().size() <= 255,
                     qPrintable(capture.offeredFile));
        const PdfBoxes boxes = PdfBoxes::read(pdf);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        static const QRegularExpression header(S("^(.*)\\.\\.\\.等(\\d+)个未列出应收明细帐"));
        for (int page = 0; page < boxes.pages.size(); ++page) {
            const QString text = boxes.pageText(page);
            const QRegularExpressionMatch m = header.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(S("page %1: ").arg(page + 1) + text.left(400)));
            // The page's words are read without the blanks between them.
            const QStringList listed = m.captured(1).split(QLatin1Char(','));
            QStringList whole = clients.mid(0, listed.size());
            whole.replaceInStrings(S(" "), QString());
            QCOMPARE(listed, whole);
            QCOMPARE(listed.size() + m.captured(2).toInt(), clients.size());
        }
    }

    // The printed table says what its condition panel says, above the grid
    // as the ledgers print their range: the products or their types, the
    // warehouses and the period, so the paper tells which month it is. With
    // a large store's figures the columns go across pages, and each part's
    // page says it too.
    void inOutTablePrintsItsConditions_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("chosen"); // what the condition dialog chose
        QTest::addColumn<bool>("storeSized");
        for (const char* how : {"preview", "print"}) {
            QTest::addRow("products and a warehouse, %s", how) << S(how) << S("products") << false;
            QTest::addRow("a product type, %s", how) << S(how) << S("type") << false;
            QTest::addRow("everything, a large store's figures, %s", how)
                << S(how) << S("all") << true;
        }
    }
    void inOutTablePrintsItsConditions() {
        QFETCH(QString, how);
        QFETCH(QString, chosen);
        QFETCH(bool, storeSized);
        inOutRows(false, storeSized);
        ReportConditions c = march();
        QStringList lines;
        if (chosen == QLatin1String("products")) {
            c.productIds = {31, 33};
            c.productNames = {S("商品甲"), S("商品乙")};
            c.placeIds = {1};
            c.placeNames = {S("主仓库")};
            lines = {S("所选商品名称：商品甲,商品乙"), S("所选仓库名称：主仓库")};
        } else if (chosen == QLatin1String("type")) {
            c.productTypeCodes = {S("1000000001")};
            c.typeNames = {S("十位分类")};
            lines = {S("所选商品类别：十位分类"), S("所选仓库名称：(全部仓库)")};
        } else {
            lines = {S("所选商品名称：(全部商品)"), S("所选仓库名称：(全部仓库)")};
        }
        lines << S("所选时间范围：从 [2024-03-01] 到 [2024-03-31]");
        TfrmDuctInOut table;
        table.ShowConditions(c);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("grid.pdf"));
        takePages(
            how, pdf, [&] { table.tbPreviewClick(); }, [&] { table.tbPrintClick(); });
        const PdfBoxes boxes = PdfBoxes::read(pdf);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        QCOMPARE(boxes.pages.size() > 1, storeSized);
        for (int page = 0; page < boxes.pages.size(); ++page) {
            const QString text = boxes.pageText(page);
            qsizetype at = text.indexOf(S("商品存储进销存表"));
            QVERIFY2(at >= 0, qPrintable(text.left(200)));
            // Each line whole, in the panel's order, between the page
            // header and the grid's bands.
            for (const QString& line : std::as_const(lines)) {
                const QString read =
                    line.normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '));
                const qsizetype found = text.indexOf(read, at);
                QVERIFY2(found > at, qPrintable(S("page %1 without %2: ").arg(page + 1).arg(read) +
                                                text.left(300)));
                at = found;
            }
            QVERIFY2(text.indexOf(S("基础信息")) > at, qPrintable(text.left(300)));
        }
    }

    // Names chosen in the condition dialog reach the paper as the list they
    // were picked as: a name with a comma, a quote or blanks is one name. The
    // receivables' page header and the in/out table's product line list whole
    // names, a line breaking only between two, then "等 N 个未列出" with
    // listed + N = chosen, within three lines.
    void chosenNamesPrintWhole_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("names");
        auto names = [](const char* pattern, int count) {
            QStringList out;
            for (int i = 1; i <= count; ++i)
                out << S(pattern).arg(i);
            return out;
        };
        QTest::newRow("receivables, 30 clients named with a comma")
            << S("receivables") << names("Acme Trading, Inc. %1", 30);
        QTest::newRow("receivables, 30 clients named with quotes and a comma")
            << S("receivables") << names("O'Neil \"Tools, Parts\" %1", 30);
        QTest::newRow("receivables, 3 clients named with a comma")
            << S("receivables") << names("Acme Trading, Inc. %1", 3);
        QTest::newRow("in/out table, 300 products") << S("in/out") << names("华联商品第%1号", 300);
        QTest::newRow("in/out table, 300 products named with a comma")
            << S("in/out") << names("不锈钢螺栓, \"第%1号\"", 300);
    }
    void chosenNamesPrintWhole() {
        QFETCH(QString, report);
        QFETCH(QStringList, names);
        const bool receivables = report == QLatin1String("receivables");
        QList<qint64> ids;
        for (qsizetype i = 0; i < names.size(); ++i) {
            ids << 1001 + i;
            if (receivables)
                TestRows::execOrFail(dm,
                                     S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                                       "TypeID, classID) VALUES (?, ?, ?, 0, 0, 0)"),
                                     {ids.last(), S("K%1").arg(ids.last()), names[i]});
            else
                TestRows::execOrFail(dm,
                                     S("INSERT INTO tabProduct (ID, ProductNO, ProductName, "
                                       "TypeID, specs, CUnit) VALUES (?, ?, ?, '1', '', '个')"),
                                     {ids.last(), S("P%1").arg(ids.last()), names[i]});
        }
        TfrmSldRecSub ledger;
        TfrmDuctInOut table;
        LedgerWindow& window = receivables ? static_cast<LedgerWindow&>(ledger) : table;
        // March, the names ticked in the pick list, as a clerk chooses them.
        ModalScript script(
            {[receivables](QDialog& d) {
                 auto& dialog = as<TfrmQryCont>(d);
                 dialog.dpO_prior->setDate(QDate(2024, 3, 1));
                 dialog.dpO_Next->setDate(QDate(2024, 3, 31));
                 dialog.box(receivables ? S("cb_Client") : S("cb_Duct"))->click();
                 dialog.pickButton(receivables ? S("spClient") : S("spDuct"))->click();
                 dialog.btnO_YesClick();
             },
             [&ids](QDialog& d) {
                 auto& list = as<TfrmQryShow>(d);
                 for (qint64 id : std::as_const(ids))
                     list.ToggleRow(list.viewRowOf(id));
                 list.tbSumbitClick();
             }});
        window.ChooseRange();
        QCOMPARE(script.shown(), 2);
        QCOMPARE(receivables ? ledger.partyNames() : table.conditions().productNames, names);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("names.pdf"));
        QVERIFY(window.SavePdf(pdf));
        const PdfBoxes boxes = PdfBoxes::read(pdf, 1);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        const PrintedList printed =
            receivables
                ? printedList(boxes.lines(0), QString(), S("应收明细帐"), S("起始日期:"), names)
                : printedList(boxes.lines(0), S("所选商品名称："), QString(), S("所选仓库名称："),
                              names);
        QVERIFY2(printed.fault.isEmpty(), qPrintable(printed.fault));
        QVERIFY2(printed.listed > 0, qPrintable(boxes.lines(0).join(QLatin1Char('|')).left(300)));
        QCOMPARE(printed.listed + printed.leftOut, names.size());
        QCOMPARE(printed.leftOut == 0, names.size() == 3);
        QVERIFY2(printed.lines >= 1 && printed.lines <= 3,
                 qPrintable(QString::number(printed.lines)));
    }

    // The preview opens on landscape pages; a clerk who turns them back to
    // portrait prints portrait pages.
    void previewKeepsTheClerksTurn() {
        inOutRows(false);
        TfrmDuctInOut table;
        table.ShowConditions(march());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("grid.pdf"));
        PreviewPdf::Capture capture;
        const ModalRunner::Interceptor print = PreviewPdf::printInto(pdf, capture);
        bool openedLandscape = false;
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) {
                openedLandscape = preview->orientation() == QPageLayout::Landscape;
                preview->setPortraitOrientation();
            }
            return print(dialog);
        });
        table.tbPreviewClick();
        ModalRunner::setInterceptor({});
        QVERIFY(openedLandscape);
        const PdfBoxes boxes = PdfBoxes::read(pdf);
        QVERIFY(!boxes.pages.isEmpty());
        for (const QSizeF& page : boxes.pages)
            QVERIFY2(page.width() < page.height(),
                     qPrintable(S("a page %1 x %2").arg(page.width()).arg(page.height())));
        QVERIFY2(PreviewPdf::text(pdf).contains(S("商品存储进销存表")), qPrintable(pdf));
    }

    // "打印" of the in/out table is its preview; the hidden print command
    // (Ctrl+P) prints without a dialog.
    void printButtonPreviews() {
        inOutRows(false);
        TfrmDuctInOut table;
        table.ShowConditions(march());
        auto* button = table.findChild<QToolButton*>(S("tbPreview"));
        QVERIFY(button);
        QCOMPARE(button->text(), S("打印"));
        QStringList opened;
        ModalRunner::setInterceptor([&opened](QDialog& dialog) {
            opened << QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        });
        button->click();
        ModalRunner::setInterceptor({});
        QCOMPARE(opened, QStringList{S("QPrintPreviewDialog")});
    }
};

SALES_DB_TEST_MAIN(TestPrintedGrids)
#include "tst_printedgrids.moc"
