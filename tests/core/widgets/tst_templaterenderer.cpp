/*
 * Checks how a print template's text becomes a page layout with header, detail, summary and footer
 * bands. Also checks how TemplateRenderer lays those bands out page by page, filling bracketed
 * field names from each record and from the common values. Last, it checks how TemplatePrint
 * reports a missing or faulty template and produces a PDF or a preview. A template is parsed from
 * text or loaded from a file, then handed with TemplateData to a renderer, whose pages are read
 * back as placed items. The helpers below build records, pick out placed texts, count PDF pages
 * and write template files. Preview tests install a ModalRunner interceptor so the dialog is
 * examined instead of waiting for a user, and put the previous interceptor back afterwards.
 */
#include "core/widgets/TemplateRenderer.h"
#include "support/PreviewImage.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>

namespace {

// A page 100 mm high inside its margins: header 10, footer 10, so 80 mm of body.
const QString SmallPage = QStringLiteral("[Page]\nSize=120x120\nMargins=10,10,10,10\n");

// Builds one record per name, each holding only a Name value, with no common values.
TemplateData records(const QStringList& names) {
    TemplateData data;
    for (const QString& name : names) {
        TemplateValues record;
        record.set(QStringLiteral("Name"), name);
        data.records << record;
    }
    return data;
}

// The texts of a laid-out page, in the order they were placed.
QStringList textsOf(const LaidOutPage& page) {
    QStringList texts;
    // Only text items are kept; lines carry no text.
    for (const PlacedItem& placed : page.items)
        if (placed.item->kind == TemplateItem::Kind::Text)
            texts << placed.text;
    return texts;
}

// Counts page objects in the PDF's raw bytes: "/Type /Page" followed by anything but "s", so the
// "/Pages" tree node is not counted. Returns -1 when the file cannot be opened.
int pdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so binary streams in the file cannot break the
    // search.
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Returns the path so a template can be written and named in one expression; a failed open writes
// nothing.
QString writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

} // namespace

class TestTemplateRenderer : public QObject {
    Q_OBJECT

private slots:
    // The ";" line is a comment and the lower-case "[detail]" header is accepted. A text item
    // gives its rectangle, then options, then "|" and its content. A Line item gives two points
    // and a pen width.
    void readsWellFormedTemplates() {
        QString error;
        const auto layout = PrintTemplate::parse(
            QStringLiteral("; envelope\n[Page]\nSize=110x220\nOrientation=Landscape\n"
                           "Margins=5,6,7,8\nFont=Noto Sans CJK SC,11\n"
                           "[detail]\nHeight=20\nNewPage=1\n"
                           "Text=1,2,30,8,right bottom bold size=14 frame|[A] and [b]\n"
                           "Line=0,10,50,10,0.5\n"),
            &error);
        QVERIFY2(layout, qPrintable(error));
        const QRectF full = layout->pageLayout().fullRect(QPageLayout::Millimeter);
        // Landscape turns the 110x220 size, so the full width is 220 mm; comparing whole tenths of
        // a millimetre avoids a floating-point equality.
        QCOMPARE(qRound(full.width() * 10), 2200);
        QCOMPARE(layout->fontFamily(), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(layout->fontSize(), 11.0);
        QCOMPARE(layout->detail().height, 20.0);
        QVERIFY(layout->detail().newPage);
        QCOMPARE(layout->detail().items.size(), 2);
        const TemplateItem& text = layout->detail().items[0];
        QCOMPARE(text.rect, QRectF(1, 2, 30, 8));
        // "right bottom" becomes the two alignment flags combined.
        QCOMPARE(text.alignment, Qt::AlignRight | Qt::AlignBottom);
        QVERIFY(text.bold && text.frame && !text.italic);
        QCOMPARE(text.pointSize, 14.0);
        QCOMPARE(text.content, QStringLiteral("[A] and [b]"));
        QCOMPARE(layout->detail().items[1].penWidth, 0.5);
    }

    // Each refusal names the line it was found on, counting from 1.
    void refusesFaultyLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown section")
            << QStringLiteral("[Page]\n[Body]\n") << QStringLiteral("第2行: 未知的段 Body");
        QTest::newRow("value before a section")
            << QStringLiteral("Height=3\n") << QStringLiteral("第1行: 值在任何段之前");
        QTest::newRow("text without content") << QStringLiteral("[Detail]\nText=0,0,10,10\n")
                                              << QStringLiteral("第2行: 文本项缺少 | 和内容");
        QTest::newRow("unknown option") << QStringLiteral("[Header]\nText=0,0,1,1,blink|x\n")
                                        << QStringLiteral("第2行: 未知的选项 blink");
        QTest::newRow("bad page size")
            << QStringLiteral("[Page]\nSize=huge\n") << QStringLiteral("第2行: 纸张大小无效: huge");
        QTest::newRow("negative height")
            << QStringLiteral("[Footer]\nHeight=-4\n") << QStringLiteral("第2行: 高度无效: -4");
        // NewPage belongs to the detail section only; elsewhere it is an unknown item, named in
        // lower case.
        QTest::newRow("new page outside the detail") << QStringLiteral("[Header]\nNewPage=1\n")
                                                     << QStringLiteral("第2行: 未知的项目 newpage");
    }
    void refusesFaultyLines() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!PrintTemplate::parse(text, &why));
        QCOMPARE(why, error);
    }

    void fillsFields_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("unknown");
        QTest::newRow("exact name")
            << QStringLiteral("[ClientName]") << QStringLiteral("甲公司") << QStringList();
        // Names match regardless of case: the record set "clientName".
        QTest::newRow("name in another case")
            << QStringLiteral("to [CLIENTNAME] / [clientname]")
            << QStringLiteral("to 甲公司 / 甲公司") << QStringList();
        // A record's value overrides a common value of the same name, whatever the case of either.
        QTest::newRow("record wins over common")
            << QStringLiteral("[Title]") << QStringLiteral("own title") << QStringList();
        QTest::newRow("common value")
            << QStringLiteral("[Company]") << QStringLiteral("本公司") << QStringList();
        // An unknown name prints as nothing and is listed once, spelled as it first appeared.
        QTest::newRow("missing variable prints nothing")
            << QStringLiteral("a[Nope]b[nope]") << QStringLiteral("ab")
            << QStringList{QStringLiteral("Nope")};
        // "[[" prints one "[", "[Line#]" is the record's number counting from 1, and a "[" with no
        // closing bracket prints as it is.
        QTest::newRow("escaped bracket and open end")
            << QStringLiteral("[[x] [Line#] [") << QStringLiteral("[x] 1 [") << QStringList();
        // A filled-in value is not scanned again, so the bracketed name inside it stays as text.
        QTest::newRow("values are not read again")
            << QStringLiteral("[Tricky]") << QStringLiteral("[Company] '--%") << QStringList();
    }
    void fillsFields() {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QFETCH(QStringList, unknown);
        // The template is one 50x10 text on a 10 mm detail band, so the single record gives
        // exactly one text on one page.
        const auto layout = PrintTemplate::parse(
            SmallPage + QStringLiteral("[Detail]\nHeight=10\nText=0,0,50,10|") + content +
            QLatin1Char('\n'));
        QVERIFY(layout);
        TemplateData data;
        data.common.set(QStringLiteral("Company"), QStringLiteral("本公司"));
        data.common.set(QStringLiteral("Title"), QStringLiteral("common title"));
        TemplateValues record;
        record.set(QStringLiteral("clientName"), QStringLiteral("甲公司"));
        record.set(QStringLiteral("TITLE"), QStringLiteral("own title"));
        record.set(QStringLiteral("Tricky"), QStringLiteral("[Company] '--%"));
        data.records << record;
        // The renderer is const, so its pages and unknown names are already laid out once it is
        // constructed.
        const TemplateRenderer renderer(*layout, data);
        QCOMPARE(renderer.pages().size(), 1);
        QCOMPARE(textsOf(renderer.pages()[0]), QStringList{expected});
        QCOMPARE(renderer.unknownFields(), unknown);
    }

    void pagesBands_data() {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<QStringList>>("pages");
        const QString header =
            QStringLiteral("[Header]\nHeight=10\nText=0,0,50,10|H[Page#]/[Pages#]\n"
                           "[Footer]\nHeight=10\nText=0,0,50,10|F[Page#]\n");
        // With NewPage=1 each record starts its own page; this row has no header or footer.
        QTest::newRow("every record on its own page")
            << QStringLiteral("[Detail]\nHeight=5\nNewPage=1\nText=0,0,50,5|[Name]\n") << 3
            << QList<QStringList>{
                   {QStringLiteral("r1")}, {QStringLiteral("r2")}, {QStringLiteral("r3")}};
        // The body is 80 mm inside the header and footer. Two 30 mm details take 60 mm; a third
        // would reach 90 mm, so it moves to page 2. [Pages#] already shows the total of 2 on page
        // 1.
        QTest::newRow("bands fill the body, then a new page")
            << header + QStringLiteral("[Detail]\nHeight=30\nText=0,0,50,5|[Name]\n") << 3
            << QList<QStringList>{
                   {QStringLiteral("H1/2"), QStringLiteral("r1"), QStringLiteral("r2"),
                    QStringLiteral("F1")},
                   {QStringLiteral("H2/2"), QStringLiteral("r3"), QStringLiteral("F2")}};
        // Two 40 mm details fill all 80 mm, so the 5 mm summary cannot follow them and gets a page
        // with only the header and footer around it.
        QTest::newRow("summary that does not fit goes on a page of its own")
            << header + QStringLiteral("[Detail]\nHeight=40\nText=0,0,50,5|[Name]\n"
                                       "[Summary]\nHeight=5\nText=0,0,50,5|total\n")
            << 2
            << QList<QStringList>{
                   {QStringLiteral("H1/2"), QStringLiteral("r1"), QStringLiteral("r2"),
                    QStringLiteral("F1")},
                   {QStringLiteral("H2/2"), QStringLiteral("total"), QStringLiteral("F2")}};
        // With no records the detail never prints, yet one page still appears with its header,
        // summary and footer.
        QTest::newRow("no records: one page with header, summary and footer")
            << header + QStringLiteral("[Detail]\nHeight=40\nText=0,0,50,5|[Name]\n"
                                       "[Summary]\nHeight=5\nText=0,0,50,5|total\n")
            << 0
            << QList<QStringList>{
                   {QStringLiteral("H1/1"), QStringLiteral("total"), QStringLiteral("F1")}};
    }
    void pagesBands() {
        QFETCH(QString, bands);
        QFETCH(int, records);
        QFETCH(QList<QStringList>, pages);
        QString error;
        const auto layout = PrintTemplate::parse(SmallPage + bands, &error);
        QVERIFY2(layout, qPrintable(error));
        QStringList names;
        for (int i = 1; i <= records; ++i)
            names << QStringLiteral("r%1").arg(i);
        // The leading "::" reaches the helper, because the int fetched above as records hides it
        // here.
        const TemplateData data = ::records(names);
        const TemplateRenderer renderer(*layout, data);
        QList<QStringList> actual;
        for (const LaidOutPage& page : renderer.pages())
            actual << textsOf(page);
        QCOMPARE(actual, pages);
    }

    void bandsStackDownThePage() {
        const auto layout = PrintTemplate::parse(
            SmallPage + QStringLiteral("[Header]\nHeight=12\n[Detail]\nHeight=7\n"
                                       "Text=1,2,50,5|[Name]\n[Footer]\nHeight=9\n"
                                       "Text=0,0,10,5|f\n"));
        QVERIFY(layout);
        const TemplateData data = records({QStringLiteral("a"), QStringLiteral("b")});
        const TemplateRenderer renderer(*layout, data);
        const QList<PlacedItem>& items = renderer.pages()[0].items;
        QCOMPARE(items.size(), 3);
        // Origins are the band's top-left inside the margins, not the item's own 1,2 offset. The
        // header has no items, so the first placed item is the first detail, just below the 12 mm
        // header.
        QCOMPARE(items[0].origin, QPointF(0, 12));
        // The second detail follows at 12 + 7 = 19.
        QCOMPARE(items[1].origin, QPointF(0, 19));
        QCOMPARE(items[2].origin, QPointF(0, 100 - 9)); // the footer sits on the bottom margin
    }

    // Neither call finds the file. Each says the same titled warning, so two identical texts are
    // recorded, and no PDF is written.
    void missingTemplateIsReported() {
        RecordingPrompt prompt;
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-template.frf"));
        const QString pdf = QDir::temp().filePath(QStringLiteral("no-such-template.pdf"));
        QVERIFY(!TemplatePrint::preview(missing, TemplateData()));
        QVERIFY(!TemplatePrint::writePdf(missing, TemplateData(), pdf));
        QCOMPARE(prompt.texts(), QStringList(2, QStringLiteral("报表模板文件不存在!")));
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Warning);
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("系统提示"));
        QVERIFY(!QFile::exists(pdf));
    }

    void faultyTemplateSaysWhere() {
        QTemporaryDir dir;
        const QString path =
            writeFile(dir.filePath(QStringLiteral("bad.frf")), QStringLiteral("[Page]\nSize=x\n"));
        RecordingPrompt prompt;
        QVERIFY(
            !TemplatePrint::writePdf(path, TemplateData(), dir.filePath(QStringLiteral("o.pdf"))));
        QCOMPARE(prompt.lastText(),
                 QStringLiteral("报表模板文件格式错误!\n第2行: 纸张大小无效: x"));
    }

    // Three records with NewPage=1 give three pages, both in the PDF and in the preview.
    void pdfAndPreviewShowOnePagePerEnvelope() {
        QTemporaryDir dir;
        const QString path = writeFile(
            dir.filePath(QStringLiteral("env.frf")),
            SmallPage + QStringLiteral("[Detail]\nHeight=50\nNewPage=1\nText=0,0,80,10|[Name]\n"));
        const TemplateData data =
            records({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        const QString pdf = dir.filePath(QStringLiteral("env.pdf"));
        QVERIFY(TemplatePrint::writePdf(path, data, pdf));
        QCOMPARE(pdfPageCount(pdf), 3);

        int previewPages = -1;
        // The interceptor runs in place of the modal dialog. updatePreview makes the widget lay
        // out its pages before they are counted, and the return value ends the dialog as accepted.
        const auto previous = ModalRunner::setInterceptor([&previewPages](QDialog& dialog) {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            if (widget) {
                widget->updatePreview();
                previewPages = widget->pageCount();
            }
            return int(QDialog::Accepted);
        });
        QVERIFY(TemplatePrint::preview(path, data));
        // The previous interceptor is put back so later code sees the usual modal behaviour.
        ModalRunner::setInterceptor(previous);
        QCOMPARE(previewPages, 3);
    }

    // A template in the painter's font (no Font line) sets Chinese in a
    // fallback font, which the preview draws lower than the printer measured
    // it: the text shows whole there, as tall as on paper.
    void previewShowsTextsWhole_data() {
        QTest::addColumn<QString>("item");
        QTest::addRow("one line") << QStringLiteral(
            "Text=0,0,100,7,center bold size=16|商品存储进销存表");
        QTest::addRow("wrapped") << QStringLiteral("Text=0,0,20,9,wrap|商品存储进销存表");
    }
    void previewShowsTextsWhole() {
        QFETCH(QString, item);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("title.frf")),
                                       SmallPage + QStringLiteral("[Header]\nHeight=20\n") + item);
        QString error;
        const auto layout = PrintTemplate::load(path, &error);
        QVERIFY2(layout, qPrintable(error));
        const TemplateRenderer renderer(*layout, TemplateData());
        // The shown page and the painted page are both made at a quarter scale, so their heights
        // compare in the same dots.
        constexpr double Scale = 0.25;
        int shown = 0;
        int printed = 0;
        const auto previous = ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto& preview = static_cast<QPrintPreviewDialog&>(dialog);
            const QPrinter& printer = *preview.printer();
            const QImage page = PreviewImage::shownPage(preview, Scale);
            // The shown preview page and the same page painted straight through the renderer are
            // each measured by the height of their ink.
            shown = PreviewImage::inkHeight(page, page.rect());
            printed = PreviewImage::inkHeight(
                PreviewImage::paintedPage(printer, Scale,
                                          [&](QPainter& painter) {
                                              // Dots per millimetre is the printer's resolution
                                              // divided by 25.4, the millimetres in an inch.
                                              renderer.paintPage(painter, 0,
                                                                 printer.resolution() / 25.4);
                                          }),
                page.rect());
            // Returning Rejected dismisses the preview once it has been measured.
            return int(QDialog::Rejected);
        });
        QVERIFY(TemplatePrint::preview(path, TemplateData()));
        ModalRunner::setInterceptor(previous);
        // More than 10 dots of ink shows that the title was painted at all, so the next comparison
        // is not between two blank pages.
        QVERIFY(printed > 10);
        // Two dots of slack allow for rounding between the two paths; anything shorter counts as
        // text cut off in the preview.
        QVERIFY2(
            shown >= printed - 2,
            qPrintable(QStringLiteral("shown %1 dots tall, printed %2").arg(shown).arg(printed)));
    }

    // Loads the envelope template shipped as a resource: its page is 220 by 110 mm, and NewPage
    // gives each of the two records its own page.
    void shippedEnvelopeNamesItsVariables() {
        QString error;
        const auto layout =
            PrintTemplate::load(QStringLiteral(":/resources/DB/MailTo.frf"), &error);
        QVERIFY2(layout, qPrintable(error));
        QVERIFY(layout->detail().newPage);
        const QRectF page = layout->pageLayout().fullRect(QPageLayout::Millimeter);
        QCOMPARE(page.size().toSize(), QSize(220, 110));
        TemplateValues record;
        // Every variable the template uses gets a "<name>-value" text, so any name it uses beyond
        // these would show up in unknownFields.
        for (const char* name :
             {"PageNum", "MailNo", "Address", "ClientName", "ManName", "WorkShip"})
            record.set(QLatin1String(name), QLatin1String(name) + QStringLiteral("-value"));
        TemplateData data;
        data.records << record << record;
        const TemplateRenderer renderer(*layout, data);
        QCOMPARE(renderer.pages().size(), 2);
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(QLatin1Char(','))));
        // Joining the first page's texts lets each value be found wherever the template placed it.
        const QString all = textsOf(renderer.pages()[0]).join(QLatin1Char('|'));
        for (const char* name :
             {"PageNum", "MailNo", "Address", "ClientName", "ManName", "WorkShip"})
            QVERIFY2(all.contains(QLatin1String(name) + QStringLiteral("-value")), name);
    }
};

SALES_TEST_MAIN(TestTemplateRenderer)
#include "tst_templaterenderer.moc"
