#include "core/widgets/PrintedColumns.h"

#include "core/widgets/FooterGrid.h"
#include "core/widgets/PrintText.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace {

// A little room for what a printer's dots round up.
constexpr double Slack = 1.0;

// The text of a cell keeps an eighth of a line's height clear of its sides.
double paddingOf(const QFont& font) {
    return PrintText::lineHeight(font) / 8.0;
}

double sum(const QList<double>& widths) {
    return std::accumulate(widths.cbegin(), widths.cend(), 0.0);
}

} // namespace

PrintedColumns::PrintedColumns(const QTableView& grid, const QFont& font) : m_font(font) {
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid.isColumnHidden(logical))
            continue;
        m_columns << Column{logical, double(std::max(1, grid.columnWidth(logical)))};
        m_captions << model->headerData(logical, Qt::Horizontal).toString();
    }
    const auto* footerGrid = qobject_cast<const FooterGrid*>(&grid);
    const bool footer = footerGrid && footerGrid->isFooterVisible();
    // The widest text of each column, and its widest piece that cannot
    // break: its caption in bold, its printed rows and footer in the body
    // font. Measured once in full; another font measures only these again.
    m_widest.resize(m_columns.size());
    m_piece.resize(m_columns.size());
    const PrintText::Metrics plain(font);
    const PrintText::Metrics bold(PrintText::bold(font));
    // Keeps `text` and its widest piece when they are the widest so far.
    auto measure = [](const PrintText::Metrics& metrics, const QString& text, double& most,
                      QString& widestText, double& pieceMost, QString& pieceText) {
        const double w = metrics.width(text);
        if (w > most) {
            most = w;
            widestText = text;
        }
        if (w <= pieceMost)
            return;
        const QString p = PrintText::widestPiece(text, metrics);
        if (const double pw = p.size() == text.size() ? w : metrics.width(p); pw > pieceMost) {
            pieceMost = pw;
            pieceText = p;
        }
    };
    const int rows = model->rowCount();
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        const int logical = m_columns[c].logical;
        double boldMost = -1, boldPiece = -1, plainMost = -1, plainPiece = -1;
        measure(bold, m_captions[c], boldMost, m_widest[c].bold, boldPiece, m_piece[c].bold);
        if (footer)
            measure(plain, footerGrid->footerText(logical), plainMost, m_widest[c].plain,
                    plainPiece, m_piece[c].plain);
        for (int row = 0; row < rows; ++row) {
            if (grid.isRowHidden(row))
                continue;
            measure(plain, model->index(row, logical).data(Qt::DisplayRole).toString(), plainMost,
                    m_widest[c].plain, plainPiece, m_piece[c].plain);
        }
    }
}

double PrintedColumns::padding(const QFont& font) {
    return paddingOf(font);
}

QList<double> PrintedColumns::needs(const QFont& font, const QList<Widest>& texts,
                                    const QList<int>& which) const {
    const PrintText::Metrics plain(font);
    const PrintText::Metrics bold(PrintText::bold(font));
    const double pad = paddingOf(font);
    QList<double> out;
    for (const int c : which)
        out << std::max(plain.width(texts[c].plain), bold.width(texts[c].bold)) * 1.02 + 2 * pad +
                   Slack;
    return out;
}

QList<double> PrintedColumns::unbroken(const QFont& font, const QList<double>& need,
                                       const QList<int>& which, int keep) const {
    const double pad = 2 * paddingOf(font) + Slack;
    const double digit = PrintText::width(font, QStringLiteral("0")) * 1.02;
    const QList<double> pieces = needs(font, m_piece, which);
    QList<double> out;
    for (qsizetype i = 0; i < need.size(); ++i)
        out << std::min(need[i],
                        std::max(std::min(pieces[i], digit * 24 + pad), digit * keep + pad));
    return out;
}

PrintedColumns::Fit PrintedColumns::fit(double width, double least) const {
    QList<int> all(m_columns.size());
    std::iota(all.begin(), all.end(), 0);
    return fitOf(all, width, m_font, least);
}

PrintedColumns::Fit PrintedColumns::fitOf(const QList<int>& which, double width,
                                          const QFont& bodyFont, double least) const {
    Fit out{{}, bodyFont, 24};
    for (const int c : which)
        out.columns << m_columns[c];
    if (which.isEmpty() || width <= 0)
        return out;
    QFont& font = out.font;
    int& keep = out.keptDigits;
    // A text rather wraps, down to lines of about four Chinese characters,
    // than the grid's font shrinks; one long text thus takes the room the
    // page has left instead of shrinking the whole grid.
    for (const int k : {24, 16, 12, 8}) {
        keep = k;
        if (sum(unbroken(font, needs(font, m_widest, which), which, keep)) <= width)
            break;
    }
    // Too many columns for the page even so: the grid's font shrinks until
    // they fit; below `least` texts wrap into shorter lines first, down to
    // about two Chinese characters.
    QList<double> needed = needs(font, m_widest, which);
    QList<double> kept = unbroken(font, needed, which, keep);
    double leastWidth = sum(kept);
    if (leastWidth > width && least > 0) {
        for (const int k : {8, 6, 4}) {
            keep = k;
            font = bodyFont;
            needed = needs(font, m_widest, which);
            kept = unbroken(font, needed, which, keep);
            leastWidth = sum(kept);
            for (int tries = 0; leastWidth > width && tries < 8; ++tries) {
                font.setPointSizeF(font.pointSizeF() * width / leastWidth * 0.98);
                needed = needs(font, m_widest, which);
                kept = unbroken(font, needed, which, keep);
                leastWidth = sum(kept);
            }
            if (font.pointSizeF() >= least)
                break;
        }
    }
    QList<double> widths;
    if (sum(needed) <= width) {
        // Room to spare goes to the columns in their on-screen proportions: a
        // column gets its share of the page, never less than it needs; what the
        // needy columns take comes from the others' spare room.
        double screen = 0;
        for (const Column& column : out.columns)
            screen += column.width;
        double over = 0;
        double spare = 0;
        for (qsizetype c = 0; c < out.columns.size(); ++c) {
            const double share = out.columns[c].width * width / screen;
            widths << std::max(share, needed[c]);
            over += std::max(0.0, needed[c] - share);
            spare += std::max(0.0, share - needed[c]);
        }
        if (over > 0 && spare > 0) {
            const double taken = std::min(1.0, over / spare);
            for (qsizetype c = 0; c < out.columns.size(); ++c)
                if (widths[c] > needed[c])
                    widths[c] -= (widths[c] - needed[c]) * taken;
        }
    } else {
        // The columns with longer texts share what the page has left, the
        // least wanting first: a text that fits in its even share prints whole.
        widths = kept;
        QList<qsizetype> longer;
        for (qsizetype c = 0; c < out.columns.size(); ++c)
            if (needed[c] > kept[c])
                longer << c;
        std::sort(longer.begin(), longer.end(), [&](qsizetype a, qsizetype b) {
            return needed[a] - kept[a] < needed[b] - kept[b];
        });
        double room = std::max(0.0, width - leastWidth);
        for (qsizetype i = 0; i < longer.size(); ++i) {
            const qsizetype c = longer[i];
            const double given = std::min(needed[c] - kept[c], room / double(longer.size() - i));
            widths[c] += given;
            room -= given;
        }
    }
    for (qsizetype c = 0; c < out.columns.size(); ++c) {
        out.columns[c].width = widths[c];
        out.columns[c].wraps = widths[c] < needed[c];
    }
    return out;
}

qsizetype PrintedColumns::leadingCount() const {
    const qsizetype looked = std::min<qsizetype>(3, m_captions.size());
    for (qsizetype c = 0; c < looked; ++c)
        if (m_captions[c].contains(QStringLiteral("名称")) ||
            m_captions[c].contains(QStringLiteral("姓名")))
            return c + 1;
    return 1;
}

QList<QList<PrintedColumns::Column>> PrintedColumns::parts(double width,
                                                           const QList<ColumnBand>& bands) const {
    const qsizetype count = m_columns.size();
    qsizetype lead = leadingCount();
    if (lead >= count)
        lead = 0;
    QList<int> leading(lead);
    std::iota(leading.begin(), leading.end(), 0);
    QList<int> rest(count - lead);
    std::iota(rest.begin(), rest.end(), int(lead));
    // The leading columns as wide on every page: what they need, up to two
    // fifths of the page, their names wrapping within.
    Fit leadFit;
    if (!leading.isEmpty())
        leadFit =
            fitOf(leading, std::min(sum(needs(m_font, m_widest, leading)), width * 0.4), m_font, 0);
    double room = width;
    for (const Column& column : leadFit.columns)
        room -= column.width;
    const QList<double> kept = unbroken(m_font, needs(m_font, m_widest, rest), rest, 8);
    auto bandOf = [&](qsizetype at) -> qsizetype {
        const int logical = m_columns[rest[at]].logical;
        for (qsizetype b = 0; b < bands.size(); ++b)
            if (logical >= bands[b].first && logical <= bands[b].last)
                return b;
        return -1;
    };
    // The runs of `rest` (first, end) whose columns take no more than `cap`
    // each (a column wider than that alone); a run that would end inside a
    // band ends where the band starts when the run stays at least half full.
    auto runsOf = [&](double cap) {
        QList<std::pair<qsizetype, qsizetype>> runs;
        qsizetype start = 0;
        double used = 0;
        for (qsizetype at = 0; at < rest.size(); ++at) {
            used += kept[at];
            while (at > start && used > cap) {
                qsizetype cut = at;
                if (const qsizetype band = bandOf(at); band >= 0 && bandOf(at - 1) == band) {
                    qsizetype bandStart = at;
                    while (bandStart > start && bandOf(bandStart - 1) == band)
                        --bandStart;
                    if (bandStart > start && (bandStart - start) * 2 >= at - start)
                        cut = bandStart;
                }
                runs.append({start, cut});
                for (; start < cut; ++start)
                    used -= kept[start];
            }
        }
        runs.append({start, rest.size()});
        return runs;
    };
    // As few parts as hold the columns, then as even as they stay that few.
    const qsizetype fewest = runsOf(room).size();
    double low = 0;
    double high = room;
    for (int step = 0; step < 30; ++step) {
        const double middle = (low + high) / 2;
        (runsOf(middle).size() <= fewest ? high : low) = middle;
    }
    QList<QList<Column>> out;
    for (const auto& [first, end] : runsOf(high))
        out << leadFit.columns + fitOf(rest.mid(first, end - first), room, m_font, 0).columns;
    return out;
}
