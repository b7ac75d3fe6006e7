#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEngine>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using TestRows::S;

// A small list with a raw value and a shown text per cell, like the lists of
// the program: column 1 holds amounts shown in a mask, column 3 is hidden.
class ListModel : public QAbstractTableModel {
public:
    struct Cell {
        QVariant raw;
        QString shown;
    };
    QStringList captions;
    QList<QList<Cell>> rows;
    QHash<int, QString> masks;

    int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return int(captions.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        const Cell& cell = rows[index.row()][index.column()];
        if (role == Qt::DisplayRole)
            return cell.shown;
        if (role == Qt::EditRole)
            return cell.raw;
        if (role == GridRole::NumberMask && masks.contains(index.column()))
            return masks.value(index.column());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        return {};
    }
};

const QString Long255 = QString(255, QChar(0x4E2D));

void fill(ListModel& model) {
    model.captions = {S("名称"), S("金额"), S("结清"), S("隐藏")};
    model.masks.insert(1, S("￥,0.00;-￥,0.00"));
    model.rows = {
        {{S("螺丝"), S("螺丝")}, {S("1234.5"), S("￥1,234.50")}, {1, S(" √")}, {1, S("x")}},
        {{S("'; DROP TABLE x; --"), S("'; DROP TABLE x; --")},
         {-2.25, S("-￥2.25")},
         {0, QString()},
         {2, S("y")}},
        {{S("100% \"引号\" =1+1"), S("100% \"引号\" =1+1")},
         {QVariant(), QString()},
         {-1, S(" √")},
         {3, S("z")}},
        {{Long255, Long255}, {S("0"), S("￥0.00")}, {7, S("7")}, {4, S("w")}},
    };
}

// Reads a workbook back with openpyxl: every row as a list of cell values
// (numbers as numbers) and the number format of the cells of column C.
QJsonArray readBack(const QString& path, QString* formats = nullptr) {
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "rows = [[c.value for c in r] for r in ws.iter_rows()]\n"
        "fmt = [ws.cell(row=i, column=3).number_format for i in range(2, ws.max_row + 1)]\n"
        "print(json.dumps({'rows': rows, 'fmt': fmt, 'title': ws.title}))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(30000))
        return {};
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (formats)
        *formats = result.value(QStringLiteral("fmt")).toArray().first().toString();
    return result.value(QStringLiteral("rows")).toArray();
}

// A paint device that keeps the texts drawn on each page with their place.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        int page;
        QString text;
        QPointF at;
        double width = 0;
        double size = 0; // points
    };
    QList<Text> texts;
    int page = 0;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.append({page, item.text(), p, item.width(), item.font().pointSizeF()});
    }
    void drawRects(const QRectF*, int) override {}
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }
};

// The strings as drawn: the pieces Qt hands the engine (one per script run)
// joined again where one goes on from where the last ended on its line.
QList<RecordingEngine::Text> drawnStrings(const QList<RecordingEngine::Text>& pieces) {
    QList<RecordingEngine::Text> strings;
    for (const RecordingEngine::Text& piece : pieces) {
        if (!strings.isEmpty()) {
            RecordingEngine::Text& last = strings.last();
            if (last.page == piece.page && qAbs(last.at.y() - piece.at.y()) < 0.5 &&
                qAbs(last.at.x() + last.width - piece.at.x()) < 0.5) {
                last.text += piece.text;
                last.width += piece.width;
                continue;
            }
        }
        strings << piece;
    }
    return strings;
}

// A receivables ledger's eight columns, their screen widths, and three rows;
// the first row's client name is `name`.
void fillLedger(ListModel& model, QTableView& grid, const QString& name) {
    model.captions = {S("时间"),   S("客户编号"), S("客户名称"), S("摘要"),
                      S("单据号"), S("应收款"),   S("收款"),     S("期末结余")};
    auto row = [](const QString& day, const QString& code, const QString& client,
                  const QString& summary, const QString& no, const QString& debit,
                  const QString& credit, const QString& balance) {
        QList<ListModel::Cell> cells;
        for (const QString& text : {day, code, client, summary, no, debit, credit, balance})
            cells.append({text, text});
        return cells;
    };
    model.rows = {
        row(S("2024-03-01"), QString(), name, S("『期初金额』"), QString(), S("￥800.00"),
            QString(), S("￥800.00")),
        row(S("2024-03-03"), S("C21"), S("华东商贸"), S("销售开单"), S("XS-20240303-0001"),
            S("￥123,456.78"), QString(), S("￥124,256.78")),
        row(S("2024-03-10"), S("C22"), S("南方零售"), S("收款"), S("SK-20240310-0001"), QString(),
            S("￥200.00"), S("￥124,056.78")),
    };
    grid.setModel(&model);
    const int widths[] = {80, 70, 120, 120, 120, 120, 120, 120};
    for (int c = 0; c < 8; ++c)
        grid.setColumnWidth(c, widths[c]);
}

const QStringList EightClients = {
    S("华东商贸有限公司"), S("南方零售有限公司"), S("北方五金贸易公司"),   S("西部建材批发公司"),
    S("东海电子科技公司"), S("中原机械制造公司"), S("江南纺织进出口公司"), S("岭南食品配送公司")};

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void renderings_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("check 1") << "check" << QVariant(1) << S(" √");
        QTest::newRow("check -1") << "check" << QVariant(-1) << S(" √");
        QTest::newRow("check 0") << "check" << QVariant(0) << QString();
        QTest::newRow("check other") << "check" << QVariant(2) << S("2");
        QTest::newRow("check null") << "check" << QVariant() << QString();
        QTest::newRow("star 1") << "star" << QVariant(1) << S(" ★ ");
        QTest::newRow("star -1 as stored") << "star" << QVariant(-1) << S("-1");
        QTest::newRow("code at position") << "code" << QVariant(1) << S("转帐支票");
        QTest::newRow("code -1 is cash") << "code" << QVariant(-1) << S("现金");
        QTest::newRow("code beyond the list") << "code" << QVariant(7) << S("7");
        QTest::newRow("code not a number") << "code" << QVariant(S("x")) << S("x");
        QTest::newRow("named") << "named" << QVariant(1) << S("现款");
        QTest::newRow("named other") << "named" << QVariant(5) << S("POS");
        QTest::newRow("percent") << "percent" << QVariant(S("0.1700")) << S("17%");
    }
    void renderings() {
        QFETCH(QString, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QString text;
        if (kind == QLatin1String("check"))
            text = ColumnText::check(stored);
        else if (kind == QLatin1String("star"))
            text = ColumnText::star(stored);
        else if (kind == QLatin1String("code"))
            text = ColumnText::codeEntry(stored, {S("现金"), S("转帐支票")}, S("现金"));
        else if (kind == QLatin1String("named"))
            text = ColumnText::named(stored, {{S("0"), S("赊销")}, {S("1"), S("现款")}}, S("POS"));
        else
            text = ColumnText::percent(stored);
        QCOMPARE(text, shown);
    }

    void excelFormats_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("excel");
        QTest::newRow("yuan") << S("￥,0.00;-￥,0.00") << S("\"￥\"#,##0.00;-\"￥\"#,##0.00");
        QTest::newRow("plain four places") << S("0.0000") << S("0.0000");
        QTest::newRow("grouped whole") << S(",0;-,0") << S("#,##0;-#,##0");
        QTest::newRow("quoted text") << S("#,##0.00\"元\"") << S("#,##0.00\"元\"");
        QTest::newRow("none") << QString() << S("General");
    }
    void excelFormats() {
        QFETCH(QString, mask);
        QFETCH(QString, excel);
        QCOMPARE(GridExporter::excelFormat(mask), excel);
    }

    // Visible columns in view order under their captions, shown texts (√,
    // hostile texts verbatim), amounts as numbers in their format, footer last.
    void writesWhatTheGridShows() {
        ListModel model;
        fill(model);
        FooterGrid grid;
        grid.setModel(&model);
        grid.setColumnHidden(3, true);
        grid.horizontalHeader()->moveSection(2, 0); // "结清" dragged to the front
        grid.setSummary(0, ColumnSummary::count(S("记录为: ")));
        grid.setSummary(1, ColumnSummary::fixed(S("￥1,232.25")));
        QTemporaryDir dir;
        const QString path = dir.filePath(S("列表.xlsx"));
        QString error;
        QVERIFY2(GridExporter::write(grid, path, S("入库流水账"), &error), qPrintable(error));
        QString format;
        const QJsonArray rows = readBack(path, &format);
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].toArray(), (QJsonArray{S("结清"), S("名称"), S("金额")}));
        QCOMPARE(rows[1].toArray(), (QJsonArray{S(" √"), S("螺丝"), 1234.5}));
        QCOMPARE(rows[2].toArray(), (QJsonArray{QJsonValue(), S("'; DROP TABLE x; --"), -2.25}));
        QCOMPARE(rows[3].toArray(), (QJsonArray{S(" √"), S("100% \"引号\" =1+1"), QJsonValue()}));
        QCOMPARE(rows[4].toArray(), (QJsonArray{S("7"), Long255, 0}));
        // A footer's sum is a number in its shown format; a count with its words is text.
        QCOMPARE(rows[5].toArray(), (QJsonArray{QJsonValue(), S("记录为: 4"), 1232.25}));
        QCOMPARE(format, S("\"￥\"#,##0.00;-\"￥\"#,##0.00"));
    }

    // A cell showing a date is a date cell whichever form the backend handed
    // the date back in; text that only looks like one stays text.
    void datesAreDateCells_data() {
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("cell"); // what the sheet holds: date:..., or the text
        QTest::newRow("stored text, midnight") << QVariant(S("2026-12-15 00:00:00"))
                                               << S("2026-12-15") << S("date:2026-12-15T00:00:00");
        QTest::newRow("date-time value")
            << QVariant(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5))) << S("2026-12-15 09:30:05")
            << S("date:2026-12-15T09:30:05");
        QTest::newRow("date value")
            << QVariant(QDate(2024, 2, 29)) << S("2024-02-29") << S("date:2024-02-29T00:00:00");
        QTest::newRow("date text")
            << QVariant(S("2026-12-16")) << S("2026-12-16") << S("date:2026-12-16T00:00:00");
        QTest::newRow("date-time text")
            << QVariant(S("2026-12-16 08:15:00")) << S("2026-12-16 08:15:00")
            << S("date:2026-12-16T08:15:00");
        QTest::newRow("date text that is no date")
            << QVariant(S("2026-02-30")) << S("2026-02-30") << S("2026-02-30");
        QTest::newRow("shown as something else")
            << QVariant(S("2026-12-15 00:00:00")) << S("十二月") << S("十二月");
        QTest::newRow("not a date") << QVariant(S("2026-13-45 00:00:00"))
                                    << S("2026-13-45 00:00:00") << S("2026-13-45 00:00:00");
    }
    void datesAreDateCells() {
        QFETCH(QVariant, raw);
        QFETCH(QString, shown);
        QFETCH(QString, cell);
        ListModel model;
        model.captions = {S("日期")};
        model.rows = {{{raw, shown}}};
        QTableView grid;
        grid.setModel(&model);
        QTemporaryDir dir;
        const QString path = dir.filePath(S("日期.xlsx"));
        QVERIFY(GridExporter::write(grid, path, QString()));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, openpyxl\n"
                                     "c = openpyxl.load_workbook(sys.argv[1]).active['A2']\n"
                                     "v = c.value\n"
                                     "print(('date:' + v.isoformat()) if c.is_date else v, "
                                     "end='')\n"),
                      path});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()), cell);
    }

    // Whether a column holds dates is decided from its first cells; a note
    // column that starts with a date-like text keeps its later notes as text,
    // and a date column that starts with a label still writes its dates.
    void columnKindFollowsEachCell() {
        ListModel model;
        model.captions = {S("备注"), S("日期")};
        const QString stamp = S("2026-12-15 00:00:00");
        model.rows = {{{stamp, S("2026-12-15")}, {S("期初结存"), S("期初结存")}}};
        for (int i = 0; i < 10; ++i)
            model.rows.append({{S("备注%1").arg(i), S("备注%1").arg(i)}, {stamp, S("2026-12-15")}});
        model.rows.append(
            {{stamp, S("2026-12-15")}, {S("2026-12-16 08:00:00"), S("2026-12-16 08:00:00")}});
        QTableView grid;
        grid.setModel(&model);
        QTemporaryDir dir;
        const QString path = dir.filePath(S("混合.xlsx"));
        QVERIFY(GridExporter::write(grid, path, QString()));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                     "for r in ws.iter_rows(min_row=2):\n"
                                     "    print('|'.join(('date:' + c.value.isoformat()) if "
                                     "c.is_date else str(c.value) for c in r))\n"),
                      path});
        QVERIFY(python.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines[0], S("date:2026-12-15T00:00:00|期初结存"));
        QCOMPARE(lines[1], S("备注0|date:2026-12-15T00:00:00"));
        QCOMPARE(lines[10], S("备注9|date:2026-12-15T00:00:00"));
        QCOMPARE(lines[11], S("date:2026-12-15T00:00:00|date:2026-12-16T08:00:00"));
    }

    void emptyGridWritesCaptionsOnly() {
        ListModel model;
        model.captions = {S("名称")};
        QTableView grid;
        grid.setModel(&model);
        QTemporaryDir dir;
        const QString path = dir.filePath(S("空.xlsx"));
        QVERIFY(GridExporter::write(grid, path, QString()));
        const QJsonArray rows = readBack(path);
        QCOMPARE(rows.size(), 1);
    }

    void defaultPathIsCaptionAndDay() {
        const QString path = GridExporter::defaultPath(S("销售流水账"), QDate(2026, 3, 9));
        QVERIFY(path.endsWith(S("xls/销售流水账20260309.xlsx")));
        QVERIFY(QDir(QFileInfo(path).path()).exists());
    }

    // A text longer than its column wraps within its cell, the row growing,
    // and leaves the rest of the grid at its own size: every column's short
    // values (dates, amounts, document numbers) stay whole on one line, a
    // list's names each whole; a page header wider than the page wraps,
    // centred, no smaller than the grid. Nothing is drawn past the page: what
    // a page cannot hold (more than three header lines, a cell taller than
    // the page) ends in "…".
    void longTextsWrapWithinThePage_data() {
        QTest::addColumn<QStringList>("headerNames"); // the list the page header starts with
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("whole"); // texts each drawn on one line
        QTest::addColumn<int>("nameShown");     // 0 on one line, 1 wrapped, 2 cut
        const QString names = EightClients.join(QLatin1Char(','));
        QStringList hundreds;
        for (int i = 0; i < 300; ++i)
            hundreds << S("华联超市%1").arg(i);
        QTest::newRow("short texts only")
            << QStringList() << S("华东商贸") << QStringList{S("华东商贸")} << 0;
        QTest::newRow("eight names in one cell") << QStringList() << names << EightClients << 1;
        QTest::newRow("a long text without breaks")
            << QStringList() << Long255 << QStringList{} << 1;
        QTest::newRow("a long word of letters")
            << QStringList() << QString(150, QLatin1Char('W')) << QStringList{} << 1;
        QTest::newRow("a page header wider than the page")
            << EightClients << S("华东商贸")
            << QStringList{EightClients.first(), EightClients.last() + S("应收明细帐")} << 0;
        QTest::newRow("names past a page") << hundreds << hundreds.join(QLatin1Char(','))
                                           << QStringList{hundreds.first(), hundreds[1]} << 2;
    }
    void longTextsWrapWithinThePage() {
        QFETCH(QStringList, headerNames);
        QFETCH(QString, name);
        QFETCH(QStringList, whole);
        QFETCH(int, nameShown);
        ListModel model;
        QTableView grid;
        fillLedger(model, grid, name);
        const QString title = S("起始日期: 2024-03-01 终止日期： 2024-03-31");
        GridPrinter printer(grid, {title, QString()});
        const QString reportName = S("应收明细帐 ");
        printer.setPageHeader(headerNames, reportName);
        RecordingDevice device;
        QPainter painter(&device);
        const double size = painter.font().pointSizeF();
        QVERIFY(size > 0);
        const int pages = printer.paint(painter, QSizeF(600, 450), [&device] {
            ++device.engine.page;
            return true;
        });
        painter.end();
        QCOMPARE(pages == 1, nameShown != 2);
        const QList<RecordingEngine::Text> drawn = drawnStrings(device.engine.texts);
        QStringList shown;
        for (const RecordingEngine::Text& text : drawn) {
            shown << text.text;
            QVERIFY2(
                text.at.x() >= 0 && text.at.x() + text.width <= 800.5 && text.at.y() > 0 &&
                    text.at.y() <= 600,
                qPrintable(text.text +
                           S(" at %1 + %2, %3").arg(text.at.x()).arg(text.width).arg(text.at.y())));
        }
        const QString all = shown.join(QString());
        // The page header above the title: centred, the grid's size at
        // least, whole in reading order or its names cut after three lines,
        // saying how many are left out, the report's name whole.
        const qsizetype titleAt = shown.indexOf(title);
        QVERIFY2(titleAt > 0, qPrintable(shown.join(QLatin1Char('|'))));
        const QString headerShown = shown.mid(0, titleAt).join(QString()).remove(QLatin1Char(' '));
        if (nameShown == 2) {
            QCOMPARE(titleAt, 3);
            static const QRegularExpression cut(S("^(.*)…等(\\d+)个未列出应收明细帐$"));
            const QRegularExpressionMatch m = cut.match(headerShown);
            QVERIFY2(m.hasMatch(), qPrintable(headerShown));
            const QStringList listed = m.captured(1).split(QLatin1Char(','));
            QCOMPARE(listed, headerNames.mid(0, listed.size()));
            QCOMPARE(listed.size() + m.captured(2).toInt(), 300);
        } else {
            QCOMPARE(
                headerShown,
                QString(headerNames.join(QLatin1Char(',')) + reportName).remove(QLatin1Char(' ')));
        }
        for (qsizetype i = 0; i < titleAt; ++i) {
            QVERIFY2(qAbs(drawn[i].at.x() + drawn[i].width / 2 - 400) < 2, qPrintable(shown[i]));
            QVERIFY2(drawn[i].size >= size, qPrintable(QString::number(drawn[i].size)));
        }
        // The grid at the page's font, its short values whole.
        for (qsizetype i = shown.indexOf(S("时间")); i < drawn.size(); ++i)
            QVERIFY2(qAbs(drawn[i].size - size) < 0.01,
                     qPrintable(shown[i] + S(" at %1 pt").arg(drawn[i].size)));
        for (const QString& value :
             {S("2024-03-01"), S("XS-20240303-0001"), S("SK-20240310-0001"), S("￥123,456.78"),
              S("￥124,256.78"), S("『期初金额』"), S("期末结余")})
            QVERIFY2(shown.contains(value), qPrintable(value));
        // The first row on the first page, cut or not.
        QCOMPARE(drawn[shown.indexOf(S("2024-03-01"))].page, 0);
        for (const QString& text : whole)
            QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                                 [&text](const QString& s) { return s.contains(text); }),
                     qPrintable(text + S(" not whole in ") + shown.join(QLatin1Char('|'))));
        // The long name in reading order, on one line, on several or cut.
        QCOMPARE(shown.contains(name), nameShown == 0);
        QCOMPARE(all.contains(name), nameShown != 2);
        const QStringList gridShown = shown.mid(titleAt);
        QCOMPARE(std::any_of(gridShown.cbegin(), gridShown.cend(),
                             [](const QString& s) { return s.endsWith(S("…")); }),
                 nameShown == 2);
    }

    // Columns cut narrow on screen still print each value whole, apart from
    // its neighbours and at the page's font: a column takes what its widest
    // value needs, not its share of the screen's widths.
    void narrowScreenColumnsPrintWholeValues() {
        ListModel model;
        QTableView grid;
        fillLedger(model, grid, S("华东商贸"));
        for (int c = 0; c < 8; ++c)
            grid.setColumnWidth(c, c == 3 ? 300 : 24);
        GridPrinter printer(grid, {});
        RecordingDevice device;
        QPainter painter(&device);
        const double size = painter.font().pointSizeF();
        QCOMPARE(printer.paint(painter, QSizeF(600, 450), [] { return true; }), 1);
        painter.end();
        QList<RecordingEngine::Text> drawn = drawnStrings(device.engine.texts);
        std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
            return qAbs(a.at.y() - b.at.y()) >= 0.5 ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        QStringList shown;
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            shown << drawn[i].text;
            QVERIFY2(qAbs(drawn[i].size - size) < 0.01, qPrintable(drawn[i].text));
            if (i + 1 < drawn.size() && qAbs(drawn[i + 1].at.y() - drawn[i].at.y()) < 0.5)
                QVERIFY2(drawn[i].at.x() + drawn[i].width <= drawn[i + 1].at.x() + 0.5,
                         qPrintable(drawn[i].text + S(" runs into ") + drawn[i + 1].text));
        }
        for (const QString& value : {S("2024-03-03"), S("C21"), S("XS-20240303-0001"),
                                     S("￥123,456.78"), S("￥124,256.78"), S("期末结余")})
            QVERIFY2(shown.contains(value), qPrintable(value));
    }

    // On a page too narrow for the grid at the page's font, one long name
    // wraps within its column: the grid prints at the size it has without it.
    void aLongNameOnAFullPageLeavesTheSize() {
        auto printedSize = [](const QString& name) {
            ListModel model;
            model.captions = {S("名称")};
            for (int c = 0; c < 16; ++c)
                model.captions << S("金额%1").arg(c);
            for (const QString& first : {S("螺丝钉"), name}) {
                QList<ListModel::Cell> cells{{first, first}};
                for (int c = 0; c < 16; ++c)
                    cells.append({S("12345.67"), S("12345.67")});
                model.rows.append(cells);
            }
            QTableView grid;
            grid.setModel(&model);
            GridPrinter printer(grid, {});
            RecordingDevice device;
            QPainter painter(&device);
            printer.paint(painter, QSizeF(600, 450), [] { return true; });
            painter.end();
            double size = 0;
            for (const RecordingEngine::Text& text : device.engine.texts)
                if (text.text == S("12345.67"))
                    size = text.size;
            return size;
        };
        const double plain = printedSize(S("螺母"));
        QVERIFY(plain > 0);
        QCOMPARE(printedSize(S("特种不锈钢内六角圆柱头螺钉带弹簧垫圈与平垫圈组合件")), plain);
    }

    // A row that does not fit below the first page's titles, but fits on a
    // page of its own, starts the next page whole instead of running past
    // the first page's bottom.
    void aRowPastTheTitlesStartsTheNextPage() {
        ListModel model;
        model.captions = {S("名称"), S("金额")};
        const QString name = QString(1500, QChar(0x4E2D));
        model.rows = {{{name, name}, {S("12.50"), S("12.50")}}};
        QTableView grid;
        grid.setModel(&model);
        QStringList titles;
        for (int i = 0; i < 20; ++i)
            titles << S("标题%1").arg(i);
        GridPrinter printer(grid, titles);
        RecordingDevice device;
        QPainter painter(&device);
        const int pages = printer.paint(painter, QSizeF(600, 450), [&device] {
            ++device.engine.page;
            return true;
        });
        painter.end();
        const QList<RecordingEngine::Text> drawn = drawnStrings(device.engine.texts);
        QString rowText;
        for (const RecordingEngine::Text& text : drawn) {
            QVERIFY2(text.at.y() <= 600, qPrintable(text.text + S(" at %1").arg(text.at.y())));
            if (text.text.startsWith(S("标题")))
                QCOMPARE(text.page, 0);
            if (text.text == S("12.50") || text.text.startsWith(QChar(0x4E2D))) {
                QCOMPARE(text.page, 1);
                if (text.text != S("12.50"))
                    rowText += text.text;
            }
        }
        // Whole, on the second page under its own column headers.
        QCOMPARE(rowText, name);
        QCOMPARE(pages, 2);
        QVERIFY(std::any_of(drawn.cbegin(), drawn.cend(), [](const RecordingEngine::Text& t) {
            return t.page == 1 && t.text == S("名称");
        }));
    }

    // Every page carries the caption centred at its top; the footer row
    // follows the last row; the rows go over several pages.
    void printedPagesCarryCaptionAndFooter() {
        ListModel model;
        model.captions = {S("名称"), S("金额")};
        for (int i = 0; i < 60; ++i)
            model.rows.append({{i, QStringLiteral("row%1").arg(i)}, {i, QString::number(i)}});
        FooterGrid grid;
        grid.setModel(&model);
        grid.setSummary(1, ColumnSummary::fixed(S("1770.00")));
        GridPrinter printer(grid, {});
        printer.setPageHeader(S("入库流水账"));
        RecordingDevice device;
        QPainter painter(&device);
        const int pages = printer.paint(painter, QSizeF(600, 450), [&device] {
            ++device.engine.page;
            return true;
        });
        painter.end();
        QVERIFY(pages > 1);
        QCOMPARE(device.engine.page + 1, pages);
        for (int page = 0; page < pages; ++page) {
            const auto caption =
                std::find_if(device.engine.texts.cbegin(), device.engine.texts.cend(),
                             [page](const RecordingEngine::Text& t) {
                                 return t.page == page && t.text == S("入库流水账");
                             });
            QVERIFY2(caption != device.engine.texts.cend(), qPrintable(QString::number(page)));
            // Centred on the 800-wide page.
            QVERIFY(caption->at.x() > 200 && caption->at.x() < 400);
        }
        const RecordingEngine::Text& last = device.engine.texts.last();
        QCOMPARE(last.text, S("1770.00"));
        QCOMPARE(last.page, pages - 1);
        const bool lastRowPrinted = std::any_of(
            device.engine.texts.cbegin(), device.engine.texts.cend(),
            [](const RecordingEngine::Text& t) { return t.text == QStringLiteral("row59"); });
        QVERIFY(lastRowPrinted);
    }
};

SALES_TEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
