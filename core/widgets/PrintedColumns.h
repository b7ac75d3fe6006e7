#pragma once

#include "core/widgets/ColumnBand.h"

#include <QFont>
#include <QList>
#include <QString>

class QTableView;

// The visible columns of a grid as they print, in points: what each needs at
// a font (its widest caption in bold, its widest cell and footer), fitted on
// a page's width.
//
// Each column is as wide as its widest printed text when the page has room.
// Otherwise a column keeps what cannot break (dates, amounts, numbers, codes)
// on one line and a text that can wrap (Chinese, words) wraps within its
// cell, down to lines of about four characters before the font shrinks; below
// `least` shorter lines come first.
class PrintedColumns {
public:
    struct Column {
        int logical;
        double width;
        bool wraps = false; // narrower than its widest text
    };
    struct Fit {
        QList<Column> columns;
        QFont font;
        int keptDigits = 0; // how many digits' width of a text that wraps stays on a line
    };

    // Measures every shown row's texts at `font` (point sized).
    PrintedColumns(const QTableView& grid, const QFont& font);

    // The room a cell's text keeps from its sides at `font`.
    static double padding(const QFont& font);

    bool isEmpty() const { return m_columns.isEmpty(); }
    const QFont& font() const { return m_font; }
    // All the columns across `width`, the font shrinking when they need it,
    // towards `least` points before texts wrap into shorter lines.
    Fit fit(double width, double least) const;
    // The columns in parts, each part a page `width` wide at the measured
    // font: the leading columns that name a row (up to the one whose caption
    // names, as "商品名称" or "姓名", else the first) begin every part, the
    // others follow in as few parts as hold them, evened out, a part ending
    // where a band ends when that keeps it at least half full.
    QList<QList<Column>> parts(double width, const QList<ColumnBand>& bands) const;

private:
    // The widest text of a column: in the body font and in bold (its caption).
    struct Widest {
        QString plain;
        QString bold;
    };
    // What the columns `which` take for their whole texts at `font`.
    QList<double> needs(const QFont& font, const QList<Widest>& texts,
                        const QList<int>& which) const;
    // What they keep on one line at `font`: what cannot break up to 24
    // digits, of a text that can wrap up to `keep` digits' width.
    QList<double> unbroken(const QFont& font, const QList<double>& need, const QList<int>& which,
                           int keep) const;
    // The columns `which` across `width` at `font`, shrunk towards `least`
    // points when they need it (0: never shrunk).
    Fit fitOf(const QList<int>& which, double width, const QFont& font, double least) const;
    // How many leading columns name a row.
    qsizetype leadingCount() const;

    QList<Column> m_columns; // with their on-screen widths
    QList<Widest> m_widest;
    QList<Widest> m_piece; // the widest pieces that cannot break
    QFont m_font;
    QStringList m_captions;
};
