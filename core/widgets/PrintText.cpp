#include "core/widgets/PrintText.h"

#include <QImage>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace PrintText {

namespace {

// Fine enough that no glyph's rounding to a dot shows in a page's sums.
constexpr int MeasuringDpi = 1200;
constexpr double ToPoints = 72.0 / MeasuringDpi;

const QPaintDevice* measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(MeasuringDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasuringDpi / 0.0254));
        return image;
    }();
    return &device;
}

// `text` in lines no wider than `width` points, where the script allows a
// break and, in a word longer than the line, anywhere.
QStringList breakAnywhere(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(measuringDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width / ToPoints);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{text} : lines;
}

constexpr qsizetype AnyNumber = std::numeric_limits<qsizetype>::max();

} // namespace

Metrics::Metrics(const QFont& font) : m_metrics(font, measuringDevice()) {}

double Metrics::width(const QString& text) const {
    return m_metrics.horizontalAdvance(text) * ToPoints;
}

double Metrics::height() const {
    return m_metrics.height() * ToPoints;
}

QString Metrics::elided(const QString& text, double width) const {
    return m_metrics.elidedText(text, Qt::ElideRight, width / ToPoints);
}

double width(const QFont& font, const QString& text) {
    return Metrics(font).width(text);
}

double lineHeight(const QFont& font) {
    return Metrics(font).height();
}

bool breaksAfter(QChar c) {
    static const QString separators = QStringLiteral(",;\u3001\uFF0C\uFF1B");
    return c.isSpace() || separators.contains(c);
}

QStringList wrapped(QString text, const QFont& font, double width, qsizetype most, bool* cut) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    const Metrics metrics(font);
    if (width <= 0 || metrics.width(text) <= width)
        return {text};
    QStringList lines;
    QString line;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && !breaksAfter(text[i]))
            continue;
        const QString piece = text.mid(start, i + 1 - start);
        start = i + 1;
        if (metrics.width(line + piece) <= width) {
            line += piece;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = piece;
        if (metrics.width(piece) > width) {
            QStringList broken = breakAnywhere(piece, font, width);
            line = broken.takeLast();
            lines << broken;
        }
    }
    lines << line;
    if (lines.size() > most) {
        const QString rest = lines[most - 1] + lines[most];
        lines.resize(std::max<qsizetype>(1, most));
        lines.last() = metrics.elided(rest, width);
        if (cut)
            *cut = true;
    }
    return lines;
}

QString widestPiece(const QString& text, const Metrics& metrics) {
    const bool breaks = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c.script() == QChar::Script_Han;
    });
    if (!breaks)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    QString widest;
    double most = -1;
    qsizetype start = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        const QString run = text.mid(start, at - start).trimmed();
        start = at;
        if (const double w = metrics.width(run); w > most) {
            most = w;
            widest = run;
        }
    }
    return widest;
}

QStringList namesThenName(const QString& names, const QString& name, const QFont& font,
                          double width, qsizetype most) {
    const QStringList whole = wrapped(names + name, font, width, AnyNumber);
    if (whole.size() <= most || names.isEmpty())
        return whole;
    // The list's names, each with the separator (and blanks) after it. A
    // name may hold blanks ("Acme Trading Co 14"): only a list's separator
    // ends one, so the list is cut and counted by whole names.
    QStringList items;
    qsizetype start = 0;
    bool separated = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        separated = separated || (breaksAfter(names[i]) && !names[i].isSpace());
        if (i + 1 == names.size() || (separated && !breaksAfter(names[i + 1]))) {
            items << names.mid(start, i + 1 - start);
            start = i + 1;
            separated = false;
        }
    }
    const qsizetype count = items.size();
    auto shownWith = [&](qsizetype shown) {
        QString head = items.mid(0, shown).join(QString());
        while (!head.isEmpty() && breaksAfter(head.back()))
            head.chop(1);
        const QString left = QStringLiteral("…等 %1 个未列出 ").arg(count - shown);
        return wrapped(head + left + name, font, width, AnyNumber);
    };
    // As many whole names as leave the report's name within `most` lines.
    qsizetype fits = 0;
    qsizetype tooMany = count;
    while (tooMany - fits > 1) {
        const qsizetype middle = (fits + tooMany) / 2;
        if (shownWith(middle).size() <= most)
            fits = middle;
        else
            tooMany = middle;
    }
    return shownWith(fits);
}

QFont bold(QFont font) {
    font.setBold(true);
    return font;
}

QFont scaled(QFont font, double factor) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor)));
    return font;
}

} // namespace PrintText
