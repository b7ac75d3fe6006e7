/*
 * Lays a print template's bands out on pages and paints them. The constructor stacks one detail
 * band per record, and then the summary band, down each page's body, breaking pages where a band
 * would pass the footer. It then places header and footer items on every page and fills each
 * text's fields. paint draws the laid-out pages on any paged device, turning millimetres into
 * dots. The TemplatePrint functions load a template file, warning when it is missing or malformed,
 * and hand a renderer to preview, printing or PDF output.
 */
#include "core/widgets/TemplateRenderer.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Prompt.h"
#include "core/widgets/PagedOutput.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double MillimetresPerInch = 25.4;

} // namespace

TemplateRenderer::TemplateRenderer(const PrintTemplate& layout, const TemplateData& data)
    : m_layout(layout), m_data(data) {
    layOut(data);
}

void TemplateRenderer::layOut(const TemplateData& data) {
    // Every band height and item position is in millimetres; paintPage turns them into the
    // device's dots.
    const QRectF printable = m_layout.pageLayout().paintRect(QPageLayout::Millimeter);
    const TemplateBand& header = m_layout.header();
    const TemplateBand& detail = m_layout.detail();
    const TemplateBand& summary = m_layout.summary();
    const double bodyTop = header.height;
    // The body runs from the header's foot to the footer's top.
    const double bodyBottom = printable.height() - m_layout.footer().height;

    // Bands of the body first; header and footer once the page count is known.
    struct BodyBand {
        const TemplateBand* band;
        double top;
        int record; // -1: none
    };
    // It starts with one page, so a report with no records and no summary still prints one page
    // with header and footer.
    QList<QList<BodyBand>> body(1);
    double top = bodyTop;
    const auto startPage = [&] {
        body.append(QList<BodyBand>());
        top = bodyTop;
    };
    for (int record = 0; record < data.records.size(); ++record) {
        const bool pageHasBody = !body.last().isEmpty();
        // A page breaks only once it already holds a band, so a band taller than the body still
        // goes on a page of its own. Example: body 20 to 270 mm and a detail 50 mm high put
        // records at 20, 70, 120, 170 and 220, and the sixth starts a new page.
        if (pageHasBody && (detail.newPage || top + detail.height > bodyBottom))
            startPage();
        body.last().append({&detail, top, record});
        top += detail.height;
    }
    // The summary follows the last record once, on a new page only when it does not fit below it;
    // with no record, only common values fill its fields.
    if (!summary.isEmpty()) {
        if (!body.last().isEmpty() && top + summary.height > bodyBottom)
            startPage();
        body.last().append({&summary, top, -1});
    }

    m_pages.clear();
    // Field names that nothing supplied are gathered again for each layout.
    m_unknown.clear();
    const int pageCount = int(body.size());
    for (int page = 0; page < pageCount; ++page) {
        LaidOutPage laidOut;
        // Each item takes its band's top as its origin. Only text items get filled text, with
        // 1-based line and page numbers.
        const auto put = [&](const TemplateBand& band, double bandTop, int record) {
            for (const TemplateItem& item : band.items) {
                PlacedItem placed{&item, QPointF(0, bandTop), QString()};
                if (item.kind == TemplateItem::Kind::Text) {
                    const TemplateValues* values = record >= 0 ? &data.records[record] : nullptr;
                    placed.text = fill(item.content, values, record + 1, page + 1, pageCount);
                }
                laidOut.items << placed;
            }
        };
        put(header, 0, -1);
        for (const BodyBand& band : body[page])
            put(*band.band, band.top, band.record);
        // The footer sits at the body's foot on every page, however little the body holds.
        put(m_layout.footer(), bodyBottom, -1);
        m_pages << laidOut;
    }
}

// "[[" prints one bracket, and "[name]" (trimmed, case-insensitive for the three counters) prints
// Page#, Pages# or Line#. Any other name prints the record's own value, else the common value,
// else nothing. A "[" with no "]" after it prints as it is. Example: "Page [Page#] of [Pages#]" on
// the second of three pages gives "Page 2 of 3".
QString TemplateRenderer::fill(const QString& content, const TemplateValues* record, int line,
                               int page, int pageCount) {
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c == QLatin1Char('[') && i + 1 < content.size() && content[i + 1] == QLatin1Char('[')) {
            out += c; // "[[" prints one bracket
            ++i;
            continue;
        }
        const qsizetype close = c == QLatin1Char('[') ? content.indexOf(QLatin1Char(']'), i) : -1;
        if (close < 0) {
            out += c;
            continue;
        }
        const QString name = content.mid(i + 1, close - i - 1).trimmed();
        i = close;
        if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
            out += QString::number(page);
        } else if (name.compare(QLatin1String("Pages#"), Qt::CaseInsensitive) == 0) {
            out += QString::number(pageCount);
        } else if (name.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0) {
            // Header, footer and summary have no record, so Line# prints nothing in them.
            out += record ? QString::number(line) : QString();
        } else if (const auto own = record ? record->value(name) : std::nullopt) {
            out += *own;
        } else if (const auto common = m_data.common.value(name)) {
            out += *common;
        } else if (!m_unknown.contains(name, Qt::CaseInsensitive)) {
            m_unknown << name;
        }
    }
    return out;
}

// Returns 0 when the painter cannot begin on the device, else the number of laid-out pages.
int TemplateRenderer::paint(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // One scale serves both axes: at 1200 dots an inch, a millimetre is about 47.24 dots.
    const double dotsPerMm = device.logicalDpiX() / MillimetresPerInch;
    for (int page = 0; page < m_pages.size(); ++page) {
        // Each page after the first needs a new page from the device; drawing stops when it cannot
        // start one.
        if (page > 0 && !device.newPage())
            break;
        paintPage(painter, page, dotsPerMm);
    }
    painter.end();
    return int(m_pages.size());
}

void TemplateRenderer::paintPage(QPainter& painter, int page, double dotsPerMm) const {
    const auto px = [dotsPerMm](double mm) { return mm * dotsPerMm; };
    // The template's font family, else the painter's own font, at the template's size.
    QFont base = m_layout.fontFamily().isEmpty() ? painter.font() : QFont(m_layout.fontFamily());
    base.setPointSizeF(m_layout.fontSize());
    // Shaped digits after Latin letters become glyphs a PDF reader cannot map
    // back to text ("XS-" of "XS-20261215-0001"): plain glyphs keep the number
    // searchable.
    base.setStyleStrategy(QFont::PreferNoShaping);
    painter.save();
    for (const PlacedItem& placed : m_pages.value(page).items) {
        const TemplateItem& item = *placed.item;
        QPen pen(Qt::black);
        // The pen is at least one dot wide, so a line of width 0 still shows.
        pen.setWidthF(std::max(1.0, px(item.penWidth)));
        painter.setPen(pen);
        if (item.kind == TemplateItem::Kind::Line) {
            const QLineF line = item.line.translated(placed.origin);
            painter.drawLine(QLineF(px(line.x1()), px(line.y1()), px(line.x2()), px(line.y2())));
            continue;
        }
        const QRectF box = item.rect.translated(placed.origin);
        const QRectF target(px(box.x()), px(box.y()), px(box.width()), px(box.height()));
        QFont font = base;
        // An item's own point size, when above 0, overrides the template's.
        if (item.pointSize > 0)
            font.setPointSizeF(item.pointSize);
        font.setBold(item.bold);
        font.setItalic(item.italic);
        painter.setFont(font);
        if (item.frame)
            painter.drawRect(target);
        const int flags = int(item.alignment) | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // The box cuts its text at its sides, and half a line below and above
        // it: the print preview draws Chinese of a fallback font (a template in
        // a font without it) about a fifth of a line lower than the printer
        // measured it, and a cut at the box's foot lost those glyphs' feet.
        const double half = QFontMetricsF(font, painter.device()).height() / 2;
        painter.save();
        // The clip stays inside this save and restore, so it cuts this text only and not the next
        // item.
        painter.setClipRect(target.adjusted(0, -half, 0, half), Qt::IntersectClip);
        painter.drawText(target, flags | Qt::TextDontClip, placed.text);
        painter.restore();
    }
    painter.restore();
}

namespace TemplatePrint {

QString templatePath(const QString& fileName) {
    // The file name is joined to the application folder and "DB/" as it stands.
    return AppFolder() + QStringLiteral("DB/") + fileName;
}

std::optional<PrintTemplate> loadTemplate(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        Prompt::warning(QStringLiteral("报表模板文件不存在!"));
        return std::nullopt;
    }
    QString error;
    auto layout = PrintTemplate::load(path, &error);
    // A file that fails to load warns with the loader's error; either failure gives no template.
    if (!layout)
        Prompt::warning(QStringLiteral("报表模板文件格式错误!\n") + error);
    return layout;
}

bool preview(const QString& path, const TemplateData& data, QWidget* parent) {
    const auto layout = loadTemplate(path);
    if (!layout)
        return false;
    const TemplateRenderer renderer(*layout, data);
    // The callback refers to this local renderer, so it can be used only until preview returns.
    // The output takes the template file's name without its last extension.
    PagedOutput::preview(
        layout->pageLayout(),
        [&renderer](QPagedPaintDevice& device) { return renderer.paint(device); }, parent,
        QFileInfo(path).completeBaseName());
    return true;
}

bool print(const QString& path, const TemplateData& data) {
    const auto layout = loadTemplate(path);
    if (!layout)
        return false;
    const TemplateRenderer renderer(*layout, data);
    // False when the template cannot be loaded, else what the printing reports.
    return PagedOutput::print(
        layout->pageLayout(),
        [&renderer](QPagedPaintDevice& device) { return renderer.paint(device); },
        QFileInfo(path).completeBaseName());
}

bool writePdf(const QString& path, const TemplateData& data, const QString& pdfPath) {
    const auto layout = loadTemplate(path);
    if (!layout)
        return false;
    const TemplateRenderer renderer(*layout, data);
    // The PDF goes to `pdfPath` with the template's page layout; false when the template cannot be
    // loaded.
    return PagedOutput::writePdf(
        pdfPath, layout->pageLayout(),
        [&renderer](QPagedPaintDevice& device) { return renderer.paint(device); });
}

} // namespace TemplatePrint
