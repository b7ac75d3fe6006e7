// Wide report grids on paper, on both backends: the 24-column product in/out
// table, the sales detail ledger and a table with one long product name come
// out, by preview and by print, at a size a clerk reads, every value whole.

#include "ChartCase.h"

#include "core/platform/Prompt.h"
#include "core/widgets/FooterGrid.h"
#include "reports/DuctInOut.h"
#include "reports/SaleDuct.h"
#include "support/PreviewPdf.h"
#include "support/TestMain.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRectF>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// What pdftotext -bbox sets apart: the pages' sizes and each word's box, in points.
struct PdfBoxes {
    struct Word {
        int page;
        QRectF box;
        QString text;
    };
    QList<QSizeF> pages;
    QList<Word> words;
};

PdfBoxes readBoxes(const QString& pdf) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    reader.waitForFinished(30000);
    const QString html = QString::fromUtf8(reader.readAllStandardOutput());
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" "
                       "yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
    PdfBoxes out;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
        out.words << PdfBoxes::Word{int(out.pages.size()) - 1, QRectF(from, to),
                                    m.captured(7).normalized(QString::NormalizationForm_KC)};
    }
    return out;
}

// The height of pdftotext's box per point of type in the grids' font: the
// font's ascent and descent, measured on a word set at 10 points.
double boxPerPoint() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ruler.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSizeF(10);
        painter.setFont(font);
        painter.drawText(QPointF(100, 300), QStringLiteral("1234.5"));
    }
    const PdfBoxes boxes = readBoxes(pdf);
    return boxes.words.isEmpty() ? 0 : boxes.words.first().box.height() / 10;
}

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

// The box of `text` (its blanks left out) printed on one line of `page`, in
// words that follow one another; empty when it is not there.
QRectF lineBox(const PdfBoxes& boxes, int page, QString text) {
    text.remove(QLatin1Char(' '));
    for (qsizetype first = 0; first < boxes.words.size(); ++first) {
        QString read;
        QRectF box;
        for (qsizetype at = first; at < boxes.words.size() && read.size() < text.size(); ++at) {
            const PdfBoxes::Word& w = boxes.words[at];
            if (w.page != page || (!box.isNull() && qAbs(w.box.top() - box.top()) > 1))
                break;
            read += w.text;
            box = box.isNull() ? w.box : box.united(w.box);
        }
        if (read == text)
            return box;
    }
    return {};
}

bool hasHan(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

} // namespace

class TestPrintedGrids : public ChartCase {
    Q_OBJECT

    // About seven points, the least size a clerk reads on paper (the grid
    // printed them at 3.3 to 5.5 on a portrait page).
    static constexpr double LegiblePoints = 6.5;

    static const inline QString LongName =
        QStringLiteral("特种不锈钢内六角圆柱头螺钉带弹簧垫圈与平垫圈组合件加厚型耐腐蚀款");

    // Stock lines of every kind for products 31 to 33 in March, with figures
    // as wide as a real store's; `longName` renames product 32.
    void inOutRows(bool longName) {
        if (longName)
            TestRows::execOrFail(dm, S("UPDATE tabProduct SET ProductName = ? WHERE ID = 32"),
                                 {LongName});
        // pdftotext reads 长 of the Japanese face as a radical no folding turns back.
        TestRows::execOrFail(dm, S("UPDATE tabProduct SET ProductName = '十位商品' WHERE ID = 34"));
        const int kinds[] = {0, 3, 4, 1, 2, 11};
        const char* quantities[] = {"1250", "36", "480.5", "-1164.5", "-24", "-110"};
        const char* costs[] = {"5600.75", "432", "1766", "-4556.25", "-288", "-1320.5"};
        for (int product : {31, 32, 33})
            for (int k = 0; k < 6; ++k)
                QVERIFY(ReportFixture::run(
                    dm,
                    S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                      "SNumber, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag) VALUES "
                      "(0, 1, ?, ?, '', '个', ?, ?, 0, ?, 1, 'B', 0)"),
                    {product, QDate(2024, 3, 1 + k), ReportFixture::amount(quantities[k]),
                     ReportFixture::amount(costs[k]), kinds[k]}));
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
        const PdfBoxes boxes = readBoxes(pdf);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        static const double BoxPerPoint = boxPerPoint();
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
        inOutRows(grid == QLatin1String("long name"));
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
    // "入 库 合 计" and "出 库 合 计".
    void bandsPrintOverTheirColumns_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("preview") << S("preview");
        QTest::newRow("print") << S("print");
    }
    void bandsPrintOverTheirColumns() {
        QFETCH(QString, how);
        inOutRows(false);
        TfrmDuctInOut table;
        table.ShowConditions(march());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("grid.pdf"));
        takePages(
            how, pdf, [&] { table.tbPreviewClick(); }, [&] { table.tbPrintClick(); });
        const PdfBoxes boxes = readBoxes(pdf);
        QVERIFY2(!boxes.pages.isEmpty(), qPrintable(pdf));
        const QStringList bands{S("基 础 信 息"), S("期 初 合 计"),       S("期 间 入 库 明 细"),
                                S("入 库 合 计"), S("期 间 出 库 明 细"), S("出 库 合 计"),
                                S("期 末 合 计")};
        for (int page = 0; page < boxes.pages.size(); ++page) {
            QList<QRectF> bandBoxes;
            for (const QString& band : bands) {
                bandBoxes << lineBox(boxes, page, band);
                QVERIFY2(!bandBoxes.last().isNull(),
                         qPrintable(band + S(" not on page %1").arg(page + 1)));
                if (bandBoxes.size() > 1)
                    QVERIFY2(bandBoxes.last().left() > bandBoxes[bandBoxes.size() - 2].right(),
                             qPrintable(band + S(" not right of the band before it")));
            }
            // The captions of the two pairs, left to right.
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
            QCOMPARE(quantities.size(), 2);
            QCOMPARE(amounts.size(), 2);
            for (int pair = 0; pair < 2; ++pair) {
                const QRectF band = bandBoxes[pair == 0 ? 3 : 5];
                QVERIFY2(band.center().x() > quantities[pair].left() &&
                             band.center().x() < amounts[pair].right(),
                         qPrintable(bands[pair == 0 ? 3 : 5] + S(" not over its pair")));
                QVERIFY2(band.bottom() <= quantities[pair].top(),
                         qPrintable(bands[pair == 0 ? 3 : 5] + S(" not above its pair")));
            }
        }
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
        const PdfBoxes boxes = readBoxes(pdf);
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
