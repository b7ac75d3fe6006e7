/*
 * Turns a line-based template text into a PrintTemplate. Bracketed section lines choose the page
 * set-up or one of four bands, and name=value lines under them set the page size, orientation,
 * margins and font, or add heights, text boxes and lines to the current band. A reader object
 * carries the current section and band from one line to the next, so each line is read against the
 * last section header above it. The first bad line stops reading and reports its line number, and
 * parse and load then return nothing. The file also turns the stored size and orientation into a
 * QPageLayout and keeps template values keyed in lower case.
 */
#include "core/widgets/PrintTemplate.h"

#include <QFile>
#include <QPageSize>
#include <QStringConverter>

namespace {

// Accepts zero and any positive number, ignoring surrounding blanks; "-1", "abc" and an empty
// string all give nullopt.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= 0 ? std::optional<double>(value) : std::nullopt;
}

// "a,b,c" into exactly `count` non-negative numbers.
std::optional<QList<double>> numbers(const QString& text, int count) {
    // The part count must match exactly: with a count of 4, "1,2,3" fails, and an empty text
    // splits into one empty part that fails as a number.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QString& part : parts) {
        const auto value = number(part);
        if (!value)
            return std::nullopt;
        values << *value;
    }
    return values;
}

// Named sizes match without regard to case and come back in millimetres. Any other text must be
// "WxH": "100x150" gives 100 by 150 mm, and a side under 10 is refused.
std::optional<QSizeF> pageSize(const QString& text) {
    const QString name = text.trimmed();
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } named[] = {{"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
                 {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"DL", QPageSize::DLE}};
    for (const auto& entry : named)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return QPageSize::size(entry.id, QPageSize::Millimeter);
    // Lower-casing first lets "100X150" split as well.
    const QStringList parts = name.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto width = number(parts[0]);
    const auto height = number(parts[1]);
    if (!width || !height || *width < 10 || *height < 10)
        return std::nullopt;
    return QSizeF(*width, *height);
}

} // namespace

// Reads the template line by line; the first fault ends it with its line number.
class PrintTemplateReader {
public:
    explicit PrintTemplateReader(PrintTemplate& target) : m_target(target) {}

    // Blank lines and lines starting with ';' or '#' are skipped, but i still counts them, so the
    // reported i + 1 matches the line in the file. A trailing '\r' is removed by trimmed().
    bool read(const QString& text, QString* error) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
                line.startsWith(QLatin1Char('#')))
                continue;
            QString why;
            if (!readLine(line, &why)) {
                if (error)
                    *error = QStringLiteral("第%1行: %2").arg(i + 1).arg(why);
                return false;
            }
        }
        return true;
    }

private:
    bool readLine(const QString& line, QString* why) {
        // Spaces inside the brackets are ignored: "[ Detail ]" enters the detail section.
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return fail(why, QStringLiteral("段名缺少 ]"));
            return enterSection(line.mid(1, line.size() - 2).trimmed(), why);
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A result of 0 means the key would be empty, and -1 means there is no '='; both are
        // refused.
        if (equals <= 0)
            return fail(why, QStringLiteral("应为 名称=值"));
        const QString key = line.left(equals).trimmed().toLower();
        // The value is left untrimmed so a text item keeps the blanks of its content; only page
        // settings are trimmed.
        const QString value = line.mid(equals + 1);
        if (m_section.isEmpty())
            return fail(why, QStringLiteral("值在任何段之前"));
        if (m_section == QLatin1String("page"))
            return readPage(key, value.trimmed(), why);
        return readBand(key, value, why);
    }

    // The band pointer is cleared first, so after "[page]" it stays null. readLine sends every
    // page key to readPage, so readBand never sees a null band. Entering a band a second time adds
    // to its earlier items.
    bool enterSection(const QString& name, QString* why) {
        const QString lower = name.toLower();
        m_band = nullptr;
        if (lower == QLatin1String("header"))
            m_band = &m_target.m_header;
        else if (lower == QLatin1String("detail"))
            m_band = &m_target.m_detail;
        else if (lower == QLatin1String("summary"))
            m_band = &m_target.m_summary;
        else if (lower == QLatin1String("footer"))
            m_band = &m_target.m_footer;
        else if (lower != QLatin1String("page"))
            return fail(why, QStringLiteral("未知的段 ") + name);
        m_section = lower;
        return true;
    }

    // Each key overwrites what an earlier line of the same key set.
    bool readPage(const QString& key, const QString& value, QString* why) {
        if (key == QLatin1String("size")) {
            const auto size = pageSize(value);
            if (!size)
                return fail(why, QStringLiteral("纸张大小无效: ") + value);
            m_target.m_pageSize = *size;
        } else if (key == QLatin1String("orientation")) {
            if (value.compare(QLatin1String("Portrait"), Qt::CaseInsensitive) == 0)
                m_target.m_orientation = QPageLayout::Portrait;
            else if (value.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0)
                m_target.m_orientation = QPageLayout::Landscape;
            else
                return fail(why, QStringLiteral("方向无效: ") + value);
        } else if (key == QLatin1String("margins")) {
            const auto values = numbers(value, 4);
            if (!values)
                return fail(why, QStringLiteral("页边距应为 左,上,右,下"));
            m_target.m_margins = QMarginsF((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
        } else if (key == QLatin1String("font")) {
            // Splitting at the last comma keeps a family name that has commas whole. "12" alone
            // sets the size and leaves the family empty.
            const qsizetype comma = value.lastIndexOf(QLatin1Char(','));
            const auto size = number(comma < 0 ? value : value.mid(comma + 1));
            if (!size || *size <= 0)
                return fail(why, QStringLiteral("字体应为 名称,磅值"));
            m_target.m_fontFamily = comma < 0 ? QString() : value.left(comma).trimmed();
            m_target.m_fontSize = *size;
        } else {
            return fail(why, QStringLiteral("未知的页面设置 ") + key);
        }
        return true;
    }

    bool readBand(const QString& key, const QString& value, QString* why) {
        // Zero is a valid height. "newpage" is accepted only in the detail band and fails as an
        // unknown item in any other. Any value but "1" turns it off.
        if (key == QLatin1String("height")) {
            const auto height = number(value);
            if (!height)
                return fail(why, QStringLiteral("高度无效: ") + value);
            m_band->height = *height;
        } else if (key == QLatin1String("newpage") && m_band == &m_target.m_detail) {
            m_band->newPage = value.trimmed() == QLatin1String("1");
        } else if (key == QLatin1String("text")) {
            return readText(value, why);
        } else if (key == QLatin1String("line")) {
            return readLineItem(value, why);
        } else {
            return fail(why, QStringLiteral("未知的项目 ") + key);
        }
        return true;
    }

    // Text=left,top,width,height[,options]|content
    bool readText(const QString& value, QString* why) {
        // Only the first '|' separates the box from the content, so the content may contain
        // further bars.
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return fail(why, QStringLiteral("文本项缺少 | 和内容"));
        QStringList head = value.left(bar).split(QLatin1Char(','));
        if (head.size() < 4 || head.size() > 5)
            return fail(why, QStringLiteral("文本项应为 左,上,宽,高[,选项]|内容"));
        // A fifth comma part holds the options; the other four are joined again so numbers() can
        // check them as one list.
        const QString options = head.size() == 5 ? head.takeLast() : QString();
        const auto box = numbers(head.join(QLatin1Char(',')), 4);
        if (!box)
            return fail(why, QStringLiteral("文本项的位置无效"));
        TemplateItem item;
        item.rect = QRectF((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
        item.content = value.mid(bar + 1);
        if (!readOptions(options, item, why))
            return false;
        m_band->items << item;
        return true;
    }

    // Words are separated by spaces and matched without case. A later word on the same axis wins,
    // so "left right" aligns right. "size=" needs a value above zero, and the error reports the
    // word as written.
    bool readOptions(const QString& options, TemplateItem& item, QString* why) {
        Qt::Alignment horizontal = Qt::AlignLeft;
        Qt::Alignment vertical = Qt::AlignVCenter;
        for (const QString& option : options.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString word = option.toLower();
            if (word == QLatin1String("left"))
                horizontal = Qt::AlignLeft;
            else if (word == QLatin1String("center"))
                horizontal = Qt::AlignHCenter;
            else if (word == QLatin1String("right"))
                horizontal = Qt::AlignRight;
            else if (word == QLatin1String("top"))
                vertical = Qt::AlignTop;
            else if (word == QLatin1String("vcenter"))
                vertical = Qt::AlignVCenter;
            else if (word == QLatin1String("bottom"))
                vertical = Qt::AlignBottom;
            else if (word == QLatin1String("bold"))
                item.bold = true;
            else if (word == QLatin1String("italic"))
                item.italic = true;
            else if (word == QLatin1String("frame"))
                item.frame = true;
            else if (word == QLatin1String("wrap"))
                item.wrap = true;
            else if (word.startsWith(QLatin1String("size=")) && number(word.mid(5)).value_or(0) > 0)
                item.pointSize = *number(word.mid(5));
            else
                return fail(why, QStringLiteral("未知的选项 ") + option);
        }
        item.alignment = horizontal | vertical;
        return true;
    }

    // Line=x1,y1,x2,y2[,pen width]
    bool readLineItem(const QString& value, QString* why) {
        // Five values take the fifth as the pen width. Any other count is checked against 4, so
        // "1,2,3" and six values both fail.
        const int count = int(value.count(QLatin1Char(','))) + 1;
        const auto values = numbers(value, count == 5 ? 5 : 4);
        if (!values)
            return fail(why, QStringLiteral("线条应为 x1,y1,x2,y2[,线宽]"));
        TemplateItem item;
        item.kind = TemplateItem::Kind::Line;
        item.line = QLineF((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
        if (values->size() == 5)
            item.penWidth = (*values)[4];
        m_band->items << item;
        return true;
    }

    // why must not be null; every caller here passes the address of a local string.
    static bool fail(QString* why, const QString& text) {
        *why = text;
        return false;
    }

    PrintTemplate& m_target;
    QString m_section;
    TemplateBand* m_band = nullptr;
};

// The template starts from the defaults in its declaration (a 210 by 297 mm portrait page, 10 mm
// margins, 10 point text), and each line read overrides them.
std::optional<PrintTemplate> PrintTemplate::parse(const QString& text, QString* error) {
    PrintTemplate result;
    PrintTemplateReader reader(result);
    if (!reader.read(text, error))
        return std::nullopt;
    return result;
}

// The whole file is decoded as UTF-8. A failure to open reports the file's own error text, without
// a line number.
std::optional<PrintTemplate> PrintTemplate::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

// Example: size 210x297 with orientation Landscape becomes seen 297x210, which is wide, so the
// layout is an upright 210x297 page marked Landscape. A custom "297x210" page comes out Landscape
// even with orientation Portrait, and a square page comes out Portrait.
QPageLayout PrintTemplate::pageLayout() const {
    // Printers know pages standing upright; a wide page is an upright one turned.
    QSizeF seen = m_pageSize;
    if (m_orientation == QPageLayout::Landscape && seen.width() < seen.height())
        seen.transpose();
    const bool wide = seen.width() > seen.height();
    const QSizeF upright = wide ? seen.transposed() : seen;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, m_margins,
                       QPageLayout::Millimeter);
}

// Keys are lower-cased, so setting "Name" after "name" replaces the earlier value.
void TemplateValues::set(const QString& name, const QString& value) {
    m_values.insert(name.toLower(), value);
}

std::optional<QString> TemplateValues::value(const QString& name) const {
    const auto found = m_values.constFind(name.toLower());
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}
