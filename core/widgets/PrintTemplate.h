#pragma once

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <optional>

// A printed document's layout, read from a template file of the data folder's
// DB/ folder. The format is described in PrintTemplate.md beside this header:
// a page set-up, a header and a footer on every page, one detail band per
// record and a summary after the last one, each band holding texts with
// [Variable] fields and lines. Sizes are millimetres.

// One text or line of a band, placed relative to the band's top left corner.
struct TemplateItem {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    QRectF rect;           // Text: the box the text is drawn in
    QLineF line;           // Line: from, to
    double penWidth = 0.2; // Line, and the frame of a framed text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double pointSize = 0; // 0: the page's font size
    bool bold = false;
    bool italic = false;
    bool frame = false;
    bool wrap = false;
    QString content; // literal text with [Variable] fields
};

struct TemplateBand {
    double height = 0;
    bool newPage = false; // Detail only: every record on a page of its own
    QList<TemplateItem> items;
    bool isEmpty() const { return height <= 0 && items.isEmpty(); }
};

class PrintTemplate {
public:
    // Reads a template; on failure answers nothing and says why in `error`
    // (the line number and what is wrong with it).
    static std::optional<PrintTemplate> parse(const QString& text, QString* error = nullptr);
    static std::optional<PrintTemplate> load(const QString& path, QString* error = nullptr);

    QPageLayout pageLayout() const;
    QString fontFamily() const { return m_fontFamily; }
    double fontSize() const { return m_fontSize; }

    const TemplateBand& header() const { return m_header; }
    const TemplateBand& detail() const { return m_detail; }
    const TemplateBand& summary() const { return m_summary; }
    const TemplateBand& footer() const { return m_footer; }

private:
    QSizeF m_pageSize{210, 297};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    QString m_fontFamily;
    double m_fontSize = 10;
    TemplateBand m_header;
    TemplateBand m_detail;
    TemplateBand m_summary;
    TemplateBand m_footer;

    friend class PrintTemplateReader;
};

// Values of the variables a template names; names compare without regard to case.
class TemplateValues {
public:
    void set(const QString& name, const QString& value);
    std::optional<QString> value(const QString& name) const;
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QHash<QString, QString> m_values; // keyed by the name in lower case
};

// What a document prints: variables common to every band, and one set of
// values per record (a detail band each). A record's value wins over a common one.
struct TemplateData {
    TemplateValues common;
    QList<TemplateValues> records;
};
