#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

// Texts on paper measured in points (1/72 inch) on one fine measuring device,
// whatever prints them: the preview (1200 dots an inch), a PDF (300) and a
// printer lay a page out alike, where measuring on each device's own dots
// rounded every line's height its own way and the page breaks drifted apart.
namespace PrintText {

// A font's measures in points.
class Metrics {
public:
    explicit Metrics(const QFont& font);
    double width(const QString& text) const;
    double height() const;
    // `text` cut with "…" to `width` points.
    QString elided(const QString& text, double width) const;

private:
    QFontMetricsF m_metrics;
};

double width(const QFont& font, const QString& text);
double lineHeight(const QFont& font);

// A list's separators: a line breaks after them first, so a name stays whole.
bool breaksAfter(QChar c);

// `text` in lines no wider than `width` points in `font`: broken after a
// list's separators first, so each name of a list stays whole, else where the
// script allows, else anywhere. A line break prints as a space, as on screen.
// Past `most` lines the text is cut with "…", as the screen cuts it.
QStringList wrapped(QString text, const QFont& font, double width, qsizetype most,
                    bool* cut = nullptr);

// The widest part of `text` that a line cannot break: the text itself when it
// has no space and no Chinese (a number, a date, a code, a list of codes),
// else the widest run between the places the script allows a break.
QString widestPiece(const QString& text, const Metrics& metrics);

// A line that lists names: `label`, the names parted by ",", then `tail`
// ("所选商品名称：" and the products; the clients and "应收明细帐 ").
// The names stay a list from the pick to the paper: a name may hold a
// comma, a quote or blanks and is still one name.
struct Listing {
    QString label;
    QStringList names;
    QString tail;

    // The line as one text, as a condition panel shows it.
    QString text() const { return label + names.join(QLatin1Char(',')) + tail; }
};

// `listing` in lines no wider than `width` points in `font`, a line broken
// only between names (a name wider than a whole line breaks as any text);
// past `most` lines the names are cut after a whole one, saying how many are
// left out ("…等 12 个未列出"), so listed + left out = all. Label and tail
// always print whole.
QStringList listed(const Listing& listing, const QFont& font, double width, qsizetype most);

QFont bold(QFont font);
// A font `factor` times as large.
QFont scaled(QFont font, double factor);

} // namespace PrintText
