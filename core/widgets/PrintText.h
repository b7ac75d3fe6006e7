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

// A list of names followed by a report's name, in lines no wider than
// `width`: the name always whole; past `most` lines the list is cut after a
// whole name and says how many names it leaves out ("…等 12 个未列出"). The
// names are parted by a list's separators (",", "，", "、", ";", "；"); a
// blank belongs to the name it stands in.
QStringList namesThenName(const QString& names, const QString& name, const QFont& font,
                          double width, qsizetype most);

QFont bold(QFont font);
// A font `factor` times as large.
QFont scaled(QFont font, double factor);

} // namespace PrintText
