#include "core/widgets/PrintText.h"

#include <QImage>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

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

// A line break prints as a space, as on screen.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

// `text` in the pieces after which a line breaks first: after a list's
// separators and blanks.
QStringList breakablePieces(const QString& text) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i + 1 == text.size() || breaksAfter(text[i])) {
            pieces << text.mid(start, i + 1 - start);
            start = i + 1;
        }
    return pieces;
}

// `pieces` in lines no wider than `width`, each piece whole on a line where
// it fits one; a wider piece breaks where the script allows, else anywhere.
QStringList filled(const QStringList& pieces, const QFont& font, double width) {
    const Metrics metrics(font);
    QStringList lines;
    QString line;
    for (const QString& piece : pieces) {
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
    return lines;
}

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
    text = oneLine(text);
    const Metrics metrics(font);
    if (width <= 0 || metrics.width(text) <= width)
        return {text};
    QStringList lines = filled(breakablePieces(text), font, width);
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

QStringList listed(const Listing& listing, const QFont& font, double width, qsizetype most) {
    const qsizetype count = listing.names.size();
    // The first `shown` names, each a piece of its own with its separator,
    // then what says how many are left out, in one piece.
    auto linesWith = [&](qsizetype shown) {
        QStringList pieces = breakablePieces(oneLine(listing.label));
        for (qsizetype i = 0; i < shown; ++i)
            pieces << oneLine(listing.names[i]) + (i + 1 < shown ? QStringLiteral(",") : QString());
        if (shown < count)
            pieces << QStringLiteral("…等 %1 个未列出").arg(count - shown) +
                          (listing.tail.isEmpty() ? QString() : QStringLiteral(" "));
        pieces << breakablePieces(oneLine(listing.tail));
        return filled(pieces, font, width);
    };
    const QStringList whole = linesWith(count);
    if (whole.size() <= most || count == 0)
        return whole;
    // As many whole names as leave the label and tail within `most` lines.
    qsizetype fits = 0;
    qsizetype tooMany = count;
    while (tooMany - fits > 1) {
        const qsizetype middle = (fits + tooMany) / 2;
        if (linesWith(middle).size() <= most)
            fits = middle;
        else
            tooMany = middle;
    }
    return linesWith(fits);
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
