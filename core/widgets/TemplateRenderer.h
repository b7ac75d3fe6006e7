#pragma once

#include "core/widgets/PrintTemplate.h"

#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class QWidget;

// One item of a laid-out page: where it goes on the page (millimetres from the
// top left corner of the printable area) and, for a text, its fields filled in.
struct PlacedItem {
    const TemplateItem* item = nullptr;
    QPointF origin; // top left of the item's band on the page
    QString text;   // Text items only
};

struct LaidOutPage {
    QList<PlacedItem> items;
};

// Lays a template out on pages for a document's data and paints the pages.
// The header and footer go on every page, a detail band per record below one
// another (a new page when the next does not fit, or for every record when the
// band says NewPage=1), the summary after the last record. A field names a
// variable without regard to case; a record's value wins over a common one;
// [Page#] is the page number, [Pages#] the page count, [Line#] the record's
// number from 1. A field naming no variable prints empty and is reported by
// unknownFields().
class TemplateRenderer {
public:
    TemplateRenderer(const PrintTemplate& layout, const TemplateData& data);

    const QList<LaidOutPage>& pages() const { return m_pages; }
    // Field names that no variable answered, each once, in the order met.
    const QStringList& unknownFields() const { return m_unknown; }

    // Paints every page on a device whose page layout is the template's;
    // answers the number of pages painted, 0 when the device refused.
    int paint(QPagedPaintDevice& device) const;
    // Paints one page (from 0) on a painter whose origin is the printable
    // area's top left corner; fonts follow the painter's device resolution.
    void paintPage(QPainter& painter, int page, double dotsPerMm) const;

private:
    void layOut(const TemplateData& data);
    QString fill(const QString& content, const TemplateValues* record, int line, int page,
                 int pageCount);

    const PrintTemplate& m_layout;
    const TemplateData& m_data;
    QList<LaidOutPage> m_pages;
    QStringList m_unknown;
};

// Printing a document from a template file of the data folder. A template that
// is missing says "报表模板文件不存在!" (a warning titled "系统提示"); one that
// cannot be read says "报表模板文件格式错误!" with the line at fault. Each call
// answers whether the document was produced.
namespace TemplatePrint {

// The full path of a template in the data folder's DB/ folder ("MailTo.frf").
QString templatePath(const QString& fileName);

// Loads the template, saying what is wrong when it cannot.
std::optional<PrintTemplate> loadTemplate(const QString& path);

// The print preview (through the modal runner), like the grids'.
bool preview(const QString& path, const TemplateData& data, QWidget* parent = nullptr);
// Prints on the default printer (without one, into a PDF file the user
// names); callers check PrinterReady() first.
bool print(const QString& path, const TemplateData& data);
// Writes the document as a PDF file.
bool writePdf(const QString& path, const TemplateData& data, const QString& pdfPath);

} // namespace TemplatePrint
